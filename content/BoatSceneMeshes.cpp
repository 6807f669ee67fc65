/*
 * Generates the coloured triangle meshes of a boat with its jetty, a car, a set of stone heads and
 * a pair of eyes from formulas. Each Build function fills its own MeshBuilder and returns what
 * Finish gives: BeginGroup opens a part, and the grids, tubes and boxes added after it belong to
 * that part until the next call. Group numbers follow the order of those calls, so moving a block
 * renumbers the parts. The detail factor changes sample counts through Steps and leaves the
 * dimensions as they are; boxes ignore it.
 */
#include "content/BoatSceneMeshes.h"

#include <algorithm>
#include <cmath>

#include "content/Noise.h"

namespace content {

namespace {

constexpr float kPi = 3.14159265f;

// Rounds to the nearest count, then applies the minimum that keeps a shape recognisable at low
// detail: Steps(36, 0.1, 6) rounds 3.6 to 4 and returns 6.
int Steps(float base, float detail, int least) { return std::max(least, static_cast<int>(std::lround(base * detail))); }

// The hull's half beam and gunwale height at v (0 stern, 1 bow) along its 9 units.
float HalfBeam(float v) { return 1.3f * std::pow(std::max(0.0f, 1.0f - std::pow(2.0f * v - 1.0f, 2.0f)), 0.55f); }
float Gunwale(float v) { return 1.3f + 0.35f * std::pow(2.0f * v - 1.0f, 2.0f); }
// The keel lies at Gunwale minus Depth: 1.3 - 1.26 = 0.04 amidships and 1.65 - 0.693 = 0.957 at
// both ends, so the bottom curves up towards stern and bow.
float Depth(float v) { return 1.26f * (1.0f - 0.45f * std::pow(2.0f * v - 1.0f, 2.0f)); }
// The boards and thwarts invert this as (z + 4.5) / 9 to look up the beam at a given z; change
// them together.
float HullZ(float v) { return -4.5f + 9.0f * v; }

}  // namespace

void AddBox(MeshBuilder& builder, V3 low, V3 high, V3 colour) {
    const V3 c[8] = {{low.x, low.y, low.z},  {high.x, low.y, low.z},  {high.x, high.y, low.z},  {low.x, high.y, low.z},
                     {low.x, low.y, high.z}, {high.x, low.y, high.z}, {high.x, high.y, high.z}, {low.x, high.y, high.z}};
    // Corners 0 to 3 lie at low z and 4 to 7 at high z. Each face lists its corners
    // counter-clockwise as seen from outside, which holds only while low is below high on every
    // axis; swapping one pair turns the box inside out.
    const int faces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 4, 7, 3}, {1, 2, 6, 5}, {0, 1, 5, 4}, {3, 7, 6, 2}};
    for (const auto& f : faces) {
        const int a = builder.AddVertex(c[f[0]], colour), b = builder.AddVertex(c[f[1]], colour);
        const int d = builder.AddVertex(c[f[2]], colour), e = builder.AddVertex(c[f[3]], colour);
        builder.AddTriangle(a, b, d);
        builder.AddTriangle(a, d, e);
    }
}

