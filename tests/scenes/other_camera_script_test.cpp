#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/Random.h"
#include "scenes/OtherCameraScript.h"

namespace {

using oxu::ComputeOtherCamera;
using oxu::OtherCameraSeed;
using oxu::OtherCameraShot;

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }
float HorizontalRadius(const float* v) { return std::sqrt(v[0] * v[0] + v[2] * v[2]); }

TEST(OtherCameraSeed, GrowsByOneEveryTwelveThirteenthsOfASecond) {
    EXPECT_EQ(OtherCameraSeed(0.0f), 1u);
    EXPECT_EQ(OtherCameraSeed(10.0f), 12u);
    // The seed changes at t = 12/13 (k + 0.1 - pi/2) for whole k.
    for (int k = 2; k < 170; k += 7) {
        const double edge = 12.0 / 13.0 * (k + 0.1 - 1.5707963705062866);
        EXPECT_EQ(OtherCameraSeed(static_cast<float>(edge - 1e-3)), static_cast<uint32_t>(k - 1)) << k;
        EXPECT_EQ(OtherCameraSeed(static_cast<float>(edge + 1e-3)), static_cast<uint32_t>(k)) << k;
    }
}

struct FixedShot {
    float t;
    float eye[3];
    float fov;  // < 0: not checked
};

class OtherCameraFixedShots : public ::testing::TestWithParam<FixedShot> {};

