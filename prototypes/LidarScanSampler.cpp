/*
 * Turns rendered geometry into point clouds by drawing it into a float target, reading the texels
 * back and keeping a random share of them. Both scans call SetUp once and then View per camera or
 * pose; View appends the kept texels to the shared points vector, which the scans clear and
 * upload. ScanMesh gathers all its views into one buffer, while ScanAnimated starts afresh for
 * each pose. Init must come first, since it sizes the target, the read-back array and the preview
 * alike.
 */
#include "prototypes/LidarScanSampler.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "animation/body.h"
#include "assets/TMesh.h"
#include "math/TMat4.h"
#include "platform/ImageWindows.h"
#include "platform/Random.h"

void LidarScanSampler::Init(int sideSize, const std::string& folder) {
  size = std::max(1, sideSize);
  target.CreateFloat(size, size, 0);
  readBack.assign(static_cast<size_t>(size) * size * 4, 0.0f);
  preview = cv::Mat(size, size, CV_8UC3, cv::Scalar(0, 0, 0));
  program.Load(folder + "v_Material1.cpp", folder + "f_Material1.cpp");
}

// Nearby surfaces cover more texels, so they are thinned harder. At distance 0 one draw in 103 is
// kept, at 5 one in 28, and from 10 outward one in 3. The added 3 also keeps the divisor above
// zero.
bool LidarScanSampler::TurningKeeps(double distance, int draw) {
  const double s = std::clamp(10.0 - distance, 0.0, 10.0);
  const int k = static_cast<int>(s * s + 3);
  return draw % k == 0;
}

void LidarScanSampler::SetUp() {
  target.AttachColorTexture(1, target.ColorTextures[0]);
  glDisable(GL_MULTISAMPLE);
  glViewport(0, 0, size, size);
}

template <typename Draw, typename Keep>
void LidarScanSampler::View(int view, const float eye[3], const float centre[3], float fovDegrees, Draw draw,
                            Keep keep, const char* label) {
  // Clearing to zero makes uncovered texels fail the hit test below.
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // The view-projection is built on the texture stack of unit 0, selected before the push so that
  // push and pop land on the same stack.
  float viewProjection[16];
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  glPushMatrix();
  glLoadIdentity();
  // The far plane limits each view to surfaces within 50 units of depth; the aspect of 1 matches
  // the square target.
  gluPerspective(fovDegrees, 1.0, 0.01, 50);
  gluLookAt(eye[0], eye[1], eye[2], centre[0], centre[1], centre[2], 0, 1, 0);
  glGetFloatv(GL_TEXTURE_MATRIX, viewProjection);
  glPopMatrix();

  program.Bind();
  program.SetFloat("IsReflection", 0.0f);
  program.SetMat4("MV", viewProjection);
  const TMat4 identity;
  program.SetMat4("Local", identity.m);
  glEnable(GL_DEPTH_TEST);
  draw();
  program.Unbind();
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glReadPixels(0, 0, size, size, GL_RGBA, GL_FLOAT, readBack.data());

  uint8_t* pixels = preview.ptr<uint8_t>(0);
  const size_t texels = static_cast<size_t>(size) * size;
  for (size_t j = 0; j + 3 < texels; ++j) {
    const float* t = &readBack[4 * j];
    const bool hit = std::fabs(static_cast<double>(t[0])) > 0.001 && std::fabs(static_cast<double>(t[1])) > 0.001 &&
                     std::fabs(static_cast<double>(t[2])) > 0.001;
    // keep runs only for hits, so the random sequence advances once per covered texel, not once
    // per texel.
    if (hit && keep(t[0], t[1], t[2])) points.insert(points.end(), t, t + 4);
    // Shows the low byte of the truncated coordinate: 3.7 becomes 3 and -1 becomes 255. Going
    // through int64_t keeps negative values defined, which a direct cast to uint8_t would not.
    for (int c = 0; c < 3; ++c) pixels[3 * j + c] = static_cast<uint8_t>(static_cast<int64_t>(t[c]) & 0xFF);
  }
  if (view % 10 == 0) {
    oxu::ImageWindows& windows = oxu::ProgramImageWindows();
    windows.ShowImage("AO calculations", preview);
    windows.WaitKey(1);
  }
  std::printf("%s%zu\n", label, points.size());
}

void LidarScanSampler::ScanMesh(TMesh& mesh, Path path, PointBuffer& out) {
  oxu::SeedRandom(kSeed);
  points.clear();
  SetUp();
  for (int i = 0; i < 60; ++i) {
    float eye[3], centre[3];
    if (path == Path::Turning) {
      // Views are 12 degrees apart on a circle of radius 20 for the aim point. The second group
      // moves the eye and the aim point back by 8 together, so it repeats the first group's
      // directions from another place.
      const float a = static_cast<float>(i) * 6.2831855f / 30.0f;
      const bool second = i > 30;
      eye[0] = 0;
      eye[1] = 5;
      eye[2] = second ? 2.0f : 10.0f;
      centre[0] = 20 * std::sin(a);
      centre[1] = 0;
      centre[2] = 20 * std::cos(a) - (second ? 8.0f : 0.0f);
    } else {
      const bool second = i > 30;
      // Each group runs along z in steps of about 6.67, from 100 at i = 0 to -100 at i = 30; i =
      // 31 starts the lane at x = 20 from 93.3. The camera looks toward +z while it moves toward
      // -z.
      const float along = second ? static_cast<float>(i - 30) / 30.0f : static_cast<float>(i) / 30.0f;
      eye[0] = second ? 20.0f : 0.0f;
      eye[1] = 3;
      eye[2] = 100 - along * 200;
      centre[0] = eye[0];
      centre[1] = eye[1];
      centre[2] = eye[2] + 3;
    }
    const auto draw = [&] {
      if (path == Path::Driving) glEnable(GL_CULL_FACE);
      mesh.Draw(-1);
    };
    if (path == Path::Turning) {
      View(i, eye, centre, 65, draw,
           [&](float x, float y, float z) {
             const double d = std::sqrt(static_cast<double>(x - eye[0]) * (x - eye[0]) +
                                        static_cast<double>(y - eye[1]) * (y - eye[1]) +
                                        static_cast<double>(z - eye[2]) * (z - eye[2]));
             return TurningKeeps(d, oxu::NextRandom());
           },
           "current scene: ");
    } else {
      View(i, eye, centre, 65, draw, [](float, float, float) { return oxu::NextRandom() % 10 == 0; },
           "current scene: ");
    }
  }
  out.Create(static_cast<int>(points.size() / 4));
  out.Update(points.data());
}

void LidarScanSampler::ScanAnimated(body& figure, TMesh& figureMesh, PointBuffer (&out)[kPoses]) {
  SetUp();
  const float eye[3] = {0, 0, 0}, centre[3] = {0, 0, 3};
  for (int i = 0; i < kPoses; ++i) {
    // Reseeding per pose gives each one the same sequence of draws, so a pose's points do not
    // depend on the poses scanned before it.
    oxu::SeedRandom(kSeed);
    points.clear();
    View(i, eye, centre, 85,
         [&] {
           // Thirty poses span frames 1000 to 1013.05.
           figure.frame = static_cast<float>(1000 + 0.45 * i);
           TMat4 model = TMat4() * TMat4::Translate(TVec3(0, 0, 3));
           figure.DrawShaded(&figureMesh, &program, model, false);
         },
         [](float, float, float) { return oxu::NextRandom() % 3 == 0; }, "current animation scene: ");
    out[i].Create(static_cast<int>(points.size() / 4));
    out[i].Update(points.data());
  }
}
