// TShader: one GLSL program linked from a vertex and a fragment shader, each compiled from a source
// file (or from text in memory), with a console log of every compilation and uniform setters that
// take the uniform's name as text. Also the readers of GLSL source files shared by every program
// builder of the system (ReadShaderSource, ReadTextFile).
//
// Threads: every TShader operation makes GL calls and runs on the render thread only (the thread
// whose GL context is current). The two readers make no GL call and are CPU-only: any thread may
// call them, e.g. a loader thread.
//
// Lifetime: loading again (Load, LoadFragment) builds new objects; when every new stage compiles and
// the new program links, the earlier program and shaders are deleted and the slots name the new ones.
// When a new stage fails to compile or the new program fails to link, one line names the file, the
// new objects are deleted and the earlier program stays in use. The first load keeps what it built
// even when it failed (there is nothing to fall back on). A source file that cannot be read is named
// once per load, with what follows from it, in place of the compile line. The other compile and link operations
// never delete anything. Until a load the three names are 0 and the setters do nothing.
#pragma once
#include <GL/glew.h>

#include <initializer_list>
#include <optional>
#include <string>

class TShader {
 public:
  GLuint FragmentShader = 0;  // also the shader LinkSingle and LoadFragment link alone
  GLuint VertexShader = 0;
  GLuint Program = 0;  // the setters look uniforms up in this program
  bool Loaded = false;  // set by every load and compile operation, whatever the outcome

  TShader() = default;

  // Prints "Vertex loading:<path>" and "Fragment loading<path>" headers, compiles both files and
  // links a new program (fragment shader attached first), which replaces an earlier one only when it
  // works (see Lifetime). Does not make the program current.
  void Load(std::string vertexPath, std::string fragmentPath);
  // Read, compile and log one stage into its slot. A file that cannot be read (neither it nor its
  // companion) is named in one line and compiles an empty shader.
  void CompileVertexFile(std::string path);
  void CompileFragmentFile(std::string path);
  // Compile a stage from text in memory; no log.
  void CompileVertexSource(std::string text);
  void CompileFragmentSource(std::string text);
  // Fragment-only program from a file, made current; replaces an earlier one as Load does.
  void LoadFragment(std::string fragmentPath);
  // New program from the fragment then the vertex shader; not made current.
  void Link();
  // New program from the fragment shader alone, made current.
  void LinkSingle();
  // Print a stage's info log; a log containing "error" gets the red banner first.
  void PrintVertexLog();
  void PrintFragmentLog();

  void Bind();
  void Unbind();

  // Setters: the location is looked up in this object's program, the value is set in whatever
  // program is current (a setter never binds its own program; call Bind first). A name the program
  // lacks is dropped silently.
  void SetFloat(std::string name, float value);
  void SetInt(std::string name, int value);
  void SetVec3(std::string name, float x, float y, float z);
  void SetIVec3(std::string name, int x, int y, int z);
  void SetVec4(std::string name, float x, float y, float z, float w);
  void SetIVec4(std::string name, int x, int y, int z, int w);
  // 16 floats handed over as stored, not transposed: column-major matrices arrive as OpenGL
  // expects them, a row-major matrix arrives transposed.
  void SetMat4(std::string name, const float* matrix);
  // Binds texture to target on unit GL_TEXTURE0 + unit and points the sampler name at that unit.
  // Leaves the texture bound on its unit, texture unit 0 active and the matrix mode GL_TEXTURE.
  void SetTexture(GLenum target, int unit, std::string name, GLuint texture);

 private:
  struct Objects {
    GLuint fragmentShader, vertexShader, program;
  };
  struct Stage {
    GLuint shader;
    const std::string& path;
    const std::string& unread;  // why the stage's file could not be read, or empty
  };
  // After a load: deletes `previous` when the new stages compiled and the program linked, otherwise
  // deletes the new objects and puts `previous` back, with one line naming the failing file(s). A
  // first load keeps what it built and names each source file it could not read.
  void KeepWorkingProgram(const Objects& previous, std::initializer_list<Stage> stages);
  // Reads and compiles one stage's file, keeping in `unread` why it could not be read; the line
  // naming it is printed here unless a Load in progress names it in its own.
  GLuint CompileFile(GLenum stage, const std::string& path, std::string& unread);
  GLint Location(const std::string& name) const;

  std::string vertexUnread_, fragmentUnread_;
  bool loading_ = false;  // inside Load or LoadFragment
};

// The line naming a shader source file that cannot be read, once per build of its program:
// "Shader: <path>: <why>; <what the program does without it>". CPU-only.
void NameUnreadableShaderSource(const std::string& path, const std::string& why, const char* without);
// Why a source file that the readers gave no text for cannot be read: "cannot be opened (No such
// file or directory)", "is a folder, not a source file", ... CPU-only.
std::string ShaderSourceUnreadableReason(const std::string& path);

// The text of a shader source file, or no text. The file is used when it or its companion (the path
// with its first ".cpp" replaced by ".sbn") is readable; only the path itself is ever read. A file
// that gives no text (neither readable, or only the companion) is not named here: the builder that
// asked names it in its one line (NameUnreadableShaderSource), so the console says it once. A read
// failing part way prints the file and the failure, and gives what was read, the rest of the
// measured length zero-filled. CPU-only.
std::optional<std::string> ReadShaderSource(std::string path);

// The plain reader: the text of a file, without the companion probe; the same rules. CPU-only.
std::optional<std::string> ReadTextFile(std::string path);
