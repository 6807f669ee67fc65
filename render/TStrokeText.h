// TStrokeText: text drawn with the fixed-function pipeline from a built-in stroke font. Every glyph
// is a few thick strokes, each a triangle strip on a 16 x 16 grid (x to the right, y up, in
// sixteenths of a glyph cell). Three kinds of output: console-style overlay lines in the window's
// top-left corner, text placed in the 3-D scene (a per-letter size wave and a darker outline), and
// text shortened with "..." to fit a maximum width.
//
// Glyph table: character codes 32 to 126 have their own glyphs; every other code (0 to 31, 127 and
// anything outside 0-127, such as bytes of UTF-8 text) draws the box glyph, a hollow square.
//
// Threads: the Layout* operations and GlyphExtent make no GL call and are CPU-only; the layouts
// reseed and draw from the calling thread's random generator (platform/Random.h), as the drawing
// operations do. Every Draw* operation runs on the render thread, in immediate mode, with whatever
// program, matrices and blending are current, except the overlay lines, which set their own.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "math/TVec3.h"

// One letter of a 3-D or fitted text as the drawing operations place it.
struct TStrokeLetter {
  int code = 0;          // index into the glyph table
  TVec3 fillOrigin;      // where the filled glyph's (0, 0) lands
  TVec3 outlineOrigin;   // where the outline's (0, 0) lands
  float scale = 0.0f;    // glyph units to drawing units, x and y alike
  TVec3 colour;          // fill colour; the outline and the colour left behind are 0.4 of it
  bool outline = false;  // whether the outline pass draws this letter
};

class TStrokeText {
 public:
  // Sixteen 4 x 4 matrices, all zero at construction; only the first float is used, as the letter
  // size (the edge of one glyph cell in drawing units).
  float GlyphCells[16][16] = {};
  // Written by every measuring pass from the random generator; no drawing reads it.
  float LetterScale = 0.0f;
  // DrawFitted shortens texts whose measured width exceeds this.
  float MaxWidth = 1000.0f;

  TStrokeText() = default;

  float& LetterSize() { return GlyphCells[0][0]; }

  // Horizontal extent of a glyph in glyph units: min and max x of its vertices, max plus the letter
  // gap 0.05; the space spans 0 to 1. The advance is max - min. CPU-only.
  static void GlyphExtent(int code, float& min, float& max);
  // A glyph's strips, each a list of (x, y) vertices in sixteenths of a cell. CPU-only.
  static std::vector<std::vector<std::pair<int, int>>> GlyphStrips(int code);
  // The table index a text character draws: its code, or the box glyph's for codes outside 32-126.
  static int GlyphCode(char character);

  // One glyph's strips as triangle strips, vertices position + (x * scaleX, y * scaleY, 0).
  static void DrawGlyph(int code, TVec3 position, float scaleX, float scaleY);
  // The same vertices as GL_LINES.
  static void DrawGlyphLines(int code, TVec3 position, float scaleX, float scaleY);

  // One overlay line, monospaced, line n 1.1 cells below line n - 1 from the window's top-left
  // corner; even lines in (1.0, 0.7, 0.7), odd ones in (0.7, 0.7, 1.0). Leaves behind: identity
  // texture (of the active unit) and projection matrices, the modelview matrix as it was, matrix
  // mode modelview, blending off, depth test on, GL_POLYGON_SMOOTH on.
  void DrawTextLine(std::string text, int line, float aspect, TVec3 base, TVec3 scale);
  // The same in brightness x palette[colourIndex clamped to 0-15].
  void DrawTextLineColored(std::string text, int line, int colourIndex, float aspect, TVec3 base,
                           TVec3 scale, float brightness);

  // 3-D text centred on position in x, letters waving in size with their index; '/' toggles a
  // highlight colour and takes no room; a colour shorter than 0.05 draws black without outline.
  // Leaves the current colour at 0.4 of the last letter's colour. t is not read.
  void Draw(std::string text, TVec3 position, float t, TVec3 colour);
  // As Draw, the letters raised along an arch that peaks at 0.6 in the middle of the text.
  void DrawArched(std::string text, TVec3 position, float t, TVec3 colour);
  // Text at letter size 1 starting 14 units left of position, shortened (with "..." appended)
  // until its measured width is within MaxWidth; no outline.
  void DrawFitted(std::string text, TVec3 position, float t, TVec3 colour);

  // The letters Draw, DrawArched and DrawFitted would draw, with the same reseeding and measuring
  // (so the same effect on the random generator and on LetterScale / LetterSize). CPU-only.
  // Draw and DrawArched measure the text once, one random number per character. DrawFitted
  // measures the text and then each shorter text it tries, and draws the last one (with "..."
  // appended when shortened) without measuring it again.
  std::vector<TStrokeLetter> LayoutDraw(const std::string& text, TVec3 position, TVec3 colour);
  std::vector<TStrokeLetter> LayoutArched(const std::string& text, TVec3 position, TVec3 colour);
  // fittedText, when given, receives the text as drawn (shortened, with "...").
  std::vector<TStrokeLetter> LayoutFitted(const std::string& text, TVec3 position, TVec3 colour,
                                          std::string* fittedText = nullptr);

  // The seed the 3-D and fitted texts restart the random generator with for a position's y:
  // 423 - trunc(y * -5252), the product in single precision.
  static int SeedFor(float y);
  // The overlay palette.
  static TVec3 PaletteColour(int colourIndex);

 private:
  enum class Placement { Centred, Arched, Fitted };
  float MeasurePass(const std::string& text, bool fitted);
  // Places the letters of a measured text; total is its measured width (centres the 3-D texts).
  std::vector<TStrokeLetter> Layout(const std::string& text, TVec3 position, TVec3 colour,
                                    Placement placement, float total);
  static void DrawLetters(const std::vector<TStrokeLetter>& letters);
  void DrawLine(const std::string& text, int line, float aspect, TVec3 base, TVec3 scale,
                TVec3 colour);
};
