// Every entry of the program's scene table played on the desktop through its whole timeline (or its
// first minute, for one that never ends) on a fixed step at 320 x 180, with a picture written every
// few seconds: what a scene moves keeps moving, so each two pictures in a row differ. The names are
// read from the program itself (the list an unknown OXU_SCENE prints), so a new scene joins the walk
// on the default walk (a half-second step, a picture every 2.5 s from 1 s to 60 s) without a line
// here. A stretch where a scene's own rule holds the picture still is named below with the reason:
// only where nothing that its rule moves is in view, or else with the part of the picture where the
// moving thing stands, where the change is then looked for. So is an entry that draws no picture of
// its own (a tool whose pictures are image windows). Runs go four at a time on the one virtual
// display, each in a scratch tree of its own; where OXU_E2E_SHARD splits the walk into shares that
// CTest runs side by side, this process walks its share. PICTURE_MOTION_SCENES=Part_A,Part_B walks
// only those entries (by hand, while working on them).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr double kPi = 3.14159265358979;

// A stretch of scene time in which the picture stands still, and why: wholly, or (with `moving`, a
// part of the picture as shares of its width and height from its top left corner) but for the part
// where what the scene's rule moves stands, which must then change as a picture does.
struct Still {
  double from, to;
  const char* why;
  cv::Rect2d moving = {};
};

// How an entry is walked: its fixed step, its pictures from `from` to `to` every `every` seconds of
// its clock, what else its run needs, and the stretches its rule holds still.
struct Walk {
  std::string step = "0.5";
  double from = 1, to = 60, every = 2.5;
  std::vector<Still> still;
  std::vector<std::string> settings;  // added to the common ones
  std::string input;                  // standard input
  bool bakedWalkers = false;          // reads (and writes) the baked walker meshes: a copy of them
  const char* noPicture = nullptr;    // why it draws no picture of its own: not walked
};

Walk Timeline(std::string step, double from, double to, double every, std::vector<Still> still = {}) {
  Walk w;
  w.step = std::move(step);
  w.from = from;
  w.to = to;
  w.every = every;
  w.still = std::move(still);
  return w;
}

Walk NoPicture(const char* why) {
  Walk w;
  w.noPicture = why;
  return w;
}

// The statue's light circles at 0.2 radian a second, 2.5 units out, about the statue that the fixed
// camera sees from +z: from a quarter turn to three quarters it stands behind the statue, and the
// faces the camera sees keep only their ambient light (the first circle and the second). The
// statue's shadow still sweeps across the plinth's top (the plinth's top and the statue's foot, at
// the foot of the picture's middle): the change is looked for there.
const cv::Rect2d kPlinthTop(0.34, 0.64, 0.30, 0.12);
const std::vector<Still> kLightBehindTheStatue = {
    {0.5 * kPi / 0.2, 1.5 * kPi / 0.2, "the circling light is behind the statue; its shadow sweeps the plinth's top",
     kPlinthTop},
    {2.5 * kPi / 0.2, 3.5 * kPi / 0.2, "the circling light is behind the statue; its shadow sweeps the plinth's top",
     kPlinthTop}};

const char* const kNoDesktopCamera = "no camera of its own: the desktop's identity eye matrices leave the scene out "
                                     "of view but for the debug overlay, which stands still";

