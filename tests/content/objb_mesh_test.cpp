#include "content/ObjbMesh.h"

#include <array>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "content/MeshBuilder.h"
#include "content/SceneContent.h"
#include "tests/content/TempFolder.h"

#if __has_include("assets/TMesh.h")
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "tests/content/ObjGroupChecks.h"
#define OXU_HAVE_TMESH 1
#endif

namespace {

using content::ObjbGroup;
using content::ObjbMesh;

// Two groups: a right triangle of legs a and b in the z = 0 plane, and a unit quad.
ObjbMesh TwoGroups(float a = 1.0f, float b = 1.0f) {
    ObjbMesh mesh;
    ObjbGroup tri;
    tri.positions = {0, 0, 0, a, 0, 0, 0, b, 0};
    tri.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    tri.colours = {-1, 0, 1, 0.5f, 0.5f, 0.5f, 1, 1, -1};
    tri.indices = {0, 1, 2};
    ObjbGroup quad;
    quad.positions = {0, 0, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};
    quad.normals = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
    quad.colours = std::vector<float>(12, 0.0f);
    quad.indices = {0, 1, 2, 0, 2, 3};
    mesh.groups = {tri, quad};
    return mesh;
}

template <typename T>
T At(const std::vector<char>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

class ObjbMeshTest : public TempFolderTest {};

TEST_F(ObjbMeshTest, FileLayoutIsHeaderThenPositionsNormalsColoursIndicesPerGroup) {
    ObjbMesh mesh = TwoGroups();
    ASSERT_TRUE(content::WriteObjb(Path("m.objb"), mesh));
    std::vector<char> bytes = ReadAll(Path("m.objb"));
    // 12 header bytes; group 1: 8 + 3 x 36 + 12; group 2: 8 + 4 x 36 + 24.
    ASSERT_EQ(bytes.size(), 12u + (8 + 108 + 12) + (8 + 144 + 24));
    EXPECT_EQ(At<int32_t>(bytes, 0), 2);
    EXPECT_EQ(At<int32_t>(bytes, 4), 1);  // colours
    EXPECT_EQ(At<int32_t>(bytes, 8), 1);  // normals
    EXPECT_EQ(At<int32_t>(bytes, 12), 3);
    EXPECT_EQ(At<int32_t>(bytes, 16), 3);
    EXPECT_EQ(At<float>(bytes, 20 + 3 * 4), 1.0f);          // second vertex x
    EXPECT_EQ(At<float>(bytes, 20 + 36 + 8), 1.0f);         // first normal z
    EXPECT_EQ(At<float>(bytes, 20 + 72), -1.0f);            // first colour r
    EXPECT_EQ(At<int32_t>(bytes, 20 + 108 + 8), 2);         // third index
    const size_t second = 12 + 8 + 108 + 12;
    EXPECT_EQ(At<int32_t>(bytes, second), 4);
    EXPECT_EQ(At<int32_t>(bytes, second + 4), 6);
    EXPECT_EQ(At<int32_t>(bytes, second + 8 + 144 + 20), 3);  // last index
}

TEST_F(ObjbMeshTest, RejectsMeshesTheLoaderCannotHold) {
    struct Case {
        const char* what;
        ObjbMesh mesh;
    };
    ObjbMesh none;
    ObjbMesh tooMany;
    tooMany.groups.assign(content::kMaxObjbGroups + 1, TwoGroups().groups[0]);
    ObjbMesh badIndex = TwoGroups();
    badIndex.groups[0].indices[2] = 3;
    ObjbMesh shortColours = TwoGroups();
    shortColours.groups[1].colours.pop_back();
    const Case cases[] = {{"no group", none}, {"201 groups", tooMany}, {"index past the group", badIndex}, {"short colours", shortColours}};
    for (const Case& c : cases) {
        EXPECT_FALSE(content::WriteObjb(Path("bad.objb"), c.mesh)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(Path("bad.objb"))) << c.what;
    }
    EXPECT_FALSE(content::WriteObjb(Path("missing/folder/m.objb"), TwoGroups()));
}

TEST(ObjbMeshDraws, CountsTheSamplersDrawsPerTriangle) {
    // L is twice the area: legs 1 x 1 give L = 1, so n = multiplier x 25; the quad gives L = 1 per half.
    struct Case {
        float a, b;
        int multiplier;
        int64_t expected;
    };
    const Case cases[] = {
        {1, 1, 1, 25 + 50},     // whole numbers are not rounded up
        {0.1f, 1, 1, 3 + 50},   // n = 2.5 for the small triangle: three draws
        {0, 1, 1, 0 + 50},      // a degenerate triangle gets none
        {1, 1, 3, 75 + 150},
    };
    for (const Case& c : cases) EXPECT_EQ(TwoGroups(c.a, c.b).SampleDraws(c.multiplier), c.expected) << c.a << " " << c.multiplier;
}

// Three groups of curved surfaces (a ball, a tube, a wavy sheet) about (0.5, 1, -0.2), as the
// generator's meshes are: triangles of many sizes, a box away from the origin.
ObjbMesh CurvedGroups(float detail = 1.0f) {
    content::MeshBuilder builder;
    const int steps = static_cast<int>(12 * detail);
    builder.BeginGroup();
    builder.AddGrid(2 * steps, steps, true, false, [](float u, float v) {
        const float a = u * 6.2831853f, b = v * 3.1415927f;
        return content::SurfacePoint{{0.5f + 0.4f * std::sin(b) * std::cos(a), 1.0f - 0.4f * std::cos(b), -0.2f + 0.3f * std::sin(b) * std::sin(a)},
                                     {0.8f, 0.2f, 0.1f}};
    });
    builder.BeginGroup();
    builder.AddTube(steps, steps / 2, false, [](float t) { return content::V3{-0.5f + t, 1.5f + 0.2f * t * t, 0.1f}; },
                    [](float t) { return 0.05f + 0.1f * t; }, [](float) { return content::V3{0.2f, 0.7f, 0.3f}; });
    builder.BeginGroup();
    builder.AddGrid(steps, steps, false, false, [](float u, float v) {
        return content::SurfacePoint{{u * 1.5f - 0.2f, 0.4f + 0.1f * std::sin(9.0f * u * v), v - 0.7f}, {0.3f, 0.3f, 0.9f}};
    });
    return builder.Finish();
}

// Twice the area of every group's triangles.
std::vector<double> GroupAreas(const ObjbMesh& mesh) {
    std::vector<double> areas;
    for (const ObjbGroup& g : mesh.groups) {
        double sum = 0.0;
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const float* p[3];
            for (int c = 0; c < 3; ++c) p[c] = &g.positions[3 * static_cast<size_t>(g.indices[t + c])];
            const double a[3] = {p[0][0] - p[1][0], p[0][1] - p[1][1], p[0][2] - p[1][2]};
            const double b[3] = {p[2][0] - p[1][0], p[2][1] - p[1][1], p[2][2] - p[1][2]};
            sum += std::sqrt(std::pow(a[1] * b[2] - a[2] * b[1], 2) + std::pow(a[2] * b[0] - a[0] * b[2], 2) +
                             std::pow(a[0] * b[1] - a[1] * b[0], 2));
        }
        areas.push_back(sum);
    }
    return areas;
}

// The sampler's draws fill the grid exactly: the mesh scaled about the given point (grown, shrunk,
// or at most its own size and made up by splits alone), read through the cache or raw, at a load
// scale; its groups stay in their order with their surfaces (scaled), none emptied.
TEST(ObjbMeshFill, MakesTheSamplersDrawsExactlyTheGrid) {
    struct Case {
        const char* what;
        content::SampledAs reading;
        double share;  // the grid's texels for each draw of the mesh as it is
        float largestScale;
        bool grows, shrinks;
    };
    const Case cases[] = {
        {"grown to a larger grid", {300}, 3.0, 1e30f, true, false},
        {"shrunk to a smaller grid", {3000}, 0.3, 1e30f, false, true},
        {"read at a load scale of 50", {252, -1.0f, 50.0f}, 1.7, 1e30f, true, false},
        {"read raw at a load scale", {40, -1.0f, 0.5f, true}, 2.2, 1e30f, true, false},
        {"kept at its size, made up by splits", {20}, 1.1, 1.0f, false, false},
    };
    const std::array<float, 3> about{0.5f, 1.0f, -0.2f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ObjbMesh before = CurvedGroups();
        const int64_t texels = static_cast<int64_t>(c.share * static_cast<double>(before.Draws(c.reading)));
        ObjbMesh mesh = before;
        ASSERT_TRUE(mesh.FillGrid(c.reading, texels, c.largestScale, about));
        EXPECT_EQ(mesh.Draws(c.reading), texels);
        ASSERT_EQ(mesh.groups.size(), before.groups.size());
        // The scale from the ball's top over the point it is scaled about.
        float was[6], is[6];
        before.Bounds(was);
        mesh.Bounds(is);
        const double scale = (is[4] - about[1]) / (was[4] - about[1]);
        EXPECT_EQ(scale > 1.001, c.grows) << scale;
        EXPECT_EQ(scale < 0.999, c.shrinks) << scale;
        const std::vector<double> areas = GroupAreas(mesh), wanted = GroupAreas(before);
        for (size_t g = 0; g < areas.size(); ++g) EXPECT_NEAR(areas[g], wanted[g] * scale * scale, 1e-4 * wanted[g] * scale * scale) << g;
        const std::vector<int64_t> draws = mesh.TriangleDraws(c.reading);
        size_t t = 0;
        for (const ObjbGroup& g : mesh.groups) {
            int64_t groupDraws = 0;
            for (size_t k = 0; k < g.indices.size() / 3; ++k) groupDraws += draws[t++];
            EXPECT_GT(groupDraws, 0);
        }
    }
}

// Under a fixed density every triangle takes the same draws: the mesh keeps its size and takes as
// many triangles as reach the grid, less than one triangle's draws past it; meshes with the same
// triangles, however they are moved (the frames of a walk cycle), split the same triangles alike.
TEST(ObjbMeshFill, UnderAFixedDensitySplitsTheSameTrianglesOfEveryFrame) {
    const content::SampledAs reading{10 * 81, 0.126f, 0.012f, true};  // 103 draws a triangle
    const int64_t texels = 150000;
    ObjbMesh first = CurvedGroups(), moved = CurvedGroups();
    moved.ScaleAbout(1.3f, {0.1f, 0.2f, 0.3f});
    moved.groups[1].positions[4] += 0.25f;
    ASSERT_LT(content::TriangleCount(first) * 103, texels);
    ASSERT_TRUE(first.FillGrid(reading, texels));
    ASSERT_TRUE(moved.FillGrid(reading, texels));
    EXPECT_EQ(content::TriangleCount(first), (texels + 102) / 103);
    EXPECT_GE(first.Draws(reading), texels);
    EXPECT_LT(first.Draws(reading), texels + 103);
    for (size_t g = 0; g < first.groups.size(); ++g) EXPECT_EQ(moved.groups[g].indices, first.groups[g].indices) << g;
    float was[6], is[6];
    CurvedGroups().Bounds(was);
    first.Bounds(is);
    for (int a = 0; a < 6; ++a) EXPECT_EQ(is[a], was[a]) << a;
    const std::vector<double> areas = GroupAreas(first), wanted = GroupAreas(CurvedGroups());
    for (size_t g = 0; g < areas.size(); ++g) EXPECT_NEAR(areas[g], wanted[g], 1e-4 * wanted[g]) << g;
}

// A grid with fewer texels than the mesh has triangles cannot hold one draw of each: the mesh is left
// as it was. So is a mesh under a fixed density with more triangles than the grid takes.
TEST(ObjbMeshFill, LeavesAMeshWhoseTrianglesPassTheGridAsItWas) {
    const ObjbMesh before = CurvedGroups();
    const int64_t triangles = content::TriangleCount(before);
    int64_t withArea = 0;  // the ball's poles hold degenerate triangles, which take no draw
    for (int64_t n : before.TriangleDraws(content::SampledAs{1})) withArea += n > 0 ? 1 : 0;
    struct Case {
        content::SampledAs reading;
        int64_t texels;
    };
    for (const Case& c : {Case{{1}, withArea - 1}, Case{{1, 1.0f}, triangles - 1}, Case{{10, 1.0f}, 10 * triangles - 10}}) {
        ObjbMesh mesh = before;
        EXPECT_FALSE(mesh.FillGrid(c.reading, c.texels)) << c.texels;
        for (size_t g = 0; g < mesh.groups.size(); ++g) {
            EXPECT_EQ(mesh.groups[g].positions, before.groups[g].positions);
            EXPECT_EQ(mesh.groups[g].indices, before.groups[g].indices);
        }
    }
}

// The mesh as the camera frames it: centred on its box, the largest half side given, one group of the
// same triangles, repeated until the sampler's draws reach the grid.
TEST(ObjbMeshFraming, CentresScalesAndRepeatsUntilTheGridIsReached) {
    struct Case {
        int multiplier;
        int64_t texels;
        int repeats;
    };
    // At half side 2 each of the three triangles has L = 16: 400 draws each, 1200 a pass at multiplier 1.
    const Case cases[] = {
        {1, 1200, 1},      // exactly enough
        {1, 1201, 2},      // one texel more needs a second pass
        {1, 3000, 3},
        {3080, 1000, 1},   // far more than the grid: one pass, the ring keeps the last draws
    };
    for (const Case& c : cases) {
        ObjbMesh mesh = TwoGroups(1.0f, 1.0f);  // box 0..1 on every axis
        EXPECT_EQ(mesh.FrameAndFill(2.0f, c.multiplier, c.texels, 1.0), c.repeats) << c.texels;
        ASSERT_EQ(mesh.groups.size(), 1u);
        float box[6];
        mesh.Bounds(box);
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(box[a], -2.0f) << a;
            EXPECT_FLOAT_EQ(box[a + 3], 2.0f) << a;
        }
        const ObjbGroup& g = mesh.groups[0];
        EXPECT_EQ(g.VertexCount(), 7);
        ASSERT_EQ(g.indices.size(), 9u * c.repeats);
        // Every pass holds the three triangles once, in the same order.
        for (int r = 1; r < c.repeats; ++r)
            for (int i = 0; i < 9; ++i) EXPECT_EQ(g.indices[9 * r + i], g.indices[i]);
        EXPECT_GE(mesh.Quantized().SampleDraws(c.multiplier), c.texels);
    }
}

