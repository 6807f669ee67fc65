/*
 * Feeds OBJ text to the loader word by word and checks what it stores: vertices, normals, faces
 * grouped by material library, and the bounding box. Feed stands in for the file reader, and in
 * most parsing tests a MaterialTable attached beforehand replaces the disk behind readText. The
 * loader keeps its state between words, so the order of statements in a text decides which group
 * receives a face. Refused input is checked through the exception together with the line printed
 * to standard output.
 */
#include "animation/objloader.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// Splitting on whitespace drops the line breaks, so the loader must tell statements apart by their
// keywords alone. An exception from ParseToken ends the feed there, and the loader keeps what it
// stored up to that word.
void Feed(objloader& loader, const std::string& text) {
  std::istringstream tokens(text);
  std::string token;
  while (tokens >> token) loader.ParseToken(token);
}

// A loader whose material files come from a table; counts the reads of each.
struct MaterialTable {
  // Keyed by the path as the loader asks for it, with its folder in front: "mats/skin.mtl" when
  // the directory is "mats/".
  std::map<std::string, std::string> files;
  std::map<std::string, int> reads;
  // The callback holds the address of this table, so the table must outlive the loader's last
  // parse. A read is counted before the lookup, so a miss counts too; it returns false and leaves
  // the text untouched.
  void Attach(objloader& loader) {
    loader.readText = [this](const std::string& path, std::string& text) {
      ++reads[path];
      auto found = files.find(path);
      if (found == files.end()) return false;
      text = found->second;
      return true;
    };
  }
};

}  // namespace

TEST(ObjLoaderTest, PathConstructorSplitsTheFolderAndReadsNothing) {
  // The folder keeps its closing slash, so a file name can be appended directly. A path without a
  // slash gives an empty folder, and one that ends in a slash is all folder.
  const std::pair<const char*, const char*> paths[] = {
      {"Other/obj/head.obj", "Other/obj/"}, {"head.obj", ""}, {"/abs/x.obj", "/abs/"}, {"dir/", "dir/"}};
  for (const auto& [path, directory] : paths) {
    objloader loader(path);
    EXPECT_EQ(loader.directory, directory) << path;
    EXPECT_EQ(loader.scale, 1.0f);
    EXPECT_TRUE(loader.vertices.empty() && loader.normals.empty() && loader.materials.empty());
    EXPECT_EQ(loader.localCenter, Vector3()) << "an empty mesh keeps a zero box";
    EXPECT_EQ(loader.localHalfSize, Vector3());
  }
  EXPECT_TRUE(objloader().Load("anything.obj"));
}

TEST(ObjLoaderTest, PositionsNormalsAndFacesFromTheirTokens) {
  objloader loader;
  MaterialTable table;
  table.files["m.mtl"] = "Kd 1 1 1";
  table.Attach(loader);
  Feed(loader, "mtllib m.mtl # a comment\nv 1 2 3 v 4 5 6 vn 0 0 1\nf 1//1 2//2 1//1\nf 3/1/2 2/9 1\n"
               "vt 0.5 0.5 usemtl x o body g y s off\nv 7 oops 9\n");
  ASSERT_EQ(loader.vertices.size(), 3u);
  EXPECT_EQ(loader.vertices[1], Vector3(4, 5, 6));
  EXPECT_EQ(loader.vertices[2], Vector3(7, 0, 9)) << "a value that is not a number reads as 0";
  ASSERT_EQ(loader.normals.size(), 1u);
  EXPECT_EQ(loader.normals[0], Vector3(0, 0, 1));
  // The library alone opens a group here: the later usemtl, o and g words add none, and both faces
  // land in this one.
  ASSERT_EQ(loader.materials.size(), 1u);
  const std::vector<ObjFace>& faces = loader.materials[0]->faces;
  ASSERT_EQ(faces.size(), 2u);
  // Indices are stored counting from 1, as the text writes them: "1//1 2//2 1//1" becomes 1, 2, 1,
  // not 0, 1, 0.
  EXPECT_EQ(faces[0].a, 1);
  EXPECT_EQ(faces[0].b, 2);
  EXPECT_EQ(faces[0].c, 1);
  EXPECT_EQ(faces[1].a, 3) << "a single-slash token stops at its first slash";
  EXPECT_EQ(faces[1].b, 2);
  EXPECT_EQ(faces[1].c, 1);
  EXPECT_EQ(loader.materialLibrary, "m.mtl");
}

