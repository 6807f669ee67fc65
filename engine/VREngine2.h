// The renderer: the program's window and OpenGL context, the eye and head matrices, the six 4-sample
// render targets every scene draws through and their passes, the render thread's input poll, the debug
// overlay and the optional headset path through the VR runtime layer (platform/VRRuntime.h).
//
// One instance lives inside the Entrypoint. It is constructed on the main thread (no SDL or GL call
// happens then); Start and every other operation run on the render thread, which owns the context.
// GL objects and the window are never released: they live until the process ends.
//
// Matrices are the column-major Matrix4 (OpenGL order, translation in elements 12-14, A * B applies B
// first). On the desktop path every eye, head and projection matrix is the identity.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/VREngine2Records.h"
#include "math/Matrix4.h"
#include "math/TMat4.h"
#include "math/Vector3.h"
#include "platform/VRRuntime.h"

class TShader;
struct Data_Interface;

// One device model loaded for drawing: interleaved vertices (position, normal, texture coordinates,
// 32 bytes), 16-bit indices and the diffuse texture (RGBA8 with mipmaps). Render thread only.
struct RenderModel {
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
  uint32_t vertexArray = 0;
  uint32_t texture = 0;
  int32_t indexCount = 0;
  std::string name;

  explicit RenderModel(std::string modelName);
  ~RenderModel();
  RenderModel(const RenderModel&) = delete;
  RenderModel& operator=(const RenderModel&) = delete;
  // Uploads the runtime's model and texture map; true.
  bool Init(const oxu::VRRenderModelData& model, const oxu::VRTextureMap& textureMap);
  // Deletes the buffers, the vertex array and the texture (only once the vertex buffer exists).
  void Cleanup();
  // Draws the model with the current program, its texture on unit 0.
  void Draw();
  std::string Name() const { return name; }
};

// Row-major 3 x 4 device-to-tracking matrix of the runtime as a column-major Matrix4.
Matrix4 PoseToMatrix4(const float pose[3][4]);

class VREngine2 {
 public:
  // Render-target slot numbers.
  static constexpr int kEyeSlotLeft = 0;
  static constexpr int kEyeSlotRight = 1;
  static constexpr int kLargeSlot = 2;
  static constexpr int kLargeSlot2 = 3;
  static constexpr int kFullSlot = 4;
  static constexpr int kQuarterSlot = 5;
  static constexpr int kSlotCount = 6;
  static constexpr int kSamples = 4;
  static constexpr const char* kWindowTitle = "Oxu Brenlo 3D - ";

  VREngine2();
  ~VREngine2();
  VREngine2(const VREngine2&) = delete;
  VREngine2& operator=(const VREngine2&) = delete;

  // --- Start-up (render thread) ---
  // Opens the window and context on the calling thread (desktop when vr is false), creates the render
  // targets and loads the overlay program. True on success; on failure one line says why.
  bool Start(bool vr, int x, int y, int width, int height, bool fullscreen);
  // Desktop start-up: SDL video, window (in full screen at the display's origin, whatever x and y
  // say), compatibility context, GLEW, the check that the context has what the program calls
  // (engine/GLRequirements.h), swap interval, title, targets.
  bool BInitNoVR(int x, int y, int width, int height, bool fullscreen);
  // Headset start-up through the VR runtime layer: runtime, render-model interface, companion
  // window and context, eye matrices, targets at the headset's size, device models, compositor.
  // A failure after the runtime started shuts it down again. A failed runtime start is shown in a
  // message box only when someone is at the machine (stdin and stdout terminals, no OXU_AUTORUN);
  // otherwise, and always besides, it is one console line.
  bool BInit();
  // Built-in programs, eye matrices, eye targets, device models.
  bool InitGL();
  bool InitCompositor();
  // The six targets at the headset's recommended size; false without a runtime.
  bool CreateEyeTargets();
  // Per stereo frame: poses of all devices, class letters, head pose (an invalid headset pose
  // keeps the previous one).
  void UpdatePoses();
  // Per stereo frame: the tracked controllers into devices, offset added to their poses; nothing
  // changes while another process has the input focus.
  void UpdateDevices(Vector3 offset);
  void BeforePresent() {}
  // Companion view, the right then the left eye to the compositor, swap, and the pose-count line
  // when the counts change.
  void Present();
  // As Present, with a post program run into each eye first.
  void PresentWithPost(TShader* program);
  // Releases the runtime, the device models, the built-in programs and the window; closes SDL.
  void Shutdown();
  // Creates the slot's framebuffer with 4 samples. True when complete (framebuffer 0 then bound), the
  // target then empty as a pass that draws nothing leaves it: colours black, depth at the far plane,
  // resolved into its textures (the clear colour and depth are put back). False leaves the slot's
  // resolve framebuffer bound.
  bool CreateTarget(int width, int height, RenderTargetSlot& slot);
  // printf into a 2,048-byte buffer and out to standard output unchanged; longer messages are cut
  // at 2,047 characters. Returns the print's result.
  int LogPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Size of a large target side (slots 2, 3): 1.5 times the render side, cut toward zero.
  static int LargeSide(uint32_t renderSide) { return static_cast<int>(1.5 * renderSide); }
  // Size of a quarter target side (slot 5).
  static int QuarterSide(uint32_t renderSide) { return static_cast<int>(renderSide >> 2); }

