// The two lines scenes: the rules of the router drawing (collection by scene time, grey shift along
// a curve), the fixed point lanes, and both scenes played in process through the render loop over
// the generated router collections.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "assets/RouterCollection.h"
#include "platform/ImageWindows.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "prototypes/Part_Lines.h"
#include "prototypes/Part_Lines2.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::PrototypeStage;

// The expected numbers follow from the scene time times 20, cut to a whole number and taken modulo
// 250: 12.49 s gives 249.8 and so 249, 12.5 s gives 250 and wraps to 0, 13 s gives 260 and so 10.
// A time below zero stays at 0. At 1e9 s the product is 2e10, beyond an int, so the wrap has to
// come before the conversion.
TEST(LinesRules, CollectionFollowsTheClockAtTwentyPerSecondAndWraps) {
  const struct {
    float time;
    int collection;
  } cases[] = {{0, 0}, {0.049f, 0}, {0.05f, 1}, {1, 20}, {12.49f, 249}, {12.5f, 0}, {13, 10}, {25, 0},
               {-0.3f, 0}, {1e9f, static_cast<int>(std::fmod(2e10, 250.0))}};
  for (const auto& c : cases) EXPECT_EQ(Part_Lines::CollectionAt(c.time), c.collection) << c.time;
  // A clock past any int's range still names a file that exists.
  const int far = Part_Lines::CollectionAt(3e38f);
  // Only the range is asked for here, because 3e38 times 20 no longer fits a float and no
  // particular collection is the right one.
  EXPECT_GE(far, 0);
  EXPECT_LT(far, Part_Lines::kCollections);
}

// The shift grows with the pointer's height and is cut to a whole number, 13 at the top and 6
// halfway; heights at or below zero shift nothing.
TEST(LinesRules, PointerShiftsGreyValuesAlongTheCurveAndWraps) {
  const struct {
    float mouseY;
    int shift;
  } shifts[] = {{-2, 0}, {0, 0}, {0.05f, 0}, {0.5f, 6}, {1, 13}};
  for (const auto& c : shifts) EXPECT_EQ(Part_Lines::GreyShift(c.mouseY), c.shift) << c.mouseY;
  EXPECT_EQ(Part_Lines::ValueIndex(10, 6, 100), 16);
  // 95 + 6 is 101, one past a curve of 100 values, which lands on index 1.
  EXPECT_EQ(Part_Lines::ValueIndex(95, 6, 100), 1) << "wraps at the curve's end";
  // A huge pointer value is held at a shift of 1000000000, so that adding the index still fits an
  // int; 1000000003 modulo 7 is 2.
  EXPECT_EQ(Part_Lines::ValueIndex(3, Part_Lines::GreyShift(1e30f), 7), (3 + 1000000000) % 7);
  // A modulo by zero is undefined, so a curve of length 0 needs an answer of its own.
  EXPECT_EQ(Part_Lines::ValueIndex(5, 6, 0), 0) << "a curve without values";
  EXPECT_FLOAT_EQ(Part_Lines::Grey(2), 0.6f);
  // Grey values are held between 0 and 1: an input of -1 stops at the lower end and 10 at the
  // upper.
  EXPECT_FLOAT_EQ(Part_Lines::Grey(-1), 0.0f);
  EXPECT_FLOAT_EQ(Part_Lines::Grey(10), 1.0f);
}

TEST(LinesRules, PointLanesAreFixedAndOnlyTheirTimeTermsMove) {
  // DriftPoint takes its numbers from the shared random stream, so lane k is reached only by
  // reseeding and drawing the lanes before it. With k = 7 the eighth point is returned.
  auto lane = [](float t, int k) {
    oxu::SeedRandom(422342);
    TVector p;
    for (int i = 0; i <= k; ++i) p = DriftPoint(t);
    return p;
  };
  // The first two calls repeat the same seed and time and must agree; the third changes only the
  // time, so a different z comes from the clock and not from the random numbers.
  const TVector a = lane(3, 7), b = lane(3, 7), later = lane(4, 7);
  EXPECT_EQ(a.x, b.x);
  EXPECT_EQ(a.z, b.z);
  EXPECT_NE(a.z, later.z);
  // Lanes stay inside their box whatever the time.
  for (float t : {0.0f, 10.0f, 1000.0f}) {
    // Reseeded for each time, so that the same lanes are checked at 0, 10 and 1000 s.
    oxu::SeedRandom(422342);
    for (int i = 0; i < Part_Lines2::kPoints; ++i) {
      const TVector p = DriftPoint(t);
      ASSERT_LE(std::abs(p.x), 31.3f);
      ASSERT_GE(p.y, -0.5f);
      ASSERT_LE(p.y, 7.5f);
      ASSERT_GE(p.z, -7.0f - 60.0f);
      ASSERT_LE(p.z, 53.0f);
    }
  }
}

