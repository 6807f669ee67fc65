/*
 * Draws text as thick strokes with immediate-mode GL, from a constant table of glyph strips.
 * Drawing ends in EmitGlyph, which looks up a code's bytes and sends the vertices as triangle
 * strips or lines. There are two ways in: DrawLine sets its own matrices and places characters at
 * a fixed pitch over the scene, while the Layout methods place letters by their real widths for
 * DrawLetters, which uses the caller's matrices. A layout runs in a fixed order: seed the random
 * generator from the height, measure the text, then place the letters. The measuring pass leaves
 * letter size state behind that the placing step reads.
 */
#include "render/TStrokeText.h"

#include <GL/glew.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "platform/Random.h"

namespace {

// Glyph encoding: a vertex byte holds x in its high nibble and y in its low nibble, in sixteenths
// of a cell; a strip is a run of vertex bytes ended by kEnd, drawn as a triangle strip so that
// consecutive vertices pair up across a stroke two sixteenths thick; a glyph ends where a second
// kEnd follows the one that ends a strip. (15, 15) is never a vertex, so kEnd cannot be one.
constexpr std::uint8_t kEnd = 255;
// Both arguments must lie in 0 to 15; a larger y would spill into the bits of x. P(12, 2) is 12 x
// 16 + 2 = 194.
constexpr std::uint8_t P(int x, int y) { return static_cast<std::uint8_t>((x << 4) | y); }

// The box glyph, then the glyphs of codes 32 to 126 in order.
constexpr std::uint8_t kGlyphBytes[] = {
// box
    P(4, 4), P(2, 2), P(10, 4), P(12, 2), P(10, 10), P(12, 12), P(4, 10), P(2, 12), P(4, 4), P(2, 2), kEnd,
    kEnd,
    // 32 space
     kEnd,
    kEnd,
    // 33 !
    P(6, 0), P(8, 0), P(6, 2), P(8, 2), kEnd,
    P(6, 4), P(8, 4), P(6, 14), P(8, 14), kEnd,
    kEnd,
    // 34 "
    P(5, 14), P(3, 14), P(5, 10), P(3, 10), kEnd,
    P(10, 14), P(8, 14), P(10, 10), P(8, 10), kEnd,
    kEnd,
    // 35 #
    P(3, 1), P(5, 1), P(3, 13), P(5, 13), kEnd,
    P(8, 1), P(10, 1), P(8, 13), P(10, 13), kEnd,
    P(1, 6), P(1, 4), P(12, 6), P(12, 4), kEnd,
    P(1, 10), P(1, 8), P(12, 10), P(12, 8), kEnd,
    kEnd,
    // 36 $
    P(11, 11), P(13, 11), P(10, 12), P(10, 14), P(4, 12), P(4, 14), P(2, 10), P(0, 10), P(4, 8),
    P(4, 6), P(10, 8), P(10, 6), P(14, 4), P(12, 4), P(10, 0), P(10, 2), P(4, 0), P(4, 2), P(1, 2),
    P(1, 4), kEnd,
    P(8, 15), P(6, 15), P(8, 0), P(6, 0), kEnd,
    kEnd,
    // 37 %
    P(0, 1), P(2, 1), P(11, 13), P(13, 13), kEnd,
    P(1, 9), P(3, 11), P(1, 14), P(3, 12), P(6, 14), P(4, 12), P(6, 9), P(4, 11), P(1, 9), P(3, 11),
    kEnd,
    P(7, 0), P(9, 2), P(7, 5), P(9, 3), P(12, 5), P(10, 3), P(12, 0), P(10, 2), P(7, 0), P(9, 2),
    kEnd,
    kEnd,
    // 38 &
    P(11, 1), P(13, 1), P(2, 11), P(4, 11), P(3, 14), P(5, 12), P(8, 14), P(6, 12), P(9, 11), P(7,
    11), P(2, 4), P(0, 6), P(2, 3), P(0, 3), P(3, 2), P(3, 0), P(7, 2), P(7, 0), P(11, 6), P(13, 6),
    kEnd,
    kEnd,
    // 39 quote
    P(8, 14), P(6, 14), P(8, 10), P(6, 10), kEnd,
    kEnd,
    // 40 (
    P(10, 14), P(8, 14), P(7, 10), P(5, 12), P(7, 4), P(5, 2), P(10, 0), P(8, 0), kEnd,
    kEnd,
    // 41 )
    P(6, 14), P(4, 14), P(9, 12), P(7, 10), P(9, 2), P(7, 4), P(6, 0), P(4, 0), kEnd,
    kEnd,
    // 42 star
    P(8, 12), P(6, 12), P(8, 4), P(6, 4), kEnd,
    P(3, 11), P(3, 9), P(11, 7), P(11, 5), kEnd,
    P(3, 7), P(3, 5), P(11, 11), P(11, 9), kEnd,
    kEnd,
    // 43 +
    P(8, 12), P(6, 12), P(8, 2), P(6, 2), kEnd,
    P(2, 8), P(2, 6), P(12, 8), P(12, 6), kEnd,
    kEnd,
    // 44 ,
    P(9, 4), P(7, 4), P(9, 2), P(7, 2), P(8, 0), P(6, 0), kEnd,
    kEnd,
    // 45 -
    P(2, 8), P(2, 6), P(12, 8), P(12, 6), kEnd,
    kEnd,
    // 46 .
    P(6, 0), P(8, 0), P(6, 2), P(8, 2), kEnd,
    kEnd,
    // 47 slash
    P(0, 0), P(2, 0), P(11, 14), P(13, 14), kEnd,
    kEnd,
    // 48 0
    P(4, 2), P(4, 0), P(8, 2), P(10, 0), P(11, 4), P(13, 4), P(11, 10), P(13, 10), P(8, 12), P(10,
    14), P(4, 12), P(4, 14), P(2, 9), P(0, 11), P(2, 5), P(0, 3), P(4, 2), P(4, 0), kEnd,
    P(3, 4), P(5, 4), P(8, 10), P(10, 10), kEnd,
    kEnd,
    // 49 1
    P(2, 10), P(4, 10), P(7, 15), P(7, 13), P(8, 0), P(6, 0), kEnd,
    P(3, 2), P(3, 0), P(11, 2), P(11, 0), kEnd,
    kEnd,
    // 50 2
    P(1, 12), P(1, 10), P(4, 14), P(4, 12), P(9, 14), P(9, 12), P(13, 11), P(11, 9), P(13, 7), P(11,
    9), P(2, 1), P(0, 1), P(12, 2), P(12, 0), kEnd,
    kEnd,
    // 51 3
    P(1, 12), P(1, 10), P(4, 14), P(4, 12), P(9, 14), P(9, 12), P(13, 10), P(11, 10), P(9, 6), P(9,
    8), P(5, 6), P(5, 8), kEnd,
    P(10, 7), P(8, 7), P(13, 4), P(11, 4), P(9, 0), P(9, 2), P(4, 0), P(4, 2), P(1, 2), P(1, 4),
    kEnd,
    kEnd,
    // 52 4
    P(9, 0), P(11, 0), P(10, 13), P(10, 15), P(2, 5), P(0, 3), P(13, 5), P(13, 3), kEnd,
    kEnd,
    // 53 5
    P(12, 12), P(12, 14), P(2, 12), P(0, 14), P(2, 9), P(0, 7), P(9, 9), P(9, 7), P(13, 6), P(11,
    4), P(13, 3), P(11, 5), P(9, 0), P(9, 2), P(1, 0), P(1, 2), kEnd,
    kEnd,
    // 54 6
    P(11, 12), P(11, 14), P(5, 12), P(5, 14), P(2, 9), P(0, 9), P(2, 5), P(0, 3), P(4, 2), P(4, 0),
    P(8, 2), P(10, 0), P(11, 4), P(13, 4), P(11, 5), P(13, 7), P(9, 7), P(9, 9), P(1, 7), P(1, 9),
    kEnd,
    kEnd,
    // 55 7
    P(1, 14), P(1, 12), P(13, 14), P(11, 12), P(6, 0), P(4, 0), kEnd,
    kEnd,
    // 56 8
    P(3, 6), P(5, 8), P(0, 10), P(2, 10), P(3, 14), P(5, 12), P(9, 14), P(9, 12), P(13, 10), P(11,
    10), P(9, 6), P(9, 8), P(3, 6), P(5, 8), kEnd,
    P(4, 6), P(4, 8), P(2, 4), P(0, 4), P(4, 2), P(4, 0), P(8, 2), P(10, 0), P(11, 4), P(13, 4),
    P(8, 6), P(10, 8), P(4, 6), P(4, 8), kEnd,
    kEnd,
    // 57 9
    P(2, 2), P(2, 0), P(8, 2), P(8, 0), P(11, 5), P(13, 5), P(11, 10), P(13, 10), P(8, 12), P(10,
    14), P(4, 12), P(4, 14), P(2, 9), P(0, 11), P(2, 9), P(0, 7), P(4, 7), P(4, 5), P(12, 7), P(12,
    5), kEnd,
    kEnd,
    // 58 :
    P(6, 0), P(8, 0), P(6, 2), P(8, 2), kEnd,
    P(6, 8), P(8, 8), P(6, 10), P(8, 10), kEnd,
    kEnd,
    // 59 ;
    P(6, 8), P(8, 8), P(6, 10), P(8, 10), kEnd,
    P(9, 4), P(7, 4), P(9, 2), P(7, 2), P(8, 0), P(6, 0), kEnd,
    kEnd,
    // 60 <
    P(12, 11), P(12, 13), P(3, 7), P(1, 7), P(12, 3), P(12, 1), kEnd,
    kEnd,
    // 61 =
    P(2, 10), P(2, 8), P(12, 10), P(12, 8), kEnd,
    P(2, 6), P(2, 4), P(12, 6), P(12, 4), kEnd,
    kEnd,
    // 62 >
    P(2, 13), P(2, 11), P(13, 7), P(11, 7), P(2, 1), P(2, 3), kEnd,
    kEnd,
    // 63 ?
    P(1, 12), P(1, 10), P(4, 14), P(4, 12), P(9, 14), P(9, 12), P(13, 11), P(11, 9), P(13, 8), P(11,
    10), P(8, 5), P(6, 7), P(8, 4), P(6, 4), kEnd,
    P(6, 0), P(8, 0), P(6, 2), P(8, 2), kEnd,
    kEnd,
    // 64 @
    P(8, 5), P(10, 5), P(8, 8), P(10, 10), P(6, 8), P(4, 10), P(6, 6), P(4, 4), P(9, 6), P(9, 4),
    P(11, 6), P(13, 4), P(11, 10), P(13, 10), P(8, 12), P(10, 14), P(4, 12), P(4, 14), P(2, 9), P(0,
    11), P(2, 5), P(0, 3), P(4, 2), P(4, 0), P(11, 2), P(11, 0), kEnd,
    kEnd,
    // 65 A
    P(0, 0), P(2, 0), P(7, 15), P(7, 13), P(14, 0), P(12, 0), kEnd,
    P(4, 7), P(4, 5), P(10, 7), P(10, 5), kEnd,
    kEnd,
    // 66 B
    P(1, 8), P(1, 6), P(9, 8), P(9, 6), P(10, 9), P(12, 9), P(10, 11), P(12, 11), P(9, 12), P(9,
    14), P(2, 12), P(0, 14), P(2, 2), P(0, 0), P(10, 2), P(10, 0), P(11, 3), P(13, 3), P(11, 5),
    P(13, 5), P(9, 7), P(11, 7), kEnd,
    kEnd,
    // 67 C
    P(11, 11), P(13, 11), P(10, 12), P(10, 14), P(4, 12), P(4, 14), P(2, 9), P(0, 11), P(2, 5), P(0,
    3), P(4, 2), P(4, 0), P(10, 2), P(10, 0), P(11, 3), P(13, 3), kEnd,
    kEnd,
    // 68 D
    P(0, 0), P(2, 2), P(0, 14), P(2, 12), P(8, 14), P(8, 12), P(13, 9), P(11, 9), P(13, 5), P(11,
    5), P(8, 0), P(8, 2), P(0, 0), P(2, 2), kEnd,
    kEnd,
    // 69 E
    P(12, 12), P(12, 14), P(2, 12), P(0, 14), P(2, 2), P(0, 0), P(12, 2), P(12, 0), kEnd,
    P(1, 8), P(1, 6), P(9, 8), P(9, 6), kEnd,
    kEnd,
    // 70 F
    P(12, 12), P(12, 14), P(2, 12), P(0, 14), P(2, 0), P(0, 0), kEnd,
    P(1, 8), P(1, 6), P(9, 8), P(9, 6), kEnd,
    kEnd,
    // 71 G
    P(11, 11), P(13, 11), P(10, 12), P(10, 14), P(4, 12), P(4, 14), P(2, 9), P(0, 11), P(2, 5), P(0,
    3), P(4, 2), P(4, 0), P(10, 2), P(10, 0), P(11, 3), P(13, 3), P(11, 5), P(13, 7), P(7, 5), P(7,
    7), kEnd,
    kEnd,
    // 72 H
    P(0, 0), P(2, 0), P(0, 14), P(2, 14), kEnd,
    P(11, 0), P(13, 0), P(11, 14), P(13, 14), kEnd,
    P(1, 8), P(1, 6), P(12, 8), P(12, 6), kEnd,
    kEnd,
    // 73 I
    P(3, 14), P(3, 12), P(11, 14), P(11, 12), kEnd,
    P(8, 13), P(6, 13), P(8, 1), P(6, 1), kEnd,
    P(3, 2), P(3, 0), P(11, 2), P(11, 0), kEnd,
    kEnd,
    // 74 J
    P(13, 14), P(11, 14), P(13, 3), P(11, 5), P(9, 0), P(9, 2), P(3, 0), P(5, 2), P(0, 4), P(2, 4),
    kEnd,
    kEnd,
    // 75 K
    P(0, 0), P(2, 0), P(0, 14), P(2, 14), kEnd,
    P(12, 13), P(12, 15), P(2, 5), P(2, 7), kEnd,
    P(6, 8), P(4, 8), P(13, 0), P(11, 0), kEnd,
    kEnd,
    // 76 L
    P(14, 0), P(14, 2), P(0, 0), P(2, 2), P(0, 14), P(2, 14), kEnd,
    kEnd,
    // 77 M
    P(0, 0), P(2, 0), P(1, 15), P(1, 13), P(7, 7), P(7, 5), P(13, 15), P(13, 13), P(14, 0), P(12,
    0), kEnd,
    kEnd,
    // 78 N
    P(0, 0), P(2, 0), P(1, 15), P(1, 13), P(12, 2), P(12, 0), P(11, 14), P(13, 14), kEnd,
    kEnd,
    // 79 O
    P(4, 2), P(4, 0), P(9, 2), P(11, 0), P(12, 4), P(14, 4), P(12, 10), P(14, 10), P(9, 12), P(11,
    14), P(4, 12), P(4, 14), P(2, 9), P(0, 11), P(2, 5), P(0, 3), P(4, 2), P(4, 0), kEnd,
    kEnd,
    // 80 P
    P(0, 0), P(2, 0), P(0, 14), P(2, 12), P(9, 14), P(9, 12), P(13, 11), P(11, 9), P(13, 8), P(11,
    10), P(9, 5), P(9, 7), P(1, 5), P(1, 7), kEnd,
    kEnd,
    // 81 Q
    P(4, 2), P(4, 0), P(9, 2), P(11, 0), P(12, 4), P(14, 4), P(12, 10), P(14, 10), P(9, 12), P(11,
    14), P(4, 12), P(4, 14), P(2, 9), P(0, 11), P(2, 5), P(0, 3), P(4, 2), P(4, 0), kEnd,
    P(9, 5), P(7, 5), P(14, 0), P(12, 0), kEnd,
    kEnd,
    // 82 R
    P(0, 0), P(2, 0), P(0, 14), P(2, 12), P(9, 14), P(9, 12), P(13, 11), P(11, 9), P(13, 8), P(11,
    10), P(9, 5), P(9, 7), P(1, 5), P(1, 7), kEnd,
    P(7, 6), P(5, 6), P(13, 0), P(11, 0), kEnd,
    kEnd,
    // 83 S
    P(11, 11), P(13, 11), P(10, 12), P(10, 14), P(4, 12), P(4, 14), P(2, 10), P(0, 10), P(4, 8),
    P(4, 6), P(10, 8), P(10, 6), P(14, 4), P(12, 4), P(10, 0), P(10, 2), P(4, 0), P(4, 2), P(1, 2),
    P(1, 4), kEnd,
    kEnd,
    // 84 T
    P(0, 14), P(0, 12), P(14, 14), P(14, 12), kEnd,
    P(8, 13), P(6, 13), P(8, 0), P(6, 0), kEnd,
    kEnd,
    // 85 U
    P(2, 14), P(0, 14), P(2, 5), P(0, 3), P(4, 2), P(4, 0), P(9, 2), P(11, 0), P(12, 4), P(14, 4),
    P(12, 14), P(14, 14), kEnd,
    kEnd,
    // 86 V
    P(2, 14), P(0, 14), P(7, 2), P(7, 0), P(12, 14), P(14, 14), kEnd,
    kEnd,
    // 87 W
    P(2, 14), P(0, 14), P(3, 2), P(3, 0), P(7, 10), P(7, 8), P(11, 2), P(11, 0), P(12, 14), P(14,
    14), kEnd,
    kEnd,
    // 88 X
    P(2, 14), P(0, 14), P(14, 0), P(12, 0), kEnd,
    P(0, 0), P(2, 0), P(12, 14), P(14, 14), kEnd,
    kEnd,
    // 89 Y
    P(2, 14), P(0, 14), P(7, 8), P(7, 6), P(12, 14), P(14, 14), kEnd,
    P(8, 7), P(6, 7), P(8, 0), P(6, 0), kEnd,
    kEnd,
    // 90 Z
    P(1, 14), P(1, 12), P(14, 13), P(12, 13), P(2, 1), P(0, 1), P(13, 2), P(13, 0), kEnd,
    kEnd,
    // 91 [
    P(10, 12), P(10, 14), P(6, 12), P(4, 14), P(6, 2), P(4, 0), P(10, 2), P(10, 0), kEnd,
    kEnd,
    // 92 backslash
    P(2, 14), P(0, 14), P(13, 0), P(11, 0), kEnd,
    kEnd,
    // 93 ]
    P(4, 14), P(4, 12), P(10, 14), P(8, 12), P(10, 0), P(8, 2), P(4, 0), P(4, 2), kEnd,
    kEnd,
    // 94 ^
    P(1, 8), P(3, 8), P(7, 15), P(7, 13), P(13, 8), P(11, 8), kEnd,
    kEnd,
    // 95 _
    P(0, 2), P(0, 0), P(14, 2), P(14, 0), kEnd,
    kEnd,
    // 96 `
    P(6, 14), P(4, 14), P(9, 10), P(7, 10), kEnd,
    kEnd,
    // 97 a
    P(2, 10), P(2, 8), P(9, 10), P(9, 8), P(12, 7), P(10, 7), P(12, 0), P(10, 0), kEnd,
    P(11, 4), P(11, 6), P(3, 4), P(3, 6), P(2, 3), P(0, 3), P(3, 2), P(3, 0), P(9, 2), P(9, 0),
    P(10, 3), P(12, 3), kEnd,
    kEnd,
    // 98 b
    P(2, 14), P(0, 14), P(2, 0), P(0, 0), kEnd,
    P(1, 10), P(1, 8), P(9, 10), P(9, 8), P(13, 7), P(11, 5), P(13, 3), P(11, 5), P(9, 0), P(9, 2),
    P(1, 0), P(1, 2), kEnd,
    kEnd,
    // 99 c
    P(11, 8), P(13, 8), P(11, 8), P(11, 10), P(4, 8), P(4, 10), P(2, 5), P(0, 7), P(2, 5), P(0, 3),
    P(4, 2), P(4, 0), P(11, 2), P(11, 0), P(11, 2), P(13, 2), kEnd,
    kEnd,
    // 100 d
    P(13, 14), P(11, 14), P(13, 0), P(11, 0), kEnd,
    P(12, 8), P(12, 10), P(4, 8), P(4, 10), P(2, 5), P(0, 7), P(2, 5), P(0, 3), P(4, 2), P(4, 0),
    P(12, 2), P(12, 0), kEnd,
    kEnd,
    // 101 e
    P(1, 6), P(1, 4), P(11, 6), P(13, 4), P(11, 6), P(13, 6), P(8, 8), P(10, 10), P(4, 8), P(4, 10),
    P(2, 5), P(0, 7), P(2, 5), P(0, 3), P(4, 2), P(4, 0), P(11, 2), P(11, 0), kEnd,
    kEnd,
    // 102 f
    P(11, 12), P(13, 12), P(10, 13), P(10, 15), P(7, 13), P(7, 15), P(6, 12), P(4, 12), P(6, 0),
    P(4, 0), kEnd,
    P(2, 10), P(2, 8), P(10, 10), P(10, 8), kEnd,
    kEnd,
    // 103 g
    P(12, 9), P(12, 11), P(4, 9), P(4, 11), P(2, 7), P(0, 9), P(2, 7), P(0, 5), P(4, 5), P(4, 3),
    P(12, 5), P(12, 3), kEnd,
    P(13, 10), P(11, 10), P(13, 3), P(11, 3), P(10, 0), P(10, 2), P(2, 0), P(2, 2), kEnd,
    kEnd,
    // 104 h
    P(2, 14), P(0, 14), P(2, 0), P(0, 0), kEnd,
    P(1, 8), P(1, 6), P(4, 10), P(4, 8), P(9, 10), P(9, 8), P(13, 7), P(11, 5), P(13, 0), P(11, 0),
    kEnd,
    kEnd,
    // 105 i
    P(6, 0), P(8, 0), P(6, 9), P(8, 9), kEnd,
    P(6, 12), P(8, 12), P(6, 14), P(8, 14), kEnd,
    kEnd,
    // 106 j
    P(10, 9), P(8, 9), P(10, 2), P(8, 4), P(6, 0), P(6, 2), P(3, 0), P(3, 2), kEnd,
    P(8, 12), P(10, 12), P(8, 14), P(10, 14), kEnd,
    kEnd,
    // 107 k
    P(2, 14), P(0, 14), P(2, 0), P(0, 0), kEnd,
    P(11, 9), P(11, 11), P(2, 3), P(2, 5), kEnd,
    P(6, 6), P(4, 6), P(12, 0), P(10, 0), kEnd,
    kEnd,
    // 108 l
    P(6, 14), P(4, 14), P(6, 3), P(4, 3), P(7, 2), P(7, 0), P(10, 2), P(10, 0), kEnd,
    kEnd,
    // 109 m
    P(0, 0), P(2, 0), P(0, 9), P(2, 9), kEnd,
    P(0, 7), P(2, 7), P(3, 10), P(3, 8), P(5, 10), P(5, 8), P(8, 7), P(6, 7), P(8, 0), P(6, 0),
    kEnd,
    P(6, 7), P(8, 7), P(9, 10), P(9, 8), P(11, 10), P(11, 8), P(14, 7), P(12, 7), P(14, 0), P(12,
    0), kEnd,
    kEnd,
    // 110 n
    P(0, 0), P(2, 0), P(0, 9), P(2, 9), kEnd,
    P(1, 8), P(1, 6), P(4, 10), P(4, 8), P(9, 10), P(9, 8), P(13, 7), P(11, 5), P(13, 0), P(11, 0),
    kEnd,
    kEnd,
    // 111 o
    P(4, 2), P(4, 0), P(8, 2), P(10, 0), P(11, 4), P(13, 4), P(11, 6), P(13, 6), P(8, 8), P(10, 10),
    P(4, 8), P(4, 10), P(2, 5), P(0, 7), P(2, 5), P(0, 3), P(4, 2), P(4, 0), kEnd,
    kEnd,
    // 112 p
    P(2, 10), P(0, 10), P(2, 0), P(0, 0), kEnd,
    P(1, 11), P(1, 9), P(9, 11), P(9, 9), P(13, 9), P(11, 7), P(13, 5), P(11, 7), P(9, 3), P(9, 5),
    P(1, 3), P(1, 5), kEnd,
    kEnd,
    // 113 q
    P(13, 10), P(11, 10), P(13, 0), P(11, 0), kEnd,
    P(12, 9), P(12, 11), P(4, 9), P(4, 11), P(2, 7), P(0, 9), P(2, 7), P(0, 5), P(4, 5), P(4, 3),
    P(12, 5), P(12, 3), kEnd,
    kEnd,
    // 114 r
    P(0, 0), P(2, 0), P(0, 9), P(2, 9), kEnd,
    P(0, 6), P(2, 6), P(3, 10), P(5, 8), P(9, 10), P(9, 8), P(12, 7), P(10, 7), kEnd,
    kEnd,
    // 115 s
    P(11, 8), P(13, 8), P(11, 8), P(11, 10), P(3, 8), P(3, 10), P(2, 7), P(0, 7), P(3, 6), P(3, 4),
    P(10, 6), P(10, 4), P(13, 3), P(11, 3), P(10, 0), P(10, 2), P(2, 0), P(2, 2), P(0, 2), P(2, 2),
    kEnd,
    kEnd,
    // 116 t
    P(6, 14), P(4, 14), P(6, 3), P(4, 3), P(7, 2), P(7, 0), P(11, 2), P(11, 0), kEnd,
    P(1, 11), P(1, 9), P(10, 11), P(10, 9), kEnd,
    kEnd,
    // 117 u
    P(2, 9), P(0, 9), P(2, 5), P(0, 3), P(4, 2), P(4, 0), P(8, 2), P(10, 0), P(11, 4), P(13, 4),
    kEnd,
    P(13, 9), P(11, 9), P(13, 0), P(11, 0), kEnd,
    kEnd,
    // 118 v
    P(2, 9), P(0, 9), P(7, 2), P(7, 0), P(12, 9), P(14, 9), kEnd,
    kEnd,
    // 119 w
    P(2, 9), P(0, 9), P(4, 2), P(4, 0), P(7, 7), P(7, 5), P(10, 2), P(10, 0), P(12, 9), P(14, 9),
    kEnd,
    kEnd,
    // 120 x
    P(1, 10), P(1, 8), P(12, 2), P(12, 0), kEnd,
    P(1, 2), P(1, 0), P(12, 10), P(12, 8), kEnd,
    kEnd,
    // 121 y
    P(2, 10), P(0, 10), P(7, 4), P(5, 4), kEnd,
    P(12, 10), P(10, 10), P(4, 0), P(2, 0), kEnd,
    kEnd,
    // 122 z
    P(1, 10), P(1, 8), P(13, 9), P(11, 9), P(2, 1), P(0, 1), P(12, 2), P(12, 0), kEnd,
    kEnd,
    // 123 {
    P(10, 12), P(10, 14), P(8, 12), P(8, 14), P(7, 11), P(5, 11), P(7, 7), P(5, 9), P(5, 7), P(3,
    7), P(7, 7), P(5, 5), P(7, 3), P(5, 3), P(8, 2), P(8, 0), P(10, 2), P(10, 0), kEnd,
    kEnd,
    // 124 |
    P(6, 0), P(8, 0), P(6, 15), P(8, 15), kEnd,
    kEnd,
    // 125 }
    P(4, 14), P(4, 12), P(6, 14), P(6, 12), P(9, 11), P(7, 11), P(9, 9), P(7, 7), P(11, 7), P(9, 7),
    P(9, 5), P(7, 7), P(9, 3), P(7, 3), P(6, 0), P(6, 2), P(4, 0), P(4, 2), kEnd,
    kEnd,
    // 126 ~
    P(0, 6), P(2, 6), P(4, 10), P(4, 8), P(8, 8), P(6, 6), P(10, 6), P(10, 4), P(12, 8), P(14, 8),
    kEnd,
    kEnd,
};

// The glyphs after the box in kGlyphBytes must match this range one for one and in order, 95 in
// all. One glyph too few or too many would shift the codes that follow it.
constexpr int kFirstPrintable = 32;
constexpr int kLastPrintable = 126;
// Any code outside the printable range would do, as the table holds the box there; 0 is also a
// valid index.
constexpr int kBoxCode = 0;

// Start of each table entry's bytes, indexed by character code 0 to 127.
const std::array<const std::uint8_t*, 128>& GlyphTable() {
  // Built once, on the first call, and then only read. The entries point into kGlyphBytes, which
  // lasts for the whole program, so the pointers never go stale.
  static const std::array<const std::uint8_t*, 128> table = [] {
    std::array<const std::uint8_t*, 128> entries{};
    const std::uint8_t* glyph = kGlyphBytes;
    // Steps from the start of one glyph to the start of the next by finding two kEnd bytes in a
    // row. The space is just those two bytes, so the search stops at once and returns the start of
    // the exclamation mark.
    auto next = [](const std::uint8_t* p) {
      while (!(p[0] == kEnd && p[1] == kEnd)) ++p;
      return p + 2;
    };
    const std::uint8_t* box = glyph;
    glyph = next(glyph);
    // Filling all entries first gives codes 0 to 31 and 127 the box, so no entry is left null.
    for (int code = 0; code < 128; ++code) entries[code] = box;
    for (int code = kFirstPrintable; code <= kLastPrintable; ++code) {
      // Glyph starts are not stored anywhere, so they are found by walking: 'A' (65) is reached 33
      // steps after the space (32). After the last glyph the pointer stands just past the array
      // and is not read.
      entries[code] = glyph;
      glyph = next(glyph);
    }
    return entries;
  }();
  return table;
}

// Takes any int, and the result is never null. Codes below 0 or above 127 are swapped for the box
// before they can index outside the table.
const std::uint8_t* GlyphBytes(int code) {
  if (code < 0 || code > 127) code = kBoxCode;
  return GlyphTable()[code];
}

// The result runs from 0 to 15/16 of a cell. For the byte P(8, 4), VertexX gives 0.5 and VertexY
// gives 0.25.
float VertexX(std::uint8_t b) { return static_cast<float>(b >> 4) / 16.0f; }
float VertexY(std::uint8_t b) { return static_cast<float>(b & 15) / 16.0f; }

// Emits every strip of a glyph as one primitive of the given mode. A strip too short to make one
// primitive (the space's empty strip) emits nothing: an empty glBegin/glEnd pair is legal, but
// Mesa (llvmpipe) batches the strips that follow it into one draw with it and can drop that batch
// whole, and with it the letters after a space.
void EmitGlyph(GLenum mode, int code, TVec3 origin, float scaleX, float scaleY) {
  // The fewest vertices that make one primitive: two for a line, three for a triangle strip.
  const std::ptrdiff_t fewest = mode == GL_LINES ? 2 : 3;
  const std::uint8_t* p = GlyphBytes(code);
  do {
    const std::uint8_t* end = p;
    while (*end != kEnd) ++end;
    // In GL_LINES mode the vertices are taken two by two, 0 with 1 and 2 with 3, so the lines run
    // across the stroke and not along it. The dash, for example, gives only its left and right end
    // bars.
    if (end - p >= fewest) {
      glBegin(mode);
      for (; p != end; ++p) {
        glVertex3f(origin.x + VertexX(*p) * scaleX, origin.y + VertexY(*p) * scaleY, origin.z);
      }
      glEnd();
    }
    // Set from end, not from p, because p has not moved when the strip was too short to draw.
    p = end + 1;  // past the strip's end
  } while (*p != kEnd);
}

// Space to the right of a glyph, in cells. GlyphExtent adds it, so measuring and placing both
// include it.
constexpr float kLetterGap = 0.05f;

// Width of a glyph with its gap, at scale 1. The strokes of 'I' run from x = 3 to x = 11, which
// gives 8/16 + 0.05 = 0.55; a space gives 1.
float Advance(int code) {
  float min = 0.0f, max = 0.0f;
  TStrokeText::GlyphExtent(code, min, max);
  return max - min;
}

}  // namespace

