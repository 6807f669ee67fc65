// The start-up check of the GL context: which of a table of capabilities a context lacks (by version,
// extension, entry point, GLSL version and profile), and the program's own table on the test context.
// A program run on a context with parts masked is in program_test.cpp.
#include "engine/GLRequirements.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::GLCapability;
using oxu::GLContextInfo;
using oxu::GLEntryPoint;

const int kPresent = 0;
const void* const kAddress = &kPresent;

// Two capabilities with the shapes that matter: one that a version or an extension gives, one that
// only a version gives.
std::vector<GLCapability> FakeTable(const void* dispatchAddress, const void* copyAddress) {
  return {
      {"compute shaders", 4, 3, "GL_ARB_compute_shader", {GLEntryPoint{"glDispatchCompute", dispatchAddress}}},
      {"buffer size queries", 3, 2, nullptr,
       {GLEntryPoint{"glGetBufferParameteri64v", kAddress}, GLEntryPoint{"glCopyImageSubData", copyAddress}}},
  };
}

GLContextInfo Context(int major, int minor, std::set<std::string> extensions = {}) {
  GLContextInfo info;
  info.major = major;
  info.minor = minor;
  info.glslMajor = 4;
  info.glslMinor = 50;
  info.compatibilityProfile = true;
  info.extensions = std::move(extensions);
  return info;
}

TEST(GLRequirementsTest, NamesWhatTheContextLacks) {
  struct Case {
    const char* name;
    GLContextInfo context;
    const void* dispatchAddress;
    const void* copyAddress;
    std::vector<std::string> missing;
  };
  GLContextInfo oldShading = Context(4, 5);
  oldShading.glslMajor = 4;
  oldShading.glslMinor = 20;
  GLContextInfo core = Context(4, 5);
  core.compatibilityProfile = false;
  const std::vector<Case> cases = {
      {"everything there", Context(4, 5), kAddress, kAddress, {}},
      {"a later minor version", Context(5, 0), kAddress, kAddress, {}},
      {"an extension in place of the version", Context(4, 2, {"GL_ARB_compute_shader"}), kAddress, kAddress, {}},
      {"version below and no extension", Context(4, 2, {"GL_ARB_copy_image"}), kAddress, kAddress,
       {"compute shaders (OpenGL 4.3 or GL_ARB_compute_shader)"}},
      {"a version-only capability", Context(3, 1, {"GL_ARB_compute_shader"}), kAddress, kAddress,
       {"buffer size queries (OpenGL 3.2)"}},
      {"both below", Context(3, 0), kAddress, kAddress,
       {"compute shaders (OpenGL 4.3 or GL_ARB_compute_shader)", "buffer size queries (OpenGL 3.2)"}},
      {"a null entry point", Context(4, 5), nullptr, kAddress, {"compute shaders: no glDispatchCompute"}},
      {"entry points after a present one", Context(4, 5), kAddress, nullptr,
       {"buffer size queries: no glCopyImageSubData"}},
      {"GLSL below 4.30", oldShading, kAddress, kAddress, {"GLSL 4.30 (the compute programs' #version 430)"}},
      {"a core profile", core, kAddress, kAddress,
       {"the compatibility profile (immediate-mode drawing, matrix stacks, client arrays)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(oxu::MissingGLCapabilities(FakeTable(c.dispatchAddress, c.copyAddress), c.context), c.missing);
  }
}

class GLRequirementsGLTest : public oxu::test::GLTest {};

TEST_F(GLRequirementsGLTest, TheTestContextHasEverythingAndTheCheckPrintsNothing) {
  const GLContextInfo context = oxu::CurrentGLContextInfo();
  EXPECT_GE(context.major, 4);
  EXPECT_TRUE(context.compatibilityProfile);
  EXPECT_EQ(context.extensions.count("GL_ARB_compute_shader"), 1u);
  EXPECT_EQ(oxu::MissingGLCapabilities(oxu::ProgramGLCapabilities(), context), std::vector<std::string>{});
  oxu::test::StdoutCapture out;
  EXPECT_TRUE(oxu::CheckGLContext("Test"));
  EXPECT_EQ(out.Stop(), "");
}

}  // namespace
