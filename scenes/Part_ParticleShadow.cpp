#include "scenes/Part_ParticleShadow.h"

#include "engine/Data_Interface.h"

void Part_ParticleShadow::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_ParticleShadow::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_ParticleShadow::Hook2() {}

void Part_ParticleShadow::OnAction() {}

void Part_ParticleShadow::Hook4() {}

void Part_ParticleShadow::Init() {}

void Part_ParticleShadow::PostInit() {}
