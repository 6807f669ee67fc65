// The window layer: key names and settings, then both backends driven from a thread that holds a GL
// context, as the render thread does: headless keeps images, trackbars and keys without blocking;
// highgui (on the test's virtual display) serves one thread, refuses others and the start-up
// dialog's Qt application, and leaves the GL context current after every call.
#include "platform/ImageWindows.h"

#include <GL/gl.h>
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <opencv2/imgcodecs.hpp>
#include <set>
#include <span>
#include <string>
#include <thread>

#include "tests/support/StdoutCapture.h"

namespace {

namespace fs = std::filesystem;

// A thread with a hidden SDL window and a current GL context that runs tasks one at a time, like the
// program's render thread. It lives until the process ends: OpenCV's Qt application, once made on it,
// stays bound to it.
class ContextThread {
 public:
  static ContextThread& Get() {
    static ContextThread* thread = new ContextThread();
    return *thread;
  }

  // Runs task on the thread and waits for it; false when the thread has no GL context.
  bool Run(const std::function<void()>& task) {
    std::unique_lock lock(mutex_);
    ready_.wait(lock, [&] { return started_; });
    if (!context_) return false;
    bool done = false;
    tasks_.push_back([&] {
      task();
      std::lock_guard doneLock(mutex_);
      done = true;
      ready_.notify_all();
    });
    ready_.notify_all();
    ready_.wait(lock, [&] { return done; });
    return true;
  }

  SDL_Window* Window() const { return window_; }
  SDL_GLContext Context() const { return context_; }
  const std::string& Error() const { return error_; }

 private:
  ContextThread() {
    std::thread([this] { Body(); }).detach();
  }

  void Body() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      window_ = SDL_CreateWindow("image windows test", 0, 0, 32, 32, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
      if (window_) context_ = SDL_GL_CreateContext(window_);
    }
    if (!context_) error_ = SDL_GetError();
    {
      std::lock_guard lock(mutex_);
      started_ = true;
      ready_.notify_all();
    }
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !tasks_.empty(); });
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      task();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool started_ = false;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string error_;
};

// Runs body on the context thread; fails the test when there is no GL context.
void OnContextThread(const std::function<void()>& body) {
  ContextThread& thread = ContextThread::Get();
  ASSERT_TRUE(thread.Run(body)) << "no GL context: " << thread.Error();
}

// The GL context of the thread is current and answers a call.
bool ContextIsCurrentAndWorks() {
  ContextThread& thread = ContextThread::Get();
  if (SDL_GL_GetCurrentContext() != thread.Context()) return false;
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  unsigned char pixel[4] = {};
  glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  return glGetError() == GL_NO_ERROR && pixel[1] == 255 && pixel[0] == 0;
}

// ---- Key names and settings ----

TEST(KeyNames, NameSingleCharactersAndTheNamedKeys) {
  const std::map<std::string, std::optional<int>> cases = {
      {"a", 'a'},       {"A", 'A'},      {"1", '1'},   {"+", '+'},          {"space", 32},
      {"Space", 32},    {"esc", 27},     {"ESCAPE", 27}, {"enter", 13},     {"return", 13},
      {"tab", 9},       {"backspace", 8}, {"", std::nullopt}, {" ", std::nullopt},
      {"ab", std::nullopt}, {"f1", std::nullopt}, {"spacebar", std::nullopt}};
  for (const auto& [name, code] : cases) EXPECT_EQ(oxu::KeyCodeFromName(name), code) << '"' << name << '"';
}

TEST(KeyNames, ListsKeepTheirOrderAndRejectAnyBadEntry) {
  std::string error;
  EXPECT_EQ(oxu::ParseKeyList("a, 1 ,space,esc,enter,a", &error), (std::vector<int>{'a', '1', 32, 27, 13, 'a'}));
  EXPECT_EQ(oxu::ParseKeyList("", &error), std::vector<int>{});
  EXPECT_EQ(oxu::ParseKeyList("  ", &error), std::vector<int>{});
  for (const char* bad : {"a,,b", "a,", "a,escp", ",a"}) {
    error.clear();
    EXPECT_FALSE(oxu::ParseKeyList(bad, &error).has_value()) << bad;
    EXPECT_NE(error.find("OXU_KEYS"), std::string::npos) << bad;
  }
  EXPECT_FALSE(oxu::ParseKeyList("a,escp", &error).has_value());
  EXPECT_NE(error.find("\"escp\""), std::string::npos) << error;
}

