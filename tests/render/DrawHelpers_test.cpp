/*
 * Checks the numeric helpers by value and the drawing and matrix helpers by what they leave
 * behind: pixels, feedback vertices, matrices, stack depths and flags. The GL tests first put the
 * state into a condition the helper has to change, often with DisturbMatrices, then call the
 * helper and read the state back through ReadMatrix or GetInteger. Matrices are compared in
 * OpenGL's column order throughout, and points are pushed through them with Apply. The current
 * matrix mode and the active texture unit matter on entry, as the light matrix and compute pass
 * tests show.
 */
#include "render/DrawHelpers.h"

#include <array>
#include <cmath>

#include "platform/Random.h"
#include "tests/render/FeedbackCapture.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::CaptureFeedback;
using oxu::test::FeedbackPrimitive;
using oxu::test::GetInteger;
using oxu::test::Near;

using Mat = std::array<float, 16>;  // OpenGL's column order

// Takes the name of the matrix to query, such as GL_TEXTURE_MATRIX, not a matrix mode. The texture
// matrix read is that of the active texture unit.
Mat ReadMatrix(GLenum which) {
    Mat m{};
    glGetFloatv(which, m.data());
    return m;
}

Mat Identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// a * b with both in OpenGL's column order.
Mat MultiplyColumnMajor(const Mat& a, const Mat& b) {
    // The braces zero the result, which the innermost loop adds into. Element c * 4 + r is row r
    // of a times column c of b.
    Mat out{};
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) out[c * 4 + r] += a[k * 4 + r] * b[c * 4 + k];
    return out;
}

