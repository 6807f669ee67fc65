#include "platform/Display.h"

#include <SDL2/SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace oxu {
namespace {

bool IsSet(const char* value) { return value && *value; }

std::string UserName() {
  std::vector<char> buffer(4096);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && IsSet(found->pw_name)) {
    return found->pw_name;
  }
  return std::to_string(geteuid());
}

// The window systems SDL may open when SDL_VIDEODRIVER does not choose, in SDL's own order.
constexpr const char* kWindowSystems = "x11,wayland";

constexpr const char* kWithoutADisplay =
    "; to play without a display, run the program under xvfb-run (xvfb-run -a ./oxu)";

}  // namespace

std::string PrivateRuntimeFolder(const std::string& temp, const std::string& user) {
  if (temp.empty() || user.empty() || user.find('/') != std::string::npos) return {};
  const std::string folder = (temp.back() == '/' ? temp : temp + "/") + "runtime-" + user;
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  // A name in a shared temporary folder may be someone else's: only a real folder of this user's
  // own is taken (lstat: a link there is not followed), and it is made private when it is not.
  struct stat status {};
  if (lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != geteuid()) return {};
  if ((status.st_mode & 07777) != 0700 && chmod(folder.c_str(), 0700) != 0) return {};
  return folder;
}

std::string PrepareSessionEnvironment() {
  if (IsSet(std::getenv("XDG_RUNTIME_DIR"))) return {};
  const char* temp = std::getenv("TMPDIR");
  const std::string folder = PrivateRuntimeFolder(IsSet(temp) ? temp : "/tmp", UserName());
  if (!folder.empty()) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return folder;
}

bool DriverShowsNoWindow(const std::string& driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

std::string NoDisplayLine(const std::function<const char*(const char*)>& lookup, const std::string& startedDriver) {
  const char* forced = lookup("SDL_VIDEODRIVER");
  if (!startedDriver.empty() && DriverShowsNoWindow(startedDriver)) {
    return "Display: SDL's video driver \"" + startedDriver + "\" (SDL_VIDEODRIVER) shows no window" +
           kWithoutADisplay;
  }
  const char* x = lookup("DISPLAY");
  const char* wayland = lookup("WAYLAND_DISPLAY");
  std::string what;
  if (IsSet(x) && IsSet(wayland)) {
    what = "neither the X display \"" + std::string(x) + "\" (DISPLAY) nor the Wayland display \"" + wayland +
           "\" (WAYLAND_DISPLAY) answers";
  } else if (IsSet(x)) {
    what = "the X display \"" + std::string(x) + "\" (DISPLAY) does not answer";
  } else if (IsSet(wayland)) {
    what = "the Wayland display \"" + std::string(wayland) + "\" (WAYLAND_DISPLAY) does not answer";
  } else {
    what = "there is none to open a window on (DISPLAY is not set)";
  }
  if (IsSet(forced)) what += " with SDL's video driver \"" + std::string(forced) + "\" (SDL_VIDEODRIVER)";
  return "Display: " + what + kWithoutADisplay;
}

bool OpenDisplay(std::string* line) {
  // A hint of normal priority gives way to SDL_VIDEODRIVER, so a driver the user names is the one tried.
  if (!IsSet(std::getenv("SDL_VIDEODRIVER"))) SDL_SetHint(SDL_HINT_VIDEODRIVER, kWindowSystems);
  const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  const char* current = started ? SDL_GetCurrentVideoDriver() : nullptr;
  const std::string driver = current ? current : "";
  if (started && !driver.empty() && !DriverShowsNoWindow(driver)) {
    // Qt would choose its platform by the session type; the dialog and the tools' windows go on the
    // display SDL opened.
    if (driver == "x11") setenv("QT_QPA_PLATFORM", "xcb", 0);
    if (driver == "wayland") setenv("QT_QPA_PLATFORM", "wayland", 0);
    return true;
  }
  if (started) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (line) *line = NoDisplayLine([](const char* name) { return std::getenv(name); }, driver);
  return false;
}

}  // namespace oxu
