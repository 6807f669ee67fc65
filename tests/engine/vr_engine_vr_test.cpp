// The renderer's headset path on the simulated headset: start-up, built-in programs, device models,
// poses, the device list, presenting to the compositor and the start-up failures; and the
// controller-state rules of the input poll.
#include <GL/glew.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/Entrypoint.h"
#include "engine/VREngine2.h"
#include "platform/VRRuntime.h"
#include "tests/support/StdoutCapture.h"

namespace {

// One poll of a controller: pressed and touched button bits, first axis.
oxu::VRControllerState Poll(uint64_t pressed, uint64_t touched = 0, float x = 0, float y = 0) {
  oxu::VRControllerState s;
  s.buttonsPressed = pressed;
  s.buttonsTouched = touched;
  s.axis[0].x = x;
  s.axis[0].y = y;
  return s;
}

// The update runs on a bare local state, so these rules are tested without a runtime, a window or
// a renderer.
TEST(ControllerState, TriggerAndGripCountOncePerPressAndTouchpadTravelStartsAtZero) {
  using oxu::VRButtonMask;
  const uint64_t trigger = VRButtonMask(oxu::kVRButtonTrigger);
  const uint64_t grip = VRButtonMask(oxu::kVRButtonGrip);
  const uint64_t pad = VRButtonMask(oxu::kVRButtonTouchpad);
  ControllerState c;
  // Ten polls with the trigger held are one press: the latch set by the first poll stops the other
  // nine from counting, so the count stops at 1 instead of reaching 10.
  for (int i = 0; i < 10; ++i) VREngine2::UpdateControllerState(c, Poll(trigger));
  EXPECT_EQ(c.toggleCount, 1);
  EXPECT_EQ(c.triggerPressed, 1);
  EXPECT_EQ(c.triggerLatch, 1);
  // The grip counts down where the trigger counts up, so two presses take the count from 1 through
  // 0 to -1. The empty poll after each press clears the grip latch; without it the second press
  // would look like the first one still held. These polls carry no trigger bit, which also brings
  // triggerPressed back to 0.
  for (int press = 0; press < 2; ++press) {
    VREngine2::UpdateControllerState(c, Poll(grip));
    VREngine2::UpdateControllerState(c, Poll(0));
  }
  EXPECT_EQ(c.toggleCount, -1);
  EXPECT_EQ(c.gripLatch, 0);
  EXPECT_EQ(c.triggerPressed, 0);

  // The first touched poll just notes where the finger lies, so 0.5 on the axis gives neither
  // travel nor delta. The next poll at 0.6 adds the difference, 0.6 - 0.5 = 0.1, while the
  // unchanged second axis adds nothing.
  VREngine2::UpdateControllerState(c, Poll(0, pad, 0.5f, 0.2f));
  EXPECT_FLOAT_EQ(c.axisTravel[0], 0.0f);
  EXPECT_FLOAT_EQ(c.axisDelta[0], 0.0f);
  VREngine2::UpdateControllerState(c, Poll(pad, pad, 0.6f, 0.2f));
  EXPECT_NEAR(c.axisTravel[0], 0.1f, 1e-6);
  EXPECT_NEAR(c.axisDelta[0], 0.1f, 1e-6);
  EXPECT_FLOAT_EQ(c.axisTravel[1], 0.0f);
  EXPECT_EQ(c.touchpadPressed, 1);
  // Released and touched again elsewhere: the new touch adds nothing at first.
  VREngine2::UpdateControllerState(c, Poll(0, 0, 0.0f, 0.0f));
  // Lifting the finger puts the axis back to 0 but must not count as movement: taken as a step
  // from 0.6 to 0, it would bring the travel from 0.1 down to -0.5.
  EXPECT_FLOAT_EQ(c.axis[0], 0.0f);
  EXPECT_NEAR(c.axisTravel[0], 0.1f, 1e-6);
  VREngine2::UpdateControllerState(c, Poll(0, pad, -0.9f, 0.9f));
  EXPECT_NEAR(c.axisTravel[0], 0.1f, 1e-6);
  EXPECT_EQ(c.menuPressed, 0);
  VREngine2::UpdateControllerState(c, Poll(VRButtonMask(oxu::kVRButtonMenu)));
  EXPECT_EQ(c.menuPressed, 1);
}

// One renderer started on the simulated headset for the suite.
class HeadsetTest : public ::testing::Test {
 protected:
  // These are static because the test framework builds a new fixture object for each test while
  // the renderer is started once. Whatever a test leaves changed in the renderer or the simulation
  // is therefore seen by the tests after it, unless SetUp resets it.
  static VREngine2* renderer;
  static bool started;
  static std::string startOutput;

