#include "content/RainbowSceneAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <opencv2/imgproc.hpp>

#include "content/Noise.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

int Steps(float base, float detail, int least) { return std::max(least, static_cast<int>(std::lround(base * detail))); }

float SmoothStep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float Fraction(float x) { return x - std::floor(x); }

// A uniform value in [0, 1] from the project's generator.
float Unit(oxu::RandomGenerator& random) { return static_cast<float>(random.Next()) / static_cast<float>(oxu::kRandomMax); }

// A colour of hue h (0 to 1 round the spectrum), saturation s and value v.
V3 Hue(float h, float s, float v) {
    const float k[3] = {5.0f, 3.0f, 1.0f};
    float c[3];
    for (int i = 0; i < 3; ++i) {
        const float x = std::fmod(k[i] + h * 6.0f, 6.0f);
        c[i] = v - v * s * std::clamp(std::min(x, 4.0f - x), 0.0f, 1.0f);
    }
    return V3{c[0], c[1], c[2]};
}

// A tube through a polyline of joints, its radius and colour functions of t along the whole line.
void AddLimb(MeshBuilder& builder, const std::vector<V3>& joints, int steps, int sides, float r0, float r1, V3 colour) {
    const int segments = static_cast<int>(joints.size()) - 1;
    builder.AddTube(steps, sides, false,
                    [&](float t) {
                        const float at = std::clamp(t, 0.0f, 1.0f) * segments;
                        const int i = std::min(static_cast<int>(at), segments - 1);
                        return Lerp(joints[i], joints[i + 1], at - static_cast<float>(i));
                    },
                    [&](float t) { return r0 + (r1 - r0) * t; }, [&](float) { return colour; });
}

// --- the crowd ----------------------------------------------------------------------------------

// The buffalo the scene stands at the centre is drawn 0.02 of its mesh, turned to face -z: it covers
// x within 1.9 of the axis and z from -5.3 to 4.3. The camera starts at (0, 1.3, -1) and backs out
// along +x.
constexpr float kBuffaloHalfWidth = 2.4f;
constexpr float kBuffaloFront = -6.0f, kBuffaloBack = 5.0f;
constexpr float kLaneZ = -1.0f, kLaneHalfWidth = 0.9f;

}  // namespace

bool CrowdKeepsClear(float x, float z) {
    const bool buffalo = std::fabs(x) < kBuffaloHalfWidth && z > kBuffaloFront && z < kBuffaloBack;
    const bool lane = std::fabs(z - kLaneZ) < kLaneHalfWidth && x > -kBuffaloHalfWidth;
    return buffalo || lane || HerdKeepsClear(x, z);
}

// --- the herd's run -------------------------------------------------------------------------------

namespace {

// Where a runner's body lies along z about its middle (it faces -z): the nose ahead, the tail's tip
// behind, at the scene's drawing scale; and how far across it reaches from its middle.
constexpr float kRunnerNose = -0.9f, kRunnerTail = 1.2f, kRunnerHalfWidth = 0.15f;
// The points of each runner the camera has to see, along z about its middle, at the body's height.
constexpr float kRunnerSeen[] = {-0.2f};
constexpr float kRunnerSeenHeight = 0.6f;
// Runners this much past the picture's edges still count as in it.
constexpr float kFrameMargin = 1.1f;

// A map of the ground over the crowd's disc, one flag a kCell square.
class GroundMap {
public:
    static constexpr float kCell = 0.1f;
    static constexpr float kExtent = kCrowdRadius + 0.5f;
    static constexpr int kSide = static_cast<int>(2.0f * kExtent / kCell) + 1;

    GroundMap() : flags_(static_cast<size_t>(kSide) * kSide, 0) {}

    bool At(float x, float z) const {
        const int i = Index(x), k = Index(z);
        return i >= 0 && k >= 0 && i < kSide && k < kSide && flags_[static_cast<size_t>(k) * kSide + i] != 0;
    }

