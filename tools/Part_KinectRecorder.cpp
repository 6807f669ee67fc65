#include "tools/Part_KinectRecorder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include "assets/DepthRecording.h"
#include "engine/Data_Interface.h"
#include "tools/CaptureTool.h"
#include "platform/ImageWindows.h"
#include "platform/Paths.h"
#include "platform/Process.h"

int recordingDirectory = 0;

namespace {

constexpr const char* kRecordingRoot = "c://kinect_recordings//";

std::uint16_t PackedDepth(const cv::Vec3b& p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The folder of a depth path format: everything before its last "D_".
std::string FolderOf(const std::string& depthPathFormat) {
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

cv::Mat StillVelocityFrame(cv::Size size) { return cv::Mat(size, CV_8UC3, cv::Scalar(128, 128, 0)); }

}  // namespace

void FilterBlobs(cv::Mat& mask, int minArea) {
  for (int y = 0; y < mask.rows; ++y) {
    for (int x = 0; x < mask.cols; ++x) {
      if (mask.at<std::uint8_t>(y, x) != 1) continue;
      const int area = cv::floodFill(mask, cv::Point(x, y), cv::Scalar(254), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
      if (minArea > area) cv::floodFill(mask, cv::Point(x, y), cv::Scalar(0), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    }
  }
}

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
    if (e + f >= d && d >= m - e) packed[i][0] = packed[i][1] = 0;
    out[i] = (packed[i][0] | packed[i][1]) ? 1 : 0;
  }
  return mask;
}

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

void LearnBackgroundBand(const cv::Mat& raw, cv::Mat& bandFar, cv::Mat& bandNear) {
  const std::size_t pixels = raw.total();
  const cv::Vec3b* r = raw.ptr<cv::Vec3b>();
  cv::Vec3b* far = bandFar.ptr<cv::Vec3b>();
  cv::Vec3b* near = bandNear.ptr<cv::Vec3b>();
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint16_t d = PackedDepth(r[i]);
    if (d > PackedDepth(far[i])) far[i][0] = r[i][0], far[i][1] = r[i][1];
    if (d > 1 && PackedDepth(near[i]) > d) near[i][0] = r[i][0], near[i][1] = r[i][1];
  }
}

void Part_KinectRecorder::Start() {
  MinimiseEngineWindow(ToolEngine());
  recordingDirectory = PromptInteger("Give me directory position (1-16) : ", kDefaultDirectory);
  Record();
}

void Part_KinectRecorder::Record() {
  oxu::ImageWindows& windows = oxu::ProgramImageWindows();
  MinimiseEngineWindow(ToolEngine());
  const std::string folder = std::string(kRecordingRoot) + std::to_string(recordingDirectory) + "//";
  const std::string depthPathFormat = folder + "D_%05d.tiff";

  int nearCm = 0, farCm = 70, errorMm = 10, blobSize = 5;
  windows.NamedWindow("Depth", oxu::kWindowResizable);
  windows.CreateTrackbar("Near", "Depth", &nearCm, 400);
  windows.CreateTrackbar("Far", "Depth", &farCm, 400);
  windows.CreateTrackbar("Error", "Depth", &errorMm, 100);
  windows.CreateTrackbar("iBlobSize", "Depth", &blobSize, 1300);

  // Old frames go only from a folder that is there; a missing one is made so the frames land.
  std::error_code error;
  const std::filesystem::path resolved = oxu::ResolvePath(folder);
  if (std::filesystem::is_directory(resolved, error)) {
    DeleteFrameRun(folder, false);
  } else if (!std::filesystem::create_directories(resolved, error)) {
    std::cerr << "Recorder: " << folder << ": the folder cannot be made (" << error.message() << ")\n";
  }

  capture = new KinectCapture();
  capture->Init();
  if (capture->depthWidth > 0) frameWidth = saveWidth = capture->depthWidth;
  if (capture->depthHeight > 0) frameHeight = saveHeight = capture->depthHeight;
  const cv::Size size(frameWidth, frameHeight);
  cv::Mat rawDepthCopy;
  cv::Mat bandFar(size, CV_8UC3, cv::Scalar(0, 0, 0));
  cv::Mat bandNear(size, CV_8UC3, cv::Scalar(255, 255, 0));
  cv::Mat saveImage(cv::Size(saveWidth, saveHeight), CV_8UC3);
  cv::Mat view;
  const std::size_t pixels = size.area();
  bool recording = false;
  int s = -1, c = 0;

  for (;;) {
    capture->WaitForDepthFrame(TrackbarMillimetres(nearCm), TrackbarMillimetres(farCm), "Recorder");
    capture->UpdateInfrared();
    windows.ShowImage("IR", capture->infrared8);
    // The infrared byte of pixel i, 0 when the infrared stream is not the depth stream's size.
    const bool infraredFits = capture->infrared8.size() == size;
    const std::uint8_t* infrared = infraredFits ? capture->infrared8.ptr<std::uint8_t>() : nullptr;

    cv::Mat& packed = capture->depthPacked;
    packed.copyTo(rawDepthCopy);
    cv::Mat blobMask = CutBackgroundBand(packed, bandFar, bandNear, errorMm);
    FilterBlobs(blobMask, blobSize);

    cv::Vec3b* p = packed.ptr<cv::Vec3b>();
    const std::uint8_t* mask = blobMask.ptr<std::uint8_t>();
    for (std::size_t i = 0; i < pixels; ++i) {
      const int index = static_cast<int>(i);
      const std::uint8_t ir = infrared ? infrared[i] : 0;
      p[i] = mask[i] ? oxu::PackDepthPixel(PackedDepth(p[i]), ir, index) : oxu::PackDepthPixel(0, 0, index);
    }
    cv::resize(packed, saveImage, saveImage.size(), 0, 0, cv::INTER_NEAREST);

    packed.copyTo(view);
    cv::Vec3b* v = view.ptr<cv::Vec3b>();
    for (std::size_t i = 0; i < pixels; ++i) {
      const std::uint16_t d = PackedDepth(v[i]);
      v[i][2] = d >= 1 && infrared ? infrared[i] : 0;
      v[i][0] = static_cast<std::uint8_t>(v[i][0] * 2);
      v[i][1] = static_cast<std::uint8_t>(v[i][1] * 2);
    }
    windows.ShowImage("Depth", view);
    windows.ShowImage("ForErode", blobMask);

    const int key = windows.WaitKey(1);
    if (key == '1') LearnBackgroundBand(rawDepthCopy, bandFar, bandNear);
    if (key != -1) std::printf("key: %d\n", key);
    if (key == 'a') recording = true;
    if (key == 's') recording = false;
    c += 1;
    if (key == oxu::kKeyEscape) {
      ComputeVelocity(depthPathFormat);
      oxu::ExitProcess(0);
    }
    if (recording) {
      s += 1;
      const std::string path = oxu::DepthFramePath(folder, s);
      std::printf("RECORDING @ [%d] => %s\n", s, path.c_str());
      oxu::WriteRecordingFrame(path, saveImage);
    } else {
      std::printf("Not recording @ [%d] => %d\n", s, c);
    }
  }
}

void Part_KinectRecorder::ComputeVelocity(std::string depthPathFormat) {
  const std::string folder = FolderOf(depthPathFormat);
  const int n = oxu::CountRecordingFrames(folder);
  if (n == 0) oxu::ExitProcess(0);
  const cv::Mat first = oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, 0));
  if (first.empty()) oxu::ExitProcess(0);
  const cv::Size size = first.size();
  cv::Mat infraredView(size, CV_8UC3), velocity;
  cv::Mat previous(size, CV_8UC1), next(size, CV_8UC1);
  flow.create(size, CV_32FC2);
  DeleteFrameRun(folder, true);
  oxu::ImageWindows& windows = oxu::ProgramImageWindows();

  for (int k = 0; k < n; ++k) {
    const cv::Mat a = oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, k % n), size);
    const cv::Mat b = oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, (k + 1) % n), size);
    if (a.empty() || b.empty()) {
      std::printf("Recorder: velocity frame %d is still: its depth frames cannot be read at %dx%d\n", k, size.width,
                  size.height);
      velocity = StillVelocityFrame(size);
    } else {
      velocity = VelocityFrameBetween(a, b, flow, &previous, &next);
      cv::cvtColor(previous, infraredView, cv::COLOR_GRAY2BGR);
      float minX = 1000000.0f, maxX = -100000.0f;
      for (auto it = flow.begin<cv::Vec2f>(); it != flow.end<cv::Vec2f>(); ++it) {
        minX = std::min(minX, (*it)[0]);
        maxX = std::max(maxX, (*it)[0]);
      }
      std::printf("Min/Max: %g, %g\n", minX, maxX);
    }
    oxu::WriteRecordingFrame(oxu::VelocityFramePath(folder, k), velocity);
    windows.ShowImage("A", infraredView);
    windows.ShowImage("Vel", velocity);
    windows.WaitKey(1);
  }
}

