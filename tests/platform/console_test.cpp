/*
 * Checks the console's colour escapes, its silence when output is not a terminal, and that lines
 * from several threads stay whole when both streams share one file. The last test swaps the
 * process's own stdout and stderr descriptors, so it must put them back before it reports
 * anything.
 */
#include "platform/Console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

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

// The program's console is often one file or pipe for both streams (a log, `2>&1`, a test's output
// file). Standard output made line-buffered writes each printf line in one piece, so a line of
// standard error never lands inside one where a full buffer was cut.
TEST(Console, PrintfLinesAndConsoleLinesOfBothStreamsShareOneFileWhole) {
    // Text still buffered from earlier would otherwise be written to the temporary file and
    // counted as lines.
    std::fflush(stdout);
    std::fflush(stderr);
    oxu::LineBufferConsole();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    const int savedOut = dup(STDOUT_FILENO), savedError = dup(STDERR_FILENO);
    // Both descriptors now share one open file and one offset, so the streams' writes follow each
    // other instead of overwriting.
    dup2(fileno(file), STDOUT_FILENO);
    dup2(fileno(file), STDERR_FILENO);
    constexpr int kThreads = 8, kLinesEach = 200;
    // The padding makes each line about 100 bytes, so the 800 printf lines come to some 80,000
    // bytes, enough to fill a usual stdio buffer many times.
    const std::string padding(90, '=');
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kLinesEach; ++i) {
                if (t % 2 == 0) {
                    std::printf("out %d %d %s\n", t, i, padding.c_str());
                } else {
                    oxu::ConsoleLine(stderr) << "error " << t << " " << i << " " << padding;
                }
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    // Must come before stdout is restored, or leftover text would go to the real output.
    std::fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    dup2(savedError, STDERR_FILENO);
    close(savedOut);
    close(savedError);
    std::rewind(file);
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) text.append(buffer, n);
    std::fclose(file);

    // One digit is enough for the thread number while kThreads is at most 10.
    const std::regex whole("(out|error) [0-9] [0-9]+ " + padding);
    std::istringstream lines(text);
    int count = 0, broken = 0;
    std::string firstBroken;
    for (std::string line; std::getline(lines, line); ++count) {
        if (!std::regex_match(line, whole) && broken++ == 0) firstBroken = line;
    }
    EXPECT_EQ(broken, 0) << "the first broken line: \"" << firstBroken << "\"";
    // The count, 1600, also catches lines that were lost.
    EXPECT_EQ(count, kThreads * kLinesEach);
}

}  // namespace