  // --- Passes (render thread); each leaves the GL state its comment names ---
  // Slot 0 (eye 0) or 1: resolved textures re-attached, 3 draw buffers, cleared to opaque black,
  // multisampling and depth test on, viewport of the render size.
  void BeginEyeTarget(int eye);
  // Resolves 3 colours and depth. Eye 0 leaves read = slot 0 multisample, draw = slot 0 resolve;
  // eye 1 binds framebuffer 0 everywhere.
  void ResolveEyeTarget(int eye);
  // Spare texture on resolve colour 0, multisample framebuffer bound with 1 draw buffer, viewport of
  // slot 1, colour white, resolved colour 0 bound on the active unit. Returns the eye's slot.
  // Calling it twice in a row has the effect of one call.
  RenderTargetSlot* BeginPostTarget(int eye);
  // Binds program and sets "Texture1", "Texture2", "Texture3", "TextureDepth" on units 0-3 to the
  // slot's resolved colours 0-2 and depth; leaves matrix mode GL_TEXTURE and unit 0 active.
  void BindTargetTextures(RenderTargetSlot* slot, TShader* program);
  // No program; resolves colour 0 (the post result) into the spare texture; framebuffer 0 bound.
  void EndPostTarget(int eye);
  // Single-output passes on slots 2, 3, 4 and 5: begin returns the slot with its multisample
  // framebuffer bound, cleared, viewport of the slot; resolve copies colour 0 and depth and binds
  // framebuffer 0 everywhere.
  RenderTargetSlot* BeginLargeTarget();
  void ResolveLargeTarget();
  RenderTargetSlot* BeginLargeTarget2();
  void ResolveLargeTarget2();
  RenderTargetSlot* BeginFullTarget();
  void ResolveFullTarget();
  RenderTargetSlot* BeginQuarterTarget();
  void ResolveQuarterTarget();
  // Clear colour opaque black, multisampling on.
  void ClearMultisample();
  // Draws slot 0's spare texture over the whole window (headset path's companion view).
  void DrawCompanionQuad();

  // --- Input and eye matrices (render thread) ---
  // Takes the renderer's share of the input, which the main thread (the only reader of the SDL
  // queue) forwards into engine.RenderEvents: a key-down of C flips cToggle; window-close, Esc and Q
  // make a quit result that the render loops ignore. With processDevices false it returns true
  // whatever it saw; with true it returns the quit result (and would handle headset events and
  // controller states, which this machine's runtime never delivers).
  bool PollInput(bool processDevices);
  // Handles one headset event as PollInput does (type 100 attached: its model is loaded; 101
  // detached, 102 updated: one line each).
  void ProcessDeviceEvent(int type, unsigned device);
  // One controller's runtime state into its record: buttons, trigger and grip latches with the
  // toggle count, touchpad travel while touched.
  static void UpdateControllerState(ControllerState& c, const oxu::VRControllerState& state);
  Matrix4 EyeProjection(int eye);
  Matrix4 EyeView(int eye);
  // The eye's view with the scene moved by `position`, then turned by `turnDegrees` about the
  // vertical through the tracking space's origin (a positive turn brings +x round to -z, ahead), then
  // tilted by `pitchDegrees` about the level axis through a standing viewer's eyes (what lay below
  // comes up ahead), then shown `scale` times its size about that origin.
  Matrix4 EyeViewAt(int eye, Vector3 position, float turnDegrees = 0.0f, float scale = 1.0f, float pitchDegrees = 0.0f);
  Matrix4 EyeViewProjection(int eye, Vector3 position, float turnDegrees = 0.0f, float scale = 1.0f,
                            float pitchDegrees = 0.0f);
  void SetUpEyeMatrices();
  Matrix4 RuntimeEyeProjection(int eye);
  Matrix4 RuntimeHeadToEye(int eye);
  // A text property of a tracked device; empty without a headset or when it cannot be read.
  std::string DeviceString(int device, int property);

