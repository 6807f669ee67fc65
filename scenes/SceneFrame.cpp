/*
 * Holds the steps that particle scenes have in common, from the clock to the post pass. A scene's
 * Update calls SceneClockStep; its Render then publishes the renderer and eye into the Part, runs
 * its compute passes and draws between opening and resolving the eye target, and the post pass
 * reads the result. These functions pass state on through the Part's fields and through OpenGL's
 * global state, so what one leaves enabled or bound is what the next one finds. SurfacePass
 * borrows a compute object for one run and gives it back with its own program.
 */
#include "scenes/SceneFrame.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/Data_Interface.h"
#include "engine/Part.h"
#include "engine/VREngine2.h"
#include "render/ComputeProgram.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "render/TTexture.h"

namespace oxu {

// The unscaled step is logged before the clock moves, or the scaled one after it. With a step of
// 0.02 and a scale of 1.1 the first way logs 50 and the second about 45.5. The copies from the
// engine come first because everything below works on the scene's own step.
void SceneClockStep(Part& scene, Data_Interface* engine, FpsLogger& log, const std::string& logPath,
                    const SceneClock& clock) {
  scene.engine = engine;
  scene.deltaTime = engine->DeltaTime;
  scene.mouseX = engine->MouseX;
  scene.mouseY = engine->MouseY;
  log.Open(logPath);
  if (!clock.logAfterStep) log.Log(scene.time, static_cast<float>(1.0 / static_cast<double>(scene.deltaTime)));
  scene.frameCount += 1;
  scene.deltaTime *= clock.scale;
  scene.time += scene.deltaTime;
  if (clock.logAfterStep) log.Log(scene.time, static_cast<float>(1.0 / static_cast<double>(scene.deltaTime)));
  // The test is strict, so a clock exactly at the limit still draws. The clock itself keeps
  // running after the scene has finished.
  if (scene.time > clock.limit) scene.finished = true;
}

namespace detail {

// Clearing the key makes one press cause one rebuild: another Render call finds it released until
// the input sets it again.
bool TakeReloadKey(Data_Interface* engine) {
  if (!engine->Keys[kReloadKey]) return false;
  engine->Keys[kReloadKey] = false;
  return true;
}

// The scene's renderer is copied even when it is null, and the result tells the caller so. With no
// tracked device, Aux[1] keeps its earlier value.
bool PublishSceneState(Part& scene, Data_Interface* engine) {
  engine->Aux[0] = scene.time;
  scene.renderer = engine->Renderer;
  if (scene.renderer && !scene.renderer->devices.empty()) engine->Aux[1] = scene.renderer->devices.front().position[0];
  scene.eye = engine->Eye;
  return scene.renderer != nullptr;
}

}  // namespace detail

void ReportProgress(Data_Interface* engine, float step) {
  if (engine && engine->ProgressCallback) engine->ProgressCallback(step);
}

void ReportFrame(const char* scene, const Part& part) {
  // The static is set on the first call, so later changes to the environment have no effect.
  // Unset, empty and exactly "0" all mean off; other text turns the lines on.
  static const bool enabled = [] {
    const char* setting = std::getenv("OXU_SHOW_TIMING");
    return setting && *setting && std::string(setting) != "0";
  }();
  if (!enabled) return;
  std::printf("%s: frame %d at %.2f s\n", scene, part.frameCount, static_cast<double>(part.time));
  std::fflush(stdout);
}

void LoadRepeatingTexture(TTexture& texture, const char* path, bool swapRedBlue, const char* scene) {
  // An image that cannot be read is named (with why) by TTexture itself.
  texture.LoadFromFile(path, swapRedBlue);
  // Without an image there is no texture of its own to bind, and the wrap settings would go to
  // GL's default texture 0.
  if (texture.Id == 0) return;
  glBindTexture(GL_TEXTURE_2D, texture.Id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void ScrubClock(Part& scene, Data_Interface* engine, float perUnit, float floor) {
  if (engine->LeftButton) {
    scene.time = scene.mouseX * perUnit;
    engine->LeftButton = false;
  }
  // This runs on every call, not just while scrubbing, so it also lifts a clock that lies below
  // the floor for another reason. With perUnit 10 and floor 0, a mouse copy of -0.2 gives -2 and
  // then 0.
  scene.time = std::fmax(scene.time, floor);
}

void EchoHeldKeys(const Data_Interface& engine) {
  for (int k = 0; k < 255; ++k)
    if (engine.Keys[k]) std::printf("=================>%d\n", k);
}

double RenderAspect(const Data_Interface& engine) {
  // The cast comes before the division, so 1920 by 1080 gives about 1.78 even when both sizes are
  // integers.
  return engine.Height > 0 ? static_cast<double>(engine.Width) / engine.Height : 1.0;
}

// Uses GL's projection stack as the calculator, so it needs a current context, and the projection
// that was loaded before is lost.
void ReadScenePerspective(const Data_Interface& engine, double fovy, double nearPlane, double farPlane, float out[16]) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fovy, RenderAspect(engine), nearPlane, farPlane);
  glGetFloatv(GL_PROJECTION_MATRIX, out);
  glMatrixMode(GL_MODELVIEW);
}

void DrawAddedSkyCube(float halfSize, bool drawn) {
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glColor3f(0.6f, 0.6f, 0.6f);
  // Only the cube depends on the flag. The state changes happen either way, so what is drawn next
  // finds the same state whether or not the sky was shown.
  if (drawn) DrawSkyboxCube(halfSize);
  glDisable(GL_BLEND);
}

void PrintSeparator() { std::printf("%s\n", std::string(88, '=').c_str()); }

// Unlike the overload with a floor, this one leaves the clock alone when the button is up, and its
// lower bound applies only to a scrubbed value.
bool ScrubClock(Part& scene, Data_Interface* engine, float factor) {
  if (!engine->LeftButton) return false;
  scene.time = std::fmax(factor * scene.mouseX, 0.0f);
  engine->LeftButton = false;
  return true;
}

void BeginSceneDraw(float red, float green, float blue) {
  glClearColor(red, green, blue, 1.0f);
  // glClear obeys the write masks: with depth writes off, the old depth would survive into this
  // frame. Draws that switch them off have to switch them on again.
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SceneDrawState();
}

void SceneDrawState() {
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST);
  // Blending ends up off, but the blend function chosen above stays selected, so a later
  // glEnable(GL_BLEND) alone gives alpha blending.
  glDisable(GL_BLEND);
}

