// TStrokePolygon: the polygon record of the stroke tools, and the list operations on it (the text
// reader, the merge into one pen path, the sort by height, the reversal).
//
// Stroke polygon text files are read as blank-separated words and numbers (blanks and line ends are
// the same):
//   - words are skipped up to the first word "v"; then vertices "x y z" follow, each vertex after the
//     first introduced by another "v"; the first other word ends the vertex list;
//   - when that word is not "f", words are skipped up to the next word "f" (a first face that follows
//     the last vertex directly is the first face);
//   - faces follow up to the end of the file: items of an integer vertex number (counted from 1)
//     followed by two non-blank characters (read and thrown away, as in "7//"), until the next
//     non-blank character is the letter f or the file ends; every face becomes one polygon of the
//     vertices its items name, in item order.
// An item cut off by the end of the file (inside or right after its number, or between its two
// characters) is dropped; a face whose only item is cut off, or a file with no face at all, gives a
// polygon without points. A text whose polygons all lack points (no face, no vertex) is named in one
// line "Stroke polygons: <file>: holds no faces", unless a line below already says why. Coordinates are read by the text-number rule (platform/TextNumber.h): what
// a float holds is read, below its range as 0, while "nan", "inf" and numbers beyond the float range
// are refused. Input outside this form (a vertex number that is not a number, a vertex whose three
// numbers cannot be read or are refused, faces of three numbers a corner) ends the reading as if the
// file ended there, with one line "Stroke polygons: <file>: line <n>: <what>; reading stopped there"
// on standard error; items that name no vertex read (outside 1..V) are left out of their face and
// reported in one such line.
//
// CPU-only: any thread may use a list it owns.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "math/TVector.h"

class TStrokePolygon {
 public:
  // The corners or path points, in order; in a pen path z is the pen size (0: pen lifted).
  std::vector<TVector> points;
  double value = 0.0;
  int tag = 0;
};

using TStrokePolygonList = std::vector<TStrokePolygon>;

// Replaces the list by the faces of the text file at path (resolved through oxu::ResolvePath). A file
// that cannot be opened is reported and leaves the list as it was.
void LoadStrokePolygons(TStrokePolygonList& list, std::string path);
// The same over the file's text; name is used in messages.
void ParseStrokePolygons(TStrokePolygonList& list, std::string_view text, std::string_view name);

// Replaces the list by one polygon holding every point of every polygon in order; at both ends of a
// step longer than 0.4 (measured after earlier steps changed their ends) z becomes 0.
void MergeStrokePolygons(TStrokePolygonList& list);

// Sorts the list so that polygons whose first point has the greater y come first; the order among
// equal heights is not defined. Polygons without points, or whose first y is not a number, have no
// height: they go after all others.
void SortStrokePolygons(TStrokePolygonList& list);
// True when a's first point lies higher in y than b's; false when either has no point or a y that is
// not a number.
bool StrokePolygonHigher(const TStrokePolygon& a, const TStrokePolygon& b);

void ReverseStrokePolygons(TStrokePolygonList& list);
