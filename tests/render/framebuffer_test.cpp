/*
 * Checks TFrameBuffer and TMultisampleBuffer, which draw into multisampled renderbuffers and copy
 * the result into textures. The usual path is Create, BindDrawBuffers to select the multisample
 * side, a full quad with known colours and depth, Resolve to copy into the attached textures, then
 * Unbind before those are read back. Tests that care about untouched targets fill the textures
 * with known values first. TFrameBuffer makes its own textures, while TMultisampleBuffer works on
 * those the caller attaches.
 */
#include "render/TFrameBuffer.h"

#include "render/TMultisampleBuffer.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::GetInteger;
using oxu::test::ReadTextureDepth;
using oxu::test::ReadTextureRGBA;
using oxu::test::ReadTextureRGBAFloat;

// Width and height differ so that swapping them would show.
constexpr int kW = 8;
constexpr int kH = 4;

constexpr const char* kVertex =
    "#version 430 compatibility\n"
    "void main() { gl_Position = gl_Vertex; }\n";
// Three outputs, one per colour attachment, set by uniforms.
constexpr const char* kFragment =
    "#version 430 compatibility\n"
    "layout(location = 0) uniform vec4 c0;\n"
    "layout(location = 1) uniform vec4 c1;\n"
    "layout(location = 2) uniform vec4 c2;\n"
    "layout(location = 0) out vec4 o0;\n"
    "layout(location = 1) out vec4 o1;\n"
    "layout(location = 2) out vec4 o2;\n"
    "void main() { o0 = c0; o1 = c1; o2 = c2; }\n";

// Plain floats without clamping, since the float targets are tested with values below 0 and above
// 1.
struct Colour {
  float r, g, b, a;
};

// Builds the three-output program for each test and puts back the GL state that drawing changes.
// Each test supplies its own buffer object.
class FrameBufferTest : public oxu::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    std::string log;
    program = oxu::test::BuildProgram(kVertex, kFragment, &log);
    ASSERT_NE(program, 0u) << log;
  }
  // Also runs after a failed ASSERT, which leaves a test body early, so it cannot rely on the test
  // having unbound or disabled anything. Deleting program 0 after a failed build is ignored by GL.
  void TearDown() override {
    glUseProgram(0);
    glDeleteProgram(program);
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLTest::TearDown();
  }

  // Draws a quad over the whole target at normalised depth z (window depth (z + 1) / 2) writing
  // the three colours into whatever draw buffers are bound.
  void DrawQuad(Colour c0, Colour c1, Colour c2, float z) {
    // The viewport must match the 8 x 4 target, not the window, or the quad would not map onto it
    // exactly.
    glViewport(0, 0, kW, kH);
    glUseProgram(program);
    // The locations are those fixed in kFragment, and glUniform needs the program in use first.
    glUniform4f(0, c0.r, c0.g, c0.b, c0.a);
    glUniform4f(1, c1.r, c1.g, c1.b, c1.a);
    glUniform4f(2, c2.r, c2.g, c2.b, c2.a);
    // GL writes depth only while the depth test is enabled; GL_ALWAYS then lets the quad pass
    // whatever depth is already stored.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_ALWAYS);
    oxu::test::DrawFullQuad(z);
    glDisable(GL_DEPTH_TEST);
    glUseProgram(0);
  }

  // Fills the resolve textures with a sentinel colour and depth so untouched ones show.
  static void FillResolveTargets(TFrameBuffer& fb, Colour c, float depth) {
    // AttachTextures leaves the resolve framebuffer bound with its textures in place, so the clear
    // below lands in them and not in the multisample side.
    fb.AttachTextures();
    const GLenum all[3] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1, GL_COLOR_ATTACHMENT2};
    glDrawBuffers(3, all);
    glClearColor(c.r, c.g, c.b, c.a);
    glClearDepth(depth);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Clear values are global GL state. Depth goes back to 1, its default, so that later clears in
    // a test do not use the sentinel.
    glClearDepth(1.0);
    glClearColor(0, 0, 0, 0);
  }

  GLuint program = 0;
};

