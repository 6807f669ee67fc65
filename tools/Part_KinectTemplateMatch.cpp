/*
 * Searches pictures for a small template in two ways, by ORB features and by normalised
 * correlation, and reports on the console and in image windows. An experiment loads its template
 * before its loop, then keeps fetching a picture, matching it and showing the result. Pictures
 * come from the live capture or through PictureSequence, which hands back an empty image that the
 * loop has to skip. The ORB loops describe the template once and pass it to MatchOrb with a rule
 * for good matches, while the correlation walk leaves matching, display and the key wait to
 * MatchTemplateRepeated. An unreadable template ends the process inside LoadTemplate, so the loops
 * can rely on having one.
 */
#include "tools/Part_KinectTemplateMatch.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <set>
#include <vector>

#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include "engine/Data_Interface.h"
#include "platform/Console.h"
#include "platform/ImageWindows.h"
#include "platform/Process.h"
#include "render/ImageFile.h"
#include "tools/CaptureTool.h"

namespace {

constexpr int kSequenceLength = 30;

cv::Mat LoadTemplate(const char* path, oxu::ImageChannels channels) {
  std::string what;
  cv::Mat image = oxu::ReadImageFile(path, channels, &what);
  if (image.empty()) {
    std::printf("Template match: %s: cannot be read: %s\n", path, what.c_str());
    oxu::ExitProcess(1);
  }
  return image;
}

std::string SequencePath(int number) {
  char path[64];
  std::snprintf(path, sizeof path, "c://QuillPNG//stream%03d_00001RGB.png", number);
  return path;
}

// The picture sequence as the experiments walk it. A picture that cannot be read is named in one line
// when it is first met, and again only after it has been read in between; the walk's key waits
// return at once on headless windows, so a line each time round would flood the console.
class PictureSequence {
 public:
  // Picture `number` (1 to kSequenceLength) in greyscale; empty when it cannot be read.
  cv::Mat Load(int number) {
    const std::string path = SequencePath(number);
    std::string what;
    cv::Mat picture = oxu::ReadImageFile(path, oxu::ImageChannels::Grey, &what);
    // The remainder gives each of the numbers 1 to 30 its own slot: 1 to 29 keep theirs and 30
    // takes slot 0.
    bool& named = named_[static_cast<std::size_t>(number % kSequenceLength)];
    if (picture.empty()) {
      if (!named) std::printf("Template match: %s: cannot be read: %s\n", path.c_str(), what.c_str());
      named = true;
      ++unreadableInARow_;
    } else {
      named = false;
      unreadableInARow_ = 0;
    }
    // This catches pictures that become unreadable after RequireOneReadable has passed. Without it
    // a walk with key waits that return at once would spin for ever.
    if (unreadableInARow_ >= kSequenceLength) NoPictureReadable();
    return picture;
  }
  // Ends the run with code 1 after one line when no picture of the sequence can be read: the
  // experiment would walk an empty sequence for ever.
  static void RequireOneReadable() {
    // Stops at the first picture that loads, so the whole sequence is read only when nothing
    // before its last picture is readable.
    for (int number = 1; number <= kSequenceLength; ++number)
      if (!oxu::ReadImageFile(SequencePath(number), oxu::ImageChannels::Grey).empty()) return;
    NoPictureReadable();
  }