  // Any runtime still up is shut down first, and the start settings and the backend are set before
  // Start, which is when they take effect. The start's result and output are kept rather than
  // asserted here, so that SetUp can fail each test with the printed reason.
  static void SetUpTestSuite() {
    oxu::VRShutdown();
    oxu::VRSimStartSettings() = oxu::VRSimulation();
    oxu::SetVRBackend(oxu::VRBackend::Sim);
    renderer = new VREngine2();
    oxu::test::StdoutCapture capture;
    started = renderer->Start(true, 100, 100, 1280, 720, false);
    startOutput = capture.Stop();
  }
  static void TearDownTestSuite() {
    // The renderer's window stays (SDL stays up for the other suites); the runtime goes.
    oxu::VRShutdown();
    // The pointer came from the runtime that has just been shut down, so it is cleared to keep the
    // surviving renderer from using it.
    renderer->vrSystem = nullptr;
    oxu::SetVRBackend(oxu::VRBackend::None);
  }
  // A failed assertion here keeps the test body from running, so the tests can rely on a started
  // renderer and a live simulation.
  void SetUp() override {
    ASSERT_TRUE(started) << startOutput;
    // The start-up tests open windows of their own, so another context may be current. GL calls
    // act on the current one, and the error flags drained next belong to it; a stale flag would
    // otherwise fail a later glGetError check in a test that did nothing wrong.
    SDL_GL_MakeCurrent(renderer->window, static_cast<SDL_GLContext>(renderer->glContext));
    while (glGetError() != GL_NO_ERROR) {
    }
    oxu::VRSimulation* sim = oxu::VRSim();
    ASSERT_NE(sim, nullptr);
    // The five simulated devices are the headset at 0, controllers at 1 and 2, and base stations
    // at 3 and 4. Connection flags, device classes and load delays are not reset here, so a test
    // that changes one of them has to put it back itself.
    for (int device = 0; device < 5; ++device) sim->poseValid[device] = true;
    sim->inputFocusCaptured = false;
    sim->submits.clear();
  }
  // One stereo frame's renderer work without a scene.
  std::string Frame() {
    // The poses are updated first so that the device list and the presented frame belong to the
    // same moment. The return value is what the three calls printed, which is empty when there was
    // nothing new to report.
    oxu::test::StdoutCapture capture;
    renderer->UpdatePoses();
    renderer->UpdateDevices(Vector3(0, 0, 0));
    renderer->Present();
    return capture.Stop();
  }
};

VREngine2* HeadsetTest::renderer = nullptr;
bool HeadsetTest::started = false;
std::string HeadsetTest::startOutput;

TEST_F(HeadsetTest, StartsTheCompanionWindowAtTheHeadsetsSize) {
  EXPECT_EQ(renderer->startOk, 1);
  EXPECT_STREQ(SDL_GetWindowTitle(renderer->window), "Quillmark VR - oxu-sim SIM-0001");
  EXPECT_EQ(renderer->driverName, "oxu-sim");
  EXPECT_EQ(renderer->displayName, "SIM-0001");
  // Start was given 1280 by 720, yet the window is expected at 1134 by 1260: on the headset path
  // the requested size gives way to one taken from the headset.
  EXPECT_EQ(renderer->windowWidth, 1134);
  EXPECT_EQ(renderer->windowHeight, 1260);
  EXPECT_EQ(renderer->renderWidth, oxu::VRSimulation::kRenderWidth);
  EXPECT_EQ(renderer->renderHeight, oxu::VRSimulation::kRenderHeight);
  const int w = static_cast<int>(oxu::VRSimulation::kRenderWidth);
  const int h = static_cast<int>(oxu::VRSimulation::kRenderHeight);
  // Expected sizes by slot: 0 and 1 are the left and right eye at the headset's render size, 2 and
  // 3 use the large side, 4 is full size again and 5 uses the quarter side. The renderer's own
  // side functions are called, so the table follows a change of the render size.
  const int sizes[6][2] = {{w, h}, {w, h}, {VREngine2::LargeSide(w), VREngine2::LargeSide(h)},
                           {VREngine2::LargeSide(w), VREngine2::LargeSide(h)}, {w, h},
                           {VREngine2::QuarterSide(w), VREngine2::QuarterSide(h)}};
  for (int slot = 0; slot < 6; ++slot) {
    EXPECT_EQ(renderer->targets[slot].framebuffer.Width, sizes[slot][0]) << slot;
    EXPECT_EQ(renderer->targets[slot].framebuffer.Height, sizes[slot][1]) << slot;
  }
  EXPECT_NE(renderer->overlayProgram, nullptr);
  EXPECT_NE(renderer->vrCompositor, nullptr);
  // The left eye sits left of the head's centre, so head-to-eye moves the scene right for it.
  EXPECT_NEAR(renderer->headToEyeLeft[12], 0.032f, 1e-6);
  // Element 12 is the x translation of a column-major matrix. The two eyes lie 0.032 either side
  // of the centre, 0.064 apart, so their offsets must have opposite signs.
  EXPECT_NEAR(renderer->headToEyeRight[12], -0.032f, 1e-6);
  // An identity matrix would hold 1 here, so another value shows that a real projection has been
  // filled in.
  EXPECT_NE(renderer->projectionLeft[0], 1.0f);
}

TEST_F(HeadsetTest, TheFourBuiltInProgramsCompileWithTheirMatrixUniforms) {
  for (uint32_t program : {renderer->sceneProgram, renderer->controllerProgram, renderer->renderModelProgram,
                           renderer->distortionProgram}) {
    EXPECT_NE(program, 0u);
    EXPECT_TRUE(glIsProgram(program));
  }
  // GL answers -1 for a uniform that is missing or that the linked program does not use, so these
  // checks also show that the shaders really read the uniforms.
  EXPECT_NE(renderer->sceneMatrixLocation, -1);
  EXPECT_NE(renderer->controllerMatrixLocation, -1);
  EXPECT_NE(renderer->renderModelMatrixLocation, -1);
  EXPECT_NE(glGetUniformLocation(renderer->renderModelProgram, "diffuse"), -1);
  EXPECT_NE(glGetUniformLocation(renderer->distortionProgram, "mytexture"), -1);
}

TEST_F(HeadsetTest, ControllersOfOneKindShareOneModelAndTheHeadsetGetsNone) {
  EXPECT_EQ(renderer->deviceModels[0], nullptr);
  ASSERT_NE(renderer->deviceModels[1], nullptr);
  EXPECT_EQ(renderer->deviceModels[1], renderer->deviceModels[2]);  // names differ in case only
  ASSERT_NE(renderer->deviceModels[3], nullptr);
  EXPECT_EQ(renderer->deviceModels[3], renderer->deviceModels[4]);
  EXPECT_NE(renderer->deviceModels[1], renderer->deviceModels[3]);
  // Four devices carry a model, but two distinct models are cached, one for each kind.
  EXPECT_EQ(renderer->modelCache.size(), 2u);
  for (RenderModel* model : renderer->modelCache) {
    EXPECT_GT(model->indexCount, 0);
    EXPECT_TRUE(glIsTexture(model->texture));
  }
  const size_t before = renderer->modelCache.size();
  oxu::test::StdoutCapture quiet;
  // Indices outside the device range must return at once, with no line printed and no model
  // loaded.
  renderer->SetupDeviceModel(16);
  renderer->SetupDeviceModel(-1);
  EXPECT_EQ(quiet.Stop(), "");
  EXPECT_EQ(renderer->modelCache.size(), before);
}

TEST_F(HeadsetTest, PoseLineNamesTheDeviceLettersOnceWhileTheCountsStay) {
  // Start from counts the line has not reported.
  renderer->reportedPoseCount = -1;
  // The first frame differs from the -1 set above and so prints the line; the second finds the
  // same counts and prints nothing.
  const std::string first = Frame();
  EXPECT_EQ(first, "PoseCount:5(HCCTT) Controllers:2\n");
  EXPECT_EQ(Frame(), "");
  EXPECT_EQ(renderer->validPoseCount, 5);
  EXPECT_EQ(renderer->controllerCount, 2);
  ASSERT_EQ(renderer->devices.size(), 2u);
  EXPECT_EQ(renderer->devices[0].index, 1);
  EXPECT_EQ(renderer->devices[1].index, 2);
  // The record carries the pose's origin and axes.
  const DeviceRecord& d = renderer->devices[0];
  // The matrices are column-major: element 13 is the y of the origin and element 10 the z of the
  // third axis. Forward is the negative of that axis, hence the minus sign.
  EXPECT_FLOAT_EQ(d.position[1], d.pose[13]);
  EXPECT_FLOAT_EQ(d.forward[2], -d.pose[10]);
  // A lost base station changes the count and the letters.
  oxu::VRSim()->poseValid[4] = false;
  EXPECT_EQ(Frame(), "PoseCount:4(HCCT) Controllers:2\n");
}

TEST_F(HeadsetTest, ADeviceKeepsTheLetterOfItsFirstClass) {
  Frame();
  // The letter is chosen when the device is first seen and then kept, so the leading Frame call
  // matters: it makes sure device 3 already has its T before the class changes.
  oxu::VRSim()->deviceClass[3] = oxu::kVRDeviceOther;
  Frame();
  EXPECT_EQ(renderer->deviceClassString, "HCCTT");
  // SetUp does not restore classes, so the tests that follow depend on this line.
  oxu::VRSim()->deviceClass[3] = oxu::kVRDeviceTrackingReference;
}

TEST_F(HeadsetTest, AnInvalidHeadsetPoseKeepsTheLastHeadPose) {
  Frame();
  // A copy, not a reference, because the renderer's matrix is the thing being watched for change.
  const Matrix4 last = renderer->hmdPose;
  const float headX = renderer->head.position[0];
  // The headset moves every frame, so a valid pose would change the matrix.
  oxu::VRSim()->poseValid[0] = false;
  Frame();
  Frame();
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(renderer->hmdPose[i], last[i]) << i;
  EXPECT_FLOAT_EQ(renderer->head.position[0], headX);
  // The headset drops out of the letters even though its last pose is still used for the view.
  EXPECT_EQ(renderer->deviceClassString, "CCTT");
  oxu::VRSim()->poseValid[0] = true;
  Frame();
  EXPECT_NE(renderer->hmdPose[12], last[12]);
  // The head record is the inverse of the head pose: the headset's own position.
  float pose[3][4];
  // The simulation's frame counter is read after Frame, so this is the pose the renderer has just
  // used. In the three-by-four layout the last column holds the position.
  oxu::VRSimulation::HeadsetPose(oxu::VRSim()->frame, pose);
  EXPECT_NEAR(renderer->head.position[0], pose[0][3], 1e-5);
  EXPECT_NEAR(renderer->head.position[2], pose[2][3], 1e-5);
}

TEST_F(HeadsetTest, PresentSubmitsTheRightEyeThenTheLeftFromTheirSpareTextures) {
  Frame();
  // SetUp emptied this list, so it holds the submits of this one frame.
  const auto& submits = oxu::VRSim()->submits;
  ASSERT_EQ(submits.size(), 2u);
  EXPECT_EQ(submits[0].eye, 1);
  EXPECT_EQ(submits[0].texture.handle, renderer->targets[1].framebuffer.SpareTexture);
  EXPECT_EQ(submits[1].eye, 0);
  EXPECT_EQ(submits[1].texture.handle, renderer->targets[0].framebuffer.SpareTexture);
  EXPECT_NE(submits[0].texture.handle, submits[1].texture.handle);
  for (const auto& s : submits) {
    EXPECT_EQ(s.texture.type, 1);
    EXPECT_EQ(s.texture.colorSpace, 1);
  }
}

TEST_F(HeadsetTest, TheEntrypointsFrameStepsClearAndPresentThroughTheRenderer) {
  // The state is set to values that ClearFrame has to change; left as it was, it might already be
  // black with multisampling on, and the checks would prove nothing.
  glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
  glDisable(GL_MULTISAMPLE);
  Entrypoint::ClearFrame(*renderer);
  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0, 0, 0, 1}));
  EXPECT_TRUE(glIsEnabled(GL_MULTISAMPLE));

  renderer->UpdatePoses();
  // ClearFrame has already left black behind, so another colour is set again to show that Present
  // itself brings it back.
  glClearColor(0.25f, 0.5f, 0.75f, 0.5f);
  oxu::test::StdoutCapture capture;
  Entrypoint::PresentFrame(*renderer);
  capture.Stop();
  const auto& submits = oxu::VRSim()->submits;
  ASSERT_EQ(submits.size(), 2u) << "both eyes, right first";
  EXPECT_EQ(submits[0].eye, 1);
  EXPECT_EQ(submits[1].eye, 0);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(std::vector<GLfloat>(clear, clear + 4), (std::vector<GLfloat>{0, 0, 0, 1})) << "Present leaves black";
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(HeadsetTest, WithTheFocusCapturedElsewhereTheDeviceListStays) {
  Frame();
  ASSERT_EQ(renderer->devices.size(), 2u);
  // With the focus elsewhere, one controller loses its pose and the other its connection, and
  // neither change may reach the list or the count.
  oxu::VRSim()->inputFocusCaptured = true;
  oxu::VRSim()->poseValid[1] = false;
  oxu::VRSim()->connected[2] = false;
  Frame();
  EXPECT_EQ(renderer->devices.size(), 2u);
  EXPECT_EQ(renderer->controllerCount, 2);
  oxu::VRSim()->inputFocusCaptured = false;
  Frame();
  // Once the focus is back, both changes show at once. One controller is still counted while none
  // is listed: device 1 is connected but has no valid pose, and device 2 is gone.
  EXPECT_EQ(renderer->controllerCount, 1);
  EXPECT_TRUE(renderer->devices.empty());
  // SetUp makes the poses valid again but leaves the connection flags alone, so this one is
  // restored here.
  oxu::VRSim()->connected[2] = true;
}

