// The depth-sensor layer: what the capture tools ask of a depth camera with body and face tracking,
// behind one interface with interchangeable backends.
//
// A sensor is opened step by step, each step with its own result, so a tool can name the step that
// failed: the device, then a source and a reader per stream (depth, infrared, bodies), the frame size
// of the depth and infrared streams, one face tracker per body slot, the face model's vertex count.
// Depth and infrared frames are width x height uint16 samples, row-major (depth in millimetres, 0 for
// no reading; infrared in raw brightness, up to 65535); a frame holds its samples until it is released
// (destroyed), and the pointer its buffer gives is valid only until then. Acquiring gives the latest
// frame not handed out yet, or NoFrame at once: nothing waits. Bodies come in six slots, each with a
// tracked flag and a 64-bit tracking id; a face tracker follows the body whose id it is given. The
// coordinate mapper maps camera-space points (metres, x right, y up, z away from the sensor) onto the
// depth image.
//
// Backends (chosen by OXU_SENSOR, see assets/RecordingSensor.h for the recording player and the
// choice):
//   none  every step fails, every acquisition comes back empty;
//   sim   a deterministic 512 x 424 scene: a figure walking to and fro before a wall, its body tracked
//         in slot 0 and its face in face slot 0; frame k of each stream depends on k alone.
// A real sensor would be one more backend of this interface.
//
// A sensor object is used from one thread at a time; frames may be released on that thread only.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace oxu {

enum class SensorResult { Ok, Failed, NoFrame };

enum class SensorStream { Depth, Infrared, Body };

constexpr int kSensorBodySlots = 6;

struct SensorPoint3 {
  float x = 0, y = 0, z = 0;
};

struct SensorBody {
  bool tracked = false;
  std::uint64_t trackingId = 0;
};

struct SensorFaceBox {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// One face-tracker result: when tracked, its box on the depth image and the face model's vertices
// (camera space) fitted to it.
struct SensorFace {
  bool tracked = false;
  SensorFaceBox box;
  std::vector<SensorPoint3> vertices;
};

// A depth or infrared frame, released when destroyed.
class SensorFrame {
 public:
  virtual ~SensorFrame() = default;
  // The sample count and the samples, owned by the frame.
  virtual SensorResult AccessBuffer(std::uint32_t& count, const std::uint16_t*& samples) const = 0;
};

class SensorDevice {
 public:
  virtual ~SensorDevice() = default;

  virtual SensorResult Open() = 0;
  virtual SensorResult OpenSource(SensorStream stream) = 0;
  virtual SensorResult OpenReader(SensorStream stream) = 0;
  // Depth and infrared streams only.
  virtual SensorResult FrameSize(SensorStream stream, int& width, int& height) = 0;
  virtual SensorResult OpenCoordinateMapper() = 0;

  // Depth and infrared streams: the latest frame, or NoFrame when no new one is there.
  virtual SensorResult AcquireFrame(SensorStream stream, std::unique_ptr<SensorFrame>& frame) = 0;
  // The latest body frame's six slots.
  virtual SensorResult AcquireBodies(std::array<SensorBody, kSensorBodySlots>& bodies) = 0;

  virtual SensorResult OpenFaceTracker(int slot) = 0;
  virtual SensorResult FaceVertexCount(std::uint32_t& count) = 0;
  virtual SensorResult SetFaceTrackingId(int slot, std::uint64_t trackingId) = 0;
  // The latest face result of the slot's tracker; NoFrame when none is there.
  virtual SensorResult AcquireFace(int slot, SensorFace& face) = 0;

  virtual SensorResult MapCameraToDepth(const SensorPoint3& point, float& x, float& y) = 0;

  // The folder whose recording the sensor plays (as it was given, a drive-C path unmapped); empty for
  // a sensor that plays no files. A recorder must not write into it.
  virtual std::string PlaybackFolder() const { return {}; }
};

// A frame that owns its samples (the simulated sensor's and the recording player's frames).
class OwnedSensorFrame final : public SensorFrame {
 public:
  explicit OwnedSensorFrame(std::vector<std::uint16_t> samples) : samples_(std::move(samples)) {}
  SensorResult AccessBuffer(std::uint32_t& count, const std::uint16_t*& samples) const override;

 private:
  std::vector<std::uint16_t> samples_;
};

// The opening steps a backend keeps: a stream's source needs the opened device, its reader the source,
// its frame size the source (depth and infrared only); the coordinate mapper needs the opened device.
// A backend marks itself opened with its frame size and asks ReaderOpen before handing out frames.
class SteppedSensorDevice : public SensorDevice {
 public:
  SensorResult OpenSource(SensorStream stream) override;
  SensorResult OpenReader(SensorStream stream) override;
  SensorResult FrameSize(SensorStream stream, int& width, int& height) override;
  SensorResult OpenCoordinateMapper() override;

 protected:
  void MarkOpened(int width, int height);
  bool Opened() const { return opened_; }
  bool ReaderOpen(SensorStream stream) const { return readers_[static_cast<std::size_t>(stream)]; }

 private:
  bool opened_ = false;
  int width_ = 0, height_ = 0;
  std::array<bool, 3> sources_{};
  std::array<bool, 3> readers_{};
};

// The backend that has no sensor.
std::unique_ptr<SensorDevice> MakeNoSensor();
// The simulated sensor.
std::unique_ptr<SensorDevice> MakeSimulatedSensor();

// What OXU_SENSOR asks for: "none" (also when unset or empty), "sim", or "file:DIR" (folder in
// `folder`, not empty). Any other value is taken as "none" with one line naming it: in *error when
// given, else on standard error. The program refuses such a value at start-up
// (engine/ProgramTables.h, ApplyProgramHooks).
struct SensorChoice {
  enum class Kind { None, Simulated, Recording } kind = Kind::None;
  std::string folder;
};
SensorChoice ParseSensorChoice(const char* value, std::string* error = nullptr);
SensorChoice SensorChoiceFromEnvironment();

// The camera-to-depth mapping of the simulated sensor and the recording player: a pinhole of focal
// length 365 pixels centred on (256, 212) of the 512 x 424 image. Failed for points not in front.
SensorResult PinholeCameraToDepth(const SensorPoint3& point, float& x, float& y);

// The simulated scene itself, for tests: depth (millimetres) and raw infrared of frame k at (x, y)
// of the 512 x 424 image.
constexpr int kSimulatedSensorWidth = 512;
constexpr int kSimulatedSensorHeight = 424;
std::uint16_t SimulatedDepth(int frame, int x, int y);
std::uint16_t SimulatedInfrared(int frame, int x, int y);

}  // namespace oxu