void TStrokeText::GlyphExtent(int code, float& min, float& max) {
  // The limits start the wrong way round so that the first vertex replaces min. That works because
  // no x reaches 1; the largest possible is 15/16.
  min = 1.0f;
  max = 0.0f;
  for (const std::uint8_t* p = GlyphBytes(code); !(p[0] == kEnd && p[1] == kEnd); ++p) {
    // A strip end is not a vertex. Read as one it would decode to x = 15/16 and widen every glyph.
    if (*p == kEnd) continue;
    max = std::max(max, VertexX(*p));
    min = std::min(min, VertexX(*p));
  }
  max += kLetterGap;
  // The space has no vertices, so the loop leaves min at 1 and max at 0.05, a width of -0.95 that
  // would pull the following text back. It gets one whole cell instead, without the gap.
  if (code == ' ') {
    min = 0.0f;
    max = 1.0f;
  }
}

// Gives the table's whole-number coordinates, in sixteenths of a cell, as (x, y) pairs with one
// inner vector per strip. The loop body runs before its test, so a space returns one empty strip
// and not an empty list.
std::vector<std::vector<std::pair<int, int>>> TStrokeText::GlyphStrips(int code) {
  std::vector<std::vector<std::pair<int, int>>> strips;
  const std::uint8_t* p = GlyphBytes(code);
  do {
    strips.emplace_back();
    for (; *p != kEnd; ++p) strips.back().emplace_back(*p >> 4, *p & 15);
    ++p;
  } while (*p != kEnd);
  return strips;
}

