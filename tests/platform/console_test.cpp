#include "platform/Console.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Console, AttributesMapToAnsiColours) {
    EXPECT_EQ(std::string(oxu::ConsoleColourEscape(oxu::kConsoleNormal)), "\x1b[0m");
    EXPECT_EQ(std::string(oxu::ConsoleColourEscape(oxu::kConsoleBrightRed)), "\x1b[0;91m");
    EXPECT_EQ(std::string(oxu::ConsoleColourEscape(-1)), "");
    EXPECT_EQ(std::string(oxu::ConsoleColourEscape(16)), "");
}

TEST(Console, NothingIsWrittenWhenStdoutIsNotATerminal) {
    testing::internal::CaptureStdout();
    oxu::SetConsoleColour(oxu::kConsoleBrightRed);
    oxu::ClearConsole();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

}  // namespace
