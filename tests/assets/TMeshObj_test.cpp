#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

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
  EXPECT_EQ(mesh.objectStarts, (std::vector<int>{0, 3})) << "no object line: the faces are one object";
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

struct ObjectCase {
  const char* name;
  const char* statements;         // after kSquarePositions
  std::vector<int> objectStarts;  // every object's first triangle, closed by the total
  const char* line;               // what the one line naming the file says, or "" for none
};

void PrintTo(const ObjectCase& c, std::ostream* os) { *os << c.name; }

class MeshObjObjectTest : public testing::TestWithParam<ObjectCase> {};

// Object lines are optional: faces outside any (before the first, or in a file without one) form an
// object of their own, the first, which becomes a group like the others. A file of positions alone
// draws nothing and is named in one line.
TEST_P(MeshObjObjectTest, FacesOutsideAnyObjectLineFormTheFirstObject) {
  const ObjectCase& c = GetParam();
  TMesh mesh;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Parse(mesh, std::string(kSquarePositions) + c.statements, true));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, *c.line ? "OBJ: test.obj: " + std::string(c.line) + "\n" : std::string());
  EXPECT_EQ(mesh.objectStarts, c.objectStarts);
  const int objects = static_cast<int>(c.objectStarts.size()) - 1;
  ASSERT_EQ(mesh.groupCount, objects);
  for (int o = 0; o < objects; ++o) {
    const int first = c.objectStarts[static_cast<size_t>(o)], count = c.objectStarts[static_cast<size_t>(o) + 1] - first;
    const TMeshGroup& g = mesh.groups[o];
    ASSERT_EQ(g.indexCount, 3 * count) << "object " << o;
    for (int k = 0; k < 3 * count; ++k) EXPECT_EQ(g.indices[k], mesh.indices[3 * static_cast<size_t>(first) + k]) << o;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeshObjObjectTest,
    testing::Values(ObjectCase{"NoObjectLine", "f 1 2 3\nf 1 3 4\n", {0, 2}, ""},
                    ObjectCase{"FacesBeforeTheFirstObject", "f 1 2 3\no top\nf 1 3 4\nf 1 4 5\n", {0, 1, 3}, ""},
                    ObjectCase{"GroupLinesAreNotObjects", "g base\nf 1 2 3\ng top\nf 1 3 4\n", {0, 2}, ""},
                    ObjectCase{"ObjectLineFirst", "o base\nf 1 2 3\no top\nf 1 3 4\nf 1 4 5\n", {0, 1, 3}, ""},
                    ObjectCase{"ObjectLineAfterTheLastFace", "f 1 2 3\nf 1 3 4\no empty\n", {0, 2, 2}, ""},
                    ObjectCase{"NoFaces", "", {0}, "holds no faces"},
                    ObjectCase{"AnObjectWithoutFaces", "o empty\n", {0, 0}, "holds no faces"},
                    ObjectCase{"OnlyFacesOfTwoCorners", "f 1 2\nf 3 4\n", {0}, "holds no faces"}),
    [](const testing::TestParamInfo<ObjectCase>& info) { return std::string(info.param.name); });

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

// Positions whose x is their 1-based number, one texture coordinate and one normal.
const char* kNumberedPositions = "v 1 0 0\nv 2 0 0\nv 3 1 0\nv 4 1 1\nv 5 0 1\nvt 0 0\nvn 0 0 1\n";

// The position number of every stored corner, triangle after triangle.
std::vector<int> CornerNumbers(const TMesh& mesh) {
  std::vector<int> numbers;
  for (int index : mesh.indices) numbers.push_back(static_cast<int>(PositionOf(mesh, index).x));
  return numbers;
}

struct NumberCase {
  const char* name;
  const char* line;
  std::vector<float> values;  // what the line's list holds after it
};

class MeshObjNumberTest : public testing::TestWithParam<NumberCase> {};

