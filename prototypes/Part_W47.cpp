/*
 * Draws a pier at night in a chain of passes, once in a plain form and once with a boat, sea and
 * music. Update advances the clocks, and Render stores the renderer, eye and engine before
 * BlurAndPost runs the light, eye, blur and post passes on them. BlurAndPost calls the virtual
 * RenderScene, so the derived scene changes the geometry but keeps the chain. It also fills the
 * full-size target with a mirrored picture first, because the sea is drawn later in the same
 * frame. musicTimer is both the fade level and the switch that freezes or stops the derived scene.
 */
#include "prototypes/Part_W47.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/AudioPlayer.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"

namespace {

// Applies to the 2D texture bound at the moment, so it has to come straight after the load of the
// texture it is meant for.
void RepeatWrap() {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

}  // namespace

// ---- Part_W47Pier ----

void Part_W47Pier::ClearTarget() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  LitSceneState();
}

// Large timer values clamp to 1, so the 5001 that StopMusic sets leaves points, stars and moon at
// full brightness.
float Part_W47Pier::Fade() const { return std::clamp(musicTimer, 0.0f, 1.0f); }

void Part_W47Pier::LoadShaders() { material.Load("../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp"); }

void Part_W47Pier::LoadCommon(TMesh* boatMesh) {
  blur.Load("../shaders/W47/v_blur.cpp", "../shaders/W47/f_blur.cpp");
  points.Load("../shaders/W47/v_Material1.cpp", "../shaders/W47/f_Material2.cpp");
  post.Load("../shaders/W47/v_postprocess.cpp", "../shaders/W47/f_postprocessSSAO.cpp");
  billboard.Load("../shaders/W47/v_pointsVRSimpletexturedquad.cpp", "../shaders/W47/f_pointsVRSimpletexturedquad.cpp");
  moon.LoadFromFile("..//resources//moon2.jpg", false);
  RepeatWrap();
  pier.LoadObj("..//meshes//pier.obj", true);
  if (boatMesh) boatMesh->LoadObj("..//meshes//boat.obj", true);
  wood1.LoadFromFile("..//meshes//wood1.jpg", false);
  RepeatWrap();
  wood2.LoadFromFile("..//meshes//wood2.jpg", false);
  RepeatWrap();
}

void Part_W47Pier::Init() {
  LoadShaders();
  LoadCommon(nullptr);
}

// Without a renderer or a tracked device nothing happens here, and a pressed key stays pending.
// LoadShaders is virtual, so the derived scene reloads its sea program as well; the programs from
// LoadCommon are not reloaded.
void Part_W47Pier::DeviceStep(Data_Interface* engine) {
  if (!engine->Renderer || engine->Renderer->devices.empty()) return;
  engine->Aux[1] = engine->Renderer->devices[0].position[0];
  if (engine->Keys[44]) {
    LoadShaders();
    engine->Keys[44] = false;
  }
}

void Part_W47Pier::Update(Data_Interface* engine) {
  UpdateClearingEyeOffset(engine);
  DeviceStep(engine);
}

void Part_W47Pier::DrawPier(bool skipRailing) {
  for (int k = 0; k < 6; ++k) {
    material.SetFloat("ObjectType", static_cast<float>(k));
    if (k == 2 && skipRailing) continue;
    // The index check lets a mesh with fewer than six groups draw what it has. ObjectType tells
    // the material which group is being drawn.
    if (k < pier.groupCount) pier.Draw(k);
  }
}

void Part_W47Pier::DrawPoints(Data_Interface* engine, bool stars) {
  const float f = Fade();
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  points.Bind();
  points.SetMat4("MV", engine->MVP);
  const TMat4 local = TMat4() * TMat4::Scale(TVec3(1, 1, 1));
  points.SetMat4("Local", local.m);
  DrawDriftPoints(kPoints, time, 1, &f);
  if (stars) {
    glPointSize(1);
    glDisable(GL_POINT_SMOOTH);
    glBegin(GL_POINTS);
    for (int i = 0; i < 200; ++i) {
      // Four draws per star, taken in this order, and z uses the first one. Adding, removing or
      // reordering draws changes the whole sky, since the stars continue the sequence seeded for
      // the drifting points.
      const float r0 = RandomUnit(), r1 = RandomUnit(), r2 = RandomUnit(), r3 = RandomUnit();
      // The extra 1 moves y from the range -1 to 1 up to 0 to 2, so stars appear only above the
      // horizon. Draws of r0 = 0.5, r1 = 0.5, r2 = 1 give (1, 1, 0), which normalizes to about
      // (0.71, 0.71, 0) and lands at (177, 177, 0).
      TVector d(r2 * 2 - 1, (r1 * 2 - 1) + 1, r0 * 2 - 1);
      d.Normalize();
      const float c = r3 * f * 0.5f;
      glColor4f(c, c, c, 0);
      glVertex3f(d.x * 250, d.y * 250, d.z * 250);
    }
    glEnd();
  }
  glDisable(GL_BLEND);
}

