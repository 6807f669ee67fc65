// The depth recorder's frame steps on the simulated sensor (capture, background cut and blob filter,
// one velocity flow, one frame written), the recorder's whole pass as it runs each frame (recording,
// headless windows), its velocity pass per frame, and a player's frame (a depth and a velocity frame
// read).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include <opencv2/video/tracking.hpp>

#include "assets/DepthRecording.h"
#include "platform/ImageWindows.h"
#include "platform/Sensor.h"
#include "tools/KinectCapture.h"
#include "tools/Part_KinectRecorder.h"

namespace {

std::unique_ptr<KinectCapture> SimulatedCapture() {
  auto capture = std::make_unique<KinectCapture>();
  capture->Init(oxu::MakeSimulatedSensor());
  return capture;
}

void BM_RecorderCapture(benchmark::State& state) {
  auto capture = SimulatedCapture();
  for (auto _ : state) {
    capture->UpdateDepth(0, 4000);
    capture->UpdateInfrared();
    benchmark::DoNotOptimize(capture->depthPacked.data);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecorderCapture)->Unit(benchmark::kMillisecond);

void BM_RecorderCutAndBlobs(benchmark::State& state) {
  auto capture = SimulatedCapture();
  capture->UpdateDepth(0, 4000);
  const cv::Size size(capture->depthWidth, capture->depthHeight);
  const cv::Mat bandFar(size, CV_8UC3, cv::Scalar(0, 0, 0)), bandNear(size, CV_8UC3, cv::Scalar(255, 255, 0));
  for (auto _ : state) {
    cv::Mat packed = capture->depthPacked.clone();
    cv::Mat mask = CutBackgroundBand(packed, bandFar, bandNear, 10);
    FilterBlobs(mask, 5);
    benchmark::DoNotOptimize(mask.data);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecorderCutAndBlobs)->Unit(benchmark::kMillisecond);

void BM_RecorderFlow(benchmark::State& state) {
  auto capture = SimulatedCapture();
  capture->UpdateInfrared();
  const cv::Mat previous = capture->infrared8.clone();
  for (int k = 0; k < 5; ++k) capture->UpdateInfrared();
  const cv::Mat next = capture->infrared8.clone();
  cv::Mat flow;
  for (auto _ : state) {
    cv::calcOpticalFlowFarneback(previous, next, flow, 0.5, 2, 2, 1, 3, 1.2, 0);
    benchmark::DoNotOptimize(oxu::PackVelocityFrame(flow).data);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecorderFlow)->Unit(benchmark::kMillisecond);

const std::filesystem::path kFolder = std::filesystem::temp_directory_path() / "oxu_kinect_bench";

void BM_RecorderWriteFrame(benchmark::State& state) {
  std::filesystem::create_directories(kFolder);
  auto capture = SimulatedCapture();
  capture->UpdateDepth(0, 4000);
  const std::string path = (kFolder / "D_00000.tiff").string();
  for (auto _ : state) benchmark::DoNotOptimize(oxu::WriteRecordingFrame(path, capture->depthPacked));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RecorderWriteFrame)->Unit(benchmark::kMillisecond);

void BM_PlayerFrame(benchmark::State& state) {
  std::filesystem::create_directories(kFolder);
  auto capture = SimulatedCapture();
  capture->UpdateDepth(0, 4000);
  const std::string folder = kFolder.string() + "/";
  oxu::WriteRecordingFrame(oxu::DepthFramePath(folder, 0), capture->depthPacked);
  oxu::WriteRecordingFrame(oxu::VelocityFramePath(folder, 0), cv::Mat(capture->depthPacked.size(), CV_8UC3, cv::Scalar(128, 128, 0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(oxu::LoadRecordingFrame(oxu::DepthFramePath(folder, 0)).data);
    benchmark::DoNotOptimize(oxu::LoadRecordingFrame(oxu::VelocityFramePath(folder, 0)).data);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlayerFrame)->Unit(benchmark::kMillisecond);

// A runtime tree for the recorder's own paths: the working directory its bin/, drive C its c/.
const std::filesystem::path kTree = std::filesystem::temp_directory_path() / "oxu_kinect_bench_tree";

// Headless windows whose every key is 'a': the recorder records on every pass.
class RecordingKeys : public oxu::HeadlessImageWindows {
 public:
  RecordingKeys() : HeadlessImageWindows({}, "") {}
  int WaitKey(int) override { return 'a'; }
};

// Standard output goes nowhere while it lives (the recorder's line a pass).
class QuietOutput {
 public:
  QuietOutput() {
    std::fflush(stdout);
    saved_ = dup(1);
    const int none = open("/dev/null", O_WRONLY);
    dup2(none, 1);
    close(none);
  }
  ~QuietOutput() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
  }

 private:
  int saved_ = -1;
};

constexpr int kPasses = 100;

// The recorder recording the simulated figure (a band to 2 m) for kPasses passes into folder 1.
void RecordPasses(RecordingKeys& keys) {
  Part_KinectRecorder recorder;
  recorder.windows = &keys;
  recorder.sensor = oxu::MakeSimulatedSensor();
  recordingDirectory = 1;
  recorder.BeginRecording();
  keys.SetTrackbarPos("Far", "Depth", 200);
  for (int k = 0; k < kPasses; ++k) recorder.RecordFrame();
}

void EnterTree() {
  std::filesystem::create_directories(kTree / "bin");
  std::filesystem::current_path(kTree / "bin");
}

void BM_RecorderPass(benchmark::State& state) {
  EnterTree();
  RecordingKeys keys;
  const QuietOutput quiet;
  for (auto _ : state) RecordPasses(keys);
  state.SetItemsProcessed(state.iterations() * kPasses);
}
BENCHMARK(BM_RecorderPass)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VelocityPassFrame(benchmark::State& state) {
  EnterTree();
  RecordingKeys keys;
  const QuietOutput quiet;
  RecordPasses(keys);
  Part_KinectRecorder recorder;
  recorder.windows = &keys;
  for (auto _ : state) recorder.ComputeVelocity("c://kinect_recordings//1//D_%05d.tiff");
  state.SetItemsProcessed(state.iterations() * kPasses);
}
BENCHMARK(BM_VelocityPassFrame)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::error_code error;
  std::filesystem::remove_all(kFolder, error);
  std::filesystem::remove_all(kTree, error);
  return 0;
}
