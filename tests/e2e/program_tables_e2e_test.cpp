// The program run with one scene in place of the show (OXU_SCENE) and with a tool (OXU_TOOL): a
// scene played alone ends with code 0 right after its last capture, pictures taken on its own clock;
// a capture time a run never reaches is named as it ends, and the run ends with code 1;
// the map builder writes its map and shows it through the window layer (headless and highgui) for
// ever, keys (Esc too) changing nothing, until SIGTERM or Ctrl-C ends the program with code 0; names
// the program does not have end the run with code 2 and the list of the names it has, as do malformed
// window settings and malformed run hooks (captures, fixed step, headset, sensor), with a line naming
// the value. Every scene and tool the program lists, played in a tree without its data, names each
// file it cannot read in one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"
#include "tests/support/VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

struct ProgramRun {
  int exitCode = -1;  // -1: killed at the deadline or ended by a signal
  std::string output;
};

// Runs the program from the runtime tree (or from `bin`) with `environment` added, up to `deadline`.
ProgramRun RunProgram(const std::vector<std::string>& environment, std::chrono::seconds deadline,
                      const fs::path& bin = OXU_RUNTIME_BIN) {
  const std::string outputPath =
      (fs::temp_directory_path() / ("oxu_program_e2e_" + std::to_string(getpid()) + ".log")).string();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  ProgramRun run;
  const std::optional<int> status = oxu::test::WaitForChild(pid, deadline);
  if (!status) oxu::test::KillChild(pid);
  if (status && WIFEXITED(*status)) run.exitCode = WEXITSTATUS(*status);
  run.output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  return run;
}

class ScratchFolder {
 public:
  ScratchFolder() : path_(fs::temp_directory_path() / ("oxu_program_e2e_dir_" + std::to_string(getpid()))) {
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~ScratchFolder() { fs::remove_all(path_); }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

TEST(SceneAlone, TheShowPlayedAloneEndsWithZeroRightAfterItsLastCapture) {
  ScratchFolder frames;
  const ProgramRun run = RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_SCENE=Part_Other",
                              "OXU_CAPTURE=" + frames.Path().string() + ":1,2.5"},
                             std::chrono::seconds(300));
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("Scene run: over at scene time 2.500: the last capture is written"),
            std::string::npos)
      << run.output;
  // Ended by the capture hook, long before the show's own end.
  EXPECT_EQ(run.output.find("the show is over"), std::string::npos) << run.output;
  for (const char* name : {"frame_1.png", "frame_2.5.png"}) {
    const cv::Mat picture = cv::imread((frames.Path() / name).string(), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty()) << name << "\n" << run.output;
    EXPECT_EQ(picture.cols, 320) << name;
    EXPECT_EQ(picture.rows, 180) << name;
  }
}