// A position is cut to a whole pixel and held between 0 and size - 1: 12.7 gives 12, 500 in 160
// gives 159, -3 gives 0. The limit follows the size passed in, as 400 in 1000 stays 400. 1e20 fits
// no int, so it has to be limited before it is converted.
TEST(LinesRules, ContourGreyIsLookedUpInsideTheWindowsPicture) {
  const struct {
    float p;
    int size, index;
  } cases[] = {{0, 160, 0}, {12.7f, 160, 12}, {159.9f, 160, 159}, {500, 160, 159}, {999, 90, 89},
               {-3, 90, 0}, {1e20f, 90, 89}, {400, 1000, 400}, {1200, 1000, 999}};
  for (const auto& c : cases) {
    EXPECT_EQ(Part_Lines::GreyColumn(c.p, c.size), c.index) << c.p << " in " << c.size;
    EXPECT_EQ(Part_Lines::GreyRow(c.p, c.size), c.index) << c.p << " in " << c.size;
  }
}

class LinesScenes : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so no scene is loaded on a stage
  // that could not start.
  void SetUp() override { ASSERT_TRUE(PrototypeStage::Get().Ready()) << PrototypeStage::Get().StartOutput(); }
};

TEST_F(LinesScenes, RoutersAreDrawnFromTheCollectionOfTheClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Lines lines;
  stage.Load(&lines);
  engine.MouseX = 0.4f;
  engine.MouseY = 0.5f;
  oxu::test::TakeGLErrors();
  // Two steps of 0.25 s put the clock at 0.25 and 0.5 s, which at 20 collections a second are
  // numbers 5 and 10.
  const std::string first = stage.Frame(0.25f);
  const cv::Mat a = stage.Picture();
  const std::string second = stage.Frame(0.25f);
  const cv::Mat b = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_NE(first.find("mouse: 0.5"), std::string::npos) << first;
  EXPECT_NE(first.find("totalpoints: "), std::string::npos) << first;
  EXPECT_EQ(first.find("totalpoints: 0\n"), std::string::npos) << first;
  EXPECT_EQ(first.find("Router collection"), std::string::npos) << "no load error: " << first;
  ASSERT_TRUE(oxu::test::HasContent(a));
  EXPECT_GT(oxu::test::MeanDifference(a, b), 0.0) << "collections 5 and 10 differ";
  EXPECT_FLOAT_EQ(engine.Aux[0], lines.fade);
  // The engine's state is shared by the tests, so the pointer is put back for the next one.
  engine.MouseX = engine.MouseY = 0;
}

TEST_F(LinesScenes, AMissingCollectionDrawsNothingAndSaysWhichFile) {
  PrototypeStage& stage = PrototypeStage::Get();
  const std::string file = oxu::ResolvePath("c://plyexports//RouterCollection_00040.bin");
  const std::string kept = file + ".kept";
  std::filesystem::rename(file, kept);
  Part_Lines lines;
  stage.Load(&lines);
  lines.time = 1.99f;  // the first frame's step of 0.01 s lands on collection 40
  testing::internal::CaptureStderr();
  const std::string out = stage.Frame(0.01f);
  const std::string err = testing::internal::GetCapturedStderr();
  // The file goes back before the checks, so a failed expectation cannot leave it missing for
  // later tests.
  std::filesystem::rename(kept, file);
  EXPECT_NE(out.find("totalpoints: 0\n"), std::string::npos) << out;
  EXPECT_NE(err.find("RouterCollection_00040.bin"), std::string::npos) << err;
}

