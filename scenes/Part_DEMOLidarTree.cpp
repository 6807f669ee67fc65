#include "scenes/Part_DEMOLidarTree.h"

#include "engine/Data_Interface.h"

void Part_DEMOLidarTree::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_DEMOLidarTree::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_DEMOLidarTree::Hook2() {}

void Part_DEMOLidarTree::OnAction() {}

void Part_DEMOLidarTree::Hook4() {}

void Part_DEMOLidarTree::Init() {}

void Part_DEMOLidarTree::PostInit() {}
