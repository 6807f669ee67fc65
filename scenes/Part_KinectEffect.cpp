/*
 * Plays a recorded depth sequence into a floating-point texture and rains compute-driven particles
 * over it, after an opening cloud sampled from a mesh. Init fills the file lists, the texture and
 * both sampled meshes. Until the scene is finished, Render then steps the depth playback, runs the
 * compute passes, draws their storage buffers as points and ends with a fullscreen post pass. The
 * frame count decides whether the playback moves, so both eyes of a frame see one picture.
 * DepthNames, VelocityNames and frameFiles_ are read with one index and have to stay equally long.
 */
#include "scenes/Part_KinectEffect.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <cstdio>
#include <thread>

#include "assets/DepthRecording.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

// The loader threads start from a static function and find their scene here, so Init sets it
// before it starts them.
Part_KinectEffect* Part_KinectEffect::loadingScene = nullptr;

std::string Part_KinectEffect::DepthPath(int n) { return oxu::DepthFramePath(kRecording, n); }

std::string Part_KinectEffect::VelocityPath(int n) { return oxu::VelocityFramePath(kRecording, n); }

// Adding ten times the count lifts a negative start above zero: with 465 files the reload value
// -75 gives -74 + 4650 = 4576, and 4576 modulo 465 is 391. The last index wraps, 464 to 0. With 7
// files or fewer that sum is still negative and becomes a huge unsigned value, whose remainder is
// still a valid index. An empty list gives 0, which avoids a division by zero.
int Part_KinectEffect::NextDepthFrame(int frame, size_t count) {
  if (count == 0) return 0;
  const int64_t sum = static_cast<int64_t>(frame) + 1 + 10 * static_cast<int64_t>(count);
  return static_cast<int>(static_cast<uint64_t>(sum) % static_cast<uint64_t>(count));
}

// At 60 frames a second each call adds 0.3, so from 0 the fourth call reaches 1.2, moves on and
// keeps 0.2. A long step of 0.2 s adds 3.6: one frame is taken now and the remaining 2.6 is worked
// off in later calls.
bool Part_KinectEffect::AdvanceDepthClock(float& clock, int& frame, size_t count, float delta) {
  clock += delta * kFramesPerSecond;
  if (!(clock > 1.0f)) return false;
  clock -= 1.0f;
  frame = NextDepthFrame(frame, count);
  return true;
}

// A velocity byte of 128 means no motion, and 0 to 255 maps to -1 to just under 1; 192 gives 0.5.
// Depth bytes 232 and 3 make 232 + 768 = 1000, stored as 3.90625.
void Part_KinectEffect::PackDepthTexel(const uint8_t* depth, const uint8_t* velocity, float out[3]) {
  out[0] = (static_cast<float>(velocity[0]) - 128.0f) * 0.0078125f;
  out[1] = (static_cast<float>(velocity[1]) - 128.0f) * 0.0078125f;
  out[2] = (static_cast<float>(depth[0]) + 256.0f * static_cast<float>(depth[1])) * 0.00390625f;
}

void Part_KinectEffect::LoaderThread(int which) {
  Part_KinectEffect* scene = loadingScene;
  if (!scene || (which != 0 && which != 1)) return;
  const char* path = which == 0 ? "../newresources//oxuplane.objb" : "../newresources//foryourlove.objb";
  const int first = which == 0 ? 40 : 35;
  // The second thread reads its size from Compute2, so Init has to call SetSize before the threads
  // start.
  const int width = which == 0 ? kStartGrid : scene->Compute2.width;
  const int height = which == 0 ? kStartGrid : scene->Compute2.height;
  // A mesh that cannot be read is named by the mesh reader; its set stays empty.
  scene->Sources[which].LoadAndSample(path, width, height, first, 17, TVector(1, 1, 1),
                                      TVector(-1000.0f, -1000.121f, -1000.0f), TVector(10000, 1000, 100), -1.0f);
}

