/*
 * Checks how text is cut into tokens at white space and how a number is read from the front of a
 * token, where trailing characters are ignored and a token without a leading number gives 0.
 */
#include "animation/TextTokens.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using oxu::animation::ForEachToken;
using oxu::animation::ReadFloat;
using oxu::animation::ReadInt;

TEST(TextTokensTest, TokensAreRunsBetweenWhiteSpace) {
  std::vector<std::string> tokens;
  // Carriage return and vertical tab separate tokens too, and neither a run of separators nor one
  // at the end yields an empty token.
  ForEachToken("  a\tbc\r\n\n d  \v", [&](std::string_view token) { tokens.emplace_back(token); });
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "bc", "d"}));
  tokens.clear();
  ForEachToken("", [&](std::string_view token) { tokens.emplace_back(token); });
  EXPECT_TRUE(tokens.empty());
}

TEST(TextTokensTest, NumbersReadFromTheStartOfTheirToken) {
  const std::pair<const char*, float> floats[] = {
      {"1.5", 1.5f}, {"+2", 2.0f}, {"-0.25", -0.25f}, {"12abc", 12.0f}, {"3//4", 3.0f}, {"x1", 0.0f},
      {"", 0.0f},    {"-", 0.0f},  {"1e-50", 0.0f},   {"2e-3", 0.002f}};
  for (const auto& [text, value] : floats) {
    const oxu::TextFloat read = ReadFloat(text);
    EXPECT_FALSE(read.Refused()) << text;
    EXPECT_FLOAT_EQ(read.value, value) << text;
  }
  // What no float holds is refused, for the reader to name: beyond the float range (within the
  // double range or not), a not-a-number, an infinity.
  for (const char* text : {"1e39", "-1e39", "1e400", "nan", "inf", "-infinity"}) EXPECT_TRUE(ReadFloat(text).Refused()) << text;

  // An int has no refusal: 99999999999 does not fit and reads as 0, just like "abc", so a caller
  // cannot tell the two apart.
  const std::pair<const char*, int> ints[] = {{"7", 7}, {"+7", 7}, {"-3", -3}, {"4/5/6", 4}, {"9.9", 9},
                                              {"abc", 0}, {"99999999999", 0}, {"", 0}};
  for (const auto& [text, value] : ints) EXPECT_EQ(ReadInt(text), value) << text;
}