// The lines of a run that name a router collection or its folder.
std::vector<std::string> CollectionLines(const std::string& printed) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < printed.size()) {
    size_t end = printed.find('\n', start);
    // Text after the last newline counts as a line too; start then passes the end and the loop
    // stops.
    if (end == std::string::npos) end = printed.size();
    const std::string line = printed.substr(start, end - start);
    if (line.find("Router collection") != std::string::npos || line.find("plyexports") != std::string::npos)
      lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Plays `cycles` passes of the 250 collections in steps of 0.5 s (every tenth collection), counting
// what each frame printed on standard output and error; the frames' vertex counts by collection.
struct LinesRun {
  std::vector<std::string> named;
  // Keyed by collection, so a later pass overwrites the count of an earlier one and the map holds
  // at most 25 entries for steps of ten.
  std::map<int, long long> drawn;
};
LinesRun PlayCycles(Part_Lines& lines, int cycles) {
  PrototypeStage& stage = PrototypeStage::Get();
  LinesRun run;
  // 25 frames of 0.5 s are 12.5 s, exactly one round of the 250 collections.
  const int frames = cycles * 25;
  for (int f = 0; f < frames; ++f) {
    // Worked out before the frame with the step already added, because the frame advances the
    // clock before it draws.
    const int collection = Part_Lines::CollectionAt(lines.time + 0.5f);
    // Made anew for each frame and stopped after it, so that load errors on the error stream are
    // searched along with the standard output.
    oxu::test::StdoutCapture errors(false, oxu::test::StdoutCapture::Stream::Error);
    const std::string out = stage.Frame(0.5f);
    const std::string printed = errors.Stop() + out;
    const size_t at = out.find("totalpoints: ");
    // 13 is the length of the text searched for, so the number begins right behind it.
    if (at != std::string::npos) run.drawn[collection] = std::stoll(out.substr(at + 13));
    for (const std::string& line : CollectionLines(printed)) run.named.push_back(line);
  }
  return run;
}

// Two passes of the cycle with the collection folder missing: the folder is named once and no
// collection; once it is back, the collections are drawn again. Then two passes with one collection
// cut short, and two with it holding no router: it alone draws nothing and is named once; written
// anew, it is drawn.
TEST_F(LinesScenes, AMissingFolderAndACutOrEmptyCollectionAreNamedOnceOverTwoCycles) {
  PrototypeStage& stage = PrototypeStage::Get();
  const std::filesystem::path folder = oxu::ResolvePath(RouterCollection::kFolder);
  const std::filesystem::path kept = stage.Root() / "plyexports.kept";
  std::filesystem::rename(folder, kept);
  Part_Lines lines;
  stage.Load(&lines);
  // Starting from zero keeps the steps on collections 0, 10, 20 and so on, which include the 40
  // damaged further down.
  lines.time = 0.0f;
  const LinesRun missing = PlayCycles(lines, 2);
  std::filesystem::rename(kept, folder);
  // One line for 50 frames: neither the later frames nor the second pass may repeat it.
  ASSERT_EQ(missing.named.size(), 1u) << ::testing::PrintToString(missing.named);
  EXPECT_NE(missing.named[0].find("c://plyexports//: the folder is missing"), std::string::npos) << missing.named[0];
  for (const auto& [collection, points] : missing.drawn) EXPECT_EQ(points, 0) << collection;
  const LinesRun back = PlayCycles(lines, 1);
  EXPECT_TRUE(back.named.empty()) << ::testing::PrintToString(back.named);
  for (const auto& [collection, points] : back.drawn) EXPECT_GT(points, 0) << collection;

  const std::string cut = oxu::ResolvePath(RouterCollection::FileName(40));
  std::ifstream in(cut, std::ios::binary);
  // The whole file is kept in memory to be cut and later written back. The extra parentheses keep
  // this from being read as a function declaration.
  const std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(whole.size(), 100u);
  const struct {
    const char* name;
    std::string bytes;
    const char* line;  // part of the one line naming it
  } damages[] = {
      {"cut short", whole.substr(0, whole.size() / 2), "RouterCollection_00040.bin: router "},
      {"no router", std::string(4, '\0'), "RouterCollection_00040.bin: holds no routers"},
  };
  for (const auto& d : damages) {
    SCOPED_TRACE(d.name);
    // The unnamed stream closes at the end of the statement, so the bytes are on disk before the
    // first frame reads them.
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << d.bytes;
    const LinesRun damaged = PlayCycles(lines, 2);
    ASSERT_EQ(damaged.named.size(), 1u) << ::testing::PrintToString(damaged.named);
    EXPECT_NE(damaged.named[0].find(d.line), std::string::npos) << damaged.named[0];
    // Two passes still give 25 entries, since the map is keyed by collection: the damaged one is
    // reported as 0 points and not left out.
    ASSERT_EQ(damaged.drawn.size(), 25u);
    for (const auto& [collection, points] : damaged.drawn) {
      if (collection == 40) {
        EXPECT_EQ(points, 0);
      } else {
        EXPECT_GT(points, 0) << "the scene goes on with collection " << collection;
      }
    }
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << whole;
    // This pass also separates the two damages: the second one must be named again, although the
    // same file was already named for the first.
    const LinesRun mended = PlayCycles(lines, 1);
    EXPECT_TRUE(mended.named.empty()) << ::testing::PrintToString(mended.named);
    EXPECT_GT(mended.drawn.at(40), 0);
  }
}

TEST_F(LinesScenes, SegmentsOfTheContentAreRead) {
  Part_Lines lines;
  ASSERT_TRUE(lines.ReadSegments(3));
  ASSERT_FALSE(lines.segmentIndices.empty());
  // The cast turns a negative index into a huge one, so this single comparison rejects indices
  // below zero as well as those past the end.
  for (int32_t i : lines.segmentIndices) ASSERT_LT(static_cast<size_t>(i), lines.segmentVertices.size());
  testing::internal::CaptureStderr();
  EXPECT_FALSE(lines.ReadSegments(99999));
  testing::internal::GetCapturedStderr();
  // A failed read must not leave the vertices of segment 3 behind.
  EXPECT_TRUE(lines.segmentVertices.empty());
}

TEST_F(LinesScenes, ContoursOfASegmentMeshInASmallWindow) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Lines lines;
  stage.Load(&lines);
  stage.Frame();
  ASSERT_TRUE(lines.ReadSegments(0));
  oxu::HeadlessImageWindows windows({}, "");
  RouterCollection contours;
  // Three empty curves are put in beforehand; the checks on point counts below fail if
  // BuildContours keeps them.
  contours.pathCurves.resize(3);
  oxu::test::TakeGLErrors();
  testing::internal::CaptureStdout();
  lines.BuildContours(contours, &windows);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_NE(out.find("==> 19\n"), std::string::npos) << out;
  const oxu::HeadlessWindow* shown = windows.Window("contours");
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->lastImage.cols, PrototypeStage::kWidth);
  EXPECT_EQ(shown->lastImage.rows, PrototypeStage::kHeight);
  // Path and value curves run in parallel: the same number of curves, and in each pair the same
  // number of points.
  ASSERT_EQ(contours.pathCurves.size(), contours.valueCurves.size());
  ASSERT_FALSE(contours.pathCurves.empty()) << "the surface crosses the slabs";
  for (size_t i = 0; i < contours.pathCurves.size(); ++i) {
    EXPECT_GT(contours.pathCurves[i].count, 40);
    ASSERT_EQ(contours.valueCurves[i].count, contours.pathCurves[i].count);
    for (const TVector& v : contours.valueCurves[i].points) {
      ASSERT_GE(v.x, 0.0f);
      ASSERT_LE(v.x, 1.0f);
    }
  }
  // The display list of the mesh is gone again.
  EXPECT_NE(lines.contourList, 0u);
  EXPECT_FALSE(glIsList(lines.contourList));

  // No mesh: no curves, whatever the collection held.
  lines.segmentVertices.clear();
  // The indices now point at vertices that do not exist. BuildContours must not follow them, and
  // must also drop the curves of the call before.
  lines.segmentIndices = {0, 1, 2};
  testing::internal::CaptureStdout();
  lines.BuildContours(contours, &windows);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(contours.pathCurves.empty());
}