void Part_KinectEffect::Init() {
  loadingScene = this;
  MaterialShader.Load("../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp");
  oxu::ReportProgress(engine, 1.0f);
  Compute1.SetSize(kRainGrid, kRainGrid);
  Compute1.SetCurlTexture(engine->SharedCompute.curlTexture);
  Compute1.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  Compute2.SetSize(kStartGrid, kStartGrid);
  Compute2.SetCurlTexture(engine->SharedCompute.curlTexture);
  Compute2.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  Sources[0].Allocate(kStartGrid, kStartGrid);
  Sources[1].Allocate(kStartGrid, kStartGrid);
  // From here to the joins, Sources[0] and Sources[1] belong to the two threads; Init must not
  // touch them in between.
  std::thread plane(&Part_KinectEffect::LoaderThread, 0);
  std::thread message(&Part_KinectEffect::LoaderThread, 1);
  oxu::ReportProgress(engine, 1.0f);
  oxu::PrintSeparator();
  LoadShaders();

  DepthNames.clear();
  VelocityNames.clear();
  for (int n = kFirstFrame; n <= kLastFrame; ++n) {
    // Numbers without a file are skipped, so a list index is not a frame number: if 176 is absent,
    // index 1 is frame 177. The velocity path is added even when its file is missing, which keeps
    // both lists in step.
    if (!oxu::RecordingFrameOpensForUpdate(DepthPath(n))) continue;
    DepthNames.push_back(DepthPath(n));
    VelocityNames.push_back(VelocityPath(n));
  }
  frameFiles_.assign(DepthNames.size(), oxu::RecordingFramePair());
  oxu::ReportMissingVelocityFrames(kRecording, VelocityNames, "those frames play with a still velocity");
  oxu::ReportProgress(engine, 2.0f);
  DepthWidth = DepthHeight = 0;
  if (DepthNames.empty()) {
    std::printf("Part_KinectEffect: no recorded frame \"%s\" to \"%s\"; the rain falls on an empty picture\n",
                DepthPath(kFirstFrame).c_str(), DepthPath(kLastFrame).c_str());
  } else {
    // A first frame that cannot be read is named by the frame reader; the rain falls on an empty picture.
    const cv::Mat first = oxu::LoadRecordingFrame(DepthNames.front());
    // The first listed frame fixes the size for the whole recording. If it cannot be read, the
    // width stays 0 and UploadDepthFrame refuses every index.
    if (!first.empty()) {
      DepthWidth = first.cols;
      DepthHeight = first.rows;
    }
  }
  DepthBuffer.assign(static_cast<size_t>(DepthWidth) * DepthHeight * 3, 0.0f);

  oxu::LoadRepeatingTexture(WoodTexture, "..//newresources//wood2.jpg", false, "Part_KinectEffect");

  glGenTextures(1, &DepthTextureId);
  glBindTexture(GL_TEXTURE_2D, DepthTextureId);
  // Without a usable frame the texture is a single zero texel, so the rain pass still has a
  // complete texture to sample.
  const int width = DepthWidth > 0 ? DepthWidth : 1, height = DepthHeight > 0 ? DepthHeight : 1;
  const float none[3] = {0, 0, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, width, height, 0, GL_RGB, GL_FLOAT,
               DepthBuffer.empty() ? none : DepthBuffer.data());
  // The texture has no mipmaps, and OpenGL's default minifying filter would leave it incomplete.
  // Nearest filtering also keeps neighbouring depths from being blended into values that were not
  // recorded.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);

  // Upload reads what the threads wrote, so both joins come first. A std::thread destroyed while
  // still joinable would also end the process.
  plane.join();
  message.join();
  Sources[0].Upload(kStartGrid, kStartGrid);
  Sources[1].Upload(kStartGrid, kStartGrid);
}

// Runs from Init and again on a reload, so whatever it sets up must stand being repeated.
void Part_KinectEffect::LoadShaders() {
  oxu::ReleaseComputeStorage(Compute1);
  oxu::ReleaseComputeStorage(Compute2);
  Compute1.Load("../shaders//KinectEffect/ComputeShader1Rain.cpp");
  Compute2.Load("../shaders//KinectEffect/ComputeShader1start.cpp");
  RainShader.Load("../shaders/KinectEffect/v_particlesRain.cpp", "../shaders/KinectEffect/f_particles.cpp");
  PostShader.Load("../shaders/KinectEffect/v_postprocess.cpp", "../shaders/KinectEffect/f_postprocessSSAO.cpp");
  // The fade-out time repeats kEndTime as a literal; a change to the scene's length has to be made
  // in both places.
  oxu::SetPostFadeOut(PostShader, 27.0f);
  StartShader.Load("../shaders/KinectEffect/v_particlesstart.cpp", "../shaders/KinectEffect/f_particlesstart.cpp");
}

bool Part_KinectEffect::UploadDepthFrame(int index) {
  if (index < 0 || index >= static_cast<int>(DepthNames.size()) || index >= static_cast<int>(VelocityNames.size()) ||
      DepthWidth <= 0)
    return false;
  // Lists filled by other means than Init get their files here.
  if (frameFiles_.size() != DepthNames.size()) frameFiles_.assign(DepthNames.size(), oxu::RecordingFramePair());
  cv::Mat depth, velocity;
  // A frame that cannot be used is named by the frame reader (once until its file changes); the
  // previous frame stays.
  if (!frameFiles_[index].Load(DepthNames[index], VelocityNames[index], cv::Size(DepthWidth, DepthHeight), depth,
                               velocity))
    return false;
  for (int y = 0; y < DepthHeight; ++y) {
    const uint8_t* d = depth.ptr<uint8_t>(y);
    const uint8_t* v = velocity.ptr<uint8_t>(y);
    // Image rows run from the top, texture rows from the bottom, so the rows are mirrored: in a
    // picture 480 high, row 0 is written to row 479.
    float* out = &DepthBuffer[3 * static_cast<size_t>(DepthHeight - 1 - y) * DepthWidth];
    for (int x = 0; x < DepthWidth; ++x) PackDepthTexel(d + 3 * x, v + 3 * x, out + 3 * x);
  }
  glBindTexture(GL_TEXTURE_2D, DepthTextureId);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, DepthWidth, DepthHeight, 0, GL_RGB, GL_FLOAT, DepthBuffer.data());
  return true;
}