TEST(TrackbarPresets, ListsGiveEachNameItsPositionAndRejectAnyBadEntry) {
  std::string error;
  EXPECT_EQ(oxu::ParseTrackbarList(" Far=200 , Near = 5,Far=150", &error),
            (std::map<std::string, int>{{"Far", 150}, {"Near", 5}}));
  EXPECT_EQ(oxu::ParseTrackbarList("", &error), (std::map<std::string, int>{}));
  // A signed position, or one beyond an int, is a position all the same: the trackbar holds it to its
  // range (PresetTrackbarsStartWhereTheyAreSetAsIfMovedAtOnce).
  EXPECT_EQ(oxu::ParseTrackbarList("Far=-5,Near=+7,iRed=99999999999,Free=-99999999999", &error),
            (std::map<std::string, int>{{"Far", -5}, {"Near", 7}, {"iRed", std::numeric_limits<int>::max()},
                                        {"Free", std::numeric_limits<int>::min()}}));
  for (const char* bad : {"Far", "Far=", "=20", "Far=-", "Far=+-1", "Far=- 1", "Far=2x", "Far=1.5", "Far=1e3",
                          "Far=0x10", "Far=2,", "Far=2,,Near=1"}) {
    error.clear();
    EXPECT_FALSE(oxu::ParseTrackbarList(bad, &error).has_value()) << bad;
    EXPECT_EQ(error.rfind("OXU_TRACKBARS: \"", 0), 0u) << bad << ": " << error;
  }
}

// A preset is looked up by the exact name of a trackbar of the tool's table; any other name is
// refused in one line naming it (each such name, in name order) and the tool played.
TEST(TrackbarPresets, ANameNoTrackbarOfTheTableHasIsRefusedInOneLineNamingIt) {
  constexpr oxu::ToolTrackbar table[] = {{"Near", "Depth", 400}, {"Far", "Depth", 400}, {"Far", "IR", 100}};
  const std::string list = " (its trackbars: Near, Far)";
  const struct {
    std::map<std::string, int> presets;
    std::span<const oxu::ToolTrackbar> trackbars;
    std::string line;
  } cases[] = {
      {{}, table, ""},
      {{{"Far", 200}, {"Near", 0}}, table, ""},
      {{{"far", 200}}, table, "OXU_TRACKBARS: \"far\" is not a trackbar of Recorder" + list},
      {{{"Farr", 200}}, table, "OXU_TRACKBARS: \"Farr\" is not a trackbar of Recorder" + list},
      {{{"Far", 200}, {"Nera", 10}}, table, "OXU_TRACKBARS: \"Nera\" is not a trackbar of Recorder" + list},
      {{{"far", 1}, {"Far", 2}, {"Farr", 3}}, table,
       "OXU_TRACKBARS: \"Farr\", \"far\" are not trackbars of Recorder" + list},
      {{}, {}, ""},
      {{{"Far", 200}}, {}, "OXU_TRACKBARS: \"Far\" is not a trackbar of Recorder (it has none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(oxu::UnknownTrackbarPresets(c.presets, c.trackbars, "Recorder"), c.line);
  }
}

struct SettingsCase {
  const char* name;
  std::map<std::string, std::string> environment;
  bool valid;
  bool headless;
};

void PrintTo(const SettingsCase& c, std::ostream* os) { *os << c.name; }

class WindowSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(WindowSettingsTest, ChooseTheBackendFromTheDisplayAndTheHook) {
  const SettingsCase& c = GetParam();
  std::string error;
  const auto settings = oxu::ImageWindowSettingsFrom(
      [&](const char* name) -> const char* {
        const auto it = c.environment.find(name);
        return it == c.environment.end() ? nullptr : it->second.c_str();
      },
      &error);
  ASSERT_EQ(settings.has_value(), c.valid) << error;
  if (!c.valid) {
    EXPECT_NE(error.find("OXU_"), std::string::npos);
    return;
  }
  EXPECT_EQ(settings->headless, c.headless);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, WindowSettingsTest,
    ::testing::Values(SettingsCase{"NoDisplay", {}, true, true},
                      SettingsCase{"EmptyDisplay", {{"DISPLAY", ""}}, true, true},
                      SettingsCase{"X11", {{"DISPLAY", ":1"}}, true, false},
                      SettingsCase{"Wayland", {{"WAYLAND_DISPLAY", "wayland-0"}}, true, false},
                      SettingsCase{"HeadlessOnADisplay", {{"DISPLAY", ":1"}, {"OXU_WINDOWS", "headless"}}, true, true},
                      SettingsCase{"HighguiAsked", {{"OXU_WINDOWS", "highgui"}}, true, false},
                      SettingsCase{"BadBackend", {{"DISPLAY", ":1"}, {"OXU_WINDOWS", "gtk"}}, false, false},
                      SettingsCase{"BadKeys", {{"OXU_KEYS", "a,b,nope"}}, false, false},
                      SettingsCase{"BadTrackbars", {{"OXU_TRACKBARS", "Far:200"}}, false, false}),
    [](const ::testing::TestParamInfo<SettingsCase>& info) { return std::string(info.param.name); });

TEST(WindowSettings, CarryTheImageFolderAndTheKeys) {
  const std::map<std::string, std::string> environment = {
      {"OXU_WINDOWS", "headless"}, {"OXU_WINDOWS_DIR", "/tmp/w"}, {"OXU_KEYS", "space,q"}, {"OXU_TRACKBARS", "Far=200"}};
  const auto settings = oxu::ImageWindowSettingsFrom(
      [&](const char* name) -> const char* {
        const auto it = environment.find(name);
        return it == environment.end() ? nullptr : it->second.c_str();
      },
      nullptr);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->imageFolder, "/tmp/w");
  EXPECT_EQ(settings->keys, (std::vector<int>{32, 'q'}));
  EXPECT_EQ(settings->trackbars, (std::map<std::string, int>{{"Far", 200}}));
}

