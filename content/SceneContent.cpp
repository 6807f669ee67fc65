#include "content/SceneContent.h"
#include "content/TownContent.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "assets/DepthRecording.h"
#include "content/BoatSceneMeshes.h"
#include "content/ImageAssets.h"
#include "content/MeshBuilder.h"
#include "content/Noise.h"
#include "content/PierAssets.h"
#include "content/RainbowSceneAssets.h"
#include "platform/ParallelFor.h"
#include "platform/Random.h"

namespace content {

namespace fs = std::filesystem;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kGround = -1.55f;

// The scenes' grids and sampler settings.
constexpr int64_t kWalkerGrid = 1000;
constexpr float kWalkerLoadScale = 0.012f;
// The walk cycle's frames are read raw at the load scale, and every triangle takes
// ceil(10 x 81 x 0.126) = 103 draws whatever its size.
constexpr SampledAs kWalkerReading{10 * 81, 0.126f, kWalkerLoadScale, true};
constexpr float kStatueLoadScale = 50.0f;
constexpr SampledAs kStatueReading{21 * 12, -1.0f, kStatueLoadScale};
constexpr int64_t kSkullGrid = 1224;
constexpr int64_t kKinectGrid = 1100;
constexpr int64_t kStartGrid = 1100;
constexpr int64_t kForestFigureGrid = 800;
constexpr int kForestFigureMultiplier = 1 * 52;
// The herd's mesh is drawn at 0.006 of its units.
constexpr float kHerdDrawScale = 0.006f;
constexpr int64_t kRainbowGrid = 2024;
constexpr int kCrowdMultiplier = 116 * 1;
constexpr int kRunFrames = 160;
// The night sea: its grids and the sampler multipliers of the boat scene, the car, the heads, the eyes.
constexpr int64_t kBoatGrid = 2048;
constexpr int64_t kEyesGrid = 512;
constexpr int kBoatMultiplier = 1 * 264;
constexpr int kCarMultiplier = 1 * 1425;
constexpr int kHeadsMultiplier = 1 * 164;
constexpr int kEyesMultiplier = 1 * 13004;

std::string Group(const std::string& root, const char* folder, const char* file) { return root + folder + file; }

std::string WalkerFile(const std::string& root, int frame) {
    char name[64];
    std::snprintf(name, sizeof name, "/c/walkers2/mesh.%04d.objb", frame);
    return root + name;
}

// The OBJ text of a walk-cycle frame beside its ".objb": the source the walker baker bakes into it.
std::string WalkerSourceFile(const std::string& root, int frame) {
    char name[64];
    std::snprintf(name, sizeof name, "/c/walkers2/mesh.%04d.obj", frame);
    return root + name;
}

bool IsBakedWalkerFrame(int frame, int frames) {
    return frame >= kFirstBakedWalkerFrame && frame <= std::min(kLastBakedWalkerFrame, frames);
}

int64_t GridTexels(int64_t side, double fraction) {
    return std::max<int64_t>(16, static_cast<int64_t>(std::llround(static_cast<double>(side * side) * fraction)));
}


void Translate(ObjbMesh& mesh, V3 by) {
    for (ObjbGroup& group : mesh.groups) {
        for (size_t i = 0; i + 2 < group.positions.size(); i += 3) {
            group.positions[i] += by.x;
            group.positions[i + 1] += by.y;
            group.positions[i + 2] += by.z;
        }
    }
}

// Nested copies of a shape (scaled about its centre, the origin), one group each, until the sampler's
// draws reach the grid, then the whole set at `at` and fitted to the grid there (ObjbMesh::FillGrid,
// scaling about `at`, on the very positions the file will hold): the shape keeps its outline, every
// shell keeps every draw it is given, and no texel is left empty. A shell whose triangles would take
// more draws than the grid has texels (each takes one at least) is left out, and the shells before it
// keep their full size and are made up to the grid. A grid smaller than the first shell's triangles
// (the test content's) leaves that shell at full size, overfilled.
ObjbMesh FillWithShells(const std::function<void(MeshBuilder&, float)>& shape, const SampledAs& reading, int64_t texels,
                        V3 at = V3{0.0f, 0.0f, 0.0f}) {
    MeshBuilder builder;
    ObjbMesh mesh;
    float largestScale = 1e30f;
    for (int k = 0; k < 12; ++k) {
        builder.BeginGroup();
        shape(builder, 1.0f - 0.07f * static_cast<float>(k));
        MeshBuilder copy = builder;
        ObjbMesh more = copy.Finish();
        Translate(more, at);
        if (k > 0 && TriangleCount(more) > texels) {
            largestScale = 1.0f;
            break;
        }
        mesh = std::move(more);
        if (mesh.Draws(reading) >= texels) break;
    }
    mesh.FillGrid(reading, texels, largestScale, {at.x, at.y, at.z});
    return mesh;
}

// --- the walking figure -------------------------------------------------------------------------

struct Limb {
    V3 a, b, c;   // the chain's three joints
    float r0, r1;  // radius at a and at c
    V3 colour;
};

V3 Chain(const Limb& limb, float t) {
    return t < 0.5f ? Lerp(limb.a, limb.b, t * 2.0f) : Lerp(limb.b, limb.c, t * 2.0f - 1.0f);
}

}  // namespace

int64_t TriangleCount(const ObjbMesh& mesh) {
    int64_t count = 0;
    for (const ObjbGroup& group : mesh.groups) count += static_cast<int64_t>(group.indices.size() / 3);
    return count;
}

