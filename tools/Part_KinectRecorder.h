// Part_KinectRecorder: the depth recorder and the recording players (the recording format is in
// assets/DepthRecording.h), on the scene layout so the program can run them in place of a scene.
//
// The recorder (Start, Record) shows the live depth and infrared of the sensor (tools/KinectCapture.h)
// in the windows "Depth", "IR" and "ForErode" with the trackbars "Near" and "Far" (centimetres),
// "Error" (background tolerance, millimetres) and "iBlobSize" (smallest blob kept, pixels). Keys:
// '1' widens the learned background band by this frame, 'a' switches recording on, 's' off, Esc
// computes the velocity frames of the recording and ends the process with code 0. While recording,
// frame s (from 0) is written to "c://kinect_recordings//<n>//D_%05d.tiff", n being the number the
// next line of standard input gives at the prompt. When it gives none (end of input, a blank line, no
// number) the recorder says so in one line and ends with code 1 before it deletes or writes anything.
// A run opens the sensor and waits for its first depth frame before it touches the folder: with no
// sensor, or none that gives a depth frame within KinectCapture::kFrameWaitSeconds, or one that plays
// its recording from that very folder (compared on disk, however either path is spelt), it ends with
// code 1 after a line saying so, the folder as it was. Then the folder is made when missing and
// emptied of every depth and velocity frame of earlier takes (and of the temporary files of frames a
// killed run was writing) at once, so a run ended any way (Esc, a signal, the window closed, the
// capture hook) leaves frames of its own take only. A folder that cannot be made, written or emptied,
// and a frame that cannot be written, end the run with code 1 after one line naming it.
//
// Played as a scene, the recorder runs one pass of its loop a frame (on the first frame the prompt and
// the start of the recording) and then draws its scene body: the live points of that pass, the kept
// foreground in 3-D before the infrared picture laid on the plane of the far limit, through the eye
// target and the post pass, seen from a camera that circles the point (0, 2, 0) with the pointer. On
// the headset the viewer stands where the sensor stands, its eyes at the sensor's place, so the
// foreground stands before the viewer as far away as it was from the sensor.
//
// The velocity pass (ComputeVelocity) writes Dv%05d.tiff frame k from the flow between the infrared
// of frames k and (k + 1) mod n. A frame that cannot be read or is not the size of frame 0 gets a
// still velocity frame (every pixel 128, 128, 0) so the numbering keeps no gap. A velocity frame that
// cannot be written ends the run with code 1 after the writer's line. Each frame is published whole
// by a rename (WriteRecordingFrame), in order, so a run ended during the pass (a signal, the window
// closed) leaves the velocity frames 0 to k - 1 whole and none after, which the players name in one
// line as missing.
//
// The players (PlayRecording, PlayRecordingRoot) show the frames lying directly in
// "c://kinect_recordings//" (and nowhere else: a recording plays once its frames are copied up
// there) in a loop in "Depth" and "Vel" until Esc, then end with code 0. With no frame there they
// name the first frame they looked for in one line, print "NO FILES!", wait for one non-blank
// character on standard input (end of input ends the wait) and end with code 1, a run with nothing
// to play. A depth or velocity frame that cannot be read is named once, on the pass
// that first meets it, and read again on a later pass once its file has changed (a frame copied in
// later shows from then on); "Depth" and "Vel" keep their previous pictures for it meanwhile.
//
// The tools run on the calling thread (the render thread when played as a scene), through the
// program's window layer (or the one set in `windows`). The players and Start and Record never return.
#pragma once
#include <GL/glew.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/HeadsetView.h"
#include "platform/Sensor.h"
#include "render/TShader.h"
#include "tools/CaptureTool.h"
#include "tools/KinectCapture.h"

struct Data_Interface;

namespace oxu {
class ImageWindows;
}

// The recording folder number read at the prompt.
extern int recordingDirectory;

// One point set of the recorder's scene body: gridWidth x gridHeight points, vertex (column, row, 0, 1)
// each, whose position (xyz, w 1 when shown, 0 hidden) and colour are the texels of positionTexture
// and colorTexture (RGBA32F) at that column and row.
struct RecorderPointSet {
  GLuint vertexBuffer = 0;
  GLuint positionTexture = 0;
  GLuint colorTexture = 0;
  int gridWidth = 0;
  int gridHeight = 0;
};

// The texels of one point set, row-major over the frame: positions (x, y, z, shown) and colours (RGBA).
struct RecorderPointTexels {
  int width = 0, height = 0;
  std::vector<float> positions;
  std::vector<float> colours;
};

