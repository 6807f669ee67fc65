/*
 * Plots three logged curves over a coloured grid with the fixed-function pipeline and its own
 * camera. Init reads the logs and smooths each curve in place, once; after that a frame only reads
 * them. Render draws grid and curves into the eye target, resolves it, and then runs the post pass
 * into the post target.
 */
#include "prototypes/Part_FpsGraph.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstdio>

#include "assets/FpsLogger.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"

void Part_FpsGraph::SmoothForGraph(TSpline& curve) {
  // The count is kept before the first resample changes it, since both steps are measured against
  // the log's own length: 100 points become 25, then 800.
  const int n = curve.count;
  curve.SetClosed(false);
  curve.Resample(n / 4, 3);
  curve.Resample(n * 8, 3);
}

TVector Part_FpsGraph::ViewCentre(float mx, float my) { return TVector(50 - 25 * mx, 50 - 25 * my, 0); }

// The view's far plane is 300 and its near plane 0.1, so the graph is in range for a wheel between
// about -1.4 and 4.6. At wheel 0 the distance of 70 shows about 58 units of height.
float Part_FpsGraph::ViewDistance(float wheel) { return 50 * wheel + 70; }

TVector Part_FpsGraph::VerticalLineColour(int i) {
  // Multiples of 20 are also multiples of 10, so they must be tested first: 40 gives 0.6, 30 gives
  // 0.4, 33 gives 0.2.
  if (i % 20 == 0) return TVector(0.6f, 0, 0);
  if (i % 10 == 0) return TVector(0.4f, 0, 0);
  return TVector(0.2f, 0, 0);
}

TVector Part_FpsGraph::HorizontalLineColour(int i) {
  // Tested before the tens, which would otherwise claim 40 as well.
  if (i == 40) return TVector(0.9f, 0.4f, 0.2f);
  if (i % 10 == 0) return TVector(0.4f, 0, 0);
  return TVector(0.2f, 0, 0);
}

void Part_FpsGraph::Init() {
  LoadShaders();
  ReadFpsLog("c://temp//1.fps", curve1);
  ReadFpsLog("c://temp//2.fps", curve2);
  ReadFpsLog("c://temp//3.fps", curve3);
  for (TSpline* curve : {&curve1, &curve2, &curve3}) SmoothForGraph(*curve);
}

void Part_FpsGraph::LoadShaders() {
  LoadRootProgram(material, "Material1");
  LoadRootProgram(textured, "pointsVRSimpletextured");
  LoadSsaoPost(post);
}

namespace {

void Strip(const TSpline& curve, float r, float g, float b, float dy) {
  glColor3f(r, g, b);
  glBegin(GL_LINE_STRIP);
  // Bounded by both the stored points and the curve's count; a negative count draws nothing.
  const size_t n = std::min(curve.points.size(), static_cast<size_t>(std::max(curve.count, 0)));
  for (size_t i = 0; i < n; ++i) glVertex3f(curve.points[i].x, curve.points[i].y + dy, 0);
  glEnd();
}

}  // namespace

void Part_FpsGraph::RenderScene(Data_Interface* engine, bool) {
  // Both matrices are saved here and popped at the end, so the graph's camera does not leak into
  // later drawing; an early return in between would unbalance the stacks.
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glClearColor(0.1f, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45, 16.0 / 9.0, 0.1, 300);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  const TVector centre = ViewCentre(engine->MouseX2, engine->MouseY2);
  gluLookAt(centre.x, centre.y, ViewDistance(engine->Wheel), centre.x, centre.y, 0, 0, 1, 0);

  glUseProgram(0);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  glBegin(GL_LINES);
  // Lines stand at x = 0 to 199 and y = 0 to 99, so the grid has no closing line at 200 or 100.
  for (int i = 0; i < 200; ++i) {
    const TVector c = VerticalLineColour(i);
    glColor3f(c.x, c.y, c.z);
    glVertex3f(static_cast<float>(i), 0, 0);
    glVertex3f(static_cast<float>(i), 100, 0);
  }
  for (int i = 0; i < 100; ++i) {
    const TVector c = HorizontalLineColour(i);
    glColor3f(c.x, c.y, c.z);
    glVertex3f(0, static_cast<float>(i), 0);
    glVertex3f(200, static_cast<float>(i), 0);
  }
  glEnd();
  Strip(curve1, 0.5f, 0.5f, 0.5f, 0);
  Strip(curve2, 0.7f, 0.7f, 0.5f, -0.5f);
  Strip(curve3, 0.8f, 0.5f, 0.8f, 0);

  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

void Part_FpsGraph::Render(Data_Interface* engine) {
  if (finished) return;
  DebugValues(engine);
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);
  std::printf("%g\n", static_cast<double>(engine->MouseX2));
  renderer->BeginPostTarget(eye);
  PostPass(engine, post);
}

oxu::HeadsetView Part_FpsGraph::HeadsetPlacement() const {
  // The graph is framed by the scene's own camera in both eyes: the eye matrices are not read.
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
