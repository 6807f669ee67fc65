// The headset draws every eye at the eye's own size, whatever size the program was started at: the
// forest played alone on the simulated headset (OXU_VR=sim) from a 320 x 180 and from a 1920 x 1080
// start gives the same left-eye picture, and in it the two grown trees and the figure of particles
// stand ahead of the head, over the herd. The forest's particles are round points whose discs the
// fragment program cuts from their centres in window pixels; a centre placed in a picture of another
// size than the eye's drops every particle, and a point size taken from the start-up width instead of
// the eye's makes the particles another size.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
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
  pid_t child = -1;
  fs::path folder;
  std::string outputPath;
  std::optional<int> status;
  std::string output;
};

// Starts the forest alone on the headset at a start-up size, in a scratch tree with its own copy of
// the frame-rate log the scene writes; two fixed steps of 2 s a frame, the picture at 16 s.
void Start(HeadsetRun& run, const oxu::test::ScratchRuntime& tree, const std::string& size) {
  fs::create_directories(run.folder);
  run.outputPath = (run.folder / "output.txt").string();
  const fs::path bin = tree.Bin();
  const std::vector<std::string> settings = {"OXU_VR=sim", "OXU_SCENE=Part_ParticleShadowForest",
                                             "OXU_AUTORUN=" + size, "OXU_FIXED_STEP=2",
                                             "OXU_CAPTURE=" + run.folder.string() + ":16"};
  run.child = oxu::test::StartChild(OXU_PROGRAM, run.outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(127);
    for (const std::string& setting : settings) putenv(const_cast<char*>(setting.c_str()));
  });
}

void Finish(HeadsetRun& run) {
  if (run.child <= 0) return;
  run.status = oxu::test::WaitForChild(run.child, std::chrono::minutes(10));
  if (!run.status) oxu::test::KillChild(run.child);
  run.output = oxu::test::ReadTextFile(run.outputPath);
  if (run.output.size() > 3000) run.output = run.output.substr(run.output.size() - 3000);
}

using oxu::test::CountPixels;

// The trees' dark red crowns, against the pale pink smog (about (192, 145, 145)) and the herd's greyer
// backs lower down; the figure's dark particles.
bool Crown(int r, int g, int b) { return r + g + b < 450 && r - g > 25; }
bool Dark(int r, int g, int b) { return r + g + b < 300; }

TEST(EyeSizeOnHeadsetEndToEnd, TheForestShowsItsTreesAndFigureAtTheEyesSizeWhateverTheStartUpSize) {
  const fs::path root = fs::temp_directory_path() / ("oxu_eye_size_e2e_" + std::to_string(getpid()));
  fs::remove_all(root);
  const oxu::test::ScratchRuntime smallTree(OXU_RUNTIME_BIN, {}, {"c/temp/3.fps"});
  const oxu::test::ScratchRuntime largeTree(OXU_RUNTIME_BIN, {}, {"c/temp/3.fps"});
  HeadsetRun small, large;
  small.folder = root / "320x180";
  large.folder = root / "1920x1080";
  // Both runs at once: each is mostly loading.
  Start(small, smallTree, "320x180");
  Start(large, largeTree, "1920x1080");
  Finish(small);
  Finish(large);
  std::vector<cv::Mat> pictures;
  for (const HeadsetRun* run : {&small, &large}) {
    SCOPED_TRACE(run->folder.filename().string());
    ASSERT_TRUE(run->status.has_value()) << "not started, or still running after 10 minutes\n" << run->output;
    ASSERT_TRUE(WIFEXITED(*run->status) && WEXITSTATUS(*run->status) == 0) << run->output;
    const cv::Mat picture = cv::imread((run->folder / "frame_16.png").string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << run->output;
    ASSERT_EQ(picture.cols, kEyeWidth);
    ASSERT_EQ(picture.rows, kEyeHeight);
    // Measured, the viewer standing where the desktop camera stands at 16 s, brought nearer up to the
    // smog it looks through: the trees' crowns, left and right of the middle above the herd, hold
    // about 1,500 dark red pixels between x 300 and 470, y 330 and 395; the figure, standing between
    // them before the viewer, holds about 3,500 dark particles in the box x 330 to 440, y 400 to 520.
    // Without the trees and the figure (their particles all cut away) the crowns' box holds none and
    // the figure's box only the pale smog.
    const cv::Rect crowns(300, 330, 170, 65), figure(330, 400, 110, 120);
    EXPECT_GT(CountPixels(picture, crowns, Crown), 1000) << "the trees' crowns";
    EXPECT_GT(CountPixels(picture, figure, Dark), 2000) << "the figure between the trees";
    pictures.push_back(picture);
  }
  // The tree workers grow the trees on their own threads, so two runs differ in a few of the trees'
  // particles; the particles' sizes and places do not depend on the start-up size.
  cv::Mat difference, grey;
  cv::absdiff(pictures[0], pictures[1], difference);
  cv::cvtColor(difference, grey, cv::COLOR_BGR2GRAY);
  const int differing = cv::countNonZero(grey > 24);
  EXPECT_LT(differing, kEyeWidth * kEyeHeight / 200) << "pixels that differ between the two start-up sizes";
  fs::remove_all(root);
}

}  // namespace
