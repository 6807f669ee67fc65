/*
 * Draws a town point cloud under a scripted camera with statue particles, smog slices and a sky
 * cube, then uses the optical flow between successive pictures in a second post pass. Init starts
 * a loader thread that PostInit must join before the sampled mesh is uploaded. Update moves the
 * clock; Render steps the particles, draws the scene, runs the first post pass, measures the flow
 * at quarter size and runs the second. CameraAt, ShakeScale, ClockStep and RunsParticles derive
 * the timing from their arguments alone. The functions at the end prepare the town's cloud files
 * and report success as 0.
 */
#include "scenes/Part_LidarAO.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <opencv2/video/tracking.hpp>

#include "assets/TPointCloud.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "math/TSpline.h"
#include "platform/Console.h"
#include "platform/ImageWindows.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/SceneFrame.h"
#include "scenes/TAOBaker.h"
#include "scenes/TownClouds.h"

namespace {

constexpr char kScene[] = "Part_LidarAO";
constexpr char kLogFile[] = "c://temp//3.fps";
constexpr int kSpaceKey = 44;

// The scene the loader thread fills, and the thread.
Part_LidarAO* lidarAOScene = nullptr;
// PostInit joins this thread. A std::thread that is destroyed or assigned over while joinable ends
// the process, so the join cannot be dropped.
std::thread lidarAOLoader;

// The low flight's open curve, in the cloud's own coordinates.
const TSpline& FlightCurve() {
  // Built on the first call and shared afterwards. CameraAt takes x and z from the curve and sets
  // its own heights, so the 0.003 in the points does not reach the camera.
  static const TSpline curve = [] {
    TSpline s;
    const float points[7][3] = {{0.0242f, 0.003f, -0.0304f}, {0.0171f, 0.003f, -0.0288f}, {0.002f, 0.003f, -0.0212f},
                                {-0.0086f, 0.003f, -0.0073f}, {-0.0161f, 0.003f, 0.016f}, {0.0027f, 0.003f, 0.0021f},
                                {0.0161f, 0.003f, -0.0104f}};
    for (const auto& p : points) s.AddPoint(TVector(p[0], p[1], p[2]));
    s.SetClosed(false);
    return s;
  }();
  return curve;
}

// A sideways tracking shot from a to b: the camera at the share f of the way, looking `side` (1 or
// -1) across the track and down to `lookHeight`.
void TrackingShot(const TVector& a, const TVector& b, float f, float side, float lookHeight, TVector& eye,
                  TVector& target) {
  // The share f is not clamped. Both callers give a and b the same height, so n is level and w is
  // a unit vector at right angles to it; a slope between them would shorten w and pull the target
  // nearer than 0.02.
  const TVector q = a + (b - a) * f;
  TVector n = b - a;
  n.Normalize();
  const TVector w(-n.z, 0.0f, n.x);
  eye = TVector(q.x, 0.009f, q.z);
  target = TVector(q.x + side * 0.02f * w.x, lookHeight, q.z + side * 0.02f * w.z);
}

}  // namespace

