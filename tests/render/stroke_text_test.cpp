/*
 * Checks stroke-drawn text from its data up to its pixels. The first tests pin the glyph strips
 * and their extents, the next ones the letter lists that the layout calls return, and those need
 * no GL context. The last ones draw into a context and read back pixels, matrices or the current
 * colour. Layout and drawing share the global random generator, which a measuring pass reseeds
 * from the position's y, so a test that predicts its numbers replays the same seed in a generator
 * of its own. LetterSize starts at zero, so tests of plain layouts at a visible size set it first.
 */
#include "render/TStrokeText.h"

#include <gmock/gmock.h>

#include <set>
#include <string>

#include "platform/Random.h"
#include "render/TShader.h"
#include "tests/support/GLTestContext.h"

namespace {

using Strips = std::vector<std::vector<std::pair<int, int>>>;

TEST(StrokeTextGlyphs, ListedGlyphsHaveTheirShapes) {
  // Coordinates lie on a grid of 0 to 14 across and 0 to 15 up. Two vertices in a row span the
  // stroke, and each further pair extends it by one piece. The box ends with the pair it began
  // with, (4, 4) and (2, 2), which closes the ring.
  EXPECT_EQ(TStrokeText::GlyphStrips(0),
            (Strips{{{4, 4}, {2, 2}, {10, 4}, {12, 2}, {10, 10}, {12, 12}, {4, 10}, {2, 12}, {4, 4}, {2, 2}}}));
  // A space is one empty strip, not an empty list, so code that looks at the first strip still
  // finds one.
  EXPECT_EQ(TStrokeText::GlyphStrips(' '), (Strips{{}}));
  EXPECT_EQ(TStrokeText::GlyphStrips('!'),
            (Strips{{{6, 0}, {8, 0}, {6, 2}, {8, 2}}, {{6, 4}, {8, 4}, {6, 14}, {8, 14}}}));
  EXPECT_EQ(TStrokeText::GlyphStrips('-'), (Strips{{{2, 8}, {2, 6}, {12, 8}, {12, 6}}}));
  EXPECT_EQ(TStrokeText::GlyphStrips('.'), (Strips{{{6, 0}, {8, 0}, {6, 2}, {8, 2}}}));
  EXPECT_EQ(TStrokeText::GlyphStrips('L'),
            (Strips{{{14, 0}, {14, 2}, {0, 0}, {2, 2}, {0, 14}, {2, 14}}}));
  EXPECT_EQ(TStrokeText::GlyphStrips('|'), (Strips{{{6, 0}, {8, 0}, {6, 15}, {8, 15}}}));
}

TEST(StrokeTextGlyphs, EveryPrintableGlyphIsItsOwnStrokesInsideTheCell) {
  std::set<Strips> seen;
  // The loop starts at 33 because a space has no vertices and would fail the minimum of four
  // below.
  for (int code = 33; code <= 126; ++code) {
    const Strips strips = TStrokeText::GlyphStrips(code);
    // insert reports false in second when an equal list is already in the set, so two codes that
    // share a shape fail here.
    EXPECT_TRUE(seen.insert(strips).second) << "glyph " << char(code) << " repeats another";
    EXPECT_NE(strips, TStrokeText::GlyphStrips(0)) << "glyph " << char(code) << " is the box";
    for (const auto& strip : strips) {
      // Vertices pair up across the stroke.
      EXPECT_GE(strip.size(), 4u) << char(code);
      EXPECT_EQ(strip.size() % 2, 0u) << char(code);
      for (const auto& [x, y] : strip) {
        EXPECT_TRUE(x >= 0 && x <= 14 && y >= 0 && y <= 15) << char(code) << " " << x << "," << y;
      }
    }
  }
}

TEST(StrokeTextGlyphs, CodesOutsideThePrintableRangeDrawTheBox) {
  const Strips box = TStrokeText::GlyphStrips(0);
  // Negative codes matter because a plain char may be signed: the byte 0xc3 then reads as 195 -
  // 256 = -61, and it must not index before the start of a table.
  for (int code : {1, 9, 31, 127, -1, -61, 128, 200, 1000}) {
    EXPECT_EQ(TStrokeText::GlyphStrips(code), box) << code;
  }
  for (char c : {'\x05', '\x7f', '\xc3', '\xff'}) EXPECT_EQ(TStrokeText::GlyphCode(c), 0) << int(c);
  EXPECT_EQ(TStrokeText::GlyphCode('A'), 'A');
  EXPECT_EQ(TStrokeText::GlyphCode(' '), ' ');
}

TEST(StrokeTextGlyphs, ExtentIsTheXRangePlusTheGap) {
  struct Case {
    int code;
    float min, max;
  };
  // Grid x is divided by 16 and the gap of 0.05 is added to the right edge. For 'L' the range 0 to
  // 14 gives 0 and 14 / 16 + 0.05 = 0.925; for '!' 6 to 8 gives 0.375 and 0.55. A space has no
  // vertices to measure and takes a fixed 0 to 1.
  for (const Case& c : {Case{' ', 0.0f, 1.0f}, Case{'!', 0.375f, 0.55f}, Case{'L', 0.0f, 0.925f},
                        Case{'.', 0.375f, 0.55f}, Case{0, 0.125f, 0.8f}, Case{200, 0.125f, 0.8f}}) {
    // No case expects -1, so an output that GlyphExtent failed to write would show up.
    float min = -1, max = -1;
    TStrokeText::GlyphExtent(c.code, min, max);
    EXPECT_FLOAT_EQ(min, c.min) << c.code;
    EXPECT_FLOAT_EQ(max, c.max) << c.code;
  }
}

// Width a character takes at size 1, gap included. It goes through GlyphCode first, so a byte
// outside the printable range is measured as the box.
float AdvanceOf(char c) {
  float min = 0, max = 0;
  TStrokeText::GlyphExtent(TStrokeText::GlyphCode(c), min, max);
  return max - min;
}

TEST(StrokeTextLayout, ConstructionValues) {
  TStrokeText text;
  EXPECT_EQ(text.LetterSize(), 0.0f);
  EXPECT_EQ(text.LetterScale, 0.0f);
  EXPECT_EQ(text.MaxWidth, 1000.0f);
  for (const auto& cell : text.GlyphCells) {
    for (float v : cell) EXPECT_EQ(v, 0.0f);
  }
}

TEST(StrokeTextLayout, SeedFollowsThePositionsHeight) {
  // The seed is 423 + 5252 * y cut to an integer: 0.5 gives 423 + 2626 = 3049.
  EXPECT_EQ(TStrokeText::SeedFor(0.5f), 3049);
  EXPECT_EQ(TStrokeText::SeedFor(0.0f), 423);
  EXPECT_EQ(TStrokeText::SeedFor(-0.25f), 423 - 1313);
  EXPECT_EQ(TStrokeText::SeedFor(0.0001f), 423);  // -0.5252 truncates to 0
}

TEST(StrokeTextLayout, MeasuringReseedsAndDrawsOneNumberPerCharacter) {
  TStrokeText text;
  text.LetterSize() = 1.0f;
  text.LayoutDraw("ab/cd", TVec3(0, 0.5f, 0), TVec3(1, 1, 1));
  oxu::RandomGenerator expected;
  // 3049 is the seed for y = 0.5, the height passed to LayoutDraw above.
  expected.Seed(3049);
  int last = 0;
  // The slash at index 2 uses up a number as well, so the last character is index 4 and
  // LetterScale comes from the fifth number. Leaving slashes out of the count would shift the
  // later values.
  for (int i = 0; i < 5; ++i) last = expected.Next();
  EXPECT_FLOAT_EQ(text.LetterScale, static_cast<float>(last % 100) / 100.0f + 0.5f);
  EXPECT_EQ(oxu::NextRandom(), expected.Next()) << "the generator continues after the pass";

  // The last index is 3 here. At multiples of three LetterScale becomes 4 in place of the random
  // value between 0.5 and 1.49.
  text.LayoutDraw("abcd", TVec3(0, 0, 0), TVec3(1, 1, 1));
  EXPECT_EQ(text.LetterScale, 4.0f) << "index 3 is a multiple of three";
}

TEST(StrokeTextLayout, SlashesToggleTheHighlightAndTakeNoRoom) {
  TStrokeText text;
  text.LetterSize() = 1.0f;
  const TVec3 colour(0.2f, 0.4f, 0.9f);
  const auto letters = text.LayoutDraw("a/b/c", TVec3(0, 0, 0), colour);
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_EQ(letters[0].colour, colour);
  // The highlight is a fixed colour that does not depend on the one passed in. The second slash
  // switches back to the caller's colour.
  EXPECT_EQ(letters[1].colour, TVec3(0.7f, 0.6f, 0.2f));
  EXPECT_EQ(letters[2].colour, colour);
  EXPECT_EQ(letters[1].code, 'b');
  // Size 1: no wave, letters flat at z 0, each origin one advance after the previous one, the
  // whole text centred, the outline 0.04 to the left of the fill.
  const float total = AdvanceOf('a') + AdvanceOf('b') + AdvanceOf('c');
  float min = 0, max = 0;
  TStrokeText::GlyphExtent('a', min, max);
  EXPECT_NEAR(letters[0].fillOrigin.x, -min + 0.04f - total / 2, 1e-5f);
  TStrokeText::GlyphExtent('b', min, max);
  float minA = 0, maxA = 0;
  TStrokeText::GlyphExtent('a', minA, maxA);
  // Each glyph is shifted left by its own min so that its ink starts at the pen. The distance
  // between two origins is therefore the advance of 'a' plus the min of 'a' less the min of 'b',
  // not the advance alone.
  EXPECT_NEAR(letters[1].fillOrigin.x - letters[0].fillOrigin.x, maxA - minA - min + minA, 1e-5f);
  for (const auto& letter : letters) {
    EXPECT_FLOAT_EQ(letter.scale, 1.0f);
    EXPECT_NEAR(letter.fillOrigin.z, 0.0f, 1e-5f);
    EXPECT_NEAR(letter.fillOrigin.x - letter.outlineOrigin.x, 0.04f, 1e-5f);
    EXPECT_TRUE(letter.outline);
  }
}

TEST(StrokeTextLayout, SizeWavesWithTheLetterIndex) {
  TStrokeText text;
  text.LetterSize() = 0.5f;
  const auto letters = text.LayoutDraw("abc", TVec3(1, 2, 3), TVec3(1, 1, 1));
  ASSERT_EQ(letters.size(), 3u);
  for (size_t i = 0; i < letters.size(); ++i) {
    // The size is raised to an exponent that swings between 1 and 5 with the index. Letter 0 gets
    // 0.5 to the power 3 = 0.125, which puts its z at 3 + 11 - 11 * 0.125 = 12.625. Smaller
    // letters thus stand further along z, and at size 1 the offset vanishes.
    const float m = std::pow(0.5f, 2.0f * std::sin(static_cast<float>(i)) + 3.0f);
    EXPECT_FLOAT_EQ(letters[i].scale, m);
    EXPECT_NEAR(letters[i].fillOrigin.z, 3.0f + 11.0f - 11.0f * m, 1e-4f);
    EXPECT_FLOAT_EQ(letters[i].fillOrigin.y, 2.0f);
  }
}

TEST(StrokeTextLayout, DarkColourDrawsBlackWithoutOutline) {
  TStrokeText text;
  text.LetterSize() = 1.0f;
  // The 'y' follows a slash and would otherwise be highlighted, so this also shows that black wins
  // over the highlight.
  const auto letters = text.LayoutDraw("x/y", TVec3(0, 0, 0), TVec3(0.04f, 0, 0));
  ASSERT_EQ(letters.size(), 2u);
  for (const auto& letter : letters) {
    EXPECT_EQ(letter.colour, TVec3(0, 0, 0));
    EXPECT_FALSE(letter.outline);
  }
}

TEST(StrokeTextLayout, FreshObjectCollapsesEveryGlyphToOnePoint) {
  TStrokeText text;
  const TVec3 position(5, 6, 7);
  // LetterSize is still 0 and the wave exponent stays at 1 or more, so each scale is exactly 0.
  // Advances shrink to nothing, leaving x = 5 + 0.04 for every letter, and z is 7 + 11 = 18.
  const auto letters = text.LayoutDraw("hello", position, TVec3(1, 1, 1));
  ASSERT_EQ(letters.size(), 5u);
  for (const auto& letter : letters) {
    EXPECT_EQ(letter.scale, 0.0f);
    EXPECT_NEAR(letter.fillOrigin.x, 5.04f, 1e-5f);
    EXPECT_NEAR(letter.fillOrigin.z, 18.0f, 1e-5f);
    EXPECT_FALSE(letter.outline);
  }
}

TEST(StrokeTextLayout, ArchRisesToItsMiddle) {
  TStrokeText text;
  text.LetterSize() = 1.0f;
  const auto letters = text.LayoutArched("abcde", TVec3(0, 0, 1), TVec3(1, 1, 1));
  ASSERT_EQ(letters.size(), 5u);
  // The rise is a half circle of height 0.6: 0.6 * sqrt(1 - t * t), with t running from -1 at the
  // first letter to 1 at the last. The second of five has t = -0.5 and rises by about 0.52.
  const float expected[5] = {0.0f, 0.6f * std::sqrt(0.75f), 0.6f, 0.6f * std::sqrt(0.75f), 0.0f};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NEAR(letters[i].fillOrigin.z, 1.0f + expected[i], 1e-5f) << i;
    EXPECT_NEAR(letters[i].outlineOrigin.z, 1.0f + expected[i], 1e-5f) << i;
  }
  // With one letter there is no first-to-last span to divide by, so this case needs its own
  // answer, the middle of the arch.
  const auto single = text.LayoutArched("a", TVec3(0, 0, 0), TVec3(1, 1, 1));
  ASSERT_EQ(single.size(), 1u);
  EXPECT_NEAR(single[0].fillOrigin.z, 0.6f, 1e-5f) << "one letter stands at the top";
}

