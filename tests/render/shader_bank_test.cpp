/*
 * Runs the bank of numbered shader slots against a live GL context and checks the result through
 * GL queries and captured console text. Compile calls fill a slot's shader and mark the slot used;
 * link calls then build a slot's program from shaders that may belong to other slots. Bind has to
 * come before the uniform setters, because they look a name up in one slot's program but write
 * into whichever program is current. The last tests cover the older ARB fragment programs and the
 * projective texture matrix, where matrix mode, active unit and stack depths are shared GL state
 * that must end up as expected.
 */
#include "render/TShaderBank.h"

#include <GL/glu.h>

#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GetInteger;
using oxu::test::StdoutCapture;
using oxu::test::TempDir;

constexpr const char* kVertex =
    "#version 430 compatibility\n"
    "void main() { gl_Position = ftransform(); }\n";
// Fixed locations let the tests read uniforms back by number: a is 0, b is 1, tex is 2. All three
// feed the output, so the linker keeps them active.
constexpr const char* kFragment =
    "#version 430 compatibility\n"
    "layout(location = 0) uniform float a;\n"
    "layout(location = 1) uniform float b;\n"
    "layout(location = 2) uniform sampler2D tex;\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(a, b, 0, 1) + texture(tex, vec2(0)); }\n";
// The same uniforms with their locations swapped.
constexpr const char* kSwappedFragment =
    "#version 430 compatibility\n"
    "layout(location = 1) uniform float a;\n"
    "layout(location = 0) uniform float b;\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(a, b, 0, 1); }\n";
// Hands each triangle on unchanged, which is enough to give the program a real third stage.
constexpr const char* kGeometry =
    "#version 430 compatibility\n"
    "layout(triangles) in;\n"
    "layout(triangle_strip, max_vertices = 3) out;\n"
    "void main() {\n"
    "  for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; EmitVertex(); }\n"
    "  EndPrimitive();\n"
    "}\n";

// Returns the names in the order the GL reports them, and the callers compare that order too.
// There is room for four names; the returned count trims the unused ones.
std::vector<GLuint> Attached(GLuint program) {
  GLuint shaders[4] = {};
  GLsizei count = 0;
  glGetAttachedShaders(program, 4, &count, shaders);
  return std::vector<GLuint>(shaders, shaders + count);
}

bool Linked(GLuint program) {
  GLint ok = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok == GL_TRUE;
}

class ShaderBankTest : public oxu::test::GLTest {
 protected:
  TempDir dir;
  // The test framework builds a new fixture object for each test, so no slot state carries over
  // from one test to the next.
  TShaderBank bank;
};

TEST_F(ShaderBankTest, ConstructionLeavesEverySlotEmpty) {
  EXPECT_FALSE(bank.useArb);
  for (int slot = 0; slot < TShaderBank::kSlots; ++slot) {
    EXPECT_FALSE(bank.used[slot]);
    EXPECT_EQ(bank.program[slot], 0u);
  }
}

TEST_F(ShaderBankTest, LoadCompilesAndLinksTheSlotWithoutBindingIt) {
  const std::string v = dir.Write("v_bank.cpp", kVertex);
  const std::string f = dir.Write("f_bank.cpp", kFragment);
  StdoutCapture capture;
  bank.Load(v, f, 3);
  EXPECT_EQ(capture.Stop(), v + "\n\n" + f + "\n\n") << "each path, then its (empty) log";
  EXPECT_TRUE(bank.used[3]);
  EXPECT_FALSE(bank.used[2]);
  ASSERT_TRUE(Linked(bank.program[3]));
  EXPECT_EQ(Attached(bank.program[3]), (std::vector<GLuint>{bank.fragment[3], bank.vertex[3]}));
  // Load leaves the current program alone, unlike LoadFragment below, which makes its new program
  // current.
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);

  StdoutCapture again;
  bank.LoadFragment(f, 4);
  again.Stop();
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(bank.program[4]));
  EXPECT_EQ(Attached(bank.program[4]), (std::vector<GLuint>{bank.fragment[4]}));
  bank.Unbind();
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
}

