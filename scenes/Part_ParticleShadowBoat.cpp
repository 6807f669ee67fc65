/*
 * Each frame steps a particle cloud on the GPU and draws it among fixed geometry, with the camera,
 * lights, statues and smog worked out afresh from the scene clock by static functions of time. The
 * loader threads fill the sources that Init allocates, and the compute pass has nothing to follow
 * until PostInit has joined them and uploaded the result. In a frame, Update moves the clock,
 * Render derives the desktop camera from it, UpdateParticles runs the compute pass and RenderScene
 * draws what that pass wrote. HeadsetPlacement reuses the same camera and smog functions, so a
 * change to a shot or a slice also moves the headset's viewer.
 */
#include "scenes/Part_ParticleShadowBoat.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TVec3.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

// LoaderThread is static and receives just a job number, so it finds its scene through this
// pointer. Init must set it before it starts a thread.
Part_ParticleShadowBoat* Part_ParticleShadowBoat::boatScene = nullptr;
// A std::thread that is destroyed or assigned to while still joinable ends the program, so
// PostInit has to join whatever Init started here.
std::thread Part_ParticleShadowBoat::boatLoaders[4];

namespace {

constexpr const char* kName = "Part_ParticleShadowBoat";
// Pi at float precision, about 8.7e-8 too large. The sine of a walk very close to 1 can thus fall
// just below zero, which the clamp in StatueGrowth absorbs.
constexpr double kPi = 3.1415927410125732;

// e = 0 gives a and e = 1 gives b. There is no clamp, so an e outside 0..1 runs past the end
// points.
TVector Blend(const TVector& a, const TVector& b, float e) { return a + (b - a) * e; }

// The sine is taken in double and rounded to float once, at the end, also for float arguments,
// which widen on the call.
float Sin(double x) { return static_cast<float>(std::sin(x)); }
float Cos(double x) { return static_cast<float>(std::cos(x)); }

struct LoaderJob {
  const char* path;
  int multiplier;
  TVector boxMin;
};

// The row number is the job number and also picks the destination in LoaderThread, so the order is
// fixed: swapping rows 0 and 1 would shape the boat's particles from the car.
const LoaderJob kJobs[4] = {
    {"..//newresources/sceneboat.objb", 264, TVector(-1000, 0, -1000)},
    {"..//newresources/gto.objb", 1425, TVector(-1000, -1, -1000)},
    {"..//newresources///headsgarbled.objb", 164, TVector(-1000, 0, -1000)},
    {"..//newresources//eyes.objb", 13004, TVector(-1000, -10000, -1000)},
};

// Emits four vertices and nothing else, so it must be called between glBegin(GL_QUADS) and glEnd.
// The first texture coordinate runs along z and the second along y.
void QuadX(float x, float y0, float y1, float z0, float z1) {
  glTexCoord2f(0, 0); glVertex3f(x, y0, z0);
  glTexCoord2f(0, 1); glVertex3f(x, y1, z0);
  glTexCoord2f(1, 1); glVertex3f(x, y1, z1);
  glTexCoord2f(1, 0); glVertex3f(x, y0, z1);
}

}  // namespace

