// Part_KinectEffect: a recorded Kinect depth sequence with its optical-flow frames, played back as a
// texture that drives a rain of particles over the recorded figure, after an opening cloud sampled
// from a plane mesh. Its clock starts at 0; the scene finishes after 27 s.
//
// Loading happens in Init (render thread): two loader threads sample the plane and the heart-shaped
// message on the CPU while Init builds the programs, lists the recorded frames and loads the texture;
// Init joins both before it uploads them. PostInit has nothing left to do.
//
// Recorded frames: "..//newresources//3//D_%05d.tiff" (depth: byte 0 low, byte 1 high) and
// "Dv%05d.tiff" (flow: 128 plus the scaled flow in bytes 0 and 1), numbers 175 to 639, those present,
// read through the recording's checked reader (assets/DepthRecording.h). A depth frame whose velocity
// frame is missing or unusable (a take ended before its velocity pass) plays with a still velocity; a
// depth frame that is unreadable or not the first frame's size keeps the previous picture in the
// texture. Each bad file is named once, and read again only once it has changed. With no frame at all
// the rain falls on an empty texture.
//
// The desktop looks at the picture from (0, 0, 3); on the headset the picture stands before the viewer,
// life-size, the recorded figure's head at eye height (HeadsetPlacement).
//
// Threads: construction runs on the main thread and makes no GL call, reads no file and starts no
// thread. The loader threads touch only Sources[0] and Sources[1]; everything else runs on the render
// thread, the reading of the recorded frames and their upload included.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/HeadsetView.h"
#include "assets/DepthRecording.h"
#include "assets/FpsLogger.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "engine/Part.h"
#include "math/TVector.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_KinectEffect : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  // The eye offset that stands the recorded figure life-size 1.8 m before the viewer, its head at
  // eye height (the prototype of the same rain uses it too). The rain programs lay the picture of a
  // recording 2.6 x 2.15 units about the origin, the figure's surface at z 0 to 0.32; a figure 1.3 to
  // 1.7 m from the sensor stands 1.7 units tall there with its head at y 0.62: that head goes to eye
  // height with the picture's plane 1.8 m ahead, so the figure stands on the floor.
  static TVector RecordedFigurePlacement();
  static constexpr int kRainGrid = 1024;
  static constexpr int kStartGrid = 1100;
  static constexpr int kFirstFrame = 175;
  static constexpr int kLastFrame = 639;
  static constexpr float kEndTime = 27.0f;
  static constexpr float kFramesPerSecond = 18.0f;
  static constexpr int kReloadFrame = -75;
  static constexpr const char* kLogFile = "c://temp//3.fps";
  static constexpr const char* kRecording = "..//newresources//3//";

  Part_KinectEffect() = default;
  void Render(Data_Interface* engine) override;
  // Frame-rate line, then the clock; finished past 27 s.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override;
  void PostInit() override {}

  void LoadShaders();
  void RenderScene(Data_Interface* engine, bool lightPass);
  // The depth playback, the opening cloud's pass (before 10.8 s) and the rain's pass.
  void UpdateParticles();
  // The depth clock and the upload of the frame it moves on to, once a frame (its frame count):
  // a headset's second eye shows the frame the first eye showed, and the recording plays at 18 frames
  // a second of scene time on both paths.
  void AdvanceDepthPlayback();
  // Thread body: 0 samples Sources[0] from the plane, 1 Sources[1] from the message; others nothing.
  static void LoaderThread(int which);
  // Loads listed frame `index` into the depth texture, with a still velocity when its velocity frame
  // cannot be used. False, leaving the texture as it was, when the depth frame is missing, damaged or
  // not the first frame's size (named once; read again only once its file has changed).
  bool UploadDepthFrame(int index);

  // The recording paths of frame number n.
  static std::string DepthPath(int n);
  static std::string VelocityPath(int n);
  // The listed frame after `frame` in a list of `count` (count > 0): (frame + 1 + 10 count) modulo
  // count, the sum taken as an unsigned 64-bit value.
  static int NextDepthFrame(int frame, size_t count);
  // Adds delta x 18 to the depth clock; past 1 it moves on one frame (at most one per call), keeps the
  // fraction and returns true.
  static bool AdvanceDepthClock(float& clock, int& frame, size_t count, float delta);
  // Texel values of one pixel: flow x, flow y from the velocity bytes, depth / 256 from the depth bytes.
  static void PackDepthTexel(const uint8_t* depth, const uint8_t* velocity, float out[3]);

  TShader MaterialShader;  // the root folder's material program; built, never drawn with
  TShader PostShader;
  TShader RainShader;
  TShader StartShader;
  TShader SpareShader;     // part of the scene's layout; never loaded
  TTexture WoodTexture;    // the compute sampler "StoneTexture2"
  TTexture SpareTexture;   // part of the scene's layout; never loaded
  int DepthWidth = 0;
  int DepthHeight = 0;
  std::vector<float> DepthBuffer;  // DepthWidth x DepthHeight x 3
  int DepthFrame = 0;
  float DepthClock = 0.0f;
  std::vector<std::string> DepthNames;
  std::vector<std::string> VelocityNames;
  ParticleComputeShader Compute1;  // the rain, 1024 x 1024
  ParticleComputeShader Compute2;  // the opening cloud, 1100 x 1100
  GLuint DepthTextureId = 0;       // GL_RGB16F: flow x, flow y, depth / 256
  TextureObject Sources[40];       // 0 the plane, 1 the message
  TMesh SpareMesh;                 // part of the scene's layout; never loaded
  FpsLogger frameLog;

  static Part_KinectEffect* loadingScene;

 private:
  std::vector<oxu::RecordingFramePair> frameFiles_;  // one per listed frame
  int depthPlaybackFrame_ = -1;                       // the frame count the depth clock last moved at
};
