/*
 * Plays a folder of numbered depth frames as a stepped sensor device, and picks the process's
 * sensor backend from the environment. Open counts the frames and decodes frame 0 to fix the frame
 * size; AcquireFrame then steps a separate position for each stream and turns the decoded frame
 * into 16-bit samples. The streams share one decoded frame through Load, so reading depth and
 * infrared in step decodes a file once.
 */
#include "assets/RecordingSensor.h"

#include <array>
#include <vector>

#include "assets/DepthRecording.h"
#include "platform/Console.h"

namespace oxu {

namespace {

constexpr int kInfraredScale = 100;

class RecordingSensor final : public SteppedSensorDevice {
 public:
  explicit RecordingSensor(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/' && folder_.back() != '\\') folder_ += '/';
  }

  SensorResult Open() override {
    frameCount_ = CountRecordingFrames(folder_);
    // Fresh per-frame records drop whatever an earlier Open remembered about bad files, and
    // loaded_ = -1 makes Load(0) decode again.
    files_.assign(static_cast<std::size_t>(frameCount_), RecordingFrameFile());
    loaded_ = -1;
    if (frameCount_ == 0) {
      ConsoleLine(stderr) << "Sensor: " << folder_ << ": no recording (" << DepthFramePath(folder_, 0) << " is missing)";
      return SensorResult::Failed;
    }
    // AcquireFrame takes a remainder by frameCount_, so both exits with a zero count return before
    // MarkOpened.
    if (!Load(0)) {
      frameCount_ = 0;
      return SensorResult::Failed;
    }
    size_ = frame_.size();
    MarkOpened(size_.width, size_.height);
    return SensorResult::Ok;
  }

  SensorResult AcquireFrame(SensorStream stream, std::unique_ptr<SensorFrame>& out) override {
    out.reset();
    if (stream == SensorStream::Body || !ReaderOpen(stream)) return SensorResult::Failed;
    int& next = next_[static_cast<std::size_t>(stream)];
    const int k = next;
    // The position moves on before the load, so an undecodable frame costs one acquisition and
    // playback continues past it. With 3 frames the positions run 0, 1, 2, 0.
    next = (k + 1) % frameCount_;
    if (!Load(k)) return SensorResult::NoFrame;
    std::vector<std::uint16_t> samples(frame_.total());
    for (int i = 0; i < static_cast<int>(samples.size()); ++i) {
      // The largest infrared byte, 255, becomes 25500 and still fits 16 bits.
      samples[static_cast<std::size_t>(i)] = stream == SensorStream::Depth
                                                 ? FrameDepth(frame_, i)
                                                 : static_cast<std::uint16_t>(FrameInfrared(frame_, i) * kInfraredScale);
    }
    out = std::make_unique<OwnedSensorFrame>(std::move(samples));
    return SensorResult::Ok;
  }

  SensorResult AcquireBodies(std::array<SensorBody, kSensorBodySlots>& bodies) override {
    if (!ReaderOpen(SensorStream::Body)) return SensorResult::Failed;
    bodies = {};
    return SensorResult::Ok;
  }
  // SetFaceTrackingId and AcquireFace use this as their own check of the open state and the slot
  // range.
  SensorResult OpenFaceTracker(int slot) override {
    return Opened() && slot >= 0 && slot < kSensorBodySlots ? SensorResult::Ok : SensorResult::Failed;
  }
  SensorResult FaceVertexCount(std::uint32_t& count) override {
    if (!Opened()) return SensorResult::Failed;
    count = 0;
    return SensorResult::Ok;
  }
  SensorResult SetFaceTrackingId(int slot, std::uint64_t) override { return OpenFaceTracker(slot); }
  SensorResult AcquireFace(int slot, SensorFace& face) override {
    face = SensorFace();
    return OpenFaceTracker(slot) == SensorResult::Ok ? SensorResult::NoFrame : SensorResult::Failed;
  }
  SensorResult MapCameraToDepth(const SensorPoint3& point, float& x, float& y) override {
    return Opened() ? PinholeCameraToDepth(point, x, y) : SensorResult::Failed;
  }
  std::string PlaybackFolder() const override { return folder_; }

 private:
  // Frame k into frame_, decoded once for both streams; a bad frame is named once and read again only
  // once its file has changed.
  bool Load(int k) {
    if (k == loaded_) return true;
    // Decoding overwrites frame_ even when it fails, so the old number must be forgotten first;
    // otherwise the next request for that frame would be served the empty image.
    loaded_ = -1;
    if (k < 0 || k >= static_cast<int>(files_.size())) return false;
    frame_ = files_[static_cast<std::size_t>(k)].Load(DepthFramePath(folder_, k), size_);
    if (frame_.empty()) return false;
    loaded_ = k;
    return true;
  }

  std::string folder_;
  int frameCount_ = 0;
  cv::Size size_;
  cv::Mat frame_;
  int loaded_ = -1;
  std::vector<RecordingFrameFile> files_;
  // Next frame per stream, indexed by the SensorStream value.
  std::array<int, 3> next_{};
};

}  // namespace

std::unique_ptr<SensorDevice> MakeRecordingSensor(std::string folder) {
  return std::make_unique<RecordingSensor>(std::move(folder));
}

std::unique_ptr<SensorDevice> OpenDefaultSensor() {
  const SensorChoice choice = SensorChoiceFromEnvironment();
  // None and any kind not listed here end at MakeNoSensor.
  switch (choice.kind) {
    case SensorChoice::Kind::Simulated:
      return MakeSimulatedSensor();
    case SensorChoice::Kind::Recording:
      return MakeRecordingSensor(choice.folder);
    case SensorChoice::Kind::None:
      break;
  }
  return MakeNoSensor();
}

}  // namespace oxu
