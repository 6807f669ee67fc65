// Every entry of the program's scene table on the simulated headset (OXU_VR=sim): the names are read
// from the program itself (the list an unknown OXU_SCENE prints), so a new scene joins this table
// without a line here. Each plays alone in a scratch tree of its own, on a large fixed step, with its
// left eye captured at two or three of the times its desktop test looks at (a scene without a line
// below is captured at 1 s and 4 s on a half-second step), and at a time the desktop shows a
// production scene's far backdrop. Where the headset stands the viewer, the scene's subject must be
// in view: the middle half of the eye (the box of half its width and half its height about the
// centre) holds a fair share of pixels that stand out from the picture's own background, and the
// subject does not swallow the whole eye (a viewer standing under or inside it). Beyond that every
// entry that draws a picture names what its desktop shows, and each of those subjects is found by
// its own colour where it stands, at its size: a figure hidden behind a pillar, sunk in the road or
// shrunk to a doll beside its ring, a backdrop cut away by the far plane, a plinth cut by the eye's
// edge fails its entry, where the share of pixels unlike the background would still pass.
// An entry that says it draws no picture of its own (a tool whose pictures are image windows) must
// say so on the headset and end cleanly (the template experiment, which searches until stopped, is
// stopped after a minute). Runs go four at a time on the one virtual display (fewer where
// OXU_E2E_RUNS_AT_ONCE says the memory holds fewer); where OXU_E2E_SHARD splits the table into
// shares that CTest runs side by side, this process plays its share. The players are handed the
// first frames of the generated take in the recordings' root, where they play.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/PictureRegion.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEyeWidth = 756;
constexpr int kEyeHeight = 840;

// How a scene is played: its fixed step, its capture times, and what else its run needs.
struct Playing {
  std::string step;
  std::vector<std::string> times;
  std::vector<std::string> settings;  // added to the common ones
  std::string input;                  // standard input
  bool bakedWalkers;                  // reads (and writes) the baked walker meshes: a copy of them
  bool recordingInRoot;               // plays the frames lying in the recordings' root: a take copied up
  bool runsOn;                        // loops in its image windows until stopped: stopped after a minute

  Playing(std::string step = "0.5", std::vector<std::string> times = {"1", "4"}, std::vector<std::string> settings = {},
          std::string input = {}, bool bakedWalkers = false, bool recordingInRoot = false, bool runsOn = false)
      : step(std::move(step)),
        times(std::move(times)),
        settings(std::move(settings)),
        input(std::move(input)),
        bakedWalkers(bakedWalkers),
        recordingInRoot(recordingInRoot),
        runsOn(runsOn) {}
};

// The capture tools read the simulated sensor and show their pictures in headless image windows.
const std::vector<std::string> kSensorTool = {"OXU_SENSOR=sim", "OXU_WINDOWS=headless"};

std::vector<std::string> With(std::vector<std::string> settings, const std::string& more) {
  settings.push_back(more);
  return settings;
}

