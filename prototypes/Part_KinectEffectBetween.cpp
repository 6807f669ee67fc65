/*
 * Turns recorded depth and velocity images into a float texture, lets a compute program move a
 * grid of particles by it, and draws those particles as points with a post pass on top. Init
 * settles the frame lists and the picture size first, because the frame buffer, the texture and
 * the later uploads are sized from them. Each Render then advances the recording clock, uploads at
 * most one new frame and dispatches the compute program before the eye pass draws its results. The
 * path lists and the frame readers run in parallel, so one index names the same frame in all of
 * them.
 */
#include "prototypes/Part_KinectEffectBetween.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>

#include "assets/DepthRecording.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/ImageWindows.h"
#include "render/DrawHelpers.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/SceneFrame.h"

namespace {

// Both ends are played: 361 to 487 is 127 numbers and 578 to 719 is 142, so a full recording lists
// 269 frames, about 10 seconds at 27 a second.
struct Stretch {
  int first, last;
};
constexpr Stretch kStretches[] = {{361, 487}, {578, 719}};

// Looks at the depth file only, so a frame without its velocity file is still listed.
bool DepthFrameOpens(int n) {
  return oxu::RecordingFrameOpensForUpdate(oxu::DepthFramePath(Part_KinectEffectBetween::kRecording, n));
}

// Specifies the storage anew on each call and leaves the texture bound, which the parameter calls
// in Init rely on. Without a picture it uploads one zero texel, so the samplers still have an
// image to read.
void SpecifyFrameTexture(GLuint texture, int width, int height, const std::vector<float>& texels) {
  static const float kNone[4] = {0, 0, 0, 0};
  const bool empty = width <= 0 || height <= 0 || texels.empty();
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, empty ? 1 : width, empty ? 1 : height, 0, GL_RGBA, GL_FLOAT,
               empty ? kNone : texels.data());
}

}  // namespace

std::vector<int> Part_KinectEffectBetween::PlayedFrames(const std::function<bool(int)>& present) {
  std::vector<int> frames;
  // A gap ends only its own stretch. With 400 missing the list holds 361 to 399 as entries 0 to
  // 38, and entry 39 is frame 578.
  for (const Stretch& stretch : kStretches)
    for (int n = stretch.first; n <= stretch.last && present(n); ++n) frames.push_back(n);
  return frames;
}

// At 60 steps a second each call adds 0.45: the clock goes 0.45, 0.9, 1.35, and the third call
// moves one frame and keeps 0.35.
bool Part_KinectEffectBetween::AdvanceFrameClock(float& clock, int& frame, size_t count, float step) {
  if (count == 0) {
    clock = 0.0f;
    frame = 0;
    return false;
  }
  clock += step * kFramesPerSecond;
  // Written as a negation so that a NaN clock also counts as not yet due.
  if (!(clock > 1.0f)) return false;
  // Only one unit is taken off, so a long step is caught up over later calls: 0.2 seconds adds 5.4
  // and leaves 4.4 after the first move.
  clock -= 1.0f;
  // A negative index counts as 0, and the remainder wraps the last entry back to the first.
  frame = static_cast<int>((static_cast<size_t>(frame < 0 ? 0 : frame) + 1) % count);
  return true;
}

// A flow byte of 128 means no motion, 0 gives -1 and 255 gives about 0.992. Depth is stored low
// byte first: bytes 10 and 3 make 778, which becomes about 3.04. The third byte is unmasked by
// pixel index, so index must be the pixel's own place counted row by row from the top of the
// image.
void Part_KinectEffectBetween::PackFrameTexel(const uint8_t* depth, const uint8_t* velocity, int index, float out[4]) {
  out[0] = static_cast<float>((velocity[0] - 128) / 128.0);
  out[1] = static_cast<float>((velocity[1] - 128) / 128.0);
  out[2] = static_cast<float>(depth[0] + 256 * depth[1]) / 256.0f;
  out[3] = static_cast<float>(oxu::RemovePositionMask(depth[2], index) / 255.0);
}

oxu::HeadsetView Part_KinectEffectBetween::HeadsetPlacement() const {
  return oxu::HeadsetView::At(Part_KinectEffect::RecordedFigurePlacement());
}

