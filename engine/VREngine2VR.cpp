// VREngine2: the headset path: start-up through the VR runtime layer, per-frame poses and devices,
// presenting both eyes to the compositor, shut-down.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"

namespace {

constexpr const char* kBInit = "VREngine2::BInit";
// The interface versions this renderer is written against; a runtime that does not offer one of
// them refuses it and the start-up fails.
constexpr const char* kSystemVersion = "IVRSystem_012";
constexpr const char* kRenderModelsVersion = "IVRRenderModels_005";
constexpr const char* kCompositorVersion = "IVRCompositor_015";
// Size of the desktop window that BInit opens and DrawCompanionQuad fills. It is independent of
// renderWidth and renderHeight, which come from the runtime.
constexpr int kCompanionWidth = 1134;
constexpr int kCompanionHeight = 1260;

// Someone is at the machine when standard input and output are a terminal and no test hook answers
// the start-up for them; only then may a failure wait on a message box.
bool SomeoneAtTheMachine() {
  // A variable that is set but empty counts as not set, so `OXU_AUTORUN=` still allows the message
  // box.
  const char* autorun = std::getenv("OXU_AUTORUN");
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1 && !(autorun && *autorun);
}

// A start-up failure of the runtime: always one console line, and a message box as well when
// someone is there to close it.
void ReportRuntimeFailure(const std::string& text) {
  std::printf("%s - VR_Init Failed: %s\n", kBInit, text.c_str());
  // The box blocks until it is closed, so the console line is pushed out first.
  std::fflush(stdout);
  if (SomeoneAtTheMachine())
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "VR_Init Failed", text.c_str(), nullptr);
}

// No branch returns 0, because UpdatePoses reads a zero letter as a device whose class has not
// been looked up yet.
char ClassLetter(int deviceClass) {
  switch (deviceClass) {
    case oxu::kVRDeviceInvalid: return 'I';
    case oxu::kVRDeviceHeadset: return 'H';
    case oxu::kVRDeviceController: return 'C';
    case oxu::kVRDeviceTrackingReference: return 'T';
    case oxu::kVRDeviceOther: return 'O';
    default: return '?';
  }
}

// Takes the axes straight from the pose's columns. An identity pose gives position (0, 0, 0), up
// (0, 1, 0), right (1, 0, 0) and forward (0, 0, -1), since a device looks along its negative z
// axis. record.index is left to the caller.
void FillDeviceRecord(DeviceRecord& record, const Matrix4& pose) {
  record.pose = pose;
  for (int i = 0; i < 3; ++i) {
    record.position[i] = pose[12 + i];
    record.up[i] = pose[4 + i];
    record.forward[i] = -pose[8 + i];
    record.right[i] = pose[i];
  }
}

}  // namespace

// Acquires things in the order they depend on each other: runtime, SDL video, render models,
// window, GL context, GL objects, compositor. A false return leaves vrSystem null, which turns the
// headset branches of the other methods off.
bool VREngine2::BInit() {
  int error = oxu::kVRInitErrorNone;
  vrSystem = oxu::VRInit(kSystemVersion, &error);
  if (!vrSystem) {
    ReportRuntimeFailure("Unable to init VR runtime: " + oxu::VRInitErrorDescription(error));
    return false;
  }
  // From here on every failure shuts the runtime down again before it returns.
  const auto fail = [this]() {
    // The interface pointers are cleared together with the runtime they belong to. A window that
    // already exists stays until Shutdown destroys it.
    oxu::VRShutdown();
    vrSystem = nullptr;
    vrRenderModels = nullptr;
    vrCompositor = nullptr;
    return false;
  };
  if (SDL_Init(SDL_INIT_VIDEO) < 0) {
    std::printf("%s - SDL could not initialize! SDL Error: %s\n", kBInit, SDL_GetError());
    std::fflush(stdout);
    return fail();
  }
  vrRenderModels = oxu::VRGetRenderModels(kRenderModelsVersion, &error);
  if (!vrRenderModels) {
    // The runtime is shut down before the report, which may wait on a message box. The error code
    // is a local value, so it outlasts the shutdown.
    fail();
    ReportRuntimeFailure("Unable to get render model interface: " + oxu::VRInitErrorDescription(error));
    return false;
  }
  windowWidth = kCompanionWidth;
  windowHeight = kCompanionHeight;
  // SDL reads the GL attributes when it creates the window, so they have to be set before that
  // call.
  SetContextAttributes();
  window = SDL_CreateWindow("hellovr_sdl", 100, 100, windowWidth, windowHeight, SDL_WINDOW_OPENGL);
  if (!window) {
    std::printf("%s - Window could not be created! SDL Error: %s\n", kBInit, SDL_GetError());
    std::fflush(stdout);
    return fail();
  }
  if (!OpenContext(kBInit)) return fail();
  driverName = "No Driver";
  displayName = "No Display";
  driverName = DeviceString(0, oxu::kVRPropTrackingSystemName);
  displayName = DeviceString(0, oxu::kVRPropSerialNumber);
  const std::string title = "Quillmark VR - " + driverName + " " + displayName;
  SDL_SetWindowTitle(window, title.c_str());
  nearClip = 0.04f;
  farClip = 60.0f;
  if (!InitGL()) {
    std::printf("%s - Unable to initialize OpenGL!\n", kBInit);
    std::fflush(stdout);
    return fail();
  }
  if (!InitCompositor()) {
    std::printf("%s - Failed to initialize VR Compositor!\n", kBInit);
    std::fflush(stdout);
    return fail();
  }
  glLineWidth(1.0f);
  return true;
}

