#include "tools/Part_KinectRecorder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "assets/DepthRecording.h"
#include "assets/RecordingSensor.h"
#include "platform/ImageWindows.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/Sensor.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SimulatedRecorder.h"

#include <opencv2/imgproc.hpp>

namespace {

cv::Mat MaskOf(const std::vector<std::string>& rows) {
  cv::Mat mask(static_cast<int>(rows.size()), static_cast<int>(rows[0].size()), CV_8UC1);
  for (int y = 0; y < mask.rows; ++y)
    for (int x = 0; x < mask.cols; ++x) mask.at<uint8_t>(y, x) = rows[y][x] == '#' ? 1 : 0;
  return mask;
}

std::vector<std::string> Rows(const cv::Mat& mask) {
  std::vector<std::string> rows;
  for (int y = 0; y < mask.rows; ++y) {
    std::string row;
    for (int x = 0; x < mask.cols; ++x) {
      const int v = mask.at<uint8_t>(y, x);
      row += v == 254 ? 'K' : v == 0 ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(RecorderBlobFilterTest, RegionsOfAtLeastTheSizeStayAndSmallerOnesGo) {
  struct Case {
    const char* name;
    int minArea;
    std::vector<std::string> in, out;
  };
  const std::vector<std::string> shapes = {"###..#", "#....#", "......", "#.#.##"};
  const Case cases[] = {
      // Regions: the corner of 4, the column of 2, the two singles and the pair of the last row.
      {"exact size stays", 4, shapes, {"KKK...", "K.....", "......", "......"}},
      {"one under goes", 5, shapes, {"......", "......", "......", "......"}},
      {"pairs stay", 2, shapes, {"KKK..K", "K....K", "......", "....KK"}},
      {"every region stays", 1, shapes, {"KKK..K", "K....K", "......", "K.K.KK"}},
      // Diagonal neighbours are separate regions.
      {"diagonals do not join", 2, {"#.", ".#"}, {"..", ".."}},
  };
  for (const Case& c : cases) {
    cv::Mat mask = MaskOf(c.in);
    FilterBlobs(mask, c.minArea);
    EXPECT_EQ(Rows(mask), c.out) << c.name;
  }
}

cv::Mat Packed(std::initializer_list<uint16_t> depths) {
  cv::Mat m(1, static_cast<int>(depths.size()), CV_8UC3);
  int x = 0;
  for (uint16_t d : depths) m.at<cv::Vec3b>(0, x++) = cv::Vec3b(d & 0xFF, d >> 8, 7);
  return m;
}

uint16_t DepthAt(const cv::Mat& m, int x) {
  const cv::Vec3b p = m.at<cv::Vec3b>(0, x);
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

TEST(RecorderBackgroundBandTest, LearnedBandWidensAndCutsItsBoundsWithTheTolerance) {
  cv::Mat bandFar(1, 8, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::Mat bandNear(1, 8, CV_8UC3, cv::Scalar(255, 255, 0));
  // Unlearned, the band removes nothing.
  {
    cv::Mat frame = Packed({0, 1, 10, 500, 1000, 2000, 65000, 65535});
    const cv::Mat mask = CutBackgroundBand(frame, bandFar, bandNear, 10);
    for (int x = 1; x < 8; ++x) EXPECT_EQ(mask.at<uint8_t>(0, x), 1) << x;
    EXPECT_EQ(mask.at<uint8_t>(0, 0), 0);
  }
  // Two learning frames: the band of every pixel runs from 1000 to 1200.
  LearnBackgroundBand(Packed({1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000}), bandFar, bandNear);
  LearnBackgroundBand(Packed({1200, 1200, 1200, 1200, 1200, 1200, 1200, 1200}), bandFar, bandNear);
  // Depths of 0 and 1 never narrow the near bound.
  LearnBackgroundBand(Packed({1, 0, 1, 0, 1, 0, 1, 0}), bandFar, bandNear);
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(DepthAt(bandNear, x), 1000);
    EXPECT_EQ(DepthAt(bandFar, x), 1200);
  }
  cv::Mat frame = Packed({989, 990, 1100, 1210, 1211, 0, 2000, 500});
  const cv::Mat mask = CutBackgroundBand(frame, bandFar, bandNear, 10);
  const uint8_t kept[] = {1, 0, 0, 0, 1, 0, 1, 1};
  for (int x = 0; x < 8; ++x) {
    EXPECT_EQ(mask.at<uint8_t>(0, x), kept[x]) << x;
    EXPECT_EQ(DepthAt(frame, x) != 0, kept[x] == 1) << x;
  }
}

// The live points: a depth pixel through the pinhole (focal 365 at 512 columns, centred) into the scene
// with the sensor at (0, 2, 2) looking down -z, coloured by its infrared; pixels without depth hidden.
TEST(RecorderPointsTest, ForegroundPixelsGoThroughThePinholeAndTheRestHide) {
  struct Case {
    const char* name;
    cv::Size size;
    int x, y;
    uint16_t depthMm;
    uint8_t infrared;
    float position[4];
    float red;
  };
  const Case cases[] = {
      {"centre", {512, 424}, 256, 212, 2000, 255, {0.0f, 2.0f, 0.0f, 1.0f}, 1.0f},
      {"right of centre", {512, 424}, 329, 212, 1000, 0, {0.2f, 2.0f, 1.0f, 1.0f}, 0.3f},
      {"above centre", {512, 424}, 256, 139, 1000, 0, {0.0f, 2.2f, 1.0f, 1.0f}, 0.3f},
      {"below left, far", {512, 424}, 183, 285, 4000, 0, {-0.8f, 1.2f, -2.0f, 1.0f}, 0.3f},
      {"half-size frame", {256, 212}, 201, 106, 500, 0, {0.2f, 2.0f, 1.5f, 1.0f}, 0.3f},
      {"no depth hides", {512, 424}, 300, 200, 0, 200, {0.0f, 0.0f, 0.0f, 0.0f}, 0.0f},
  };
  for (const Case& c : cases) {
    cv::Mat depth(c.size, CV_16UC1, cv::Scalar(0)), infrared(c.size, CV_8UC1, cv::Scalar(0));
    depth.at<uint16_t>(c.y, c.x) = c.depthMm;
    infrared.at<uint8_t>(c.y, c.x) = c.infrared;
    const RecorderPointTexels texels = ForegroundPoints(oxu::PackDepthFrame(depth, infrared));
    ASSERT_EQ(texels.width, c.size.width) << c.name;
    ASSERT_EQ(texels.height, c.size.height) << c.name;
    const size_t at = 4 * (static_cast<size_t>(c.y) * c.size.width + c.x);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(texels.positions[at + k], c.position[k], 1e-4f) << c.name << " " << k;
    EXPECT_NEAR(texels.colours[at], c.red, 1e-5f) << c.name;
    // Every other pixel has no depth: hidden.
    size_t shown = 0;
    for (size_t i = 3; i < texels.positions.size(); i += 4) shown += texels.positions[i] > 0.0f;
    EXPECT_EQ(shown, c.depthMm ? 1u : 0u) << c.name;
  }
  EXPECT_EQ(ForegroundPoints(cv::Mat(4, 4, CV_8UC1)).width, 0);
}

TEST(RecorderPointsTest, InfraredBackdropShowsEveryPixelOnTheFarPlaneHeldToHalfAMetreToFourAndAHalf) {
  struct Case {
    int farMm;
    float sceneZ;
  };
  cv::Mat infrared(424, 512, CV_8UC1, cv::Scalar(0));
  infrared.at<uint8_t>(10, 20) = 255;
  for (const Case c : {Case{700, 1.3f}, Case{4000, -2.0f}, Case{0, 1.5f}, Case{9000, -2.5f}}) {
    const RecorderPointTexels texels = InfraredBackdropPoints(infrared, c.farMm);
    ASSERT_EQ(texels.positions.size(), 4u * 512 * 424) << c.farMm;
    for (size_t i = 0; i < texels.positions.size(); i += 4) {
      ASSERT_EQ(texels.positions[i + 3], 1.0f) << c.farMm << " " << i;
      ASSERT_NEAR(texels.positions[i + 2], c.sceneZ, 1e-5f) << c.farMm << " " << i;
    }
    const size_t bright = 4 * (10 * 512 + 20), dark = 4 * (11 * 512 + 20);
    EXPECT_GT(texels.colours[bright], texels.colours[dark] + 0.4f) << c.farMm;
    EXPECT_GT(texels.colours[dark], 0.0f) << c.farMm;
  }
  EXPECT_EQ(InfraredBackdropPoints(cv::Mat(4, 4, CV_16UC1), 700).width, 0);
}

// A scratch runtime tree: the working directory is its bin/, drive C its c/.
class RecordingFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("OXU_WINDOWS", "headless", 1);
    unsetenv("OXU_KEYS");
    std::filesystem::create_directories(tree_.Path() / "bin");
    std::filesystem::create_directories(tree_.Path() / "c" / "kinect_recordings" / "3");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(tree_.Path() / "bin");
  }
  void TearDown() override { std::filesystem::current_path(old_); }

  static constexpr const char* kFolder = "c://kinect_recordings//3//";

 public:
  // A frame whose infrared is a bright square at (x0, 20) on black.
  static cv::Mat Frame(cv::Size size, int x0) {
    cv::Mat depth(size, CV_16UC1, cv::Scalar(1500)), infrared(size, CV_8UC1, cv::Scalar(0));
    cv::rectangle(infrared, cv::Rect(x0, 20, 16, 16), cv::Scalar(250), cv::FILLED);
    cv::GaussianBlur(infrared, infrared, cv::Size(9, 9), 3);
    return oxu::PackDepthFrame(depth, infrared);
  }

 protected:
  oxu::test::TempDir tree_;
  std::filesystem::path old_;
};

TEST_F(RecordingFolderTest, OneFrameFlowsToItselfAsStillness) {
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 0), Frame({64, 64}, 20)));
  Part_KinectRecorder recorder;
  recorder.ComputeVelocity(std::string(kFolder) + "D_%05d.tiff");
  const cv::Mat velocity = oxu::LoadRecordingFrame(oxu::VelocityFramePath(kFolder, 0), cv::Size(64, 64));
  ASSERT_FALSE(velocity.empty());
  EXPECT_EQ(cv::norm(velocity, cv::Mat(velocity.size(), CV_8UC3, cv::Scalar(128, 128, 0)), cv::NORM_INF), 0);
  EXPECT_EQ(oxu::CountRecordingFrames(kFolder), 1);
}