// The picture hooks make a missing folder (with its parents); a picture they cannot write (a file
// stands in the folder's path) is reported, once per window for the window images, and the run goes
// on to its own end, which then has code 1. The infrared experiment shows six windows a frame and
// ends on Esc, here on its third frame; the town's opening is played alone to one capture.
TEST(PictureHooks, MakeAMissingFolderAndEndTheRunWithOneWhenAPictureCannotBeWritten) {
  ScratchFolder scratch;
  const fs::path blocker = scratch.Path() / "a-file";
  { std::ofstream(blocker) << "x"; }
  const std::vector<std::string> infrared = {"OXU_AUTORUN=320x180", "OXU_SENSOR=sim", "OXU_WINDOWS=headless",
                                             "OXU_SCENE=Part_IRPost", "OXU_KEYS=a,b"};
  const char* windowNames[] = {"Other", "IR", "IRPost", "IRPost2", "IRRGB", "IRPostTrue"};

  const fs::path made = scratch.Path() / "made" / "windows";
  std::vector<std::string> environment = infrared;
  environment.push_back("OXU_WINDOWS_DIR=" + made.string());
  const ProgramRun madeRun = RunProgram(environment, std::chrono::seconds(120));
  EXPECT_EQ(madeRun.exitCode, 0) << madeRun.output;
  for (const char* name : windowNames)
    EXPECT_FALSE(cv::imread((made / (std::string(name) + ".png")).string(), cv::IMREAD_UNCHANGED).empty()) << name;

  const fs::path unwritable = blocker / "windows";
  environment = infrared;
  environment.push_back("OXU_WINDOWS_DIR=" + unwritable.string());
  const ProgramRun blocked = RunProgram(environment, std::chrono::seconds(120));
  EXPECT_EQ(blocked.exitCode, 1) << blocked.output;
  EXPECT_NE(blocked.output.find("key: 27"), std::string::npos) << "not ended by its Esc\n" << blocked.output;
  for (const char* name : windowNames) {
    const std::string line = "Windows: " + (unwritable / name).string() + ".png: the image of window \"" + name + "\"";
    const size_t first = blocked.output.find(line);
    EXPECT_NE(first, std::string::npos) << name << "\n" << blocked.output;
    EXPECT_EQ(blocked.output.find(line, first + 1), std::string::npos) << name << " reported twice\n" << blocked.output;
  }

  // The town's opening writes its frame-rate log: a copy of its own.
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {}, {"c/temp/3.fps"});
  const fs::path frames = scratch.Path() / "made" / "frames";
  const ProgramRun captured = RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_SCENE=Part_LidarAOStart",
                                          "OXU_CAPTURE=" + frames.string() + ":0.5"},
                                         std::chrono::seconds(300), tree.Bin());
  EXPECT_EQ(captured.exitCode, 0) << captured.output;
  EXPECT_FALSE(cv::imread((frames / "frame_0.5.png").string()).empty()) << captured.output;
  const ProgramRun lost = RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_SCENE=Part_LidarAOStart",
                                      "OXU_CAPTURE=" + (blocker / "frames").string() + ":0.5"},
                                     std::chrono::seconds(300), tree.Bin());
  EXPECT_EQ(lost.exitCode, 1) << lost.output;
  EXPECT_NE(lost.output.find("Capture: " + (blocker / "frames").string() + "/frame_0.5.png not written"),
            std::string::npos)
      << lost.output;
  EXPECT_NE(lost.output.find("Scene run: over at scene time 0.500: the last capture time is reached, but a capture "
                             "was not written"),
            std::string::npos)
      << lost.output;
}

// The map file the builder writes into the runtime tree: int32 width and height, then float32 values.
struct MapFile {
  int width = 0, height = 0;
  std::vector<float> values;
};

std::optional<MapFile> ReadMapFile(const fs::path& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  MapFile map;
  int32_t size[2] = {};
  bool ok = std::fread(size, sizeof(int32_t), 2, file) == 2 && size[0] > 0 && size[1] > 0 && size[0] <= 8192 &&
            size[1] <= 8192;
  if (ok) {
    map.width = size[0];
    map.height = size[1];
    map.values.resize(static_cast<size_t>(map.width) * map.height);
    ok = std::fread(map.values.data(), sizeof(float), map.values.size(), file) == map.values.size() &&
         std::fgetc(file) == EOF;
  }
  std::fclose(file);
  if (!ok) return std::nullopt;
  return map;
}

// The map builder writes into resources/, which scenes played beside it read: it runs in a tree of its own.
fs::path MapPath(const oxu::test::ScratchRuntime& tree) { return tree.Root() / "resources" / "VoronoiMap.bin"; }

// The threshold of a display picture of the map: the multiple of 500 from which its lit pixels were
// drawn (the smallest at or above the largest value shown), checked against every pixel; nothing when
// the picture is not the map's at any threshold.
std::optional<int> DisplayThreshold(const cv::Mat& shown, const MapFile& map) {
  if (shown.type() != CV_8UC1 || shown.cols != map.width || shown.rows != map.height) return std::nullopt;
  int largest = 0;
  for (int y = 0; y < shown.rows; ++y)
    for (int x = 0; x < shown.cols; ++x) {
      const int v = static_cast<int>(map.values[static_cast<size_t>(y) * map.width + x]);
      if (shown.at<uint8_t>(y, x) != 0) largest = std::max(largest, v);
    }
  const int threshold = std::max(500, (largest + 499) / 500 * 500);
  for (int y = 0; y < shown.rows; ++y)
    for (int x = 0; x < shown.cols; ++x) {
      const int v = static_cast<int>(map.values[static_cast<size_t>(y) * map.width + x]);
      if (shown.at<uint8_t>(y, x) != (v > 0 && v <= threshold ? v * 5 % 256 : 0)) return std::nullopt;
    }
  return threshold;
}

std::string WaitingLog(const char* name) {
  const std::string file = "oxu_program_e2e_" + std::string(name) + "_" + std::to_string(getpid()) + ".log";
  return (fs::temp_directory_path() / file).string();
}