ObjbMesh BuildWalkerFrame(int frame, int frames, float detail) {
    // Body units (about 1.75 tall, feet at 0), doubled at the end.
    const float phase = 2.0f * kPi * static_cast<float>(frame - 1) / static_cast<float>(std::max(frames, 1));
    const float s = std::sin(phase), c = std::cos(phase);
    const V3 hip{0.0f, 0.98f + 0.03f * std::cos(2.0f * phase), 0.0f};
    const V3 neck = hip + V3{0.0f, 0.52f, -0.03f};
    const V3 skin{0.86f, 0.72f, 0.6f}, shirt{0.55f, 0.62f, 0.8f}, trousers{0.3f, 0.32f, 0.42f};
    auto leg = [&](float side, float swing) {
        const float thigh = 0.42f * swing;
        const float bend = 0.55f * std::max(0.0f, -std::sin(phase * side + 0.6f));
        const V3 top = hip + V3{0.1f * side, -0.02f, 0.0f};
        const V3 knee = top + V3{0.0f, -0.47f * std::cos(thigh), -0.47f * std::sin(thigh)};
        const V3 ankle = knee + V3{0.0f, -0.46f * std::cos(thigh - bend), -0.46f * std::sin(thigh - bend)};
        return Limb{top, knee, ankle, 0.085f, 0.05f, trousers};
    };
    auto arm = [&](float side, float swing) {
        const float upper = -0.38f * swing;
        const V3 shoulder = neck + V3{0.19f * side, -0.06f, 0.0f};
        const V3 elbow = shoulder + V3{0.02f * side, -0.29f * std::cos(upper), -0.29f * std::sin(upper)};
        const float lower = upper - 0.35f;
        const V3 wrist = elbow + V3{0.0f, -0.26f * std::cos(lower), -0.26f * std::sin(lower)};
        return Limb{shoulder, elbow, wrist, 0.05f, 0.035f, shirt};
    };
    const Limb limbs[] = {leg(1.0f, s), leg(-1.0f, -s), arm(1.0f, s), arm(-1.0f, -s),
                          Limb{hip, Lerp(hip, neck, 0.55f), neck, 0.14f, 0.12f, shirt}};
    const int steps = std::max(2, static_cast<int>(std::lround(10.0f * detail)));
    const int sides = std::max(3, static_cast<int>(std::lround(8.0f * detail)));
    MeshBuilder builder;
    builder.BeginGroup();
    for (const Limb& limb : limbs) {
        builder.AddTube(steps, sides, false, [&](float t) { return Chain(limb, std::clamp(t, 0.0f, 1.0f)); },
                        [&](float t) { return limb.r0 + (limb.r1 - limb.r0) * t; }, [&](float) { return limb.colour; });
    }
    // Feet: short tubes forward from the ankles; the head: a sphere over the neck, nodding with the step.
    for (int k = 0; k < 2; ++k) {
        const V3 ankle = limbs[k].c;
        const V3 toe = ankle + V3{0.0f, -0.04f, -0.17f};
        builder.AddTube(std::max(2, steps / 3), sides, false, [&](float t) { return Lerp(ankle, toe, t); },
                        [](float) { return 0.045f; }, [&](float) { return trousers * 0.6f; });
    }
    const V3 head = neck + V3{0.0f, 0.2f + 0.01f * c, -0.02f};
    builder.AddGrid(sides * 2, steps, true, false, [&](float u, float v) {
        const float a = u * 2.0f * kPi, b = v * kPi;
        const V3 p = head + V3{std::sin(b) * std::cos(a) * 0.11f, -std::cos(b) * 0.135f, std::sin(b) * std::sin(a) * 0.115f};
        return SurfacePoint{p, skin};
    });
    ObjbMesh mesh = builder.Finish();
    mesh.Scale(2.0f);
    return mesh;
}

float WalkerDetailFor(int64_t triangles) {
    float detail = 0.3f;
    for (int k = 0; k < 1000 && TriangleCount(BuildWalkerFrame(1, 56, detail * 1.01f)) <= triangles; ++k) detail *= 1.01f;
    return detail;
}