// The times of each scene's desktop test (tests/e2e/scenes_e2e_test.cpp and prototype_scenes_e2e_test.cpp),
// on steps that reach them in a few frames.
const std::map<std::string, Playing>& Plays() {
  static const std::map<std::string, Playing> plays = {
      // The first mesh and the video wall (the ring and title of 44 s lie on the floor, a thin line
      // low in a standing viewer's view).
      {"Part_Other", {"2", {"20", "90"}}},
      {"Part_ParticleShadow", {"1.5", {"6", "19.5"}}},
      // Frames at 6.8, 42 and 50.8 s of the scene's clock (1.1 times the step): the boat, the heads,
      // then the eyes under the ring and the stars.
      {"Part_ParticleShadowBoat", {"8", {"6.5", "41.5", "50.5"}}},
      {"Part_ParticleShadowForest", {"2", {"4", "16"}}},
      // Frames at 2.2, 8.8, 13.2 and 24.2 s of the scene's clock: the moon shines behind the crowd at
      // 8.8 s and above it at 24.2 s.
      {"Part_ParticleShadowRainbow", {"2", {"2", "8.7", "13", "24"}}},
      {"Part_ParticleShadowSkull", {"2", {"2", "8.5"}}},
      {"Part_DEMOLidarTree", {"6", {"8", "26"}}},
      {"Part_LidarAO", {"4", {"9.5", "27"}}},
      {"Part_LidarAOStart", {"2", {"4", "10"}}},
      {"Part_KinectEffect", {"2", {"2", "10"}}},
      {"Part_GeometryShadowObjb", {"1", {"1", "11"}}},
      {"Part_GeometryShadowObjbRupture", {"1", {"1", "11"}}},
      {"Part_Lidar", {"1", {"1", "10"}}},
      {"Part_Lidar2", {"1", {"1", "10"}}},
      // Keys that the recorder takes for none of its own, one a frame, so that the key script does
      // not run out (the headless windows then answer Esc) before the last capture.
      {"Part_KinectRecorder", {"0.25", {"0.5", "1"}, With(kSensorTool, "OXU_KEYS=x,x,x,x,x,x,x,x"), "9\n"}},
      {"Part_KinectRecorder.PlayRecording", {"0.25", {"0.5", "1"}, kSensorTool, "2\n", false, true}},
      {"Part_KinectRecorder.PlayRecordingRoot", {"0.25", {"0.5", "1"}, kSensorTool, "2\n", false, true}},
      {"Part_IRPost", {"0.25", {"0.5", "1"}, kSensorTool}},
      {"Part_AOBaker", {"0.5", {"1", "4"}, {}, "", true}},
      // The experiment searches its picture sequence again and again in its image windows: it is
      // stopped once it has said that it draws into no eye.
      {"Part_KinectTemplateMatch", {"0.25", {"0.5", "1"}, kSensorTool, "", false, false, true}},
  };
  return plays;
}

struct HeadsetRun {
  std::string scene;
  std::optional<int> status;
  std::string output;
  std::vector<cv::Mat> pictures;
  bool stopped = false;  // a run that goes on until stopped, stopped by the test
};

// One scene on the headset in a scratch tree of its own: the frame-rate logs copied, the folders the
// tools write into (a recording, the exporter's files) its own, the baked walkers copied for the
// baker that writes them; what the scenes only read (the walker frames the walking figure and the
// lidar clearing sample, the contour lines' segments and router collections among them) linked.
HeadsetRun PlayOnHeadset(const std::string& scene, const Playing& play, const fs::path& folder) {
  const oxu::test::ScratchRuntime tree =
      play.bakedWalkers
          ? oxu::test::ScratchRuntime(OXU_RUNTIME_BIN, {"c/kinect_recordings/9", "c/walkers"},
                                      {"c/temp/1.fps", "c/temp/2.fps", "c/temp/3.fps", "c/walkers2"})
          : oxu::test::ScratchRuntime(OXU_RUNTIME_BIN, {"c/kinect_recordings/9", "c/walkers"},
                                      {"c/temp/1.fps", "c/temp/2.fps", "c/temp/3.fps"});
  const fs::path bin = tree.Bin();
  // The players show the frames lying directly in the recordings' root: the first frames of the
  // generated take, copied up there as a user does.
  if (play.recordingInRoot) {
    const fs::path take = fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "kinect_recordings" / "1";
    char name[32];
    for (int k = 0; k < 8; ++k)
      for (const char* prefix : {"D_", "Dv"}) {
        std::snprintf(name, sizeof name, "%s%05d.tiff", prefix, k);
        fs::copy_file(take / name, tree.Root() / "c" / "kinect_recordings" / name);
      }
  }
  fs::create_directories(folder);
  std::string list;
  for (const std::string& t : play.times) list += (list.empty() ? "" : ",") + t;
  // The pointer held at its neutral point: four windows share the display, and the real pointer
  // lies in whichever came last, or in none (the graph and the contour lines look where it points).
  std::vector<std::string> settings = {"OXU_VR=sim", "OXU_AUTORUN=320x180", "OXU_POINTER=500,500",
                                       "OXU_FIXED_STEP=" + play.step,
                                       "OXU_SCENE=" + scene, "OXU_CAPTURE=" + folder.string() + ":" + list,
                                       "SDL_AUDIODRIVER=dummy"};
  settings.insert(settings.end(), play.settings.begin(), play.settings.end());
  const std::string outputPath = (folder / "output.txt").string(), inputPath = (folder / "input.txt").string();
  std::ofstream(inputPath) << play.input;
  const pid_t child = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(127);
    const int in = open(inputPath.c_str(), O_RDONLY);
    if (in >= 0) dup2(in, 0);
    for (std::string& setting : settings) putenv(setting.data());
  });
  HeadsetRun run;
  run.scene = scene;
  if (child <= 0) return run;
  run.status = oxu::test::WaitForChild(child, play.runsOn ? std::chrono::minutes(1) : std::chrono::minutes(6));
  if (!run.status) {
    oxu::test::KillChild(child);
    run.stopped = play.runsOn;
  }
  run.output = oxu::test::ReadTextFile(outputPath);
  for (const std::string& t : play.times) {
    const fs::path picture = folder / ("frame_" + t + ".png");
    run.pictures.push_back(fs::exists(picture) ? cv::imread(picture.string(), cv::IMREAD_COLOR) : cv::Mat());
  }
  return run;
}

