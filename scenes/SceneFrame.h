// The frame every particle scene shares: the clock step of Update, the GL state RenderScene opens
// with, the default light matrix, the particle draw straight from a compute object's buffer, the
// compute pass's particle-source samplers, the post pass, and the hand-held camera shake. The scenes
// call these in the order their own Render and Update give.
//
// The pure rules (SceneClockStep, CameraShakeRecord) run on any thread; everything else makes GL
// calls and belongs to the render thread.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TextureObject.h"
#include "engine/HeadsetView.h"
#include "engine/Part.h"
#include "math/TMat4.h"
#include "math/TVector.h"

class TShader;
class TTexture;
struct Data_Interface;

namespace oxu {

// How a scene's Update advances its clock.
struct SceneClock {
  float scale = 1.0f;         // the time step is multiplied by this before it is added
  float limit = 0.0f;         // `finished` is set once the clock is past this
  bool logAfterStep = false;  // the log line carries the clock after the step (and the scaled step)
};

// Update's rule on the scene's base fields: engine pointer, step and mouse copies; the frame-rate log
// opened on `logPath` (first call only) with one line (time, 1 / step, in double precision) before
// or after the clock moves; frameCount + 1; step scaled; time + step; finished once past the limit
// (never cleared here).
void SceneClockStep(Part& scene, Data_Interface* engine, FpsLogger& log, const std::string& logPath,
                    const SceneClock& clock);

// Starts a loader thread into a program-wide slot. A thread the slot still holds is joined first:
// assigning a new thread over one that can still be joined would end the process.
template <typename Body, typename... Args>
void StartThreadInto(std::thread& slot, Body&& body, Args&&... args) {
  if (slot.joinable()) slot.join();
  slot = std::thread(std::forward<Body>(body), std::forward<Args>(args)...);
}

// The engine's loading-progress callback with `step`, when there is one (the stereo loop installs none).
void ReportProgress(Data_Interface* engine, float step);

// Test hook OXU_SHOW_TIMING (read once): when set, each particle scene prints one line per drawn
// frame, "<scene>: frame <n> at <t> s", for the scenes' benchmark.
void ReportFrame(const char* scene, const Part& part);

// Loads an image into `texture` (red and blue swapped when `swapRedBlue`) and sets wrap S and T to
// GL_REPEAT on it; a missing or unreadable image leaves the texture empty, with TTexture's one line
// naming the file and what is wrong (scene is kept for the callers' sake and not printed). Render
// thread.
void LoadRepeatingTexture(TTexture& texture, const char* path, bool swapRedBlue, const char* scene);

// The left button scrubs a scene's clock: while it is down, the clock := perUnit x the scene's copy of
// MouseX and the button is consumed; then, every frame, the clock is kept at `floor` or above.
void ScrubClock(Part& scene, Data_Interface* engine, float perUnit, float floor);

// Prints "=================>" and the key's index, one line for every key of 0 to 254 held down.
void EchoHeldKeys(const Data_Interface& engine);

// The render size's width over its height; 1 while the height is 0.
double RenderAspect(const Data_Interface& engine);

// A perspective of the render size's aspect on the projection stack (loaded over the identity),
// read back into `out` in OpenGL's column order. Leaves the projection matrix set and matrix mode
// GL_MODELVIEW.
void ReadScenePerspective(const Data_Interface& engine, double fovy, double nearPlane, double farPlane, float out[16]);

// A sky cube added over everything drawn before it, with the sky program bound: face culling off,
// blending (one, one), depth test off, the current colour 0.6 grey, the cube of half-size `halfSize`
// when `drawn`, blending off. Leaves depth testing off.
void DrawAddedSkyCube(float halfSize, bool drawn);

// The line of 88 '=' the scenes print once their programs are built.
void PrintSeparator();

// Render's steps after the camera: on the reload key (Space) `reload` runs (the scene rebuilds its
// programs and compute storage), the clock goes back to `restartTime` and the key is cleared; then the engine's
// Aux[0] := the clock, Aux[1] := the first tracked device's x when there is one, and the scene's
// renderer and eye := the engine's. False when there is no renderer to draw with.
template <typename Reload>
bool ScenePrologue(Part& scene, Data_Interface* engine, Reload&& reload, float restartTime = 0.0f);

// The left button's scrubbing at the start of RenderScene: while the engine's LeftButton is set, the
// clock := the larger of 0 and factor x the scene's MouseX copy, and the button is cleared. True when
// it moved the clock.
bool ScrubClock(Part& scene, Data_Interface* engine, float factor);

// The GL state every RenderScene opens with: clear colour and clear of colour and depth, then
// SceneDrawState.
void BeginSceneDraw(float red, float green, float blue);
// Blending (source alpha, one minus source alpha) switched on and off again; line smoothing on,
// polygon smoothing off, both hints GL_NICEST; depth test on.
void SceneDrawState();

// The light's view-projection the particle programs read as "LightMVP": eye (-1, 19, 1), centre 0,
// up (1, 0, 0), times the engine's projection. Leaves texture unit 0 active and the texture matrix
// mode selected, the matrix stacks balanced.
TMat4 DefaultLightMatrix(const Data_Interface& engine);

// The uniforms of one particle draw on the bound `program`: "PositionTexture" (unit 0) and
// "ColorTexture" (unit 1) from `textures`' image 0 and image 2, "ttime", "Invocation" (`textures`'
// grid width).
void SetParticleTextures(TShader& program, const ParticleComputeShader& textures, float time);

// The once-per-program uniforms of the first particle draw: "MVP" (the light matrix when `lightPass`),
// "LightMVP", and "texture2d_depth" on unit 16 (render slot 2's depth texture).
void SetParticleCamera(TShader& program, const Data_Interface& engine, const TMat4& light, bool lightPass);

// Draws `count` points from `buffer` (4 floats each) as the fixed-function vertex array, with point
// smoothing and program point size on. Multisampling stays as the target has it: in the 4-sample eye
// target the points cover every sample they touch, so what is drawn behind them afterwards fails the
// depth test there. Leaves point smoothing and program point size on, no array buffer bound and the
// vertex array off.
void DrawParticlePoints(uint32_t buffer, int count);

// The particle program bound with the uniforms of one particle set: "ScreenSize" (the engine's render
// width), "MVP" (the engine's camera), the set's textures (SetParticleTextures) and the camera's
// (SetParticleCamera). The caller draws with DrawParticlePoints.
void BeginParticleDraw(TShader& program, const Data_Interface& engine, const ParticleComputeShader& set, float time,
                       const TMat4& light, bool lightPass);

// The glowing ring on the horizon, in the bound program: two quad strips of 501 vertex pairs on the
// circle of radius 224 about the y axis, black at y 0 to `colour` at y `glowHeight`, and from there
// to black again at y 36.8.
void DrawHorizonRing(float glowHeight, const TVector& colour);

// The moon on the bound textured program: "Local" := translate(x, 60, 0) x translate(0, -drop, 0) x
// scale(2.4, 2.4, 3.6), "MyTexture" on unit 0, and the quad of corners (0, +-10, +-10) added (one,
// one) in colour (0.5, 0.5, 0.6) x brightness with depth writes off. Leaves blending off, depth writes
// and the depth test on, the client vertex array off.
void DrawMoonQuad(TShader& textured, float x, float drop, uint32_t texture, float brightness);

// The sky cube of half side `halfSize` on `sky`: "ttime", "height" (the engine's render height), "MV"
// (the engine's camera), "Local" := turn and "MyTexture" on unit 0 := texture, added (one, one) in
// colour 0.6 with face culling off. Leaves blending off and the modelview matrix mode.
void DrawSkyCube(TShader& sky, const Data_Interface& engine, float time, const TMat4& turn, uint32_t texture,
                 float halfSize);

// The smog program bound for a stack of slices: "MV" (the engine's camera), "Local" the identity,
// "ttime"; blending (source alpha, one minus source alpha) on, 2-D texturing off. Multisampling,
// depth writes, colour masks and draw buffers stay as the target has them: the slices write depth
// and every colour output like any other draw.
void BeginSmogSlices(TShader& smog, const Data_Interface& engine, float time);

// The post pass over the scene's resolved eye target: the renderer's post target opened twice (its
// second opening changes nothing), `post` bound with the target's textures, "ttime" := the scene's
// clock, "PosY" := the engine's MouseY, one full-screen quad, the target closed.
void DrawPostPass(Part& scene, Data_Interface* engine, TShader& post);

// The sky a post program makes from the picture's position (the show's video backdrop and faint sky,
// the walker's stars, the lidar clearing's faint sky) on the picture of the standing view:
// "SkyFromScreen", a mat4 whose upper-left 3 x 3 takes a pixel's texture coordinates (u, v, 1) to the
// homogeneous place of the view straight ahead, the head at rest, where that pixel's direction shows.
// The exact identity on the desktop (the sky is the picture's own, as before); on the headset it
// undoes the head's turn, so that sky stands in the world as the head turns, as the sky cubes do.
// Only for a scene whose subject stands in the world too (drawn with the eye matrices): a sky behind
// a subject that the scene's own camera keeps on the eyes stays on the eyes with it. A place that
// falls outside the picture (the head turned away from the view straight ahead) is for the program
// to cover: the sky continues there, never the picture's edge smeared. Column order, for SetMat4.
std::array<float, 16> SkyFromScreen(const Data_Interface& engine);
// Sets it on `post`, which is bound.
void SetSkyFromScreen(TShader& post, const Data_Interface& engine);

// Sets "FadeOut" of a post program that fades the picture out over the last second before that scene
// time (0, the value a program starts with: no fade-out). The program bound before stays bound.
void SetPostFadeOut(TShader& post, float endTime);

// Render's passes after the compute pass: the renderer's eye target opened, `drawScene` (the scene's
// RenderScene), the target resolved, the post pass (DrawPostPass) and the timing line (ReportFrame
// with `name`).
void DrawEyeAndPostPasses(Part& scene, Data_Interface* engine, TShader& post, const char* name,
                          const std::function<void()>& drawScene);

// `count` square slices facing +z in the current colour, slice i from (-halfSize, -halfSize) to
// (halfSize, halfSize) at z = depth(i), texture coordinates 0..1 across each, as one batch of quads.
void DrawSliceQuads(int count, float halfSize, const std::function<float(int)>& depth);

// The compute pass's particle-source samplers on `compute` (after its Bind): "OriginalPositionTexture"
// (unit 16), "SuperOriginalPositionTexture" (21, `superSource`'s position), "OriginalColorTexture" (17),
// "OriginalUVTexture" (18) from `source`, and "StoneTexture2" (19).
void BindSourceSamplers(ParticleComputeShader& compute, const TextureObject& source, const TextureObject& superSource,
                        uint32_t stoneTexture);

// A grid's surface pass: a second compute program that writes, once per load of the grid, what the
// moving program reads back from each particle's state record every frame in place of sampling its
// sources again. It runs over the grid with the moving pass's bindings (ParticleComputeShader::Bind at
// clock 0) and the source samplers of BindSourceSamplers; the records it writes carry no validity
// mark, so the next moving pass starts every particle afresh. Render thread.
struct SurfacePass {
  uint32_t program = 0;
  bool pending = true;  // run before the next moving pass

