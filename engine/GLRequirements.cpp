/*
 * Builds a table of OpenGL features with the entry points each one needs, reads what the current
 * context reports of itself, and compares the two. CheckGLContext drives the sequence: table and
 * context report go to MissingGLCapabilities, whose texts become one printed line and a false
 * result. Only the comparison makes no GL calls; the other steps read the current context or
 * GLEW's function pointers, so glewInit must have run on that context before them. Nothing is kept
 * between calls.
 */
#include "engine/GLRequirements.h"

#include <GL/glew.h>

#include <cstdio>

namespace oxu {

namespace {

// The GLSL version of the compute programs ("#version 430").
constexpr int kGlslMajor = 4;
// Compared with the minor number as written in the version string, so it is 30 and not 3: "4.50"
// passes with 50, "4.20" fails with 20.
constexpr int kGlslMinor = 30;

// GLEW's entry points are pointers filled by glewInit; null when the context has no such function.
#define OXU_GL_ENTRY(function) GLEntryPoint{#function, reinterpret_cast<const void*>(function)}

// "4.5 (Compatibility Profile) Mesa 22.3.6" gives 4 and 5; "4.50" gives 4 and 50.
void ParseVersion(const GLubyte* text, int* major, int* minor) {
  *major = 0;
  *minor = 0;
  // A null text, or one that doesn't start with a number, leaves 0 and 0, a version that reaches
  // none of the wanted ones, so it ends up reported as missing.
  if (text) std::sscanf(reinterpret_cast<const char*>(text), "%d.%d", major, minor);
}

// The minor numbers count only when the majors are equal: 5.0 reaches 4.3 although 0 is less than
// 3, while 3.3 does not reach 4.2.
bool Reaches(int major, int minor, int wantMajor, int wantMinor) {
  return major > wantMajor || (major == wantMajor && minor >= wantMinor);
}

}  // namespace

// The addresses are read at the moment of the call, so a table built before glewInit would hold
// nulls.
std::vector<GLCapability> ProgramGLCapabilities() {
  // Rows go from the lowest version to the highest, which is also the order of the reported texts.
  // A null extension means that only the version can satisfy the row; an empty entry list means
  // that version or extension alone decides. A newly used GL function needs an entry here to be
  // checked.
  return {
      {"3-D and compressed textures and texture units", 1, 3, nullptr,
       {OXU_GL_ENTRY(glTexImage3D), OXU_GL_ENTRY(glActiveTexture), OXU_GL_ENTRY(glCompressedTexImage2D)}},
      {"buffer objects", 1, 5, nullptr,
       {OXU_GL_ENTRY(glGenBuffers), OXU_GL_ENTRY(glBindBuffer), OXU_GL_ENTRY(glBufferData),
        OXU_GL_ENTRY(glMapBuffer), OXU_GL_ENTRY(glUnmapBuffer), OXU_GL_ENTRY(glDeleteBuffers)}},
      {"shader programs", 2, 0, nullptr,
       {OXU_GL_ENTRY(glCreateShader), OXU_GL_ENTRY(glShaderSource), OXU_GL_ENTRY(glCompileShader),
        OXU_GL_ENTRY(glGetShaderInfoLog), OXU_GL_ENTRY(glCreateProgram), OXU_GL_ENTRY(glAttachShader),
        OXU_GL_ENTRY(glLinkProgram), OXU_GL_ENTRY(glUseProgram), OXU_GL_ENTRY(glGetUniformLocation),
        OXU_GL_ENTRY(glUniform1f), OXU_GL_ENTRY(glUniform1i), OXU_GL_ENTRY(glUniform3f),
        OXU_GL_ENTRY(glUniform3i), OXU_GL_ENTRY(glUniform4f), OXU_GL_ENTRY(glUniform4i),
        OXU_GL_ENTRY(glUniformMatrix4fv), OXU_GL_ENTRY(glDrawBuffers),
        OXU_GL_ENTRY(glEnableVertexAttribArray), OXU_GL_ENTRY(glDisableVertexAttribArray),
        OXU_GL_ENTRY(glVertexAttribPointer)}},
      {"pixel buffer objects", 2, 1, "GL_ARB_pixel_buffer_object",
       {OXU_GL_ENTRY(glGenBuffersARB), OXU_GL_ENTRY(glBindBufferARB), OXU_GL_ENTRY(glBufferDataARB),
        OXU_GL_ENTRY(glDeleteBuffersARB)}},
      {"framebuffer objects", 3, 0, "GL_ARB_framebuffer_object",
       {OXU_GL_ENTRY(glGenFramebuffers), OXU_GL_ENTRY(glBindFramebuffer), OXU_GL_ENTRY(glDeleteFramebuffers),
        OXU_GL_ENTRY(glFramebufferTexture2D), OXU_GL_ENTRY(glFramebufferRenderbuffer),
        OXU_GL_ENTRY(glCheckFramebufferStatus), OXU_GL_ENTRY(glGenRenderbuffers),
        OXU_GL_ENTRY(glBindRenderbuffer), OXU_GL_ENTRY(glDeleteRenderbuffers),
        OXU_GL_ENTRY(glRenderbufferStorageMultisample), OXU_GL_ENTRY(glBlitFramebuffer),
        OXU_GL_ENTRY(glGenerateMipmap)}},
      {"vertex array objects", 3, 0, "GL_ARB_vertex_array_object",
       {OXU_GL_ENTRY(glGenVertexArrays), OXU_GL_ENTRY(glBindVertexArray)}},
      {"buffer ranges", 3, 0, "GL_ARB_map_buffer_range",
       {OXU_GL_ENTRY(glMapBufferRange), OXU_GL_ENTRY(glBindBufferBase)}},
      {"64-bit buffer queries", 3, 2, nullptr, {OXU_GL_ENTRY(glGetBufferParameteri64v)}},
      {"image load/store", 4, 2, "GL_ARB_shader_image_load_store",
       {OXU_GL_ENTRY(glBindImageTexture), OXU_GL_ENTRY(glMemoryBarrier)}},
      {"immutable texture storage", 4, 2, "GL_ARB_texture_storage", {OXU_GL_ENTRY(glTexStorage3D)}},
      {"compute shaders", 4, 3, "GL_ARB_compute_shader", {OXU_GL_ENTRY(glDispatchCompute)}},
      {"shader storage buffers", 4, 3, "GL_ARB_shader_storage_buffer_object", {}},
      {"image copies", 4, 3, "GL_ARB_copy_image", {OXU_GL_ENTRY(glCopyImageSubData)}},
      {"direct state access", 4, 5, "GL_ARB_direct_state_access",
       {OXU_GL_ENTRY(glGetTextureLevelParameteriv)}},
  };
}

#undef OXU_GL_ENTRY

// The version is read first because it selects how the extensions and the profile are queried.
GLContextInfo CurrentGLContextInfo() {
  GLContextInfo info;
  ParseVersion(glGetString(GL_VERSION), &info.major, &info.minor);
  ParseVersion(glGetString(GL_SHADING_LANGUAGE_VERSION), &info.glslMajor, &info.glslMinor);
  // A core profile rejects the single GL_EXTENSIONS string, so from 3.0 on the names are fetched
  // one by one; the string is the fallback for older contexts.
  if (Reaches(info.major, info.minor, 3, 0) && glGetStringi) {
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
      if (const GLubyte* name = glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i))) {
        info.extensions.insert(reinterpret_cast<const char*>(name));
      }
    }
  } else if (const GLubyte* list = glGetString(GL_EXTENSIONS)) {
    const std::string names(reinterpret_cast<const char*>(list));
    size_t start = 0;
    // For "GL_A GL_B", the first pass takes characters 0 to 3 and moves start to 5; the second
    // finds no space, ends at 9 and moves start to 10, which stops the loop. Doubled or trailing
    // spaces give an empty piece, which is skipped.
    while (start < names.size()) {
      size_t end = names.find(' ', start);
      if (end == std::string::npos) end = names.size();
      if (end > start) info.extensions.insert(names.substr(start, end - start));
      start = end + 1;
    }
  }
  // The profile mask exists from 3.2 on. A 3.1 context shows its compatibility only through an
  // extension, so the list must be filled before this point.
  if (Reaches(info.major, info.minor, 3, 2)) {
    GLint mask = 0;
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &mask);
    info.compatibilityProfile = (mask & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) != 0;
  } else if (Reaches(info.major, info.minor, 3, 1)) {
    info.compatibilityProfile = info.extensions.count("GL_ARB_compatibility") != 0;
  } else {
    info.compatibilityProfile = true;  // before 3.1 every context has the fixed-function calls
  }
  // Each call returns and clears one recorded error, so the loop empties them all and later error
  // checks don't pick up one raised by these queries.
  while (glGetError() != GL_NO_ERROR) {
  }
  return info;
}

