#include "prototypes/Part_Lines.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/RouterCollection.h"
#include "assets/SegmentFile.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"

void LoadLinesPrograms(TShader& blur, TShader& material, TShader& post, TShader& texturedQuad, TTexture& moon) {
  blur.Load("../shaders/lines/v_blur.cpp", "../shaders/lines/f_blur.cpp");
  material.Load("../shaders/lines/v_Material1.cpp", "../shaders/lines/f_Material2.cpp");
  post.Load("../shaders/lines/v_postprocess.cpp", "../shaders/lines/f_postprocessSSAO.cpp");
  texturedQuad.Load("../shaders/lines/v_pointsVRSimpletexturedquad.cpp",
                    "../shaders/lines/f_pointsVRSimpletexturedquad.cpp");
  moon.LoadFromFile("..//resources//moon2.jpg", false);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

int Part_Lines::CollectionAt(float t) {
  const float scaled = t * 20;
  if (!(scaled >= 0) || std::isinf(scaled)) return 0;
  // Whole cycles are taken off first, so a clock of any size stays in range of an int.
  const double wrapped = std::fmod(std::trunc(static_cast<double>(scaled)), static_cast<double>(kCollections));
  return static_cast<int>(wrapped);
}

int Part_Lines::GreyShift(float mouseY) {
  const float s = mouseY * 13;
  if (!(s > 0)) return 0;
  return s >= 1e9f ? 1000000000 : static_cast<int>(s);
}

int Part_Lines::ValueIndex(int j, int shift, int valueCount) {
  if (valueCount <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(j) + shift) % valueCount);
}

float Part_Lines::Grey(float value) { return std::clamp(0.3f * value, 0.0f, 1.0f); }

void Part_Lines::Init() { LoadLinesPrograms(blur, material, post, texturedQuad, moon); }

bool Part_Lines::ReadSegments(int index) { return oxu::ReadSegmentFile(index, segmentVertices, segmentIndices); }

void Part_Lines::DrawRouters(Data_Interface* engine) {
  glUseProgram(0);
  glClearColor(0, 0, 0.05f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glDisableClientState(GL_VERTEX_ARRAY);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 1, 0.1, 20);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const double m = engine->MouseX;
  gluLookAt(3 * std::sin(m), 0, 3 * std::cos(m), 0, 0, 0, 0, 1, 0);
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  glLineWidth(1);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);

  const float mouseY = engine->MouseY;
  std::printf("mouse: %g\n", static_cast<double>(mouseY));
  RouterCollection routers;
  routers.Load(CollectionAt(time));
  const int shift = GreyShift(mouseY);
  long long total = 0;
  for (size_t i = 0; i < routers.pathCurves.size(); ++i) {
    const TSpline& path = routers.pathCurves[i];
    const TSpline& values = routers.valueCurves[i];
    const int valueCount = std::min(values.count, static_cast<int>(values.points.size()));
    const int pathCount = std::min(path.count, static_cast<int>(path.points.size()));
    glColor3f(0.1f, 0.1f, 0.1f);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j < pathCount; ++j) {
      const float g = valueCount > 0 ? Grey(values.points[static_cast<size_t>(ValueIndex(j, shift, valueCount))].x) : 0;
      glColor3f(g, g, g);
      const TVector& p = path.points[static_cast<size_t>(j)];
      glVertex3f(p.x * 0.001f, p.y * 0.001f, p.z * 0.001f);
      ++total;
    }
    glEnd();
  }
  std::printf("totalpoints: %lld\n", total);
}

void Part_Lines::Render(Data_Interface* engine) {
  renderer = engine->Renderer;
  eye = engine->Eye;
  engine->Aux[0] = fade;
  renderer->BeginEyeTarget(eye);
  DrawRouters(engine);
  renderer->ResolveEyeTarget(eye);
  BlurPostPass(post);
}
