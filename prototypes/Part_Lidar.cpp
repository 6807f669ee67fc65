/*
 * Scans a site mesh and a walking figure into point buffers once, then replays the buffers as a
 * moving point picture with a blur and a post pass. The two constructors differ only in the setup
 * they pass; Init reads that setup for the files and scan options, and RenderScene reads it for
 * the view. Init has to finish its scans before a frame can show anything, since the frames only
 * choose and place finished buffers. Each frame draws the points into the eye target, blurs that
 * picture into the quarter-size target and combines both in the post target.
 */
#include "prototypes/Part_Lidar.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <string>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "render/DrawHelpers.h"

namespace {

// Drops the fraction and wraps into 0 to 29: 31.5 gives 1. The remainder of a negative number is
// negative in C++, so -1 is lifted to 29.
int PoseAt(double frames) {
  const int k = static_cast<int>(frames) % LidarScene::kPoses;
  return k < 0 ? k + LidarScene::kPoses : k;
}

// Reads the texture matrix of unit 0 (column order).
void ReadTextureMatrix(float out[16]) { glGetFloatv(GL_TEXTURE_MATRIX, out); }

}  // namespace

// The last three values are cullFaces, centreFollowsPointer and centreZ, given by position: no
// culling, a view centre that swings with the pointer, and a centre 1 unit ahead.
Part_Lidar::Part_Lidar()
    : LidarScene({"Part_Lidar", "../shaders/lidar/", "..//meshes//avatar_walk.bvh", "c://temp//lidar4.objb",
                  ScanPath::Turning, KeepRule::ThinNear, false, true, 1.0f}) {}

Part_Lidar2::Part_Lidar2()
    : LidarScene({"Part_Lidar2", "../shaders/lidar2/", "..//meshes//avatar_female_walk.bvh",
                  "c://temp//lidar_road.objb", ScanPath::Driving, KeepRule::OneInTen, true, false, 2.0f}) {}

oxu::HeadsetView LidarScene::LidarPlacement() const {
  // The desktop's view along +z (the pointer's swing left out), from 6 m down the scan rather than its
  // start: the walking figures, 12 m out, at twice the size the desktop's narrower view gives them.
  oxu::HeadsetView view = oxu::FromDesktopCamera(TVector(0, 2, 6), TVector(0, 2, 6 + setup_.centreZ));
  view.farPlane = static_cast<float>(kViewFarPlane);
  return view;
}

LidarScene::~LidarScene() {
  delete figure;
}

// Thirty poses at 30 a second make a one-second loop. At t = 0.75 the first figure shows pose 22
// and the second, 8 further on, has wrapped to pose 0.
int LidarScene::FirstFigurePose(float t) { return PoseAt(30.0 * t); }
int LidarScene::SecondFigurePose(float t) { return PoseAt(30.0 * t + 8); }

void LidarScene::Init() {
  LoadShaders();
  // The motion is loaded before the meshes and scans, so a failure leaves Init without starting
  // that long work.
  if (!LoadOrFinish(setup_.className, [this] { figure = new body(setup_.motion); })) return;
  figureMesh.LoadObj("..//meshes//human4.obj", true);
  scanMesh.LoadObjb(setup_.site, 1.0f, false);
  ScanOptions options;
  options.programFolder = setup_.folder;
  options.path = setup_.path;
  options.keep = setup_.keep;
  options.fieldOfView = 65.0f;
  options.setIsBlack = false;
  options.reflectionIsFloat = true;
  options.doublePrecisionHits = true;
  options.cullFaces = setup_.cullFaces;
  options.writePreview = true;
  options.showPreviewEvery = 10;
  options.printEachView = true;
  sampler.Init(kSamplerSize, options);
  sampler.ScanMesh(&scanMesh, site);
  // The figure walks in place 3 units ahead of the scanner, 0.45 motion frames a pose.
  const ScanView view{TVector(0, 0, 0), TVector(0, 0, 3)};
  // The callback sets the motion frame before it draws, as the drawing takes its pose from the
  // figure. Pose 0 is motion frame 1000 and pose 29 is 1013.05. The model is moved to z = 3, the
  // point the scan view looks at.
  sampler.ScanAnimated(
      view, 85.0f,
      [this](int pose, TShader& program) {
        figure->frame = static_cast<float>(1000 + 0.45 * pose);
        TMat4 model = TMat4() * TMat4::Translate(TVec3(0, 0, 3));
        figure->DrawShaded(&figureMesh, &program, model, false);
      },
      poses, kPoses);
}

