#include "scenes/Part_LidarAO.h"

#include "engine/Data_Interface.h"

void Part_LidarAO::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_LidarAO::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_LidarAO::Hook2() {}

void Part_LidarAO::OnAction() {}

void Part_LidarAO::Hook4() {}

void Part_LidarAO::Init() {}

void Part_LidarAO::PostInit() {}
