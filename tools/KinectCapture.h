// KinectCapture: the one object through which the capture tools read a depth sensor (platform/Sensor.h):
// its depth, infrared and body streams and six face trackers. Each new frame becomes images the
// OpenCV tools show, record or search (tools/KinectConversion.h gives the conversions):
//   depth        uint16 millimetres cut to the near/far band, depthWidth x depthHeight, row-major
//   depthPacked  CV_8UC3: (depth low byte, depth high byte, 0), the image the recorder writes
//   depthMap     CV_8UC1: banded depth for viewing
//   infrared8    CV_8UC1: raw infrared / 100, at most 255
// A body and face update fills per-body face vertices and the mapped image points of each face.
//
// Use: construct (touches no sensor), Init once, then poll UpdateDepth until frameOk and follow it with
// UpdateInfrared. No operation waits for the sensor. Every image has its rows back to back.
// A sensor that gives no frame size leaves the images unmade and every depth and infrared update
// reports frameOk false; a frame buffer shorter than width x height is converted as far as it goes,
// the rest read as no reading. The face debug images are made by Init at the depth size (faceImage)
// and four times it (faceImageScaled), CV_8UC3, black.
//
// Threads: one thread at a time (the tool's own loop); frameData is valid only inside an update.
// The object is large (held inline) and is made with new.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "math/TVector.h"
#include "platform/Sensor.h"

// A named 2-D image point; the face update writes points with an empty name.
struct LabeledPoint {
  float x = 0.0f;
  float y = 0.0f;
  std::string name;

  LabeledPoint() = default;
  LabeledPoint(float x_, float y_, std::string name_) : x(x_), y(y_), name(std::move(name_)) {}
};

constexpr int kLabeledSetPoints = 1500;

// points: written by the face update, one per face vertex; list: searched by the look-ups.
struct LabeledPointSet {
  LabeledPoint points[kLabeledSetPoints];
  std::vector<LabeledPoint> list;
};

// The millimetres of a band trackbar's centimetre value, in single precision and truncated (70 gives
// 700, 5 gives 49).
int TrackbarMillimetres(int centimetres);

// A copy of the first entry of set.list named exactly `name`, else (0, 0, "").
LabeledPoint FindLabeledPoint(const LabeledPointSet& set, std::string name);
// Its index, else -1.
int FindLabeledPointIndex(const LabeledPointSet& set, std::string name);

class KinectCapture {
 public:
  KinectCapture() = default;

  // Opens the sensor that OXU_SENSOR names (oxu::OpenDefaultSensor) and everything the updates use.
  // Each failing step prints its one line on standard error and the rest goes on.
  void Init();
  // The same over a given sensor (tests, benchmarks).
  void Init(std::unique_ptr<oxu::SensorDevice> device);

  // Acquires and converts the latest depth frame; frameOk says whether one came. With no new frame
  // every image stays as it was.
  void UpdateDepth(int nearMm, int farMm);
  // Acquires and converts the latest infrared frame into infrared8; frameOk as above.
  void UpdateInfrared();
  // Body flags, face trackers' ids, face vertices and their mapped points of the tracked faces.
  void UpdateBodiesAndFaces();

  // The tools' frame wait: sleeps 1 ms and calls UpdateDepth until a frame comes. Without a depth
  // stream (HasDepthStream) it prints "<tool>: no depth sensor to read from" at once, and when no
  // frame comes within frameWaitSeconds "<tool>: no depth frame from the sensor for 10 s"; either
  // way it ends the process with code 1.
  static constexpr double kFrameWaitSeconds = 10.0;
  double frameWaitSeconds = kFrameWaitSeconds;
  void WaitForDepthFrame(int nearMm, int farMm, const char* tool);
  // Whether Init opened a depth stream of a known size: without one no depth frame can ever come.
  bool HasDepthStream() const { return readers_[0] && depthWidth > 0 && depthHeight > 0; }
  // The folder the sensor plays its frames from (oxu::SensorDevice::PlaybackFolder); empty for a live
  // or simulated sensor, and before Init.
  std::string SensorPlaybackFolder() const { return sensor_ ? sensor_->PlaybackFolder() : std::string(); }

  // A face whose first vertex lies farther than this (metres) is drawn but not stored.
  static constexpr float kFarFaceZ = 2.0f;

  LabeledPointSet labeledSets[10];
  TVector faceVertices[10][kLabeledSetPoints];
  std::uint8_t bodyTracked[20] = {};
  bool frameOk = false;
  std::uint32_t faceVertexCount = 0;
  std::int32_t depthMapMin = 0, depthMapMax = 0;
  std::int32_t depthWidth = 0, depthHeight = 0;
  TVector faceBoxMin, faceBoxMax;
  cv::Mat faceImageScaled;
  std::int32_t lastFaceBody = -1;
  std::vector<std::int32_t> faceBodies;
  std::vector<std::uint16_t> depth;   // empty until the first depth frame
  std::vector<float> background;      // same size as depth, zero-filled
  bool backgroundCut = false;
  cv::Mat depthPacked;
  cv::Mat depthMap;
  cv::Mat faceImage;
  cv::Mat infrared8;
  const std::uint16_t* frameData = nullptr;
  std::int32_t bodyUpdateCount = 0;

 private:
  bool Step(oxu::SensorResult result, const char* line);

  std::unique_ptr<oxu::SensorDevice> sensor_;
  bool opened_ = false;
  std::array<bool, 3> readers_{};
  std::array<bool, oxu::kSensorBodySlots> faceTrackers_{};
  bool mapper_ = false;
  bool depthSourceHeld_ = false, infraredSourceHeld_ = false;
  int infraredWidth_ = 0, infraredHeight_ = 0;
};