void Part_ParticleShadowBoat::Init() {
  cameraPath.Load("..//newresources//try1.sav");
  boatScene = this;
  // The size comes first because the Allocate calls below and the loader threads read
  // compute.width.
  compute.SetSize(kGridSize, kGridSize);
  oxu::LoadRepeatingTexture(skyTexture, "c://temp//skybox.bmp", true, kName);
  oxu::ReportProgress(engine, 1.0f);
  compute.SetCurlTexture(engine->SharedCompute.curlTexture);
  compute.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  // These sizes have to agree with the side LoaderThread samples at and the side PostInit uploads:
  // 2048 for the three sources, 512 for the eyes.
  sources[0].Allocate(compute.width, compute.height);
  sources[2].Allocate(compute.width, compute.height);
  sources[1].Allocate(compute.width, compute.height);
  eyes.Allocate(kEyesGrid, kEyesGrid);
  oxu::ReportProgress(engine, 1.0f);
  // From here until the joins in PostInit the sources belong to the loaders. The rest of Init must
  // not read or upload them, and loads other things while the sampling runs.
  for (int job = 0; job < 4; ++job) oxu::StartThreadInto(boatLoaders[job], &Part_ParticleShadowBoat::LoaderThread, job);
  oxu::ReportProgress(engine, 1.0f);
  statueMesh.LoadObjb("..//newresources/agalma3simple.objb", 1.0f, false);
  oxu::ReportProgress(engine, 1.0f);
  islandMesh.LoadObjb("..//newresources//island.objb", 1.0f, false);
  oxu::ReportProgress(engine, 1.0f);
  oxu::PrintSeparator();
  LoadShaders();
  oxu::LoadRepeatingTexture(moonTexture, "..//newresources//moon.jpg", false, kName);
  oxu::LoadRepeatingTexture(marbleTexture, "..//newresources//marble.jpg", false, kName);
  oxu::ReportProgress(engine, 1.0f);
  oxu::LoadRepeatingTexture(woodTexture, "..//newresources//wood1.jpg", false, kName);
  oxu::ReportProgress(engine, 1.0f);
  oxu::LoadRepeatingTexture(boatTexture, "..//newresources//boattex.jpg", false, kName);
  time = kStartTime;
}

void Part_ParticleShadowBoat::LoaderThread(int job) {
  // Every job starts from the same seed, set before it draws a random number for sampling.
  oxu::SeedRandom(kLoaderSeed);
  Part_ParticleShadowBoat* scene = boatScene;
  // The range check protects kJobs, which has four rows. A job of 4 would still fit into sources,
  // but would read past the end of the table.
  if (!scene || job < 0 || job > 3) return;
  TextureObject& source = job == 3 ? scene->eyes : scene->sources[job];
  const int side = job == 3 ? kEyesGrid : scene->compute.width;
  const LoaderJob& j = kJobs[job];
  // A mesh that cannot be read is named by the mesh reader; its particles stay empty.
  source.LoadAndSample(j.path, side, side, 1, j.multiplier, TVector(1, 1, 1), j.boxMin,
                       TVector(10000, 1000, 1000), -1.0f);
}

void Part_ParticleShadowBoat::PostInit() {
  // Upload reads the arrays the threads write, so all joins come before the first upload. The
  // joinable test matters because join throws on a thread that was not started or is already
  // joined.
  for (std::thread& loader : boatLoaders)
    if (loader.joinable()) loader.join();
  oxu::ReportProgress(engine, 0.2f);
  sources[0].Upload(kGridSize, kGridSize);
  oxu::ReportProgress(engine, 0.3f);
  sources[2].Upload(kGridSize, kGridSize);
  oxu::ReportProgress(engine, 0.3f);
  sources[1].Upload(kGridSize, kGridSize);
  oxu::ReportProgress(engine, 0.3f);
  eyes.Upload(kEyesGrid, kEyesGrid);
  oxu::ReportProgress(engine, 0.3f);
}

// Runs in Init and again on the reload key. The old storage is released before Load builds the new
// one, as a reload would otherwise leave the previous grid's buffers behind on the GPU.
void Part_ParticleShadowBoat::LoadShaders() {
  oxu::ReleaseComputeStorage(compute);
  compute.Load("../shaders//ParticleShadowBoat/ComputeShader1.cpp");
  particlesProgram.Load("../shaders/ParticleShadowBoat/v_particles.cpp", "../shaders/ParticleShadowBoat/f_particles.cpp");
  postProgram.Load("../shaders/ParticleShadowBoat/v_postprocess.cpp", "../shaders/ParticleShadowBoat/f_postprocessSSAO.cpp");
  blackProgram.Load("../shaders/common/v_fixed.cpp", "../shaders/common/f_fixedBlack.cpp");
  smogProgram.Load("../shaders/ParticleShadowBoat/v_smog.cpp", "../shaders/ParticleShadowBoat/f_Smog.cpp");
  materialProgram.Load("../shaders/ParticleShadowBoat/v_Material1.cpp", "../shaders/ParticleShadowBoat/f_Material1.cpp");
  texturedProgram.Load("../shaders/common/v_fixed4.cpp", "../shaders/common/f_fixedtexture4.cpp");
}