    // Flags every square some point of which may lie within `reach` of the ground segment a to b.
    void MarkNear(V3 a, V3 b, float reach) {
        const float r = reach + 0.71f * kCell;
        const int i0 = std::max(0, Index(std::min(a.x, b.x) - r)), i1 = std::min(kSide - 1, Index(std::max(a.x, b.x) + r));
        const int k0 = std::max(0, Index(std::min(a.z, b.z) - r)), k1 = std::min(kSide - 1, Index(std::max(a.z, b.z) + r));
        const float dx = b.x - a.x, dz = b.z - a.z, length2 = dx * dx + dz * dz;
        for (int k = k0; k <= k1; ++k)
            for (int i = i0; i <= i1; ++i) {
                const float x = Centre(i), z = Centre(k);
                const float along = length2 > 0.0f ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / length2, 0.0f, 1.0f) : 0.0f;
                const float ex = a.x + dx * along - x, ez = a.z + dz * along - z;
                if (ex * ex + ez * ez < r * r) flags_[static_cast<size_t>(k) * kSide + i] = 1;
            }
    }

private:
    static int Index(float v) { return static_cast<int>(std::floor((v + kExtent) / kCell)); }
    static float Centre(int i) { return (static_cast<float>(i) + 0.5f) * kCell - kExtent; }
    std::vector<uint8_t> flags_;
};

GroundMap BuildHerdGround() {
    GroundMap ground;
    const float halfHeight = std::tan(22.5f * kPi / 180.0f) * kFrameMargin;
    const float halfWidth = halfHeight * 16.0f / 9.0f;
    const int samples = static_cast<int>((kHerdEnd - kHerdStart) / 0.05f);
    for (int n = 0; n < samples; ++n) {
        const float t = kHerdStart + (static_cast<float>(n) + 0.5f) * 0.05f;
        const HerdFrame frame = HerdAt(t);
        const V3 forward = Normalised(frame.target - frame.eye);
        const V3 right = Normalised(Cross(forward, V3{0, 1, 0}));
        const V3 up = Cross(right, forward);
        for (const V3& middle : frame.runner) {
            ground.MarkNear(middle + V3{0, 0, kRunnerNose}, middle + V3{0, 0, kRunnerTail}, kRunnerHalfWidth + kPersonReach);
            for (float ahead : kRunnerSeen) {
                const V3 seen{middle.x, kRunnerSeenHeight, middle.z + ahead};
                const V3 d = seen - frame.eye;
                const float depth = Dot(d, forward);
                if (depth <= 0.1f || std::fabs(Dot(d, right)) > halfWidth * depth || std::fabs(Dot(d, up)) > halfHeight * depth)
                    continue;
                // Only the part of the line below the tallest head can be hidden.
                V3 from = frame.eye;
                if (frame.eye.y > kPersonTop) from = Lerp(frame.eye, seen, (frame.eye.y - kPersonTop) / (frame.eye.y - seen.y));
                ground.MarkNear(from, seen, kPersonReach);
            }
        }
    }
    return ground;
}

}  // namespace

HerdFrame HerdAt(float t) {
    HerdFrame frame;
    if (t >= 14.0f) {
        const float b = 0.1f * (-0.5f * t - 2.4f);
        frame.eye = V3{15.6f * std::sin(b), 4.0f, 15.6f * std::cos(b)};
        frame.target = V3{0.0f, 2.0f, 0.0f};
    } else {
        const float u = 0.2f * (t - 6.0f);
        frame.eye = V3{0.5f * u + 15.0f, u + 1.3f, 0.0f};
        frame.target = V3{0.0f, u + 1.3f, 0.0f};
    }
    oxu::RandomGenerator random;
    random.Seed(42342);
    for (int j = 0; j < kHerdSize; ++j) {
        float z = 4.0f * Unit(random) + 10.0f;
        if (t < 14.0f) z += std::sin(3.14f * t + 5.0f * static_cast<float>(j));
        z += (1.0f - EaseCurve(0.25f * (t - 6.0f), 3.0f)) * 3.5f;
        const float r2 = Unit(random);
        float x = t < 14.0f ? 10.0f * r2 - 3.0f : 5.0f * r2 - 2.6f;
        if (t > 14.0f) {
            x += 3.0f;
            z += 7.0f * Unit(random) + 40.0f - 9.6f - 9.6f * (t - 14.0f);
        }
        frame.runner[j] = V3{x, 0.4f, z};
    }
    return frame;
}

bool HerdKeepsClear(float x, float z) {
    static const GroundMap ground = BuildHerdGround();
    return ground.At(x, z);
}