TEST_F(RecordingFolderTest, MovingSquareFlowsRightThenBackAndOddSizedFramesStayStill) {
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 0), Frame({96, 64}, 20)));
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 1), Frame({96, 64}, 22)));
  ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, 2), Frame({80, 64}, 22)));
  // An older, longer run of velocity frames goes first, its frame past the new run as well.
  for (int k = 0; k < 4; ++k) ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::VelocityFramePath(kFolder, k), Frame({96, 64}, 0)));
  Part_KinectRecorder recorder;
  testing::internal::CaptureStderr();
  recorder.ComputeVelocity(std::string(kFolder) + "D_%05d.tiff");
  const std::string errors = testing::internal::GetCapturedStderr();
  // The frame of another size is read once and so named once, though two velocity frames need it.
  const std::string odd = oxu::DepthFramePath(kFolder, 2) + ": is 80 x 64, not 96 x 64";
  const size_t named = errors.find(odd);
  EXPECT_NE(named, std::string::npos) << errors;
  EXPECT_EQ(errors.find(odd, named + 1), std::string::npos) << "named twice\n" << errors;
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
  const cv::Mat forward = oxu::LoadRecordingFrame(oxu::VelocityFramePath(kFolder, 0), cv::Size(96, 64));
  ASSERT_FALSE(forward.empty());
  // The square's left edge moved two pixels right: channel 0 above 128 there.
  EXPECT_GT(forward.at<cv::Vec3b>(28, 20)[0], 128);
  EXPECT_EQ(forward.at<cv::Vec3b>(28, 20)[2], 0);
  // Frames 1 to 2 and 2 to 0 involve the frame of another size: still, and the numbering has no gap.
  for (int k : {1, 2}) {
    const cv::Mat still = oxu::LoadRecordingFrame(oxu::VelocityFramePath(kFolder, k), cv::Size(96, 64));
    ASSERT_FALSE(still.empty()) << k;
    EXPECT_EQ(cv::norm(still, cv::Mat(still.size(), CV_8UC3, cv::Scalar(128, 128, 0)), cv::NORM_INF), 0) << k;
  }
  EXPECT_FALSE(std::filesystem::exists("../c/kinect_recordings/3/Dv00003.tiff"));
}

