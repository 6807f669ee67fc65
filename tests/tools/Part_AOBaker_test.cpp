// The walker baker's step for one mesh over a scratch drive C: a source that gives a mesh with
// vertices is baked and written beside it, and the generator's source of a walk-cycle frame bakes back
// into that same frame; one that gives none (missing, random bytes, cut short before its first face),
// or whose text is damaged (cut in the middle of a line, a face or vertex that cannot be read whole),
// leaves the old ".objb" byte for byte as it was and is named in one line. The preview keeps the mesh
// it frames in its view volume wherever the cursor puts the eye.
#include "tools/Part_AOBaker.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "assets/TMesh.h"
#include "engine/Data_Interface.h"
#include "content/ContentGenerator.h"
#include "content/SceneContent.h"
#include "platform/Random.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A closed cube around the origin, two units wide.
constexpr char kCube[] =
    "o cube\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 4 7 3\nf 4 8 7\n"
    "f 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

class WalkerBakeTest : public oxu::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    setenv("OXU_WINDOWS", "headless", 1);
    fs::create_directories(tree_.Path() / "bin");
    fs::create_directories(Walkers());
    old_ = fs::current_path();
    fs::current_path(tree_.Path() / "bin");
  }
  void TearDown() override {
    fs::current_path(old_);
    GLTest::TearDown();
  }
  fs::path Walkers() const { return tree_.Path() / "c" / "walkers2"; }

  oxu::test::TempDir tree_;
  fs::path old_;
};