std::vector<CrowdFigure> CrowdLayout() {
    oxu::RandomGenerator random;
    random.Seed(6011);
    std::vector<CrowdFigure> crowd;
    // Darts over the disc, each kept where it stands clear of the people before it.
    for (int attempt = 0; attempt < 400000 && static_cast<int>(crowd.size()) < kCrowdSize; ++attempt) {
        const float a = 2.0f * kPi * Unit(random);
        const float r = kCrowdRadius * std::sqrt(Unit(random));
        CrowdFigure f;
        f.x = r * std::sin(a);
        f.z = r * std::cos(a);
        if (CrowdKeepsClear(f.x, f.z)) continue;
        bool crowded = false;
        for (const CrowdFigure& other : crowd)
            crowded = crowded || (f.x - other.x) * (f.x - other.x) + (f.z - other.z) * (f.z - other.z) < kCrowdSpacing * kCrowdSpacing;
        if (crowded) continue;
        f.height = 1.55f + 0.4f * Unit(random);
        // Facing the middle, give or take 35 degrees.
        f.facing = std::atan2(-f.x, -f.z) + (Unit(random) - 0.5f) * 1.2f;
        const float arms = Unit(random);
        f.armsRaised = arms < 0.55f ? 0 : (arms < 0.8f ? 1 : 2);
        f.clothes = Hue(Unit(random), 0.55f + 0.3f * Unit(random), 0.5f + 0.35f * Unit(random));
        const V3 skins[4] = {{0.93f, 0.78f, 0.66f}, {0.8f, 0.6f, 0.45f}, {0.58f, 0.4f, 0.28f}, {0.36f, 0.24f, 0.17f}};
        f.skin = skins[random.Next() % 4];
        crowd.push_back(f);
    }
    return crowd;
}

void AddPerson(MeshBuilder& builder, const CrowdFigure& f, float detail) {
    const float h = f.height;
    const V3 forward{std::sin(f.facing), 0.0f, std::cos(f.facing)};
    const V3 side{std::cos(f.facing), 0.0f, -std::sin(f.facing)};  // the person's left
    // Body coordinates: across to the left, up, forward, in metres.
    auto at = [&](float across, float up, float ahead) { return V3{f.x, 0.0f, f.z} + side * across + V3{0, up, 0} + forward * ahead; };
    const V3 trousers = f.clothes * 0.35f + V3{0.05f, 0.05f, 0.07f};
    const V3 hair{0.12f, 0.09f, 0.07f};
    const int steps = Steps(6, detail, 2), sides = Steps(6, detail, 3);

    for (float s : {-1.0f, 1.0f}) {
        AddLimb(builder, {at(0.055f * h * s, 0.52f * h, 0.0f), at(0.06f * h * s, 0.28f * h, 0.012f * h), at(0.065f * h * s, 0.045f * h, 0.0f)},
                steps, sides, 0.07f * h, 0.04f * h, trousers);
        // The foot, its sole just clear of the ground (the sampler keeps nothing below it).
        AddLimb(builder, {at(0.065f * h * s, 0.035f * h, -0.01f * h), at(0.065f * h * s, 0.03f * h, 0.1f * h)}, std::max(1, steps / 2),
                sides, 0.03f * h, 0.025f * h, trousers * 0.5f);
    }

    // The torso: an elliptic section from the hips to the shoulders, closed over the top by the neck.
    builder.AddGrid(Steps(10, detail, 4), Steps(6, detail, 2), true, false, [&](float u, float v) {
        const float a = 2.0f * kPi * u;
        const float up = (0.5f + 0.34f * v) * h;
        const float width = (0.12f + 0.05f * SmoothStep(0.4f, 0.95f, v) - 0.015f * std::sin(kPi * v)) * h;
        const float depth = (0.08f + 0.015f * std::sin(kPi * v)) * h * (1.0f - 0.35f * SmoothStep(0.92f, 1.0f, v));
        return SurfacePoint{at(width * std::cos(a), up, depth * std::sin(a)), f.clothes};
    });
    AddLimb(builder, {at(0.0f, 0.83f * h, 0.0f), at(0.0f, 0.885f * h, 0.005f * h)}, 1, sides, 0.035f * h, 0.032f * h, f.skin);

    // The arms: hanging, or raised over the head.
    for (float s : {-1.0f, 1.0f}) {
        const bool raised = f.armsRaised == 2 || (f.armsRaised == 1 && s < 0.0f);
        const V3 shoulder = at(0.185f * h * s, 0.81f * h, 0.0f);
        const V3 elbow = raised ? at(0.25f * h * s, 0.97f * h, 0.04f * h) : at(0.2f * h * s, 0.64f * h, -0.02f * h);
        const V3 wrist = raised ? at(0.22f * h * s, 1.13f * h, 0.06f * h) : at(0.21f * h * s, 0.47f * h, 0.03f * h);
        AddLimb(builder, {shoulder, elbow, wrist}, steps, sides, 0.042f * h, 0.03f * h, f.clothes * 0.9f);
        AddLimb(builder, {wrist, raised ? at(0.21f * h * s, 1.19f * h, 0.06f * h) : at(0.21f * h * s, 0.42f * h, 0.035f * h)},
                1, sides, 0.028f * h, 0.022f * h, f.skin);
    }

    // The head, hair over its crown and back.
    const float headY = 0.935f * h, radius = 0.062f * h;
    builder.AddGrid(Steps(10, detail, 4), Steps(6, detail, 3), true, false, [&](float u, float v) {
        const float a = 2.0f * kPi * u, b = kPi * v;
        const V3 d{std::sin(b) * std::cos(a), -std::cos(b), std::sin(b) * std::sin(a)};
        const bool hairy = d.y > 0.2f || (d.z < -0.2f && d.y > -0.5f);
        return SurfacePoint{at(d.x * radius * 0.9f, headY + d.y * radius * 1.2f, d.z * radius), hairy ? hair : f.skin};
    });
}