void Part_KinectEffect::Update(Data_Interface* engine) {
  oxu::SceneClock clock;
  clock.limit = kEndTime;
  oxu::SceneClockStep(*this, engine, frameLog, kLogFile, clock);
}

TVector Part_KinectEffect::RecordedFigurePlacement() {
  return oxu::StandingViewerPlacement(TVector(0.0f, 0.62f, 0.0f), 1.8f);
}

oxu::HeadsetView Part_KinectEffect::HeadsetPlacement() const { return oxu::HeadsetView::At(RecordedFigurePlacement()); }

void Part_KinectEffect::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  // On the desktop the scene sets its own camera before anything reads engine->MVP; in headset
  // mode that call is left out.
  if (!engine->VRMode) engine->SetCamera(TVector(0, 0, 3), TVector(0, 0, 0), TVector(0, 1, 0), 45.0f);
  if (!oxu::ScenePrologue(*this, engine, [this] {
        LoadShaders();
    // The negative start is never used as a list index: the next step of the depth clock turns it
    // into a valid one before the upload.
    DepthFrame = kReloadFrame;
      }))
    return;

  UpdateParticles();
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);

  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &PostShader);
  PostShader.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
  oxu::ReportFrame("Part_KinectEffect", *this);
}

void Part_KinectEffect::AdvanceDepthPlayback() {
  // The delta belongs to the whole frame. Without this guard a second eye would add it again and
  // the recording would play at 36 frames a second. The start value -1 lets the first frame
  // through.
  if (depthPlaybackFrame_ == frameCount) return;
  depthPlaybackFrame_ = frameCount;
  // The frame number moves on even if the upload then fails, so a bad file costs its own slot
  // while the earlier picture stays and the timing is kept.
  if (!DepthNames.empty() && AdvanceDepthClock(DepthClock, DepthFrame, DepthNames.size(), deltaTime)) {
    UploadDepthFrame(DepthFrame);
  }
}

void Part_KinectEffect::UpdateParticles() {
  AdvanceDepthPlayback();
  const float t = time;
  Compute2.Bind(t, deltaTime);
  Compute2.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", Sources[0].positionTexture);
  Compute2.SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", Sources[0].colorTexture);
  Compute2.SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", Sources[0].uvTexture);
  Compute2.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", WoodTexture.Id);
  Compute2.SetFloat("PosY", engine->MouseY2);
  // The opening cloud stops moving at 10.8 s but is drawn until 12 s, so it stands still for its
  // last 1.2 s.
  if (static_cast<double>(t) < 10.8) Compute2.Dispatch();

  Compute1.Bind(t, deltaTime);
  // The rain takes the depth picture under the sampler name that carries mesh positions in the
  // opening cloud's pass.
  Compute1.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", DepthTextureId);
  Compute1.SetTexture(GL_TEXTURE_2D, 14, "YouLovePositionTexture", Sources[1].positionTexture);
  Compute1.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", WoodTexture.Id);
  Compute1.SetFloat("PosY", engine->MouseY2);
  // The rain is stepped from the start although it is drawn from 3 s, so it is already under way
  // when it appears.
  Compute1.Dispatch();
}

void Part_KinectEffect::RenderScene(Data_Interface* engine, bool lightPass) {
  // A click moves the clock to five times mouseX, so 2 jumps to 10 s. Clearing the button makes
  // one click one jump. The particles of this frame were already stepped with the old time.
  if (engine->LeftButton) {
    time = mouseX * 5.0f;
    engine->LeftButton = false;
  }
  time = std::fmax(time, 0.0f);
  oxu::BeginSceneDraw(0.0f, 0.0f, 0.0f);

  StartShader.Bind();
  StartShader.SetFloat("ScreenSize", engine->Width);
  StartShader.SetMat4("MVP", engine->MVP);
  oxu::SetParticleTextures(StartShader, Compute2, time);
  StartShader.SetFloat("Invocation", static_cast<float>(kStartGrid));
  const GLuint slotDepth = renderer->targets[VREngine2::kLargeSlot].framebuffer.DepthTexture;
  StartShader.SetTexture(GL_TEXTURE_2D, 16, "texture2d_depth", slotDepth);
  if (time < 12.0f) oxu::DrawParticlePoints(Compute2.storageBuffer0, kStartGrid * kStartGrid);

  RainShader.Bind();
  RainShader.SetFloat("ScreenSize", engine->Width);
  RainShader.SetMat4("MVP", engine->MVP);
  oxu::SetParticleTextures(RainShader, Compute1, time);
  RainShader.SetFloat("Invocation", static_cast<float>(kRainGrid));
  // Additive blending gives the same sum in any order, so the 1,048,576 points need no sorting.
  // With the depth test on, nearer points would hide others and their light would be lost.
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_ONE, GL_ONE);
  if (time > 3.0f) oxu::DrawParticlePoints(Compute1.storageBuffer0, kRainGrid * kRainGrid);
  glEnable(GL_DEPTH_TEST);
}
