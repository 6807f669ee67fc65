/*
 * Draws a pier, drifting cubes, a point field and a moon square through a shadow, eye, blur and
 * post chain, once per eye. Render sets the desktop camera, fills renderer and eye, then runs
 * RenderScene twice: as the light pass, then as the eye pass that needs the shadow map. The cubes
 * have no stored state: each pass rebuilds them from a fixed random seed and the scene time, so
 * the passes agree on where they are. Update reloads the material program only; blur and post are
 * loaded in Init.
 */
#include "prototypes/Part_Boxes.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"

namespace {

// Changes whichever texture is bound to GL_TEXTURE_2D on the active unit, so a call has to come
// directly after the load of the texture it is meant for.
void RepeatWrap() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

constexpr double kPi = 3.14159265358979323846;

}  // namespace

void Part_Boxes::Init() {
  LoadShaders();
  blur.Load("../shaders/Boxes/v_blur.cpp", "../shaders/Boxes/f_blur.cpp");
  post.Load("../shaders/Boxes/v_postprocess.cpp", "../shaders/Boxes/f_postprocessSSAO.cpp");
  moon.LoadFromFile("..//resources//moon2.jpg", false);
  RepeatWrap();
  pier.LoadObj("..//meshes//pier.obj", true);
  cube.LoadObj("..//meshes//cube.obj", true);
  wood1.LoadFromFile("..//meshes//wood1.jpg", false);
  RepeatWrap();
  wood2.LoadFromFile("..//meshes//wood2.jpg", false);
  RepeatWrap();
}

void Part_Boxes::LoadShaders() { material.Load("../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp"); }

void Part_Boxes::Update(Data_Interface* engine) {
  // Clearing the key flag makes one press reload once instead of on each update while the flag
  // stays set.
  if (UpdateClearingEyeOffset(engine) && engine->Keys[44]) {
    LoadShaders();
    engine->Keys[44] = false;
  }
}

// A circle of radius 3 at height 1, one turn in about 63 seconds (2 pi / 0.1); at time 0 with the
// pointer at 0 the eye is at (0, 1, 3).
TVector Part_Boxes::CameraEye(float time, float mouseXCopy) {
  const double a = 0.1 * time + mouseXCopy;
  return TVector(static_cast<float>(3 * std::sin(a)), 1, static_cast<float>(3 * std::cos(a)));
}

// Takes exactly eight values from the generator, so cube i gets the same ones after a given seed;
// an extra draw in between would change the cubes after it.
Part_Boxes::Cube Part_Boxes::NextCube(float t) {
  float r[8];
  for (float& v : r) v = RandomUnit();
  // The fraction of the cube's run along z: r[1] spreads the starts, r[0] the speeds. With r[0] =
  // 0.5, r[1] = 0.25 and t = 10 it is fmod(25 + 1.5, 1) = 0.5, so the cube is at z = 0 with full
  // glow. The jump from z = 4 back to -4 falls where the glow is 0.
  const float phase = static_cast<float>(std::fmod(r[1] * 100 + (r[0] + 1.0) * t * 0.1, 1.0));
  const TVec3 axis = TVec3(r[6] * 2 - 1, r[5] * 2 - 1, r[4] * 2 - 1).Normalized();
  Cube c;
  c.local = TMat4() * TMat4::Translate(TVec3(r[3] * 4 - 2, r[2] * 4 - 2, phase * 8 - 4)) *
            TMat4::Scale(TVec3(0.1f, 0.1f, 0.1f)) * TMat4::Rotate(axis, r[7] * 1000);
  c.glow = std::clamp(static_cast<float>(std::sin(phase * kPi) * 5), 0.0f, 1.0f);
  return c;
}

float Part_Boxes::PointBrightness(const TVector& p, float fade) { return DriftBrightness(p, fade); }

void ClearBoxesTarget() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
}

