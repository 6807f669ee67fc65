#include "scenes/Part_ParticleShadow.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <thread>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "math/TVec3.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

Part_ParticleShadow* Part_ParticleShadow::loadingScene = nullptr;

namespace {

constexpr int kWalkerSeed = 42342;
constexpr int kPointSeed = 42424;
constexpr const char* kStatueFile = "..//newresources//agalma3.objb";
constexpr const char* kIslandFile = "..//newresources//island.objb";

// Three texture names with the particle sources' sampling state and no storage yet (Upload gives it).
void NameWalkerTextures(TextureObject& source) {
  for (uint32_t* name : {&source.positionTexture, &source.colorTexture, &source.uvTexture}) {
    glGenTextures(1, name);
    glBindTexture(GL_TEXTURE_2D, *name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  }
}

}  // namespace

int Part_ParticleShadow::WalkerFrameOfFirstPass(float t) {
  return static_cast<int>(28.0f * t + 2524.0f) % kWalkerFrames;
}

int Part_ParticleShadow::WalkerFrameOfSecondPass(float t) {
  return static_cast<int>((29.0f * t + 41.0f) + 2515.0f) % kWalkerFrames;
}

std::string Part_ParticleShadow::WalkerPath(int number) {
  char path[64];
  std::snprintf(path, sizeof path, "c://walkers2//mesh.%04d.objb", number);
  return path;
}

Part_ParticleShadow::Camera Part_ParticleShadow::CameraAt(float t) {
  if (t >= 13.0f && t < 16.0f) {
    const float z = static_cast<float>(0.4 * (static_cast<double>(t) - 13.0)) - 3.0f;
    return {TVector(8, 0.5f, z), TVector(0, 0.5f, z)};
  }
  return {TVector(13, 0.5f, 0), TVector(0, 0.5f, 0)};
}

void Part_ParticleShadow::LoaderThread() {
  Part_ParticleShadow* scene = loadingScene;
  if (!scene) return;
  scene->StatueSource.loadScale = 50.0f;
  // A mesh that cannot be read is named by the mesh reader; the statue's particles stay empty.
  scene->StatueSource.LoadAndSample(kStatueFile, scene->Compute1.width, scene->Compute1.height, 21, 12,
                                    TVector(1, 1, 1), TVector(-1000, 0, -1000), TVector(10000, 1000, 100), -1.0f);
}

void Part_ParticleShadow::LoadTextureObjectJob(TextureObject* source, int, std::string path, int width, int height,
                                               int multA, int multB, TVector v, TVector boxMin, TVector boxMax) {
  source->loadScale = 0.012f;
  source->forceRaw = true;
  // A frame that cannot be read is named by the mesh reader and stays empty.
  source->LoadAndSample(path, width, height, multA, multB, v, boxMin, boxMax, 0.126f);
}

void Part_ParticleShadow::LoadTextureObjectJobSparse(TextureObject* source, int, std::string path, int width,
                                                     int height, int multA, int multB, TVector v, TVector boxMin,
                                                     TVector boxMax) {
  source->LoadAndSample(path, width, height, multA, multB, v, boxMin, boxMax, 0.026f);
}

void Part_ParticleShadow::Init() {
  std::printf("PARTICLE SHADOW\n");
  oxu::LoadRepeatingTexture(SkyTexture, "c://temp//skybox.bmp", true, "Part_ParticleShadow");
  loadingScene = this;
  for (ParticleComputeShader* compute : {&Compute1, &Compute2, &Compute3}) {
    compute->SetSize(kGridSize, kGridSize);
    compute->SetCurlTexture(engine->SharedCompute.curlTexture);
    compute->SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  }
  StatueSource.loadScale = 50.0f;
  StatueSource.Allocate(kGridSize, kGridSize);
  std::thread statue(&Part_ParticleShadow::LoaderThread);

  // The walker frames get their texture names now and their CPU arrays only with their batch; each
  // batch is uploaded (which gives the textures their storage and frees the arrays) once joined. So at
  // most one batch is held on the CPU, and no texture storage is made twice.
  for (int k = 0; k < kWalkerFrames; ++k) {
    NameWalkerTextures(Walkers[k]);
    if (k % 2 == 0) oxu::ReportProgress(engine, 0.25f);
  }
  for (int b = 0; b < kWalkerFrames; b += kBatch) {
    oxu::ReportProgress(engine, 1.0f);
    std::thread jobs[kBatch];
    for (int j = 0; j < kBatch; ++j) Walkers[b + j].AllocateArrays(kGridSize, kGridSize);
    for (int j = 0; j < kBatch; ++j) {
      oxu::SeedRandom(kWalkerSeed);
      jobs[j] = std::thread(&Part_ParticleShadow::LoadTextureObjectJob, &Walkers[b + j], j, WalkerPath(b + j + 1),
                            kGridSize, kGridSize, 10, 81, TVector(1, 1, 1), TVector(-1000, -10, -1000),
                            TVector(10000, 1000, 100));
    }
    for (std::thread& job : jobs) job.join();
    for (int j = 0; j < kBatch; ++j) {
      Walkers[b + j].Upload(kGridSize, kGridSize);
      std::printf("T: %d\n", b + j);
      if ((b + j) % 2 == 0) oxu::ReportProgress(engine, 0.25f);
    }
  }
  oxu::ReportProgress(engine, 4.25f);
  // The statue's particles came from the same file: one the reader has named already (it cannot be
  // read, or holds no vertices) is not read, and named, a second time.
  statue.join();
  if (StatueSource.mesh.VertexTotal() > 0) StatueMesh.LoadObjb(kStatueFile);
  oxu::ReportProgress(engine, 1.0f);
  IslandMesh.LoadObjb(kIslandFile);
  oxu::ReportProgress(engine, 1.0f);
  LoadShaders();
  oxu::LoadRepeatingTexture(WoodTexture, "..//newresources//wood2.jpg", false, "Part_ParticleShadow");
  StatueSource.Upload(kGridSize, kGridSize);
  oxu::ReportProgress(engine, 1.25f);
  oxu::PrintSeparator();
  time = kStartTime;
}

void Part_ParticleShadow::LoadShaders() {
  for (ParticleComputeShader* compute : {&Compute1, &Compute2, &Compute3}) oxu::ReleaseComputeStorage(*compute);
  Compute1.Load("../shaders//ParticleShadow/ComputeShader1.cpp");
  Compute2.Load("../shaders//ParticleShadow/ComputeShader12.cpp");
  Compute3.Load("../shaders//ParticleShadow/ComputeShader12Agalma.cpp");
  ParticleShader.Load("../shaders/particleShadow/v_particles.cpp", "../shaders/particleshadow/f_particles.cpp");
  PostShader.Load("../shaders/ParticleShadow/v_postprocess.cpp", "../shaders/ParticleShadow/f_postprocessSSAO.cpp");
  MaterialShader.Load("../shaders/ParticleShadow/v_Material1.cpp", "../shaders/ParticleShadow/f_Material1.cpp");
}

void Part_ParticleShadow::Update(Data_Interface* engine) {
  oxu::SceneClock clock;
  clock.limit = kEndTime;
  oxu::SceneClockStep(*this, engine, frameLog, kLogFile, clock);
}

oxu::HeadsetView Part_ParticleShadow::HeadsetPlacement() const {
  // The desktop's shot of the scene's clock at half the camera's distance: the walker and its ash
  // before the statues, 13 m out on the desktop, at twice the size the headset's wider view would
  // give them.
  const Camera camera = CameraAt(time);
  return oxu::FromDesktopCameraAtShare(camera.eye, camera.target);
}

void Part_ParticleShadow::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  if (!engine->VRMode) {
    const Camera camera = CameraAt(time);
    engine->SetCamera(camera.eye, camera.target, TVector(0, 1, 0), 55.0f);
  }
  if (!oxu::ScenePrologue(*this, engine, [this] {
        LoadShaders();
      }))
    return;

