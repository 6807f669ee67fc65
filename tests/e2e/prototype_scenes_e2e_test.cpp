// Each prototype scene played alone by the program (OXU_SCENE): it ends with code 0 right after its
// second capture, and both pictures are real (more than one colour) and differ; the pose exporter
// leaves its 40 posed figures in the runtime tree's walkers folder; the recording scene plays on the
// simulated headset with its figure, lit by the rain, standing in view; the night pier's lamp lights
// its wood on the desktop and on the headset; a scene whose data file is unusable, or the exporter
// whose folder cannot be made, ends the run with code 1.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/PictureRegion.h"
#include "tests/support/ScratchRuntime.h"

namespace {

namespace fs = std::filesystem;

struct SceneCase {
  const char* scene;
  bool writesWalkers;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene; }

class PrototypeAlone : public ::testing::TestWithParam<SceneCase> {};

bool HasContent(const cv::Mat& picture) {
  cv::Scalar mean, deviation;
  cv::meanStdDev(picture, mean, deviation);
  return deviation[0] + deviation[1] + deviation[2] > 0.5;
}

// Runs the program in the runtime tree (or the one whose bin/ is `bin`) with the settings given; its
// output goes to `log` (removed afterwards) and into *output. The exit status, or nothing after a
// 300 s wait (the child is killed).
std::optional<int> RunProgram(const std::vector<std::string>& environment, const fs::path& log, std::string* output,
                              const fs::path& bin = OXU_RUNTIME_BIN) {
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, log.string(), [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(300));
  if (!status) oxu::test::KillChild(pid);
  *output = oxu::test::ReadTextFile(log.string());
  fs::remove(log);
  return status;
}

TEST_P(PrototypeAlone, EndsWithZeroAfterTwoRealDifferentPictures) {
  const SceneCase& c = GetParam();
  const std::string tag = std::string(c.scene) + "_" + std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_" + tag + ".log");
  // The pose exporter writes its figures into the walkers folder: a folder of the test's own.
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"c/walkers"});
  const fs::path walkers = tree.Root() / "c" / "walkers";
  fs::remove_all(frames);
  fs::create_directories(frames);

  const std::vector<std::string> environment = {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless",
                                                std::string("OXU_SCENE=") + c.scene,
                                                "OXU_CAPTURE=" + frames.string() + ":0.5,1.75"};
  std::string output;
  const std::optional<int> status = RunProgram(environment, log, &output, tree.Bin());

  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  const cv::Mat first = cv::imread((frames / "frame_0.5.png").string(), cv::IMREAD_COLOR);
  const cv::Mat second = cv::imread((frames / "frame_1.75.png").string(), cv::IMREAD_COLOR);
  fs::remove_all(frames);
  ASSERT_FALSE(first.empty()) << output;
  ASSERT_FALSE(second.empty()) << output;
  EXPECT_EQ(first.cols, 320);
  EXPECT_EQ(first.rows, 180);
  EXPECT_TRUE(HasContent(first));
  EXPECT_TRUE(HasContent(second));
  cv::Mat difference;
  cv::absdiff(first, second, difference);
  EXPECT_GT(cv::norm(difference, cv::NORM_L1), 0.0);

  if (c.writesWalkers) {
    for (int i = 0; i < 40; ++i) {
      char name[40];
      std::snprintf(name, sizeof(name), "Avatar_Run_%05d.objb", i);
      EXPECT_TRUE(fs::exists(walkers / name)) << name;
      if (fs::exists(walkers / name)) {
        EXPECT_GT(fs::file_size(walkers / name), 12u) << name;
      }
    }
  }
}

// The recording scene never ends and loops its recording: long after its start the picture still
// shows it (no fade to black at some end).
TEST(PrototypeLooping, TheRecordingSceneStillShowsItsPictureLongAfterItsStart) {
  const std::string tag = std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_loop_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_loop_" + tag + ".log");
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=5", "OXU_WINDOWS=headless", "OXU_SCENE=Part_KinectEffectBetween",
                  "OXU_CAPTURE=" + frames.string() + ":45"},
                 log, &output);
  const cv::Mat late = cv::imread((frames / "frame_45.png").string(), cv::IMREAD_COLOR);
  fs::remove_all(frames);
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  ASSERT_FALSE(late.empty()) << output;
  EXPECT_TRUE(HasContent(late));
}