 private:
  [[noreturn]] static void NoPictureReadable() {
    std::printf("Template match: none of the pictures c://QuillPNG//stream%%03d_00001RGB.png, 1 to %d, can be read\n",
                kSequenceLength);
    oxu::ExitProcess(1);
  }
  std::array<bool, kSequenceLength> named_{};
  int unreadableInARow_ = 0;
};

// Whether the template fits in the picture; when it does not, says so once for each pair of sizes.
bool Fits(const cv::Mat& templ, const cv::Mat& image, std::set<std::array<int, 4>>& misfitsNamed) {
  // A correlation result has (picture - template + 1) places in each direction, so a template even
  // one pixel too large leaves no place to score.
  if (!templ.empty() && templ.cols <= image.cols && templ.rows <= image.rows) return true;
  // The set's insert reports whether the four sizes are new, which keeps the eight searches on
  // picture after picture from repeating the line.
  if (misfitsNamed.insert({templ.cols, templ.rows, image.cols, image.rows}).second)
    std::printf("Template match: the template (%d x %d) does not fit in the picture (%d x %d)\n", templ.cols,
                templ.rows, image.cols, image.rows);
  return false;
}

cv::Ptr<cv::ORB> MakeOrb(int wtaK) { return cv::ORB::create(1000, 1.2f, 8, 31, 0, wtaK, cv::ORB::HARRIS_SCORE, 31); }

struct OrbTemplate {
  cv::Mat image;
  std::vector<cv::KeyPoint> points;
  cv::Mat descriptors;
};

OrbTemplate DescribeTemplate(cv::ORB& orb, cv::Mat image, oxu::ImageWindows& windows) {
  OrbTemplate t;
  t.image = std::move(image);
  // The features are taken before the keypoints are drawn, because the drawing goes into the same
  // image and its circles would otherwise be described as part of the template.
  orb.detectAndCompute(t.image, cv::noArray(), t.points, t.descriptors);
  cv::drawKeypoints(t.image, t.points, t.image, cv::Scalar::all(-1));
  windows.ShowImage("Display window", t.image);
  return t;
}

// Matches the template on a frame, prints the "Pos: " line of the last good match and shows the
// matches. good: whether a match of the given distance (and the largest of all) is good.
template <typename Good>
void MatchOrb(cv::ORB& orb, const OrbTemplate& t, const cv::Mat& frame, Good good, oxu::ImageWindows& windows) {
  std::vector<cv::KeyPoint> points;
  cv::Mat descriptors;
  orb.detectAndCompute(frame, cv::noArray(), points, descriptors);
  std::vector<cv::DMatch> matches, kept;
  // The template is the query side and the frame the train side, so trainIdx indexes the frame's
  // points and drawMatches below takes the template first. A frame without features has no
  // descriptors: matching is skipped and the position printed is 0, 0.
  if (!t.descriptors.empty() && !descriptors.empty())
    cv::BFMatcher(cv::NORM_HAMMING2, false).match(t.descriptors, descriptors, matches);
  // The largest distance needs a pass of its own because the good rule may compare each match with
  // it. With a largest of 60, the live rule keeps distances below 30.
  float largest = -1000.0f;
  for (const cv::DMatch& m : matches) largest = std::max(largest, m.distance);
  cv::Point2f position(0, 0);
  for (const cv::DMatch& m : matches) {
    if (!good(m.distance, largest)) continue;
    kept.push_back(m);
    // Each good match overwrites the position, so the result is the last one in template
    // descriptor order and not necessarily the closest.
    position = points[static_cast<std::size_t>(m.trainIdx)].pt;
  }
  std::printf("Pos: %g, %g\n", position.x, position.y);
  cv::Mat output;
  cv::drawMatches(t.image, t.points, frame, points, kept, output, cv::Scalar::all(-1), cv::Scalar::all(-1),
                  std::vector<char>(), cv::DrawMatchesFlags::NOT_DRAW_SINGLE_POINTS);
  windows.ShowImage("Kinect", frame);
  windows.ShowImage("QKinect", output);
}

}  // namespace

void StretchContrast(cv::Mat& image) {
  for (int y = 0; y < image.rows; ++y) {
    std::uint8_t* row = image.ptr<std::uint8_t>(y);
    for (int x = 0; x < image.cols; ++x) {
      // Values up to 85 become 0 (85 x 1.5 - 128 is -0.5), 86 becomes 1, 200 becomes 172 and 255
      // becomes 254, since the conversion to a byte drops the fraction.
      const float scaled = static_cast<float>(row[x] * 1.5);
      row[x] = static_cast<std::uint8_t>(std::clamp(scaled - 128.0f, 0.0f, 255.0f));
    }
  }
}

void Part_KinectTemplateMatch::StartCapture() {
  capture = new KinectCapture();
  capture->Init();
  frameWidth = 512;
  frameHeight = 424;
}

oxu::ImageWindows& Part_KinectTemplateMatch::Windows() const {
  return windows ? *windows : oxu::ProgramImageWindows();
}

// Selects the experiment that runs when this part is played as a scene, since RunTool comes here.
void Part_KinectTemplateMatch::Run() { TrackTemplateImages(); }

void Part_KinectTemplateMatch::TrackOrbLive() {
  oxu::ImageWindows& w = Windows();
  MinimiseEngineWindow(ToolEngine(), w);
  // Loaded before the windows and the sensor are opened, so a missing template ends the run
  // without either.
  cv::Mat templ = LoadTemplate("c://temp//template.bmp", oxu::ImageChannels::Colour);
  for (const char* name : {"Display window", "Kinect", "QKinect"}) w.NamedWindow(name, oxu::kWindowResizable);
  StartCapture();
  cv::Mat frame = cv::Mat::zeros(frameHeight, frameWidth, CV_8UC1);
  const cv::Ptr<cv::ORB> orb = MakeOrb(2);
  const OrbTemplate t = DescribeTemplate(*orb, templ, w);
  for (;;) {
    capture->WaitForDepthFrame(1000, 1000, "Template match");
    capture->UpdateInfrared();
    // An infrared picture of another size, or none yet, leaves frame as it was: black at first,
    // later the previous picture, which is then matched again.
    if (capture->infrared8.size() == frame.size()) capture->infrared8.copyTo(frame);
    MatchOrb(*orb, t, frame, [](float d, float largest) { return d < 0.5f * largest; }, w);
    w.WaitKey(1);
  }
}

