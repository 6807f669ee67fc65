/*
 * Checks ray, containment and random-point helpers on shapes small enough to work out by hand: a
 * unit triangle, a unit square cut into two triangles, a unit cube and axis-aligned boxes.
 * Distances come back as multiples of the ray's direction, so some rays are not of unit length to
 * show it. Boundary points get their own rows, because opposite faces can be treated differently.
 * The random draws come from one shared generator, which is reseeded before a sequence that has to
 * repeat.
 */
#include <gtest/gtest.h>

#include "math/GeometryTests.h"
#include "platform/Random.h"

namespace {

TRay Ray(const TVector& origin, const TVector& direction) {
    TRay r;
    r.origin = origin;
    r.direction = direction;
    return r;
}

// A unit triangle in the plane z = 0 and a unit square split along its diagonal (0,0)-(1,1).
const TVector A(0, 0, 0), B(1, 0, 0), C(0, 1, 0);
const TVector Q0(0, 0, 0), Q1(1, 0, 0), Q2(1, 1, 0), Q3(0, 1, 0);

// The unit cube's corners: c0..c3 around z = 0, c4..c7 above them.
const TVector kCube[8] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};

bool InCube(const TVector& p) {
    return PointInHexahedron(nullptr, p, kCube[0], kCube[1], kCube[2], kCube[3], kCube[4], kCube[5], kCube[6],
                             kCube[7]);
}

}  // namespace