// The low flight is computed first for any t, and the later blocks overwrite it, so their order
// matters: at t = 50 the blocks for 27, 44 and 48 s all run and the last one wins. A new shot has
// to be placed with that in mind.
Part_LidarAO::CameraPose Part_LidarAO::CameraAt(float t, float wheel) {
  CameraPose pose;
  const float k = static_cast<float>(0.17 * t + 0.3);
  TVector p1, p2;
  FlightCurve().Evaluate(k, &p1);
  // The camera looks at a point a quarter of a curve parameter ahead of itself, so it turns into a
  // bend before it gets there.
  FlightCurve().Evaluate(k + 0.25f, &p2);
  const float e = EaseCurve(0.1f * t, 3.0f);
  // The ease lowers the eye: a value of 0 gives a height of 0.024 and a value of 1 gives 0.006.
  pose.eye = TVector(p1.x, static_cast<float>(0.006 * (4.0 - 3.0 * e)), p1.z + 0.0027f);
  pose.target = TVector(p2.x, 0.0028f, p2.z + 0.0027f);

  // Both tracking shots share this slow share of the way: 0.57 at 17 s, 0.62 at 22 s and 0.67 at
  // 27 s. Each shot therefore covers a twentieth of its track.
  const float f = static_cast<float>(0.01 * ((t - 17.0) + 57.0));
  if (t > 17.0f && t < 22.0f)
    TrackingShot(TVector(0.031f, 0.005f, -0.0253f), TVector(-0.0134f, 0.005f, 0.0228f), f, 1.0f, -0.005f, pose.eye,
                 pose.target);
  if (t >= 22.0f && t < 27.0f) {
    TrackingShot(TVector(-0.00104f, 0.005f, -0.0253f), TVector(-0.04544f, 0.005f, 0.0228f), f, -1.0f, -0.0036f, pose.eye,
                 pose.target);
    // The wheel's effect grows from nothing at 22 s, so the cut has no jump: a wheel value of 4 at
    // 24.5 s raises the eye from 0.009 to 0.010.
    pose.eye.y = static_cast<float>(0.009 + (t - 22.0) * wheel * 0.0001);
  }
  if (t >= 27.0f) {
    // The orbit turns at 0.1 radians a second with a radius of 0.018, from -3.7 at 27 s to -5.4 at
    // 44 s. Its centre lies 0.003 behind the target in z, so the viewing distance changes a little
    // on the way.
    const double a = -0.1 * t - 1.0;
    pose.target = TVector(-0.0036f, -0.0018f, 0.0037f);
    pose.eye = TVector(static_cast<float>(pose.target.x + 0.018 * std::sin(a)), 0.015f,
                       static_cast<float>(pose.target.z + 0.018 * std::cos(a) + 0.003));
  }
  if (t >= 44.0f) {
    // Eye and target rise together by 0.0012 a second, which keeps the downward angle steady along
    // the height; by 48 s both are 0.0048 higher and the eye has slid 0.004 sideways.
    const float d = static_cast<float>(0.0012 * (t - 44.0));
    pose.target = TVector(-0.0002f, d, 0.0037f);
    pose.eye = TVector(static_cast<float>(-0.0002 - 0.001 * (t - 44.0)), 0.015f + d, 0.0217f);
  }
  if (t >= 48.0f) {
    // The eye backs away slowly along a fixed direction: 0.036 at 48 s and 0.00072 more each
    // second. Only x and z of that direction are used, the height coming from y below.
    const float reach = static_cast<float>(0.036 * (1.0 + 0.02 * (t - 48.0)));
    const TVector along(std::sin(1.2f), 0.05f, std::cos(1.2f));
    const TVector F = along * reach;
    const float y = static_cast<float>(-0.00025 * (t - 44.0 + 0.01 * wheel) - 0.0027);
    pose.eye = TVector(F.x + 0.0001f, y + 0.0011f, F.z + 0.0037f);
    pose.target = TVector(0.0001f, y + 0.01f, 0.0037f);
    // This cut starts from the eye just set above: it goes half the way to the target and then
    // adds a fixed offset. The target stays the same, so at 51.5 s the view falls back to the slow
    // retreat.
    if (t >= 50.0f && t < 51.5f) pose.eye = pose.eye + (pose.target - pose.eye) * 0.5f + TVector(-0.01f, 0.0198f, 0.0038f);
  }
  // During the flight the picture is rolled, the up vector leaning about 11 degrees towards x.
  // gluLookAt does not need it to have unit length.
  pose.up = t < 17.0f ? TVector(0.2f, 1.0f, 0.0f) : TVector(0.0f, 1.0f, 0.0f);
  return pose;
}

// From 17 s the base shake is four times that of the flight. The eased part is timed from 37 s to
// 39 s; an ease of 1 adds 1.75 times the base, which makes 2.75 in all.
float Part_LidarAO::ShakeScale(float t) {
  const double s = t < 17.0f ? 1.6965000000000004e-07
                             : EaseCurve(static_cast<float>((t - 37.0) / 2.0), 3.0f) * 0.35 * 0.01 * 0.00033930000000000006 +
                                   6.786000000000002e-07;
  return static_cast<float>(0.7 * s);
}