std::vector<std::string> MissingGLCapabilities(const std::vector<GLCapability>& capabilities,
                                               const GLContextInfo& context) {
  std::vector<std::string> missing;
  for (const GLCapability& capability : capabilities) {
    const bool byVersion = Reaches(context.major, context.minor, capability.major, capability.minor);
    const bool byExtension = capability.extension && context.extensions.count(capability.extension) != 0;
    // Either route is enough: a 3.3 context that lists GL_ARB_compute_shader passes the compute
    // row without reaching 4.3.
    if (!byVersion && !byExtension) {
      std::string text = std::string(capability.what) + " (OpenGL " + std::to_string(capability.major) +
                         "." + std::to_string(capability.minor);
      if (capability.extension) text += std::string(" or ") + capability.extension;
      missing.push_back(text + ")");
      // The entry points of an unsupported group are not examined, so each group yields at most
      // one text.
      continue;
    }
    // A context may claim the version and still leave a pointer null, so the addresses are tested
    // too. Two absent functions give ": no glA, glB" after the group's name.
    std::string absent;
    for (const GLEntryPoint& entry : capability.entryPoints) {
      if (entry.address) continue;
      absent += absent.empty() ? ": no " : ", ";
      absent += entry.name;
    }
    if (!absent.empty()) missing.push_back(capability.what + absent);
  }
  if (!Reaches(context.glslMajor, context.glslMinor, kGlslMajor, kGlslMinor)) {
    missing.push_back("GLSL " + std::to_string(kGlslMajor) + "." + std::to_string(kGlslMinor) +
                      " (the compute programs' #version 430)");
  }
  if (!context.compatibilityProfile) {
    missing.push_back("the compatibility profile (immediate-mode drawing, matrix stacks, client arrays)");
  }
  return missing;
}

bool CheckGLContext(const char* who) {
  const std::vector<std::string> missing = MissingGLCapabilities(ProgramGLCapabilities(), CurrentGLContextInfo());
  if (missing.empty()) return true;
  std::string list;
  for (const std::string& item : missing) list += (list.empty() ? "" : "; ") + item;
  const GLubyte* version = glGetString(GL_VERSION);
  // A null version string must not reach %s, hence the substitute text.
  std::printf("%s - The OpenGL context (%s) lacks what the program calls: %s\n", who,
              version ? reinterpret_cast<const char*>(version) : "no version", list.c_str());
  std::fflush(stdout);
  return false;
}

}  // namespace oxu
