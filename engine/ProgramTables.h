// The program's table of what it can run in place of the show: the scene classes that OXU_SCENE
// names. They belong to the program (the `oxu`
// executable and the tests that need them), not to the engine library, so they may name scenes and
// tools of every folder; each new scene or tool is one line of its table.
//
// OXU_SCENE=<class name> puts a new object of that class into entry 0 of the scene table in place of
// the show (the rest of the table is built as usual); the run then ends with code 0 when the scene
// sets `finished` or right after the last OXU_CAPTURE picture, and the capture times follow the
// scene's own clock.
#pragma once
#include <span>
#include <string>
#include <string_view>

class Entrypoint;
class Part;
struct Data_Interface;

namespace oxu {

struct SceneChoice {
  std::string_view name;
  Part* (*make)();
};

// Every scene class OXU_SCENE can name.
std::span<const SceneChoice> ProgramScenes();

// The entry of that exact name; null when there is none.
const SceneChoice* FindScene(std::string_view name);

// The names of the table, comma-separated, in table order.
std::string SceneNames();

// Exit code of a run whose OXU_SCENE names nothing the program has.
constexpr int kUnknownChoiceExitCode = 2;

// Applies OXU_SCENE (null or empty: unset) to `e` before its Init. Returns 0, or
// kUnknownChoiceExitCode after printing one line naming the bad value and one line listing the names
// it may take.
int ApplySceneChoice(Entrypoint& e, const char* scene);

}  // namespace oxu