namespace {

// --- the statues ----------------------------------------------------------------------------------

// A draped standing figure from y 0 to `height`, centred on the vertical axis: a robe of folds, a
// torso, a head; `halfTurn` keeps only its front (z >= 0). `detail` scales the tessellation. Its hem
// stands a thousandth of its height above y 0, and a front's edge as far before z 0: a point the
// particle sampler draws on a triangle there may lie a rounding step outside the triangle, and the
// scenes' samplers keep only what lies at y >= 0 (or z >= 0), so every draw stays inside.
void DrapedFigure(MeshBuilder& builder, float scale, float height, bool halfTurn, V3 tint, float detail = 1.0f) {
    const int around = std::max(8, static_cast<int>(std::lround((halfTurn ? 36 : 64) * detail)));
    const int up = std::max(6, static_cast<int>(std::lround(48 * detail)));
    const int headRows = std::max(4, static_cast<int>(std::lround(20 * detail)));
    builder.AddGrid(around, up, !halfTurn, false, [&](float u, float v) {
        const float a = halfTurn ? u * kPi : u * 2.0f * kPi;
        const float y = (0.001f + v * 0.859f) * height;
        const float h = y / height;
        // Robe flaring to the hem, waist, shoulders, neck.
        float r = 0.55f - 0.25f * h + 0.1f * std::exp(-std::pow((h - 0.62f) * 7.0f, 2.0f)) - 0.28f * std::max(0.0f, h - 0.74f) * 5.0f;
        r = std::max(r, 0.1f);
        const float folds = 1.0f + 0.07f * std::sin(11.0f * a + 4.0f * h) * (1.0f - h) + 0.03f * FractalNoise(a, h * 4.0f, 0.0f, 3, 17u);
        const float front = halfTurn ? std::max(std::sin(a), 0.001f) : std::sin(a);
        const V3 p{std::cos(a) * r * folds * 1.1f, y, front * r * folds * 0.8f};
        const float light = 0.8f + 0.2f * std::sin(11.0f * a + 4.0f * h);
        return SurfacePoint{p * scale, tint * light};
    });
    const float headY = height * 0.92f, headR = height * 0.075f;
    builder.AddGrid(around, headRows, !halfTurn, false, [&](float u, float v) {
        const float a = halfTurn ? u * kPi : u * 2.0f * kPi, b = v * kPi;
        const float z = halfTurn ? std::max(std::sin(b) * std::sin(a), 0.001f) : std::sin(b) * std::sin(a);
        const V3 p{std::sin(b) * std::cos(a) * headR, headY - std::cos(b) * headR * 1.2f, z * headR};
        return SurfacePoint{p * scale, tint};
    });
}

// A head with curls, centred on the origin, front half only.
void CurlyHead(MeshBuilder& builder, float scale) {
    builder.AddGrid(60, 40, false, false, [&](float u, float v) {
        const float a = u * kPi, b = v * kPi;
        // Front half only, its edge a hair before z 0, where the sampler's box begins (DrapedFigure).
        const V3 d{std::sin(b) * std::cos(a), -std::cos(b), std::max(std::sin(b) * std::sin(a), 0.001f)};
        // Curls over the crown and back of the head, a smooth face at the front.
        const float crown = std::clamp(d.y * 1.6f + 0.4f - d.z * 0.9f, 0.0f, 1.0f);
        const float curls = 0.08f * crown * (0.5f + 0.5f * std::sin(18.0f * a) * std::sin(14.0f * b));
        const float chin = d.y < -0.4f ? 0.85f : 1.0f;
        const float r = (1.0f + curls) * chin;
        const V3 p{d.x * r * 0.85f, d.y * r * 1.05f, d.z * r * 0.95f + (d.y > -0.2f && d.y < 0.2f ? 0.05f * d.z : 0.0f)};
        const V3 colour = Lerp(V3{0.92f, 0.86f, 0.78f}, V3{0.75f, 0.62f, 0.45f}, crown);
        return SurfacePoint{p * scale, colour};
    });
}

// One pose of a buffalo's walk (phase 0 to 1 over the cycle), in metres, facing +x with its hooves on
// y 0: a barrel of a body with a high hump, a low heavy head, four legs stepping in the walk's order
// (left hind, left fore, right hind, right fore a quarter cycle apart) and a swinging tail.
void BuffaloPose(MeshBuilder& builder, float phase, float detail) {
    const int steps = std::max(3, static_cast<int>(std::lround(12.0f * detail)));
    const int sides = std::max(4, static_cast<int>(std::lround(10.0f * detail)));
    const float a = 2.0f * kPi * phase;
    const float bob = 0.03f * std::cos(2.0f * a);
    const V3 coat{0.24f, 0.16f, 0.1f}, mane{0.16f, 0.1f, 0.07f}, hoof{0.08f, 0.07f, 0.06f};
    builder.AddTube(steps * 2, sides, false, [&](float t) { return V3{-1.1f + 2.2f * t, 1.15f + bob + 0.15f * t, 0.0f}; },
                    [&](float t) { return 0.38f + 0.2f * std::exp(-std::pow((t - 0.72f) * 4.0f, 2.0f)); },
                    [&](float t) { return Lerp(coat, mane, std::clamp((t - 0.5f) * 2.0f, 0.0f, 1.0f)); });
    const float nod = 0.05f * std::sin(2.0f * a);
    builder.AddTube(steps, sides, false, [&](float t) { return V3{1.05f + 0.5f * t, 1.25f + bob - 0.55f * t + nod * t, 0.0f}; },
                    [](float t) { return 0.3f - 0.14f * t; }, [&](float) { return mane; });
    const float swing = 0.3f * std::sin(a + 1.3f);
    builder.AddTube(steps, sides / 2 + 2, false,
                    [&](float t) { return V3{-1.1f - 0.15f * t, 1.2f + bob - 0.6f * t, swing * t * t}; },
                    [](float t) { return 0.05f - 0.03f * t; }, [&](float) { return mane; });
    struct Leg {
        float x, z, offset;
    };
    const Leg legs[] = {{-0.8f, 0.22f, 0.0f}, {0.75f, 0.22f, 0.25f}, {-0.8f, -0.22f, 0.5f}, {0.75f, -0.22f, 0.75f}};
    for (const Leg& leg : legs) {
        const float l = 2.0f * kPi * (phase + leg.offset);
        const float reach = 0.28f * std::sin(l);
        const float lift = 0.12f * std::max(0.0f, std::cos(l));
        const V3 top{leg.x, 0.95f + bob, leg.z};
        const V3 knee{leg.x + reach * 0.5f, 0.5f + lift, leg.z};
        const V3 foot{leg.x + reach, lift, leg.z};
        builder.AddTube(steps, sides, false,
                        [&](float t) { return t < 0.5f ? Lerp(top, knee, t * 2.0f) : Lerp(knee, foot, t * 2.0f - 1.0f); },
                        [](float t) { return 0.13f - 0.07f * t; }, [&](float t) { return t > 0.9f ? hoof : coat; });
    }
}

// The island: a low disc of rock and moss, its top near the ground height at the centre.
ObjbMesh BuildIsland(float detail) {
    MeshBuilder builder;
    builder.BeginGroup();
    const int rings = std::max(4, static_cast<int>(40 * detail)), around = std::max(8, static_cast<int>(96 * detail));
    builder.AddGrid(around, rings, true, false, [&](float u, float v) {
        const float a = u * 2.0f * kPi;
        const float r = v * 19.0f;
        const float edge = std::pow(std::clamp((r - 15.0f) / 4.0f, 0.0f, 1.0f), 1.5f);
        const float bumps = 0.12f * FractalNoise(std::cos(a) * r * 0.3f, std::sin(a) * r * 0.3f, 1.0f, 4, 23u);
        // Flat under the figures, rolling further out.
        const float y = kGround - 0.05f + bumps * std::clamp((r - 3.0f) * 0.25f, 0.1f, 1.5f) - edge * 1.4f;
        const V3 moss{0.22f, 0.3f, 0.16f}, rock{0.36f, 0.33f, 0.3f};
        return SurfacePoint{V3{std::cos(a) * r, y, std::sin(a) * r}, Lerp(moss, rock, std::clamp(edge + bumps * 2.0f, 0.0f, 1.0f))};
    });
    return builder.Finish();
}

// The plane with the raised letters: 3.2 x 1.8 units at z 0, the letters "OXU" standing out of it.
float LetterDistance(float x, float y) {
    // O: a ring at -1; X: two bars at 0; U: an arc and two posts at 1.
    const float o = std::fabs(std::hypot(x + 1.0f, y) - 0.42f);
    auto bar = [](float px, float py, float ax, float ay, float bx, float by) {
        const float dx = bx - ax, dy = by - ay;
        const float t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
        return std::hypot(px - ax - dx * t, py - ay - dy * t);
    };
    const float xs = std::min(bar(x, y, -0.35f, -0.45f, 0.35f, 0.45f), bar(x, y, -0.35f, 0.45f, 0.35f, -0.45f));
    const float uArc = y < 0.0f ? std::fabs(std::hypot(x - 1.0f, y) - 0.36f) : 1e9f;
    const float uPosts = std::min(bar(x, y, 0.64f, 0.0f, 0.64f, 0.48f), bar(x, y, 1.36f, 0.0f, 1.36f, 0.48f));
    return std::min({o, xs, uArc, uPosts});
}

void LetterPlane(MeshBuilder& builder, float scale, float detail, float depth) {
    const int w = std::max(8, static_cast<int>(160 * detail)), h = std::max(5, static_cast<int>(90 * detail));
    builder.AddGrid(w, h, false, false, [&](float u, float v) {
        const float x = (u - 0.5f) * 3.2f, y = (v - 0.5f) * 1.8f;
        const float letter = 1.0f - std::clamp((LetterDistance(x, y) - 0.06f) / 0.04f, 0.0f, 1.0f);
        const float grain = 0.5f + 0.5f * std::sin(x * 9.0f + FractalNoise(x, y * 6.0f, 0.0f, 3, 31u) * 4.0f);
        const V3 wood = Lerp(V3{0.42f, 0.27f, 0.16f}, V3{0.62f, 0.44f, 0.28f}, grain);
        const V3 colour = Lerp(wood, V3{0.95f, 0.85f, 0.62f}, letter);
        return SurfacePoint{V3{x * scale, y * scale, letter * 0.06f - depth}, colour};
    });
}

// A heart, centred on the origin, about 1.4 units across.
void Heart(MeshBuilder& builder, float scale) {
    builder.AddGrid(64, 40, true, false, [&](float u, float v) {
        const float a = u * 2.0f * kPi, b = v * kPi;
        // The classic heart curve in the plane, swept round a lens in depth.
        const float hx = 16.0f * std::pow(std::sin(a), 3.0f);
        const float hy = 13.0f * std::cos(a) - 5.0f * std::cos(2 * a) - 2.0f * std::cos(3 * a) - std::cos(4 * a);
        const float lens = std::sin(b);
        const V3 p{hx * 0.045f * lens, (hy * 0.045f + 0.1f) * lens + (1.0f - lens) * 0.1f, std::cos(b) * 0.3f};
        const V3 colour = Lerp(V3{0.95f, 0.25f, 0.35f}, V3{1.0f, 0.7f, 0.75f}, lens);
        return SurfacePoint{p * scale, colour};
    });
}

}  // namespace

ObjbMesh BuildLetterPlaneCloud(int multiplier, int64_t texels, float detail, V3 at) {
    // Layers of the plane one behind the other fill the grid without changing its face.
    return FillWithShells([detail](MeshBuilder& b, float s) { LetterPlane(b, 1.0f, detail, (1.0f - s) * 0.3f); },
                          SampledAs{multiplier}, texels, at);
}

ObjbMesh BuildHeartCloud(int multiplier, int64_t texels, V3 at) {
    return FillWithShells([](MeshBuilder& b, float s) { Heart(b, s); }, SampledAs{multiplier}, texels, at);
}

