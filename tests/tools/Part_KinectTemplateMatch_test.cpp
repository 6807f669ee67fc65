#include "tools/Part_KinectTemplateMatch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include <opencv2/core.hpp>

#include "tests/support/StdoutCapture.h"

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
  void SetUp() override {
    setenv("OXU_WINDOWS", "headless", 1);
    unsetenv("OXU_KEYS");
  }
  // One repeated match with the output captured.
  std::string Match(const cv::Mat& templ, cv::Mat& picture, int* key) {
    oxu::test::StdoutCapture capture;
    *key = tool.MatchTemplateRepeated(templ, picture);
    return capture.Stop();
  }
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
  int key = 0;
  const std::string output = Match(templ, picture, &key);
  EXPECT_EQ(key, 27);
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
}

TEST_F(TemplateMatchTest, APictureWithoutTheTemplateOrTooSmallForItHasNoMatch) {
  struct Case {
    const char* name;
    cv::Mat picture;
    const char* says;
  };
  const Case cases[] = {
      {"plain picture", cv::Mat(60, 60, CV_8UC1, cv::Scalar(90)), ""},
      {"too narrow", cv::Mat(40, 11, CV_8UC1, cv::Scalar(90)), "does not fit"},
      {"too low", cv::Mat(9, 40, CV_8UC1, cv::Scalar(90)), "does not fit"},
  };
  for (const Case& c : cases) {
    cv::Mat picture = c.picture.clone();
    int key = 0;
    const std::string output = Match(Template(), picture, &key);
    EXPECT_TRUE(Scores(output).empty()) << c.name << output;
    EXPECT_NE(output.find(c.says), std::string::npos) << c.name << output;
    EXPECT_EQ(key, 27) << c.name;
  }
}

TEST(TemplateStretchTest, ContrastStretchClampsBothEnds) {
  cv::Mat image = (cv::Mat_<uint8_t>(1, 6) << 0, 85, 86, 100, 255, 171);
  StretchContrast(image);
  const cv::Mat expected = (cv::Mat_<uint8_t>(1, 6) << 0, 0, 1, 22, 254, 128);
  EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0);
}

}  // namespace