// A scene that cannot run says so in its exit code: the walking figure with a motion file the loader
// refuses (a value "nan") names the file and the value, says that the scene ends, and the run ends
// with code 1 at its first frame.
TEST(PrototypeCannotRun, TheWalkingFigureWithAnUnusableMotionEndsTheRunWithOne) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"meshes"});
  const fs::path shared = fs::path(OXU_RUNTIME_BIN).parent_path() / "meshes";
  for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
    if (entry.path().filename() == "avatar_walk.bvh") continue;
    fs::create_symlink(entry.path(), tree.Root() / "meshes" / entry.path().filename());
  }
  std::string motion = oxu::test::ReadTextFile((shared / "avatar_walk.bvh").string());
  // The first value of the first motion frame becomes "nan".
  const size_t header = motion.find("Frame Time:");
  ASSERT_NE(header, std::string::npos);
  const size_t first = motion.find_first_not_of(" \t\r\n", motion.find('\n', header));
  ASSERT_NE(first, std::string::npos);
  motion.replace(first, motion.find_first_of(" \t\r\n", first) - first, "nan");
  {
    std::ofstream damaged(tree.Root() / "meshes" / "avatar_walk.bvh", std::ios::binary);
    damaged << motion;
  }
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless", "OXU_SCENE=Part_AvatarWalk"},
                 tree.Root() / "run.log", &output, tree.Bin());
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << output;
  for (const char* line : {"avatar_walk.bvh: line ", "motion value \"nan\" is not a number",
                           "Part_AvatarWalk: a data file is missing or unusable (see the line above); the scene ends\n",
                           "Scene run: over at scene time 0.250: the scene cannot run: a data file it needs is "
                           "missing or unusable\n"})
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
}

// The pose exporter whose folder cannot be made (a file holds its name) names the folder once,
// writes and reports no pose, and the run ends with code 1 at its first frame.
TEST(PrototypeCannotRun, ThePoseExporterWhoseFolderCannotBeMadeEndsTheRunWithOne) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"c/walkers"});
  const fs::path walkers = tree.Root() / "c" / "walkers";
  fs::remove_all(walkers);
  std::ofstream(walkers) << "not a folder";
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless", "OXU_SCENE=Part_AvatarExporter"},
                 tree.Root() / "run.log", &output, tree.Bin());
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << output;
  const std::string named = "Exporting: c://walkers//: the folder cannot be made (";
  const size_t said = output.find(named);
  EXPECT_NE(said, std::string::npos) << output;
  EXPECT_EQ(output.find(named, said + 1), std::string::npos) << output;
  EXPECT_EQ(output.find("Avatar_Run_"), std::string::npos) << output;
  EXPECT_NE(output.find("Scene run: over at scene time 0.250: the scene cannot run"), std::string::npos) << output;
  EXPECT_TRUE(fs::is_regular_file(walkers));
}

// The drops lit on the recorded figure and on the floor it stands on: bright, with red at least four
// fifths of blue (the falling rain is blue).
bool LitDrop(const cv::Vec3b& p) { return p[2] > 60 && 5 * p[2] >= 4 * p[0]; }

