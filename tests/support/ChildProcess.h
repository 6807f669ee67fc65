// Helpers of the tests that run a program as a child process: start it with its output in a file,
// wait for it or for its window with a deadline, run a shell command for its output, read the output
// file back and tell the program's own lines from any other; and how many runs go side by side.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace oxu::test {

// Forks and runs `program` (no arguments) with standard output and error written to outputPath.
// `prepare` runs in the child before the program starts (to set or unset environment entries).
// Returns the child's process id, or -1 when the fork fails.
pid_t StartChild(const char* program, const std::string& outputPath, const std::function<void()>& prepare);

// Waits up to `timeout` for the child to end: its wait status, or nothing while it still runs.
std::optional<int> WaitForChild(pid_t pid, std::chrono::milliseconds timeout);

// Kills the child and reaps it; a failed start (pid <= 0) is left alone.
void KillChild(pid_t pid);

// For a child that runs until it is stopped: checks `ready` every 100 ms while the child runs, up to
// `timeout`. True when it held with the child still running; false when the time ran out or the
// child ended first (its wait status then in *ended, when given; the child is reaped then and must
// not be signalled).
bool WaitUntilReady(pid_t pid, const std::function<bool()>& ready, std::chrono::milliseconds timeout,
                    std::optional<int>* ended = nullptr);

// Sends `signal` to the child and waits up to `timeout` for it to end: its exit code, or nothing when
// a signal ended it or it did not end in time (it is killed then).
std::optional<int> StopChild(pid_t pid, int signal, std::chrono::milliseconds timeout);

// Waits up to `timeout` for the process to hold `signal`, that is to block it, as its /proc status
// shows for its main thread: a signal sent from then on waits for the process to take it instead of
// meeting the system's default. False when the time ran out or the process ended first (it is left
// unreaped).
bool WaitUntilSignalHeld(pid_t pid, int signal, std::chrono::milliseconds timeout);

// How many of a test's runs of the program go side by side: `most`, or fewer where
// OXU_E2E_RUNS_AT_ONCE says so (tests/e2e/CMakeLists.txt sets it for each test: the runs its memory
// ask covers, one for a share of a split table); at least one.
size_t RunsAtOnce(size_t most);

// Calls `run(k)` for every k below `count`, on up to `most` threads side by side: each thread takes
// the next k as soon as its last call has returned, so one long run holds up no others. Returns when
// every call has returned; each k is run once, the lower ones taken first.
void RunSideBySide(size_t count, size_t most, const std::function<void(size_t)>& run);

// The items of a table that this process plays where the table is split into several CTest tests
// that run side by side (OXU_E2E_SHARD="<k>/<n>": the k-th of n, counted from 0). Every process deals
// the items out alike: the costliest first, each to the share whose cost is least so far (the lower
// share on a tie), so the n shares together hold each item once and take about as long. The indices
// of this share's items, costliest first; every item where the setting is not given or is not of that
// form (k below n).
std::vector<size_t> ShardItems(const std::vector<double>& costs);

// Runs a shell command; its standard output without trailing newlines.
std::string RunCommand(const std::string& command);

// The names of the program's scene table, from the program's own list (what an unknown OXU_SCENE
// prints), the program started in `bin`: a new scene joins every table walked from it.
std::vector<std::string> SceneTableNames(const std::string& bin, const std::string& program);

// A shell command that runs `command` with DISPLAY set to `display` (":<number>", as
// VirtualDisplay names it), or `command` as it stands when display is empty (the environment's
// display). A test that sends keys or moves the focus names its own display here.
std::string OnDisplay(const std::string& display, const std::string& command);

// Waits up to `timeout` for a window on `display` (empty: the environment's) whose name matches
// `namePattern` (a regular expression, as xdotool takes it) and, when pid is above 0, that belongs to
// that process: the first such window's id, or "" when none appeared in time or the process ended
// first (it is left unreaped). Other programs' windows come and go on a shared display, and a search
// that meets one going away fails at once; such a search is simply made again.
std::string WaitForWindow(const std::string& display, const std::string& namePattern, pid_t pid,
                          std::chrono::milliseconds timeout);

// The whole text of a file; empty when it cannot be opened.
std::string ReadTextFile(const std::string& path);

// How the lines the program prints as a headless run starts begin (with SDL's dummy audio driver):
// the sound device it lists, the renderer's lines and the compile logs of its first programs, whose
// blank lines are taken as the program's too.
inline constexpr std::string_view kStartUpLines[] = {"System audio output device", "VREngine2::", "Vertex loading:",
                                                     "Fragment loading", "------------------------------------ "};

// The lines of a run's output (standard output and error, as StartChild writes them) that are not
// the program's own: that begin with none of `own` and none of kStartUpLines, blank lines aside. A
// library's message (OpenCV's "[ WARN...]", "libpng error: ...") is one of them.
std::vector<std::string> ForeignLines(const std::string& output, std::initializer_list<std::string_view> own);

}  // namespace oxu::test
