#include "scenes/Part_ParticleShadowBoat.h"

#include "engine/Data_Interface.h"

void Part_ParticleShadowBoat::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_ParticleShadowBoat::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_ParticleShadowBoat::Hook2() {}

void Part_ParticleShadowBoat::OnAction() {}

void Part_ParticleShadowBoat::Hook4() {}

void Part_ParticleShadowBoat::Init() {}

void Part_ParticleShadowBoat::PostInit() {}
