/*
 * Provides a sensor that delivers nothing and a simulated one that computes a walking figure,
 * along with the open-state bookkeeping, the projection and the reading of OXU_SENSOR. A stepped
 * device has to be opened first, then a stream's source, then its reader; an acquire before that
 * fails. Simulated pixels depend on nothing but the frame number and position, so runs repeat
 * exactly. Time moves by successful reads, not by a clock, and each stream counts its own. Faces
 * follow the pose of the latest body read.
 */
#include "platform/Sensor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/Console.h"

namespace oxu {

namespace {

// ---- the backend without a sensor ----

class NoSensor final : public SensorDevice {
 public:
  SensorResult Open() override { return SensorResult::Failed; }
  SensorResult OpenSource(SensorStream) override { return SensorResult::Failed; }
  SensorResult OpenReader(SensorStream) override { return SensorResult::Failed; }
  SensorResult FrameSize(SensorStream, int&, int&) override { return SensorResult::Failed; }
  SensorResult OpenCoordinateMapper() override { return SensorResult::Failed; }
  // Reads answer NoFrame where the opening calls answer Failed. The reset drops whatever frame the
  // caller still held, so an old picture cannot pass for a new one.
  SensorResult AcquireFrame(SensorStream, std::unique_ptr<SensorFrame>& frame) override {
    frame.reset();
    return SensorResult::NoFrame;
  }
  SensorResult AcquireBodies(std::array<SensorBody, kSensorBodySlots>&) override { return SensorResult::NoFrame; }
  SensorResult OpenFaceTracker(int) override { return SensorResult::Failed; }
  SensorResult FaceVertexCount(std::uint32_t&) override { return SensorResult::Failed; }
  SensorResult SetFaceTrackingId(int, std::uint64_t) override { return SensorResult::Failed; }
  SensorResult AcquireFace(int, SensorFace&) override { return SensorResult::NoFrame; }
  SensorResult MapCameraToDepth(const SensorPoint3&, float&, float&) override { return SensorResult::Failed; }
};

// ---- the simulated scene ----
//
// A wall 2.4 m away with a floor rising towards the sensor in the lowest rows, and a figure (head,
// body, two swinging legs) walking to and fro 1.3 to 1.7 m away, one walk in 120 frames. The
// infrared image is a checkered wall and a brighter figure with a saturated spot on its chest. The
// first eight columns have no depth reading (the sensor's shadow band).

constexpr double kPi = 3.14159265358979323846;
constexpr int kWalkFrames = 120;
constexpr float kFocal = 365.0f;
constexpr float kCentreX = 256.0f;
constexpr float kCentreY = 212.0f;
constexpr int kHeadY = 110;
constexpr int kHeadRadius = 22;
constexpr int kFaceGrid = 11;
constexpr std::uint64_t kBodyId = 0x00A5E75E000B0D1Eull;

struct Figure {
  int x;      // image column of its middle
  int depth;  // millimetres
  int stride; // leg swing, pixels
};

// Frame 0 stands at column 256, 1700 mm away; frame 30 at column 406, 1500 mm; frame 60 is back at
// 256 but at 1300 mm, so the walk is an ellipse. The legs swing four times per walk. Frame 120
// equals frame 0.
Figure FigureAt(int frame) {
  const double phase = 2.0 * kPi * static_cast<double>(frame % kWalkFrames) / kWalkFrames;
  Figure f;
  f.x = 256 + static_cast<int>(std::lround(150.0 * std::sin(phase)));
  f.depth = 1500 + static_cast<int>(std::lround(200.0 * std::cos(phase)));
  f.stride = static_cast<int>(std::lround(14.0 * std::sin(4.0 * phase)));
  return f;
}

enum class Region { Wall, Floor, Head, Body, Leg, Shadow };

// The order of the tests settles overlaps: the shadow band hides even the figure, and legs come
// before the floor, which they cover in rows 340 to 379. dx is set in all cases, as the callers
// shade by it.
Region RegionAt(const Figure& f, int x, int y, int& dx) {
  dx = x - f.x;
  if (x < 8) return Region::Shadow;
  const int hy = y - kHeadY;
  if (dx * dx + hy * hy <= kHeadRadius * kHeadRadius) return Region::Head;
  if (y >= 135 && y < 260 && std::abs(dx) <= 45) return Region::Body;
  if (y >= 260 && y < 380) {
    // The legs are centred at dx = -20 - stride and 20 + stride, so they open and close in mirror
    // image. With stride between -14 and 14 their centres stay 6 to 34 pixels from the middle.
    const int left = dx + 20 + f.stride, right = dx - 20 - f.stride;
    if (std::abs(left) <= 11 || std::abs(right) <= 11) return Region::Leg;
  }
  return y >= 340 ? Region::Floor : Region::Wall;
}

std::uint16_t DepthAt(const Figure& f, int x, int y) {
  int dx = 0;
  switch (RegionAt(f, x, y, dx)) {
    case Region::Shadow:
      return 0;
    case Region::Head:
    case Region::Body:
    case Region::Leg:
      // Rounds the figure off: the depth grows from its middle outwards, and at dx = 45 the
      // integer division adds 2025 / 60 = 33 mm.
      return static_cast<std::uint16_t>(f.depth + dx * dx / 60);
    case Region::Floor:
      // Starts at the wall's 2400 mm in row 340, so there is no step where they meet, and comes 12
      // mm nearer per row: row 400 reads 1680.
      return static_cast<std::uint16_t>(2400 - (y - 340) * 12);
    case Region::Wall:
      break;
  }
  return 2400;
}

std::uint16_t InfraredAt(const Figure& f, int x, int y) {
  int dx = 0;
  switch (RegionAt(f, x, y, dx)) {
    case Region::Shadow:
      return 40;
    case Region::Head:
    case Region::Body:
    case Region::Leg: {
      const int chestY = y - 170;
      // A disc of radius 6 pixels around row 170. The shading below reaches at most 16000 + 2700 +
      // 980 = 19680, so the spot stays the brightest thing in the image.
      if (dx * dx + chestY * chestY <= 36) return 30000;
      return static_cast<std::uint16_t>(16000 + 60 * std::abs(dx) + 20 * (y % 50));
    }
    case Region::Floor:
    case Region::Wall:
      break;
  }
  return static_cast<std::uint16_t>(((x / 32 + y / 32) % 2 == 0) ? 5200 : 7800);
}

class SimulatedSensor final : public SteppedSensorDevice {
 public:
  SensorResult Open() override {
    MarkOpened(kSimulatedSensorWidth, kSimulatedSensorHeight);
    return SensorResult::Ok;
  }