TEST(ObjLoaderTest, MaterialFileGivesOneGroupNamedAfterIt) {
  objloader loader;
  loader.directory = "mats/";
  MaterialTable table;
  // Two newmtl statements still fill a single group, so values from both end up side by side: Kd
  // and Ka come from the first, Ks from the second.
  table.files["mats/skin.mtl"] =
      "# exported\nnewmtl first\nNs 10\nKd 1 0 0\nKa 0.1 0.1 0.1\nd 0.5\nillum 2\nnewmtl second\nKs 0.2 0.3 0.4\n";
  table.Attach(loader);
  Feed(loader, "mtllib skin.mtl");
  ASSERT_EQ(loader.materials.size(), 1u);
  const ObjMaterial& group = *loader.materials[0];
  EXPECT_EQ(group.name, "skin.mtl");
  // No Ke statement appears in the text, so the emission shows the values a group has before its
  // file sets them.
  const float diffuse[4] = {1, 0, 0, 1}, ambient[4] = {0.1f, 0.1f, 0.1f, 1}, specular[4] = {0.2f, 0.3f, 0.4f, 1},
              emission[4] = {0, 0, 0, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(group.diffuse[i], diffuse[i]) << i;
    EXPECT_FLOAT_EQ(group.ambient[i], ambient[i]) << i;
    EXPECT_FLOAT_EQ(group.specular[i], specular[i]) << i;
    EXPECT_FLOAT_EQ(group.emission[i], emission[i]) << i;
  }
  EXPECT_EQ(group.alpha, 0.0f) << "\"d\" is read over";
}

TEST(ObjLoaderTest, MaterialCasesOfTheTokenReader) {
  struct Case {
    const char* text;
    float diffuse[4];
  };
  // The diffuse starts as four zeros, and the third value also sets the fourth component to 1. A
  // last component of 0 therefore shows that the statement ended early. A word that is not a
  // number still takes its place as 0, while one that starts with "#" takes no place at all.
  const Case cases[] = {
      {"Kd 0.5 0.25", {0.5f, 0.25f, 0, 0}},          // two values: no fourth component yet
      {"Kd 1 2 3 4", {1, 2, 3, 1}},                  // the fourth value is read over
      {"Kd 1 Ka 2 3 4", {1, 0, 0, 0}},               // a keyword ends the statement
      {"Kd #1 2 3 4", {2, 3, 4, 1}},                 // only the words that start with "#" are skipped
      {"Kd x 2 3", {0, 2, 3, 1}},
  };
  for (const Case& c : cases) {
    objloader loader;
    MaterialTable table;
    table.files["c.mtl"] = c.text;
    table.Attach(loader);
    Feed(loader, "mtllib c.mtl");
    ASSERT_EQ(loader.materials.size(), 1u) << c.text;
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(loader.materials[0]->diffuse[i], c.diffuse[i]) << c.text << " " << i;
  }
}

TEST(ObjLoaderTest, LibraryNamedAgainIsSelectedNotReadAgain) {
  objloader loader;
  MaterialTable table;
  table.files["a.mtl"] = "Kd 1 0 0";
  table.files["b.mtl"] = "Kd 0 1 0";
  table.Attach(loader);
  // Naming a.mtl again makes its group current without a second read. The faces go to a, b, a and
  // a, which gives three in group 0 and one in group 1.
  Feed(loader, "v 0 0 0 mtllib a.mtl f 1 1 1 mtllib b.mtl f 1 1 1 mtllib a.mtl f 1 1 1 f 1 1 1");
  EXPECT_EQ(table.reads["a.mtl"], 1);
  EXPECT_EQ(table.reads["b.mtl"], 1);
  ASSERT_EQ(loader.materials.size(), 2u);
  EXPECT_EQ(loader.materials[0]->faces.size(), 3u);
  EXPECT_EQ(loader.materials[1]->faces.size(), 1u);
  EXPECT_EQ(loader.currentMaterial, 0u);
  // Starts at a value no group has, so the failed search can be seen to leave it alone.
  unsigned index = 9;
  EXPECT_FALSE(loader.FindMaterial(index, "c.mtl"));
  EXPECT_EQ(index, 9u);
  EXPECT_TRUE(loader.FindMaterial(index, "b.mtl"));
  EXPECT_EQ(index, 1u);
}