void Part_W47Pier::DrawMoon(Data_Interface* engine, float y, float r, float grey) {
  billboard.Bind();
  billboard.SetMat4("MV", engine->View);
  billboard.SetMat4("MVP", engine->MVP);
  billboard.SetMat4("MP", engine->Projection);
  // Flips y, so a negative height puts the moon up in the sky: -262 * 0.38 is about -99.6 and
  // becomes 99.6. The reflection pass gives 290.5 and gets a moon about 110 below.
  const TMat4 local = TMat4::Scale(TVec3(1, -1, 1));
  billboard.SetMat4("Local", local.m);
  billboard.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", moon.Id);
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  // The moon is still tested against depth, so the pier hides it, but it writes none, so its quad
  // cannot block anything drawn afterwards.
  glDepthMask(GL_FALSE);
  oxu::SeedRandom(42342);
  glColor3f(grey, grey, grey);
  const float k = 0.1f * 3.8f;
  DrawBillboard(TVec3(54.6f * k, y * k, 700 * k), engine->View, 90, r);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
}

void Part_W47Pier::RenderScene(Data_Interface* engine, bool lightPass) {
  // Tracking is tied to the light pass of eye 0, so with two eyes it happens once rather than once
  // per eye.
  if (lightPass && eye == 0) TrackViewPoint(engine);
  ClearTarget();
  const TMat4 identity;
  PierMaterial(engine, material, TVector(-1.25f, 5.5f, 1.0f), 1, false, lightPass, identity, logo1, logo2, wood1, wood2);
  glEnable(GL_CULL_FACE);
  DrawPier(lightPass);
  material.SetFloat("ObjectType", 6);
  glEnable(GL_CULL_FACE);
  // Points and moon are left out of the light pass and so cast no shadow.
  if (!lightPass) {
    DrawPoints(engine, false);
    DrawMoon(engine, -262, 17, Fade());
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Each pass reads what an earlier one resolved: the eye pass samples the light pass's depth, and
// the blur works from the eye picture. It uses engineData, renderer and eye, so Render has to set
// them first.
void Part_W47Pier::BlurAndPost() {
  renderer->BeginLargeTarget();
  RenderScene(engineData, true);
  renderer->ResolveLargeTarget();
  renderer->BeginEyeTarget(eye);
  RenderScene(engineData, false);
  renderer->ResolveEyeTarget(eye);
  renderer->BeginQuarterTarget();
  BlurPass(blur);
  renderer->ResolveQuarterTarget();
  BlurPostPass(post);
}

void Part_W47Pier::Render(Data_Interface* engine) {
  if (!engine->VRMode) engine->SetCamera(OrbitEye(time), TVector(0, 0, 0), TVector(0, 1, 0), 75);
  renderer = engine->Renderer;
  eye = engine->Eye;
  engine->Aux[0] = musicTimer;
  engineData = engine;
  // The plain scene has no reflection, so the full-size target is opened and resolved without any
  // drawing.
  renderer->BeginFullTarget();
  renderer->ResolveFullTarget();
  BlurAndPost();
}

// ---- Part_W47 ----

bool Part_W47::OutsidePlayArea(float x, float z) { return x > 1.25f || x < -0.8f || z < -6.4f || z > 4.8f; }

// The rightmost rotation applies first: a rock about the boat's own x axis, the fixed turn of -40
// about y, a second rock about the world's x axis, then the move to (4, b, 0). The rocks run at
// 1.05 and 0.45 radians per second, periods of about 6 and 14 seconds, so the motion does not
// visibly repeat soon.
TMat4 Part_W47::BoatMatrix(float t, float b) {
  const double t15 = static_cast<double>(t) * 1.5;
  return TMat4::Translate(TVec3(4, b, 0)) * TMat4::Rotate(TVec3(1, 0, 0), static_cast<float>(std::sin(t15 * 0.3) * 2)) *
         TMat4::Rotate(TVec3(0, 1, 0), -40) * TMat4::Rotate(TVec3(1, 0, 0), static_cast<float>(std::sin(t15 * 0.7) * 2));
}

void Part_W47::LoadShaders() {
  Part_W47Pier::LoadShaders();
  sea.Load("../shaders/W47/v_Material1cSea.cpp", "../shaders/W47/f_Material1Sea.cpp");
}

void Part_W47::Init() {
  LoadShaders();
  LoadCommon(&boat);
  boatTexture.LoadFromFile("..//meshes//boattex.jpg", false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void Part_W47::Update(Data_Interface* engine) {
  engineData = engine;
  const float dt = deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  // Once StopMusic or PauseMusic has pushed the timer past this limit, the clock, the lift and the
  // reload key all stand still; only the values copied above stay current.
  if (musicTimer > 5000) return;
  const float x = engine->Renderer ? engine->Renderer->head.position[0] : 0;
  const float z = engine->Renderer ? engine->Renderer->head.position[2] : 0;
  // The lift changes by the time step, so a full rise or fall takes one second. Halfway, at 0.5,
  // BoatOffset raises the eye by 0.9.
  lift = std::clamp(OutsidePlayArea(x, z) ? lift + dt : lift - dt, 0.0f, 1.0f);
  const TVector offset = BoatOffset();
  engine->EyeOffset[0] = offset.x;
  engine->EyeOffset[1] = offset.y;
  engine->EyeOffset[2] = offset.z;
  frameCount += 1;
  musicTimer = std::max(musicTimer + dt, 0.0f);
  time += dt;
  if (time > 4) {
    // A zero step (the render loop gives one for a step over 1 s) has no rate: it is left out of the
    // mean instead of making it infinite for the rest of the run.
    if (dt > 0) {
      // This is a mean of per-frame rates, not frames divided by time: steps of 0.01 and 0.02 add
      // 100 and 50 and print 75.
      fpsSum += 1 / dt;
      fpsFrames += 1;
    }
    if (fpsFrames > 0) std::printf("Current fps: %g @ %g\n", static_cast<double>(fpsSum / fpsFrames), static_cast<double>(fpsFrames));
  }
  DeviceStep(engine);
}

void Part_W47::RenderScene(Data_Interface* engine, bool lightPass) {
  if (lightPass && eye == 0) TrackViewPoint(engine);
  ClearTarget();
  // Done only in the first second of the music timer. The stars lie 250 units out and the moon
  // about 285, so a nearer far clip would cut them off.
  if (musicTimer < 1 && lightPass && eye == 0) {
    renderer->farClip = 500;
    renderer->SetUpEyeMatrices();
  }
  const TMat4 identity;
  // The returned light is kept because the sea program below needs the same matrices and samplers
  // as the pier.
  const PierLight light = PierMaterial(engine, material, TVector(-1.25f, 5.5f, 1.0f), musicTimer, false, lightPass,
                                       identity, logo1, logo2, wood1, wood2);
  glDisable(GL_CULL_FACE);
  DrawPier(lightPass);
  const TMat4 boatMatrix = BoatMatrix(time, -1.15f);
  material.SetMat4("Local", boatMatrix.m);
  material.SetFloat("ObjectType", 10);
  material.SetTexture(GL_TEXTURE_2D, 9, "texture2d_stone", boatTexture.Id);
  if (boat.groupCount > 0) boat.Draw(-1);
  material.SetFloat("ObjectType", 6);

  sea.Bind();
  sea.SetFloat("fttime", musicTimer);
  sea.SetMat4("MV", engine->MVP);
  sea.SetFloat("HasReflection", 1);
  sea.SetFloat("ObjectType", 6);
  sea.SetMat4("Local", identity.m);
  sea.SetFloat("IsShadow", 0);
  if (lightPass) {
    sea.SetMat4("MV", light.view.m);
    sea.SetFloat("IsShadow", 1);
  }
  sea.SetMat4("LightMat", light.projection);
  PierSamplers(sea, light, logo1, logo2);
  glDisable(GL_CULL_FACE);
  // The sea takes part only in the eye pass, so it receives shadows but never casts them.
  if (!lightPass) {
    glColor3f(1, 1, 1);
    // One strip per row, two vertices per column: x runs from -30 to 29.7 and z from -30 to 30, at
    // height -1.5.
    for (int i = -50; i < 150; ++i) {
      glBegin(GL_QUAD_STRIP);
      for (int j = -100; j < 100; ++j) {
        glTexCoord2f((j + 50) / 100.0f, i / 100.0f);
        glVertex3f(0.3f * j, -1.5f, 0.3f * (i - 50));
        glTexCoord2f((j + 50) / 100.0f, (i + 1) / 100.0f);
        glVertex3f(0.3f * j, -1.5f, 0.3f * (i - 49));
      }
      glEnd();
    }
  }
  glDisable(GL_CULL_FACE);
  if (!lightPass) {
    DrawPoints(engine, true);
    DrawMoon(engine, -262, 17, Fade());
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_W47::RenderSceneSea(Data_Interface* engine) {
  ClearTarget();
  // Maps y to -3 - y, so the plane y = -1.5 stays where it is and y = 0 goes to -3. That is the
  // height of the sea in RenderScene; if one moves, the other has to move with it.
  const TMat4 mirror = TMat4() * TMat4::Translate(TVec3(0, -3, 0)) * TMat4::Scale(TVec3(1, -1, 1));
  PierMaterial(engine, material, TVector(1.0f, 5.5f, 1.0f), musicTimer, true, false, mirror, logo1, logo2, wood1, wood2);
  glDisable(GL_CULL_FACE);
  DrawPier(false);
  const TMat4 boatMatrix = mirror * BoatMatrix(time, -1.1f);
  material.SetMat4("Local", boatMatrix.m);
  material.SetTexture(GL_TEXTURE_2D, 9, "texture2d_stone", boatTexture.Id);
  material.SetFloat("ObjectType", 11);
  if (boat.groupCount > 0) boat.Draw(-1);
  // The mirror turns the winding over: clockwise faces are the front ones from here on. Nothing sets
  // the winding back; every pass of the scene draws with culling off, so later passes do not depend
  // on it.
  glFrontFace(GL_CW);
  material.SetFloat("ObjectType", 6);
  DrawMoon(engine, 290.5f, 40, Fade() / 2);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_W47::Render(Data_Interface* engine) {
  const float a = engine->MouseX2;
  const double s = 0.2 * engine->Wheel + 3;
  const TVector eyePoint(static_cast<float>(3 * std::sin(a) * s), static_cast<float>((engine->MouseY2 + 1) * s),
                         static_cast<float>(3 * std::cos(a) * s));
  // The camera is set before the early return, so it keeps following pointer and wheel while the
  // scene is paused. At wheel 0 the eye circles at radius 9, and MouseY2 = 0 puts it at height 3.
  engine->SetCamera(eyePoint, TVector(0, 3, 0), TVector(0, 1, 0), 65);
  glDisable(GL_CULL_FACE);
  // Only PauseMusic's 10000 passes this limit. After StopMusic the timer is 5001, so the scene is
  // still drawn, with its clock frozen.
  if (musicTimer > 9000 || finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
  engine->Aux[0] = musicTimer;
  engineData = engine;
  renderer->BeginFullTarget();
  RenderSceneSea(engine);
  renderer->ResolveFullTarget();
  BlurAndPost();
}

void Part_W47::StartMusic() {
  // The timer restarts even without an audio player, so the fade-in replays and Update runs again
  // after a stop or pause.
  musicTimer = 0;
  if (engineData && engineData->Audio) engineData->Audio->Play(0);
}

void Part_W47::StopMusic() {
  musicTimer = 5001;
  if (engineData && engineData->Audio) engineData->Audio->PauseAll();
}

void Part_W47::PauseMusic() {
  if (engineData && engineData->Audio) {
    engineData->Audio->Pause(1);
    engineData->Audio->Pause(3);
    engineData->Audio->Pause(4);
  }
  musicTimer = 10000;
}

// Starts at (0, 1, 3) and takes about 63 seconds for a full turn.
TVector Part_W47Pier::OrbitEye(float t) {
  const double a = 0.1 * t;
  return TVector(static_cast<float>(3 * std::sin(a)), 1, static_cast<float>(3 * std::cos(a)));
}

oxu::HeadsetView Part_W47Pier::HeadsetPlacement() const {
  // The desktop's orbit of the scene's clock about the pier.
  return oxu::FromDesktopCamera(OrbitEye(time), TVector(0, 0, 0));
}

oxu::HeadsetView Part_W47::HeadsetPlacement() const {
  // The boat's own placement, lifted as the head leaves the play area.
  return oxu::HeadsetView::At(BoatOffset());
}
