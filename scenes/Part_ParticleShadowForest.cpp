/*
 * Drives two particle clouds, one following a pair of generated trees and one a sampled figure,
 * and draws them with a herd, a bright disc, two late figures and smog. Init loads everything, the
 * join of its one loader thread included. After that the trees are shared with background workers,
 * which read the scene clock through workers.clock.time, so code that changes the time has to
 * store it there as well. In a frame the compute passes run before RenderScene uploads the trees,
 * and therefore work from the tree textures of the previous upload.
 */
#include "scenes/Part_ParticleShadowForest.h"

#include <GL/glew.h>

#include <cmath>
#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "math/TVec3.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

// The way the static LoaderThread finds its scene; set in Init before the thread starts.
Part_ParticleShadowForest* Part_ParticleShadowForest::forestScene = nullptr;
std::thread Part_ParticleShadowForest::forestLoader;

namespace {

constexpr int kHerdSeed = 52524;

}  // namespace

Part_ParticleShadowForest::~Part_ParticleShadowForest() {
  // The workers hold the trees, so they have to stop before the members are destroyed, which
  // happens right after this body.
  workers.Stop();
  // Cleared only if it still points here, so that destroying an old scene does not unregister a
  // newer one.
  if (forestScene == this) forestScene = nullptr;
}

void Part_ParticleShadowForest::Init() {
  forestScene = this;
  cameraPath.Load("..//newresources//try1.sav");
  // Both trees need a texture before the first frame, because UpdateParticles binds them ahead of
  // RenderScene's first upload.
  for (int i = 0; i < 2; ++i) {
    trees[i].Generate(-1, 0.0f, 0, 0.0f, nullptr);
    trees[i].Upload();
  }
  treeCompute.SetSize(kTreeGrid, kTreeGrid);
  figureCompute.SetSize(kFigureGrid, kFigureGrid);
  for (ParticleComputeShader* compute : {&treeCompute, &figureCompute}) {
    compute->SetCurlTexture(engine->SharedCompute.curlTexture);
    compute->SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  }
  // Allocated before the loader starts, as the thread samples straight into this source. The grid
  // size must be the same here, in LoaderThread and in the Upload below.
  figureSource.Allocate(kFigureGrid, kFigureGrid);
  oxu::StartThreadInto(forestLoader, &Part_ParticleShadowForest::LoaderThread);
  herdMesh.LoadObjb("..//newresources//buffalo.objb", 1.0f, false);
  oxu::ReportProgress(engine, 2.0f);
  figureMesh.LoadObjb("..//newresources//standing3.objb", 1.0f, false);
  oxu::ReportProgress(engine, 1.0f);
  LoadShaders();
  oxu::ReportProgress(engine, 1.0f);
  oxu::LoadRepeatingTexture(marbleTexture, "..//newresources//marble.jpg", false, "Part_ParticleShadowForest");
  oxu::ReportProgress(engine, 1.0f);
  // The meshes, programs and image above load while the thread samples. The join must come before
  // Upload, which reads what the thread wrote.
  if (forestLoader.joinable()) forestLoader.join();
  figureSource.Upload(kFigureGrid, kFigureGrid);
  oxu::PrintSeparator();
}

void Part_ParticleShadowForest::LoaderThread() {
  Part_ParticleShadowForest* scene = forestScene;
  if (!scene) return;
  const char* path = "..//newresources//standing.objb";
  // A mesh that cannot be read is named by the mesh reader; its particles stay empty.
  scene->figureSource.LoadAndSample(path, kFigureGrid, kFigureGrid, 1, 52, TVector(1, 1, 1),
                                    TVector(-1000, 0, -1000), TVector(10000, 1000, 100), -1.0f);
}

// Also the reload key's work. Both grids release their storage before loading, so that a reload
// does not pile up buffers.
void Part_ParticleShadowForest::LoadShaders() {
  oxu::ReleaseComputeStorage(treeCompute);
  oxu::ReleaseComputeStorage(figureCompute);
  treeCompute.Load("../shaders//ParticleShadowForest/ComputeShader1.cpp");
  figureCompute.Load("../shaders//ParticleShadowForest/ComputeShader12.cpp");
  particlesProgram.Load("../shaders/ParticleShadowForest/v_particles.cpp", "../shaders/ParticleShadowForest/f_particles.cpp");
  postProgram.Load("../shaders/ParticleShadowForest/v_postprocess.cpp",
                   "../shaders/ParticleShadowForest/f_postprocessSSAO.cpp");
  materialProgram.Load("../shaders/ParticleShadowForest/v_Material1.cpp", "../shaders/ParticleShadowForest/f_Material1.cpp");
  smogProgram.Load("../shaders/ParticleShadowForest/v_smog.cpp", "../shaders/ParticleShadowForest/f_Smog.cpp");
  herdProgram.Load("../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb3.cpp");
}

