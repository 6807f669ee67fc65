/*
 * Drives a timed night scene in which the camera, animal positions, animation groups, smog and
 * lighting are computed from one clock by small static functions. Update advances that clock;
 * Render then sets the desktop camera, runs the compute pass that moves the crowd's particles, and
 * draws from the buffer it fills. Many of those functions switch at 14 s, when the camera cuts to
 * the opposite side of the crowd, so that moment has to stay the same in all of them. Init must
 * run before PostInit, which joins the sampling thread and uploads its result. HeadsetPlacement
 * reuses the same camera and smog functions, so a change to either moves the headset viewer too.
 */
#include "scenes/Part_ParticleShadowRainbow.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TVec3.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

Part_ParticleShadowRainbow* Part_ParticleShadowRainbow::rainbowScene = nullptr;
std::thread Part_ParticleShadowRainbow::rainbowLoader;

namespace {

constexpr int kSeed = 42342;
constexpr const char* kName = "Part_ParticleShadowRainbow";
// Pi rounded to single precision and then widened, so it differs from the double value after the
// seventh decimal.
constexpr double kPi = 3.1415927410125732;

// Unused path builders kept with the scene: a straight run and an arc of points.
[[maybe_unused]] void AppendSplineLine(int, int count, std::vector<TVec3>& list, TVec3& position, TVec3& step) {
  // Position and step are taken by reference and left at the end of the run, so a following call
  // continues from there. The starting point itself is not appended.
  for (int i = 0; i < count; ++i) {
    position = position + step;
    list.push_back(position);
  }
}

[[maybe_unused]] void AppendSplineArc(int, int count, float degrees, std::vector<TVec3>& list, TVec3& position,
                                      TVec3& step) {
  // The step is turned before each move, so the first point already lies off the old heading. With
  // 1 degree and 90 points the heading ends a quarter turn round, and the caller's step keeps it.
  const TMat4 turn = TMat4::Rotate(TVec3(0, 0, 1), degrees);
  for (int i = 0; i < count; ++i) {
    step = turn * step;
    position = position + step;
    list.push_back(position);
  }
}

// Does not clamp e: 0 gives a, 1 gives b, and values outside that range run past the ends.
TVector Blend(const TVector& a, const TVector& b, float e) { return a + (b - a) * e; }

}  // namespace

void Part_ParticleShadowRainbow::Init() {
  // The loader thread finds the scene through this pointer and reads the compute grid's size, so
  // the pointer, SetSize and Allocate must all come before the thread starts. The engine member
  // must already be set, as the shared curl and Voronoi textures are taken from it below.
  rainbowScene = this;
  compute.SetSize(kGridSize, kGridSize);
  oxu::LoadRepeatingTexture(skyTexture, "c://temp//skybox.bmp", true, kName);
  sources[0].Allocate(compute.width, compute.height);
  oxu::StartThreadInto(rainbowLoader, &Part_ParticleShadowRainbow::LoaderThread);
  cameraPath.Load("..//newresources//try1.sav");
  oxu::ReportProgress(engine, 1.0f);
  buffaloMesh.LoadObjb("..//newresources//buffalo.objb", 1.0f, false);
  oxu::ReportProgress(engine, 3.0f);
  cheetahMesh.LoadObjb("..//newresources//cheetah2.objb", 1.0f, false);
  oxu::ReportProgress(engine, 3.0f);
  LoadShaders();
  compute.SetCurlTexture(engine->SharedCompute.curlTexture);
  compute.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  oxu::PrintSeparator();
  oxu::LoadRepeatingTexture(stoneTexture, "..//newresources//bg03.jpg", false, kName);
  oxu::LoadRepeatingTexture(cityTexture, "..//newresources//city3.jpg", false, kName);
  oxu::ReportProgress(engine, 1.0f);
  oxu::LoadRepeatingTexture(moonTexture, "..//newresources//moon.jpg", false, kName);
  oxu::ReportProgress(engine, 1.0f);
}

void Part_ParticleShadowRainbow::LoaderThread() {
  oxu::SeedRandom(kSeed);
  Part_ParticleShadowRainbow* scene = rainbowScene;
  if (!scene) return;
  const char* path = "..//newresources//people.objb";
  // A mesh that cannot be read is named by the mesh reader; its particles stay empty.
  scene->sources[0].LoadAndSample(path, scene->compute.width, scene->compute.height, 116, 1, TVector(1, 1, 1),
                                  TVector(-1000, 0, -1000), TVector(10000, 1000, 1000), -1.0f);
}