// The picture's background: the commonest colour, each channel taken in steps of 8.
cv::Vec3b Background(const cv::Mat& picture) {
  std::map<int, int> counts;
  for (int y = 0; y < picture.rows; y += 4)
    for (int x = 0; x < picture.cols; x += 4) {
      const cv::Vec3b p = picture.at<cv::Vec3b>(y, x);
      ++counts[(p[0] / 8) << 10 | (p[1] / 8) << 5 | (p[2] / 8)];
    }
  const auto top = std::max_element(counts.begin(), counts.end(),
                                    [](const auto& a, const auto& b) { return a.second < b.second; });
  const int key = top->first;
  return cv::Vec3b(static_cast<uchar>((key >> 10) * 8 + 4), static_cast<uchar>(((key >> 5) & 31) * 8 + 4),
                   static_cast<uchar>((key & 31) * 8 + 4));
}

struct Coverage {
  double middle = 0;  // share of the middle half's pixels that stand out from the background
  double whole = 0;   // the same over the whole eye
};

Coverage StandOut(const cv::Mat& picture) {
  const cv::Vec3b back = Background(picture);
  const auto differs = [&](const cv::Vec3b& p) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d += std::abs(p[c] - back[c]);
    return d > 60;
  };
  const cv::Rect middle(picture.cols / 4, picture.rows / 4, picture.cols / 2, picture.rows / 2);
  long inMiddle = 0, inWhole = 0;
  for (int y = 0; y < picture.rows; ++y)
    for (int x = 0; x < picture.cols; ++x) {
      if (!differs(picture.at<cv::Vec3b>(y, x))) continue;
      ++inWhole;
      inMiddle += middle.contains(cv::Point(x, y));
    }
  return {static_cast<double>(inMiddle) / middle.area(), static_cast<double>(inWhole) / (picture.cols * picture.rows)};
}

// The kinds of pixel a subject is made of (OpenCV's blue, green, red order).
using PixelKind = bool (*)(const cv::Vec3b&);

int Lowest(const cv::Vec3b& p) { return std::min({p[0], p[1], p[2]}); }
int Highest(const cv::Vec3b& p) { return std::max({p[0], p[1], p[2]}); }

