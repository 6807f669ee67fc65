/*
 * Polls a depth sensor and turns its frames into buffers and images the tools read. Init notes in
 * flags which streams, face trackers and mapper opened, and each update tests those flags, so a
 * failed step disables only what depends on it. The depth and infrared updates share frameOk and
 * frameData, so frameOk has to be read before the other update runs. Both hand the raw samples to
 * the conversion functions, while the body and face update stores and draws vertices itself.
 */
#include "tools/KinectCapture.h"

#include <chrono>
#include <cstdio>
#include <thread>

#include <opencv2/imgproc.hpp>

#include "assets/RecordingSensor.h"
#include "platform/Console.h"
#include "platform/Process.h"
#include "tools/KinectConversion.h"

using oxu::SensorResult;
using oxu::SensorStream;

LabeledPoint FindLabeledPoint(const LabeledPointSet& set, std::string name) {
  const int index = FindLabeledPointIndex(set, std::move(name));
  // A miss looks the same as a stored entry at (0, 0) with an empty name; only the index tells
  // them apart.
  return index < 0 ? LabeledPoint() : set.list[static_cast<std::size_t>(index)];
}

int FindLabeledPointIndex(const LabeledPointSet& set, std::string name) {
  for (std::size_t i = 0; i < set.list.size(); ++i)
    if (set.list[i].name == name) return static_cast<int>(i);
  return -1;
}

int TrackbarMillimetres(int centimetres) {
  // Each product is rounded to single precision before the cast: for 5 the first falls just below
  // 0.05, the second is about 49.999996, and truncation gives 49. Multiplying by 10 instead would
  // give 50.
  return static_cast<int>(static_cast<float>(centimetres) * 0.01f * 1000.0f);
}

void KinectCapture::WaitForDepthFrame(int nearMm, int farMm, const char* tool) {
  // Init knows already when no frame can come: waiting out the time would only delay the line.
  if (!HasDepthStream()) {
    std::printf("%s: no depth sensor to read from\n", tool);
    oxu::ExitProcess(1);
  }
  // A steady clock keeps the wait unaffected by changes to the system time.
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    UpdateDepth(nearMm, farMm);
    // The frame is tested before the clock, so one that arrives on the last poll still counts.
    if (frameOk) return;
    if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > frameWaitSeconds) {
      std::printf("%s: no depth frame from the sensor for %g s\n", tool, frameWaitSeconds);
      oxu::ExitProcess(1);
    }
  }
}

// Turns a sensor result into the flag Init stores. A null line keeps the failure silent, as Init
// does for the infrared reader and frame size.
bool KinectCapture::Step(SensorResult result, const char* line) {
  if (result == SensorResult::Ok) return true;
  if (line) oxu::WriteConsoleLine(stderr, line);
  return false;
}

void KinectCapture::Init() { Init(oxu::OpenDefaultSensor()); }