// The recording scene on the simulated headset, its recording played with a still velocity (a take
// whose velocity frames were never written): the recorded figure, lit by the rain that lands on it,
// stands in front of the viewer at every time, its head about eye height (near the picture's middle
// row), above the floor it stands on. The upper half of the lit region is the figure alone, much
// narrower than the floor below it; a figure at the viewer's own depth would leave only the even
// sheet of the falling rain, with no lit pixels at all.
TEST(PrototypeOnHeadset, TheRecordedFigureStandsInViewLitByTheRain) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"c"});
  const fs::path take = tree.Root() / "c" / "kinect_recordings" / "1";
  fs::create_directories(take);
  const fs::path recording = fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "kinect_recordings" / "1";
  for (const auto& entry : fs::directory_iterator(recording))
    if (entry.path().filename().string().rfind("D_", 0) == 0)
      fs::create_symlink(entry.path(), take / entry.path().filename());

  const std::string tag = std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_vr_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_vr_" + tag + ".log");
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_VR=sim", "OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_WINDOWS=headless",
                  "OXU_SCENE=Part_KinectEffectBetween", "OXU_CAPTURE=" + frames.string() + ":1,4,8,12"},
                 log, &output, tree.Bin());
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  for (const char* time : {"1", "4", "8", "12"}) {
    SCOPED_TRACE(std::string("at ") + time + " s");
    const cv::Mat picture = cv::imread((frames / (std::string("frame_") + time + ".png")).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << output;
    EXPECT_EQ(picture.cols, 756);
    EXPECT_EQ(picture.rows, 840);
    const oxu::test::PictureRegion lit = oxu::test::FindPictureRegion(picture, LitDrop);
    SCOPED_TRACE("lit: " + oxu::test::Describe(lit));
    EXPECT_GT(lit.count, 5000);
    EXPECT_GT(lit.upperCount, 1500) << "the figure's body";
    EXPECT_LT(lit.upperWidth * 3, lit.width) << "the figure stands narrower than the floor below it";
    EXPECT_GT(lit.top, picture.rows * 4 / 10) << "the figure's head about eye height";
    EXPECT_LT(lit.top, picture.rows * 6 / 10) << "the figure's head about eye height";
    EXPECT_LT(lit.bottom, picture.rows * 9 / 10) << "the figure's feet in view";
  }
  fs::remove_all(frames);
}

// The scene played alone on the simulated headset with a fixed step, its left-eye pictures at the
// capture times (empty when one was not written); the run must end with code 0.
std::vector<cv::Mat> HeadsetPictures(const char* scene, const char* step, const std::vector<std::string>& times) {
  const std::string tag = std::string(scene) + "_" + std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_vr_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_vr_" + tag + ".log");
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string list;
  for (const std::string& t : times) list += (list.empty() ? "" : ",") + t;
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_VR=sim", "OXU_AUTORUN=320x180", std::string("OXU_FIXED_STEP=") + step, "OXU_WINDOWS=headless",
                  std::string("OXU_SCENE=") + scene, "OXU_CAPTURE=" + frames.string() + ":" + list},
                 log, &output);
  std::vector<cv::Mat> pictures;
  for (const std::string& t : times) pictures.push_back(cv::imread((frames / ("frame_" + t + ".png")).string(), cv::IMREAD_COLOR));
  fs::remove_all(frames);
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  for (const cv::Mat& picture : pictures) EXPECT_FALSE(picture.empty()) << scene << "\n" << output;
  return pictures;
}

double Brightness(const cv::Vec3b& p) { return (p[0] + p[1] + p[2]) / 3.0; }

// Pixels brighter than 60 in rows [top, bottom) of a picture.
int LitPixelsInRows(const cv::Mat& picture, int top, int bottom) {
  int lit = 0;
  for (int y = top; y < bottom && y < picture.rows; ++y)
    for (int x = 0; x < picture.cols; ++x) lit += Brightness(picture.at<cv::Vec3b>(y, x)) > 60;
  return lit;
}

