// The text formats of the tools by the one table of number texts: a coordinate a float holds is
// read as the reader gives it, one no float holds stops the reading in one line naming the file, the
// line and the number, as every text reader of the program does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "tests/support/TextNumberCases.h"
#include "tools/TStrokePolygon.h"

using oxu::test::TextNumberCase;

namespace {

struct Format {
  const char* name;
  // A text holding the number on line `line`.
  std::function<std::string(const std::string& number)> text;
  int line;
  // Reads the text (its reports go to standard error); the value the format made of the number, or
  // nullopt when the number was not read.
  std::function<std::optional<float>(const std::string& text)> load;
};

// Two vertices and one face of both: the number is the second vertex's y.
std::optional<float> LoadStrokeVertex(const std::string& text) {
  TStrokePolygonList list;
  ParseStrokePolygons(list, text, "strokes.obj");
  if (list.size() != 1 || list[0].points.size() != 2) return std::nullopt;
  return list[0].points[0].y;
}

const Format kFormats[] = {
    {"StrokePolygonVertex", [](const std::string& n) { return "v 0 0 0\nv 1 " + n + " 0\ns 1\nf 2// 1//\n"; }, 2,
     LoadStrokeVertex},
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class TextNumberFormatsTest : public testing::TestWithParam<std::tuple<Format, TextNumberCase>> {};

TEST_P(TextNumberFormatsTest, ReadsWhatAFloatHoldsAndRefusesTheRestNamingTheLine) {
  const auto& [format, c] = GetParam();
  testing::internal::CaptureStderr();
  const std::optional<float> read = format.load(format.text(c.text));
  const std::string err = testing::internal::GetCapturedStderr();
  if (c.refused) {
    EXPECT_FALSE(read.has_value()) << *read;
    EXPECT_NE(err.find("strokes.obj: line " + std::to_string(format.line) + ": "), std::string::npos) << err;
    EXPECT_NE(err.find("\"" + c.text.substr(0, 20)), std::string::npos) << "the number is named: " << err;
    EXPECT_NE(err.find(c.reason), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  } else {
    ASSERT_TRUE(read.has_value()) << err;
    EXPECT_TRUE(oxu::test::SameFloat(*read, c.value)) << *read;
    EXPECT_EQ(err, "");
  }
}

INSTANTIATE_TEST_SUITE_P(FormatsByValues, TextNumberFormatsTest,
                         testing::Combine(testing::ValuesIn(kFormats), testing::ValuesIn(oxu::test::TextNumberCases())),
                         [](const testing::TestParamInfo<std::tuple<Format, TextNumberCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
