/*
 * A simulated headset runtime and the functions that start it, hand out its interfaces and end it.
 * One object answers for the system, the compositor and the render models, so what a test changes
 * in its simulation settings shows in all three. VRInit must come first: it copies the start
 * settings into a new object and returns it as the system interface, and the other two interfaces
 * are then asked for by version string. WaitGetPoses is the clock: it advances the frame number
 * from which poses, the scripted buttons and the submit records are taken. VRShutdown destroys the
 * object, and with it every interface pointer handed out.
 */
#include "platform/VRRuntime.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>

namespace oxu {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Lower(const std::string& text) {
  std::string out = text;
  // The cast to unsigned char is needed: std::tolower is undefined for the negative values a plain
  // char may hold.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A box of the given half sizes: 24 vertices (four per face, with the face normal) and 12
// triangles; texture coordinates span each face.
VRRenderModelData MakeBox(float hx, float hy, float hz, int textureId) {
  VRRenderModelData model;
  model.diffuseTextureId = textureId;
  const float half[3] = {hx, hy, hz};
  for (int axis = 0; axis < 3; ++axis) {
    for (int sign : {1, -1}) {
      // u and v follow axis in cyclic order, so u cross v points along +axis; for axis 1 (y) they
      // are z and x.
      const int u = (axis + 1) % 3;
      const int v = (axis + 2) % 3;
      const uint16_t base = static_cast<uint16_t>(model.vertices.size());
      const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (const auto& corner : corners) {
        VRRenderModelVertex vertex{};
        vertex.position[axis] = sign * half[axis];
        vertex.position[u] = corner[0] * half[u];
        // Multiplying v by sign mirrors the corners of the negative faces, which keeps the
        // triangles of all six faces counter-clockwise seen from outside, in agreement with the
        // normal.
        vertex.position[v] = corner[1] * half[v] * sign;
        vertex.normal[axis] = static_cast<float>(sign);
        vertex.texCoord[0] = (corner[0] + 1) * 0.5f;
        vertex.texCoord[1] = (corner[1] + 1) * 0.5f;
        model.vertices.push_back(vertex);
      }
      // Corners 0 and 2 are the shared diagonal of the face's two triangles; base shifts the
      // indices to this face's four vertices.
      for (uint16_t i : {0, 1, 2, 0, 2, 3}) model.indices.push_back(static_cast<uint16_t>(base + i));
    }
  }
  return model;
}

// An 8 x 8 checker of two colours.
VRTextureMap MakeChecker(const uint8_t a[3], const uint8_t b[3]) {
  VRTextureMap map;
  map.width = 8;
  map.height = 8;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      // Texel (0, 0) has an even sum and takes b; its neighbours in the row and the column take a.
      const uint8_t* c = ((x + y) & 1) ? a : b;
      map.rgba.insert(map.rgba.end(), {c[0], c[1], c[2], 255});
    }
  }
  return map;
}

struct SimModel {
  VRRenderModelData model;
};

// The three interfaces are bases of one class, so a frame advanced through the compositor is at
// once the frame the system interface answers for.
class SimRuntime final : public VRSystem, public VRCompositor, public VRRenderModels {
 public:
  VRSimulation sim;

  // --- system ---
  void GetRecommendedRenderTargetSize(uint32_t* width, uint32_t* height) override {
    *width = VRSimulation::kRenderWidth;
    *height = VRSimulation::kRenderHeight;
  }

  // A symmetric frustum 110 degrees high, OpenGL clip depth, as wide as square pixels at the
  // recommended size make it (about 104 degrees): a picture drawn through it at that size is not
  // stretched, and a program that finds the render height from the width and the projection's aspect
  // finds the eye target's.
  void GetProjectionMatrix(int eye, float nearClip, float farClip, float out[4][4]) override {
    const double tanHalfHeight = std::tan(55.0 * kPi / 180.0);
    const float tanY = static_cast<float>(tanHalfHeight);
    // The product is formed in double from left to right; 756 / 840 taken first would be an
    // integer division and give 0.
    const float tanX = static_cast<float>(tanHalfHeight * VRSimulation::kRenderWidth / VRSimulation::kRenderHeight);
    std::memset(out, 0, sizeof(float) * 16);
    out[0][0] = 1.0f / tanX;
    out[1][1] = 1.0f / tanY;
    // With the next entry this maps the near plane to depth -1 and the far plane to +1 after the
    // division by w = -z. The two distances must differ, or both entries divide by zero.
    out[2][2] = -(farClip + nearClip) / (farClip - nearClip);
    out[2][3] = -2.0f * farClip * nearClip / (farClip - nearClip);
    out[3][2] = -1.0f;
    (void)eye;
  }