void Part_ParticleShadowRainbow::PostInit() {
  // Sampling has to be over before Upload reads the source. Invalidate then marks the surface pass
  // as due, so the next UpdateParticles works from the uploaded data.
  if (rainbowLoader.joinable()) rainbowLoader.join();
  sources[0].Upload(kGridSize, kGridSize);
  surfacePass.Invalidate();
}

void Part_ParticleShadowRainbow::LoadShaders() {
  // Runs at load and again on the reload key, so the old compute storage is released before the
  // programs are built anew.
  oxu::ReleaseComputeStorage(compute);
  compute.Load("../shaders//ParticleShadowRainbow/ComputeShader1.cpp");
  surfacePass.Load("../shaders//ParticleShadowRainbow/ComputeShader1Surface.cpp");
  particlesProgram.Load("../shaders/ParticleShadowRainbow/v_particles.cpp", "../shaders/ParticleShadowRainbow/f_particles.cpp");
  postProgram.Load("../shaders/ParticleShadowRainbow/v_postprocess.cpp",
                   "../shaders/ParticleShadowRainbow/f_postprocessSSAO.cpp");
  // The fade is tied to the scene's end: this number equals kEndTime and must be changed together
  // with it.
  oxu::SetPostFadeOut(postProgram, 33.2f);
  materialProgram.Load("../shaders/ParticleShadowRainbow/v_Material1.cpp",
                       "../shaders/ParticleShadowRainbow/f_Material1.cpp");
  buffaloProgram.Load("../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb.cpp");
  herdProgram.Load("../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb2.cpp");
  smogProgram.Load("../shaders/common/v_smog.cpp", "../shaders/common/f_Smog.cpp");
  skyProgram.Load("../shaders/common/v_fixed3.cpp", "../shaders/common/f_fixedtexture3.cpp");
}

void Part_ParticleShadowRainbow::Update(Data_Interface* engine) {
  std::printf("========= 1\n");
  currentEngine = engine;
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  // The scaled step feeds the clock, the compute pass and the log alike. The logged rate is
  // therefore per scene second: a real step of 1/60 s becomes about 0.0183 and is logged as about
  // 54.5.
  deltaTime = static_cast<float>(static_cast<double>(deltaTime) * kClockScale);
  time += deltaTime;
  std::printf("========= 0\n");
  if (static_cast<double>(time) > kEndTime) finished = true;
  // The log line carries the clock after its step and the scaled step.
  sceneFpsLog.Open(kLogFile);
  sceneFpsLog.Log(time, static_cast<float>(1.0 / static_cast<double>(deltaTime)));
  std::printf("========= 2\n");
}