// First texel of a resolved colour texture as floats (8-bit values scaled to 0-1).
Colour FirstTexel(GLuint texture, bool isFloat) {
  // Float textures are read as floats because a byte read would clamp values such as 2.5 or -1.
  if (isFloat) {
    const auto t = ReadTextureRGBAFloat(texture);
    return {t[0], t[1], t[2], t[3]};
  }
  const auto t = ReadTextureRGBA(texture);
  return {t[0] / 255.0f, t[1] / 255.0f, t[2] / 255.0f, t[3] / 255.0f};
}

void ExpectColour(Colour actual, Colour expected, const char* what) {
  // The tolerance is wider than one 8-bit step, 1 / 255 or about 0.004, so 0.5 stored as 127 or
  // 128 still matches.
  EXPECT_NEAR(actual.r, expected.r, 0.01f) << what;
  EXPECT_NEAR(actual.g, expected.g, 0.01f) << what;
  EXPECT_NEAR(actual.b, expected.b, 0.01f) << what;
  EXPECT_NEAR(actual.a, expected.a, 0.01f) << what;
}

// Both variants, single-sample and multisample.
class FrameBufferVariantTest : public FrameBufferTest,
                               public ::testing::WithParamInterface<std::tuple<bool, int>> {
 protected:
  // The first test parameter picks the float or the byte variant, the second the sample count. The
  // status returned by the chosen creation call is passed on.
  GLenum CreateTarget() {
    const auto [isFloat, samples] = GetParam();
    return isFloat ? fb.CreateFloat(kW, kH, samples) : fb.Create(kW, kH, samples);
  }
  bool IsFloat() const { return std::get<0>(GetParam()); }
  TFrameBuffer fb;
};

TEST_P(FrameBufferVariantTest, CreateIsCompleteAndLeavesItsBindings) {
  // Texture bindings belong to the active unit. Working on unit 1 keeps the binding Create leaves
  // behind away from unit 0, and the test clears it again below.
  glActiveTexture(GL_TEXTURE1);
  EXPECT_EQ(CreateTarget(), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  EXPECT_EQ(GetInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.ResolveFramebuffer));
  EXPECT_EQ(GetInteger(GL_RENDERBUFFER_BINDING), static_cast<GLint>(fb.DepthRenderbuffer));
  EXPECT_EQ(GetInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(fb.ColorTextures[2]));
  glBindTexture(GL_TEXTURE_2D, 0);
  glActiveTexture(GL_TEXTURE0);
  EXPECT_EQ(fb.Width, kW);
  EXPECT_EQ(fb.Height, kH);
  GLint samples = -1;
  glGetNamedRenderbufferParameteriv(fb.ColorRenderbuffers[1], GL_RENDERBUFFER_SAMPLES, &samples);
  EXPECT_EQ(samples, std::get<1>(GetParam()));
  GLint format = 0;
  glGetTextureLevelParameteriv(fb.SpareTexture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, IsFloat() ? GL_RGBA32F : GL_RGBA);
  glGetTextureLevelParameteriv(fb.DepthTexture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
  EXPECT_EQ(format, GL_DEPTH_COMPONENT32);
  GLint attached = 0;
  // GL_FRAMEBUFFER here means the resolve framebuffer, still bound from Create, so these queries
  // show its textures and not the renderbuffers.
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
  EXPECT_EQ(attached, static_cast<GLint>(fb.ColorTextures[0]));
  glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
  EXPECT_EQ(attached, static_cast<GLint>(fb.DepthTexture));
}

TEST_P(FrameBufferVariantTest, ResolvesThreeColoursAndDepth) {
  ASSERT_EQ(CreateTarget(), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  // The float variant must keep values outside 0-1 through the resolve.
  const Colour c0 = IsFloat() ? Colour{2.5f, -1.0f, 0.25f, 1.0f} : Colour{1, 0, 0, 1};
  // Clamping at any stage would turn -3 into 0 and 7 into 1, well outside the tolerance.
  const Colour c1 = IsFloat() ? Colour{-3.0f, 7.0f, 0.5f, 0.0f} : Colour{0, 1, 0, 1};
  const Colour c2 = {0, 0, 1, 0.5f};
  // All three outputs have to be selected before the draw; an output without a draw buffer is
  // discarded.
  fb.BindDrawBuffers(3);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawQuad(c0, c1, c2, 0.5f);
  fb.Resolve(3, true);
  ASSERT_NO_GL_ERROR();
  // Resolve copies from the read framebuffer to the draw framebuffer and leaves both bound, so the
  // caller has to call Unbind.
  EXPECT_EQ(GetInteger(GL_READ_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.MultisampleFramebuffer));
  EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.ResolveFramebuffer));
  fb.Unbind();
  EXPECT_EQ(GetInteger(GL_FRAMEBUFFER_BINDING), 0);
  ExpectColour(FirstTexel(fb.ColorTextures[0], IsFloat()), c0, "colour 0");
  ExpectColour(FirstTexel(fb.ColorTextures[1], IsFloat()), c1, "colour 1");
  ExpectColour(FirstTexel(fb.ColorTextures[2], IsFloat()), c2, "colour 2");
  const auto depth = ReadTextureDepth(fb.DepthTexture);
  ASSERT_EQ(depth.size(), static_cast<size_t>(kW * kH));
  // The quad lies at z = 0.5, which gives window depth (0.5 + 1) / 2 = 0.75.
  EXPECT_NEAR(depth[0], 0.75f, 1e-4f);
  // The last of the 32 texels shows that the copy covers the whole target and not just its first
  // corner.
  EXPECT_NEAR(depth[kW * kH - 1], 0.75f, 1e-4f);
}

