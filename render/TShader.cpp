#include "render/TShader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "platform/Console.h"
#include "platform/Paths.h"

namespace {

constexpr int kLogCapacity = 3000;
constexpr const char* kDashLine = "------------------------------------ ";

// Readable as a file: opening for reading succeeds. Reading only, so a read-only source counts.
bool IsReadable(const std::string& path) {
  std::ifstream probe(oxu::ResolvePath(path), std::ios::in | std::ios::binary);
  return probe.is_open();
}

GLuint CompileStage(GLenum stage, const std::optional<std::string>& text) {
  const GLuint shader = glCreateShader(stage);
  if (text) {
    const char* source = text->c_str();
    glShaderSource(shader, 1, &source, nullptr);
  }
  glCompileShader(shader);
  return shader;
}

void PrintLog(GLuint shader) {
  oxu::SetConsoleColour(oxu::kConsoleNormal);
  char log[kLogCapacity] = {};
  GLsizei length = 0;
  if (shader != 0) glGetShaderInfoLog(shader, kLogCapacity, &length, log);
  std::string text;
  if (std::strstr(log, "error") != nullptr) {
    oxu::SetConsoleColour(oxu::kConsoleBrightRed);
    text = "******************************** ERROR **************************\n";
  }
  // The banner and the log in one write: a loader thread's line never lands inside them.
  text.append(log).append("\n");
  oxu::WriteConsoleLine(stdout, text);
  oxu::SetConsoleColour(oxu::kConsoleNormal);
}

GLuint NewProgram(std::initializer_list<GLuint> shaders) {
  const GLuint program = glCreateProgram();
  for (GLuint shader : shaders) glAttachShader(program, shader);
  glLinkProgram(program);
  return program;
}

bool Compiled(GLuint shader) {
  GLint status = GL_FALSE;
  if (shader != 0) glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  return status == GL_TRUE;
}

bool Linked(GLuint program) {
  GLint status = GL_FALSE;
  if (program != 0) glGetProgramiv(program, GL_LINK_STATUS, &status);
  return status == GL_TRUE;
}

void DeleteObjects(GLuint program, std::initializer_list<GLuint> shaders) {
  if (program != 0) glDeleteProgram(program);
  for (GLuint shader : shaders)
    if (shader != 0) glDeleteShader(shader);
}

}  // namespace

// A reload either replaces the earlier program for good or leaves it in place: the new objects are
// kept only when every stage compiled and the program linked, and the earlier ones are then deleted
// (a program still current goes when it is no longer in use). The first load has nothing to fall
// back on and keeps what it built, broken or not.
void TShader::KeepWorkingProgram(const Objects& previous, std::initializer_list<Stage> stages) {
  if (previous.program == 0) {
    for (const Stage& stage : stages) {
      if (!stage.unread.empty())
        NameUnreadableShaderSource(stage.path, stage.unread, "the program is built without it and draws nothing");
    }
    return;
  }
  bool works = true;
  for (const Stage& stage : stages) {
    if (!stage.unread.empty()) {
      works = false;
      NameUnreadableShaderSource(stage.path, stage.unread, "the program loaded before stays in use");
      continue;
    }
    if (Compiled(stage.shader)) continue;
    works = false;
    std::printf("Shader: %s: does not compile; the program loaded before stays in use\n", stage.path.c_str());
  }
  if (works && !Linked(Program)) {
    works = false;
    std::string files;
    for (const Stage& stage : stages) files += (files.empty() ? "" : ", ") + stage.path;
    std::printf("Shader: %s: does not link; the program loaded before stays in use\n", files.c_str());
  }
  std::fflush(stdout);
  // A slot the load left alone (LoadFragment's vertex shader) names the same shader before and after.
  const auto unless = [](GLuint shader, GLuint kept) { return shader == kept ? 0u : shader; };
  if (works) {
    DeleteObjects(previous.program, {unless(previous.fragmentShader, FragmentShader),
                                     unless(previous.vertexShader, VertexShader)});
    return;
  }
  DeleteObjects(Program, {unless(FragmentShader, previous.fragmentShader), unless(VertexShader, previous.vertexShader)});
  FragmentShader = previous.fragmentShader;
  VertexShader = previous.vertexShader;
  Program = previous.program;
}

void TShader::Load(std::string vertexPath, std::string fragmentPath) {
  Loaded = true;
  const Objects previous{FragmentShader, VertexShader, Program};
  loading_ = true;
  std::printf("Vertex loading:%s\n%s\n", vertexPath.c_str(), kDashLine);
  CompileVertexFile(vertexPath);
  std::printf("Fragment loading%s\n%s\n", fragmentPath.c_str(), kDashLine);
  CompileFragmentFile(fragmentPath);
  loading_ = false;
  Program = NewProgram({FragmentShader, VertexShader});
  KeepWorkingProgram(previous, {{VertexShader, vertexPath, vertexUnread_}, {FragmentShader, fragmentPath, fragmentUnread_}});
}

GLuint TShader::CompileFile(GLenum stage, const std::string& path, std::string& unread) {
  Loaded = true;
  const std::optional<std::string> text = ReadShaderSource(path);
  unread = text ? std::string() : ShaderSourceUnreadableReason(path);
  const GLuint shader = CompileStage(stage, text);
  PrintLog(shader);
  std::fputs("\n\n", stdout);
  if (!unread.empty() && !loading_)
    NameUnreadableShaderSource(path, unread, stage == GL_VERTEX_SHADER ? "the vertex shader is compiled without source"
                                                                       : "the fragment shader is compiled without source");
  std::fflush(stdout);
  return shader;
}