void Part_ParticleShadowBoat::Update(Data_Interface* engine) {
  currentEngine = engine;
  oxu::SceneClock clock;
  // The clock covers 73.1 s from -2 to 71.1, which at 1.1 times real time takes about 66.5 s.
  clock.scale = kClockScale;
  clock.limit = static_cast<float>(kEndTime);
  oxu::SceneClockStep(*this, engine, sceneFpsLog, kLogFile, clock);
}

oxu::HeadsetView Part_ParticleShadowBoat::HeadsetPlacement() const {
  // The desktop's shot of the scene's clock, without the pointer's swing and the hand-held shake (a
  // path too short to shake leaves it still: the shaking would be the viewer's own head), at half the
  // camera's distance from what it shows: the boat (a quarter of the desktop's width at 6.25 s) and
  // the heads at the target, and from 43 s the eyes, which the camera looks past its target at, at
  // twice the size the headset's wider view would give them.
  const Camera camera = CameraAt(time, 0.0f, 0.0f, CameraPath());
  const TVector subject = time >= kEyesShotTime ? EyesPlace() : camera.target;
  // The viewer stops before the red smog the camera looks through at them, which stays between them.
  return oxu::FromDesktopCameraToward(camera.eye, camera.target, subject, oxu::kDesktopShotShare,
                                      oxu::WalkBeforeVeils(camera.eye, camera.target, subject, SmogVeils(time)));
}

// Each veil holds the axis it is perpendicular to (0 x, 1 y, 2 z), its coordinate on that axis and
// two opposite corners. The corners repeat the extents RenderScene draws, so both places must
// change together, or the viewer would stop before smog that lies elsewhere.
std::vector<oxu::Veil> Part_ParticleShadowBoat::SmogVeils(float t) {
  std::vector<oxu::Veil> smog;
  for (const SmogWindow& window : SmogWindows(t))
    for (int k = 0; k < window.count; ++k) {
      const float c = SmogCoordinate(window.kind, k, t);
      switch (window.kind) {
        case SmogKind::AcrossX:
        case SmogKind::AcrossXLate:
          smog.push_back({0, c, TVector(0, -0.001f, -16.0f), TVector(0, 2.1f, 18.0f)});
          break;
        case SmogKind::AcrossY:
          smog.push_back({1, c, TVector(-16.0f, 0, -16.0f), TVector(18.0f, 0, 18.0f)});
          break;
        case SmogKind::AcrossZ:
          smog.push_back({2, c, TVector(-8.0f, -1.5f, 0), TVector(8.0f, 6.0f, 0)});
          break;
        case SmogKind::None:
          break;
      }
    }
  return smog;
}

// A factor on the recorded path that scales both the sideways shift and the roll. It steps without
// a blend: 12.5 times stronger at 35 s, then at 43 s down to 4 times the first value.
float Part_ParticleShadowBoat::ShakeStrength(float t) {
  if (t < 35.0f) return 6.786e-5f;
  if (t < 43.0f) return 8.4825e-4f;
  return 2.7144e-4f;
}