  // Eyes 64 mm apart, 15 mm in front of the head's centre.
  void GetEyeToHeadTransform(int eye, float out[3][4]) override {
    std::memset(out, 0, sizeof(float) * 12);
    out[0][0] = out[1][1] = out[2][2] = 1.0f;
    out[0][3] = eye == 0 ? -0.032f : 0.032f;
    out[2][3] = -0.015f;
  }

  int GetTrackedDeviceClass(int device) override {
    // The class is reported even for a device that is not connected; only an index out of range is
    // turned into invalid.
    return InRange(device) ? sim.deviceClass[device] : kVRDeviceInvalid;
  }
  bool IsTrackedDeviceConnected(int device) override { return InRange(device) && sim.connected[device]; }

  uint32_t GetStringTrackedDeviceProperty(int device, int property, char* buffer, uint32_t size) override {
    if (!InRange(device) || !sim.connected[device]) return 0;
    std::string value;
    if (property == kVRPropTrackingSystemName) value = sim.trackingSystemName;
    else if (property == kVRPropSerialNumber) value = device == 0 ? sim.serialNumber : "SIM-D" + std::to_string(device);
    else if (property == kVRPropRenderModelName) value = sim.renderModelName[device];
    // An unknown property and a device without a render model name both end here as an empty
    // value.
    if (value.empty()) return 0;
    const uint32_t needed = static_cast<uint32_t>(value.size() + 1);
    // A null or too small buffer is left untouched, so a caller can ask for the length first and
    // then call again. "SIM-D3" needs 7 bytes.
    if (buffer && size >= needed) std::memcpy(buffer, value.c_str(), needed);
    return needed;
  }

  bool IsInputFocusCapturedByAnotherProcess() override { return sim.inputFocusCaptured; }

  bool PollNextEvent(VREvent* event) override {
    if (sim.pendingEvents.empty()) return false;
    *event = sim.pendingEvents.front();
    sim.pendingEvents.erase(sim.pendingEvents.begin());
    return true;
  }

  bool GetControllerState(int device, VRControllerState* state) override {
    if (!InRange(device) || !sim.connected[device] || sim.deviceClass[device] != kVRDeviceController)
      return false;
    // Only device 1 has live input; any other connected controller reports an idle state. The
    // script is read at the current frame, so repeated asks between two waits give the same
    // answer.
    if (device == 1) {
      *state = sim.scriptEnabled ? VRSimulation::ScriptedController(sim.frame) : sim.controllerOverride;
    } else {
      *state = VRControllerState{};
    }
    return true;
  }

  // --- compositor ---
  int WaitGetPoses(VRTrackedPose* poses, int count) override {
    // Advancing before the poses are filled makes the first wait deliver frame 1, and images
    // submitted afterwards are recorded under the frame whose poses they were drawn with.
    ++sim.frame;
    for (int device = 0; device < count; ++device) {
      VRTrackedPose pose;
      // The index is tested before the arrays are read, so a count above 16 is allowed: the
      // entries beyond get a default, unconnected pose.
      if (device < kVRMaxTrackedDevices && sim.connected[device]) {
        pose.deviceIsConnected = true;
        pose.poseIsValid = sim.poseValid[device];
        pose.trackingResult = pose.poseIsValid ? 200 : 101;
        // The matrix is filled even when poseIsValid is false, so the flag and not the matrix
        // tells whether the pose may be used.
        DevicePose(device, pose.deviceToTracking);
      }
      poses[device] = pose;
    }
    return 0;
  }

  int Submit(int eye, const VRTexture& texture) override {
    sim.submits.push_back(VRSubmitRecord{eye, texture, sim.frame});
    return 0;
  }