ObjbMesh BuildBoatScene(float detail) {
    MeshBuilder builder;
    const V3 paint{0.16f, 0.24f, 0.4f}, stripe{0.85f, 0.82f, 0.74f}, timber{0.5f, 0.34f, 0.2f};

    // 0: the hull, from the port gunwale under the keel to the starboard gunwale.
    builder.BeginGroup();
    builder.AddGrid(Steps(36, detail, 6), Steps(60, detail, 8), false, false, [&](float u, float v) {
        // The angle runs from -90 to 90 degrees across the hull: the cosine is 0 at both gunwales
        // and 1 at the keel, which makes each section half an ellipse. HalfBeam is 0 at v 0 and 1,
        // so the two sides meet at stern and bow.
        const float a = (u - 0.5f) * kPi;
        const float top = Gunwale(v);
        const float y = top - Depth(v) * std::cos(a);
        const V3 p{HalfBeam(v) * std::sin(a), std::max(y, 0.03f), HullZ(v)};
        // Measured from the local gunwale, not from a fixed height, so the stripe and the timber
        // band follow the rail as it rises towards the ends.
        const float fromTop = top - p.y;
        const V3 colour = fromTop < 0.18f ? stripe : (fromTop < 0.3f ? timber : paint);
        return SurfacePoint{p, colour};
    });

    // 1: floor boards, three thwarts, two oars across the gunwales, the lantern's pole at the bow.
    builder.BeginGroup();
    builder.AddGrid(Steps(10, detail, 2), Steps(40, detail, 4), false, false, [&](float u, float v) {
        const float z = -3.4f + 6.8f * v;
        const float w = HalfBeam((z + 4.5f) / 9.0f) * 0.62f;
        const float board = 0.5f + 0.5f * std::sin(u * 40.0f);
        return SurfacePoint{V3{(u - 0.5f) * 2.0f * w, 0.42f, z}, timber * (0.8f + 0.2f * board)};
    });
    for (float z : {-2.4f, 0.0f, 2.2f}) {
        // A box has a single width, so the beam is taken at the thwart's middle: at z = 0 the half
        // width is 1.3 * 0.92 = 1.196.
        const float w = HalfBeam((z + 4.5f) / 9.0f) * 0.92f;
        AddBox(builder, V3{-w, 0.82f, z - 0.2f}, V3{w, 0.9f, z + 0.2f}, timber * 1.1f);
    }
    for (float side : {-1.0f, 1.0f}) {
        // The side sign mirrors x and also the sweep along z: from z = -0.6 the starboard oar
        // reaches -0.1 and the port oar -1.1. The last fifth is thicker, for the blade.
        builder.AddTube(Steps(14, detail, 3), Steps(6, detail, 3), false,
                        [&](float t) { return V3{side * (0.4f + 2.6f * t), 1.25f - 0.9f * t, -0.6f + side * 0.5f * t}; },
                        [](float t) { return t > 0.8f ? 0.09f : 0.04f; }, [&](float) { return timber; });
    }
    // Only z comes from kLanternPosition. The pole stands at x = 0 and ends at y = 2.2, so moving
    // the lantern sideways or in height needs a change here too.
    builder.AddTube(Steps(6, detail, 2), Steps(6, detail, 3), false,
                    [](float t) { return V3{0.0f, 1.0f + 1.2f * t, kLanternPosition.z}; }, [](float) { return 0.03f; },
                    [&](float) { return timber * 0.7f; });

    // 2: mast and boom.
    builder.BeginGroup();
    builder.AddTube(Steps(30, detail, 3), Steps(8, detail, 3), false, [](float t) { return V3{0.0f, 0.42f + 6.1f * t, 0.8f}; },
                    [](float t) { return 0.09f - 0.04f * t; }, [&](float) { return timber * 0.9f; });
    builder.AddTube(Steps(16, detail, 3), Steps(6, detail, 3), false, [](float t) { return V3{0.05f * t, 1.6f, 0.8f - 4.0f * t}; },
                    [](float) { return 0.05f; }, [&](float) { return timber * 0.9f; });

    // 3: the sail between mast and boom, filled by the wind to starboard.
    builder.BeginGroup();
    builder.AddGrid(Steps(24, detail, 3), Steps(30, detail, 4), false, false, [&](float u, float v) {
        const float y = 1.65f + 4.7f * v;
        // The reach shrinks from 4 at the foot to 0 at v = 1, where the whole row meets in one
        // point and makes the sail a triangle.
        const float reach = 4.0f * (1.0f - v);
        const float z = 0.75f - reach * u;
        // The sine is 0 at u 0 and 1, so the luff and the outer edge stay in the plane x = 0 while
        // the middle swells, by up to 0.55 at the foot and 0.22 near the top.
        const float belly = 0.55f * std::sin(kPi * u) * (1.0f - 0.6f * v);
        const float seam = 0.5f + 0.5f * std::cos(y * 9.0f);
        return SurfacePoint{V3{belly, y, z}, V3{0.86f, 0.82f, 0.72f} * (0.92f + 0.08f * seam)};
    });

    // 4: the lantern.
    builder.BeginGroup();
    builder.AddGrid(Steps(16, detail, 4), Steps(10, detail, 3), true, false, [](float u, float v) {
        const float a = u * 2.0f * kPi, b = v * kPi;
        const V3 d{std::sin(b) * std::cos(a), -std::cos(b), std::sin(b) * std::sin(a)};
        return SurfacePoint{kLanternPosition + d * 0.16f, V3{1.0f, 0.75f, 0.4f}};
    });

    // 5: the jetty: a deck of planks on two rows of posts, 34 units along z.
    builder.BeginGroup();
    const float x0 = -5.1f, x1 = -2.1f, deck = 1.2f;
    builder.AddGrid(Steps(12, detail, 2), Steps(120, detail, 8), false, false, [&](float u, float v) {
        const float z = -16.0f + 34.0f * v;
        // Constant over each third of a unit, so the noise gives one plank a shade of its own and
        // changes abruptly at the next.
        const float plank = std::floor(z * 3.0f);
        const float shade = 0.75f + 0.25f * FractalNoise(plank * 0.37f, u * 3.0f, 0.0f, 2, 41u);
        return SurfacePoint{V3{x0 + (x1 - x0) * u, deck, z}, V3{0.42f, 0.36f, 0.3f} * shade};
    });
    // Gives the deck its thickness. Its top stays 0.02 below the plank surface so that the two do
    // not lie in the same plane and flicker.
    AddBox(builder, V3{x0, deck - 0.25f, -16.0f}, V3{x1, deck - 0.02f, 18.0f}, V3{0.3f, 0.26f, 0.22f});
    // Rows stand at -15.5, -13.5 and so on to 16.5, which makes 17 pairs of posts; the next step,
    // 18.5, is past the limit.
    for (float z = -15.5f; z <= 17.6f; z += 2.0f) {
        for (float x : {x0 + 0.15f, x1 - 0.15f}) {
            builder.AddTube(Steps(6, detail, 2), Steps(8, detail, 3), false, [&](float t) { return V3{x, 0.03f + (deck - 0.03f) * t, z}; },
                            [](float) { return 0.13f; }, [](float t) { return V3{0.22f, 0.2f, 0.17f} * (0.6f + 0.4f * t); });
        }
    }
    return builder.Finish();
}

