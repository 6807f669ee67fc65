#include "tests/support/VirtualDisplay.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <string>

#include "tests/support/ChildProcess.h"

namespace oxu::test {

VirtualDisplay::VirtualDisplay(int width, int height) {
  // The read end closes on exec everywhere, and so does the write end in every child but the server's:
  // a program started beside it that kept the write end would hold the pipe open after a server that
  // failed, and the wait below would last its whole bound.
  int number[2];
  if (pipe2(number, O_CLOEXEC) != 0) return;
  const std::string fd = std::to_string(number[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t parent = getpid();
  server_ = fork();
  if (server_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);  // the test ended before the request took hold
    fcntl(number[1], F_SETFD, 0);
    const int quiet = open("/dev/null", O_WRONLY);
    if (quiet >= 0) {
      dup2(quiet, STDOUT_FILENO);
      dup2(quiet, STDERR_FILENO);
    }
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(number[1]);
  // The server writes its display number and a newline once it accepts connections; a server that
  // ends first closes the pipe.
  std::string text;
  char c = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (server_ > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd ready{number[0], POLLIN, 0};
    if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) != 1) break;
    if (read(number[0], &c, 1) != 1 || c == '\n') break;
    text += c;
  }
  close(number[0]);
  bool digits = !text.empty();
  for (char d : text) digits = digits && std::isdigit(static_cast<unsigned char>(d));
  if (c == '\n' && digits) {
    name_ = ":" + text;
  } else if (server_ > 0) {
    KillChild(server_);
    server_ = -1;
  }
}

VirtualDisplay::~VirtualDisplay() {
  if (server_ > 0) StopChild(server_, SIGTERM, std::chrono::seconds(10));
}

bool VirtualDisplay::Installed() { return !RunCommand("command -v Xvfb").empty(); }

}  // namespace oxu::test
