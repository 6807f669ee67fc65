// The show on the simulated headset: started with OXU_VR=sim (the stereo loop and its companion
// window), a fixed time step and two captures of the left eye's finished picture, it must play to
// its end and exit with code 0, the pose line naming the headset, two controllers and two base
// stations, and the two pictures must be real (not blank, not flat), differ and show the show's
// particles where the head looks: the first mesh at 20 s, the ring and title on the floor at 44 s. Every frame
// advances by the fixed step, as on the desktop, and the show's one-time lines come once, not once per
// eye. A scene played alone (OXU_SCENE) runs in stereo too and ends after its last capture, its
// particles moved on by both eyes' compute passes as on the desktop: the show's first mesh flying in,
// the town's statue formed. The production scenes' backdrops, made for the desktop camera's far
// plane, stand on the headset as the desktop shows them: the boat's glowing ring and stars, the
// rainbow's moon, the forest's bright disc.
#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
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

// The simulated headset's render size, per eye.
constexpr int kEyeWidth = 756;
constexpr int kEyeHeight = 840;

struct HeadsetRun {
  std::optional<int> status;
  std::string output;
  std::string tail;
};

// Runs the program on the simulated headset with the given settings added, for at most `limit`, in a
// scratch tree with its own copies of the frame-rate logs that a scene played alone writes.
HeadsetRun RunOnHeadset(const fs::path& folder, const std::vector<std::string>& settings, std::chrono::minutes limit) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {}, {"c/temp/2.fps", "c/temp/3.fps"});
  const fs::path bin = tree.Bin();
  const std::string outputPath = (folder / "output.txt").string();
  const pid_t child = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(127);
    setenv("OXU_VR", "sim", 1);
    for (const std::string& setting : settings) putenv(const_cast<char*>(setting.c_str()));
  });
  HeadsetRun run;
  if (child <= 0) return run;
  run.status = oxu::test::WaitForChild(child, limit);
  if (!run.status) oxu::test::KillChild(child);
  run.output = oxu::test::ReadTextFile(outputPath);
  run.tail = run.output.size() > 3000 ? run.output.substr(run.output.size() - 3000) : run.output;
  return run;
}

using oxu::test::CountPixels;

// The warm glow of particles in flight: red over green over blue, red well above blue.
bool Hot(int r, int g, int b) { return r > 80 && r > g && g > b && r - b > 40; }
bool Lit(int r, int g, int b) { return r + g + b > 120; }

