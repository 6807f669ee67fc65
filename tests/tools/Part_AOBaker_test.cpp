// The walker baker's step for one mesh over a scratch drive C: what the mesh loader reads is baked and
// written beside it (a last line without a line end, faces naming texture coordinates or normals the
// file lacks, a texture coordinate of one number, no object line, faces before the first object line),
// and the generator's source of a walk-cycle frame bakes back into that same frame; what the loader
// refuses (missing, a value no float holds), and a source that gives no mesh with vertices (random
// bytes, empty, cut short before its first face), leaves the old ".objb" byte for byte as it was, the
// source named in the loader's one line. The preview keeps the mesh it frames in its view volume
// wherever the cursor puts the eye.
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
#include "content/ImageAssets.h"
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

// The lines of `text` that name `file` itself (not its ".objb" result, whose name it begins), leaving
// out the loader's announcement of every load ("Obj Load: <file>").
int LinesNaming(const std::string& text, const std::string& file) {
  int lines = 0;
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find('\n', start), text.size());
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    if (line.rfind("Obj Load: ", 0) == 0) continue;
    for (size_t at = line.find(file); at != std::string::npos; at = line.find(file, at + 1)) {
      if (at + file.size() == line.size() || line[at + file.size()] != 'b') {
        ++lines;
        break;
      }
    }
  }
  return lines;
}

// What one bake printed: its standard output and standard error.
struct Printed {
  std::string output, errors;
  std::string Both() const { return output + errors; }
};

// BakeMeshFile on `source`, with what it printed.
bool Bake(const std::string& source, Printed* printed) {
  Part_AOBaker baker;
  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  oxu::test::StdoutCapture output;
  const bool baked = baker.BakeMeshFile(source);
  printed->output = output.Stop();
  printed->errors = errors.Stop();
  return baked;
}

TEST_F(WalkerBakeTest, ASourceWithoutVerticesLeavesTheOldMeshFileAsItWas) {
  const std::string source = Part_AOBaker::MeshPath(51);
  const fs::path obj = Walkers() / "mesh.0051.obj", objb = Walkers() / "mesh.0051.objb";
  const std::string old = "an older walker, kept byte for byte";
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: no source file
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"random bytes", RandomBytes(4096)},
      {"empty", std::string()},
      {"cut short before its first face", std::string(kCube, 40)},
  };
  const std::string kept = "; c://walkers2//mesh.0051.objb is left as it was\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(obj);
    if (c.text) WriteFile(obj, *c.text);
    WriteFile(objb, old);
    Printed printed;
    EXPECT_FALSE(Bake(source, &printed));
    EXPECT_EQ(oxu::test::ReadTextFile(objb.string()), old);
    EXPECT_EQ(LinesNaming(printed.Both(), source), 1) << printed.Both();
    EXPECT_EQ(LinesNaming(printed.errors, source), 1) << printed.Both();
    EXPECT_NE(printed.output.find("AO baker: not baked, as the mesh loader's line says" + kept), std::string::npos)
        << printed.output;
    EXPECT_EQ(printed.output.find("=====>"), std::string::npos) << printed.output;
  }
}

