#include "platform/Console.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace oxu {

void WriteConsoleLine(std::FILE* stream, std::string_view text) {
  std::string line(text);
  if (line.empty() || line.back() != '\n') line += '\n';
  // The stream's lock keeps another thread's printf to the same stream from coming between what the
  // stream holds and this line.
  const int savedErrno = errno;  // a caller may print a line between a failed call and its errno
  flockfile(stream);
  std::fflush(stream);
  const int file = fileno(stream);
  std::size_t written = 0;
  while (written < line.size()) {
    const ssize_t n = ::write(file, line.data() + written, line.size() - written);
    if (n > 0) {
      written += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      break;  // a closed console: nothing to tell it
    }
  }
  funlockfile(stream);
  errno = savedErrno;
}

void LineBufferConsole() { std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ); }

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
