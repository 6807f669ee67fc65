// The display the program opens its windows on, checked before anything else runs.
//
// The program shows its start-up dialog (Qt), its window and its tools' windows (SDL, OpenCV over Qt)
// on one display: an X server named by DISPLAY, or a Wayland compositor named by WAYLAND_DISPLAY.
// Left to themselves, SDL falls back to its offscreen driver when neither answers (the program would
// then play with no window anywhere) and Qt ends the process with an abort. So the program starts
// SDL's video on the window systems alone (x11, then wayland; SDL_VIDEODRIVER, when set, chooses
// instead), and ends with one line naming the display and how to run it without one when none opens.
//
// Qt and the window systems' client libraries print a warning on every start when XDG_RUNTIME_DIR,
// the user's private runtime folder, is not set (as under su, a service or a container):
// PrepareSessionEnvironment gives them the folder Qt itself falls back to, so the console holds the
// program's own lines.
//
// Threads: main thread only, before any other thread starts (these set environment variables).
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace oxu {

// When XDG_RUNTIME_DIR is unset or empty: makes `<temp>/runtime-<user>` (TMPDIR, else /tmp) with
// mode 0700 when it is missing, and sets XDG_RUNTIME_DIR to it when it is a folder of this user's
// own (not a link) whose mode is then 0700. When TMPDIR's cannot be (TMPDIR names a missing folder,
// say), /tmp's is taken. Otherwise it leaves the environment alone, so Qt names the folder that is
// wrong itself. Returns the folder set, or an empty text.
std::string PrepareSessionEnvironment();

// The folder PrepareSessionEnvironment uses under `temp` for the user `user`, made and checked as
// said above, as an absolute path (a relative `temp` taken from the working directory); an empty text
// when it is not a private folder of the calling user.
std::string PrivateRuntimeFolder(const std::string& temp, const std::string& user);

// Starts SDL's video subsystem on a display (see above). True when it opened one; the Qt platform is
// then set to match it (xcb on X) unless QT_QPA_PLATFORM chooses. False, with the video subsystem
// shut again and the one line to print in *line, when it did not.
bool OpenDisplay(std::string* line);

// The line OpenDisplay gives when no display opens, from the settings `lookup` returns (DISPLAY,
// WAYLAND_DISPLAY, SDL_VIDEODRIVER; null when unset), the driver SDL started, if any (a driver that
// shows no window, such as "offscreen"), and SDL's video drivers. A driver SDL_VIDEODRIVER names is
// the cause (one SDL does not have, or its own window system's setting: "DISPLAY is empty", a
// display that does not answer), whatever other display would answer; without one, the displays
// tried are (a DISPLAY set but empty is "DISPLAY is empty").
std::string NoDisplayLine(const std::function<const char*(const char*)>& lookup, const std::string& startedDriver,
                          const std::vector<std::string>& drivers);

// SDL's video drivers, in SDL's order of trying them.
std::vector<std::string> VideoDrivers();

// True for SDL's video drivers that show no window ("offscreen", "dummy", "evdev").
bool DriverShowsNoWindow(const std::string& driver);

}  // namespace oxu
