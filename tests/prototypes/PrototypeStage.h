// The stage the prototype scene tests play on: a small runtime tree in a scratch folder (the figure
// and prototype content, the shaders), the working directory in its bin/, and the render thread's
// real start-up and frame step on the renderer window. A test puts its scene into entry 0, loads it
// as the start-up does, runs frames and reads the finished picture.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "tests/support/GLTestContext.h"

class Part;

namespace oxu::test {

class PrototypeStage {
 public:
  static constexpr int kWidth = 160;
  static constexpr int kHeight = 90;

  // The one stage of the process (made on first use); Ready() false when the renderer could not start.
  static PrototypeStage& Get();
  ~PrototypeStage();
  bool Ready() const { return ready_; }
  const std::string& StartOutput() const { return startOutput_; }
  const std::filesystem::path& Root() const { return root_; }

  // Entry 0 := scene (owned by the caller), then its Init and PostInit; returns what they printed.
  std::string Load(Part* scene);
  // One frame of the render loop with a fixed step of `step` seconds; returns what it printed.
  std::string Frame(float step = 0.25f);
  // Slot 0's finished picture (BGR), empty when it could not be read.
  cv::Mat Picture();

 private:
  PrototypeStage();
  std::filesystem::path root_;
  std::string startOutput_;
  bool ready_ = false;
};

// A test fixture on the stage: fails the test at once when the renderer could not start.
template <typename Base = ::testing::Test>
class OnStage : public Base {
 protected:
  void SetUp() override { ASSERT_TRUE(PrototypeStage::Get().Ready()) << PrototypeStage::Get().StartOutput(); }
};

// While it lives, the renderer tracks one device at x (as the stereo path's poll would leave it).
class TrackedDevice {
 public:
  explicit TrackedDevice(float x);
  ~TrackedDevice();
};

// The stage renderer's full-size target (slot 4) bound and cleared to (r, g, b, 1), colour and
// depth, with face culling off (a scene played before may have left it on).
void BeginClearedFullTarget(float r, float g, float b);
// No program current, the full-size target resolved; its colour 0.
FloatPicture ResolvedFullTarget();

// True when the picture holds more than one colour.
bool HasContent(const cv::Mat& picture);
// The mean absolute difference of two pictures of equal size, over all channels.
double MeanDifference(const cv::Mat& a, const cv::Mat& b);

}  // namespace oxu::test