void Part_KinectTemplateMatch::TrackOrbImages() {
  oxu::ImageWindows& w = Windows();
  MinimiseEngineWindow(ToolEngine(), w);
  cv::Mat templ = LoadTemplate("c://temp//template2.bmp", oxu::ImageChannels::Colour);
  PictureSequence::RequireOneReadable();
  PictureSequence pictures;
  // Integer halving turns 101 pixels into 50. The lower bound of 1 keeps a one-pixel side from
  // becoming 0, a size resize rejects.
  cv::resize(templ, templ, cv::Size(std::max(templ.cols / 2, 1), std::max(templ.rows / 2, 1)), 0, 0, cv::INTER_LINEAR);
  std::printf("width: %d, %d\n", templ.cols, templ.rows);
  for (const char* name : {"Display window", "Kinect", "QKinect"}) w.NamedWindow(name, oxu::kWindowResizable);
  const cv::Ptr<cv::ORB> orb = MakeOrb(4);
  const OrbTemplate t = DescribeTemplate(*orb, templ, w);
  std::printf("1\n");
  for (int c = 0;;) {
    c += 1;
    const cv::Mat picture = pictures.Load(c);
    // Wraps after loading, so the walk goes 1, 2, up to 30 and then 1 again: 30 becomes 0 here and
    // the next step adds 1.
    c %= kSequenceLength;
    if (!picture.empty()) {
      frameWidth = picture.cols;
      frameHeight = picture.rows;
      MatchOrb(*orb, t, picture, [](float d, float) { return d < 200.0f; }, w);
    }
    // Waits even when the picture was skipped, so one key press still advances by one picture.
    w.WaitKey(0);
  }
}

void Part_KinectTemplateMatch::TrackTemplateImages() {
  oxu::ImageWindows& w = Windows();
  MinimiseEngineWindow(ToolEngine(), w);
  cv::Mat templ = LoadTemplate("c://temp//template2.png", oxu::ImageChannels::Grey);
  PictureSequence::RequireOneReadable();
  PictureSequence pictures;
  cv::resize(templ, templ,
             cv::Size(std::max(static_cast<int>(templ.cols / 2.1), 1), std::max(static_cast<int>(templ.rows / 2.1), 1)),
             0, 0, cv::INTER_AREA);
  // Matching starts with the upside-down template. MatchTemplateRepeated flips it again to get the
  // upright twin.
  cv::flip(templ, templ, 0);
  std::printf("width: %d, %d\n", templ.cols, templ.rows);
  for (const char* name : {"Display window", "Kinect", "Kinect2"}) w.NamedWindow(name, oxu::kWindowResizable);
  w.ShowImage("Display window", templ);
  // The step comes before the load, so a start of 1 makes picture 2 the first one. Picture 1
  // follows after picture 30.
  for (int c = 1;;) {
    c += 1;
    cv::Mat picture = pictures.Load(c);
    c %= kSequenceLength;
    if (picture.empty()) {
      // The matched branch waits for its key inside MatchTemplateRepeated, so only the skipped
      // picture needs a wait here.
      w.WaitKey(0);
    } else {
      MatchTemplateRepeated(templ, picture);
    }
  }
}

void Part_KinectTemplateMatch::MatchTemplateRepeated(const cv::Mat& templ, cv::Mat& image) {
  oxu::ImageWindows& w = Windows();
  // Copied before the stretch and the rectangles change image, so "Kinect2" can show the picture
  // as it was loaded.
  const cv::Mat untouched = image.clone();
  cv::Mat flipped;
  cv::flip(templ, flipped, 0);
  oxu::ClearConsole();
  w.WaitKey(1);
  StretchContrast(image);
  if (Fits(templ, image, misfitsNamed_)) {
    cv::Mat result;
    // Hits are framed in the searched image itself, so each frame alters the pixels the later
    // passes see. Once two passes in a row miss, both orientations have failed on an unchanged
    // picture and the remaining passes miss too.
    for (int r = 0; r < 8; ++r) {
      cv::matchTemplate(image, r % 2 == 0 ? templ : flipped, result, cv::TM_CCOEFF_NORMED);
      double best = 0;
      cv::Point at;
      cv::minMaxLoc(result, nullptr, &best, nullptr, &at);
      // A miss ends its own pass only: the next pass searches the other orientation.
      if (best < 0.5) continue;
      std::printf("match: %g\n", best);
      cv::rectangle(image, at, at + cv::Point(templ.cols, templ.rows), cv::Scalar::all(200), 1, cv::LINE_8);
    }
  }
  w.ShowImage("Kinect", image);
  w.ShowImage("Kinect2", untouched);
  w.WaitKey(0);
}