TEST(ObjbMeshFraming, KeepsEachVertexWithItsNormalAndColour) {
    ObjbMesh mesh = TwoGroups(1.0f, 1.0f);
    const ObjbMesh before = mesh;
    mesh.FrameAndFill(1.0f, 1, 1, 1.0);
    const ObjbGroup& g = mesh.groups[0];
    // Group 0's vertices first, then group 1's; the triangles name the same corners as before.
    int vertex = 0;
    for (const ObjbGroup& old : before.groups) {
        for (int v = 0; v < old.VertexCount(); ++v, ++vertex) {
            for (int a = 0; a < 3; ++a) {
                EXPECT_FLOAT_EQ(g.positions[3 * vertex + a], (old.positions[3 * v + a] - 0.5f) * 2.0f);
                EXPECT_EQ(g.normals[3 * vertex + a], old.normals[3 * v + a]);
                EXPECT_EQ(g.colours[3 * vertex + a], old.colours[3 * v + a]);
            }
        }
    }
    std::multiset<std::vector<int32_t>> want{{0, 1, 2}, {3, 4, 5}, {3, 5, 6}}, got;
    for (size_t t = 0; t < g.indices.size(); t += 3) got.insert({g.indices[t], g.indices[t + 1], g.indices[t + 2]});
    EXPECT_EQ(got, want);
}

