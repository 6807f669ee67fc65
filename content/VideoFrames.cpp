#include "content/VideoFrames.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <mutex>

#include <opencv2/imgproc.hpp>

#include "content/Noise.h"
#include "content/ShowTimeline.h"

namespace content {

namespace {

constexpr float kTwoPi = 6.2831853f;

cv::Vec3f Palette(float t, cv::Vec3f a, cv::Vec3f b, cv::Vec3f c, cv::Vec3f d) {
    cv::Vec3f out;
    for (int i = 0; i < 3; ++i) out[i] = a[i] + b[i] * std::cos(kTwoPi * (c[i] * t + d[i]));
    return out;
}

// Four moods over the sequence, blended smoothly; colours are B, G, R for OpenCV.
cv::Vec3f MoodColour(float t, float mood) {
    const cv::Vec3f a(0.5f, 0.5f, 0.5f), b(0.5f, 0.5f, 0.5f);
    const cv::Vec3f phases[4] = {{0.65f, 0.4f, 0.2f}, {0.3f, 0.2f, 0.0f}, {0.1f, 0.45f, 0.75f}, {0.8f, 0.55f, 0.35f}};
    const cv::Vec3f spreads[4] = {{1.0f, 1.0f, 1.0f}, {1.0f, 0.7f, 0.4f}, {2.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.5f}};
    float m = mood - std::floor(mood / 4.0f) * 4.0f;
    int i = static_cast<int>(m) % 4, j = (i + 1) % 4;
    float f = m - std::floor(m);
    f = f * f * (3.0f - 2.0f * f);
    cv::Vec3f c0 = Palette(t, a, b, spreads[i], phases[i]), c1 = Palette(t, a, b, spreads[j], phases[j]);
    return c0 * (1.0f - f) + c1 * f;
}

// A colour for the 8-bit drawing calls from a colour where 1 is full brightness.
cv::Scalar ToScalar(cv::Vec3f c, float gain) {
    return cv::Scalar(std::fmin(1.0f, c[0] * gain) * 255.0f, std::fmin(1.0f, c[1] * gain) * 255.0f,
                      std::fmin(1.0f, c[2] * gain) * 255.0f);
}

// Darkens the corners; one mask per frame size, kept for the process (frames are rendered on many
// threads, so the cache is guarded).
const cv::Mat& Vignette(int width, int height) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, cv::Mat> masks;
    std::lock_guard<std::mutex> lock(mutex);
    cv::Mat& mask = masks[{width, height}];
    if (mask.empty()) {
        mask.create(height, width, CV_8UC3);
        for (int y = 0; y < height; ++y) {
            auto* row = mask.ptr<cv::Vec3b>(y);
            float dy = 2.0f * y / height - 1.0f;
            for (int x = 0; x < width; ++x) {
                float dx = 2.0f * x / width - 1.0f;
                uchar v = cv::saturate_cast<uchar>(255.0f * (1.0f - 0.225f * (dx * dx + dy * dy)));
                row[x] = cv::Vec3b(v, v, v);
            }
        }
    }
    return mask;
}

}  // namespace