// The pedestal's ring (sub-mesh 1, 2.2 above the origin, 1.1 about its axis) hangs over its plinth:
// with the plinth and the ring stood before the viewer whole, the ring's band lies in rows 180 to 300
// of the left eye's 756 x 840 picture. The walking figure's scene draws the same ring after the
// figure, whose part transforms it leaves on the texture matrix (they once shrank the walker's ring
// to a fiftieth): with the walker grown to 1.2 m a metre before the viewer, the ring, grown with it,
// spans the view above the walker's head, rows 0 to 180. Both at 1 s (the headset, which moves with
// the frame count, in the same pose).
TEST(PrototypeOnHeadset, TheWalkerHasThePedestalsRingOverIt) {
  const std::vector<cv::Mat> pedestal = HeadsetPictures("Part_Pedestal", "0.5", {"1"});
  const std::vector<cv::Mat> walker = HeadsetPictures("Part_AvatarWalk", "0.5", {"1"});
  if (pedestal[0].empty() || walker[0].empty()) return;
  EXPECT_GT(LitPixelsInRows(pedestal[0], 180, 300), 2500) << "the pedestal's ring";
  EXPECT_GT(LitPixelsInRows(walker[0], 0, 180), 6000) << "the walker's ring";
}

// The statue's light circles at 0.2 radian a second: at 1 s and 11 s (two radians apart; the headset,
// which moves with the frame count, nearly still between frames 1 and 11) much of the statue standing
// on its plinth in front of the headset (grown to 1.2 m and about a metre ahead, some 40,000 pixels of
// the left eye's picture) has turned from lit to shaded or back.
TEST(PrototypeOnHeadset, TheStatuesLitSideTurnsWithItsLight) {
  const std::vector<cv::Mat> statue = HeadsetPictures("Part_GeometryShadowObjb", "1", {"1", "11"});
  if (statue[0].empty() || statue[1].empty()) return;
  int turned = 0, inView = 0;
  for (int y = 0; y < statue[0].rows; ++y)
    for (int x = 0; x < statue[0].cols; ++x) {
      const double a = Brightness(statue[0].at<cv::Vec3b>(y, x)), b = Brightness(statue[1].at<cv::Vec3b>(y, x));
      inView += std::max(a, b) > 20;
      turned += std::fabs(a - b) > 30;
    }
  EXPECT_GT(inView, 20000);
  EXPECT_GT(turned, inView / 4) << "of " << inView;
}