// Transforms the point with w taken as 1 and returns clip coordinates undivided; a caller with a
// perspective matrix divides by element 3 itself.
std::array<float, 4> Apply(const float* m, float x, float y, float z) {
    std::array<float, 4> out{};
    for (int r = 0; r < 4; ++r) out[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    return out;
}

// A tolerance of 0 demands equal elements, used where a matrix must be a plain copy of another.
void ExpectMatrixNear(const float* actual, const Mat& expected, float tolerance = 1e-5f) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// Puts something other than the identity on all three matrices the helpers reset.
void DisturbMatrices() {
    // The texture matrix belongs to the active unit, so this must run while a unit that has one is
    // active. It ends in modelview mode.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-3, 5, -2, 7, -1, 9);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(2.0f, 3.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.5f, -0.25f, 0.0f);
}

class DrawHelpersTest : public oxu::test::GLTest {
 protected:
    // Tests scale the texture matrix or return in texture mode, so both are put back before the
    // base teardown runs.
    void TearDown() override {
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        GLTest::TearDown();
    }
};

// ---- numeric helpers (no GL) ----

TEST(EaseCurveTest, FollowsTheCurveAndClampsItsInput) {
    struct Case {
        float t, p, expected;
    };
    // With p = 1 the values agree with (1 - cos(pi * t)) / 2: t = 0.25 gives (1 - 0.707107) / 2 =
    // 0.146446. The negative t is also paired with p = 0.5 because a negative base has no real
    // square root, so an unclamped power would yield NaN and fail.
    const Case cases[] = {
        {0.0f, 3.0f, 0.0f},  {0.5f, 3.0f, 0.421875f}, {1.0f, 3.0f, 1.0f}, {-2.0f, 3.0f, 0.0f},
        {7.0f, 3.0f, 1.0f},  {-2.0f, 0.5f, 0.0f},     {7.0f, 0.5f, 1.0f}, {0.5f, 1.0f, 0.5f},
        {0.25f, 1.0f, 0.146446f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseCurve(c.t, c.p), c.expected, 1e-5f) << "t " << c.t << " p " << c.p;
}

TEST(SoftGammaTest, IsZeroBelowZeroSoftInBetweenAndTheIdentityFromTenThirds) {
    struct Case {
        double x, expected;
    };
    // 10 / 3 is the joint where the soft part has to meet the identity; 2 giving 1.6 shows the
    // curve lying below the identity before it.
    const Case cases[] = {{-4.0, 0.0}, {0.0, 0.0}, {1.0, 0.45234}, {2.0, 1.6}, {10.0 / 3.0, 10.0 / 3.0},
                          {5.0, 5.0}};
    for (const Case& c : cases) EXPECT_NEAR(SoftGamma(c.x), c.expected, 1e-4) << "x " << c.x;
}

TEST(RandomUnitTest, ScalesTheThreadsGeneratorToTheUnitInterval) {
    oxu::SeedRandom(1234);
    std::array<int, 8> raw{};
    for (int& r : raw) r = oxu::NextRandom();
    // Seeding again with the same value replays the sequence, so the comparison also requires
    // RandomUnit to draw exactly one number per call. Dividing by 32767 makes 1 reachable: a raw
    // 32767 gives exactly 1.
    oxu::SeedRandom(1234);
    for (int r : raw) {
        const float value = RandomUnit();
        EXPECT_FLOAT_EQ(value, float(r) / 32767.0f);
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
}

TEST(SquareTest, MultipliesItsArgumentByItself) {
    EXPECT_FLOAT_EQ(Square(3.0f), 9.0f);
    EXPECT_FLOAT_EQ(Square(-1.5f), 2.25f);
}

TEST(RotateVectorByAnglesTest, AppliesTheZRotationFirstThenYThenX) {
    // This float lies about 4e-8 above a quarter turn, so its cosine is not quite zero and the
    // results need the small tolerance.
    const float half = 1.5707964f;
    // A zero y angle takes that step out, so the result depends on the order of the z and x turns
    // alone.
    const float zero = 0.0f;
    TVector v(1.0f, 0.0f, 0.0f);
    RotateVectorByAngles(v, half, zero, half);
    // z turns x into y, then x turns y into z; the other order would leave (0, 1, 0).
    EXPECT_NEAR(v.x, 0.0f, 1e-6f);
    EXPECT_NEAR(v.y, 0.0f, 1e-6f);
    EXPECT_NEAR(v.z, 1.0f, 1e-6f);
}

// ---- full-screen quad ----

TEST_F(DrawHelpersTest, FullscreenQuadResetsTheMatricesAndLeavesDepthAndCullingOff) {
    DisturbMatrices();
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    // Entering in projection mode makes the check for modelview mode below meaningful, since
    // DisturbMatrices had already left that mode on.
    glMatrixMode(GL_PROJECTION);
    DrawFullscreenQuad();
    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX).data(), Identity());
    ExpectMatrixNear(ReadMatrix(GL_TEXTURE_MATRIX).data(), Identity());
    ExpectMatrixNear(ReadMatrix(GL_MODELVIEW_MATRIX).data(), Identity());
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    // The helper leaves texturing enabled, so the test turns it off again.
    glDisable(GL_TEXTURE_2D);
    EXPECT_NO_GL_ERROR();
}

TEST_F(DrawHelpersTest, FullscreenQuadShowsTheTextureUprightOverTheWholeViewport) {
    // 2 x 2 texels: row 0 (t = 0) red, green; row 1 blue, white.
    const unsigned char texels[] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter needs mipmaps, and with level 0 alone the texture would be
    // incomplete. Nearest filtering also keeps the four colours unmixed up to the texel borders.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Replace mode ignores the current colour, so the pixels are the texels themselves. The
    // default, modulate, is put back at the end.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The picture covers the viewport only if the helper discards these matrices.
    DisturbMatrices();

    DrawFullscreenQuad();

    const int w = oxu::test::GLTestContext::kWidth;
    const int h = oxu::test::GLTestContext::kHeight;
    struct Probe {
        int x, y;
        unsigned char r, g, b;
    };
    // The corner pixels show that the quad reaches the viewport's edges, and the quarter points
    // fall in the middle of a texel's area. Texel row 0 is expected at window row 0.
    const Probe probes[] = {{0, 0, 255, 0, 0},          {w - 1, 0, 0, 255, 0},
                            {0, h - 1, 0, 0, 255},      {w - 1, h - 1, 255, 255, 255},
                            {w / 4, h / 4, 255, 0, 0},  {3 * w / 4, 3 * h / 4, 255, 255, 255}};
    for (const Probe& p : probes) {
        const auto pixel = oxu::test::ReadPixelsRGBA(p.x, p.y, 1, 1);
        EXPECT_EQ(pixel[0], p.r) << p.x << "," << p.y;
        EXPECT_EQ(pixel[1], p.g) << p.x << "," << p.y;
        EXPECT_EQ(pixel[2], p.b) << p.x << "," << p.y;
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &texture);
    EXPECT_NO_GL_ERROR();
}

TEST_F(DrawHelpersTest, FullscreenQuadHandsCornersAndTextureCoordinatesToTheBoundProgram) {
    // The shader writes the texture coordinate as red and green, so a pixel tells which coordinate
    // reached it. The position goes through the built-in matrix, so it too depends on the helper
    // resetting the matrices.
    const GLuint program = oxu::test::BuildProgram(
        "#version 430 compatibility\n"
        "out vec2 uv;\n"
        "void main() { uv = gl_MultiTexCoord0.xy; gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n",
        "#version 430 compatibility\n"
        "in vec2 uv; out vec4 colour;\n"
        "void main() { colour = vec4(uv, 0.0, 1.0); }\n");
    ASSERT_NE(program, 0u);
    glUseProgram(program);
    DisturbMatrices();
    DrawFullscreenQuad();
    const int w = oxu::test::GLTestContext::kWidth;
    // Pixel centres lie half a pixel inside the edge, so the coordinate is 0.5 / w and not 0. At a
    // width of 64 that is 0.0078 * 255, about 2, within the limit of 4.
    const auto bottomLeft = oxu::test::ReadPixelsRGBA(0, 0, 1, 1);
    const auto topRight = oxu::test::ReadPixelsRGBA(w - 1, w - 1, 1, 1);
    EXPECT_LE(bottomLeft[0], 4);
    EXPECT_LE(bottomLeft[1], 4);
    EXPECT_GE(topRight[0], 251);
    EXPECT_GE(topRight[1], 251);
    // A program still in use is only marked for deletion, so it is unbound first.
    glUseProgram(0);
    glDeleteProgram(program);
    glDisable(GL_TEXTURE_2D);
    EXPECT_NO_GL_ERROR();
}

// The compute passes leave texture unit 9 active; units past the eighth have no texture matrix.
TEST_F(DrawHelpersTest, FullscreenQuadAfterAComputePassRaisesNoErrorAndResetsTheOtherMatrices) {
    // Runs before the switch to unit 9, because changing the texture matrix there would itself
    // raise a GL error.
    DisturbMatrices();
    glActiveTexture(GL_TEXTURE9);
    DrawFullscreenQuad();
    EXPECT_NO_GL_ERROR();
    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
    ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX).data(), Identity());
    ExpectMatrixNear(ReadMatrix(GL_MODELVIEW_MATRIX).data(), Identity());
    // The texture enable belongs to the active unit, so it is cleared while unit 9 is still
    // selected. Unit 0 must be active again before TearDown, which loads the texture matrix.
    glDisable(GL_TEXTURE_2D);
    glActiveTexture(GL_TEXTURE0);
}