// Picks a shot by time, with later blocks overwriting earlier ones, then adds shake, roll and bob
// on top. The shots cut rather than blend at 6 s and 14 s. It reads no scene state, so the headset
// path can call it with an empty path and a zero wheel to get the shot without shake.
Part_ParticleShadowRainbow::Camera Part_ParticleShadowRainbow::CameraAt(float t, float wheel, const CameraPath& path) {
  TVector eye, centre;
  {
    // Two shots are mixed here: one slides out along x while rising, the other circles the origin
    // at radius 15. The ease argument passes 0 at 0.5 s and has reached 0.825 when the 6 s cut
    // comes.
    const TVector e0(4.6f * t, 0.6f * t + 1.3f, -1.0f);
    const TVector c0(0.0f, 1.3f, -1.0f);
    const float a = 0.12f * (t + 17.0f);
    const TVector p(static_cast<float>(15.0 * std::sin(a)), 0.6f, static_cast<float>(15.0 * std::cos(a)));
    const TVector q(0.0f, 1.3f, 0.0f);
    const float e = EaseCurve(0.15f * (t - 0.5f), 3.0f);
    eye = Blend(e0, p, e);
    centre = Blend(c0, q, e);
  }
  if (t > 6.0f) {
    // Rises while looking level at the centre: at 14 s u is 1.6, which puts the eye at (15.8, 2.9,
    // 0) and the target at height 2.9.
    const float u = 0.2f * (t - 6.0f);
    eye = TVector(0.5f * u + 15.0f, u + 1.3f, 0.0f);
    centre = TVector(0.0f, u + 1.3f, 0.0f);
  }
  if (t >= 14.0f) {
    // At 14 s b is -0.94, so the eye lands near x = -12.6, z = 9.2. Up to 33.2 s b only falls to
    // -1.9, which keeps x negative; the billboards and smog order rely on that side.
    const float b = 0.1f * (-0.5f * t - 2.4f);
    const float w = static_cast<float>(0.05 * SoftGamma(0.5f * (t - 20.0f)));
    eye = TVector(static_cast<float>(15.6 * std::sin(b)), w + 4.0f, static_cast<float>(15.6 * std::cos(b)));
    centre = TVector(0.0f, w + 2.0f, 0.0f);
  }
  if (t >= 427.0f) {
    const float v = 0.1f * wheel;
    eye = TVector(static_cast<float>(20.0 * std::sin(v)), 5.0f, static_cast<float>(20.0 * std::cos(v)));
    centre = TVector(0.0f, 1.0f, 0.0f);
  }

  // Strength of the hand-held shake, which eases down within the first two shots and is constant
  // from 14 s. It scales both the target's offset and the roll below.
  double shake;
  if (t < 6.0f)
    shake = (12.0f - 8.0f * EaseCurve(0.2f * t, 3.0f)) * 0.0003393;
  else if (t < 14.0f)
    shake = (4.0f - 3.0f * EaseCurve(0.3f * (t - 9.0f), 3.0f)) * 0.0003393 * 0.8;
  else
    shake = 0.00047502;
  shake *= 0.7;
  const float k = static_cast<float>(shake);

  Camera camera;
  camera.target = centre;
  camera.up = TVector(0, 1, 0);
  const std::optional<uint64_t> record = oxu::CameraShakeRecord(t, path.positions.size());
  if (record) {
    // The recorded offsets move the target sideways and up relative to the view, not along world
    // axes, so the shake looks the same from every side. The roll channel is bounds-checked on its
    // own because it may be shorter than the positions; a missing value means no roll.
    TVector d = centre - eye;
    d.Normalize();
    const TVector right = d.Cross(TVector(0, 1, 0));
    const TVector& p = path.positions[*record];
    camera.target = centre + right * (p.x * k) + TVector(0, 1, 0) * (p.y * k);
    const double c = *record < path.channel1.size() ? path.channel1[*record] : 0.0;
    camera.up = TVector(static_cast<float>(0.3 * std::sin(c * 1.7188733375604615 * shake)), 1.0f, 0.0f);
  }

  // The bob beats 38/29 = 1.3103 times a second, exactly one buffalo cycle of 29 groups at 38 a
  // second, so the two rates must change together. Clamping drops the negative half of the wave
  // and the seventh power narrows the rest to short thumps of at most 0.2 before the fade. Eye and
  // target rise equally, so the viewing direction does not change.
  float s = static_cast<float>(std::sin(t * 1.3103448275862069 * 2.0 * kPi + 2.6));
  s = std::clamp(s, 0.0f, 1.0f);
  const float h = (1.0f - EaseCurve(0.2f * t, 3.0f)) * 0.2f * static_cast<float>(std::pow(s, 7.0));
  eye.y += h;
  camera.target.y += h;
  camera.eye = eye;
  camera.fovDegrees = 45.0f;
  return camera;
}

int Part_ParticleShadowRainbow::BuffaloGroup(float t) {
  const int step = static_cast<int>(38.0f * t);
  // Adding the frame count before the second remainder keeps the phase in 0 to 28 even for a
  // negative time. At t = 1 the step is 38, the phase 9 and the group 19, since the cycle is
  // played backwards.
  const int phase = ((step % kBuffaloFrames) + kBuffaloFrames) % kBuffaloFrames;
  return kBuffaloFrames - 1 - phase;
}

TVector Part_ParticleShadowRainbow::BuffaloPosition(float t) {
  if (t <= 14.0f) return TVector(0.0f, 0.2f, 0.0f);
  const float wobble = static_cast<float>(0.3 * std::sin(0.8f * (2.0f * (4.0f * t) - 1.2f + 1.6f - 0.4f)));
  // The charge starts about 40 out on z and covers 9.6 a second: four seconds in, at 18 s, z is
  // about 1.6 plus the wobble, and at 20.5 s, when drawing stops, it is near -22.4.
  return TVector(0.0f, 0.4f, wobble + 40.0f - 9.6f * (t - 14.0f));
}