// The first 15 scene seconds pass in 12.5 real ones. The choice uses the time before the step, so
// the step that crosses 15 s is still a fast one.
float Part_LidarAO::ClockStep(float time, float frameStep) { return time < 15.0f ? frameStep * 1.2f : frameStep; }

// The first 0.6 s lets the compute pass run at the start of the scene. The restart at 31 s comes a
// second before the points are drawn, so they are already moving when they appear.
bool Part_LidarAO::RunsParticles(float t) { return t > 31.0f || static_cast<double>(t) < 0.6; }

// Stores flow in half-pixel steps around 128: 3.5 pixels gives 135, and -70 pixels would give -12
// and is held at 0. Motion from -64 to 63.5 pixels fits in the byte.
void Part_LidarAO::EncodeFlow(float fx, float fy, uint8_t out[3]) {
  auto byte = [](float f) {
    const float v = 2.0f * f + 128.0f;
    // A flow that is not a number (a flat picture gives none, but nothing promises it) reads as still.
    if (!(v == v)) return static_cast<uint8_t>(128);
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f));
  };
  out[0] = byte(fx);
  out[1] = byte(fy);
  out[2] = 0;
}

void Part_LidarAO::UploadFlowImage(uint32_t texture, const cv::Mat& image) {
  glBindTexture(GL_TEXTURE_2D, texture);
  if (image.empty() || image.type() != CV_8UC3) return;
  // The upload reads one block of memory, so an image with gaps between its rows is first copied
  // into one without.
  const cv::Mat packed = image.isContinuous() ? image : image.clone();
  // Rows of three-byte pixels are a multiple of 4 bytes only when the width is.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, packed.cols, packed.rows, 0, GL_RGB, GL_UNSIGNED_BYTE, packed.data);
  // Back to OpenGL's default, since other uploads rely on this shared state.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void Part_LidarAO::Init() {
  // The thread reads this pointer and the compute size, so both are set before it starts.
  lidarAOScene = this;
  cameraPath.Load("..//newresources//try1.sav");
  oxu::LoadRepeatingTexture(skyTexture, "c://temp//skybox.bmp", true, kScene);
  // An empty readBack is Render's sign to make the flow buffers, windows and texture for the
  // current target size.
  readBack.clear();
  compute.SetSize(kGridSize, kGridSize);
  compute.SetCurlTexture(engine->SharedCompute.curlTexture);
  compute.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  particleSource.Allocate(kGridSize, kGridSize);
  oxu::StartThreadInto(lidarAOLoader, &Part_LidarAO::LoaderThread);
  LoadShaders();
  // Loads 2.ascbb, the quantized file PrepareTownClouds writes. If it cannot be loaded, nothing is
  // uploaded.
  if (oxu::LoadTownCloud(townCloud, std::string("..//newresources//2.ascb") + "b", "Part_LidarAO")) townCloud.Upload();
}

void Part_LidarAO::LoaderThread() {
  Part_LidarAO* scene = lidarAOScene;
  if (!scene) return;
  const char* path = "..//newresources//agalma2.objb";
  // A mesh that cannot be read is named by the mesh reader; its particles stay empty.
  scene->particleSource.LoadAndSample(path, scene->compute.width, scene->compute.height, 3, 1, TVector(1, 1, 1),
                                      TVector(-1000, -0.0f, -1000), TVector(10000, 1000, 100), -1.0f);
}

// The upload needs the render thread and the finished samples, so it waits here for the loader.
void Part_LidarAO::PostInit() {
  if (lidarAOLoader.joinable()) lidarAOLoader.join();
  particleSource.Upload();
}