#ifdef OXU_HAVE_TMESH
TEST_F(ObjbMeshTest, SystemLoaderReadsTheWrittenMesh) {
    ObjbMesh mesh = TwoGroups();
    ASSERT_TRUE(content::WriteObjb(Path("m.objb"), mesh));
    TMesh loaded;
    ASSERT_TRUE(loaded.LoadObjb(Path("m.objb"), 1.0f, true, MeshUpload::CpuOnly));
    ASSERT_EQ(loaded.groupCount, 2);
    for (int g = 0; g < 2; ++g) {
        const ObjbGroup& want = mesh.groups[g];
        const TMeshGroup& got = loaded.groups[g];
        ASSERT_EQ(got.vertexCount, want.VertexCount());
        ASSERT_EQ(got.indexCount, static_cast<int>(want.indices.size()));
        for (size_t i = 0; i < want.positions.size(); ++i) {
            EXPECT_EQ(got.positions[i], want.positions[i]);
            EXPECT_EQ(got.normals[i], want.normals[i]);
            EXPECT_FLOAT_EQ(got.colours[i], want.colours[i] * 0.5f + 0.5f);
        }
        for (size_t i = 0; i < want.indices.size(); ++i) EXPECT_EQ(got.indices[i], want.indices[i]);
    }
}