void Part_Boxes::RenderScene(Data_Interface* engine, bool lightPass) {
  // RenderScene runs twice per eye; this condition lets the tracking through once per frame.
  if (lightPass && eye == 0) TrackViewPoint(engine);
  ClearBoxesTarget();
  const TMat4 identity;
  PierMaterial(engine, material, TVector(-1.25f, 5.5f, 1.0f), 1, false, lightPass, identity, logo1, logo2, wood1, wood2);
  glEnable(GL_CULL_FACE);
  for (int k = 0; k < 6; ++k) {
    material.SetFloat("ObjectType", static_cast<float>(k));
    if (k == 2 && lightPass) continue;
    if (k < pier.groupCount) pier.Draw(k);
  }

  // Without the reseed each pass would continue the sequence, and the cubes would stand elsewhere
  // in the shadow map than in the eye image.
  oxu::SeedRandom(4234);
  for (int i = 0; i < kCubes; ++i) {
    const Cube c = NextCube(time);
    material.SetFloat("Fc", c.glow);
    material.SetMat4("Local", c.local.m);
    material.SetFloat("ObjectType", 15);
    glColor3f(1, 1, 0);
    cube.Draw(-1);
  }
  material.SetFloat("ObjectType", 6);
  const float f = std::clamp(fade, 0.0f, 1.0f);

  // The shared fixed-function programs transform by the GL matrices: they carry the camera here.
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixf(engine->MVP);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  if (!lightPass && engine->FixedShader) {
    engine->FixedShader->Bind();
    engine->FixedShader->SetMat4("MV", engine->MVP);
    engine->FixedShader->SetMat4("Local", identity.m);
    DrawDriftPoints(kPoints, time, 10, &f);
    glDisable(GL_BLEND);
  }
  // The grid (under the material program here, with the last cube's "Local") and the moon square
  // (with the camera's matrix) would not stand where the lamp sees them: they cast nothing.
  if (!lightPass) DrawGroundGrid();
  if (!lightPass && engine->FixedTextureShader) {
    engine->FixedTextureShader->Bind();
    engine->FixedTextureShader->SetMat4("MV", engine->MVP);
    const TMat4 local = TMat4() * TMat4::Scale(TVec3(1, 1, 1));
    engine->FixedTextureShader->SetMat4("Local", local.m);
    engine->FixedTextureShader->SetTexture(GL_TEXTURE_2D, 0, "MyTexture", moon.Id);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(-1, -1, 0);
    glTexCoord2f(1, 0);
    glVertex3f(1, -1, 0);
    glTexCoord2f(1, 1);
    glVertex3f(1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(-1, 1, 0);
    glEnd();
  }
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  // glClear leaves the depth buffer untouched while depth writes are off, so the next clear
  // depends on this.
  glDepthMask(GL_TRUE);
  glDisableClientState(GL_VERTEX_ARRAY);
  glMatrixMode(GL_TEXTURE);
}

void Part_Boxes::Render(Data_Interface* engine) {
  if (!engine->VRMode) {
    engine->SetCamera(CameraEye(time, engine->MouseX2), TVector(0, 0, 0), TVector(0, 1, 0), 75);
  }
  renderer = engine->Renderer;
  eye = engine->Eye;
  engine->Aux[0] = fade;
  renderer->BeginFullTarget();
  renderer->ResolveFullTarget();
  renderer->BeginLargeTarget();
  RenderScene(engine, true);
  renderer->ResolveLargeTarget();
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);
  renderer->BeginQuarterTarget();
  BlurPass(blur);
  renderer->ResolveQuarterTarget();
  BlurPostPass(post);
}

oxu::HeadsetView Part_Boxes::HeadsetPlacement() const {
  // The desktop's orbit of the scene's clock about the pier (the pointer's swing left out), seen out
  // to the desktop camera's far plane: the ground grid runs on to the horizon past the headset's own
  // 60 m, where it would stop short under a dark band.
  oxu::HeadsetView view = oxu::FromDesktopCamera(CameraEye(time, 0.0f), TVector(0, 0, 0));
  view.farPlane = Data_Interface::kCameraFarPlane;
  return view;
}