  // --- render models ---
  int LoadRenderModelAsync(const std::string& name, VRRenderModelData** model) override {
    // Lower case makes the lookup ignore case, and different spellings of a name share one count
    // of asks.
    const std::string key = Lower(name);
    const auto found = Models().find(key);
    if (found == Models().end()) return kVRLoadInvalidName;
    // The first ask creates the count at 0. Unknown names have been turned away above, so they
    // leave no entry behind.
    if (!Ready(modelAsks_[key])) return kVRLoadStillLoading;
    // Dropping the count makes a later load of the same model wait through the delay again. The
    // caller gets its own copy, to be given back through FreeRenderModel.
    modelAsks_.erase(key);
    *model = new VRRenderModelData(found->second.model);
    return kVRLoadNone;
  }

  int LoadTextureAsync(int textureId, VRTextureMap** texture) override {
    // A texture listed as failing is refused on the first ask, without the loading delay, even
    // when its id exists.
    if (std::find(sim.failingTextures.begin(), sim.failingTextures.end(), textureId) !=
        sim.failingTextures.end())
      return kVRLoadInvalidTexture;
    const auto found = Textures().find(textureId);
    if (found == Textures().end()) return kVRLoadInvalidTexture;
    if (!Ready(textureAsks_[textureId])) return kVRLoadStillLoading;
    textureAsks_.erase(textureId);
    *texture = new VRTextureMap(found->second);
    return kVRLoadNone;
  }

  void FreeRenderModel(VRRenderModelData* model) override { delete model; }
  void FreeTexture(VRTextureMap* texture) override { delete texture; }

  const char* ErrorName(int error) override {
    switch (error) {
      case kVRLoadNone: return "None";
      case kVRLoadStillLoading: return "Loading";
      case kVRLoadInvalidName: return "InvalidModel";
      case kVRLoadInvalidTexture: return "InvalidTexture";
      default: return "Unknown";
    }
  }

 private:
  // Asks answered so far for each load under way, by lower-case model name and by texture id.
  std::map<std::string, int> modelAsks_;
  std::map<int, int> textureAsks_;

  static bool InRange(int device) { return device >= 0 && device < kVRMaxTrackedDevices; }

  // With a loadDelay of 2 the asks find counts 0, 1 and 2: two answers of still loading, then
  // ready. A negative delay returns before counting.
  bool Ready(int& asks) {
    if (sim.loadDelay < 0) return false;
    return asks++ >= sim.loadDelay;
  }

  // Built on first use and kept until the program ends. The last number of each box is its texture
  // id and must be a key of Textures(), or loading that texture fails.
  static const std::map<std::string, SimModel>& Models() {
    static const std::map<std::string, SimModel> models = {
        {"sim_controller", {MakeBox(0.025f, 0.015f, 0.075f, 1)}},
        {"sim_basestation", {MakeBox(0.04f, 0.04f, 0.04f, 2)}},
        {"sim_headset", {MakeBox(0.09f, 0.05f, 0.06f, 3)}},
    };
    return models;
  }

  static const std::map<int, VRTextureMap>& Textures() {
    static const uint8_t grey[3] = {90, 90, 100}, orange[3] = {230, 140, 40};
    static const uint8_t dark[3] = {30, 30, 30}, green[3] = {40, 200, 90};
    static const uint8_t white[3] = {220, 220, 220};
    static const std::map<int, VRTextureMap> textures = {
        {1, MakeChecker(grey, orange)}, {2, MakeChecker(dark, green)}, {3, MakeChecker(dark, white)}};
    return textures;
  }

  void DevicePose(int device, float out[3][4]) const {
    std::memset(out, 0, sizeof(float) * 12);
    if (device == 0) {
      VRSimulation::HeadsetPose(sim.frame, out);
      return;
    }
    out[0][0] = out[1][1] = out[2][2] = 1.0f;
    // Seconds since the start, 90 frames to one; the sway of the two controllers takes 2 pi
    // seconds, about 565 frames.
    const double t = static_cast<double>(sim.frame) / VRSimulation::kFrameRate;
    switch (device) {
      case 1:  // held in the right hand, swaying a little
        out[0][3] = 0.2f + 0.02f * static_cast<float>(std::sin(t));
        out[1][3] = 1.1f;
        out[2][3] = -0.3f;
        break;
      case 2:
        out[0][3] = -0.2f;
        out[1][3] = 1.1f + 0.02f * static_cast<float>(std::cos(t));
        out[2][3] = -0.3f;
        break;
      case 3:
        out[0][3] = 2.0f;
        out[1][3] = 2.2f;
        out[2][3] = 2.0f;
        break;
      case 4:
        out[0][3] = -2.0f;
        out[1][3] = 2.2f;
        out[2][3] = -2.0f;
        break;
      // Any further device a test connects stays unrotated at the origin.
      default:
        break;
    }
  }
};

