/*
 * Gives a capture tool its life as a scene and its console input. Update copies the frame's values
 * from the engine, and Render then hands control to the derived tool's RunTool. The console
 * helpers share the input stream's position: PromptInteger consumes one line, while
 * WaitForNonBlankCharacter takes one character and leaves the rest of its line for the next read.
 */
#include "tools/CaptureTool.h"

#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/ImageWindows.h"
#include "platform/TextNumber.h"

void CaptureToolScene::Update(Data_Interface* engine) {
  currentEngine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  time += deltaTime;
  frameCount += 1;
}

void CaptureToolScene::Render(Data_Interface* engine) {
  // Covers a Render that comes before the first Update; a pointer that Update has stored is kept.
  if (!currentEngine) currentEngine = engine;
  renderer = engine->Renderer;
  eye = engine->Eye;
  RunTool();
}

void MinimiseEngineWindow(Data_Interface* engine, oxu::ImageWindows& windows) {
  windows.MinimiseProgramWindow(engine && engine->Renderer ? engine->Renderer->window : nullptr);
}

std::optional<int> PromptInteger(const char* prompt, std::string* why, std::FILE* input) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  std::string line;
  bool anyCharacter = false;
  for (int c = std::fgetc(input); c != EOF; c = std::fgetc(input)) {
    // Set before the line-end test, so an empty line counts as blank and not as end of input. A
    // last line without a line end is still read.
    anyCharacter = true;
    if (c == '\n') break;
    line += static_cast<char>(c);
  }
  auto says = [why](std::string what) {
    if (why) *why = std::move(what);
    return std::nullopt;
  };
  if (!anyCharacter) return says("end of input");
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; };
  std::size_t first = 0, end = line.size();
  while (first < end && blank(line[first])) ++first;
  while (end > first && blank(line[end - 1])) --end;
  if (first == end) return says("a blank line");
  // The whole-number rule of the program's settings and prompts: "+5" is 5.
  const std::string answer = line.substr(first, end - first);
  const oxu::TextInteger read = oxu::ReadTextInteger(answer);
  // Here the value serves only for its sign, which picks "small" or "large".
  if (read.kind == oxu::TextInteger::Kind::BeyondRange)
    return says("\"" + answer + "\" is too " + (read.value < 0 ? "small" : "large") + " a number");
  if (!read.Read()) return says("\"" + answer + "\" is not a number");
  return read.value;
}

void WaitForNonBlankCharacter(std::FILE* input) {
  char answer = 0;
  if (std::fscanf(input, " %c", &answer) < 1) answer = 0;
}