TEST_F(ShaderBankTest, LinksShadersOfOtherSlots) {
  bank.CompileFragmentSource(kFragment, 5);
  bank.CompileVertexSource(kVertex, 7);
  // The arguments are the slot that receives the program, then the fragment slot, then the vertex
  // slot: here program 2 is built from fragment 5 and vertex 7.
  bank.LinkVertexFragment(2, 5, 7);
  ASSERT_TRUE(Linked(bank.program[2]));
  EXPECT_EQ(Attached(bank.program[2]), (std::vector<GLuint>{bank.fragment[5], bank.vertex[7]}));
  EXPECT_TRUE(bank.used[5]);
  EXPECT_TRUE(bank.used[7]);
  EXPECT_FALSE(bank.used[2]) << "linking compiles nothing into the slot";
}

TEST_F(ShaderBankTest, LoadGeometryLinksThreeStages) {
  const std::string g = dir.Write("g_bank.cpp", kGeometry);
  const std::string v = dir.Write("v_bank.cpp", kVertex);
  const std::string f = dir.Write("f_bank.cpp", kFragment);
  StdoutCapture capture;
  // Paths go in as geometry, vertex, fragment, and the console names them in that order, while the
  // attached list is expected as fragment, vertex, geometry.
  bank.LoadGeometry(g, v, f, 9);
  EXPECT_EQ(capture.Stop(), g + "\n\n" + v + "\n\n" + f + "\n\n");
  ASSERT_TRUE(Linked(bank.program[9]));
  EXPECT_EQ(Attached(bank.program[9]),
            (std::vector<GLuint>{bank.fragment[9], bank.vertex[9], bank.geometry[9]}));
}

TEST_F(ShaderBankTest, MissingFileIsReportedAndCompiledEmpty) {
  StdoutCapture capture;
  bank.CompileVertexFile(dir.File("v_missing.cpp"), 1);
  const std::string out = capture.Stop();
  // The path as the bank prints every file it compiles, and the one line naming it.
  EXPECT_EQ(out.rfind(dir.File("v_missing.cpp") + "\n", 0), 0u) << out;
  EXPECT_NE(out.find("Shader: " + dir.File("v_missing.cpp") + ": cannot be opened (No such file or directory)"), std::string::npos) << out;
  // A missing file still produces a shader object and marks the slot used, so a later link has
  // something to attach.
  EXPECT_TRUE(glIsShader(bank.vertex[1]));
  EXPECT_TRUE(bank.used[1]);
}

TEST_F(ShaderBankTest, SetterWritesIntoTheCurrentProgramAtItsSlotsLocation) {
  // The one vertex shader in slot 0 serves both programs; only the fragment shaders differ.
  bank.CompileVertexSource(kVertex, 0);
  bank.CompileFragmentSource(kFragment, 1);
  bank.LinkVertexFragment(1, 1, 0);
  bank.CompileFragmentSource(kSwappedFragment, 2);
  bank.LinkVertexFragment(2, 2, 0);
  bank.Bind(2);
  bank.SetFloat(1, "a", 6.0f);  // "a" is location 0 in slot 1, which is "b" in slot 2
  float a = -1, b = -1;
  // In slot 2's program location 1 is "a" and location 0 is "b". The 6 written to location 0
  // therefore shows up in "b", while "a" keeps its default of 0.
  glGetUniformfv(bank.program[2], 1, &a);
  glGetUniformfv(bank.program[2], 0, &b);
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 6.0f);
  bank.Bind(1);
  bank.SetFloat(1, "a", 2.0f);
  // An unknown name has no location, so this call must leave "a" at the 2 set just before.
  bank.SetInt(1, "missing", 3);
  glGetUniformfv(bank.program[1], 0, &a);
  EXPECT_EQ(a, 2.0f);
  bank.Unbind();
}