// The OBJ text of a mesh, read by the system's OBJ loader: every group an object, every vertex one of
// the loader's (none merged), each triangle's corners at their positions with their normals in the
// group's colours and the normals' x and y in its normals, every value the same float (values that no
// short decimal holds among them).
TEST_F(ObjbMeshTest, SystemObjLoaderReadsTheObjTextAsTheSameTrianglesAndNormals) {
    ObjbMesh mesh = TwoGroups(0.1f, -1.0f / 3.0f);
    mesh.groups[0].positions[2] = 1e-7f;
    mesh.groups[1].normals[0] = 0.6f;
    mesh.groups[1].normals[2] = -0.8f;
    ASSERT_TRUE(content::WriteObjText(Path("m.obj"), mesh));
    TMesh loaded;
    testing::internal::CaptureStdout();
    const bool read = loaded.LoadObj(Path("m.obj"), true, MeshUpload::CpuOnly);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(read);
    ASSERT_EQ(loaded.groupCount, 2);
    EXPECT_EQ(loaded.GetVertexCount(), 7);
    for (int g = 0; g < 2; ++g) {
        SCOPED_TRACE(g);
        const ObjbGroup& want = mesh.groups[g];
        ExpectObjGroupCorners(loaded.groups[g], want.positions.data(), want.normals.data(), want.indices.data(),
                              static_cast<int>(want.indices.size()));
    }
}