// The walk cycle as the generator makes it (small, all 56 frames) in the tree under `root`, with the
// baker's sources beside frames 51 to 56.
void MakeWalkCycle(const fs::path& root) {
  content::ContentOptions options = content::ContentOptions::Tiny(root.string());
  options.walkerFrames = 56;
  oxu::test::StdoutCapture quiet;
  ASSERT_TRUE(content::MakeSceneAssetGroup(options, "ParticleShadow scene")) << quiet.Stop();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(size_t count) {
  oxu::SeedRandom(97);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(oxu::NextRandom() & 0xFF);
  return bytes;
}

TEST_F(WalkerBakeTest, ASourceWithoutVerticesLeavesTheOldMeshFileAsItWas) {
  const std::string source = Part_AOBaker::MeshPath(51);
  const fs::path obj = Walkers() / "mesh.0051.obj", objb = Walkers() / "mesh.0051.objb";
  const std::string old = "an older walker, kept byte for byte";
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: no source file
    const char* why;                  // the baker's reason
  };
  const char* kNotLoaded = "not loaded, as the mesh loader's line says";
  const char* kNoVertices = "no mesh with vertices";
  const Case cases[] = {
      {"missing", std::nullopt, kNotLoaded},
      {"random bytes", RandomBytes(4096), kNoVertices},
      {"cut short before its first face", std::string(kCube, 40), kNoVertices},
      {"empty", std::string(), kNoVertices},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(obj);
    if (c.text) WriteFile(obj, *c.text);
    WriteFile(objb, old);
    Part_AOBaker baker;
    oxu::test::StdoutCapture output;
    const bool baked = baker.BakeMeshFile(source);
    const std::string printed = output.Stop();
    EXPECT_FALSE(baked);
    EXPECT_EQ(oxu::test::ReadTextFile(objb.string()), old);
    EXPECT_NE(printed.find(std::string("AO baker: c://walkers2//mesh.0051.obj: ") + c.why +
                           "; c://walkers2//mesh.0051.objb is left as it was\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("=====>"), std::string::npos) << printed;
  }
}

TEST_F(WalkerBakeTest, ASourceWithVerticesIsBakedIntoTheMeshFileInStepsOfOneFifth) {
  WriteFile(Walkers() / "mesh.0052.obj", kCube);
  WriteFile(Walkers() / "mesh.0052.objb", "old");
  WriteFile(Walkers() / "mesh.0052.objbcomp", "stale");
  Part_AOBaker baker;
  oxu::test::StdoutCapture output;
  ASSERT_TRUE(baker.BakeMeshFile(Part_AOBaker::MeshPath(52)));
  const std::string printed = output.Stop();
  EXPECT_NE(printed.find("==============================================> c://walkers2//mesh.0052.objb\n"),
            std::string::npos)
      << printed;
  EXPECT_FALSE(fs::exists(Walkers() / "mesh.0052.objbcomp"));
  TMesh back;
  ASSERT_TRUE(back.LoadObjb("c://walkers2//mesh.0052.objb", 1.0f, true, MeshUpload::CpuOnly));
  int vertices = 0;
  for (int gi = 0; gi < back.groupCount; ++gi) {
    for (int k = 0; k < back.groups[gi].vertexCount; ++k, ++vertices) {
      const float z = back.groups[gi].normals[3 * k + 2];
      EXPECT_GE(z, 0.0f);
      EXPECT_LE(z, 1.0f);
      EXPECT_NEAR(z * 5, std::round(z * 5), 1e-4) << z;
    }
  }
  EXPECT_EQ(vertices, 8);
}

// The generated source of frame 51 bakes into the walk cycle's own frame 51: one group with the frame's
// vertex count, box and triangles, every corner where it stood with its normal's x and y, the
// occlusion (in fifths, some of it seen) in the normals' z. The scenes still read the walker there.
TEST_F(WalkerBakeTest, AGeneratedWalkerBakesIntoTheWalkCyclesOwnFrame) {
  MakeWalkCycle(tree_.Path());
  if (HasFatalFailure()) return;
  const std::string frame = "c://walkers2//mesh.0051.objb";
  TMesh before, after;
  oxu::test::StdoutCapture output;
  ASSERT_TRUE(before.LoadObjb(frame, 1.0f, true, MeshUpload::CpuOnly));
  Part_AOBaker baker;
  ASSERT_TRUE(baker.BakeMeshFile(Part_AOBaker::MeshPath(51))) << output.Stop();
  ASSERT_TRUE(after.LoadObjb(frame, 1.0f, true, MeshUpload::CpuOnly));
  output.Stop();
  ASSERT_EQ(after.groupCount, 1);
  const TMeshGroup& was = before.groups[0];
  const TMeshGroup& is = after.groups[0];
  ASSERT_EQ(is.vertexCount, was.vertexCount);
  ASSERT_EQ(is.indexCount, was.indexCount);
  for (const auto& [got, want] : {std::pair{after.bbMin, before.bbMin}, std::pair{after.bbMax, before.bbMax}}) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  }
  bool seen = false;
  for (int i = 0; i < was.indexCount; ++i) {
    const size_t a = 3 * static_cast<size_t>(was.indices[i]), b = 3 * static_cast<size_t>(is.indices[i]);
    for (int c = 0; c < 3; ++c) ASSERT_EQ(is.positions[b + c], was.positions[a + c]) << "corner " << i;
    ASSERT_EQ(is.normals[b], was.normals[a]) << "corner " << i;
    ASSERT_EQ(is.normals[b + 1], was.normals[a + 1]) << "corner " << i;
    const float z = is.normals[b + 2];
    ASSERT_GE(z, 0.0f);
    ASSERT_LE(z, 1.0f);
    ASSERT_NEAR(z * 5, std::round(z * 5), 1e-4) << z;
    seen = seen || z > 0;
  }
  EXPECT_TRUE(seen);
}

// The preview frames the first baked mesh and the cursor moves the eye around it, up to 5 R above or
// below it at the window's top and bottom edges (a headless run's cursor sits at the top-left
// corner): from every eye the cursor gives, the whole mesh lies between the near and far planes.
TEST_F(WalkerBakeTest, ThePreviewKeepsTheWholeFramedMeshBetweenItsNearAndFarPlanes) {
  MakeWalkCycle(tree_.Path());
  if (HasFatalFailure()) return;
  Data_Interface engine;
  engine.Width = 320;
  engine.Height = 180;
  Part_AOBaker baker;
  baker.engineData = &engine;
  baker.meshPaths = {Part_AOBaker::MeshPath(51)};
  auto* mesh = new TMesh();
  {
    oxu::test::StdoutCapture quiet;
    ASSERT_TRUE(mesh->LoadObjb("c://walkers2//mesh.0051.objb", 1.0f, true));
  }
  baker.bakedMeshes.push_back(mesh);
  const struct {
    int x, y;
  } cursors[] = {{0, 0}, {500, 500}, {1000, 0}, {0, 1000}, {1279, 1079}, {640, 360}};
  for (const auto& cursor : cursors) {
    SCOPED_TRACE(std::to_string(cursor.x) + ", " + std::to_string(cursor.y));
    engine.MouseX = Data_Interface::CursorToMouseX(cursor.x);
    engine.MouseY = Data_Interface::CursorToMouseY(cursor.y);
    baker.DrawPreview();
    float projection[16], view[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    for (int corner = 0; corner < 8; ++corner) {
      const float p[4] = {(corner & 1 ? mesh->bbMax : mesh->bbMin).x, (corner & 2 ? mesh->bbMax : mesh->bbMin).y,
                          (corner & 4 ? mesh->bbMax : mesh->bbMin).z, 1.0f};
      float eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) eye[r] += view[4 * k + r] * p[k];
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) clip[r] += projection[4 * k + r] * eye[k];
      EXPECT_GT(clip[3], 0.0f) << "corner " << corner << " behind the eye";
      EXPECT_LE(std::fabs(clip[2]), clip[3]) << "corner " << corner << " beyond the near or far plane";
    }
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// The check of the text alone: the first bad line, by number, and what is wrong with it.
TEST(ObjDamageTest, NamesTheFirstLineThatCannotBeReadWholeOrThatTheTextEndsIn) {
  struct Case {
    const char* name;
    const char* text;
    int line;          // 0: sound
    const char* what;  // a part of the report
  };
  const char* const kHead = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
  const Case cases[] = {
      {"every corner form, negative indices, comments and other statements",
       "# a comment, f 1\no part\ns 1\nusemtl skin\n\n \t\r\nf 1 2 3 1\nf 1/1 2/1 3/1\nf 1/1/1 2/1/1 3/1/1\n"
       "f 1//1 2//1 3//1\r\nf -3 -2 -1\nv 1 1 1 0.5 0.5 0.5\nf 4 1 2\n",
       0, ""},
      {"cut in the middle of a face line", "f 1 2", 6, "the text ends in the middle of this line"},
      {"a last line that is whole but has no line end", "f 1 2 3", 6, "the text ends in the middle"},
      {"a face of two corners", "f 1 2\n", 6, "a face of 2 corner(s)"},
      {"a corner cut after its slash", "f 1/1 2/1 3/\n", 6, "a broken corner \"3/\""},
      {"a corner that is not a number", "f 1 2 x\n", 6, "a broken corner \"x\""},
      {"a corner of another form", "f 1/1 2/1 3\n", 6, "corner \"3\" of another form"},
      {"a position past those read", "f 1 2 4\n", 6, "refers to position 4 of the 3 before it"},
      {"a position counted back too far", "f -1 -2 -4\n", 6, "refers to position -4 of the 3"},
      {"position 0", "f 0 1 2\n", 6, "refers to position 0"},
      {"a normal not read yet", "f 1//2 2//1 3//1\n", 6, "refers to normal 2 of the 1 before it"},
      {"a vertex of two numbers", "v 1 2\nf 1 2 3\n", 6, "a vertex with 2 number(s), not 3"},
      {"a vertex that is not a number", "v 1 2 z\n", 6, "\"z\", not a finite number"},
      {"a vertex that is not finite", "v 1 nan 2\n", 6, "\"nan\", not a finite number"},
      {"a normal beyond single precision", "vn 1e39 0 0\n", 6, "\"1e39\", not a finite number"},
      {"a texture coordinate of one number", "vt 0.5\n", 6, "a texture coordinate with 1 number(s), not 2"},
  };
  EXPECT_FALSE(FindObjDamage("").has_value());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = std::string(kHead) + c.text;
    const std::optional<ObjDamage> damage = FindObjDamage(text);
    if (c.line == 0) {
      EXPECT_FALSE(damage.has_value()) << damage->line << " " << damage->what;
      continue;
    }
    ASSERT_TRUE(damage.has_value());
    EXPECT_EQ(damage->line, c.line);
    EXPECT_NE(damage->what.find(c.what), std::string::npos) << damage->what;
  }
}

// Where the generated walker (the content generator's mesh.0051.obj) holds its faces: the start of a
// face line about halfway through them, so that the faces before it give a part of the walker.
size_t FaceLineNearTheMiddle(const std::string& text) {
  const size_t first = text.find("\nf "), last = text.rfind("\nf ");
  if (first == std::string::npos) return first;
  const size_t at = text.find("\nf ", first + (last - first) / 2);
  return at == std::string::npos ? at : at + 1;
}

TEST_F(WalkerBakeTest, AGeneratedWalkerDamagedInItsTextLeavesTheOldMeshFileAsItWas) {
  MakeWalkCycle(tree_.Path());
  if (HasFatalFailure()) return;
  const fs::path obj = Walkers() / "mesh.0051.obj", objb = Walkers() / "mesh.0051.objb";
  const std::string whole = oxu::test::ReadTextFile(obj.string());
  const size_t face = FaceLineNearTheMiddle(whole);
  ASSERT_NE(face, std::string::npos);
  const size_t faceEnd = whole.find('\n', face);
  const std::string faceLine = whole.substr(face, faceEnd - face);
  const size_t secondCorner = faceLine.find(' ', faceLine.find(' ', 2) + 1);
  ASSERT_NE(secondCorner, std::string::npos) << faceLine;
  const size_t vertex = whole.find("\nv ") + 1;
  ASSERT_NE(vertex, 0u);
  const auto lineOf = [&whole](size_t at) { return 1 + std::count(whole.begin(), whole.begin() + at, '\n'); };

  // The whole walker bakes: the file the damaged copies must leave alone.
  {
    Part_AOBaker baker;
    oxu::test::StdoutCapture output;
    ASSERT_TRUE(baker.BakeMeshFile(Part_AOBaker::MeshPath(51))) << output.Stop();
  }
  const std::string good = oxu::test::ReadTextFile(objb.string());
  ASSERT_FALSE(good.empty());

  struct Case {
    const char* name;
    std::string text;
    long line;
    const char* what;
  };
  const Case cases[] = {
      {"cut in the middle of a face line", whole.substr(0, face + faceLine.size() / 2), lineOf(face),
       "the text ends in the middle of this line (no line end after it)"},
      {"a face line cut after its second corner, then a line end", whole.substr(0, face + secondCorner) + "\n",
       lineOf(face), "cannot be read whole: a face of 2 corner(s)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(obj, c.text);
    Part_AOBaker baker;
    oxu::test::StdoutCapture output;
    const bool baked = baker.BakeMeshFile(Part_AOBaker::MeshPath(51));
    const std::string printed = output.Stop();
    EXPECT_FALSE(baked);
    EXPECT_EQ(oxu::test::ReadTextFile(objb.string()), good);
    const std::string report = "AO baker: c://walkers2//mesh.0051.obj: line " + std::to_string(c.line) + " \"";
    EXPECT_NE(printed.find(report), std::string::npos) << printed;
    EXPECT_NE(printed.find(std::string("\": ") + c.what + "; c://walkers2//mesh.0051.objb is left as it was\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("=====>"), std::string::npos) << printed;
  }

  // A value that is not finite: the mesh loader itself refuses the file and names the line; the baker
  // says the loader refused it (not that it holds no vertices) and keeps the old file.
  WriteFile(obj, whole.substr(0, vertex) + "v nan 0 0" + whole.substr(whole.find('\n', vertex)));
  Part_AOBaker baker;
  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  oxu::test::StdoutCapture output;
  EXPECT_FALSE(baker.BakeMeshFile(Part_AOBaker::MeshPath(51)));
  const std::string printed = output.Stop();
  const std::string reported = errors.Stop();
  EXPECT_EQ(oxu::test::ReadTextFile(objb.string()), good);
  EXPECT_NE(reported.find("c://walkers2//mesh.0051.obj: line " + std::to_string(lineOf(vertex)) + ": "),
            std::string::npos)
      << reported;
  EXPECT_NE(printed.find("AO baker: c://walkers2//mesh.0051.obj: not loaded, as the mesh loader's line says; "
                         "c://walkers2//mesh.0051.objb is left as it was\n"),
            std::string::npos)
      << printed;
  EXPECT_EQ(printed.find("=====>"), std::string::npos) << printed;
}

}  // namespace