void Part_ParticleShadowForest::Update(Data_Interface* engine) {
  currentEngine = engine;
  oxu::SceneClock clock;
  clock.limit = kEndTime;
  // The rate is taken from the time before the step, so a frame that crosses 15 s still runs at
  // the old rate. At 0.75 the six clock seconds from 15 to 21 last 8 s.
  clock.scale = ClockScale(time);
  oxu::SceneClockStep(*this, engine, sceneFpsLog, kLogFile, clock);
  // Stored after the step, so the workers see the new time and not that of the last frame.
  workers.clock.time.store(time);
}

oxu::HeadsetView Part_ParticleShadowForest::HeadsetPlacement() const {
  // The desktop's shot of the scene's clock, without the hand-held shake, up to 6 m nearer: the
  // figure and its trees, 13 m out on the desktop, at up to twice the size the headset's wider view
  // would give them. The viewer stops before the smog slices the camera looks through at them (4.5
  // to 8.3 m before them), so that they stay the red haze around and behind them.
  const Camera camera = CameraAt(time);
  return oxu::FromDesktopCamera(
      camera.eye, camera.target, std::fmin(6.0f, oxu::WalkBeforeVeils(camera.eye, camera.target, camera.target, SmogVeils())));
}

std::vector<oxu::Veil> Part_ParticleShadowForest::SmogVeils() {
  std::vector<oxu::Veil> smog;
  // Axis 2 is z. The 8 on either side is the half size RenderScene passes to DrawSliceQuads, so
  // the two must stay equal.
  for (int i = 0; i < kSmogSlices; ++i) smog.push_back({2, SmogSliceDepth(i), TVector(-8, -8, 0), TVector(8, 8, 0)});
  return smog;
}

// Later windows overwrite earlier ones: at t = 20 the 15 s shot is computed first and then
// replaced by an eye at (-1.3, 1, 7.8) looking at (-1.3, 1, 0).
Part_ParticleShadowForest::Camera Part_ParticleShadowForest::CameraAt(float t) {
  Camera camera;
  camera.eye = TVector(0.2f + 0.1f * t, 0.5f + 0.02f * t, 13.0f - 0.14f * t);
  camera.target = TVector(0.2f, 0.02f * t, 0.0f);
  if (t >= 15.0f) {
    camera.eye = TVector(0.0f, 2.0f, 0.8f * (t - 15.0f) + 8.0f);
    camera.target = TVector(0.0f, 2.0f * EaseCurve(0.1f * (t - 15.0f), 3.0f), 0.0f);
  }
  if (t >= 18.0f && t < 23.0f) {
    // g moves eye and target together, so the camera glides sideways with its direction unchanged.
    const float g = 0.3f * (t - 21.0f) - 1.0f;
    camera.eye = TVector(g, 1.0f, 7.8f);
    camera.target = TVector(g, 1.0f, 0.0f);
  }
  if (t >= 23.0f) {
    camera.eye = TVector(0.0f, 2.0f, 1.2f * ((t - 15.0f) - 2.0f) + 4.2f);
    camera.target = TVector(0.0f, 2.0f * EaseCurve(0.1f * (t - 15.0f), 3.0f), 0.0f);
  }
  return camera;
}

float Part_ParticleShadowForest::ClockScale(float t) { return t >= 15.0f && t < 21.0f ? 0.75f : 1.0f; }

// The shake grows 15 times at 23 s, in one step, together with the cut to the last shot.
float Part_ParticleShadowForest::ShakeStrength(float t) { return t < 23.0f ? 1.3572e-4f : 2.0358e-3f; }