TEST_F(ShaderBankTest, SetTextureLeavesItsUnitActive) {
  bank.CompileVertexSource(kVertex, 0);
  bank.CompileFragmentSource(kFragment, 0);
  bank.LinkVertexFragment(0, 0, 0);
  bank.Bind(0);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  // The arguments after the target are slot 0, unit 5, the sampler's name and the texture. The
  // sampler uniform receives the unit number, not the texture's name.
  bank.SetTexture(GL_TEXTURE_2D, 0, 5, "tex", texture);
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
  EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(texture));
  int sampler = -1;
  glGetUniformiv(bank.program[0], 2, &sampler);
  EXPECT_EQ(sampler, 5);
  // Unit 5 is still active here, so the texture is unbound there first; switching to unit 0
  // earlier would clear the wrong binding.
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  glDeleteTextures(1, &texture);
  bank.Unbind();
}

TEST_F(ShaderBankTest, SlotsOutsideTheBankAreRefused) {
  StdoutCapture capture;
  // 128 is one past the last slot and -1 one before the first, so both edges of the range are
  // tried.
  bank.CompileVertexSource(kVertex, 128);
  bank.CompileFragmentSource(kFragment, -1);
  bank.LinkVertexFragment(200, 0, 0);
  bank.SetFloat(128, "a", 1.0f);
  bank.Bind(-5);
  const std::string out = capture.Stop();
  EXPECT_NE(out.find("TShaderBank: slot 128 is outside 0-127; ignored\n"), std::string::npos);
  EXPECT_NE(out.find("TShaderBank: slot -1 is outside 0-127; ignored\n"), std::string::npos);
  EXPECT_NE(out.find("slot 200"), std::string::npos);
  EXPECT_NE(out.find("slot -5"), std::string::npos);
  for (int slot = 0; slot < TShaderBank::kSlots; ++slot) EXPECT_FALSE(bank.used[slot]);
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
}

constexpr const char* kArbValid =
    "!!ARBfp1.0\n"
    "MOV result.color, fragment.color;\n"
    "END\n";
constexpr const char* kArbBroken =
    "!!ARBfp1.0\n"
    "MOVE result.color, nothing;\n"
    "END\n";

TEST_F(ShaderBankTest, ArbProgramErrorsGoToStandardErrorAndGlslBindingStillWorks) {
  if (!GLEW_ARB_fragment_program) GTEST_SKIP() << "no ARB fragment programs on this driver";
  testing::internal::CaptureStderr();
  bank.LoadArbFragment(kArbBroken, 6);
  const std::string err = testing::internal::GetCapturedStderr();
  oxu::test::TakeGLErrors();  // the driver flags the broken program itself
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(bank.used[6]);
  // The slot that held the failed ARB program is filled again with GLSL shaders. With useArb still
  // false, Bind has to pick the slot's linked program and not the ARB one.
  bank.CompileVertexSource(kVertex, 6);
  bank.CompileFragmentSource(kFragment, 6);
  bank.LinkVertexFragment(6, 6, 6);
  bank.Bind(6);
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(bank.program[6]));
  bank.Unbind();
}

TEST_F(ShaderBankTest, ArbModeSwitchesFragmentPrograms) {
  if (!GLEW_ARB_fragment_program) GTEST_SKIP() << "no ARB fragment programs on this driver";
  testing::internal::CaptureStderr();
  bank.LoadArbFragment(kArbValid, 8);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  // The flag must be set before Bind: it then enables the ARB fragment target and binds the name
  // kept in fragment[8], with no GLSL program current. Unbind in this mode has to disable the
  // target again.
  bank.useArb = true;
  bank.Bind(8);
  EXPECT_TRUE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
  GLint bound = 0;
  glGetProgramivARB(GL_FRAGMENT_PROGRAM_ARB, GL_PROGRAM_BINDING_ARB, &bound);
  EXPECT_EQ(bound, static_cast<GLint>(bank.fragment[8]));
  EXPECT_EQ(GetInteger(GL_CURRENT_PROGRAM), 0);
  bank.Unbind();
  EXPECT_FALSE(glIsEnabled(GL_FRAGMENT_PROGRAM_ARB));
}