  UpdateParticles();
  // The light pass draws nothing: it only clears render slot 2, whose depth the particles read.
  renderer->BeginLargeTarget();
  renderer->ResolveLargeTarget();
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);

  DrawPostPass(engine);
  oxu::ReportFrame("Part_ParticleShadow", *this);
}

void Part_ParticleShadow::DrawPostPass(Data_Interface* engine) {
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &PostShader);
  PostShader.SetVec3("resolution", engine->Width, engine->Height, 0.0f);
  PostShader.SetFloat("ttime", time);
  PostShader.SetTexture(GL_TEXTURE_2D, 31, "Sky", SkyTexture.Id);
  oxu::SetSkyFromScreen(PostShader, *engine);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

void Part_ParticleShadow::UpdateParticles() {
  const float t = time;
  Compute1.Bind(t, deltaTime);
  oxu::BindSourceSamplers(Compute1, Walkers[WalkerFrameOfFirstPass(t)], Walkers[0], WoodTexture.Id);
  Compute1.SetFloat("PosY", engine->MouseY2);
  Compute1.Dispatch();

  Compute2.Bind(t, deltaTime);
  oxu::BindSourceSamplers(Compute2, Walkers[WalkerFrameOfSecondPass(t)], Walkers[0], WoodTexture.Id);
  Compute2.SetFloat("PosY", engine->MouseY2);
  Compute2.Dispatch();

  if (t > 15.0f) {
    Compute3.Bind(t, deltaTime);
    oxu::BindSourceSamplers(Compute3, StatueSource, StatueSource, WoodTexture.Id);
    Compute3.SetFloat("PosY", engine->MouseY2);
    Compute3.SetFloat("PosX", engine->MouseX2);
    Compute3.Dispatch();
  }
}

