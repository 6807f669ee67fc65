/*
 * Turns two sampled meshes into moving point clouds and draws them with smog, a sky and a post
 * pass. The scene clock links the steps: Update advances it, and Render takes from it the camera,
 * the compute passes and the post pass. Each frame the compute objects write the buffers and
 * textures that RenderScene then draws, so UpdateParticles has to come first. Init must be
 * followed by PostInit, because the sampled data reaches the GPU only there. The desktop camera
 * and the headset placement share CameraAt, and the drawn smog and the headset's veils share
 * SmogSliceDepth.
 */
#include "scenes/Part_ParticleShadowSkull.h"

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

// The loader body is static and receives only a job number, so it finds the scene through this
// pointer. Init sets it before either thread starts.
Part_ParticleShadowSkull* Part_ParticleShadowSkull::skullScene = nullptr;
std::thread Part_ParticleShadowSkull::skullLoaderA;
std::thread Part_ParticleShadowSkull::skullLoaderB;

namespace {

constexpr int kLoaderSeed = 42342;

}  // namespace

void Part_ParticleShadowSkull::Init() {
  cameraPath.Load("..//newresources//try1.sav");
  skullScene = this;
  // The sizes come before everything that depends on them: both source allocations and the loader
  // threads take their width and height from compute1. At 1224 by 1224 each cloud has 1,498,176
  // points.
  compute1.SetSize(kGridSize, kGridSize);
  compute2.SetSize(kGridSize, kGridSize);
  compute1.SetCurlTexture(engine->SharedCompute.curlTexture);
  compute1.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  oxu::ReportProgress(engine, 1.0f);
  // The second grid borrows the field textures from the first, so compute1 must have received its
  // own by now.
  compute2.SetCurlTexture(compute1.curlTexture);
  compute2.SetVoronoiTexture(compute1.voronoiTexture);
  sets[0].Allocate(compute1.width, compute1.height);
  sets[1].Allocate(compute1.width, compute1.height);
  oxu::StartThreadInto(skullLoaderA, &Part_ParticleShadowSkull::LoaderThread, 0);
  oxu::StartThreadInto(skullLoaderB, &Part_ParticleShadowSkull::LoaderThread, 1);
  oxu::ReportProgress(engine, 1.0f);
  LoadShaders();
  oxu::PrintSeparator();
  oxu::LoadRepeatingTexture(marbleTexture, "..//newresources//marble.jpg", false, "Part_ParticleShadowSkull");
  oxu::LoadRepeatingTexture(skyTexture, "c://temp//skybox.bmp", true, "Part_ParticleShadowSkull");
}

// The two jobs share the seed, the scale and the upper corner. They differ in mesh, target source,
// first count and the lower y corner, -1000 for job 0 and -100 for job 1. Each writes its own
// element of sets, so the threads need no lock between them.
void Part_ParticleShadowSkull::LoaderThread(int job) {
  oxu::SeedRandom(kLoaderSeed);
  Part_ParticleShadowSkull* scene = skullScene;
  if (!scene || (job != 0 && job != 1)) return;
  const char* path = job == 0 ? "..//newresources//agalma3cut.objb" : "..//newresources/cupidhead.objb";
  TextureObject& target = scene->sets[job];
  const int first = job == 0 ? 40 : 20;
  const TVector boxMin = job == 0 ? TVector(-1000, -1000, 0) : TVector(-1000, -100, 0);
  // A mesh that cannot be read is named by the mesh reader; its particles stay empty.
  target.LoadAndSample(path, scene->compute1.width, scene->compute1.height, first, 25, TVector(1, 1, 1), boxMin,
                       TVector(10000, 1000, 100), -1.0f);
}

// Upload reads what the threads wrote, so both joins come first. The joinable test is needed
// because joining an empty std::thread throws. The surface pass is marked pending last, since it
// samples the textures filled here.
void Part_ParticleShadowSkull::PostInit() {
  if (skullLoaderA.joinable()) skullLoaderA.join();
  if (skullLoaderB.joinable()) skullLoaderB.join();
  sets[0].Upload(kGridSize, kGridSize);
  sets[1].Upload(kGridSize, kGridSize);
  surfacePass.Invalidate();
}

