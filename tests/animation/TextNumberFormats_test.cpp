// The text formats of the object model (BVH motions, the objloader's OBJ and MTL text) by the one
// table of number texts: a legal value is read as the reader gives it, a value no float holds is
// refused with the loader's exception after one line naming the file, the line and the number.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "animation/TextTokens.h"
#include "animation/bvhloader.h"
#include "animation/objloader.h"
#include "tests/animation/MotionFixtures.h"
#include "tests/support/TextNumberCases.h"

using oxu::test::TextNumberCase;
using oxu::test::TwoFrameMotion;

namespace {

struct Format {
  const char* name;
  // The text around the number: prefix + number + suffix.
  std::string prefix;
  std::string suffix;
  const char* file;   // as the reports name it
  bool namesTheLine;  // the objloader's OBJ tokens come one by one, without their text
  // Reads the text with its standard output into *out; the value the format made of the number, or
  // nullopt when it refused the text.
  std::function<std::optional<float>(const std::string& text, std::string* out)> load;
};

std::string Before(const std::string& text, const std::string& at) { return text.substr(0, text.find(at)); }
std::string After(const std::string& text, const std::string& at) { return text.substr(text.find(at) + at.size()); }

std::optional<float> LoadMotionValue(const std::string& text, std::string* out,
                                     const std::function<float(const bvhloader&)>& value) {
  try {
    return value(*oxu::test::LoadMotion(text, out));
  } catch (const fileMalformed&) {
    return std::nullopt;
  }
}

// The objloader's readers print on standard output.
std::optional<float> Printing(std::string* out, const std::function<std::optional<float>()>& load) {
  testing::internal::CaptureStdout();
  const std::optional<float> read = load();
  *out = testing::internal::GetCapturedStdout();
  return read;
}

std::optional<float> LoadMaterial(const std::string& text, std::string* out) {
  return Printing(out, [&]() -> std::optional<float> {
  objloader loader;
  loader.readText = [&](const std::string&, std::string& out) {
    out = text;
    return true;
  };
  try {
    loader.ParseToken("mtllib");
    loader.ParseToken("bad.mtl");
  } catch (const fileNotFound&) {
    EXPECT_TRUE(loader.materials.empty());
    return std::nullopt;
  }
  return loader.materials.at(0)->specular[1];
  });
}

std::optional<float> LoadVertex(const std::string& text, std::string* out) {
  return Printing(out, [&]() -> std::optional<float> {
  objloader loader("figure/head.obj");
  try {
    oxu::animation::ForEachToken(text, [&](std::string_view token) { loader.ParseToken(token); });
  } catch (const fileMalformed&) {
    EXPECT_TRUE(loader.vertices.empty());
    return std::nullopt;
  }
  return loader.vertices.at(0)[1];
  });
}

const std::string kMotion = TwoFrameMotion();

const Format kFormats[] = {
    {"BvhOffset", Before(kMotion, "OFFSET 0 5 0") + "OFFSET 0 ", " 0" + After(kMotion, "OFFSET 0 5 0"), "motion.bvh", true,
     [](const std::string& text, std::string* out) {
       return LoadMotionValue(text, out, [](const bvhloader& m) { return m.root->children[0]->offset[1]; });
     }},
    {"BvhFrameTime", Before(kMotion, "0.04"), After(kMotion, "0.04"), "motion.bvh", true,
     [](const std::string& text, std::string* out) {
       return LoadMotionValue(text, out, [](const bvhloader& m) { return m.frameTime; });
     }},
    {"BvhMotionValue", Before(kMotion, "4 5 6") + "4 ", " 6" + After(kMotion, "4 5 6"), "motion.bvh", true,
     [](const std::string& text, std::string* out) {
       return LoadMotionValue(text, out, [](const bvhloader& m) { return m.root->frames[2][13]; });
     }},
    {"MtlColour", "newmtl a\nKd 1 1 1\nKs 0 ", " 0\nillum 2\n", "\"bad.mtl\"", true, LoadMaterial},
    {"ObjloaderVertex", "mtllib\nv 1 ", " 3\nvn 0 0 1\n", "\"figure/\"", false, LoadVertex},
};

void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

class TextNumberFormatsTest : public testing::TestWithParam<std::tuple<Format, TextNumberCase>> {};

TEST_P(TextNumberFormatsTest, ReadsWhatAFloatHoldsAndRefusesTheRestNamingTheLine) {
  const auto& [format, c] = GetParam();
  testing::internal::CaptureStderr();
  std::string out;
  const std::optional<float> read = format.load(format.prefix + c.text + format.suffix, &out);
  const std::string reports = testing::internal::GetCapturedStderr() + out;
  if (c.refused) {
    EXPECT_FALSE(read.has_value()) << *read;
    const std::string line = "line " + std::to_string(1 + std::count(format.prefix.begin(), format.prefix.end(), '\n'));
    EXPECT_NE(reports.find(format.file), std::string::npos) << reports;
    if (format.namesTheLine) {
      EXPECT_NE(reports.find(line + ": "), std::string::npos) << reports;
    }
    EXPECT_NE(reports.find("\"" + c.text.substr(0, 20)), std::string::npos) << "the number is named: " << reports;
    EXPECT_NE(reports.find(c.reason), std::string::npos) << reports;
  } else {
    ASSERT_TRUE(read.has_value()) << reports;
    EXPECT_EQ(*read, c.value);
    EXPECT_EQ(reports.find("line"), std::string::npos) << reports;
  }
}

INSTANTIATE_TEST_SUITE_P(FormatsByValues, TextNumberFormatsTest,
                         testing::Combine(testing::ValuesIn(kFormats), testing::ValuesIn(oxu::test::TextNumberCases())),
                         [](const testing::TestParamInfo<std::tuple<Format, TextNumberCase>>& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
