// The pose exporter in process: its Init writes the 40 posed figures, file 0 holds the pose of frame
// 1000 (each part j moved by the matrix the figure gives part 18 - j, part 11 at the origin), the
// poses move along the run; a missing folder is made; a missing motion, a mesh that is not the
// figure, a folder that cannot be made or a pose that cannot be written are named once, stop the
// export and leave a scene that cannot run; the preview prints the wheel's stop frame and each held
// key.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "animation/body.h"
#include "tests/support/GLTestContext.h"
#include "assets/TMesh.h"
#include "engine/Data_Interface.h"
#include "math/TMat4.h"
#include "prototypes/Part_AvatarExporter.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::PrototypeStage;
namespace fs = std::filesystem;

fs::path Walkers() { return PrototypeStage::Get().Root() / "c" / "walkers"; }
fs::path PoseFile(int i) {
  char name[40];
  std::snprintf(name, sizeof(name), "Avatar_Run_%05d.objb", i);
  return Walkers() / name;
}

void ClearWalkers() {
  fs::remove_all(Walkers());
  fs::create_directories(Walkers());
}

std::unique_ptr<TMesh> ReadPose(int i) {
  auto mesh = std::make_unique<TMesh>();
  oxu::test::StdoutCapture quiet;
  const bool ok = mesh->LoadObjb("../c/walkers/" + PoseFile(i).filename().string(), 1.0f, true);
  quiet.Stop();
  if (!ok) mesh.reset();
  return mesh;
}

class AvatarExporter : public oxu::test::OnStage<> {
 protected:
  void SetUp() override {
    OnStage::SetUp();
    ClearWalkers();
  }
};

TEST_F(AvatarExporter, WritesFortyPosesAndFileZeroHoldsTheFirstFrame) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_AvatarExporter exporter;
  const std::string output = stage.Load(&exporter);
  EXPECT_FALSE(exporter.finished);
  EXPECT_NE(output.find("Exporting: c://walkers//Avatar_Run_00000.objb      : 0/40\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Exporting: c://walkers//Avatar_Run_00039.objb      : 39/40\n"), std::string::npos) << output;
  for (int i = 0; i < Part_AvatarExporter::kPoses; ++i) EXPECT_TRUE(fs::exists(PoseFile(i))) << i;
  EXPECT_FALSE(fs::exists(PoseFile(40)));
  ASSERT_NE(exporter.figure, nullptr);
  EXPECT_FLOAT_EQ(exporter.figure->frame, 1013.65f);

  // The expected pose of frame 1000: the figure's recorded part matrices over the unposed parts.
  oxu::test::StdoutCapture quiet;
  body figure("..//meshes//avatar_run.bvh");
  TMesh parts;
  parts.LoadObj("..//meshes//human5.obj", true);
  quiet.Stop();
  figure.frame = 1000.0f;
  TMat4 model;
  figure.DrawShaded(&parts, nullptr, model, false);

  const std::unique_ptr<TMesh> pose = ReadPose(0);
  ASSERT_NE(pose, nullptr);
  ASSERT_EQ(pose->groupCount, Part_AvatarExporter::kParts);
  for (int j = 0; j < pose->groupCount; ++j) {
    const TMeshGroup& saved = pose->groups[j];
    const TMeshGroup& source = parts.groups[j];
    // Corner by corner: the saved group keeps the source group's triangles over its own vertices.
    ASSERT_EQ(saved.indexCount, source.indexCount) << "part " << j;
    ASSERT_GT(saved.indexCount, 0) << "part " << j;
    const TMat4 moved = j == 11 ? TMat4::Scale(TVec3(0, 0, 0)) : parts.groups[18 - j].model;
    double worst = 0;
    for (int t = 0; t < saved.indexCount; ++t) {
      const int k = saved.indices[t], m = source.indices[t];
      ASSERT_GE(k, 0);
      ASSERT_LT(k, saved.vertexCount);
      const TVec3 expected =
          moved * TVec3(source.positions[3 * m], source.positions[3 * m + 1], source.positions[3 * m + 2]);
      worst = std::max({worst, std::fabs(static_cast<double>(saved.positions[3 * k]) - expected.x),
                        std::fabs(static_cast<double>(saved.positions[3 * k + 1]) - expected.y),
                        std::fabs(static_cast<double>(saved.positions[3 * k + 2]) - expected.z)});
    }
    EXPECT_LT(worst, 1e-4) << "part " << j;
  }
  // A real pose: the figure stands about as tall as the 0.03 scale makes it, and later poses differ.
  EXPECT_GT(pose->groups[0].vertexCount, 0);
  const std::unique_ptr<TMesh> last = ReadPose(39);
  ASSERT_NE(last, nullptr);
  double moved = 0;
  for (int j = 0; j < last->groupCount; ++j)
    for (int k = 0; k < 3 * last->groups[j].vertexCount; ++k)
      moved = std::max(moved, static_cast<double>(std::fabs(last->groups[j].positions[k] - pose->groups[j].positions[k])));
  EXPECT_GT(moved, 1e-3);
}