TEST(StrokeTextLayout, FittedTextIsShortenedWithDots) {
  struct Case {
    const char* text;
    float maxWidth;
    const char* shown;
  };
  // Letters are dropped from the end until the rest fits, and the dots are added after that
  // without being counted. A limit of zero or less must still stop at the empty text and show
  // "...", while a text that was empty from the start gets no dots. Slashes stay in the shown
  // string.
  for (const Case& c : {Case{"HELLO", 1000.0f, "HELLO"}, Case{"HELLO", 2.0f, "HE..."},
                        Case{"HELLO", 0.0f, "..."}, Case{"HELLO", -5.0f, "..."},
                        Case{"", -1.0f, ""}, Case{"a/b", 1000.0f, "a/b"}}) {
    TStrokeText text;
    text.MaxWidth = c.maxWidth;
    std::string shown;
    const auto letters = text.LayoutFitted(c.text, TVec3(0, 0, 0), TVec3(1, 1, 1), &shown);
    EXPECT_EQ(shown, c.shown) << c.text << " within " << c.maxWidth;
    // Fitting sets LetterSize to 1 itself, but an empty result leaves it at its starting 0.
    EXPECT_EQ(text.LetterSize(), std::string(c.shown).empty() ? 0.0f : 1.0f);
    for (const auto& letter : letters) {
      EXPECT_FALSE(letter.outline);
      EXPECT_EQ(letter.scale, 1.0f);
    }
  }
}

