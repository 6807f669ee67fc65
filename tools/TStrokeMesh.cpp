/*
 * Turns a mesh of polygons into pictures by two routes: DrawStrokeMesh sends it straight to OpenGL
 * in immediate mode, while the stipple and outline functions compute points for splines. Those two
 * transform the corners on the CPU with a column-major model-view matrix and append one new curve
 * a call to the caller's list. Their overloads without a matrix read OpenGL's current one and
 * therefore need a current context. Stippling restarts the random generator at each call, so an
 * unchanged mesh keeps its dots in the same places along the spokes.
 */
#include "tools/TStrokeMesh.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

#include "platform/Random.h"

namespace {

constexpr std::uint32_t kStrokeSeed = 42323;
constexpr float kBuiltInLight = 0.707f;

// Applies an affine matrix: the bottom row is ignored and nothing is divided by w. Only the
// pointer is kept, so the matrix must outlive this object.
struct EyeSpace {
  const float* m;
  TVector operator()(const TVector& p) const {
    return TVector(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                   m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
  }
};

// Indices wrap, so corner n is corner 0 again and loops can run one past the end to close the
// outline. The polygon must have at least one point, or the remainder divides by zero.
const TVector& Corner(const TStrokePolygon& polygon, std::size_t k) { return polygon.points[k % polygon.points.size()]; }

TVector Warped(const TStrokeMesh& mesh, const TVector& p, float time, int index) {
  if (!mesh.warp) return p;
  TVector out;
  mesh.warp(&out, &p, time, index);
  return out;
}

// NaN has to be caught first because clamp passes it through, and converting it to an integer
// polygon index would be undefined.
float UnitFraction(float f) { return std::isnan(f) ? 0.0f : std::clamp(f, 0.0f, 1.0f); }

void AppendAndOpen(std::vector<TSpline>& curves, TSpline&& curve) {
  curves.push_back(std::move(curve));
  // Opens every curve in the list, including those the caller had put there before. The new curve
  // is appended even when it received no points.
  for (TSpline& c : curves) c.SetClosed(false);
}

void ReadModelView(float m[16]) { glGetFloatv(GL_MODELVIEW_MATRIX, m); }

void Vertex(const TVector& p) { glVertex3f(p.x, p.y, p.z); }

}  // namespace

void DrawStrokeMesh(const TStrokeMesh& mesh, const TVector& fillColour, const TVector& lineColour, float scale) {
  const float s = scale * 1.5f;
  // The scale is multiplied into the current matrix and left there, so a caller that needs the old
  // matrix must save it. Two calls with scale 1 compound to 2.25.
  glScalef(s, s, s);
  glLineWidth(1.0f);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDepthMask(GL_TRUE);

  glColor4f(fillColour.x, fillColour.y, fillColour.z, 1.0f);
  for (const TStrokePolygon& polygon : mesh.polygons) {
    const std::size_t n = polygon.points.size();
    if (n < 2) continue;
    TVector centre;
    for (const TVector& p : polygon.points) centre += p;
    centre *= 1.0f / static_cast<float>(n);
    // Corners running counter-clockwise as seen by the viewer give a normal towards the viewer:
    // around a centre at the origin, (1, 0, 0) and (0, 1, 0) give +z.
    const TVector normal = TVector::Unit((centre - polygon.points[0]).Cross(centre - polygon.points[1]));
    glBegin(GL_TRIANGLE_FAN);
    glNormal3f(normal.x, normal.y, normal.z);
    Vertex(centre);
    // The first rim corner is repeated to close the fan: a square sends its centre and five rim
    // vertices, making four triangles.
    for (std::size_t k = 0; k <= n; ++k) Vertex(Corner(polygon, k));
    glEnd();
  }

  glEnable(GL_BLEND);
  // Lines and points are added to the colours already drawn, so a black lineColour leaves the fill
  // unchanged.
  glBlendFunc(GL_ONE, GL_ONE);
  glColor4f(lineColour.x, lineColour.y, lineColour.z, 1.0f);
  for (const TStrokePolygon& polygon : mesh.polygons) {
    if (polygon.points.size() < 2) continue;
    glBegin(GL_LINE_STRIP);
    for (std::size_t k = 0; k <= polygon.points.size(); ++k) Vertex(Corner(polygon, k));
    glEnd();
  }
  glPointSize(1.0f);
  for (const TStrokePolygon& polygon : mesh.polygons) {
    if (polygon.points.size() < 2) continue;
    glBegin(GL_POINTS);
    for (std::size_t k = 0; k <= polygon.points.size(); ++k) Vertex(Corner(polygon, k));
    glEnd();
  }

  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
}

void StippleStrokeMesh(const TStrokeMesh& mesh, const float modelView[16], float time, std::vector<TSpline>& curves,
                       bool stipple, float density, int edgeStride, float startFraction, float endFraction) {
  const EyeSpace eye{modelView};
  oxu::SeedRandom(kStrokeSeed);
  int edgeCounter = 0;
  TSpline curve;
  // A direction no longer than 0.01 counts as not set, and the built-in light from between +x and
  // +z is used instead.
  const bool ownLight = static_cast<double>(mesh.lightDirection.Length()) > 0.01;
  const float edgeSize = mesh.sizeA * 0.1f * mesh.sizeB;
  // A stride of 0 or less visits each edge in turn; a stride of 2 visits every third.
  const std::size_t edgeStep = static_cast<std::size_t>(std::max(edgeStride, 0)) + 1;

  const float count = static_cast<float>(mesh.polygons.size());
  const float end = count * UnitFraction(endFraction);
  // The start is rounded down and the end is exclusive: with 10 polygons, fractions 0.25 and 0.5
  // give 2 and 5, so polygons 2, 3 and 4 are taken.
  for (int k = static_cast<int>(count * UnitFraction(startFraction)); static_cast<float>(k) < end; ++k) {
    const TStrokePolygon& polygon = mesh.polygons[static_cast<std::size_t>(k)];
    const std::size_t n = polygon.points.size();
    if (n < 2) continue;

    TVector centre;
    if (stipple) {
      for (const TVector& p : polygon.points) centre += Warped(mesh, p, time, 0);
      centre *= 1.0f / static_cast<float>(n);
    }
    const TVector eyeCentre = eye(centre);
    const TVector normal = TVector::Unit((eyeCentre - eye(polygon.points[0])).Cross(eyeCentre - eye(polygon.points[1])));
    float d = ownLight ? TVector::Dot(normal, mesh.lightDirection) : kBuiltInLight * normal.x + kBuiltInLight * normal.z;
    if (d < 0.0f) d = 0.0f;
    // The sixth power gathers the dots on faces turned to the light: 0.9 leaves about 0.53, but
    // 0.5 only about 0.016.
    float light = std::pow(d, 6.0f);

    if (stipple) {
      for (std::size_t r = 0; r <= n; ++r) {
        // Density compounds from pass to pass. A triangle with light 1 and density 0.5 gets limits
        // of 17.5, 8.75, 4.375 and 2.1875, which make 18, 9, 5 and 3 dots.
        light *= density;
        const float dots = std::max(light, 0.0f) * 35.0f;
        // A density so large that the light term overflows draws nothing rather than for ever.
        if (!std::isfinite(dots)) continue;
        for (std::size_t m = 0; static_cast<float>(m) < dots; ++m) {
          const TVector a = Warped(mesh, Corner(polygon, m), time, 0);
          const float u = static_cast<float>(oxu::NextRandom() % 10000) * 0.0001f;
          // Places the dot on the line from a corner to the centre, from the corner itself (u = 0)
          // to just short of the centre (u = 0.9999).
          const TVector p = eye(a + (centre - a) * u);
          // Eye-space z is negative ahead of the viewer, so dots shrink with distance: z = -10
          // gives 0.7, whose fifth power is about 0.17.
          const float s = p.z * 0.03f + 1.0f;
          const float size = 0.15f * std::pow(s, 5.0f) * mesh.sizeA * mesh.sizeB;
          curve.AddPoint(TVector(p.x, p.y, size));
        }
      }
    }

    if (normal.z > 0.0f) {
      for (std::size_t e = 0; e <= n; e += edgeStep) {
        ++edgeCounter;
        const TVector a = Warped(mesh, Corner(polygon, e), time, edgeCounter);
        const TVector b = Warped(mesh, Corner(polygon, e + 1), time, edgeCounter);
        const float reach = (a - b).Length() * 10.0f * density;
        // At least 2 steps keep the divisor steps - 1 from being zero, and 80 bounds long edges. A
        // reach of 5 samples the edge at 0, 0.25, 0.5, 0.75 and 1.
        const int steps = std::isnan(reach) ? 2 : static_cast<int>(std::clamp(reach, 2.0f, 80.0f));
        // A sine wave over the edge counter moves on with time, so the edges drawn half as large
        // again travel along the mesh.
        const double flash = std::sin(edgeCounter * 0.4 - static_cast<double>(time) * 3.0);
        const float size = flash > 0.9 ? edgeSize * 1.5f : edgeSize;
        for (int l = 0; l < steps; ++l) {
          const TVector p = eye(a + (b - a) * (static_cast<float>(l) / static_cast<float>(steps - 1)));
          curve.AddPoint(TVector(p.x, p.y, size));
        }
      }
    }
  }
  AppendAndOpen(curves, std::move(curve));
}

void StippleStrokeMesh(const TStrokeMesh& mesh, float time, std::vector<TSpline>& curves, bool stipple, float density,
                       int edgeStride, float startFraction, float endFraction) {
  float m[16];
  ReadModelView(m);
  StippleStrokeMesh(mesh, m, time, curves, stipple, density, edgeStride, startFraction, endFraction);
}

void OutlineStrokeMesh(const TStrokeMesh& mesh, const float modelView[16], std::vector<TSpline>& curves) {
  const float* m = modelView;
  oxu::SeedRandom(kStrokeSeed);
  TSpline curve;
  for (const TStrokePolygon& polygon : mesh.polygons) {
    const std::size_t n = polygon.points.size();
    for (std::size_t e = 1; e <= n; ++e) {
      const TVector& a = Corner(polygon, e);
      // With a factor of 1 this is the edge's far corner, so a triangle contributes corners 2, 0
      // and 1, each added twice.
      const TVector p = a + (Corner(polygon, e + 1) - a) * 1.0f;
      const TVector point(m[0] * p.x + m[4] * p.y + m[12], m[1] * p.x + m[5] * p.y + m[13], p.z * mesh.sizeA * mesh.sizeB);
      curve.AddPoint(point);
      curve.AddPoint(point);
    }
  }
  AppendAndOpen(curves, std::move(curve));
}

void OutlineStrokeMesh(const TStrokeMesh& mesh, std::vector<TSpline>& curves) {
  float m[16];
  ReadModelView(m);
  OutlineStrokeMesh(mesh, m, curves);
}