// A statement keeps the numbers read before the first that does not parse; the rest stay 0, the
// element still takes its place, and the file loads.
TEST_P(MeshObjNumberTest, NumbersAreTakenAsRead) {
  const NumberCase& c = GetParam();
  const std::string keyword(c.line, std::strcspn(c.line, " "));
  TMesh mesh;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Parse(mesh, std::string(c.line) + "\nv 7 8 9\nvn 7 8 9\nvt 7 8\nf -1 -1 -1\n"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  const std::vector<float>& list =
      keyword == "v" ? mesh.filePositions : (keyword == "vn" ? mesh.fileNormals : mesh.fileUVs);
  std::vector<float> expected = c.values;
  for (float next : {7.0f, 8.0f, 9.0f}) {
    if (expected.size() < list.size()) expected.push_back(next);
  }
  EXPECT_EQ(list, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeshObjNumberTest,
    testing::Values(NumberCase{"MissingCoordinate", "v 1 2", {1, 2, 0}},
                    NumberCase{"NoCoordinates", "v", {0, 0, 0}},
                    NumberCase{"GarbageBeforeANumber", "v 1 2 x3", {1, 2, 0}},
                    NumberCase{"GarbageAfterANumber", "v 1.5abc 2 3", {1.5f, 0, 0}},
                    NumberCase{"DecimalComma", "v 1,5 2 3", {1, 0, 0}},
                    NumberCase{"SignsAndExponents", "v +1 -2 3e1", {1, -2, 30}},
                    NumberCase{"BelowTheFloatRange", "v 1 1e-60 -1e-400", {1, 0, 0}},
                    NumberCase{"VertexColours", "v 1 2 3 0.5 0.25 1", {1, 2, 3}},
                    NumberCase{"MalformedNormal", "vn 1 , 2", {1, 0, 0}},
                    NumberCase{"MissingUV", "vt 1", {1, 0}},
                    NumberCase{"UVWithDepth", "vt 0.5 0.25 0", {0.5f, 0.25f}}),
    [](const testing::TestParamInfo<NumberCase>& info) { return std::string(info.param.name); });

struct FaceCase {
  const char* name;
  const char* face;
  std::vector<int> corners;  // position numbers of the face's stored triangles
};

class MeshObjFaceTest : public testing::TestWithParam<FaceCase> {};

// A polygon is read up to the first token that is not a corner of its first corner's form; fewer
// than three corners add no triangle. Both passes agree, and the next line is a statement again.
TEST_P(MeshObjFaceTest, PolygonsAreTakenAsRead) {
  const FaceCase& c = GetParam();
  TMesh mesh;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Parse(mesh, std::string(kNumberedPositions) + c.face + "\nf 5 4 3\n"));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  std::vector<int> expected = c.corners;
  expected.insert(expected.end(), {5, 4, 3});
  EXPECT_EQ(CornerNumbers(mesh), expected);
  EXPECT_EQ(mesh.GetIndexCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(mesh.objectStarts.back(), mesh.triangleCount);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeshObjFaceTest,
    testing::Values(FaceCase{"TwoCorners", "f 1 2", {}}, FaceCase{"OneCorner", "f 1", {}},
                    FaceCase{"NoCorners", "f", {}},
                    FaceCase{"CommentAfterTheFace", "f 1 2 3 # 4 5", {1, 2, 3}},
                    FaceCase{"CommentGluedToACorner", "f 1 2 3 4#5", {1, 2, 3, 1, 3, 4}},
                    FaceCase{"GarbageAfterAnIndex", "f 1 2 3x 4", {1, 2, 3}},
                    FaceCase{"DecimalIndex", "f 1 2 3.5 4", {1, 2, 3}},
                    FaceCase{"SecondCornerOfAnotherForm", "f 1/1 2 3/1", {}},
                    FaceCase{"LaterCornerOfAnotherForm", "f 1/1 2/1 3/1 4 5/1", {1, 2, 3}},
                    FaceCase{"TabsAndTrailingBlanks", "f\t1\t2  3 \t ", {1, 2, 3}},
                    FaceCase{"NegativeInEveryForm", "f -5/-1/-1 -4/-1/-1 -3/-1/-1 -2/-1/-1", {1, 2, 3, 1, 3, 4}},
                    FaceCase{"PositionsAndNormals", "f 2//1 3//-1 4//1", {2, 3, 4}},
                    FaceCase{"SignedIndices", "f +1 +2 -1", {1, 2, 5}}),
    [](const testing::TestParamInfo<FaceCase>& info) { return std::string(info.param.name); });

struct OutsideCase {
  const char* name;
  const char* face;
  const char* reason;
  bool read;                     // the face is read without the element it names; else skipped
  std::vector<int> corners;      // position numbers of every stored corner
};

class MeshObjOutsideTest : public testing::TestWithParam<OutsideCase> {};

// A face with a position index outside the positions read so far is skipped whole; one whose texture
// or normal index names one the file does not hold is read without that element. Either way one line
// names the file, with the count and the first face's line; the faces around it load.
TEST_P(MeshObjOutsideTest, FaceIsSkippedOrReadWithoutTheElementWithOneLine) {
  const OutsideCase& c = GetParam();
  TMesh mesh;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Parse(mesh, std::string(kNumberedPositions) + "o a\n" + c.face + "\nf 5 4 3\n", true));
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string what = c.read ? "1 face read without the texture coordinates or normals they name, which the file does not hold"
                                  : "1 face skipped, naming positions the file does not hold";
  EXPECT_EQ(err, "OBJ: test.obj: " + what + " (the first at line 9: " + std::string(c.reason) + ")\n");
  std::vector<int> corners = c.corners;
  corners.insert(corners.end(), {5, 4, 3});
  EXPECT_EQ(CornerNumbers(mesh), corners);
  const int triangles = static_cast<int>(corners.size() / 3);
  EXPECT_EQ(mesh.triangleCount, triangles);
  EXPECT_EQ(mesh.triangleMaterials.size(), static_cast<size_t>(triangles));
  EXPECT_EQ(mesh.objectStarts, (std::vector<int>{0, triangles}));
  ASSERT_EQ(mesh.groupCount, 1);
  EXPECT_EQ(mesh.groups[0].indexCount, 3 * triangles);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MeshObjOutsideTest,
    testing::Values(
        OutsideCase{"IndexZero", "f 0 1 2", "position index 0 outside the 5 positions read so far", false, {}},
        OutsideCase{"IndexAhead", "f 1 2 6", "position index 6 outside the 5 positions read so far", false, {}},
        OutsideCase{"NegativeTooFar", "f -6 1 2", "position index -6 outside the 5 positions read so far", false, {}},
        OutsideCase{"LastCornerOfAFan", "f 1 2 3 4 9", "position index 9 outside the 5 positions read so far", false, {}},
        OutsideCase{"BeyondInt", "f 1 2 99999999999", "position index 2147483647 outside the 5 positions read so far",
                    false, {}},
        OutsideCase{"PositionAndNormal", "f 1//1 2//1 9//7", "position index 9 outside the 5 positions read so far",
                    false, {}},
        OutsideCase{"TextureIndex", "f 1/1 2/2 3/1", "texture index 2 outside the 1 texture coordinates read so far",
                    true, {1, 2, 3}},
        OutsideCase{"NormalIndex", "f 1//1 2//1 3//-2", "normal index -2 outside the 1 normals read so far", true,
                    {1, 2, 3}},
        OutsideCase{"NormalOfAQuad", "f 1/1/1 2/1/1 3/1/1 4/1/2", "normal index 2 outside the 1 normals read so far",
                    true, {1, 2, 3, 1, 3, 4}}),
    [](const testing::TestParamInfo<OutsideCase>& info) { return std::string(info.param.name); });

// A model whose faces all name normals it does not hold (its "vn" lines lost) loads every face with
// smooth normals from its shape, as a model without normals does; many bad faces of either kind give
// one line each for the file, never a line a face.
TEST(MeshObjOutside, ManyBadFacesGiveOneLineAndFacesWithoutTheirNormalsGetSmoothOnes) {
  std::string model = "o cube\n";
  for (int k = 0; k < 8; ++k)
    model += "v " + std::to_string(k & 1) + " " + std::to_string(k >> 1 & 1) + " " + std::to_string(k >> 2 & 1) + "\n";
  // The cube's six sides, two triangles each, every corner naming a normal.
  const int sides[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
  std::string faces;
  int badPositions = 0;
  for (int round = 0; round < 3; ++round) {
    for (const auto& q : sides) {
      faces += "f " + std::to_string(q[0]) + "//1 " + std::to_string(q[1]) + "//2 " + std::to_string(q[2]) + "//3\n";
      faces += "f " + std::to_string(q[0]) + "//4 " + std::to_string(q[2]) + "//5 " + std::to_string(q[3]) + "//6\n";
    }
    faces += "f 1 2 " + std::to_string(20 + round) + "\n";
    ++badPositions;
  }
  TMesh mesh;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Parse(mesh, model + faces));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "OBJ: test.obj: 3 faces skipped, naming positions the file does not hold (the first at line 22: position "
            "index 20 outside the 8 positions read so far)\n"
            "OBJ: test.obj: 36 faces read without the texture coordinates or normals they name, which the file does "
            "not hold (the first at line 10: normal index 1 outside the 0 normals read so far)\n");
  EXPECT_EQ(mesh.triangleCount, 36);
  ASSERT_FALSE(mesh.vertices.empty());
  // Every corner's smooth normal points away from the cube's centre.
  for (const TMeshVertex& v : mesh.vertices) {
    const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    EXPECT_NEAR(length, 1.0f, 1e-5f);
    EXPECT_GT(v.nx * (v.x - 0.5f) + v.ny * (v.y - 0.5f) + v.nz * (v.z - 0.5f), 0.0f);
  }

  // The same faces in a model that holds one normal: the faces naming it keep it, the others get
  // smooth normals from their shape.
  TMesh mixed;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Parse(mixed, model + "vn 0 0 -1\nf 1//1 3//1 4//1\n" + faces));
  testing::internal::GetCapturedStderr();
  int kept = 0;
  for (const TMeshVertex& v : mixed.vertices) {
    const float length = std::sqrt(v.nx * v.nx + v.ny * v.ny + v.nz * v.nz);
    EXPECT_NEAR(length, 1.0f, 1e-5f);
    kept += v.nx == 0.0f && v.ny == 0.0f && v.nz == -1.0f;
  }
  EXPECT_EQ(kept, 3) << "the face naming the file's normal keeps it";
}

