// Runs the program once from the runtime tree for the scene and tool benchmarks, with a few settings
// added to its environment (the start-up dialog answered at 1280 x 720, no sound device, headless
// OpenCV windows), and hands each line it prints to the caller with the seconds since its launch.
#pragma once
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace oxu::bench {

inline double Seconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// True when the program ended with code 0. `settings` are "NAME=value" pairs; `peakMegabytes`, when
// given, receives the run's peak resident memory.
inline bool RunProgram(const std::vector<std::string>& settings,
                       const std::function<void(const char* line, double seconds)>& onLine,
                       double* peakMegabytes = nullptr) {
  int ends[2];
  if (pipe(ends) != 0) return false;
  const double launch = Seconds();
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    close(ends[0]);
    close(ends[1]);
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
    setenv("OXU_AUTORUN", "1280x720", 1);
    setenv("OXU_WINDOWS", "headless", 1);
    if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    for (const std::string& setting : settings) {
      const size_t equals = setting.find('=');
      if (equals != std::string::npos) setenv(setting.substr(0, equals).c_str(), setting.c_str() + equals + 1, 1);
    }
    execl(OXU_PROGRAM, OXU_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[1]);
  FILE* output = fdopen(ends[0], "r");
  char line[4096];
  while (output && std::fgets(line, sizeof line, output)) onLine(line, Seconds() - launch);
  if (output) std::fclose(output);
  int status = 0;
  struct rusage usage {};
  if (wait4(child, &status, 0, &usage) != child) return false;
  if (peakMegabytes) *peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace oxu::bench