TEST_F(LinesScenes, PointFieldIsBlurredAndMovesWithTheClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Lines2 points;
  stage.Load(&points);
  // A value other than zero is planted so that the check after the frame shows the scene resetting
  // it.
  engine.EyeOffset[1] = 3;
  oxu::test::TakeGLErrors();
  stage.Frame(0.5f);
  const cv::Mat a = stage.Picture();
  EXPECT_EQ(engine.EyeOffset[1], 0.0f);
  stage.Frame(2.0f);
  const cv::Mat b = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  ASSERT_TRUE(oxu::test::HasContent(a));
  EXPECT_GT(oxu::test::MeanDifference(a, b), 0.0);
  EXPECT_FLOAT_EQ(points.time, 2.5f);
}

// With a tracked device Space is cleared and nothing is rebuilt; the device's x is published.
TEST_F(LinesScenes, WithATrackedDeviceSpaceIsClearedWithoutAReload) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Lines lines;
  Part_Lines2 points;
  // The list's type is spelled out because the two pointers have different types, from which a
  // plain braced list could not be deduced.
  for (BlurredScene* scene : std::initializer_list<BlurredScene*>{&lines, &points}) {
    stage.Load(scene);
    // The device is made after the load and lasts until the end of the pass, so each scene meets
    // it in its frame.
    const oxu::test::TrackedDevice device(0.75f);
    engine.Keys[44] = true;
    const std::string out = stage.Frame();
    EXPECT_FALSE(engine.Keys[44]);
    // A reload would print the names of the shader files, so the missing name shows that nothing
    // was rebuilt.
    EXPECT_EQ(out.find("f_blur.cpp"), std::string::npos) << "no reload: " << out;
    EXPECT_FLOAT_EQ(engine.Aux[1], 0.75f);
  }
  engine.Keys[44] = false;
  engine.Aux[1] = 0;
}

TEST_F(LinesScenes, OnTheDesktopSpaceIsLeftAlone) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_Lines2 points;
  stage.Load(&points);
  engine.Keys[44] = true;
  const std::string out = stage.Frame();
  // The opposite of the tracked case: without a device the scene leaves the key set.
  EXPECT_TRUE(engine.Keys[44]);
  EXPECT_EQ(out.find("f_blur.cpp"), std::string::npos) << "no reload: " << out;
  // Since the scene does not clear the key, the test does, or the next scene would start with
  // Space held down.
  engine.Keys[44] = false;
}

}  // namespace