const std::map<std::string, Walk>& Walks() {
  static const std::map<std::string, Walk> walks = [] {
    std::map<std::string, Walk> w = {
        // The show to its end at 176 s.
        {"Part_Other", Timeline("4", 4, 172, 8)},
        // From -4.5 s to its end at 27 s.
        {"Part_ParticleShadow", Timeline("1.5", -3, 27, 3)},
        // Its clock runs 1.1 times the step; over after 71.1 s.
        {"Part_ParticleShadowBoat", Timeline("2", 0, 68, 4)},
        {"Part_ParticleShadowForest", Timeline("2", 2, 29, 3)},
        {"Part_ParticleShadowRainbow", Timeline("2", 2, 32, 3)},
        {"Part_ParticleShadowSkull", Timeline("1", 1, 17, 2)},
        // From -10 s to its end at 96 s, a picture on every frame's clock. At 43.6 s the picture is
        // wiped to dark grey, and nothing is drawn over it until the near town grows in at 54 s.
        {"Part_DEMOLidarTree",
         Timeline("4", -6, 94, 4, {{43.6, 54, "the dark grey wipe, before the near town grows in"}})},
        {"Part_LidarAO", Timeline("2", 2, 58, 4)},
        {"Part_LidarAOStart", Timeline("2", 2, 32, 3)},
        {"Part_KinectEffect", Timeline("1", 1, 27, 2)},
        // Made for the headset: no camera of their own, so on the desktop they draw with the identity
        // eye matrices. The debug overlay's lines stand in the picture, a pixel tall each at this size,
        // their numbers changing but nothing moving (without a controller they stand at the origin);
        // so does a corner of the smoke cloud, the same cloud in every frame by its rule.
        {"Part_PedestalSmoke",
         Timeline("0.5", 1, 31, 2.5,
                  {{0, 60, "no camera of its own: with the desktop's identity eye matrices only the smoke cloud, the "
                           "same in every frame, and the debug overlay stand in view, and neither moves"}})},
        {"Part_Pedestal", Timeline("0.5", 1, 31, 2.5, {{0, 60, kNoDesktopCamera}})},
        // The camera dollies along -z at 0.2 a second: at z = 0, at 28.5 s, it has left both particle
        // sets behind (the stir carries no particle ahead of it) and looks on into the empty night.
        {"Part_Start", Timeline("0.5", 1, 61, 2.5, {{28.5, 61, "the camera has passed both particle sets"}})},
        // The graph of the frame-rate logs as they stand, the pointer and the wheel held.
        {"Part_FpsGraph", Timeline("0.5", 1, 21, 2.5, {{0, 60, "it plots the frame-rate logs as they stand"}})},
        {"Part_GeometryShadowObjb", Timeline("0.5", 1, 61, 2.5, kLightBehindTheStatue)},
        // A million particles a frame, and more for the recorded figure in the rain: a whole second a
        // frame (the flying figure's cycle is 5 s).
        {"Part_ParticleShadowHug", Timeline("1", 1, 61, 2.5)},
        {"Part_KinectEffectBetween", Timeline("1", 1, 61, 2.5)},
        // Its camera stands on the sea's own plane (y = 0) and turns only with the pointer: with the
        // pointer at its neutral point the eye at the origin looks straight up into the statue, whose
        // reflection moves with the clock.
        {"Part_Sea", Timeline("0.5", 1, 31, 2.5)},
        {"Part_KinectRecorder.PlayRecording",
         NoPicture("the player shows the recording in its \"Depth\" and \"Vel\" image windows")},
        {"Part_KinectRecorder.PlayRecordingRoot",
         NoPicture("the player shows the recording in its \"Depth\" and \"Vel\" image windows")},
        {"Part_IRPost", NoPicture("the infrared experiment shows its pictures in image windows")},
        {"Part_KinectTemplateMatch", NoPicture("the template experiment shows its pictures in image windows")},
    };
    // The recorder on the simulated sensor, its pictures in headless windows, its depth band out to 2 m
    // so that the walking figure is in it: one key a frame that it takes for none of its own, so that
    // the key script (then Esc) lasts past the last picture.
    Walk recorder = Timeline("0.25", 1, 8, 1);
    std::string keys = "OXU_KEYS=x";
    for (int k = 0; k < 40; ++k) keys += ",x";
    recorder.settings = {"OXU_SENSOR=sim", "OXU_TRACKBARS=Far=200", keys};
    recorder.input = "9\n";
    w["Part_KinectRecorder"] = recorder;
    Walk baker;
    baker.bakedWalkers = true;
    w["Part_AOBaker"] = baker;
    return w;
  }();
  return walks;
}