void Part_ParticleShadow::RenderScene(Data_Interface* engine, bool lightPass) {
  if (engine->LeftButton) {
    time = std::max(kStartTime, mouseX * 10.0f);
    engine->LeftButton = false;
  }
  const float t = time;
  oxu::BeginSceneDraw(0.1f, 0.1f, 0.1f);
  const TMat4 light = oxu::DefaultLightMatrix(*engine);

  // Three sets of points from the first program's buffer: each draw's positions and colours come from
  // its own program's images.
  ParticleShader.Bind();
  ParticleShader.SetMat4("MVP", engine->MVP);
  oxu::SetParticleTextures(ParticleShader, Compute1, t);
  oxu::SetParticleCamera(ParticleShader, *engine, light, lightPass);
  const int count = Compute1.width * Compute1.height;
  oxu::DrawParticlePoints(Compute1.storageBuffer0, count);
  oxu::SetParticleTextures(ParticleShader, Compute2, t);
  ParticleShader.SetFloat("Invocation", static_cast<float>(Compute1.width));
  oxu::DrawParticlePoints(Compute1.storageBuffer0, count);
  if (t >= 16.0f) {
    oxu::SetParticleTextures(ParticleShader, Compute3, t);
    ParticleShader.SetFloat("Invocation", static_cast<float>(Compute1.width));
    oxu::DrawParticlePoints(Compute1.storageBuffer0, count);
  }

  MaterialShader.Bind();
  MaterialShader.SetFloat("ttime", t);
  MaterialShader.SetMat4("MV", engine->MVP);
  MaterialShader.SetFloat("IsShadow", 0.0f);
  MaterialShader.SetFloat("PosY", engine->MouseY);
  const TMat4 local = TMat4::Scale(TVec3(100.0f, 100.0f, 100.0f));
  MaterialShader.SetMat4("Local", local.m);
  MaterialShader.SetMat4("LightMVP", light.m);
  struct MeshDraw {
    TMesh* mesh;
    float object, reflection;
    bool drawn;
  };
  const double td = t;
  const MeshDraw draws[] = {
      {&StatueMesh, 0, 0, t < 8.0f},
      {&StatueMesh, 0, 1, td < 8.1},
      {&StatueMesh, 1, 0, t >= 8.0f},
      {&StatueMesh, 1, 1, t >= 8.0f},
      {&StatueMesh, 2, 0, td > 0.2 && td < 28.8},
      {&StatueMesh, 2, 1, t > 0.0f && td < 28.9},
      {&IslandMesh, 3, 0, true},
      {&IslandMesh, 4, 0, true},
      {&IslandMesh, 5, 0, true},
      {&IslandMesh, 6, 0, true},
  };
  // Both faces of every triangle are drawn: the statue's robe is open at the hem and the neck, so
  // its inside shows through them.
  for (const MeshDraw& draw : draws) {
    MaterialShader.SetFloat("object", draw.object);
    MaterialShader.SetFloat("Refl", draw.reflection);
    if (draw.drawn) draw.mesh->Draw();
  }

  TShader* fixed = engine->FixedShader;
  if (fixed) {
    fixed->Bind();
    fixed->SetMat4("MV", engine->MVP);
    const TMat4 identity;
    fixed->SetMat4("Local", identity.m);
  }
  oxu::SeedRandom(kPointSeed);
  glBegin(GL_POINTS);
  for (int k = 0; k < 50; ++k) {
    const float r1 = RandomUnit();
    const float r2 = RandomUnit();
    const float z = 60.0f * r1 - 30.0f;
    const float c = 10.0f * r2 + 10.0f;
    const float grey = (c - 10.0f) * 0.1f;
    glColor3f(grey, grey, grey);
    glVertex3f(-20.0f, c - 3.0f, z);
  }
  glEnd();
  glUseProgram(0);
}
