#include "tools/Part_AOBaker.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "engine/Data_Interface.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "render/ImageFile.h"

namespace {

// The baker's preview source: "c://zvx//test2.jpg" upside down, set before every bake; nothing draws
// it yet. An image that cannot be read leaves it empty (there is nothing to flip).
cv::Mat previewSource;

}  // namespace

void Part_AOBaker::LoadPreviewSource() {
  // Read once for the batch: every bake sets the same picture, and a missing or damaged file is named
  // once (the reader names one that decodes with damage itself).
  if (!previewSourceRead) {
    previewSourceRead = true;
    std::string what;
    previewSourceImage = oxu::ReadImageFile(kPreviewSourcePath, oxu::ImageChannels::Colour, &what);
    if (previewSourceImage.empty()) {
      std::printf("AO baker: %s: %s; the bakes go on without their preview source\n", kPreviewSourcePath, what.c_str());
      std::fflush(stdout);
    }
  }
  if (!previewSourceImage.empty()) cv::flip(previewSourceImage, previewSource, 0);
}

Part_AOBaker::~Part_AOBaker() {
  for (TMesh* mesh : bakedMeshes) delete mesh;
}

std::string Part_AOBaker::MeshPath(int n) {
  char path[64];
  std::snprintf(path, sizeof(path), "c://walkers2//mesh.%04d.obj", n);
  return path;
}

bool Part_AOBaker::BakeMeshFile(const std::string& source) {
  auto mesh = std::make_unique<TMesh>();
  const std::string path = source + "b";
  // The loader's verdict is the baker's: what it reads is baked, and what it refuses (missing,
  // unreadable, a value no float holds) or reads as a text without positions or without faces it has
  // named in its own line, so the baker only says that the old result stays (an empty bake would
  // replace a good walker with nothing).
  if (!mesh->LoadObj(source, true) || mesh->VertexTotal() == 0) {
    std::printf("AO baker: not baked, as the mesh loader's line says; %s is left as it was\n", path.c_str());
    return false;
  }
  allGroups = true;
  baker.Init(kBakeSize, 1);
  LoadPreviewSource();
  if (allGroups) {
    baker.Bake(mesh.get(), true, kViews, -1, true, kUpperShare);
  } else {
    for (int k = 0; k < mesh->groupCount; ++k) baker.Bake(mesh.get(), true, kViews, k, true, kUpperShare);
  }
  std::printf("==============================================> %s\n", path.c_str());
  if (!mesh->SaveObjb(path, true, true)) return false;
  // A quantized copy left beside the old file would be read in place of the new one.
  std::error_code ignored;
  std::filesystem::remove(oxu::ResolvePath(path + "comp"), ignored);
  return true;
}

void Part_AOBaker::Init() {
  time = 0.0f;
  meshPaths.clear();
  for (int n = kFirstMesh; n <= kLastMesh; ++n) meshPaths.push_back(MeshPath(n));
  baker.options.previewEvery = 20;
  baker.options.progressEvery = 5;
  bool everyMeshWritten = true;
  for (const std::string& source : meshPaths) everyMeshWritten = BakeMeshFile(source) && everyMeshWritten;
  if (!everyMeshWritten) {
    std::fflush(stdout);
    oxu::ExitProcess(1);
  }
  for (TMesh* mesh : bakedMeshes) delete mesh;
  bakedMeshes.clear();
  for (const std::string& source : meshPaths) {
    auto* mesh = new TMesh();
    mesh->LoadObjb(source + "b", 1.0f, true);
    bakedMeshes.push_back(mesh);
  }
}

void Part_AOBaker::DrawPreview() {
  Data_Interface* e = engineData;
  glClearColor(0, 0, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  post.Unbind();
  // Nothing to frame without a baked mesh.
  if (e == nullptr || bakedMeshes.empty()) return;
  const TMesh& framed = *bakedMeshes.front();
  const TVector diagonal = framed.bbMax - framed.bbMin;
  const double r = diagonal.Length();
  const double R = 1.75 * r * (1 + 0.2 * e->WheelNotches.load());
  const TVector c = (framed.bbMin + framed.bbMax) * 0.5f;
  const double a = e->MouseX, height = e->MouseY;
  // The cursor lifts the eye up to several R above or below the mesh (5 R at the window's top edge):
  // the far plane reaches past the whole mesh from wherever the eye is, so no view cuts it away.
  const double farthest = std::max(5 * R, R * std::sqrt(1 + height * height) + r);
  glMatrixMode(GL_PROJECTION);
  const double aspect = e->Height > 0 ? static_cast<double>(e->Width) / e->Height : 1.0;
  gluPerspective(45, aspect, 0.1, R > 0 ? farthest : 1.0);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  gluLookAt(c.x + R * std::sin(a), c.y + R * height, c.z + R * std::cos(a), c.x, c.y, c.z, 0, 1, 0);
  glColor3f(1, 1, 0);
  DrawGroundGrid();
  const bool left = e->LeftButton, right = e->RightButton;
  if (meshPaths.size() == 1) {
    TMesh* mesh = bakedMeshes.front();
    int group = -1;
    if (!allGroups && mesh->groupCount > 0) group = static_cast<int>(5 * time) % mesh->groupCount;
    mesh->DrawOcclusion(true, group, time, left, right);
  } else if (meshPaths.size() > 1) {
    const size_t shown = static_cast<size_t>(45 * time) % bakedMeshes.size();
    bakedMeshes[shown]->DrawOcclusion(true, -1, time, left, right);
  }
}

void Part_AOBaker::Render(Data_Interface* engine) {
  if (finished) return;
  DebugValues(engine);
  for (int k = 0; k < 255; ++k)
    if (engine->Keys[k]) std::printf("=================>%d\n", k);
  renderer->BeginEyeTarget(eye);
  DrawPreview();
  renderer->ResolveEyeTarget(eye);
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  post.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

oxu::HeadsetView Part_AOBaker::HeadsetPlacement() const {
  // The preview frames the baked mesh with a camera of its own in both eyes: the eye matrices are
  // not read.
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
