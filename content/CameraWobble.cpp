#include "content/CameraWobble.h"

#include <cmath>
#include <cstdint>

#include "content/BinaryWriter.h"
#include "content/Noise.h"

namespace content {

namespace {

// Periodic smooth noise over records: the record index walks a circle through a noise field, two
// octaves deep, so tremor rides on a slower sway.
float Loop(int i, int records, float radius, uint32_t seed) {
    double a = 2.0 * 3.141592653589793 * i / records;
    float x = static_cast<float>(std::cos(a)) * radius, y = static_cast<float>(std::sin(a)) * radius;
    return GradientNoise(x, y, 0.5f, seed) * 1.4f + GradientNoise(x * 4.0f, y * 4.0f, 1.5f, seed + 1) * 0.35f;
}

}  // namespace

bool WriteCameraWobble(const std::string& path, int records) {
    BinaryWriter out(path);
    const float radius = records / 350.0f;  // a slow sway every second or two at 35 records per second
    for (int i = 0; i < records; ++i) {
        float x = Loop(i, records, radius, 501);
        float y = Loop(i, records, radius, 502);
        float z = 0.3f * Loop(i, records, radius * 0.5f, 503);
        double roll = Loop(i, records, radius * 0.4f, 504);
        double zoom = Loop(i, records, radius * 0.25f, 505);
        out.Write(x);
        out.Write(y);
        out.Write(z);
        out.Write(roll);
        out.Write(zoom);
    }
    return out.Close();
}

}  // namespace content
