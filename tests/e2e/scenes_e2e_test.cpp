// Each production scene played alone through the program (OXU_SCENE) at a small size on a coarse fixed
// step, from its loading to three times of its clock: the run ends with code 0 right after the last
// picture, and the three pictures are real pictures, different from each other. The steps are chosen
// so that each capture time is the clock of a frame (or lies just below it) and a run is about ten
// frames: the scenes draw millions of points a frame on the software rasteriser. That a scene finishes
// at its end is checked in process (tests/scenes/scene_render_loop_test.cpp), and here for the two
// scenes that test leaves out (one of them with a capture time after its end, named as never
// reached, for code 1). Each lidar scene played in a tree without the town clouds that the
// town chain makes names the missing file once, in the reader's line, and then the command that makes it, and the lidar-tree scene's
// near town, back in view at 65.5 s, is what a run without the town clouds lacks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"

namespace {

namespace fs = std::filesystem;

struct SceneRun {
  const char* scene;
  const char* step;
  std::vector<std::string> times;  // the capture times, all before the scene's end
};

void PrintTo(const SceneRun& run, std::ostream* os) { *os << run.scene; }

class SceneEndToEnd : public ::testing::TestWithParam<SceneRun> {};

struct ProgramRun {
  std::optional<int> status;
  std::string output;
  std::string tail;  // the end of the output, for failure messages
};

// The frame-rate logs the production scenes write ("c://temp//2.fps", "3.fps"): the runs play in
// scratch trees with copies of their own, so the shared tree keeps the generator's logs.
const std::initializer_list<std::string> kFrameRateLogs = {"c/temp/2.fps", "c/temp/3.fps"};

// A scratch tree for the production scenes, with its own frame-rate logs and the folders `own`.
oxu::test::ScratchRuntime SceneTree(std::initializer_list<std::string> own) {
  return oxu::test::ScratchRuntime(OXU_RUNTIME_BIN, own, kFrameRateLogs);
}

// Plays `scene` alone at 320 x 180 on a fixed step of `step` seconds with the settings `more` added,
// its output in `folder`, for at most 500 s, in the scratch tree whose bin/ is `bin`, or else in a
// SceneTree of its own.
ProgramRun PlayScene(const std::string& scene, const std::string& step, const fs::path& folder,
                     const std::vector<std::string>& more, const fs::path& bin = {}) {
  std::optional<oxu::test::ScratchRuntime> own;
  if (bin.empty()) own.emplace(OXU_RUNTIME_BIN, std::initializer_list<std::string>{}, kFrameRateLogs);
  const fs::path where = own ? own->Bin() : bin;
  std::vector<std::string> environment = {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=" + step, "OXU_SCENE=" + scene,
                                          "OXU_WINDOWS=headless"};
  environment.insert(environment.end(), more.begin(), more.end());
  const std::string logPath = (folder / "run.log").string();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, logPath, [&] {
    if (chdir(where.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ProgramRun run;
  run.status = oxu::test::WaitForChild(pid, std::chrono::seconds(500));
  if (!run.status) oxu::test::KillChild(pid);
  run.output = oxu::test::ReadTextFile(logPath);
  run.tail = run.output.size() > 3000 ? run.output.substr(run.output.size() - 3000) : run.output;
  return run;
}

TEST_P(SceneEndToEnd, PlaysAloneToItsLastPictureWithDifferentRealPictures) {
  const SceneRun& c = GetParam();
  const fs::path frames = fs::temp_directory_path() / ("oxu_scene_e2e_" + std::string(c.scene) + "_" + std::to_string(getpid()));
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string list;
  for (const std::string& t : c.times) list += (list.empty() ? "" : ",") + t;
  const ProgramRun run = PlayScene(c.scene, c.step, frames, {"OXU_CAPTURE=" + frames.string() + ":" + list});
  const std::optional<int>& status = run.status;
  const std::string& output = run.output;
  const std::string& tail = run.tail;
  ASSERT_TRUE(status && WIFEXITED(*status)) << tail;
  EXPECT_EQ(WEXITSTATUS(*status), 0) << tail;
  EXPECT_NE(output.find("the last capture is written"), std::string::npos) << tail;

  std::vector<cv::Mat> pictures;
  for (const std::string& t : c.times) {
    const cv::Mat picture = cv::imread((frames / ("frame_" + t + ".png")).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << "frame at " << t << "\n" << tail;
    EXPECT_EQ(picture.cols, 320);
    EXPECT_EQ(picture.rows, 180);
    cv::Scalar mean, deviation;
    cv::meanStdDev(picture, mean, deviation);
    EXPECT_GT(mean[0] + mean[1] + mean[2], 12.0) << "frame at " << t << " is not dark";
    EXPECT_GT(deviation[0] + deviation[1] + deviation[2], 9.0) << "frame at " << t << " is not flat";
    pictures.push_back(picture);
  }
  for (size_t a = 0; a < pictures.size(); ++a) {
    for (size_t b = a + 1; b < pictures.size(); ++b) {
      cv::Mat difference;
      cv::absdiff(pictures[a], pictures[b], difference);
      const cv::Scalar mean = cv::mean(difference);
      EXPECT_GT(mean[0] + mean[1] + mean[2], 6.0) << c.times[a] << " and " << c.times[b] << " differ";
    }
  }
  fs::remove_all(frames);
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, SceneEndToEnd,
    // Clocks from 0 unless given; the skull, the rainbow and the boat run theirs 1.1 times the step.
    ::testing::Values(SceneRun{"Part_ParticleShadow", "1.5", {"-3", "6", "19.5"}},  // from -4.5 s
                      SceneRun{"Part_ParticleShadowSkull", "2", {"2", "8.5", "15"}},  // 2.2, 8.8, 15.4 s
                      SceneRun{"Part_KinectEffect", "2", {"2", "10", "18"}},
                      SceneRun{"Part_LidarAOStart", "2", {"4", "10", "22"}},
                      // 0.75 times the step from 15 s to 21 s.
                      SceneRun{"Part_ParticleShadowForest", "2", {"4", "16", "24"}},
                      SceneRun{"Part_ParticleShadowRainbow", "2", {"2", "13", "24"}},  // 2.2, 13.2, 24.2 s
                      SceneRun{"Part_DEMOLidarTree", "6", {"8", "26", "56"}},          // from -10 s
                      // 1.2 times the step before 15 s: 9.6, 27.2 and 47.2 s.
                      SceneRun{"Part_LidarAO", "4", {"9.5", "27", "47"}},
                      SceneRun{"Part_ParticleShadowBoat", "8", {"6.5", "41.5", "59.5"}}),  // 6.8, 42, 59.6 s from -2
    [](const ::testing::TestParamInfo<SceneRun>& info) { return std::string(info.param.scene); });

// The two scenes whose end no in-process test plays: the walking figure (over after 27 s, from -4.5 s)
// and the town's opening (over after 33.6 s), each played until it finishes: with no capture, code
// 0; the town's opening with a capture time after its end, which it names as never reached, code 1.
TEST(SceneAloneToItsEnd, TheWalkingFigureAndTheTownOpeningEndWhenTheirClocksPassTheirEnds) {
  struct Case {
    const char* scene;
    const char* step;
    const char* over;     // the printed clock of the frame that finished the scene
    const char* capture;  // a capture time after the end, or none
  } cases[] = {{"Part_ParticleShadow", "1.5", "28.500", nullptr}, {"Part_LidarAOStart", "2", "34.000", "40"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const fs::path folder = fs::temp_directory_path() / ("oxu_scene_end_" + std::string(c.scene) + "_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::vector<std::string> more;
    if (c.capture) more.push_back("OXU_CAPTURE=" + folder.string() + ":" + c.capture);
    const ProgramRun run = PlayScene(c.scene, c.step, folder, more);
    ASSERT_TRUE(run.status && WIFEXITED(*run.status)) << run.tail;
    EXPECT_EQ(WEXITSTATUS(*run.status), c.capture ? 1 : 0) << run.tail;
    EXPECT_NE(run.output.find(std::string("Scene run: over at scene time ") + c.over + ": the scene is finished"),
              std::string::npos)
        << run.tail;
    if (c.capture) {
      const std::string line = "Capture: " + folder.string() + "/frame_" + c.capture +
                               ".png not written: the run ended before scene time " + c.capture +
                               " (its last frame at " + c.over + ")\n";
      EXPECT_NE(run.output.find(line), std::string::npos) << line << run.tail;
    }
    fs::remove_all(folder);
  }
}

// The town clouds come from the town chain, not from the generator. A tree with every other file of
// the runtime's newresources/ but without the chain's quantized clouds: each lidar scene still plays
// (to its first picture), and after the loader's line names the file, so does the scene's, with the
// command that makes it.
// Links every file of the shared runtime's newresources/ into the tree's own but the town chain's
// quantized clouds.
void LinkAllButTheTownClouds(const oxu::test::ScratchRuntime& tree) {
  const fs::path shared = fs::path(OXU_RUNTIME_BIN).parent_path() / "newresources";
  for (const fs::directory_entry& entry : fs::directory_iterator(shared)) {
    const std::string name = entry.path().filename().string();
    if (name == "2.ascbbcomp" || name == "smalltown2.ascbbcomp") continue;
    const fs::path link = tree.Root() / "newresources" / name;
    if (entry.is_directory())
      fs::create_directory_symlink(entry.path(), link);
    else
      fs::create_symlink(entry.path(), link);
  }
}

TEST(SceneWithoutTownClouds, EachLidarSceneNamesTheMissingCloudAndTheCommandThatMakesIt) {
  const oxu::test::ScratchRuntime tree = SceneTree({"newresources"});
  LinkAllButTheTownClouds(tree);
  struct Case {
    const char* scene;
    const char* first;  // the clock of its first frame
    const char* cloud;
  } cases[] = {{"Part_LidarAOStart", "0", "..//newresources//smalltown2.ascbbcomp"},
               // Part_DEMOLidarTree reads the same cloud through the same helper; its start-up alone
               // (56 walker frames and the scan) would take longer than both of these runs.
               {"Part_LidarAO", "0", "..//newresources//2.ascbbcomp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    const fs::path folder = tree.Root() / ("run_" + std::string(c.scene));
    fs::create_directories(folder);
    const ProgramRun run = PlayScene(c.scene, "0.5", folder, {"OXU_CAPTURE=" + folder.string() + ":" + c.first},
                                     tree.Bin());
    ASSERT_TRUE(run.status && WIFEXITED(*run.status)) << run.tail;
    EXPECT_EQ(WEXITSTATUS(*run.status), 0) << run.tail;
    EXPECT_NE(run.output.find(std::string("Point cloud: ") + c.cloud + ": cannot be opened (No such file or directory)"), std::string::npos)
        << run.output;
    const std::string hint =
        std::string(c.scene) + ": the town cloud named above is missing: run OXU_TOOL=PrepareTownClouds ./oxu";
    EXPECT_NE(run.output.find(hint), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(c.cloud), run.output.rfind(c.cloud)) << "named more than once\n" << run.output;
  }
}

// The lidar-tree scene at 65.5 s, when the near town has grown in again (the frame clocks from -10 s
// on a step of 9.4375 s are exact in binary and reach 65.5 s at the eighth frame): after the wipe the
// town is all there is, so the picture with the town clouds differs from the one without them where
// the streets and houses stand, the lower half, and not in the black above the roofs.
TEST(LidarTreeNearTown, AtSixtyFiveAndAHalfTheTownStandsWhereARunWithoutItIsDark) {
  const oxu::test::ScratchRuntime tree = SceneTree({"newresources"});
  LinkAllButTheTownClouds(tree);
  struct Run {
    const char* name;
    fs::path bin;  // empty: a tree of its own with every file
  } runs[] = {{"with", {}}, {"without", tree.Bin()}};
  std::vector<cv::Mat> pictures;
  for (const Run& r : runs) {
    SCOPED_TRACE(r.name);
    const fs::path folder = tree.Root() / ("run_" + std::string(r.name));
    fs::create_directories(folder);
    const ProgramRun run =
        PlayScene("Part_DEMOLidarTree", "9.4375", folder, {"OXU_CAPTURE=" + folder.string() + ":65.5"}, r.bin);
    ASSERT_TRUE(run.status && WIFEXITED(*run.status)) << run.tail;
    EXPECT_EQ(WEXITSTATUS(*run.status), 0) << run.tail;
    const cv::Mat picture = cv::imread((folder / "frame_65.5.png").string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << run.tail;
    ASSERT_EQ(picture.cols, 320);
    ASSERT_EQ(picture.rows, 180);
    pictures.push_back(picture);
  }
  cv::Mat difference;
  cv::absdiff(pictures[0], pictures[1], difference);
  const cv::Scalar town = cv::mean(difference(cv::Rect(0, 100, 320, 80)));
  const cv::Scalar sky = cv::mean(difference(cv::Rect(0, 0, 320, 40)));
  EXPECT_GT(town[0] + town[1] + town[2], 60.0) << "the town's streets and houses";
  EXPECT_LT(sky[0] + sky[1] + sky[2], 6.0) << "above the roofs";
  // Where the town stands the picture with it is bright, mostly blue (OpenCV keeps blue first), the
  // one without it dark.
  const cv::Scalar with = cv::mean(pictures[0](cv::Rect(0, 100, 320, 80)));
  const cv::Scalar without = cv::mean(pictures[1](cv::Rect(0, 100, 320, 80)));
  EXPECT_GT(with[0], with[2]) << "blue over red";
  EXPECT_LT(without[0] + without[1] + without[2], 30.0);
}

}  // namespace
