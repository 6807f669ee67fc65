// What the program needs of its OpenGL context beyond version 1.1, checked once when the renderer's
// context exists (VREngine2::BInitNoVR): the entry points it calls, the versions or extensions that
// provide them and the features its shaders use (compute shaders, image load/store, shader storage
// buffers, GLSL 4.30), and the compatibility profile for its fixed-function drawing. A context that
// lacks any of it ends the start-up with one line naming what is missing, instead of a call through
// a null entry point later or programs that cannot compile.
//
// Render thread only (the thread whose context is current); GLEW must be initialised first.
#pragma once
#include <set>
#include <string>
#include <vector>

namespace oxu {

// One entry point the program calls: its name and its address in the current context (null when
// the context has none).
struct GLEntryPoint {
  const char* name = nullptr;
  const void* address = nullptr;
};

// A group of things the program calls: present when the context's version reaches major.minor or
// the context lists the extension (when there is one), and every entry point has an address.
struct GLCapability {
  const char* what = nullptr;
  int major = 0;
  int minor = 0;
  const char* extension = nullptr;
  std::vector<GLEntryPoint> entryPoints;
};

// What a context reports of itself. The GLSL minor version is as written ("4.50" gives 4 and 50).
struct GLContextInfo {
  int major = 0;
  int minor = 0;
  int glslMajor = 0;
  int glslMinor = 0;
  bool compatibilityProfile = false;  // fixed-function calls work alongside the programmable ones
  std::set<std::string> extensions;
};

// The program's capabilities, with the entry points' addresses in the current context.
std::vector<GLCapability> ProgramGLCapabilities();

// The current context's version, GLSL version, profile and extension list.
GLContextInfo CurrentGLContextInfo();

// One text for each thing missing from `context`, in the order of `capabilities`, then the GLSL
// version and the profile; empty when the context has everything. A capability whose version or
// extension is missing reads "compute shaders (OpenGL 4.3 or GL_ARB_compute_shader)"; one whose
// entry points are missing reads "image copies: no glCopyImageSubData".
std::vector<std::string> MissingGLCapabilities(const std::vector<GLCapability>& capabilities,
                                               const GLContextInfo& context);

// The start-up check on the current context: true when nothing is missing; otherwise prints
// "<who> - The OpenGL context (<version>) lacks what the program calls: <what>; <what>" and
// returns false.
bool CheckGLContext(const char* who);

}  // namespace oxu