int TStrokeText::GlyphCode(char character) {
  // Going through signed char makes bytes from 128 up negative even where plain char is unsigned,
  // so they fall outside the range and become the box. A UTF-8 letter of two bytes therefore shows
  // as two boxes.
  const int code = static_cast<signed char>(character);
  return code >= kFirstPrintable && code <= kLastPrintable ? code : kBoxCode;
}

// position is the lower left corner of the glyph's cell, and the scales are the cell's width and
// height. All vertices share position.z. Colour and matrices are whatever is current.
void TStrokeText::DrawGlyph(int code, TVec3 position, float scaleX, float scaleY) {
  EmitGlyph(GL_TRIANGLE_STRIP, code, position, scaleX, scaleY);
}

void TStrokeText::DrawGlyphLines(int code, TVec3 position, float scaleX, float scaleY) {
  EmitGlyph(GL_LINES, code, position, scaleX, scaleY);
}

TVec3 TStrokeText::PaletteColour(int colourIndex) {
  static constexpr float kPalette[16][3] = {
      {0, 0, 1},    {0, 1, 0},      {1, 0, 0},    {0, 1, 1},   {1, 0, 1},   {1, 1, 0},
      {0.5f, 0, 1}, {0, 0.5f, 1},   {1, 0.5f, 0}, {1, 0, 0.5f}, {1, 0.5f, 1}, {0.5f, 1, 0},
      {0, 1, 0.5f}, {1, 1, 1},      {0.5f, 1, 1}, {1, 1, 0.5f}};
  // Indices outside the table take the nearest end: -3 gives entry 0 (0, 0, 1), and 99 gives entry
  // 15 (1, 1, 0.5).
  const float* c = kPalette[std::clamp(colourIndex, 0, 15)];
  return TVec3(c[0], c[1], c[2]);
}

