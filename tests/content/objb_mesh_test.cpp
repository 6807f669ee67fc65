#include "content/ObjbMesh.h"

#include <cstring>
#include <set>
#include <vector>

#include "tests/content/TempFolder.h"

#if __has_include("assets/TMesh.h")
#include "assets/TMesh.h"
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

TEST(ObjbMeshDraws, ScaleToFillReachesTheGridWithTheSmallestScaleAfterQuantizing) {
    for (int multiplier : {1, 305, 3080}) {
        ObjbMesh mesh = TwoGroups();
        const int64_t texels = 1524LL * 1524;
        float factor = mesh.ScaleToFill(multiplier, texels, 1.02);
        const int64_t target = static_cast<int64_t>(std::ceil(texels * 1.02));
        EXPECT_GE(mesh.Quantized().SampleDraws(multiplier), target) << multiplier;
        ObjbMesh smaller = TwoGroups();
        smaller.Scale(factor * 0.999f);
        EXPECT_LT(smaller.Quantized().SampleDraws(multiplier), target) << multiplier;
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
