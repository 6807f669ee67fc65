/*
 * Turns a curve into short separate tube pieces, each a closed band of quads between two rings.
 * The two public builders differ only in how far a piece reaches and in the radii, which they pass
 * to one shared template as a function of the piece index. The target list is emptied first, so
 * nothing accumulates between calls.
 */
#include "tools/TubePolygons.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kFullTurn = 6.2831855f;

struct Frame {
  TVector n, b;
};

struct Radii {
  float alongN, alongB;
};

template <typename RadiiOf>
void BuildPieces(TStrokePolygonList& list, const TSpline& curve, int segments, float endFactor, RadiiOf radiiOf) {
  list.clear();
  // A count larger than the stored points is cut down to them, so i + 2 stays in range.
  const int count = std::min(curve.count, static_cast<int>(curve.points.size()));
  const TVector up(0.0f, 0.0f, 1.0f);
  for (int i = 0; i < count - 2; ++i) {
    const TVector& p0 = curve.points[static_cast<std::size_t>(i)];
    const TVector& p1 = curve.points[static_cast<std::size_t>(i) + 1];
    const TVector& p2 = curve.points[static_cast<std::size_t>(i) + 2];

    const TVector t = TVector::Unit(p1 - p0);
    Frame start;
    start.n = TVector::Unit(up.Cross(t).Cross(t));
    start.b = TVector::Unit(start.n.Cross(t));

    const TVector t2 = TVector::Unit(p2 - p1);
    Frame end;
    end.n = TVector::Unit(up.Cross(t2).Cross(t2));
    // Already of unit length, since n and t2 are perpendicular unit vectors.
    end.b = end.n.Cross(t2);

    const TVector endCentre = p0 + (p1 - p0) * endFactor;
    const Radii r = radiiOf(i, count);
    auto ring = [&](const TVector& centre, const Frame& f, float angle) {
      return centre + f.b * r.alongB * std::sin(angle) + f.n * r.alongN * std::cos(angle);
    };
    for (int j = 0; j < segments; ++j) {
      const float a = (static_cast<float>(j) / static_cast<float>(segments)) * kFullTurn;
      const float a2 = (static_cast<float>(j + 1) / static_cast<float>(segments)) * kFullTurn;
      TStrokePolygon quad;
      // With 4 segments, quad 1 spans +b to -n; neighbouring quads share an edge.
      quad.points = {ring(p0, start, a), ring(endCentre, end, a), ring(endCentre, end, a2), ring(p0, start, a2)};
      list.push_back(std::move(quad));
    }
  }
}

}  // namespace

void BuildTubePolygons(TStrokePolygonList& list, const TSpline& curve, int segments) {
  BuildPieces(list, curve, segments, 0.7f, [](int i, int) {
    // Piece 0 gets radii 0.42 and 0.32; from piece 5 on the taper is 0.
    const float taper = (1.0f - static_cast<float>(std::min(i, 5)) / 5.0f) * 0.3f;
    return Radii{(i % 2 == 0 ? 0.12f : 0.1f) + taper, taper + 0.02f};
  });
}

void BuildRoundTubePolygons(TStrokePolygonList& list, const TSpline& curve, int segments) {
  BuildPieces(list, curve, segments, 0.9f, [](int i, int count) {
    const float along = 1.0f - static_cast<float>(i) / static_cast<float>(count);
    float r = along * along * 0.1f * 1.8f;
    if (i < 2) r *= 0.2f;
    // Both reductions hit piece 0: 0.18 x 0.2 x 0.3 = 0.0108.
    if (i % 4 == 0) r *= 0.3f;
    return Radii{r, r};
  });
}