void Part_KinectTemplateMatch::TrackTemplateMultiScale() {
  oxu::ImageWindows& w = Windows();
  MinimiseEngineWindow(ToolEngine(), w);
  int nearCm = 0, farCm = 70, errorMm = 10, blobSize = 5, red = 10;
  w.NamedWindow("Depth", oxu::kWindowResizable);
  oxu::CreateTrackbars(w, kMultiScaleTrackbars, &nearCm, &farCm, &errorMm, &blobSize, &red);
  const cv::Mat templ = LoadTemplate("c://temp//template.bmp", oxu::ImageChannels::Grey);
  cv::Mat half;
  cv::resize(templ, half, cv::Size(std::max(static_cast<int>(templ.cols * 0.5), 1), std::max(static_cast<int>(templ.rows * 0.5), 1)),
             0, 0, cv::INTER_LANCZOS4);
  // The half-size copy is for display only. The search below scales from the full template.
  w.ShowImage("Template", half);
  StartCapture();
  // The best place and size outlive the pass: when no scale scores above 0, the marks stay where
  // the last success put them.
  cv::Point bestAt(0, 0);
  cv::Size bestSize(0, 0);
  for (;;) {
    // The limits are read from the trackbar values on each pass, so a moved trackbar takes effect
    // at the next wait.
    capture->WaitForDepthFrame(TrackbarMillimetres(nearCm), TrackbarMillimetres(farCm), "Template match");
    capture->UpdateInfrared();
    cv::Mat& infrared = capture->infrared8;
    float best = 0.0f;
    int bestIndex = 0;
    for (int i = 0; i < 10; ++i) {
      // The scale runs from 0.08 at i = 0 to 0.44 at i = 9 in steps of 0.04. A template 10 pixels
      // wide gives 0.8, cut to 0, at the first scale and is skipped there; at 0.12 it is 1 pixel
      // wide.
      const float m = static_cast<float>(i) * 0.4f / 10.0f + 0.08f;
      const cv::Size size(static_cast<int>(static_cast<float>(templ.cols) * m), static_cast<int>(static_cast<float>(templ.rows) * m));
      if (size.width < 1 || size.height < 1) continue;
      cv::Mat scaled;
      cv::resize(templ, scaled, size, 0, 0, cv::INTER_LINEAR);
      // Names the windows "b0" to "b9", one for each scale. The single digit holds only while
      // there are at most ten scales.
      const char window[3] = {'b', static_cast<char>('0' + i), '\0'};
      w.ShowImage(window, scaled);
      w.WaitKey(1);
      if (scaled.cols > infrared.cols || scaled.rows > infrared.rows) continue;
      cv::Mat result;
      cv::matchTemplate(infrared, scaled, result, cv::TM_CCOEFF_NORMED);
      double maximum = 0;
      cv::Point at;
      cv::minMaxLoc(result, nullptr, &maximum, nullptr, &at);
      if (maximum > best) {
        best = static_cast<float>(maximum);
        bestAt = at;
        bestSize = size;
        bestIndex = i;
      }
    }
    std::printf("Max error: %g   -> %d\n", best, bestIndex);
    if (!infrared.empty()) {
      // The marks go into the capture's own infrared image, so they have to wait until all ten
      // searches are done, or they would be matched as picture content. White, black and white
      // rings stay visible on both light and dark ground.
      cv::circle(infrared, bestAt, 3, cv::Scalar(255), 1, cv::LINE_8);
      cv::circle(infrared, bestAt, 4, cv::Scalar(0), 1, cv::LINE_8);
      cv::circle(infrared, bestAt, 5, cv::Scalar(255), 1, cv::LINE_8);
      cv::rectangle(infrared, bestAt, bestAt + cv::Point(bestSize.width, bestSize.height), cv::Scalar(255), 1, cv::LINE_8);
      w.ShowImage("IR", infrared);
    }
    const int key = w.WaitKey(1);
    if (key != -1) std::printf("key: %d\n", key);
    if (key == oxu::kKeyEscape) oxu::ExitProcess(0);
  }
}

void Part_KinectTemplateMatch::RunTool() { Run(); }

oxu::HeadsetView Part_KinectTemplateMatch::HeadsetPlacement() const {
  return oxu::HeadsetView::NoPicture("the template experiment shows its pictures in image windows");
}