// ---- light matrices ----

TEST_F(DrawHelpersTest, LightMatrixWithIdentityIsTheLookAtViewAndLeavesTextureModeOnUnit0) {
    DisturbMatrices();
    // Besides reading the matrix, this leaves texture mode current, the mode in which
    // ComputeLightMatrix leaves the stack depths as it found them.
    const Mat textureBefore = [] {
        glMatrixMode(GL_TEXTURE);
        return ReadMatrix(GL_TEXTURE_MATRIX);
    }();
    const GLint textureDepth = GetInteger(GL_TEXTURE_STACK_DEPTH);
    glActiveTexture(GL_TEXTURE0);

    TMat4 out;
    ComputeLightMatrix(&out, TVector(3, 4, 5), TVector(0, 1, 2), TVector(0, 1, 0), TMat4());

    // The eye lands on the origin and the target straight ahead at its distance.
    const float distance = std::sqrt(27.0f);
    const auto eye = Apply(out.m, 3, 4, 5);
    const auto target = Apply(out.m, 0, 1, 2);
    EXPECT_NEAR(eye[0], 0.0f, 1e-5f);
    EXPECT_NEAR(eye[1], 0.0f, 1e-5f);
    EXPECT_NEAR(eye[2], 0.0f, 1e-5f);
    EXPECT_NEAR(target[0], 0.0f, 1e-5f);
    EXPECT_NEAR(target[1], 0.0f, 1e-5f);
    EXPECT_NEAR(target[2], -distance, 1e-5f);
    // Stored element for element as the modelview stack holds it.
    ExpectMatrixNear(ReadMatrix(GL_MODELVIEW_MATRIX).data(), Mat(std::to_array(out.m)), 0.0f);

    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_TEXTURE);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    ExpectMatrixNear(ReadMatrix(GL_PROJECTION_MATRIX).data(), Identity());
    EXPECT_EQ(GetInteger(GL_TEXTURE_STACK_DEPTH), textureDepth);
    ExpectMatrixNear(ReadMatrix(GL_TEXTURE_MATRIX).data(), textureBefore);
    EXPECT_NO_GL_ERROR();
}