ObjbMesh BuildCrowd(int multiplier, int64_t texels, double fill, float detail) {
    ObjbMesh mesh;
    mesh.groups.emplace_back();
    ObjbGroup& group = mesh.groups[0];
    std::vector<size_t> firstTriangle{0};
    for (const CrowdFigure& figure : CrowdLayout()) {
        MeshBuilder one;
        one.BeginGroup();
        AddPerson(one, figure, detail);
        const ObjbGroup person = one.Finish().groups[0];
        const int32_t base = group.VertexCount();
        group.positions.insert(group.positions.end(), person.positions.begin(), person.positions.end());
        group.normals.insert(group.normals.end(), person.normals.begin(), person.normals.end());
        group.colours.insert(group.colours.end(), person.colours.begin(), person.colours.end());
        for (int32_t i : person.indices) group.indices.push_back(base + i);
        firstTriangle.push_back(group.indices.size() / 3);
    }

    // Each person's triangles shuffled with the project's generator, then dealt out a person at a
    // time: triangle j of every person, then triangle j + 1 of every person, and so on. Any run of the
    // list (and the sampler keeps the last run that fits its grid) so holds points from everyone,
    // spread over their whole bodies. Triangles the sampler draws nothing on (at the poles of a head)
    // are left out.
    const std::vector<int64_t> sampled = mesh.Quantized().TriangleSampleDraws(multiplier);
    oxu::RandomGenerator random;
    random.Seed(911);
    std::vector<std::vector<size_t>> people(firstTriangle.size() - 1);
    size_t longest = 0;
    for (size_t p = 0; p + 1 < firstTriangle.size(); ++p) {
        std::vector<size_t>& own = people[p];
        for (size_t t = firstTriangle[p]; t < firstTriangle[p + 1]; ++t)
            if (sampled[t] > 0) own.push_back(t);
        for (size_t i = own.size(); i > 1; --i) std::swap(own[i - 1], own[static_cast<size_t>(random.Next()) % i]);
        // Everyone's smallest triangle opens the list, so that even a grid of a few points a person
        // takes one round of the crowd whole.
        const auto smallest = std::min_element(own.begin(), own.end(), [&](size_t a, size_t b) { return sampled[a] < sampled[b]; });
        if (smallest != own.end()) std::iter_swap(own.begin(), smallest);
        longest = std::max(longest, own.size());
    }
    std::vector<size_t> order;
    for (size_t j = 0; j < longest; ++j)
        for (const std::vector<size_t>& own : people)
            if (j < own.size()) order.push_back(own[j]);
    const std::vector<int32_t> built = group.indices;
    group.indices.resize(3 * order.size());
    for (size_t k = 0; k < order.size(); ++k)
        for (int c = 0; c < 3; ++c) group.indices[3 * k + c] = built[3 * order[k] + c];

    // The list taken round again and cut. The cut keeps every vertex, so the quantizing box, and with
    // it each triangle's draws, stay as they are.
    if (order.empty()) return mesh;
    const std::vector<int64_t> draws = mesh.Quantized().TriangleSampleDraws(multiplier);
    const int64_t target = static_cast<int64_t>(std::ceil(static_cast<double>(texels) * fill));
    int64_t pass = 0;
    for (int64_t n : draws) pass += n;
    if (pass <= 0) return mesh;
    const std::vector<int32_t> once = group.indices;
    std::vector<int32_t> kept;
    int64_t reached = 0;
    for (size_t t = 0; reached < target; t = (t + 1) % draws.size()) {
        kept.insert(kept.end(), once.begin() + 3 * t, once.begin() + 3 * t + 3);
        reached += draws[t];
    }
    group.indices = std::move(kept);
    return mesh;
}

