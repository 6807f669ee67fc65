/*
 * Checks how FitSourceTexels prepares a particle source in place: it fills the texels no sample
 * reached, centres and scales the points, and puts each point's packed colour in the fourth
 * position value. Sample builds a source with a known box and colour, a test runs the fit on it,
 * then reads the same arrays back. The colour packing is also tested alone, because the fitted
 * points depend on it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "assets/TextureObject.h"
#include "scenes/OtherSourceFit.h"

namespace {

using oxu::FitSourceTexels;

constexpr int kSide = 10;
constexpr int kTexels = kSide * kSide;

// A source whose first `reached` texels hold points of the box (2..6, -1..1, 10..11) with colour
// (0.9, 0.2, 0.1); the rest stay as allocated (zero).
void Sample(TextureObject& source, int reached, int ringPosition) {
    source.AllocateArrays(kSide, kSide);
    for (int k = 0; k < reached; ++k) {
        source.positions[4 * k + 0] = 2.0f + 4.0f * (k % 5) / 4.0f;
        source.positions[4 * k + 1] = -1.0f + 2.0f * (k % 3) / 2.0f;
        source.positions[4 * k + 2] = 10.0f + (k % 2);
        source.positions[4 * k + 3] = 1.0f;  // group number
        source.colors[4 * k + 0] = 0.9f;
        source.colors[4 * k + 1] = 0.2f;
        source.colors[4 * k + 2] = 0.1f;
        source.colors[4 * k + 3] = 0.5f;
    }
    source.sampleCount = ringPosition;
}

float Radius(const TextureObject& source, int k) {
    const float* p = &source.positions[4 * k];
    return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
}

TEST(OtherSourceFit, RepeatsReachedTexelsIntoTheEmptyOnesAndFitsTheRadius) {
    TextureObject source;
    Sample(source, 30, 30);
    FitSourceTexels(source, true, 1.45f);
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (int k = 0; k < kTexels; ++k) {
        for (int c = 0; c < 3; ++c) {
            low[c] = std::min(low[c], source.positions[4 * k + c]);
            high[c] = std::max(high[c], source.positions[4 * k + c]);
        }
        // Texel k repeats texel k mod 30.
        for (int c = 0; c < 4; ++c) {
            // Exact equality holds because a repeated texel goes through the same arithmetic as
            // its source, colour code included.
            EXPECT_EQ(source.positions[4 * k + c], source.positions[4 * (k % 30) + c]) << k;
            EXPECT_EQ(source.colors[4 * k + c], source.colors[4 * (k % 30) + c]) << k;
        }
    }
    // Centred on the box, its largest half side (x: 2 units) scaled to 1.45.
    EXPECT_FLOAT_EQ(low[0], -1.45f);
    EXPECT_FLOAT_EQ(high[0], 1.45f);
    EXPECT_FLOAT_EQ(low[1], -0.725f);
    EXPECT_FLOAT_EQ(high[2], 0.3625f);
}

TEST(OtherSourceFit, AWrappedRingKeepsEveryTexel) {
    TextureObject source;
    Sample(source, kTexels, 7);  // more samples than texels: the ring wrapped and stopped at 7
    // Texel 50 would otherwise hold x = 2, like texel 0. Taking the ring position 7 as the number
    // of filled texels would overwrite it with texel 50 mod 7 = 1.
    source.positions[4 * 50] = 6.0f;
    FitSourceTexels(source, true, 1.0f);
    EXPECT_FLOAT_EQ(source.positions[4 * 50], 1.0f);      // its own value, scaled, not a copy of texel 0
    EXPECT_FLOAT_EQ(source.positions[4 * 0], -1.0f);
}

TEST(OtherSourceFit, AMeshThatGaveNothingBecomesASphere) {
    // With no samples the loaded flag must make no difference.
    for (bool loaded : {false, true}) {
        TextureObject source;
        Sample(source, 0, 0);
        FitSourceTexels(source, loaded, 1.45f);
        for (int k = 0; k < kTexels; ++k) EXPECT_NEAR(Radius(source, k), 1.45f, 1e-4f) << k;
        // The radius check alone would pass if every texel held the same point.
        EXPECT_NE(source.positions[0], source.positions[4]);
    }
}

TEST(OtherSourceFit, ASourceWithoutArraysIsLeftAlone) {
    TextureObject source;
    FitSourceTexels(source, true, 1.0f);
    // The fit must return without allocating or touching the null array.
    EXPECT_FALSE(source.positions);
}

TEST(OtherSourceFit, ColourPackingRoundTrips) {
    const float colours[][3] = {{0.9f, 0.2f, 0.1f}, {0.5f, 0.5f, 0.5f}, {0.1f, 0.7f, 0.65f},
                                {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.3f, 0.2f, 0.95f}};
    for (const auto& c : colours) {
        const int code = oxu::PackOtherColour(c[0], c[1], c[2]);
        ASSERT_GE(code, 0);
        // Three channels share 2048 codes, so the round trip is lossy and the checks below allow
        // 0.13 per channel.
        ASSERT_LE(code, 2047);
        float r, g, b;
        oxu::UnpackOtherColour(code, &r, &g, &b);
        EXPECT_NEAR(r, c[0], 0.13f) << code;
        EXPECT_NEAR(g, c[1], 0.13f) << code;
        EXPECT_NEAR(b, c[2], 0.13f) << code;
    }
    // Out-of-range and broken channels pack like their clamped values.
    EXPECT_EQ(oxu::PackOtherColour(2.0f, -1.0f, NAN), oxu::PackOtherColour(1.0f, 0.0f, 0.0f));
}

TEST(OtherSourceFit, FittedPointsCarryTheirPackedColour) {
    TextureObject source;
    Sample(source, 30, 30);
    FitSourceTexels(source, true, 1.45f);
    // The group number 1 that Sample stored here is replaced; a float holds every code up to 2047
    // exactly, so equality is fair.
    EXPECT_EQ(source.positions[3], static_cast<float>(oxu::PackOtherColour(0.9f, 0.2f, 0.1f)));
}

}  // namespace
