/*
 * Renders a mesh from one or more eye positions into a float target, reads each image back and
 * turns a random share of the covered texels into points. Init sets the size and buffers that the
 * scans rely on, so it comes first. A scan calls BeginScan once, then RenderView to fill readBack
 * and GatherView to append from it to points. A static scan gathers its views into one list before
 * FillBuffer; an animated scan empties and hands over the list for each frame.
 */
#include "scenes/TPointSampler.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/TMesh.h"
#include "math/TMat4.h"
#include "platform/ImageWindows.h"
#include "platform/Random.h"

namespace {

constexpr uint32_t kScanSeed = 42342;

void SetUpScanUniforms(TShader& program, const float* viewProjection, const ScanOptions& options) {
  if (options.setIsBlack) program.SetInt("IsBlack", 0);
  if (options.reflectionIsFloat)
    program.SetFloat("IsReflection", 0.0f);
  else
    program.SetInt("IsReflection", 0);
  program.SetMat4("MV", viewProjection);
  const TMat4 identity;
  program.SetMat4("Local", identity.m);
}

}  // namespace

ScanView ScanViewAt(ScanPath path, int view) {
  if (path == ScanPath::Driving) {
    // View 30 ends the first lane at z = -100; view 31 starts the second with share 1/30, so at z
    // = 93.3 and not at 100.
    const bool second = view > 30;
    const float share = static_cast<float>(second ? view - 30 : view) / 30.0f;
    const TVector eye(second ? 20.0f : 0.0f, 3.0f, 100.0f - share * 200.0f);
    return {eye, TVector(eye.x, eye.y, eye.z + 3.0f)};
  }
  const float offset = view > 30 ? -8.0f : 0.0f;
  // The aim circles the origin at radius 20 while the eye stands off its centre at z = 10, so the
  // horizontal distance to the aim runs from 10 units at view 0 to 30 at view 15. The offset moves
  // eye and aim alike, which keeps the directions.
  const float a = static_cast<float>(view) * 6.2831855f / 30.0f;
  return {TVector(0.0f, 5.0f, 10.0f + offset), TVector(20.0f * std::sin(a), 0.0f, 20.0f * std::cos(a) + offset)};
}

bool IsScanHit(const float* texel, bool doublePrecision) {
  for (int c = 0; c < 3; ++c) {
    // The two forms differ at the limit: 0.001f widened to double lies slightly above 0.001, so a
    // texel holding 0.001f passes the double test and fails the float one.
    const bool above = doublePrecision ? std::fabs(static_cast<double>(texel[c])) > 0.001
                                       : std::fabs(texel[c]) > 0.001f;
    if (!above) return false;
  }
  return true;
}

bool KeepScanHit(KeepRule rule, const float* texel, const TVector& eye) {
  const int draw = oxu::NextRandom();
  switch (rule) {
    case KeepRule::OneInThree:
      return draw % 3 == 0;
    case KeepRule::OneInTen:
      return draw % 10 == 0;
    case KeepRule::ThinNear:
      break;
  }
  const float dx = texel[0] - eye.x, dy = texel[1] - eye.y, dz = texel[2] - eye.z;
  // The clamp keeps the divisor below between 3 and 103, so it is never 0. At distance 5, s is 5
  // and one draw in 28 keeps the texel.
  const float s = std::clamp(10.0f - std::sqrt(dx * dx + dy * dy + dz * dz), 0.0f, 10.0f);
  return draw % static_cast<int>(s * s + 3.0f) == 0;
}

void TPointSampler::Init(unsigned newSize, const ScanOptions& newOptions) {
  options = newOptions;
  size = static_cast<int>(newSize);
  target.CreateFloat(size, size, 0);
  readBack.assign(static_cast<size_t>(size) * size * 4, 0.0f);
  preview = cv::Mat::zeros(size, size, CV_8UC3);
  if (!options.programFolder.empty())
    program.Load(options.programFolder + "v_Material1.cpp", options.programFolder + "f_Material1.cpp");
  target.Unbind();
}