// The only owner of the runtime; null means that none is running.
std::unique_ptr<SimRuntime> running;

// A version string is the interface's name, an underscore and its version number.
constexpr const char* kSystemInterface = "IVRSystem_";
constexpr const char* kRenderModelsInterface = "IVRRenderModels_";
constexpr const char* kCompositorInterface = "IVRCompositor_";

// The prefix ends in the underscore, so "IVRSystem_012" matches "IVRSystem_" but a longer
// interface name that merely begins alike does not.
bool NamesInterface(const char* version, const char* interface) {
  return version && std::strncmp(version, interface, std::strlen(interface)) == 0;
}
// Copied at each start: a change made here during a run shows only from the next VRInit on.
VRSimulation startSettings;
// Empty until a backend is set or first asked for.
std::optional<VRBackend> chosenBackend;

}  // namespace

VRSimulation::VRSimulation() {
  // The arrays have no initial values of their own, so all 16 slots are cleared before the first
  // five are filled.
  for (int i = 0; i < kVRMaxTrackedDevices; ++i) {
    poseValid[i] = false;
    deviceClass[i] = kVRDeviceInvalid;
    connected[i] = false;
  }
  const int classes[5] = {kVRDeviceHeadset, kVRDeviceController, kVRDeviceController,
                          kVRDeviceTrackingReference, kVRDeviceTrackingReference};
  const char* models[5] = {"sim_headset", "sim_controller", "SIM_Controller", "sim_basestation",
                           "sim_basestation"};
  for (int i = 0; i < 5; ++i) {
    poseValid[i] = true;
    deviceClass[i] = classes[i];
    connected[i] = true;
    renderModelName[i] = models[i];
  }
}

// Depends on the frame alone. At frame 450, t is 5 s and angle a quarter turn: x is 0.3, y is
// 1.57, z is about 0 and yaw is 0.125 radians.
void VRSimulation::HeadsetPose(int64_t frame, float out[3][4]) {
  const double t = static_cast<double>(frame) / kFrameRate;
  const double angle = 2.0 * kPi * t / 20.0;
  const double yaw = 0.25 * std::sin(2.0 * kPi * t / 12.0);
  const float c = static_cast<float>(std::cos(yaw));
  const float s = static_cast<float>(std::sin(yaw));
  // Rotation about y by yaw.
  out[0][0] = c;
  out[0][1] = 0;
  out[0][2] = s;
  out[1][0] = 0;
  out[1][1] = 1;
  out[1][2] = 0;
  out[2][0] = -s;
  out[2][1] = 0;
  out[2][2] = c;
  out[0][3] = static_cast<float>(0.3 * std::sin(angle));
  out[1][3] = static_cast<float>(1.6 + 0.03 * std::sin(3.0 * angle));
  out[2][3] = static_cast<float>(0.3 * std::cos(angle));
}

VRControllerState VRSimulation::ScriptedController(int64_t frame) {
  VRControllerState state;
  // The second remainder brings negative frames into the period: -1 gives 239.
  const int f = static_cast<int>(((frame % kScriptFrames) + kScriptFrames) % kScriptFrames);
  if (f >= 60 && f < 70) state.buttonsPressed |= VRButtonMask(kVRButtonTrigger);
  if (f >= 150 && f < 160) state.buttonsPressed |= VRButtonMask(kVRButtonGrip);
  if (f >= 180 && f < 200) {
    state.buttonsTouched |= VRButtonMask(kVRButtonTouchpad);
    // Twenty frames make 19 steps, so frame 180 gives 0 and frame 199 exactly 0.5.
    state.axis[0].x = 0.5f * static_cast<float>(f - 180) / 19.0f;
    state.axis[0].y = 0.2f;
  }
  if (f >= 190 && f < 200) state.buttonsPressed |= VRButtonMask(kVRButtonTouchpad);
  if (f >= 220 && f < 225) state.buttonsPressed |= VRButtonMask(kVRButtonMenu);
  return state;
}