// The time windows are tested in order and a later one overwrites an earlier one. At t = 38 the
// 35..43 shot is computed first, then the 37.5..39.5 cutaway replaces it with an eye at (5.63, 3,
// 12). Reordering the blocks would therefore change which shot wins.
Part_ParticleShadowBoat::Camera Part_ParticleShadowBoat::CameraAt(float t, float mx, float my, const CameraPath& path) {
  TVector eye(12.0f * std::sin(mx), 2.0f * my + 5.0f, 12.0f * std::cos(mx));
  TVector target(0, 0, 0);
  float fov = 45.0f;
  if (t < 5.0f) {
    eye = TVector(14.0f - 0.3f * t, 2.0f, 1.4f);
    target = TVector(0.0f, 1.0f, 1.4f);
  }
  if (t >= 5.0f && t < 9.0f) {
    const float d = 0.02f * t - 0.4f;
    eye = TVector(12.0f * Sin(d) + 2.6f, 7.0f - 0.1f * t, 12.0f * Cos(d));
    target = TVector(0.0f, -1.0f, 0.0f);
  }
  if (t >= 9.0f && t < 14.0f) {
    const float d = 3.0f - 0.05f * t;
    // g runs from -1.6 to 1.4 and is added to the z of both eye and target, so the camera slides
    // along the boat while d slowly turns it.
    const float g = 0.6f * (t - 9.0f) - 1.6f;
    eye = TVector(10.0f * Sin(d), 4.0f, 10.0f * Cos(d) + g);
    target = TVector(0.0f, -0.4f, g);
  }
  if (t >= 14.0f && t < 21.0f) {
    const float d = 0.03f * t + 1.4f;
    eye = TVector(10.0f * Sin(d), 11.0f - 0.6f * (t - 14.0f), 10.0f * Cos(d));
    target = TVector(0, 0, 0);
    fov = 45.0f + 0.2f * (t - 14.0f);
  }
  if (t >= 21.0f && t < 37.0f) {
    const float d = 0.03f * t + 1.4f;
    // The height restarts at -0.6 at 21 s, where the shot before it had come down to 6.8, so this
    // is a cut and not a continued descent.
    eye = TVector(10.0f * Sin(d), 11.0f - (0.6f * (t - 16.0f) + 8.6f), 10.0f * Cos(d));
    target = TVector(0.0f, 2.0f, 0.0f);
    // The ease's argument is 0 at 24 s and reaches 1 at about 29.6 s, which carries the low orbit
    // over into the high one at y = 6.
    const float e = EaseCurve(0.18f * (t - 24.0f), 3.0f);
    const float a = 0.2f * t + 4.2f;
    eye = Blend(eye, TVector(13.0f * Sin(a), 6.0f, 13.0f * Cos(a)), e);
    target = Blend(target, TVector(0, 0, 0), e);
    if (t >= 32.5f) {
      const float b = -1.6f - 0.2f * t;
      // This blend reuses e, whose argument is already 1.53 at 32.5 s, so no new ease starts here.
      eye = Blend(eye, TVector(13.0f * Sin(b), -0.5f, 13.0f * Cos(b)), e);
      target = Blend(target, TVector(0, 0, 0), e);
    }
    fov = 45.0f;
  }
  if (t >= 35.0f && t < 43.0f) {
    const float a = 0.3f * (t - 35.0f);
    eye = TVector(2.0f * a + 8.0f, 4.0f, a - 13.0f);
    target = TVector(0, 0, 0);
    // The 0.8 starts the zoom part of the way in: at 41.5 s the ease's argument is 0.24, not 0.
    fov = t >= 41.5f ? 28.0f + 18.0f * EaseCurve(0.3f * (t - 41.5f + 0.8f), 3.0f) : 45.0f;
  }
  if (t >= 37.5f && t < 39.5f) {
    eye = TVector(1.8f * 0.7f * (t - 37.5f) + 5.0f, 3.0f, 12.0f);
    target = TVector(0.0f, 1.0f, 0.0f);
    fov = 45.0f;
  }
  if (t >= 39.5f && t < 41.5f) {
    eye = TVector(2.4f - (5.0f * 0.8f * (t - 39.5f) + 5.0f), 0.4f, -15.5f);
    target = TVector(0.0f, 1.0f, 0.0f);
    fov = 45.0f;
  }
  if (t >= 43.0f && t < 67.0f) {
    eye = TVector(0.0f, 1.0f, -14.0f - 0.5f * (t - 43.0f));
    target = TVector(0, 0, 0);
    const float e = EaseCurve(0.15f * (t - 49.5f), 3.0f);
    const float a = 0.2f * t;
    eye = Blend(eye, TVector(11.0f * Sin(a), 2.0f, 11.0f * Cos(a) - 10.0f), e);
    target = Blend(target, TVector(0.0f, 0.9f, -10.0f), e);
    fov = t >= 44.5f ? 30.0f + 15.0f * EaseCurve(0.25f * (t - 44.5f + 1.6f), 3.0f) : 45.0f;
  }
  // Has to follow the 43..67 block, whose first 1.5 s it replaces with a shot from 17 units away.
  if (t >= 43.0f && t < 44.5f) {
    const float d = -0.1f - 0.2f * t;
    eye = TVector(17.0f * Sin(d), 1.4f, 17.0f * Cos(d));
    target = TVector(0, 0, 0);
    fov = 45.0f;
  }
  if (t >= 67.0f && t < 100.0f) {
    eye = TVector(0.0f, 1.5f, 0.4f * (t - 67.0f) - 0.2f);
    target = TVector(0.0f, 1.3f, -8.0f);
    fov = 45.0f;
  }
  // Applied after all the windows, so it narrows whatever field of view the current shot has
  // chosen. Its argument crosses zero at 69.4 s.
  fov -= static_cast<float>(5.0 * SoftGamma(static_cast<double>((t - 69.0f) - 0.4f)));

  Camera camera;
  camera.eye = eye;
  camera.target = target;
  camera.up = TVector(0, 1, 0);
  camera.fovDegrees = fov;
  const std::optional<uint64_t> record = oxu::CameraShakeRecord(t, path.positions.size());
  if (record) {
    const float k = ShakeStrength(t);
    // The cross product of a unit direction with the upright axis has the length of the cosine of
    // the pitch, so the sideways shake weakens as the camera looks more steeply up or down.
    const TVector right = TVector::Unit(target - eye).Cross(TVector(0, 1, 0));
    const TVector& p = path.positions[*record];
    // The target moves and the eye stays, so the shake turns the view and does not shift the
    // viewpoint.
    camera.target = target + right * (p.x * k) + TVector(0, 1, 0) * (p.y * k);
    // channel1 may hold fewer records than positions. Past its end the roll is zero.
    const double c = *record < path.channel1.size() ? path.channel1[*record] : 0.0;
    // The up vector leans by at most 0.4 against 1, about 22 degrees, and is not of unit length.
    camera.up = TVector(static_cast<float>(0.4 * std::sin(c * 1.7188733375604615 * k)), 1.0f, 0.0f);
  }
  return camera;
}

