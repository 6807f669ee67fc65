// Every scene of the program's scene table that draws a sky behind its subject (a sky cube, or a sky
// its post pass makes from each pixel's place), on the simulated headset: the subject and its sky go
// with one camera as the head turns. The simulated head's turn is a function of the frame count
// alone (platform/VRRuntime.cpp), so two runs of a scene that reach the same scene time at different
// frames, through fixed steps of different sizes, show the same moment of the scene with a known turn
// of the head between them: nothing the scene moves by its own clock (its camera, the viewer's
// place, a turning sky cube, a video frame) differs between the two pictures. In each picture the
// row names where the subject and where the sky stand in the eye; for each, the turn of the head that
// best carries the first picture's part onto the second is measured. The subject's and the sky's
// turns agree with each other, and with the head's turn where the scene draws with the eye's
// matrices (both stand in the world), or with no turn where its own camera keeps everything on the
// eyes. The sky cubes and the post passes' skies read a sky cross made here, black with a scatter of
// green dots, so that the sky alone is measured where smog or haze of the world lies over it; the
// show's video and the screen-space panorama are measured as the generator made them. Every other
// entry of the table names why it has no row. Measured: the skies turn within 0.0005 radians of the
// head's 0.052 (0.040 for the lidar town), the subjects within 0.01 of it (their nearness to the
// head's small sway), the two kept on the eyes by less than 0.0002; with the lidar clearing's sky
// cube drawn with the desktop's matrices it stayed (0.000) while its scan turned (0.050), and with
// the town quarter's sky laid in the world it turned (0.052) while its points stayed (0.000).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <map>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/VRRuntime.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr int kEyeWidth = 756;
constexpr int kEyeHeight = 840;
constexpr double kPi = 3.14159265358979;

// The frames at which the two pictures are taken: near the start of the simulated head's swing,
// where it turns fastest (about 0.05 radians, 14 pixels at the eye's middle, from the first to the
// second); the second run's frames are most of a row's cost.
constexpr int kFirstFrame = 2;
constexpr int kSecondFrame = 38;

// How a scene's clock runs on a fixed step S: from `start`, `rate` x S a frame; `earlyRate` x S
// instead while the clock is below `earlyUntil`.
struct Clock {
  double start = 0.0;
  double rate = 1.0;
  double earlyRate = 1.0;
  double earlyUntil = -1e9;
};

// The clock after `frames` frames of step `step`, in the scenes' own float arithmetic.
float ClockAt(const Clock& clock, double step, int frames) {
  float t = static_cast<float>(clock.start);
  for (int i = 0; i < frames; ++i) t += static_cast<float>(step * (t < clock.earlyUntil ? clock.earlyRate : clock.rate));
  return t;
}

// The fixed step with which the clock reaches `time` at frame `frames`.
double StepReaching(const Clock& clock, double time, int frames) {
  double low = 1e-5, high = 1000.0;
  for (int i = 0; i < 80; ++i) {
    const double middle = 0.5 * (low + high);
    (ClockAt(clock, middle, frames) < time ? low : high) = middle;
  }
  return high;
}

// The simulated head's turn about the vertical at a frame, radians (positive looking left, toward -x).
double HeadTurn(int frame) {
  float pose[3][4];
  oxu::VRSimulation::HeadsetPose(frame, pose);
  return std::atan2(pose[0][2], pose[0][0]);
}

// What of a picture a part is measured by: its light (the channels' sum), or the sky cross's dots
// alone: the light of what is larger than a star or a speck of the point clouds and smaller than a
// glow, a haze or a horizon band (the scenes' sky programs and post passes grade the dots' green
// each its own way).
// Or the specks alone: what such an opening takes away (the points of a sparse cloud).
enum class Seen { Light, Dots, Specks };

// A part of the eye: a name, where it stands (left, top, width, height as shares of the eye) and how
// it is seen.
struct Region {
  const char* name;
  cv::Rect2f within;
  Seen seen;
};