// Needs a current GL context and an aspect other than 0. Whatever the caller had set, depth
// testing is on, blending is off and the matrix mode is GL_MODELVIEW on return.
void TStrokeText::DrawLine(const std::string& text, int line, float aspect, TVec3 base,
                           TVec3 scale, TVec3 colour) {
  // Off so that the text shows over whatever the depth buffer already holds.
  glDisable(GL_DEPTH_TEST);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_POLYGON_SMOOTH);

  // The modelview matrix is the one saved and restored, whatever mode the caller left selected;
  // the texture and projection matrices are reset for good.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The starting values cover a query that writes nothing: with 0 texture matrices the test below
  // fails and that step is left out.
  GLint activeUnit = GL_TEXTURE0, textureMatrices = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &activeUnit);
  glGetIntegerv(GL_MAX_TEXTURE_COORDS, &textureMatrices);
  // Only the first units have a texture matrix; selecting it on another is an error.
  if (activeUnit - GL_TEXTURE0 < textureMatrices) {
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
  }
  glMatrixMode(GL_PROJECTION);
  // With identity projection and modelview, coordinates run from -1 to 1 across the viewport, so
  // the line's place does not depend on the scene's camera.
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();

  glTranslatef(-0.95f, 0.95f, 0.0f);
  glScalef(1.0f / aspect, 1.0f, 1.0f);
  // Polygon smoothing puts edge coverage into alpha, so it needs this blending to show as soft
  // edges.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glScalef(0.045f, 0.045f, 1.0f);
  glTranslatef(0.0f, -1.1f * static_cast<float>(line), 0.0f);
  glColor4f(colour.x, colour.y, colour.z, 1.0f);

  glPushMatrix();
  for (size_t i = 0; i < text.size(); ++i) {
    // Each character moves on by scale.x whatever its glyph's width, so columns line up between
    // lines of equal scale. A '/' is drawn here like any other character, while Layout takes it as
    // a mark.
    const TVec3 origin = base + TVec3(static_cast<float>(i) * scale.x, 0.0f, 0.0f);
    DrawGlyph(GlyphCode(text[i]), origin, scale.x, scale.y);
  }
  glPopMatrix();
  glDisable(GL_BLEND);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
}