// A capture time the run never reaches is named as the run ends, whatever ends it, and the run ends
// with code 1: a scene played alone that never finishes, ended by SIGTERM (on the main thread, as
// Esc and the window's close box end it) once its first capture is written, or at once, before a
// frame is drawn (the signal, held through the start-up, ends the run at the main loop's first
// step); a tool, which draws no frame, at its end.
TEST(PictureHooks, ACaptureTimeTheRunNeverReachesIsNamedAsItEndsAndTheRunEndsWithOne) {
  ScratchFolder frames;
  const auto start = [&](const std::string& outputPath) {
    return oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
      if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
      for (const char* entry : {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_SCENE=Part_Pedestal",
                                "SDL_AUDIODRIVER=dummy"})
        putenv(const_cast<char*>(entry));
      setenv("OXU_CAPTURE", (frames.Path().string() + ":0.5,1000").c_str(), 1);
    });
  };

  const std::string earlyPath = WaitingLog("unreached_early");
  const pid_t early = start(earlyPath);
  ASSERT_GT(early, 0);
  const bool held = oxu::test::WaitUntilSignalHeld(early, SIGTERM, std::chrono::seconds(60));
  const std::optional<int> earlyCode = oxu::test::StopChild(early, SIGTERM, std::chrono::seconds(60));
  const std::string earlyOutput = oxu::test::ReadTextFile(earlyPath);
  fs::remove(earlyPath);
  EXPECT_TRUE(held) << earlyOutput;
  EXPECT_EQ(earlyCode, 1) << earlyOutput;
  for (const char* time : {"0.5", "1000"}) {
    const std::string line = "Capture: " + (frames.Path() / ("frame_" + std::string(time) + ".png")).string() +
                             " not written: the run ended before scene time " + time + " (no frame was drawn)\n";
    EXPECT_NE(earlyOutput.find(line), std::string::npos) << earlyOutput;
  }

  const std::string outputPath = WaitingLog("unreached");
  const pid_t pid = start(outputPath);
  ASSERT_GT(pid, 0);
  std::optional<int> ended;
  const bool running = oxu::test::WaitUntilReady(
      pid, [&] { return fs::exists(frames.Path() / "frame_0.5.png"); }, std::chrono::seconds(300), &ended);
  const std::optional<int> code = ended ? std::nullopt : oxu::test::StopChild(pid, SIGTERM, std::chrono::seconds(60));
  const std::string output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  ASSERT_TRUE(running) << output;
  EXPECT_EQ(code, 1) << output;
  EXPECT_NE(output.find("Capture: " + (frames.Path() / "frame_1000.png").string() +
                        " not written: the run ended before scene time 1000 (its last frame at "),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("frame_0.5.png not written"), std::string::npos) << output;

  const ProgramRun tool = RunProgram({"OXU_AUTORUN=320x180", "OXU_TOOL=CheckTownClouds",
                                      "OXU_CAPTURE=" + frames.Path().string() + ":1"},
                                     std::chrono::seconds(300));
  EXPECT_EQ(tool.exitCode, 1) << tool.output;
  EXPECT_NE(tool.output.find("Tool CheckTownClouds: ended with code 0\n"), std::string::npos) << tool.output;
  EXPECT_NE(tool.output.find("Capture: " + (frames.Path() / "frame_1.png").string() +
                             " not written: the run ended before scene time 1 (no frame was drawn)\n"),
            std::string::npos)
      << tool.output;
}