// A scene with a sky behind its subject, played to `time` of its clock.
struct SkyRow {
  const char* scene;
  double time;
  Clock clock;
  Region subject;
  Region sky;
  // Whether the scene draws its subject with the eye's matrices (both stand in the world and turn
  // with the head's turn) or keeps everything on the eyes with its own camera (no turn at all).
  bool withTheWorld;
  // The frames of the two pictures.
  int firstFrame = kFirstFrame;
  int secondFrame = kSecondFrame;
};

const std::vector<SkyRow>& Rows() {
  static const std::vector<SkyRow> rows = {
      // The crowd below the horizon; the sky cube above it, behind the red smog.
      {"Part_ParticleShadowRainbow", 9.9, {0.0, 1.1},
       {"the crowd", {0.0f, 0.5f, 1.0f, 0.42f}, Seen::Light},
       {"the sky cube", {0.0f, 0.0f, 1.0f, 0.4f}, Seen::Dots}, true},
      // The boat by the pier; the sky cube above the horizon band, left of the mast.
      {"Part_ParticleShadowBoat", 6.8, {-2.0, 1.1},
       {"the boat and the pier", {0.2f, 0.35f, 0.5f, 0.45f}, Seen::Light},
       {"the sky cube", {0.0f, 0.0f, 0.48f, 0.2f}, Seen::Dots}, true},
      // Its own camera for everything: past the cut of 50 to 51.5 s, where the pull-back is slow
      // enough that the optical flow of the steps' last frames smears little (at 50 s a step of 2.6 s
      // smears the whole eye); its sky cube is added from 48 s. Frames 10 and 38, a turn of 0.04.
      {"Part_LidarAO", 61.0, {0.0, 1.0, 1.2, 15.0},
       {"the town", {0.0f, 0.6f, 1.0f, 0.4f}, Seen::Light},
       {"the sky cube", {0.0f, 0.0f, 0.65f, 0.5f}, Seen::Dots}, false, 10, 38},
      // The eight clouds before the video backdrop; the video's thin curves above them.
      {"Part_Other", 150.0, {},
       {"the clouds", {0.22f, 0.4f, 0.58f, 0.37f}, Seen::Light},
       {"the video", {0.0f, 0.0f, 1.0f, 0.38f}, Seen::Specks}, true},
      // The island's ground under the walker and the statues; the stars the post pass reads from the
      // cross's band above them.
      {"Part_ParticleShadow", 6.0, {-4.5},
       {"the island and the figures' feet", {0.0f, 0.55f, 1.0f, 0.45f}, Seen::Light},
       {"the stars", {0.0f, 0.0f, 1.0f, 0.5f}, Seen::Dots}, true},
      // The walkers' second walk past the trees; the sky cube above them.
      {"Part_DEMOLidarTree", 20.0, {-10.0},
       {"the scan", {0.25f, 0.38f, 0.5f, 0.2f}, Seen::Light},
       {"the sky cube", {0.0f, 0.0f, 1.0f, 0.35f}, Seen::Dots}, true},
      // Its own camera for the town: the quarter's points and the sky its post pass reads behind them,
      // over the whole eye.
      {"Part_LidarAOStart", 10.0, {},
       {"the town's points", {0.0f, 0.0f, 1.0f, 1.0f}, Seen::Specks},
       {"the sky", {0.0f, 0.0f, 1.0f, 1.0f}, Seen::Dots}, false},
      // The pool's ripples below the horizon and the panorama with its sun above it, both made by the
      // screen-space pass from each pixel's direction (its statue is under a pixel).
      {"Part_ScreenSpaceEffect", 4.0, {},
       {"the pool", {0.0f, 0.52f, 1.0f, 0.2f}, Seen::Light},
       {"the sky", {0.0f, 0.0f, 1.0f, 0.42f}, Seen::Light}, true},
  };
  return rows;
}