// Needs a current GL context. Only the shader build can make it fail: CreateEyeTargets returns
// false just when vrSystem is null, and BInit has obtained that by now.
bool VREngine2::InitGL() {
  if (!BuildShaders()) return false;
  SetUpEyeMatrices();
  CreateEyeTargets();
  SetupDeviceModels();
  return true;
}

bool VREngine2::InitCompositor() {
  vrCompositor = oxu::VRGetCompositor(kCompositorVersion);
  if (!vrCompositor) {
    LogPrintf("Compositor initialization failed. See log file for details\n");
    return false;
  }
  return true;
}

bool VREngine2::CreateEyeTargets() {
  if (!vrSystem) return false;
  // Fills the two fields from which the render-target passes later derive their viewports.
  vrSystem->GetRecommendedRenderTargetSize(&renderWidth, &renderHeight);
  CreateTargets();
  return true;
}

// Refreshes the matrices of the devices with a valid pose, then the head record. Call it before
// UpdateDevices in a frame, because that method shifts the controller matrices stored here.
void VREngine2::UpdatePoses() {
  if (!vrSystem) return;
  if (vrCompositor) vrCompositor->WaitGetPoses(trackedPoses, oxu::kVRMaxTrackedDevices);
  validPoseCount = 0;
  deviceClassString.clear();
  for (int device = 0; device < oxu::kVRMaxTrackedDevices; ++device) {
    // A device that loses tracking is left out of the count and the letters, but its last matrix
    // stays in devicePoses.
    if (!trackedPoses[device].poseIsValid) continue;
    ++validPoseCount;
    devicePoses[device] = PoseToMatrix4(trackedPoses[device].deviceToTracking);
    // A device keeps the letter of the class it had when first seen.
    if (deviceClassLetters[device] == 0)
      deviceClassLetters[device] = ClassLetter(vrSystem->GetTrackedDeviceClass(device));
    deviceClassString += deviceClassLetters[device];
  }
  // hmdPose holds the inverse of the headset's pose, so it maps tracking space to head space.
  // While device 0 has no valid pose the last one is kept, and the view holds still instead of
  // jumping.
  if (trackedPoses[0].poseIsValid) {
    hmdPose = devicePoses[0];
    hmdPose.Invert();
  }
  // Inverting back yields the head's own pose, also in frames that skipped the update above.
  Matrix4 headPose = hmdPose;
  headPose.Invert();
  FillDeviceRecord(head, headPose);
}

// Rebuilds the controller list from the poses UpdatePoses stored, moved by offset. The offset is
// added to devicePoses in place, so a second call without UpdatePoses in between would move the
// controllers twice.
void VREngine2::UpdateDevices(Vector3 offset) {
  if (!vrSystem) return;
  // Returning before the clear keeps the previous list and counts while another process holds the
  // input.
  if (vrSystem->IsInputFocusCapturedByAnotherProcess()) return;
  devices.clear();
  controllerCount = 0;
  axesVertexCount = 0;
  // Index 0 is the headset, so the search starts at 1.
  for (int device = 1; device < oxu::kVRMaxTrackedDevices; ++device) {
    if (!vrSystem->IsTrackedDeviceConnected(device)) continue;
    if (vrSystem->GetTrackedDeviceClass(device) != oxu::kVRDeviceController) continue;
    // Counted before the pose test, so the count can exceed the list: two connected controllers,
    // one of them tracked, give controllerCount 2, one record and axesVertexCount 6.
    ++controllerCount;
    if (!trackedPoses[device].poseIsValid) continue;
    Matrix4& pose = devicePoses[device];
    pose[12] += offset.x;
    pose[13] += offset.y;
    pose[14] += offset.z;
    DeviceRecord record;
    record.index = device;
    FillDeviceRecord(record, pose);
    devices.push_back(record);
    axesVertexCount += 6;
  }
}