// The matrix the projective setter should leave in a texture unit, computed on the modelview stack.
std::vector<float> ExpectedProjective() {
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  // Each call multiplies on the right, so a point goes through the view, the projection, the scale
  // and last the translation. The half scale and half shift turn clip range -1 to 1 into texture
  // range 0 to 1: -1 * 0.5 + 0.5 = 0 and 1 * 0.5 + 0.5 = 1.
  glTranslatef(0.5f, 0.5f, 0.5f);
  glScalef(0.5f, 0.5f, 0.5f);
  gluPerspective(60.0, 1.5, 0.5, 50.0);
  gluLookAt(1, 2, 3, 0, 0, 0, 0, 1, 0);
  std::vector<float> m(16);
  glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  glPopMatrix();
  return m;
}

// GL_TEXTURE_MATRIX is read for the active unit, so the function switches to the wanted unit and
// puts the caller's unit back afterwards.
std::vector<float> TextureMatrix(int unit) {
  GLint active = 0, mode = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  glActiveTexture(GL_TEXTURE0 + unit);
  std::vector<float> m(16);
  glGetFloatv(GL_TEXTURE_MATRIX, m.data());
  glActiveTexture(active);
  return m;
}

// Entry states: matrix mode and the active unit (9 has no texture matrix).
class ShaderBankProjectiveTest : public ShaderBankTest,
                                 public ::testing::WithParamInterface<std::tuple<GLenum, int>> {};

TEST_P(ShaderBankProjectiveTest, SetsOnlyTheUnitsTextureMatrix) {
  const auto [mode, activeUnit] = GetParam();
  const std::vector<float> expected = ExpectedProjective();
  const std::vector<float> identity = TextureMatrix(0);
  // The entry state is set after both reference matrices are taken, because computing them changes
  // the matrix mode itself.
  glActiveTexture(GL_TEXTURE0 + activeUnit);
  glMatrixMode(mode);
  // Slot 0, unit 2, then eye, target and up vector, then field of view, aspect, near and far. The
  // numbers must match those in ExpectedProjective, or the comparison below means nothing.
  bank.SetProjectiveTexture(0, 2, "unused", 1, 2, 3, 0, 0, 0, 0, 1, 0, 60.0, 1.5, 0.5, 50.0);
  EXPECT_NO_GL_ERROR();
  EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
  EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_TEXTURE);
  const std::vector<float> actual = TextureMatrix(2);
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-5f) << i;
  EXPECT_EQ(TextureMatrix(0), identity);
  // A depth of 1 on all three stacks shows that no push was left without its pop.
  EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), 1);
  EXPECT_EQ(GetInteger(GL_PROJECTION_STACK_DEPTH), 1);
  EXPECT_EQ(GetInteger(GL_TEXTURE_STACK_DEPTH), 1);
  // The setter left texture matrix mode on, so glLoadIdentity resets unit 2's matrix. The switch
  // to modelview has to come last, or the wrong matrix would be cleared.
  glActiveTexture(GL_TEXTURE2);
  glLoadIdentity();
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_MODELVIEW);
}

INSTANTIATE_TEST_SUITE_P(EntryState, ShaderBankProjectiveTest,
                         ::testing::Values(std::make_tuple(GLenum(GL_MODELVIEW), 0),
                                           std::make_tuple(GLenum(GL_PROJECTION), 3),
                                           std::make_tuple(GLenum(GL_TEXTURE), 1),
                                           std::make_tuple(GLenum(GL_MODELVIEW), 9)));

TEST_F(ShaderBankTest, ProjectiveMatrixOnAUnitWithoutOneIsRefused) {
  StdoutCapture capture;
  bank.SetProjectiveTexture(0, 9, "", 1, 2, 3, 0, 0, 0, 0, 1, 0, 60.0, 1.0, 0.5, 50.0);
  EXPECT_EQ(capture.Stop(),
            "TShaderBank: texture unit 9 has no texture matrix; projective matrix not set\n");
  // The refusal has to come before any matrix call on unit 9, since such a call would itself raise
  // a GL error.
  EXPECT_NO_GL_ERROR();
}

}  // namespace