// The herd moves 0.9 units a second and jumps 12 units ahead at 15 s, from -25.4 to -13.4, in the
// same instant as a camera cut.
float Part_ParticleShadowForest::HerdDepth(float t) { return t >= 15.0f ? 0.9f * t - 26.9f : 0.9f * t - 38.9f; }

int Part_ParticleShadowForest::HerdGroup(float phase) {
  // Steps back 40 frames a second as the phase grows: a phase of 12.5 gives 9500.
  const int step = static_cast<int>(10000.0f - 40.0f * phase);
  // In C++ the remainder of a negative number is negative, which a phase above 250 would bring
  // about. Adding the frame count and taking the remainder again keeps the group within
  // 0..kWalkFrames - 1.
  return ((step % kWalkFrames) + kWalkFrames) % kWalkFrames;
}

void Part_ParticleShadowForest::Render(Data_Interface* engine) {
  currentEngine = engine;
  if (finished) return;
  if (!engine->VRMode) {
    const Camera camera = CameraAt(time);
    TVector target = camera.target;
    TVector up(0, 1, 0);
    const std::optional<uint64_t> record = oxu::CameraShakeRecord(time, cameraPath.positions.size());
    if (record) {
      const float k = ShakeStrength(time);
      const TVector direction = TVector::Unit(camera.target - camera.eye);
      const TVector right = direction.Cross(TVector(0, 1, 0));
      const TVector offset = oxu::CameraShakeOffset(cameraPath, time, k, k, 0.0f);
      // The eye stays where it is, so the shake turns the view without moving the viewpoint.
      target = target + right * offset.x + TVector(0, offset.y, 0);
      // Where channel1 is shorter than positions, the missing records count as no roll.
      const double c = *record < cameraPath.channel1.size() ? cameraPath.channel1[*record] : 0.0;
      up = TVector(0.21f * std::sin(static_cast<float>(c * 1.7188733375604615 * k)), 1.0f, 0.0f);
    }
    engine->SetCamera(camera.eye, target, up, 45.0f);
  }
  if (!oxu::ScenePrologue(*this, engine, [this] { LoadShaders(); })) return;
  // The reload key may have set the clock back.
  workers.clock.time.store(time);

  UpdateParticles();
  oxu::DrawEyeAndPostPasses(*this, engine, postProgram, "Part_ParticleShadowForest", [&] { RenderScene(engine, false); });
}

void Part_ParticleShadowForest::UpdateParticles() {
  treeCompute.Bind(time, deltaTime);
  treeCompute.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", trees[0].texture);
  treeCompute.SetTexture(GL_TEXTURE_2D, 32, "OriginalPositionTexture2", trees[1].texture);
  // The tree pass has no particle source of its own: those samplers get no texture.
  treeCompute.SetTexture(GL_TEXTURE_2D, 21, "SuperOriginalPositionTexture", 0);
  treeCompute.SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", 0);
  treeCompute.SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", 0);
  treeCompute.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", marbleTexture.Id);
  treeCompute.SetFloat("PosY", currentEngine->MouseY2);
  treeCompute.Dispatch();

  figureCompute.Bind(time, deltaTime);
  // Each compute program is bound and given its inputs before its own dispatch, and the figure's
  // grid is separate from the trees'.
  oxu::BindSourceSamplers(figureCompute, figureSource, figureSource, marbleTexture.Id);
  figureCompute.SetFloat("PosY", currentEngine->MouseY2);
  figureCompute.Dispatch();
}