// A run of a tool that ends the process, in a child of the test (fork: the same scratch tree): its
// standard input read from `input`, its standard output and error written to a log the test reads.
// The exit code is checked by the caller's death test; this gives the statement and the log path.
class ToolChild {
 public:
  explicit ToolChild(const std::filesystem::path& folder)
      : log_((folder / "tool.log").string()), input_((folder / "tool.in").string()) {}
  // Makes the child's standard input `text` and its output the log. Call first in the child.
  void Redirect(const std::string& text) const {
    if (std::FILE* in = std::fopen(input_.c_str(), "w")) {
      std::fputs(text.c_str(), in);
      std::fclose(in);
    }
    if (!std::freopen(input_.c_str(), "r", stdin) || !std::freopen(log_.c_str(), "w", stdout) ||
        dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
      std::abort();
  }
  std::string Log() const { return oxu::test::ReadTextFile(log_); }

 private:
  std::string log_, input_;
};

int Occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Without a folder number on standard input the recorder deletes nothing, writes nothing, says so in
// one line and ends with code 1, whatever the frames of the folder it might have meant.
TEST_F(RecordingFolderTest, WithoutAFolderNumberTheRecorderEndsWithOneAndEveryFrameStays) {
  namespace fs = std::filesystem;
  const fs::path root = tree_.Path() / "c" / "kinect_recordings";
  std::vector<fs::path> frames;
  for (const char* folder : {"1", "3"})
    for (int k = 0; k < 3; ++k)
      for (const char* prefix : {"D_", "Dv"}) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%05d.tiff", prefix, k);
        fs::create_directories(root / folder);
        frames.push_back(root / folder / name);
        std::ofstream(frames.back()) << "frame";
      }
  const ToolChild child(tree_.Path());
  for (const char* input : {"", "\n3\n", "three\n"}) {
    SCOPED_TRACE(input);
    EXPECT_EXIT(
        {
          child.Redirect(input);
          oxu::HeadlessImageWindows windows({'a', 'x'}, "");
          Part_KinectRecorder recorder(Part_KinectRecorder::Tool::Recorder);
          recorder.windows = &windows;
          recorder.Start();
        },
        ::testing::ExitedWithCode(1), "");
    const std::string log = child.Log();
    EXPECT_EQ(Occurrences(log, "Recorder: no folder number on standard input ("), 1) << log;
    EXPECT_NE(log.find("nothing is deleted or written"), std::string::npos) << log;
    for (const fs::path& frame : frames) {
      EXPECT_EQ(oxu::test::ReadTextFile(frame.string()), "frame") << frame;
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 2) << "no folder was made";
  }
}