// Runs from Init and again on the reload key. A reload happens inside ScenePrologue, ahead of
// UpdateParticles, so the surface pass that Load marks as pending refills the new storage in the
// same frame, before the moving passes read it.
void Part_ParticleShadowSkull::LoadShaders() {
  oxu::ReleaseComputeStorage(compute1);
  oxu::ReleaseComputeStorage(compute2);
  compute1.Load("../shaders//ParticleShadowSkull/ComputeShader1.cpp");
  surfacePass.Load("../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp");
  compute2.Load("../shaders//ParticleShadowSkull/ComputeShader12.cpp");
  skyProgram.Load("../shaders/common/v_fixed2.cpp", "../shaders/common/f_fixedtexture2.cpp");
  particlesProgram.Load("../shaders/ParticleShadowSkull/v_particles.cpp", "../shaders/ParticleShadowSkull/f_particles.cpp");
  postProgram.Load("../shaders/ParticleShadowSkull/v_postprocess.cpp",
                   "../shaders/ParticleShadowSkull/f_postprocessSSAO.cpp");
  // The same number as kEndTime, written out; change the two together, or the fade will no longer
  // end when the scene finishes.
  oxu::SetPostFadeOut(postProgram, 17.2f);
  materialProgram.Load("../shaders/ParticleShadowSkull/v_Material1.cpp", "../shaders/ParticleShadowSkull/f_Material1.cpp");
  smogProgram.Load("../shaders/ParticleShadowSkull/v_smog.cpp", "../shaders/ParticleShadowSkull/f_Smog.cpp");
}

void Part_ParticleShadowSkull::Update(Data_Interface* engine) {
  currentEngine = engine;
  oxu::SceneClock clock;
  clock.scale = kClockScale;
  clock.limit = kEndTime;
  // The log gets the scaled step: an engine step of 0.02 s moves the clock by 0.022 s and is
  // logged as about 45.5 frames per second. At this scale the limit is reached after about 15.6 s
  // of engine time.
  clock.logAfterStep = true;
  oxu::SceneClockStep(*this, engine, sceneFpsLog, kLogFile, clock);
}

oxu::HeadsetView Part_ParticleShadowSkull::HeadsetPlacement() const {
  // The desktop's shot of the scene's clock at half the camera's distance: the statues, 8.5 m out
  // under the desktop's narrowing view, at twice the size the headset's wider view would give them;
  // the viewer stops before the red smog the camera looks through at them, which stays between them.
  const Camera camera = CameraAt(time);
  return oxu::FromDesktopCameraAtShare(camera.eye, camera.target, oxu::kDesktopShotShare,
                                       oxu::WalkBeforeVeils(camera.eye, camera.target, camera.target, SmogVeils()));
}

std::vector<oxu::Veil> Part_ParticleShadowSkull::SmogVeils() {
  std::vector<oxu::Veil> smog;
  // The count of 20 and the half-size of 8 repeat the arguments RenderScene gives DrawSliceQuads.
  // If they drift apart, the viewer is placed by smog that differs from what is drawn.
  for (int i = 0; i < 20; ++i) smog.push_back({2, SmogSliceDepth(i, 0.0f), TVector(-8, -8, 0), TVector(8, 8, 0)});
  return smog;
}

// Eye and target share one height, so the view stays level while it sinks from 1.8 at t = 0 to
// about -0.26 at t = 17.2. The angle runs from -0.1 to about 0.24 radians and is 0 at t = 5. The
// field of view is 54 degrees where the curve gives 0 and 40 where it gives 1; the curve's
// argument reaches 1 at t = 4.
Part_ParticleShadowSkull::Camera Part_ParticleShadowSkull::CameraAt(float t) {
  const float a = 0.02f * (t - 5.0f);
  const float height = 1.8f - 0.12f * t;
  Camera camera;
  camera.eye = TVector(8.5f * std::sin(a), height, 8.5f * std::cos(a));
  camera.target = TVector(0, height, 0);
  camera.up = TVector(0, 1, 0);
  camera.fovDegrees = 40.0f + 14.0f * (1.0f - EaseCurve(0.15f * t + 0.4f, 3.0f));
  return camera;
}

// With the wheel at 0, slice 0 lies at z = 1.5 and slice 19 at 5.3, 0.2 apart. The wheel shifts
// the whole stack without changing its spacing.
float Part_ParticleShadowSkull::SmogSliceDepth(int i, float wheel) {
  return (4.0f * static_cast<float>(i) / 20.0f - 2.5f) + (wheel + 4.0f);
}

