// The display check's line and the private runtime folder (platform/Display.h). The program's own
// runs without a display are in tests/engine/program_test.cpp.
#include "platform/Display.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct LineCase {
  const char* name;
  std::map<std::string, std::string> settings;
  std::string startedDriver;
  std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.name; }

constexpr const char* kRemedy = "; to play without a display, run the program under xvfb-run (xvfb-run -a ./oxu)";

class NoDisplayLineTest : public ::testing::TestWithParam<LineCase> {};

// SDL's video drivers here, in its order.
const std::vector<std::string> kDrivers = {"x11", "wayland", "KMSDRM", "offscreen", "dummy", "evdev"};

// The line names the cause (the display that was tried, or that none is set; a driver named, with
// its own window system's setting, whatever other display would answer) and how to play without one.
TEST_P(NoDisplayLineTest, NamesTheCauseAndXvfbRun) {
  const LineCase& c = GetParam();
  const auto lookup = [&](const char* name) -> const char* {
    const auto found = c.settings.find(name);
    return found == c.settings.end() ? nullptr : found->second.c_str();
  };
  EXPECT_EQ(oxu::NoDisplayLine(lookup, c.startedDriver, kDrivers), c.line + kRemedy);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, NoDisplayLineTest,
    ::testing::Values(
        LineCase{"NoneSet", {}, "", "Display: there is none to open a window on (DISPLAY is not set)"},
        LineCase{"DisplayEmpty", {{"DISPLAY", ""}}, "", "Display: there is none to open a window on (DISPLAY is empty)"},
        LineCase{"BothEmpty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}, "",
                 "Display: there is none to open a window on (DISPLAY is empty)"},
        LineCase{"XDoesNotAnswer", {{"DISPLAY", ":9999"}}, "",
                 "Display: the X display \":9999\" (DISPLAY) does not answer"},
        LineCase{"WaylandDoesNotAnswer", {{"WAYLAND_DISPLAY", "wayland-7"}}, "",
                 "Display: the Wayland display \"wayland-7\" (WAYLAND_DISPLAY) does not answer"},
        LineCase{"WaylandDoesNotAnswerDisplayEmpty", {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", "wayland-7"}}, "",
                 "Display: the Wayland display \"wayland-7\" (WAYLAND_DISPLAY) does not answer, and DISPLAY is empty"},
        LineCase{"NeitherAnswers", {{"DISPLAY", ":3"}, {"WAYLAND_DISPLAY", "wayland-0"}}, "",
                 "Display: neither the X display \":3\" (DISPLAY) nor the Wayland display \"wayland-0\" "
                 "(WAYLAND_DISPLAY) answers"},
        LineCase{"X11NamedFails", {{"DISPLAY", ":9999"}, {"SDL_VIDEODRIVER", "x11"}}, "",
                 "Display: SDL's video driver \"x11\" (SDL_VIDEODRIVER) opens no window: the X display \":9999\" "
                 "(DISPLAY) does not answer"},
        LineCase{"X11NamedDisplayEmpty", {{"DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"}}, "",
                 "Display: SDL's video driver \"x11\" (SDL_VIDEODRIVER) opens no window: DISPLAY is empty"},
        // An X display that answers is not what the Wayland driver tries.
        LineCase{"WaylandNamedBesideAnX", {{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "wayland"}}, "",
                 "Display: SDL's video driver \"wayland\" (SDL_VIDEODRIVER) opens no window: WAYLAND_DISPLAY is not set"},
        LineCase{"WaylandNamedFails", {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "wayland-7"}, {"SDL_VIDEODRIVER", "Wayland"}},
                 "",
                 "Display: SDL's video driver \"Wayland\" (SDL_VIDEODRIVER) opens no window: the Wayland display "
                 "\"wayland-7\" (WAYLAND_DISPLAY) does not answer"},
        LineCase{"UnknownDriverNamed", {{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "directfb"}}, "",
                 "Display: SDL has no video driver \"directfb\" (SDL_VIDEODRIVER); its drivers are x11, wayland, KMSDRM, "
                 "offscreen, dummy, evdev"},
        LineCase{"OtherDriverNamedFails", {{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "kmsdrm"}}, "",
                 "Display: SDL's video driver \"kmsdrm\" (SDL_VIDEODRIVER) opens no window: it does not start"},
        LineCase{"DriverNamedShowsNoWindow", {{"DISPLAY", ":0"}, {"SDL_VIDEODRIVER", "offscreen"}}, "offscreen",
                 "Display: SDL's video driver \"offscreen\" (SDL_VIDEODRIVER) shows no window"}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(DisplayDrivers, OnlyTheWindowSystemsShowAWindow) {
  for (const char* unseen : {"offscreen", "dummy", "evdev"}) EXPECT_TRUE(oxu::DriverShowsNoWindow(unseen)) << unseen;
  for (const char* seen : {"x11", "wayland", "KMSDRM"}) EXPECT_FALSE(oxu::DriverShowsNoWindow(seen)) << seen;
}

mode_t ModeOf(const fs::path& path) {
  struct stat status {};
  EXPECT_EQ(lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// The folder is the user's own and private: made with mode 0700, made private when it is not, and
// refused when the name is taken by anything but a real folder (a link to another folder, a file).
TEST(PrivateRuntimeFolder, IsAFolderOfTheUsersOwnWithModeSevenHundred) {
  const oxu::test::TempDir temp;
  const fs::path made = temp.Path() / "runtime-viewer";
  EXPECT_EQ(oxu::PrivateRuntimeFolder(temp.Path().string(), "viewer"), made.string());
  EXPECT_TRUE(fs::is_directory(made));
  EXPECT_EQ(ModeOf(made), 0700u);
  // Once more: the folder there is taken as it is.
  EXPECT_EQ(oxu::PrivateRuntimeFolder(temp.Path().string() + "/", "viewer"), made.string());

  const fs::path open = temp.Path() / "runtime-open";
  fs::create_directory(open);
  chmod(open.c_str(), 0755);
  EXPECT_EQ(oxu::PrivateRuntimeFolder(temp.Path().string(), "open"), open.string());
  EXPECT_EQ(ModeOf(open), 0700u);

  const fs::path elsewhere = temp.Path() / "elsewhere";
  fs::create_directory(elsewhere);
  chmod(elsewhere.c_str(), 0755);
  fs::create_directory_symlink(elsewhere, temp.Path() / "runtime-linked");
  EXPECT_EQ(oxu::PrivateRuntimeFolder(temp.Path().string(), "linked"), "");
  EXPECT_EQ(ModeOf(elsewhere), 0755u) << "the folder a link points to is left alone";

  // Another user's folder under the name (only root can make one here).
  if (geteuid() == 0) {
    const fs::path other = temp.Path() / "runtime-other";
    fs::create_directory(other);
    ASSERT_EQ(chown(other.c_str(), 65534, 65534), 0);
    chmod(other.c_str(), 0700);
    EXPECT_EQ(oxu::PrivateRuntimeFolder(temp.Path().string(), "other"), "");
  }

  // A relative temporary folder is taken from the working directory, and the folder named absolute.
  const fs::path before = fs::current_path();
  fs::current_path(temp.Path());
  fs::create_directory("relative");
  EXPECT_EQ(oxu::PrivateRuntimeFolder("relative", "viewer"), (temp.Path() / "relative" / "runtime-viewer").string());
  fs::current_path(before);

  temp.Write("runtime-file", "x");
  EXPECT_EQ(oxu::PrivateRuntimeFolder(temp.Path().string(), "file"), "");
  EXPECT_EQ(oxu::PrivateRuntimeFolder(temp.Path().string(), "../up"), "");
  EXPECT_EQ(oxu::PrivateRuntimeFolder((temp.Path() / "missing").string(), "viewer"), "");
}

// The environment the program starts with: without XDG_RUNTIME_DIR the folder goes where Qt looks
// for it, in TMPDIR or /tmp; a TMPDIR naming a folder that is not there (where Qt would make its
// runtime folder at the file system's root and warn) gives /tmp's. A set XDG_RUNTIME_DIR is left alone.
TEST(PrepareSessionEnvironment, SetsTheFolderInTmpdirOrTmpWhenTmpdirIsNotThere) {
  const auto saved = [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  };
  const std::optional<std::string> runtime = saved("XDG_RUNTIME_DIR"), temp = saved("TMPDIR");
  const passwd* user = getpwuid(geteuid());
  ASSERT_NE(user, nullptr);
  const std::string name = std::string("runtime-") + user->pw_name;
  const oxu::test::TempDir dir;
  const struct {
    const char* what;
    std::optional<std::string> tmpdir;
    std::optional<std::string> runtime;  // XDG_RUNTIME_DIR as the program starts
    std::string folder;                  // XDG_RUNTIME_DIR after
  } cases[] = {
      {"TMPDIR a folder", dir.Path().string(), std::nullopt, (dir.Path() / name).string()},
      {"TMPDIR not there", (dir.Path() / "missing").string(), std::nullopt, "/tmp/" + name},
      {"TMPDIR not there, under a file", (dir.Path() / "file" / "below").string(), std::nullopt, "/tmp/" + name},
      {"no TMPDIR", std::nullopt, std::nullopt, "/tmp/" + name},
      {"XDG_RUNTIME_DIR empty", (dir.Path() / "missing").string(), "", "/tmp/" + name},
      {"XDG_RUNTIME_DIR set", (dir.Path() / "missing").string(), "/run/user/elsewhere", "/run/user/elsewhere"},
  };
  dir.Write("file", "x");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.tmpdir) setenv("TMPDIR", c.tmpdir->c_str(), 1); else unsetenv("TMPDIR");
    if (c.runtime) setenv("XDG_RUNTIME_DIR", c.runtime->c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
    const std::string made = oxu::PrepareSessionEnvironment();
    const char* now = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(std::string(now), c.folder);
    const bool setsIt = !c.runtime || c.runtime->empty();
    EXPECT_EQ(made, setsIt ? c.folder : "");
    if (setsIt) EXPECT_EQ(ModeOf(c.folder), 0700u);
    EXPECT_FALSE(fs::exists(dir.Path() / "missing")) << "a missing TMPDIR is not made";
  }
  if (runtime) setenv("XDG_RUNTIME_DIR", runtime->c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");
  if (temp) setenv("TMPDIR", temp->c_str(), 1); else unsetenv("TMPDIR");
}

}  // namespace