TEST(ShowOnHeadsetEndToEnd, PlaysInStereoToItsEndWithTwoRealDifferentPictures) {
  const fs::path folder = fs::temp_directory_path() / ("oxu_show_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const HeadsetRun run = RunOnHeadset(folder,
                               // 2 s a frame, longer than any measured step the stereo loop takes
                               // as it is: 89 stereo frames to the show's end.
                               {"OXU_AUTORUN=640x360", "OXU_FIXED_STEP=2",
                                "OXU_CAPTURE=" + folder.string() + ":20,44"},
                               std::chrono::minutes(15));
  const std::string& text = run.output;
  const std::string& tail = run.tail;
  ASSERT_TRUE(run.status.has_value()) << "not started, or still running after 15 minutes\n" << tail;
  ASSERT_TRUE(WIFEXITED(*run.status)) << tail;
  EXPECT_EQ(WEXITSTATUS(*run.status), 0) << tail;
  EXPECT_NE(text.find("PoseCount:5(HCCTT) Controllers:2"), std::string::npos) << tail;
  EXPECT_NE(text.find("Part_Other: the show is over at 178.000 s"), std::string::npos) << tail;
  for (const char* t : {"20", "44"}) {
    const std::string line = "Capture: " + (folder / (std::string("frame_") + t + ".png")).string() +
                             " at scene time " + t + ".000\n";
    EXPECT_NE(text.find(line), std::string::npos) << line << tail;
  }
  // The show plays to its music on the headset as on the desktop: set back to its start on the first
  // frame, it has played on since (a frame of the show takes well over the sound device's buffer).
  const size_t musicAt = text.find("Part_Other: music at ");
  ASSERT_NE(musicAt, std::string::npos) << tail;
  const double music = std::atof(text.c_str() + musicAt + std::strlen("Part_Other: music at "));
  EXPECT_GT(music, 0.0) << "the music does not play\n" << tail;
  EXPECT_LT(music, 20.0) << tail;
  const std::string firstFrame = "Part_Other: first frame\n";
  const size_t first = text.find(firstFrame);
  EXPECT_NE(first, std::string::npos) << tail;
  EXPECT_EQ(text.find(firstFrame, first + 1), std::string::npos) << "printed once per eye\n" << tail;

  std::vector<cv::Mat> pictures;
  for (const char* t : {"20", "44"}) {
    const fs::path path = folder / (std::string("frame_") + t + ".png");
    const cv::Mat picture = cv::imread(path.string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << path << "\n" << tail;
    EXPECT_EQ(picture.cols, kEyeWidth) << path;
    EXPECT_EQ(picture.rows, kEyeHeight) << path;
    cv::Scalar mean, deviation;
    cv::meanStdDev(picture, mean, deviation);
    EXPECT_GT((mean[0] + mean[1] + mean[2]) / 3.0, 4.0) << path << " is blank";
    EXPECT_GT((deviation[0] + deviation[1] + deviation[2]) / 3.0, 6.0) << path << " is flat";
    pictures.push_back(picture);
  }
  cv::Mat difference;
  cv::absdiff(pictures[0], pictures[1], difference);
  const cv::Scalar meanDifference = cv::mean(difference);
  EXPECT_GT((meanDifference[0] + meanDifference[1] + meanDifference[2]) / 3.0, 3.0)
      << "the pictures at 20 s and 44 s look the same";
  // What the head sees of the show: the headset stands the viewer where the desktop's camera stands,
  // looking the way it looks. At 20 s the second program has taken over the first mesh, which stands
  // in the middle of the view under a dark sky; at 44 s the camera looks down on the ring and the
  // title on the floor from above: the viewer, the scene tilted to the camera's view, sees them in the
  // middle of the view as the desktop does, the sky above them dark.
  const cv::Rect middle(kEyeWidth / 4, kEyeHeight / 4, kEyeWidth / 2, kEyeHeight / 2);
  const cv::Rect top(0, 0, kEyeWidth, 200);
  EXPECT_GT(CountPixels(pictures[0], middle, Lit), 30000) << "the first mesh at 20 s";
  EXPECT_LT(CountPixels(pictures[0], top, Lit), 1000) << "the sky at 20 s";
  EXPECT_GT(CountPixels(pictures[1], middle, Lit), 20000) << "the ring and the title at 44 s";
  EXPECT_LT(CountPixels(pictures[1], top, Lit), 1000) << "the sky at 44 s";
  fs::remove_all(folder);
}

// A scene played alone on the headset: its run's end, the pose line and the left eye's pictures at
// `times` (all of the headset's size), or the reason why not.
std::vector<cv::Mat> PlayAloneOnHeadset(const fs::path& folder, const std::string& scene, const std::string& step,
                                        const std::vector<std::string>& times) {
  std::string list;
  for (const std::string& t : times) list += (list.empty() ? "" : ",") + t;
  const HeadsetRun run = RunOnHeadset(folder,
                                      // The window's width sets the particles' point size.
                                      {"OXU_AUTORUN=640x360", "OXU_FIXED_STEP=" + step, "OXU_SCENE=" + scene,
                                       "OXU_CAPTURE=" + folder.string() + ":" + list},
                                      std::chrono::minutes(8));
  std::vector<cv::Mat> pictures;
  EXPECT_TRUE(run.status.has_value()) << run.tail;
  if (!run.status) return pictures;
  EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << run.tail;
  char over[96];
  std::snprintf(over, sizeof over, "Scene run: over at scene time %.3f: the last capture is written",
                std::stod(times.back()));
  EXPECT_NE(run.output.find(over), std::string::npos) << run.tail;
  EXPECT_NE(run.output.find("PoseCount:5(HCCTT) Controllers:2"), std::string::npos) << run.tail;
  for (const std::string& t : times) {
    const cv::Mat picture = cv::imread((folder / ("frame_" + t + ".png")).string(), cv::IMREAD_COLOR);
    EXPECT_FALSE(picture.empty()) << t << "\n" << run.tail;
    if (picture.empty()) return {};
    EXPECT_EQ(picture.cols, kEyeWidth) << t;
    EXPECT_EQ(picture.rows, kEyeHeight) << t;
    pictures.push_back(picture);
  }
  return pictures;
}

// The show played alone in stereo, on a quarter-second step (42 frames), ends after its last capture.
// Both eyes of a frame run the particles' compute pass at one clock, and the second eye's pass moves
// the particles on: the first mesh's particles fly in from the cloud and its two banks from 8.7 s on,
// glowing warm as they go, as on the desktop. The headset stands the viewer where the desktop's
// camera stands, so the mesh forms in the middle of the view. Measured:
// 34,500 warm pixels at 9.5 s and 3,400 at 10.5 s; a second pass that put each particle back at rest
// in its formation leaves the left eye (whose pass follows the right eye's of the frame before) with
// particles two steps from rest: 11,600 and 1,800, the mesh snapped into its shape.
TEST(ShowOnHeadsetEndToEnd, TheShowsSetsFlyInInStereoAndTheRunEndsAfterItsLastCapture) {
  const fs::path folder = fs::temp_directory_path() / ("oxu_scene_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<cv::Mat> pictures = PlayAloneOnHeadset(folder, "Part_Other", "0.25", {"9.5", "10.5"});
  ASSERT_EQ(pictures.size(), 2u);
  const cv::Rect whole(0, 0, kEyeWidth, kEyeHeight);
  EXPECT_GT(CountPixels(pictures[0], whole, Hot), 20000) << "particles in flight at 9.5 s";
  EXPECT_GT(CountPixels(pictures[1], whole, Hot), 2500) << "particles still flying in at 10.5 s";
  // The mesh stands in the middle half of the view.
  const cv::Rect middle(kEyeWidth / 4, kEyeHeight / 4, kEyeWidth / 2, kEyeHeight / 2);
  EXPECT_GT(CountPixels(pictures[1], middle, Lit), 20000) << "the first mesh at 10.5 s";
  fs::remove_all(folder);
}

// The town's statue on the headset, on a half-second step (115 frames): its particles climb from
// their dust ring from 31.5 s on and by 60 s stand as the statue, as on the desktop (formed there from
// 46 s on). The head sees it in the middle of the view against the night, its pale top between
// x 340 and 380, y 360 and 400: 460 lit pixels there. A second pass that started each particle again
// from its dust leaves the left eye with a low dome of dust two steps from the ring, its top below
// that box: 150 lit pixels.
TEST(ShowOnHeadsetEndToEnd, TheTownsStatueStandsFormedInStereoAtSixtySeconds) {
  const fs::path folder = fs::temp_directory_path() / ("oxu_statue_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<cv::Mat> pictures = PlayAloneOnHeadset(folder, "Part_LidarAO", "0.5", {"60"});
  ASSERT_EQ(pictures.size(), 1u);
  EXPECT_GT(CountPixels(pictures[0], cv::Rect(340, 360, 40, 40), Lit), 300) << "the statue's top";
  // Above the statue and the roofs the night is dark.
  EXPECT_LT(CountPixels(pictures[0], cv::Rect(300, 100, 100, 100), Lit), 100) << "the sky over the statue";
  fs::remove_all(folder);
}

// The recorded rain on the headset, on an eighth-of-a-second step (64 stereo frames): the recorded
// figure stands life-size before the viewer, and the drops that land on it light it up, pale against
// the blue rain, by 6 s and still at 8 s, as on the desktop. Both eyes' compute passes move the drops
// on: measured, about 3,500 lit pixels in the figure's band. A second pass that started each drop
// afresh would leave the left eye with drops a quarter of a second into their fall, none landed yet:
// no lit pixel at all.
TEST(ShowOnHeadsetEndToEnd, TheRecordedRainLightsTheFigureInStereo) {
  const fs::path folder = fs::temp_directory_path() / ("oxu_rain_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  const std::vector<cv::Mat> pictures = PlayAloneOnHeadset(folder, "Part_KinectEffect", "0.125", {"6", "8"});
  ASSERT_EQ(pictures.size(), 2u);
  const auto pale = [](int r, int g, int b) { return r > 140 && g > 140 && b > 140 && 5 * r >= 4 * b; };
  // The figure stands in the middle of the view, its head near the middle row.
  const cv::Rect figure(kEyeWidth / 2 - 120, 370, 240, 350);
  const cv::Rect whole(0, 0, kEyeWidth, kEyeHeight);
  for (size_t i = 0; i < pictures.size(); ++i) {
    SCOPED_TRACE(i == 0 ? "at 6 s" : "at 8 s");
    const int onFigure = CountPixels(pictures[i], figure, pale);
    EXPECT_GT(onFigure, 1500) << "drops lit on the figure";
    EXPECT_GT(onFigure, CountPixels(pictures[i], whole, pale) * 9 / 10) << "lit drops away from the figure";
  }
  fs::remove_all(folder);
}

// The production scenes were made for their desktop camera, which sees 250 m out: on the headset
// they are seen as far, so the backdrops beyond 60 m that the desktop shows stand in the eye too,
// where the headset's own far plane of 60 m left the sky black above the horizon. One run a scene,
// on a step that reaches its time in one or two frames, the three at once where the memory holds
// them (OXU_E2E_RUNS_AT_ONCE). Measured with the headset's own far plane: none of the pixels below in
// any of the three.
// - The boat at 48.6 s: the ring glows pale blue along the horizon on both sides of the heads (about
//   14,000 pixels each side) under the navy sky cube (all of the sky) and its stars (about 480 bright
//   pixels).
// - The rainbow at 26.4 s: the moon, a pale disc above the crowd (about 4,000 pale pixels; else only the
//   red of the sky cube's near panels). At 8.8 s the buffalo covers it from the headset's viewer, who
//   stands nearer the crowd than the desktop camera.
// - The forest at 16 s: the bright disc over the herd, seen through the red haze before the viewer
//   (about 40 pixels of full red with bright green and blue).
bool Glowing(int r, int g, int b) { return b > 110 && b > r + 20 && g > r; }
bool Bright(int r, int g, int b) { return r + g + b > 300; }
bool Navy(int r, int, int b) { return b > 25 && b > 2 * r + 5; }
bool Pale(int r, int g, int b) { return r >= 180 && g >= 160 && b >= 160; }
bool Sunlit(int r, int g, int b) { return r > 245 && std::min({r, g, b}) > 190; }

struct BackdropCheck {
  const char* what;
  cv::Rect region;
  bool (*pick)(int r, int g, int b);
  int least;  // pixels of the region that the pick must find
};

struct SceneBackdrops {
  const char* scene;
  const char* step;
  const char* time;
  std::vector<BackdropCheck> checks;
};

TEST(ShowOnHeadsetEndToEnd, TheProductionScenesBackdropsStandOnTheHeadsetAsOnTheDesktop) {
  const cv::Rect sky(0, 0, kEyeWidth, 280);
  const cv::Rect aboveTheCrowd(kEyeWidth / 4, 210, kEyeWidth / 2, 170);
  const cv::Rect overTheHerd(kEyeWidth / 4, 210, kEyeWidth / 2, 210);
  const std::vector<SceneBackdrops> scenes = {
      {"Part_ParticleShadowBoat", "23", "48.6",
       {{"the ring left of the heads", cv::Rect(0, 300, 230, 140), Glowing, 5000},
        {"the ring right of the heads", cv::Rect(kEyeWidth - 230, 300, 230, 140), Glowing, 5000},
        {"the navy sky", sky, Navy, sky.area() / 2},
        {"the stars", sky, Bright, 150}}},
      {"Part_ParticleShadowRainbow", "12", "26.4", {{"the moon", aboveTheCrowd, Pale, 1000}}},
      {"Part_ParticleShadowForest", "16", "16", {{"the bright disc", overTheHerd, Sunlit, 20}}},
  };
  const fs::path folder = fs::temp_directory_path() / ("oxu_backdrops_vr_e2e_" + std::to_string(getpid()));
  fs::remove_all(folder);
  // The scenes play side by side, as many at once as the memory holds.
  std::vector<std::vector<cv::Mat>> played(scenes.size());
  oxu::test::RunSideBySide(scenes.size(), oxu::test::RunsAtOnce(scenes.size()), [&](size_t i) {
    const SceneBackdrops& s = scenes[i];
    fs::create_directories(folder / s.scene);
    played[i] = PlayAloneOnHeadset(folder / s.scene, s.scene, s.step, {s.time});
  });
  for (size_t i = 0; i < scenes.size(); ++i) {
    const SceneBackdrops& s = scenes[i];
    SCOPED_TRACE(std::string(s.scene) + " at " + s.time + " s");
    const std::vector<cv::Mat>& pictures = played[i];
    ASSERT_EQ(pictures.size(), 1u);
    for (const BackdropCheck& check : s.checks)
      EXPECT_GE(CountPixels(pictures[0], check.region, check.pick), check.least) << check.what;
  }
  fs::remove_all(folder);
}

}  // namespace