TEST_F(DrawHelpersTest, LightMatrixWithAProjectionGivesProjectionTimesView) {
    glMatrixMode(GL_TEXTURE);
    Mat projection{};
    {
        // The texture stack serves as scratch space for building the projection, and the pop puts
        // its old matrix back. Texture mode stays current for the call below.
        glPushMatrix();
        glLoadIdentity();
        glFrustum(-1, 1, -1, 1, 1, 20);
        glGetFloatv(GL_TEXTURE_MATRIX, projection.data());
        glPopMatrix();
    }
    TMat4 m;
    std::copy(projection.begin(), projection.end(), m.m);
    TMat4 out;
    ComputeLightMatrix(&out, TVector(1, 2, 8), TVector(0, 0, 0), TVector(0, 1, 0), m);
    // The modelview matrix is left holding the view alone, without the projection, so the expected
    // product can be rebuilt from it. The projection stands on the left because the view applies
    // to a point first.
    const Mat view = ReadMatrix(GL_MODELVIEW_MATRIX);
    ExpectMatrixNear(out.m, MultiplyColumnMajor(projection, view));
    EXPECT_NO_GL_ERROR();
}

// Pins down how the stacks are used: a call pushes onto the stack that is current on entry and
// pops the texture stack. A caller that needs both depths unchanged has to enter in texture mode.
TEST_F(DrawHelpersTest, LightMatrixEnteredInModelviewModeDeepensTheModelviewStack) {
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();  // so the pop that lands on the texture stack has something to pop
    glPushMatrix();
    const GLint textureDepth = GetInteger(GL_TEXTURE_STACK_DEPTH);
    glMatrixMode(GL_MODELVIEW);
    const GLint modelviewDepth = GetInteger(GL_MODELVIEW_STACK_DEPTH);

    TMat4 out;
    glMatrixMode(GL_MODELVIEW);
    ComputeLightMatrix(&out, TVector(0, 0, 5), TVector(0, 0, 0), TVector(0, 1, 0), TMat4());
    // The first call ended in texture mode, so modelview mode has to be selected again for the
    // second to push there too.
    glMatrixMode(GL_MODELVIEW);
    ComputeLightMatrix(&out, TVector(0, 0, 5), TVector(0, 0, 0), TVector(0, 1, 0), TMat4());

    EXPECT_EQ(GetInteger(GL_MODELVIEW_STACK_DEPTH), modelviewDepth + 2);
    EXPECT_EQ(GetInteger(GL_TEXTURE_STACK_DEPTH), textureDepth - 2);
    // Removes the two entries the calls left on the modelview stack.
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopMatrix();
    EXPECT_NO_GL_ERROR();
}

