#include "scenes/Part_KinectEffect.h"

#include "engine/Data_Interface.h"

void Part_KinectEffect::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_KinectEffect::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_KinectEffect::Hook2() {}

void Part_KinectEffect::OnAction() {}

void Part_KinectEffect::Hook4() {}

void Part_KinectEffect::Init() {}

void Part_KinectEffect::PostInit() {}
