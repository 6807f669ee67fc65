/*
 * Starts programs as child processes for tests, waits on them against steady_clock deadlines and
 * reads back what they wrote. The pid from StartChild goes to the waiting, stopping and
 * window-searching functions; the first waitpid that sees the child's end reaps it, so its status
 * can be had once and the pid must not be used afterwards. RunsAtOnce, RunSideBySide and
 * ShardItems instead divide a test's work among threads and processes, and the remaining helpers
 * run shell commands or take text apart.
 */
#include "tests/support/ChildProcess.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <sstream>
#include <thread>

namespace oxu::test {

pid_t StartChild(const char* program, const std::string& outputPath, const std::function<void()>& prepare) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (prepare) prepare();
    // Standard error becomes a duplicate of the same open file, so both streams share one write
    // position and neither overwrites the other.
    if (std::FILE* out = std::freopen(outputPath.c_str(), "w", stdout)) dup2(fileno(out), STDERR_FILENO);
    execl(program, program, static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit skips the exit handlers and unflushed stdio buffers
    // copied from the parent, which would otherwise take effect twice; 127 is the shell's code for
    // a command not found.
    _exit(127);
  }
  return pid;
}

std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return std::nullopt;
}

void KillChild(pid_t pid) {
  if (pid <= 0) return;  // kill(-1) would signal every process of the user
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool WaitUntilReady(pid_t pid, const std::function<bool()>& ready, std::chrono::milliseconds timeout,
                    std::optional<int>* ended) {
  if (pid <= 0) return false;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    // The child's end is looked for before ready(), so a condition that a dead child left true
    // does not count. After a timeout the child is still unreaped and the caller has to stop it.
    if (waitpid(pid, &status, WNOHANG) == pid) {
      if (ended) *ended = status;
      return false;
    }
    if (ready()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

std::optional<int> StopChild(pid_t pid, int signal, std::chrono::milliseconds timeout) {
  if (pid <= 0) return std::nullopt;
  kill(pid, signal);
  const std::optional<int> status = WaitForChild(pid, timeout);
  if (!status) {
    KillChild(pid);
    return std::nullopt;
  }
  if (!WIFEXITED(*status)) return std::nullopt;
  return WEXITSTATUS(*status);
}

namespace {

// The signal mask of the "SigBlk:" line of /proc/<pid>/status (hexadecimal, bit n - 1 for signal
// n); nothing when the line is not there.
std::optional<unsigned long long> BlockedSignals(const std::string& status) {
  constexpr const char* kField = "SigBlk:";
  const size_t at = status.find(kField);
  if (at == std::string::npos) return std::nullopt;
  // strtoull skips the tab after the colon and stops at the line's end:
  // "SigBlk:\t0000000000004000" gives 0x4000, bit 14, which is signal 15.
  return std::strtoull(status.c_str() + at + std::strlen(kField), nullptr, 16);
}

}  // namespace

bool WaitUntilSignalHeld(pid_t pid, int signal, std::chrono::milliseconds timeout) {
  if (pid <= 0) return false;
  const unsigned long long bit = 1ULL << (signal - 1);
  const std::string path = "/proc/" + std::to_string(pid) + "/status";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  do {
    const std::string status = ReadTextFile(path);
    // A process that has ended, a zombie too, holds nothing.
    if (status.empty() || status.find("State:\tZ") != std::string::npos) return false;
    const std::optional<unsigned long long> blocked = BlockedSignals(status);
    if (blocked && (*blocked & bit)) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

size_t RunsAtOnce(size_t most) {
  const char* value = std::getenv("OXU_E2E_RUNS_AT_ONCE");
  char* end = nullptr;
  const long given = value ? std::strtol(value, &end, 10) : 0;
  // end is still null when the variable is unset, but given is then 0 and the first test decides
  // before *end is read. "2x" parses as 2 with end on the x, so it falls back to most.
  if (given < 1 || *end != '\0') return std::max<size_t>(most, 1);
  return std::clamp<size_t>(static_cast<size_t>(given), 1, std::max<size_t>(most, 1));
}

void RunSideBySide(size_t count, size_t most, const std::function<void(size_t)>& run) {
  std::atomic<size_t> next{0};
  const auto worker = [&] {
    // The atomic increment hands each index to one worker. An exception from run ends that
    // worker's loop, while the others go on taking the items that are left.
    for (size_t k = next++; k < count; k = next++) run(k);
  };
  std::vector<std::future<void>> workers;
  for (size_t w = 0; w < std::min(std::max<size_t>(most, 1), count); ++w)
    workers.push_back(std::async(std::launch::async, worker));
  // Every worker is waited for before a failure of one is passed on.
  for (std::future<void>& w : workers) w.wait();
  for (std::future<void>& w : workers) w.get();
}

std::vector<size_t> ShardItems(const std::vector<double>& costs) {
  std::vector<size_t> order(costs.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return costs[a] > costs[b]; });
  const char* value = std::getenv("OXU_E2E_SHARD");
  unsigned long share = 0, shares = 0;
  char tail = 0;
  // The %c catches trailing text: "1/2x" converts three fields instead of two. "-1/2" wraps to a
  // huge unsigned share and fails the range test.
  if (!value || std::sscanf(value, "%lu/%lu%c", &share, &shares, &tail) != 2 || shares == 0 || share >= shares)
    return order;
  std::vector<double> load(shares, 0.0);
  std::vector<size_t> mine;
  for (size_t i : order) {
    // min_element gives the first of equal loads. Costs {5, 1, 4, 2, 3} over two shares: items 0,
    // 2, 4, 3, 1 go to shares 0, 1, 1, 0, 0, the last two on ties broken by position or lower
    // load, and the other shares' loads are tracked so that all processes agree.
    const size_t least = static_cast<size_t>(std::min_element(load.begin(), load.end()) - load.begin());
    load[least] += costs[i];
    if (least == share) mine.push_back(i);
  }
  return mine;
}

std::string RunCommand(const std::string& command) {
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::vector<std::string> SceneTableNames(const std::string& bin, const std::string& program) {
  const std::string command = "cd '" + bin + "' && OXU_SCENE=' none ' '" + program +
                              "' 2>&1 | sed -n 's/^OXU_SCENE: known scenes: //p'";
  std::vector<std::string> names;
  std::stringstream list(RunCommand(command));
  std::string name;
  while (std::getline(list, name, ',')) {
    name.erase(0, name.find_first_not_of(' '));
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

std::string OnDisplay(const std::string& display, const std::string& command) {
  return display.empty() ? command : "DISPLAY='" + display + "' " + command;
}

std::string WaitForWindow(const std::string& display, const std::string& namePattern, pid_t pid,
                          std::chrono::milliseconds timeout) {
  const std::string pidFilter = pid > 0 ? "--all --pid " + std::to_string(pid) + " " : "";
  const std::string search =
      OnDisplay(display, "xdotool search " + pidFilter + "--name '" + namePattern + "' 2>/dev/null") + " | head -n 1";
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const std::string window = RunCommand(search);
    if (!window.empty() || std::chrono::steady_clock::now() >= deadline) return window;
    // A child that has ended shows no window: say so at once, and leave it for the caller to reap.
    siginfo_t info{};
    // waitid also returns 0 while the child still runs, so the zeroed si_pid tells the two cases
    // apart; WNOWAIT keeps the status for a later waitpid.
    if (pid > 0 && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid)
      return "";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

std::string ReadTextFile(const std::string& path) {
  std::string text;
  if (std::FILE* file = std::fopen(path.c_str(), "r")) {
    // Read until fread gives nothing, not by file size: the /proc files that WaitUntilSignalHeld
    // reads through here report a size of 0.
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    std::fclose(file);
  }
  return text;
}

std::vector<std::string> ForeignLines(const std::string& output, std::initializer_list<std::string_view> own) {
  std::vector<std::string> foreign;
  const auto begins = [](std::string_view line, std::string_view start) { return line.substr(0, start.size()) == start; };
  for (size_t at = 0; at < output.size();) {
    // A last line without a newline ends at the text's size: in "ab\ncd" the ends are 2 and 5, and
    // at then becomes 6, which stops the loop.
    const size_t end = std::min(output.find('\n', at), output.size());
    const std::string_view line(output.data() + at, end - at);
    at = end + 1;
    if (line.empty()) continue;
    bool ours = false;
    for (std::string_view start : kStartUpLines) ours = ours || begins(line, start);
    for (std::string_view start : own) ours = ours || begins(line, start);
    if (!ours) foreign.emplace_back(line);
  }
  return foreign;
}

}  // namespace oxu::test
