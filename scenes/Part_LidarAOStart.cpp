/*
 * Draws a point cloud from a camera scripted by time alone, then runs a full-screen post pass over
 * the result. CameraAt, ShaderTime and ShakeScale turn the scene clock into the shot, the shader's
 * clock and the shake's strength, and RenderScene combines them. RenderScene leaves the shake
 * offsets in two file-level variables that Render hands to the post program, so the scene pass has
 * to come before the post pass. Init must have loaded the camera path, programs and cloud before
 * the first frame. The bake entry at the end borrows the scene's material program without running
 * Init.
 */
#include "scenes/Part_LidarAOStart.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Console.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"
#include "scenes/TownClouds.h"

namespace {

constexpr int kSpaceKey = 44;
constexpr char kLogFile[] = "c://temp//3.fps";

// The last shake offsets, which the post pass receives.
float rePosX = 0.0f;
float rePosY = 0.0f;

}  // namespace

// The first pose is the fallback for times outside the three windows below, each of which replaces
// it whole. The windows are half-open, so a cut falls exactly on its bound: t = 13 is already back
// on the fallback, with eye x = 0.4 * 13 + 22 = 27.2.
Part_LidarAOStart::CameraPose Part_LidarAOStart::CameraAt(float t) {
  CameraPose pose{TVector(0.4f * t + 22.0f, 2.2f * EaseCurve(0.17f * (t - 23.0f), 3.0f) - 0.5f, 0.0f),
                  TVector(0.0f, -0.5f, 0.0f)};
  // Eye and aim slide along x at the same 0.4 a second, so the view direction stays fixed. At t =
  // 10 the eye is (5.9, 0.6, 1.3) and the aim (1.6, -0.2, 2.1).
  if (t >= 8.0f && t < 13.0f) pose = {TVector(0.4f * (t - 6) + 4.3f, 0.6f, 1.3f), TVector(0.4f * (t - 6), -0.2f, 2.1f)};
  // Here eye and aim drift apart in z, which turns the view as it moves: at t = 22 the eye is
  // (11.5, 1.9, -6.1) and the aim (0.4, 0.1, -5.7).
  if (t >= 21.0f && t < 24.0f)
    pose = {TVector(10.1f + 1.4f * (t - 21), 1.9f, 0.2f * (t - 21) - 6.3f), TVector(0.4f, 0.1f, -5.5f - 0.2f * (t - 21))};
  if (t >= 26.0f && t < 28.0f) pose = {TVector(14.1f - 1.2f * (t - 26), 1.9f, 10.6f), TVector(0.4f, 0.9f, -4.6f)};
  return pose;
}

// The result is not monotonic. With the wheel at 0 it climbs towards 13, drops to 8 at t = 13,
// reaches 19 at t = 24 and is 16 at t = 25. The wheel's window ends where the first subtraction
// starts, so the two never combine.
float Part_LidarAOStart::ShaderTime(float t, float wheel) {
  float shaderTime = t;
  if (t >= 8.0f && t < 13.0f) shaderTime = t - wheel;
  if (t >= 13.0f) shaderTime -= 5.0f;
  if (t > 24.0f) shaderTime -= 4.0f;
  return shaderTime;
}

// The shake is added after the aim has been multiplied by kSceneScale, so these factors are in
// scaled units and must change along with that constant.
double Part_LidarAOStart::ShakeScale(float t) { return t < 13.0f ? 8.4825e-8 : 6.786e-7; }

void Part_LidarAOStart::Init() {
  cameraPath.Load("..//newresources//try1.sav");
  skyTexture.LoadFromFile("c://temp//skybox.bmp", true);
  // Id 0 means there is no texture; binding it would set the wrap mode on GL's default texture
  // instead.
  if (skyTexture.Id != 0) {
    glBindTexture(GL_TEXTURE_2D, skyTexture.Id);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
  LoadShaders();
  // Upload runs only after a successful load, while the progress call below is made either way.
  if (oxu::LoadTownCloud(townCloud, "..//newresources//smalltown2.ascbb", "Part_LidarAOStart")) townCloud.Upload();
  oxu::ReportProgress(engine, 1.0f);
}

void Part_LidarAOStart::PostInit() {}

void Part_LidarAOStart::LoadShaders() {
  oxu::ClearConsole();
  skyProgram.Load("../shaders/common/v_fixed2.cpp", "../shaders/common/f_fixedtexture2.cpp");
  materialProgram.Load("../shaders/LidarAOStart/v_Material1.cpp", "../shaders/LidarAOStart/f_Material1.cpp");
  // The trees program shares its fragment shader with materialProgram, so an edit to
  // f_Material1.cpp changes both.
  treesProgram.Load("../shaders/LidarAOStart/v_Material1Trees.cpp", "../shaders/LidarAOStart/f_Material1.cpp");
  particleProgram.Load("../shaders/LidarAOStart/v_particles.cpp", "../shaders/LidarAOStart/f_particles.cpp");
  postProgram.Load("../shaders/LidarAOStart/v_postprocess.cpp", "../shaders/LidarAOStart/f_postprocessSSAO.cpp");
  smogProgram.Load("../shaders/LidarAOStart/v_smog.cpp", "../shaders/LidarAOStart/f_Smog.cpp");
}

void Part_LidarAOStart::Update(Data_Interface* engine) {
  oxu::SceneClock clock;
  clock.limit = static_cast<float>(kEndTime);
  clock.logAfterStep = true;
  oxu::SceneClockStep(*this, engine, frameLog, kLogFile, clock);
}

void Part_LidarAOStart::Render(Data_Interface* engine) {
  if (finished) return;
  this->engine = engine;
  engine->Aux[0] = time;
  renderer = engine->Renderer;
  // The device list can be empty, and front() on an empty list is undefined, hence the test before
  // it.
  if (renderer && !renderer->devices.empty()) engine->Aux[1] = renderer->devices.front().position[0];
  eye = engine->Eye;
  oxu::EchoHeldKeys(*engine);
  if (engine->Keys[kSpaceKey]) {
    LoadShaders();
    time = 0.0f;
    // Clearing the key here makes one press reload and restart once; left set, it would trigger
    // again on the next frame.
    engine->Keys[kSpaceKey] = false;
  }
  if (!renderer) return;

  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  // The eye target is resolved before the post pass, which samples the finished picture.
  renderer->ResolveEyeTarget(eye);

  renderer->BeginPostTarget(eye);
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &postProgram);
  postProgram.SetFloat("ttime", time);
  postProgram.SetVec3("resolution", engine->Width, engine->Height, 0.0f);
  postProgram.SetTexture(GL_TEXTURE_2D, 34, "MyTextureSky", skyTexture.Id);
  // These are this frame's offsets, written by the RenderScene call above.
  postProgram.SetFloat("RePosX", rePosX);
  postProgram.SetFloat("RePosY", rePosY);
  // The sky is the picture's own, as the town the scene's camera frames: on a headset both stay on
  // the eyes as the head turns (no engine camera, no eye matrices).
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
  oxu::ReportFrame("Part_LidarAOStart", *this);
}

