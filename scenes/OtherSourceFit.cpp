/*
 * Fills a sampled point source's CPU arrays so that the whole grid holds points of one size, each
 * with its colour packed beside its position. FitSourceTexels counts the texels that hold samples,
 * then repeats, centres and scales them, or hands the grid to FillSphere when there is nothing to
 * repeat. Both paths store PackOtherColour's code as the fourth position value, and
 * UnpackOtherColour reverses it up to rounding.
 */
#include "scenes/OtherSourceFit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace oxu {

namespace {

bool TexelIsEmpty(const TextureObject& source, long k) {
    for (int c = 0; c < 4; ++c) {
        if (source.positions[4 * k + c] != 0.0f || source.colors[4 * k + c] != 0.0f) return false;
    }
    return true;
}

// NaN needs its own case: std::clamp would pass it on, and lround of a NaN has no defined result.
float Clamp01(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f); }

// A uniform height and a uniform angle spread points evenly over a sphere's area. The unit normal
// is kept too: x and y in uvs, z in the fourth colour value.
void FillSphere(TextureObject& source, long texels, float radius) {
    for (long k = 0; k < texels; ++k) {
        const float z = source.NextRandom() * 2.0f - 1.0f;
        const float angle = source.NextRandom() * 6.2831853f;
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float n[3] = {ring * std::cos(angle), ring * std::sin(angle), z};
        for (int c = 0; c < 3; ++c) source.positions[4 * k + c] = n[c] * radius;
        source.positions[4 * k + 3] = static_cast<float>(PackOtherColour(0.45f, 0.5f, 0.62f));
        source.colors[4 * k + 0] = 0.45f;
        source.colors[4 * k + 1] = 0.5f;
        source.colors[4 * k + 2] = 0.62f;
        source.colors[4 * k + 3] = n[2];
        source.uvs[3 * k + 0] = n[0];
        source.uvs[3 * k + 1] = n[1];
        source.uvs[3 * k + 2] = 0.0f;
    }
}

}  // namespace

// For the sphere's colour (0.45, 0.5, 0.62), chroma is 0.17 and hue 3.71, giving steps 20, 1 and
// 9: 20 x 64 + 16 + 9 = 1305.
int PackOtherColour(float r, float g, float b) {
    r = Clamp01(r);
    g = Clamp01(g);
    b = Clamp01(b);
    const float high = std::max({r, g, b}), low = std::min({r, g, b});
    const float chroma = high - low;
    float hue = 0.0f;  // in sixths of the circle, 0 to 6
    if (chroma > 0.0f) {
        if (high == r) {
            hue = std::fmod((g - b) / chroma + 6.0f, 6.0f);
        } else if (high == g) {
            hue = (b - r) / chroma + 2.0f;
        } else {
            hue = (r - g) / chroma + 4.0f;
        }
    }
    const float saturation = high > 0.0f ? chroma / high : 0.0f;
    // A hue just below 6 rounds to step 32; the remainder folds it back to 0, the same red, and
    // keeps the code within 2047.
    const int hueStep = static_cast<int>(std::lround(hue / 6.0f * 32.0f)) % 32;
    const int saturationStep = static_cast<int>(std::lround(saturation * 3.0f));
    const int valueStep = static_cast<int>(std::lround(high * 15.0f));
    return hueStep * 64 + saturationStep * 16 + valueStep;
}

// Code 1305 comes back as about (0.4, 0.45, 0.6); codes outside the range are clamped first.
void UnpackOtherColour(int code, float* r, float* g, float* b) {
    code = std::clamp(code, 0, 2047);
    const float hue = static_cast<float>(code / 64) / 32.0f * 6.0f;
    const float saturation = static_cast<float>((code % 64) / 16) / 3.0f;
    const float value = static_cast<float>(code % 16) / 15.0f;
    float rgb[3];
    const float offsets[3] = {0.0f, 4.0f, 2.0f};
    for (int c = 0; c < 3; ++c) {
        const float pure = std::clamp(std::fabs(std::fmod(hue + offsets[c], 6.0f) - 3.0f) - 1.0f, 0.0f, 1.0f);
        rgb[c] = value * (1.0f + (pure - 1.0f) * saturation);
    }
    *r = rgb[0];
    *g = rgb[1];
    *b = rgb[2];
}

void FitSourceTexels(TextureObject& source, bool loaded, float radius) {
    if (!source.positions || !source.colors || !source.uvs || source.width <= 0 || source.height <= 0) return;
    const long texels = static_cast<long>(source.width) * source.height;

    long reached = texels;
    // A filled last texel means the samples covered the whole grid, so sampleCount matters only
    // when that texel is empty.
    if (TexelIsEmpty(source, texels - 1)) reached = std::clamp<long>(source.sampleCount, 0, texels);
    if (!loaded || reached == 0) {
        FillSphere(source, texels, radius);
        return;
    }

    for (long k = reached; k < texels; ++k) {
        // With 3 reached texels of 8, texels 3 to 7 copy 0, 1, 2, 0, 1; the source index stays
        // below reached, so no copy reads an unfilled texel.
        const long from = k % reached;
        std::memcpy(&source.positions[4 * k], &source.positions[4 * from], 4 * sizeof(float));
        std::memcpy(&source.colors[4 * k], &source.colors[4 * from], 4 * sizeof(float));
        std::memcpy(&source.uvs[3 * k], &source.uvs[3 * from], 3 * sizeof(float));
    }

    float low[3], high[3];
    for (int c = 0; c < 3; ++c) low[c] = high[c] = source.positions[c];
    for (long k = 1; k < reached; ++k) {
        for (int c = 0; c < 3; ++c) {
            const float v = source.positions[4 * k + c];
            low[c] = std::min(low[c], v);
            high[c] = std::max(high[c], v);
        }
    }
    float centre[3], half = 0.0f;
    for (int c = 0; c < 3; ++c) {
        centre[c] = 0.5f * (low[c] + high[c]);
        half = std::max(half, 0.5f * (high[c] - low[c]));
    }
    // Points that all coincide have no extent to divide by; they keep scale 1 and end at the
    // origin.
    const float scale = half > 1e-12f ? radius / half : 1.0f;
    for (long k = 0; k < texels; ++k) {
        for (int c = 0; c < 3; ++c) {
            float& v = source.positions[4 * k + c];
            v = (v - centre[c]) * scale;
        }
        source.positions[4 * k + 3] = static_cast<float>(
            PackOtherColour(source.colors[4 * k], source.colors[4 * k + 1], source.colors[4 * k + 2]));
    }
}

}  // namespace oxu