namespace {

// --- images -----------------------------------------------------------------------------------------

cv::Mat DrawWood(int size) {
    cv::Mat image(size, size, CV_8UC3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = static_cast<float>(x) / size, v = static_cast<float>(y) / size;
            const float warp = FractalNoise(u * 3.0f, v * 12.0f, 0.0f, 4, 41u);
            const float rings = 0.5f + 0.5f * std::sin((u * 26.0f + warp * 3.0f) * kPi);
            const float fibre = FractalNoise(u * 40.0f, v * 2.0f, 0.5f, 2, 43u) * 0.15f;
            const float t = std::clamp(rings * 0.8f + fibre, 0.0f, 1.0f);
            const V3 dark{0.28f, 0.16f, 0.08f}, light{0.7f, 0.5f, 0.3f};
            const V3 c = Lerp(dark, light, t);
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(static_cast<uint8_t>(c.z * 255), static_cast<uint8_t>(c.y * 255),
                                                  static_cast<uint8_t>(c.x * 255));
        }
    }
    return image;
}

// The sky seen along direction d (y up): a night zenith with stars, deepening blue down to a dusk
// glow and a band of lit cloud at the horizon, a dark ground below it.
V3 SkyAlong(V3 d, float star) {
    d = Normalised(d);
    const float elevation = d.y;
    if (elevation < 0.0f)
        return Lerp(V3{0.12f, 0.07f, 0.06f}, V3{0.02f, 0.02f, 0.025f}, std::min(1.0f, -elevation * 3.0f));
    const float h = 1.0f - elevation;  // 0 overhead, 1 at the horizon
    V3 c = Lerp(V3{0.02f, 0.03f, 0.08f}, V3{0.08f, 0.1f, 0.22f}, std::min(1.0f, h * 1.5f));
    c = Lerp(c, V3{0.85f, 0.45f, 0.3f}, std::pow(h, 8.0f));
    const float band = std::max(0.0f, 1.0f - std::fabs(elevation - 0.12f) * 5.0f);
    const float clouds = std::max(0.0f, FractalNoise(d.x * 3.0f, d.y * 6.0f, d.z * 3.0f, 4, 47u));
    c = c + V3{0.5f, 0.32f, 0.3f} * (clouds * band * 0.6f);
    if (star > 0.9985f && elevation > 0.15f) c = c + V3{0.8f, 0.8f, 0.85f} * std::min(1.0f, elevation * 2.0f);
    return c;
}

// The six faces of the sky cube as the skybox drawing (render/DrawHelpers) maps them: texture
// coordinate and cube corner (half size 1) of corners 0, 1 and 3; corner 2 completes the parallelogram.
struct SkyFace {
    float uv[3][2];
    V3 corner[3];
};
constexpr float kCrossA = 0.3333f, kCrossB = 0.6666f;
const SkyFace kSkyFaces[6] = {
    {{{0.25f, 0}, {0.5f, 0}, {0.25f, kCrossA}}, {{-1, -1, -1}, {1, -1, -1}, {-1, 1, -1}}},               // z = -s
    {{{0.25f, kCrossA}, {0.5f, kCrossA}, {0.25f, kCrossB}}, {{-1, 1, -1}, {1, 1, -1}, {-1, 1, 1}}},      // y = s
    {{{0.25f, kCrossB}, {0.5f, kCrossB}, {0.25f, 1}}, {{-1, 1, 1}, {1, 1, 1}, {-1, -1, 1}}},             // z = s
    {{{1, kCrossB}, {0.75f, kCrossB}, {1, kCrossA}}, {{-1, -1, 1}, {1, -1, 1}, {-1, -1, -1}}},           // y = -s
    {{{0.75f, kCrossB}, {0.75f, kCrossA}, {0.5f, kCrossB}}, {{1, -1, 1}, {1, -1, -1}, {1, 1, 1}}},       // x = s
    {{{0.25f, kCrossA}, {0.25f, kCrossB}, {0, kCrossA}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, -1}}},       // x = -s
};

// The sky cube's cross of 4 x 3 squares (image row 0 is texture row 0): every texel of the six squares
// the skybox reads holds the sky along the direction it is drawn at, so the faces meet without a seam;
// the other six squares repeat the edge of the nearest face, so a filtered read at a face's border
// picks up nothing foreign. Read with the red-blue swap, so the bytes are blue, green, red.
cv::Mat DrawSkyCross(int face) {
    cv::Mat image(face * 3, face * 4, CV_8UC3);
    for (int y = 0; y < image.rows; ++y) {
        for (int x = 0; x < image.cols; ++x) {
            const float s = (x + 0.5f) / image.cols, t = (y + 0.5f) / image.rows;
            float best = 1e30f, alpha = 0, beta = 0;
            const SkyFace* nearest = &kSkyFaces[0];
            for (const SkyFace& f : kSkyFaces) {
                // The face's texture edges run along the image's axes, one along s and one along t.
                const float e1s = f.uv[1][0] - f.uv[0][0], e1t = f.uv[1][1] - f.uv[0][1];
                const float e3s = f.uv[2][0] - f.uv[0][0], e3t = f.uv[2][1] - f.uv[0][1];
                const float a = e1s != 0 ? (s - f.uv[0][0]) / e1s : (t - f.uv[0][1]) / e1t;
                const float b = e3s != 0 ? (s - f.uv[0][0]) / e3s : (t - f.uv[0][1]) / e3t;
                const float outside = std::max({0.0f, -a, a - 1.0f}) + std::max({0.0f, -b, b - 1.0f});
                if (outside < best) {
                    best = outside;
                    nearest = &f;
                    alpha = std::clamp(a, 0.0f, 1.0f);
                    beta = std::clamp(b, 0.0f, 1.0f);
                }
            }
            const V3 d = nearest->corner[0] + (nearest->corner[1] - nearest->corner[0]) * alpha +
                         (nearest->corner[2] - nearest->corner[0]) * beta;
            const float star = best == 0.0f ? HashUnit(static_cast<uint32_t>(y * image.cols + x), 53u) : 0.0f;
            const V3 c = SkyAlong(d, star);
            auto byte = [](float value) { return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f); };
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(byte(c.z), byte(c.y), byte(c.x));
        }
    }
    return image;
}

bool WriteImage(const std::string& path, const cv::Mat& image) {
    bool written = false;
    try {
        written = cv::imwrite(path, image);
    } catch (const cv::Exception& error) {
        std::fprintf(stderr, "oxu_content: %s: %s\n", path.c_str(), error.what());
        return false;
    }
    if (!written) std::fprintf(stderr, "oxu_content: %s: cannot be written\n", path.c_str());
    return written;
}

// --- the depth recording ------------------------------------------------------------------------------

struct Capsule {
    cv::Point2f a, b;
    float radius;
    float depthMm;  // at the capsule's axis
};