enum class Folder { Present, FileInItsPlace };

struct FaultCase {
  const char* name;
  const char* hide;         // a content file moved aside for the run ("" none)
  const char* replaceWith;  // content file put in its place ("" none)
  Folder folder;
  const char* says;
  const char* then = "";  // the scene's own line after a loader's that names the fault ("" none)
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class ExporterFaults : public oxu::test::OnStage<::testing::TestWithParam<FaultCase>> {};

// Each fault is named in one line, no pose is written or reported done, and the scene finishes as
// one that cannot run: played alone, the run ends with code 1.
TEST_P(ExporterFaults, AreNamedOnceAndNothingIsWrittenAndTheSceneCannotRun) {
  const FaultCase& c = GetParam();
  PrototypeStage& stage = PrototypeStage::Get();
  const fs::path meshes = stage.Root() / "meshes";
  ClearWalkers();
  if (c.folder == Folder::FileInItsPlace) {
    fs::remove_all(Walkers());
    std::FILE* file = std::fopen(Walkers().c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fclose(file);
  }
  const fs::path hidden = meshes / c.hide, aside = meshes / (std::string(c.hide) + ".aside");
  if (*c.hide) fs::rename(hidden, aside);
  if (*c.replaceWith) fs::copy_file(meshes / c.replaceWith, hidden);
  Part_AvatarExporter exporter;
  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  std::string output = stage.Load(&exporter);
  output += errors.Stop();
  if (*c.replaceWith) fs::remove(hidden);
  if (*c.hide) fs::rename(aside, hidden);
  const bool folderWasAFile = fs::is_regular_file(Walkers());
  fs::remove_all(Walkers());
  fs::create_directories(Walkers());
  EXPECT_EQ(folderWasAFile, c.folder == Folder::FileInItsPlace);
  EXPECT_TRUE(exporter.finished);
  EXPECT_TRUE(exporter.cannotRun);
  const size_t said = output.find(c.says);
  EXPECT_NE(said, std::string::npos) << output;
  EXPECT_EQ(output.find(c.says, said + 1), std::string::npos) << "said more than once\n" << output;
  // The scene adds at most one line of its own, which names the same fault, not another file (the
  // loader writes on standard error, the scene on standard output: their order is not kept here).
  int sceneLines = 0;
  for (size_t at = output.find("Exporting: "); at != std::string::npos; at = output.find("Exporting: ", at + 1)) ++sceneLines;
  if (*c.then) {
    EXPECT_NE(output.find(std::string(c.then) + "\n"), std::string::npos) << output;
    EXPECT_EQ(sceneLines, 1) << output;
  } else {
    EXPECT_LE(sceneLines, 1) << output;
  }
  EXPECT_EQ(output.find("/40\n"), std::string::npos) << "a pose reported done\n" << output;
  EXPECT_FALSE(fs::exists(PoseFile(0)));
  stage.Frame();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ExporterFaults,
    ::testing::Values(
        FaultCase{"MissingMotion", "avatar_run.bvh", "", Folder::Present,
                  "Part_AvatarExporter: a data file is missing or unusable"},
        FaultCase{"MeshNotTheFigure", "human5.obj", "multi.obj", Folder::Present,
                  "Exporting: ..//meshes//human5.obj: the pose mesh has 2 parts where the figure has 19; "
                  "no pose is written\n"},
        FaultCase{"MissingMesh", "human5.obj", "", Folder::Present,
                  "..//meshes//human5.obj: cannot be opened (No such file or directory)",
                  "Exporting: the pose mesh is not read, as the mesh loader's line says; no pose is written"},
        FaultCase{"FolderCannotBeMade", "", "", Folder::FileInItsPlace,
                  "Exporting: c://walkers//: the folder cannot be made ("}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.name); });

// A missing folder is made, with its parents, and takes the poses.
TEST_F(AvatarExporter, AMissingFolderIsMadeAndTakesEveryPose) {
  PrototypeStage& stage = PrototypeStage::Get();
  fs::remove_all(Walkers());
  Part_AvatarExporter exporter;
  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  const std::string output = stage.Load(&exporter) + errors.Stop();
  EXPECT_FALSE(exporter.finished) << output;
  EXPECT_FALSE(exporter.cannotRun);
  for (int i = 0; i < Part_AvatarExporter::kPoses; ++i) EXPECT_TRUE(fs::exists(PoseFile(i))) << i;
  EXPECT_EQ(output.find("cannot"), std::string::npos) << output;
}

// A pose the folder refuses (here its file's place is taken by a folder) stops the export there:
// the poses before it are written and reported, it and those after it are neither, and the scene
// cannot run.
TEST_F(AvatarExporter, APoseNotWrittenStopsTheExportAndIsNotReportedDone) {
  PrototypeStage& stage = PrototypeStage::Get();
  fs::create_directories(PoseFile(3) / "in_the_way");
  Part_AvatarExporter exporter;
  oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
  const std::string output = stage.Load(&exporter) + errors.Stop();
  EXPECT_TRUE(fs::is_directory(PoseFile(3)));
  fs::remove_all(PoseFile(3));
  EXPECT_TRUE(exporter.finished);
  EXPECT_TRUE(exporter.cannotRun);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(fs::exists(PoseFile(i))) << i;
    EXPECT_NE(output.find("Avatar_Run_0000" + std::to_string(i) + ".objb      : " + std::to_string(i) + "/40\n"),
              std::string::npos) << output;
  }
  for (int i = 4; i < Part_AvatarExporter::kPoses; ++i) EXPECT_FALSE(fs::exists(PoseFile(i))) << i;
  EXPECT_EQ(output.find(": 3/40\n"), std::string::npos) << output;
  const std::string stops = "Exporting: c://walkers//Avatar_Run_00003.objb: not written; the export stops with 3 of 40 poses written\n";
  EXPECT_NE(output.find(stops), std::string::npos) << output;
  EXPECT_EQ(output.find("Avatar_Run_00004"), std::string::npos) << output;
  stage.Frame();
}

