// Every text format of the assets by the one table of number texts: each reads a legal value as
// the reader gives it, and refuses a value no float holds with one line naming the file, the line
// and the number, leaving what a refused file leaves.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "assets/FpsLogger.h"
#include "assets/TMesh.h"
#include "assets/TPointCloud.h"
#include "assets/TextureObject.h"
#include "tests/assets/AssetTestFiles.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TextNumberCases.h"

using oxu::test::TempFolder;
using oxu::test::TextNumberCase;

namespace {

struct Format {
  const char* name;
  const char* fileName;
  std::function<std::string(const std::string& number)> text;  // a file holding number on line `line`
  int line;
  // Loads the file; the value the format made of the number, or nullopt when it refused the file.
  std::function<std::optional<float>(const std::string& file)> load;
  // What the format stores for a number v it reads.
  std::function<float(float v)> stored;
};

const Format kFormats[] = {
    {"ObjText", "mesh.obj",
     [](const std::string& n) { return "o a\nv 0 0 0\nv 1 0 " + n + "\nv 0 1 0\nf 1 2 3\n"; }, 3,
     [](const std::string& file) -> std::optional<float> {
       TMesh mesh;
       if (!mesh.LoadObj(file, false, MeshUpload::CpuOnly)) return std::nullopt;
       return mesh.filePositions.at(5);
     },
     [](float v) { return v; }},
    {"PointList", "town.txt", [](const std::string& n) { return "3\n0 0 0 1\n1 2 3 " + n + "\n2 2 2 1\n"; }, 3,
     [](const std::string& file) -> std::optional<float> {
       TPointCloud cloud;
       if (!cloud.LoadText(file)) return std::nullopt;
       return cloud.points[4 * 1 + 3];
     },
     [](float v) { return v / 600; }},
    {"ParticleOutlineText", "lines.obj",
     [](const std::string& n) { return "v 0 0 0\nv 1 " + n + " 0\nv 0 1 0\nf 1// 2// 3//\n"; }, 2,
     [](const std::string& file) -> std::optional<float> {
       TextureObject source;
       if (!source.LoadObjText(file, 8, 8, 2, 4, TVector(1, 1, 1))) return std::nullopt;
       // The outer ring's edge from vertex 2 starts at three quarters of it.
       for (int k = 0; k < 64; ++k) {
         const float* p = &source.positions[4 * static_cast<size_t>(k)];
         if (p[0] == 0.75f && p[2] == 0.0f && (k > 0 || p[1] != 0.0f)) return p[1];
       }
       return -12345.0f;
     },
     [](float v) { return 0.75f * v; }},
    {"FrameRateLog", "log.fps", [](const std::string& n) { return "1 , 60\n2 , " + n + "\n3 , 50\n"; }, 2,
     [](const std::string& file) -> std::optional<float> {
       TSpline curve;
       EXPECT_TRUE(ReadFpsLog(file, curve));
       for (int k = 0; k < curve.count; ++k) EXPECT_TRUE(std::isfinite(curve.points[k].y)) << "point " << k;
       // A refused rate stops the reading on its line: the rest of the log is not read.
       if (curve.count < 3) return std::nullopt;
       return curve.points[1].y;
     },
     [](float v) { return v; }},
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class TextNumberFormatsTest : public oxu::test::GLTest,
                              public testing::WithParamInterface<std::tuple<Format, TextNumberCase>> {};

TEST_P(TextNumberFormatsTest, ReadsWhatAFloatHoldsAndRefusesTheRestNamingTheLine) {
  const auto& [format, c] = GetParam();
  TempFolder dir;
  const std::string file = dir.File(format.fileName);
  oxu::test::WriteText(file, format.text(c.text));
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const std::optional<float> read = format.load(file);
  const std::string err = testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  if (c.refused) {
    EXPECT_FALSE(read.has_value()) << *read;
    EXPECT_NE(err.find(file + ": line " + std::to_string(format.line) + ": "), std::string::npos) << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_NE(err.find(c.text.substr(0, 20)), std::string::npos) << "the number is named: " << err;
  } else {
    ASSERT_TRUE(read.has_value()) << err;
    EXPECT_EQ(*read, format.stored(c.value));
    EXPECT_EQ(err.find("line"), std::string::npos) << err;
  }
}

INSTANTIATE_TEST_SUITE_P(FormatsByValues, TextNumberFormatsTest,
                         testing::Combine(testing::ValuesIn(kFormats), testing::ValuesIn(oxu::test::TextNumberCases())),
                         [](const testing::TestParamInfo<std::tuple<Format, TextNumberCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
