/*
 * Moves a grid of particles with a compute program and draws them as points straight from the
 * buffers and textures that program keeps. Init loads the fields and source meshes once, while
 * LoadShaders can run again later and starts the particle storage afresh. Within a frame the
 * compute dispatch comes first, then the eye pass that draws its results, then a full-screen post
 * pass over the eye picture.
 */
#include "prototypes/Part_ParticleShadowHug.h"

#include <GL/glew.h>

#include <algorithm>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

namespace {
constexpr const char* kFolder = "../shaders/ParticleShadowHug/";
constexpr const char* kComputeFolder = "../shaders//ParticleShadowHug/";
constexpr const char* kStatueFile = "c://temp//agalma3.objb";
constexpr const char* kFlyingFile = "c://temp//Flying1.objb";
}  // namespace

float Part_ParticleShadowHug::ScrubbedTime(float mouseX) { return std::max(mouseX * 10.0f, 0.0f); }

void Part_ParticleShadowHug::Init() {
  statueMesh.LoadObjb(kStatueFile, 1.0f, false);
  // The grid size is set before any program or storage is made; drawing later takes its point
  // count from the same width and height.
  for (ParticleComputeShader* c : {&compute, &secondCompute, &thirdCompute}) c->SetSize(kGridSize, kGridSize);
  LoadShaders();
  compute.LoadVolumes("../resources//velocity.dat", "../resources/voronoimap.bin");
  // The two other programs share compute's textures instead of loading the volumes again, so this
  // has to follow LoadVolumes.
  for (ParticleComputeShader* c : {&secondCompute, &thirdCompute}) {
    c->SetCurlTexture(compute.curlTexture);
    c->SetVoronoiTexture(compute.voronoiTexture);
  }
  statueSource.loadScale = 50.0f;
  // The statue's particles come from the mesh's own file: one the reader has named already (it cannot
  // be read, or holds no vertices) is not read, and named, a second time.
  if (statueMesh.VertexTotal() > 0)
    statueSource.CreateFromMesh(kStatueFile, kGridSize, kGridSize, 21, 12, TVector(1, 1, 1), TVector(-1000, 0, -1000),
                                TVector(10000, 1000, 100), -1.0f);
  // No mesh object has read this file before, so unlike the statue's source it needs no check
  // first.
  flyingSource.CreateFromMesh(kFlyingFile, kGridSize, kGridSize, 10, 26, TVector(1, 1, 1), TVector(-1000, -10, -1000),
                              TVector(10000, 1000, 100), -1.0f);
  oxu::PrintSeparator();
  oxu::LoadRepeatingTexture(wood, "..//meshes//wood2.jpg", false, "Part_ParticleShadowHug");
}

void Part_ParticleShadowHug::LoadShaders() {
  const std::string computeFolder = kComputeFolder;
  const std::pair<ParticleComputeShader*, const char*> programs[] = {
      {&compute, "ComputeShader1.cpp"}, {&secondCompute, "ComputeShader12.cpp"}, {&thirdCompute, "ComputeShader12Agalma.cpp"}};
  // Init comes through here as well as the reload key, so the release also runs before the first
  // load.
  for (const auto& [c, file] : programs) {
    oxu::ReleaseComputeStorage(*c);
    c->Load(computeFolder + file);
  }
  const std::string folder = kFolder;
  particles.Load(folder + "v_particles.cpp", folder + "f_particles.cpp");
  post.Load(folder + "v_postprocess.cpp", folder + "f_postprocessSSAO.cpp");
  material.Load(folder + "v_Material1.cpp", folder + "f_Material1.cpp");
}

// Must run before the eye pass, which draws from the buffers and textures this dispatch writes.
// The flying figure fills both source slots. Without engine data the height falls back to 0
// instead of reading through a null pointer.
void Part_ParticleShadowHug::UpdateParticles() {
  compute.Bind(time, deltaTime);
  oxu::BindSourceSamplers(compute, flyingSource, flyingSource, wood.Id);
  compute.SetFloat("PosY", engineData ? engineData->MouseY2.load() : 0.0f);
  compute.Dispatch();
}

void Part_ParticleShadowHug::RenderScene(Data_Interface* engine, bool lightPass) {
  // The flag is cleared once used, so one press sets the clock once. The frame's dispatch has
  // already run by then, so the particles get the scrubbed time at the next dispatch, while the
  // point program below gets it at once.
  if (engine->LeftButton) {
    time = ScrubbedTime(mouseX);
    engine->LeftButton = false;
  }
  oxu::BeginSceneDraw(0.0f, 0.0f, 0.0f);
  const TMat4 light = oxu::DefaultLightMatrix(*engine);
  particles.Bind();
  particles.SetMat4("MVP", engine->MVP);
  particles.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", compute.imageTexture0);
  particles.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", compute.imageTexture1);
  particles.SetFloat("ttime", time);
  particles.SetFloat("Invocation", static_cast<float>(compute.width));
  oxu::SetParticleCamera(particles, *engine, light, lightPass);
  // One point for each grid cell: 1000 x 1000 makes a million.
  oxu::DrawParticlePoints(compute.storageBuffer0, compute.width * compute.height);
  glUseProgram(0);
}

oxu::HeadsetView Part_ParticleShadowHug::HeadsetPlacement() const {
  // The desktop's view along -x, face on to the winged figure (5 m from wing to wing along z), from 6 m
  // rather than the desktop's 13 so that it fills the headset's wider view as it fills the window.
  return oxu::FromDesktopCamera(TVector(13.0f, 0.5f, 0), TVector(0, 0.5f, 0), 7.0f);
}

// The wheel adds to the camera's x directly, so a wheel of -3 puts it at 10. The reload key is
// handled before the finished check, so it still works on a finished scene.
void Part_ParticleShadowHug::Render(Data_Interface* engine) {
  if (!engine->VRMode)
    engine->SetCamera(TVector(13.0f + engine->Wheel, 0.5f, 0), TVector(0, 0.5f, 0), TVector(0, 1, 0), 55.0f);
  ReloadKey(engine, true);
  if (finished) return;
  DebugValues(engine);
  if (!renderer) return;
  UpdateParticles();
  renderer->BeginLargeTarget();
  renderer->ResolveLargeTarget();
  EyePass(engine, false);
  renderer->BeginPostTarget(eye);
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  post.SetFloat("ttime", time);
  post.SetFloat("PosY", engine->MouseY);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}