// ---- Headless backend ----

class HeadlessWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("oxu_windows_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }
  fs::path folder;
};

TEST_F(HeadlessWindowsTest, WaitKeyGivesTheKeysInOrderThenEscapeWithoutBlocking) {
  OnContextThread([&] {
    oxu::HeadlessImageWindows windows({'a', 32, 13}, "");
    std::vector<int> keys;
    // A wait with no timeout would block highgui for ever; here it returns at once.
    for (int i = 0; i < 6; ++i) keys.push_back(windows.WaitKey(i % 2 ? 0 : 1));
    EXPECT_EQ(keys, (std::vector<int>{'a', 32, 13, 27, 27, 27}));
    EXPECT_TRUE(ContextIsCurrentAndWorks());
  });
}

TEST_F(HeadlessWindowsTest, KeepsTheLastImageOfEachWindowAndWritesItWhenAFolderIsSet) {
  OnContextThread([&] {
    oxu::HeadlessImageWindows windows({}, folder.string());
    cv::Mat grey(4, 6, CV_8UC1, cv::Scalar(10));
    windows.NamedWindow("Depth", oxu::kWindowResizable);
    windows.ShowImage("Depth", grey);
    grey.setTo(200);  // the caller reuses its image; the window keeps what was shown
    windows.ShowImage("Vel", cv::Mat(3, 5, CV_8UC3, cv::Scalar(1, 2, 3)));
    windows.ShowImage("Vel", cv::Mat(2, 2, CV_8UC3, cv::Scalar(7, 8, 9)));
    windows.ShowImage("AO calculations", cv::Mat(2, 3, CV_32FC1, cv::Scalar(0.5)));

    const oxu::HeadlessWindow* depth = windows.Window("Depth");
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->flags, oxu::kWindowResizable);
    EXPECT_EQ(depth->lastImage.at<uint8_t>(0, 0), 10);
    const oxu::HeadlessWindow* vel = windows.Window("Vel");
    ASSERT_NE(vel, nullptr);
    EXPECT_EQ(vel->lastImage.size(), cv::Size(2, 2));
    EXPECT_EQ(windows.Window("IR"), nullptr);

    const cv::Mat depthFile = cv::imread((folder / "Depth.png").string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(depthFile.empty());
    EXPECT_EQ(depthFile.size(), cv::Size(6, 4));
    EXPECT_EQ(depthFile.at<uint8_t>(3, 5), 10);
    const cv::Mat velFile = cv::imread((folder / "Vel.png").string(), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(velFile.empty());
    EXPECT_EQ(velFile.size(), cv::Size(2, 2));
    EXPECT_EQ(velFile.at<cv::Vec3b>(1, 1), cv::Vec3b(7, 8, 9));
    // Float images are shown as 0..1; the file holds what highgui would show.
    const cv::Mat floatFile = cv::imread(windows.ImagePath("AO calculations"), cv::IMREAD_UNCHANGED);
    ASSERT_FALSE(floatFile.empty()) << windows.ImagePath("AO calculations");
    EXPECT_EQ(floatFile.at<uint8_t>(0, 0), 128);
    EXPECT_EQ(windows.ImagePath("AO calculations"), folder.string() + "/AO_calculations.png");
    // Each picture is written aside and renamed into place: nothing else is left in the folder.
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    EXPECT_EQ(names, (std::set<std::string>{"AO_calculations.png", "Depth.png", "Vel.png"}));
    EXPECT_TRUE(ContextIsCurrentAndWorks());
  });
}

// The image folder and its parents are made when missing; a folder that cannot be made (a file
// stands in its path) is reported once per window however many frames show images, and every image
// lost is counted and passed to the failure hook (the program's ends the run with code 1).
TEST_F(HeadlessWindowsTest, MakesAMissingImageFolderAndReportsAnUnwritableOneOncePerWindow) {
  const fs::path nested = folder / "made" / "here";
  oxu::HeadlessImageWindows made({}, nested.string());
  made.ShowImage("Depth", cv::Mat(2, 3, CV_8UC1, cv::Scalar(40)));
  const cv::Mat written = cv::imread((nested / "Depth.png").string(), cv::IMREAD_UNCHANGED);
  ASSERT_FALSE(written.empty());
  EXPECT_EQ(written.at<uint8_t>(1, 2), 40);
  EXPECT_EQ(made.WriteFailures(), 0);

  const fs::path blocker = folder / "a-file";
  { std::ofstream(blocker) << "x"; }
  int hookCalls = 0;
  oxu::HeadlessImageWindows blocked({}, (blocker / "images").string(), [&] { ++hookCalls; });
  oxu::test::StdoutCapture capture;
  for (int frame = 0; frame < 3; ++frame) {
    blocked.ShowImage("Depth", cv::Mat(2, 2, CV_8UC1, cv::Scalar(1)));
    blocked.ShowImage("Vel", cv::Mat(2, 2, CV_8UC3, cv::Scalar(1, 2, 3)));
  }
  const std::string out = capture.Stop();
  EXPECT_EQ(blocked.WriteFailures(), 6);
  EXPECT_EQ(hookCalls, 6);
  // The window still keeps its last image.
  ASSERT_NE(blocked.Window("Vel"), nullptr);
  EXPECT_EQ(blocked.Window("Vel")->lastImage.size(), cv::Size(2, 2));
  const std::string depthLine = "Windows: " + blocked.ImagePath("Depth") + ": the image of window \"Depth\"";
  const std::string velLine = "Windows: " + blocked.ImagePath("Vel") + ": the image of window \"Vel\"";
  ASSERT_NE(out.find(depthLine), std::string::npos) << out;
  EXPECT_EQ(out.find(depthLine, out.find(depthLine) + 1), std::string::npos) << "reported twice:\n" << out;
  ASSERT_NE(out.find(velLine), std::string::npos) << out;
  EXPECT_EQ(out.find(velLine, out.find(velLine) + 1), std::string::npos) << "reported twice:\n" << out;
  EXPECT_NE(out.find("its folder cannot be made"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

TEST_F(HeadlessWindowsTest, TrackbarsStartAtTheirValueAndWriteItWhenMoved) {
  OnContextThread([&] {
    oxu::HeadlessImageWindows windows({}, "");
    windows.NamedWindow("Depth", oxu::kWindowResizable);
    int nearValue = 0, farValue = 70, tooHigh = 500;
    windows.CreateTrackbar("Near", "Depth", &nearValue, 400);
    windows.CreateTrackbar("Far", "Depth", &farValue, 400);
    windows.CreateTrackbar("iRed", "Depth", &tooHigh, 10);
    windows.CreateTrackbar("Free", "Depth", nullptr, 5);
    EXPECT_EQ(windows.GetTrackbarPos("Far", "Depth"), 70);
    EXPECT_EQ(windows.GetTrackbarPos("iRed", "Depth"), 10);
    EXPECT_EQ(tooHigh, 10);
    windows.SetTrackbarPos("Near", "Depth", 120);
    EXPECT_EQ(nearValue, 120);
    windows.SetTrackbarPos("Near", "Depth", -3);
    EXPECT_EQ(nearValue, 0);
    windows.SetTrackbarPos("Free", "Depth", 9);
    EXPECT_EQ(windows.GetTrackbarPos("Free", "Depth"), 5);
    EXPECT_EQ(windows.GetTrackbarPos("Near", "IR"), -1);
    EXPECT_EQ(windows.GetTrackbarPos("Error", "Depth"), -1);
    windows.SetTrackbarPos("Error", "Depth", 3);  // no such trackbar: nothing happens
    EXPECT_EQ(farValue, 70);
  });
}

// A preset position is taken by the trackbar of that name, in whatever window, over the start value
// its caller gives, held to its range; other trackbars start at their value.
TEST_F(HeadlessWindowsTest, PresetTrackbarsStartWhereTheyAreSetAsIfMovedAtOnce) {
  OnContextThread([&] {
    oxu::HeadlessImageWindows windows({}, "");
    windows.PresetTrackbars({{"Far", 200}, {"iRed", 50}, {"Near", -5}});
    int nearValue = 30, farValue = 70, otherFar = 3, red = 10;
    windows.CreateTrackbar("Near", "Depth", &nearValue, 400);
    windows.CreateTrackbar("Far", "Depth", &farValue, 400);
    windows.CreateTrackbar("Far", "Other", &otherFar, 100);
    windows.CreateTrackbar("iRed", "Depth", &red, 10);
    EXPECT_EQ(nearValue, 0);
    EXPECT_EQ(farValue, 200);
    EXPECT_EQ(windows.GetTrackbarPos("Far", "Depth"), 200);
    EXPECT_EQ(otherFar, 100);
    EXPECT_EQ(red, 10);
    windows.SetTrackbarPos("Far", "Depth", 80);
    EXPECT_EQ(farValue, 80);
  });
}

// A tool's table makes its trackbars in order, each on its window with its maximum, bound to the
// value given for it, presets taken as by CreateTrackbar.
TEST_F(HeadlessWindowsTest, ATableMakesItsTrackbarsBoundInOrder) {
  OnContextThread([&] {
    oxu::HeadlessImageWindows windows({}, "");
    windows.PresetTrackbars({{"Far", 200}});
    constexpr oxu::ToolTrackbar table[] = {{"Near", "IRRGB", 400}, {"Far", "IR", 400}, {"iRed", "IR", 10}};
    int nearValue = 3, farValue = 70, red = 12;
    oxu::CreateTrackbars(windows, table, &nearValue, &farValue, &red);
    EXPECT_EQ(nearValue, 3);
    EXPECT_EQ(farValue, 200);
    EXPECT_EQ(red, 10);
    ASSERT_NE(windows.Window("IRRGB"), nullptr);
    EXPECT_EQ(windows.Window("IRRGB")->trackbars.at("Near").maximum, 400);
    EXPECT_EQ(windows.Window("IR")->trackbars.size(), 2u);
    EXPECT_EQ(windows.Window("IR")->trackbars.at("iRed").value, &red);
    windows.SetTrackbarPos("Far", "IR", 80);
    EXPECT_EQ(farValue, 80);
  });
}

TEST_F(HeadlessWindowsTest, MovesResizesAndMinimisesWithoutAWindow) {
  OnContextThread([&] {
    oxu::HeadlessImageWindows windows({}, "");
    windows.NamedWindow("IR", oxu::kWindowResizable);
    windows.MoveWindow("IR", 40, 50);
    windows.ResizeWindow("IR", 300, 200);
    windows.ShowImage("IR", cv::Mat(10, 20, CV_8UC1, cv::Scalar(0)));
    windows.MinimiseProgramWindow(ContextThread::Get().Window());
    const oxu::HeadlessWindow* ir = windows.Window("IR");
    ASSERT_NE(ir, nullptr);
    EXPECT_EQ(ir->x, 40);
    EXPECT_EQ(ir->y, 50);
    EXPECT_EQ(ir->width, 300);  // a resizable window keeps the size it was given
    EXPECT_EQ(ir->height, 200);
    EXPECT_EQ(windows.MinimiseCount(), 1);
    EXPECT_TRUE(ContextIsCurrentAndWorks());
  });
}

// ---- highgui backend ----

class HighguiWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display for OpenCV's windows";
  }
};

// With a Qt application of someone else's alive (as the start-up dialog's is), every call is refused.
bool RefusedWhileAnotherApplicationLives() {
  int argc = 1;
  char name[] = "dialog";
  char* argv[] = {name, nullptr};
  QCoreApplication dialogApplication(argc, argv);
  bool refused = false;
  std::thread([&] {
    auto windows = oxu::MakeHighguiImageWindows({});
    int value = 3;
    windows->CreateTrackbar("Near", "IR", &value, 10);
    refused = windows->GetTrackbarPos("Near", "IR") == -1 && windows->WaitKey(0) == -1 && value == 3;
  }).join();
  return refused;
}

// Runs first, in a child process, before OpenCV has made its own Qt application here.
TEST_F(HighguiWindowsTest, RefusesEveryCallWhileTheStartUpDialogsApplicationLives) {
  EXPECT_EXIT(std::_Exit(RefusedWhileAnotherApplicationLives() ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST_F(HighguiWindowsTest, ServesTheContextThreadAndLeavesItsContextCurrent) {
  int afterCalls = 0;
  OnContextThread([&] {
    auto windows = oxu::MakeHighguiImageWindows([&] {
      ++afterCalls;
      ContextThread& thread = ContextThread::Get();
      SDL_GL_MakeCurrent(thread.Window(), thread.Context());
    });
    EXPECT_STREQ(windows->BackendName(), "highgui");
    int nearValue = 0, farValue = 70;
    windows->NamedWindow("Depth", oxu::kWindowResizable);
    windows->CreateTrackbar("Near", "Depth", &nearValue, 400);
    windows->CreateTrackbar("Far", "Depth", &farValue, 400);
    EXPECT_EQ(farValue, 70);
    windows->ShowImage("Depth", cv::Mat(48, 64, CV_8UC1, cv::Scalar(90)));
    windows->MoveWindow("Depth", 10, 10);
    windows->ResizeWindow("Depth", 80, 60);
    EXPECT_EQ(windows->GetTrackbarPos("Far", "Depth"), 70);
    windows->SetTrackbarPos("Near", "Depth", 120);
    EXPECT_EQ(windows->GetTrackbarPos("Near", "Depth"), 120);
    EXPECT_EQ(nearValue, 120);
    // Nobody presses a key on the virtual display: the wait ends at its timeout.
    EXPECT_EQ(windows->WaitKey(1), -1);
    EXPECT_EQ(afterCalls, 10);
    EXPECT_TRUE(ContextIsCurrentAndWorks());
  });
}

TEST_F(HighguiWindowsTest, RefusesCallsFromASecondThreadInsteadOfWaitingOnTheFirst) {
  OnContextThread([&] {
    oxu::MakeHighguiImageWindows({})->NamedWindow("IR", oxu::kWindowAutosize);
  });
  auto windows = oxu::MakeHighguiImageWindows({});
  int value = 5;
  oxu::test::StdoutCapture capture;
  windows->CreateTrackbar("Far", "IR", &value, 400);
  const int position = windows->GetTrackbarPos("Far", "IR");
  const int key = windows->WaitKey(0);  // would block for ever if passed on
  const std::string out = capture.Stop();
  EXPECT_EQ(position, -1);
  EXPECT_EQ(key, -1);
  EXPECT_EQ(value, 5);
  // Said once, not once a call (a tool's loop would repeat it every cycle).
  EXPECT_NE(out.find("CreateTrackbar from a thread other than"), std::string::npos) << out;
  EXPECT_EQ(out.find("Windows:", out.find("Windows:") + 1), std::string::npos) << out;
}

}  // namespace
