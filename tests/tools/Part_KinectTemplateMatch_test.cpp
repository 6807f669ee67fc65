#include "tools/Part_KinectTemplateMatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "content/TrackingPictures.h"
#include "platform/ImageWindows.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

// A 12 x 10 template of values 100 to 250 that the contrast stretch maps without clipping.
cv::Mat Template() {
  cv::Mat t(10, 12, CV_8UC1);
  for (int y = 0; y < t.rows; ++y)
    for (int x = 0; x < t.cols; ++x) t.at<uint8_t>(y, x) = static_cast<uint8_t>(100 + (x * 37 + y * 53 + x * y * 11) % 151);
  return t;
}

// The scores of the output's "match: " lines.
std::vector<double> Scores(const std::string& output) {
  std::vector<double> scores;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("match: ", 0) == 0) scores.push_back(std::stod(line.substr(7)));
  return scores;
}

class TemplateMatchTest : public ::testing::Test {
 protected:
  void SetUp() override { tool.windows = &windows; }
  // One repeated match with the output captured.
  std::string Match(const cv::Mat& templ, cv::Mat& picture) {
    oxu::test::StdoutCapture capture;
    tool.MatchTemplateRepeated(templ, picture);
    return capture.Stop();
  }
  oxu::HeadlessImageWindows windows{{}, ""};
  Part_KinectTemplateMatch tool;
};

TEST_F(TemplateMatchTest, FindsTheUprightAndTheUpsideDownTemplateAndFramesThem) {
  const cv::Mat templ = Template();
  cv::Mat flipped;
  cv::flip(templ, flipped, 0);
  cv::Mat picture = cv::Mat::zeros(80, 120, CV_8UC1);
  templ.copyTo(picture(cv::Rect(20, 15, templ.cols, templ.rows)));
  flipped.copyTo(picture(cv::Rect(70, 40, templ.cols, templ.rows)));
  const cv::Mat original = picture.clone();
  const std::string output = Match(templ, picture);
  // Passes 0 and 1 find each copy exactly; later passes find them again through the drawn frames.
  const std::vector<double> scores = Scores(output);
  ASSERT_GE(scores.size(), 2u) << output;
  EXPECT_LE(scores.size(), 8u);
  EXPECT_GT(scores[0], 0.999);
  EXPECT_GT(scores[1], 0.999);
  for (double score : scores) EXPECT_GE(score, 0.5);
  // Both found places carry their rectangle; the picture was stretched elsewhere.
  EXPECT_EQ(picture.at<uint8_t>(15, 20), 200);
  EXPECT_EQ(picture.at<uint8_t>(40, 70), 200);
  EXPECT_EQ(picture.at<uint8_t>(15 + 4, 20 + 4),
            static_cast<uint8_t>(static_cast<float>(original.at<uint8_t>(19, 24) * 1.5) - 128.0f));
  // "Kinect" shows the searched picture with its frames, "Kinect2" the picture as it came.
  EXPECT_EQ(cv::norm(windows.Window("Kinect")->lastImage, picture, cv::NORM_INF), 0);
  EXPECT_EQ(cv::norm(windows.Window("Kinect2")->lastImage, original, cv::NORM_INF), 0);
}

// Each of the eight searches stands alone: in a picture that holds the tracking marker in one
// orientation only, the searches for the other orientation find nothing, and those for its own still
// run after them. The tool's template is the generated marker as the sequence experiment makes it
// (1 / 2.1 of its size, upside down), so the upright marker is found by the odd searches, and the
// upside-down one by the even searches.
TEST_F(TemplateMatchTest, EverySearchRunsEvenAfterAMissSoOneOrientationAloneIsFoundFourTimes) {
  cv::Mat marker;
  cv::resize(content::DrawTrackingMarker(), marker, cv::Size(80, 60), 0, 0, cv::INTER_AREA);
  cv::Mat templ;
  cv::flip(marker, templ, 0);
  struct Case {
    const char* name;
    const cv::Mat& placed;
  };
  for (const Case& c : {Case{"upright marker only", marker}, Case{"upside-down marker only", templ}}) {
    SCOPED_TRACE(c.name);
    cv::Mat picture(240, 320, CV_8UC1);
    cv::RNG noise(7);
    noise.fill(picture, cv::RNG::UNIFORM, 40, 72);
    const cv::Point at(150, 90);
    c.placed.copyTo(picture(cv::Rect(at, c.placed.size())));
    const std::string output = Match(templ, picture);
    const std::vector<double> scores = Scores(output);
    ASSERT_EQ(scores.size(), 4u) << output;
    for (double score : scores) EXPECT_GT(score, 0.9) << output;
    EXPECT_EQ(picture.at<uint8_t>(at.y, at.x), 200) << "the marker is framed";
  }
}

