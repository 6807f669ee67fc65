/*
 * Draws a timed scene in which a scanned landscape, a town point cloud and statues slide past the
 * camera on one depth offset derived from the clock. Init loads the meshes and samples the scan,
 * Update steps the clock, and Render draws RenderScene into the eye's target, resolves it and runs
 * the post pass over the result. CameraAt, DepthOffset, TownShare and WalkerFrame turn the time
 * into camera, travel, density and animation frame, so a shot follows from the clock. The scan
 * buffers and the scene pointer are shared at file level, and the pointer is set by Init.
 */
#include "scenes/Part_DEMOLidarTree.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "render/PointBuffer.h"
#include "scenes/SceneFrame.h"
#include "scenes/TownClouds.h"

namespace {

constexpr char kScene[] = "Part_DEMOLidarTree";
constexpr char kLogFile[] = "c://temp//3.fps";
constexpr uint32_t kWalkerSeed = 42342;

// The scene whose walker frames the animated scan draws, the static scan's points and the animated
// scan's point sets.
Part_DEMOLidarTree* lidarTreeScene = nullptr;
PointBuffer lidarTreeScan;
constexpr int kAnimationSets = 30;
PointBuffer lidarTreeAnimation[kAnimationSets];

// The wide projector of the scan points spans 165 degrees; its near plane sits a little in front of
// the eye (a near plane of 0 gives a projection whose depth is not a number everywhere).
constexpr double kProjectorNear = 0.01;

TMat4 Translation(float x, float y, float z) { return TMat4::Translate(TVec3(x, y, z)); }
TMat4 Scaling(float x, float y, float z) { return TMat4::Scale(TVec3(x, y, z)); }
TMat4 TurnY(float degrees) { return TMat4::Rotate(TVec3(0, 1, 0), degrees); }

// Builds a projection and view on the texture matrix of unit 0, reads it back and leaves the
// texture matrix at the identity (so the texture coordinates of later draws pass unchanged).
template <typename Build>
void ReadTextureMatrix(float out[16], Build&& build) {
  // Each texture unit has its own texture matrix, so the unit must be selected before the matrix
  // is loaded and read.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  build();
  glGetFloatv(GL_TEXTURE_MATRIX, out);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace

// Two shots circle a fixed target at 0.03 radians per second and set holdsDepth, which makes
// DepthOffset stop the travel. At other times the eye descends: an ease value of 0 puts it at (0,
// 68, -55), and a value of 1 at (0, 2, 0), looking along +z.
Part_DEMOLidarTree::CameraPose Part_DEMOLidarTree::CameraAt(float t) {
  if (t >= 12.0f && t < 18.0f) {
    const double a = -0.03 * t;
    return {TVector(static_cast<float>(22 * std::sin(a)), 1, static_cast<float>(22 * std::cos(a))), TVector(0, 5, 0), true};
  }
  if (t > 24.0f && t < 30.0f) {
    const double a = -0.03 * t;
    return {TVector(static_cast<float>(32 * std::sin(a)), 0.8f, static_cast<float>(32 * std::cos(a) + 7)), TVector(0, 5, 7),
            true};
  }
  const float e = EaseCurve((t + 13.0f) * 0.06f, 3.0f);
  const double d = 55.0 * (1.0 - e);
  return {TVector(0, static_cast<float>(1.2 * d + 2), static_cast<float>(-d)), TVector(0, 2, 10), false};
}

double Part_DEMOLidarTree::DepthOffset(float t) {
  if (CameraAt(t).holdsDepth) return 10.0;
  double u = t;
  if (t > 18.0f) u -= 9.0;
  if (t > 24.0f) u -= 6.0;
  return 76.5 - 3.2 * u;
}

// The share of the town cloud to draw: up from 0 to 1 over 54 to 54.5 s, down to 0 over 59 to 60
// s, and up again over 64.5 to 65.5 s. At 59.25 s it is 1 - 0.25 = 0.75.
float Part_DEMOLidarTree::TownShare(float t) {
  if (!(t > 54.0f)) return 0.0f;
  return std::clamp(2.0f * (t - 54.0f), 0.0f, 1.0f) - std::clamp(t - 59.0f, 0.0f, 1.0f) +
         std::clamp(t - 64.5f, 0.0f, 1.0f);
}

// Plays 47 frames per second from a starting offset. The second remainder brings a negative frame
// number back into 0 to kWalkerFrames - 1, so the result can index walkerFrames and stays off the
// extra slot behind them.
int Part_DEMOLidarTree::WalkerFrame(float t, float offset) {
  const int whole = static_cast<int>(47.0f * t + offset);
  return ((whole % kWalkerFrames) + kWalkerFrames) % kWalkerFrames;
}

// The scale is issued first, so it acts last, on the projected coordinates: x, y and z are halved
// while w is kept. With vrMvp the look-at vectors come from the matrix itself: in column-major
// order they are the first three values of its w, z and y rows.
void Part_DEMOLidarTree::ProjectorMatrix(const CameraPose& pose, const float* vrMvp, float out[16]) {
  ReadTextureMatrix(out, [&] {
    glScalef(0.5f, 0.5f, 0.5f);
    gluPerspective(165.0, 1.0, kProjectorNear, 1000.0);
    if (vrMvp) {
      const float* m = vrMvp;
      gluLookAt(m[3], m[7], m[11], m[2], m[6], m[10], m[1], m[5], m[9]);
    } else {
      gluLookAt(pose.eye.x, pose.eye.y, pose.eye.z, pose.target.x, pose.target.y, pose.target.z, 0, 1, 0);
    }
  });
}

void Part_DEMOLidarTree::Init() {
  // The walker draws go through this pointer, so with several instances they use the frames of the
  // one initialised last.
  lidarTreeScene = this;
  blurProgram.Load("../shaders/DEMOLidarTree/v_blur.cpp", "../shaders/DEMOLidarTree/f_blur.cpp");
  frameProgram.Load("../shaders/DEMOLidarTree/v_Material1green.cpp", "../shaders/DEMOLidarTree/f_Material1Green.cpp");
  cityProgram.Load("../shaders/DEMOLidarTree/v_Material1City.cpp", "../shaders/DEMOLidarTree/f_Material1City.cpp");
  statueProgram.Load("../shaders/DEMOLidarTree/v_Material1Agalma.cpp", "../shaders/DEMOLidarTree/f_Material1Agalma.cpp");
  birdProgram.Load("../shaders/DEMOLidarTree/v_Material1Bird.cpp", "../shaders/DEMOLidarTree/f_Material1Agalma.cpp");
  LoadShaders();

  if (oxu::LoadTownCloud(townCloud, "..//newresources//2.ascbb", "Part_DEMOLidarTree")) townCloud.Upload();
  oxu::ReportProgress(engine, 2.0f);
  oxu::LoadRepeatingTexture(skyTexture, "c://temp//skybox.bmp", true, kScene);
  statueMesh.LoadObjb("..//newresources//agalma2.objb", 1.0f, false);
  oxu::ReportProgress(engine, 1.0f);
  // The bird takes the slot after the last walker frame, so walkerFrames needs kWalkerFrames + 1
  // elements.
  walkerFrames[kWalkerFrames].LoadObjb("..//newresources//bird.objb", 1.0f, false);
  oxu::ReportProgress(engine, 1.0f);
  logoPlane.LoadObjb("..//newresources//oxuplane.objb", 1.0f, false);
  oxu::ReportProgress(engine, 1.0f);
  oxu::LoadRepeatingTexture(frameTexture, "..//newresources//floralPost.png", false, kScene);
  oxu::ReportProgress(engine, 1.0f);

  for (int i = 1; i <= kWalkerFrames; ++i) {
    // Reseeding inside the loop starts each mesh load from the same generator state, whatever was
    // loaded before it.
    oxu::SeedRandom(kWalkerSeed);
    char path[64];
    std::snprintf(path, sizeof path, "c://walkers2//mesh.%04d.objb", i);
    std::printf("%s\n", path);
    walkerFrames[i - 1].LoadObjb(path, 0.01f, true);
    oxu::ReportProgress(engine, 0.3f);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  std::printf("1 \n");

  scannedMesh.LoadObjb("..//newresources//lidar4.objb", 1.0f, false);
  oxu::ReportProgress(engine, 2.0f);
  std::printf("2 \n");
  sampler.Init(kScanSize);
  sampler.ScanMesh(&scannedMesh, lidarTreeScan);
  oxu::ReportProgress(engine, 10.0f);
}

void Part_DEMOLidarTree::PostInit() {}

// Runs from Init and again on the reload key. It also sends the clock back to kStartTime, so a
// reload restarts the scene, and the post pass of that same frame already gets the start time. The
// programs loaded directly in Init are not reloaded.
void Part_DEMOLidarTree::LoadShaders() {
  occlusionProgram.Load("../shaders/DEMOLidarTree/v_postprocess.cpp", "../shaders/DEMOLidarTree/f_postprocessSSAO.cpp");
  postProgram.Load("../shaders/DEMOLidarTree/v_postprocess.cpp", "../shaders/DEMOLidarTree/f_ScreenSpaceEffect.cpp");
  skyProgram.Load("../shaders/common/v_fixed4c.cpp", "../shaders/common/f_fixedtexture4c.cpp");
  scanProgram.Load("../shaders/DEMOLidarTree/v_MaterialRenderer1.cpp", "../shaders/DEMOLidarTree/f_MaterialRenderer1.cpp");
  figureProgram.Load("../shaders/DEMOLidarTree/v_Material1.cpp", "../shaders/DEMOLidarTree/f_Material1.cpp");
  farCityProgram.Load("../shaders/DEMOLidarTree/v_Material1City2.cpp", "../shaders/DEMOLidarTree/f_Material1City.cpp");
  time = kStartTime;
}

void Part_DEMOLidarTree::Update(Data_Interface* engine) {
  oxu::SceneClock clock;
  clock.limit = static_cast<float>(kEndTime);
  clock.logAfterStep = true;
  oxu::SceneClockStep(*this, engine, frameLog, kLogFile, clock);
}

void Part_DEMOLidarTree::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  if (!oxu::detail::PublishSceneState(*this, engine)) return;

  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);
  if (oxu::detail::TakeReloadKey(engine)) LoadShaders();

  // The post pass samples the eye's colour and depth textures, so it has to come after
  // ResolveEyeTarget.
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &postProgram);
  postProgram.SetFloat("time", time);
  postProgram.SetFloat("PosY", engine->MouseY);
  postProgram.SetVec3("resolution", engine->Width, engine->Height, 0.0f);
  postProgram.SetVec3("mouse", engine->MouseX, engine->MouseY, 0.0f);
  const TFrameBuffer& target = renderer->targets[eye == 0 ? VREngine2::kEyeSlotLeft : VREngine2::kEyeSlotRight].framebuffer;
  postProgram.SetTexture(GL_TEXTURE_2D, 0, "Texture1", target.ColorTextures[0]);
  postProgram.SetTexture(GL_TEXTURE_2D, 1, "Texture1Depth", target.DepthTexture);
  postProgram.SetMat4("MVP", engine->MVP);
  postProgram.SetTexture(GL_TEXTURE_2D, 30, "Skybox", skyTexture.Id);
  oxu::SetSkyFromScreen(postProgram, *engine);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
  oxu::ReportFrame(kScene, *this);
}

