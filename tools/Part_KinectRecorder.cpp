/*
 * Records depth and infrared frames with the learned background removed, derives a velocity file
 * for each saved frame by optical flow, and plays such files back. A take runs in a fixed order: a
 * folder number is chosen, BeginRecording opens the sensor and empties the folder, RecordFrame
 * repeats until Esc, and ComputeVelocity then reads the saved files again. Record drives these
 * steps in a blocking loop, while Render does one step per engine frame and also draws the latest
 * frame as two point clouds. The background band, the save image and the frame counter carry state
 * from pass to pass.
 */
#include "tools/Part_KinectRecorder.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "assets/BinaryReader.h"
#include "assets/DepthRecording.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "platform/ImageWindows.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "scenes/SceneFrame.h"
#include "tools/CaptureTool.h"

// AskDirectory sets this number and BeginRecording builds the folder name from it, so it must be
// set before a recording begins.
int recordingDirectory = 0;

namespace {

constexpr const char* kRecordingRoot = Part_KinectRecorder::kRecordingRoot;

// The depth lies low byte first in the first two channels: bytes 220 and 5 give 220 + 5 * 256 =
// 1500. The third channel plays no part.
std::uint16_t PackedDepth(const cv::Vec3b& p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The folder of a depth path format: everything before its last "D_".
std::string FolderOf(const std::string& depthPathFormat) {
  // The separator stays on the result, as in "takes/D_%05d.tiff" giving "takes/", so that frame
  // names can be appended directly. A format without "D_" gives an empty folder.
  const std::size_t at = depthPathFormat.rfind("D_");
  return at == std::string::npos ? std::string() : depthPathFormat.substr(0, at);
}

// Deletes the run of frames D_00000, D_00001 ... (or Dv) of the folder up to the first missing one.
void DeleteFrameRun(const std::string& folder, bool velocity) {
  std::error_code error;
  for (int k = 0; k < oxu::kMaxRecordingFrames; ++k) {
    const std::string path = oxu::ResolvePath(velocity ? oxu::VelocityFramePath(folder, k) : oxu::DepthFramePath(folder, k));
    if (!std::filesystem::is_regular_file(path, error)) break;
    std::filesystem::remove(path, error);
  }
}

// Whether a file name is that of a recording frame ("D_" or "Dv", five digits or more, ".tiff"), or
// the temporary one a frame is written under before it is renamed into place (the frame's name, the
// writer's mark and a tag), which a run killed mid-write leaves behind.
bool IsFrameName(const std::string& name) {
  static constexpr std::string_view kSuffix = ".tiff";
  std::string_view frame = name;
  // A temporary file is judged by the part before the mark alone, so it passes exactly when the
  // frame it was meant to become would pass.
  if (const std::size_t mark = frame.find(oxu::kAtomicWriteMark); mark != std::string_view::npos)
    frame = frame.substr(0, mark);
  // The shortest accepted name is 12 characters, as in "D_00000.tiff". Testing the length first
  // also keeps the two index reads and the suffix subtraction below inside the string.
  if (frame.size() < 2 + 5 + kSuffix.size() || frame[0] != 'D' || (frame[1] != '_' && frame[1] != 'v')) return false;
  if (frame.substr(frame.size() - kSuffix.size()) != kSuffix) return false;
  return std::all_of(frame.begin() + 2, frame.end() - static_cast<std::ptrdiff_t>(kSuffix.size()),
                     [](char c) { return c >= '0' && c <= '9'; });
}

// Whether two folder paths (drive-C paths mapped) name one folder on disk, through any spelling, "."
// or "..", doubled separator or link.
bool SameFolder(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path pa = oxu::ResolvePath(a), pb = oxu::ResolvePath(b);
  // Asking the file system for identity sees through links, but it needs both folders to exist.
  // Otherwise the comparison falls through to the normalised spellings below.
  if (fs::exists(pa, error) && fs::exists(pb, error) && fs::equivalent(pa, pb, error)) return true;
  const auto normal = [](const fs::path& path) {
    std::error_code ignored;
    fs::path full = fs::weakly_canonical(fs::absolute(path, ignored), ignored).lexically_normal();
    // A trailing separator leaves an empty last component, so "a/b/" would differ from "a/b".
    // Recording folders are built with a trailing "//", which makes this step necessary.
    if (full.has_parent_path() && full.filename().empty()) full = full.parent_path();
    return full;
  };
  return normal(pa) == normal(pb);
}

// Ends the recorder's run with code 1 after its line about the folder.
[[noreturn]] void FolderFailure(const std::string& folder, const std::string& what) {
  std::printf("Recorder: %s: %s\n", folder.c_str(), what.c_str());
  oxu::ExitProcess(1);
}

// Makes the folder of a new recording ready: made when missing, known to take files, and emptied of
// every depth and velocity frame of earlier takes (past any gap in their numbers too, which a shorter
// take would otherwise close up) and of the temporary files of frames a killed run was writing. Ends
// the run with code 1 after one line at the first failure.
void PrepareRecordingFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::path resolved = oxu::ResolvePath(folder);
  if (!fs::is_directory(resolved, error)) {
    fs::create_directories(resolved, error);
    // This test takes no error code, so error still holds the reason from create_directories for
    // the message below.
    if (!fs::is_directory(resolved)) {
      FolderFailure(folder, "the folder cannot be made (" +
                                (error ? error.message() : std::string("a file of that name is in the way")) + ")");
    }
  }
  // Creating a real file is the test for write access. It comes before any deletion, so a folder
  // that cannot take the new frames keeps its old ones.
  const fs::path probe = resolved / ".recorder_write_test";
  if (std::FILE* file = std::fopen(probe.c_str(), "wb")) {
    std::fclose(file);
    fs::remove(probe, error);
  } else {
    FolderFailure(folder, std::string("the folder cannot be written (") + std::strerror(errno) + ")");
  }
  // The names are gathered before anything is deleted, because a directory iterator need not give
  // a consistent listing while entries vanish. It also means that a failed listing ends the run
  // with the old frames untouched.
  std::vector<fs::path> frames;
  for (fs::directory_iterator it(resolved, error), end; !error && it != end; it.increment(error))
    if (IsFrameName(it->path().filename().string())) frames.push_back(it->path());
  if (error) FolderFailure(folder, "the folder cannot be read (" + error.message() + ")");
  for (const fs::path& frame : frames) {
    // A false result without an error means the file was already gone, which is as good as
    // deleted.
    if (!fs::remove(frame, error) && error)
      FolderFailure(folder, "the old frame " + frame.filename().string() + " cannot be deleted (" + error.message() + ")");
  }
}

// The sensor's pinhole at a frame's size: focal length 365 pixels at 512 columns, centred.
struct Pinhole {
  float focal, centreX, centreY;
  // Focal length and centre scale with the image, so the scene keeps its proportions at any size:
  // 256 columns give a focal length of 182.5 pixels, and pixel 128 there lies on the same ray as
  // pixel 256 of 512.
  explicit Pinhole(cv::Size size)
      : focal(365.0f * static_cast<float>(size.width) / 512.0f),
        centreX(0.5f * static_cast<float>(size.width)),
        centreY(0.5f * static_cast<float>(size.height)) {}
  // The scene point of pixel (x, y) at z metres, in positions[0..3].
  void Place(int x, int y, float z, float* position) const {
    // At 512 columns, x = 329 and z = 2 give (329 - 256) * 2 / 365 = 0.4.
    position[0] = (static_cast<float>(x) - centreX) * z / focal;
    // Rows count downwards while scene y points up, hence the reversed difference. The 2 added is
    // the height at which HeadsetPlacement stands the viewer.
    position[1] = (centreY - static_cast<float>(y)) * z / focal + 2.0f;
    position[2] = kRecorderSensorZ - z;
    position[3] = 1.0f;
  }
};

// Four floats per pixel, all zero. A pixel that the callers skip therefore keeps a zero position,
// a zero w and a zero colour.
RecorderPointTexels EmptyTexels(cv::Size size) {
  RecorderPointTexels texels;
  texels.width = size.width;
  texels.height = size.height;
  texels.positions.assign(4 * static_cast<std::size_t>(size.area()), 0.0f);
  texels.colours.assign(4 * static_cast<std::size_t>(size.area()), 0.0f);
  return texels;
}

// (Re)specifies an RGBA32F texture of the set's size from texels.
void SpecifyPointTexture(GLuint texture, int width, int height, const std::vector<float>& texels, bool resized) {
  glBindTexture(GL_TEXTURE_2D, texture);
  if (resized) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, texels.data());
    // The texture has no mipmaps, and the default minifying filter would leave it incomplete.
    // Nearest sampling also keeps neighbouring points from being blended into positions that no
    // pixel had.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_FLOAT, texels.data());
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// Uploads one point cloud and records its size, which DrawPoints multiplies into the number of
// points to draw. Without the GL objects from Init it does nothing.
void FillPointSet(RecorderPointSet& set, const RecorderPointTexels& texels) {
  if (set.vertexBuffer == 0) return;
  const bool resized = set.gridWidth != texels.width || set.gridHeight != texels.height;
  if (texels.width <= 0 || texels.height <= 0) {
    // A zero size makes DrawPoints draw no points from this set, and makes the next filled set
    // count as resized, so its storage is specified anew.
    set.gridWidth = set.gridHeight = 0;
    return;
  }
  if (resized) {
    // Each vertex holds just its column and row, while the real positions travel in the texture.
    // The buffer thus depends on the size alone and is rewritten only when that changes.
    std::vector<float> grid(4 * static_cast<std::size_t>(texels.width) * texels.height);
    for (int y = 0, i = 0; y < texels.height; ++y)
      for (int x = 0; x < texels.width; ++x, i += 4) {
        grid[i] = static_cast<float>(x);
        grid[i + 1] = static_cast<float>(y);
        grid[i + 2] = 0.0f;
        grid[i + 3] = 1.0f;
      }
    glBindBuffer(GL_ARRAY_BUFFER, set.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(grid.size() * sizeof(float)), grid.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  SpecifyPointTexture(set.positionTexture, texels.width, texels.height, texels.positions, resized);
  SpecifyPointTexture(set.colorTexture, texels.width, texels.height, texels.colours, resized);
  set.gridWidth = texels.width;
  set.gridHeight = texels.height;
}

}  // namespace

// Clears connected groups of ones that are smaller than minArea, working in place. Surviving
// pixels end as 254, so callers must test for nonzero and not for 1.
void FilterBlobs(cv::Mat& mask, int minArea) {
  for (int y = 0; y < mask.rows; ++y) {
    for (int x = 0; x < mask.cols; ++x) {
      if (mask.at<std::uint8_t>(y, x) != 1) continue;
      // The flood returns the pixel count of the 4-connected group and marks it 254, so the scan
      // does not measure it again. With minArea 5, a group of 4 is erased and a group of 5 stays.
      const int area = cv::floodFill(mask, cv::Point(x, y), cv::Scalar(254), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
      // Separate groups never touch along an edge, so this second flood over the value 254 clears
      // the group just measured and no earlier one.
      if (minArea > area) cv::floodFill(mask, cv::Point(x, y), cv::Scalar(0), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    }
  }
}

// Zeroes the depths that lie within the learned background, widened by errorMm at both ends, and
// returns a mask with 1 where a depth remains. It changes depthPacked itself. The three images
// must share one size and be continuous, since a single index walks them all.
cv::Mat CutBackgroundBand(cv::Mat& depthPacked, const cv::Mat& bandFar, const cv::Mat& bandNear, int errorMm) {
  cv::Mat mask(depthPacked.size(), CV_8UC1);
  const float e = static_cast<float>(errorMm);
  const std::size_t pixels = depthPacked.total();
  cv::Vec3b* packed = depthPacked.ptr<cv::Vec3b>();
  const cv::Vec3b* far = bandFar.ptr<cv::Vec3b>();
  const cv::Vec3b* near = bandNear.ptr<cv::Vec3b>();
  std::uint8_t* out = mask.ptr<std::uint8_t>();
  for (std::size_t i = 0; i < pixels; ++i) {
    const float d = PackedDepth(packed[i]), f = PackedDepth(far[i]), m = PackedDepth(near[i]);
    // With a learned band of 2000 to 2010 and an error of 10, depths from 1990 to 2020 are cut and
    // 1989 stays. In the starting state, far 0 and near 65535, a small error cuts nothing.
    if (e + f >= d && d >= m - e) packed[i][0] = packed[i][1] = 0;
    out[i] = (packed[i][0] | packed[i][1]) ? 1 : 0;
  }
  return mask;
}

// Motion is measured on the infrared bytes of the two frames, not on their depths. The raw vectors
// stay in flow for the caller, and the optional outputs share the grey images made here instead of
// copying them. Both frames must have the same size.
cv::Mat VelocityFrameBetween(const cv::Mat& a, const cv::Mat& b, cv::Mat& flow, cv::Mat* previous, cv::Mat* next) {
  cv::Mat from(a.size(), CV_8UC1), to(b.size(), CV_8UC1);
  std::uint8_t* f = from.ptr<std::uint8_t>();
  std::uint8_t* t = to.ptr<std::uint8_t>();
  for (int i = 0; i < static_cast<int>(a.total()); ++i) {
    f[i] = oxu::FrameInfrared(a, i);
    t[i] = oxu::FrameInfrared(b, i);
  }
  cv::calcOpticalFlowFarneback(from, to, flow, 0.5, 2, 2, 1, 3, 1.2, 0);
  if (previous) *previous = from;
  if (next) *next = to;
  return oxu::PackVelocityFrame(flow);
}

// Stretches the band of each pixel to take in one more raw depth: readings of 2003, 1998 and 2010
// leave it at 1998 to 2010. It can widen but not shrink until BeginRecording resets it.
void LearnBackgroundBand(const cv::Mat& raw, cv::Mat& bandFar, cv::Mat& bandNear) {
  const std::size_t pixels = raw.total();
  const cv::Vec3b* r = raw.ptr<cv::Vec3b>();
  cv::Vec3b* far = bandFar.ptr<cv::Vec3b>();
  cv::Vec3b* near = bandNear.ptr<cv::Vec3b>();
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint16_t d = PackedDepth(r[i]);
    if (d > PackedDepth(far[i])) far[i][0] = r[i][0], far[i][1] = r[i][1];
    // Zero stands for no depth elsewhere in this code. Let through here, it would pull the near
    // limit down to 0, and the cut would then remove everything in front of the background as
    // well.
    if (d > 1 && PackedDepth(near[i]) > d) near[i][0] = r[i][0], near[i][1] = r[i][1];
  }
}

RecorderPointTexels ForegroundPoints(const cv::Mat& recorderFrame) {
  // The loops address pixels by one running index, which needs continuous storage. The empty
  // result for an unfit image makes FillPointSet drop the cloud.
  if (recorderFrame.empty() || recorderFrame.type() != CV_8UC3 || !recorderFrame.isContinuous()) return {};
  RecorderPointTexels texels = EmptyTexels(recorderFrame.size());
  const Pinhole pinhole(recorderFrame.size());
  for (int y = 0, i = 0; y < recorderFrame.rows; ++y) {
    for (int x = 0; x < recorderFrame.cols; ++x, ++i) {
      const std::uint16_t depth = oxu::FrameDepth(recorderFrame, i);
      // The texel keeps the zeros from EmptyTexels, so the grid stays complete and indices still
      // match pixels.
      if (depth == 0) continue;
      pinhole.Place(x, y, 0.001f * static_cast<float>(depth), &texels.positions[4 * static_cast<std::size_t>(i)]);
      // Warm, brighter where the infrared is; never quite dark.
      const float light = 0.3f + 0.7f * static_cast<float>(oxu::FrameInfrared(recorderFrame, i)) / 255.0f;
      float* colour = &texels.colours[4 * static_cast<std::size_t>(i)];
      colour[0] = light;
      colour[1] = 0.8f * light;
      colour[2] = 0.55f * light;
      colour[3] = 1.0f;
    }
  }
  return texels;
}

// Places the whole infrared picture on one flat plane at the far distance, so it stands as a
// backdrop in the same projection as the foreground points.
RecorderPointTexels InfraredBackdropPoints(const cv::Mat& infrared8, int farMm) {
  if (infrared8.empty() || infrared8.type() != CV_8UC1 || !infrared8.isContinuous()) return {};
  RecorderPointTexels texels = EmptyTexels(infrared8.size());
  const Pinhole pinhole(infrared8.size());
  // The plane stays between 0.5 and 4.5 metres whatever the trackbar says; a far value of 0 would
  // otherwise collapse all points onto the sensor.
  const float z = 0.001f * static_cast<float>(std::clamp(farMm, 500, 4500));
  const std::uint8_t* infrared = infrared8.ptr<std::uint8_t>();
  for (int y = 0, i = 0; y < infrared8.rows; ++y) {
    for (int x = 0; x < infrared8.cols; ++x, ++i) {
      pinhole.Place(x, y, z, &texels.positions[4 * static_cast<std::size_t>(i)]);
      const float grey = 0.1f + 0.5f * static_cast<float>(infrared[i]) / 255.0f;
      float* colour = &texels.colours[4 * static_cast<std::size_t>(i)];
      colour[0] = grey;
      colour[1] = grey;
      colour[2] = 1.15f * grey;
      colour[3] = 1.0f;
    }
  }
  return texels;
}

// The capture is owned here. Deleting it is harmless when no recording began, as the pointer is
// then null.
Part_KinectRecorder::~Part_KinectRecorder() { delete capture; }

oxu::ImageWindows& Part_KinectRecorder::Windows() const { return windows ? *windows : oxu::ProgramImageWindows(); }

void Part_KinectRecorder::Start() {
  MinimiseEngineWindow(ToolEngine(), Windows());
  AskDirectory();
  Record();
}

// Fills recordingDirectory from the preset when there is one, which skips the prompt, and
// otherwise from standard input.
void Part_KinectRecorder::AskDirectory() {
  if (presetDirectory) {
    recordingDirectory = *presetDirectory;
    return;
  }
  std::string why;
  const std::optional<int> number = PromptInteger("Give me directory position (1-16) : ", &why);
  if (!number) {
    // No folder was named: nothing may be deleted or written on a guess.
    std::printf("\nRecorder: no folder number on standard input (%s); nothing is deleted or written\n", why.c_str());
    oxu::ExitProcess(1);
  }
  recordingDirectory = *number;
}

// The velocity pass has to wait for the last depth frame, because its final step pairs that frame
// with frame 0. The process ends here, so Start does not return either.
void Part_KinectRecorder::Record() {
  BeginRecording();
  while (RecordFrame()) {
  }
  ComputeVelocity(depthPathFormat_);
  oxu::ExitProcess(0);
}

// Opens the window and the sensor, then readies the folder and the images. The order matters: all
// checks that can refuse the take come before PrepareRecordingFolder, which deletes files.
void Part_KinectRecorder::BeginRecording() {
  oxu::ImageWindows& w = Windows();
  MinimiseEngineWindow(ToolEngine(), w);
  folder_ = std::string(kRecordingRoot) + std::to_string(recordingDirectory) + "//";
  depthPathFormat_ = folder_ + "D_%05d.tiff";

  w.NamedWindow("Depth", oxu::kWindowResizable);
  oxu::CreateTrackbars(w, kTrackbars, &nearCm, &farCm, &errorMm, &blobSize);

  delete capture;
  capture = new KinectCapture();
  capture->frameWaitSeconds = frameWaitSeconds;
  if (sensor) {
    // The given sensor is moved into the capture, which takes it over from this object.
    capture->Init(std::move(sensor));
  } else {
    capture->Init();
  }
  // A sensor playing the very folder the take goes to would lose its own frames to the emptying.
  if (const std::string source = capture->SensorPlaybackFolder(); !source.empty() && SameFolder(source, folder_)) {
    std::printf("Recorder: %s: the sensor plays its recording from this folder (%s); nothing is deleted or written\n",
                folder_.c_str(), source.c_str());
    oxu::ExitProcess(1);
  }
  // The old take goes only once the sensor is known to give frames: a run that cannot record keeps it.
  if (!capture->HasDepthStream()) {
    std::printf("Recorder: no depth sensor to record from; nothing is deleted or written\n");
    oxu::ExitProcess(1);
  }
  capture->WaitForDepthFrame(TrackbarMillimetres(nearCm), TrackbarMillimetres(farCm), "Recorder");
  PrepareRecordingFolder(folder_);

  // The stream's own size is taken over once a frame has arrived, and the preset size stays where
  // the capture reports none. Everything allocated below depends on these values.
  if (capture->depthWidth > 0) frameWidth = saveWidth = capture->depthWidth;
  if (capture->depthHeight > 0) frameHeight = saveHeight = capture->depthHeight;
  const cv::Size size(frameWidth, frameHeight);
  // The band starts inside out, far at 0 and near at 65535, so the first learned depth replaces
  // both limits.
  bandFar_ = cv::Mat(size, CV_8UC3, cv::Scalar(0, 0, 0));
  bandNear_ = cv::Mat(size, CV_8UC3, cv::Scalar(255, 255, 0));
  saveImage_ = cv::Mat(cv::Size(saveWidth, saveHeight), CV_8UC3, cv::Scalar(0, 0, 0));
  recording_ = false;
  // RecordFrame increments before it saves, so -1 makes the first file number 0.
  savedFrame_ = -1;
  loopCount_ = 0;
  recordingBegun_ = true;
}

// Takes one sensor frame through cutting, filtering and packing, shows it, handles one key and
// saves it while recording is on. Returns false on Esc, which tells the caller to go on to the
// velocity pass. BeginRecording must have run.
bool Part_KinectRecorder::RecordFrame() {
  oxu::ImageWindows& w = Windows();
  const cv::Size size(frameWidth, frameHeight);
  const std::size_t pixels = size.area();
  capture->WaitForDepthFrame(TrackbarMillimetres(nearCm), TrackbarMillimetres(farCm), "Recorder");
  capture->UpdateInfrared();
  w.ShowImage("IR", capture->infrared8);
  // The infrared byte of pixel i, 0 when the infrared stream is not the depth stream's size.
  const bool infraredFits = capture->infrared8.size() == size;
  const std::uint8_t* infrared = infraredFits ? capture->infrared8.ptr<std::uint8_t>() : nullptr;

  cv::Mat& packed = capture->depthPacked;
  // The cut below changes the packed image in place, and learning needs the depths as they were
  // before it.
  packed.copyTo(rawDepthCopy_);
  cv::Mat blobMask = CutBackgroundBand(packed, bandFar_, bandNear_, errorMm);
  FilterBlobs(blobMask, blobSize);

  cv::Vec3b* p = packed.ptr<cv::Vec3b>();
  const std::uint8_t* mask = blobMask.ptr<std::uint8_t>();
  for (std::size_t i = 0; i < pixels; ++i) {
    const int index = static_cast<int>(i);
    const std::uint8_t ir = infrared ? infrared[i] : 0;
    // A pixel removed by the band or by the blob filter loses its infrared along with its depth,
    // so later optical flow sees black there.
    p[i] = mask[i] ? oxu::PackDepthPixel(PackedDepth(p[i]), ir, index) : oxu::PackDepthPixel(0, 0, index);
  }
  // Nearest sampling picks whole pixels. Blending 255 (bytes 255, 0) with 256 (bytes 0, 1) byte by
  // byte would give a depth far from both.
  cv::resize(packed, saveImage_, saveImage_.size(), 0, 0, cv::INTER_NEAREST);

  packed.copyTo(view_);
  cv::Vec3b* v = view_.ptr<cv::Vec3b>();
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint16_t d = PackedDepth(v[i]);
    v[i][2] = d >= 1 && infrared ? infrared[i] : 0;
    // The doubling only affects the displayed copy and wraps at 256, so a byte of 200 shows as
    // 144. The depth was read before these bytes change.
    v[i][0] = static_cast<std::uint8_t>(v[i][0] * 2);
    v[i][1] = static_cast<std::uint8_t>(v[i][1] * 2);
  }
  w.ShowImage("Depth", view_);
  w.ShowImage("ForErode", blobMask);

  const int key = w.WaitKey(1);
  // The band learned here takes effect from the next frame, as this one has already been cut.
  if (key == '1') LearnBackgroundBand(rawDepthCopy_, bandFar_, bandNear_);
  if (key != -1) std::printf("key: %d\n", key);
  // The keys are handled before the save below, so "a" records the current frame and "s" already
  // leaves it out.
  if (key == 'a') recording_ = true;
  if (key == 's') recording_ = false;
  loopCount_ += 1;
  if (key == oxu::kKeyEscape) return false;
  if (recording_) {
    // The counter stands still while recording is paused, so stopping and starting again continues
    // the numbering without a gap.
    savedFrame_ += 1;
    const std::string path = oxu::DepthFramePath(folder_, savedFrame_);
    std::printf("RECORDING @ [%d] => %s\n", savedFrame_, path.c_str());
    // The writer names the frame; a take with a hole in it is no recording.
    if (!oxu::WriteRecordingFrame(path, saveImage_)) oxu::ExitProcess(1);
  } else {
    std::printf("Not recording @ [%d] => %d\n", savedFrame_, loopCount_);
  }
  return true;
}

// Writes one velocity file per depth frame, so both runs have equal length. The last step leads
// back to frame 0, which suits the looping playback: three frames give the pairs 0-1, 1-2 and 2-0.
void Part_KinectRecorder::ComputeVelocity(std::string depthPathFormat) {
  const std::string folder = FolderOf(depthPathFormat);
  const int n = oxu::CountRecordingFrames(folder);
  if (n == 0) oxu::ExitProcess(0);
  const cv::Mat first = oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, 0));
  if (first.empty()) oxu::ExitProcess(0);
  // The first frame sets the size that the other frames are loaded with.
  const cv::Size size = first.size();
  cv::Mat infraredView(size, CV_8UC3), velocity;
  cv::Mat previous(size, CV_8UC1), next(size, CV_8UC1);
  flow.create(size, CV_32FC2);
  // Old velocity files go first, so a shorter run does not leave a tail from a longer one.
  DeleteFrameRun(folder, true);
  oxu::ImageWindows& w = Windows();