// BakeTownAO calls this on a scene whose Init never ran, so it must not depend on anything Init
// sets up.
void Part_LidarAO::LoadShaders() {
  oxu::ClearConsole();
  skyProgram.Load("../shaders/common/v_fixed4b.cpp", "../shaders/common/f_fixedtexture4b.cpp");
  cloudProgram.Load("../shaders/LidarAO/v_Material1.cpp", "../shaders/LidarAO/f_Material1.cpp");
  treesProgram.Load("../shaders/LidarAO/v_Material1Trees.cpp", "../shaders/LidarAO/f_Material1.cpp");
  oxu::ReleaseComputeStorage(compute);
  compute.Load("../shaders//LidarAO/ComputeShader1.cpp");
  particleProgram.Load("../shaders/LidarAO/v_particles.cpp", "../shaders/LidarAO/f_particles.cpp");
  postProgram.Load("../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAO.cpp");
  flowPostProgram.Load("../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAOFlow.cpp");
  smogProgram.Load("../shaders/LidarAO/v_smog.cpp", "../shaders/LidarAO/f_Smog.cpp");
}

void Part_LidarAO::Update(Data_Interface* engine) {
  this->engine = engine;
  // The particles get this stretched delta too, so they keep pace with the scene clock.
  deltaTime = ClockStep(time, engine->DeltaTime);
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
  fpsLog.Open(kLogFile);
  // The logged rate follows the scene's step, not the real one: during the first 15 s, 60 frames a
  // second are written as 50.
  fpsLog.Log(time, static_cast<float>(1.0 / static_cast<double>(deltaTime)));
}

void Part_LidarAO::UpdateParticles() {
  if (!RunsParticles(time)) return;
  compute.Bind(time, deltaTime);
  compute.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", particleSource.positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", particleSource.colorTexture);
  compute.SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", particleSource.uvTexture);
  compute.SetFloat("PosY", engine->MouseY2);
  compute.Dispatch();
  // The flow step and the scene bind textures without naming a unit, so unit 0 is made active
  // again.
  glActiveTexture(GL_TEXTURE0);
}