TMat4 DefaultLightMatrix(const Data_Interface& engine) {
  TMat4 projection;
  std::copy(engine.Projection, engine.Projection + 16, projection.m);
  TMat4 light;
  // The light matrix's push and pop balance only from the texture matrix of unit 0; the compute pass
  // leaves a higher unit active.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  // The light looks almost straight down, so the y axis would be nearly parallel to the view and
  // make a poor up vector; x is used in its place. The projection is the engine's current one, so
  // the light's frustum changes with it.
  ComputeLightMatrix(&light, TVector(-1, 19, 1), TVector(0, 0, 0), TVector(1, 0, 0), projection);
  return light;
}

void SetParticleTextures(TShader& program, const ParticleComputeShader& textures, float time) {
  program.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", textures.imageTexture0);
  program.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", textures.imageTexture2);
  program.SetFloat("ttime", time);
  program.SetFloat("Invocation", static_cast<float>(textures.width));
}

void SetParticleCamera(TShader& program, const Data_Interface& engine, const TMat4& light, bool lightPass) {
  // Overwrites the camera matrix the caller has set, so this function must run after the caller's
  // own "MVP" or the light pass would draw from the camera.
  if (lightPass) program.SetMat4("MVP", light.m);
  program.SetMat4("LightMVP", light.m);
  const GLuint depth = engine.Renderer ? engine.Renderer->targets[VREngine2::kLargeSlot].framebuffer.DepthTexture : 0;
  program.SetTexture(GL_TEXTURE_2D, 16, "texture2d_depth", depth);
}