void TStrokeText::DrawTextLine(std::string text, int line, float aspect, TVec3 base, TVec3 scale) {
  // Alternates a reddish and a bluish tint so that neighbouring lines stand apart. An odd negative
  // line leaves a remainder of -1, which is not 0, and gets the bluish tint.
  const TVec3 colour = line % 2 == 0 ? TVec3(1.0f, 0.7f, 0.7f) : TVec3(0.7f, 0.7f, 1.0f);
  DrawLine(text, line, aspect, base, scale, colour);
}

void TStrokeText::DrawTextLineColored(std::string text, int line, int colourIndex, float aspect,
                                      TVec3 base, TVec3 scale, float brightness) {
  // Brightness scales the three components alike: entry 8, (1, 0.5, 0), at 0.5 becomes (0.5, 0.25,
  // 0).
  DrawLine(text, line, aspect, base, scale, PaletteColour(colourIndex) * brightness);
}

// The seed depends on the height alone, so text redrawn at the same y draws the same random
// numbers and keeps its look from frame to frame. For y = 0.5 the product is -2626 and the seed is
// 423 + 2626 = 3049.
int TStrokeText::SeedFor(float y) {
  const float product = y * -5252.0f;
  // Saturate instead of an undefined conversion for positions far outside any scene.
  const double truncated = std::trunc(static_cast<double>(product));
  // The margin of 1000 leaves room for the 423 added at the end: the largest result is 2147482647
  // + 423 = 2147483070, still an int.
  const double limit = static_cast<double>(std::numeric_limits<int>::max()) - 1000.0;
  // NaN is caught first because clamp would hand it on, and converting it to int is undefined. It
  // gives the seed 423.
  const int whole = std::isnan(truncated) ? 0 : static_cast<int>(std::clamp(truncated, -limit, limit));
  return 423 - whole;
}

