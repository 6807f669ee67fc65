/*
 * Turns the names in OXU_SCENE and OXU_TOOL into function pointers on the Entrypoint, using two
 * constant tables that are searched and listed by the same pair of templates. ApplyProgramHooks
 * runs the whole check: window settings, the scene or tool choice, trackbar presets against the
 * chosen scene, then the remaining run hooks. The first failure prints its message and returns a
 * non-zero code, so later checks can rely on what earlier ones stored in the Entrypoint.
 */
#include "engine/ProgramTables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/PointerHook.h"
#include "engine/RenderLoop.h"
#include "platform/ImageWindows.h"
#include "platform/Sensor.h"
#include "platform/VRRuntime.h"
#include "prototypes/Part_AvatarExporter.h"
#include "prototypes/Part_AvatarWalk.h"
#include "prototypes/Part_Boxes.h"
#include "prototypes/Part_FpsGraph.h"
#include "prototypes/Part_Lines.h"
#include "prototypes/Part_Lines2.h"
#include "prototypes/Part_KinectEffectBetween.h"
#include "prototypes/Part_Lidar.h"
#include "prototypes/Part_GeometryShadowObjb.h"
#include "prototypes/Part_Pedestal.h"
#include "prototypes/Part_Sea.h"
#include "prototypes/Part_ScreenSpaceEffect.h"
#include "prototypes/Part_Start.h"
#include "prototypes/Part_ParticleShadowHug.h"
#include "prototypes/Part_W47.h"
#include "tools/Part_AOBaker.h"
#include "prototypes/Part_PedestalSmoke.h"
#include "tools/VoronoiMap.h"
#include "tools/Part_KinectRecorder.h"
#include "tools/Part_IRPost.h"
#include "tools/Part_KinectTemplateMatch.h"
#include "scenes/Part_DEMOLidarTree.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/Part_LidarAO.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/Part_Other.h"
#include "scenes/Part_ParticleShadow.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/Part_ParticleShadowForest.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"
#include "scenes/TownClouds.h"

