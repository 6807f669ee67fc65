/*
 * Keeps shader objects and linked programs in numbered slots, so that one stage can be shared by
 * several programs. Compile calls fill a slot's stage, link calls join stages picked by slot
 * number, and the load calls run both steps on one slot. The useArb switch makes binding go
 * through the slot's ARB fragment program instead of its GLSL program. Uniform setters look a name
 * up in the slot's program but write to the program that is current, so Bind has to come before
 * them.
 */
#include "render/TShaderBank.h"

#include <GL/glu.h>

#include <cstdio>
#include <cstring>

#include "platform/Console.h"
#include "render/TShader.h"

namespace {

// Size of the log buffer including its terminating zero, so a longer info log is cut to 999
// characters.
constexpr int kLogCapacity = 1000;

// A slot number the bank can hold; prints one line for any other.
bool ValidSlot(int slot) {
  // The slot is used directly as an array index, so callers test it before they touch any array.
  if (slot >= 0 && slot < TShaderBank::kSlots) return true;
  std::printf("TShaderBank: slot %d is outside 0-%d; ignored\n", slot, TShaderBank::kSlots - 1);
  std::fflush(stdout);
  return false;
}

GLuint CompileShader(GLenum stage, const char* text) {
  const GLuint shader = glCreateShader(stage);
  // Without text the shader gets no source but is still created and compiled, so the slot holds a
  // name that can be attached.
  if (text) glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

void PrintLog(GLuint shader) {
  // Zero-filling makes shader 0, for which the GL is not asked, print as an empty line.
  char log[kLogCapacity] = {};
  if (shader != 0) glGetShaderInfoLog(shader, kLogCapacity, nullptr, log);
  std::printf("%s\n", log);
  std::fflush(stdout);
}

// One line for a stage file the reader gave no text for.
void NameUnreadable(const std::string& path) {
  NameUnreadableShaderSource(path, ShaderSourceUnreadableReason(path), "the slot's shader is compiled without source");
}

}  // namespace

std::optional<std::string> TShaderBank::ReadSource(std::string path) { return ReadTextFile(path); }

void TShaderBank::CompileVertexFile(std::string path, int slot) {
  if (!ValidSlot(slot)) return;
  // Set before the file is read, so the slot counts as used even when reading or compiling fails.
  used[slot] = true;
  const auto text = ReadSource(path);
  // The text local owns the characters behind c_str and must live until CompileShader returns;
  // glShaderSource takes its own copy.
  vertex[slot] = CompileShader(GL_VERTEX_SHADER, text ? text->c_str() : nullptr);
  std::printf("%s\n", path.c_str());
  PrintVertexLog(slot);
  if (!text) NameUnreadable(path);
}

void TShaderBank::CompileFragmentFile(std::string path, int slot) {
  if (!ValidSlot(slot)) return;
  used[slot] = true;
  const auto text = ReadSource(path);
  fragment[slot] = CompileShader(GL_FRAGMENT_SHADER, text ? text->c_str() : nullptr);
  std::printf("%s\n", path.c_str());
  PrintFragmentLog(slot);
  if (!text) NameUnreadable(path);
}

void TShaderBank::CompileGeometryFile(std::string path, int slot) {
  if (!ValidSlot(slot)) return;
  used[slot] = true;
  const auto text = ReadSource(path);
  geometry[slot] = CompileShader(GL_GEOMETRY_SHADER, text ? text->c_str() : nullptr);
  std::printf("%s\n", path.c_str());
  PrintGeometryLog(slot);
  if (!text) NameUnreadable(path);
}

void TShaderBank::CompileVertexSource(const char* text, int slot) {
  if (!ValidSlot(slot)) return;
  used[slot] = true;
  vertex[slot] = CompileShader(GL_VERTEX_SHADER, text);
}

void TShaderBank::CompileFragmentSource(const char* text, int slot) {
  if (!ValidSlot(slot)) return;
  used[slot] = true;
  fragment[slot] = CompileShader(GL_FRAGMENT_SHADER, text);
}

// Stores an ARB program name in the same fragment array that otherwise holds GLSL shader names, so
// Bind can use this slot only while useArb is set. The new program stays bound to the fragment
// program target.
void TShaderBank::LoadArbFragment(const char* text, int slot) {
  if (!ValidSlot(slot)) return;
  used[slot] = true;
  glGenProgramsARB(1, &fragment[slot]);
  glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragment[slot]);
  // strlen needs a valid pointer, so null text is passed on as a string of length 0.
  const char* source = text ? text : "";
  glProgramStringARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_FORMAT_ASCII_ARB,
                     static_cast<GLsizei>(std::strlen(source)), source);
  GLint underNativeLimits = 0, errorPosition = -1;
  glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_UNDER_NATIVE_LIMITS_ARB, &underNativeLimits);
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &errorPosition);
  // The GL reports position -1 when the program string loaded without error; any other value is
  // the offset where it failed, and the error string then goes to stderr.
  if (errorPosition != -1) {
    const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    oxu::WriteConsoleLine(stderr, error ? reinterpret_cast<const char*>(error) : "");
  }
}

