// The render thread's per-frame hand-off from the engine to the current scene
// (Entrypoint::DispatchInput), without a window: key '1' and '2', the render size, and the first
// tracked controller's state on the headset path.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/Part.h"

namespace {

// Logs calls by name in the order they arrive, so a test can compare the whole sequence at once,
// including calls that should not happen. The empty overrides are hooks whose calls are not
// recorded.
class CountingScene : public Part {
 public:
  std::vector<std::string> log;
  void Render(Data_Interface*) override { log.push_back("Render"); }
  void Update(Data_Interface*) override { log.push_back("Update"); }
  void Hook2() override {}
  void OnAction() override { log.push_back("OnAction"); }
  void Hook4() override {}
  void Init() override {}
  void PostInit() override {}
};

class DispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // engine and vrTimeScale are globals shared by the tests, so the scene in slot 0 is kept and
    // put back afterwards.
    saved_ = engine.Parts[0];
    engine.Parts[0] = &scene_;
    entry_.engine = &engine;
    entry_.width = 640;
    entry_.height = 360;
    for (auto& key : engine.Keys) key = false;
    vrTimeScale = 1.0f;
  }
  void TearDown() override {
    engine.Parts[0] = saved_;
    // DispatchInput points the engine at entry_.renderer, which dies with the fixture; leaving the
    // pointer set would make it dangle.
    engine.Renderer = nullptr;
    engine.TriggerPressed = 0;
    engine.PadTouched = 0;
    engine.Toggle = 0;
    engine.AxisX = engine.AxisY = 0;
    engine.ControllerPose = TMat4();
    for (float& v : engine.ControllerPosition) v = 0;
    vrTimeScale = 1.0f;
  }

  Part* saved_ = nullptr;
  CountingScene scene_;
  Entrypoint entry_;
};

TEST(EntrypointConstruction, HoldsTheDesktopSettingsTwoIdentityMatricesAndNoEngine) {
  const Entrypoint entry;
  EXPECT_FALSE(entry.quitRequest);
  EXPECT_FALSE(entry.fullscreen);
  EXPECT_EQ(entry.width, 1280);
  EXPECT_EQ(entry.height, 720);
  EXPECT_FALSE(entry.vrEnabled);
  for (const TMat4& m : entry.matrices) {
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m.m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
  }
  EXPECT_EQ(entry.engine, nullptr);
}

// Entries 30 and 31 are SDL's scancodes for the keys 1 and 2. The first dispatch consumes both, so
// OnAction is logged once, ahead of that frame's Update, and the second dispatch logs Update
// alone.
TEST_F(DispatchTest, KeyOneActsOncePerPressAndKeyTwoIsOnlyCleared) {
  engine.Keys[30] = true;
  engine.Keys[31] = true;
  entry_.DispatchInput();
  entry_.DispatchInput();
  EXPECT_EQ(scene_.log, (std::vector<std::string>{"OnAction", "Update", "Update"}));
  EXPECT_FALSE(engine.Keys[30]);
  EXPECT_FALSE(engine.Keys[31]);
  EXPECT_EQ(engine.Renderer, &entry_.renderer);
  EXPECT_EQ(engine.Width, 640.0f);
  EXPECT_EQ(engine.Height, 360.0f);
}

// Once the renderer has its targets, the render size is theirs (the headset's on the stereo path),
// not the start-up size.
TEST_F(DispatchTest, TheRenderSizeIsTheRenderersTargetsOnceItHasThem) {
  entry_.renderer.renderWidth = 756;
  entry_.renderer.renderHeight = 840;
  entry_.DispatchInput();
  EXPECT_EQ(engine.Width, 756.0f);
  EXPECT_EQ(engine.Height, 840.0f);
  // A width of 0 is enough to count as having no targets: renderHeight is still 840, yet both
  // dimensions return to the start-up size.
  entry_.renderer.renderWidth = 0;
  entry_.DispatchInput();
  EXPECT_EQ(engine.Width, 640.0f) << "a renderer without targets leaves the start-up size";
  EXPECT_EQ(engine.Height, 360.0f);
}

TEST_F(DispatchTest, WithoutTrackedDevicesTheControllerBlockStaysAsConstructed) {
  entry_.DispatchInput();
  EXPECT_EQ(engine.Toggle, 0);
  EXPECT_EQ(engine.TriggerPressed, 0);
  EXPECT_EQ(engine.ControllerPose, TMat4());
  EXPECT_EQ(vrTimeScale, 1.0f);
  EXPECT_EQ(scene_.log, (std::vector<std::string>{"Update"}));
}

TEST_F(DispatchTest, FirstTrackedControllerReachesTheEngine) {
  DeviceRecord device;
  // The device's index, not its place in the list, selects the controller record, so the state is
  // filled in at controllers[3].
  device.index = 3;
  device.position[0] = 0.5f;
  device.pose[12] = 7.0f;  // column-major translation x
  entry_.renderer.devices.push_back(device);
  ControllerState& c = entry_.renderer.controllers[3];
  c.triggerPressed = 1;
  c.touchpadTouched = 1;
  c.toggleCount = -2;
  c.axisTravel[0] = 0.25f;
  c.axisTravel[1] = -0.5f;
  entry_.DispatchInput();
  EXPECT_EQ(engine.ControllerPosition[0], 0.5f);
  EXPECT_EQ(engine.Toggle, -2);
  EXPECT_EQ(engine.AxisX, 0.25f);
  EXPECT_EQ(engine.AxisY, -0.5f);
  // The engine keeps the pose row-major: the translation lands in element 3.
  EXPECT_EQ(engine.ControllerPose.m[3], 7.0f);
  EXPECT_EQ(vrTimeScale, 0.0f);
  EXPECT_EQ(scene_.log, (std::vector<std::string>{"OnAction", "Update"}));
}

TEST_F(DispatchTest, ADeviceWithoutControllerRecordKeepsTheControllerValues) {
  DeviceRecord device;
  device.index = 12;
  entry_.renderer.devices.push_back(device);
  // Record 0 holds a different count, so falling back to it for device 12 would show as 5. Toggle
  // starts at 1 to tell an untouched value from one reset to 0.
  entry_.renderer.controllers[0].toggleCount = 5;
  engine.Toggle = 1;
  entry_.DispatchInput();
  EXPECT_EQ(engine.Toggle, 1);
  EXPECT_EQ(scene_.log, (std::vector<std::string>{"Update"}));
}

}  // namespace
