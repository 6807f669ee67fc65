/*
 * Plays stored collections of curves as grey line strips, and can also build such a collection
 * from slices through a triangle mesh. For playback, Render picks a collection by scene time,
 * draws it into the eye target and hands it to the blur and post passes. For building,
 * ReadSegments must first fill the vertex and index lists; BuildContours draws them, reads the
 * pixels back and traces outlines. In both directions pathCurves and valueCurves are matched by
 * index, one holding positions and the other the greys along them.
 */
#include "prototypes/Part_Lines.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <opencv2/imgproc.hpp>

#include "assets/ImageToCurveTexture.h"
#include "assets/RouterCollection.h"
#include "assets/SegmentFile.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "platform/ImageWindows.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"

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

// Moves on 20 collections a second and starts over after the last: t = 2.5 gives 50, taken modulo
// kCollections.
int Part_Lines::CollectionAt(float t) {
  const float scaled = t * 20;
  // The negated test catches NaN as well as negative times. Infinity needs its own test, because
  // fmod would turn it into NaN, which has no valid int value.
  if (!(scaled >= 0) || std::isinf(scaled)) return 0;
  // Whole cycles are taken off first, so a clock of any size stays in range of an int.
  const double wrapped = std::fmod(std::trunc(static_cast<double>(scaled)), static_cast<double>(kCollections));
  return static_cast<int>(wrapped);
}

// Thirteen steps per unit of pointer height: 0.5 gives 6.5, cut to 6. Negative and NaN input give
// 0, and large values are capped because converting a float beyond the int range is undefined.
int Part_Lines::GreyShift(float mouseY) {
  const float s = mouseY * 13;
  if (!(s > 0)) return 0;
  return s >= 1e9f ? 1000000000 : static_cast<int>(s);
}

// Shifts the greys along the curve and wraps them: j = 9 with shift 6 and 10 values gives 5. The
// sum is made in 64 bits so a large shift cannot overflow it. Neither j nor shift may be negative,
// or the remainder could be too.
int Part_Lines::ValueIndex(int j, int shift, int valueCount) {
  if (valueCount <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(j) + shift) % valueCount);
}

// Full white is reached at a value of about 3.33.
float Part_Lines::Grey(float value) { return std::clamp(0.3f * value, 0.0f, 1.0f); }

void Part_Lines::Init() { LoadLinesPrograms(blur, material, post, texturedQuad, moon); }

void Part_Lines::Update(Data_Interface* engine) {
  // The key is cleared only when the shared update returns true; otherwise it stays set.
  if (UpdateClearingEyeOffset(engine)) engine->Keys[44] = false;
}

bool Part_Lines::ReadSegments(int index) { return oxu::ReadSegmentFile(index, segmentVertices, segmentIndices); }