// The bakes read their preview source, which the generator makes: one that cannot be read is named
// once for the batch, in the baker's line, and the bakes go on; the picture there is read silently.
TEST_F(WalkerBakeTest, APreviewSourceThatCannotBeReadIsNamedOnceForTheBatch) {
  WriteFile(Walkers() / "mesh.0052.obj", kCube);
  WriteFile(Walkers() / "mesh.0053.obj", kCube);
  const fs::path picture = tree_.Path() / "c" / "zvx" / "test2.jpg";
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nothing: no file; empty: the generator's picture
    const char* line;                  // the baker's line, or nothing
  };
  const Case cases[] = {
      {"missing", std::nullopt,
       "AO baker: c://zvx//test2.jpg: cannot be opened (No such file or directory); the bakes go on without their preview "
       "source\n"},
      {"not a picture", std::string("not a picture\n"),
       "AO baker: c://zvx//test2.jpg: is not a JPEG, PNG, TIFF or BMP image; the bakes go on without their preview source\n"},
      {"the generator's picture", std::string(), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(picture.parent_path());
    if (c.bytes) {
      fs::create_directories(picture.parent_path());
      if (c.bytes->empty()) {
        oxu::test::StdoutCapture quiet;
        ASSERT_TRUE(content::WriteJpeg(content::BakerPreviewPath(tree_.Path().string()), content::DrawMarble(64)));
      } else {
        WriteFile(picture, *c.bytes);
      }
    }
    Part_AOBaker baker;
    oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
    oxu::test::StdoutCapture output;
    const bool baked = baker.BakeMeshFile(Part_AOBaker::MeshPath(52)) && baker.BakeMeshFile(Part_AOBaker::MeshPath(53));
    const std::string printed = output.Stop() + errors.Stop();
    EXPECT_TRUE(baked) << printed;
    EXPECT_EQ(LinesNaming(printed, "c://zvx//test2.jpg"), c.line ? 1 : 0) << printed;
    if (c.line) {
      EXPECT_NE(printed.find(c.line), std::string::npos) << printed;
    }
  }
}

// Sources the loader reads are baked, whatever a stricter reading of the text would say: each writes
// the cube's eight vertices with their occlusion, and the source is named at most in the loader's
// own line about what it read without.
TEST_F(WalkerBakeTest, WhatTheLoaderReadsIsBaked) {
  const std::string cube = kCube;
  std::string withoutElements = cube, oneNumberUV = "vt 0.5\n" + cube;
  for (size_t at = withoutElements.find("f "); at != std::string::npos; at = withoutElements.find("f ", at + 1)) {
    // Every corner names texture coordinate 1 and normal 1, neither of which the file holds.
    const size_t end = withoutElements.find('\n', at);
    std::string face = withoutElements.substr(at, end - at) + " ";
    std::string named;
    for (size_t c = 2; c < face.size();) {
      const size_t space = face.find(' ', c);
      named += " " + face.substr(c, space - c) + "/1/1";
      c = space + 1;
    }
    withoutElements.replace(at, end - at, "f" + named);
  }
  // Object lines are optional: the cube without one, and the cube whose first eight faces come before
  // its object line.
  const std::string noObject = cube.substr(cube.find('\n') + 1);
  const size_t ninthFace = noObject.find("f 1 5 8");
  const std::string facesFirst = noObject.substr(0, ninthFace) + "o rest\n" + noObject.substr(ninthFace);
  const struct {
    const char* name;
    std::string text;
    int loaderLines;  // lines of the loader naming the source
    int groups;       // groups of the bake
  } cases[] = {
      {"a last line without a line end", cube.substr(0, cube.size() - 1), 0, 1},
      {"faces naming texture coordinates and normals the file lacks", withoutElements, 1, 1},
      {"a texture coordinate of one number", oneNumberUV, 0, 1},
      {"no object line", noObject, 0, 1},
      {"faces before the first object line", facesFirst, 0, 2},
  };
  const std::string source = Part_AOBaker::MeshPath(52);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Walkers() / "mesh.0052.obj", c.text);
    WriteFile(Walkers() / "mesh.0052.objb", "old");
    Printed printed;
    ASSERT_TRUE(Bake(source, &printed)) << printed.Both();
    EXPECT_EQ(LinesNaming(printed.Both(), source), c.loaderLines) << printed.Both();
    EXPECT_EQ(LinesNaming(printed.errors, source), c.loaderLines) << printed.Both();
    TMesh back;
    oxu::test::StdoutCapture quiet;
    ASSERT_TRUE(back.LoadObjb("c://walkers2//mesh.0052.objb", 1.0f, true, MeshUpload::CpuOnly));
    quiet.Stop();
    ASSERT_EQ(back.groupCount, c.groups);
    int indices = 0;
    for (int gi = 0; gi < back.groupCount; ++gi) {
      EXPECT_GT(back.groups[gi].vertexCount, 0) << gi;
      indices += back.groups[gi].indexCount;
    }
    EXPECT_EQ(indices, 36) << "every face of the cube";
    if (c.groups == 1) EXPECT_EQ(back.groups[0].vertexCount, 8);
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