  SensorResult AcquireFrame(SensorStream stream, std::unique_ptr<SensorFrame>& frame) override {
    frame.reset();
    // Bodies have their own call. A refused read returns before the counter moves, so it costs no
    // frame.
    if (stream == SensorStream::Body || !ReaderOpen(stream)) return SensorResult::Failed;
    // The figure is worked out once a frame; the loop only tests each pixel against it.
    const Figure figure = FigureAt(next_[static_cast<std::size_t>(stream)]++);
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(kSimulatedSensorWidth) * kSimulatedSensorHeight);
    for (int y = 0; y < kSimulatedSensorHeight; ++y) {
      for (int x = 0; x < kSimulatedSensorWidth; ++x) {
        samples[static_cast<std::size_t>(y) * kSimulatedSensorWidth + x] =
            stream == SensorStream::Depth ? DepthAt(figure, x, y) : InfraredAt(figure, x, y);
      }
    }
    frame = std::make_unique<OwnedSensorFrame>(std::move(samples));
    return SensorResult::Ok;
  }

  SensorResult AcquireBodies(std::array<SensorBody, kSensorBodySlots>& bodies) override {
    if (!ReaderOpen(SensorStream::Body)) return SensorResult::Failed;
    // Kept for AcquireFace, so that a face matches the body just reported and does not advance
    // time itself.
    bodyFrame_ = next_[static_cast<std::size_t>(SensorStream::Body)]++;
    bodies = {};
    bodies[0].tracked = true;
    bodies[0].trackingId = kBodyId;
    return SensorResult::Ok;
  }