// Brighter than the night around it.
bool Lit(const cv::Vec3b& p) { return p[0] + p[1] + p[2] > 120; }
// A faint glow above a black sky (a far ring, stars).
bool Glowing(const cv::Vec3b& p) { return p[0] + p[1] + p[2] > 45; }
// Near white: marble, bone, pale particles, a moon.
bool Pale(const cv::Vec3b& p) { return Lowest(p) > 150; }
// Brighter still: a sun, a bright disc against a light sky.
bool Glaring(const cv::Vec3b& p) { return Lowest(p) > 225; }
// Grey without colour: a statue, a doll's body.
bool Grey(const cv::Vec3b& p) { return Highest(p) - Lowest(p) < 25 && Highest(p) > 45 && Highest(p) < 230; }
// Dark against a light ground.
bool Dark(const cv::Vec3b& p) { return Highest(p) < 90; }
// Strong colour of any hue: a crowd, a video picture, a graph's lines.
bool Vivid(const cv::Vec3b& p) { return Highest(p) - Lowest(p) > 70 && Highest(p) > 110; }
// The lidar figures' glow, white to yellow, against the scans' cyan.
bool Glowworm(const cv::Vec3b& p) { return p[2] > 200 && p[1] > 180 && p[0] + 12 < p[1]; }
// Yellow: the boxes' cubes.
bool Yellow(const cv::Vec3b& p) { return p[2] > 150 && p[1] > 130 && p[0] < 0.5 * p[1]; }
// Red: leaves, a heart.
bool Red(const cv::Vec3b& p) { return p[2] > 110 && p[2] > 1.6 * p[1] && p[2] > 1.6 * p[0]; }
// Pink: the show's first mesh.
bool Pink(const cv::Vec3b& p) { return p[2] > 150 && p[2] > p[1] + 40 && p[0] > p[1]; }
// Flesh and marble in a red haze: red with much green and blue in it.
bool Blush(const cv::Vec3b& p) { return p[2] > 110 && p[1] > 0.5 * p[2] && p[0] > 0.5 * p[2]; }
// A sun seen through a red haze: its red full, green and blue bright.
bool Sunlit(const cv::Vec3b& p) { return p[2] > 245 && Lowest(p) > 190; }
// The red haze of smog slices over a light ground: red well over green and blue.
bool Hazy(const cv::Vec3b& p) { return p[2] > p[1] + 20 && p[2] > p[0] + 10; }
// Blue: rain, a sky.
bool Blue(const cv::Vec3b& p) { return p[0] > 90 && p[0] > p[2] + 40; }
// The smoke's dim blue against black.
bool Smoky(const cv::Vec3b& p) { return p[0] >= 36 && p[0] > p[2] + 20 && p[0] >= p[1] + 8; }
// Light blue on a deep blue ground: the posed figure.
bool Azure(const cv::Vec3b& p) { return p[0] > 100 && p[1] > 60 && p[2] < p[1]; }
// The lidar scans' cyan: blue and green well over red (the walking figures' glow is red over blue).
bool Scan(const cv::Vec3b& p) { return p[0] > 100 && p[1] > 80 && p[1] > p[2] + 20; }
// The ground grid's blue lines, dim where they run off to the horizon.
bool GridLine(const cv::Vec3b& p) { return p[0] > 60 && p[0] > p[2] + 40; }
// Teal: the lidar trees against the night.
bool Teal(const cv::Vec3b& p) { return p[1] > 40 && p[1] > p[2] + 20 && p[1] + 10 >= p[0]; }
// Warm light: the town's points, a picture of wood.
bool Warm(const cv::Vec3b& p) { return p[2] > 90 && p[2] > p[1] + 10 && p[1] > p[0] + 5; }
// Wood at night: dim brown, red over green over blue.
bool Wood(const cv::Vec3b& p) { return p[2] > 30 && p[2] >= p[1] + 12 && p[1] + 4 >= p[0] && p[2] > p[0] + 12; }
// Grey points of a town quarter against the night's blue.
bool Dusty(const cv::Vec3b& p) { return p[0] + p[1] + p[2] > 135 && p[0] <= p[2] + 8; }
// The recorded figure's grey-lilac points.
bool Lilac(const cv::Vec3b& p) { return Lowest(p) > 110 && p[0] > p[2] + 8; }

// What an entry's pictures must show: the subject its desktop shows, found by its colour where it
// stands, at its size.
struct Subject {
  const char* name;
  PixelKind kind;
  // Where it stands: the part of the eye its pixels are counted in (left, top, width, height, as
  // shares of the eye's width and height).
  cv::Rect2f within = {0, 0, 1, 1};
  // Its size: its pixels in that part are at least this share of the eye...
  double least = 0;
  // ...and reach over at least this share of the eye's height (their 1st to 99th percentile rows).
  double tall = 0;
  // Seen whole: none of its pixels lie on the eye's edge (a frame two pixels wide).
  bool whole = false;
  // The capture times it is looked for at; every capture of the entry when empty.
  std::vector<std::string> at = {};
  // Standing whole, its legs not covered: at least this share of its pixels lie in the lower half of
  // its rows.
  double lower = 0;
};

// The eye's middle, where a standing viewer's subject stands: the box of 0.7 of its width and
// height about its centre.
const cv::Rect2f kMiddle = {0.15f, 0.15f, 0.7f, 0.7f};
// Above the horizon of a level look.
const cv::Rect2f kSky = {0, 0, 1, 0.45f};