// Headless, the display runs on past its keys (Esc among them) and past the end of the list (Esc for
// ever): the picture grows cycle after cycle, until SIGTERM ends the program with code 0.
TEST(ToolAlone, TheMapBuilderShowsItsMapUntilSigtermEndsItWithZeroUnderHeadlessWindows) {
  ScratchFolder windows;
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"resources"});
  const fs::path mapPath = MapPath(tree), bin = tree.Bin();
  const std::string outputPath = WaitingLog("map_headless");
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    for (const char* entry : {"OXU_AUTORUN=320x180", "OXU_TOOL=RunVoronoiTool", "OXU_WINDOWS=headless",
                              "OXU_KEYS=esc,a,esc", "SDL_AUDIODRIVER=dummy"})
      putenv(const_cast<char*>(entry));
    setenv("OXU_WINDOWS_DIR", windows.Path().c_str(), 1);
  });
  ASSERT_GT(pid, 0);
  const fs::path shownPath = windows.Path() / "Voronoi_map.png";
  // The map is written before the first picture is shown; the fourth cycle is past every key.
  std::optional<MapFile> map;
  std::optional<int> threshold, ended;
  const bool running = oxu::test::WaitUntilReady(
      pid,
      [&] {
        if (!fs::exists(shownPath)) return false;
        if (!map) map = ReadMapFile(mapPath);
        threshold = map ? DisplayThreshold(cv::imread(shownPath.string(), cv::IMREAD_UNCHANGED), *map) : std::nullopt;
        return threshold && *threshold >= 2000;
      },
      std::chrono::seconds(300), &ended);
  // A child that ended by itself is reaped already: only a running one is signalled.
  const std::optional<int> code =
      ended ? std::nullopt : oxu::test::StopChild(pid, SIGTERM, std::chrono::seconds(60));
  const std::string output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  ASSERT_TRUE(running) << (ended ? "the tool ended by itself\n" : "no fourth cycle in time\n") << output;
  EXPECT_EQ(code, 0) << output;
  EXPECT_NE(output.find("Voronoi total : 349/ 350"), std::string::npos) << output;
  EXPECT_EQ(output.find("Tool RunVoronoiTool: ended"), std::string::npos) << output;
  ASSERT_TRUE(map.has_value()) << mapPath;
  EXPECT_EQ(map->width, 1024);
  EXPECT_EQ(map->height, 1024);
  // The last picture is whole and drawn from the map at some threshold.
  const cv::Mat last = cv::imread(shownPath.string(), cv::IMREAD_UNCHANGED);
  EXPECT_TRUE(DisplayThreshold(last, *map).has_value());
  EXPECT_GT(cv::countNonZero(last), 0);
}

// The same tool on OpenCV's own windows, from the program's render thread: its window shows on the
// display, Esc pressed in it changes nothing, and Ctrl-C (SIGINT) ends the program with code 0. On a
// virtual display of the test's own, so that its keys reach no other test's window.
TEST(ToolAlone, TheMapBuilderShowsItsWindowThroughHighguiUntilCtrlCEndsItWithZero) {
  if (oxu::test::RunCommand("command -v xdotool").empty() || !oxu::test::VirtualDisplay::Installed())
    GTEST_SKIP() << "xdotool or Xvfb is not installed";
  const oxu::test::VirtualDisplay display(1280, 1024);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const std::string displaySetting = display.Setting();
  const std::string outputPath = WaitingLog("map_highgui");
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"resources"});
  const fs::path bin = tree.Bin();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, outputPath, [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    putenv(const_cast<char*>("OXU_AUTORUN=320x180"));
    putenv(const_cast<char*>("OXU_TOOL=RunVoronoiTool"));
    putenv(const_cast<char*>("OXU_WINDOWS=highgui"));
    putenv(const_cast<char*>(displaySetting.c_str()));
  });
  ASSERT_GT(pid, 0);
  const std::string window = oxu::test::WaitForWindow(display.Name(), "Voronoi map", pid, std::chrono::seconds(120));
  for (int press = 0; press < 5 && !window.empty(); ++press)
    oxu::test::RunCommand(
        oxu::test::OnDisplay(display.Name(), "xdotool key --window " + window + " Escape 2>/dev/null"));
  // Still showing a while after the keys.
  std::optional<int> ended;
  const auto start = std::chrono::steady_clock::now();
  const bool running = oxu::test::WaitUntilReady(
      pid, [&] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(3); }, std::chrono::seconds(10),
      &ended);
  // A child that ended by itself is reaped already: only a running one is signalled.
  const std::optional<int> code =
      ended ? std::nullopt : oxu::test::StopChild(pid, SIGINT, std::chrono::seconds(60));
  const std::string output = oxu::test::ReadTextFile(outputPath);
  fs::remove(outputPath);
  ASSERT_FALSE(window.empty()) << "no window \"Voronoi map\"\n" << output;
  EXPECT_TRUE(running) << "the tool ended on its keys\n" << output;
  EXPECT_EQ(code, 0) << output;
  EXPECT_EQ(output.find("Tool RunVoronoiTool: ended"), std::string::npos) << output;
}

struct UnknownCase {
  const char* name;
  std::string setting;
  std::string listed;  // text the output must hold (a known name, or the setting at fault)
};

void PrintTo(const UnknownCase& c, std::ostream* os) { *os << c.name; }