TEST_F(HeadsetTest, DevicePollFollowsTheScriptAndLoadsAnAttachedDevicesModel) {
  oxu::VRSimulation* sim = oxu::VRSim();
  // With the script off, the override supplies a fixed state, which makes the number of presses
  // predictable.
  sim->scriptEnabled = false;
  sim->controllerOverride = Poll(oxu::VRButtonMask(oxu::kVRButtonTrigger));
  // The renderer is shared and may have counted presses before, so the check is relative: two
  // polls with the trigger held add one.
  const int before = renderer->controllers[1].toggleCount;
  renderer->PollInput(true);
  renderer->PollInput(true);
  EXPECT_EQ(renderer->controllers[1].toggleCount, before + 1);
  EXPECT_EQ(renderer->controllers[2].toggleCount, 0);
  // A poll with nothing pressed releases the trigger before the script resumes, so the latch does
  // not carry over into later polls.
  sim->controllerOverride = Poll(0);
  renderer->PollInput(true);
  sim->scriptEnabled = true;

  // Just the slot is emptied; the model stays in the cache. The attach event must fill the slot
  // again, and getting the same pointer as device 1 shows that nothing was loaded twice.
  renderer->deviceModels[2] = nullptr;
  sim->pendingEvents.push_back({oxu::kVREventDeviceActivated, 2});
  sim->pendingEvents.push_back({oxu::kVREventDeviceUpdated, 3});
  sim->pendingEvents.push_back({oxu::kVREventDeviceDeactivated, 4});
  // An event type the renderer does not handle is taken off the queue without a printed line.
  sim->pendingEvents.push_back({555, 4});
  oxu::test::StdoutCapture capture;
  renderer->PollInput(true);
  EXPECT_EQ(capture.Stop(), "Device 2 attached. Setting up render model.\nDevice 3 updated.\nDevice 4 detached.\n");
  EXPECT_EQ(renderer->deviceModels[2], renderer->deviceModels[1]);
  EXPECT_TRUE(sim->pendingEvents.empty());
}

