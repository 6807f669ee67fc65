#include "scenes/Part_LidarAOStart.h"

#include <cstdio>

#include "assets/TPointCloud.h"
#include "engine/Data_Interface.h"
#include "scenes/TAOBaker.h"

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

void Part_LidarAOStart::LoadShaders() {
  programs[0].Load("../shaders/LidarAOStart/v_Material1.cpp", "../shaders/LidarAOStart/f_Material1.cpp");
}

int BakeTown2AO(Part_LidarAOStart& scene) {
  scene.LoadShaders();
  AOBakeOptions options;
  options.jitter = true;
  return BakeCloudFile(scene.programs[0], "..//newresources//smalltown2.ascb", 2000, 520, options);
}

namespace oxu {

int RunBakeTown2AO(Data_Interface&) {
  Part_LidarAOStart scene;
  return BakeTown2AO(scene);
}

}  // namespace oxu