void DrawParticlePoints(uint32_t buffer, int count) {
  // glVertexPointer records the buffer bound at that moment and reads its null pointer as offset 0
  // in it, so the bind has to come first.
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, nullptr);
  // With no buffer the null pointer would be a client address, and drawing would read from it. The
  // state around the draw is set and restored even when nothing is drawn.
  if (buffer != 0 && count > 0) glDrawArrays(GL_POINTS, 0, count);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
}

// A scene without a second source passes the same object twice, and units 16 and 21 then hold the
// same position texture.
void BindSourceSamplers(ParticleComputeShader& compute, const TextureObject& source, const TextureObject& superSource,
                        uint32_t stoneTexture) {
  compute.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", source.positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 21, "SuperOriginalPositionTexture", superSource.positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", source.colorTexture);
  compute.SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", source.uvTexture);
  compute.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", stoneTexture);
}

// The old program goes before its id is overwritten, or it could no longer be deleted. The pass is
// pending even if the build gave no program; Run then refuses until a later Load succeeds.
void SurfacePass::Load(const std::string& path) {
  Release();
  program = BuildComputeProgram(path, ParticleComputeShader::ReadSource(path));
  pending = true;
}

bool SurfacePass::Run(ParticleComputeShader& compute, const TextureObject& source, uint32_t stoneTexture,
                      const std::function<void(ParticleComputeShader&)>& configure) {
  // Refuses while the surface program, the moving program or the third storage buffer is absent.
  // Callers use the false result to keep the pass pending and try again.
  if (program == 0 || compute.program == 0 || compute.storageBuffer2 == 0) return false;
  const uint32_t moving = compute.program;
  // The compute object acts on whatever program it holds, so lending it the surface program lets
  // its own Bind, setters and Dispatch serve this pass. The configure function must return
  // normally: the moving program is put back only after the dispatch.
  compute.program = program;
  compute.Bind(0.0f, 0.0f);
  BindSourceSamplers(compute, source, source, stoneTexture);
  if (configure) configure(compute);
  compute.Dispatch();
  compute.program = moving;
  // Brings GL's current program back in line with the one the object holds again.
  glUseProgram(moving);
  return true;
}

void SurfacePass::RunIfPending(ParticleComputeShader& compute, const TextureObject& source, uint32_t stoneTexture,
                               const std::function<void(ParticleComputeShader&)>& configure) {
  // The test of pending comes first, so a finished pass costs nothing. A run that was refused
  // leaves the flag set for the next frame.
  if (pending && Run(compute, source, stoneTexture, configure)) pending = false;
}

void SurfacePass::Release() {
  if (program != 0) glDeleteProgram(program);
  // With the id at 0 a second release does nothing and Run reports false. The pending flag is left
  // as it was.
  program = 0;
}

// Ids of 0 are skipped, so an object that holds nothing may be passed, as on a first load. Zeroing
// the ids afterwards prevents a second deletion and makes SurfacePass::Run refuse the grid until
// it is loaded again.
void ReleaseComputeStorage(ParticleComputeShader& compute) {
  if (compute.program != 0) glDeleteProgram(compute.program);
  const GLuint buffers[] = {compute.storageBuffer0, compute.storageBuffer1, compute.storageBuffer2};
  for (GLuint buffer : buffers)
    if (buffer != 0) glDeleteBuffers(1, &buffer);
  const GLuint images[] = {compute.imageTexture0, compute.imageTexture1, compute.imageTexture2};
  for (GLuint image : images)
    if (image != 0) glDeleteTextures(1, &image);
  compute.program = 0;
  compute.storageBuffer0 = compute.storageBuffer1 = compute.storageBuffer2 = 0;
  compute.imageTexture0 = compute.imageTexture1 = compute.imageTexture2 = 0;
}

