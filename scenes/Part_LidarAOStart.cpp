#include "scenes/Part_LidarAOStart.h"

#include "engine/Data_Interface.h"

void Part_LidarAOStart::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_LidarAOStart::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_LidarAOStart::Hook2() {}

void Part_LidarAOStart::OnAction() {}

void Part_LidarAOStart::Hook4() {}

void Part_LidarAOStart::Init() {}

void Part_LidarAOStart::PostInit() {}