// The scene played alone on the desktop at 320 x 180 with a fixed step, its pictures at the capture
// times (empty when one was not written); the run must end with code 0. `more` is added to its settings.
std::vector<cv::Mat> DesktopPictures(const char* scene, const char* step, const std::vector<std::string>& times,
                                     const std::vector<std::string>& more = {}) {
  const std::string tag = std::string(scene) + "_" + std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_desktop_" + tag);
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string list;
  for (const std::string& t : times) list += (list.empty() ? "" : ",") + t;
  std::string output;
  std::vector<std::string> settings = {"OXU_AUTORUN=320x180", std::string("OXU_FIXED_STEP=") + step,
                                       "OXU_WINDOWS=headless", std::string("OXU_SCENE=") + scene,
                                       "OXU_CAPTURE=" + frames.string() + ":" + list};
  settings.insert(settings.end(), more.begin(), more.end());
  const std::optional<int> status = RunProgram(settings, frames.string() + ".log", &output);
  std::vector<cv::Mat> pictures;
  for (const std::string& t : times) pictures.push_back(cv::imread((frames / ("frame_" + t + ".png")).string(), cv::IMREAD_COLOR));
  fs::remove_all(frames);
  EXPECT_TRUE(status.has_value() && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  for (const cv::Mat& picture : pictures) EXPECT_FALSE(picture.empty()) << scene << "\n" << output;
  return pictures;
}

// The night pier's lamp lights its deck, steps and benches from above by their normals: on the
// desktop (the scene's own orbiting camera) and on the simulated headset, at 1 and 5 s, more than a
// fiftieth of the picture shows the lit wood, warm brown (red above 50, over its blue). A pier lit
// along one normal for every face leaves the wood at a third of that and shows almost none.
TEST(PrototypeLighting, TheNightPiersLampLightsItsWood) {
  const auto litWood = [](const cv::Mat& picture) {
    int lit = 0;
    for (auto it = picture.begin<cv::Vec3b>(); it != picture.end<cv::Vec3b>(); ++it)
      lit += (*it)[2] > 50 && (*it)[2] > (*it)[0];
    return lit;
  };
  const std::vector<cv::Mat> desktop = DesktopPictures("Part_W47Pier", "0.5", {"1", "5"});
  const std::vector<cv::Mat> headset = HeadsetPictures("Part_W47Pier", "0.5", {"1", "5"});
  for (const auto& [where, pictures] : {std::pair{"desktop", &desktop}, std::pair{"headset", &headset}}) {
    for (size_t k = 0; k < pictures->size(); ++k) {
      const cv::Mat& picture = (*pictures)[k];
      if (picture.empty()) continue;
      EXPECT_GT(litWood(picture), picture.rows * picture.cols / 50) << where << ", picture " << k;
    }
  }
}

// The frame-rate graph's camera follows the pointer (its centre 25 units left for each 100 pixels
// right of the pointer's neutral point, window pixel 500, 500). With the pointer held there by
// OXU_POINTER the grid's red lines cross the middle of the picture; held 2,000 pixels to the right, the
// camera looks 500 units past the graph's right end and only the dark red background is left.
TEST(PrototypePointer, TheGraphFollowsThePointerItIsGiven) {
  const auto gridPixels = [](const cv::Mat& picture) {
    int grid = 0;
    for (auto it = picture.begin<cv::Vec3b>(); it != picture.end<cv::Vec3b>(); ++it) grid += (*it)[2] > 45;
    return grid;
  };
  const std::vector<cv::Mat> neutral = DesktopPictures("Part_FpsGraph", "0.5", {"1"}, {"OXU_POINTER=500,500"});
  const std::vector<cv::Mat> aside = DesktopPictures("Part_FpsGraph", "0.5", {"1"}, {"OXU_POINTER=2500,500"});
  if (neutral[0].empty() || aside[0].empty()) return;
  const cv::Mat middle = neutral[0](cv::Rect(80, 45, 160, 90));
  EXPECT_GT(gridPixels(middle), middle.rows * middle.cols / 20) << "the grid at the neutral point";
  EXPECT_LT(gridPixels(aside[0]), aside[0].rows * aside[0].cols / 200) << "the grid with the pointer aside";
}

INSTANTIATE_TEST_SUITE_P(Scenes, PrototypeAlone,
                         ::testing::Values(SceneCase{"Part_PedestalSmoke", false}, SceneCase{"Part_Pedestal", false},
                                           SceneCase{"Part_AvatarWalk", false},
                                           SceneCase{"Part_GeometryShadowObjb", false},
                                           SceneCase{"Part_GeometryShadowObjbRupture", false},
                                           SceneCase{"Part_AvatarExporter", true}, SceneCase{"Part_Lidar", false},
                                           SceneCase{"Part_Lidar2", false},
                                           SceneCase{"Part_KinectEffectBetween", false},
                                           SceneCase{"Part_FpsGraph", false},
                                           SceneCase{"Part_Lines", false},
                                           SceneCase{"Part_Lines2", false},
                                           SceneCase{"Part_Boxes", false},
                                           SceneCase{"Part_Sea", false},
                                           SceneCase{"Part_ScreenSpaceEffect", false},
                                           SceneCase{"Part_ParticleShadowHug", false},
                                           SceneCase{"Part_Start", false},
                                           SceneCase{"Part_W47", false},
                                           SceneCase{"Part_W47Pier", false}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                           return std::string(info.param.scene);
                         });

// An ".objb" file as it lies (int32 G, colour flag, normal flag, then per group int32 V, int32 I,
// positions, normals, colours when flagged, indices): its groups, its vertices, the box of its
// positions and the z of every normal. Nothing when the file is short or holds no normals.
struct ObjbFile {
  int groups = 0;
  long vertices = 0;
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  std::vector<float> normalZs;
};

std::optional<ObjbFile> ReadObjbFile(const fs::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) return std::nullopt;
  ObjbFile mesh;
  int32_t header[3] = {0, 0, 0};
  bool ok = std::fread(header, sizeof(int32_t), 3, file) == 3 && header[0] > 0 && header[2] == 1;
  mesh.groups = header[0];
  for (int g = 0; ok && g < header[0]; ++g) {
    int32_t counts[2] = {0, 0};
    ok = std::fread(counts, sizeof(int32_t), 2, file) == 2 && counts[0] >= 0 && counts[1] >= 0;
    if (!ok) break;
    mesh.vertices += counts[0];
    std::vector<float> block(3 * static_cast<size_t>(counts[0]));
    ok = std::fread(block.data(), sizeof(float), block.size(), file) == block.size();
    for (size_t k = 0; ok && k < block.size(); ++k) {
      mesh.low[k % 3] = std::min(mesh.low[k % 3], block[k]);
      mesh.high[k % 3] = std::max(mesh.high[k % 3], block[k]);
    }
    ok = ok && std::fread(block.data(), sizeof(float), block.size(), file) == block.size();
    for (size_t k = 2; ok && k < block.size(); k += 3) mesh.normalZs.push_back(block[k]);
    const long skip = static_cast<long>(sizeof(float) * (header[1] == 1 ? block.size() : 0) + sizeof(int32_t) * counts[1]);
    ok = ok && std::fseek(file, skip, SEEK_CUR) == 0;
  }
  std::fclose(file);
  if (!ok || mesh.normalZs.empty()) return std::nullopt;
  return mesh;
}