std::optional<uint64_t> CameraShakeRecord(float t, uint64_t recordCount) {
  // The record is taken modulo one less than the count, so a single record would divide by zero
  // and an empty path would wrap around.
  if (recordCount < 2) return std::nullopt;
  const float at = 35.0f * t - 76.0f;
  // True only for NaN, which has no integer value to convert; it selects record 0.
  if (at != at) return 0;
  // Out of the int range the conversion has no defined value; the record wraps like any other.
  const int64_t whole = at >= 2147483647.0f ? 2147483647 : (at <= -2147483648.0f ? INT32_MIN : static_cast<int32_t>(at));
  // With 101 records, t = 3 gives 29, and t = 5.1 gives 102, which wraps to 2. Before t of about
  // 2.17 the number is negative and wraps through 2^64 first: t = 2 gives -6 and record 10. The
  // last record is never chosen.
  return static_cast<uint64_t>(whole) % (recordCount - 1);
}

TVector CameraShakeOffset(const CameraPath& path, float t, float sideways, float up, float depth) {
  const std::optional<uint64_t> record = CameraShakeRecord(t, path.positions.size());
  if (!record) return TVector(0, 0, 0);
  // The index is in range because the record number stays below the path's size minus one.
  const TVector& p = path.positions[*record];
  return TVector(p.x * sideways, p.y * up, p.z * depth);
}

// The program is bound first because the setters that follow act on it. To draw a further set in
// the same pass, setting its textures again is enough, since the camera uniforms stay in the
// program.
void BeginParticleDraw(TShader& program, const Data_Interface& engine, const ParticleComputeShader& set, float time,
                       const TMat4& light, bool lightPass) {
  program.Bind();
  program.SetFloat("ScreenSize", engine.Width);
  program.SetMat4("MVP", engine.MVP);
  SetParticleTextures(program, set, time);
  SetParticleCamera(program, engine, light, lightPass);
}

void DrawHorizonRing(float glowHeight, const TVector& colour) {
  // The first strip rises from black to the colour and the second from the colour to black. They
  // meet at glowHeight in the same colour, so no seam shows. A glowHeight between 0 and 36.8 keeps
  // them from overlapping.
  for (int strip = 0; strip < 2; ++strip) {
    const float low = strip == 0 ? 0.0f : glowHeight;
    const float high = strip == 0 ? glowHeight : 36.8f;
    glBegin(GL_QUAD_STRIP);
    // The count includes 500 so that the last pair returns to the angle of the first and closes
    // the ring; k = 125 is a quarter turn, at x = 224 and z = 0.
    for (int k = 0; k <= 500; ++k) {
      const double w = static_cast<double>(6.2831855f * static_cast<float>(k)) / 500.0;
      const float x = static_cast<float>(224.0 * std::sin(w));
      const float z = static_cast<float>(224.0 * std::cos(w));
      // The colour is set before each vertex because glVertex takes whatever colour is current.
      if (strip == 0) glColor3f(0, 0, 0); else glColor3f(colour.x, colour.y, colour.z);
      glVertex3f(x, low, z);
      if (strip == 0) glColor3f(colour.x, colour.y, colour.z); else glColor3f(0, 0, 0);
      glVertex3f(x, high, z);
    }
    glEnd();
  }
}