// The first term drops to 0 at 20 s. The second one's argument runs from 0 at 26 s to 1 at 30 s,
// so the ring comes back after RingColour has already changed its colour.
float Part_ParticleShadowBoat::RingBrightness(float t) {
  const float a = t < 20.0f ? EaseCurve(0.25f * (t + 1.5f), 3.0f) : 0.0f;
  return (1.0f - EaseCurve(0.25f * (t - 78.0f), 3.0f)) * (a + EaseCurve(0.25f * (t - 26.0f), 3.0f));
}

// The latest time is tested first. Exactly 20 s still gives the last colour, which comes to (0.04,
// 0.104, 0.144) after the 0.8.
TVector Part_ParticleShadowBoat::RingColour(float t) {
  if (t >= 43.0f) return TVector(0.09f, 0.12f, 0.15f);
  if (t > 20.0f) return TVector(0.09f, 0.09f, 0.09f);
  return TVector(0.05f, 0.13f, 0.18f) * 0.8f;
}

float Part_ParticleShadowBoat::StarFade(float t) { return std::clamp(0.5f * (t + 2.0f), 0.0f, 1.0f); }

float Part_ParticleShadowBoat::MoonBrightness(float t) { return 1.3f * EaseCurve(0.15f * (t + 1.0f), 3.0f); }

