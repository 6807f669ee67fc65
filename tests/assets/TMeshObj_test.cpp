#include <gtest/gtest.h>

#include <cmath>

#include "assets/TMesh.h"
#include "platform/Random.h"
#include "tests/assets/AssetTestFiles.h"

using oxu::test::TempFolder;
using oxu::test::WriteText;

namespace {

// Parses as an ordinary load does, with mirroring off unless the test set it.
bool Parse(TMesh& mesh, const std::string& text, bool groups = false, bool mirror = false) {
  mesh.mirrorVertices = mirror ? 1 : 0;
  testing::internal::CaptureStdout();
  const bool ok = mesh.LoadObjText(text.data(), text.size(), "test.obj", groups, MeshUpload::CpuOnly);
  testing::internal::GetCapturedStdout();
  return ok;
}

std::vector<int> Indices(const TMesh& mesh) { return mesh.indices; }

TVector PositionOf(const TMesh& mesh, int vertex) {
  const TMeshVertex& v = mesh.vertices[static_cast<size_t>(vertex)];
  return TVector(v.x, v.y, v.z);
}

const char* kSquarePositions = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 2 0\n";

}  // namespace

TEST(MeshObjTest, PolygonsBecomeFansInOrder) {
  TMesh mesh;
  ASSERT_TRUE(Parse(mesh, std::string(kSquarePositions) + "f 1 2 3 4 5\n"));
  EXPECT_EQ(mesh.triangleCount, 3);
  ASSERT_EQ(mesh.vertices.size(), 5u);
  // (1, 2, 3), (1, 3, 4), (1, 4, 5) in that order, vertices made in corner order.
  EXPECT_EQ(Indices(mesh), (std::vector<int>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
  EXPECT_EQ(PositionOf(mesh, 4).y, 2.0f);
  EXPECT_EQ(mesh.objectStarts, (std::vector<int>{3})) << "no object line: only the total";
}

TEST(MeshObjTest, NegativeIndicesCountBackFromTheLastRead) {
  TMesh mesh;
  ASSERT_TRUE(Parse(mesh, "v 9 9 9\nv 1 0 0\nv 2 0 0\nv 3 0 0\nf -3 -2 -1\nv 4 0 0\nf -1 -2 -3\n"));
  EXPECT_EQ(PositionOf(mesh, mesh.indices[0]).x, 1.0f);
  EXPECT_EQ(PositionOf(mesh, mesh.indices[2]).x, 3.0f);
  EXPECT_EQ(PositionOf(mesh, mesh.indices[3]).x, 4.0f);
  EXPECT_EQ(PositionOf(mesh, mesh.indices[5]).x, 2.0f);
}

TEST(MeshObjTest, EqualCornersShareAVertexAndDifferentUVsDoNot) {
  TMesh mesh;
  ASSERT_TRUE(Parse(mesh,
                    "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvt 0.5 0.5\nvn 0 0 1\n"
                    "f 1/1/1 2/2/1 3/3/1\nf 1/1/1 3/3/1 2/4/1\n"));
  ASSERT_EQ(mesh.triangleCount, 2);
  EXPECT_EQ(mesh.indices[3], mesh.indices[0]);
  EXPECT_EQ(mesh.indices[4], mesh.indices[2]);
  EXPECT_NE(mesh.indices[5], mesh.indices[1]) << "same position, other texture coordinate";
  EXPECT_EQ(mesh.vertices.size(), 4u);
  EXPECT_EQ(mesh.vertices[3].u, 0.5f);
  EXPECT_EQ(mesh.vertices[0].nz, 1.0f);
  EXPECT_EQ(mesh.faceUVs, (std::vector<int>{0, 0}));
  EXPECT_TRUE(mesh.HasUVs() && mesh.HasNormals());
}

TEST(MeshObjTest, PositionNormalPolygonsRecordTheirQuad) {
  TMesh mesh;
  ASSERT_TRUE(Parse(mesh, std::string(kSquarePositions) + "vn 0 0 1\nf 1//1 2//1 3//1 4//1\n"));
  ASSERT_EQ(mesh.quadFaces.size(), 1u);
  EXPECT_EQ(mesh.quadFaces[0], (std::array<int, 4>{0, 1, 2, 3}));
  EXPECT_EQ(mesh.triangleCount, 2);
}

TEST(MeshObjTest, MissingNormalsAreSmoothedByArea) {
  TMesh mesh;
  // Two triangles meeting at an edge, one in the z = 0 plane (area 0.5) and one folded up (area 1).
  ASSERT_TRUE(Parse(mesh, "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 2\nf 1 2 3\nf 1 4 2\n"));
  EXPECT_TRUE(mesh.HasNormals());
  const TMeshVertex& shared = mesh.vertices[0];
  const float length = std::sqrt(shared.nx * shared.nx + shared.ny * shared.ny + shared.nz * shared.nz);
  EXPECT_NEAR(length, 1.0f, 1e-6);
  // (0, 0, 1) x 1 from the first, (0, 1, 0) x 2 from the second (unnormalised cross products).
  EXPECT_NEAR(shared.ny / shared.nz, 2.0f, 1e-5);
  EXPECT_EQ(mesh.cornerPositions.size(), 6u);
}

TEST(MeshObjTest, DegenerateTrianglesLeaveAZeroNormalNotNaN) {
  TMesh mesh;
  ASSERT_TRUE(Parse(mesh, "v 0 0 0\nv 1 1 1\nv 2 2 2\nf 1 2 3\n"));
  for (const TMeshVertex& v : mesh.vertices) {
    EXPECT_EQ(v.nx, 0.0f);
    EXPECT_EQ(v.nz, 0.0f);
  }
}

TEST(MeshObjTest, MaterialsAreSlotsAndRunsSortByAlpha) {
  TMesh plain;
  ASSERT_TRUE(Parse(plain, std::string(kSquarePositions) + "usemtl red\nf 1 2 3\n"));
  ASSERT_EQ(plain.materials.size(), 1u);
  EXPECT_EQ(plain.materials[0].name, "default");
  EXPECT_EQ(plain.materials[0].diffuse[0], 0.8f);
  EXPECT_EQ(plain.triangleMaterials[0], 0) << "a name absent from the index selects slot 0";

  TMesh slots;
  ASSERT_TRUE(Parse(slots, std::string("mtllib a.mtl\nmtllib b.mtl\n") + kSquarePositions + "f 1 2 3\n"));
  EXPECT_EQ(slots.materialCount, 2);
  EXPECT_EQ(slots.materials.size(), 2u);

  // Runs of alpha 1, 0.5, 1 in triangle order sort to the two alpha-1 runs, then the 0.5 run.
  TMesh runs;
  runs.materials = {TMaterial::Default(), TMaterial::Default()};
  runs.materials[1].alpha = 0.5f;
  runs.triangleMaterials = {0, 0, 1, 0};
  runs.BuildMaterialRuns();
  ASSERT_EQ(runs.runCount, 3);
  EXPECT_EQ(runs.runs[0].firstIndex, 0);
  EXPECT_EQ(runs.runs[0].triangles, 2);
  EXPECT_EQ(runs.runs[1].firstIndex, 9);
  EXPECT_EQ(runs.runs[2].firstIndex, 6);
  EXPECT_EQ(runs.runs[2].material, &runs.materials[1]);
}

TEST(MeshObjTest, ObjectsBecomeCpuGroupsWithScaleAndOffset) {
  TMesh mesh;
  mesh.scale = TVector(2, 2, 2);
  mesh.offset = TVector(0, 10, 0);
  ASSERT_TRUE(Parse(mesh, std::string(kSquarePositions) + "o first\nf 1 2 3\no second\nf 1 3 4\nf 1 4 5\n", true));
  ASSERT_EQ(mesh.groupCount, 2);
  EXPECT_EQ(mesh.objectStarts, (std::vector<int>{0, 1, 3}));
  const TMeshGroup& second = mesh.groups[1];
  EXPECT_EQ(second.vertexCount, 5) << "every group carries every vertex";
  EXPECT_EQ(second.indexCount, 6);
  EXPECT_EQ(second.indices[0], 0);
  EXPECT_EQ(second.positions[3 * 4 + 1], 14.0f);
  EXPECT_EQ(second.normals[2], 1.0f) << "(u, v, 1) in the normal slot";
  EXPECT_EQ(second.colours[2], 1.0f) << "the vertex normal in the colour slot";
  EXPECT_EQ(second.vao, 0u);
  EXPECT_EQ(mesh.bbMax.y, 14.0f);
  EXPECT_EQ(mesh.bbMin.y, 10.0f);
  EXPECT_EQ(mesh.GroupCenter(0).x, (0 + 1 + 1) * 0.33333f);
}

TEST(MeshObjTest, ReadingSeedsTheThreadsGeneratorAndMirrorsOnlyTheDebugFile) {
  TMesh mesh;
  ASSERT_TRUE(Parse(mesh, "v 1 1 1\nv 2 2 2\nv 3 3 3\nf 1 2 3\n", false, true));
  oxu::SeedRandom(123456);
  for (int k = 0; k < 3; ++k) {
    const float sign = oxu::NextRandom() % 2 == 0 ? -1.0f : 1.0f;
    EXPECT_EQ(mesh.filePositions[3 * k], sign * static_cast<float>(k + 1)) << k;
  }
  TempFolder dir;
  WriteText(dir.File("m.obj"), "v 1 1 1\nv 2 2 2\nv 3 3 3\nf 1 2 3\n");
  TMesh loaded;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(loaded.LoadObj(dir.File("m.obj"), false, MeshUpload::CpuOnly));
  EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Obj Load: " + dir.File("m.obj") + "\n", 0), 0u);
  EXPECT_EQ(loaded.mirrorVertices, 0);
  EXPECT_EQ(loaded.filePositions[0], 1.0f);
  EXPECT_EQ(loaded.folder, dir.Path().string() + "/");
  EXPECT_EQ(loaded.objLoaded, 1);
}

TEST(MeshObjTest, WindowsLineEndsAndCommentsAreAccepted) {
  TMesh mesh;
  ASSERT_TRUE(Parse(mesh, "# comment\r\nv 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\ng part\r\ns 1\r\nf 1 2 3\r\n"));
  EXPECT_EQ(mesh.triangleCount, 1);
}

struct BadObj {
  const char* name;
  const char* text;
  const char* reason;
};

class MeshObjBadFileTest : public testing::TestWithParam<BadObj> {};

TEST_P(MeshObjBadFileTest, FailsWithOneLineAndAnEmptyModel) {
  TMesh mesh;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(Parse(mesh, GetParam().text, true));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(err.find("test.obj: line "), std::string::npos) << err;
  EXPECT_NE(err.find(GetParam().reason), std::string::npos) << err;
  EXPECT_EQ(mesh.objLoaded, 0);
  EXPECT_TRUE(mesh.vertices.empty());
  EXPECT_EQ(mesh.triangleCount, 0);
  EXPECT_EQ(mesh.groupCount, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeshObjBadFileTest,
    testing::Values(BadObj{"MissingCoordinate", "v 1 2\n", "line 1: a position needs three numbers"},
                    BadObj{"MalformedCoordinate", "v 1 2 x3\n", "a position needs three numbers"},
                    BadObj{"MalformedNormal", "vn 1 , 2\n", "a normal needs three numbers"},
                    BadObj{"MissingUV", "vt 1\n", "a texture coordinate needs two numbers"},
                    BadObj{"IndexZero", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", "position index 0 outside the 3"},
                    BadObj{"IndexAhead", "v 0 0 0\nv 1 0 0\nf 1 2 3\nv 0 1 0\n", "line 3: position index 3 outside the 2"},
                    BadObj{"NegativeTooFar", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", "position index -4"},
                    BadObj{"UVIndexBeyond", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/2 3/1\n", "texture index 2"},
                    BadObj{"NormalIndexBeyond", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1//1 2//1 3//1\n", "normal index 1"},
                    BadObj{"MixedForms", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2 3/1\n", "corner \"2\" is malformed"},
                    BadObj{"TwoCorners", "v 0 0 0\nv 1 0 0\nf 1 2\n", "needs three corners, this one has 2"},
                    BadObj{"NoCorners", "f\n", "a polygon without corners"},
                    BadObj{"GarbageCorner", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3x\n", "corner \"3x\""}),
    [](const testing::TestParamInfo<BadObj>& info) { return std::string(info.param.name); });

TEST(MeshObjTest, MissingFileReturnsFalse) {
  TempFolder dir;
  TMesh mesh;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(mesh.LoadObj(dir.File("none.obj"), true, MeshUpload::CpuOnly));
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find(dir.File("none.obj") + ": cannot be opened"), std::string::npos) << err;
  EXPECT_EQ(mesh.objLoaded, 0);
}

TEST(MeshTest, ConstructionBoundsAndEdits) {
  TMesh fresh;
  EXPECT_EQ(fresh.groupCount, 0);
  EXPECT_EQ(fresh.scale.x, 1.0f);
  EXPECT_EQ(fresh.GroupCenter(0).x, 0.0f);

  TMesh mesh;
  mesh.vertices = {{0, 0, -3, 0, 0, 0, 0, 1}, {4, 4, -1, 0, 0, 0, 0, 1}};
  TVector c;
  float ex, ey, ez, m;
  mesh.ComputeBounds(c, ex, ey, ez, m);
  EXPECT_EQ(c.z, -2.0f);
  EXPECT_EQ(ex, 4.0f);
  EXPECT_EQ(ez, 2.0f);
  EXPECT_EQ(m, 4.0f) << "equal x and y extents, smaller z";

  mesh.vertices = {{0, 0, 0, 0, 0, 0, 0, 1}, {4, 4, 4, 0, 0, 0, 0, 1}};
  mesh.FitToSize(2, true);
  EXPECT_EQ(mesh.vertices[0].x, -1.0f);
  EXPECT_EQ(mesh.vertices[1].z, 1.0f);
  EXPECT_EQ(mesh.maxExtent, 2.0f);

  mesh.indices = {0, 1, 1};
  mesh.FlipWinding();
  EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(mesh.vertices[0].nz, -1.0f);
  mesh.indices = {0, 1, 2};
  mesh.FlipWinding();
  mesh.FlipWinding();
  EXPECT_EQ(mesh.indices, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(mesh.vertices[0].nz, -1.0f);
}
