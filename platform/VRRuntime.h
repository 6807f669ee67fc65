// The headset runtime layer: what the renderer's stereo path asks of a VR runtime (start with an
// error code and its text, shut down, recommended render size, eye projections and eye-to-head
// transforms, device classes, connection, string properties, input focus, device events,
// controller states, poses, submitting eye images, asynchronous render-model and texture loads and
// their release).
//
// Two backends, chosen by OXU_VR when the runtime starts (or by SetVRBackend):
//   none (or unset) - no headset: VRInit fails with kVRInitErrorNoHeadset;
//   sim             - a simulated headset (device 0) moving on a slow path, two controllers
//                     (devices 1 and 2; the first runs a button, trigger and touchpad script), two
//                     base stations (devices 3 and 4), small textured box render models, and a
//                     compositor that records every submitted image.
// The simulation advances one frame per WaitGetPoses. Everything runs on the caller's thread; the
// renderer calls it from the render thread only.
//
// Interfaces are asked for by version string, as a VR runtime hands them out: the system interface
// when the runtime starts, the render-model and compositor interfaces afterwards. A runtime offers
// the versions it was built with and refuses any other, or one of another interface than the one
// asked for (kVRInitErrorInterfaceVersion); the simulated
// runtime offers "IVRSystem_012", "IVRRenderModels_005" and "IVRCompositor_015" unless a test takes
// one away (VRSimulation::interfaceVersions).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace oxu {

constexpr int kVRMaxTrackedDevices = 16;

// Device classes.
constexpr int kVRDeviceInvalid = 0;
constexpr int kVRDeviceHeadset = 1;
constexpr int kVRDeviceController = 2;
constexpr int kVRDeviceTrackingReference = 4;
constexpr int kVRDeviceOther = 1000;

// String properties of a tracked device.
constexpr int kVRPropTrackingSystemName = 1000;
constexpr int kVRPropSerialNumber = 1002;
constexpr int kVRPropRenderModelName = 1003;

// Device event types.
constexpr int kVREventDeviceActivated = 100;
constexpr int kVREventDeviceDeactivated = 101;
constexpr int kVREventDeviceUpdated = 102;

// Controller button bits.
constexpr int kVRButtonMenu = 1;
constexpr int kVRButtonGrip = 2;
constexpr int kVRButtonTouchpad = 32;
constexpr int kVRButtonTrigger = 33;
constexpr uint64_t VRButtonMask(int bit) { return uint64_t{1} << bit; }

// Start-up errors.
constexpr int kVRInitErrorNone = 0;
constexpr int kVRInitErrorNotRunning = 109;
constexpr int kVRInitErrorInterfaceVersion = 105;
constexpr int kVRInitErrorNoHeadset = 108;
constexpr int kVRInitErrorAlreadyRunning = 110;

// Answers of the asynchronous loads.
constexpr int kVRLoadNone = 0;
constexpr int kVRLoadStillLoading = 100;
constexpr int kVRLoadInvalidName = 300;
constexpr int kVRLoadInvalidTexture = 301;

// One tracked-device pose as the compositor reports it: a device-to-tracking matrix of 3 rows by 4
// columns (row-major), velocities and validity flags.
struct VRTrackedPose {
  float deviceToTracking[3][4] = {};
  float velocity[3] = {};
  float angularVelocity[3] = {};
  int trackingResult = 0;
  bool poseIsValid = false;
  bool deviceIsConnected = false;
};

struct VREvent {
  int type = 0;
  unsigned device = 0;
};

struct VRControllerAxis {
  float x = 0.0f;
  float y = 0.0f;
};

struct VRControllerState {
  uint64_t buttonsPressed = 0;
  uint64_t buttonsTouched = 0;
  VRControllerAxis axis[5];
};

// A render model as the runtime hands it out: vertices of position, normal and texture
// coordinates (8 floats), 16-bit indices, three per triangle, and the id of its diffuse texture.
struct VRRenderModelVertex {
  float position[3];
  float normal[3];
  float texCoord[2];
};

struct VRRenderModelData {
  std::vector<VRRenderModelVertex> vertices;
  std::vector<uint16_t> indices;
  int diffuseTextureId = -1;
  uint32_t VertexCount() const { return static_cast<uint32_t>(vertices.size()); }
  uint32_t TriangleCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

// A diffuse texture: width x height RGBA bytes, row 0 first.
struct VRTextureMap {
  uint16_t width = 0;
  uint16_t height = 0;
  std::vector<uint8_t> rgba;
};

// The image of one eye handed to the compositor: a GL texture name, graphics convention (1 =
// OpenGL) and colour space (1 = gamma).
struct VRTexture {
  uint32_t handle = 0;
  int type = 1;
  int colorSpace = 1;
};

// The system interface: display, devices and input.
class VRSystem {
 public:
  virtual ~VRSystem() = default;
  virtual void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) = 0;
  // Row-major 4 x 4 projection of the eye (0 left, 1 right) for OpenGL clip space.
  virtual void GetProjectionMatrix(int eye, float nearClip, float farClip, float out[4][4]) = 0;
  // Row-major 3 x 4 eye-to-head transform.
  virtual void GetEyeToHeadTransform(int eye, float out[3][4]) = 0;
  virtual int GetTrackedDeviceClass(int device) = 0;
  virtual bool IsTrackedDeviceConnected(int device) = 0;
  // Copies the property with its terminating zero into buffer when it fits in size bytes; returns
  // the length it needs, zero included (0 when the device or property has none).
  virtual uint32_t GetStringTrackedDeviceProperty(int device, int property, char* buffer,
                                                  uint32_t size) = 0;
  virtual bool IsInputFocusCapturedByAnotherProcess() = 0;
  // Takes the next pending device event; false when there is none.
  virtual bool PollNextEvent(VREvent* event) = 0;
  // The controller state of the device; false when it has none.
  virtual bool GetControllerState(int device, VRControllerState* state) = 0;
};