cv::Mat RenderVideoFrame(int frame, int width, int height) {
    const float time = frame / 25.0f;
    const float eighth = static_cast<float>(kBeatSeconds * 0.5);
    const float pulseCount = time / eighth + static_cast<float>(VideoPulseOffset());
    const float sincePulse = pulseCount - std::floor(pulseCount);
    const float flash = std::exp(-5.0f * sincePulse);
    const float bar = pulseCount / 8.0f;  // eight eighths to a bar
    const float mood = time / 20.0f;

    // Background: a domain-warped noise field at an eighth of the size, scaled up smoothly (the field
    // has no detail finer than that).
    const int lowW = std::max(8, width / 8), lowH = std::max(8, height / 8);
    cv::Mat low(lowH, lowW, CV_32FC3);
    const float aspect = static_cast<float>(width) / height;
    for (int y = 0; y < lowH; ++y) {
        auto* row = low.ptr<cv::Vec3f>(y);
        for (int x = 0; x < lowW; ++x) {
            float u = (2.0f * x / lowW - 1.0f) * aspect, w = 2.0f * y / lowH - 1.0f;
            float qx = FractalNoise(u * 1.1f + 0.13f * time, w * 1.1f, 0.04f * time, 3, 11);
            float qy = FractalNoise(u * 1.1f, w * 1.1f - 0.11f * time, 5.0f + 0.04f * time, 3, 12);
            float value = FractalNoise(u * 0.9f + 1.7f * qx, w * 0.9f + 1.7f * qy, 0.07f * time, 3, 13);
            float r2 = u * u / (aspect * aspect) + w * w;
            cv::Vec3f c = MoodColour(0.5f * value + 0.1f * r2 + 0.02f * time, mood);
            float light = 0.28f + 0.22f * (value + 0.5f) + 0.12f * flash;
            row[x] = c * std::fmax(0.0f, light);
        }
    }
    cv::Mat lowBytes, image;
    low.convertTo(lowBytes, CV_8UC3, 255.0);
    cv::resize(lowBytes, image, cv::Size(width, height), 0, 0, cv::INTER_CUBIC);

    // Shapes, drawn into their own layer so they can glow. Antialiased drawing needs 8-bit images.
    cv::Mat layer(height, width, CV_8UC3, cv::Scalar(0, 0, 0));
    const float scale = height / 360.0f;
    const cv::Point2f centre(width * 0.5f, height * 0.5f);
    constexpr int kShift = 4;  // sub-pixel precision of the drawing calls
    auto fixed = [&](cv::Point2f p) { return cv::Point(cvRound(p.x * (1 << kShift)), cvRound(p.y * (1 << kShift))); };

    // Flowing ribbons: three strands each, slightly out of phase.
    for (int r = 0; r < 4; ++r) {
        float a = 2.0f + r % 3, b = 3.0f + (r + 1) % 2;
        float speed = 0.12f + 0.03f * r;
        cv::Vec3f colour = MoodColour(0.2f * r + 0.05f * time, mood + 0.5f);
        for (int strand = 0; strand < 3; ++strand) {
            std::vector<cv::Point> points;
            for (int i = 0; i <= 160; ++i) {
                float s = i / 160.0f * kTwoPi;
                float phase = time * speed + strand * 0.07f + r * 1.3f;
                float x = std::sin(a * s + phase * 2.0f) * (0.42f + 0.05f * std::sin(phase)) * width;
                float y = std::sin(b * s + phase * 1.3f + r) * 0.36f * height;
                float breathe = 1.0f + 0.04f * flash;
                points.push_back(fixed(centre + cv::Point2f(x, y) * breathe));
            }
            cv::polylines(layer, points, false, ToScalar(colour, (0.5f + 0.6f * flash) * (1.0f - 0.25f * strand)),
                          std::max(1, cvRound((2.5f - strand * 0.6f) * scale)), cv::LINE_AA, kShift);
        }
    }

    // Rings opened by the last three pulses.
    for (int k = 0; k < 3; ++k) {
        float age = sincePulse + k;
        float radius = (18.0f + 150.0f * std::sqrt(age)) * scale;
        float fade = std::exp(-1.2f * age);
        cv::Vec3f colour = MoodColour(0.1f * (std::floor(pulseCount) - k), mood + 1.0f);
        cv::circle(layer, fixed(centre), cvRound(radius * (1 << kShift)), ToScalar(colour, fade * 0.9f),
                   std::max(1, cvRound(2.0f * scale)), cv::LINE_AA, kShift);
    }

    // A polygon that turns with the bars, its side count changing every four bars.
    const int sides = 3 + static_cast<int>(bar / 4.0f) % 4;
    std::vector<cv::Point> polygon;
    const float turn = bar * kTwoPi / 8.0f;
    const float polygonRadius = (60.0f + 14.0f * flash) * scale;
    for (int i = 0; i < sides; ++i) {
        float angle = turn + i * kTwoPi / sides;
        polygon.push_back(fixed(centre + cv::Point2f(std::cos(angle), std::sin(angle)) * polygonRadius));
    }
    cv::polylines(layer, polygon, true, ToScalar(MoodColour(0.7f, mood), 1.0f), std::max(1, cvRound(2.0f * scale)),
                  cv::LINE_AA, kShift);

    // Sparks drifting through the noise flow.
    for (int i = 0; i < 70; ++i) {
        float px = HashUnit(i, 21) * width, py = HashUnit(i, 22) * height;
        float drift = time * (0.4f + HashUnit(i, 23));
        px += 40.0f * scale * GradientNoise(i * 0.37f, drift * 0.3f, 0.0f, 24) + drift * 12.0f * scale;
        py += 40.0f * scale * GradientNoise(i * 0.37f, drift * 0.3f, 3.0f, 25);
        px = std::fmod(std::fmod(px, static_cast<float>(width)) + width, static_cast<float>(width));
        float twinkle = 0.4f + 0.6f * std::fabs(std::sin(drift * 3.0f + i));
        cv::circle(layer, fixed({px, py}), cvRound((1.2f + 1.3f * flash) * scale * (1 << kShift)),
                   ToScalar(MoodColour(HashUnit(i, 26), mood + 2.0f), twinkle), cv::FILLED, cv::LINE_AA, kShift);
    }

    // Glow: the layer blurred at an eighth of the size, added with the sharp shapes (saturating).
    cv::Mat glowSmall, glow;
    cv::resize(layer, glowSmall, cv::Size(lowW, lowH), 0, 0, cv::INTER_AREA);
    cv::GaussianBlur(glowSmall, glowSmall, cv::Size(0, 0), 1.3);
    cv::resize(glowSmall, glow, cv::Size(width, height), 0, 0, cv::INTER_LINEAR);
    cv::scaleAdd(glow, 1.6 + 1.2 * flash, layer, layer);
    cv::add(image, layer, image);
    cv::multiply(image, Vignette(width, height), image, 1.0 / 255.0);
    return image;
}

std::string VideoFramePath(const std::string& folder, int frame) {
    char name[32];
    std::snprintf(name, sizeof(name), "video%05d.jpg", frame);
    return folder + "/" + name;
}

}  // namespace content
