// What the capture tools share besides the capture itself: their scene shape, minimising the
// program's window while a tool owns the screen, and the console's prompt and wait. Called on the
// tool's own thread.
#pragma once
#include <cstdio>
#include <optional>
#include <string>

#include "engine/Part.h"
#include "platform/ImageWindows.h"

struct Data_Interface;

// The scene shape of a capture tool: Update is the common prototype step (the engine pointer kept in
// currentEngine, time step and pointer copied, the clock and frame count advanced); Render runs the
// tool (which may take over the thread for good); the other operations do nothing.
class CaptureToolScene : public Part {
 public:
  void Update(Data_Interface* engine) override;
  void Render(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override {}
  void PostInit() override {}

  Data_Interface* currentEngine = nullptr;

 protected:
  virtual void RunTool() = 0;
  // The engine the tool minimises the window of.
  Data_Interface* ToolEngine() const { return currentEngine ? currentEngine : engine; }
};

// Minimises the window of the engine's renderer through a window layer, the program's by default
// (nothing when there is no engine or renderer).
void MinimiseEngineWindow(Data_Interface* engine, oxu::ImageWindows& windows = oxu::ProgramImageWindows());

// The console's integer answer to `prompt` (printed on standard output without a line end, then
// flushed): the whole number (signed or not, platform/TextNumber.h) that the next line of `input`
// holds, blanks around it allowed. Nothing when there is no such line (end of input), when it is
// blank, when it holds anything but one whole number or one beyond what an int holds; *why then says
// which ("end of input", "a blank line", "\"<the line>\" is not a number", "\"<the line>\" is too
// large a number").
std::optional<int> PromptInteger(const char* prompt, std::string* why, std::FILE* input = stdin);

// Waits for one non-blank character on `input` (blanks and line ends before it are skipped); end of
// input ends the wait.
void WaitForNonBlankCharacter(std::FILE* input = stdin);