// Two variants times two sample counts make four runs, with names such as Float_Samples4. Zero
// samples sends the single-sample case down the same path.
INSTANTIATE_TEST_SUITE_P(Variants, FrameBufferVariantTest,
                         ::testing::Combine(::testing::Bool(), ::testing::Values(0, 4)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param) ? "Float" : "Byte") +
                                  "_Samples" + std::to_string(std::get<1>(info.param));
                         });

// Which resolve targets a Resolve(n, depth) reaches.
struct ResolveCase {
  // May lie outside 1 to 3 on purpose; the expected colours then show how it is clamped.
  int n;
  bool depth;
  bool expectColour[3];
  bool expectDepth;
};

class FrameBufferResolveTest : public FrameBufferTest,
                               public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(FrameBufferResolveTest, CopiesOnlyTheAskedAttachments) {
  const ResolveCase& c = GetParam();
  TFrameBuffer fb;
  ASSERT_EQ(fb.Create(kW, kH, 4), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  const Colour sentinel = {0.2f, 0.2f, 0.2f, 0.2f};
  // Filled before drawing: the quad goes to the multisample side, so the textures keep 0.2 and
  // depth 0.25 unless Resolve copies over them.
  FillResolveTargets(fb, sentinel, 0.25f);
  const Colour drawn[3] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  fb.BindDrawBuffers(3);
  // z = 0 gives window depth 0.5, clearly apart from the 0.25 sentinel.
  DrawQuad(drawn[0], drawn[1], drawn[2], 0.0f);
  fb.Resolve(c.n, c.depth);
  fb.Unbind();
  for (int i = 0; i < 3; ++i) {
    ExpectColour(FirstTexel(fb.ColorTextures[i], false), c.expectColour[i] ? drawn[i] : sentinel,
                 ("colour " + std::to_string(i)).c_str());
  }
  EXPECT_NEAR(ReadTextureDepth(fb.DepthTexture)[0], c.expectDepth ? 0.5f : 0.25f, 1e-4f);
}

// Counts below 1 act as 1 and counts above 3 as 3. With n = 0 and depth asked for, colour 0
// becomes red and the depth 0.5, while colours 1 and 2 keep the sentinel.
INSTANTIATE_TEST_SUITE_P(Counts, FrameBufferResolveTest,
                         ::testing::Values(ResolveCase{1, false, {true, false, false}, false},
                                           ResolveCase{2, false, {true, true, false}, false},
                                           ResolveCase{0, true, {true, false, false}, true},
                                           ResolveCase{-4, false, {true, false, false}, false},
                                           ResolveCase{3, false, {true, true, true}, false},
                                           ResolveCase{9, true, {true, true, true}, true}));

class FrameBufferDrawBuffersTest : public FrameBufferTest,
                                   public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(FrameBufferDrawBuffersTest, SelectsTheFirstNClamped) {
  const auto [n, expected] = GetParam();
  TFrameBuffer fb;
  fb.Create(kW, kH, 4);
  fb.BindDrawBuffers(n);
  EXPECT_EQ(GetInteger(GL_DRAW_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.MultisampleFramebuffer));
  for (int i = 0; i < 3; ++i) {
    // Draw buffers are state of the bound draw framebuffer. With n = 2, slots 0 and 1 name
    // attachments 0 and 1, and slot 2 must be GL_NONE.
    EXPECT_EQ(GetInteger(GL_DRAW_BUFFER0 + i), i < expected ? GL_COLOR_ATTACHMENT0 + i : GL_NONE)
        << "draw buffer " << i;
  }
}

// Pairs of requested and effective count, covering both sides of the range 1 to 3.
INSTANTIATE_TEST_SUITE_P(Counts, FrameBufferDrawBuffersTest,
                         ::testing::Values(std::make_tuple(-5, 1), std::make_tuple(0, 1),
                                           std::make_tuple(1, 1), std::make_tuple(2, 2),
                                           std::make_tuple(3, 3), std::make_tuple(7, 3)));

TEST_F(FrameBufferTest, PostPassLandsInTheSpareTextureUntilTexturesAreReattached) {
  TFrameBuffer fb;
  ASSERT_EQ(fb.Create(kW, kH, 4), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  // Gives the textures known black contents, so the later check on colour 0 has something definite
  // to compare with.
  FillResolveTargets(fb, {0, 0, 0, 0}, 1.0f);
  // Puts the spare texture in the place of colour texture 0 on the resolve framebuffer; from here
  // on Resolve writes colour 0 into the spare.
  EXPECT_EQ(fb.AttachSpareTexture(), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  EXPECT_EQ(GetInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(fb.ResolveFramebuffer));
  fb.BindDrawBuffers(1);
  // The empty second and third colours do not matter, because only one draw buffer is selected.
  DrawQuad({0, 1, 0, 1}, {}, {}, 0.0f);
  fb.Resolve(1, false);
  ExpectColour(FirstTexel(fb.SpareTexture, false), {0, 1, 0, 1}, "spare");
  ExpectColour(FirstTexel(fb.ColorTextures[0], false), {0, 0, 0, 0}, "colour 0 untouched");

  // Without this the red quad would also be resolved into the spare texture and overwrite the
  // green one.
  EXPECT_EQ(fb.AttachTextures(), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  fb.BindDrawBuffers(1);
  DrawQuad({1, 0, 0, 1}, {}, {}, 0.0f);
  fb.Resolve(1, false);
  fb.Unbind();
  ExpectColour(FirstTexel(fb.ColorTextures[0], false), {1, 0, 0, 1}, "colour 0 back in place");
  ExpectColour(FirstTexel(fb.SpareTexture, false), {0, 1, 0, 1}, "spare keeps the post output");
}

TEST_F(FrameBufferTest, AttachColorTextureClampsTheIndex) {
  TFrameBuffer fb;
  fb.Create(kW, kH, 0);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Same size and format as the buffer's own colour textures, with storage allocated, so the
  // framebuffer stays complete when it is attached.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Pairs of requested index and the attachment that must receive the texture: 5 falls back to 2,
  // -3 rises to 0, and 1 is used as it is.
  for (const auto& [index, attachment] :
       {std::pair{5, GL_COLOR_ATTACHMENT2}, std::pair{-3, GL_COLOR_ATTACHMENT0},
        std::pair{1, GL_COLOR_ATTACHMENT1}}) {
    // Puts the regular textures back each round, so the test texture found afterwards was attached
    // in this round.
    fb.AttachTextures();
    EXPECT_EQ(fb.AttachColorTexture(index, texture), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    GLint attached = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment,
                                          GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &attached);
    EXPECT_EQ(attached, static_cast<GLint>(texture)) << "index " << index;
  }
  fb.Unbind();
  glDeleteTextures(1, &texture);
}

TEST_F(FrameBufferTest, TooManySamplesShowsOnlyInTheStatus) {
  TFrameBuffer fb;
  // Far above the driver's limit, so GL rejects the renderbuffer storage.
  const GLenum status = fb.Create(kW, kH, GetInteger(GL_MAX_SAMPLES) * 16);
  oxu::test::TakeGLErrors();  // the storage request fails inside the GL; nothing reads it
  // Binds the multisample framebuffer, so the later status query is about that side. The status
  // from Create describes the resolve side, which is why the two differ.
  fb.BindDrawBuffers(1);
  EXPECT_EQ(status, static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE)) << "resolve side has textures";
  EXPECT_NE(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE))
      << "multisample side has no storage";
  fb.Unbind();
}

TEST_F(FrameBufferTest, DeleteFreesTheMultisampleSideOnly) {
  TFrameBuffer fb;
  fb.Create(kW, kH, 4);
  fb.Unbind();
  fb.Delete();
  // These queries are false for a deleted name and for 0 alike, so they hold whether or not Delete
  // clears the fields.
  EXPECT_FALSE(glIsRenderbuffer(fb.ColorRenderbuffers[0]));
  EXPECT_FALSE(glIsRenderbuffer(fb.DepthRenderbuffer));
  EXPECT_FALSE(glIsFramebuffer(fb.MultisampleFramebuffer));
  // The resolve framebuffer and the textures outlive Delete, so resolved images can still be used
  // afterwards, and freeing them is not part of this call.
  EXPECT_TRUE(glIsFramebuffer(fb.ResolveFramebuffer));
  EXPECT_TRUE(glIsTexture(fb.SpareTexture));
  EXPECT_TRUE(glIsTexture(fb.DepthTexture));
}

// Here the textures belong to the test: it creates them, attaches them before drawing and deletes
// them at the end.
TEST_F(FrameBufferTest, MultisampleBufferResolvesIntoTheCallersTextures) {
  TMultisampleBuffer buffer;
  buffer.Create(kW, kH, 4);
  EXPECT_EQ(GetInteger(GL_FRAMEBUFFER_BINDING), static_cast<GLint>(buffer.ResolveFramebuffer));
  GLuint colour = 0, depth = 0;
  glGenTextures(1, &colour);
  glBindTexture(GL_TEXTURE_2D, colour);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kW, kH, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glGenTextures(1, &depth);
  glBindTexture(GL_TEXTURE_2D, depth);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, kW, kH, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  buffer.AttachColorTexture(0, colour);
  // Completeness is checked once both the colour and the depth texture are attached.
  EXPECT_EQ(buffer.AttachDepthTexture(depth), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  buffer.BindDrawBuffers(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawQuad({0, 0, 1, 1}, {}, {}, -0.5f);
  // The size is passed on each call, unlike in TFrameBuffer::Resolve, and has to match the
  // attached textures.
  buffer.Resolve(kW, kH, 1, true);
  buffer.Unbind();
  ExpectColour(FirstTexel(colour, false), {0, 0, 1, 1}, "colour");
  // z = -0.5 gives window depth (-0.5 + 1) / 2 = 0.25.
  EXPECT_NEAR(ReadTextureDepth(depth)[0], 0.25f, 1e-4f);
  buffer.Delete();
  EXPECT_FALSE(glIsFramebuffer(buffer.MultisampleFramebuffer));
  glDeleteTextures(1, &colour);
  glDeleteTextures(1, &depth);
}

}  // namespace
