/*
 * Checks how floats and ints are read from text: which characters are taken, which value results
 * and how a refusal is reported. The parameterized test walks the shared case table, while the
 * plain tests give their own strings for text that is no number, the int limits, the report's
 * length and line numbers. Results carry a pointer into the text that was read, so most tests keep
 * the string in a named variable and compare that pointer with an offset from its start.
 */
#include "platform/TextNumber.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TextNumberCases.h"

using oxu::ReadTextFloat;
using oxu::TextFloat;
using oxu::test::TextNumberCase;

namespace {

class TextNumberTest : public testing::TestWithParam<TextNumberCase> {};

TEST_P(TextNumberTest, ReadsWhatAFloatHoldsAndRefusesTheRest) {
  const TextNumberCase& c = GetParam();
  // Followed by a blank and more text, as in every file: the number ends where its characters do.
  const std::string text = c.text + " 7";
  const TextFloat read = ReadTextFloat(text);
  // The end is checked for refused numbers too: a refusal still consumes the whole number, so a
  // caller can go on after it.
  EXPECT_EQ(read.end, text.data() + c.text.size());
  if (c.refused) {
    ASSERT_TRUE(read.Refused());
    EXPECT_EQ(read.value, 0.0f);
    const std::string described = oxu::DescribeRefusedNumber(text.data(), read);
    EXPECT_NE(described.find(c.reason), std::string::npos) << described;
  } else {
    ASSERT_TRUE(read.Read());
    EXPECT_TRUE(oxu::test::SameFloat(read.value, c.value)) << read.value << " for " << c.value;
  }
}

INSTANTIATE_TEST_SUITE_P(Values, TextNumberTest, testing::ValuesIn(oxu::test::TextNumberCases()),
                         [](const testing::TestParamInfo<TextNumberCase>& info) { return info.param.name; });

TEST(TextNumber, TextThatIsNoNumberReadsNothing) {
  // With None the end stays at the start, so nothing is consumed. The entry " 1" shows that a
  // leading blank is not skipped, as strtof would do.
  for (const char* text : {"", "x1", "-", "+", "+-1", ".", "e5", " 1"}) {
    const std::string s = text;
    const TextFloat read = ReadTextFloat(s);
    EXPECT_EQ(read.kind, TextFloat::Kind::None) << '"' << text << '"';
    EXPECT_EQ(read.end, s.data()) << text;
  }
  // Only the number's own characters are taken.
  const std::string glued = "12abc";
  EXPECT_EQ(ReadTextFloat(glued).end, glued.data() + 2);
  // Hexadecimal is not a form of number here: strtof would read 8 from this text, but only the "0"
  // is taken and the end stops before the "x".
  const std::string hex = "0x1p3";
  EXPECT_EQ(ReadTextFloat(hex).value, 0.0f);
  EXPECT_EQ(ReadTextFloat(hex).end, hex.data() + 1);
}

// The beyond-range refusal is told apart from the others, so a setting can say "too large".
TEST(TextNumber, OnlyANumberBeyondTheRangeIsRefusedAsBeyondIt) {
  for (const TextNumberCase& c : oxu::test::TextNumberCases()) {
    const TextFloat read = ReadTextFloat(c.text);
    EXPECT_EQ(read.beyondRange, c.refused && c.reason == "is beyond the float range") << c.text;
  }
}

// The whole numbers of the settings and prompts: digits with one optional sign, the whole text;
// digits beyond an int are beyond its range, held at the limit on their side.
TEST(TextInteger, ReadsSignedDigitsAndTellsTheRangeApart) {
  using Kind = oxu::TextInteger::Kind;
  const struct {
    const char* text;
    Kind kind;
    int value;
  } cases[] = {
      {"5", Kind::Number, 5},
      {"+5", Kind::Number, 5},
      {"-12", Kind::Number, -12},
      {"007", Kind::Number, 7},
      {"-0", Kind::Number, 0},
      {"2147483647", Kind::Number, 2147483647},
      {"-2147483648", Kind::Number, -2147483647 - 1},
      {"2147483648", Kind::BeyondRange, 2147483647},
      {"-2147483649", Kind::BeyondRange, -2147483647 - 1},
      {"+99999999999999999999999", Kind::BeyondRange, 2147483647},
      {"", Kind::None, 0},
      {"+", Kind::None, 0},
      {"-", Kind::None, 0},
      {"+-5", Kind::None, 0},
      {"--5", Kind::None, 0},
      {" 5", Kind::None, 0},
      {"5 ", Kind::None, 0},
      {"1.5", Kind::None, 0},
      {"1e3", Kind::None, 0},
      {"0x10", Kind::None, 0},
      {"5x", Kind::None, 0},
  };
  for (const auto& c : cases) {
    const oxu::TextInteger read = oxu::ReadTextInteger(c.text);
    EXPECT_EQ(read.kind, c.kind) << '"' << c.text << '"';
    EXPECT_EQ(read.value, c.value) << '"' << c.text << '"';
  }
}

TEST(TextNumber, ALongRefusedNumberIsCutInItsReport) {
  // The number has 401 digits, far above the largest float of about 3.4e38. Its report quotes the
  // first 24 characters, the 1 and 23 zeros, then "...".
  const std::string text = "1" + std::string(400, '0');
  const std::string described = oxu::DescribeRefusedNumber(text.data(), ReadTextFloat(text));
  EXPECT_EQ(described, "\"1" + std::string(23, '0') + "...\" is beyond the float range");
}

TEST(TextNumber, LineAtCountsLineEndsBefore) {
  const std::string text = "a\nb\n\nc";
  EXPECT_EQ(oxu::LineAt(text, text.data()), 1);
  EXPECT_EQ(oxu::LineAt(text, text.data() + 2), 2);
  EXPECT_EQ(oxu::LineAt(text, text.data() + 5), 4);
  EXPECT_EQ(oxu::LineAt(text, text.data() + text.size()), 4);
}

}  // namespace
