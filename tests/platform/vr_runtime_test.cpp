// The headset runtime layer: backend choice, the no-headset backend, and the simulated headset's
// devices, poses, button script, model loads and submit records.
#include "platform/VRRuntime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The match is exact and minds letter case: null, empty and "none" choose no backend without an
// error, while "SIM" also chooses none but fills in the error text.
TEST(VRBackendSetting, NamesTheBackendAndReportsUnknownValues) {
  struct Case {
    const char* setting;
    oxu::VRBackend backend;
    bool error;
  };
  const Case cases[] = {{nullptr, oxu::VRBackend::None, false}, {"", oxu::VRBackend::None, false},
                        {"none", oxu::VRBackend::None, false}, {"sim", oxu::VRBackend::Sim, false},
                        {"SIM", oxu::VRBackend::None, true},   {"simulated", oxu::VRBackend::None, true},
                        {"yes", oxu::VRBackend::None, true}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(oxu::VRBackendFromSetting(c.setting, &error), c.backend) << (c.setting ? c.setting : "(unset)");
    EXPECT_EQ(!error.empty(), c.error) << error;
    // The guard also keeps the null setting out of find, which needs a real string.
    if (c.error) {
      EXPECT_NE(error.find(c.setting), std::string::npos) << error;
    }
  }
}

// The chosen backend and the running runtime outlive a single test, so the fixture undoes both
// after each one. The simulation's start settings are not reset here; a test that changes them has
// to put them back itself.
class VRRuntimeTest : public ::testing::Test {
 protected:
  // The runtime is stopped before the backend is switched, so the choice never changes under a
  // running one. Tests that started nothing come through here too, which relies on a shutdown
  // being accepted when nothing runs.
  void TearDown() override {
    oxu::VRShutdown();
    oxu::SetVRBackend(oxu::VRBackend::None);
  }
  // The check on the error only records a failure and does not end the test, so callers assert
  // that the returned pointer is not null before they use it.
  oxu::VRSystem* StartSim() {
    oxu::SetVRBackend(oxu::VRBackend::Sim);
    int error = -1;
    oxu::VRSystem* system = oxu::VRInit("IVRSystem_012", &error);
    EXPECT_EQ(error, oxu::kVRInitErrorNone);
    return system;
  }
};

