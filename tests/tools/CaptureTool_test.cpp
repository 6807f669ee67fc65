// The console's prompt and wait of the capture tools: an answer is a line holding one whole number,
// signed or not, and anything else (end of input, a blank line, other text, a number beyond an int)
// is no answer, said so; the wait takes one
// non-blank character and leaves the rest of the input.
#include "tools/CaptureTool.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "tests/support/StdoutCapture.h"

namespace {

// A stream holding `text`, closed at the end of the scope.
std::unique_ptr<std::FILE, int (*)(std::FILE*)> InputOf(const std::string& text) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::tmpfile(), &std::fclose);
  if (file) {
    std::fputs(text.c_str(), file.get());
    std::rewind(file.get());
  }
  return file;
}

TEST(CapturePromptTest, OnlyALineHoldingOneIntegerIsAnAnswer) {
  struct Case {
    const char* input;
    std::optional<int> answer;
    const char* why;
    const char* leftOver;  // what the next read finds
  };
  const Case cases[] = {
      {"9\n5\n", 9, "", "5\n"},
      {"  12 \r\n", 12, "", ""},
      {"-2\n", -2, "", ""},
      // Signed as the settings' whole numbers are.
      {"+5\n", 5, "", ""},
      {" +007 \n", 7, "", ""},
      {"+-5\n", std::nullopt, "\"+-5\" is not a number", ""},
      {"+\n", std::nullopt, "\"+\" is not a number", ""},
      {"7", 7, "", ""},
      {"", std::nullopt, "end of input", ""},
      {"\n9\n", std::nullopt, "a blank line", "9\n"},
      {" \t\n", std::nullopt, "a blank line", ""},
      {"abc\n", std::nullopt, "\"abc\" is not a number", ""},
      {"9 10\n", std::nullopt, "\"9 10\" is not a number", ""},
      {"3x\n", std::nullopt, "\"3x\" is not a number", ""},
      {"99999999999\n", std::nullopt, "\"99999999999\" is too large a number", ""},
      {"-99999999999\n", std::nullopt, "\"-99999999999\" is too small a number", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    auto input = InputOf(c.input);
    ASSERT_TRUE(input);
    std::string why;
    oxu::test::StdoutCapture output;
    const std::optional<int> answer = PromptInteger("Folder? ", &why, input.get());
    EXPECT_EQ(output.Stop(), "Folder? ");
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(why, c.why);
    std::string rest;
    for (int ch = std::fgetc(input.get()); ch != EOF; ch = std::fgetc(input.get())) rest += static_cast<char>(ch);
    EXPECT_EQ(rest, c.leftOver);
  }
}

TEST(CapturePromptTest, TheWaitTakesOneNonBlankCharacterOrTheEndOfInput) {
  using Case = std::pair<const char*, const char*>;  // the input, what the next read finds
  for (const auto& [text, leftOver] : {Case{"  \n\t xy\n", "y\n"}, Case{"q", ""}, Case{" \n ", ""}, Case{"", ""}}) {
    SCOPED_TRACE(text);
    auto input = InputOf(text);
    ASSERT_TRUE(input);
    WaitForNonBlankCharacter(input.get());
    std::string rest;
    for (int ch = std::fgetc(input.get()); ch != EOF; ch = std::fgetc(input.get())) rest += static_cast<char>(ch);
    EXPECT_EQ(rest, leftOver);
  }
}

}  // namespace