void TPointSampler::BeginScan() {
  target.AttachColorTexture(1, target.ColorTextures[0]);
  glDisable(GL_MULTISAMPLE);
  glViewport(0, 0, size, size);
}

void TPointSampler::RenderView(const ScanView& view, float fieldOfView, const std::function<void()>& draw) {
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  float viewProjection[16];
  // The texture matrix stack of unit 0 serves as a calculator for projection times view. The pop
  // restores the matrix, but the matrix mode is still GL_TEXTURE when draw runs.
  glActiveTexture(GL_TEXTURE0);
  glMatrixMode(GL_TEXTURE);
  glPushMatrix();
  glLoadIdentity();
  gluPerspective(fieldOfView, 1.0, 0.01, 50.0);
  gluLookAt(view.eye.x, view.eye.y, view.eye.z, view.centre.x, view.centre.y, view.centre.z, 0, 1, 0);
  glGetFloatv(GL_TEXTURE_MATRIX, viewProjection);
  glPopMatrix();

  program.Bind();
  SetUpScanUniforms(program, viewProjection, options);
  glEnable(GL_DEPTH_TEST);
  draw();
  program.Unbind();

  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, size, size, GL_RGBA, GL_FLOAT, readBack.data());
}

void TPointSampler::GatherView(const ScanView& view, KeepRule rule) {
  const size_t visited = static_cast<size_t>(size) * size >= 3 ? static_cast<size_t>(size) * size - 3 : 0;
  uint8_t* previewBytes = preview.data;
  for (size_t j = 0; j < visited; ++j) {
    const float* texel = &readBack[4 * j];
    if (options.writePreview) {
      // Going through a 64-bit integer and a mask makes values outside 0 to 255 wrap: 300.7 gives
      // 44 and -1.5 gives 255.
      for (int c = 0; c < 3; ++c)
        previewBytes[3 * j + c] = static_cast<uint8_t>(static_cast<int64_t>(texel[c]) & 0xFF);
    }
    if (!IsScanHit(texel, options.doublePrecisionHits)) continue;
    if (KeepScanHit(rule, texel, view.eye)) points.insert(points.end(), texel, texel + 4);
  }
}

void TPointSampler::FillBuffer(PointBuffer& out) const {
  const int count = static_cast<int>(points.size() / 4);
  out.Create(count);
  if (count > 0) out.Update(points.data());
}

void TPointSampler::ScanMesh(TMesh* mesh, PointBuffer& out) {
  oxu::SeedRandom(kScanSeed);
  BeginScan();
  points.clear();
  for (int i = 0; i < kScanViews; ++i) {
    const ScanView view = ScanViewAt(options.path, i);
    RenderView(view, options.fieldOfView, [&] {
      if (options.cullFaces) glEnable(GL_CULL_FACE);
      if (mesh != nullptr) mesh->Draw(-1);
    });
    GatherView(view, options.keep);
    if (options.showPreviewEvery > 0 && i % options.showPreviewEvery == 0) {
      oxu::ProgramImageWindows().ShowImage("AO calculations", preview);
      oxu::ProgramImageWindows().WaitKey(1);
    }
    if (options.printEachView) std::printf("current scene: %zu\n", points.size());
  }
  FillBuffer(out);
}

// The path, keep, fieldOfView and cullFaces options play no part here; the arguments and a fixed
// rule replace them. outs must point to at least as many buffers as frames.
void TPointSampler::ScanAnimated(const ScanView& view, float fieldOfView, const FrameDraw& draw, PointBuffer* outs,
                                 int frames) {
  BeginScan();
  for (int k = 0; k < frames; ++k) {
    oxu::SeedRandom(kScanSeed);
    points.clear();
    RenderView(view, fieldOfView, [&] { draw(k, program); });
    GatherView(view, KeepRule::OneInThree);
    if (options.showPreviewEvery > 0 && k % options.showPreviewEvery == 0) {
      oxu::ProgramImageWindows().ShowImage("AO calculations", preview);
      oxu::ProgramImageWindows().WaitKey(1);
    }
    std::printf("current animation scene: %zu\n", points.size());
    FillBuffer(outs[k]);
  }
}
