// The program's tables (OXU_SCENE, OXU_TOOL): every scene name makes an object of the class it names,
// the ten production scenes and the map builder are there, unknown names end the run with the list of
// known ones, a run takes a scene or a tool but not both, and the chosen scene takes entry 0 of the
// scene table in place of the show.
#include <cxxabi.h>
#include <algorithm>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <typeinfo>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/Part.h"
#include "engine/ProgramTables.h"
#include "scenes/Part_DEMOLidarTree.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/Part_LidarAO.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/Part_ParticleShadow.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/Part_ParticleShadowForest.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"
#include "tests/support/StdoutCapture.h"

namespace {

// Exercises the scene and tool tables and the start-up functions that read them by looking at
// three results: the returned code, the text printed and the fields set on a fresh Entrypoint. The
// parameterized suites feed rows of plain structs through one test body, which stops its
// StdoutCapture before the first expectation. ApplySceneChoice and ApplyToolChoice get their value
// as an argument, while ApplyProgramHooks reads the process environment, so its tests set the
// variables before the call and unset them after it. ClassName ties a table name to the dynamic
// type of the object made. The last test runs Entrypoint::Init in a child process and learns the
// outcome from its exit code.
std::string ClassName(const Part& part) {
  int status = 0;
  // With no buffer passed in, the demangler allocates the result with malloc, so it has to be
  // released with std::free, and only after the text is copied into a string. On failure the
  // pointer is null, the mangled name is returned instead, and freeing null does nothing.
  char* name = abi::__cxa_demangle(typeid(part).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name ? name : typeid(part).name();
  std::free(name);
  return text;
}

TEST(ProgramScenes, EachNameMakesAFreshObjectOfThatClass) {
  std::set<std::string_view> names;
  // The loop variable must stay a reference: the last expectation compares its address with what
  // FindScene returns, and a copy would have an address of its own.
  for (const oxu::SceneChoice& choice : oxu::ProgramScenes()) {
    SCOPED_TRACE(std::string(choice.name));
    EXPECT_TRUE(names.insert(choice.name).second) << "named twice";
    // Both objects stay alive until the end of the pass. If the first were destroyed before the
    // second was made, the allocator could hand out the same address again and the comparison of
    // pointers would mean nothing.
    std::unique_ptr<Part> first(choice.make());
    std::unique_ptr<Part> second(choice.make());
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first.get(), second.get());
    // "Class" or, for one of a tool class's operations, "Class.Operation".
    EXPECT_EQ(ClassName(*first), choice.name.substr(0, choice.name.find('.')));
    EXPECT_EQ(first->time, 0.0f);
    EXPECT_FALSE(first->finished);
    EXPECT_EQ(oxu::FindScene(choice.name), &choice);
  }
}

TEST(ProgramScenes, HoldEveryProductionScene) {
  for (const char* name : {"Part_Other", "Part_ParticleShadow", "Part_ParticleShadowBoat",
                           "Part_ParticleShadowForest", "Part_ParticleShadowRainbow",
                           "Part_ParticleShadowSkull", "Part_DEMOLidarTree", "Part_LidarAO",
                           "Part_LidarAOStart", "Part_KinectEffect"}) {
    EXPECT_NE(oxu::FindScene(name), nullptr) << name;
    // The name must also stand in the list of scenes, which is the text a refused choice prints.
    EXPECT_NE(oxu::SceneNames().find(name), std::string::npos) << name;
  }
}

TEST(ProgramScenes, HoldThePrototypeScenes) {
  for (const char* name : {"Part_PedestalSmoke", "Part_Pedestal", "Part_AvatarWalk", "Part_AvatarExporter",
                           "Part_AOBaker", "Part_GeometryShadowObjb", "Part_GeometryShadowObjbRupture",
                           "Part_ScreenSpaceEffect", "Part_Sea", "Part_ParticleShadowHug", "Part_Start"})
    EXPECT_NE(oxu::FindScene(name), nullptr) << name;
}

TEST(ProgramScenes, HoldTheGraphLinesAndBoxesScenes) {
  for (const char* name : {"Part_FpsGraph", "Part_Lines", "Part_Lines2", "Part_Boxes", "Part_W47", "Part_W47Pier"})
    EXPECT_NE(oxu::FindScene(name), nullptr) << name;
}

// A null chosen goes with two outcomes: exit code 0 when no choice was made, and 2 when the value
// was refused. In both the Entrypoint must be left without a scene.
struct ChoiceCase {
  const char* name;
  const char* value;  // the setting; nullptr when unset
  int exitCode;
  const char* chosen;  // the scene name taken, nullptr for none
};

// GoogleTest finds this overload by the argument's type. Without it a failing row would be shown
// as the raw bytes of the struct, pointers included.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class SceneChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

// An accepted name must set both sceneName and makeScene and print nothing. The factory is also
// called, so a name paired with another class's factory fails here.
TEST_P(SceneChoiceTest, TakesOnlyExactClassNames) {
  const ChoiceCase& c = GetParam();
  Entrypoint entry;
  oxu::test::StdoutCapture capture;
  const int code = oxu::ApplySceneChoice(entry, c.value);
  const std::string out = capture.Stop();
  EXPECT_EQ(code, c.exitCode) << out;
  if (c.chosen) {
    EXPECT_EQ(entry.sceneName, c.chosen);
    ASSERT_NE(entry.makeScene, nullptr);
    std::unique_ptr<Part> scene(entry.makeScene());
    EXPECT_EQ(ClassName(*scene), c.chosen);
    EXPECT_EQ(out, "");
  } else {
    EXPECT_EQ(entry.makeScene, nullptr);
    EXPECT_EQ(entry.sceneName, "");
  }
  if (code != 0) {
    // The value is expected inside quotes, which keeps a stray space visible: the TrailingSpace
    // row must print "Part_Other " with the space before the closing quote.
    EXPECT_NE(out.find(std::string("\"") + c.value + "\""), std::string::npos) << out;
    EXPECT_NE(out.find(oxu::SceneNames()), std::string::npos) << out;
  }
}

// Unset and empty both count as no choice. The refused rows each rule out a looser comparison:
// OtherCase one that ignores letter case, TrailingSpace one that trims, and Prefix one that stops
// at a known name, since "Part_ParticleShadow2" begins with the real "Part_ParticleShadow".
INSTANTIATE_TEST_SUITE_P(
    Settings, SceneChoiceTest,
    ::testing::Values(ChoiceCase{"Unset", nullptr, 0, nullptr},
                      ChoiceCase{"Empty", "", 0, nullptr},
                      ChoiceCase{"Show", "Part_Other", 0, "Part_Other"},
                      ChoiceCase{"Skull", "Part_ParticleShadowSkull", 0, "Part_ParticleShadowSkull"},
                      ChoiceCase{"Unknown", "Part_Nothing", 2, nullptr},
                      ChoiceCase{"OtherCase", "part_other", 2, nullptr},
                      ChoiceCase{"TrailingSpace", "Part_Other ", 2, nullptr},
                      ChoiceCase{"Prefix", "Part_ParticleShadow2", 2, nullptr}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

TEST(ProgramTools, NamesAreUniqueAndFoundAndTheMapBuilderIsThere) {
  std::set<std::string_view> names;
  for (const oxu::ToolChoice& choice : oxu::ProgramTools()) {
    EXPECT_TRUE(names.insert(choice.name).second) << choice.name << " named twice";
    EXPECT_NE(choice.run, nullptr) << choice.name;
    // As with the scenes, the address is compared, so the lookup must return the table's own entry
    // and the loop must not copy it.
    EXPECT_EQ(oxu::FindTool(choice.name), &choice);
  }
  EXPECT_NE(oxu::FindTool("RunVoronoiTool"), nullptr);
  EXPECT_EQ(oxu::FindTool("runvoronoitool"), nullptr);
  // The empty text is no tool's name, yet ApplyToolChoice takes it with code 0, as the next test
  // expects, so an empty setting has to be told apart from an unknown name.
  EXPECT_EQ(oxu::FindTool(""), nullptr);
}

TEST(ProgramTools, AnUnknownToolEndsWithTheListAndAKnownOneIsTaken) {
  Entrypoint entry;
  oxu::test::StdoutCapture capture;
  // Both calls share one Entrypoint and one capture: after a refusal and an empty setting, runTool
  // must still be null. The same object then takes a known tool, which shows that an earlier
  // refusal leaves nothing behind that blocks a later choice.
  EXPECT_EQ(oxu::ApplyToolChoice(entry, "BakeNothing"), oxu::kUnknownChoiceExitCode);
  EXPECT_EQ(oxu::ApplyToolChoice(entry, ""), 0);
  const std::string out = capture.Stop();
  EXPECT_EQ(entry.runTool, nullptr);
  EXPECT_NE(out.find("\"BakeNothing\""), std::string::npos) << out;
  EXPECT_NE(out.find(oxu::ToolNames()), std::string::npos) << out;
  EXPECT_EQ(oxu::ApplyToolChoice(entry, "RunVoronoiTool"), 0);
  EXPECT_EQ(entry.runTool, oxu::FindTool("RunVoronoiTool")->run);
  EXPECT_EQ(entry.toolName, "RunVoronoiTool");
}

// The start-up check reads the process environment: each case sets it and puts it back.
struct HooksCase {
  // In the three settings that follow the name, null means the variable is unset, which is not the
  // same as set to an empty text.
  const char* name;
  const char* scene;
  const char* tool;
  const char* keys;
  int exitCode;
};

void PrintTo(const HooksCase& c, std::ostream* os) { *os << c.name; }

class ProgramHooksTest : public ::testing::TestWithParam<HooksCase> {};

// Unsetting on null matters as much as setting: a value inherited from the shell or left by an
// earlier test would otherwise reach the start-up check.
void SetOrUnset(const char* name, const char* value) {
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

TEST_P(ProgramHooksTest, AcceptOneSceneOrOneToolAndWellFormedWindowSettings) {
  const HooksCase& c = GetParam();
  SetOrUnset("OXU_SCENE", c.scene);
  SetOrUnset("OXU_TOOL", c.tool);
  SetOrUnset("OXU_KEYS", c.keys);
  Entrypoint entry;
  oxu::test::StdoutCapture capture;
  const int code = oxu::ApplyProgramHooks(entry);
  const std::string out = capture.Stop();
  // The variables are cleared before any expectation, so later tests start without them whatever
  // this row's outcome is.
  for (const char* name : {"OXU_SCENE", "OXU_TOOL", "OXU_KEYS"}) unsetenv(name);
  EXPECT_EQ(code, c.exitCode) << out;
  // Output and code must agree in both directions: an accepted start-up prints nothing, and a
  // refused one prints something.
  EXPECT_EQ(out.empty(), code == 0) << out;
  // A refused run must leave no scene or tool set, even where that setting was good by itself. In
  // the BadKeys row "Part_LidarAO" is a known scene, but the keys give code 2, so makeScene is
  // expected to be null.
  EXPECT_EQ(entry.makeScene != nullptr, code == 0 && c.scene != nullptr);
  EXPECT_EQ(entry.runTool != nullptr, code == 0 && c.tool != nullptr);
}

// In the Both row each value is accepted alone by another row, so its code 2 can only come from
// the combination. BadKeys likewise differs from the Scene row just in its second key, so one bad
// key after a good one is enough to refuse the list.
INSTANTIATE_TEST_SUITE_P(
    Settings, ProgramHooksTest,
    ::testing::Values(HooksCase{"Nothing", nullptr, nullptr, nullptr, 0},
                      HooksCase{"Scene", "Part_LidarAO", nullptr, "a,esc", 0},
                      HooksCase{"Tool", nullptr, "RunVoronoiTool", nullptr, 0},
                      HooksCase{"Both", "Part_LidarAO", "RunVoronoiTool", nullptr, 2},
                      HooksCase{"UnknownTool", nullptr, "RunNothing", nullptr, 2},
                      HooksCase{"BadKeys", "Part_LidarAO", nullptr, "a,bad", 2}),
    [](const ::testing::TestParamInfo<HooksCase>& info) { return std::string(info.param.name); });

// The run hooks the start-up check refuses, each alone (the others unset), with OXU_SCENE when the
// case plays a scene alone: code 2 and one line that quotes the value; and values it takes.
struct RunHookCase {
  const char* name;
  const char* hook;
  const char* value;
  // Whether OXU_SCENE is set as well. It changes the verdict on a capture time below zero, which
  // is accepted only when a scene plays alone.
  bool soloScene;
  bool refused;
};

void PrintTo(const RunHookCase& c, std::ostream* os) { *os << c.name; }

class RunHooksTest : public ::testing::TestWithParam<RunHookCase> {};

TEST_P(RunHooksTest, RefuseAMalformedValueInOneLineNamingIt) {
  const RunHookCase& c = GetParam();
  const char* hooks[] = {"OXU_FIXED_STEP", "OXU_CAPTURE", "OXU_VR", "OXU_SENSOR", "OXU_SCENE", "OXU_TOOL",
                         "OXU_KEYS", "OXU_WINDOWS"};
  // Cleared before the row's own hook is set, so that a refusal can't come from another of these
  // variables, and cleared again after the call for the tests that follow.
  for (const char* name : hooks) unsetenv(name);
  setenv(c.hook, c.value, 1);
  if (c.soloScene) setenv("OXU_SCENE", "Part_LidarAO", 1);
  Entrypoint entry;
  oxu::test::StdoutCapture capture;
  const int code = oxu::ApplyProgramHooks(entry);
  const std::string out = capture.Stop();
  for (const char* name : hooks) unsetenv(name);
  if (!c.refused) {
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, "");
    return;
  }
  EXPECT_EQ(code, oxu::kUnknownChoiceExitCode) << out;
  // rfind with start position 0 can match only at the very beginning, so this is a starts-with
  // test. For the VRCapitals row the output must begin with OXU_VR: "SIM".
  EXPECT_EQ(out.rfind(std::string(c.hook) + ": \"" + c.value + "\"", 0), 0u) << out;
  // One newline in the whole output means a single finished line, with no second complaint after
  // it.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

// Several rows are pairs around one rule. "DIR:-1,2" is refused for the show and taken for a scene
// alone; "SIM" is refused where "sim" is taken; a step of "0" is refused where "0.5" is taken. The
// Empty row sets the variable to an empty text, which counts as no setting and not as a malformed
// number.
INSTANTIATE_TEST_SUITE_P(
    Values, RunHooksTest,
    ::testing::Values(RunHookCase{"CaptureNoColon", "OXU_CAPTURE", "DIR", false, true},
                      RunHookCase{"CaptureNoTimes", "OXU_CAPTURE", "DIR:", false, true},
                      RunHookCase{"CaptureBadTime", "OXU_CAPTURE", "DIR:1,x", false, true},
                      RunHookCase{"CaptureEmptyTime", "OXU_CAPTURE", "DIR:1,,2", false, true},
                      RunHookCase{"CaptureNoFolder", "OXU_CAPTURE", ":1", false, true},
                      RunHookCase{"CaptureBelowZeroForTheShow", "OXU_CAPTURE", "DIR:-1,2", false, true},
                      RunHookCase{"CaptureBelowZeroAlone", "OXU_CAPTURE", "DIR:-1,2", true, false},
                      RunHookCase{"CaptureGood", "OXU_CAPTURE", "/tmp/a:b:5,25.5", false, false},
                      RunHookCase{"StepNotANumber", "OXU_FIXED_STEP", "fast", false, true},
                      RunHookCase{"StepNotFinite", "OXU_FIXED_STEP", "inf", false, true},
                      RunHookCase{"StepBelowZero", "OXU_FIXED_STEP", "-0.5", false, true},
                      RunHookCase{"StepZero", "OXU_FIXED_STEP", "0", false, true},
                      RunHookCase{"StepGood", "OXU_FIXED_STEP", "0.5", false, false},
                      RunHookCase{"VRCapitals", "OXU_VR", "SIM", false, true},
                      RunHookCase{"VRYes", "OXU_VR", "yes", false, true},
                      RunHookCase{"VRSim", "OXU_VR", "sim", false, false},
                      RunHookCase{"VRNone", "OXU_VR", "none", false, false},
                      RunHookCase{"SensorNoFolder", "OXU_SENSOR", "file:", false, true},
                      RunHookCase{"SensorUnknown", "OXU_SENSOR", "kinect", false, true},
                      RunHookCase{"SensorFile", "OXU_SENSOR", "file:../c/kinect_recordings/1", false, false},
                      RunHookCase{"Empty", "OXU_FIXED_STEP", "", false, false}),
    [](const ::testing::TestParamInfo<RunHookCase>& info) { return std::string(info.param.name); });

// OXU_TRACKBARS names trackbars of what the run plays: the recorder's and the infrared experiment's
// take their own names, spelt exactly; a name no trackbar of the run has (another letter case, a
// misspelling, a slider of another tool, any slider for a run that makes none) ends the start-up
// check with code 2 and one line naming it and the run.
struct TrackbarHookCase {
  // The fields refused and owner are both null in rows that are taken. Otherwise they supply the
  // two variable parts of the expected message.
  const char* name;
  const char* scene;
  const char* tool;
  const char* presets;
  const char* refused;  // the name refused, or nothing: taken
  const char* owner;    // what the line says the run plays, and the trackbars it has
};

void PrintTo(const TrackbarHookCase& c, std::ostream* os) { *os << c.name; }

class TrackbarHookTest : public ::testing::TestWithParam<TrackbarHookCase> {};

TEST_P(TrackbarHookTest, TakesOnlyTheNamesOfTheTrackbarsTheRunMakes) {
  const TrackbarHookCase& c = GetParam();
  SetOrUnset("OXU_SCENE", c.scene);
  SetOrUnset("OXU_TOOL", c.tool);
  // Always set, even to an empty text, because the EmptyListForAnyRun row needs a variable that is
  // present but names nothing.
  setenv("OXU_TRACKBARS", c.presets, 1);
  Entrypoint entry;
  oxu::test::StdoutCapture capture;
  const int code = oxu::ApplyProgramHooks(entry);
  const std::string out = capture.Stop();
  for (const char* name : {"OXU_SCENE", "OXU_TOOL", "OXU_TRACKBARS"}) unsetenv(name);
  if (!c.refused) {
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(out, "");
    return;
  }
  EXPECT_EQ(code, oxu::kUnknownChoiceExitCode);
  // The whole output is compared, so a second refused name or any extra text fails. For
  // "Far=200,Nera=10" the line must name "Nera" alone and say nothing of the valid "Far".
  EXPECT_EQ(out, "OXU_TRACKBARS: \"" + std::string(c.refused) + "\" is not a trackbar of " + c.owner + "\n");
}

// This text is matched exactly, including the order of the names, so it has to change together
// with the recorder's trackbars.
constexpr const char* kRecorder = "Part_KinectRecorder (its trackbars: Near, Far, Error, iBlobSize)";

// The names belong to what is played, not to one common list: "iRed" is taken for Part_IRPost and
// refused for the recorder. Nor do they follow the class, since Part_KinectRecorder.PlayRecording
// has none although Part_KinectRecorder has four. With neither scene nor tool the owner is the
// show.
INSTANTIATE_TEST_SUITE_P(
    Presets, TrackbarHookTest,
    ::testing::Values(
        TrackbarHookCase{"RecorderFar", "Part_KinectRecorder", nullptr, "Far=200", nullptr, nullptr},
        TrackbarHookCase{"RecorderAll", "Part_KinectRecorder", nullptr, "Near=1,Far=2,Error=3,iBlobSize=4", nullptr,
                         nullptr},
        TrackbarHookCase{"RecorderLowerCase", "Part_KinectRecorder", nullptr, "far=200", "far", kRecorder},
        TrackbarHookCase{"RecorderMisspelt", "Part_KinectRecorder", nullptr, "Farr=200", "Farr", kRecorder},
        TrackbarHookCase{"RecorderOneOfTwo", "Part_KinectRecorder", nullptr, "Far=200,Nera=10", "Nera", kRecorder},
        TrackbarHookCase{"RecorderHasNoRed", "Part_KinectRecorder", nullptr, "iRed=3", "iRed", kRecorder},
        TrackbarHookCase{"InfraredRed", "Part_IRPost", nullptr, "iRed=3,Near=20", nullptr, nullptr},
        TrackbarHookCase{"PlayerHasNone", "Part_KinectRecorder.PlayRecording", nullptr, "Far=200", "Far",
                         "Part_KinectRecorder.PlayRecording (it has none)"},
        TrackbarHookCase{"TemplateRunHasNone", "Part_KinectTemplateMatch", nullptr, "Far=200", "Far",
                         "Part_KinectTemplateMatch (it has none)"},
        TrackbarHookCase{"ShowHasNone", nullptr, nullptr, "Far=200", "Far", "the show (it has none)"},
        TrackbarHookCase{"ToolHasNone", nullptr, "RunVoronoiTool", "Far=200", "Far",
                         "the tool RunVoronoiTool (it has none)"},
        TrackbarHookCase{"EmptyListForAnyRun", nullptr, nullptr, "", nullptr, nullptr}),
    [](const ::testing::TestParamInfo<TrackbarHookCase>& info) { return std::string(info.param.name); });

// Entrypoint::Init starts the render thread, so it runs in a child process that checks the table
// and ends at once.
TEST(EntrypointInit, PutsTheChosenSceneInEntryZeroAndBuildsTheRestAsUsual) {
  // The child is a new process of this executable, not a fork: a fork would share the X connection
  // that earlier cases opened, and the window its render thread makes there collides with the X
  // resources this process makes next.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code: 0 when the table is as expected, 1 when an entry has
  // the wrong class, and 3 when the scene choice was refused. It leaves by std::_Exit, which runs
  // no destructors or exit handlers while the render thread is still going. Entries 0 and 6 must
  // both be Part_LidarAO but different objects, because the chosen scene replaces only entry 0 and
  // its usual place is still filled. The empty pattern accepts whatever the child writes to
  // stderr.
  EXPECT_EXIT(
      {
        setenv("OXU_FIXED_STEP", "0.5", 1);
        Entrypoint* entry = new Entrypoint();
        entry->width = 64;
        entry->height = 36;
        if (oxu::ApplySceneChoice(*entry, "Part_LidarAO") != 0) std::_Exit(3);
        engine.SetPrototype(entry);
        entry->Init(&engine);
        Part** parts = engine.Parts;
        const bool table = dynamic_cast<Part_LidarAO*>(parts[0]) &&
                           dynamic_cast<Part_ParticleShadowSkull*>(parts[1]) &&
                           dynamic_cast<Part_ParticleShadowRainbow*>(parts[2]) &&
                           dynamic_cast<Part_DEMOLidarTree*>(parts[3]) &&
                           dynamic_cast<Part_ParticleShadow*>(parts[4]) &&
                           dynamic_cast<Part_ParticleShadowForest*>(parts[5]) &&
                           dynamic_cast<Part_LidarAO*>(parts[6]) && parts[6] != parts[0] &&
                           dynamic_cast<Part_LidarAOStart*>(parts[7]) &&
                           dynamic_cast<Part_KinectEffect*>(parts[8]);
        std::_Exit(table ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