void Part_KinectEffectBetween::Init() {
  material.Load("../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp");
  compute.SetSize(kGrid, kGrid);
  compute.LoadVolumes("../resources//velocity.dat", "../resources/voronoimap.bin");
  LoadShaders();
  oxu::PrintSeparator();

  depthPaths.clear();
  velocityPaths.clear();
  for (int n : PlayedFrames(DepthFrameOpens)) {
    depthPaths.push_back(oxu::DepthFramePath(kRecording, n));
    velocityPaths.push_back(oxu::VelocityFramePath(kRecording, n));
  }
  frameFiles.assign(depthPaths.size(), oxu::RecordingFramePair());
  oxu::ReportMissingVelocityFrames(kRecording, velocityPaths, "those frames play with a still velocity");
  frameWidth = frameHeight = 0;
  if (depthPaths.empty()) {
    std::printf("Part_KinectEffectBetween: no recorded frame in \"%s\"; the particles play on an empty picture\n",
                kRecording);
  } else {
    // The first listed frame fixes the picture size for the whole recording; UploadDepthFrame
    // hands this size to the reader for each later pair. If it cannot be read, the size stays 0
    // and uploads are refused.
    const cv::Mat first = oxu::LoadRecordingFrame(depthPaths.front());
    if (!first.empty()) {
      frameWidth = first.cols;
      frameHeight = first.rows;
    }
  }
  frameBuffer.assign(static_cast<size_t>(frameWidth) * frameHeight * 4, 0.0f);

  wood.LoadFromFile("..//meshes//wood2.jpg", false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

  glGenTextures(1, &frameTexture);
  SpecifyFrameTexture(frameTexture, frameWidth, frameHeight, frameBuffer);
  // The default minifying filter needs mipmaps, which this texture never gets. Nearest sampling
  // also keeps depth values from being mixed across an edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

void Part_KinectEffectBetween::LoadShaders() {
  // This also runs on a reload, so the compute storage is released before the program is loaded
  // again.
  oxu::ReleaseComputeStorage(compute);
  compute.Load("../shaders//KinectEffectBetween/ComputeShader1.cpp");
  const std::string folder = kFolder;
  particles.Load(folder + "v_particles.cpp", folder + "f_particles.cpp");
  post.Load(folder + "v_postprocess.cpp", folder + "f_postprocessSSAO.cpp");
}

bool Part_KinectEffectBetween::UploadDepthFrame(int index) {
  if (index < 0 || index >= static_cast<int>(depthPaths.size()) || index >= static_cast<int>(velocityPaths.size()) ||
      index >= static_cast<int>(frameFiles.size()) || frameWidth <= 0)
    return false;
  const cv::Size size(frameWidth, frameHeight);
  cv::Mat depth, velocity;
  // A frame that cannot be used is named by the frame reader (once until its file changes); the
  // previous frame stays.
  if (!frameFiles[index].Load(depthPaths[index], velocityPaths[index], size, depth, velocity)) return false;
  for (int r = 0; r < frameHeight; ++r) {
    uint8_t* d = depth.ptr<uint8_t>(r);
    const uint8_t* v = velocity.ptr<uint8_t>(r);
    // Image rows run from the top while a texture's first row is its bottom, so rows are flipped:
    // with 480 rows, row 0 goes to buffer row 479.
    float* out = &frameBuffer[4 * static_cast<size_t>(frameHeight - 1 - r) * frameWidth];
    for (int c = 0; c < frameWidth; ++c) {
      const int i = r * frameWidth + c;
      PackFrameTexel(d + 3 * c, v + 3 * c, i, out + 4 * c);
      // Unmasks the byte in place for the image window. It must follow PackFrameTexel, which
      // unmasks the same byte itself; the other way round the mask would be applied twice.
      d[3 * c + 2] = oxu::RemovePositionMask(d[3 * c + 2], i);
    }
  }
  oxu::ImageWindows& windows = oxu::ProgramImageWindows();
  windows.ShowImage("a", depth);
  windows.WaitKey(1);
  SpecifyFrameTexture(frameTexture, frameWidth, frameHeight, frameBuffer);
  return true;
}

void Part_KinectEffectBetween::UpdateParticles() {
  if (AdvanceFrameClock(frameClock, frameIndex, depthPaths.size(), deltaTime)) UploadDepthFrame(frameIndex);
  compute.Bind(time, deltaTime);
  compute.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", frameTexture);
  compute.SetTexture(GL_TEXTURE_2D, 14, "YouLovePositionTexture", sources[1].positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", wood.Id);
  // engineData is set by Render; until then the value sent is 0.
  compute.SetFloat("PosY", engineData ? engineData->MouseY2.load() : 0.0f);
  compute.Dispatch();
}

void Part_KinectEffectBetween::RenderScene(Data_Interface* engine, bool) {
  // A left press jumps the scene clock to five times the pointer's x, so 0.5 gives 2.5 seconds.
  // Clearing the flag makes it a single jump.
  if (engine->LeftButton) {
    time = mouseX * 5.0f;
    engine->LeftButton = false;
  }
  // fmax returns its other argument when one is NaN, so both a negative and a NaN clock become 0.
  time = std::fmax(time, 0.0f);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_ONE, GL_ONE);

  particles.Bind();
  particles.SetMat4("MVP", engine->MVP);
  // The units do not follow the image numbers: colour comes from image 2 and velocity from image
  // 1.
  particles.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", compute.imageTexture0);
  particles.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", compute.imageTexture2);
  particles.SetTexture(GL_TEXTURE_2D, 2, "VelocityTexture", compute.imageTexture1);
  particles.SetFloat("ttime", time);
  particles.SetFloat("Invocation", static_cast<float>(kGrid));
  particles.SetFloat("Vvel", 0.0f);
  oxu::DrawParticlePoints(compute.storageBuffer0, kGrid * kGrid);
}

void Part_KinectEffectBetween::Render(Data_Interface* engine) {
  engineData = engine;
  if (!engine->VRMode) engine->SetCamera(TVector(0, 0, 3), TVector(0, 0, 0), TVector(0, 1, 0), 45.0f);
  // Handled before the finished test, so the key still reloads the programs in a finished scene.
  // The fraction in frameClock is kept.
  if (engine->Keys[44]) {
    LoadShaders();
    time = 0.0f;
    frameIndex = 0;
    engine->Keys[44] = false;
  }
  if (finished) return;
  DebugValues(engine);
  // Must come before the eye pass, because RenderScene reads the images and the point buffer that
  // the compute program fills.
  UpdateParticles();
  EyePass(engine, false);
  PostPass(engine, post);
}
