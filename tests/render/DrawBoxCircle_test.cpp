#include <algorithm>
#include <cmath>

#include "math/GeometryTests.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::GetInteger;

constexpr int kSize = oxu::test::GLTestContext::kWidth;

// Window pixel of a device coordinate pair in the fixture's square viewport.
int ToPixel(float ndc) { return int(std::floor((ndc + 1.0f) * 0.5f * float(kSize))); }

bool LitNear(const std::vector<std::uint8_t>& frame, float ndcX, float ndcY) {
    const int cx = ToPixel(ndcX), cy = ToPixel(ndcY);
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x)
            if (x >= 0 && y >= 0 && x < kSize && y < kSize && frame[(y * kSize + x) * 4 + 1] > 128) return true;
    return false;
}

bool Lit(const std::vector<std::uint8_t>& frame, int x, int y) { return frame[(y * kSize + x) * 4 + 1] > 128; }

class DrawBoxCircleTest : public oxu::test::GLTest {
 protected:
    std::vector<std::uint8_t> Draw(const PickBox& box) {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glColor3f(1.0f, 1.0f, 1.0f);
        DrawBoxCircle(box);
        return oxu::test::ReadPixelsRGBA(0, 0, kSize, kSize);
    }
    PickBox box;
};

// Seen from above, the circle lies around the box's centre with half the box's x extent as radius
// (the z extent plays no part).
TEST_F(DrawBoxCircleTest, SeenFromAboveTheCircleSurroundsTheBoxCentre) {
    box.boxMin = TVector(-0.4f, 0.2f, -0.2f);
    box.boxMax = TVector(0.6f, 0.8f, 0.4f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);  // (x, y, z) -> (x, -z, y): the floor faces the viewer
    const auto frame = Draw(box);
    // centre (0.1, 0.1) in x and z, radius 0.5
    EXPECT_TRUE(LitNear(frame, 0.6f, -0.1f));
    EXPECT_TRUE(LitNear(frame, -0.4f, -0.1f));
    EXPECT_TRUE(LitNear(frame, 0.1f, -0.6f));
    EXPECT_TRUE(LitNear(frame, 0.1f, 0.4f));
    const float diagonal = 0.5f * std::sqrt(0.5f);
    EXPECT_TRUE(LitNear(frame, 0.1f + diagonal, -0.1f + diagonal));
    EXPECT_FALSE(LitNear(frame, 0.1f, -0.1f));    // the centre
    EXPECT_FALSE(LitNear(frame, 0.1f, -0.45f));   // inside the radius
    EXPECT_FALSE(LitNear(frame, 0.1f, -0.75f));   // outside it
    EXPECT_FALSE(LitNear(frame, 0.85f, -0.1f));
    EXPECT_NO_GL_ERROR();
}

// Seen from the side the circle is a flat line on the lower of the two y values.
TEST_F(DrawBoxCircleTest, SeenFromTheSideTheCircleLiesOnTheBoxFloor) {
    for (const bool swapped : {false, true}) {
        box.boxMin = TVector(-0.5f, swapped ? 0.7f : 0.2f, -0.5f);
        box.boxMax = TVector(0.5f, swapped ? 0.2f : 0.7f, 0.5f);
        const auto frame = Draw(box);
        const int floorRow = ToPixel(0.2f);
        int litOnFloor = 0, litElsewhere = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                if (!Lit(frame, x, y)) continue;
                if (y == floorRow)
                    ++litOnFloor;
                else
                    ++litElsewhere;
            }
        EXPECT_GE(litOnFloor, 30) << "swapped " << swapped;  // about 32 pixels from x -0.5 to 0.5
        EXPECT_LE(litOnFloor, 34) << "swapped " << swapped;
        EXPECT_EQ(litElsewhere, 0) << "swapped " << swapped;
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(DrawBoxCircleTest, AddsOntoTheFrameAndLeavesBlendingOffAndADimColour) {
    box.boxMin = TVector(-0.5f, 0.2f, -0.5f);
    box.boxMax = TVector(0.5f, 1.0f, 0.5f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    glClearColor(0.0f, 0.5f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glColor3f(0.0f, 0.25f, 0.0f);
    glLineWidth(3.0f);
    DrawBoxCircle(box);
    // Additive blending: the line's green adds to the cleared green, once per pixel of a thin line.
    const auto frame = oxu::test::ReadPixelsRGBA(0, 0, kSize, kSize);
    int lowest = 255, highest = 0;
    for (size_t i = 1; i < frame.size(); i += 4) {
        lowest = std::min<int>(lowest, frame[i]);
        highest = std::max<int>(highest, frame[i]);
    }
    EXPECT_NEAR(lowest, 128, 1);
    EXPECT_NEAR(highest, 191, 2);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    float colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.05f);
    EXPECT_FLOAT_EQ(colour[1], 0.05f);
    EXPECT_FLOAT_EQ(colour[2], 0.05f);
    float width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 1.0f);
    EXPECT_EQ(GetInteger(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(GetInteger(GL_BLEND_DST_RGB), GL_ONE);
    glBlendFunc(GL_ONE, GL_ZERO);
    EXPECT_NO_GL_ERROR();
}

}  // namespace