// The 7 is the pair count and spaces the pairs evenly; one walk takes about 7.7 s before it wraps.
// Pair 3 at t = 40 gives 0.4286 + 5.2 = 5.6286, so a walk of 0.6286 and a depth of about 56.6.
float Part_ParticleShadowBoat::StatueWalk(int i, float t) {
  return std::fmod(static_cast<float>(i) / 7.0f + 0.13f * t, 1.0f);
}

// The factor 6 cuts off the top of the sine, so a statue has full size except in the first and
// last 5.3 % of its walk. It shrinks to nothing at the ends, which hides the jump from z = 220
// back to -220.
float Part_ParticleShadowBoat::StatueGrowth(int i, float t) {
  return std::clamp(static_cast<float>(6.0 * std::sin(kPi * StatueWalk(i, t))), 0.0f, 1.0f);
}

std::vector<Part_ParticleShadowBoat::SmogWindow> Part_ParticleShadowBoat::SmogWindows(float t) {
  std::vector<SmogWindow> windows;
  if (t < 14.0f) windows.push_back({SmogKind::AcrossX, 40});
  if (t >= 20.0f && t < 27.0f) windows.push_back({SmogKind::AcrossY, 40});
  if (t > 35.0f && t < 51.0f) {
    // Between 50 and 51 s the limit falls from 40 to 0 and the loop rounds it up to a whole count:
    // t = 50.5 leaves 20 slices. The highest k go first.
    const float limit = 40.0f * (1.0f - std::clamp(t - 50.0f, 0.0f, 1.0f));
    int count = 0;
    while (static_cast<float>(count) < limit) ++count;
    windows.push_back({SmogKind::AcrossXLate, count});
  }
  if (t > 55.0f) {
    const float limit = 30.0f * (1.0f - std::clamp(t - 71.0f, 0.0f, 1.0f));
    int count = 0;
    while (static_cast<float>(count) < limit) ++count;
    windows.push_back({SmogKind::AcrossZ, count});
  }
  return windows;
}

float Part_ParticleShadowBoat::SmogCoordinate(SmogKind kind, int k, float t) {
  switch (kind) {
    case SmogKind::AcrossX: {
      // The order is turned round for 5 <= t < 9, when the camera looks slightly towards +x. k = 0
      // then lies at x = 2 and not at -2, so the farther slices are still drawn first.
      const int v = t >= 5.0f && t < 9.0f ? 40 - k : k;
      return 0.1f * static_cast<float>(v) - 2.0f;
    }
    case SmogKind::AcrossY:
      return -2.2f * static_cast<float>(k) / 40.0f;
    case SmogKind::AcrossXLate:
      return 8.0f * static_cast<float>(k) / 40.0f - 4.0f;
    case SmogKind::AcrossZ:
      // Slices run from z = -14 to about -9.2. The divisor is the full count, not the shrinking
      // one, so the remaining slices keep their places while others vanish.
      return (5.0f * static_cast<float>(k) / 30.0f - 4.0f) - 10.0f;
    case SmogKind::None:
      break;
  }
  return 0.0f;
}

const std::vector<Part_ParticleShadowBoat::Star>& Part_ParticleShadowBoat::StarField() {
  // Built once, on the first call. The draws per star are angle, height and grey in that order;
  // another call in between would change the whole sky.
  static const std::vector<Star> field = [] {
    oxu::RandomGenerator random;
    random.Seed(kStatueSeed);
    auto unit = [&random] { return static_cast<float>(random.Next()) / 32767.0f; };
    std::vector<Star> stars(kStarCount);
    for (Star& star : stars) {
      const float w = unit() * 1000.0f;
      const float h = 250.0f * unit() + 20.0f;
      star.position = TVector(221.2f * Sin(w), h, 221.2f * Cos(w));
      // Grey rises with height, so stars fade out towards the lower edge at h = 20. At h = 60 the
      // last factor is 1 and the grey lies between 0.6 and 0.9.
      star.grey = (0.3f * unit() + 0.6f) * 0.025f * (h - 20.0f);
    }
    return stars;
  }();
  return field;
}

