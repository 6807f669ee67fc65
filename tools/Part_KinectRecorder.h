// Part_KinectRecorder: the depth recorder and the recording players (the recording format is in
// assets/DepthRecording.h), on the scene layout so the program can run them in place of a scene.
//
// The recorder (Start, Record) shows the live depth and infrared of the sensor (tools/KinectCapture.h)
// in the windows "Depth", "IR" and "ForErode" with the trackbars "Near" and "Far" (centimetres),
// "Error" (background tolerance, millimetres) and "iBlobSize" (smallest blob kept, pixels). Keys:
// '1' widens the learned background band by this frame, 'a' switches recording on, 's' off, Esc
// computes the velocity frames of the recording and ends the process with code 0. While recording,
// frame s (from 0) is written to "c://kinect_recordings//<n>//D_%05d.tiff", n being the number given
// at the prompt (its default, 1, when standard input gives none). A run starts by deleting the
// folder's old frames D_00000.tiff, D_00001.tiff ... up to the first missing; a folder that does not
// exist is made first. A sensor that gives no depth frame for KinectCapture::kFrameWaitSeconds ends the
// run with code 1 and a line saying so.
//
// The velocity pass (ComputeVelocity) writes Dv%05d.tiff frame k from the flow between the infrared
// of frames k and (k + 1) mod n. A frame that cannot be read or is not the size of frame 0 gets a
// still velocity frame (every pixel 128, 128, 0) so the numbering keeps no gap.
//
// The players (PlayRecording, PlayRecordingRoot) show the frames lying directly in
// "c://kinect_recordings//" in a loop in "Depth" and "Vel" until Esc, then end with code 0; with no
// frame they print "NO FILES!" and end with code 0 at once. A recording made by the recorder plays
// once its frames are copied from its numbered folder into "c://kinect_recordings//".
//
// The tools run on the calling thread (the render thread when played as a scene), through the
// program's window layer, and never return. Played as a scene, the object runs its tool on the first
// Render; its scene body otherwise keeps the base fields current and draws nothing.
#pragma once
#include <string>

#include <opencv2/core.hpp>

#include "tools/CaptureTool.h"
#include "tools/KinectCapture.h"

struct Data_Interface;

namespace oxu {
class ImageWindows;
}

// The recording folder number read at the prompt.
extern int recordingDirectory;

class Part_KinectRecorder : public CaptureToolScene {
 public:
  enum class Tool { None, Recorder, PlayRecording, PlayRecordingRoot };
  static constexpr int kDefaultDirectory = 1;

  explicit Part_KinectRecorder(Tool tool = Tool::None) : tool_(tool) {}

  [[noreturn]] void Start();
  [[noreturn]] void Record();
  // Writes the velocity frames of the recording whose depth frames depthPathFormat names
  // ("<folder>D_%05d.tiff"); ends the process with code 0 at once when it has no frame 0.
  void ComputeVelocity(std::string depthPathFormat);
  [[noreturn]] void PlayRecording();
  [[noreturn]] void PlayRecordingRoot();

  KinectCapture* capture = nullptr;
  int frameWidth = 512, frameHeight = 424;
  int saveWidth = 512, saveHeight = 424;
  cv::Mat flow;

 protected:
  void RunTool() override;

 private:
  [[noreturn]] void Play(bool collectPaths);

  Tool tool_;
};

// Makers of the objects the program's scene table runs.
Part* MakeKinectRecorder();
Part* MakeKinectRecordingPlayer();
Part* MakeKinectRecordingRootPlayer();

// The blob filter of the recorder: every 4-connected region of ones in mask (CV_8UC1) smaller than
// minArea pixels becomes 0; the others become 254.
void FilterBlobs(cv::Mat& mask, int minArea);

// The recorder's per-frame cut of a packed depth image (CV_8UC3) by the background band learned into
// bandFar and bandNear (packed the same way) with tolerance errorMm: depth d is removed where
// near - error <= d <= far + error. Returns the mask: 1 where depth is left, else 0.
cv::Mat CutBackgroundBand(cv::Mat& depthPacked, const cv::Mat& bandFar, const cv::Mat& bandNear, int errorMm);

// The velocity frame from depth frame a to depth frame b (both CV_8UC3 of one size): the flow of their
// infrared bytes (position mask removed) with the recorder's settings, packed. flow is the working
// field (made the frames' size); previous and next, when given, receive the two infrared images.
cv::Mat VelocityFrameBetween(const cv::Mat& a, const cv::Mat& b, cv::Mat& flow, cv::Mat* previous = nullptr,
                             cv::Mat* next = nullptr);

// Widens the band by a raw packed frame: far grows to every depth above it, near shrinks to every
// depth above 1 below it.
void LearnBackgroundBand(const cv::Mat& raw, cv::Mat& bandFar, cv::Mat& bandNear);