// What each entry that draws a picture shows, by the scene table's names. An entry that draws a
// picture and is not here fails: it names no subject to look for.
const std::map<std::string, std::vector<Subject>>& Subjects() {
  static const std::map<std::string, std::vector<Subject>> subjects = {
      {"Part_Other",
       {{"the first mesh", &Pink, kMiddle, 0.02, 0.2, true, {"20"}},
        {"the video wall", &Vivid, kMiddle, 0.02, 0.15, true, {"90"}}}},
      {"Part_ParticleShadow",
       {{"the walker", &Pale, {0.3f, 0.3f, 0.4f, 0.3f}, 0.003, 0.14}, {"the stars", &Pale, kSky, 0.0004, 0.25}}},
      {"Part_ParticleShadowBoat",
       {{"the boat and its mast", &Lit, {0.35f, 0.1f, 0.35f, 0.55f}, 0.05, 0.4, false, {"6.5"}},
        {"the heads", &Pale, kMiddle, 0.04, 0.25, false, {"41.5"}},
        {"the eyes", &Pale, {0.15f, 0.36f, 0.7f, 0.24f}, 0.006, 0.08, false, {"50.5"}},
        {"the ring and the stars above the horizon", &Glowing, kSky, 0.05, 0, false, {"50.5"}}}},
      // The viewer stops before the smog the desktop camera looks through: the figure as far off as the
      // desktop shows it, and behind it the red haze, not the plain grey past the last slice.
      {"Part_ParticleShadowForest",
       {{"the figure", &Dark, kMiddle, 0.001, 0.07},
        {"the red haze behind the figure", &Hazy, kSky, 0.35, 0, false, {"16"}},
        {"the trees' leaves", &Red, kMiddle, 0.0025, 0.1, false, {"16"}},
        {"the bright disc through the haze", &Sunlit, kSky, 0.00003, 0, false, {"16"}}}},
      // The crowd brought up to its nearest people fills the lower half of the eye, as it fills the
      // desktop's picture; the moon, which the buffalo covers from there at 8.8 s, shines above the
      // crowd at 24 s.
      {"Part_ParticleShadowRainbow",
       {{"the crowd", &Vivid, kMiddle, 0.05, 0.4}, {"the moon", &Pale, kSky, 0.0008, 0, false, {"24"}}}},
      {"Part_ParticleShadowSkull", {{"the statues", &Blush, kMiddle, 0.03, 0.25}}},
      {"Part_DEMOLidarTree", {{"the trees", &Teal, kMiddle, 0.005, 0.05}}},
      {"Part_LidarAO", {{"the town's points", &Warm, {0, 0, 1, 1}, 0.02, 0.5}}},
      {"Part_LidarAOStart", {{"the town quarter's points", &Dusty, {0, 0, 1, 1}, 0.005, 0.3}}},
      {"Part_KinectEffect",
       {{"the opening picture", &Warm, kMiddle, 0.05, 0.15, true, {"2"}},
        {"the rain", &Blue, kMiddle, 0.005, 0.2, false, {"10"}}}},
      {"Part_PedestalSmoke", {{"the smoke", &Smoky, kMiddle, 0.005, 0.07, true}}},
      {"Part_Pedestal", {{"the plinth and its ring", &Lit, {0, 0, 1, 1}, 0.05, 0.45, true}}},
      {"Part_Sea", {{"the statue", &Grey, {0.3f, 0.1f, 0.4f, 0.7f}, 0.02, 0.25}}},
      {"Part_ScreenSpaceEffect",
       {{"the sky", &Blue, kSky, 0.2}, {"the sun", &Glaring, {0.2f, 0.3f, 0.6f, 0.3f}, 0.0003}}},
      {"Part_Start", {{"the heart", &Red, kMiddle, 0.02, 0.12, true}}},
      {"Part_ParticleShadowHug", {{"the winged figure", &Pale, kMiddle, 0.01, 0.05, true}}},
      {"Part_AvatarWalk", {{"the walker", &Grey, {0.3f, 0.1f, 0.4f, 0.7f}, 0.005, 0.25}}},
      {"Part_GeometryShadowObjb", {{"the statue on its plinth", &Lit, kMiddle, 0.03, 0.3, true}}},
      // Seen from above as the desktop camera sees them: their lit top, not a band edge-on.
      {"Part_GeometryShadowObjbRupture", {{"the strata's lit top", &Lit, kMiddle, 0.1, 0.2, true}}},
      {"Part_AvatarExporter", {{"the posed figure on its grid", &Azure, {0.2f, 0, 0.6f, 0.6f}, 0.01, 0.35}}},
      {"Part_AOBaker", {{"the baked walker", &Pale, kMiddle, 0.03, 0.4}}},
      // On the court their legs stand against its bright floor; on the road they must not be sunk in it.
      {"Part_Lidar", {{"the walking figures", &Glowworm, kMiddle, 0.005, 0.12}}},
      // The road runs on past the headset's own far plane: its far end, built up on both sides, stands
      // between the near buildings behind the figures.
      {"Part_Lidar2",
       {{"the walking figures", &Glowworm, kMiddle, 0.005, 0.12, false, {}, 0.4},
        {"the road's far end", &Scan, {0.28f, 0.42f, 0.32f, 0.12f}, 0.011, 0, false, {"1"}}}},
      {"Part_KinectEffectBetween", {{"the recorded figure in the rain", &Pale, kMiddle, 0.02, 0.4}}},
      {"Part_KinectRecorder", {{"the recorded figure", &Lilac, kMiddle, 0.004, 0.15, true}}},
      {"Part_FpsGraph", {{"the graph's lines", &Vivid, kMiddle, 0.004, 0.4}}},
      {"Part_Lines", {{"the contour lines", &Lit, kMiddle, 0.005, 0.5}}},
      {"Part_Lines2", {{"the drifting points", &Pale, {0, 0, 1, 1}, 0.005, 0.4}}},
      // The ground grid runs on to the horizon, as far as the desktop camera sees: not stopped short
      // under a dark band by the headset's own far plane.
      {"Part_Boxes",
       {{"the cubes", &Yellow, {0, 0, 1, 1}, 0.02, 0.4},
        {"the pier", &Wood, {0, 0, 1, 1}, 0.05},
        {"the ground grid under the horizon", &GridLine, {0, 0.488f, 1, 0.017f}, 0.0002, 0, false, {"4"}}}},
      {"Part_W47", {{"the pier", &Wood, kMiddle, 0.01, 0.1}}},
      {"Part_W47Pier", {{"the pier", &Wood, {0, 0, 1, 1}, 0.05, 0.3}}},
  };
  return subjects;
}

