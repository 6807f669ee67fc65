/*
 * Redirects a standard stream at the descriptor level, so C stdio and C++ streams are caught
 * together. The constructor saves the descriptor and puts a pseudo-terminal or temporary file in
 * its place; Stop reads that back and restores the original. The destructor calls Stop too, so a
 * test that leaves early still gets its stream back.
 */
#include "tests/support/StdoutCapture.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <stdexcept>

namespace oxu::test {

StdoutCapture::StdoutCapture(bool asTerminal, Stream stream)
    : stream_(stream == Stream::Error ? STDERR_FILENO : STDOUT_FILENO), terminal_(asTerminal) {
  // Text buffered before the capture must reach the old stream, or it would turn up in the
  // captured text.
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  savedStream_ = dup(stream_);
  int writeEnd = -1;
  if (asTerminal) {
    termios raw{};
    cfmakeraw(&raw);  // no "\n" -> "\r\n" translation
    if (openpty(&readEnd_, &writeEnd, nullptr, &raw, nullptr) != 0) {
      throw std::runtime_error("no pseudo-terminal for the stdout capture");
    }
  } else {
    std::FILE* file = std::tmpfile();
    if (!file) throw std::runtime_error("no temporary file for the stdout capture");
    writeEnd = dup(fileno(file));
    readEnd_ = dup(fileno(file));
    std::fclose(file);
  }
  dup2(writeEnd, stream_);
  close(writeEnd);
}

StdoutCapture::~StdoutCapture() { Stop(); }

std::string StdoutCapture::Stop() {
  if (stopped_) return {};
  stopped_ = true;
  std::cout.flush();
  std::cerr.flush();
  std::fflush(stdout);
  std::fflush(stderr);
  std::string text;
  char buffer[4096];
  if (terminal_) {
    // Drain what is in the terminal now; nothing more arrives once stdout is ours again.
    pollfd ready{readEnd_, POLLIN, 0};
    // The zero timeout ends the loop once the terminal is empty; a bare read would block, as
    // stream_ still holds the other end open.
    while (poll(&ready, 1, 0) > 0 && (ready.revents & POLLIN)) {
      const ssize_t n = read(readEnd_, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, static_cast<size_t>(n));
    }
    dup2(savedStream_, stream_);
  } else {
    dup2(savedStream_, stream_);
    // Both descriptors came from dup and share one offset, which the writes left at the end.
    lseek(readEnd_, 0, SEEK_SET);
    ssize_t n = 0;
    while ((n = read(readEnd_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  }
  close(readEnd_);
  close(savedStream_);
  return text;
}

}  // namespace oxu::test
