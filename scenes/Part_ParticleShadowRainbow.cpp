#include "scenes/Part_ParticleShadowRainbow.h"

#include "engine/Data_Interface.h"

void Part_ParticleShadowRainbow::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;
  renderer = engine->Renderer;
  eye = engine->Eye;
}

void Part_ParticleShadowRainbow::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  frameCount += 1;
  time += deltaTime;
}

void Part_ParticleShadowRainbow::Hook2() {}

void Part_ParticleShadowRainbow::OnAction() {}

void Part_ParticleShadowRainbow::Hook4() {}

void Part_ParticleShadowRainbow::Init() {}

void Part_ParticleShadowRainbow::PostInit() {}