ObjbMesh BuildCar(float detail) {
    MeshBuilder builder;
    builder.BeginGroup();
    const V3 body{0.55f, 0.06f, 0.05f}, chrome{0.75f, 0.76f, 0.8f}, glass{0.12f, 0.16f, 0.22f}, tyre{0.05f, 0.05f, 0.05f};
    // A rounded slab (superellipse sections) for the body, a smaller one for the cabin.
    auto slab = [&](V3 centre, V3 half, float power, int around, int along, bool cabin) {
        builder.AddGrid(around, along, true, false, [&](float u, float v) {
            const float a = u * 2.0f * kPi;
            const float c = std::cos(a), s = std::sin(a);
            // The power is taken of the absolute value and the sign put back, because a negative
            // base with a fractional exponent gives NaN. A higher power squares the section: at 45
            // degrees, power 6 turns 0.707 into about 0.89.
            const float y = std::copysign(std::pow(std::fabs(s), 2.0f / power), s);
            const float z = std::copysign(std::pow(std::fabs(c), 2.0f / power), c);
            const float x = (v - 0.5f) * 2.0f;
            // The cabin narrows towards its roof corners, down to 0.65 of its width, while the
            // body narrows by 8 percent at its ends.
            const float taper = cabin ? 1.0f - 0.35f * std::max(0.0f, y) * std::fabs(x) : 1.0f - 0.08f * x * x;
            // The sixth power keeps the drop in height close to the ends: at half length it is
            // about 0.4 percent, at the very end 25.
            const float nose = cabin ? 1.0f : 1.0f - 0.25f * std::pow(std::fabs(x), 6.0f);
            const V3 p{centre.x + x * half.x, centre.y + y * half.y * nose, centre.z + z * half.z * taper};
            V3 colour = body;
            // These limits are in the section's own -1 to 1 range, before scaling, so they move
            // with the slab's size.
            if (cabin && y > -0.4f && y < 0.75f) colour = glass;
            if (!cabin && y < -0.55f && std::fabs(x) > 0.85f) colour = chrome;
            return SurfacePoint{p, colour};
        });
    };
    slab(V3{0.0f, 0.1f, 0.0f}, V3{2.3f, 0.38f, 0.9f}, 6.0f, Steps(40, detail, 8), Steps(40, detail, 6), false);
    // The cabin's underside is at 0.72 - 0.3 = 0.42, below the body's top at 0.48, so the overlap
    // leaves no gap between them.
    slab(V3{-0.25f, 0.72f, 0.0f}, V3{1.1f, 0.3f, 0.78f}, 4.0f, Steps(28, detail, 6), Steps(20, detail, 4), true);
    for (float x : {-1.45f, 1.4f}) {
        for (float z : {-0.82f, 0.82f}) {
            builder.AddTube(Steps(4, detail, 2), Steps(18, detail, 6), false,
                            [&](float t) { return V3{x, -0.16f, z + (z > 0 ? 0.26f : -0.26f) * (t - 0.5f)}; },
                            [](float) { return 0.34f; }, [&](float) { return tyre; });
            builder.AddGrid(Steps(18, detail, 6), 2, true, false, [&](float u, float v) {
                const float a = u * 2.0f * kPi;
                const float r = 0.34f * v;
                const float face = z + (z > 0 ? 0.13f : -0.13f);
                return SurfacePoint{V3{x + r * std::cos(a), -0.16f + r * std::sin(a), face}, v < 0.6f ? chrome : tyre};
            });
        }
    }
    return builder.Finish();
}