// --- the runners --------------------------------------------------------------------------------

namespace {

struct Gait {
    float offset;  // touch-down within the stride
    bool fore;
    float across;  // the leg's side: + is the runner's left
};
constexpr Gait kLegs[4] = {{0.0f, false, 0.13f}, {0.1f, false, -0.13f}, {0.45f, true, -0.13f}, {0.55f, true, 0.13f}};
constexpr float kDuty = 0.25f;   // the share of the stride a paw bears weight
constexpr float kReach = 0.5f;   // how far ahead of its leg's top a paw comes down
constexpr float kSpineHeight = 1.05f;

// The spine's flexion at stride phase s: 1 gathered (in the flight after the fore paws push off),
// -1 stretched (in the flight after the hind paws).
float Flex(float s) { return std::cos(2.0f * kPi * (s - 0.92f)); }
float SpineLength(float s) { return 1.6f - 0.2f * Flex(s); }
// Where a leg's top lies along z from the middle of the spine.
float TopAhead(const Gait& leg, float s) { return leg.fore ? 0.5f * SpineLength(s) + 0.02f : -0.5f * SpineLength(s); }
float RootAhead(float s) { return kRunnerStride * s; }

// The knee of a two-segment leg from `top` to `end` (lengths a and b) in the leg's upright plane, bent
// towards +z (bendForward) or -z. A target out of reach is pulled in along its line.
V3 Knee(V3 top, V3& end, float a, float b, bool bendForward) {
    V3 d = end - top;
    float length = Length(d);
    if (length > (a + b) * 0.999f) {
        d = d * ((a + b) * 0.999f / length);
        end = top + d;
        length = (a + b) * 0.999f;
    }
    const V3 along = d * (1.0f / length);
    const float cosA = std::clamp((a * a + length * length - b * b) / (2.0f * a * length), -1.0f, 1.0f);
    V3 bend{0.0f, -along.z, along.y};
    if ((bend.z > 0.0f) != bendForward) bend = bend * -1.0f;
    return top + (along * cosA + bend * std::sqrt(1.0f - cosA * cosA)) * a;
}

}  // namespace

