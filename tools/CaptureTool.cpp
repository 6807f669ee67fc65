#include "tools/CaptureTool.h"

#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/ImageWindows.h"

void CaptureToolScene::Update(Data_Interface* engine) {
  currentEngine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  time += deltaTime;
  frameCount += 1;
}

void CaptureToolScene::Render(Data_Interface* engine) {
  if (!currentEngine) currentEngine = engine;
  renderer = engine->Renderer;
  eye = engine->Eye;
  RunTool();
}

void MinimiseEngineWindow(Data_Interface* engine, oxu::ImageWindows& windows) {
  windows.MinimiseProgramWindow(engine && engine->Renderer ? engine->Renderer->window : nullptr);
}

int PromptInteger(const char* prompt, int fallback) {
  std::fputs(prompt, stdout);
  std::fflush(stdout);
  int value = 0;
  if (std::scanf("%d", &value) == 1) return value;
  std::printf("\n(no answer: %d)\n", fallback);
  return fallback;
}