void LidarScene::LoadShaders() {
  const std::string folder = setup_.folder;
  post.Load(folder + "v_postprocess.cpp", folder + "f_postprocessSSAO.cpp");
  blur.Load(folder + "v_blur.cpp", folder + "f_blur.cpp");
  points.Load(folder + "v_MaterialRenderer1.cpp", folder + "f_MaterialRenderer1.cpp");
  material.Load(folder + "v_Material1.cpp", folder + "f_Material1.cpp");
  // The clock restarts here, so both the first load and a reload begin the drift and the walk at
  // 0.
  time = 0.0f;
}

// Expects the quarter-size target to be bound and the eye pass to be done, because it samples the
// colour texture of target 0.
void LidarScene::BlurPass() {
  glClearColor(1, 1, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  blur.Bind();
  blur.SetTexture(GL_TEXTURE_2D, 6, "Texture1", renderer->targets[0].framebuffer.ColorTextures[0]);
  DrawFullscreenQuad();
}

void LidarScene::Render(Data_Interface* engine) {
  if (finished) return;
  engineData = engine;
  DebugValues(engine);
  EyePass(engine, false);
  ReloadKey(engine, false);
  renderer->BeginQuarterTarget();
  BlurPass();
  // The blur has to be resolved before the post pass samples it from target 5.
  renderer->ResolveQuarterTarget();
  renderer->BeginPostTarget(eye);
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  post.SetTexture(GL_TEXTURE_2D, 1, "TextureBlur", renderer->targets[5].framebuffer.ColorTextures[0]);
  post.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

void LidarScene::RenderScene(Data_Interface* engine, bool) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  const double centreX = setup_.centreFollowsPointer ? mouseX : 0.0;

  float view[16];
  // Unit 0's texture matrix serves as a calculator: the GL calls multiply projection and view
  // there, and the result is read back for the point program. The projection and modelview
  // matrices stay untouched.
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  glLoadIdentity();
  // A window without height gets an aspect of 1 instead of a division by zero.
  const double aspect = engine->Height > 0 ? static_cast<double>(engine->Width) / engine->Height : 1.0;
  gluPerspective(65, aspect, 0.1, kViewFarPlane);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  gluLookAt(0, 2, 0, centreX, 2, setup_.centreZ, 0, 1, 0);
  ReadTextureMatrix(view);
  glColor3f(1, 1, 0);

  const double wheel = engine->Wheel.load();
  // The wheel tilts only the projector, not the view above: a wheel of 5 raises its centre from 2
  // to 2.5.
  double eyeP[3] = {0, 2, 0}, centreP[3] = {centreX, 0.1 * wheel + 2, setup_.centreZ}, upP[3] = {0, 1, 0};
  if (engine->VRMode) {
    const float* e = engine->MVP;
    eyeP[0] = e[3], eyeP[1] = e[7], eyeP[2] = e[11];
    centreP[0] = e[2], centreP[1] = 0.1 * wheel + e[6], centreP[2] = e[10];
    upP[0] = e[1], upP[1] = e[5], upP[2] = e[9];
  }
  float projector[16];
  glLoadIdentity();
  // Applied after the projection, the scale halves x, y and z but leaves w, so a point at the
  // picture's edge, 1, lands at 0.5.
  glScalef(0.5f, 0.5f, 0.5f);
  gluPerspective(165, 1, kProjectorNear, 1000);
  gluLookAt(eyeP[0], eyeP[1], eyeP[2], centreP[0], centreP[1], centreP[2], upP[0], upP[1], upP[2]);
  ReadTextureMatrix(projector);

  glDisable(GL_POINT_SMOOTH);
  glDisable(GL_BLEND);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  points.Bind();
  points.SetFloat("IsReflection", 0.0f);
  points.SetFloat("ttime", time);
  points.SetFloat("cut", 1.0f);
  points.SetMat4("MV_Proj", projector);
  points.SetMat4("MV", engine->VRMode ? engine->MVP : view);

  // With the pointer's copy at 0, ten seconds move the site by -30 along z.
  const float drift = static_cast<float>(static_cast<double>(50.0f * engine->MouseY2.load()) - 3.0 * time);
  points.SetMat4("Local", TMat4::Translate(TVec3(0, 0, drift)).m);
  site.Draw();
  points.SetFloat("cut", 0.0f);
  // The figures' matrices leave the drift out, so they keep their place while the site passes
  // them.
  points.SetMat4("Local", TMat4::Translate(TVec3(0.5f, 0, 12)).m);
  poses[FirstFigurePose(time)].Draw();
  points.SetFloat("cut", 0.0f);
  points.SetMat4("Local", TMat4::Translate(TVec3(-0.5f, 0, 12)).m);
  poses[SecondFigurePose(time)].Draw();
}

oxu::HeadsetView Part_Lidar::HeadsetPlacement() const {
  return LidarPlacement();
}

oxu::HeadsetView Part_Lidar2::HeadsetPlacement() const {
  return LidarPlacement();
}