void Part_ParticleShadowBoat::Render(Data_Interface* engine) {
  currentEngine = engine;
  if (finished) return;
  // In VR the view comes from the headset, so the scripted camera is not set.
  if (!engine->VRMode) {
    const Camera camera = CameraAt(time, engine->MouseX2, engine->MouseY2, cameraPath);
    engine->SetCamera(camera.eye, camera.target, camera.up, camera.fovDegrees);
  }
  if (!oxu::ScenePrologue(*this, engine, [this] { LoadShaders(); }, kStartTime)) return;

  UpdateParticles();
  oxu::DrawEyeAndPostPasses(*this, engine, postProgram, kName, [&] { RenderScene(engine, false); });
}

void Part_ParticleShadowBoat::UpdateParticles() {
  compute.Bind(time, deltaTime);
  const bool heads = HeadsBound(time);
  // The shape changes within one frame at 35 s, while the car's textures stay bound throughout.
  const TextureObject& shape = heads ? sources[2] : sources[0];
  oxu::BindSourceSamplers(compute, shape, shape, marbleTexture.Id);
  compute.SetTexture(GL_TEXTURE_2D, 26, "OriginalPositionTextureCar", sources[1].positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 27, "OriginalColorTextureCar", sources[1].colorTexture);
  if (heads) compute.SetTexture(GL_TEXTURE_2D, 23, "OriginalPositionTextureEyes", eyes.positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 20, "BoatTexture2", boatTexture.Id);
  compute.SetTexture(GL_TEXTURE_2D, 22, "WoodTexture2", woodTexture.Id);
  compute.SetFloat("PosY", currentEngine->MouseY2);
  // Dispatch comes last because it runs with the samplers and uniforms set above.
  compute.Dispatch();
}