// The lines of a baker run that are none of its own (a library's message among them).
std::vector<std::string> NotTheBakersLines(const std::string& output) {
  return oxu::test::ForeignLines(output, {"Obj Load: ", "OBJ: ", "AO baker: ", "==============================================> ",
                                          "Pass :", "BB: ", "Average BB: ", "c://walkers2//", "Scene run: ", "Capture: "});
}

std::string WalkerFrameName(int n) {
  char name[32];
  std::snprintf(name, sizeof(name), "mesh.%04d.objb", n);
  return name;
}

// The pixels of a picture in `area` whose three channels add up to more than `least`.
int BrightPixels(const cv::Mat& picture, const cv::Rect& area, int least) {
  int bright = 0;
  const cv::Mat part = picture(area);
  for (auto it = part.begin<cv::Vec3b>(); it != part.end<cv::Vec3b>(); ++it) bright += (*it)[0] + (*it)[1] + (*it)[2] > least;
  return bright;
}

// Part_ParticleShadow at 1.75 s in the tree whose bin/ is `bin`, one frame of 6.25 s from its start at
// -4.5 s (the particles stand on their walker frame, 53 in the first pass), as a 320 x 180 picture.
cv::Mat WalkingFigureAtOneAndThreeQuarters(const fs::path& bin, const fs::path& folder) {
  fs::create_directories(folder);
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=6.25", "OXU_WINDOWS=headless", "OXU_SCENE=Part_ParticleShadow",
                  "OXU_CAPTURE=" + folder.string() + ":1.75"},
                 folder / "run.log", &output, bin);
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  return cv::imread((folder / "frame_1.75.png").string(), cv::IMREAD_COLOR);
}