  // Builds the program from `path` (the old one is deleted) and marks the pass pending: call it
  // whenever the grid's storage is made again.
  void Load(const std::string& path);
  // Marks the pass pending, for when the sources change.
  void Invalidate() { pending = true; }
  // Runs the pass over one grid when the grid has storage, and says whether it ran; `configure`,
  // when given, sets the pass's own uniforms (through `compute`'s setters, which then address the
  // surface program; they stay set for the program's next run). The compute object's moving program
  // is current again afterwards. Leaves `pending` alone: one program can serve several grids.
  bool Run(ParticleComputeShader& compute, const TextureObject& source, uint32_t stoneTexture,
           const std::function<void(ParticleComputeShader&)>& configure = {});
  // Run, when the pass is pending; it is no longer pending once it has run.
  void RunIfPending(ParticleComputeShader& compute, const TextureObject& source, uint32_t stoneTexture,
                    const std::function<void(ParticleComputeShader&)>& configure = {});
  void Release();
};

// Deletes a compute object's program, storage buffers and image textures before it is loaded again
// (the reload key rebuilds them at the grid size, which would otherwise keep every earlier set).
// Sizes and field textures stay. Render thread.
void ReleaseComputeStorage(ParticleComputeShader& compute);

// The hand-held camera shake: record (int)(35 t - 76), widened to an unsigned 64-bit value, modulo
// (n - 1) of a path's n records. Nothing on a path of fewer than two records.
std::optional<uint64_t> CameraShakeRecord(float t, uint64_t recordCount);

// The shake offset: the chosen record's position scaled by (sideways, up, depth); zero when the path
// has fewer than two records.
TVector CameraShakeOffset(const CameraPath& path, float t, float sideways, float up, float depth);

namespace detail {
constexpr int kReloadKey = 44;
bool PublishSceneState(Part& scene, Data_Interface* engine);
bool TakeReloadKey(Data_Interface* engine);
}  // namespace detail

template <typename Reload>
bool ScenePrologue(Part& scene, Data_Interface* engine, Reload&& reload, float restartTime) {
  if (detail::TakeReloadKey(engine)) {
    reload();
    scene.time = restartTime;
  }
  return detail::PublishSceneState(scene, engine);
}

}  // namespace oxu