// A fitted text measures the text and each shorter text it tries, one random number per character,
// and draws the last one without measuring it again: the generator and LetterScale are left as that
// last pass left them (another pass, over the drawn text with its dots, would move both on).
TEST(StrokeTextLayout, FittedTextLeavesTheGeneratorAfterItsLastMeasuringPass) {
  struct Case {
    const char* text;
    float maxWidth;
    float y;
    std::vector<int> passes;  // the lengths measured, in order
  };
  // The generator is seeded once and runs on through the passes. "HELLO" within 2 is measured at
  // 5, 4, 3 and 2 characters, which takes 14 numbers in all. An empty text takes none, yet the
  // seed must still have been set.
  for (const Case& c : {Case{"HELLO", 1000.0f, 0.0f, {5}}, Case{"HELLO", 2.0f, 0.5f, {5, 4, 3, 2}},
                        Case{"HELLO", 0.0f, 0.0f, {5, 4, 3, 2, 1, 0}}, Case{"a/b", 1000.0f, -0.25f, {3}},
                        Case{"", 1000.0f, 0.0f, {0}}}) {
    TStrokeText text;
    text.MaxWidth = c.maxWidth;
    text.LayoutFitted(c.text, TVec3(0, c.y, 0), TVec3(1, 1, 1));
    oxu::RandomGenerator expected;
    // SeedFor can be negative, as with y = -0.25, which gives -890. The cast wraps it to the
    // unsigned value that Seed takes.
    expected.Seed(static_cast<std::uint32_t>(TStrokeText::SeedFor(c.y)));
    float letterScale = 0.0f;
    for (int length : c.passes) {
      for (int i = 0; i < length; ++i) {
        // The number is drawn even where the index is a multiple of three and its value is
        // ignored; skipping it would put the two generators out of step.
        const int r = expected.Next();
        letterScale = i % 3 == 0 ? 4.0f : static_cast<float>(r % 100) / 100.0f + 0.5f;
      }
    }
    EXPECT_EQ(oxu::NextRandom(), expected.Next()) << c.text << " within " << c.maxWidth;
    EXPECT_EQ(text.LetterScale, letterScale) << c.text << " within " << c.maxWidth;
  }
}

