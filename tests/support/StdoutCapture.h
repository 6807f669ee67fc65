// Captures what the process writes to standard output (C stdio and std::cout alike) between
// construction and Stop(). With asTerminal the output goes to a pseudo-terminal, so code that writes
// colour escapes only to terminals (platform/Console.h) writes them; otherwise to a pipe-like file,
// so it writes none; a terminal holds only a few kilobytes, so keep terminal captures short.
// With Stream::Error it captures standard error (C stdio and std::cerr) in the same way.
// Single-threaded use in the test's own thread.
#pragma once
#include <string>

namespace oxu::test {

class StdoutCapture {
 public:
  enum class Stream { Output, Error };
  explicit StdoutCapture(bool asTerminal = false, Stream stream = Stream::Output);
  ~StdoutCapture();
  StdoutCapture(const StdoutCapture&) = delete;
  StdoutCapture& operator=(const StdoutCapture&) = delete;

  // Restores the stream and returns everything written since construction.
  std::string Stop();

 private:
  int stream_ = 1;  // the file descriptor captured
  int savedStream_ = -1;
  int readEnd_ = -1;  // pty master or the temporary file
  bool terminal_ = false;
  bool stopped_ = false;
};

}  // namespace oxu::test