ObjbMesh BuildHeads(float detail) {
    struct Head {
        float x, z, radius, turn;
    };
    // The position in this list is also the group number and k, which picks the stone tint and the
    // noise, so reordering changes how the heads look.
    const Head heads[] = {{0.0f, 0.4f, 1.5f, 0.2f},    {-1.9f, -1.6f, 1.2f, -0.5f}, {1.7f, -2.3f, 1.7f, 0.6f},
                          {-1.5f, 2.6f, 1.1f, -0.9f},  {1.9f, 2.1f, 1.3f, 1.1f},    {-0.3f, -3.6f, 1.0f, -0.1f},
                          {0.4f, 3.9f, 0.9f, 2.9f}};
    // Each head is a stone shell over smaller shells about its own centre, so its surface stays
    // dense and the heads keep their size however many samples the grid wants.
    constexpr int kShells = 6;
    constexpr float kShellStep = 0.85f;
    MeshBuilder builder;
    int k = 0;
    for (const Head& h : heads) {
        builder.BeginGroup();
        const float r = h.radius;
        const float cy = 0.8f * r + 0.6f;
        const V3 stone = V3{0.78f, 0.75f, 0.7f} * (0.85f + 0.05f * static_cast<float>(k % 3));
        float shell = 1.0f;
        for (int layer = 0; layer < kShells; ++layer, shell *= kShellStep) {
            // The counts shrink with the shell, which keeps the sample spacing about even: the
            // innermost scale is 0.85 to the fifth, 0.44, so 56 steps become 25 at detail 1.
            builder.AddGrid(Steps(56, detail * shell, 8), Steps(44, detail * shell, 6), true, false, [&](float u, float v) {
                const float a = u * 2.0f * kPi, b = v * kPi;
                V3 d{std::sin(b) * std::cos(a), -std::cos(b), std::sin(b) * std::sin(a)};
                // A head: long face, brow, nose and chin towards +z before the turn.
                float shape = 1.0f;
                // The terms widen or narrow the ball around a chosen height. The factor max(0,
                // d.z) confines the brow, and likewise the nose and chin, to the front half.
                shape += 0.18f * std::exp(-std::pow((d.y - 0.25f) * 6.0f, 2.0f)) * std::max(0.0f, d.z);
                shape += 0.35f * std::exp(-(d.x * d.x * 60.0f + std::pow((d.y + 0.02f) * 6.0f, 2.0f))) * std::max(0.0f, d.z);
                shape -= 0.12f * std::exp(-std::pow((d.y - 0.12f) * 9.0f, 2.0f)) *
                         std::exp(-std::pow((std::fabs(d.x) - 0.33f) * 8.0f, 2.0f));
                shape += 0.1f * std::max(0.0f, -d.y - 0.6f) * std::max(0.0f, d.z);
                // The shape factor acts on x and z only, so the features leave the head's height
                // at 1.25 r either way.
                V3 p{d.x * r * 0.72f * shape, d.y * r * 1.25f, d.z * r * 0.85f * shape};
                // Cut into bands pushed out of line.
                const float band = std::floor((p.y / r + 1.3f) * 4.0f);
                // All points of a band, a quarter of r high, get the same shift. It is applied
                // before the shell scaling and the turn, so the inner shells repeat the outer
                // one's steps and the shift follows the head's own sideways axis.
                p.x += 0.12f * r * FractalNoise(band * 1.7f, static_cast<float>(k) * 3.1f, 0.0f, 1, 97u);
                p = p * shell;
                const float c = std::cos(h.turn), s = std::sin(h.turn);
                // The turn about y must come before the move to h.x and h.z, or the head would
                // swing around the scene's origin.
                p = V3{p.x * c + p.z * s, p.y, -p.x * s + p.z * c};
                p = p + V3{h.x, cy, h.z};
                // Flattens what would reach below the ground: with r = 1.5 the lowest point is 1.8
                // - 1.875 = -0.075 and is raised to 0.02.
                p.y = std::max(p.y, 0.02f);
                return SurfacePoint{p, stone * (0.7f + 0.3f * shell)};
            });
        }
        // The neck ends at 0.62 + 0.1 r, inside the head, so the join is hidden.
        builder.AddTube(Steps(6, detail, 2), Steps(20, detail, 6), false,
                        [&](float t) { return V3{h.x, 0.02f + (cy - 0.7f * r) * t, h.z}; }, [&](float) { return 0.38f * r; },
                        [&](float) { return stone * 0.8f; });
        ++k;
    }
    return builder.Finish();
}

ObjbMesh BuildEyes(float detail) {
    MeshBuilder builder;
    builder.BeginGroup();
    for (float side : {-1.0f, 1.0f}) {
        const V3 centre{0.22f * side, 0.0f, 0.0f};
        builder.AddGrid(Steps(48, detail, 8), Steps(32, detail, 6), true, false, [&](float u, float v) {
            const float a = u * 2.0f * kPi, b = v * kPi;
            // The sphere's poles lie on z here, so the grid's rings run around the direction of
            // gaze and the iris and pupil edges follow them.
            const V3 d{std::sin(b) * std::cos(a), std::sin(b) * std::sin(a), -std::cos(b)};
            const float fromAxis = std::hypot(d.x, d.y);
            // The distance from the axis is small at the back pole as well; the test on d.z keeps
            // the pupil and iris to the front.
            const V3 colour = d.z > 0.0f && fromAxis < 0.2f ? V3{0.02f, 0.02f, 0.03f}
                              : d.z > 0.0f && fromAxis < 0.42f ? V3{0.2f, 0.55f, 0.75f}
                                                               : V3{0.9f, 0.9f, 0.92f};
            return SurfacePoint{centre + d * 0.13f, colour};
        });
    }
    return builder.Finish();
}

}  // namespace content