TEST(StrokeTextLayout, FittedTextStartsFourteenUnitsLeftOfThePosition) {
  TStrokeText text;
  const auto letters = text.LayoutFitted("LL", TVec3(20, 1, 2), TVec3(1, 0, 0));
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_NEAR(letters[0].fillOrigin.x, 20.0f + 0.04f - 14.0f, 1e-5f);
  EXPECT_NEAR(letters[1].fillOrigin.x, 20.0f + 0.04f - 14.0f + 0.925f, 1e-5f);
  EXPECT_EQ(letters[1].fillOrigin.y, 1.0f);
  EXPECT_EQ(letters[1].fillOrigin.z, 2.0f);
}

TEST(StrokeTextLayout, PaletteIndexIsClamped) {
  // Index 20 is also used by the coloured overlay line further down, where (1, 1, 0.5) at a factor
  // of 0.5 reads back as (128, 128, 64).
  EXPECT_EQ(TStrokeText::PaletteColour(20), TVec3(1, 1, 0.5f));
  EXPECT_EQ(TStrokeText::PaletteColour(-3), TVec3(0, 0, 1));
  EXPECT_EQ(TStrokeText::PaletteColour(8), TVec3(1, 0.5f, 0));
}

class StrokeTextDrawTest : public oxu::test::GLTest {
 protected:
  // The centre of a 16x-scaled '|' drawn as the first character of an overlay line.
  static std::vector<std::uint8_t> BarCentre() {
    return oxu::test::ReadPixelsRGBA(11, 50, 1, 1);
  }
  void Clear() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  const TVec3 base{0, -16, 0};
  const TVec3 scale{16, 16, 1};
};