int Part_ParticleShadowRainbow::HerdGroup(int j, float t) {
  // Each animal runs 825 groups ahead of the one before, which is 25 after wrapping at 160, so
  // they do not gallop in step. Animal 1 at 7 s gives 2750, hence group 30.
  const int q = static_cast<int>((3.0f * j + t) * 275.0f);
  return ((q % kCheetahFrames) + kCheetahFrames) % kCheetahFrames;
}

void Part_ParticleShadowRainbow::HerdPlacements(float t, TMat4 (&out)[kHerdSize]) {
  // Reseeding on every call is what holds the herd still between frames. The draws must keep their
  // order and number: an extra one would shift the values of all later animals, as the third draw
  // after 14 s does.
  oxu::SeedRandom(kSeed);
  for (int j = 0; j < kHerdSize; ++j) {
    const float f = 5.0f * j;
    TMat4 m = TMat4::Translate(TVec3(0.0f, 0.2f, 0.0f));
    // Carries the animal forward 0.03 per animation group, up to 4.77 at group 159, and drops back
    // when the cycle wraps. It uses the same HerdGroup as the draw, so travel and stride stay
    // matched.
    const float g = 0.03f * HerdGroup(j, t);
    const float r1 = RandomUnit();
    float c = 4.0f * r1 + 10.0f + g;
    if (t < 14.0f) c += static_cast<float>(std::sin(3.14f * t + f));
    const float z = (1.0f - EaseCurve(0.25f * (t - 6.0f), 3.0f)) * 3.5f + c;
    const float r2 = RandomUnit();
    const float x = t < 14.0f ? 10.0f * r2 - 3.0f : 5.0f * r2 - 2.6f;
    m = m * TMat4::Translate(TVec3(x, 0.2f, z));
    if (t > 14.0f) {
      const float r3 = RandomUnit();
      m = m * TMat4::Translate(TVec3(3.0f, 0.0f, (7.0f * r3 + 40.0f) - 9.6f - 9.6f * (t - 14.0f)));
    }
    // Applied to the mesh right to left: half turn, scale, then the placement, so the scale does
    // not shrink the offsets.
    out[j] = m * TMat4::Scale(TVec3(0.6f, 0.6f, 0.6f)) * TMat4::Rotate(TVec3(0, 1, 0), 180.0f);
  }
}

float Part_ParticleShadowRainbow::BandIntensity(float t) {
  // A rise minus a fall. The first argument runs from 0 at -1.5 s to 1 at 2.5 s, so the band is
  // already partway up at the start; the second does the same between 25.5 s and 29.5 s and takes
  // it away.
  return EaseCurve(0.25f * (t + 1.5f), 3.0f) - EaseCurve(0.25f * (t - 25.5f), 3.0f);
}

TVector Part_ParticleShadowRainbow::BandColour(float t) {
  const TVector dark = TVector(0.09f, 0.095f, 0.12f) * 0.7f;
  // Weights white by what is left of the ease, so the band moves from white to the dark tint; the
  // argument reaches 1 at about 1.1 s.
  return Blend(dark, TVector(1, 1, 1), 1.0f - EaseCurve(0.9f * t, 3.0f));
}

float Part_ParticleShadowRainbow::SmogX(int i, float t) {
  // Slices are numbered from far to near as seen by the camera. From 6 s to 14 s the eye is at
  // positive x and they climb from -7 to 6.65; afterwards it is at negative x and they descend
  // from 0.4 to -7.4. The blended quads are drawn in index order, so that direction matters.
  if (t < 14.0f) return 14.0f * static_cast<float>(i) / 40.0f - 7.0f;
  return static_cast<float>(1 - i) * 8.0f / 40.0f + 0.2f;
}

float Part_ParticleShadowRainbow::SkyDegrees(float t, float wheel) {
  if (t < 6.0f) return 422.0f;
  if (t >= 14.0f) return 10.0f * wheel - 72.0f;
  // Turns 3.45 degrees a second between the two cuts, for example 16.5 degrees at 10 s.
  return (23.0f * t) * 0.15f - 18.0f;
}