// Hands over the spare textures, where a post pass leaves its finished picture, so the post passes
// of both eyes must have ended before this call. Without a headset it just swaps the window.
void VREngine2::Present() {
  if (vrSystem) {
    DrawCompanionQuad();
    if (vrCompositor) {
      oxu::VRTexture right;
      right.handle = targets[kEyeSlotRight].framebuffer.SpareTexture;
      vrCompositor->Submit(1, right);
      oxu::VRTexture left;
      left.handle = targets[kEyeSlotLeft].framebuffer.SpareTexture;
      vrCompositor->Submit(0, left);
    }
  }
  SwapAndReportCounts();
}

void VREngine2::SwapAndReportCounts() {
  SDL_GL_SwapWindow(window);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  // Logs when a count changes, not every frame. The letters are printed but not compared, so a
  // different set of devices with equal counts adds no line.
  if (controllerCount != reportedControllerCount || validPoseCount != reportedPoseCount) {
    reportedControllerCount = controllerCount;
    reportedPoseCount = validPoseCount;
    LogPrintf("PoseCount:%d(%s) Controllers:%d\n", validPoseCount, deviceClassString.c_str(),
              controllerCount);
  }
}

// Runs the post pass for both eyes itself and submits each result, in place of separate
// BeginPostTarget and EndPostTarget calls followed by Present.
void VREngine2::PresentWithPost(TShader* program) {
  if (vrSystem) {
    DrawCompanionQuad();
    for (int eye : {1, 0}) {
      TFrameBuffer& fb = targets[eye == 1 ? kEyeSlotRight : kEyeSlotLeft].framebuffer;
      glBindFramebuffer(GL_FRAMEBUFFER, fb.ResolveFramebuffer);
      // The spare texture takes over attachment 0 of the resolve framebuffer, so the resolve below
      // writes there and leaves ColorTextures[0], which the quad samples, untouched.
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, fb.SpareTexture, 0);
      glCheckFramebufferStatus(GL_FRAMEBUFFER);
      fb.BindDrawBuffers(3);
      glViewport(0, 0, fb.Width, fb.Height);
      glBindTexture(GL_TEXTURE_2D, fb.ColorTextures[0]);
      // With a null program the quad is drawn by the fixed pipeline from the texture bound above,
      // a plain copy: program 0 is current here, set by DrawCompanionQuad and again at the end of
      // each pass.
      if (program) BindTargetTextures(&targets[eye == 1 ? kEyeSlotRight : kEyeSlotLeft], program);
      glMatrixMode(GL_MODELVIEW);
      glPushMatrix();
      DrawFullscreenQuad();
      glPopMatrix();
      glUseProgram(0);
      fb.Resolve(eye == 1 ? 3 : 1, false);
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      if (vrCompositor) {
        oxu::VRTexture texture;
        texture.handle = fb.SpareTexture;
        vrCompositor->Submit(eye, texture);
      }
    }
  }
  SwapAndReportCounts();
}

// Tests each resource before releasing it, so it also works after a start-up that stopped halfway.
// GL objects go before the window.
void VREngine2::Shutdown() {
  if (vrSystem) {
    oxu::VRShutdown();
    vrSystem = nullptr;
    vrRenderModels = nullptr;
    vrCompositor = nullptr;
  }
  for (RenderModel* model : modelCache) delete model;  // its destructor releases its GL objects
  modelCache.clear();
  // These pointers are cleared without delete, since modelCache owns the models and has just
  // destroyed them.
  for (RenderModel*& model : deviceModels) model = nullptr;
  if (glContext) {
    // GLEW leaves this pointer null where the driver lacks debug output. Removing the callback
    // keeps the driver from calling it during the rest of the teardown.
    if (glDebugMessageControl) {
      glDebugMessageControl(GL_DONT_CARE, GL_DONT_CARE, GL_DONT_CARE, 0, nullptr, GL_FALSE);
      glDebugMessageCallback(nullptr, nullptr);
    }
    // Zeroing each name makes a repeated call skip it.
    for (uint32_t* program : {&sceneProgram, &controllerProgram, &renderModelProgram, &distortionProgram}) {
      if (*program) glDeleteProgram(*program);
      *program = 0;
    }
    if (axesVertexArray) glDeleteVertexArrays(1, &axesVertexArray);
    axesVertexArray = 0;
  }
  if (window) SDL_DestroyWindow(window);
  window = nullptr;
  SDL_Quit();
}