// A dancer seen by the depth sensor, frame k of the dance: ten capsules in image pixels of a
// width x height frame, swaying, turning the arms up and stepping.
std::vector<Capsule> Dancer(int k, int width, int height) {
    const float sx = width / 512.0f, sy = height / 424.0f;
    const float phase = 2.0f * kPi * static_cast<float>(k) / 64.0f;
    const float sway = 38.0f * std::sin(phase * 0.5f);
    auto P = [&](float x, float y) { return cv::Point2f((256.0f + sway + x) * sx, y * sy); };
    const float lift = 0.9f + 0.75f * std::sin(phase);
    const float lift2 = 0.9f + 0.75f * std::sin(phase + 1.3f);
    const cv::Point2f neck = P(0, 118), hip = P(0, 250);
    std::vector<Capsule> body = {
        {neck, hip, 40.0f * sx, 1650.0f},
        {P(0, 86), P(0, 92), 27.0f * sx, 1620.0f},
    };
    auto arm = [&](float side, float angle) {
        const cv::Point2f shoulder = P(side * 36.0f, 128.0f);
        const cv::Point2f elbow = shoulder + cv::Point2f(side * std::cos(angle) * 62.0f * sx, -std::sin(angle) * 62.0f * sy + 40.0f * sy);
        const cv::Point2f hand = elbow + cv::Point2f(side * std::cos(angle * 1.3f) * 55.0f * sx, -std::sin(angle * 1.3f) * 55.0f * sy);
        body.push_back({shoulder, elbow, 13.0f * sx, 1580.0f});
        body.push_back({elbow, hand, 10.0f * sx, 1540.0f});
    };
    arm(1.0f, lift);
    arm(-1.0f, lift2);
    auto leg = [&](float side, float step) {
        const cv::Point2f top = P(side * 20.0f, 255.0f);
        const cv::Point2f knee = top + cv::Point2f(side * 8.0f * sx + step * 20.0f * sx, 78.0f * sy);
        const cv::Point2f foot = knee + cv::Point2f(step * 10.0f * sx, 80.0f * sy);
        body.push_back({top, knee, 19.0f * sx, 1660.0f});
        body.push_back({knee, foot, 14.0f * sx, 1680.0f});
    };
    leg(1.0f, std::sin(phase));
    leg(-1.0f, -std::sin(phase));
    return body;
}

// The depth (millimetres) and infrared images of frame k.
void RenderDancer(int k, int width, int height, cv::Mat& depth, cv::Mat& infrared) {
    depth = cv::Mat::zeros(height, width, CV_16UC1);
    infrared = cv::Mat::zeros(height, width, CV_8UC1);
    const std::vector<Capsule> body = Dancer(k, width, height);
    // The sensor never fills its last two rows.
    for (int y = 0; y < height - 2; ++y) {
        for (int x = 0; x < width; ++x) {
            const cv::Point2f p(static_cast<float>(x), static_cast<float>(y));
            float best = 0.0f;
            float shade = 0.0f;
            for (const Capsule& c : body) {
                const cv::Point2f d = c.b - c.a;
                const float length2 = d.dot(d);
                const float t = length2 > 0.0f ? std::clamp((p - c.a).dot(d) / length2, 0.0f, 1.0f) : 0.0f;
                const cv::Point2f q = c.a + d * t;
                const float r = std::hypot(p.x - q.x, p.y - q.y) / c.radius;
                if (r >= 1.0f) continue;
                const float bulge = std::sqrt(1.0f - r * r);
                const float mm = c.depthMm - bulge * 70.0f;
                if (best == 0.0f || mm < best) {
                    best = mm;
                    shade = bulge;
                }
            }
            if (best == 0.0f) continue;
            depth.at<uint16_t>(y, x) = static_cast<uint16_t>(best);
            const float cloth = 0.5f + 0.5f * FractalNoise(x * 0.05f, y * 0.05f, 0.0f, 3, 61u);
            infrared.at<uint8_t>(y, x) = static_cast<uint8_t>(std::clamp(40.0f + 170.0f * shade * (0.7f + 0.3f * cloth), 0.0f, 255.0f));
        }
    }
}

bool MakeRecording(const ContentOptions& options) {
    const std::string folder = options.root + "/newresources/3/";
    const int n = options.depthFrames, width = options.depthWidth, height = options.depthHeight;
    std::vector<cv::Mat> infrared(n);
    std::atomic<bool> ok{true};
    oxu::ParallelFor(n, options.threads, [&](int k) {
        cv::Mat depth;
        RenderDancer(k, width, height, depth, infrared[k]);
        const cv::Mat frame = oxu::PackDepthFrame(depth, infrared[k]);
        if (!oxu::WriteRecordingFrame(oxu::DepthFramePath(folder, kFirstRecordedFrame + k), frame)) ok = false;
    });
    // The flow from each frame's infrared to the next one's, the last to the first, as the recorder's
    // velocity pass computes it.
    oxu::ParallelFor(n, options.threads, [&](int k) {
        cv::Mat flow;
        cv::calcOpticalFlowFarneback(infrared[k], infrared[(k + 1) % n], flow, 0.5, 2, 2, 1, 3, 1.2, 0);
        if (!oxu::WriteRecordingFrame(oxu::VelocityFramePath(folder, kFirstRecordedFrame + k), oxu::PackVelocityFrame(flow)))
            ok = false;
    });
    return ok;
}

// --- the lidar scenes ----------------------------------------------------------------------------

// One branch of a tree and, while depth remains, the branches it forks into; leaf clusters at the
// tips. `id` numbers the branch so every fork draws its own angles.
void Branch(MeshBuilder& builder, V3 from, V3 direction, float length, float radius, int depth, uint32_t id,
            float detail) {
    const V3 to = from + direction * length;
    const V3 bark{0.3f, 0.24f, 0.18f};
    const int sides = std::max(4, static_cast<int>(std::lround(7 * detail)));
    const V3 bend = V3{HashSigned(id, 71u), 0.2f, HashSigned(id, 73u)} * (length * 0.12f);
    builder.AddTube(std::max(2, static_cast<int>(std::lround(5 * detail))), sides, false,
                    [&](float t) { return Lerp(from, to, t) + bend * std::sin(t * kPi); },
                    [&](float t) { return radius * (1.0f - 0.35f * t); }, [&](float) { return bark; });
    if (depth == 0) {
        // A leaf cluster: a lumpy ball round the tip.
        const float r = 0.9f + 0.5f * HashUnit(id, 79u);
        const int around = std::max(6, static_cast<int>(std::lround(12 * detail)));
        builder.AddGrid(around, around / 2 + 1, true, false, [&](float u, float v) {
            const float a = u * 2.0f * kPi, b = v * kPi;
            const V3 d{std::sin(b) * std::cos(a), -std::cos(b), std::sin(b) * std::sin(a)};
            const float lumps = 1.0f + 0.25f * FractalNoise(d.x * 2.0f + id, d.y * 2.0f, d.z * 2.0f, 2, 83u);
            const V3 leaf = Lerp(V3{0.16f, 0.3f, 0.1f}, V3{0.4f, 0.55f, 0.2f}, 0.5f + 0.5f * d.y);
            return SurfacePoint{to + d * (r * lumps), leaf};
        });
        return;
    }
    const int forks = 2 + static_cast<int>(HashUnit(id, 89u) * 2.0f);
    for (int k = 0; k < forks; ++k) {
        const uint32_t child = id * 4u + static_cast<uint32_t>(k) + 1u;
        const float turn = 2.0f * kPi * (static_cast<float>(k) / forks + 0.3f * HashUnit(child, 97u));
        const float lean = 0.5f + 0.4f * HashUnit(child, 101u);
        const V3 side{std::cos(turn), 0.0f, std::sin(turn)};
        const V3 next = Normalised(direction * (1.0f - lean) + side * lean + V3{0.0f, 0.25f, 0.0f});
        Branch(builder, to, next, length * (0.62f + 0.15f * HashUnit(child, 103u)), radius * 0.62f, depth - 1, child, detail);
    }
}

