// TShaderBank: a store of up to 128 GPU programs in fixed, numbered slots. Each slot can hold a
// fragment, a vertex and a geometry shader and a linked program, compiled from GLSL source files
// (read by the plain reader, ReadTextFile) or from text in memory; a slot's fragment entry can hold
// an ARB assembly fragment program instead. Callers address everything by slot number.
//
// Slots are 0 to 127; an operation given a slot outside that range prints one line naming it and
// does nothing (a setter also sets nothing). Names are 0 until a slot is compiled or linked.
// Compiling or linking a slot again replaces its names without deleting the old objects; nothing
// deletes them.
//
// Threads: ReadSource is CPU-only (any thread); every other operation makes GL calls and runs on the
// render thread only.
#pragma once
#include <GL/glew.h>

#include <optional>
#include <string>

class TShaderBank {
 public:
  static constexpr int kSlots = 128;

  GLuint fragment[kSlots] = {};  // fragment shader, or the ARB fragment program of LoadArbFragment
  GLuint vertex[kSlots] = {};
  GLuint geometry[kSlots] = {};
  GLuint program[kSlots] = {};
  // Bind, Unbind and LinkFragment switch ARB fragment programs instead of GLSL programs when set.
  bool useArb = false;
  // Set for a slot when any shader or ARB program is compiled into it.
  bool used[kSlots] = {};

  TShaderBank() = default;

  // Compile a stage of the slot from a file, then print the path and the compile log.
  void CompileVertexFile(std::string path, int slot);
  void CompileFragmentFile(std::string path, int slot);
  void CompileGeometryFile(std::string path, int slot);
  // Compile a stage of the slot from text, silently.
  void CompileVertexSource(const char* text, int slot);
  void CompileFragmentSource(const char* text, int slot);
  // ARB fragment program of the slot from assembly text; the driver's error string, if any, goes
  // to standard error.
  void LoadArbFragment(const char* text, int slot);

  // A new program in slot from fragment[fragmentSlot] alone, made current (or, with useArb, the
  // slot's ARB fragment program bound and enabled).
  void LinkFragment(int slot, int fragmentSlot);
  // A new program in slot from fragment[fragmentSlot] and vertex[vertexSlot]; not made current.
  void LinkVertexFragment(int slot, int fragmentSlot, int vertexSlot);
  // A new program in slot from fragment[fragmentSlot] and the vertex and geometry shaders of
  // otherSlot; not made current.
  void LinkGeometry(int slot, int fragmentSlot, int otherSlot);

  // Compile both files into the slot and link them there; not made current.
  void Load(std::string vertexPath, std::string fragmentPath, int slot);
  // Compile the file into the slot and link it alone; made current.
  void LoadFragment(std::string fragmentPath, int slot);
  // Compile geometry, vertex, fragment files in this order into the slot and link them there.
  void LoadGeometry(std::string geometryPath, std::string vertexPath, std::string fragmentPath,
                    int slot);

  void Bind(int slot);
  void Unbind();

  void PrintVertexLog(int slot);
  void PrintFragmentLog(int slot);
  void PrintGeometryLog(int slot);

  // Binds texture to target on unit GL_TEXTURE0 + unit and points the sampler name of the slot's
  // program at it (in the current program). Leaves that unit active.
  void SetTexture(GLenum target, int slot, int unit, std::string name, GLuint texture);
  // Setters look the name up in program[slot] and set it in the current program; bind the slot
  // first. A name the program lacks changes nothing.
  void SetFloat(int slot, std::string name, float value);
  void SetInt(int slot, std::string name, int value);
  void SetVec3(int slot, std::string name, float x, float y, float z);
  void SetIVec3(int slot, std::string name, int x, int y, int z);
  void SetVec4(int slot, std::string name, float x, float y, float z, float w);
  void SetIVec4(int slot, std::string name, int x, int y, int z, int w);

  // Sets the texture matrix of unit to bias(0.5) x scale(0.5) x perspective(fov, aspect, near, far)
  // x lookAt(eye, target, up), mapping what that camera sees to texture coordinates 0-1. Only that
  // matrix changes; afterwards texture unit 0 is active and the matrix mode is GL_TEXTURE. A unit
  // without a texture matrix (8 and above here) is reported and left alone. slot and name are not
  // read.
  void SetProjectiveTexture(int slot, int unit, std::string name, float eyeX, float eyeY,
                            float eyeZ, float targetX, float targetY, float targetZ, float upX,
                            float upY, float upZ, double fov, double aspect, double nearPlane,
                            double farPlane);

  // The file's text, or no text (the compile that asked names the file, in one line). CPU-only.
  static std::optional<std::string> ReadSource(std::string path);

 private:
  GLint Location(int slot, const std::string& name) const;
};