void Part_Lines::DrawRouters(Data_Interface* engine) {
  // The lines use the fixed-function pipeline, so no program may be bound.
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
  // The pointer's x is an angle in radians on a circle of radius 3 around the origin.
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
  collectionFiles.Load(CollectionAt(time), routers);
  const int shift = GreyShift(mouseY);
  long long total = 0;
  // Both lists are read with one index, so valueCurves must be at least as long as pathCurves.
  for (size_t i = 0; i < routers.pathCurves.size(); ++i) {
    const TSpline& path = routers.pathCurves[i];
    const TSpline& values = routers.valueCurves[i];
    // The stored count and the real number of points may differ; the smaller one bounds the reads.
    const int valueCount = std::min(values.count, static_cast<int>(values.points.size()));
    const int pathCount = std::min(path.count, static_cast<int>(path.points.size()));
    glColor3f(0.1f, 0.1f, 0.1f);
    glBegin(GL_LINE_STRIP);
    for (int j = 0; j < pathCount; ++j) {
      // A path without values is drawn black, and ValueIndex is not called for it.
      const float g = valueCount > 0 ? Grey(values.points[static_cast<size_t>(ValueIndex(j, shift, valueCount))].x) : 0;
      glColor3f(g, g, g);
      const TVector& p = path.points[static_cast<size_t>(j)];
      // Stored curves are in thousands of units; a coordinate of 1000 becomes 1, which fits the
      // camera 3 units away.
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

// Turns a traced coordinate into a pixel index inside the image: with w = 1000, -3 gives 0 and
// 1000.4 gives 999. NaN fails the comparison and gives 0, and the cap at 1e9 keeps the conversion
// within an int.
int Part_Lines::GreyColumn(float px, int w) {
  const int x = px >= 0 ? static_cast<int>(std::min(px, 1e9f)) : 0;
  return std::clamp(x, 0, std::max(0, w - 1));
}

int Part_Lines::GreyRow(float py, int h) { return GreyColumn(py, h); }

namespace {

// Leaves the projection matrix current and reset, so the caller's glOrtho must come next;
// LookAtSlice then switches to the modelview matrix.
void ClearForSlice() {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_POLYGON_SMOOTH);
  glDisableClientState(GL_VERTEX_ARRAY);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
}

// Stands 3000 units from the vertical axis at height 1000 and looks level at it, so theta alone
// chooses the direction of the slice.
void LookAtSlice(double theta) {
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  gluLookAt(3000 * std::cos(theta), 1000, 3000 * std::sin(theta), 0, 1000, 0, 0, 1, 0);
  glDisable(GL_TEXTURE_2D);
}

}  // namespace

// Makes 20 slices, drawing the mesh twice for each: first only a slab 30 units deep, whose covered
// pixels give the outlines, then the full depth from the same angle, whose pixels give the greys
// along them. The result replaces what out held, and is empty when there is no renderer or window
// size.
void Part_Lines::BuildContours(RouterCollection& out, oxu::ImageWindows* windows) {
  const int w = renderer ? renderer->windowWidth : 0;
  const int h = renderer ? renderer->windowHeight : 0;
  // A fixed seed gives the same slices on each run.
  oxu::SeedRandom(42342);
  glUseProgram(0);
  out.pathCurves.clear();
  out.valueCurves.clear();
  if (w <= 0 || h <= 0) return;
  oxu::ImageWindows& shown = windows ? *windows : oxu::ProgramImageWindows();
  cv::Mat colour(h, w, CV_8UC3), mask(h, w, CV_8UC1);
  const GLuint list = glGenLists(1);
  contourList = list;
  // Rows must be packed without padding to match the images: at a width of 1001 a row is 3003
  // bytes, which the default alignment of 4 would stretch to 3004 and so shift each following row.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const size_t pixels = static_cast<size_t>(w) * static_cast<size_t>(h);
  for (int e = 0; e < 20; ++e) {
    std::printf("==> %d\n", e);
    ClearForSlice();
    // The result is dropped, here and two lines on, but each call advances the seeded sequence;
    // removing one would change the slices.
    RandomUnit();
    const double theta = RandomUnit() * 1000.0;
    RandomUnit();
    // A random value of 0.5 gives 2750, so the slab runs from 2750 to 2780, a little before the
    // axis at 3000.
    const double f = (RandomUnit() * 0.2 + 0.4) * 1500 + 2000;
    const int nearPlane = static_cast<int>(f), farPlane = static_cast<int>(f + 30);
    std::printf("%d, %d\n", nearPlane, farPlane);
    glOrtho(-1000, 1000, -1000, 1000, nearPlane, farPlane);
    LookAtSlice(theta);
    glDisable(GL_DEPTH_TEST);
    if (e == 0) {
      // The first slice records the triangles while drawing them, and later draws replay the list.
      // It holds no matrix calls, so each replay uses the slice's current view.
      glNewList(list, GL_COMPILE_AND_EXECUTE);
      glColor3f(1, 1, 1);
      glBegin(GL_TRIANGLES);
      const size_t vertexCount = segmentVertices.size();
      // Adding 2 on the left drops an incomplete last triple and avoids the underflow that size()
      // - 2 would have on an empty list.
      for (size_t t = 0; t + 2 < segmentIndices.size(); t += 3) {
        const int32_t i0 = segmentIndices[t], i1 = segmentIndices[t + 1], i2 = segmentIndices[t + 2];
        // ReadSegments checks every index; lists filled by other means are checked here.
        if (i0 < 0 || i1 < 0 || i2 < 0 || static_cast<size_t>(i0) >= vertexCount ||
            static_cast<size_t>(i1) >= vertexCount || static_cast<size_t>(i2) >= vertexCount)
          continue;
        const TVector& p0 = segmentVertices[static_cast<size_t>(i0)];
        const TVector& p1 = segmentVertices[static_cast<size_t>(i1)];
        const TVector& p2 = segmentVertices[static_cast<size_t>(i2)];
        TVector u = p0 - p1, v = p2 - p1;
        u.Normalize();
        v.Normalize();
        // The cross product of two unit edges has a z between -1 and 1, so the shade stays between
        // 0.1 and 0.9. Even the darkest triangle, a byte of about 25, passes the mask's threshold
        // of 1.
        const float shade = std::clamp(0.4f * u.Cross(v).z + 0.5f, 0.0f, 1.0f);
        glColor3f(shade, shade, shade);
        glVertex3f(p0.x, p0.y, p0.z);
        glVertex3f(p1.x, p1.y, p1.z);
        glVertex3f(p2.x, p2.y, p2.z);
      }
      glEnd();
      glEndList();
    } else {
      glCallList(list);
    }
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, colour.data);
    for (size_t i = 0; i < pixels; ++i) mask.data[i] = colour.data[3 * i] > 1 ? 255 : 0;
    std::vector<TSpline> contours;
    // Must run before the mask is overwritten by the second picture below.
    ExtractContours(nullptr, mask, contours, 0);

    ClearForSlice();
    glOrtho(-1000, 1000, -1000, 1000, 0, 10000);
    LookAtSlice(theta);
    // With the depth test on, the nearest surface supplies the grey. The mask made from this
    // picture feeds only the preview; the curves read colour directly.
    glEnable(GL_DEPTH_TEST);
    glCallList(list);
    glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, colour.data);
    for (size_t i = 0; i < pixels; ++i) mask.data[i] = colour.data[3 * i];
    cv::dilate(mask, mask, cv::Mat(), cv::Point(-1, -1), 2);
    cv::GaussianBlur(mask, mask, cv::Size(5, 5), 0);

    for (const TSpline& contour : contours) {
      // Outlines of 40 points or fewer are dropped.
      if (contour.count <= 40) continue;
      TSpline path(3), values(3);
      path.SetClosed(true);
      values.SetClosed(true);
      for (const TVector& q : contour.points) {
        const int column = GreyColumn(q.x, w), row = GreyRow(q.y, h);
        const float grey = colour.data[3 * (static_cast<size_t>(row) * static_cast<size_t>(w) + column)] / 255.0f;
        // Centres the pixels and doubles them: in a 1000-pixel window 500 becomes 0 and 1000
        // becomes 1000, matching the projection's half-width. A near plane of 2750 gives a depth
        // of -240.
        TVector p((q.x - 500) * 2, (q.y - 500) * 2, static_cast<float>(nearPlane - 2990));
        const float a = 0, b = static_cast<float>(theta), c = 0;
        RotateVectorByAngles(p, a, b, c);
        path.AddPoint(p);
        // The grey is repeated in all three coordinates; DrawRouters reads only x.
        values.AddPoint(TVector(grey, grey, grey));
      }
      // Both curves are added together, which keeps the two lists matched by index.
      out.pathCurves.push_back(path);
      out.valueCurves.push_back(values);
    }
    if (e == 0 || e == 10) {
      shown.ShowImage("contours", mask);
      shown.WaitKey(1);
    }
  }
  glDeleteLists(list, 1);
}

oxu::HeadsetView Part_Lines::HeadsetPlacement() const {
  // The contour lines are framed by the scene's own camera in both eyes: the eye matrices are not
  // read.
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
