// The program's tables of what it can run in place of the show: the scene classes that OXU_SCENE
// names and the tool operations that OXU_TOOL names. They belong to the program (the `oxu`
// executable and the tests that need them), not to the engine library, so they may name scenes and
// tools of every folder; each new scene or tool is one line of its table.
//
// OXU_SCENE=<class name> puts a new object of that class into entry 0 of the scene table in place of
// the show (<class name>.<operation> names one of the operations of a tool class with several, run
// from the object's Render) (the rest of the table is built as usual); the run then ends with code 0 when the scene
// sets `finished` or right after the last OXU_CAPTURE picture (code 1 when the scene cannot run or a
// capture was not written, engine/RenderLoop.h), and the capture times follow the scene's own clock. OXU_TOOL=<name> runs that tool on the render thread once the window and its GL
// context exist, in place of any scene, and the program ends with the tool's exit code.
#pragma once
#include <span>
#include <string>
#include <string_view>

#include "engine/HeadsetView.h"
#include "platform/ImageWindows.h"

class Entrypoint;
class Part;
struct Data_Interface;

namespace oxu {

struct SceneChoice {
  // Every entry names its class, how to make it and where the headset stands the viewer before it
  // (oxu::PlaceOf<Class>: the class's own HeadsetPlacement, which for a production scene also sees
  // out to its desktop camera's far plane): there is no entry without a placement.
  constexpr SceneChoice(std::string_view name, Part* (*make)(), HeadsetPlacer headset,
                        std::span<const ToolTrackbar> trackbars = {})
      : name(name), make(make), headset(headset), trackbars(trackbars) {}

  std::string_view name;
  Part* (*make)();
  // Read from the scene object after each Update on the stereo path (Entrypoint::DispatchInput).
  HeadsetPlacer headset;
  // The trackbars the scene makes (the table it makes them from): the names OXU_TRACKBARS may set.
  std::span<const ToolTrackbar> trackbars;
};

struct ToolChoice {
  std::string_view name;
  // Runs on the render thread with the window and GL context current; returns the exit code.
  int (*run)(Data_Interface& engine);
};

// Every scene class OXU_SCENE can name, and every tool OXU_TOOL can name.
std::span<const SceneChoice> ProgramScenes();
std::span<const ToolChoice> ProgramTools();

// The entry of that exact name; null when there is none.
const SceneChoice* FindScene(std::string_view name);
const ToolChoice* FindTool(std::string_view name);

// The names of a table, comma-separated, in table order.
std::string SceneNames();
std::string ToolNames();

// Exit code of a run whose OXU_SCENE or OXU_TOOL names nothing the program has, that sets both, or
// whose window settings are malformed.
constexpr int kUnknownChoiceExitCode = 2;

// The show's own entry (Part_Other), whose placement the headset uses when no scene is chosen.
const SceneChoice& ShowScene();

// Applies OXU_SCENE (null or empty: unset) to `e` before its Init: the scene's maker and its headset
// placement (unset: the show's placement). Returns 0, or
// kUnknownChoiceExitCode after printing one line naming the bad value and one line listing the names
// it may take.
int ApplySceneChoice(Entrypoint& e, const char* scene);
// The same for OXU_TOOL.
int ApplyToolChoice(Entrypoint& e, const char* tool);

// The program's start-up check of its hooks, from the process environment: OXU_SCENE and OXU_TOOL
// as above (not both: a run plays a scene or runs a tool), the window layer's OXU_WINDOWS, OXU_KEYS
// and OXU_TRACKBARS (platform/ImageWindows.h; every trackbar it names must be one that the scene
// played makes, and the show and the tools make none), and the run hooks of MalformedRunHook.
// Returns 0, or kUnknownChoiceExitCode after printing one line (two for an unknown scene or tool)
// saying what is wrong.
int ApplyProgramHooks(Entrypoint& e);

// The line naming the first malformed run hook, empty when all are well formed or unset (an empty
// value is unset): OXU_FIXED_STEP (a number of seconds above 0), OXU_CAPTURE (DIR:T1,T2,... with
// at least one time, every time a number of seconds, below 0 only for a scene played alone, as
// soloScene says), OXU_VR ("sim" or "none") and OXU_SENSOR ("none", "sim" or "file:DIR").
std::string MalformedRunHook(bool soloScene);

}  // namespace oxu