  // Each depth frame is read once: frame k + 1 of one step is frame k of the next, and the last
  // step's second frame is frame 0 again. So a bad frame is named once.
  cv::Mat a = first;
  for (int k = 0; k < n; ++k) {
    const cv::Mat b = k + 1 < n ? oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, k + 1), size) : first;
    if (a.empty() || b.empty()) {
      std::printf("Recorder: velocity frame %d is still: its depth frames cannot be read at %dx%d\n", k, size.width,
                  size.height);
      // A still frame takes the place of the unreadable pair, which keeps the numbering complete.
      velocity = oxu::StillVelocityFrame(size);
    } else {
      velocity = VelocityFrameBetween(a, b, flow, &previous, &next);
      cv::cvtColor(previous, infraredView, cv::COLOR_GRAY2BGR);
      // The range covers the horizontal component alone. Both start values lie far outside any
      // plausible motion, so the first vector replaces them.
      float minX = 1000000.0f, maxX = -100000.0f;
      for (auto it = flow.begin<cv::Vec2f>(); it != flow.end<cv::Vec2f>(); ++it) {
        minX = std::min(minX, (*it)[0]);
        maxX = std::max(maxX, (*it)[0]);
      }
      std::printf("Min/Max: %g, %g\n", minX, maxX);
    }
    if (!oxu::WriteRecordingFrame(oxu::VelocityFramePath(folder, k), velocity)) oxu::ExitProcess(1);
    w.ShowImage("A", infraredView);
    w.ShowImage("Vel", velocity);
    w.WaitKey(1);
    a = b;
  }
}