  SensorResult OpenFaceTracker(int slot) override {
    if (!Opened() || slot < 0 || slot >= kSensorBodySlots) return SensorResult::Failed;
    faces_[static_cast<std::size_t>(slot)].open = true;
    return SensorResult::Ok;
  }
  SensorResult FaceVertexCount(std::uint32_t& count) override {
    if (!Opened()) return SensorResult::Failed;
    count = kFaceGrid * kFaceGrid;
    return SensorResult::Ok;
  }
  SensorResult SetFaceTrackingId(int slot, std::uint64_t trackingId) override {
    if (slot < 0 || slot >= kSensorBodySlots || !faces_[static_cast<std::size_t>(slot)].open) return SensorResult::Failed;
    faces_[static_cast<std::size_t>(slot)].trackingId = trackingId;
    return SensorResult::Ok;
  }
  SensorResult AcquireFace(int slot, SensorFace& face) override {
    if (slot < 0 || slot >= kSensorBodySlots || !faces_[static_cast<std::size_t>(slot)].open) return SensorResult::Failed;
    face = SensorFace();
    // A face needs both the simulated body's id set on this slot and at least one body read;
    // bodyFrame_ is -1 until then. The caller's face has already been cleared.
    if (faces_[static_cast<std::size_t>(slot)].trackingId != kBodyId || bodyFrame_ < 0) return SensorResult::NoFrame;
    const Figure f = FigureAt(bodyFrame_);
    face.tracked = true;
    face.box = {f.x - kHeadRadius, kHeadY - kHeadRadius, f.x + kHeadRadius, kHeadY + kHeadRadius};
    const float z = static_cast<float>(f.depth) * 0.001f;
    // Inverts PinholeCameraToDepth at the head's centre, in metres. In frame 30, column 406 at 1.5
    // m gives 150 * 1.5 / 365 = 0.616.
    const float cx = (static_cast<float>(f.x) - kCentreX) * z / kFocal;
    const float cy = (kCentreY - static_cast<float>(kHeadY)) * z / kFocal;
    for (int j = 0; j < kFaceGrid; ++j) {
      for (int i = 0; i < kFaceGrid; ++i) {
        // Maps 0..10 to -1..1 in steps of 0.2. The grid size is odd, so index 5 falls exactly on
        // the centre.
        const float u = static_cast<float>(i - kFaceGrid / 2) / (kFaceGrid / 2);
        const float v = static_cast<float>(j - kFaceGrid / 2) / (kFaceGrid / 2);
        // Vertices run row by row from the top, 121 in all, matching FaceVertexCount. The middle
        // one lies 0.05 m nearer than the head's depth and the corners, where u * u + v * v is 2,
        // lie exactly at it.
        face.vertices.push_back({cx + 0.075f * u, cy - 0.075f * v, z - 0.05f * (1.0f - 0.5f * (u * u + v * v))});
      }
    }
    return SensorResult::Ok;
  }

  SensorResult MapCameraToDepth(const SensorPoint3& p, float& x, float& y) override {
    return Opened() ? PinholeCameraToDepth(p, x, y) : SensorResult::Failed;
  }

 private:
  struct FaceTracker {
    bool open = false;
    std::uint64_t trackingId = 0;
  };

  std::array<int, 3> next_{};
  int bodyFrame_ = -1;
  std::array<FaceTracker, kSensorBodySlots> faces_{};
};

}  // namespace