// Looks for `subject` in a picture: empty when it is there, else what was found.
std::string LookFor(const Subject& subject, const cv::Mat& picture) {
  const cv::Rect within(cvRound(subject.within.x * picture.cols), cvRound(subject.within.y * picture.rows),
                        cvRound(subject.within.width * picture.cols), cvRound(subject.within.height * picture.rows));
  const cv::Mat part = picture(within & cv::Rect(0, 0, picture.cols, picture.rows));
  const oxu::test::PictureRegion region = oxu::test::FindPictureRegion(part, subject.kind);
  int onEdge = 0;
  for (int y = 0; y < picture.rows; ++y)
    for (int x = 0; x < picture.cols; ++x)
      if (y < 2 || x < 2 || y >= picture.rows - 2 || x >= picture.cols - 2) onEdge += subject.kind(picture.at<cv::Vec3b>(y, x));
  const double share = static_cast<double>(region.count) / (picture.rows * picture.cols);
  const double tall = region.count ? static_cast<double>(region.bottom - region.top) / picture.rows : 0.0;
  std::ostringstream said;
  if (share < subject.least) said << "too few of its pixels: " << share << " of the eye, " << subject.least << " wanted; ";
  if (tall < subject.tall) said << "too short: " << tall << " of the eye's height, " << subject.tall << " wanted; ";
  if (subject.whole && onEdge > 0) said << "cut by the eye's edge: " << onEdge << " of its pixels on it; ";
  const double lower = region.count ? 1.0 - static_cast<double>(region.upperCount) / region.count : 0.0;
  if (lower < subject.lower) said << "its lower half covered: " << lower << " of its pixels there, " << subject.lower << " wanted; ";
  if (!said.str().empty()) said << "found " << oxu::test::Describe(region) << " in its part of the eye";
  return said.str();
}

