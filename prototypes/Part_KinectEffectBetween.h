// A recorded depth video played as a particle field. Two stretches of the recording
// "c://kinect_recordings//1//" (frames 361 to 487 and 578 to 719, each stretch ending at its first
// missing depth frame) play in a loop at 27 recording frames a second of scene time; each frame's
// flow, depth and infrared go into a floating-point texture that drives a 1024 x 1024 particle
// compute pass, which also moves the particles through the scene's own curl and Voronoi fields. All
// the particles are drawn as points every frame, for as long as the scene runs, and post-processed;
// every new frame is also shown in the image window "a". Space rebuilds the programs and restarts
// the clock and the frame list.
//
// With no frame found the scene plays on an empty 1 x 1 texture and never changes frame. A depth frame
// that cannot be read keeps the previous frame on show. A depth frame whose velocity frame is missing,
// unreadable or of another size (a take ended before its velocity pass) plays with a still velocity
// (every flow byte 128); the reader names such a velocity frame once, and it is read again only once
// its file has changed, so a velocity pass run later shows from the next change of frame on.
// On the headset the picture stands before the viewer, life-size: the recorded figure (1.7 units
// tall, its head at y 0.62 of the picture) with its head at eye height, on the floor, the picture's
// plane 1.8 m ahead; the desktop's camera looks at it from 3 units away as before.
//
// Everything runs on the render thread.
#pragma once
#include <GL/glew.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/HeadsetView.h"
#include "assets/DepthRecording.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TextureObject.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_KinectEffectBetween : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGrid = 1024;
  static constexpr float kFramesPerSecond = 27.0f;
  static constexpr const char* kRecording = "c://kinect_recordings//1//";
  static constexpr const char* kFolder = "../shaders/KinectEffectBetween/";

  TShader material;  // "Material1" of "../shaders/": built, nothing is drawn with it
  TShader post;
  TShader particles;
  TTexture wood;  // the compute sampler "StoneTexture2"
  int frameWidth = 0;
  int frameHeight = 0;
  std::vector<float> frameBuffer;  // frameWidth x frameHeight RGBA texels
  int frameIndex = 0;
  float frameClock = 0.0f;
  std::vector<std::string> depthPaths;
  std::vector<std::string> velocityPaths;
  ParticleComputeShader compute;
  GLuint frameTexture = 0;  // GL_RGBA16F: flow x, flow y, depth / 256, infrared / 255
  TextureObject sources[2];  // never filled; the second's position texture is "YouLovePositionTexture"

  // By entry of the lists: the depth and velocity frame files, each read again after a failure only
  // once the file has changed, so a bad frame is named once.
  std::vector<oxu::RecordingFramePair> frameFiles;

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
  // The picture laid as the production's rain scene lays it, and placed as it is there.
  // Reads frame pair `index` into the frame buffer and texture; false (one line) when the depth frame
  // cannot be used. A velocity frame that cannot be used counts as still.
  bool UploadDepthFrame(int index);
  void UpdateParticles();

  // The recording frame numbers played: 361..487 then 578..719, each stretch ending at the first
  // number for which present() is false.
  static std::vector<int> PlayedFrames(const std::function<bool(int)>& present);
  // Adds step x 27 to the clock; above 1 it moves on one listed frame (at most one per call), keeps
  // the rest and returns true. An empty list never moves: false, frame and clock kept at 0.
  static bool AdvanceFrameClock(float& clock, int& frame, size_t count, float step);
  // The RGBA texel of one recording pixel with pixel index i (depth and velocity pixels, 3 bytes each).
  static void PackFrameTexel(const uint8_t* depth, const uint8_t* velocity, int index, float out[4]);
};
