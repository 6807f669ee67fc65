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
  for (const char* text : {"", "x1", "-", "+", "+-1", ".", "e5", " 1"}) {
    const std::string s = text;
    const TextFloat read = ReadTextFloat(s);
    EXPECT_EQ(read.kind, TextFloat::Kind::None) << '"' << text << '"';
    EXPECT_EQ(read.end, s.data()) << text;
  }
  // Only the number's own characters are taken.
  const std::string glued = "12abc";
  EXPECT_EQ(ReadTextFloat(glued).end, glued.data() + 2);
  const std::string hex = "0x1p3";
  EXPECT_EQ(ReadTextFloat(hex).value, 0.0f);
  EXPECT_EQ(ReadTextFloat(hex).end, hex.data() + 1);
}

TEST(TextNumber, ALongRefusedNumberIsCutInItsReport) {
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