// The entries of the table with no sky behind their subject, and why.
const std::map<std::string, const char*>& WithoutSky() {
  static const char* kNoSky = "it draws no sky behind its subject";
  static const std::map<std::string, const char*> none = {
      {"Part_ParticleShadowForest",
       "behind its figures stand its smog slices and its bright disc, drawn with the eye's matrices as the "
       "figures are; it has no sky cube and its post pass makes no sky"},
      {"Part_ParticleShadowSkull",
       "its sky cube is drawn after its smog slices, which write depth and cover the whole eye before the "
       "statues: no texel of its sky shows on the headset (the dotted cross looked for at 2.2, 8.8 and 15 s)"},
      {"Part_KinectEffect", kNoSky},
      {"Part_PedestalSmoke", kNoSky},
      {"Part_Pedestal", kNoSky},
      {"Part_Sea",
       "its sky picture is seen only in the sea's ripples and the statue's reflection, read at the place of the "
       "surface in the world"},
      {"Part_Start", kNoSky},
      {"Part_ParticleShadowHug", kNoSky},
      {"Part_AvatarWalk", kNoSky},
      {"Part_GeometryShadowObjb",
       "its screen-space pass is given no depth picture and leaves the statue's picture as it is: no panorama "
       "shows around the statue"},
      {"Part_GeometryShadowObjbRupture", kNoSky},
      {"Part_AvatarExporter", kNoSky},
      {"Part_AOBaker", kNoSky},
      {"Part_Lidar", kNoSky},
      {"Part_Lidar2", kNoSky},
      {"Part_KinectEffectBetween", kNoSky},
      {"Part_KinectRecorder", kNoSky},
      {"Part_KinectRecorder.PlayRecording", "it draws no picture of its own on the headset"},
      {"Part_KinectRecorder.PlayRecordingRoot", "it draws no picture of its own on the headset"},
      {"Part_IRPost", "it draws no picture of its own on the headset"},
      {"Part_KinectTemplateMatch", "it draws no picture of its own on the headset"},
      {"Part_FpsGraph", kNoSky},
      {"Part_Lines", kNoSky},
      {"Part_Lines2", kNoSky},
      {"Part_Boxes", "its ground grid runs to the horizon under a plain clear colour: no sky is drawn"},
      {"Part_W47", "its stars are points 250 m out drawn with the eye's matrices as the pier is"},
      {"Part_W47Pier", "its stars are points 250 m out drawn with the eye's matrices as the pier is"},
  };
  return none;
}

// The sky cross the sky cubes and the post passes read (c/temp/skybox.bmp): 4 x 3 squares of 512
// texels, black with a green dot of 10 texels in each cell of 32, at a place of its own in the cell
// (a lattice would let a turn by a whole cell pass for none).
cv::Mat DottedSkyCross() {
  constexpr int kFace = 512, kCell = 32, kDot = 10;
  cv::Mat cross(3 * kFace, 4 * kFace, CV_8UC3, cv::Scalar(0, 0, 0));
  std::uint32_t seed = 12345u;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int y = 0; y < cross.rows; y += kCell)
    for (int x = 0; x < cross.cols; x += kCell) {
      const int dx = static_cast<int>(next() % (kCell - kDot)), dy = static_cast<int>(next() % (kCell - kDot));
      cross(cv::Rect(x + dx, y + dy, kDot, kDot)).setTo(cv::Scalar(0, 255, 0));
    }
  return cross;
}

struct Picture {
  int frame = 0;
  double step = 0.0;
  float time = 0.0f;  // the clock at that frame
  std::optional<int> status;
  std::string output;
  cv::Mat eye;
};

