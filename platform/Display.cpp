#include "platform/Display.h"

#include <SDL2/SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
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
  // A relative TMPDIR names a folder from where the program was started; the program then moves to
  // its runtime tree (platform/RuntimeTree.h).
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  return error ? std::string() : absolute.string();
}

std::string PrepareSessionEnvironment() {
  if (IsSet(std::getenv("XDG_RUNTIME_DIR"))) return {};
  const char* temp = std::getenv("TMPDIR");
  const std::string user = UserName();
  std::string folder = PrivateRuntimeFolder(IsSet(temp) ? temp : "/tmp", user);
  // A TMPDIR that names a missing folder (or one where the folder cannot be made private) leaves Qt
  // with no temporary folder at all: it would make its runtime folder at the file system's root.
  // The folder goes where Qt goes without TMPDIR.
  if (folder.empty() && IsSet(temp)) folder = PrivateRuntimeFolder("/tmp", user);
  if (!folder.empty()) setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  return folder;
}

bool DriverShowsNoWindow(const std::string& driver) {
  return driver == "offscreen" || driver == "dummy" || driver == "evdev";
}

namespace {

// Whether `driver` is one of SDL's (SDL matches the names without regard to case).
bool KnownDriver(const std::string& driver, const std::vector<std::string>& drivers) {
  const auto lower = [](std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
  };
  for (const std::string& known : drivers)
    if (lower(known) == lower(driver)) return true;
  return false;
}

// What is wrong with a display setting: unset, empty, or naming a display that does not answer.
std::string DisplaySettingFault(const char* value, const char* setting, const char* kind) {
  if (!value) return std::string(setting) + " is not set";
  if (!*value) return std::string(setting) + " is empty";
  return std::string("the ") + kind + " display \"" + value + "\" (" + setting + ") does not answer";
}

}  // namespace

std::string NoDisplayLine(const std::function<const char*(const char*)>& lookup, const std::string& startedDriver,
                          const std::vector<std::string>& drivers) {
  const char* forced = lookup("SDL_VIDEODRIVER");
  if (!startedDriver.empty() && DriverShowsNoWindow(startedDriver)) {
    return "Display: SDL's video driver \"" + startedDriver + "\" (SDL_VIDEODRIVER) shows no window" +
           kWithoutADisplay;
  }
  const char* x = lookup("DISPLAY");
  const char* wayland = lookup("WAYLAND_DISPLAY");
  // A driver the user names is the cause, whatever display answers: only its own window system is tried.
  if (IsSet(forced)) {
    const std::string driver = forced;
    std::string line;
    if (!KnownDriver(driver, drivers)) {
      std::string names;
      for (const std::string& known : drivers) names += (names.empty() ? "" : ", ") + known;
      line = "Display: SDL has no video driver \"" + driver + "\" (SDL_VIDEODRIVER); its drivers are " + names;
    } else {
      std::string why = "it does not start";
      if (KnownDriver(driver, {"x11"})) why = DisplaySettingFault(x, "DISPLAY", "X");
      if (KnownDriver(driver, {"wayland"}))
        why = DisplaySettingFault(IsSet(wayland) ? wayland : nullptr, "WAYLAND_DISPLAY", "Wayland");
      line = "Display: SDL's video driver \"" + driver + "\" (SDL_VIDEODRIVER) opens no window: " + why;
    }
    return line + kWithoutADisplay;
  }
  std::string what;
  if (IsSet(x) && IsSet(wayland)) {
    what = "neither the X display \"" + std::string(x) + "\" (DISPLAY) nor the Wayland display \"" + wayland +
           "\" (WAYLAND_DISPLAY) answers";
  } else if (IsSet(x)) {
    what = DisplaySettingFault(x, "DISPLAY", "X");
  } else if (IsSet(wayland)) {
    what = DisplaySettingFault(wayland, "WAYLAND_DISPLAY", "Wayland") + (x ? ", and DISPLAY is empty" : "");
  } else {
    what = "there is none to open a window on (" + DisplaySettingFault(x, "DISPLAY", "X") + ")";
  }
  return "Display: " + what + kWithoutADisplay;
}

std::vector<std::string> VideoDrivers() {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
    if (const char* name = SDL_GetVideoDriver(i)) drivers.emplace_back(name);
  return drivers;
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
  if (line) *line = NoDisplayLine([](const char* name) { return std::getenv(name); }, driver, VideoDrivers());
  return false;
}

}  // namespace oxu