// Where the generated walker (the content generator's mesh.0051.obj) holds its faces: the start of a
// face line about halfway through them, so that the faces before it give a part of the walker.
size_t FaceLineNearTheMiddle(const std::string& text) {
  const size_t first = text.find("\nf "), last = text.rfind("\nf ");
  if (first == std::string::npos) return first;
  const size_t at = text.find("\nf ", first + (last - first) / 2);
  return at == std::string::npos ? at : at + 1;
}

// The generated walker's text changed: what the loader reads of it is baked, triangle for triangle
// (a copy cut in the middle of a face line, which the loader reads up to the faces before it without
// a word), and a value the loader refuses leaves the good bake as it was, named in the loader's line
// alone.
TEST_F(WalkerBakeTest, AGeneratedWalkerIsBakedAsTheLoaderReadsItOrKeptWhereTheLoaderRefusesIt) {
  MakeWalkCycle(tree_.Path());
  if (HasFatalFailure()) return;
  const std::string source = Part_AOBaker::MeshPath(51);
  const fs::path obj = Walkers() / "mesh.0051.obj", objb = Walkers() / "mesh.0051.objb";
  const std::string whole = oxu::test::ReadTextFile(obj.string());
  const size_t face = FaceLineNearTheMiddle(whole);
  ASSERT_NE(face, std::string::npos);
  const size_t faceEnd = whole.find('\n', face);
  const size_t vertex = whole.find("\nv ") + 1;
  ASSERT_NE(vertex, 0u);
  const auto lineOf = [&whole](size_t at) { return 1 + std::count(whole.begin(), whole.begin() + at, '\n'); };

  // Cut in the middle of a face line: the faces before it are baked.
  const std::string cut = whole.substr(0, face + (faceEnd - face) / 2);
  WriteFile(obj, cut);
  Printed printed;
  ASSERT_TRUE(Bake(source, &printed)) << printed.Both();
  EXPECT_EQ(LinesNaming(printed.Both(), source), 0) << printed.Both();
  TMesh read, baked;
  {
    oxu::test::StdoutCapture quiet;
    ASSERT_TRUE(read.LoadObjText(cut.data(), cut.size(), "cut", true, MeshUpload::CpuOnly));
    ASSERT_TRUE(baked.LoadObjb(objb.string(), 1.0f, true, MeshUpload::CpuOnly));
  }
  ASSERT_EQ(baked.groupCount, read.groupCount);
  ASSERT_GT(read.triangleCount, 0);
  EXPECT_EQ(baked.groups[0].indexCount, 3 * read.triangleCount);
  const std::string good = oxu::test::ReadTextFile(objb.string());

  // A value that is not finite: the loader refuses the file and names the line; the old bake stays.
  WriteFile(obj, whole.substr(0, vertex) + "v nan 0 0" + whole.substr(whole.find('\n', vertex)));
  EXPECT_FALSE(Bake(source, &printed));
  EXPECT_EQ(oxu::test::ReadTextFile(objb.string()), good);
  EXPECT_EQ(LinesNaming(printed.Both(), source), 1) << printed.Both();
  EXPECT_NE(printed.errors.find(source + ": line " + std::to_string(lineOf(vertex)) + ": "), std::string::npos)
      << printed.errors;
  EXPECT_NE(printed.output.find("AO baker: not baked, as the mesh loader's line says; "
                                "c://walkers2//mesh.0051.objb is left as it was\n"),
            std::string::npos)
      << printed.output;
  EXPECT_EQ(printed.output.find("=====>"), std::string::npos) << printed.output;
}

}  // namespace