// A sensor that opens with a depth size and never gives a frame.
class SilentSensor : public oxu::SteppedSensorDevice {
 public:
  oxu::SensorResult Open() override {
    MarkOpened(512, 424);
    return oxu::SensorResult::Ok;
  }
  oxu::SensorResult AcquireFrame(oxu::SensorStream, std::unique_ptr<oxu::SensorFrame>&) override {
    return oxu::SensorResult::NoFrame;
  }
  oxu::SensorResult AcquireBodies(std::array<oxu::SensorBody, oxu::kSensorBodySlots>&) override {
    return oxu::SensorResult::NoFrame;
  }
  oxu::SensorResult OpenFaceTracker(int) override { return oxu::SensorResult::Failed; }
  oxu::SensorResult FaceVertexCount(std::uint32_t&) override { return oxu::SensorResult::Failed; }
  oxu::SensorResult SetFaceTrackingId(int, std::uint64_t) override { return oxu::SensorResult::Failed; }
  oxu::SensorResult AcquireFace(int, oxu::SensorFace&) override { return oxu::SensorResult::NoFrame; }
  oxu::SensorResult MapCameraToDepth(const oxu::SensorPoint3&, float&, float&) override {
    return oxu::SensorResult::Failed;
  }
};

// Every file under a folder with its bytes, by path relative to it.
std::map<std::string, std::string> FilesUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    files[std::filesystem::relative(entry.path(), folder).string()] =
        entry.is_regular_file() ? oxu::test::ReadTextFile(entry.path().string()) : "<folder>";
  return files;
}

// A recorder that cannot record, with no sensor or one that gives no depth frame, ends with code 1
// after its line before it deletes anything: the earlier take stays whole, and a missing folder is
// not made.
TEST_F(RecordingFolderTest, WithoutADepthFrameTheRecorderEndsWithOneAndTheFolderStaysAsItWas) {
  namespace fs = std::filesystem;
  const fs::path root = tree_.Path() / "c" / "kinect_recordings";
  for (int k = 0; k < 3; ++k)
    for (const char* prefix : {"D_", "Dv"}) {
      char name[32];
      std::snprintf(name, sizeof name, "%s%05d.tiff", prefix, k);
      std::ofstream(root / "3" / name) << "an earlier take";
    }
  const std::map<std::string, std::string> before = FilesUnder(root);
  struct Case {
    const char* name;
    std::unique_ptr<oxu::SensorDevice> (*sensor)();
    const char* line;
  };
  const Case cases[] = {
      {"no sensor", [] { return oxu::MakeNoSensor(); },
       "Recorder: no depth sensor to record from; nothing is deleted or written\n"},
      {"a sensor that gives no frame", [] { return std::unique_ptr<oxu::SensorDevice>(new SilentSensor()); },
       "Recorder: no depth frame from the sensor for 0.05 s\n"},
  };
  const ToolChild child(tree_.Path());
  for (const Case& c : cases) {
    for (int folder : {3, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", folder " + std::to_string(folder));
      EXPECT_EXIT(
          {
            child.Redirect(std::to_string(folder) + "\n");
            oxu::HeadlessImageWindows windows({'a', 'x', 'x'}, "");
            Part_KinectRecorder recorder(Part_KinectRecorder::Tool::Recorder);
            recorder.windows = &windows;
            recorder.sensor = c.sensor();
            recorder.frameWaitSeconds = 0.05;
            recorder.Start();
          },
          ::testing::ExitedWithCode(1), "");
      const std::string log = child.Log();
      EXPECT_EQ(Occurrences(log, c.line), 1) << log;
      EXPECT_EQ(Occurrences(log, "RECORDING @"), 0) << log;
      EXPECT_EQ(FilesUnder(root), before);
    }
  }
}

// A sensor that plays the recording of the very folder a take would go to is refused before anything
// is deleted, however its folder is spelt: one line, code 1, the recording whole. A sensor playing
// another folder records as ever.
TEST_F(RecordingFolderTest, ASensorPlayingTheRecordingFolderIsRefusedAndTheRecordingStays) {
  namespace fs = std::filesystem;
  const fs::path root = tree_.Path() / "c" / "kinect_recordings";
  fs::create_directories(root / "4");
  for (const char* folder : {"3", "4"})
    for (int k = 0; k < 3; ++k) {
      const std::string recording = std::string("c://kinect_recordings//") + folder + "//";
      ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(recording, k), Frame({64, 48}, 10 + 4 * k)));
      ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::VelocityFramePath(recording, k), Frame({64, 48}, 0)));
    }
  fs::create_directory_symlink(root / "3", tree_.Path() / "c" / "take3");
  const std::map<std::string, std::string> before = FilesUnder(root);
  struct Case {
    std::string sensorFolder;
    bool refused;
  };
  const Case cases[] = {
      {"c://kinect_recordings//3//", true},
      {"../c/kinect_recordings/3", true},
      {"../c/kinect_recordings/./4/../3/", true},
      {(root / "3").string(), true},
      {"../c/take3", true},
      {"c://kinect_recordings//4//", false},
  };
  const ToolChild child(tree_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sensorFolder);
    EXPECT_EXIT(
        {
          child.Redirect("3\n");
          oxu::HeadlessImageWindows windows({'a', 'x', 'x'}, "");
          Part_KinectRecorder recorder(Part_KinectRecorder::Tool::Recorder);
          recorder.windows = &windows;
          recorder.sensor = oxu::MakeRecordingSensor(c.sensorFolder);
          recorder.Start();
        },
        ::testing::ExitedWithCode(c.refused ? 1 : 0), "");
    const std::string log = child.Log();
    EXPECT_EQ(Occurrences(log, "Recorder: c://kinect_recordings//3//: the sensor plays its recording from this folder (" +
                                   c.sensorFolder),
              c.refused ? 1 : 0)
        << log;
    EXPECT_EQ(Occurrences(log, "nothing is deleted or written\n"), c.refused ? 1 : 0) << log;
    if (c.refused) {
      EXPECT_EQ(Occurrences(log, "RECORDING @"), 0) << log;
      EXPECT_EQ(FilesUnder(root), before);
    } else {
      EXPECT_EQ(Occurrences(log, "RECORDING @"), 3) << log;
      EXPECT_EQ(oxu::CountRecordingFrames("c://kinect_recordings//3//"), 3);
    }
  }
}