void Part_LidarAO::Render(Data_Interface* engine) {
  if (finished) return;
  this->engine = engine;
  if (!oxu::detail::PublishSceneState(*this, engine)) return;
  UpdateParticles();
  oxu::EchoHeldKeys(*engine);
  if (engine->Keys[kSpaceKey]) {
    LoadShaders();
    // LoadShaders has just released the particle storage. Going back to 0 puts the scene inside
    // the first 0.6 s, when the compute pass runs again.
    time = 0.0f;
    engine->Keys[kSpaceKey] = false;
  }

  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);

  // The quarter size comes from the left eye's target (both eye targets have one size); the
  // pictures the flow and the second pass read are the drawn eye's own.
  const TFrameBuffer& sizeTarget = renderer->targets[VREngine2::kEyeSlotLeft].framebuffer;
  const TFrameBuffer& target =
      renderer->targets[eye != 0 ? VREngine2::kEyeSlotRight : VREngine2::kEyeSlotLeft].framebuffer;
  const int qw = sizeTarget.Width / 4, qh = sizeTarget.Height / 4;
  // Made on the first frame because the size comes from the eye target: 1920 x 1080 gives 480 x
  // 270 and a buffer of 518,400 bytes. The sizes are kept, and a later change of the target turns
  // the flow off instead of overrunning these buffers.
  if (readBack.empty() && qw > 0 && qh > 0) {
    readBack.resize(static_cast<size_t>(qw) * qh * 4);
    flowWidth = qw;
    flowHeight = qh;
    // The previous frame of each eye's first flow has never been drawn: it starts black.
    for (cv::Mat(&pair)[2] : greyFrames)
      for (cv::Mat& grey : pair) grey = cv::Mat::zeros(qh, qw, CV_8UC1);
    flowField = cv::Mat::zeros(qh, qw, CV_32FC2);
    oxu::ProgramImageWindows().NamedWindow("Display window", oxu::kWindowAutosize);
    oxu::ProgramImageWindows().NamedWindow("Display window2", oxu::kWindowAutosize);
    flowImage = cv::Mat::zeros(qh, qw, CV_8UC3);
    glGenTextures(1, &flowTexture);
    glBindTexture(GL_TEXTURE_2D, flowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, qw, qh, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  }

  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &postProgram);
  postProgram.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);

  // The flow needs the sizes it was made for; an eye target under 4 pixels on a side has no flow.
  const bool flows = !readBack.empty() && qw == flowWidth && qh == flowHeight;
  if (flows) {
    const int eyeIndex = eye != 0 ? 1 : 0;
    cv::Mat(&pair)[2] = greyFrames[eyeIndex];
    glViewport(0, 0, qw, qh);
    // Each eye counts its own frames, so its two grey pictures take turns: count 5 writes picture
    // 1, and count 6 writes picture 0 and compares it with picture 1. A shared counter would
    // compare one eye with the other.
    const int32_t counter = flowFrameCounter[eyeIndex] += 1;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // With no program bound the quad goes through the fixed pipeline, so matrices left by earlier
    // drawing would shift it; identities let it fill the quarter-size viewport.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glUseProgram(0);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glColor3f(1, 1, 1);
    glBindTexture(GL_TEXTURE_2D, target.SpareTexture);
    DrawFullscreenQuad();
    // Four-byte pixels meet this alignment at any width, so the rows arrive without padding and
    // fit readBack exactly.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, qw, qh, GL_RGBA, GL_UNSIGNED_BYTE, readBack.data());

    const int current = counter % 2, previous = (counter + 1) % 2;
    uint8_t* grey = pair[current].data;
    const size_t pixels = static_cast<size_t>(qw) * qh;
    // The red channel serves as the grey value. The flat index works because cv::Mat::zeros makes
    // images without gaps between rows.
    for (size_t i = 0; i < pixels; ++i) grey[i] = readBack[4 * i];
    // Four pyramid levels, each half the size of the last, find larger motions than the window of
    // 2 could by itself. The result is in pixels of the quarter picture, so 1 stands for four
    // pixels of the eye target. Flag 0 means the last flow is not taken as a first guess.
    cv::calcOpticalFlowFarneback(pair[previous], pair[current], flowField, 0.5, 4, 2, 4, 3, 1.2, 0);
    const cv::Vec2f* flow = flowField.ptr<cv::Vec2f>(0);
    uint8_t* encoded = flowImage.data;
    for (size_t i = 0; i < pixels; ++i) EncodeFlow(flow[i][0], flow[i][1], encoded + 3 * i);
    // Both eyes share this texture. That works because the second post pass of the same Render
    // reads it before the other eye overwrites it.
    UploadFlowImage(flowTexture, flowImage);

    // The debug windows show the left eye's flow.
    oxu::ImageWindows& windows = oxu::ProgramImageWindows();
    if (eyeIndex == 0) {
      windows.ShowImage("fafa", flowImage);
      windows.ShowImage("Display window", pair[current]);
      windows.ShowImage("Display window2", pair[previous]);
    }
    windows.WaitKey(2);
    // The flow step shrank the viewport to a quarter; this puts back the full eye size for the
    // pass that follows.
    glViewport(0, 0, sizeTarget.Width, sizeTarget.Height);
  }

  slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &flowPostProgram);
  // Bound after BindTargetTextures so that unit 0 ends up with the drawn eye's picture, the same
  // one the flow was measured from.
  flowPostProgram.SetTexture(GL_TEXTURE_2D, 0, "Texture1", target.SpareTexture);
  flowPostProgram.SetTexture(GL_TEXTURE_2D, 11, "TextureFlow", flowTexture);
  flowPostProgram.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
  oxu::ReportFrame(kScene, *this);
}