// Unlike the other link calls, this one also makes its result current.
void TShaderBank::LinkFragment(int slot, int fragmentSlot) {
  if (!ValidSlot(slot) || !ValidSlot(fragmentSlot)) return;
  program[slot] = glCreateProgram();
  glAttachShader(program[slot], fragment[fragmentSlot]);
  glLinkProgram(program[slot]);
  if (useArb) {
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragment[slot]);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
  } else {
    glUseProgram(program[slot]);
  }
}

// Each stage comes from its own slot: arguments (1, 0, 1) build program 1 from fragment shader 0
// and vertex shader 1. Both shaders must be compiled beforehand, and the current program is left
// as it was.
void TShaderBank::LinkVertexFragment(int slot, int fragmentSlot, int vertexSlot) {
  if (!ValidSlot(slot) || !ValidSlot(fragmentSlot) || !ValidSlot(vertexSlot)) return;
  program[slot] = glCreateProgram();
  glAttachShader(program[slot], fragment[fragmentSlot]);
  glAttachShader(program[slot], vertex[vertexSlot]);
  glLinkProgram(program[slot]);
}

// otherSlot supplies both the vertex and the geometry shader, so those two have to be compiled
// into the same slot.
void TShaderBank::LinkGeometry(int slot, int fragmentSlot, int otherSlot) {
  if (!ValidSlot(slot) || !ValidSlot(fragmentSlot) || !ValidSlot(otherSlot)) return;
  program[slot] = glCreateProgram();
  glAttachShader(program[slot], fragment[fragmentSlot]);
  glAttachShader(program[slot], vertex[otherSlot]);
  glAttachShader(program[slot], geometry[otherSlot]);
  glLinkProgram(program[slot]);
}

void TShaderBank::Load(std::string vertexPath, std::string fragmentPath, int slot) {
  // Checking here makes a bad slot print one line; otherwise both compile calls and the link call
  // would each print their own.
  if (!ValidSlot(slot)) return;
  CompileVertexFile(vertexPath, slot);
  CompileFragmentFile(fragmentPath, slot);
  LinkVertexFragment(slot, slot, slot);
}

void TShaderBank::LoadFragment(std::string fragmentPath, int slot) {
  if (!ValidSlot(slot)) return;
  CompileFragmentFile(fragmentPath, slot);
  LinkFragment(slot, slot);
}

void TShaderBank::LoadGeometry(std::string geometryPath, std::string vertexPath,
                               std::string fragmentPath, int slot) {
  if (!ValidSlot(slot)) return;
  CompileGeometryFile(geometryPath, slot);
  CompileVertexFile(vertexPath, slot);
  CompileFragmentFile(fragmentPath, slot);
  LinkGeometry(slot, slot, slot);
}

void TShaderBank::Bind(int slot) {
  if (!ValidSlot(slot)) return;
  if (useArb) {
    glBindProgramARB(GL_FRAGMENT_PROGRAM_ARB, fragment[slot]);
    glEnable(GL_FRAGMENT_PROGRAM_ARB);
  } else {
    glUseProgram(program[slot]);
  }
}

void TShaderBank::Unbind() {
  if (useArb) {
    // Only the target is disabled; the ARB program stays bound to it, and Bind enables the target
    // again.
    glDisable(GL_FRAGMENT_PROGRAM_ARB);
  } else {
    glUseProgram(0);
  }
}