// A folder the recorder cannot make, empty or write into ends the run with code 1 at the first
// failure, after one line naming it; nothing of the earlier take that was in the way is lost.
TEST_F(RecordingFolderTest, AFolderThatCannotBeMadeEmptiedOrWrittenEndsTheRunWithOne) {
  namespace fs = std::filesystem;
  const fs::path root = tree_.Path() / "c" / "kinect_recordings";
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& folder);
    bool replacedWhileRecording;  // the folder turns into a file after the run began
    const char* line;
  };
  const Case cases[] = {
      {"a file in the folder's place", [](const fs::path& folder) { std::ofstream(folder) << "not a folder"; }, false,
       "Recorder: c://kinect_recordings//5//: the folder cannot be made ("},
      {"an old frame that cannot be deleted",
       [](const fs::path& folder) {
         fs::create_directories(folder / "D_00001.tiff");
         std::ofstream(folder / "D_00001.tiff" / "inside") << "kept";
       },
       false, "Recorder: c://kinect_recordings//5//: the old frame D_00001.tiff cannot be deleted ("},
      {"a frame that cannot be written", [](const fs::path& folder) { fs::create_directories(folder); }, true,
       "Recording: c://kinect_recordings//5//D_00000.tiff: cannot be written"},
  };
  const ToolChild child(tree_.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = root / "5";
    fs::remove_all(folder);
    c.prepare(folder);
    EXPECT_EXIT(
        {
          child.Redirect("");
          oxu::HeadlessImageWindows windows({'a', 'x', 'x', 'x'}, "");
          Part_KinectRecorder recorder;
          oxu::test::BeginSimulatedRecording(recorder, windows, 5);
          if (c.replacedWhileRecording) {
            fs::remove_all(folder);
            std::ofstream(folder) << "not a folder";
          }
          while (recorder.RecordFrame()) {
          }
          std::exit(0);
        },
        ::testing::ExitedWithCode(1), "");
    const std::string log = child.Log();
    EXPECT_EQ(Occurrences(log, c.line), 1) << log;
    EXPECT_EQ(Occurrences(log, "c://kinect_recordings//5//"), c.replacedWhileRecording ? 2 : 1) << log;
    EXPECT_EQ(Occurrences(log, "RECORDING @ [1]"), 0) << log;
    EXPECT_EQ(Occurrences(log, "RECORDING @"), c.replacedWhileRecording ? 1 : 0) << log;
  }
  EXPECT_EQ(oxu::test::ReadTextFile((root / "5").string()), "not a folder");
}

using PlayerOperation = void (Part_KinectRecorder::*)();
constexpr PlayerOperation kPlayers[] = {&Part_KinectRecorder::PlayRecording, &Part_KinectRecorder::PlayRecordingRoot};

// The players read "c://kinect_recordings//" only: a recording in a numbered folder is not played
// (the first frame looked for named, "NO FILES!", then the wait for a character, which the end of
// input ends, and code 1: nothing could be played).
TEST_F(RecordingFolderTest, PlayersWithNoFrameInTheRootSayNoFilesAndEndWithOne) {
  const ToolChild child(tree_.Path());
  for (const PlayerOperation play : kPlayers) {
    EXPECT_EXIT(
        {
          child.Redirect("");
          // A recording the recorder left in its folder.
          for (int k = 0; k < 2; ++k)
            if (!oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, k), Frame({32, 32}, 4))) std::abort();
          oxu::HeadlessImageWindows windows({'x', 'x'}, "");
          Part_KinectRecorder player;
          player.windows = &windows;
          (player.*play)();
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(child.Log(),
              "Player: no recorded frame \"c://kinect_recordings//D_00000.tiff\": the players play the frames lying in "
              "\"c://kinect_recordings//\" itself\nNO FILES!\n");
  }
}

// The bytes waiting in a pipe.
int Waiting(int fd) {
  int bytes = -1;
  return ioctl(fd, FIONREAD, &bytes) == 0 ? bytes : -1;
}

// Reads from fd until `text` has come (true) or the writers have all gone (false).
bool ReadUntil(int fd, const std::string& text, std::string& read) {
  char buffer[256];
  while (read.find(text) == std::string::npos) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    read.append(buffer, static_cast<size_t>(got));
  }
  return true;
}