// Loops over the frames in the recording root until Esc. The flag decides whether the paths are
// built beforehand or at each step; the files played are the same.
void Part_KinectRecorder::Play(bool collectPaths) {
  oxu::ImageWindows& w = Windows();
  MinimiseEngineWindow(ToolEngine(), w);
  const std::string folder = kRecordingRoot;
  const int n = oxu::CountRecordingFrames(folder);
  std::vector<std::string> depthPaths, velocityPaths;
  if (collectPaths) {
    for (int k = 0; k < n; ++k) {
      depthPaths.push_back(oxu::DepthFramePath(folder, k));
      velocityPaths.push_back(oxu::VelocityFramePath(folder, k));
    }
  }
  w.NamedWindow("Depth", oxu::kWindowAutosize);
  if (n == 0) {
    // Nothing can be played: the run has failed, also when a signal ends the wait.
    oxu::MarkRunFailed();
    std::printf("Player: no recorded frame \"%s\": the players play the frames lying in \"%s\" itself\n",
                oxu::DepthFramePath(folder, 0).c_str(), folder.c_str());
    std::printf("NO FILES!\n");
    // The output is flushed so that the message is visible before the wait for input blocks.
    std::fflush(stdout);
    WaitForNonBlankCharacter();
    oxu::ExitProcess(1);
  }
  std::vector<oxu::RecordingFrameFile> depthFrames(static_cast<std::size_t>(n)), velocityFrames(static_cast<std::size_t>(n));
  {
    std::vector<std::string> velocities = velocityPaths;
    // Without collected paths the list starts empty and this loop builds all of it; with them it
    // adds nothing.
    for (int k = static_cast<int>(velocities.size()); k < n; ++k) velocities.push_back(oxu::VelocityFramePath(folder, k));
    oxu::ReportMissingVelocityFrames(folder, velocities, "\"Vel\" keeps its previous picture there");
  }
  // The remainder wraps the count back to 0, and the exit above for n == 0 keeps it from dividing
  // by zero.
  for (int c = 0;; c = (c + 1) % n) {
    std::printf("CurrentFrame: %d\n", c);
    const std::size_t k = static_cast<std::size_t>(c);
    const cv::Mat depthFrame = depthFrames[k].Load(collectPaths ? depthPaths[k] : oxu::DepthFramePath(folder, c));
    const cv::Mat velocityFrame =
        velocityFrames[k].LoadPresent(collectPaths ? velocityPaths[k] : oxu::VelocityFramePath(folder, c));
    if (!depthFrame.empty()) w.ShowImage("Depth", depthFrame);
    if (!velocityFrame.empty()) w.ShowImage("Vel", velocityFrame);
    if (w.WaitKey(1) == oxu::kKeyEscape) oxu::ExitProcess(0);
  }
}