// The walker baker bakes frames 51 to 56 of the walk cycle (in a tree of the test's own: its copies of
// the walkers and of the frame-rate log the walking figure's scene writes). Each baked frame keeps
// the walk's figure: one group, the vertices of frames 50 and 1, the box it had, with the occlusion of
// five views (steps of 0.2) in its normals' z. The preview shows each of the six in turn in the
// middle of the picture; the run ends with code 0, the preview source the generator made read without
// a word; and the walking figure's scene at 1.75 s shows the walker as it did before the bake.
TEST(AOBakerAlone, BakesTheWalkCyclesSixFramesIntoTheSameWalkerAndEndsWithZero) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {}, {"c/walkers2", "c/temp/2.fps"});
  const fs::path walkers = tree.Root() / "c" / "walkers2";
  const fs::path generated = fs::path(OXU_RUNTIME_BIN).parent_path() / "c" / "walkers2";
  // A stale quantized copy of a walker, as a reader of the old file leaves it.
  std::FILE* stale = std::fopen((walkers / "mesh.0051.objbcomp").string().c_str(), "wb");
  if (stale != nullptr) std::fclose(stale);
  const cv::Mat before = WalkingFigureAtOneAndThreeQuarters(tree.Bin(), tree.Root() / "before");

  // 45 frames a second of preview show the next baked mesh: from 0.025 s on, at 0.025 s a frame,
  // meshes 2, 3, 4, 5, 6 and 1.
  const fs::path preview = tree.Root() / "preview";
  const std::vector<std::string> times = {"0.025", "0.05", "0.075", "0.1", "0.125", "0.15"};
  std::string list;
  for (const std::string& t : times) list += (list.empty() ? "" : ",") + t;
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.025", "OXU_WINDOWS=headless", "OXU_SCENE=Part_AOBaker",
                  "OXU_CAPTURE=" + preview.string() + ":" + list},
                 tree.Root() / "bake.log", &output, tree.Bin());
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  EXPECT_EQ(NotTheBakersLines(output), std::vector<std::string>()) << output;
  // The preview source the bakes read is the generator's: nothing names it.
  EXPECT_EQ(output.find("test2.jpg"), std::string::npos) << output;

  const std::optional<ObjbFile> neighbours[2] = {ReadObjbFile(walkers / WalkerFrameName(50)),
                                                 ReadObjbFile(walkers / WalkerFrameName(1))};
  ASSERT_TRUE(neighbours[0] && neighbours[1]);
  EXPECT_EQ(neighbours[0]->vertices, neighbours[1]->vertices);
  const float height = neighbours[0]->high[1] - neighbours[0]->low[1];
  for (int n = 51; n <= 56; ++n) {
    const std::string name = WalkerFrameName(n);
    SCOPED_TRACE(name);
    EXPECT_NE(output.find("walkers2//" + name), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(walkers / (name + "comp")));
    const std::optional<ObjbFile> baked = ReadObjbFile(walkers / name), made = ReadObjbFile(generated / name);
    ASSERT_TRUE(baked && made);
    EXPECT_EQ(baked->groups, 1);
    EXPECT_EQ(baked->vertices, neighbours[0]->vertices);
    for (int a = 0; a < 3; ++a) {
      EXPECT_EQ(baked->low[a], made->low[a]) << "axis " << a;
      EXPECT_EQ(baked->high[a], made->high[a]) << "axis " << a;
    }
    EXPECT_NEAR(baked->high[1] - baked->low[1], height, 0.05 * height);
    EXPECT_NEAR(baked->low[1] + baked->high[1], neighbours[0]->low[1] + neighbours[0]->high[1], 0.1 * height);
    bool anySeen = false;
    for (float z : baked->normalZs) {
      ASSERT_GE(z, 0.0f);
      ASSERT_LE(z, 1.0f);
      ASSERT_NEAR(z * 5, std::round(z * 5), 1e-4) << z;
      anySeen = anySeen || z > 0;
    }
    EXPECT_TRUE(anySeen);
  }
  // The preview, lit white over the dark grid, shows each walker where it stands, framed in the
  // middle. (A headless run's cursor is at the window's corner, which puts the eye 5 R above the
  // mesh: the walker is a small white figure seen from above.)
  for (const std::string& t : times) {
    SCOPED_TRACE("preview at " + t);
    const cv::Mat picture = cv::imread((preview / ("frame_" + t + ".png")).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << output;
    EXPECT_GE(BrightPixels(picture, cv::Rect(140, 70, 40, 40), 600), 6);
  }

  // The walker in the scene's first pass at 1.75 s is frame 53, baked: the same lit figure as before.
  const cv::Mat after = WalkingFigureAtOneAndThreeQuarters(tree.Bin(), tree.Root() / "after");
  ASSERT_FALSE(before.empty());
  ASSERT_FALSE(after.empty());
  const cv::Rect figure(130, 55, 60, 75);
  const int lit = BrightPixels(before, figure, 450);
  EXPECT_GT(lit, 200) << "the walker before the bake";
  EXPECT_NEAR(BrightPixels(after, figure, 450), lit, lit / 10);
  cv::Mat difference;
  cv::absdiff(before(figure), after(figure), difference);
  const cv::Scalar mean = cv::mean(difference);
  EXPECT_LT(mean[0] + mean[1] + mean[2], 6.0);
}