void Part_LidarAO::RenderScene(Data_Interface* engine, bool /*lightPass*/) {
  oxu::ScrubClock(*this, engine, 40.0f, 0.0f);
  // Read after ScrubClock, which can move the clock, so that the camera, the smog and the programs
  // all use one time.
  const float t = time;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glUseProgram(0);

  float projection[16], modelView[16];
  oxu::ReadScenePerspective(*engine, 35.0, 0.001, 0.4, projection);

  const CameraPose pose = CameraAt(t, engine->Wheel);
  // A camera path too short for the shake leaves the target where the script put it.
  TVector direction = pose.target - pose.eye;
  direction.Normalize();
  // The cross product with the vertical gives a level sideways direction. The shake moves the
  // target along it and up or down while the eye stays put, so the view turns slightly without the
  // camera travelling.
  const TVector side = direction.Cross(TVector(0, 1, 0));
  const float s = ShakeScale(t);
  const TVector shake = oxu::CameraShakeOffset(cameraPath, t, s, s, 0.0f);
  const TVector target = pose.target + side * shake.x + TVector(0, shake.y, 0);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glLoadIdentity();
  gluLookAt(pose.eye.x, pose.eye.y, pose.eye.z, target.x, target.y, target.z, pose.up.x, pose.up.y, pose.up.z);
  // The matrix is read back because the programs take the view as a uniform.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glColor3f(1, 1, 0);
  // The same seed every frame makes any random numbers drawn from here on repeat, so they cannot
  // flicker from frame to frame.
  oxu::SeedRandom(424);

  cloudProgram.Bind();
  cloudProgram.SetFloat("ttime", t);
  cloudProgram.SetFloat("PosY", engine->MouseY2);
  cloudProgram.SetFloat("PosX", engine->MouseX2);
  cloudProgram.SetMat4("MV", modelView);
  cloudProgram.SetMat4("MP", projection);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  cloudProgram.SetFloat("pass", 1.0f);
  townCloud.Draw(1.0f, false);

  treesProgram.Bind();
  treesProgram.SetFloat("ttime", t);
  treesProgram.SetMat4("MV", modelView);
  treesProgram.SetMat4("MP", projection);

  particleProgram.Bind();
  particleProgram.SetMat4("MV", modelView);
  particleProgram.SetMat4("MP", projection);
  particleProgram.SetMat4("MVP", engine->MVP);
  oxu::SetParticleTextures(particleProgram, compute, t);
  particleProgram.SetFloat("ScreenSize", engine->Width);
  const GLuint depth = renderer ? renderer->targets[VREngine2::kLargeSlot].framebuffer.DepthTexture : 0;
  particleProgram.SetTexture(GL_TEXTURE_2D, 16, "texture2d_depth", depth);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  // Passes a count of 0 up to and including 32 s, so the statue's particles stay hidden while the
  // compute pass is already running.
  oxu::DrawParticlePoints(compute.storageBuffer0, t > 32.0f ? kGridSize * kGridSize : 0);

  // The smog slices, under the product of the camera's two matrices.
  TMat4 viewArray, projectionArray;
  std::copy(modelView, modelView + 16, viewArray.m);
  std::copy(projection, projection + 16, projectionArray.m);
  // This program's MV uniform holds view and projection together, whereas the cloud and sky
  // programs take them as MV and MP.
  const TMat4 combined = viewArray * projectionArray;
  smogProgram.Bind();
  smogProgram.SetMat4("MV", combined.m);
  smogProgram.SetMat4("Local", TMat4().m);
  smogProgram.SetFloat("ttime", t);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
  if (t >= 27.0f && t < 51.5f) {
    // The slices lie 0.000375 apart, from height 0 to 0.014625. Between 27 s and 48 s the eye is
    // at 0.015 or higher, so going upwards draws them from far to near, as alpha blending needs.
    for (int i = 0; i < 40; ++i) {
      smogProgram.SetFloat("slice", static_cast<float>(i));
      const float y = i * 0.015f / 40.0f;
      glColor4f(0.7f, 0.3f, 0.3f, 0.04f);
      glBegin(GL_QUADS);
      glVertex3f(-1, y, -1);
      glVertex3f(1, y, -1);
      glVertex3f(1, y, 1);
      glVertex3f(-1, y, 1);
      glEnd();
    }
  }
  glDisable(GL_BLEND);
  glDisableClientState(GL_VERTEX_ARRAY);
  glEnable(GL_DEPTH_TEST);

  skyProgram.Bind();
  skyProgram.SetFloat("ttime", t);
  skyProgram.SetFloat("height", engine->Height);
  skyProgram.SetMat4("MV", modelView);
  skyProgram.SetMat4("MP", projection);
  skyProgram.SetMat4("Local", TMat4::Rotate(TVec3(0, 1, 0), 0.0f).m);
  skyProgram.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", skyTexture.Id);
  // The flag changes at 48 s, together with the camera's last main shot.
  oxu::DrawAddedSkyCube(0.034f, t >= 48.0f);
  glUseProgram(0);
}