void Part_KinectRecorder::PlayRecording() { Play(true); }
void Part_KinectRecorder::PlayRecordingRoot() { Play(false); }

// Loads the shaders and creates GL names where they are still 0, so a repeated call keeps the
// existing ones. FillPointSet ignores its input until this has run.
void Part_KinectRecorder::Init() {
  pointProgram.Load(std::string(kShaderFolder) + "v_points.cpp", std::string(kShaderFolder) + "f_points.cpp");
  postProgram.Load("../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp");
  for (RecorderPointSet& set : pointSets) {
    if (set.vertexBuffer == 0) glGenBuffers(1, &set.vertexBuffer);
    if (set.positionTexture == 0) glGenTextures(1, &set.positionTexture);
    if (set.colorTexture == 0) glGenTextures(1, &set.colorTexture);
  }
}

oxu::HeadsetView Part_KinectRecorder::HeadsetPlacement() const {
  // The players take over the thread and loop over their own image windows: no eye is drawn.
  if (tool_ == Tool::PlayRecording || tool_ == Tool::PlayRecordingRoot)
    return oxu::HeadsetView::NoPicture("the player shows the recording in its \"Depth\" and \"Vel\" image windows");
  // The viewer stands where Pinhole::Place puts the sensor, so the points appear from the sensor's
  // own viewpoint.
  return oxu::HeadsetView::At(oxu::StandingViewerPlacement(TVector(0.0f, 2.0f, kRecorderSensorZ), 0.0f));
}