void KinectCapture::Init(std::unique_ptr<oxu::SensorDevice> device) {
  bodyUpdateCount = 0;
  sensor_ = std::move(device);
  // A null device is reported like a failed one and ends Init here, since every later step calls
  // through sensor_.
  if (!Step(sensor_ ? SensorResult::Ok : SensorResult::Failed, "Error : GetDefaultKinectSensor")) return;
  opened_ = Step(sensor_->Open(), "Error : IKinectSensor::Open()");

  depthSourceHeld_ = Step(sensor_->OpenSource(SensorStream::Depth), "Error : IKinectSensor::get_DepthFrameSource()");
  infraredSourceHeld_ =
      Step(sensor_->OpenSource(SensorStream::Infrared), "Error : IKinectSensor::get_IRColorFrameSource()");
  const bool bodySource = Step(sensor_->OpenSource(SensorStream::Body), "Error : IKinectSensor::get_BodyFrameSource()");

  // The reader slots are fixed: 0 depth, 1 infrared, 2 body. The updates index them by these
  // numbers.
  if (infraredSourceHeld_) readers_[1] = Step(sensor_->OpenReader(SensorStream::Infrared), nullptr);
  if (depthSourceHeld_) readers_[0] = Step(sensor_->OpenReader(SensorStream::Depth), "Error : IDepthFrameSource::OpenReader()");
  if (bodySource) readers_[2] = Step(sensor_->OpenReader(SensorStream::Body), "Error : IBodyFrameSource::OpenReader()");

  if (infraredSourceHeld_ && Step(sensor_->FrameSize(SensorStream::Infrared, infraredWidth_, infraredHeight_), nullptr) &&
      infraredWidth_ > 0 && infraredHeight_ > 0) {
    infrared8 = cv::Mat::zeros(infraredHeight_, infraredWidth_, CV_8UC1);
  } else {
    // Both sizes go back to 0 together, because UpdateInfrared tests only the width.
    infraredWidth_ = infraredHeight_ = 0;
  }
  // The size is read into locals, so a failed call or a size of 0 never reaches the members that
  // HasDepthStream and UpdateDepth test.
  int width = 0, height = 0;
  if (depthSourceHeld_ &&
      Step(sensor_->FrameSize(SensorStream::Depth, width, height), "Error : IDepthFrameSource::get_FrameDescription()") &&
      width > 0 && height > 0) {
    depthWidth = width;
    depthHeight = height;
  }
  mapper_ = opened_ && Step(sensor_->OpenCoordinateMapper(), "Error : IKinectSensor::get_CoordinateMapper()");

  // Each body slot succeeds or fails alone, so the error line can appear once per slot.
  for (int b = 0; b < oxu::kSensorBodySlots; ++b)
    faceTrackers_[static_cast<std::size_t>(b)] =
        Step(sensor_->OpenFaceTracker(b), "Error : CreateHighDefinitionFaceFrameSource()");
  // With a count of 0 the face update still lists faces but stores and draws no vertices.
  if (!Step(sensor_->FaceVertexCount(faceVertexCount), "Error : GetFaceModelVertexCount()")) faceVertexCount = 0;

  if (depthWidth > 0) {
    depthPacked = cv::Mat::zeros(depthHeight, depthWidth, CV_8UC3);
    depthMap = cv::Mat::zeros(depthHeight, depthWidth, CV_8UC1);
    faceImage = cv::Mat::zeros(depthHeight, depthWidth, CV_8UC3);
    faceImageScaled = cv::Mat::zeros(depthHeight * 4, depthWidth * 4, CV_8UC3);
  }
}

void KinectCapture::UpdateDepth(int nearMm, int farMm) {
  std::unique_ptr<oxu::SensorFrame> frame;
  // The order matters: sensor_ is tested before it is used, and the frame pointer last, in case
  // the call reports Ok without one. frameOk speaks of the acquisition alone; if the buffer cannot
  // be read, the images keep their earlier contents.
  frameOk = sensor_ && readers_[0] && depthWidth > 0 &&
            sensor_->AcquireFrame(SensorStream::Depth, frame) == SensorResult::Ok && frame;
  if (!frameOk) return;
  std::uint32_t count = 0;
  if (frame->AccessBuffer(count, frameData) == SensorResult::Ok && frameData) {
    const std::size_t pixels = static_cast<std::size_t>(depthWidth) * static_cast<std::size_t>(depthHeight);
    // Both vectors are sized once, at the first readable frame. While background is still all
    // zero, switching the cut on removes every depth below 1300 mm.
    if (depth.empty()) {
      depth.assign(pixels, 0);
      background.assign(pixels, 0.0f);
    }
    DepthConversion result;
    ConvertDepthSamples(frameData, count, depthWidth, depthHeight, nearMm, farMm, background.data(), backgroundCut,
                        depth.data(), depthPacked, depthMap, result);
    depthMapMin = result.mapMin;
    depthMapMax = result.mapMax;
  }
  // The pointer leads into the frame's buffer, so it is cleared before the frame is released.
  frameData = nullptr;
  frame.reset();
  depthSourceHeld_ = false;
}