TEST(RayTriangleTest, Cases) {
    struct Case {
        const char* name;
        TRay ray;
        TVector a, b, c;
        float expected;
    };
    // A hit gives the ray parameter: from z = 4 along (0, 0, -2) it is 4 / 2 = 2. A miss gives -1,
    // which stays distinct from the 0 of an origin on the triangle. The point (0.6, 0.6) misses
    // because 1.2 exceeds the hypotenuse's x + y = 1.
    const Case cases[] = {
        {"straight down", Ray({0.25f, 0.25f, 4}, {0, 0, -1}), A, B, C, 4.0f},
        {"non-unit direction counts in its multiples", Ray({0.25f, 0.25f, 4}, {0, 0, -2}), A, B, C, 2.0f},
        {"winding does not matter", Ray({0.25f, 0.25f, 4}, {0, 0, -1}), A, C, B, 4.0f},
        {"origin on the triangle", Ray({0.25f, 0.25f, 0}, {0, 0, 1}), A, B, C, 0.0f},
        {"pointing away", Ray({0.25f, 0.25f, 4}, {0, 0, 1}), A, B, C, -1.0f},
        {"on an edge", Ray({0.5f, 0, 4}, {0, 0, -1}), A, B, C, 4.0f},
        {"on a corner", Ray({1, 0, 4}, {0, 0, -1}), A, B, C, 4.0f},
        {"outside the hypotenuse", Ray({0.6f, 0.6f, 4}, {0, 0, -1}), A, B, C, -1.0f},
        {"parallel to the plane", Ray({0.25f, 0.25f, 1}, {1, 0, 0}), A, B, C, -1.0f},
        {"degenerate triangle", Ray({0.25f, 0, 4}, {0, 0, -1}), A, B, B * 2.0f, -1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(RayTriangle(nullptr, c.ray, c.a, c.b, c.c), c.expected) << c.name;
}

TEST(RayQuadTest, HitsAndNearestDistance) {
    // Through the shared diagonal: both triangles are hit.
    const TRay diagonal = Ray({0.5f, 0.5f, 3}, {0, 0, -1});
    EXPECT_TRUE(RayHitsQuad(nullptr, diagonal, Q0, Q1, Q2, Q3));
    EXPECT_FLOAT_EQ(RayQuadDistance(nullptr, diagonal, Q0, Q1, Q2, Q3), 3.0f);
    // Only the second triangle (a, c, d) lies under (0.2, 0.8).
    const TRay second = Ray({0.2f, 0.8f, 2.5f}, {0, 0, -1});
    EXPECT_TRUE(RayHitsQuad(nullptr, second, Q0, Q1, Q2, Q3));
    EXPECT_FLOAT_EQ(RayQuadDistance(nullptr, second, Q0, Q1, Q2, Q3), 2.5f);
    const TRay first = Ray({0.8f, 0.2f, 1.5f}, {0, 0, -1});
    EXPECT_FLOAT_EQ(RayQuadDistance(nullptr, first, Q0, Q1, Q2, Q3), 1.5f);
    const TRay miss = Ray({2, 2, 2}, {0, 0, -1});
    EXPECT_FALSE(RayHitsQuad(nullptr, miss, Q0, Q1, Q2, Q3));
    // A miss is a huge distance here, not RayTriangle's -1, so a caller that keeps the smallest
    // value needs no special case.
    EXPECT_FLOAT_EQ(RayQuadDistance(nullptr, miss, Q0, Q1, Q2, Q3), 1000000.0f);
}

TEST(PointInHexahedronTest, CrossingParity) {
    struct Case {
        TVector p;
        bool inside;
    };
    // The crossings counted are those at or above the point, and an odd number means inside. The
    // centre crosses the top alone; a point beside the cube crosses nothing. Inside in z is
    // therefore 0 < z <= 1.
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f}, true},
        {{0.3f, 0.7f, 0.9f}, true},
        {{0.5f, 0.5f, -0.5f}, false},  // below: crosses the bottom and the top
        {{0.5f, 0.5f, 1.5f}, false},   // above: crosses nothing
        {{1.5f, 0.5f, 0.5f}, false},
        {{0.5f, 0.5f, 1.0f}, true},    // on the top face: counts as crossed
        {{0.5f, 0.5f, 0.0f}, false},   // on the bottom face: bottom and top both count
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InCube(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

TEST(PointNearCentreTest, StrictRadius) {
    const auto near = [](const TVector& p) {
        return PointNearCentre(nullptr, p, kCube[0], kCube[1], kCube[2], kCube[3], kCube[4], kCube[5], kCube[6],
                               kCube[7]);
    };
    EXPECT_TRUE(near({0.5f, 0.5f, 0.5f}));
    EXPECT_TRUE(near({0.55f, 0.5f, 0.5f}));
    EXPECT_FALSE(near({0.6f, 0.5f, 0.5f}));  // 0.1 away
    EXPECT_FALSE(near({0.5f, 0.5f, 0.7f}));
}

TEST(RandomInCubeTest, SeedsRepeatAndFirstDrawIsZ) {
    oxu::SeedRandom(1234);
    const TVector a = RandomInCube();
    const TVector b = RandomInCube();
    oxu::SeedRandom(1234);
    // Separate statements fix the order of the draws, which the checks below match to z, then y,
    // then x.
    const int first = oxu::NextRandom();
    const int second = oxu::NextRandom();
    const int third = oxu::NextRandom();
    // The three draws above moved the generator on, so it is seeded again to replay them as one
    // point.
    oxu::SeedRandom(1234);
    const TVector again = RandomInCube();
    EXPECT_EQ(a.x, again.x);
    EXPECT_EQ(a.y, again.y);
    EXPECT_EQ(a.z, again.z);
    EXPECT_FALSE(a.x == b.x && a.y == b.y && a.z == b.z);
    // A draw of 0 maps to -1 and one of 32767 to 1, which is why the bounds below are inclusive.
    EXPECT_FLOAT_EQ(a.z, first / 32767.0f * 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(a.y, second / 32767.0f * 2.0f - 1.0f);
    EXPECT_FLOAT_EQ(a.x, third / 32767.0f * 2.0f - 1.0f);
    oxu::SeedRandom(99);
    for (int i = 0; i < 1000; ++i) {
        const TVector p = RandomInCube();
        for (float v : {p.x, p.y, p.z}) {
            EXPECT_GE(v, -1.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
}

TEST(PickBoxTest, ContainsIsHalfOpenInZ) {
    PickBox box;
    box.boxMin = TVector(-1, -2, -3);
    box.boxMax = TVector(1, 2, 3);
    struct Case {
        TVector p;
        bool inside;
    };
    // z = -3 is out while z = 3 is in; the x and y limits tried, 1 and -2, both count as inside.
    const Case cases[] = {
        {{0, 0, 0}, true},   {{0, 0, -3}, false}, {{0, 0, 3}, true},   {{0, 0, 3.5f}, false},
        {{0, 0, -4}, false}, {{1, 0, 0}, true},   {{0, -2, 0}, true},  {{1.5f, 0, 0}, false},
        {{0, 2.5f, 0}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(box.Contains(c.p), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(PickBoxTest, RayDistanceIsNearestFaceHit) {
    PickBox box;
    box.boxMin = TVector(-1, -1, -1);
    box.boxMax = TVector(1, 1, 1);
    struct Case {
        const char* name;
        TVector origin, direction;
        float expected;
    };
    // From x = 5 the faces at 1 and -1 lie at 4 and 6, and the nearer wins. From z = -5 with a
    // step of 0.5, the face at -1 is 4 / 0.5 = 8 away.
    const Case cases[] = {
        {"from +x", {5, 0, 0}, {-1, 0, 0}, 4.0f},
        {"from -z, slow direction", {0.5f, 0.5f, -5}, {0, 0, 0.5f}, 8.0f},
        {"from inside hits the face ahead", {0, 0, 0}, {0, 1, 0}, 1.0f},
        {"misses", {5, 5, 0}, {-1, 0, 0}, 1000000.0f},
        {"points away", {5, 0, 0}, {1, 0, 0}, 1000000.0f},
    };
    for (const Case& c : cases) {
        box.SetPickRay(c.origin, c.direction);
        // Normalising the direction would turn the expected 8 into 4.
        EXPECT_EQ(box.pickRay.direction.z, c.direction.z) << "copied unchanged";
        EXPECT_FLOAT_EQ(box.RayDistance(), c.expected) << c.name;
    }
}