// Needs a finished RecordFrame, because the foreground comes from the save image and the backdrop
// from the capture's current infrared picture.
void Part_KinectRecorder::UploadPointSets() {
  FillPointSet(pointSets[0], ForegroundPoints(saveImage_));
  FillPointSet(pointSets[1], InfraredBackdropPoints(capture->infrared8, TrackbarMillimetres(farCm)));
}

// Only the recorder is drawn here; the other tools go to the base class.
void Part_KinectRecorder::Render(Data_Interface* engine) {
  if (tool_ != Tool::Recorder) {
    CaptureToolScene::Render(engine);
    return;
  }
  if (!currentEngine) currentEngine = engine;
  Data_Interface* e = currentEngine;
  // One pass of the recording a frame, whatever the number of eyes.
  if (recordedFrameCount_ != frameCount) {
    if (!recordingBegun_) {
      MinimiseEngineWindow(e, Windows());
      AskDirectory();
      BeginRecording();
    }
    // Further eyes of the same frame find the count equal and redraw the uploaded points without
    // reading the sensor again.
    recordedFrameCount_ = frameCount;
    if (!RecordFrame()) {
      ComputeVelocity(depthPathFormat_);
      oxu::ExitProcess(0);
    }
    UploadPointSets();
  }

  if (!e->VRMode) {
    const float a = e->MouseX2, b = e->MouseY2;
    // The mouse orbits the camera around (0, 2, 0) at a radius of three times s: with both values
    // at 0 it stands at (0, 2, 9).
    const float s = static_cast<float>(static_cast<double>(b) + 3.0);
    e->SetCamera(TVector(3.0f * std::sin(a) * s, 2.0f, 3.0f * std::cos(a) * s), TVector(0, 2, 0), TVector(0, 1, 0), 45.0f);
  }
  if (!oxu::ScenePrologue(*this, e, [] {}) || finished) return;
  renderer->BeginEyeTarget(eye);
  DrawPoints(e, false);
  // The eye target must be resolved after the points are drawn and before the post pass.
  renderer->ResolveEyeTarget(eye);
  oxu::DrawPostPass(*this, e, postProgram);
}