  // --- Device models and built-in programs (render thread) ---
  // The cached model of that name (letter case ignored) or a newly loaded one; null on failure
  // with one line said. Loads are polled with a short sleep, at most modelLoadTimeout seconds.
  RenderModel* LoadModelCached(const std::string& name);
  void SetupDeviceModel(int device);
  void SetupDeviceModels();
  void DrawDeviceModels(int eye, Vector3 offset);
  void UpdateControllerAxes();
  void RefreshControllerAxes();
  // A program from two GLSL texts; 0 on failure, with the compile or link log printed.
  uint32_t CompileProgram(const std::string& name, const std::string& vertexSource,
                          const std::string& fragmentSource);
  bool BuildShaders();

  // --- Debug overlay (render thread, inside an eye pass) ---
  // Nine status lines in stroke text, placed with the first controller's pose and seen through the
  // engine's MVP on the desktop, through the eye's view of the tracking space (EyeViewProjection at
  // the origin, without the scene's placement) on the headset; leaves the overlay program current.
  void DrawOverlay(Data_Interface* engine);
  // The overlay's nine texts, line 1 first ("ttime: ", "X: ", "Y: ", "Fps: ", "Aux[0]: ",
  // "Aux[1]: ", "Axis X: ", "Axis Y: ", "Toggle: " with their values). CPU only.
  std::array<std::string, 9> OverlayTexts(const Data_Interface& engine) const;
  // Placement of overlay line n (1 to 9), row-major: pose * Scale(0.011) * Translate(0, n, 0), so
  // the lines stack upward from the controller at a pitch of 0.011. CPU only.
  static TMat4 OverlayLineMatrix(const TMat4& controllerPose, int line);

  uint8_t axesUploadEnabled = 0;
  uint8_t startOk = 0;
  std::vector<DeviceRecord> devices;  // tracked controllers of the last stereo frame; empty on desktop
  DeviceRecord head;                  // camera record; SetCamera writes eye into position, target into forward
  ControllerState controllers[10];
  TShader* overlayProgram = nullptr;
  float overlayTime = 0.0f;
  uint8_t debugContext = 0;  // fixed at construction: no debug context
  uint8_t vsync = 0;         // fixed at construction: swaps do not wait for vertical sync
  oxu::VRSystem* vrSystem = nullptr;
  oxu::VRRenderModels* vrRenderModels = nullptr;
  oxu::VRCompositor* vrCompositor = nullptr;
  // Longest wait for one render model or texture, seconds.
  float modelLoadTimeout = 10.0f;
  std::string driverName;
  std::string displayName;
  oxu::VRTrackedPose trackedPoses[oxu::kVRMaxTrackedDevices];
  Matrix4 devicePoses[oxu::kVRMaxTrackedDevices];
  struct SDL_Window* window = nullptr;
  int32_t windowWidth = 0;
  int32_t windowHeight = 0;
  void* glContext = nullptr;  // SDL_GLContext
  int32_t controllerCount = 0;
  int32_t reportedControllerCount = 0;
  int32_t validPoseCount = 0;
  int32_t reportedPoseCount = 0;
  std::string deviceClassString;
  char deviceClassLetters[oxu::kVRMaxTrackedDevices] = {};
  float nearClip = 0.0f;
  float farClip = 0.0f;
  uint32_t axesVertexBuffer = 0;
  uint32_t axesVertexArray = 0;
  int32_t axesVertexCount = 0;
  Matrix4 hmdPose;
  Matrix4 headToEyeLeft;
  Matrix4 headToEyeRight;
  Matrix4 projectionLeft;
  Matrix4 projectionRight;
  uint32_t sceneProgram = 0;
  uint32_t distortionProgram = 0;
  uint32_t controllerProgram = 0;
  uint32_t renderModelProgram = 0;
  int32_t sceneMatrixLocation = -1;
  int32_t controllerMatrixLocation = -1;
  int32_t renderModelMatrixLocation = -1;
  RenderTargetSlot targets[kSlotCount];
  uint32_t renderWidth = 0;
  uint32_t renderHeight = 0;
  std::vector<RenderModel*> modelCache;
  RenderModel* deviceModels[oxu::kVRMaxTrackedDevices] = {};
  // Flipped by each key-down of C that reaches the renderer's poll.
  bool cToggle = false;

 private:
  // Where a full-screen window goes: the origin of display 0.
  static void FullScreenOrigin(int* x, int* y);
  // Context attributes of both start-ups: compatibility profile, no window multisampling.
  void SetContextAttributes();
  // Context on window, GLEW, swap interval; false (one line naming who) on failure.
  bool OpenContext(const char* who);
  // The six targets at the render size, in slot order; their results are not looked at.
  void CreateTargets();
  // The swap that ends Present and the pose-count line when the counts changed.
  void SwapAndReportCounts();
  void BeginSingleTarget(int slot, int width, int height);
  void ResolveSingleTarget(int slot);
};