TEST_P(OtherCameraFixedShots, EyeAndFieldOfView) {
    const FixedShot& c = GetParam();
    const OtherCameraShot shot = ComputeOtherCamera(c.t);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(shot.eye[i], c.eye[i], 1e-4f) << "t " << c.t << " axis " << i;
    if (c.fov >= 0.0f) {
        EXPECT_NEAR(shot.fovDegrees, c.fov, 1e-3f) << "t " << c.t;
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shot.target[i], 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OtherCameraFixedShots,
    ::testing::Values(FixedShot{0.0f, {0, 0, 6.6f}, 81.385f},       // dolly start, widest view
                      FixedShot{2.0f, {0, 0, 2.6f}, -1.0f},         // dolly done
                      FixedShot{4.0f, {0, 0, 2.6f}, 70.0f},         // field of view settled
                      FixedShot{19.0f, {0, 0, 2.6f}, 70.0f},
                      FixedShot{40.5f, {0.1f, 53.0f, 0}, 70.0f},    // top view descending
                      FixedShot{44.9f, {0.1f, 26.6f, 0}, -1.0f},
                      FixedShot{53.9f, {0.1f, 22.44f, 0}, -1.0f},   // second top view
                      FixedShot{90.0f, {0, 4.4f, 3.0f + 9.0f * 1.8f * 0.8f}, -1.0f},  // pull back high
                      FixedShot{99.0f, {0, 0, 3.0f + 2.0f * 1.2f}, -1.0f}));          // pull back level

struct OrbitCase {
    float t;
    float radius;
};

class OtherCameraOrbits : public ::testing::TestWithParam<OrbitCase> {};

TEST_P(OtherCameraOrbits, CirclesTheOriginAtHeightZero) {
    const OrbitCase& c = GetParam();
    const OtherCameraShot shot = ComputeOtherCamera(c.t);
    EXPECT_NEAR(HorizontalRadius(shot.eye), c.radius, 1e-4f);
    EXPECT_EQ(shot.eye[1], 0.0f);
    const double angle = 0.1 * c.t;
    EXPECT_NEAR(shot.eye[0], c.radius * std::sin(angle), 1e-4);
    EXPECT_NEAR(shot.eye[2], c.radius * std::cos(angle), 1e-4);
}

INSTANTIATE_TEST_SUITE_P(Table, OtherCameraOrbits,
                         ::testing::Values(OrbitCase{20.5f, 3.96f}, OrbitCase{33.9f, 3.96f},
                                           OrbitCase{105.0f, 7.92f}, OrbitCase{110.7f, 7.92f},
                                           OrbitCase{160.0f, 3.96f}, OrbitCase{175.9f, 3.96f}));

TEST(OtherCamera, UpIsStraightUntilTheTiltedCutsStart) {
    for (float t : {0.0f, 30.0f, 60.0f, 105.0f, 110.9f}) {
        const OtherCameraShot shot = ComputeOtherCamera(t);
        EXPECT_EQ(shot.up[0], 0.0f) << t;
        EXPECT_EQ(shot.up[1], 1.0f) << t;
        EXPECT_EQ(shot.up[2], 0.0f) << t;
    }
    // The wide orbit (101 to 110.8 s) keeps a straight up vector; from 111 s on the tilt is random.
    bool tilted = false;
    for (float t = 111.1f; t < 176.0f; t += 0.5f) {
        const OtherCameraShot shot = ComputeOtherCamera(t);
        EXPECT_GE(shot.up[0], 0.0f);
        EXPECT_LE(shot.up[0], 1.0f);
        tilted = tilted || shot.up[0] > 0.0f;
    }
    EXPECT_TRUE(tilted);
}

TEST(OtherCamera, RandomCutsHoldWithinABeatAndChangeBetweenBeats) {
    // Two times with the same seed: same height, same orbit radius; the angle moves with t.
    const float a = 60.0f, b = 60.3f;
    ASSERT_EQ(OtherCameraSeed(a), OtherCameraSeed(b));
    const OtherCameraShot sa = ComputeOtherCamera(a), sb = ComputeOtherCamera(b);
    EXPECT_EQ(sa.eye[1], sb.eye[1]);
    EXPECT_NEAR(HorizontalRadius(sa.eye), 3.96f, 1e-4f);
    EXPECT_NEAR(HorizontalRadius(sb.eye), 3.96f, 1e-4f);

    int heightChanges = 0;
    float previous = ComputeOtherCamera(54.5f).eye[1];
    for (float t = 54.5f + 12.0f / 13.0f; t < 81.0f; t += 12.0f / 13.0f) {
        const OtherCameraShot shot = ComputeOtherCamera(t);
        EXPECT_LE(std::fabs(shot.eye[1]), 3.96f + 1e-4f);
        EXPECT_NEAR(HorizontalRadius(shot.eye), 3.96f, 1e-4f);
        if (shot.eye[1] != previous) ++heightChanges;
        previous = shot.eye[1];
    }
    EXPECT_GE(heightChanges, 20);
}

TEST(OtherCamera, ExactlyNinetySevenKeepsTheRandomCut) {
    // Neither pull-back applies at 97 itself, so the eye is the cut's: radius 3.96 around the y axis.
    const OtherCameraShot shot = ComputeOtherCamera(97.0f);
    EXPECT_NEAR(HorizontalRadius(shot.eye), 3.96f, 1e-4f);
    EXPECT_NE(shot.eye[2], 3.0f);
}

// The random cut's draws, in order, from the generator seeded with the cut's seed: 1000 values and
// one more thrown away, the orbit speed, one thrown away, then the tilt (from 111 s on) and the height.
// Each case names the draw that decides each part of the shot; a script that takes its draws in
// another order, or one more or fewer before them, gives another shot.
struct CutDraws {
    float t;
    int speedDraw;   // decides the orbit angle (eye x and z)
    int heightDraw;  // decides the eye's height; -1: the shot's eye is not the cut's
    int tiltDraw;    // decides up x; -1: up x is 0
};

class OtherCameraCutDraws : public ::testing::TestWithParam<CutDraws> {};

TEST_P(OtherCameraCutDraws, EachDrawDecidesItsPartOfTheShot) {
    const CutDraws& c = GetParam();
    oxu::RandomGenerator generator;
    generator.Seed(OtherCameraSeed(c.t));
    std::vector<float> unit;
    for (int i = 0; i < 1006; ++i) unit.push_back(static_cast<float>(generator.Next()) / 32767.0f);
    // Neighbouring draws differ for these seeds, so two draws taken the other way round show.
    for (int i = 1000; i < 1005; ++i) ASSERT_NE(unit[i], unit[i + 1]) << "seed " << OtherCameraSeed(c.t);

    float speed = unit[c.speedDraw] * 2.0f - 1.0f;
    for (int i = 0; i < 4; ++i) {
        if (std::fabs(speed) < 0.5f) speed *= 1.5f;
    }
    if (std::fabs(speed) < 0.5f) speed = 0.5f;
    const float angle = static_cast<float>(static_cast<double>(static_cast<float>(speed * 0.7)) *
                                           (static_cast<double>(c.t) * 0.15) * 8.0);

    const OtherCameraShot shot = ComputeOtherCamera(c.t);
    if (c.heightDraw >= 0) {
        const float radius = 3.0f * 2.2f * 0.6f;
        EXPECT_NEAR(shot.eye[0], radius * std::sin(angle), 1e-4f) << "t " << c.t;
        EXPECT_NEAR(shot.eye[2], radius * std::cos(angle), 1e-4f) << "t " << c.t;
        EXPECT_NEAR(shot.eye[1], (6.0f * unit[c.heightDraw] - 3.0f) * 2.2f * 0.6f, 1e-4f) << "t " << c.t;
    }
    EXPECT_EQ(shot.up[0], c.tiltDraw >= 0 ? unit[c.tiltDraw] : 0.0f) << "t " << c.t;
}

INSTANTIATE_TEST_SUITE_P(Table, OtherCameraCutDraws,
                         ::testing::Values(CutDraws{34.5f, 1001, 1003, -1},   // the first cut
                                           CutDraws{62.3f, 1001, 1003, -1},
                                           CutDraws{97.0f, 1001, 1003, -1},   // between the pull-backs
                                           CutDraws{105.0f, 1001, -1, -1},    // wide orbit, up straight
                                           CutDraws{111.5f, 1001, 1004, 1003},  // tilted cuts from 111 s
                                           CutDraws{140.2f, 1001, 1004, 1003},
                                           CutDraws{170.0f, 1001, -1, 1003}));  // final orbit, still tilted

TEST(OtherCamera, DependsOnTheTimeAloneNotOnEarlierDraws) {
    oxu::SeedRandom(777);
    const OtherCameraShot first = ComputeOtherCamera(123.4f);
    for (int i = 0; i < 37; ++i) oxu::NextRandom();
    const OtherCameraShot second = ComputeOtherCamera(123.4f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(first.eye[i], second.eye[i]);
        EXPECT_EQ(first.up[i], second.up[i]);
    }
    EXPECT_GT(Length(first.eye), 0.0f);
}

}  // namespace
