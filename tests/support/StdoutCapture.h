// Captures what the process writes to standard output (C stdio and std::cout alike) between
// construction and Stop(). With asTerminal the output goes to a pseudo-terminal, so code that writes
// colour escapes only to terminals (platform/Console.h) writes them; otherwise to a pipe-like file,
// so it writes none; a terminal holds only a few kilobytes, so keep terminal captures short.
// Single-threaded use in the test's own thread.
#pragma once
#include <string>

namespace oxu::test {

class StdoutCapture {
 public:
  explicit StdoutCapture(bool asTerminal = false);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores standard output and returns everything written since construction.
  std::string Stop();

 private:
  int savedStdout_ = -1;
  int readEnd_ = -1;  // pty master or the temporary file
  bool terminal_ = false;
  bool stopped_ = false;
};

}  // namespace oxu::test