void Part_ParticleShadowRainbow::Render(Data_Interface* engine) {
  currentEngine = engine;
  if (finished) return;
  // In VR mode the scripted camera is not set here; HeadsetPlacement supplies the viewer's
  // position instead.
  if (!engine->VRMode) {
    const Camera camera = CameraAt(time, engine->Wheel, cameraPath);
    engine->SetCamera(camera.eye, camera.target, camera.up, camera.fovDegrees);
  }
  if (!oxu::ScenePrologue(*this, engine, [this] { LoadShaders(); })) return;
  if (finished) return;

  // Must precede the eye pass, which draws its points straight from the compute storage buffer.
  UpdateParticles();
  oxu::DrawEyeAndPostPasses(*this, engine, postProgram, kName, [&] { RenderScene(engine, false); });
}

void Part_ParticleShadowRainbow::UpdateParticles() {
  // Comes before the moving program is bound and dispatched, because that program reads what this
  // pass works out. The crowd's source then fills both source slots.
  surfacePass.RunIfPending(compute, sources[0], stoneTexture.Id);
  compute.Bind(time, deltaTime);
  oxu::BindSourceSamplers(compute, sources[0], sources[0], stoneTexture.Id);
  compute.SetTexture(GL_TEXTURE_2D, 22, "SplineTexture", splineTexture);
  compute.SetMat4("MVP", currentEngine->MVP);
  compute.SetFloat("PosY", currentEngine->MouseY2);
  compute.Dispatch();
}

void Part_ParticleShadowRainbow::RenderScene(Data_Interface* engine, bool lightPass) {
  std::printf("========= 3\n");
  oxu::ScrubClock(*this, currentEngine, 10.0f);
  // Copied after ScrubClock, which is handed the scene, so that everything below is drawn for one
  // and the same time.
  const float t = time;
  oxu::BeginSceneDraw(0.0f, 0.0f, 0.0f);
  const TMat4 light = oxu::DefaultLightMatrix(*engine);

  oxu::BeginParticleDraw(particlesProgram, *engine, compute, t, light, lightPass);
  oxu::DrawParticlePoints(compute.storageBuffer0, compute.width * compute.height);

  buffaloProgram.Bind();
  buffaloProgram.SetMat4("MV", engine->MVP);
  {
    const TVector at = BuffaloPosition(t);
    const TMat4 local = TMat4::Translate(TVec3(at.x, at.y, at.z)) * TMat4::Scale(TVec3(0.02f, 0.02f, 0.02f)) *
                        TMat4::Rotate(TVec3(0, 1, 0), 90.0f);
    buffaloProgram.SetMat4("Local", local.m);
  }
  buffaloProgram.SetFloat("ttime", t);
  if (BuffaloVisible(t)) buffaloMesh.Draw(BuffaloGroup(t));

  glColor3f(1, 1, 1);
  herdProgram.Bind();
  herdProgram.SetMat4("MV", engine->MVP);
  herdProgram.SetFloat("ttime", t);
  if (HerdVisible(t)) {
    TMat4 placements[kHerdSize];
    HerdPlacements(t, placements);
    for (int j = 0; j < kHerdSize; ++j) {
      herdProgram.SetMat4("Local", placements[j].m);
      cheetahMesh.Draw(HerdGroup(j, t));
    }
  }
  glDisableClientState(GL_VERTEX_ARRAY);

  const TMat4 identity;
  if (engine->FixedShader) {
    TShader& fixed = *engine->FixedShader;
    fixed.Bind();
    fixed.SetMat4("MV", engine->MVP);
    fixed.SetMat4("Local", identity.m);
    glDisable(GL_CULL_FACE);
    oxu::DrawHorizonRing(4.6f, BandColour(t) * BandIntensity(t));
  }

  if (engine->FixedTextureShader) {
    TShader& textured = *engine->FixedTextureShader;
    textured.Bind();
    textured.SetMat4("MV", engine->MVP);
    // After scaling, the quad is centred at height 23.25 and reaches 100 up and down and 200 to
    // each side along z.
    const TMat4 city = TMat4::Translate(TVec3(CityX(t), 60.0f, 0.0f)) * TMat4::Translate(TVec3(0.0f, -36.75f, 0.0f)) *
                       TMat4::Scale(TVec3(20.0f, 10.0f, 20.0f));
    textured.SetMat4("Local", city.m);
    textured.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", cityTexture.Id);
    glEnable(GL_BLEND);
    // Multiplies what is already on screen by one minus the image: black texels leave it unchanged
    // and white ones turn it black. The city thus darkens the horizon band, which has to be drawn
    // before it. Ordinary alpha blending is restored for the moon.
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 1); glVertex3f(0, -10, -10);
    glTexCoord2f(0, 0); glVertex3f(0, 10, -10);
    glTexCoord2f(1, 0); glVertex3f(0, 10, 10);
    glTexCoord2f(1, 1); glVertex3f(0, -10, 10);
    glEnd();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    oxu::DrawMoonQuad(textured, MoonX(t), 21.55f, moonTexture.Id, 0.9f * (1.0f - EaseCurve(0.25f * (t - 26.0f), 3.0f)));
  }

  oxu::DrawSkyCube(skyProgram, *engine, t, TMat4::Rotate(TVec3(1, 0, 0), SkyDegrees(t, engine->Wheel)), skyTexture.Id,
                   68.0f);

  oxu::BeginSmogSlices(smogProgram, *engine, t);
  glColor4f(0.7f, 0.3f, 0.3f, 0.04f);
  glBegin(GL_QUADS);
  for (int i = 0; i < kSmogSlices; ++i) {
    const float x = SmogX(i, t);
    glTexCoord2f(0, 0); glVertex3f(x, 0, -20);
    glTexCoord2f(0, 1); glVertex3f(x, 15, -20);
    glTexCoord2f(1, 1); glVertex3f(x, 15, 20);
    glTexCoord2f(1, 0); glVertex3f(x, 0, 20);
  }
  glEnd();
  glDisable(GL_BLEND);
  glDisableClientState(GL_VERTEX_ARRAY);
}