// One entry's run: what the headset drew, and the subjects its entry names found in it. An entry's
// failure ends only its own checks.
void CheckRun(const HeadsetRun& run) {
  SCOPED_TRACE(run.scene);
  const std::string tail = run.output.size() > 2500 ? run.output.substr(run.output.size() - 2500) : run.output;
  const std::string noPicture = "Headset: " + run.scene + " draws no picture of its own: ";
  if (run.stopped) {
    EXPECT_NE(run.output.find(noPicture), std::string::npos) << tail;
    return;
  }
  ASSERT_TRUE(run.status.has_value()) << "still running after 6 minutes\n" << tail;
  if (run.output.find(noPicture) != std::string::npos) {
    EXPECT_TRUE(WIFEXITED(*run.status)) << tail;
    return;
  }
  EXPECT_TRUE(WIFEXITED(*run.status) && WEXITSTATUS(*run.status) == 0) << tail;
  const Playing play = Plays().count(run.scene) ? Plays().at(run.scene) : Playing{};
  const auto named = Subjects().find(run.scene);
  EXPECT_NE(named, Subjects().end()) << "it draws a picture but names no subject to look for in it";
  const std::vector<Subject> subjects = named == Subjects().end() ? std::vector<Subject>() : named->second;
  for (const Subject& subject : subjects)
    for (const std::string& t : subject.at)
      EXPECT_NE(std::find(play.times.begin(), play.times.end(), t), play.times.end())
          << subject.name << " is looked for at " << t << " s, which is not captured";
  for (size_t k = 0; k < run.pictures.size(); ++k) {
    SCOPED_TRACE("at " + play.times[k] + " s");
    const cv::Mat& picture = run.pictures[k];
    ASSERT_FALSE(picture.empty()) << tail;
    EXPECT_EQ(picture.cols, kEyeWidth);
    EXPECT_EQ(picture.rows, kEyeHeight);
    const Coverage c = StandOut(picture);
    EXPECT_GT(c.middle, 0.04) << "the subject is not before the viewer: " << c.middle << " of the middle half, "
                              << c.whole << " of the eye";
    EXPECT_LT(c.whole, 0.9) << "the subject swallows the eye: " << c.whole << " of the eye stands out";
    for (const Subject& subject : subjects) {
      if (!subject.at.empty() && std::find(subject.at.begin(), subject.at.end(), play.times[k]) == subject.at.end())
        continue;
      const std::string missed = LookFor(subject, picture);
      EXPECT_TRUE(missed.empty()) << subject.name << ": " << missed;
    }
  }
}

TEST(HeadsetSubjects, EveryTableSceneShowsItsSubjectBeforeTheStandingViewer) {
  std::vector<std::string> names = oxu::test::SceneTableNames(OXU_RUNTIME_BIN, OXU_PROGRAM);
  ASSERT_GT(names.size(), 20u) << "the program's scene list was not read";
  ASSERT_EQ(names.front(), "Part_Other");
  // HEADSET_SUBJECTS_SCENES=Part_A,Part_B plays only those entries (by hand, while working on them).
  if (const char* only = std::getenv("HEADSET_SUBJECTS_SCENES")) {
    const std::string list = std::string(",") + only + ",";
    std::erase_if(names, [&](const std::string& name) { return list.find("," + name + ",") == std::string::npos; });
    ASSERT_FALSE(names.empty()) << "HEADSET_SUBJECTS_SCENES names no entry of the table: " << only;
  }
  oxu::test::TempDir pictures;

  // Where the table is split into shares that run side by side (OXU_E2E_SHARD), this process plays
  // its share, the longest runs first (by their frames and a run's start-up); each worker takes the
  // next entry as it finishes one.
  std::vector<Playing> plays;
  std::vector<double> costs;
  for (const std::string& name : names) {
    const auto known = Plays().find(name);
    plays.push_back(known == Plays().end() ? Playing{} : known->second);
    double last = 0;
    for (const std::string& t : plays.back().times) last = std::max(last, std::stod(t));
    costs.push_back(plays.back().runsOn ? 60 : 20 + last / std::stod(plays.back().step));
  }
  const std::vector<size_t> mine = oxu::test::ShardItems(costs);
  std::vector<HeadsetRun> runs(mine.size());
  oxu::test::RunSideBySide(mine.size(), oxu::test::RunsAtOnce(4), [&](size_t k) {
    runs[k] = PlayOnHeadset(names[mine[k]], plays[mine[k]], pictures.Path() / names[mine[k]]);
  });

  for (const HeadsetRun& run : runs) CheckRun(run);
}

}  // namespace