TEST_F(HeadsetTest, ModelLoadFailuresSayWhyAndLeaveNothingCached) {
  oxu::VRSimulation* sim = oxu::VRSim();
  const size_t cached = renderer->modelCache.size();
  struct Case {
    const char* model;
    bool failTexture;
    int loadDelay;
    const char* line;
  };
  // The three cases fail at different stages: the name is unknown, the model loads but its texture
  // 3 does not, and the load is still going when the time runs out.
  const Case cases[] = {
      {"no_such_model", false, 0, "Unable to load render model no_such_model - InvalidModel\n"},
      {"sim_headset", true, 0, "Unable to load render texture id:3 for render model sim_headset\n"},
      {"sim_headset", false, -1, "Unable to load render model sim_headset - Loading\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    sim->failingTextures.clear();
    if (c.failTexture) sim->failingTextures.push_back(3);
    sim->loadDelay = c.loadDelay;
    // The third case never finishes loading, so a short limit keeps the wait brief.
    renderer->modelLoadTimeout = 0.05f;
    oxu::test::StdoutCapture capture;
    EXPECT_EQ(renderer->LoadModelCached(c.model), nullptr);
    EXPECT_EQ(capture.Stop(), c.line);
    EXPECT_EQ(renderer->modelCache.size(), cached);
  }
  sim->failingTextures.clear();
  // A load that needs a few tries now succeeds within the longer limit. The same name failed twice
  // above, so this also shows that a failure is not remembered. The second request differs in case
  // and must return the same object.
  sim->loadDelay = 2;
  renderer->modelLoadTimeout = 10.0f;
  RenderModel* headset = renderer->LoadModelCached("Sim_Headset");
  ASSERT_NE(headset, nullptr);
  EXPECT_EQ(renderer->LoadModelCached("sim_headset"), headset);
}

TEST_F(HeadsetTest, CleanupReleasesTheModelsTextureOnceItsBuffersExist) {
  RenderModel unused("never_uploaded");
  unused.texture = 12345;  // not a GL name of ours; nothing is deleted while the buffers are 0
  unused.Cleanup();
  EXPECT_EQ(unused.texture, 12345u);
  // The made-up name is taken out again, so that the object does not go out of scope still holding
  // it.
  unused.texture = 0;

  oxu::VRRenderModels* models = oxu::VRGetRenderModels("IVRRenderModels_005");
  // Without a delay, one call is enough to get the finished data; otherwise the first answer would
  // be that loading is still under way. The delay is set back to 2 afterwards.
  oxu::VRSim()->loadDelay = 0;
  oxu::VRRenderModelData* data = nullptr;
  oxu::VRTextureMap* map = nullptr;
  ASSERT_EQ(models->LoadRenderModelAsync("sim_basestation", &data), oxu::kVRLoadNone);
  ASSERT_EQ(models->LoadTextureAsync(data->diffuseTextureId, &map), oxu::kVRLoadNone);
  oxu::VRSim()->loadDelay = 2;
  RenderModel model("sim_basestation");
  EXPECT_TRUE(model.Init(*data, *map));
  // Init has already put the data into GL objects, so the runtime's copies can be freed while the
  // model is still in use.
  models->FreeRenderModel(data);
  models->FreeTexture(map);
  // Cleanup sets the member to 0, so the name is saved first in order to ask GL about it
  // afterwards.
  const GLuint texture = model.texture;
  EXPECT_TRUE(glIsTexture(texture));
  model.Cleanup();
  EXPECT_FALSE(glIsTexture(texture));
  EXPECT_EQ(model.vertexBuffer, 0u);
  EXPECT_EQ(model.texture, 0u);
}

TEST_F(HeadsetTest, AProgramThatDoesNotCompilePrintsItsLog) {
  oxu::test::StdoutCapture capture;
  // Just the vertex shader is broken, so the message must name that stage, and the program
  // returned is 0.
  const uint32_t program = renderer->CompileProgram("Broken", "void main() { gl_Position = undefinedThing; }",
                                                    "void main() { gl_FragColor = vec4(1.0); }");
  const std::string out = capture.Stop();
  EXPECT_EQ(program, 0u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the log is worded by the driver, so just the undeclared name is looked for in it.
  EXPECT_EQ(out.rfind("Broken - Unable to compile vertex shader ", 0), 0u) << out;
  EXPECT_NE(out.find("undefinedThing"), std::string::npos) << out;
}

TEST_F(HeadsetTest, DeviceModelsDrawIntoTheEyeTarget) {
  // A frame is run first so that the devices have current poses when their models are drawn.
  Frame();
  renderer->BeginEyeTarget(0);
  renderer->DrawDeviceModels(0, Vector3(0, 0, 0));
  renderer->ResolveEyeTarget(0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  renderer->UpdateControllerAxes();
  // Both controllers have valid poses here, so the 12 vertices come to six for each.
  EXPECT_EQ(renderer->axesVertexCount, 12);
  EXPECT_NE(renderer->axesVertexArray, 0u);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Renderers of the start-up tests below; their windows stay until the process ends, as the
// program's own would.
VREngine2* NewKeptRenderer() {
  // The vector is allocated once and never deleted, so no renderer is destroyed at exit and each
  // stays reachable until the process ends.
  static auto* renderers = new std::vector<VREngine2*>();
  return renderers->emplace_back(new VREngine2());
}

TEST(HeadsetStartUp, UnreadableNamesLeaveTheTitleWithItsTwoBlanks) {
  oxu::VRShutdown();
  oxu::SetVRBackend(oxu::VRBackend::Sim);
  oxu::VRSimStartSettings() = oxu::VRSimulation();
  oxu::VRSimStartSettings().trackingSystemName.clear();
  oxu::VRSimStartSettings().serialNumber.clear();
  VREngine2* renderer = NewKeptRenderer();
  oxu::test::StdoutCapture capture;
  const bool ok = renderer->BInit();
  const std::string out = capture.Stop();
  ASSERT_TRUE(ok) << out;
  EXPECT_EQ(renderer->driverName, "");
  EXPECT_EQ(renderer->displayName, "");
  // One blank follows the dash and the other separates the two names; with both names empty they
  // end up side by side.
  EXPECT_STREQ(SDL_GetWindowTitle(renderer->window), "Quillmark VR -  ");
  oxu::VRShutdown();
  renderer->vrSystem = nullptr;
  oxu::VRSimStartSettings() = oxu::VRSimulation();
  oxu::SetVRBackend(oxu::VRBackend::None);
}

// Start-up failures on the simulated runtime: each says why, and none leaves the runtime running. A
// runtime that does not offer one of the three interface versions the renderer asks for refuses it.
TEST(HeadsetStartFailure, ARefusedInterfaceVersionEndsTheStartUpAndShutsTheRuntimeDown) {
  struct Case {
    const char* missing;
    const char* line;
  };
  const Case cases[] = {
      {"IVRSystem_012", "VREngine2::BInit - VR_Init Failed: Unable to init VR runtime: Interface version not found (105)\n"},
      {"IVRRenderModels_005",
       "VREngine2::BInit - VR_Init Failed: Unable to get render model interface: Interface version not found (105)\n"},
      {"IVRCompositor_015", "Compositor initialization failed. See log file for details\nVREngine2::BInit - Failed to initialize VR Compositor!\n"},
  };
  oxu::VRShutdown();
  oxu::SetVRBackend(oxu::VRBackend::Sim);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    oxu::VRSimStartSettings() = oxu::VRSimulation();
    // This reference edits the settings of the next start in place. The last character of the
    // entry found is replaced by 9, so IVRSystem_012 becomes IVRSystem_019 and a request for the
    // exact name fails while the other interfaces are still offered.
    std::vector<std::string>& offered = oxu::VRSimStartSettings().interfaceVersions;
    const auto at = std::find(offered.begin(), offered.end(), c.missing);
    ASSERT_NE(at, offered.end());
    // The runtime of a neighbouring version: the same interface one version on.
    *at = std::string(c.missing, std::strlen(c.missing) - 1) + "9";
    VREngine2* renderer = NewKeptRenderer();
    oxu::test::StdoutCapture capture;
    EXPECT_FALSE(renderer->BInit());
    const std::string out = capture.Stop();
    // The output is searched rather than compared whole, as other start-up lines may come before
    // the failure.
    EXPECT_NE(out.find(c.line), std::string::npos) << out;
    EXPECT_FALSE(oxu::VRIsRunning());
    EXPECT_EQ(renderer->vrSystem, nullptr);
    EXPECT_EQ(renderer->vrRenderModels, nullptr);
  }
  // Without this, the settings of the last case would stay in force and a later simulated start
  // would fail too.
  oxu::VRSimStartSettings() = oxu::VRSimulation();
  oxu::SetVRBackend(oxu::VRBackend::None);
}

}  // namespace
