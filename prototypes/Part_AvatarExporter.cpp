#include "prototypes/Part_AvatarExporter.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/Paths.h"
#include "render/DrawHelpers.h"

Part_AvatarExporter::~Part_AvatarExporter() { delete figure; }

std::string Part_AvatarExporter::PosePath(int i) {
  char path[64];
  std::snprintf(path, sizeof(path), "%sAvatar_Run_%05d.objb", kFolder, i);
  return path;
}

float Part_AvatarExporter::PoseFrame(int i) const {
  return firstFrame + (lastFrame - firstFrame) * (static_cast<float>(i) / static_cast<float>(kPoses));
}

void Part_AvatarExporter::Init() {
  time = 0.0f;
  LoadShaders();
  firstFrame = 1000.0f;
  lastFrame = 1014.0f;
  figureMesh.LoadObj("..//meshes//human4.obj", true);
  if (!PrepareFolder()) return;
  for (int i = 0; i < kPoses; ++i)
    if (!ExportPose(i)) break;
}

void Part_AvatarExporter::Fail(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  finished = true;
  cannotRun = true;
}

bool Part_AvatarExporter::PrepareFolder() {
  namespace fs = std::filesystem;
  const std::string resolved = oxu::ResolvePath(kFolder);
  std::error_code error;
  if (!fs::is_directory(resolved, error)) {
    fs::create_directories(resolved, error);
    if (!fs::is_directory(resolved)) {
      Fail(std::string("Exporting: ") + kFolder + ": the folder cannot be made (" +
           (error ? error.message() : std::string("a file of that name is in the way")) + "); no pose is written");
      return false;
    }
  }
  // Known to take new files before the first pose is made.
  const fs::path probe = fs::path(resolved) / ".exporter_write_test";
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) {
    Fail(std::string("Exporting: ") + kFolder + ": the folder cannot be written (" + std::strerror(errno) +
         "); no pose is written");
    return false;
  }
  std::fclose(file);
  fs::remove(probe, error);
  return true;
}

bool Part_AvatarExporter::ExportPose(int i) {
  auto pose = std::make_unique<TMesh>();
  body* next = nullptr;
  if (!LoadOrFinish("Part_AvatarExporter", [&] { next = new body("..//meshes//avatar_run.bvh"); })) return false;
  delete figure;
  figure = next;
  // Every step reads the same pose mesh: one that cannot be read, or does not fit the figure, would
  // fail every pose alike. The loader names a mesh it cannot read; one it reads is named here.
  if (!pose->LoadObj(kPoseMeshPath, true)) {
    Fail("Exporting: the pose mesh is not read, as the mesh loader's line says; no pose is written");
    return false;
  }
  if (pose->groupCount != kParts) {
    Fail(std::string("Exporting: ") + kPoseMeshPath + ": the pose mesh has " + std::to_string(pose->groupCount) +
         " parts where the figure has " + std::to_string(kParts) + "; no pose is written");
    return false;
  }
  figure->frame = PoseFrame(i);
  TMat4 model = TMat4() * TMat4::Translate(TVec3(0, 0, 0));
  figure->DrawShaded(pose.get(), &material, model, false);
  const std::string path = PosePath(i);
  for (int j = 0; j < pose->groupCount; ++j) pose->groups[j].id = (kParts - 1) - j;
  pose->groups[kCollapsedPart].model = TMat4::Scale(TVec3(0, 0, 0));
  // The folder took files a moment ago: a pose it refuses now (the disk full, the folder taken away)
  // would most likely be followed by every later one, so the export stops at the first.
  if (!pose->SaveObjb(path, true, true)) {
    Fail("Exporting: " + path + ": not written; the export stops with " + std::to_string(i) + " of " +
         std::to_string(kPoses) + " poses written");
    return false;
  }
  std::printf("Exporting: %s      : %d/%d\n", path.c_str(), i, kPoses);
  return true;
}

void Part_AvatarExporter::LoadShaders() { LoadSsaoPost(post); }

void Part_AvatarExporter::RenderScene(Data_Interface*, bool) {
  Data_Interface* e = engineData;
  if (!e) return;
  glClearColor(0, 0, 0.4f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  post.Unbind();

  firstFrame = 1000.0f;
  lastFrame = static_cast<float>(e->WheelNotches.load() * 0.5 + 1002.0);
  std::printf("StopFrame: %g\n", static_cast<double>(lastFrame));
  lastFrame = 1014.0f;

  glMatrixMode(GL_PROJECTION);
  const double aspect = e->Height > 0 ? static_cast<double>(e->Width) / e->Height : 1.0;
  gluPerspective(65, aspect, 0.1, 15);
  glMatrixMode(GL_MODELVIEW);
  const double a = e->MouseX;
  const double eyeX = 3 * std::sin(a), eyeY = 3 * static_cast<double>(e->MouseY), eyeZ = 3 * std::cos(a);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  gluLookAt(eyeX, eyeY, eyeZ, 0, 0, 0, 0, 1, 0);

  glColor3f(1, 1, 0);
  DrawGroundGrid();
  if (!figure) return;
  figure->frame = std::fmod(time, 1.0f) * (lastFrame - firstFrame) + firstFrame;
  glPushMatrix();
  glScalef(0.01f, 0.01f, 0.01f);
  figure->Draw(&figureMesh, 0.1, 0.1, 0.1);
  glPopMatrix();
}

void Part_AvatarExporter::Render(Data_Interface* engine) {
  if (finished) return;
  DebugValues(engine);
  for (int k = 0; k < 255; ++k)
    if (engine->Keys[k]) std::printf("=================>%d\n", k);
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);
  renderer->BeginPostTarget(eye);
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  post.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

oxu::HeadsetView Part_AvatarExporter::HeadsetPlacement() const {
  // The walker and its ground grid are framed by the scene's own camera in both eyes: the eye
  // matrices are not read.
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
