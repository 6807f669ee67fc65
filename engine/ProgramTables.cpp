#include "engine/ProgramTables.h"

#include <cstdio>

#include "engine/Entrypoint.h"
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

namespace oxu {

namespace {

template <typename Scene>
Part* Make() {
  return new Scene();
}

#define OXU_SCENE_CHOICE(Class) SceneChoice{#Class, &Make<Class>}

// One line per scene class.
constexpr SceneChoice kScenes[] = {
    OXU_SCENE_CHOICE(Part_Other),
    OXU_SCENE_CHOICE(Part_ParticleShadow),
    OXU_SCENE_CHOICE(Part_ParticleShadowBoat),
    OXU_SCENE_CHOICE(Part_ParticleShadowForest),
    OXU_SCENE_CHOICE(Part_ParticleShadowRainbow),
    OXU_SCENE_CHOICE(Part_ParticleShadowSkull),
    OXU_SCENE_CHOICE(Part_DEMOLidarTree),
    OXU_SCENE_CHOICE(Part_LidarAO),
    OXU_SCENE_CHOICE(Part_LidarAOStart),
    OXU_SCENE_CHOICE(Part_KinectEffect),
};

#undef OXU_SCENE_CHOICE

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
    if (!names.empty()) names += ", ";
    names += choice.name;
  }
  return names;
}

bool IsSet(const char* value) { return value && *value; }

}  // namespace

std::span<const SceneChoice> ProgramScenes() { return kScenes; }

const SceneChoice* FindScene(std::string_view name) { return Find(ProgramScenes(), name); }

std::string SceneNames() { return Names(ProgramScenes()); }

int ApplySceneChoice(Entrypoint& e, const char* scene) {
  if (!IsSet(scene)) return 0;
  const SceneChoice* choice = FindScene(scene);
  if (!choice) {
    std::printf("OXU_SCENE: no scene class named \"%s\"\n", scene);
    std::printf("OXU_SCENE: known scenes: %s\n", SceneNames().c_str());
    std::fflush(stdout);
    return kUnknownChoiceExitCode;
  }
  e.sceneName = std::string(choice->name);
  e.makeScene = choice->make;
  return 0;
}

}  // namespace oxu