class UnknownChoiceTest : public ::testing::TestWithParam<UnknownCase> {};

TEST_P(UnknownChoiceTest, EndsWithTwoAndSaysWhatIsWrong) {
  const UnknownCase& c = GetParam();
  const ProgramRun run = RunProgram({"OXU_AUTORUN=320x180", c.setting}, std::chrono::seconds(60));
  EXPECT_EQ(run.exitCode, 2) << run.output;
  EXPECT_NE(run.output.find(c.listed), std::string::npos) << run.output;
  // The run ends before any window opens.
  EXPECT_EQ(run.output.find("Capture:"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, UnknownChoiceTest,
    ::testing::Values(UnknownCase{"Scene", "OXU_SCENE=Part_Nowhere", "Part_ParticleShadowSkull"},
                      UnknownCase{"Tool", "OXU_TOOL=BakeNowhere", "RunVoronoiTool"},
                      UnknownCase{"Keys", "OXU_KEYS=a,nokey", "\"nokey\""},
                      UnknownCase{"Windows", "OXU_WINDOWS=gtk", "OXU_WINDOWS"},
                      // A malformed run hook: the line names the value.
                      UnknownCase{"CaptureNoColon", "OXU_CAPTURE=DIR", "OXU_CAPTURE: \"DIR\" is not DIR:"},
                      UnknownCase{"CaptureNoTimes", "OXU_CAPTURE=DIR:", "OXU_CAPTURE: \"DIR:\" has no capture time"},
                      UnknownCase{"CaptureBadTime", "OXU_CAPTURE=DIR:1,x", "OXU_CAPTURE: \"DIR:1,x\" holds \"x\""},
                      UnknownCase{"CaptureEmptyTime", "OXU_CAPTURE=DIR:1,,2", "OXU_CAPTURE: \"DIR:1,,2\" holds \"\""},
                      UnknownCase{"CaptureNoFolder", "OXU_CAPTURE=:1", "OXU_CAPTURE: \":1\" is not DIR:"},
                      UnknownCase{"StepNotANumber", "OXU_FIXED_STEP=fast", "OXU_FIXED_STEP: \"fast\""},
                      UnknownCase{"StepZero", "OXU_FIXED_STEP=0", "OXU_FIXED_STEP: \"0\""},
                      UnknownCase{"StepTooSmallForASecond", "OXU_FIXED_STEP=1e-30",
                                  "OXU_FIXED_STEP: \"1e-30\" is too small a step"},
                      UnknownCase{"StepTooLarge", "OXU_FIXED_STEP=1e39", "OXU_FIXED_STEP: \"1e39\" is too large a step"},
                      UnknownCase{"PointerOneNumber", "OXU_POINTER=500", "OXU_POINTER: \"500\" is not X,Y"},
                      UnknownCase{"VRCapitals", "OXU_VR=SIM", "OXU_VR: \"SIM\""},
                      UnknownCase{"VRYes", "OXU_VR=yes", "OXU_VR: \"yes\""},
                      UnknownCase{"SensorNoFolder", "OXU_SENSOR=file:", "OXU_SENSOR: \"file:\""}),
    [](const ::testing::TestParamInfo<UnknownCase>& info) { return std::string(info.param.name); });

// The names the program lists after an unknown one ("<hook>: known <what>: a, b, ...").
std::vector<std::string> KnownNames(const std::string& setting, const std::string& listed) {
  const ProgramRun run = RunProgram({"OXU_AUTORUN=320x180", setting}, std::chrono::seconds(60));
  std::vector<std::string> names;
  const size_t at = run.output.find(listed);
  if (at == std::string::npos) return names;
  const size_t end = std::min(run.output.find('\n', at), run.output.size());
  std::string list = run.output.substr(at + listed.size(), end - at - listed.size());
  for (size_t start = 0; start < list.size();) {
    const size_t comma = std::min(list.find(", ", start), list.size());
    names.push_back(list.substr(start, comma - start));
    start = comma + 2;
  }
  return names;
}

// The data files a line names: paths from the runtime's bin/ ("../x", "..//x") and on drive C
// ("c://x"), each run of slashes taken as one (so two spellings of a path are one file), the
// programs under shaders/ aside.
std::set<std::string> FilesNamed(const std::string& line) {
  std::set<std::string> files;
  for (size_t at = 0; at < line.size(); ++at) {
    if (line.compare(at, 3, "../") != 0 && line.compare(at, 3, "c:/") != 0) continue;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '"' && line[end] != '\t') ++end;
    std::string path = line.substr(at, end - at);
    while (!path.empty() && std::string(":;,)]'").find(path.back()) != std::string::npos) path.pop_back();
    at = end;
    std::string file;
    for (char c : path)
      if (c != '/' || file.empty() || file.back() != '/') file += c;
    const size_t slash = file.rfind('/');
    if (file.find("/shaders/") != std::string::npos || file.find('.', slash) == std::string::npos) continue;
    files.insert(file);
  }
  return files;
}

// Each scene of the program's table and each tool with an end of its own (the map builder shows its
// map until it is stopped), played in a tree of its own whose data folders are empty (the programs
// stay): every file it cannot read is named in exactly one line, its reader's, whoever else reads
// it or reads it again. Lines that announce a load whatever its outcome ("Obj Load: <file>", the
// lidar tree's walker frames, a path alone on its line) are not counted. A scene ends right after its
// first frame's picture. Four runs at a time; about 20 s on eight cores.
TEST(EveryChoiceWithoutItsData, NamesEachFileItCannotReadInOneLine) {
  struct Choice {
    std::string setting;
    bool scene;
  };
  std::vector<Choice> choices;
  for (const std::string& name : KnownNames("OXU_SCENE=Part_Nowhere", "OXU_SCENE: known scenes: "))
    choices.push_back({"OXU_SCENE=" + name, true});
  for (const std::string& name : KnownNames("OXU_TOOL=BakeNowhere", "OXU_TOOL: known tools: "))
    if (name != "RunVoronoiTool") choices.push_back({"OXU_TOOL=" + name, false});
  ASSERT_GT(choices.size(), 30u) << "the program's lists were not read";

  struct Run {
    std::unique_ptr<oxu::test::ScratchRuntime> tree;
    fs::path log;
    pid_t pid = -1;
    std::optional<int> status;
  };
  std::vector<Run> runs(choices.size());
  const auto start = [&](size_t k) {
    Run& run = runs[k];
    run.tree = std::make_unique<oxu::test::ScratchRuntime>(
        OXU_RUNTIME_BIN, std::initializer_list<std::string>{"other", "newresources", "resources", "meshes", "textures", "c"});
    run.log = run.tree->Root() / "run.log";
    std::vector<std::string> environment = {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.5", "OXU_WINDOWS=headless",
                                            choices[k].setting};
    if (choices[k].scene) environment.push_back("OXU_CAPTURE=" + (run.tree->Root() / "capture").string() + ":-1000");
    const fs::path bin = run.tree->Bin();
    run.pid = oxu::test::StartChild(OXU_PROGRAM, run.log.string(), [bin, environment] {
      if (chdir(bin.c_str()) != 0) _exit(126);
      const int none = open("/dev/null", O_RDONLY);
      if (none >= 0) dup2(none, STDIN_FILENO);
      for (const std::string& entry : environment) putenv(strdup(entry.c_str()));
    });
  };
  oxu::test::RunSideBySide(runs.size(), oxu::test::RunsAtOnce(4), [&](size_t k) {
    start(k);
    Run& run = runs[k];
    run.status = oxu::test::WaitForChild(run.pid, std::chrono::seconds(120));
    if (!run.status) oxu::test::KillChild(run.pid);
  });

  for (size_t k = 0; k < runs.size(); ++k) {
    SCOPED_TRACE(choices[k].setting);
    const std::string output = oxu::test::ReadTextFile(runs[k].log.string());
    EXPECT_TRUE(runs[k].status.has_value()) << "still running after 120 s\n" << output;
    std::map<std::string, std::vector<std::string>> naming;
    for (size_t at = 0; at < output.size();) {
      const size_t end = std::min(output.find('\n', at), output.size());
      const std::string line = output.substr(at, end - at);
      at = end + 1;
      if (line.rfind("Obj Load: ", 0) == 0) continue;
      const std::set<std::string> files = FilesNamed(line);
      if (files.size() == 1 && line.find(' ') == std::string::npos) continue;
      for (const std::string& file : files) naming[file].push_back(line);
    }
    for (const auto& [file, lines] : naming) {
      std::string shown;
      for (const std::string& line : lines) shown += "  " + line + "\n";
      EXPECT_EQ(lines.size(), 1u) << file << " is named in " << lines.size() << " lines:\n" << shown;
    }
  }
}

}  // namespace