oxu::HeadsetView Part_ParticleShadowRainbow::HeadsetPlacement() const {
  // The desktop's shot of the scene's clock (the wheel's dolly and the hand-held shake left out),
  // brought nearer as the other production shots are, at most to half the camera's distance from its
  // target: the crowd, which the desktop's narrower view shows filling the lower half of its picture
  // at 8.8 s, nearer than a fifth of the eye's height. The viewer stops kCrowdClearance before the
  // crowd's nearest people rather than walking in among them, and before the red smog the camera
  // looks through at them, which stays between them.
  const Camera camera = CameraAt(time, 0.0f, CameraPath());
  const float walk = std::fmin(WalkToCrowd(camera.eye, camera.target),
                               oxu::WalkBeforeVeils(camera.eye, camera.target, camera.target, SmogVeils(time)));
  return oxu::FromDesktopCameraAtShare(camera.eye, camera.target, oxu::kDesktopShotShare, walk);
}

// Solves for where the level walk enters a circle of radius 13 about the origin. From (15.8, 0) on
// the ground looking at the centre, b is -15.8, c is 80.64 and d is 169, so the walk is 15.8 - 13
// = 2.8.
float Part_ParticleShadowRainbow::WalkToCrowd(const TVector& eye, const TVector& target) {
  // The level walk of FromDesktopCamera: across the ground toward the target.
  float fx = target.x - eye.x, fz = target.z - eye.z;
  const float across = std::hypot(fx, fz);
  // A target straight above or below gives no direction to walk in, so the viewer stays put.
  if (across < 1e-4f) return 0.0f;
  fx /= across;
  fz /= across;
  // The first point of the walk kCrowdClearance outside the crowd's disc: w^2 + 2 b w + c = 0.
  const float reach = kCrowdRadius + kCrowdClearance;
  const float b = eye.x * fx + eye.z * fz, c = eye.x * eye.x + eye.z * eye.z - reach * reach;
  if (c <= 0.0f) return 0.0f;  // the camera already stands among the crowd
  const float d = b * b - c;
  // No crossing, or a walk leading away from the crowd, sets no limit; infinity lets the fmin in
  // HeadsetPlacement fall back on the smog's limit.
  if (d < 0.0f || b >= 0.0f) return std::numeric_limits<float>::infinity();  // the walk passes beside it
  return -b - std::sqrt(d);
}

std::vector<oxu::Veil> Part_ParticleShadowRainbow::SmogVeils(float t) {
  std::vector<oxu::Veil> smog;
  // The extents repeat the quads drawn in RenderScene, 0 to 15 in height and -20 to 20 in z.
  // Change both together, or the headset viewer will stop for smog that is not where it is drawn.
  for (int i = 0; i < kSmogSlices; ++i) smog.push_back({0, SmogX(i, t), TVector(0, 0, -20), TVector(0, 15, 20)});
  return smog;
}