// Returns the summed width of the text and, as a side effect, leaves LetterScale at the value
// chosen for the last character. Empty text returns 0 and changes nothing.
float TStrokeText::MeasurePass(const std::string& text, bool fitted) {
  float total = 0.0f;
  for (size_t i = 0; i < text.size(); ++i) {
    // Drawn for every character, even a '/' or one whose size is fixed, so a pass always uses as
    // many random numbers as the text has characters.
    const int r = oxu::NextRandom();
    // Characters 0, 3, 6 and so on get 4; the others get 0.5 plus the last two digits of r as
    // hundredths, so r = 237 gives 0.87. A text of four characters ends on index 3 and leaves 4
    // behind.
    LetterScale = i % 3 == 0 ? 4.0f : static_cast<float>(r % 100) / 100.0f + 0.5f;
    if (fitted) LetterSize() = 1.0f;
    // Layout gives a '/' no room either, so the two have to skip it alike.
    if (text[i] == '/') continue;
    // A fitted text adds up plain widths, so "II" measures 2 x 0.55 = 1.1.
    const float advance = Advance(GlyphCode(text[i]));
    total += fitted ? advance : advance * LetterSize();
  }
  return total;
}

// Turns text into letter records in text order, without making GL calls. total has to come from a
// MeasurePass over the text, run just before, because that pass also sets the size read here.
std::vector<TStrokeLetter> TStrokeText::Layout(const std::string& text, TVec3 position,
                                               TVec3 colour, Placement placement, float total) {
  const bool fitted = placement == Placement::Fitted;
  const float size = fitted ? 1.0f : LetterSize();
  // A colour this close to black makes the whole text black: no highlight colour and no outlines.
  const bool dark = colour.Length() < 0.05f;
  const size_t n = text.size();
  std::vector<TStrokeLetter> letters;
  float cursor = 0.0f;
  bool highlight = false;
  for (size_t i = 0; i < n; ++i) {
    const int code = GlyphCode(text[i]);
    float min = 0.0f, max = 0.0f;
    GlyphExtent(code, min, max);
    // Switches the highlight colour on or off and produces no letter: "a/b/c" gives three records,
    // with only b highlighted. The mark still counts in i, so it shifts the size and arch of the
    // letters after it.
    if (text[i] == '/') {
      highlight = !highlight;
      continue;
    }
    TStrokeLetter letter;
    letter.code = code;
    letter.colour = dark ? TVec3(0, 0, 0) : highlight ? TVec3(0.7f, 0.6f, 0.2f) : colour;
    // Takes away the empty margin at the glyph's left, so that its strokes begin where the
    // previous letter ended. With size 1, 'I' moves the cursor from 0 to -0.1875, and adding max
    // (0.7375) after placing takes it to 0.55, the same as Advance.
    cursor -= size * min;
    if (fitted) {
      letter.scale = size;
      // Fitted text starts at a fixed 14 units left of position and does not use total, so texts
      // of different lengths line up on the left.
      letter.fillOrigin = position + TVec3(cursor + 0.04f - 14.0f, 0.0f, 0.0f);
      letter.outline = false;
    } else {
      // The exponent swings between 1 and 5 with the letter's index, so a size other than 1 gives
      // neighbouring letters different scales. For index 0 it is 3, and a size of 0.5 gives 0.125;
      // a size of 1 stays 1 throughout.
      const float m = std::pow(size, 2.0f * std::sin(static_cast<float>(i)) + 3.0f);
      float arch = 0.0f;
      if (placement == Placement::Arched) {
        // A single letter stands at the middle of its arch.
        const float f = n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.5f;
        // Half an ellipse over the text, added to z: 0 at the first and last character, 0.6 in the
        // middle and about 0.52 a quarter of the way along. As f stays within 0 to 1, the root is
        // never taken of a negative number.
        arch = 0.6f * std::sqrt(1.0f - (2.0f * f - 1.0f) * (2.0f * f - 1.0f));
      }
      letter.scale = m;
      // The fill sits 0.04 to the right of the outline, and its z depends on the scale: m = 1 adds
      // nothing, m = 0.5 adds 5.5 and m = 2 takes away 11. The outline stays at the height of the
      // arch.
      letter.fillOrigin =
          position + TVec3(cursor + 0.04f - total / 2.0f, 0.0f, arch + 11.0f - 11.0f * m);
      letter.outlineOrigin = position + TVec3(cursor - total / 2.0f, 0.0f, arch);
      // Letters scaled almost to nothing get no outline, and neither does black text, whose
      // outline would have the same colour as its fill.
      letter.outline = m > 0.0001f && !dark;
    }
    cursor += size * max;
    letters.push_back(letter);
  }
  return letters;
}

