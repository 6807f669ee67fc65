#include "scenes/Part_ParticleShadowForest.h"

#include "engine/Data_Interface.h"

void Part_ParticleShadowForest::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_ParticleShadowForest::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_ParticleShadowForest::Hook2() {}

void Part_ParticleShadowForest::OnAction() {}

void Part_ParticleShadowForest::Hook4() {}

void Part_ParticleShadowForest::Init() {}

void Part_ParticleShadowForest::PostInit() {}