// Uses the same functions as AcquireFrame, so it gives the pixel a device delivers on read number
// `frame`, counted from 0, without opening one.
std::uint16_t SimulatedDepth(int frame, int x, int y) { return DepthAt(FigureAt(frame), x, y); }

std::uint16_t SimulatedInfrared(int frame, int x, int y) { return InfraredAt(FigureAt(frame), x, y); }

// The pointer leads into this frame's own storage and dies with the frame; count is in samples,
// not bytes.
SensorResult OwnedSensorFrame::AccessBuffer(std::uint32_t& count, const std::uint16_t*& samples) const {
  count = static_cast<std::uint32_t>(samples_.size());
  samples = samples_.data();
  return SensorResult::Ok;
}

void SteppedSensorDevice::MarkOpened(int width, int height) {
  opened_ = true;
  width_ = width;
  height_ = height;
}

SensorResult SteppedSensorDevice::OpenSource(SensorStream stream) {
  if (!opened_) return SensorResult::Failed;
  sources_[static_cast<std::size_t>(stream)] = true;
  return SensorResult::Ok;
}

SensorResult SteppedSensorDevice::OpenReader(SensorStream stream) {
  // A source can only be open on an opened device, so this one test covers both earlier steps.
  if (!sources_[static_cast<std::size_t>(stream)]) return SensorResult::Failed;
  readers_[static_cast<std::size_t>(stream)] = true;
  return SensorResult::Ok;
}

SensorResult SteppedSensorDevice::FrameSize(SensorStream stream, int& width, int& height) {
  if (stream == SensorStream::Body || !sources_[static_cast<std::size_t>(stream)]) return SensorResult::Failed;
  width = width_;
  height = height_;
  return SensorResult::Ok;
}

SensorResult SteppedSensorDevice::OpenCoordinateMapper() { return opened_ ? SensorResult::Ok : SensorResult::Failed; }

SensorResult PinholeCameraToDepth(const SensorPoint3& p, float& x, float& y) {
  // Written as a negation so that a NaN depth fails too. On failure x and y keep their old values.
  if (!(p.z > 0.0f)) return SensorResult::Failed;
  x = kCentreX + kFocal * p.x / p.z;
  // Camera y points up while image rows count downwards, hence the minus sign.
  y = kCentreY - kFocal * p.y / p.z;
  return SensorResult::Ok;
}

std::unique_ptr<SensorDevice> MakeNoSensor() { return std::make_unique<NoSensor>(); }
std::unique_ptr<SensorDevice> MakeSimulatedSensor() { return std::make_unique<SimulatedSensor>(); }

SensorChoice ParseSensorChoice(const char* value, std::string* error) {
  SensorChoice choice;
  // Unset, empty and "none" all give the default choice, and so does a faulty value further down,
  // since the faults leave choice untouched.
  if (!value || std::strcmp(value, "") == 0 || std::strcmp(value, "none") == 0) return choice;
  std::string fault;
  if (std::strcmp(value, "sim") == 0) {
    choice.kind = SensorChoice::Kind::Simulated;
  } else if (std::strncmp(value, "file:", 5) != 0) {
    fault = std::string("OXU_SENSOR: \"") + value + "\" is not none, sim or file:DIR";
  } else if (value[5] == '\0') {
    fault = std::string("OXU_SENSOR: \"") + value + "\" names no folder after \"file:\"";
  } else {
    choice.kind = SensorChoice::Kind::Recording;
    choice.folder = value + 5;
  }
  if (!fault.empty()) {
    // A caller that passes error gets the text and nothing is printed. The string is not cleared
    // on success, so it should go in empty.
    if (error) {
      *error = fault;
    } else {
      ConsoleLine(stderr) << fault << "; no sensor";
    }
  }
  return choice;
}

SensorChoice SensorChoiceFromEnvironment() { return ParseSensorChoice(std::getenv("OXU_SENSOR")); }

}  // namespace oxu
