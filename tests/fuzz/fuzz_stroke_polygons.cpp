// Stroke polygon text reader, then the list operations over what it read: every point of every
// polygon is a vertex the file defined, and the merge keeps every point.
#include <cstdlib>
#include <string_view>

#include "tests/fuzz/FuzzQuiet.h"
#include "tools/TStrokePolygon.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStrokePolygonList list;
  ParseStrokePolygons(list, std::string_view(reinterpret_cast<const char*>(data), size), "strokes.obj");
  if (list.empty()) std::abort();
  size_t points = 0;
  for (const TStrokePolygon& polygon : list) points += polygon.points.size();
  if (points > size) std::abort();
  SortStrokePolygons(list);
  ReverseStrokePolygons(list);
  MergeStrokePolygons(list);
  if (list.size() != 1 || list[0].points.size() != points) std::abort();
  return 0;
}