void Tree(MeshBuilder& builder, V3 foot, float height, uint32_t id, float detail) {
    Branch(builder, foot, V3{0.0f, 1.0f, 0.0f}, height * 0.45f, height * 0.05f, 3, id, detail);
}

// The site the lidar-tree scene scans: a clearing of rolling ground 56 units across with a large tree
// at its centre, a ring of smaller trees, a few boulders and a low stone wall. The scanner stands 5
// units up near the centre, so the whole site lies within its 50-unit reach.
ObjbMesh BuildScannedSite(float detail) {
    MeshBuilder builder;
    builder.BeginGroup();
    const int cells = std::max(8, static_cast<int>(std::lround(70 * detail)));
    builder.AddGrid(cells, cells, false, false, [&](float u, float v) {
        const float x = (u - 0.5f) * 56.0f, z = (v - 0.5f) * 56.0f;
        const float y = 0.6f * FractalNoise(x * 0.06f, z * 0.06f, 0.3f, 3, 107u) + 0.004f * (x * x + z * z) * 0.02f;
        const V3 grass = Lerp(V3{0.2f, 0.3f, 0.12f}, V3{0.35f, 0.4f, 0.2f}, 0.5f + 0.5f * FractalNoise(x * 0.2f, z * 0.2f, 0.0f, 2, 109u));
        return SurfacePoint{V3{x, y, z}, grass};
    });
    Tree(builder, V3{0.0f, 0.0f, 0.0f}, 11.0f, 1u, detail);
    for (int k = 0; k < 7; ++k) {
        const float a = 2.0f * kPi * (k + 0.37f * HashUnit(k, 113u)) / 7.0f;
        const float r = 14.0f + 8.0f * HashUnit(k, 127u);
        Tree(builder, V3{std::cos(a) * r, 0.0f, std::sin(a) * r}, 5.5f + 3.0f * HashUnit(k, 131u), 100u + k, detail);
    }
    for (int k = 0; k < 9; ++k) {
        const float a = 2.0f * kPi * HashUnit(k, 137u), r = 5.0f + 12.0f * HashUnit(k, 139u);
        const V3 centre{std::cos(a) * r, 0.0f, std::sin(a) * r};
        const float size = 0.4f + 0.7f * HashUnit(k, 149u);
        builder.AddGrid(10, 6, true, false, [&](float u, float v) {
            const float b = u * 2.0f * kPi, c = v * kPi * 0.5f;
            const V3 d{std::cos(c) * std::cos(b), std::sin(c) * 0.7f, std::cos(c) * std::sin(b)};
            const float rough = 1.0f + 0.2f * FractalNoise(d.x * 3.0f + k, d.y * 3.0f, d.z * 3.0f, 2, 151u);
            return SurfacePoint{centre + d * (size * rough), V3{0.45f, 0.43f, 0.4f}};
        });
    }
    // The wall: an arc of low stones on the clearing's far side.
    builder.AddTube(std::max(6, static_cast<int>(std::lround(40 * detail))), 6, false,
                    [](float t) {
                        const float a = kPi * (0.15f + 0.7f * t);
                        return V3{std::cos(a) * 24.0f, 0.35f, std::sin(a) * 24.0f};
                    },
                    [](float t) { return 0.45f + 0.08f * std::sin(t * 60.0f); }, [](float) { return V3{0.5f, 0.48f, 0.44f}; });
    return builder.Finish();
}

// A small bird, its body along +x (the head), its wings spread along z, 0.36 across.
ObjbMesh BuildBird() {
    MeshBuilder builder;
    builder.BeginGroup();
    const V3 plumage{0.25f, 0.24f, 0.28f}, belly{0.75f, 0.7f, 0.62f};
    builder.AddTube(10, 8, false, [](float t) { return V3{-0.09f + 0.18f * t, 0.0f, 0.0f}; },
                    [](float t) { return 0.028f * std::sin(kPi * (0.12f + 0.82f * t)) + 0.004f; },
                    [&](float t) { return Lerp(plumage, belly, t * 0.4f); });
    builder.AddGrid(8, 6, true, false, [&](float u, float v) {
        const float a = u * 2.0f * kPi, b = v * kPi;
        return SurfacePoint{V3{0.1f, 0.012f, 0.0f} + V3{std::sin(b) * std::cos(a), -std::cos(b), std::sin(b) * std::sin(a)} * 0.022f,
                            plumage};
    });
    for (float side : {1.0f, -1.0f}) {
        builder.AddGrid(8, 3, false, false, [&](float u, float v) {
            // From the shoulder (u 0) to the tip, swept back and narrowing.
            const float span = 0.02f + 0.16f * u;
            const float chord = 0.06f * (1.0f - 0.75f * u);
            return SurfacePoint{V3{0.02f - 0.05f * u * u - chord * v, 0.004f * std::sin(u * kPi), side * span},
                                Lerp(plumage, V3{0.1f, 0.1f, 0.12f}, u)};
        });
    }
    builder.AddGrid(3, 2, false, false, [&](float u, float v) {
        return SurfacePoint{V3{-0.09f - 0.06f * v, 0.0f, (u - 0.5f) * (0.02f + 0.04f * v)}, plumage};
    });
    return builder.Finish();
}

// A tile of floral lace on black: a stem winding across, leaves and five-petalled flowers on it,
// seamless left to right (the frame repeats it ten times along its length).
cv::Mat DrawFloralTile(int size) {
    cv::Mat image(size, size, CV_8UC3, cv::Scalar(0, 0, 0));
    const float s = static_cast<float>(size);
    auto stem = [&](float x) { return s * (0.5f + 0.18f * std::sin(2.0f * kPi * x / s)); };
    const cv::Scalar green(90, 210, 120), pale(170, 255, 200), bloom(200, 240, 255);
    const int thickness = std::max(1, size / 64);
    for (int x = 0; x < size; ++x)
        cv::line(image, cv::Point(x, static_cast<int>(stem(x))), cv::Point(x + 1, static_cast<int>(stem(x + 1))), green,
                 thickness, cv::LINE_AA);
    for (int k = 0; k < 4; ++k) {
        const float x = s * (k + 0.5f) / 4.0f;
        const cv::Point at(static_cast<int>(x), static_cast<int>(stem(x)));
        const float up = (k % 2 == 0) ? -1.0f : 1.0f;
        const cv::Point leaf(at.x + size / 14, at.y + static_cast<int>(up * size / 7));
        cv::ellipse(image, (at + leaf) / 2, cv::Size(size / 18, size / 40), up * 55.0, 0, 360, pale, cv::FILLED, cv::LINE_AA);
        const cv::Point flower(at.x - size / 16, at.y - static_cast<int>(up * size / 5));
        cv::line(image, at, flower, green, thickness, cv::LINE_AA);
        for (int p = 0; p < 5; ++p) {
            const float a = 2.0f * kPi * p / 5.0f;
            const cv::Point petal(flower.x + static_cast<int>(std::cos(a) * size / 22), flower.y + static_cast<int>(std::sin(a) * size / 22));
            cv::circle(image, petal, size / 30, bloom, cv::FILLED, cv::LINE_AA);
        }
        cv::circle(image, flower, size / 50, cv::Scalar(60, 200, 255), cv::FILLED, cv::LINE_AA);
    }
    return image;
}

}  // namespace