void TShaderBank::PrintVertexLog(int slot) {
  if (ValidSlot(slot)) PrintLog(vertex[slot]);
}

void TShaderBank::PrintFragmentLog(int slot) {
  if (ValidSlot(slot)) PrintLog(fragment[slot]);
}

void TShaderBank::PrintGeometryLog(int slot) {
  if (ValidSlot(slot)) PrintLog(geometry[slot]);
}

GLint TShaderBank::Location(int slot, const std::string& name) const {
  // A slot with no program answers -1 just as an unknown name does, which avoids the GL error that
  // asking about program 0 would raise.
  if (!ValidSlot(slot) || program[slot] == 0) return -1;
  return glGetUniformLocation(program[slot], name.c_str());
}

void TShaderBank::SetTexture(GLenum target, int slot, int unit, std::string name, GLuint texture) {
  if (!ValidSlot(slot)) return;
  const GLint location = Location(slot, name);
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(target, texture);
  // The sampler takes the plain unit number, 3 rather than GL_TEXTURE3. The given unit stays
  // active afterwards, and the texture is bound even when the name is not found.
  glUniform1i(location, unit);
}

// The location is valid only for the slot's own program, so that program must be current;
// otherwise the value could reach an unrelated uniform of another one. The setters below work the
// same way.
void TShaderBank::SetFloat(int slot, std::string name, float value) {
  if (ValidSlot(slot)) glUniform1f(Location(slot, name), value);
}

void TShaderBank::SetInt(int slot, std::string name, int value) {
  if (ValidSlot(slot)) glUniform1i(Location(slot, name), value);
}

void TShaderBank::SetVec3(int slot, std::string name, float x, float y, float z) {
  if (ValidSlot(slot)) glUniform3f(Location(slot, name), x, y, z);
}

void TShaderBank::SetIVec3(int slot, std::string name, int x, int y, int z) {
  if (ValidSlot(slot)) glUniform3i(Location(slot, name), x, y, z);
}

void TShaderBank::SetVec4(int slot, std::string name, float x, float y, float z, float w) {
  if (ValidSlot(slot)) glUniform4f(Location(slot, name), x, y, z, w);
}

void TShaderBank::SetIVec4(int slot, std::string name, int x, int y, int z, int w) {
  if (ValidSlot(slot)) glUniform4i(Location(slot, name), x, y, z, w);
}

// Builds in the unit's texture matrix a projection from the given eye point, turning world
// positions into coordinates for a projected texture.
void TShaderBank::SetProjectiveTexture(int slot, int unit, std::string name, float eyeX,
                                       float eyeY, float eyeZ, float targetX, float targetY,
                                       float targetZ, float upX, float upY, float upZ, double fov,
                                       double aspect, double nearPlane, double farPlane) {
  GLint textureMatrices = 0;
  glGetIntegerv(GL_MAX_TEXTURE_COORDS, &textureMatrices);
  // Units with a texture matrix may be fewer than units that can hold a texture: a limit of 8
  // admits units 0 to 7 here.
  if (unit < 0 || unit >= textureMatrices) {
    std::printf("TShaderBank: texture unit %d has no texture matrix; projective matrix not set\n",
                unit);
    std::fflush(stdout);
    return;
  }
  // The unit goes active before GL_TEXTURE is selected: selecting it while a unit without a
  // texture matrix is active is an error. Only the unit's texture matrix is written, so nothing
  // needs saving on a stack.
  glActiveTexture(GL_TEXTURE0 + unit);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  // Each call multiplies on the right, so a point meets them in reverse order: view, perspective,
  // scale, then translate. The last two map the -1 to 1 range left after the divide by w onto 0 to
  // 1: -1 becomes -0.5 + 0.5 = 0, and 1 becomes 1.
  glTranslatef(0.5f, 0.5f, 0.5f);
  glScalef(0.5f, 0.5f, 0.5f);
  gluPerspective(fov, aspect, nearPlane, farPlane);
  gluLookAt(eyeX, eyeY, eyeZ, targetX, targetY, targetZ, upX, upY, upZ);
  // Unit 0 has a texture matrix, so selecting GL_TEXTURE is valid. That mode stays selected, and a
  // caller must choose another before changing its modelview or projection matrix.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
}