void Part_LidarAO::Hook2() {}

void Part_LidarAO::OnAction() {}

void Part_LidarAO::Hook4() {}

namespace {

// Set by the town bake for the rest of the process: this scene's form of the bake then jitters its
// upper views.
bool townBakeJitter = false;

constexpr char kTownCloud[] = "..//newresources//smalltown.ascb";

}  // namespace

// Needs a current OpenGL context, as it builds the programs first and hands cloudProgram to the
// bake. The jitter flag it sets stays on after it returns.
int BakeTownAO(Part_LidarAO& scene) {
  scene.LoadShaders();
  townBakeJitter = true;
  AOBakeOptions options;
  options.jitter = townBakeJitter;
  const int code = BakeCloudFile(scene.cloudProgram, kTownCloud, 700, 6, options);
  if (code == 0) std::printf("==============================================> %sb\n", kTownCloud);
  return code;
}

// Two bounds do the cutting, x at -0.01 and z at -0.005; the others lie far outside a town
// measured in hundredths. Nothing is written if the source cannot be loaded.
int CropTownPoints() {
  TPointCloud cloud;
  if (!cloud.Load("c://temp//smalltown.ascb")) return 1;
  const bool written = cloud.CropAndSave(TVector(-1000, -10000, -10000), TVector(-0.01f, 10, -0.005f),
                                         "c://temp//smalltown2.ascb");
  return written ? 0 : 1;
}

namespace oxu {

// The scene lives for this call alone and goes through neither Init nor PostInit, so no loader
// thread is started.
int RunBakeTownAO(Data_Interface&) {
  Part_LidarAO scene;
  return BakeTownAO(scene);
}

int RunCropTownPoints(Data_Interface&) { return CropTownPoints(); }

}  // namespace oxu

// Crops, copies, bakes and then quantizes, each step using files from the ones before. The first
// failure returns 1 and leaves the files already written in place.
int PrepareTownClouds() {
  if (CropTownPoints() != 0) return 1;
  std::error_code error;
  const std::string quarter = oxu::ResolvePath("..//newresources//smalltown2.ascb");
  // The error_code form reports a failed copy through the variable instead of throwing, and
  // overwriting lets the preparation be run again.
  std::filesystem::copy_file(oxu::ResolvePath("c://temp//smalltown2.ascb"), quarter,
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::printf("Point cloud: %s: cannot copy the cropped quarter here: %s\n", quarter.c_str(), error.message().c_str());
    return 1;
  }
  Part_LidarAO town;
  if (BakeTownAO(town) != 0) return 1;
  Part_LidarAOStart start;
  if (BakeTown2AO(start) != 0) return 1;
  // The scenes read the baked clouds in their quantized form.
  const struct {
    const char* baked;
    // The second pair names one file twice: the baked cloud is loaded and then replaced by its
    // quantized form. The first pair keeps the baked file and writes the 2.ascbb that Init loads.
    const char* quantized;
  } forms[] = {{"..//newresources//smalltown.ascbb", "..//newresources//2.ascbb"},
               {"..//newresources//smalltown2.ascbb", "..//newresources//smalltown2.ascbb"}};
  for (const auto& form : forms) {
    TPointCloud cloud;
    if (!cloud.Load(form.baked) || !cloud.SaveCompressed(form.quantized)) return 1;
  }
  return 0;
}

namespace oxu {

int RunPrepareTownClouds(Data_Interface&) { return PrepareTownClouds(); }

}  // namespace oxu

oxu::HeadsetView Part_LidarAO::HeadsetPlacement() const {
  // The town is framed by the scene's own camera in both eyes, and so are the statue's particles, the
  // smog and the sky cube (the eye matrices are not read): they stay on the eyes together.
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
