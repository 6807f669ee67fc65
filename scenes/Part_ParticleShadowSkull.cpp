#include "scenes/Part_ParticleShadowSkull.h"

#include "engine/Data_Interface.h"

void Part_ParticleShadowSkull::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_ParticleShadowSkull::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_ParticleShadowSkull::Hook2() {}

void Part_ParticleShadowSkull::OnAction() {}

void Part_ParticleShadowSkull::Hook4() {}

void Part_ParticleShadowSkull::Init() {}

void Part_ParticleShadowSkull::PostInit() {}