void Part_LidarAOStart::RenderScene(Data_Interface* engine, bool /*lightPass*/) {
  oxu::ScrubClock(*this, engine, 10.0f, 0.0f);
  // The clock is copied after ScrubClock, which receives the scene itself, so the camera, shake
  // and shader below all work from one time.
  const float t = time;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  // gluLookAt multiplies the current matrix, so the modelview has to be selected and reset before
  // the camera is applied.
  glLoadIdentity();
  glUseProgram(0);

  float projection[16], modelView[16];
  oxu::ReadScenePerspective(*engine, 25.0, 0.001, 0.4, projection);

  const CameraPose pose = CameraAt(t);
  const TVector eyePoint = pose.eye * kSceneScale, aim = pose.aim * kSceneScale;
  // A camera path too short for the shake leaves the aim as it is and the offsets at zero.
  TVector direction = aim - eyePoint;
  direction.Normalize();
  const TVector up(0, 1, 0);
  // The cross product of direction and up points to the viewer's right: a direction of (0, 0, -1)
  // gives (1, 0, 0). It is not normalized, so sideways shake weakens as the view tilts up or down.
  const TVector side(direction.y * up.z - direction.z * up.y, direction.z * up.x - direction.x * up.z,
                     direction.x * up.y - direction.y * up.x);
  const float k = static_cast<float>(ShakeScale(t));
  const TVector shake = oxu::CameraShakeOffset(cameraPath, t, k, k, 0.0f);
  rePosX = shake.x;
  rePosY = shake.y;
  // The shake moves the target and leaves the eye in place, so the camera turns instead of
  // shifting.
  const TVector target = aim + side * shake.x + up * shake.y;

  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  gluLookAt(eyePoint.x, eyePoint.y, eyePoint.z, target.x, target.y, target.z, 0.02, 1, 0);
  // The matrix is read back because the point program takes the camera as a uniform.
  glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
  glColor3f(1, 1, 0);

  materialProgram.Bind();
  // "effect" follows the plain scene clock, whereas "ttime" gets the shifted one, so the two
  // differ from 13 s on.
  materialProgram.SetFloat("effect", t);
  materialProgram.SetFloat("ttime", ShaderTime(t, engine->Wheel));
  materialProgram.SetFloat("PosY", engine->MouseY2);
  materialProgram.SetFloat("PosX", engine->MouseX2);
  materialProgram.SetMat4("MV", modelView);
  materialProgram.SetMat4("MP", projection);
  materialProgram.SetFloat("ScreenSize", engine->Width);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  materialProgram.SetFloat("pass", 0.0f);
  townCloud.Draw(1.0f, false);
  glDisableClientState(GL_VERTEX_ARRAY);
  glUseProgram(0);
}

void Part_LidarAOStart::Hook2() {}

void Part_LidarAOStart::OnAction() {}

void Part_LidarAOStart::Hook4() {}

int BakeTown2AO(Part_LidarAOStart& scene) {
  // The programs must be built first, since the bake draws with materialProgram and Init has not
  // run on this scene.
  scene.LoadShaders();
  AOBakeOptions options;
  options.jitter = true;
  return BakeCloudFile(scene.materialProgram, "..//newresources//smalltown2.ascb", 2000, 520, options);
}

namespace oxu {

int RunBakeTown2AO(Data_Interface&) {
  Part_LidarAOStart scene;
  return BakeTown2AO(scene);
}

}  // namespace oxu

oxu::HeadsetView Part_LidarAOStart::HeadsetPlacement() const {
  // The town quarter is framed by the scene's own camera in both eyes: the eye matrices are not read.
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
