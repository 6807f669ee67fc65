#include "platform/Console.h"

#include <cstdio>
#include <unistd.h>

namespace oxu {

namespace {
bool StdoutIsTerminal() { return isatty(fileno(stdout)) == 1; }
}  // namespace

const char* ConsoleColourEscape(int attribute) {
    // Low three bits: blue, green, red; bit 3: intensity.
    static const char* const kEscapes[16] = {
        "\x1b[0;30m", "\x1b[0;34m", "\x1b[0;32m", "\x1b[0;36m", "\x1b[0;31m", "\x1b[0;35m",
        "\x1b[0;33m", "\x1b[0m",    "\x1b[0;90m", "\x1b[0;94m", "\x1b[0;92m", "\x1b[0;96m",
        "\x1b[0;91m", "\x1b[0;95m", "\x1b[0;93m", "\x1b[0;97m"};
    if (attribute < 0 || attribute > 15) return "";
    return kEscapes[attribute];
}

void SetConsoleColour(int attribute) {
    if (!StdoutIsTerminal()) return;
    std::fputs(ConsoleColourEscape(attribute), stdout);
    std::fflush(stdout);
}

void ClearConsole() {
    if (!StdoutIsTerminal()) return;
    std::fputs("\x1b[2J\x1b[H", stdout);
    std::fflush(stdout);
}

}  // namespace oxu