std::vector<double> Times(const Walk& walk) {
  std::vector<double> times;
  for (int k = 0; walk.from + k * walk.every <= walk.to + 1e-9; ++k) times.push_back(walk.from + k * walk.every);
  return times;
}

std::string Text(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", t);
  return text;
}

struct WalkRun {
  std::string scene;
  std::optional<int> status;
  std::string output;
  std::vector<cv::Mat> pictures;
};

// One entry walked in a scratch tree of its own: the frame-rate logs copied, the folders the tools
// write into (a recording, the exporter's files) its own, the baked walkers copied for the baker.
WalkRun PlayWalk(const std::string& scene, const Walk& walk, const fs::path& folder) {
  const oxu::test::ScratchRuntime tree =
      walk.bakedWalkers
          ? oxu::test::ScratchRuntime(OXU_RUNTIME_BIN, {"c/kinect_recordings/9", "c/walkers"},
                                      {"c/temp/1.fps", "c/temp/2.fps", "c/temp/3.fps", "c/walkers2"})
          : oxu::test::ScratchRuntime(OXU_RUNTIME_BIN, {"c/kinect_recordings/9", "c/walkers"},
                                      {"c/temp/1.fps", "c/temp/2.fps", "c/temp/3.fps"});
  const fs::path bin = tree.Bin();
  fs::create_directories(folder);
  std::string list;
  for (double t : Times(walk)) list += (list.empty() ? "" : ",") + Text(t);
  // The pointer held at its neutral point: four windows share the display.
  std::vector<std::string> settings = {"OXU_AUTORUN=320x180", "OXU_POINTER=500,500", "OXU_FIXED_STEP=" + walk.step,
                                       "OXU_SCENE=" + scene, "OXU_CAPTURE=" + folder.string() + ":" + list,
                                       "OXU_WINDOWS=headless", "SDL_AUDIODRIVER=dummy"};
  settings.insert(settings.end(), walk.settings.begin(), walk.settings.end());
  const std::string outputPath = (folder / "output.txt").string(), inputPath = (folder / "input.txt").string();
  std::ofstream(inputPath) << walk.input;
  const pid_t child = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(127);
    const int in = open(inputPath.c_str(), O_RDONLY);
    if (in >= 0) dup2(in, 0);
    for (std::string& setting : settings) putenv(setting.data());
  });
  WalkRun run;
  run.scene = scene;
  if (child <= 0) return run;
  run.status = oxu::test::WaitForChild(child, std::chrono::minutes(10));
  if (!run.status) oxu::test::KillChild(child);
  run.output = oxu::test::ReadTextFile(outputPath);
  for (double t : Times(walk)) {
    const fs::path picture = folder / ("frame_" + Text(t) + ".png");
    run.pictures.push_back(fs::exists(picture) ? cv::imread(picture.string(), cv::IMREAD_COLOR) : cv::Mat());
  }
  return run;
}

// How much two pictures differ: the share of pixels whose channels differ by more than 30 in all,
// and the mean of that sum over the picture.
struct Change {
  double share = 0;
  double mean = 0;
};

Change Between(const cv::Mat& a, const cv::Mat& b) {
  Change c;
  long changed = 0, sum = 0;
  for (int y = 0; y < a.rows; ++y)
    for (int x = 0; x < a.cols; ++x) {
      const cv::Vec3b p = a.at<cv::Vec3b>(y, x), q = b.at<cv::Vec3b>(y, x);
      const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
      changed += d > 30;
      sum += d;
    }
  c.share = static_cast<double>(changed) / (a.rows * a.cols);
  c.mean = static_cast<double>(sum) / (a.rows * a.cols);
  return c;
}

// A picture moves on from the one before when a fair number of its pixels change plainly (a walking
// figure a few pixels tall), or when the whole picture changes gently (waves, a slow light).
bool Moved(const Change& c) { return c.share > 0.0015 || c.mean > 1.0; }