void Part_ParticleShadowForest::RenderScene(Data_Interface* engine, bool lightPass) {
  // If scrubbing moved the clock, the workers must learn of it at once, before the trees are
  // handed over below.
  if (oxu::ScrubClock(*this, currentEngine, 10.0f)) workers.clock.time.store(time);
  workers.Start(engine, trees, 2, time);
  // The uploads stay on the drawing thread, because GL calls need a context that is current on the
  // calling thread.
  trees[0].Upload();
  trees[1].Upload();

  oxu::BeginSceneDraw(0.8f, 0.8f, 0.8f);
  const TMat4 light = oxu::DefaultLightMatrix(*engine);

  particlesProgram.Bind();
  particlesProgram.SetFloat("ScreenSize", currentEngine->Width);
  particlesProgram.SetMat4("MVP", engine->MVP);
  oxu::SetParticleTextures(particlesProgram, treeCompute, time);
  oxu::SetParticleCamera(particlesProgram, *engine, light, lightPass);
  oxu::DrawParticlePoints(treeCompute.storageBuffer0, treeCompute.width * treeCompute.height);
  // The figure cloud keeps the tree grid's "Invocation".
  particlesProgram.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", figureCompute.imageTexture0);
  particlesProgram.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", figureCompute.imageTexture2);
  oxu::DrawParticlePoints(figureCompute.storageBuffer0, figureCompute.width * figureCompute.height);
  glEnable(GL_DEPTH_TEST);

  herdProgram.Bind();
  herdProgram.SetMat4("MV", engine->MVP);
  herdProgram.SetFloat("ttime", time);
  // The same seed on each draw gives every animal the same offset and place in each frame. The
  // three draws per animal stand in separate statements, which fixes their order.
  oxu::SeedRandom(kHerdSeed);
  for (int animal = 0; animal < kHerdSize; ++animal) {
    // An offset of up to 10 s keeps the animals out of step with each other.
    const float phase = 10.0f * RandomUnit() + time;
    const float r1 = RandomUnit();
    const float r2 = RandomUnit();
    // Read from the right: turned, scaled down, scattered within x -5..25 and z -4..4, then moved
    // as one herd.
    const TMat4 local = TMat4::Translate(TVec3(-14.0f, 0.0f, HerdDepth(time))) *
                        TMat4::Translate(TVec3(30.0f * r2 - 5.0f, -0.05f, 8.0f * r1 - 4.0f)) *
                        TMat4::Scale(TVec3(0.006f, 0.006f, 0.006f)) * TMat4::Rotate(TVec3(0, 1, 0), -90.0f);
    herdProgram.SetMat4("Local", local.m);
    herdMesh.Draw(HerdGroup(phase));
  }

  if (engine->FixedShader) {
    TShader& fixed = *engine->FixedShader;
    fixed.Bind();
    fixed.SetMat4("MV", engine->MVP);
    const TMat4 identity;
    fixed.SetMat4("Local", identity.m);
    glBegin(GL_TRIANGLE_FAN);
    glColor3f(1.0f, 0.97f, 0.97f);
    glVertex3f(3.0f, 14.2f, -60.0f);
    // 101 rim points for 100 wedges: k = 100 falls on k = 0 again and closes the disc, which would
    // otherwise lack a wedge of 3.6 degrees.
    for (int k = 0; k <= 100; ++k) {
      const float w = 6.283185f * static_cast<float>(k) / 100.0f;
      glVertex3f(3.0f + 2.0f * std::sin(w), 14.2f + 2.0f * std::cos(w), -60.0f);
    }
    glEnd();
  }

  // At 23 s the camera is at z = 11.4 and looks towards z = 0, so these figures start out behind
  // it. Backing away at 1.2 units a second, it passes the first one, at z = 30, at t = 38.5.
  if (time > 23.0f) {
    materialProgram.Bind();
    materialProgram.SetFloat("ttime", time);
    materialProgram.SetMat4("MV", engine->MVP);
    materialProgram.SetFloat("IsShadow", 0.0f);
    materialProgram.SetFloat("PosY", engine->MouseY);
    glColor3f(0.0f, 0.0f, 0.0f);
    const TMat4 first = TMat4::Translate(TVec3(-0.05f, -0.02f, 30.0f)) * TMat4::Scale(TVec3(1.34f, 1.34f, 1.34f));
    materialProgram.SetMat4("Local", first.m);
    figureMesh.Draw();
    // The scale of -1 in x mirrors the second figure. It also reverses the winding of its
    // triangles, which matters as soon as face culling is on.
    const TMat4 second = TMat4::Translate(TVec3(0.07f, -0.02f, 37.0f)) * TMat4::Scale(TVec3(1.34f, 1.34f, 1.34f)) *
                         TMat4::Scale(TVec3(-1.0f, 1.0f, 1.0f));
    materialProgram.SetMat4("Local", second.m);
    figureMesh.Draw();
  }

  // Drawn after the solid objects, so that the haze blends over them.
  oxu::BeginSmogSlices(smogProgram, *engine, time);
  glColor4f(0.7f, 0.3f, 0.3f, 0.04f);
  oxu::DrawSliceQuads(kSmogSlices, 8.0f, SmogSliceDepth);
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
}