TEST(ObjLoaderTest, FacesBeforeAnyMaterialGoToADefaultGroup) {
  objloader loader;
  MaterialTable table;
  table.files["late.mtl"] = "Kd 0 0 1";
  table.Attach(loader);
  // The first face arrives while there is no group, so a default one is made at index 0 and the
  // library's group follows at index 1. The early face stays where it was put.
  Feed(loader, "v 0 0 0 v 1 0 0 v 0 1 0 f 1 2 3 mtllib late.mtl f 3 2 1");
  ASSERT_EQ(loader.materials.size(), 2u);
  const ObjMaterial& fallback = *loader.materials[0];
  EXPECT_EQ(fallback.faces.size(), 1u);
  EXPECT_FLOAT_EQ(fallback.diffuse[0], 0.8f);
  EXPECT_FLOAT_EQ(fallback.ambient[0], 0.2f);
  EXPECT_FLOAT_EQ(fallback.alpha, 1.0f);
  EXPECT_EQ(loader.materials[1]->faces.size(), 1u);
}

TEST(ObjLoaderTest, MissingMaterialFileThrowsAfterItsLine) {
  oxu::test::TempDir dir;
  objloader loader(dir.File("figure.obj"));
  testing::internal::CaptureStdout();
  EXPECT_THROW(Feed(loader, "mtllib gone.mtl"), fileNotFound);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "file \"" + dir.File("gone.mtl") + "\" not found (No such file or directory)\n");
  // The failed library leaves no group behind, and the same loader can go on to take another one
  // below.
  EXPECT_TRUE(loader.materials.empty());

  // On disk, the library is read from the loader's folder.
  dir.Write("here.mtl", "Ka 0.5 0.5 0.5");
  Feed(loader, "mtllib here.mtl");
  ASSERT_EQ(loader.materials.size(), 1u);
  EXPECT_FLOAT_EQ(loader.materials[0]->ambient[1], 0.5f);
}

TEST(ObjLoaderTest, AMaterialFileWithAColourNoFloatHoldsIsRefusedAsAMissingOne) {
  // 1e39 and 1e300 are finite as doubles but lie above the largest float, about 3.4e38, so they
  // get a different reason from a written infinity.
  const std::pair<const char*, const char*> values[] = {
      {"nan", "is not a number"}, {"inf", "is infinite"}, {"-inf", "is infinite"},
      {"1e39", "is beyond the float range"}, {"1e300", "is beyond the float range"}};
  for (const auto& [value, reason] : values) {
    SCOPED_TRACE(value);
    objloader loader;
    MaterialTable table;
    // The bad value sits on the third line, after a valid Kd, so the test also shows that the line
    // count is right and that a half-read material is not kept.
    table.files["bad.mtl"] = std::string("newmtl a\nKd 1 1 1\nKs 0 ") + value + " 0\n";
    table.Attach(loader);
    testing::internal::CaptureStdout();
    EXPECT_THROW(Feed(loader, "mtllib bad.mtl"), fileNotFound);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("file \"bad.mtl\" line 3: colour value \"") + value + "\" " + reason + "\n");
    EXPECT_TRUE(loader.materials.empty());
  }
}

TEST(ObjLoaderTest, AVertexNoFloatHoldsIsRefused) {
  objloader loader("figure/head.obj");
  testing::internal::CaptureStdout();
  // The second vertex fails at its middle value, before it is complete, so it must not be stored
  // in part.
  EXPECT_THROW(Feed(loader, "v 1 2 3 v 4 1e39 6"), fileMalformed);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "OBJ text in \"figure/\": v value \"1e39\" is beyond the float range\n");
  EXPECT_EQ(loader.vertices.size(), 1u) << "the vertices before it stay";
}

TEST(ObjLoaderTest, BoundsOfTheVertices) {
  objloader loader;
  // The smallest coordinates are (1, -1, 0) and the largest (3, 5, 2). Half their sum gives the
  // centre (2, 2, 1), half their difference the half size (1, 3, 1).
  loader.vertices = {Vector3(1, 5, 2), Vector3(3, -1, 0)};
  loader.ComputeBounds();
  EXPECT_EQ(loader.localCenter, Vector3(2, 2, 1));
  EXPECT_EQ(loader.localHalfSize, Vector3(1, 3, 1));
  // Corner 0 is the minimum on all three axes and corner 6, the one opposite, the maximum.
  EXPECT_EQ(loader.localCorners[0], Vector3(1, -1, 0));
  EXPECT_EQ(loader.localCorners[6], Vector3(3, 5, 2));

  loader.vertices.clear();
  loader.ComputeBounds();
  EXPECT_EQ(loader.localCenter, Vector3(2, 2, 1)) << "no vertices: the box stays as it was";
}
