/*
 * Computes eight coloured triangle meshes from closed formulas, hashes and noise with fixed seeds,
 * so a given detail leads to the same shape each time. Each builder fills its own MeshBuilder with
 * grids, tubes or single triangles, opening a group before the geometry that belongs to it, and
 * returns what Finish yields. Shapes are given as functions of parameters running from 0 to 1, and
 * detail changes only how finely these are sampled. ShowMeshes ties the builders to file names and
 * multipliers in a fixed order.
 */
#include "content/ProceduralMeshes.h"

#include <algorithm>
#include <cmath>

#include "content/MeshBuilder.h"
#include "content/Noise.h"

namespace content {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Scales a step count by detail but never below minimum, so that tiny details still give a solid
// shape: Steps(900, 0.01, 48) rounds to 9 and returns 48.
int Steps(float base, float detail, int minimum) {
    return std::max(minimum, static_cast<int>(std::lround(base * detail)));
}

// A cosine palette: a + b cos(2 pi (c t + d)), per channel.
V3 Palette(float t, V3 a, V3 b, V3 c, V3 d) {
    // The clamp matters where a + b passes 1 or a - b falls below 0, since the cosine alone would
    // then leave the colour range.
    auto ch = [&](float ai, float bi, float ci, float di) {
        return std::clamp(ai + bi * std::cos(kTwoPi * (ci * t + di)), 0.0f, 1.0f);
    };
    return {ch(a.x, b.x, c.x, d.x), ch(a.y, b.y, c.y, d.y), ch(a.z, b.z, c.z, d.z)};
}

// Maps u to the angle around the y axis and v to the way from the top pole (v = 0) to the bottom
// one (v = 1). A u above 1 simply goes round again, which BuildOnionShells uses to turn its
// shells.
V3 UnitSphere(float u, float v) {
    float phi = u * kTwoPi, theta = v * 3.14159265f;
    // Exact poles: the pole row's vertices coincide, so its triangles have no area at all.
    float ring = v <= 0.0f || v >= 1.0f ? 0.0f : std::sin(theta);
    float height = v <= 0.0f ? 1.0f : (v >= 1.0f ? -1.0f : std::cos(theta));
    return {ring * std::cos(phi), height, ring * std::sin(phi)};
}

// An ellipsoid spanned by three half-axis vectors around a centre, optionally displaced along the
// unit-sphere direction by `bump` (a fraction of the local radius).
void AddEllipsoid(MeshBuilder& b, V3 centre, V3 ax, V3 ay, V3 az, int uSteps, int vSteps,
                  const std::function<V3(V3 dir)>& colour, const std::function<float(V3 dir)>& bump) {
    b.AddGrid(uSteps, vSteps, true, false, [&](float u, float v) {
        // d is in the ellipsoid's own frame, not the world's: d.y runs along ay wherever that
        // points. The colour function gets this direction too, without the bump.
        V3 d = UnitSphere(u, v);
        float s = 1.0f + (bump ? bump(d) : 0.0f);
        V3 p = centre + (ax * d.x + ay * d.y + az * d.z) * s;
        return SurfacePoint{p, colour(d)};
    });
}

// Takes the height evenly from -1 to 1 and the angle evenly round the circle, which spreads
// directions evenly over the sphere; picking two even angles would crowd the poles. It draws on
// both seed and seed + 1.
V3 RandomDirection(uint32_t index, uint32_t seed) {
    float z = HashSigned(index, seed);
    float a = HashUnit(index, seed + 1) * kTwoPi;
    float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

// Any two unit vectors perpendicular to d and to each other.
void Basis(V3 d, V3& e1, V3& e2) {
    // The helper must not be nearly parallel to d, or the cross product shrinks towards zero and
    // cannot be normalised. A d close to the y axis therefore switches to x.
    V3 helper = std::fabs(d.y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    e1 = Normalised(Cross(d, helper));
    // Already of unit length, because d and e1 are perpendicular unit vectors; this needs d to
    // come in normalised.
    e2 = Cross(d, e1);
}

}  // namespace

ObjbMesh BuildTorusKnot(float detail) {
    MeshBuilder b;
    b.BeginGroup();
    b.AddTube(
        Steps(900, detail, 48), Steps(28, detail, 6), true,
        [](float t) {
            float phi = t * kTwoPi;
            // r swings between 1 and 3, halved below to 0.5 and 1.5. The whole factors 2 and 3
            // bring the curve back to its start at t = 1, as do the 12 waves of the tube's radius.
            float r = std::cos(3.0f * phi) + 2.0f;
            return V3{r * std::cos(2.0f * phi), -std::sin(3.0f * phi), r * std::sin(2.0f * phi)} * 0.5f;
        },
        [](float t) { return 0.15f + 0.03f * std::sin(t * kTwoPi * 12.0f); },
        [](float t) {
            return Palette(t * 2.0f, {0.55f, 0.45f, 0.6f}, {0.45f, 0.4f, 0.4f}, {1, 1, 1}, {0.0f, 0.15f, 0.3f});
        });
    return b.Finish();
}

ObjbMesh BuildSpiralShell(float detail) {
    MeshBuilder b;
    b.BeginGroup();
    const float turns = 3.4f, growth = 0.16f;
    const float thetaMax = turns * kTwoPi;
    const float rMax = std::exp(growth * thetaMax);
    // Dividing by rMax makes the spiral end at radius 1.35 whatever turns and growth are. With
    // these values rMax is about 30.5, so it starts near 0.044 and grows about 2.7 times per turn.
    auto radiusAt = [=](float t) { return 1.35f * std::exp(growth * t * thetaMax) / rMax; };
    b.AddTube(
        Steps(1100, detail, 48), Steps(40, detail, 6), false,
        [=](float t) {
            float theta = t * thetaMax;
            float r = radiusAt(t);
            return V3{r * std::cos(theta), 1.1f - 1.9f * r / 1.35f, r * std::sin(theta)};
        },
        [=](float t) { return 0.02f + 0.68f * radiusAt(t); },
        [=](float t) {
            // Seven stripes per turn; squaring the value below narrows the rose bands and leaves
            // more cream.
            float stripe = 0.5f + 0.5f * std::sin(t * thetaMax * 7.0f);
            V3 cream{0.98f, 0.9f, 0.78f}, rose{0.85f, 0.36f, 0.42f};
            return Lerp(cream, rose, stripe * stripe);
        });
    return b.Finish();
}

ObjbMesh BuildCrystalCluster(float detail) {
    MeshBuilder b;
    b.BeginGroup();
    const int coreSteps = Steps(64, detail, 8);
    AddEllipsoid(
        b, {0, 0, 0}, {0.42f, 0, 0}, {0, 0.42f, 0}, {0, 0, 0.42f}, coreSteps, coreSteps / 2,
        [](V3 d) { return V3{0.35f + 0.2f * d.y, 0.3f, 0.65f}; },
        [](V3 d) { return 0.15f * FractalNoise(d.x * 3, d.y * 3, d.z * 3, 2, 71); });
    const int crystals = 150;
    const int rings = Steps(6, detail, 1);
    for (int k = 0; k < crystals; ++k) {
        b.BeginGroup();
        V3 dir = RandomDirection(static_cast<uint32_t>(k), 9001);
        // Squeezes and lifts the directions so that more crystals point up: a y of -1 becomes
        // -0.55. The vector cannot become zero, because y reaches 0 only from -0.3125, where x and
        // z are still long.
        dir.y = dir.y * 0.8f + 0.25f;
        dir = Normalised(dir);
        // The product of two hashes is mostly small, which gives many short crystals and a few
        // long ones.
        float length = 0.6f + 1.1f * HashUnit(k, 9002) * HashUnit(k, 9003);
        float radius = 0.05f + 0.09f * HashUnit(k, 9004);
        float tip = radius * (1.6f + 1.4f * HashUnit(k, 9005));
        float twist = HashUnit(k, 9006) * kTwoPi;
        V3 e1, e2;
        Basis(dir, e1, e2);
        // Crystals start inside the core, whose radius is about 0.42, so their open lower ends are
        // hidden and get no cap.
        V3 base = dir * 0.25f;
        auto corner = [&](int i, float along) {
            float a = twist + i * (kTwoPi / 6.0f);
            return base + dir * along + (e1 * std::cos(a) + e2 * std::sin(a)) * radius;
        };
        auto colour = [&](float along) {
            float t = along / (length + tip);
            return Palette(t * 0.8f + 0.1f * HashUnit(k, 9007), {0.55f, 0.6f, 0.8f}, {0.35f, 0.35f, 0.2f}, {1, 1, 1},
                           {0.6f, 0.7f, 0.85f});
        };
        for (int i = 0; i < 6; ++i) {
            for (int r = 0; r < rings; ++r) {
                float a0 = length * r / rings, a1 = length * (r + 1) / rings;
                // Corner i + 1 is 6 for the last side, a full turn on from corner 0, so the prism
                // closes without wrapping the index. Each quad adds its own four vertices instead
                // of reusing its neighbour's, which keeps the sides separate facets.
                V3 p00 = corner(i, a0), p10 = corner(i + 1, a0), p01 = corner(i, a1), p11 = corner(i + 1, a1);
                int v00 = b.AddVertex(p00, colour(a0)), v10 = b.AddVertex(p10, colour(a0));
                int v01 = b.AddVertex(p01, colour(a1)), v11 = b.AddVertex(p11, colour(a1));
                b.AddTriangle(v00, v10, v11);
                b.AddTriangle(v00, v11, v01);
            }
            V3 apex = base + dir * (length + tip);
            int t0 = b.AddVertex(corner(i, length), colour(length));
            int t1 = b.AddVertex(corner(i + 1, length), colour(length));
            int ta = b.AddVertex(apex, colour(length + tip));
            b.AddTriangle(t0, t1, ta);
        }
    }
    return b.Finish();
}

ObjbMesh BuildOnionShells(float detail) {
    MeshBuilder b;
    const int shells = 6;
    for (int k = 0; k < shells; ++k) {
        b.BeginGroup();
        float r = 0.42f + 0.27f * k;
        // The outer shells are cut open by a widening wedge, so the inner layers show.
        float cut = k == 0 ? 0.0f : 0.12f + 0.03f * k;
        int uSteps = Steps(60 + 14 * k, detail, 8), vSteps = Steps(30 + 7 * k, detail, 4);
        b.AddGrid(uSteps, vSteps, cut == 0.0f, false, [&](float u, float v) {
            // u covers just the part of the turn that is left after the wedge, and 0.1 * k turns
            // each shell's wedge further round. Shell 5 has a cut of 0.27, so its gap runs from
            // 0.5 to 0.77 of a turn. Only the uncut shell 0 meets itself again, hence the
            // condition passed to AddGrid.
            float uu = cut + (1.0f - cut) * u;
            V3 d = UnitSphere(uu + 0.1f * k, v);
            float n = FractalNoise(d.x * 2.2f + k, d.y * 2.2f, d.z * 2.2f, 3, 300 + k);
            V3 p = d * (r * (1.0f + 0.09f * n));
            V3 c = Palette(k / 6.0f + 0.15f * n, {0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, {1.0f, 1.0f, 1.0f},
                           {0.0f, 0.33f, 0.67f});
            return SurfacePoint{p, c};
        });
    }
    return b.Finish();
}

ObjbMesh BuildBlobSphere(float detail) {
    MeshBuilder b;
    b.BeginGroup();
    b.AddGrid(Steps(260, detail, 12), Steps(130, detail, 6), true, false, [](float u, float v) {
        V3 d = UnitSphere(u, v);
        float n = FractalNoise(d.x * 1.7f, d.y * 1.7f, d.z * 1.7f, 4, 55);
        // Highest where the noise crosses zero, which draws thin crests; squaring it below
        // sharpens them.
        float ridge = 1.0f - std::fabs(GradientNoise(d.x * 4.0f, d.y * 4.0f, d.z * 4.0f, 56));
        float h = 0.16f * n + 0.05f * ridge * ridge;
        // The colour follows the height and reaches its ends at h of about -0.21 and 0.21, since
        // 0.5 / 2.4 is 0.208.
        V3 c = Lerp(V3{0.45f, 0.02f, 0.08f}, V3{1.0f, 0.72f, 0.2f}, std::clamp(0.5f + 2.4f * h, 0.0f, 1.0f));
        return SurfacePoint{d * (1.15f * (1.0f + h)), c};
    });
    return b.Finish();
}

ObjbMesh BuildRingStack(float detail) {
    MeshBuilder b;
    const int layers = 9;
    for (int k = 0; k < layers; ++k) {
        b.BeginGroup();
        float y = -1.6f + 0.4f * k;
        float inner = 0.3f + 0.12f * (k % 3);
        // The middle layer is widest at 2.35, and the top and bottom ones shrink to 1.99.
        float outer = 2.35f - 0.09f * std::abs(k - 4);
        b.AddGrid(Steps(170, detail, 12), Steps(36, detail, 3), true, false, [&](float u, float v) {
            float phi = u * kTwoPi;
            float r = inner + (outer - inner) * v;
            // The five-lobed wave is scaled by v, so it vanishes at the inner edge and is
            // strongest at the rim. Its whole factor on phi lets the surface meet itself after a
            // full turn.
            float ripple = 0.07f * std::sin(7.0f * r - 0.8f * k) + 0.05f * std::sin(5.0f * phi + k * 1.3f) * v;
            V3 p{r * std::cos(phi), y + ripple, r * std::sin(phi)};
            float t = v * 0.7f + k * 0.05f + 0.08f * std::sin(3.0f * phi);
            return SurfacePoint{p, Palette(t, {0.5f, 0.55f, 0.5f}, {0.45f, 0.4f, 0.35f}, {1.0f, 0.8f, 0.6f},
                                           {0.45f, 0.25f, 0.1f})};
        });
    }
    return b.Finish();
}

ObjbMesh BuildLissajousBundle(float detail) {
    MeshBuilder b;
    const int tubes = 16;
    for (int k = 0; k < tubes; ++k) {
        b.BeginGroup();
        // The frequencies stay whole numbers so that each curve closes at t = 1. Their pattern
        // repeats after 12 tubes, and from there only the hashed phases and sizes tell the curves
        // apart.
        float a = 3.0f + (k % 3), c = 2.0f + (k % 2), e = 5.0f - (k % 4 == 0 ? 1.0f : 0.0f);
        float phaseA = HashUnit(k, 4001) * kTwoPi, phaseB = HashUnit(k, 4002) * kTwoPi;
        float size = 1.45f + 0.25f * HashUnit(k, 4003);
        V3 colour = Palette(k / static_cast<float>(tubes), {0.6f, 0.5f, 0.55f}, {0.4f, 0.45f, 0.45f}, {1, 1, 1},
                            {0.8f, 0.9f, 0.3f});
        b.AddTube(
            Steps(420, detail, 40), Steps(10, detail, 4), true,
            [=](float t) {
                float s = t * kTwoPi;
                return V3{std::sin(a * s + phaseA), std::sin(c * s + phaseB), std::sin(e * s)} * size;
            },
            [](float t) { return 0.04f + 0.01f * std::sin(t * kTwoPi * 9.0f); },
            [=](float t) { return colour * (0.75f + 0.25f * std::sin(t * kTwoPi * 4.0f)); });
    }
    return b.Finish();
}

ObjbMesh BuildSeatedFigure(float detail) {
    MeshBuilder b;
    const int u = Steps(56, detail, 8), v = Steps(28, detail, 4);
    auto bronze = [](V3 p) {
        float n = FractalNoise(p.x * 3.0f, p.y * 3.0f, p.z * 3.0f, 3, 808);
        return Lerp(V3{0.42f, 0.3f, 0.12f}, V3{0.95f, 0.78f, 0.4f}, std::clamp(0.55f + 0.6f * n, 0.0f, 1.0f));
    };
    // Each body part is an ellipsoid; nested copies towards its centre fill the statue with layers of
    // particles instead of leaving it a hollow skin.
    const float layers[] = {1.0f, 0.8f, 0.6f, 0.4f};
    // Adds one body part as a group of four nested ellipsoids. The bronze is sampled on the
    // full-size surface for every layer, so the grain lines up along a ray from the centre, while
    // the last factor darkens the inside: layer 0.4 gets 0.73 of the brightness.
    auto part = [&](V3 centre, V3 ax, V3 ay, V3 az) {
        b.BeginGroup();
        for (float s : layers) {
            AddEllipsoid(
                b, centre, ax * s, ay * s, az * s, u, v,
                [&](V3 d) { return bronze(centre + (ax * d.x + ay * d.y + az * d.z)) * (0.55f + 0.45f * s); },
                [](V3 d) { return 0.03f * GradientNoise(d.x * 5, d.y * 5, d.z * 5, 809); });
        }
    };
    // Stretches a part between two joints, which must differ for the direction to exist. The
    // half-length is extended by radius at both ends, so limbs sharing a joint overlap there, as
    // the upper arm and forearm do at the elbow.
    auto limb = [&](V3 from, V3 to, float radius) {
        V3 axis = (to - from) * 0.5f;
        V3 dir = Normalised(axis), e1, e2;
        Basis(dir, e1, e2);
        part((from + to) * 0.5f, e1 * radius, axis + dir * radius, e2 * radius);
    };
    // Body, facing +z, seated with crossed legs.
    part({0, -0.15f, 0}, {0.46f, 0, 0}, {0, 0.58f, 0}, {0, 0, 0.32f});        // torso
    part({0, 0.3f, -0.02f}, {0.58f, 0, 0}, {0, 0.24f, 0}, {0, 0, 0.3f});      // shoulders
    part({0, 0.58f, 0}, {0.13f, 0, 0}, {0, 0.14f, 0}, {0, 0, 0.13f});         // neck
    part({0, 0.86f, 0.02f}, {0.23f, 0, 0}, {0, 0.28f, 0}, {0, 0, 0.25f});     // head
    part({0, 1.15f, -0.02f}, {0.1f, 0, 0}, {0, 0.1f, 0}, {0, 0, 0.1f});       // topknot
    for (float side : {-1.0f, 1.0f}) {
        part({side * 0.235f, 0.84f, -0.01f}, {0.04f, 0, 0}, {0, 0.13f, 0}, {0, 0, 0.07f});  // ear
        limb({side * 0.52f, 0.34f, -0.02f}, {side * 0.62f, -0.22f, 0.1f}, 0.12f);           // upper arm
        limb({side * 0.62f, -0.22f, 0.1f}, {side * 0.16f, -0.5f, 0.36f}, 0.1f);             // forearm
        limb({side * 0.62f, -0.78f, 0.05f}, {-side * 0.25f, -0.8f, 0.5f}, 0.2f);            // crossed leg
    }
    part({0, -0.5f, 0.38f}, {0.26f, 0, 0}, {0, 0.07f, 0}, {0, 0, 0.14f});     // hands resting in the lap

    // Lotus base: two rings of petals around a pedestal.
    b.BeginGroup();
    for (int ring = 0; ring < 2; ++ring) {
        const int petals = 14 + 4 * ring;
        for (int k = 0; k < petals; ++k) {
            // The second ring is shifted by half a petal step, 10 degrees with its 18 petals, so
            // its petals do not line up with the first ring's start.
            float a = (k + 0.5f * ring) * kTwoPi / petals;
            V3 out{std::cos(a), 0, std::sin(a)};
            V3 tangent{-std::sin(a), 0, std::cos(a)};
            float reach = 0.95f + 0.3f * ring;
            V3 centre = out * reach + V3{0, -1.05f - 0.12f * ring, 0};
            // Leans the petal outward by about 27 degrees from upright. In the colour function d.y
            // then runs from the petal's foot to its tip.
            V3 up = Normalised(out * 0.5f + V3{0, 1, 0});
            AddEllipsoid(
                b, centre, tangent * 0.2f, up * 0.3f, Normalised(Cross(tangent, up)) * 0.07f, u / 2, v / 2,
                [&](V3 d) { return Lerp(V3{0.85f, 0.55f, 0.5f}, V3{1.0f, 0.9f, 0.75f}, 0.5f + 0.5f * d.y); }, nullptr);
        }
    }
    // The pedestal joins the petals' group, as no new one is opened. It is straight, so its four
    // steps along the axis do not scale with detail.
    b.AddTube(
        4, Steps(96, detail, 8), false, [](float t) { return V3{0, -1.45f + 0.25f * t, 0}; },
        [](float) { return 1.1f; }, [](float) { return V3{0.5f, 0.38f, 0.2f}; });
    // Halo behind the head.
    b.BeginGroup();
    b.AddTube(
        Steps(240, detail, 24), Steps(12, detail, 4), true,
        [](float t) {
            float a = t * kTwoPi;
            return V3{0.5f * std::cos(a), 0.86f + 0.5f * std::sin(a), -0.38f};
        },
        [](float) { return 0.035f; }, [](float) { return V3{1.0f, 0.85f, 0.45f}; });
    return b.Finish();
}

const std::vector<ShowMesh>& ShowMeshes() {
    // Filled once, on the first call, and shared by later callers. It holds only function
    // pointers, so no mesh is built until someone calls build. The position in the list is the
    // set's number, so reordering entries changes which set is which.
    static const std::vector<ShowMesh> meshes = {
        {"obj1.objb", 3080, BuildTorusKnot},      {"obj2.objb", 885, BuildSpiralShell},
        {"obj3.objb", 345, BuildCrystalCluster},  {"obj4.objb", 305, BuildOnionShells},
        {"obj5.objb", 2255, BuildBlobSphere},     {"obj6.objb", 255, BuildRingStack},
        {"obj7.objb", 340, BuildLissajousBundle}, {"buda3.objb", 370, BuildSeatedFigure},
    };
    return meshes;
}

}  // namespace content