std::vector<TStrokeLetter> TStrokeText::LayoutDraw(const std::string& text, TVec3 position,
                                                   TVec3 colour) {
  oxu::SeedRandom(static_cast<std::uint32_t>(SeedFor(position.y)));
  // MeasurePass runs as an argument, so it has finished before Layout's body reads LetterSize().
  // Seeding has to come before both, or the sizes would depend on whatever used the generator
  // last.
  return Layout(text, position, colour, Placement::Centred, MeasurePass(text, false));
}

std::vector<TStrokeLetter> TStrokeText::LayoutArched(const std::string& text, TVec3 position,
                                                     TVec3 colour) {
  oxu::SeedRandom(static_cast<std::uint32_t>(SeedFor(position.y)));
  return Layout(text, position, colour, Placement::Arched, MeasurePass(text, false));
}

// Cuts characters off the end until the text fits MaxWidth and marks the cut with three dots. The
// generator is seeded once, so each further measuring pass goes on in the same random sequence.
std::vector<TStrokeLetter> TStrokeText::LayoutFitted(const std::string& text, TVec3 position,
                                                     TVec3 colour, std::string* fittedText) {
  oxu::SeedRandom(static_cast<std::uint32_t>(SeedFor(position.y)));
  std::string shown = text;
  bool shortened = false;
  // One measuring pass per length tried; the text drawn (with its dots) is not measured again.
  // The loop stops at the empty text, which a negative maximum width would not.
  float total = MeasurePass(shown, true);
  // With a MaxWidth of 1.5, "IIII" measures 2.2 and "III" 1.65, so the loop ends at "II" with 1.1
  // and the text shown is "II...".
  while (total > MaxWidth && !shown.empty()) {
    shown.pop_back();
    shortened = true;
    total = MeasurePass(shown, true);
  }
  // The dots come on top of the measured width, up to 3 x 0.175 = 0.525 beyond MaxWidth. If the
  // cut removed a closing '/', they take the highlight colour.
  if (shortened) shown += "...";
  // Written whether or not the text was cut, and it still contains any '/' marks.
  if (fittedText) *fittedText = shown;
  return Layout(shown, position, colour, Placement::Fitted, total);
}