// One run of the scene on the headset in a scratch tree of its own with the dotted sky cross, its
// left eye captured at the first frame whose clock reaches the row's time after frame `frame` - 1.
Picture PlayTo(const SkyRow& row, int frame, const fs::path& folder) {
  Picture picture;
  picture.frame = frame;
  picture.step = StepReaching(row.clock, row.time, frame);
  picture.time = ClockAt(row.clock, picture.step, frame);
  const float before = ClockAt(row.clock, picture.step, frame - 1);
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"c/kinect_recordings/9", "c/walkers"},
                                       {"c/temp/1.fps", "c/temp/2.fps", "c/temp/3.fps"}, {"c/temp/skybox.bmp"});
  if (!cv::imwrite((tree.Root() / "c" / "temp" / "skybox.bmp").string(), DottedSkyCross())) return picture;
  fs::create_directories(folder);
  char at[32], step[32];
  std::snprintf(at, sizeof at, "%.4f", 0.5 * (before + picture.time));
  std::snprintf(step, sizeof step, "%.9g", picture.step);
  std::vector<std::string> settings = {"OXU_VR=sim", "OXU_AUTORUN=320x180", "OXU_POINTER=500,500",
                                       std::string("OXU_FIXED_STEP=") + step, std::string("OXU_SCENE=") + row.scene,
                                       "OXU_CAPTURE=" + folder.string() + ":" + at, "SDL_AUDIODRIVER=dummy"};
  const fs::path bin = tree.Bin();
  const std::string outputPath = (folder / "output.txt").string();
  const pid_t child = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(127);
    for (std::string& setting : settings) putenv(setting.data());
  });
  if (child <= 0) return picture;
  picture.status = oxu::test::WaitForChild(child, std::chrono::minutes(10));
  if (!picture.status) oxu::test::KillChild(child);
  picture.output = oxu::test::ReadTextFile(outputPath);
  const fs::path file = folder / (std::string("frame_") + at + ".png");
  if (fs::exists(file)) picture.eye = cv::imread(file.string(), cv::IMREAD_COLOR);
  return picture;
}

// The pictures are measured at half size, a little blurred, so that particles that a different step
// has left a little elsewhere weigh less than where the whole subject stands.
constexpr int kShrink = 2;