class Part_KinectRecorder : public CaptureToolScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  enum class Tool { None, Recorder, PlayRecording, PlayRecordingRoot };
  static constexpr const char* kRecordingRoot = "c://kinect_recordings//";
  static constexpr const char* kShaderFolder = "../shaders/KinectRecorder/";

  explicit Part_KinectRecorder(Tool tool = Tool::None) : tool_(tool) {}
  ~Part_KinectRecorder() override;

  [[noreturn]] void Start();
  [[noreturn]] void Record();
  // Steps of Record: BeginRecording makes the "Depth" window with its trackbars, the capture (waiting
  // for its first depth frame), the folder "c://kinect_recordings//<recordingDirectory>//" ready (old
  // takes deleted) and the working images, or ends the run with code 1; RecordFrame runs one pass of the loop (frame wait, cut, blob filter, windows, key, frame
  // written while recording) and returns false on Esc, whose frame is not written: the caller then
  // runs ComputeVelocity(depthPathFormat()) and ends.
  void BeginRecording();
  bool RecordFrame();
  const std::string& depthPathFormat() const { return depthPathFormat_; }
  // Writes the velocity frames of the recording whose depth frames depthPathFormat names
  // ("<folder>D_%05d.tiff"); ends the process with code 0 at once when it has no frame 0.
  void ComputeVelocity(std::string depthPathFormat);
  [[noreturn]] void PlayRecording();
  [[noreturn]] void PlayRecordingRoot();

  // The scene body: Init builds the programs and the point sets' GL objects; Render, for the recorder,
  // runs RecordFrame once a frame (the prompt and BeginRecording first), fills the point sets from it
  // and draws them; for a player it runs the player.
  void Init() override;
  void Render(Data_Interface* engine) override;
  void DrawPoints(Data_Interface* engine, bool lightPass);

  TShader postProgram;
  TShader pointProgram;
  KinectCapture* capture = nullptr;
  int frameWidth = 512, frameHeight = 424;
  int saveWidth = 512, saveHeight = 424;
  cv::Mat flow;
  RecorderPointSet pointSets[2];

  // What the recorder works with instead of the program's own, when set: the window layer, the
  // sensor (taken by BeginRecording; else the one OXU_SENSOR names) and the folder number (no prompt).
  oxu::ImageWindows* windows = nullptr;
  std::unique_ptr<oxu::SensorDevice> sensor;
  std::optional<int> presetDirectory;
  // How long a pass waits for a depth frame before the run ends.
  double frameWaitSeconds = KinectCapture::kFrameWaitSeconds;

  // The recorder's trackbars (Record makes them from this table, bound to the values below, in order)
  // and their values, and the frame it wrote last (-1 before the first).
  static constexpr oxu::ToolTrackbar kTrackbars[] = {
      {"Near", "Depth", 400}, {"Far", "Depth", 400}, {"Error", "Depth", 100}, {"iBlobSize", "Depth", 1300}};
  int nearCm = 0, farCm = 70, errorMm = 10, blobSize = 5;
  int savedFrame() const { return savedFrame_; }
  // The frame of the last pass, what is written while recording: (depth low, depth high, masked
  // infrared).
  const cv::Mat& recordedImage() const { return saveImage_; }

 protected:
  void RunTool() override;

 private:
  [[noreturn]] void Play(bool collectPaths);
  oxu::ImageWindows& Windows() const;
  void AskDirectory();
  void UploadPointSets();

  Tool tool_;
  bool recordingBegun_ = false;
  int recordedFrameCount_ = -1;  // frameCount of the last pass run by Render
  std::string folder_, depthPathFormat_;
  cv::Mat rawDepthCopy_, bandFar_, bandNear_, saveImage_, view_;
  bool recording_ = false;
  int savedFrame_ = -1, loopCount_ = 0;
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

// Where the scene body places the sensor: at (0, 2, kRecorderSensorZ) looking down -z, so a camera
// point (x, y, z) in metres is the scene point (x, y + 2, kRecorderSensorZ - z).
constexpr float kRecorderSensorZ = 2.0f;
// The points of a recorder frame (CV_8UC3, depth low and high byte, masked infrared): each pixel with a
// depth, through the sensor's pinhole (focal length 365 pixels at 512 columns, centred), coloured by
// its infrared; the others hidden.
RecorderPointTexels ForegroundPoints(const cv::Mat& recorderFrame);
// Every pixel of an infrared image (CV_8UC1) as a grey point on the plane farMm away from the sensor
// (held to 0.5 m to 4.5 m), the picture the foreground stands before.
RecorderPointTexels InfraredBackdropPoints(const cv::Mat& infrared8, int farMm);