// A failed start gives a null system and a reason code that can be turned into text. The later
// calls then answer null as well, so a caller can go on without a headset by checking pointers
// alone.
TEST_F(VRRuntimeTest, WithoutHeadsetTheStartFailsWithItsReasonAndNothingRuns) {
  oxu::SetVRBackend(oxu::VRBackend::None);
  int error = 0;
  EXPECT_EQ(oxu::VRInit("IVRSystem_012", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorNoHeadset);
  EXPECT_NE(oxu::VRInitErrorDescription(error).find("headset"), std::string::npos);
  EXPECT_FALSE(oxu::VRIsRunning());
  EXPECT_EQ(oxu::VRGetCompositor("IVRCompositor_015"), nullptr);
  EXPECT_EQ(oxu::VRGetRenderModels("IVRRenderModels_005"), nullptr);
  EXPECT_EQ(oxu::VRSim(), nullptr);
}

TEST_F(VRRuntimeTest, SimStartsOnceAndShutsDownWithItsInterfaces) {
  ASSERT_NE(StartSim(), nullptr);
  EXPECT_TRUE(oxu::VRIsRunning());
  EXPECT_NE(oxu::VRGetCompositor("IVRCompositor_015"), nullptr);
  EXPECT_NE(oxu::VRGetRenderModels("IVRRenderModels_005"), nullptr);
  int error = 0;
  // A second start does not hand out the running system again: it returns null with an error of
  // its own.
  EXPECT_EQ(oxu::VRInit("IVRSystem_012", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorAlreadyRunning);
  oxu::VRShutdown();
  EXPECT_FALSE(oxu::VRIsRunning());
  EXPECT_EQ(oxu::VRGetCompositor("IVRCompositor_015"), nullptr);
  EXPECT_EQ(oxu::VRSim(), nullptr);
  oxu::VRShutdown();  // harmless when not running
}

TEST_F(VRRuntimeTest, InterfacesAreOfferedByTheirVersionStringsOnly) {
  oxu::SetVRBackend(oxu::VRBackend::Sim);
  int error = 0;
  // The near misses are an older number, an extra digit, another letter case, an empty string and
  // the valid version of a different interface. None of them may be taken as a prefix or loose
  // match of IVRSystem_012.
  for (const char* refused : {"IVRSystem_011", "IVRSystem_0120", "ivrsystem_012", "", "IVRCompositor_015"}) {
    SCOPED_TRACE(refused);
    EXPECT_EQ(oxu::VRInit(refused, &error), nullptr);
    EXPECT_EQ(error, oxu::kVRInitErrorInterfaceVersion);
    EXPECT_FALSE(oxu::VRIsRunning()) << "a refused system version shuts the runtime down again";
  }
  // The version string is right here, but nothing runs, so the error names that and not the
  // version.
  EXPECT_EQ(oxu::VRGetCompositor("IVRCompositor_015", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorNotRunning);

  ASSERT_NE(oxu::VRInit("IVRSystem_012", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorNone);
  EXPECT_TRUE(oxu::VRIsInterfaceVersionValid("IVRRenderModels_005"));
  EXPECT_FALSE(oxu::VRIsInterfaceVersionValid("IVRRenderModels_006"));
  EXPECT_EQ(oxu::VRGetRenderModels("IVRRenderModels_004", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorInterfaceVersion);
  EXPECT_EQ(oxu::VRGetCompositor("IVRCompositor_014", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorInterfaceVersion);
  EXPECT_EQ(oxu::VRGetRenderModels("IVRCompositor_015", &error), nullptr) << "an offered version of another interface";
  EXPECT_EQ(error, oxu::kVRInitErrorInterfaceVersion);
  // Only the system interface decides whether the runtime stays up: a wrong version there ends the
  // start, while a wrong version asked for later costs just that one request.
  EXPECT_TRUE(oxu::VRIsRunning()) << "a refused later interface leaves the runtime running";
  EXPECT_NE(oxu::VRGetRenderModels("IVRRenderModels_005", &error), nullptr);
  EXPECT_NE(oxu::VRGetCompositor("IVRCompositor_015", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorNone);

  // A runtime of another version offers other strings.
  oxu::VRShutdown();
  // The settings are read at a start, so they are changed between the shutdown and the next
  // VRInit. The system version is now 019, so asking for 012 fails and asking for 019 succeeds.
  oxu::VRSimStartSettings().interfaceVersions = {"IVRSystem_019", "IVRRenderModels_005", "IVRCompositor_015"};
  EXPECT_EQ(oxu::VRInit("IVRSystem_012", &error), nullptr);
  EXPECT_EQ(error, oxu::kVRInitErrorInterfaceVersion);
  EXPECT_NE(oxu::VRInit("IVRSystem_019", &error), nullptr);
  // Put the defaults back for the tests that follow: StartSim asks for IVRSystem_012, which the
  // list above does not offer.
  oxu::VRSimStartSettings() = oxu::VRSimulation();
}

TEST_F(VRRuntimeTest, SimHasAHeadsetTwoControllersAndTwoBaseStations) {
  oxu::VRSystem* system = StartSim();
  ASSERT_NE(system, nullptr);
  const int classes[] = {oxu::kVRDeviceHeadset, oxu::kVRDeviceController, oxu::kVRDeviceController,
                         oxu::kVRDeviceTrackingReference, oxu::kVRDeviceTrackingReference};
  for (int device = 0; device < oxu::kVRMaxTrackedDevices; ++device) {
    SCOPED_TRACE(device);
    const bool present = device < 5;
    EXPECT_EQ(system->IsTrackedDeviceConnected(device), present);
    // The class table has five entries, so it is indexed only for a present device; the slots from
    // 5 up must report the invalid class.
    EXPECT_EQ(system->GetTrackedDeviceClass(device), present ? classes[device] : oxu::kVRDeviceInvalid);
  }
  // One index below the range and one just past its end are answered with false, like an empty
  // slot.
  EXPECT_FALSE(system->IsTrackedDeviceConnected(-1));
  EXPECT_FALSE(system->IsTrackedDeviceConnected(oxu::kVRMaxTrackedDevices));
  uint32_t w = 0, h = 0;
  system->GetRecommendedRenderTargetSize(&w, &h);
  EXPECT_EQ(w, oxu::VRSimulation::kRenderWidth);
  EXPECT_EQ(h, oxu::VRSimulation::kRenderHeight);
}

// Each eye's projection has square pixels at the recommended size (as many pixels per unit of view
// tangent across as down), as a headset's does: a picture drawn at that size is not stretched, and the
// point programs, which find the render height from the width and the projection's aspect, place
// their points where the rasteriser does.
TEST_F(VRRuntimeTest, EachEyesProjectionHasSquarePixelsAtTheRecommendedSize) {
  oxu::VRSystem* system = StartSim();
  ASSERT_NE(system, nullptr);
  uint32_t w = 0, h = 0;
  system->GetRecommendedRenderTargetSize(&w, &h);
  for (int eye = 0; eye < 2; ++eye) {
    SCOPED_TRACE(eye);
    float p[4][4] = {};
    system->GetProjectionMatrix(eye, 0.04f, 60.0f, p);
    // Row-major: x_ndc = p[0][0] x / -z, so a pixel spans 2 / (w p[0][0]) of tangent across.
    EXPECT_NEAR(static_cast<double>(w) * p[0][0], static_cast<double>(h) * p[1][1], 1e-3 * h * p[1][1]);
    // The full vertical angle is 2 * atan(1 / p[1][1]), and the factor 360 / pi does both the
    // doubling and the change to degrees. At 110 degrees p[1][1] is about 0.700, since tan(55
    // degrees) is about 1.428.
    EXPECT_NEAR(std::atan(1.0 / p[1][1]) * 360.0 / 3.14159265358979, 110.0, 1e-3) << "degrees high";
    // Zeros here keep the view centred, with no shift across or down. The -1 in the last row makes
    // w equal to -z, so the eye looks along negative z.
    EXPECT_EQ(p[0][2], 0.0f);
    EXPECT_EQ(p[1][2], 0.0f);
    EXPECT_EQ(p[3][2], -1.0f);
  }
}

TEST_F(VRRuntimeTest, StringPropertiesAskForTheLengthThenFillTheBuffer) {
  oxu::VRSystem* system = StartSim();
  ASSERT_NE(system, nullptr);
  // With no buffer the call only reports the room needed, counting the terminating zero: "oxu-sim"
  // has 7 letters, so the answer is 8.
  const uint32_t length = system->GetStringTrackedDeviceProperty(0, oxu::kVRPropTrackingSystemName, nullptr, 0);
  ASSERT_EQ(length, std::string("oxu-sim").size() + 1);
  // A buffer one byte short is left alone.
  char small[7] = {'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  // Seven bytes would hold the letters but not the terminating zero. The needed length still comes
  // back, so a caller can tell that 8 is more than it offered and that nothing was written.
  EXPECT_EQ(system->GetStringTrackedDeviceProperty(0, oxu::kVRPropTrackingSystemName, small, 7), length);
  EXPECT_EQ(small[0], 'x');
  char buffer[32];
  system->GetStringTrackedDeviceProperty(0, oxu::kVRPropTrackingSystemName, buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "oxu-sim");
  // Zero stands for no such string, be it for an absent device or for a property the headset does
  // not have.
  EXPECT_EQ(system->GetStringTrackedDeviceProperty(9, oxu::kVRPropSerialNumber, nullptr, 0), 0u);
  EXPECT_EQ(system->GetStringTrackedDeviceProperty(0, 4242, nullptr, 0), 0u);
}

TEST_F(VRRuntimeTest, PosesAdvanceOneFrameAtATimeAndTheHeadsetMovesSlowly) {
  ASSERT_NE(StartSim(), nullptr);
  oxu::VRCompositor* compositor = oxu::VRGetCompositor("IVRCompositor_015");
  oxu::VRTrackedPose first[oxu::kVRMaxTrackedDevices], second[oxu::kVRMaxTrackedDevices];
  compositor->WaitGetPoses(first, oxu::kVRMaxTrackedDevices);
  compositor->WaitGetPoses(second, oxu::kVRMaxTrackedDevices);
  // Each WaitGetPoses moves the simulation on by one frame, so two calls bring the counter to 2.
  EXPECT_EQ(oxu::VRSim()->frame, 2);
  for (int device = 0; device < oxu::kVRMaxTrackedDevices; ++device) {
    EXPECT_EQ(second[device].poseIsValid, device < 5) << device;
    EXPECT_EQ(second[device].deviceIsConnected, device < 5) << device;
  }
  // Column 3 of the matrix holds the position: row 0 is x, row 1 the height and row 2 z. The step
  // is measured across the floor only, and the height is checked separately below.
  const float dx = second[0].deviceToTracking[0][3] - first[0].deviceToTracking[0][3];
  const float dz = second[0].deviceToTracking[2][3] - first[0].deviceToTracking[2][3];
  const float step = std::sqrt(dx * dx + dz * dz);
  EXPECT_GT(step, 0.0f);
  EXPECT_LT(step, 0.01f);
  EXPECT_NEAR(second[0].deviceToTracking[1][3], 1.6f, 0.05f);
  // A pose the test marks invalid is reported so, still connected.
  oxu::VRSim()->poseValid[0] = false;
  // The flag shows up in the poses of the next call, so the array has to be filled again before it
  // is looked at.
  compositor->WaitGetPoses(second, oxu::kVRMaxTrackedDevices);
  EXPECT_FALSE(second[0].poseIsValid);
  EXPECT_TRUE(second[0].deviceIsConnected);
}

TEST_F(VRRuntimeTest, FirstControllerFollowsTheButtonScript) {
  using oxu::VRButtonMask;
  // One frame of the script with the buttons expected in it. Touching and pressing the pad are
  // separate columns because a finger can rest on it without a press, as at frame 185, ten frames
  // before the press at 195.
  struct Case {
    int frame;
    bool trigger, grip, touched, padPressed, menu;
  };
  // Rows 69 and 70 pin the end of the trigger pull to the frame. The last row is frame 300 and
  // expects what frame 60 does, as the script starts over after 240 frames.
  const Case cases[] = {{0, false, false, false, false, false},   {60, true, false, false, false, false},
                        {69, true, false, false, false, false},   {70, false, false, false, false, false},
                        {155, false, true, false, false, false},  {185, false, false, true, false, false},
                        {195, false, false, true, true, false},   {222, false, false, false, false, true},
                        {240 + 60, true, false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frame);
    // The scripted state depends on the frame number alone, so it can be asked for before any
    // runtime is started.
    const oxu::VRControllerState s = oxu::VRSimulation::ScriptedController(c.frame);
    EXPECT_EQ((s.buttonsPressed & VRButtonMask(oxu::kVRButtonTrigger)) != 0, c.trigger);
    EXPECT_EQ((s.buttonsPressed & VRButtonMask(oxu::kVRButtonGrip)) != 0, c.grip);
    EXPECT_EQ((s.buttonsTouched & VRButtonMask(oxu::kVRButtonTouchpad)) != 0, c.touched);
    EXPECT_EQ((s.buttonsPressed & VRButtonMask(oxu::kVRButtonTouchpad)) != 0, c.padPressed);
    EXPECT_EQ((s.buttonsPressed & VRButtonMask(oxu::kVRButtonMenu)) != 0, c.menu);
  }
  // The touch travels from 0 to 0.5 in x.
  EXPECT_FLOAT_EQ(oxu::VRSimulation::ScriptedController(180).axis[0].x, 0.0f);
  EXPECT_FLOAT_EQ(oxu::VRSimulation::ScriptedController(199).axis[0].x, 0.5f);

  oxu::VRSystem* system = StartSim();
  ASSERT_NE(system, nullptr);
  oxu::VRControllerState state;
  EXPECT_TRUE(system->GetControllerState(1, &state));
  EXPECT_TRUE(system->GetControllerState(2, &state));
  // The second call has overwritten the first one's answer, so this looks at device 2, the
  // controller that no script drives.
  EXPECT_EQ(state.buttonsPressed, 0u);
  EXPECT_FALSE(system->GetControllerState(0, &state));  // the headset is no controller
  EXPECT_FALSE(system->GetControllerState(3, &state));
}

TEST_F(VRRuntimeTest, ModelLoadsAnswerStillLoadingThenHandOutTexturedModels) {
  ASSERT_NE(StartSim(), nullptr);
  oxu::VRRenderModels* models = oxu::VRGetRenderModels("IVRRenderModels_005");
  oxu::VRRenderModelData* model = nullptr;
  // Loads are polled: the same call is repeated until it stops answering that it is still loading.
  // The count of those answers has to equal the simulation's loadDelay.
  int answers = 0;
  int answer = oxu::kVRLoadStillLoading;
  while ((answer = models->LoadRenderModelAsync("SIM_Controller", &model)) == oxu::kVRLoadStillLoading) ++answers;
  EXPECT_EQ(answer, oxu::kVRLoadNone);
  EXPECT_EQ(answers, oxu::VRSim()->loadDelay);
  ASSERT_NE(model, nullptr);
  EXPECT_GT(model->TriangleCount(), 0u);
  // An index at or past the vertex count would make a draw read outside the vertex data.
  for (uint16_t index : model->indices) ASSERT_LT(index, model->VertexCount());
  oxu::VRTextureMap* texture = nullptr;
  // The texture is a separate load with its own polling, found through the id that the loaded
  // model carries.
  while ((answer = models->LoadTextureAsync(model->diffuseTextureId, &texture)) == oxu::kVRLoadStillLoading) {
  }
  EXPECT_EQ(answer, oxu::kVRLoadNone);
  ASSERT_NE(texture, nullptr);
  // Four bytes for each pixel; the cast makes the product a size_t before it can grow past a
  // smaller type.
  EXPECT_EQ(texture->rgba.size(), static_cast<size_t>(texture->width) * texture->height * 4);
  models->FreeTexture(texture);
  models->FreeRenderModel(model);

  EXPECT_EQ(models->LoadRenderModelAsync("no such model", &model), oxu::kVRLoadInvalidName);
  EXPECT_STREQ(models->ErrorName(oxu::kVRLoadInvalidName), "InvalidModel");
  // A texture on the failing list is refused on the first call, without a spell of loading before
  // it.
  oxu::VRSim()->failingTextures.push_back(1);
  EXPECT_EQ(models->LoadTextureAsync(1, &texture), oxu::kVRLoadInvalidTexture);
  // A negative delay makes a load that does not finish, for callers that must cope with waiting;
  // fifty polls in a row have to give the same answer.
  oxu::VRSim()->loadDelay = -1;
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(models->LoadRenderModelAsync("sim_basestation", &model), oxu::kVRLoadStillLoading);
}

TEST_F(VRRuntimeTest, SubmitRecordsEachEyeWithItsFrame) {
  ASSERT_NE(StartSim(), nullptr);
  oxu::VRCompositor* compositor = oxu::VRGetCompositor("IVRCompositor_015");
  oxu::VRTrackedPose poses[oxu::kVRMaxTrackedDevices];
  // This call makes the current frame 1, the number that the record checked at the end has to
  // carry.
  compositor->WaitGetPoses(poses, oxu::kVRMaxTrackedDevices);
  oxu::VRTexture texture;
  texture.handle = 7;
  compositor->Submit(1, texture);
  // The same variable is used again with another handle, so the first record keeps its 7 only if
  // Submit stored a copy.
  texture.handle = 9;
  compositor->Submit(0, texture);
  // Records stand in the order of the calls and not by eye number, so eye 1, submitted first, is
  // at index 0.
  const auto& submits = oxu::VRSim()->submits;
  ASSERT_EQ(submits.size(), 2u);
  EXPECT_EQ(submits[0].eye, 1);
  EXPECT_EQ(submits[0].texture.handle, 7u);
  EXPECT_EQ(submits[1].eye, 0);
  EXPECT_EQ(submits[1].texture.handle, 9u);
  // Neither field was set above, so these two checks pin the defaults of a fresh VRTexture.
  EXPECT_EQ(submits[1].texture.type, 1);
  EXPECT_EQ(submits[1].texture.colorSpace, 1);
  EXPECT_EQ(submits[1].frame, 1);
}

}  // namespace