void DrawMoonQuad(TShader& textured, float x, float drop, uint32_t texture, float brightness) {
  // The two translations add up to (x, 60 - drop, 0), so a growing drop lowers the moon.
  const TMat4 local = TMat4::Translate(TVec3(x, 60.0f, 0.0f)) * TMat4::Translate(TVec3(0.0f, -drop, 0.0f)) *
                      TMat4::Scale(TVec3(2.4f, 2.4f, 3.6f));
  textured.SetMat4("Local", local.m);
  textured.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", texture);
  const float b = brightness;
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  // The quad adds light without entering the depth buffer, so it cannot hide something drawn later
  // behind it.
  glDepthMask(GL_FALSE);
  // Alpha has no part in a (one, one) blend, so the brightness has to scale the colour itself.
  glColor4f(0.5f * b, 0.5f * b, 0.6f * b, 1.0f);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex3f(0, 10, -10);
  glTexCoord2f(1, 0); glVertex3f(0, 10, 10);
  glTexCoord2f(1, 1); glVertex3f(0, -10, 10);
  glTexCoord2f(0, 1); glVertex3f(0, -10, -10);
  glEnd();
  glDepthMask(GL_TRUE);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
}

// Unlike DrawAddedSkyCube, this binds its own program and leaves the depth test as it finds it.
// With the test on, nearer things already drawn hide the sky.
void DrawSkyCube(TShader& sky, const Data_Interface& engine, float time, const TMat4& turn, uint32_t texture,
                 float halfSize) {
  sky.Bind();
  sky.SetFloat("ttime", time);
  sky.SetFloat("height", engine.Height);
  sky.SetMat4("MV", engine.MVP);
  sky.SetMat4("Local", turn.m);
  sky.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", texture);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColor3f(0.6f, 0.6f, 0.6f);
  DrawSkyboxCube(halfSize);
  glDisable(GL_BLEND);
  glMatrixMode(GL_MODELVIEW);
}

void BeginSmogSlices(TShader& smog, const Data_Interface& engine, float time) {
  smog.Bind();
  smog.SetMat4("MV", engine.MVP);
  const TMat4 identity;
  // A uniform keeps its last value in its program, so the identity is written each time in case
  // another draw has left a transform there.
  smog.SetMat4("Local", identity.m);
  smog.SetFloat("ttime", time);
  glEnable(GL_BLEND);
  // Only a starting choice: a scene that wants additive smog selects its own blend function after
  // this call.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDisable(GL_TEXTURE_2D);
}

// The renderer and eye must already have been published by ScenePrologue, as they are used here
// without a check. The eye target has to be resolved first, since its textures are the input.
void DrawPostPass(Part& scene, Data_Interface* engine, TShader& post) {
  scene.renderer->BeginPostTarget(scene.eye);
  RenderTargetSlot* slot = scene.renderer->BeginPostTarget(scene.eye);
  scene.renderer->BindTargetTextures(slot, &post);
  post.SetFloat("ttime", scene.time);
  post.SetFloat("PosY", engine->MouseY);
  DrawFullscreenQuad();
  scene.renderer->EndPostTarget(scene.eye);
}