class VRCompositor {
 public:
  virtual ~VRCompositor() = default;
  // Fills count poses (device index order) for this frame; 0 on success.
  virtual int WaitGetPoses(VRTrackedPose* poses, int count) = 0;
  // Hands an eye's finished image to the headset; 0 on success.
  virtual int Submit(int eye, const VRTexture& texture) = 0;
};

class VRRenderModels {
 public:
  virtual ~VRRenderModels() = default;
  // kVRLoadStillLoading until the model is ready, then kVRLoadNone with *model set (owned by the
  // runtime until FreeRenderModel), or another error.
  virtual int LoadRenderModelAsync(const std::string& name, VRRenderModelData** model) = 0;
  virtual int LoadTextureAsync(int textureId, VRTextureMap** texture) = 0;
  virtual void FreeRenderModel(VRRenderModelData* model) = 0;
  virtual void FreeTexture(VRTextureMap* texture) = 0;
  virtual const char* ErrorName(int error) = 0;
};

enum class VRBackend { None, Sim };

// The backend OXU_VR names: "sim" gives Sim; unset, empty or "none" gives None; any other value
// (spelled exactly: "SIM" is not "sim") gives None with a line in *error naming it. The program
// refuses such a value at start-up (engine/ProgramTables.h, ApplyProgramHooks).
VRBackend VRBackendFromSetting(const char* setting, std::string* error);
// The backend the next VRInit uses: the one set by SetVRBackend, else OXU_VR's (a bad value is
// reported once on standard output).
VRBackend CurrentVRBackend();
void SetVRBackend(VRBackend backend);

// Starts the runtime and asks it for the system interface of systemVersion. The interface, or null
// with the reason in *error; a version the runtime refuses shuts it down again (error
// kVRInitErrorInterfaceVersion).
VRSystem* VRInit(const char* systemVersion, int* error);
// The English text of a start-up error.
std::string VRInitErrorDescription(int error);
// Whether the running runtime offers the interface of this version string; false when none runs.
bool VRIsInterfaceVersionValid(const char* version);
// The runtime's other interfaces of the given version; null, with the reason in *error when given,
// when the runtime is not running (kVRInitErrorNotRunning) or refuses the version
// (kVRInitErrorInterfaceVersion).
VRRenderModels* VRGetRenderModels(const char* version, int* error = nullptr);
VRCompositor* VRGetCompositor(const char* version, int* error = nullptr);
// Shuts the runtime down; its interfaces are gone afterwards. Harmless when it is not running.
void VRShutdown();
bool VRIsRunning();

// The simulated runtime's script and records; lives while the sim backend runs.
struct VRSubmitRecord {
  int eye = 0;
  VRTexture texture;
  int64_t frame = 0;
};

class VRSimulation {
 public:
  // Recommended render size of the simulated headset, per eye.
  static constexpr uint32_t kRenderWidth = 756;
  static constexpr uint32_t kRenderHeight = 840;
  // Frames per second of the simulated poses (one WaitGetPoses is one frame).
  static constexpr double kFrameRate = 90.0;
  // Length of the first controller's button script, in frames; it repeats.
  static constexpr int kScriptFrames = 240;

  int64_t frame = 0;
  std::vector<VRSubmitRecord> submits;
  // Test controls of the script.
  bool poseValid[kVRMaxTrackedDevices];
  int deviceClass[kVRMaxTrackedDevices];
  bool connected[kVRMaxTrackedDevices];
  std::string renderModelName[kVRMaxTrackedDevices];
  std::string trackingSystemName = "oxu-sim";
  std::string serialNumber = "SIM-0001";
  bool inputFocusCaptured = false;
  // The interface versions the runtime offers; a test removes or changes one to play a runtime of
  // another version.
  std::vector<std::string> interfaceVersions = {"IVRSystem_012", "IVRRenderModels_005", "IVRCompositor_015"};
  // How many asks a model or texture load answers "still loading" before it is ready; a negative
  // value never finishes.
  int loadDelay = 2;
  // Texture ids that fail to load.
  std::vector<int> failingTextures;
  std::vector<VREvent> pendingEvents;
  // The first controller's buttons follow the script unless scriptEnabled is off; then the test
  // sets controllerOverride.
  bool scriptEnabled = true;
  VRControllerState controllerOverride;

  VRSimulation();
  // The headset's pose (row-major 3 x 4) at a frame: a slow circle of 0.3 m radius at eye height,
  // one turn in 20 s, looking gently left and right.
  static void HeadsetPose(int64_t frame, float out[3][4]);
  // The first controller's scripted state at a frame: trigger pressed in frames 60-69 of each
  // script period, grip in 150-159, touchpad touched in 180-199 with x moving from 0 to 0.5 and
  // pressed in 190-199, menu in 220-224.
  static VRControllerState ScriptedController(int64_t frame);
};

// The settings each start of the sim backend begins with (tests change them before a start).
VRSimulation& VRSimStartSettings();
// The running simulation; null unless the sim backend runs.
VRSimulation* VRSim();

}  // namespace oxu