void KinectCapture::UpdateInfrared() {
  std::unique_ptr<oxu::SensorFrame> frame;
  frameOk = sensor_ && readers_[1] && infraredWidth_ > 0 &&
            sensor_->AcquireFrame(SensorStream::Infrared, frame) == SensorResult::Ok && frame;
  if (!frameOk) return;
  std::uint32_t count = 0;
  if (frame->AccessBuffer(count, frameData) == SensorResult::Ok && frameData)
    ConvertInfraredSamples(frameData, count, infraredWidth_, infraredHeight_, infrared8);
  frameData = nullptr;
  frame.reset();
  infraredSourceHeld_ = false;
}

// Works in two passes: tracked bodies first pass their ids to the face trackers, then every opened
// tracker is asked for a face. The face list is rebuilt on each call that has a sensor, even when
// no body frame came.
void KinectCapture::UpdateBodiesAndFaces() {
  ++bodyUpdateCount;
  if (!sensor_) return;
  std::array<oxu::SensorBody, oxu::kSensorBodySlots> bodies{};
  if (readers_[2] && sensor_->AcquireBodies(bodies) == SensorResult::Ok) {
    // Cleared only once new bodies have arrived, so between body frames the flags keep their last
    // state.
    std::fill(std::begin(bodyTracked), std::end(bodyTracked), std::uint8_t{0});
    for (int b = 0; b < oxu::kSensorBodySlots; ++b) {
      const oxu::SensorBody& body = bodies[static_cast<std::size_t>(b)];
      if (!body.tracked) continue;
      bodyTracked[b] = 1;
      if (faceTrackers_[static_cast<std::size_t>(b)]) sensor_->SetFaceTrackingId(b, body.trackingId);
    }
  }

  lastFaceBody = -1;
  faceBodies.clear();
  for (int b = 0; b < oxu::kSensorBodySlots; ++b) {
    if (!faceTrackers_[static_cast<std::size_t>(b)]) continue;
    oxu::SensorFace face;
    if (sensor_->AcquireFace(b, face) != SensorResult::Ok || !face.tracked) continue;
    // Each tracked face overwrites the box, which ends up holding that of the highest slot,
    // whether near or far.
    faceBoxMin = TVector(static_cast<float>(face.box.left), static_cast<float>(face.box.top), 0.0f);
    faceBoxMax = TVector(static_cast<float>(face.box.right), static_cast<float>(face.box.bottom), 0.0f);
    if (face.vertices.empty()) continue;
    faceBodies.push_back(b);
    lastFaceBody = b;
    // The first vertex decides for the whole face; at exactly 2 m it still counts as near.
    const bool far = face.vertices[0].z > kFarFaceZ;
    // The smallest of the three limits keeps j inside the face's vertices and the fixed arrays:
    // with a model count of 2000, a face of 2000 vertices stops at 1500.
    const std::size_t stored =
        std::min<std::size_t>({face.vertices.size(), faceVertexCount, static_cast<std::size_t>(kLabeledSetPoints)});
    for (std::size_t j = 0; j < stored; ++j) {
      const oxu::SensorPoint3& v = face.vertices[j];
      float x = 0.0f, y = 0.0f;
      // A vertex that cannot be mapped is skipped, and its stored entries keep the values of an
      // earlier update.
      if (!mapper_ || sensor_->MapCameraToDepth(v, x, y) != SensorResult::Ok) continue;
      // Truncated to whole pixels, so 100.9 becomes 100 and the dot in the scaled image lands at
      // 400, not 403.
      const int ix = static_cast<int>(x), iy = static_cast<int>(y);
      if (!far) {
        faceVertices[b][j] = TVector(v.x, v.y, v.z);
        labeledSets[b].points[j] = LabeledPoint(static_cast<float>(ix), static_cast<float>(iy), "");
      }
      const cv::Scalar white(255, 255, 255, 0);
      // Nothing in this update blackens the two images, so dots from successive calls add up.
      if (!faceImageScaled.empty()) cv::circle(faceImageScaled, cv::Point(4 * ix, 4 * iy), 1, white, -1, cv::LINE_8);
      if (!faceImage.empty()) cv::circle(faceImage, cv::Point(ix, iy), 1, white, -1, cv::LINE_8);
    }
    // The slot was pushed before the loop, so the last element is this face. lastFaceBody still
    // names it.
    if (far) faceBodies.pop_back();
  }
}