void TShader::CompileVertexFile(std::string path) { VertexShader = CompileFile(GL_VERTEX_SHADER, path, vertexUnread_); }

void TShader::CompileFragmentFile(std::string path) {
  FragmentShader = CompileFile(GL_FRAGMENT_SHADER, path, fragmentUnread_);
}

void TShader::CompileVertexSource(std::string text) {
  Loaded = true;
  VertexShader = CompileStage(GL_VERTEX_SHADER, text);
}

void TShader::CompileFragmentSource(std::string text) {
  Loaded = true;
  FragmentShader = CompileStage(GL_FRAGMENT_SHADER, text);
}

void TShader::LoadFragment(std::string fragmentPath) {
  Loaded = true;
  const Objects previous{FragmentShader, VertexShader, Program};
  loading_ = true;
  CompileFragmentFile(fragmentPath);
  loading_ = false;
  Program = NewProgram({FragmentShader});
  KeepWorkingProgram(previous, {{FragmentShader, fragmentPath, fragmentUnread_}});
  glUseProgram(Program);
}

void TShader::Link() {
  Loaded = true;
  Program = NewProgram({FragmentShader, VertexShader});
}

void TShader::LinkSingle() {
  Loaded = true;
  Program = NewProgram({FragmentShader});
  glUseProgram(Program);
}

void TShader::PrintVertexLog() { PrintLog(VertexShader); }

void TShader::PrintFragmentLog() { PrintLog(FragmentShader); }

void TShader::Bind() { glUseProgram(Program); }

void TShader::Unbind() { glUseProgram(0); }

GLint TShader::Location(const std::string& name) const {
  // An unloaded object has no program; asking the GL about program 0 would raise an error.
  if (Program == 0) return -1;
  return glGetUniformLocation(Program, name.c_str());
}

// A name the program does not have (or an object with no program) sets nothing: the GL would ignore
// the value at location -1 anyway, but raise an error for the call when no program is current, as
// while an unbuilt program's draws run.
void TShader::SetFloat(std::string name, float value) {
  if (const GLint at = Location(name); at >= 0) glUniform1f(at, value);
}

void TShader::SetInt(std::string name, int value) {
  if (const GLint at = Location(name); at >= 0) glUniform1i(at, value);
}

void TShader::SetVec3(std::string name, float x, float y, float z) {
  if (const GLint at = Location(name); at >= 0) glUniform3f(at, x, y, z);
}

void TShader::SetIVec3(std::string name, int x, int y, int z) {
  if (const GLint at = Location(name); at >= 0) glUniform3i(at, x, y, z);
}

void TShader::SetVec4(std::string name, float x, float y, float z, float w) {
  if (const GLint at = Location(name); at >= 0) glUniform4f(at, x, y, z, w);
}

void TShader::SetIVec4(std::string name, int x, int y, int z, int w) {
  if (const GLint at = Location(name); at >= 0) glUniform4i(at, x, y, z, w);
}

void TShader::SetMat4(std::string name, const float* matrix) {
  if (const GLint at = Location(name); at >= 0) glUniformMatrix4fv(at, 1, GL_FALSE, matrix);
}

void TShader::SetTexture(GLenum target, int unit, std::string name, GLuint texture) {
  const GLint location = Location(name);
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, texture);
  if (location >= 0) glUniform1i(location, unit);
  // Unit 0 goes active before the matrix mode changes: only the first few units have a texture
  // matrix, and selecting GL_TEXTURE while a higher unit is active is an error.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
}

std::optional<std::string> ReadTextFile(std::string path) {
  const std::string resolved = oxu::ResolvePath(path);
  std::error_code ec;
  std::ifstream file;
  if (std::filesystem::is_regular_file(resolved, ec)) {
    file.open(resolved, std::ios::in | std::ios::binary);
  }
  // Every builder names a file it gets no text for in its own one line (NameUnreadableShaderSource).
  if (!file.is_open()) return std::nullopt;
  file.seekg(0, std::ios::end);
  const std::streamoff length = file.tellg();
  file.seekg(0, std::ios::beg);
  if (length < 0) {
    std::printf("%s: %s\n", path.c_str(), std::strerror(errno));
    std::fflush(stdout);
    return std::nullopt;
  }
  std::string text(static_cast<size_t>(length), '\0');
  errno = 0;
  if (!file.read(text.data(), length)) {
    std::printf("%s: %s\n", path.c_str(),
                errno != 0 ? std::strerror(errno) : "the file ended before its measured length");
    std::fflush(stdout);
  }
  return text;
}

void NameUnreadableShaderSource(const std::string& path, const std::string& why, const char* without) {
  std::printf("Shader: %s: %s; %s\n", path.c_str(), why.c_str(), without);
  std::fflush(stdout);
}

std::string ShaderSourceUnreadableReason(const std::string& path) {
  const std::string resolved = oxu::ResolvePath(path);
  std::error_code ec;
  if (std::filesystem::is_directory(resolved, ec)) return "is a folder, not a source file";
  errno = 0;
  std::FILE* file = std::fopen(resolved.c_str(), "rb");
  if (file == nullptr) return oxu::CannotBeOpened(errno);
  std::fclose(file);
  return "cannot be read";
}

std::optional<std::string> ReadShaderSource(std::string path) {
  std::string companion = path;
  const size_t extension = companion.find(".cpp");
  if (extension != std::string::npos) companion.replace(extension, 4, ".sbn");
  if (!IsReadable(path) && !IsReadable(companion)) return std::nullopt;
  return ReadTextFile(path);
}