namespace {

using Mat3 = std::array<std::array<double, 3>, 3>;

Mat3 Times(const Mat3& a, const Mat3& b) {
  // Starts from zeros because the loops add into it. The product applies b first and a second to a
  // column vector.
  Mat3 c{};
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      for (int j = 0; j < 3; ++j) c[r][k] += a[r][j] * b[j][k];
  return c;
}

// The inverse by the adjugate; a singular matrix gives the identity.
Mat3 Inverse(const Mat3& m) {
  Mat3 a{};
  // Stepping the indices cyclically builds the cofactor signs in, so no separate alternating sign
  // is needed. For r = 0, c = 1 it takes m[1][2] m[2][0] - m[1][0] m[2][2]. Writing to a[c][r]
  // transposes the cofactors into the adjugate.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      a[c][r] = m[(r + 1) % 3][(c + 1) % 3] * m[(r + 2) % 3][(c + 2) % 3] -
                m[(r + 1) % 3][(c + 2) % 3] * m[(r + 2) % 3][(c + 1) % 3];
  const double det = m[0][0] * a[0][0] + m[0][1] * a[1][0] + m[0][2] * a[2][0];
  // Catches only an exact zero or a determinant that is not finite; a very small one still
  // divides.
  if (det == 0.0 || !std::isfinite(det)) return Mat3{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  for (auto& row : a)
    for (double& v : row) v /= det;
  return a;
}

}  // namespace

std::array<float, 16> SkyFromScreen(const Data_Interface& engine) {
  std::array<float, 16> out{};
  out[0] = out[5] = out[10] = out[15] = 1.0f;
  if (!engine.VRMode) return out;
  // K: the projection of an eye-space direction to homogeneous picture coordinates (x w, y w, w), the
  // projection's rows 0, 1 and 3 without its translation column; R: the eye's turn from tracking
  // space. A pixel's direction K^-1 n in the eye is R^-1 K^-1 n in tracking space, shown at
  // K R^-1 K^-1 n straight ahead; S takes picture coordinates to texture coordinates.
  Mat3 k{}, r{};
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) {
      // Row 2 of k comes from row 3 of the projection, the one that yields w; the depth row is
      // skipped. The indices read column order, so k[2][2] is Projection[11], which is -1 in an
      // ordinary perspective.
      k[row][c] = engine.Projection[4 * c + (row == 2 ? 3 : row)];
      r[row][c] = engine.EyeView[4 * c + row];
    }
  // s takes -1 to 0 and 1 to 1, while sInverse goes back, so a texture coordinate of 0.25 becomes
  // -0.5.
  const Mat3 s{{{0.5, 0, 0.5}, {0, 0.5, 0.5}, {0, 0, 1}}}, sInverse{{{2, 0, -1}, {0, 2, -1}, {0, 0, 1}}};
  // Read from right to left: texture to picture coordinates, to a direction in the eye, out of the
  // eye's turn, then back through the projection to texture coordinates. With no turn the factors
  // cancel and leave the identity, up to rounding.
  const Mat3 h = Times(Times(Times(s, k), Times(Inverse(r), Inverse(k))), sInverse);
  for (int row = 0; row < 3; ++row)
    for (int c = 0; c < 3; ++c) out[4 * c + row] = static_cast<float>(h[row][c]);
  return out;
}

void SetSkyFromScreen(TShader& post, const Data_Interface& engine) {
  const std::array<float, 16> m = SkyFromScreen(engine);
  post.SetMat4("SkyFromScreen", m.data());
}

void SetPostFadeOut(TShader& post, float endTime) {
  GLint bound = 0;
  // The setter needs its program bound, so the caller's is remembered and put back. The value
  // stays in the program until it is built again, so a reload has to call this once more.
  glGetIntegerv(GL_CURRENT_PROGRAM, &bound);
  post.Bind();
  post.SetFloat("FadeOut", endTime);
  glUseProgram(static_cast<GLuint>(bound));
}

// All drawing by drawScene must fall between opening and resolving the target, because the post
// pass reads only the resolved picture.
void DrawEyeAndPostPasses(Part& scene, Data_Interface* engine, TShader& post, const char* name,
                          const std::function<void()>& drawScene) {
  scene.renderer->BeginEyeTarget(scene.eye);
  drawScene();
  scene.renderer->ResolveEyeTarget(scene.eye);
  DrawPostPass(scene, engine, post);
  ReportFrame(name, scene);
}

void DrawSliceQuads(int count, float halfSize, const std::function<float(int)>& depth) {
  const float h = halfSize;
  glBegin(GL_QUADS);
  for (int i = 0; i < count; ++i) {
    // The function is called between glBegin and glEnd, where most GL calls are errors, so it
    // should only compute. Slices are drawn in the order of i, which matters when they blend or
    // write depth.
    const float z = depth(i);
    glTexCoord2f(0, 0);
    glVertex3f(-h, -h, z);
    glTexCoord2f(1, 0);
    glVertex3f(h, -h, z);
    glTexCoord2f(1, 1);
    glVertex3f(h, h, z);
    glTexCoord2f(0, 1);
    glVertex3f(-h, h, z);
  }
  glEnd();
}

}  // namespace oxu
