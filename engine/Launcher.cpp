// The program as it is started (bin/oxu): a small executable that replaces itself with the program
// proper (bin/oxu-program, beside it), the arguments as given, once two things are in place.
// - SIGINT and SIGTERM are held (platform/Process.h) until the program proper acts on them. The
//   program proper links some two hundred libraries, and loading them takes a good part of a second
//   on a busy machine; a signal that came meanwhile met the system's default and ended the process
//   with none of the codes the program promises. This executable links the C and C++ libraries
//   alone and holds the signals in a moment; the mask, and a signal waiting, cross the exec.
// - The heap asks for large pages (platform/HugePages.h): the C library reads its tunables only when
//   a process starts, so they are set here, for the program proper's start.
// A program proper that cannot be started is named in one line, and the run ends with code 1.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/HugePages.h"
#include "platform/Process.h"

namespace {

constexpr const char* kProgramProper = "oxu-program";

// The program proper beside this executable, wherever that was started from (a link to it too).
std::string ProgramProperPath() {
  char self[4096];
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return kProgramProper;
  const std::string path(self, static_cast<size_t>(length));
  const size_t slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kProgramProper;
}

}  // namespace

int main(int, char** argv) {
  oxu::HoldStopSignals();
  oxu::AskForHugePageHeap();
  const std::string program = ProgramProperPath();
  execv(program.c_str(), argv);
  std::printf("oxu: %s cannot be started (%s)\n", program.c_str(), std::strerror(errno));
  return 1;
}