void Part_DEMOLidarTree::RenderScene(Data_Interface* engine, bool /*lightPass*/) {
  oxu::ScrubClock(*this, engine, 12.0f, kStartTime);
  // Copied after the scrub call, so a clock moved there applies to the whole frame.
  const float t = time;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  glEnable(GL_DEPTH_TEST);

  const double z = DepthOffset(t);
  const CameraPose pose = CameraAt(t);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  float view[16];
  ReadTextureMatrix(view, [&] {
    gluPerspective(60.0, oxu::RenderAspect(*engine), 0.1, kCameraFar);
    gluLookAt(pose.eye.x, pose.eye.y, pose.eye.z, pose.target.x, pose.target.y, pose.target.z, 0, 1, 0);
  });
  glColor3f(1, 1, 0);
  oxu::SeedRandom(424);

  float projector[16];
  ProjectorMatrix(pose, engine->VRMode ? engine->MVP : nullptr, projector);
  // On the headset every draw takes the eye's matrices, the scan's as the rest: the walkers stand on
  // the scanned ground and the sky cube's horizon lies at the eyes' level, all standing in the world
  // as the head turns, with the post pass's faint sky.
  const float* cameraView = engine->VRMode ? engine->MVP : view;

  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_BLEND);
  // Lets the vertex shader set the point size; without it GL would use the fixed glPointSize
  // value.
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);

  // The scan points.
  scanProgram.Bind();
  scanProgram.SetFloat("IsReflection", 0.0f);
  scanProgram.SetFloat("ttime", t);
  scanProgram.SetFloat("cut", 1.0f);
  scanProgram.SetMat4("MV_Proj", projector);
  scanProgram.SetMat4("MV", cameraView);
  // The scan slides towards the walkers, who stay at z = 12, which makes them appear to advance.
  // At 3 s the offset is 66.9.
  scanProgram.SetMat4("Local", Translation(0, 0, static_cast<float>(z)).m);
  if (t > 3.0f && t < 43.0f) lidarTreeScan.Draw();
  oxu::SeedRandom(4234);

  // The two walkers, black against the scan.
  if (!(t >= 12.0f && t < 18.0f) && static_cast<double>(t) < 43.4) {
    figureProgram.Bind();
    figureProgram.SetInt("IsBlack", 1);
    figureProgram.SetInt("IsReflection", 0);
    figureProgram.SetMat4("MV", cameraView);
    Part_DEMOLidarTree* scene = lidarTreeScene ? lidarTreeScene : this;
    figureProgram.SetMat4("Local", (Translation(0.29f, 0, 12) * Scaling(1, 1, 1)).m);
    // The two walkers use different offsets into the same frames, which keeps them out of step.
    scene->walkerFrames[WalkerFrame(t, 5245.0f)].Draw(-1);
    figureProgram.SetMat4("Local", (Translation(-0.29f, 0, 12) * Scaling(1, 1, 1)).m);
    scene->walkerFrames[WalkerFrame(t, 550.0f)].Draw(-1);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);

  // The sky cube, added over everything.
  skyProgram.Bind();
  skyProgram.SetFloat("ttime", t);
  skyProgram.SetFloat("height", engine->Height);
  skyProgram.SetMat4("MV", cameraView);
  // The time term is multiplied by 0, so the cube stays turned by 172 degrees.
  skyProgram.SetMat4("Local", TurnY(t * 23.0f * 0.0f + 172.0f).m);
  skyProgram.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", skyTexture.Id);
  oxu::DrawAddedSkyCube(40.8f, t < 30.0f);

  // The textured frame quad.
  frameProgram.Bind();
  glDisable(GL_DEPTH_TEST);
  frameProgram.SetMat4("MV", cameraView);
  const float zf = static_cast<float>(z);
  // The quad becomes 30 wide and 5 high and stands at z + 16; at 20 s the offset is 41.3, so it is
  // at 57.3. Its depth scale can be 0 because its vertices all lie at z = 0.
  frameProgram.SetMat4("Local", (Translation(0, 0, 20) * Translation(0, 1.8f, zf - 4) * Scaling(15, 2.5f, 0)).m);
  frameProgram.SetMat4("LocalMV", Translation(0, 0, t - 38.0f).m);
  frameProgram.SetFloat("IsFrame", 0.0f);
  frameProgram.SetFloat("ttime", t);
  frameProgram.SetTexture(GL_TEXTURE_2D, 12, "texture2d_floral", frameTexture.Id);
  glMatrixMode(GL_MODELVIEW);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex3f(-1, -1, 0);
  glTexCoord2f(10, 0);
  glVertex3f(1, -1, 0);
  glTexCoord2f(10, 2);
  glVertex3f(1, 1, 0);
  glTexCoord2f(0, 2);
  glVertex3f(-1, 1, 0);
  glEnd();

  // The wipe: from here on only the town, the statues and the birds remain.
  if (static_cast<double>(t) > 43.6) {
    // Depth is cleared along with colour; otherwise the erased scan, walkers and sky could still
    // hide what is drawn next.
    glClearColor(0.03f, 0.03f, 0.03f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  if (t < 12.0f) {
    farCityProgram.Bind();
    farCityProgram.SetFloat("ttime", t);
    farCityProgram.SetFloat("PosY", engine->MouseY2);
    farCityProgram.SetFloat("PosX", engine->MouseX2);
    farCityProgram.SetMat4("MV", cameraView);
    farCityProgram.SetMat4("Local", (Translation(-26, 0, zf - 55) * Translation(-6.8f, -1, 0) * Scaling(48, 48, 48) * TurnY(-2)).m);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glEnable(GL_DEPTH_TEST);
    farCityProgram.SetFloat("pass", 1.0f);
    townCloud.Draw(0.8f, false);
  }

  // The frame quad switched depth testing off, and the far town's block, which turns it on again,
  // is skipped from 12 s on.
  glEnable(GL_DEPTH_TEST);
  cityProgram.Bind();
  cityProgram.SetFloat("ttime", t);
  cityProgram.SetFloat("PosY", engine->MouseY2);
  cityProgram.SetFloat("PosX", engine->MouseX2);
  cityProgram.SetMat4("MV", cameraView);
  // At 0.6 of the offset the town moves 1.92 units per second, slower than the scan's 3.2.
  cityProgram.SetMat4("Local", Translation(0, 0, static_cast<float>(0.6 * z)).m);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  cityProgram.SetFloat("pass", 1.0f);
  if (t > 54.0f) townCloud.Draw(TownShare(t), false);
  glDisableClientState(GL_VERTEX_ARRAY);

  // The statues and the logo plane.
  const double td = t;
  // Leaves Flip alone: a uniform keeps its value in the program between binds, so a mesh is drawn
  // with whatever Flip was set last.
  auto statue = [&](const TMat4& local, TMesh& mesh) {
    statueProgram.Bind();
    statueProgram.SetFloat("ttime", t);
    statueProgram.SetMat4("MV", cameraView);
    statueProgram.SetMat4("Local", local.m);
    mesh.Draw(-1);
  };
  const float wheel = engine->Wheel;
  // The statues ride on the same 0.6 z as the town. This one goes from about z = 8.7 at 67.2 s to
  // -2.5 at 73 s, and is dropped once behind the origin.
  if (td > 67.2 && td < 73) {
    statueProgram.Bind();
    statueProgram.SetFloat("Flip", 0.0f);
    statue(Translation(1.5f, 0, static_cast<float>(0.6 * z + 63)) * TurnY(-76), statueMesh);
  }
  if (td > 67.2 && td < 76) statue(Translation(-0.9f, 0.8f, static_cast<float>(0.6 * z + 70)) * TurnY(76), statueMesh);
  if (td > 67.2 && td < 79.8) statue(Translation(2.2f, wheel + 1, static_cast<float>(0.6 * z + 80)) * TurnY(0), statueMesh);
  if (td > 77.2) {
    // The closing group moves at 0.45 of the offset, 1.44 units per second, and shares one depth:
    // a statue on either side and the logo plane between them.
    const float w = static_cast<float>(0.45 * z + 65);
    if (td > 77.5) statue(Translation(-1.3f, -0.28f, w) * TurnY(24), statueMesh);
    statue(Translation(1.3f, -0.28f, w) * TurnY(204.6f), statueMesh);
    const TMat4 plane = Translation(0, 1.68f, w) * TurnY(180) * Scaling(0.25f, 0.25f, 0);
    statueProgram.Bind();
    statueProgram.SetFloat("Flip", 0.0f);
    statue(plane, logoPlane);
    // The plane is drawn a second time with Flip at 1, reusing the Local matrix the lambda just
    // set. Flip then goes back to 0, or the next eye or frame would draw its statues flipped.
    statueProgram.SetFloat("Flip", 1.0f);
    logoPlane.Draw(-1);
    statueProgram.SetFloat("Flip", 0.0f);
  }

  // The two birds.
  if (td > 67.6) {
    birdProgram.Bind();
    birdProgram.SetFloat("ttime", t);
    birdProgram.SetMat4("MV", cameraView);
    birdProgram.SetMat4("Local", (Translation(0, 1.3f, 1.5f) * TurnY(90) * Scaling(1, 1, 1)).m);
    walkerFrames[kWalkerFrames].Draw(-1);
    birdProgram.SetMat4("Local", (Translation(0.1f, 1.35f, 1.8f) * TurnY(90) * Scaling(1, 1, 1)).m);
    // The second bird runs on a slightly faster, shifted clock, 71.3 when t is 70, so the pair
    // does not move in unison.
    birdProgram.SetFloat("ttime", 1.01f * t + 0.6f);
    walkerFrames[kWalkerFrames].Draw(-1);
  }
  // Unbinds the bird program so that later fixed-function drawing does not run through it.
  glUseProgram(0);
}

void Part_DEMOLidarTree::BlurPass() {
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  blurProgram.Bind();
  // Reads the left eye's colour whichever eye is current, and falls back to texture 0 when there
  // is no renderer.
  const GLuint colour = renderer ? renderer->targets[VREngine2::kEyeSlotLeft].framebuffer.ColorTextures[0] : 0;
  blurProgram.SetTexture(GL_TEXTURE_2D, 6, "Texture1", colour);
  DrawFullscreenQuad();
}

void Part_DEMOLidarTree::ScanWalkers() {
  Part_DEMOLidarTree* scene = lidarTreeScene ? lidarTreeScene : this;
  const ScanView view{TVector(0, 0, -1), TVector(0, 0, 3)};
  sampler.ScanAnimated(
      view, 55.0f,
      [scene](int set, TShader& program) {
        program.SetMat4("Local", Translation(0, 0, 3).m);
        // Integer division spreads the 30 sets over the first 40 frames: sets 0, 1, 2, 3 take
        // frames 0, 1, 2, 4, and set 29 takes 38. kWalkerFrames must therefore be above 38, or a
        // set would reach the bird's slot or beyond.
        scene->walkerFrames[set * 40 / kAnimationSets].Draw(-1);
      },
      lidarTreeAnimation, kAnimationSets);
}

void Part_DEMOLidarTree::Hook2() {}

void Part_DEMOLidarTree::OnAction() {}

void Part_DEMOLidarTree::Hook4() {}

// Takes its pose from CameraAt, as RenderScene does, so the headset placement follows the same
// cuts as the desktop view.
oxu::HeadsetView Part_DEMOLidarTree::HeadsetPlacement() const {
  // The desktop's shot of the scene's clock: the scan, then the walkers and statues it carries past,
  // seen out to the desktop camera's far plane (the far town below the descent lies beyond 250 m).
  const CameraPose pose = CameraAt(time);
  oxu::HeadsetView view = oxu::FromDesktopCamera(pose.eye, pose.target);
  view.farPlane = static_cast<float>(kCameraFar);
  return view;
}