// Without the template in it, or too small to hold it, a picture gets no "match: " line and no frame:
// it comes back (and is shown) only stretched, every pixel of 90 as 7.
TEST_F(TemplateMatchTest, APictureWithoutTheTemplateOrTooSmallForItHasNoMatch) {
  struct Case {
    const char* name;
    cv::Size size;
    bool tooSmall;
  };
  const Case cases[] = {
      {"plain picture", {60, 60}, false},
      {"too narrow", {11, 40}, true},
      {"too low", {40, 9}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cv::Mat picture(c.size, CV_8UC1, cv::Scalar(90));
    const std::string output = Match(Template(), picture);
    EXPECT_TRUE(Scores(output).empty()) << output;
    EXPECT_EQ(output.find("does not fit") != std::string::npos, c.tooSmall) << output;
    const cv::Mat stretched(c.size, CV_8UC1, cv::Scalar(7));
    EXPECT_EQ(cv::norm(picture, stretched, cv::NORM_INF), 0);
    EXPECT_EQ(cv::norm(windows.Window("Kinect")->lastImage, stretched, cv::NORM_INF), 0);
    // The endless walk comes round to the picture again: the misfit was named already.
    cv::Mat again(c.size, CV_8UC1, cv::Scalar(90));
    EXPECT_EQ(Match(Template(), again).find("does not fit"), std::string::npos);
  }
}

// The experiments on their own windows, in a child of the test (fork: the scratch tree of the
// fixture): each key wait of a picture experiment logs which picture its window shows, and the
// `limit`-th wait ends the child with code 3. The picture experiments and the live ORB one thus show
// that Esc (all the headless windows give) only advances them; the multi-scale search ends on it.
class ExperimentRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(tree_.Path() / "bin");
    old_ = std::filesystem::current_path();
    std::filesystem::current_path(tree_.Path() / "bin");
  }
  void TearDown() override { std::filesystem::current_path(old_); }
  // The fixture files, written in the child: the templates (a textured patch) and pictures 1 to 30
  // of the sequence, picture k a plain grey of 8 k.
  static void WriteFixture() {
    std::filesystem::create_directories("../c/temp");
    std::filesystem::create_directories("../c/QuillPNG");
    cv::Mat patch(21, 42, CV_8UC3);
    for (int y = 0; y < patch.rows; ++y)
      for (int x = 0; x < patch.cols; ++x)
        patch.at<cv::Vec3b>(y, x) = cv::Vec3b::all(static_cast<uint8_t>((x * 29 + y * 71) % 256));
    for (const char* name : {"template.bmp", "template2.bmp", "template2.png"})
      if (!cv::imwrite(std::string("../c/temp/") + name, patch)) std::abort();
    for (int k = 1; k <= 30; ++k) {
      char name[64];
      std::snprintf(name, sizeof name, "../c/QuillPNG/stream%03d_00001RGB.png", k);
      if (!cv::imwrite(name, cv::Mat(48, 64, CV_8UC3, cv::Scalar::all(8 * k)))) std::abort();
    }
  }
  oxu::test::TempDir tree_;
  std::filesystem::path old_;
};

// Headless windows that log, at every wait without a timeout, the picture the watched window shows
// (its grey level / 8), and end the process with code 3 at the limit-th counted wait.
class CountedWaits : public oxu::HeadlessImageWindows {
 public:
  CountedWaits(std::string watched, int limit)
      : HeadlessImageWindows({}, ""), watched_(std::move(watched)), limit_(limit) {}
  int WaitKey(int delay) override {
    const int key = HeadlessImageWindows::WaitKey(delay);
    if (watched_.empty() || delay <= 0) {
      if (const oxu::HeadlessWindow* window = Window(watched_))
        shown_ += " " + std::to_string(static_cast<int>(cv::mean(window->lastImage)[0]) / 8);
      if (++waits_ == limit_) {
        std::fprintf(stderr, "shown:%s\n", shown_.c_str());
        std::fflush(nullptr);
        std::_Exit(3);
      }
    }
    return key;
  }

 private:
  std::string watched_, shown_;
  int limit_, waits_ = 0;
};