namespace oxu {

namespace {

// Each instantiation is an ordinary function, so its address fits SceneChoice::make and can stand
// in a constexpr table. The object is newly allocated and nothing here deletes it; it belongs to
// the caller.
template <typename Scene>
Part* Make() {
  return new Scene();
}

// The placer of a production scene, made for its desktop camera: its own placement, seen out to that
// camera's far plane (the engine camera's, or the farther one a scene's own camera has and its
// placement states), so that the sky, the horizon and the moon the desktop shows stand on the headset
// too. The prototypes, made for the headset, keep its own far plane, but for those whose placement
// states the farther one of their desktop camera, where they draw beyond the headset's (the lidar
// road's far end, the boxes' ground grid to the horizon).
template <typename Scene>
HeadsetView PlaceOfProductionScene(const Part& scene) {
  HeadsetView view = PlaceOf<Scene>(scene);
  // The maximum can only push the far plane outwards: a placement that states a farther one keeps
  // it, a nearer one is raised to kCameraFarPlane.
  view.farPlane = std::max(view.farPlane, Data_Interface::kCameraFarPlane);
  return view;
}

// The name is made from the class token itself, so the text OXU_SCENE has to match cannot drift
// from the class that is built. Entries that need trackbars or a maker other than Make are written
// out in full in the table.
#define OXU_SCENE_CHOICE(Class) SceneChoice{#Class, &Make<Class>, &PlaceOf<Class>}
#define OXU_PRODUCTION_SCENE_CHOICE(Class) SceneChoice{#Class, &Make<Class>, &PlaceOfProductionScene<Class>}

// One line per scene class: the ten production scenes first.
constexpr SceneChoice kScenes[] = {
    OXU_PRODUCTION_SCENE_CHOICE(Part_Other),
    OXU_PRODUCTION_SCENE_CHOICE(Part_ParticleShadow),
    OXU_PRODUCTION_SCENE_CHOICE(Part_ParticleShadowBoat),
    OXU_PRODUCTION_SCENE_CHOICE(Part_ParticleShadowForest),
    OXU_PRODUCTION_SCENE_CHOICE(Part_ParticleShadowRainbow),
    OXU_PRODUCTION_SCENE_CHOICE(Part_ParticleShadowSkull),
    OXU_PRODUCTION_SCENE_CHOICE(Part_DEMOLidarTree),
    OXU_PRODUCTION_SCENE_CHOICE(Part_LidarAO),
    OXU_PRODUCTION_SCENE_CHOICE(Part_LidarAOStart),
    OXU_PRODUCTION_SCENE_CHOICE(Part_KinectEffect),
    OXU_SCENE_CHOICE(Part_PedestalSmoke),
    OXU_SCENE_CHOICE(Part_Pedestal),
    OXU_SCENE_CHOICE(Part_Sea),
    OXU_SCENE_CHOICE(Part_ScreenSpaceEffect),
    OXU_SCENE_CHOICE(Part_Start),
    OXU_SCENE_CHOICE(Part_ParticleShadowHug),
    OXU_SCENE_CHOICE(Part_AvatarWalk),
    OXU_SCENE_CHOICE(Part_GeometryShadowObjb),
    OXU_SCENE_CHOICE(Part_GeometryShadowObjbRupture),
    OXU_SCENE_CHOICE(Part_AvatarExporter),
    OXU_SCENE_CHOICE(Part_AOBaker),
    OXU_SCENE_CHOICE(Part_Lidar),
    OXU_SCENE_CHOICE(Part_Lidar2),
    OXU_SCENE_CHOICE(Part_KinectEffectBetween),
    SceneChoice{"Part_KinectRecorder", &MakeKinectRecorder, &PlaceOf<Part_KinectRecorder>, Part_KinectRecorder::kTrackbars},
    SceneChoice{"Part_KinectRecorder.PlayRecording", &MakeKinectRecordingPlayer, &PlaceOf<Part_KinectRecorder>},
    SceneChoice{"Part_KinectRecorder.PlayRecordingRoot", &MakeKinectRecordingRootPlayer,
                &PlaceOf<Part_KinectRecorder>},
    SceneChoice{"Part_IRPost", &Make<Part_IRPost>, &PlaceOf<Part_IRPost>, Part_IRPost::kTrackbars},
    OXU_SCENE_CHOICE(Part_KinectTemplateMatch),
    OXU_SCENE_CHOICE(Part_FpsGraph),
    OXU_SCENE_CHOICE(Part_Lines),
    OXU_SCENE_CHOICE(Part_Lines2),
    OXU_SCENE_CHOICE(Part_Boxes),
    OXU_SCENE_CHOICE(Part_W47),
    OXU_SCENE_CHOICE(Part_W47Pier),
};

#undef OXU_SCENE_CHOICE
#undef OXU_PRODUCTION_SCENE_CHOICE

// ToolChoice::run passes the engine, which these two tools do not take; the wrappers drop it to
// fit the pointer's type.
int VoronoiMapTool(Data_Interface&) { return RunVoronoiTool(ProgramImageWindows()); }
int TownCloudsCheckTool(Data_Interface&) { return CheckTownClouds(); }

// One line per tool operation, named after its function.
constexpr ToolChoice kTools[] = {
    {"RunVoronoiTool", &VoronoiMapTool},
    {"CropTownPoints", &RunCropTownPoints},
    {"BakeTownAO", &RunBakeTownAO},
    {"BakeTown2AO", &RunBakeTown2AO},
    {"PrepareTownClouds", &RunPrepareTownClouds},
    {"CheckTownClouds", &TownCloudsCheckTool},
};

// Compares whole names, case included, in table order. The pointer returned leads into the static
// table, so callers may keep it for the whole run.
template <typename Choice>
const Choice* Find(std::span<const Choice> table, std::string_view name) {
  for (const Choice& choice : table)
    if (choice.name == name) return &choice;
  return nullptr;
}

template <typename Choice>
std::string Names(std::span<const Choice> table) {
  std::string names;
  for (const Choice& choice : table) {
    // The separator goes before every name but the first, so "A" and "B" give "A, B" with nothing
    // trailing.
    if (!names.empty()) names += ", ";
    names += choice.name;
  }
  return names;
}

// The null test has to come first, as getenv gives null for an unset variable; an empty value then
// counts as unset too.
bool IsSet(const char* value) { return value && *value; }

// Prints the two lines of an unknown name and gives the exit code.
int Unknown(const char* hook, const char* what, const char* value, const char* listName, const std::string& names) {
  std::printf("%s: %s \"%s\"\n", hook, what, value);
  std::printf("%s: %s: %s\n", hook, listName, names.c_str());
  std::fflush(stdout);
  return kUnknownChoiceExitCode;
}

}  // namespace

// The span return type lets Find and Names deduce Choice, which they could not do from the bare
// array.
std::span<const SceneChoice> ProgramScenes() { return kScenes; }
// Relies on the table's order: an entry placed ahead of Part_Other would change the headset
// placement of every run that names no scene.
const SceneChoice& ShowScene() { return kScenes[0]; }
std::span<const ToolChoice> ProgramTools() { return kTools; }

const SceneChoice* FindScene(std::string_view name) { return Find(ProgramScenes(), name); }
const ToolChoice* FindTool(std::string_view name) { return Find(ProgramTools(), name); }

std::string SceneNames() { return Names(ProgramScenes()); }
std::string ToolNames() { return Names(ProgramTools()); }

int ApplySceneChoice(Entrypoint& e, const char* scene) {
  // Set ahead of the early return so that a run naming no scene still has a placement; a scene
  // found below replaces it.
  e.placeScene = ShowScene().headset;
  if (!IsSet(scene)) return 0;
  const SceneChoice* choice = FindScene(scene);
  if (!choice) return Unknown("OXU_SCENE", "no scene class named", scene, "known scenes", SceneNames());
  // ApplyProgramHooks looks the entry up again by this stored name to learn which trackbars the
  // scene makes.
  e.sceneName = std::string(choice->name);
  e.makeScene = choice->make;
  e.placeScene = choice->headset;
  return 0;
}

// Leaves the Entrypoint as it was when the tool is unset or unknown.
int ApplyToolChoice(Entrypoint& e, const char* tool) {
  if (!IsSet(tool)) return 0;
  const ToolChoice* choice = FindTool(tool);
  if (!choice) return Unknown("OXU_TOOL", "no tool named", tool, "known tools", ToolNames());
  e.toolName = std::string(choice->name);
  e.runTool = choice->run;
  return 0;
}

// On a non-zero return the Entrypoint may already hold a scene or tool, so the caller should end
// the run and not go on with it.
int ApplyProgramHooks(Entrypoint& e) {
  std::string error;
  const std::optional<ImageWindowSettings> windows = ImageWindowSettingsFromEnvironment(&error);
  if (!windows) {
    std::printf("%s\n", error.c_str());
    std::fflush(stdout);
    return kUnknownChoiceExitCode;
  }
  const char* scene = std::getenv("OXU_SCENE");
  const char* tool = std::getenv("OXU_TOOL");
  // Tested before either name is looked up, so a run setting both gets this message even when one
  // of the names is unknown. An empty value does not count as set.
  if (IsSet(scene) && IsSet(tool)) {
    std::printf("OXU_SCENE and OXU_TOOL are both set: a run plays a scene or runs a tool\n");
    std::fflush(stdout);
    return kUnknownChoiceExitCode;
  }
  if (const int code = ApplySceneChoice(e, scene)) return code;
  if (const int code = ApplyToolChoice(e, tool)) return code;
  // A preset that no trackbar takes would be dropped without a word, and the run would go on with
  // the slider where it starts (a take with no depth in it for a misspelt "Far").
  const SceneChoice* played = e.makeScene ? FindScene(e.sceneName) : nullptr;
  // Names who would have to own the presets: with OXU_TOOL=BakeTownAO it reads "the tool
  // BakeTownAO". For a tool or the show the list of known trackbars passed below is empty.
  const std::string owner = played ? std::string(played->name) : e.runTool ? "the tool " + e.toolName : "the show";
  const std::string unknownPresets =
      UnknownTrackbarPresets(windows->trackbars, played ? played->trackbars : std::span<const ToolTrackbar>(), owner);
  if (!unknownPresets.empty()) {
    std::printf("%s\n", unknownPresets.c_str());
    std::fflush(stdout);
    return kUnknownChoiceExitCode;
  }
  // Needs the scene choice applied first: makeScene is non-null only for a scene played alone,
  // which is what permits capture times below 0.
  const std::string malformed = MalformedRunHook(e.makeScene != nullptr);
  if (!malformed.empty()) {
    std::printf("%s\n", malformed.c_str());
    std::fflush(stdout);
    return kUnknownChoiceExitCode;
  }
  return 0;
}

// Checks the hooks in a fixed order and returns the first complaint, so with several malformed
// values only one is named per run.
std::string MalformedRunHook(bool soloScene) {
  std::string error;
  if (const char* step = std::getenv("OXU_FIXED_STEP"); IsSet(step) && !ParseFixedStep(step)) {
    return FixedStepError(step);
  }
  if (const char* capture = std::getenv("OXU_CAPTURE");
      IsSet(capture) && !ParseCaptureSetting(capture, &error, soloScene)) {
    return error;
  }
  // The parsed position is dropped here, as only the message matters. PointerFromEnvironment
  // parses the value again later without an error string, where a malformed one would look the
  // same as unset.
  if (const char* pointer = std::getenv("OXU_POINTER"); IsSet(pointer) && !ParsePointerSetting(pointer, &error)) {
    return error;
  }
  // This parser and the sensor's get the raw getenv result, null included, with no IsSet test; the
  // error text alone tells failure, and the returned value is ignored.
  VRBackendFromSetting(std::getenv("OXU_VR"), &error);
  // Has to be tested before the sensor parser is handed the same string, or a complaint about
  // OXU_VR could be lost.
  if (!error.empty()) return error;
  ParseSensorChoice(std::getenv("OXU_SENSOR"), &error);
  return error;
}

}  // namespace oxu
