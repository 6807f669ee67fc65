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

void FillSphere(TextureObject& source, long texels, float radius) {
    for (long k = 0; k < texels; ++k) {
        const float z = source.NextRandom() * 2.0f - 1.0f;
        const float angle = source.NextRandom() * 6.2831853f;
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float n[3] = {ring * std::cos(angle), ring * std::sin(angle), z};
        for (int c = 0; c < 3; ++c) source.positions[4 * k + c] = n[c] * radius;
        source.positions[4 * k + 3] = 0.0f;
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

void FitSourceTexels(TextureObject& source, bool loaded, float radius) {
    if (!source.positions || !source.colors || !source.uvs || source.width <= 0 || source.height <= 0) return;
    const long texels = static_cast<long>(source.width) * source.height;

    long reached = texels;
    if (TexelIsEmpty(source, texels - 1)) reached = std::clamp<long>(source.sampleCount, 0, texels);
    if (!loaded || reached == 0) {
        FillSphere(source, texels, radius);
        return;
    }

    for (long k = reached; k < texels; ++k) {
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
    const float scale = half > 1e-12f ? radius / half : 1.0f;
    for (long k = 0; k < texels; ++k) {
        for (int c = 0; c < 3; ++c) {
            float& v = source.positions[4 * k + c];
            v = (v - centre[c]) * scale;
        }
    }
}

}  // namespace oxu