TEST_F(StrokeTextDrawTest, OverlayLinesAlternateTheirColours) {
  TStrokeText text;
  Clear();
  text.DrawTextLine("|", 0, 1.0f, base, scale);
  EXPECT_THAT(BarCentre(), ::testing::ElementsAre(255, 178, 178, 255));
  Clear();
  text.DrawTextLine("|", 1, 1.0f, base, scale);
  EXPECT_THAT(BarCentre(), ::testing::ElementsAre(178, 178, 255, 255));
  Clear();
  text.DrawTextLine("|", -2, 1.0f, TVec3(0, -16 - 2.2f, 0), scale);
  EXPECT_THAT(BarCentre(), ::testing::ElementsAre(255, 178, 178, 255));
  Clear();
  text.DrawTextLineColored("|", 0, 20, 1.0f, base, scale, 0.5f);
  EXPECT_THAT(BarCentre(), ::testing::ElementsAre(128, 128, 64, 255));
}

// Whatever matrix mode and unit the caller left, the overlay saves and restores the modelview
// matrix on its own stack and raises no error.
class StrokeTextStateTest : public StrokeTextDrawTest,
                            public ::testing::WithParamInterface<std::tuple<GLenum, int>> {};

TEST_P(StrokeTextStateTest, OverlayLineRestoresTheModelviewAndResetsTheRest) {
  const auto [mode, unit] = GetParam();
  glMatrixMode(GL_MODELVIEW);
  glTranslatef(3, 4, 5);
  glMatrixMode(GL_PROJECTION);
  // This scale is there to be lost: the overlay resets the projection to identity, while the
  // modelview translation above must survive.
  glScalef(2, 2, 2);
  glActiveTexture(GL_TEXTURE0 + unit);
  if (unit < 8) glMatrixMode(GL_TEXTURE);
  glMatrixMode(mode);
  TStrokeText text;
  text.DrawTextLine("Hi", 0, 1.5f, base, scale);
  EXPECT_NO_GL_ERROR();
  EXPECT_EQ(oxu::test::GetInteger(GL_MATRIX_MODE), GL_MODELVIEW);
  // A stack that was never pushed has depth 1, so a higher value would mean a push without its
  // pop.
  EXPECT_EQ(oxu::test::GetInteger(GL_MODELVIEW_STACK_DEPTH), 1);
  EXPECT_EQ(oxu::test::GetInteger(GL_PROJECTION_STACK_DEPTH), 1);
  float m[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, m);
  // Matrices come back column by column, so the translation sits in elements 12 to 14.
  EXPECT_EQ(m[12], 3.0f);
  EXPECT_EQ(m[14], 5.0f);
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  EXPECT_EQ(m[0], 1.0f) << "projection reset to identity";
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_POLYGON_SMOOTH));
  // The overlay leaves polygon smoothing on and this test may have moved the active unit, so both
  // are put back by hand.
  glDisable(GL_POLYGON_SMOOTH);
  glActiveTexture(GL_TEXTURE0);
}

