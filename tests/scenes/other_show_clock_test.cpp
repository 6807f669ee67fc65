/*
 * Checks the pure functions that turn the show's time in seconds into a video frame number and
 * path, a compute program with its clock values, and the end of the show. Each result depends on
 * the time passed in, so the cases can run in any order. Most cases sit on or just beside a cut,
 * where the choice changes.
 */
#include <gtest/gtest.h>

#include "scenes/OtherShowClock.h"

namespace {

using namespace oxu;

struct FrameCase {
    float t;
    int frame;
};

class OtherVideoFrames : public ::testing::TestWithParam<FrameCase> {};

TEST_P(OtherVideoFrames, Number) {
    EXPECT_EQ(OtherVideoFrameNumber(GetParam().t), GetParam().frame) << "t " << GetParam().t;
}

// Frames advance at 25 per second: 19.99 s gives 44 + 499 = 543. At exactly 20, 70 and 110 s the
// earlier stretch still holds; after 70 and 110 s the count restarts, so 70.5 s gives 0.5 * 25 =
// 12.
INSTANTIATE_TEST_SUITE_P(Table, OtherVideoFrames,
                         ::testing::Values(FrameCase{0.0f, 44}, FrameCase{19.99f, 543},
                                           FrameCase{20.0f, 544}, FrameCase{20.5f, 756},
                                           FrameCase{70.0f, 1994}, FrameCase{70.5f, 12},
                                           FrameCase{110.0f, 1000}, FrameCase{110.04f, 1},
                                           FrameCase{175.9f, 1647}));

TEST(OtherVideoFrames, TheShowNamesFramesZeroTo1994Only) {
    int highest = -1;
    for (int step = 0; step <= 176 * 400; ++step) {
        const int n = OtherVideoFrameNumber(step * 0.0025f);
        ASSERT_GE(n, 0);
        highest = std::max(highest, n);
    }
    EXPECT_EQ(highest, 1994);
}

TEST(OtherVideoFrames, PathIsFiveDigitsInTheVideoFolder) {
    EXPECT_EQ(OtherVideoFramePath(44), "..//other//video2//video00044.jpg");
    EXPECT_EQ(OtherVideoFramePath(1994), "..//other//video2//video01994.jpg");
}

TEST(OtherComputeStep, FirstProgramBeforeTwentySecondsThenTheSecondWithItsTimeFold) {
    struct Case {
        float t;
        int program;
        float ttime;
        bool ttime2;
    };
    // Both folded rows fit 110.5 - t / 2: 160 s gives 30.5 and 176 s gives 22.5, so ttime falls
    // while ttime2 keeps the real time.
    const Case cases[] = {
        {0.0f, 1, 0.0f, false},     {19.99f, 1, 19.99f, false}, {20.0f, 2, 20.0f, true},
        {20.5f, 2, 20.5f, true},    {155.0f, 2, 155.0f, true},  {160.0f, 2, 30.5f, true},
        {176.0f, 2, 22.5f, true},
    };
    for (const Case& c : cases) {
        const OtherComputeStep step = OtherComputeStepAt(c.t);
        EXPECT_EQ(step.program, c.program) << c.t;
        EXPECT_FLOAT_EQ(step.ttime, c.ttime) << c.t;
        EXPECT_EQ(step.setTtime2, c.ttime2) << c.t;
        if (c.ttime2) {
            EXPECT_EQ(step.ttime2, c.t);
        }
        EXPECT_EQ(OtherDrawnProgram(c.t), c.program) << c.t;
    }
}

TEST(OtherShowClock, EndsOnlyPastTheLastSecond) {
    EXPECT_FALSE(OtherShowIsOver(175.75f));
    EXPECT_FALSE(OtherShowIsOver(175.75f + 0.25f));  // 176.0 is not past 176.0
    EXPECT_TRUE(OtherShowIsOver(175.75f + 0.5f));
    // Floats near 176 lie about 0.000015 apart, so this value stays distinct from 176.
    EXPECT_TRUE(OtherShowIsOver(176.0001f));
}

}  // namespace