ObjbMesh BuildBuffaloWalk(int frames, float detail) {
    MeshBuilder builder;
    for (int g = 0; g < frames; ++g) {
        builder.BeginGroup();
        BuffaloPose(builder, static_cast<float>(g) / static_cast<float>(frames), detail);
    }
    ObjbMesh mesh = builder.Finish();
    mesh.Scale(1.0f / kHerdDrawScale);
    return mesh;
}

std::vector<SceneAssetGroup> SceneAssetGroups(const ContentOptions& options) {
    const std::string& root = options.root;
    std::vector<SceneAssetGroup> groups;
    groups.push_back({"scene images",
                      {Group(root, "/newresources/", "wood2.jpg"), Group(root, "/newresources/", "marble.jpg"),
                       Group(root, "/c/temp/", "skybox.bmp")}});
    SceneAssetGroup walker{"ParticleShadow scene", {}};
    for (int f = 1; f <= options.walkerFrames; ++f) walker.files.push_back(WalkerFile(root, f));
    for (int f = kFirstBakedWalkerFrame; IsBakedWalkerFrame(f, options.walkerFrames); ++f)
        walker.files.push_back(WalkerSourceFile(root, f));
    walker.files.push_back(Group(root, "/newresources/", "agalma3.objb"));
    walker.files.push_back(Group(root, "/newresources/", "island.objb"));
    groups.push_back(std::move(walker));
    groups.push_back({"ParticleShadowSkull scene",
                      {Group(root, "/newresources/", "agalma3cut.objb"), Group(root, "/newresources/", "cupidhead.objb")}});
    groups.push_back({"ParticleShadowForest scene",
                      {Group(root, "/newresources/", "standing.objb"), Group(root, "/newresources/", "standing3.objb"),
                       Group(root, "/newresources/", "buffalo.objb")}});
    groups.push_back({"ParticleShadowRainbow scene",
                      {Group(root, "/newresources/", "people.objb"), Group(root, "/newresources/", "cheetah2.objb"),
                       Group(root, "/newresources/", "bg03.jpg"), Group(root, "/newresources/", "city3.jpg"),
                       Group(root, "/newresources/", "moon.jpg")}});
    groups.push_back({"ParticleShadowBoat scene",
                      {Group(root, "/newresources/", "sceneboat.objb"), Group(root, "/newresources/", "gto.objb"),
                       Group(root, "/newresources/", "headsgarbled.objb"), Group(root, "/newresources/", "eyes.objb"),
                       Group(root, "/newresources/", "agalma3simple.objb"), Group(root, "/newresources/", "boattex.jpg"),
                       Group(root, "/newresources/", "wood1.jpg")}});
    SceneAssetGroup kinect{"KinectEffect scene",
                           {Group(root, "/newresources/", "oxuplane.objb"), Group(root, "/newresources/", "foryourlove.objb")}};
    for (int k = 0; k < options.depthFrames; ++k) {
        kinect.files.push_back(oxu::DepthFramePath(root + "/newresources/3/", kFirstRecordedFrame + k));
        kinect.files.push_back(oxu::VelocityFramePath(root + "/newresources/3/", kFirstRecordedFrame + k));
    }
    groups.push_back(std::move(kinect));
    groups.push_back({"Start scene", {Group(root, "/c/temp/", "oxuplane.objb"), Group(root, "/c/temp/", "foryourlove.objb")}});
    groups.push_back({"town clouds", TownCloudFiles(options)});
    groups.push_back({"lidar scenes",
                      {Group(root, "/newresources/", "lidar4.objb"), Group(root, "/newresources/", "bird.objb"),
                       Group(root, "/newresources/", "agalma2.objb"), Group(root, "/newresources/", "floralPost.png")}});
    return groups;
}

