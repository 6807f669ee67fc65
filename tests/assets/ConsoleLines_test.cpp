// Lines printed side by side: loader threads print while others do (the boat's four loaders, a
// scene's particle sources beside its render thread), and every line reaches the console whole,
// whichever thread prints it: a loader's report of a missing file and ReportLoadError's lines on
// standard error, the mesh reader's box lines on standard output, and the console layer's own
// ConsoleLine on either. Each case prints from eight threads at once into a captured stream and
// reads every line back.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "assets/BinaryReader.h"
#include "assets/TMesh.h"
#include "platform/Console.h"
#include "tests/assets/AssetTestFiles.h"
#include "tests/support/StdoutCapture.h"

using oxu::test::BuildObjb;
using oxu::test::ObjbGroup;
using oxu::test::StdoutCapture;
using oxu::test::TempFolder;
using oxu::test::WriteBytes;

namespace {

constexpr int kThreads = 8;
constexpr int kLinesEach = 60;

TEST(ConsoleLines, LinesOfThreadsPrintingSideBySideArriveWhole) {
  TempFolder dir;
  ObjbGroup triangle;
  triangle.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
  triangle.indices = {0, 1, 2};
  std::vector<std::string> meshes;
  for (int t = 0; t < kThreads; ++t) {
    meshes.push_back(dir.File("tri" + std::to_string(t) + ".objb"));
    WriteBytes(meshes.back(), BuildObjb({triangle}, false, false));
  }
  const std::string number = R"(-?[0-9.e+-]+)";
  const struct {
    const char* name;
    StdoutCapture::Stream stream;
    int linesEach;  // what one call prints
    std::function<void(int thread, int call)> print;
    std::string line;  // every line printed matches this
  } cases[] = {
      {"a loader's line naming a missing file", StdoutCapture::Stream::Error, 1,
       [&](int t, int) {
         TMesh mesh;
         mesh.LoadObjb(dir.File("missing" + std::to_string(t) + ".objb"), 1.0f, false, MeshUpload::CpuOnly);
       },
       "Mesh: .*/missing[0-9]\\.objb: cannot be opened \\(No such file or directory\\)"},
      {"the mesh reader's box lines", StdoutCapture::Stream::Output, 2,
       [&](int t, int) {
         TMesh mesh;
         mesh.LoadObjb(meshes[static_cast<size_t>(t)], 1.0f, true, MeshUpload::CpuOnly);
       },
       "BB: " + number + "(, " + number + "){5}|.*/tri[0-9]\\.objb  => BBMid: " + number + "(, " + number + "){2}"},
      {"ReportLoadError", StdoutCapture::Stream::Error, 1,
       [](int t, int i) { oxu::ReportLoadError("Point cloud", "cloud" + std::to_string(t), "line " + std::to_string(i)); },
       "Point cloud: cloud[0-9]: line [0-9]+"},
      {"ConsoleLine on standard output", StdoutCapture::Stream::Output, 1,
       [](int t, int i) { oxu::ConsoleLine() << "thread " << t << " call " << i << ": " << 0.5f << ", " << i * 3; },
       "thread [0-9] call [0-9]+: 0\\.5, [0-9]+"},
      {"ConsoleLine on standard error, two lines at once", StdoutCapture::Stream::Error, 2,
       [](int t, int i) { oxu::ConsoleLine(stderr) << "first of " << t << "/" << i << "\nsecond of " << t << "/" << i; },
       "(first|second) of [0-9]/[0-9]+"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    StdoutCapture capture(false, c.stream);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&c, t] {
        for (int i = 0; i < kLinesEach; ++i) c.print(t, i);
      });
    }
    for (std::thread& thread : threads) thread.join();
    const std::string text = capture.Stop();
    const std::regex whole(c.line);
    std::istringstream lines(text);
    int count = 0, broken = 0;
    std::string firstBroken;
    for (std::string line; std::getline(lines, line); ++count) {
      if (std::regex_match(line, whole)) continue;
      if (broken++ == 0) firstBroken = line;
    }
    EXPECT_EQ(broken, 0) << "the first broken line: \"" << firstBroken << "\"";
    EXPECT_EQ(count, kThreads * kLinesEach * c.linesEach);
    EXPECT_TRUE(text.empty() || text.back() == '\n');
  }
}

}  // namespace