TEST_F(DrawHelpersTest, LightProjectionIsPerspectiveTimesViewAndRestoresTheScratchMatrix) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    // A scale no light projection would leave behind, so a matrix that was not restored shows up
    // in the comparison.
    glScalef(4.0f, 4.0f, 4.0f);
    const Mat before = ReadMatrix(GL_TEXTURE_MATRIX);

    float out[16];
    ComputeLightProjection(out, TVector(0, 0, 5), TVector(0, 0, 0), TVector(0, 1, 0), 90.0f, 2.0f);

    // 90 degrees vertically at aspect 2: a point 5 up at the target's distance is on the top edge, a
    // point 5 aside lies half way to the right edge; the target sits between near 0.1 and far 50.
    const auto up = Apply(out, 0, 5, 0);
    const auto side = Apply(out, 5, 0, 0);
    const auto centre = Apply(out, 0, 0, 0);
    // The half height at distance 5 is 5 * tan(45 degrees) = 5, and the half width is twice that,
    // 10. So 5 up gives 1 and 5 aside gives 0.5.
    EXPECT_NEAR(up[1] / up[3], 1.0f, 1e-5f);
    EXPECT_NEAR(side[0] / side[3], 0.5f, 1e-5f);
    EXPECT_NEAR(centre[3], 5.0f, 1e-5f);
    const float zNdc = centre[2] / centre[3];
    // Depth after the divide is (far + near) / (far - near) - 2 * near * far / ((far - near) *
    // distance): 1.00401 - 0.04008 = 0.96393.
    const float expectedZ = (50.1f / 49.9f) - 2.0f * 0.1f * 50.0f / 49.9f / 5.0f;
    EXPECT_NEAR(zNdc, expectedZ, 1e-5f);

    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_TEXTURE);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    ExpectMatrixNear(ReadMatrix(GL_TEXTURE_MATRIX).data(), before);
    EXPECT_NO_GL_ERROR();
}

// ---- grid, billboard, skybox ----