bool MakeSceneAssetGroup(const ContentOptions& options, const std::string& name) {
    const std::string& root = options.root;
    std::error_code error;
    for (const char* folder : {"/newresources/3", "/c/temp", "/c/walkers2"}) {
        fs::create_directories(root + folder, error);
        if (error) {
            std::fprintf(stderr, "oxu_content: cannot create \"%s%s\": %s\n", root.c_str(), folder, error.message().c_str());
            return false;
        }
    }
    const std::string fresh = root + "/newresources/";
    const double fill = options.meshFill;
    if (name == "scene images") {
        return WriteJpeg(fresh + "wood2.jpg", ForUnswappedRead(DrawWood(options.sceneImageSize))) &&
               WriteJpeg(fresh + "marble.jpg", ForUnswappedRead(DrawMarble(options.marbleSize))) &&
               WriteImage(root + "/c/temp/skybox.bmp", DrawSkyCross(options.sceneImageSize));
    }
    if (name == "ParticleShadow scene") {
        // Every sampled triangle gets the same number of draws, so the triangle count fills the grid:
        // the finest walker within it, made up by splits (the same in every frame, which all have the
        // same triangles).
        const int64_t texels = GridTexels(kWalkerGrid, options.sceneFill);
        const int64_t each = static_cast<int64_t>(std::ceil(static_cast<float>(kWalkerReading.multiplier) * kWalkerReading.density));
        const float detail = WalkerDetailFor((texels + each - 1) / each);
        std::atomic<bool> ok{true};
        oxu::ParallelFor(options.walkerFrames, options.threads, [&](int i) {
            ObjbMesh mesh = BuildWalkerFrame(i + 1, options.walkerFrames, detail);
            mesh.FillGrid(kWalkerReading, texels);
            mesh.Scale(1.0f / kWalkerLoadScale);
            if (!WriteObjb(WalkerFile(root, i + 1), mesh)) ok = false;
            // The baker's source is this very frame, so its bake is this walker with its occlusion.
            if (IsBakedWalkerFrame(i + 1, options.walkerFrames) && !WriteObjText(WalkerSourceFile(root, i + 1), mesh))
                ok = false;
        });
        // The statue stands on y 0 in the scene's units; its file is in units of 1 / 50.
        ObjbMesh statue = FillWithShells(
            [](MeshBuilder& b, float s) { DrapedFigure(b, s / kStatueLoadScale, 3.3f, false, V3{0.86f, 0.83f, 0.78f}); },
            kStatueReading, GridTexels(kWalkerGrid, options.sceneFill));
        ObjbMesh island = BuildIsland(std::max(options.meshDetail, 0.1f));
        island.Scale(0.01f);
        return ok && WriteObjb(fresh + "agalma3.objb", statue) && WriteObjb(fresh + "island.objb", island);
    }
    if (name == "ParticleShadowSkull scene") {
        const int64_t texels = GridTexels(kSkullGrid, options.sceneFill);
        ObjbMesh statue = FillWithShells(
            [](MeshBuilder& b, float s) { DrapedFigure(b, s, 4.7f, true, V3{0.9f, 0.86f, 0.8f}); }, SampledAs{40 * 25}, texels,
            V3{-1.0f, -1.3f, 0.0f});
        ObjbMesh head =
            FillWithShells([](MeshBuilder& b, float s) { CurlyHead(b, s); }, SampledAs{20 * 25}, texels, V3{1.7f, 2.1f, 0.0f});
        return WriteObjb(fresh + "agalma3cut.objb", statue) && WriteObjb(fresh + "cupidhead.objb", head);
    }
    if (name == "ParticleShadowForest scene") {
        // The particle figure stands between the two trees; the two figure meshes are drawn 1.34 times
        // their size, dark in the mist.
        // The figure keeps about its size (1.8 high) on any grid: its tessellation (8704 triangles at
        // detail 1, growing with its square) gives a little under a quarter of the grid's draws as the
        // one draw every triangle takes, so that four shells' triangles fit the grid, and splits the rest.
        const int64_t figureTexels = GridTexels(kForestFigureGrid, options.sceneFill);
        const float detail = static_cast<float>(std::clamp(0.99 * std::sqrt(figureTexels / 4.0 / 8704.0), 0.25, 8.0));
        ObjbMesh figure = FillWithShells(
            [detail](MeshBuilder& b, float s) { DrapedFigure(b, s, 1.8f, false, V3{0.3f, 0.28f, 0.27f}, detail); },
            SampledAs{kForestFigureMultiplier}, figureTexels, V3{0.0f, 0.0f, 1.0f});
        // The scene draws the figure mesh twice from 23 s, placed at (-0.05, -0.02, 30) and, mirrored
        // in x, at (0.07, -0.02, 37), both 1.34 times its size, while its camera stands at z 11 to 20
        // looking towards -z: the file holds the figure where that first placement sets it down at
        // (-3, 0, -4), beyond the left tree, so the mirrored one stands at (3, 0, 3), before the right
        // tree, and both are in view from the camera's first frame on them to its last.
        MeshBuilder standing;
        standing.BeginGroup();
        DrapedFigure(standing, 1.0f, 1.7f, false, V3{0.2f, 0.2f, 0.22f});
        ObjbMesh standingMesh = standing.Finish();
        constexpr float kFigureShown = 1.34f;
        Translate(standingMesh, V3{(-3.0f + 0.05f) / kFigureShown, 0.02f / kFigureShown, (-4.0f - 30.0f) / kFigureShown});
        // The scene steps through 29 groups.
        const int walkFrames = 29;
        return WriteObjb(fresh + "standing.objb", figure) && WriteObjb(fresh + "standing3.objb", standingMesh) &&
               WriteObjb(fresh + "buffalo.objb", BuildBuffaloWalk(walkFrames, std::max(options.meshDetail, 0.3f)));
    }
    if (name == "ParticleShadowRainbow scene") {
        const float detail = std::max(options.meshDetail, 0.2f);
        return WriteObjb(fresh + "people.objb",
                         BuildCrowd(kCrowdMultiplier, GridTexels(kRainbowGrid, options.sceneFill), fill, detail)) &&
               WriteObjb(fresh + "cheetah2.objb", BuildCheetahRun(kRunFrames, detail)) &&
               WriteJpeg(fresh + "bg03.jpg", ForUnswappedRead(DrawMarble(options.marbleSize))) &&
               WriteJpeg(fresh + "city3.jpg", ForUnswappedRead(DrawCity(options.sceneImageSize))) &&
               WriteJpeg(fresh + "moon.jpg", ForUnswappedRead(DrawMoon(options.sceneImageSize)));
    }
    if (name == "ParticleShadowBoat scene") {
        // Each sampled mesh keeps its shape and its groups and is scaled as a whole, then made up by
        // splits, until its sampler fills its grid exactly; the scene places and moves them. The
        // statues are drawn, not sampled.
        const float detail = std::max(options.meshDetail, 0.2f);
        auto filled = [&](ObjbMesh mesh, int multiplier, int64_t grid) {
            mesh.FillGrid(SampledAs{multiplier}, GridTexels(grid, options.sceneFill));
            return mesh;
        };
        MeshBuilder statue;
        statue.BeginGroup();
        DrapedFigure(statue, 1.0f, 1.1f, false, V3{0.1f, 0.1f, 0.1f}, 0.35f);
        return WriteObjb(fresh + "sceneboat.objb", filled(BuildBoatScene(detail), kBoatMultiplier, kBoatGrid)) &&
               WriteObjb(fresh + "gto.objb", filled(BuildCar(detail), kCarMultiplier, kBoatGrid)) &&
               WriteObjb(fresh + "headsgarbled.objb", filled(BuildHeads(detail), kHeadsMultiplier, kBoatGrid)) &&
               WriteObjb(fresh + "eyes.objb", filled(BuildEyes(detail), kEyesMultiplier, kEyesGrid)) &&
               WriteObjb(fresh + "agalma3simple.objb", statue.Finish()) &&
               WriteJpeg(fresh + "boattex.jpg", ForUnswappedRead(DrawBoatPaint(options.sceneImageSize))) &&
               WriteJpeg(fresh + "wood1.jpg", ForUnswappedRead(DrawWood(options.sceneImageSize, false)));
    }
    if (name == "KinectEffect scene") {
        const int64_t texels = GridTexels(kKinectGrid, options.sceneFill);
        const float detail = std::max(options.meshDetail, 0.1f);
        ObjbMesh plane = BuildLetterPlaneCloud(40 * 17, texels, detail, V3{0.0f, 0.0f, 0.0f});
        ObjbMesh heart = BuildHeartCloud(35 * 17, texels, V3{0.0f, 0.05f, 0.2f});
        return WriteObjb(fresh + "oxuplane.objb", plane) && WriteObjb(fresh + "foryourlove.objb", heart) &&
               MakeRecording(options);
    }
    if (name == "Start scene") {
        // The opening's camera looks along -z at height 2 from z = 5.7: the letters above its line of
        // sight, the heart below, both facing it.
        const int64_t texels = GridTexels(kStartGrid, options.sceneFill);
        ObjbMesh plane = BuildLetterPlaneCloud(40 * 17, texels, std::max(options.meshDetail, 0.1f), V3{0.0f, 2.45f, 0.0f});
        ObjbMesh heart = BuildHeartCloud(40 * 17, texels, V3{0.0f, 1.0f, 0.3f});
        const std::string temp = root + "/c/temp/";
        return WriteObjb(temp + "oxuplane.objb", plane) && WriteObjb(temp + "foryourlove.objb", heart);
    }
    if (name == "town clouds") return MakeTownClouds(options);
    if (name == "lidar scenes") {
        const float detail = std::max(options.meshDetail, 0.2f);
        // The statue stands on y 0, 2.4 tall, full round: the lidar-tree scene's statues and the
        // town scene's particle statue (whose sampler keeps only what lies above y 0).
        MeshBuilder statue;
        statue.BeginGroup();
        DrapedFigure(statue, 1.0f, 2.4f, false, V3{0.88f, 0.85f, 0.8f}, 2.0f * detail);
        return WriteObjb(fresh + "lidar4.objb", BuildScannedSite(detail)) && WriteObjb(fresh + "bird.objb", BuildBird()) &&
               WriteObjb(fresh + "agalma2.objb", statue.Finish()) &&
               WriteImage(fresh + "floralPost.png", ForUnswappedRead(DrawFloralTile(std::max(64, options.sceneImageSize / 2))));
    }
    std::fprintf(stderr, "oxu_content: no scene asset group \"%s\"\n", name.c_str());
    return false;
}

}  // namespace content