// An exported cube side as modelling tools write it: header comments, a material library, an
// object, smoothing and group lines, position/uv/normal corners. Line ends and blanks vary by tool
// and must not change the model.
TEST(MeshObjTest, FilesOfModellingToolsLoad) {
  const std::string exported =
      "# exported by a modelling tool\n# www.example.org\nmtllib cube.mtl\no Cube\n"
      "v 1.000000 1.000000 -1.000000\nv 1.000000 -1.000000 -1.000000\n"
      "v 1.000000 1.000000 1.000000\nv 1.000000 -1.000000 1.000000\n"
      "vt 0.625000 0.500000\nvt 0.875000 0.500000\nvt 0.875000 0.750000\nvt 0.625000 0.750000\n"
      "vn 0.0000 1.0000 0.0000\nvn 1.0000 0.0000 0.0000\nusemtl Material\ns off\ng side\n"
      "f 1/1/2 3/2/2 4/3/2 2/4/2\n";
  TMesh reference;
  testing::internal::CaptureStderr();
  ASSERT_TRUE(Parse(reference, exported, true));
  EXPECT_EQ(reference.triangleCount, 2);
  ASSERT_EQ(reference.vertices.size(), 4u);
  EXPECT_EQ(reference.vertices[1].z, 1.0f);
  EXPECT_EQ(reference.vertices[1].u, 0.875f);
  EXPECT_EQ(reference.vertices[2].nx, 1.0f) << "the file's normal, not a computed one";
  EXPECT_EQ(reference.materialCount, 1);
  EXPECT_EQ(reference.groupCount, 1);
  EXPECT_EQ(reference.objectStarts, (std::vector<int>{0, 2}));

  auto replaceAll = [](std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
      text.replace(at, from.size(), to);
    }
    return text;
  };
  const std::vector<std::pair<const char*, std::string>> variants = {
      {"windows line ends", replaceAll(exported, "\n", "\r\n")},
      {"tabs between words", replaceAll(exported, " ", "\t")},
      {"trailing blanks", replaceAll(exported, "\n", " \t \n")},
      {"no end of line at the end", exported.substr(0, exported.size() - 1)},
  };
  for (const auto& [name, text] : variants) {
    TMesh mesh;
    ASSERT_TRUE(Parse(mesh, text, true)) << name;
    EXPECT_EQ(mesh.indices, reference.indices) << name;
    ASSERT_EQ(mesh.vertices.size(), reference.vertices.size()) << name;
    EXPECT_EQ(std::memcmp(mesh.vertices.data(), reference.vertices.data(), 4 * sizeof(TMeshVertex)), 0) << name;
    EXPECT_EQ(mesh.objectStarts, reference.objectStarts) << name;
    EXPECT_EQ(mesh.materialCount, reference.materialCount) << name;
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MeshObjTest, MissingFileReturnsFalse) {
  TempFolder dir;
  TMesh mesh;
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  EXPECT_FALSE(mesh.LoadObj(dir.File("none.obj"), true, MeshUpload::CpuOnly));
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_NE(err.find(dir.File("none.obj") + ": cannot be opened (No such file or directory)"), std::string::npos) << err;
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