// Draws in list order with the caller's matrices and depth state, each fill before its outline.
// After a list that is not empty, the current GL colour is the dimmed colour of the last letter.
void TStrokeText::DrawLetters(const std::vector<TStrokeLetter>& letters) {
  for (const TStrokeLetter& letter : letters) {
    glColor3f(letter.colour.x, letter.colour.y, letter.colour.z);
    DrawGlyph(letter.code, letter.fillOrigin, letter.scale, letter.scale);
    // The outline uses the letter's own colour at 40 percent, so (1, 0.5, 0) is edged with (0.4,
    // 0.2, 0).
    const TVec3 dim = letter.colour * 0.4f;
    glColor3f(dim.x, dim.y, dim.z);
    if (letter.outline) DrawGlyphLines(letter.code, letter.outlineOrigin, letter.scale, letter.scale);
  }
}

// Nothing is kept between calls: the layout is worked out anew each time, and the seed taken from
// position.y is what makes the random part repeat.
void TStrokeText::Draw(std::string text, TVec3 position, float t, TVec3 colour) {
  DrawLetters(LayoutDraw(text, position, colour));
}

void TStrokeText::DrawArched(std::string text, TVec3 position, float t, TVec3 colour) {
  DrawLetters(LayoutArched(text, position, colour));
}

void TStrokeText::DrawFitted(std::string text, TVec3 position, float t, TVec3 colour) {
  DrawLetters(LayoutFitted(text, position, colour));
}