// A player in a child process, with headless windows and no keys: its standard input a pipe that
// stays open, which the test writes through `input`, its standard output a pipe the test reads
// through `output`; `beside`, when given, runs first on a thread of the child's own. pid -1 when the
// child cannot be started.
struct PlayerChild {
  pid_t pid = -1;
  int input = -1, output = -1;
};

PlayerChild StartPlayer(PlayerOperation play, const std::function<void()>& beside = {}) {
  int input[2], output[2];
  if (pipe(input) != 0 || pipe(output) != 0) return {};
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (dup2(input[0], STDIN_FILENO) < 0 || dup2(output[1], STDOUT_FILENO) < 0) _exit(126);
    for (int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    if (beside) std::thread(beside).detach();
    oxu::HeadlessImageWindows windows({}, "");
    Part_KinectRecorder player;
    player.windows = &windows;
    (player.*play)();
    _exit(125);
  }
  close(input[0]);
  close(output[1]);
  return {pid, input[1], output[0]};
}

// With no frame in the root, a player waits on its standard input (a pipe that stays open) through
// blank lines for one non-blank character, then ends with code 1. The test knows the player has read
// the blank lines when the pipe is empty again, and that it was still waiting after them when it
// later takes the character out of the pipe: a player that ended on a blank line (or at once) leaves
// the character unread.
TEST_F(RecordingFolderTest, PlayersWithNoFilesWaitThroughBlankLinesForACharacter) {
  // A player that has gone makes the write of the character fail rather than end the test.
  struct IgnoredBrokenPipe {
    void (*before)(int) = signal(SIGPIPE, SIG_IGN);
    ~IgnoredBrokenPipe() { signal(SIGPIPE, before); }
  } ignored;
  for (const PlayerOperation play : kPlayers) {
    const PlayerChild child = StartPlayer(play);
    ASSERT_GT(child.pid, 0);
    const pid_t pid = child.pid;
    std::string printed;
    const bool waiting = ReadUntil(child.output, "NO FILES!\n", printed);
    EXPECT_TRUE(waiting) << printed;
    const std::string blank = "\n   \n\t\r\n\n";
    ASSERT_EQ(write(child.input, blank.data(), blank.size()), static_cast<ssize_t>(blank.size()));
    // The player has read them once none is left in the pipe; the child writes nothing meanwhile.
    int status = 0;
    pid_t ended = 0;
    // (The deadline only keeps a player stuck before its read from holding the test for ever.)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (Waiting(child.input) > 0 && (ended = waitpid(pid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
      sched_yield();
    if (ended == 0 && Waiting(child.input) > 0) {
      ADD_FAILURE() << "the player did not read the blank lines";
      kill(pid, SIGKILL);
      ended = waitpid(pid, &status, 0);
    }
    // The character: a player still waiting takes it out of the pipe and ends.
    const bool written = ended == 0 && write(child.input, "q", 1) == 1;
    if (ended == 0) ended = waitpid(pid, &status, 0);
    EXPECT_TRUE(written) << "the player ended before the character came";
    EXPECT_EQ(Waiting(child.input), 0) << "the player ended without reading the character";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    ReadUntil(child.output, "\x01", printed);  // to the end of the child's output
    EXPECT_EQ(printed.substr(printed.find('\n') + 1), "NO FILES!\n");
    close(child.input);
    close(child.output);
  }
}

// A player with nothing to play has failed its run: ended while it waits for its character (SIGTERM,
// which the main loop turns into the end of the process on a thread of its own), it ends with code 1
// all the same, and at once.
TEST_F(RecordingFolderTest, PlayersWithNoFilesEndedWhileTheyWaitEndWithOne) {
  for (const PlayerOperation play : kPlayers) {
    int end[2];
    ASSERT_EQ(pipe(end), 0);
    const PlayerChild child = StartPlayer(play, [fd = end[0]] {
      char go = 0;
      if (read(fd, &go, 1) == 1) oxu::ExitProcess(0);
    });
    ASSERT_GT(child.pid, 0);
    close(end[0]);
    std::string printed;
    EXPECT_TRUE(ReadUntil(child.output, "NO FILES!\n", printed)) << printed;
    ASSERT_EQ(write(end[1], "x", 1), 1);
    const std::optional<int> status = oxu::test::WaitForChild(child.pid, std::chrono::seconds(30));
    if (!status) oxu::test::KillChild(child.pid);
    ASSERT_TRUE(status.has_value()) << "the player did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << *status;
    for (int fd : {child.input, child.output, end[1]}) close(fd);
  }
}

// Headless windows with seven keys before Esc that print, at each wait, which of the velocity frames
// (by number, "?" for none of them) "Vel" shows, and that run `atFourthWait` at the fourth.
class WatchedVelocity : public oxu::HeadlessImageWindows {
 public:
  WatchedVelocity(const std::vector<cv::Mat>& frames, std::function<void()> atFourthWait)
      : HeadlessImageWindows({'x', 'x', 'x', 'x', 'x', 'x', 'x'}, ""),
        frames_(frames),
        atFourthWait_(std::move(atFourthWait)) {}
  int WaitKey(int delay) override {
    const oxu::HeadlessWindow* vel = Window("Vel");
    std::string shown = "?";
    for (size_t k = 0; k < frames_.size(); ++k)
      if (vel && !frames_[k].empty() && vel->lastImage.size() == frames_[k].size() &&
          cv::norm(vel->lastImage, frames_[k], cv::NORM_INF) == 0)
        shown = std::to_string(k);
    std::printf("Vel shows %s\n", shown.c_str());
    if (++waits_ == 4) atFourthWait_();
    return HeadlessImageWindows::WaitKey(delay);
  }