// The first three cases leave each matrix stack current in turn, so a push made before selecting
// the modelview would land on the wrong one. The last uses a high texture unit, which may have no
// fixed-function state, so texture matrix calls there could raise an error.
INSTANTIATE_TEST_SUITE_P(CallerState, StrokeTextStateTest,
                         ::testing::Values(std::make_tuple(GLenum(GL_MODELVIEW), 0),
                                           std::make_tuple(GLenum(GL_PROJECTION), 0),
                                           std::make_tuple(GLenum(GL_TEXTURE), 0),
                                           std::make_tuple(GLenum(GL_MODELVIEW), 9)));

TEST_F(StrokeTextDrawTest, TextLeavesTheDimmedColourOfItsLastLetter) {
  TStrokeText text;
  text.LetterSize() = 0.1f;
  // Text leaves the current colour changed, so a caller that draws afterwards must set its own.
  // The last letter here is the highlighted 'b', hence the values below.
  text.Draw("a/b", TVec3(0, 0, 0), 0.0f, TVec3(1, 0.5f, 0.25f));
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_NEAR(colour[0], 0.28f, 1e-5f);  // 0.4 x the highlight (0.7, 0.6, 0.2)
  EXPECT_NEAR(colour[1], 0.24f, 1e-5f);
  EXPECT_NEAR(colour[2], 0.08f, 1e-5f);
  // Characters are single bytes, so each accented letter arrives as two and neither is printable.
  // Such bytes are drawn as boxes.
  text.DrawFitted("\xc3\xa9t\xc3\xa9", TVec3(0, 0, 0), 2.0f, TVec3(0, 1, 0));
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_NEAR(colour[1], 0.4f, 1e-5f);
  text.DrawArched("x", TVec3(0, 0, 0), 0.0f, TVec3(1, 1, 1));
  EXPECT_NO_GL_ERROR();
}

// The debug overlay's nine lines as the overlay draws them: a fresh object's DrawFitted through the
// overlay program, one line at a time, the current colour white before each. Every letter of the
// value after the label must leave ink in its own cell; a line that lost its letters after the space
// shows only its label.
class StrokeTextOverlayLineTest : public oxu::test::GLTest {
 protected:
  // The target covers 14 x 2 text units, 336 x 48 pixels, so a cell of text maps to a known range
  // of columns.
  static constexpr int kPixelsPerUnit = 24;
  static constexpr int kWidth = 14 * kPixelsPerUnit, kHeight = 2 * kPixelsPerUnit;

  void SetUp() override {
    GLTest::SetUp();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    // The viewport must match the texture, or the columns counted by InkBetween would not line up
    // with the letters.
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    program_.Load("../shaders/v_pointsVRSimple2.cpp", "../shaders/f_pointsVRSimple2.cpp");
  }

  void TearDown() override {
    // Program and framebuffer are released from use before they are deleted, since a program in
    // use is merely marked for deletion. This happens before the base fixture tears down, while
    // the context is still there.
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
    glDeleteProgram(program_.Program);
    GLTest::TearDown();
  }