TEST_F(AvatarExporter, ThePreviewPrintsTheWheelsStopFrameAndEveryHeldKey) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_AvatarExporter exporter;
  stage.Load(&exporter);
  // Its poses are posed through a material program it never builds: the draws run with no program
  // current and set no uniform.
  EXPECT_EQ(oxu::test::GLErrorText(), "") << "after the export";
  struct Case {
    int notches;
    const char* line;
  };
  for (const Case& c : {Case{0, "StopFrame: 1002\n"}, Case{1, "StopFrame: 1002.5\n"}, Case{-4, "StopFrame: 1000\n"}}) {
    engine.WheelNotches = c.notches;
    const std::string output = stage.Frame();
    EXPECT_NE(output.find(c.line), std::string::npos) << output;
    EXPECT_FLOAT_EQ(exporter.lastFrame, 1014.0f);
  }
  engine.WheelNotches = 0;
  engine.Keys[4] = true;
  engine.Keys[44] = true;
  engine.Keys[255] = true;
  const std::string output = stage.Frame();
  for (auto& key : engine.Keys) key = false;
  EXPECT_NE(output.find("=================>4\n"), std::string::npos) << output;
  EXPECT_NE(output.find("=================>44\n"), std::string::npos) << output;
  EXPECT_EQ(output.find("=================>255"), std::string::npos) << output;
}

}  // namespace