void CheckWalk(const WalkRun& run, const Walk& walk) {
  SCOPED_TRACE(run.scene);
  const std::string tail = run.output.size() > 2500 ? run.output.substr(run.output.size() - 2500) : run.output;
  ASSERT_TRUE(run.status.has_value()) << "still running after 10 minutes\n" << tail;
  EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << tail;
  const std::vector<double> times = Times(walk);
  for (size_t k = 0; k < run.pictures.size(); ++k) ASSERT_FALSE(run.pictures[k].empty()) << "at " << times[k] << " s\n" << tail;
  for (size_t k = 1; k < times.size(); ++k) {
    const double a = times[k - 1], b = times[k];
    const auto held = std::find_if(walk.still.begin(), walk.still.end(),
                                   [&](const Still& s) { return s.from <= a && b <= s.to; });
    if (held != walk.still.end() && held->moving.area() == 0) continue;
    cv::Rect part(0, 0, run.pictures[k].cols, run.pictures[k].rows);
    if (held != walk.still.end())
      part = cv::Rect(cvRound(held->moving.x * part.width), cvRound(held->moving.y * part.height),
                      cvRound(held->moving.width * part.width), cvRound(held->moving.height * part.height));
    const Change c = Between(run.pictures[k - 1](part), run.pictures[k](part));
    EXPECT_TRUE(Moved(c)) << "the picture stands still from " << a << " s to " << b << " s"
                          << (held != walk.still.end() ? std::string(" where it moves (") + held->why + ")" : "")
                          << ": " << c.share << " of its pixels changed, by " << c.mean << " on the mean";
  }
}

TEST(PictureMotion, EveryTableSceneKeepsMovingWhereItsRuleMovesIt) {
  const std::vector<std::string> names = oxu::test::SceneTableNames(OXU_RUNTIME_BIN, OXU_PROGRAM);
  ASSERT_GT(names.size(), 20u) << "the program's scene list was not read";
  ASSERT_EQ(names.front(), "Part_Other");
  for (const auto& [name, walk] : Walks())
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << " is walked but not in the table";
  oxu::test::TempDir pictures;

  std::vector<std::string> walked;
  const char* only = std::getenv("PICTURE_MOTION_SCENES");
  const std::string list = std::string(",") + (only ? only : "") + ",";
  for (const std::string& name : names) {
    const auto known = Walks().find(name);
    if (known != Walks().end() && known->second.noPicture) continue;
    if (only && list.find("," + name + ",") == std::string::npos) continue;
    walked.push_back(name);
  }
  ASSERT_FALSE(walked.empty()) << "PICTURE_MOTION_SCENES names no walked entry of the table: " << (only ? only : "");
  // Where the table is split into shares that run side by side (OXU_E2E_SHARD), this process walks
  // its share, the longest walks first (by their frames and a run's start-up). Four runs at a time
  // (fewer where the memory allows fewer): each worker takes the next entry as it finishes one.
  std::vector<double> costs;
  for (const std::string& name : walked) {
    const auto known = Walks().find(name);
    const Walk walk = known == Walks().end() ? Walk{} : known->second;
    costs.push_back(20 + walk.to / std::stod(walk.step));
  }
  const std::vector<size_t> mine = oxu::test::ShardItems(costs);
  std::vector<WalkRun> runs(mine.size());
  oxu::test::RunSideBySide(mine.size(), oxu::test::RunsAtOnce(4), [&](size_t k) {
    const std::string& name = walked[mine[k]];
    const auto known = Walks().find(name);
    runs[k] = PlayWalk(name, known == Walks().end() ? Walk{} : known->second, pictures.Path() / name);
  });
  for (const WalkRun& run : runs) {
    const auto known = Walks().find(run.scene);
    CheckWalk(run, known == Walks().end() ? Walk{} : known->second);
  }
}

}  // namespace