RunnerPose CheetahPose(int frame, int frames) {
    const float s = static_cast<float>(kRunnerStrides) * static_cast<float>(frame) / static_cast<float>(std::max(frames, 1));
    const float phase = Fraction(s);
    const float flex = Flex(phase);
    const float bob = 0.05f * std::cos(4.0f * kPi * (phase - 0.41f));
    const V3 middle{0.0f, kSpineHeight + bob, RootAhead(s)};
    RunnerPose pose{};
    pose.hip = middle + V3{0.0f, -0.02f, -0.5f * SpineLength(phase)};
    pose.shoulder = middle + V3{0.0f, 0.03f, 0.5f * SpineLength(phase)};
    pose.spineTop = Lerp(pose.hip, pose.shoulder, 0.45f) + V3{0.0f, 0.05f + 0.13f * std::max(flex, 0.0f), 0.0f};
    // The head stays level while the body rises and falls under it.
    pose.neck = pose.shoulder + V3{0.0f, 0.04f, 0.12f};
    pose.head = V3{0.0f, kSpineHeight + 0.08f, pose.shoulder.z + 0.5f};
    pose.nose = pose.head + V3{0.0f, -0.04f, 0.2f};
    const float swing = 0.12f * std::sin(2.0f * kPi * phase);
    for (int k = 0; k < 4; ++k) {
        const float t = static_cast<float>(k) / 3.0f;
        pose.tail[k] = pose.hip + V3{swing * t * t, 0.05f - 0.4f * t + 0.28f * t * t * t, -0.08f - 1.1f * t};
    }

    for (int i = 0; i < 4; ++i) {
        const Gait& leg = kLegs[i];
        const V3 top = middle + V3{leg.across, leg.fore ? -0.09f : -0.14f, TopAhead(leg, phase)};
        // The stride this paw last came down in, and where it came down: ahead of its top, on the
        // ground, where it stays while it bears weight.
        const float sinceDown = s - leg.offset;
        const float down = std::floor(sinceDown) + leg.offset;
        const float within = sinceDown - std::floor(sinceDown);
        const float plantedAt = RootAhead(down) + TopAhead(leg, Fraction(down)) + kReach;
        V3 paw{leg.across * 0.85f, 0.0f, plantedAt};
        pose.planted[i] = within < kDuty;
        if (!pose.planted[i]) {
            const float u = (within - kDuty) / (1.0f - kDuty);
            const float next = RootAhead(down + 1.0f) + TopAhead(leg, Fraction(down + 1.0f)) + kReach;
            paw.z = plantedAt + (next - plantedAt) * SmoothStep(0.0f, 1.0f, u);
            paw.y = (leg.fore ? 0.42f : 0.36f) * std::pow(std::sin(kPi * u), 0.8f);
        }
        // The fore leg's wrist just over the paw; the hind leg's hock high behind it.
        const V3 toAnkle = leg.fore ? V3{0.0f, 0.1f, -0.02f} : V3{0.0f, 0.32f, -0.14f};
        V3 ankle = paw + toAnkle;
        pose.knee[i] = leg.fore ? Knee(top, ankle, 0.58f, 0.56f, false) : Knee(top, ankle, 0.48f, 0.5f, true);
        pose.top[i] = top;
        pose.paw[i] = ankle - toAnkle;
    }

    auto ground = [](V3& p) { p.y += kRunnerGround; };
    for (V3* p : {&pose.hip, &pose.shoulder, &pose.spineTop, &pose.neck, &pose.head, &pose.nose}) ground(*p);
    for (int k = 0; k < 4; ++k) {
        ground(pose.tail[k]);
        ground(pose.top[k]);
        ground(pose.knee[k]);
        ground(pose.paw[k]);
    }
    return pose;
}

namespace {

const V3 kCoat{0.84f, 0.62f, 0.3f}, kBelly{0.94f, 0.88f, 0.74f}, kSpot{0.1f, 0.08f, 0.05f};

// Black spots over the coat, fixed to the body wherever it moves.
V3 Spotted(V3 colour, float x, float y, float z) { return GradientNoise(x, y, z, 2917u) > 0.32f ? kSpot : colour; }

void AddRunner(MeshBuilder& builder, const RunnerPose& pose, float detail) {
    // The body: an elliptic section along the spine's arch, deep at the chest, tucked at the loins,
    // rounded at the rump and the chest.
    const V3 control = pose.spineTop * 2.0f - Lerp(pose.hip, pose.shoulder, 0.5f);
    auto spine = [&](float v) {
        const float w = 1.0f - v;
        return pose.hip * (w * w) + control * (2.0f * v * w) + pose.shoulder * (v * v);
    };
    builder.AddGrid(Steps(22, detail, 6), Steps(26, detail, 5), true, false, [&](float u, float v) {
        const float a = 2.0f * kPi * u;
        const float along = -0.12f + 1.24f * v;
        const float round = std::pow(std::max(std::sin(kPi * v), 0.0f), 0.45f);
        const float halfHeight = (0.12f + 0.14f * SmoothStep(0.4f, 0.85f, along)) * round;
        const float halfWidth = (0.12f + 0.05f * SmoothStep(0.5f, 0.9f, along)) * round;
        const V3 top = spine(std::clamp(along, 0.0f, 1.0f)) + (pose.shoulder - pose.hip) * (std::min(along, 0.0f) + std::max(along - 1.0f, 0.0f));
        const V3 centre = top - V3{0.0f, halfHeight - 0.05f, 0.0f};
        const V3 p = centre + V3{halfWidth * std::cos(a), halfHeight * std::sin(a), 0.0f};
        const V3 colour = std::sin(a) < -0.55f ? kBelly : Spotted(kCoat, 3.0f * std::cos(a), 2.0f * std::sin(a), 14.0f * v);
        return SurfacePoint{p, colour};
    });

    // Neck and a small round head with its muzzle, held level.
    AddLimb(builder, {pose.shoulder + V3{0.0f, -0.05f, -0.05f}, pose.neck, pose.head + V3{0.0f, -0.02f, -0.08f}}, Steps(5, detail, 2),
            Steps(7, detail, 3), 0.12f, 0.09f, kCoat);
    builder.AddGrid(Steps(14, detail, 5), Steps(9, detail, 3), true, false, [&](float u, float v) {
        const float a = 2.0f * kPi * u, b = kPi * v;
        const V3 d{std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), -std::cos(b)};
        const float muzzle = d.z > 0.4f ? 0.8f : 1.0f;
        const V3 p = pose.head + V3{d.x * 0.12f * muzzle, d.y * 0.11f * muzzle, d.z * 0.19f};
        const V3 colour = d.z > 0.85f ? kSpot : (d.y < -0.5f ? kBelly : kCoat);
        return SurfacePoint{p, colour};
    });
    AddLimb(builder, {pose.head + V3{0.0f, -0.03f, 0.12f}, pose.nose}, 1, Steps(6, detail, 3), 0.07f, 0.045f, kCoat * 0.8f);