TEST_F(ExperimentRun, EscOnlyAdvancesTheEndlessExperimentsAndEndsTheMultiScaleSearch) {
  using Experiment = void (Part_KinectTemplateMatch::*)();
  std::string orbSequence = "shown:", templateSequence = "shown:";
  for (int k = 1; k <= 32; ++k) orbSequence += " " + std::to_string((k - 1) % 30 + 1);
  for (int k = 2; k <= 32; ++k) templateSequence += " " + std::to_string((k - 1) % 30 + 1);
  struct Case {
    const char* name;
    Experiment run;
    const char* watched;  // "": every wait counts, nothing is logged
    int limit;
    int exitCode;
    std::string log;  // what standard error ends with
  };
  const Case cases[] = {
      // One picture a key, 30 then 1 again.
      {"TrackOrbImages", &Part_KinectTemplateMatch::TrackOrbImages, "Kinect", 32, 3, orbSequence},
      // One picture a key from picture 2 on ("Kinect2" shows each as it came).
      {"TrackTemplateImages", &Part_KinectTemplateMatch::TrackTemplateImages, "Kinect2", 31, 3, templateSequence},
      // The live image a frame, on and on.
      {"TrackOrbLive", &Part_KinectTemplateMatch::TrackOrbLive, "", 5, 3, "shown:"},
      // Esc at the end of its first frame (after the ten scales' waits) ends it with code 0.
      {"TrackTemplateMultiScale", &Part_KinectTemplateMatch::TrackTemplateMultiScale, "", 12, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EXIT(
        {
          setenv("OXU_SENSOR", "sim", 1);
          WriteFixture();
          CountedWaits windows(c.watched, c.limit);
          Part_KinectTemplateMatch tool;
          tool.windows = &windows;
          (tool.*c.run)();
        },
        ::testing::ExitedWithCode(c.exitCode), c.log.empty() ? std::string() : c.log + "\n$");
  }
}

int Occurrences(const std::string& text, const std::string& what) {
  int count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// The picture experiments name a picture that cannot be read once, however often their walk comes
// round to it (the headless waits return at once); with no picture readable they end with code 1
// after one line, before they walk.
TEST_F(ExperimentRun, AnUnreadablePictureIsNamedOnceAndWithNoneReadableTheRunEndsWithOne) {
  namespace fs = std::filesystem;
  using Experiment = void (Part_KinectTemplateMatch::*)();
  const std::string none =
      "Template match: none of the pictures c://QuillPNG//stream%03d_00001RGB.png, 1 to 30, can be read\n";
  struct Damage {
    const char* name;
    void (*apply)();
    int exitCode;  // 3: the walk went on to the wait limit
  };
  const Damage damages[] = {
      {"an empty folder", [] { fs::remove_all("../c/QuillPNG"), fs::create_directories("../c/QuillPNG"); }, 1},
      {"no folder", [] { fs::remove_all("../c/QuillPNG"); }, 1},
      {"every picture cut short",
       [] {
         for (const auto& entry : fs::directory_iterator("../c/QuillPNG")) fs::resize_file(entry.path(), 40);
       },
       1},
      {"only picture 5 there",
       [] {
         for (int k = 1; k <= 30; ++k)
           if (k != 5) fs::remove(fs::path("../c/QuillPNG") / ("stream" + std::string(k < 10 ? "00" : "0") +
                                                              std::to_string(k) + "_00001RGB.png"));
       },
       3},
  };
  const std::pair<const char*, Experiment> experiments[] = {
      {"TrackOrbImages", &Part_KinectTemplateMatch::TrackOrbImages},
      {"TrackTemplateImages", &Part_KinectTemplateMatch::TrackTemplateImages},
  };
  const std::string log = (tree_.Path() / "experiment.log").string();
  for (const auto& [name, run] : experiments) {
    for (const Damage& damage : damages) {
      SCOPED_TRACE(std::string(name) + ", " + damage.name);
      EXPECT_EXIT(
          {
            if (!std::freopen(log.c_str(), "w", stdout)) std::abort();
            WriteFixture();
            damage.apply();
            // Three rounds of the sequence.
            CountedWaits windows("", 90);
            Part_KinectTemplateMatch tool;
            tool.windows = &windows;
            (tool.*run)();
          },
          ::testing::ExitedWithCode(damage.exitCode), "");
      const std::string output = oxu::test::ReadTextFile(log);
      if (damage.exitCode == 1) {
        EXPECT_EQ(output, none);
        continue;
      }
      EXPECT_EQ(Occurrences(output, "Template match: "), 29) << output;
      for (int k = 1; k <= 30; ++k) {
        char line[96];
        std::snprintf(line, sizeof line, "Template match: c://QuillPNG//stream%03d_00001RGB.png: cannot be read: cannot be opened (", k);
        EXPECT_EQ(Occurrences(output, line), k == 5 ? 0 : 1) << k;
      }
    }
  }
}

TEST(TemplateStretchTest, ContrastStretchClampsBothEnds) {
  cv::Mat image = (cv::Mat_<uint8_t>(1, 6) << 0, 85, 86, 100, 255, 171);
  StretchContrast(image);
  const cv::Mat expected = (cv::Mat_<uint8_t>(1, 6) << 0, 0, 1, 22, 254, 128);
  EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
}

}  // namespace