void Part_KinectRecorder::Play(bool collectPaths) {
  oxu::ImageWindows& windows = oxu::ProgramImageWindows();
  MinimiseEngineWindow(ToolEngine());
  const int n = oxu::CountRecordingFrames(kRecordingRoot);
  std::vector<std::string> depthPaths, velocityPaths;
  if (collectPaths) {
    for (int k = 0; k < n; ++k) {
      depthPaths.push_back(oxu::DepthFramePath(kRecordingRoot, k));
      velocityPaths.push_back(oxu::VelocityFramePath(kRecordingRoot, k));
    }
  }
  windows.NamedWindow("Depth", oxu::kWindowAutosize);
  if (n == 0) {
    std::printf("NO FILES!\n");
    oxu::ExitProcess(0);
  }
  for (int c = 0;; c = (c + 1) % n) {
    std::printf("CurrentFrame: %d\n", c);
    const cv::Mat depthFrame =
        oxu::LoadRecordingFrame(collectPaths ? depthPaths[c] : oxu::DepthFramePath(kRecordingRoot, c));
    const cv::Mat velocityFrame =
        oxu::LoadRecordingFrame(collectPaths ? velocityPaths[c] : oxu::VelocityFramePath(kRecordingRoot, c));
    if (!depthFrame.empty()) windows.ShowImage("Depth", depthFrame);
    if (!velocityFrame.empty()) windows.ShowImage("Vel", velocityFrame);
    if (windows.WaitKey(1) == oxu::kKeyEscape) oxu::ExitProcess(0);
  }
}

void Part_KinectRecorder::PlayRecording() { Play(true); }
void Part_KinectRecorder::PlayRecordingRoot() { Play(false); }

void Part_KinectRecorder::RunTool() {
  switch (tool_) {
    case Tool::Recorder: Start();
    case Tool::PlayRecording: PlayRecording();
    case Tool::PlayRecordingRoot: PlayRecordingRoot();
    case Tool::None: break;
  }
  if (currentEngine) currentEngine->Aux[0] = time;
}

Part* MakeKinectRecorder() { return new Part_KinectRecorder(Part_KinectRecorder::Tool::Recorder); }
Part* MakeKinectRecordingPlayer() { return new Part_KinectRecorder(Part_KinectRecorder::Tool::PlayRecording); }
Part* MakeKinectRecordingRootPlayer() { return new Part_KinectRecorder(Part_KinectRecorder::Tool::PlayRecordingRoot); }