    // The tail, ringed dark towards its white tip.
    builder.AddTube(Steps(14, detail, 3), Steps(5, detail, 3), false,
                    [&](float t) {
                        const float at = std::clamp(t, 0.0f, 1.0f) * 3.0f;
                        const int i = std::min(static_cast<int>(at), 2);
                        return Lerp(pose.tail[i], pose.tail[i + 1], at - static_cast<float>(i));
                    },
                    [](float t) { return 0.06f - 0.03f * t; },
                    [](float t) { return t > 0.93f ? kBelly : (t > 0.6f && std::sin(t * 60.0f) > 0.2f ? kSpot : kCoat); });

    // The legs: thigh or upper arm, shin, and the paw.
    for (int i = 0; i < 4; ++i) {
        const bool fore = kLegs[i].fore;
        const V3 toAnkle = fore ? V3{0.0f, 0.1f, -0.02f} : V3{0.0f, 0.32f, -0.14f};
        const V3 ankle = pose.paw[i] + toAnkle;
        AddLimb(builder, {pose.top[i], pose.knee[i], ankle, pose.paw[i] + V3{0.0f, 0.04f, 0.0f}}, Steps(9, detail, 3), Steps(6, detail, 3),
                fore ? 0.09f : 0.12f, 0.035f, kCoat);
        AddLimb(builder, {pose.paw[i] + V3{0.0f, 0.04f, -0.03f}, pose.paw[i] + V3{0.0f, 0.03f, 0.09f}}, 1, Steps(6, detail, 3), 0.045f, 0.04f,
                kCoat * 0.85f);
    }
}

}  // namespace

ObjbMesh BuildCheetahRun(int frames, float detail) {
    MeshBuilder builder;
    for (int g = 0; g < frames; ++g) {
        builder.BeginGroup();
        AddRunner(builder, CheetahPose(g, frames), detail);
    }
    return builder.Finish();
}

cv::Mat DrawCity(int size) {
    cv::Mat image(size, size, CV_8UC3, cv::Scalar(0, 0, 0));
    oxu::SeedRandom(913);
    int x = 0;
    while (x < size) {
        const int width = std::max(2, size / 40 + static_cast<int>(oxu::NextRandom() % (size / 16 + 1)));
        const int height = size / 8 + static_cast<int>(oxu::NextRandom() % (size / 3 + 1));
        cv::rectangle(image, cv::Point(x, size - height), cv::Point(x + width - 1, size - 1), cv::Scalar(255, 255, 255), cv::FILLED);
        for (int wy = size - height + 3; wy + 2 < size; wy += 6)
            for (int wx = x + 2; wx + 2 < x + width; wx += 5)
                if (oxu::NextRandom() % 3 == 0) cv::rectangle(image, cv::Point(wx, wy), cv::Point(wx + 1, wy + 1), cv::Scalar(90, 90, 110), cv::FILLED);
        x += width + static_cast<int>(oxu::NextRandom() % 3);
    }
    return image;
}

}  // namespace content
