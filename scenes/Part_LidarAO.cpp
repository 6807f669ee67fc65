#include "scenes/Part_LidarAO.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "assets/TPointCloud.h"
#include "engine/Data_Interface.h"
#include "platform/Paths.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/TAOBaker.h"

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

namespace {

// Set by the town bake for the rest of the process: this scene's form of the bake then jitters its
// upper views.
bool townBakeJitter = false;

constexpr char kTownCloud[] = "..//newresources//smalltown.ascb";

}  // namespace

void Part_LidarAO::LoadShaders() {
  programs[0].Load("../shaders/LidarAO/v_Material1.cpp", "../shaders/LidarAO/f_Material1.cpp");
}

int BakeTownAO(Part_LidarAO& scene) {
  scene.LoadShaders();
  townBakeJitter = true;
  AOBakeOptions options;
  options.jitter = townBakeJitter;
  const int code = BakeCloudFile(scene.programs[0], kTownCloud, 700, 6, options);
  if (code == 0) std::printf("==============================================> %sb\n", kTownCloud);
  return code;
}

int CropTownPoints() {
  TPointCloud cloud;
  if (!cloud.Load("c://temp//smalltown.ascb")) return 1;
  const bool written = cloud.CropAndSave(TVector(-1000, -10000, -10000), TVector(-0.01f, 10, -0.005f),
                                         "c://temp//smalltown2.ascb");
  return written ? 0 : 1;
}

namespace oxu {

int RunBakeTownAO(Data_Interface&) {
  Part_LidarAO scene;
  return BakeTownAO(scene);
}

int RunCropTownPoints(Data_Interface&) { return CropTownPoints(); }

}  // namespace oxu

int PrepareTownClouds() {
  if (CropTownPoints() != 0) return 1;
  std::error_code error;
  const std::string quarter = oxu::ResolvePath("..//newresources//smalltown2.ascb");
  std::filesystem::copy_file(oxu::ResolvePath("c://temp//smalltown2.ascb"), quarter,
                             std::filesystem::copy_options::overwrite_existing, error);
  if (error) {
    std::printf("Point cloud: %s: cannot copy the cropped quarter here: %s\n", quarter.c_str(), error.message().c_str());
    return 1;
  }
  Part_LidarAO town;
  if (BakeTownAO(town) != 0) return 1;
  Part_LidarAOStart start;
  if (BakeTown2AO(start) != 0) return 1;
  // The scenes read the baked clouds in their quantized form.
  const struct {
    const char* baked;
    const char* quantized;
  } forms[] = {{"..//newresources//smalltown.ascbb", "..//newresources//2.ascbb"},
               {"..//newresources//smalltown2.ascbb", "..//newresources//smalltown2.ascbb"}};
  for (const auto& form : forms) {
    TPointCloud cloud;
    if (!cloud.Load(form.baked) || !cloud.SaveCompressed(form.quantized)) return 1;
  }
  return 0;
}

namespace oxu {

int RunPrepareTownClouds(Data_Interface&) { return PrepareTownClouds(); }

}  // namespace oxu
