// The console: whole lines, text colour and clearing.
//
// Loader threads, the render thread and the main thread print side by side. A line printed in pieces
// (several writes to an unbuffered standard error, several `<<` into std::cout) reaches the console
// mixed with another thread's pieces ("MeshMesh: : ..."), so every line is printed by one call: one
// printf, or one ConsoleLine, which writes its whole text in one write. Standard output is made
// line-buffered at start-up (LineBufferConsole), so a pipe or a file gets each line in one write too,
// never one cut where a full buffer happened to end, with a line of standard error in the cut.
//
// Colour attributes follow the console's classic numbering: 7 is normal grey text, 12 bright red.
// Escapes are written only when standard output is a terminal, so logs redirected to files stay
// plain. Clearing never spawns a shell. Any thread may call these.
#pragma once
#include <cstdio>
#include <ios>
#include <sstream>
#include <string_view>

namespace oxu {

// Writes text, with a newline added when it does not end in one, in one write to stream's file,
// after whatever the stream holds buffered (so the stream's earlier lines stay before it).
void WriteConsoleLine(std::FILE* stream, std::string_view text);

// A line (or a few lines) of the console collected as a stream and written whole, by
// WriteConsoleLine, when the object ends: for a temporary, at the end of its statement.
//     oxu::ConsoleLine(stderr) << "Mesh: " << path << ": " << reason;
// Values are formatted as std::cout formats them (six significant digits unless told otherwise).
class ConsoleLine {
 public:
  explicit ConsoleLine(std::FILE* stream = stdout) : stream_(stream) {}
  ~ConsoleLine() { WriteConsoleLine(stream_, text_.view()); }
  ConsoleLine(const ConsoleLine&) = delete;
  ConsoleLine& operator=(const ConsoleLine&) = delete;

  template <typename T>
  ConsoleLine& operator<<(const T& value) {
    text_ << value;
    return *this;
  }
  // std::endl, std::fixed and the like.
  ConsoleLine& operator<<(std::ostream& (*manipulator)(std::ostream&)) {
    manipulator(text_);
    return *this;
  }
  ConsoleLine& operator<<(std::ios_base& (*manipulator)(std::ios_base&)) {
    manipulator(text_);
    return *this;
  }

 private:
  std::FILE* stream_;
  std::ostringstream text_;
};

// Makes standard output line-buffered whatever it is (a terminal, a pipe, a file). The programs call
// it first thing in main, before anything is printed.
void LineBufferConsole();

constexpr int kConsoleNormal = 7;
constexpr int kConsoleBrightRed = 12;

// The escape sequence for a console attribute (foreground colour in the low four bits), "" if unknown.
const char* ConsoleColourEscape(int attribute);

// Sets the colour of the text that follows on standard output.
void SetConsoleColour(int attribute);

// Clears the terminal and homes the cursor.
void ClearConsole();

}  // namespace oxu
