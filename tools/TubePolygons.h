// Tube polygons along a curve: for every point triple of a TSpline, one short tube piece of quads from
// a ring around the segment's start to a ring part of the way towards its end, written as
// TStrokePolygon records for the stroke operations.
//
// Piece i (i = 0 .. count - 3; nothing for the last segment) runs from point i towards point i + 1 with
// the frame of that segment at its start and the frame of the next segment at its end (up vector
// (0, 0, 1); a segment parallel to it has no frame and its ring collapses to the centre). Its ring is
// cut into `segments` quads, quad j spanning the angles j / segments and (j + 1) / segments of a turn,
// corners in the order start(a), end(a), end(a'), start(a'). Polygons come out piece by piece, quad by
// quad: (count - 2) x segments of them; a curve of fewer than three points or segments <= 0 gives none.
//
//   BuildTubePolygons       ribbon, ends at 0.7 of the segment; taper J = (1 - min(i, 5) / 5) x 0.3,
//                           radius along N 0.12 + J (even i) or 0.1 + J (odd i), along B J + 0.02
//   BuildRoundTubePolygons  round, ends at 0.9 of the segment; radius (1 - i / count)^2 x 0.18, x 0.2
//                           for i < 2, x 0.3 for every i that is a multiple of 4
//
// CPU-only: any thread may fill a list it owns.
#pragma once
#include "math/TSpline.h"
#include "tools/TStrokePolygon.h"

void BuildTubePolygons(TStrokePolygonList& list, const TSpline& curve, int segments);
void BuildRoundTubePolygons(TStrokePolygonList& list, const TSpline& curve, int segments);