// A filled mesh as its scene's particle source reads and samples it, through the loader's quantized
// copy or raw, at a load scale: every draw lands in a texel of its own (the ring ends back at texel
// 0), none is left empty, and every group holds the draws it was given.
TEST_F(ObjbMeshTest, TheParticleSourceSamplesAFilledMeshIntoEveryTexelOnce) {
    struct Case {
        const char* what;
        content::SampledAs reading;
        int texels;
    };
    const Case cases[] = {
        {"through the cache", {300}, 200000},
        {"through the cache at a load scale", {252, -1.0f, 50.0f}, 150000},
        {"raw at a load scale", {40, -1.0f, 0.5f, true}, 30000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ObjbMesh mesh = CurvedGroups();
        ASSERT_TRUE(mesh.FillGrid(c.reading, c.texels));
        ASSERT_TRUE(content::WriteObjb(Path("filled.objb"), mesh));
        TextureObject source;
        source.AllocateArrays(c.texels, 1);
        source.loadScale = c.reading.loadScale;
        source.forceRaw = c.reading.raw;
        testing::internal::CaptureStdout();
        const bool sampled = source.LoadAndSample(Path("filled.objb"), c.texels, 1, c.reading.multiplier, 1, TVector(1, 1, 1),
                                                  TVector(-1000, -1000, -1000), TVector(1000, 1000, 1000), -1.0f);
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(sampled);
        EXPECT_EQ(source.sampleCount, 0);
        std::vector<int64_t> perGroup(mesh.groups.size(), 0), wanted(mesh.groups.size(), 0);
        int empty = 0;
        for (int k = 0; k < c.texels; ++k) {
            const float* p = &source.positions[4 * static_cast<size_t>(k)];
            if (p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f && p[3] == 0.0f) ++empty;
            else ++perGroup[static_cast<size_t>(p[3])];
        }
        EXPECT_EQ(empty, 0);
        const std::vector<int64_t> draws = mesh.TriangleDraws(c.reading);
        size_t t = 0;
        for (size_t g = 0; g < mesh.groups.size(); ++g)
            for (size_t k = 0; k < mesh.groups[g].indices.size() / 3; ++k) wanted[g] += draws[t++];
        EXPECT_EQ(perGroup, wanted);
        std::filesystem::remove(Path("filled.objbcomp"));
    }
}

// The loader reads a mesh through its quantized copy once it has made one; a rewritten mesh must not
// be shadowed by the copy of the mesh it replaced.
TEST_F(ObjbMeshTest, RewrittenMeshIsReadInPlaceOfTheCopyOfTheOldOne) {
    ASSERT_TRUE(content::WriteObjb(Path("m.objb"), TwoGroups(1.0f, 1.0f)));
    {
        TMesh first;
        ASSERT_TRUE(first.LoadObjb(Path("m.objb"), 1.0f, false, MeshUpload::CpuOnly));
    }
    ASSERT_TRUE(std::filesystem::exists(Path("m.objbcomp"))) << "the loader made no quantized copy";
    ASSERT_TRUE(content::WriteObjb(Path("m.objb"), TwoGroups(5.0f, 3.0f)));
    TMesh second;
    ASSERT_TRUE(second.LoadObjb(Path("m.objb"), 1.0f, false, MeshUpload::CpuOnly));
    ASSERT_EQ(second.groupCount, 2);
    EXPECT_NEAR(second.groups[0].positions[3], 5.0f, 1e-3f);
    EXPECT_NEAR(second.groups[0].positions[7], 3.0f, 1e-3f);
}
#endif

}  // namespace