// *error is written only for a bad value, so the caller passes in an empty string to tell the
// cases apart.
VRBackend VRBackendFromSetting(const char* setting, std::string* error) {
  if (!setting || !*setting || std::strcmp(setting, "none") == 0) return VRBackend::None;
  if (std::strcmp(setting, "sim") == 0) return VRBackend::Sim;
  if (error) *error = std::string("OXU_VR: \"") + setting + "\" is not \"sim\" or \"none\"";
  return VRBackend::None;
}

VRBackend CurrentVRBackend() {
  // The environment is read once at most; keeping the answer is also what limits the report to one
  // line.
  if (!chosenBackend) {
    std::string error;
    chosenBackend = VRBackendFromSetting(std::getenv("OXU_VR"), &error);
    if (!error.empty()) {
      std::printf("%s\n", error.c_str());
      std::fflush(stdout);
    }
  }
  return *chosenBackend;
}

// Takes effect at the next VRInit; a runtime already started keeps running.
void SetVRBackend(VRBackend backend) { chosenBackend = backend; }

VRSystem* VRInit(const char* systemVersion, int* error) {
  auto fail = [&](int code) -> VRSystem* {
    if (error) *error = code;
    return nullptr;
  };
  // Tested first, so a second start fails without disturbing the runtime in use.
  if (running) return fail(kVRInitErrorAlreadyRunning);
  if (CurrentVRBackend() == VRBackend::None) return fail(kVRInitErrorNoHeadset);
  running = std::make_unique<SimRuntime>();
  running->sim = startSettings;
  // The version check reads the running object's list, so the object and its settings must be in
  // place before it. On refusal it is removed again, which lets a later VRInit succeed.
  if (!VRIsInterfaceVersionValid(systemVersion) || !NamesInterface(systemVersion, kSystemInterface)) {
    VRShutdown();
    return fail(kVRInitErrorInterfaceVersion);
  }
  if (error) *error = kVRInitErrorNone;
  return running.get();
}

bool VRIsInterfaceVersionValid(const char* version) {
  if (!running || !version) return false;
  const std::vector<std::string>& offered = running->sim.interfaceVersions;
  // The whole string must match an offered one; which interface it names is not looked at here, so
  // callers add NamesInterface.
  return std::find(offered.begin(), offered.end(), version) != offered.end();
}

std::string VRInitErrorDescription(int error) {
  switch (error) {
    case kVRInitErrorNone: return "No error (0)";
    case kVRInitErrorNotRunning: return "The runtime is not running (109)";
    case kVRInitErrorInterfaceVersion: return "Interface version not found (105)";
    case kVRInitErrorNoHeadset: return "No headset is connected (108)";
    case kVRInitErrorAlreadyRunning: return "The runtime is already running (110)";
    default: return "Unknown error (" + std::to_string(error) + ")";
  }
}

namespace {

// The running runtime when it offers the version and the version is one of the interface asked for,
// else null with the reason in *error.
SimRuntime* OfferedInterface(const char* version, const char* interface, int* error) {
  // Asking for the render models with "IVRCompositor_015" fails on the name, although that version
  // is offered. *error is written on success too.
  int code = kVRInitErrorNone;
  if (!running) {
    code = kVRInitErrorNotRunning;
  } else if (!VRIsInterfaceVersionValid(version) || !NamesInterface(version, interface)) {
    code = kVRInitErrorInterfaceVersion;
  }
  if (error) *error = code;
  return code == kVRInitErrorNone ? running.get() : nullptr;
}

}  // namespace

VRRenderModels* VRGetRenderModels(const char* version, int* error) {
  return OfferedInterface(version, kRenderModelsInterface, error);
}

VRCompositor* VRGetCompositor(const char* version, int* error) {
  return OfferedInterface(version, kCompositorInterface, error);
}

// The simulation's records go with the runtime, so a test reads its submits before this call.
void VRShutdown() {
  running.reset();
}

bool VRIsRunning() { return running != nullptr; }

// The reference is to the settings themselves: changes stay for all later starts until they are
// set back.
VRSimulation& VRSimStartSettings() { return startSettings; }

// The pointer leads into the running object and must not be kept past VRShutdown.
VRSimulation* VRSim() { return running ? &running->sim : nullptr; }

}  // namespace oxu
