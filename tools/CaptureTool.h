// What the capture tools share besides the capture itself: their scene shape, minimising the
// program's window while a tool owns the screen, and the console's integer prompt. Called on the
// tool's own thread.
#pragma once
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

// The console's integer answer to `prompt` (printed without a line end): the first integer standard
// input gives, or `fallback` when it gives none (end of input, or no number).
int PromptInteger(const char* prompt, int fallback);