TEST_F(DrawHelpersTest, GroundGridDraws41LinesEachWayWithBrighterCentreLinesAndResetsBlending) {
    // Shrinks the grid far inside the clip volume, so that clipping drops no line from the count
    // of 2 * 41 = 82.
    glScalef(1e-5f, 1e-5f, 1e-5f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);  // the plane y = 0 faces the viewer
    glEnable(GL_FOG);
    const auto primitives = CaptureFeedback([] { DrawGroundGrid(); });
    int lines = 0, bright = 0;
    for (const auto& p : primitives) {
        if (p.kind != FeedbackPrimitive::kLine) continue;
        ++lines;
        if (Near(p.vertices[0].colour[0], 0.1f, 0.01f) && Near(p.vertices[0].colour[3], 0.99f, 0.01f)) ++bright;
    }
    EXPECT_EQ(lines, 82);
    EXPECT_EQ(bright, 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_EQ(GetInteger(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(GetInteger(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_NO_GL_ERROR();
}

TEST_F(DrawHelpersTest, BillboardCornersTurnWithTheAngleAroundTheCentre) {
    glScalef(0.1f, 0.1f, 0.1f);
    const TVec3 centre(1.0f, 2.0f, 0.0f);
    const float size = 3.0f;
    // Corner k lies at angle + k * 90 degrees, and size is the distance from the centre to a
    // corner, not a side length. At angle 0 the corners are (-2, 2), (1, 5), (4, 2) and (1, -1).
    for (const float angle : {0.0f, 0.6f}) {
        const auto primitives = CaptureFeedback([&] { DrawBillboard(centre, nullptr, angle, size); });
        int matched = 0;
        const float texCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (const auto& p : primitives) {
            for (const auto& v : p.vertices) {
                for (int k = 0; k < 4; ++k) {
                    // Corners are recognised by their texture coordinates, not by their order. A
                    // quad may arrive split into triangles that repeat corners, hence at least
                    // four matches below.
                    if (!Near(v.tex[0], texCorners[k][0]) || !Near(v.tex[1], texCorners[k][1])) continue;
                    const float a = angle + float(k) * 1.5707964f;
                    EXPECT_NEAR(v.x * 10.0f, centre.x - size * std::cos(a), 1e-3f) << "corner " << k;
                    EXPECT_NEAR(v.y * 10.0f, centre.y + size * std::sin(a), 1e-3f) << "corner " << k;
                    ++matched;
                }
            }
        }
        EXPECT_GE(matched, 4) << "angle " << angle;
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(DrawHelpersTest, BillboardAtAngleZeroStartsLeftOfTheCentreThenAbove) {
    glScalef(0.1f, 0.1f, 0.1f);
    const auto primitives = CaptureFeedback([] { DrawBillboard(TVec3(0, 0, 0), nullptr, 0.0f, 2.0f); });
    // Both start false, so a texture corner missing from the capture fails the test as well.
    bool corner0 = false, corner1 = false;
    for (const auto& p : primitives)
        for (const auto& v : p.vertices) {
            if (Near(v.tex[0], 0) && Near(v.tex[1], 0))
                corner0 = Near(v.x * 10.0f, -2.0f, 1e-3f) && Near(v.y * 10.0f, 0.0f, 1e-3f);
            if (Near(v.tex[0], 1) && Near(v.tex[1], 0))
                corner1 = Near(v.x * 10.0f, 0.0f, 1e-3f) && Near(v.y * 10.0f, 2.0f, 1e-3f);
        }
    EXPECT_TRUE(corner0);
    EXPECT_TRUE(corner1);
}

TEST_F(DrawHelpersTest, SkyboxFacesReadTheirSquareOfTheCrossLayout) {
    // Looking along -z from inside: only the far face z = -s is in front of the camera.
    glMatrixMode(GL_PROJECTION);
    // The view widens by 0.5 to each side per unit of depth, so at depth 10 it reaches 5 and the
    // side faces at 10 stay out of sight.
    glFrustum(-0.05, 0.05, -0.05, 0.05, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    const auto primitives = CaptureFeedback([] { DrawSkyboxCube(10.0f); });
    // Without this check an empty capture would pass, because the starting values below already
    // satisfy all four bounds.
    ASSERT_FALSE(primitives.empty());
    // The ranges start inverted so that the first vertex sets them.
    float minU = 1, maxU = 0, minV = 1, maxV = 0;
    for (const auto& p : primitives)
        for (const auto& v : p.vertices) {
            minU = std::min(minU, v.tex[0]);
            maxU = std::max(maxU, v.tex[0]);
            minV = std::min(minV, v.tex[1]);
            maxV = std::max(maxV, v.tex[1]);
        }
    // The face z = a holds the bottom square of the second column: u 0.25 to 0.5, v 0 to 0.3333,
    // clipped to the part in view.
    EXPECT_GE(minU, 0.25f - 1e-4f);
    EXPECT_LE(maxU, 0.5f + 1e-4f);
    EXPECT_GE(minV, -1e-4f);
    EXPECT_LE(maxV, 0.3333f + 1e-4f);
    EXPECT_NO_GL_ERROR();
}

}  // namespace