// A walker source of random bytes gives no mesh: the baker leaves its ".objb" as it was, the source
// named in one line (the loader's, or the baker's where the loader reads it without a word), bakes the five others and ends the run with code 1. Its preview picture, cut short, is
// named once for the five bakes, and nothing but the baker speaks.
TEST(AOBakerAlone, AWalkerOfRandomBytesKeepsItsMeshFileAndTheRunEndsWithOne) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"c"});
  const fs::path source = fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "walkers2";
  const fs::path walkers = tree.Root() / "c" / "walkers2";
  fs::create_directories(walkers);
  for (int n = 52; n <= 56; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "mesh.%04d.obj", n);
    fs::copy_file(source / name, walkers / name);
  }
  std::string noise(8192, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string picture = oxu::test::ReadTextFile((fs::path(OXU_RUNTIME_BIN) / ".." / "newresources" / "theloader.jpg").string());
  ASSERT_GT(picture.size(), 1000u);
  fs::create_directories(tree.Root() / "c" / "zvx");
  std::ofstream(tree.Root() / "c" / "zvx" / "test2.jpg", std::ios::binary) << picture.substr(0, picture.size() / 2);
  std::FILE* file = std::fopen((walkers / "mesh.0051.obj").string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(noise.data(), 1, noise.size(), file);
  std::fclose(file);
  const std::string old = "an older walker, kept byte for byte";
  file = std::fopen((walkers / "mesh.0051.objb").string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(old.c_str(), file);
  std::fclose(file);

  const fs::path log = fs::temp_directory_path() / ("oxu_aobaker_noise_e2e_" + std::to_string(getpid()) + ".log");
  const fs::path bin = tree.Bin();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, log.string(), [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    for (const char* entry : {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless",
                              "OXU_SCENE=Part_AOBaker", "SDL_AUDIODRIVER=dummy"})
      putenv(const_cast<char*>(entry));
  });
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(300));
  if (!status) oxu::test::KillChild(pid);
  const std::string output = oxu::test::ReadTextFile(log.string());
  fs::remove(log);
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << output;
  // Named once: by the loader, or by the baker where the loader read it without a word.
  const std::string sourceName = "c://walkers2//mesh.0051.obj";
  int naming = 0;
  for (size_t start = 0; start < output.size();) {
    const size_t end = std::min(output.find('\n', start), output.size());
    const std::string line = output.substr(start, end - start);
    start = end + 1;
    if (line.rfind("Obj Load: ", 0) == 0) continue;
    const size_t at = line.find(sourceName);
    naming += at != std::string::npos && (at + sourceName.size() == line.size() || line[at + sourceName.size()] != 'b');
  }
  EXPECT_EQ(naming, 1) << output;
  EXPECT_NE(output.find("; c://walkers2//mesh.0051.objb is left as it was\n"), std::string::npos) << output;
  EXPECT_EQ(oxu::test::ReadTextFile((walkers / "mesh.0051.objb").string()), old);
  const std::string cut = "Image: c://zvx//test2.jpg: its JPEG data ends before the end marker (the file is cut short)\n";
  EXPECT_EQ(output.find(cut), output.rfind(cut)) << output;
  const std::vector<std::string> others = NotTheBakersLines(output);
  EXPECT_EQ(others, std::vector<std::string>{cut.substr(0, cut.size() - 1)}) << output;
  for (int n = 52; n <= 56; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "mesh.%04d.objb", n);
    SCOPED_TRACE(name);
    EXPECT_TRUE(ReadObjbFile(walkers / name).has_value());
  }
}

}  // namespace