  // One overlay line; returns the picture. The fitted text starts at x = -13.96 and stands from
  // y = 0 to 15/16: "MV" maps x from -14 to 0 and y from -0.5 to 1.5 onto the target.
  std::vector<std::uint8_t> DrawLine(const std::string& text, TVec3 colour) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Stored column by column, with the translation in the last four values: x = -14 becomes -14 /
    // 7 + 1 = -1 and x = 0 becomes 1, the two edges of clip space.
    const float frame[16] = {1.0f / 7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, -0.5f, 0, 1};
    program_.Bind();
    program_.SetFloat("IsPedestal", 0.0f);
    program_.SetMat4("MV", frame);
    program_.SetMat4("Local", identity);
    // The previous line left its own dimmed colour current; without this the picture would depend
    // on the order of drawing.
    glColor3f(1, 1, 1);
    TStrokeText line;
    line.DrawFitted(text, TVec3(0, 0, 0), 1.0f, colour);
    return oxu::test::ReadPixelsRGBA(0, 0, kWidth, kHeight);
  }

  // Lit pixels of the columns from x0 to x1 (in text units from the line's start).
  static int InkBetween(const std::vector<std::uint8_t>& picture, float x0, float x1) {
    // The 0.04 is the distance from the target's left edge at -14 to the text's start at -13.96. A
    // cell edge at 0.925 falls in column 0.965 * 24 = 23. The last column is excluded, so
    // neighbouring cells do not count the same pixels.
    const int first = static_cast<int>((x0 + 0.04f) * kPixelsPerUnit), last = static_cast<int>((x1 + 0.04f) * kPixelsPerUnit);
    int ink = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = std::max(first, 0); x < std::min(last, kWidth); ++x) {
        const std::uint8_t* p = &picture[4 * (static_cast<size_t>(y) * kWidth + x)];
        if (p[0] + p[1] + p[2] > 60) ++ink;
      }
    return ink;
  }

  GLuint texture_ = 0, framebuffer_ = 0;
  TShader program_;
};

TEST_F(StrokeTextOverlayLineTest, EveryLineShowsTheLettersOfItsValue) {
  ASSERT_TRUE(program_.Program != 0);
  struct Line {
    const char* label;
    const char* text;
    TVec3 colour;
  };
  // The longest texts have 13 characters, at most 12 * 0.925 + 1 = 12.1 units with their space, so
  // they stay inside the 14 units of the target.
  const Line lines[] = {
      {"ttime:", "ttime: 0.00", TVec3(1.0f, 1.0f, 0.5f)},     {"X:", "X: 0.25", TVec3(0.5f, 0.5f, 0.5f)},
      {"Y:", "Y: 0.50", TVec3(0.5f, 0.5f, 0.5f)},             {"Fps:", "Fps: 60.00", TVec3(0.5f, 0.75f, 0.5f)},
      {"Aux[0]:", "Aux[0]: 12.50", TVec3(0.85f, 0.5f, 0.5f)}, {"Aux[1]:", "Aux[1]: -0.75", TVec3(0.85f, 0.5f, 0.5f)},
      {"Axis X:", "Axis X: 1.00", TVec3(0.5f, 0.5f, 0.85f)},  {"Axis Y:", "Axis Y: -1.00", TVec3(0.5f, 0.5f, 0.85f)},
      {"Toggle:", "Toggle: -3", TVec3(0.5f, 0.75f, 0.85f)},   {"Fps:", "Fps: inf", TVec3(0.5f, 0.75f, 0.5f)},
  };
  for (const Line& line : lines) {
    const std::vector<std::uint8_t> labelOnly = DrawLine(line.label, line.colour);
    const std::vector<std::uint8_t> whole = DrawLine(line.text, line.colour);
    // Where each character of the line starts, by the fitted layout's advances.
    const std::string text = line.text;
    const size_t labelLength = std::string(line.label).size();
    float start = 0.0f;
    for (size_t i = 0; i < text.size(); ++i) {
      float min = 0, max = 0;
      TStrokeText::GlyphExtent(TStrokeText::GlyphCode(text[i]), min, max);
      const float end = start + max - min;
      // The label's letters are covered by the check on the label alone, and a space has no ink to
      // find.
      if (i >= labelLength && text[i] != ' ') {
        EXPECT_GT(InkBetween(whole, start, end), 3)
            << "\"" << text << "\": no ink where '" << text[i] << "' (character " << i << ") stands";
      }
      // At the label's last letter, end is the boundary between label and value. The picture of
      // the label alone must be dark beyond it, which shows that ink found there in the whole line
      // comes from the value.
      if (i + 1 == labelLength) {
        EXPECT_GT(InkBetween(labelOnly, 0.0f, end), kPixelsPerUnit) << "\"" << line.label << "\" draws";
        EXPECT_EQ(InkBetween(labelOnly, end, 14.0f), 0) << "\"" << line.label << "\" ends at its last letter";
        EXPECT_GT(InkBetween(whole, end, 14.0f), 4 * kPixelsPerUnit) << "\"" << text << "\" lost its value";
      }
      start = end;
    }
  }
  EXPECT_NO_GL_ERROR();
}

}  // namespace