void Part_ParticleShadowBoat::RenderScene(Data_Interface* engine, bool lightPass) {
  oxu::ScrubClock(*this, currentEngine, 13.0f);
  // Read after ScrubClock, which may move the clock, so everything below draws the same moment.
  const float t = time;
  oxu::BeginSceneDraw(0.0f, 0.0f, 0.0f);
  const TMat4 light = oxu::DefaultLightMatrix(*engine);
  const TMat4 identity;

  std::copy(engine->MVP, engine->MVP + 16, secondCamera);
  oxu::BeginParticleDraw(particlesProgram, *engine, compute, t, light, lightPass);
  particlesProgram.SetMat4("MVP2", secondCamera);
  oxu::DrawParticlePoints(compute.storageBuffer0, compute.width * compute.height);

  // Ring and stars share this program and its identity placement; without the program both are
  // left out.
  if (engine->FixedShader) {
    TShader& fixed = *engine->FixedShader;
    fixed.Bind();
    fixed.SetMat4("MV", engine->MVP);
    fixed.SetMat4("Local", identity.m);
    glDisable(GL_CULL_FACE);
    oxu::DrawHorizonRing(9.2f, RingColour(t) * RingBrightness(t));

    const float fade = StarFade(t);
    glBegin(GL_POINTS);
    for (const Star& star : StarField()) {
      const float grey = star.grey * fade;
      glColor3f(grey, grey, grey);
      glVertex3f(star.position.x, star.position.y, star.position.z);
    }
    glEnd();
  }

  if (engine->FixedTextureShader) {
    TShader& textured = *engine->FixedTextureShader;
    textured.Bind();
    textured.SetMat4("MV", engine->MVP);
    oxu::DrawMoonQuad(textured, MoonX(t), 7.15f, moonTexture.Id, MoonBrightness(t));
  }

  oxu::DrawSkyCube(texturedProgram, *engine, t, TMat4::Rotate(TVec3(0, 1, 0), SkyDegrees(t)), skyTexture.Id, 144.08f);

  materialProgram.Bind();
  materialProgram.SetFloat("ttime", t);
  materialProgram.SetMat4("MV", engine->MVP);
  materialProgram.SetFloat("IsShadow", 0.0f);
  materialProgram.SetFloat("PosY", engine->MouseY);
  materialProgram.SetMat4("Local", identity.m);
  // The same mesh is drawn twice with only "object" changed between the calls, which is how the
  // shader tells the island from its reflection.
  materialProgram.SetFloat("object", 0.0f);
  islandMesh.Draw();
  materialProgram.SetFloat("object", 1.0f);
  islandMesh.Draw();

  blackProgram.Bind();
  blackProgram.SetMat4("MV", engine->MVP);
  // Reseeding on each draw gives every statue the same angle in each frame; without it they would
  // jump to new angles all the time. One more RandomUnit call inside the loop would shift the
  // angles of the statues after it.
  oxu::SeedRandom(kStatueSeed);
  if (StatuesShown(t)) {
    for (int i = 0; i < kStatuePairs; ++i) {
      const float z = StatueDepth(i, t);
      const float s = 3.0f * StatueGrowth(i, t);
      for (float side : {5.2f, -5.2f}) {
        // Read from the right: the mesh is scaled, turned about its own axis and then moved to its
        // row, 5.2 to either side of the centre.
        const TMat4 local = TMat4::Translate(TVec3(side, 0.0f, z)) * TMat4::Rotate(TVec3(0, 1, 0), 800.0f * RandomUnit()) *
                            TMat4::Scale(TVec3(s, s, s));
        blackProgram.SetMat4("Local", local.m);
        statueMesh.Draw();
      }
      glColor3f(1, 0, 0);
    }
  }

  // Smog is drawn after the solid objects, because blending mixes with what is already in the
  // target.
  oxu::BeginSmogSlices(smogProgram, *engine, t);
  for (const SmogWindow& window : SmogWindows(t)) {
    // Switched on for each window, since the end of this loop turns blending off after two of the
    // kinds.
    glEnable(GL_BLEND);
    glColor4f(0.7f, 0.3f, 0.3f, 0.04f);
    glBegin(GL_QUADS);
    for (int k = 0; k < window.count; ++k) {
      const float c = SmogCoordinate(window.kind, k, t);
      switch (window.kind) {
        case SmogKind::AcrossX:
        case SmogKind::AcrossXLate:
          QuadX(c, -0.001f, 2.1f, -16.0f, 18.0f);
          break;
        case SmogKind::AcrossY:
          glTexCoord2f(0, 0); glVertex3f(-16.0f, c, -16.0f);
          glTexCoord2f(1, 0); glVertex3f(18.0f, c, -16.0f);
          glTexCoord2f(1, 1); glVertex3f(18.0f, c, 18.0f);
          glTexCoord2f(0, 1); glVertex3f(-16.0f, c, 18.0f);
          break;
        case SmogKind::AcrossZ:
          glTexCoord2f(0, 0); glVertex3f(-8.0f, -1.5f, c);
          glTexCoord2f(0, 1); glVertex3f(-8.0f, 6.0f, c);
          glTexCoord2f(1, 1); glVertex3f(8.0f, 6.0f, c);
          glTexCoord2f(1, 0); glVertex3f(8.0f, -1.5f, c);
          break;
        case SmogKind::None:
          break;
      }
    }
    glEnd();
    if (window.kind == SmogKind::AcrossXLate || window.kind == SmogKind::AcrossZ) glDisable(GL_BLEND);
  }
  // Leaves blending off for the passes that follow, also when no window was active.
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
}