 private:
  const std::vector<cv::Mat>& frames_;
  std::function<void()> atFourthWait_;
  int waits_ = 0;
};

// Three frames in the root: depth frame 2 damaged, velocity frame 1 missing until it is copied in at
// the fourth wait (after frame 0 of the second pass). The player runs until its Esc.
[[noreturn]] void PlayRootWithBadFrames(PlayerOperation play) {
  const char* root = Part_KinectRecorder::kRecordingRoot;
  std::filesystem::remove(oxu::ResolvePath(oxu::VelocityFramePath(root, 1)));
  std::vector<cv::Mat> velocity(3);
  for (int k = 0; k < 3; ++k) {
    if (!oxu::WriteRecordingFrame(oxu::DepthFramePath(root, k), RecordingFolderTest::Frame({32, 32}, 4 + k)))
      std::abort();
    velocity[k] = RecordingFolderTest::Frame({32, 32}, 10 * k);
    if (k != 1 && !oxu::WriteRecordingFrame(oxu::VelocityFramePath(root, k), velocity[k])) std::abort();
  }
  std::ofstream(oxu::ResolvePath(oxu::DepthFramePath(root, 2)), std::ios::trunc) << "not a frame";
  WatchedVelocity windows(velocity, [&] {
    if (!oxu::WriteRecordingFrame(oxu::VelocityFramePath(root, 1), velocity[1])) std::abort();
  });
  Part_KinectRecorder player;
  player.windows = &windows;
  (player.*play)();
  std::abort();
}

// The players loop over the root's frames until Esc. A frame that cannot be read is named once in the
// run, not on every pass, and its window keeps the picture before it; a velocity frame copied in
// later shows from the next pass on.
TEST_F(RecordingFolderTest, PlayersLoopOverTheRootNameABadFrameOnceAndShowOneCopiedInLater) {
  const ToolChild child(tree_.Path());
  for (const PlayerOperation play : kPlayers) {
    EXPECT_EXIT(
        {
          child.Redirect("");
          PlayRootWithBadFrames(play);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string log = child.Log();
    // Seven keys, then Esc: eight frames shown, frames 1 and 2 three and two times.
    EXPECT_EQ(Occurrences(log, "CurrentFrame: "), 8) << log;
    EXPECT_EQ(Occurrences(log, "CurrentFrame: 1\n"), 3) << log;
    EXPECT_EQ(Occurrences(log, "CurrentFrame: 2\n"), 2) << log;
    EXPECT_EQ(Occurrences(log, "Dv00001.tiff"), 1) << log;
    // The missing velocity frame in the take's one line.
    EXPECT_EQ(Occurrences(log, std::string("Recording: ") + Part_KinectRecorder::kRecordingRoot +
                                   ": 1 of 3 velocity frames are missing (the first \"" +
                                   oxu::VelocityFramePath(Part_KinectRecorder::kRecordingRoot, 1) +
                                   "\"); \"Vel\" keeps its previous picture there\n"),
              1)
        << log;
    EXPECT_EQ(Occurrences(log, "D_00002.tiff"), 1) << log;
    EXPECT_EQ(Occurrences(log, "Recording: "), 2) << log;
    std::string shown;
    for (size_t at = log.find("Vel shows "); at != std::string::npos; at = log.find("Vel shows ", at + 1))
      shown += log.substr(at + 10, 1);
    EXPECT_EQ(shown, "00201201") << log;
  }
}

// The recorder's loop on the simulated sensor, headless with scripted keys: frames are written only
// while recording, numbered on across a pause, each the foreground of its pass with the infrared
// under the position mask; Esc writes nothing; the velocity pass gives every frame its flow.
TEST_F(RecordingFolderTest, RecorderWritesTheKeptForegroundOfEachRecordedPassOnTheSimulatedSensor) {
  namespace fs = std::filesystem;
  // An older take, one frame longer than the new one, its velocity frames, and a frame of it past a
  // gap (which the new take's frames would join up to). All of it goes before the new take begins, so
  // however the run ends no two takes lie side by side.
  for (int k : {0, 1, 2, 3, 4, 6}) {
    ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::DepthFramePath(kFolder, k), Frame({32, 32}, 2)));
    ASSERT_TRUE(oxu::WriteRecordingFrame(oxu::VelocityFramePath(kFolder, k), Frame({32, 32}, 2)));
  }
  std::ofstream(tree_.Path() / "c" / "kinect_recordings" / "3" / "notes.txt") << "kept";
  // What a run killed while it wrote frames leaves: the frames' temporary files, which go too.
  for (const char* stale : {"D_00002.tiff.tmp4242_0", "Dv00005.tiff.tmp4242_1"})
    std::ofstream(tree_.Path() / "c" / "kinect_recordings" / "3" / stale) << "cut";
  oxu::HeadlessImageWindows windows({'x', 'a', 'x', 's', 'x', 'a', 'x'}, "");
  Part_KinectRecorder recorder;
  oxu::test::StdoutCapture output;
  oxu::test::BeginSimulatedRecording(recorder, windows, 3);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(tree_.Path() / "c" / "kinect_recordings" / "3"))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"notes.txt"});
  const bool saves[] = {false, true, true, false, false, true, true};
  int written = 0;
  for (bool saved : saves) {
    ASSERT_TRUE(recorder.RecordFrame());
    ASSERT_EQ(recorder.savedFrame(), written - (saved ? 0 : 1));
    if (!saved) continue;
    const cv::Mat frame = oxu::LoadRecordingFrame(oxu::DepthFramePath(kFolder, written), cv::Size(512, 424));
    ASSERT_FALSE(frame.empty()) << written;
    EXPECT_EQ(cv::norm(frame, recorder.recordedImage(), cv::NORM_INF), 0) << written;
    int foreground = 0;
    for (int i = 0; i < static_cast<int>(frame.total()); ++i) {
      const uint16_t depth = oxu::FrameDepth(frame, i);
      const uint8_t infrared = oxu::FrameInfrared(frame, i);
      ASSERT_LE(depth, 2000) << i;
      if (depth == 0) {
        ASSERT_EQ(infrared, 0) << i;
        continue;
      }
      ++foreground;
      ASSERT_EQ(infrared, recorder.capture->infrared8.ptr<uint8_t>()[i]) << i;
    }
    // The figure: head, body and legs, some thousands of pixels.
    EXPECT_GT(foreground, 5000) << written;
    ++written;
  }
  // Esc: nothing more is written.
  EXPECT_FALSE(recorder.RecordFrame());
  recorder.ComputeVelocity(recorder.depthPathFormat());
  const std::string log = output.Stop();
  EXPECT_NE(log.find("Not recording @ [-1] => 1\n"), std::string::npos) << log;
  EXPECT_NE(log.find("RECORDING @ [3] => c://kinect_recordings//3//D_00003.tiff\n"), std::string::npos) << log;
  EXPECT_EQ(oxu::CountRecordingFrames(kFolder), 4);
  for (int k = 0; k < 4; ++k) EXPECT_FALSE(oxu::LoadRecordingFrame(oxu::VelocityFramePath(kFolder, k)).empty()) << k;
  EXPECT_FALSE(fs::exists(oxu::ResolvePath(oxu::VelocityFramePath(kFolder, 4))));
  // Every frame was renamed into place: no temporary file is left.
  for (const auto& entry : fs::directory_iterator(tree_.Path() / "c" / "kinect_recordings" / "3"))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// The recorder played as a scene on the stage: each frame one pass of the recording and a picture of