void Part_KinectRecorder::DrawPoints(Data_Interface* engine, bool lightPass) {
  oxu::SceneDrawState();
  const TMat4 light = oxu::DefaultLightMatrix(*engine);
  for (const RecorderPointSet& set : pointSets) {
    pointProgram.Bind();
    pointProgram.SetMat4("MVP", engine->MVP);
    pointProgram.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", set.positionTexture);
    pointProgram.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", set.colorTexture);
    pointProgram.SetFloat("ttime", time);
    // The shader receives the grid width, and the draw call below covers width times height
    // points, which is none for an empty set.
    pointProgram.SetFloat("Invocation", static_cast<float>(set.gridWidth));
    oxu::SetParticleCamera(pointProgram, *engine, light, lightPass);
    oxu::DrawParticlePoints(set.vertexBuffer, set.gridWidth * set.gridHeight);
  }
}

void Part_KinectRecorder::RunTool() {
  // The cases need no break, since the three tools end the process instead of returning. The line
  // after the switch is thus reached for Tool::None alone.
  switch (tool_) {
    case Tool::Recorder: Start();
    case Tool::PlayRecording: PlayRecording();
    case Tool::PlayRecordingRoot: PlayRecordingRoot();
    case Tool::None: break;
  }
  if (currentEngine) currentEngine->Aux[0] = time;
}

// The makers differ only in the tool they fix at construction, which RunTool, Render and
// HeadsetPlacement then choose by.
Part* MakeKinectRecorder() { return new Part_KinectRecorder(Part_KinectRecorder::Tool::Recorder); }
Part* MakeKinectRecordingPlayer() { return new Part_KinectRecorder(Part_KinectRecorder::Tool::PlayRecording); }
Part* MakeKinectRecordingRootPlayer() { return new Part_KinectRecorder(Part_KinectRecorder::Tool::PlayRecordingRoot); }
