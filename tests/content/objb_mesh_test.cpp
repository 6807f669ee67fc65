#include "content/ObjbMesh.h"

#include <cstring>

#include "tests/content/TempFolder.h"

#if __has_include("assets/TMesh.h")
#include "assets/TMesh.h"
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
#endif

}  // namespace