// its live points, the infrared picture on the far plane and, once the band reaches it, the figure
// standing before it.
class RecorderScene : public oxu::test::OnStage<::testing::Test> {};

TEST_F(RecorderScene, EachFrameRecordsOnePassAndDrawsItsLivePoints) {
  namespace fs = std::filesystem;
  using oxu::test::PrototypeStage;
  PrototypeStage& stage = PrototypeStage::Get();
  const fs::path folder = stage.Root() / "c" / "kinect_recordings" / "5";
  oxu::HeadlessImageWindows windows({'a', 'x', 'x', 'x', 'x', 'x'}, "");
  Part_KinectRecorder scene(Part_KinectRecorder::Tool::Recorder);
  scene.windows = &windows;
  scene.sensor = oxu::MakeSimulatedSensor();
  scene.presetDirectory = 5;
  const std::string loaded = stage.Load(&scene);
  ASSERT_NE(scene.pointSets[0].vertexBuffer, 0u) << loaded;

  // The default band (to 70 cm) keeps nothing of the scene: only the infrared picture shows.
  stage.Frame(0.25f);
  EXPECT_EQ(scene.savedFrame(), 0);
  EXPECT_EQ(scene.pointSets[0].gridWidth * scene.pointSets[0].gridHeight, 512 * 424);
  EXPECT_EQ(scene.pointSets[1].gridWidth * scene.pointSets[1].gridHeight, 512 * 424);
  const cv::Mat backdrop = stage.Picture();
  ASSERT_FALSE(backdrop.empty());
  EXPECT_TRUE(oxu::test::HasContent(backdrop));

  // A band to 2 m: the walking figure comes in front, the infrared picture moves back to 2 m.
  windows.SetTrackbarPos("Far", "Depth", 200);
  stage.Frame(0.25f);
  const cv::Mat figure = stage.Picture();
  EXPECT_TRUE(oxu::test::HasContent(figure));
  EXPECT_GT(oxu::test::MeanDifference(backdrop, figure), 1.0);
  // The next pass: the figure has walked on.
  stage.Frame(0.25f);
  EXPECT_GT(oxu::test::MeanDifference(figure, stage.Picture()), 0.0);

  EXPECT_EQ(scene.savedFrame(), 2);
  EXPECT_EQ(oxu::CountRecordingFrames("c://kinect_recordings//5//"), 3);
  EXPECT_EQ(windows.MinimiseCount(), 2);
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