void Part_ParticleShadowSkull::Render(Data_Interface* engine) {
  currentEngine = engine;
  if (finished) return;
  // In VR mode the engine's matrices are left as they are, and the desktop camera reaches the
  // viewer only through HeadsetPlacement.
  if (!engine->VRMode) {
    const Camera camera = CameraAt(time);
    engine->SetCamera(camera.eye, camera.target, camera.up, camera.fovDegrees);
  }
  // This also fills in renderer and eye, which the lines below use without a check, so a false
  // result has to end the frame here.
  if (!oxu::ScenePrologue(*this, engine, [this] {
        LoadShaders();
      }))
    return;

  UpdateParticles();
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);

  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &postProgram);
  postProgram.SetFloat("ttime", time);
  postProgram.SetFloat("PosY", engine->MouseY);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
  oxu::ReportFrame("Part_ParticleShadowSkull", *this);
}

void Part_ParticleShadowSkull::UpdateParticles() {
  if (surfacePass.pending) {
    // Each grid sets its own rim light, as the uniform stays from one run to the next: the statue's
    // cool, the head's golden.
    const bool statue = surfacePass.Run(compute1, sets[0], marbleTexture.Id, [](ParticleComputeShader& pass) {
      pass.SetVec3("RimLight", 0.175f, 0.21f, 0.3f);
    });
    // Both results are stored before they are combined, so a failed run on the statue does not
    // skip the head. Unless both ran, the pass stays pending and both are tried again on the next
    // frame.
    const bool head = surfacePass.Run(compute2, sets[1], marbleTexture.Id, [](ParticleComputeShader& pass) {
      pass.SetVec3("RimLight", 0.405f, 0.315f, 0.18f);
    });
    surfacePass.pending = !(statue && head);
  }
  ParticleComputeShader* computes[2] = {&compute1, &compute2};
  for (int k = 0; k < 2; ++k) {
    ParticleComputeShader& compute = *computes[k];
    compute.Bind(time, deltaTime);
    oxu::BindSourceSamplers(compute, sets[k], sets[k], marbleTexture.Id);
    compute.SetFloat("PosY", currentEngine->MouseY2);
    compute.Dispatch();
  }
}

void Part_ParticleShadowSkull::RenderScene(Data_Interface* engine, bool lightPass) {
  // The camera and the particles of this frame were worked out before this point, so a scrubbed
  // clock shows in them from the next frame on. A mouse copy of 0.5 puts the clock at 5 s.
  oxu::ScrubClock(*this, currentEngine, 10.0f);
  oxu::BeginSceneDraw(0.0f, 0.0f, 0.0f);
  const TMat4 light = oxu::DefaultLightMatrix(*engine);

  particlesProgram.Bind();
  particlesProgram.SetFloat("ScreenSize", currentEngine->Width);
  particlesProgram.SetMat4("MVP", engine->MVP);
  oxu::SetParticleTextures(particlesProgram, compute1, time);
  oxu::SetParticleCamera(particlesProgram, *engine, light, lightPass);
  oxu::DrawParticlePoints(compute1.storageBuffer0, compute1.width * compute1.height);
  // Only the two textures change for the second cloud. The other uniforms keep their values,
  // including the grid width taken from compute1, which holds because both grids have the same
  // size.
  particlesProgram.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", compute2.imageTexture0);
  particlesProgram.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", compute2.imageTexture2);
  oxu::DrawParticlePoints(compute2.storageBuffer0, compute2.width * compute2.height);

  oxu::BeginSmogSlices(smogProgram, *engine, time);
  // Replaces the alpha blending that BeginSmogSlices has just selected, so it must follow that
  // call. The slices run from far to near for the desktop camera, so the depth they write does not
  // reject the next one.
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(0.7f, 0.3f, 0.3f, 0.04f);
  const float wheel = currentEngine->Wheel;
  oxu::DrawSliceQuads(20, 8.0f, [wheel](int i) { return SmogSliceDepth(i, wheel); });
  glDisable(GL_BLEND);
  glDisableClientState(GL_VERTEX_ARRAY);
  glEnable(GL_DEPTH_TEST);

  skyProgram.Bind();
  skyProgram.SetFloat("ttime", time);
  skyProgram.SetMat4("MV", engine->MVP);
  const TMat4 turn = TMat4::Rotate(TVec3(1.0f, 0.7f, 0.0f).Normalized(), 142.0f);
  skyProgram.SetMat4("Local", turn.m);
  skyProgram.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", skyTexture.Id);
  glDisable(GL_CULL_FACE);
  glColor3f(0.6f, 0.6f, 0.6f);
  // The desktop eye is never more than about 8.7 from the origin, less than the half side of 12,
  // so it stays inside the cube however the cube is turned. Culling is off because the faces are
  // seen from within.
  DrawSkyboxCube(12.0f);
  // DefaultLightMatrix left the texture matrix selected; later matrix calls would otherwise change
  // that one.
  glMatrixMode(GL_MODELVIEW);
}