cv::Mat Layer(const cv::Mat& eye, Seen seen) {
  cv::Mat light, small;
  cv::cvtColor(eye, light, cv::COLOR_BGR2GRAY);
  light.convertTo(light, CV_32F, 3.0);
  cv::resize(light, small, cv::Size(eye.cols / kShrink, eye.rows / kShrink), 0, 0, cv::INTER_AREA);
  if (seen != Seen::Light) {
    // The dots are 12 to 30 pixels across in the eye: an opening by 3 of the half-size pixels takes
    // the stars and specks away, and what is left stands above its surroundings' mean.
    cv::Mat opened, around;
    cv::morphologyEx(small, opened, cv::MORPH_OPEN, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    cv::GaussianBlur(opened, around, cv::Size(0, 0), 10.0);
    small = seen == Seen::Dots ? cv::max(opened - around, 0.0f) : small - opened;
  }
  cv::GaussianBlur(small, small, cv::Size(0, 0), 1.0);
  return small;
}

// How far the part `region` of the second picture lies from the first carried by a turn of the head
// by `turn` radians: the mean difference of their light where the turn carries a pixel from inside
// the first picture, as a share of their mean light there.
double Misfit(const cv::Mat& first, const cv::Mat& second, const cv::Rect& region, double turn) {
  const double focal = 0.5 * second.rows / std::tan(55.0 * kPi / 180.0);
  const double c = std::cos(turn), s = std::sin(turn);
  double difference = 0, light = 0;
  for (int y = region.y; y < region.y + region.height; ++y)
    for (int x = region.x; x < region.x + region.width; ++x) {
      // The pixel's direction in the turned eye, in the first eye: x' = c x + s z, z' = -s x + c z.
      const double dx = (x + 0.5 - 0.5 * second.cols) / focal, dy = (0.5 * second.rows - y - 0.5) / focal;
      const double ax = c * dx - s, az = -s * dx - c;
      if (az >= -1e-3) continue;
      const double fx = 0.5 * first.cols + focal * ax / -az - 0.5, fy = 0.5 * first.rows - focal * dy / -az - 0.5;
      const int x0 = static_cast<int>(std::floor(fx)), y0 = static_cast<int>(std::floor(fy));
      if (x0 < 0 || y0 < 0 || x0 + 1 >= first.cols || y0 + 1 >= first.rows) continue;
      const double wx = fx - x0, wy = fy - y0;
      const double then = (1 - wy) * ((1 - wx) * first.at<float>(y0, x0) + wx * first.at<float>(y0, x0 + 1)) +
                          wy * ((1 - wx) * first.at<float>(y0 + 1, x0) + wx * first.at<float>(y0 + 1, x0 + 1));
      const double now = second.at<float>(y, x);
      difference += std::abs(now - then);
      light += 0.5 * (now + then);
    }
  return light > 0 ? difference / light : 1e9;
}

struct Measured {
  double turn = 0;       // the turn that carries the part best
  double atBest = 0;     // the misfit there
  double atOther = 0;    // and at the turn the row does not expect (none, or the head's)
  double light = 0;      // the part's mean light in the second picture
};

Measured BestTurn(const cv::Mat& first, const cv::Mat& second, const cv::Rect& region, double other) {
  Measured m;
  cv::Scalar mean = cv::mean(second(region));
  m.light = mean[0];
  constexpr double kReach = 0.2, kStep = 0.002;
  std::vector<double> misfits;
  for (double t = -kReach; t <= kReach + 1e-9; t += kStep) misfits.push_back(Misfit(first, second, region, t));
  const size_t best = static_cast<size_t>(std::min_element(misfits.begin(), misfits.end()) - misfits.begin());
  m.turn = -kReach + kStep * static_cast<double>(best);
  m.atBest = misfits[best];
  // A parabola through the best and its neighbours places the turn between the steps.
  if (best > 0 && best + 1 < misfits.size()) {
    const double a = misfits[best - 1], b = misfits[best], c = misfits[best + 1];
    const double bend = a - 2 * b + c;
    if (bend > 0) m.turn += 0.5 * kStep * (a - c) / bend;
  }
  m.atOther = Misfit(first, second, region, other);
  return m;
}

cv::Rect InLayer(const cv::Rect2f& within, const cv::Mat& layer) {
  return cv::Rect(cvRound(within.x * layer.cols), cvRound(within.y * layer.rows), cvRound(within.width * layer.cols),
                  cvRound(within.height * layer.rows)) &
         cv::Rect(0, 0, layer.cols, layer.rows);
}

void CheckRow(const SkyRow& row, const Picture& first, const Picture& second) {
  SCOPED_TRACE(std::string(row.scene) + " at " + std::to_string(row.time) + " s");
  for (const Picture* p : {&first, &second}) {
    const std::string tail = p->output.size() > 2500 ? p->output.substr(p->output.size() - 2500) : p->output;
    ASSERT_TRUE(p->status.has_value()) << "frame " << p->frame << ": still running after 10 minutes\n" << tail;
    EXPECT_TRUE(WIFEXITED(*p->status) && WEXITSTATUS(*p->status) == 0) << tail;
    ASSERT_FALSE(p->eye.empty()) << "frame " << p->frame << ": no picture\n" << tail;
    ASSERT_EQ(p->eye.cols, kEyeWidth);
    ASSERT_EQ(p->eye.rows, kEyeHeight);
    // The capture line names the clock of the frame the turn is known for.
    char said[64];
    std::snprintf(said, sizeof said, "at scene time %.3f\n", static_cast<double>(p->time));
    EXPECT_NE(p->output.find(said), std::string::npos) << "the capture is not of frame " << p->frame << " (clock "
                                                       << p->time << ")\n" << tail;
  }
  const double head = HeadTurn(second.frame) - HeadTurn(first.frame);
  const double expected = row.withTheWorld ? head : 0.0;
  std::ostringstream figures;
  figures << row.scene << " at " << row.time << " s, frames " << first.frame << " and " << second.frame
          << ", the head turned by " << head << ":";
  std::vector<Measured> turns;
  for (const Region* part : {&row.subject, &row.sky}) {
    const cv::Mat a = Layer(first.eye, part->seen), b = Layer(second.eye, part->seen);
    const Measured m = BestTurn(a, b, InLayer(part->within, b), row.withTheWorld ? 0.0 : head);
    figures << " " << part->name << " " << m.turn << " (misfit " << m.atBest << ", " << m.atOther
            << (row.withTheWorld ? " unturned" : " turned with the head") << ", light " << m.light << ");";
    turns.push_back(m);
  }
  std::printf("%s\n", figures.str().c_str());
  for (size_t k = 0; k < 2; ++k) {
    const Region& part = k == 0 ? row.subject : row.sky;
    SCOPED_TRACE(part.name);
    EXPECT_GT(turns[k].light, part.seen == Seen::Light ? 10.0 : 1.0) << "it does not show where the row says";
    // The part tells a turn from none: carried by the turn the row does not expect, it lies clearly
    // farther from itself.
    EXPECT_GT(turns[k].atOther, 1.15 * turns[k].atBest) << "it fits the turn the row does not expect about as well: the measure cannot tell the two\n"
        << figures.str();
    EXPECT_NEAR(turns[k].turn, expected, 0.3 * std::abs(head))
        << (row.withTheWorld ? "it does not stand in the world as the head turns" : "it does not stay on the eyes")
        << "\n" << figures.str();
  }
  EXPECT_NEAR(turns[0].turn, turns[1].turn, 0.3 * std::abs(head))
      << "the subject and its sky part as the head turns\n" << figures.str();
}

TEST(HeadsetSkies, EverySceneTableSkyTurnsWithItsSubject) {
  std::vector<std::string> names = oxu::test::SceneTableNames(OXU_RUNTIME_BIN, OXU_PROGRAM);
  ASSERT_GT(names.size(), 20u) << "the program's scene list was not read";
  for (const std::string& name : names) {
    const bool row = std::any_of(Rows().begin(), Rows().end(), [&](const SkyRow& r) { return name == r.scene; });
    EXPECT_TRUE(row || WithoutSky().count(name)) << name << " has no row and names no reason to have none";
  }
  std::vector<SkyRow> rows = Rows();
  // HEADSET_SKIES_SCENES=Part_A,Part_B plays only those rows (by hand, while working on them).
  if (const char* only = std::getenv("HEADSET_SKIES_SCENES")) {
    const std::string list = std::string(",") + only + ",";
    std::erase_if(rows, [&](const SkyRow& r) { return list.find(std::string(",") + r.scene + ",") == std::string::npos; });
    ASSERT_FALSE(rows.empty()) << "HEADSET_SKIES_SCENES names no row: " << only;
  }
  // HEADSET_SKIES_PICTURES=DIR keeps the runs' pictures and output there (by hand, to look at them).
  oxu::test::TempDir scratch;
  const char* kept = std::getenv("HEADSET_SKIES_PICTURES");
  const fs::path pictures = kept && *kept ? fs::path(kept) : scratch.Path();
  // Where the table is split into shares that CTest runs side by side (OXU_E2E_SHARD), this process
  // plays its share of the rows, dealt by their frames and two start-ups.
  std::vector<double> costs;
  for (const SkyRow& row : rows) costs.push_back(40.0 + row.firstFrame + row.secondFrame);
  const std::vector<size_t> mine = oxu::test::ShardItems(costs);
  // Every run of this share's rows, as many at once as the machine allows: the second pictures
  // first, the longer runs.
  struct Job {
    size_t row;
    int frame;
  };
  std::vector<Job> jobs;
  for (size_t r : mine) jobs.push_back({r, rows[r].secondFrame});
  for (size_t r : mine) jobs.push_back({r, rows[r].firstFrame});
  std::vector<Picture> taken(jobs.size());
  oxu::test::RunSideBySide(jobs.size(), oxu::test::RunsAtOnce(4), [&](size_t k) {
    const Job& job = jobs[k];
    const fs::path folder = pictures / (std::string(rows[job.row].scene) + "_" + std::to_string(rows[job.row].time) + "_" + std::to_string(job.frame));
    taken[k] = PlayTo(rows[job.row], job.frame, folder);
  });
  // The jobs hold each share row's second picture, then its first, in the order of `mine`.
  for (size_t i = 0; i < mine.size(); ++i) CheckRow(rows[mine[i]], taken[mine.size() + i], taken[i]);
}

}  // namespace
