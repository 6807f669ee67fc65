// The town clouds' tools over a scratch tree: a tool whose input cloud is refused (here for an
// infinite coordinate) names it, ends with code 1 and leaves the files it would have written, from
// an earlier run, byte for byte as they were; the check of the chain's products ends with code 1,
// naming the product, when one of them is missing, cut or holds a box that is not finite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "assets/BinaryReader.h"
#include "assets/TPointCloud.h"
#include "scenes/Part_LidarAO.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/TownClouds.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// An ".ascb" cloud of a few points spread over a box round the origin; with `far`, point 2's x is
// infinite.
std::string Cloud(bool far) {
  std::vector<float> points;
  for (int i = 0; i < 8; ++i) {
    const float p[4] = {static_cast<float>(i % 2) - 0.5f, static_cast<float>(i / 2 % 2), static_cast<float>(i / 4) - 0.5f, 1};
    points.insert(points.end(), p, p + 4);
  }
  if (far) points[8] = INFINITY;
  oxu::BinaryWriter out;
  out.Write<int32_t>(8);
  out.WriteArray(points.data(), points.size());
  const std::vector<float> colours(24, 0.5f);
  out.WriteArray(colours.data(), colours.size());
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TownToolsTest : public oxu::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    old_ = fs::current_path();
    const fs::path shaders = fs::canonical(old_ / ".." / "shaders");
    for (const char* folder : {"bin", "c/temp", "newresources"}) fs::create_directories(tree_.Path() / folder);
    fs::create_directory_symlink(shaders, tree_.Path() / "shaders");
    fs::current_path(tree_.Path() / "bin");
  }
  void TearDown() override {
    fs::current_path(old_);
    GLTest::TearDown();
  }
  void Write(const std::string& relative, const std::string& bytes) {
    std::ofstream(tree_.Path() / relative, std::ios::binary) << bytes;
  }

  oxu::test::TempDir tree_;
  fs::path old_;
};

TEST_F(TownToolsTest, AToolWhoseCloudIsRefusedEndsWithOneAndKeepsItsEarlierOutput) {
  // Every file a tool of the chain writes, as an earlier run left it.
  const std::vector<std::string> outputs = {"c/temp/smalltown2.ascb",          "newresources/smalltown2.ascb",
                                            "newresources/smalltown.ascbb",    "newresources/smalltown2.ascbb",
                                            "newresources/2.ascbbcomp",        "newresources/smalltown2.ascbbcomp"};
  const struct {
    const char* name;
    std::vector<const char*> badInputs;
    std::vector<const char*> goodInputs;
    std::function<int()> run;
    const char* named;
  } cases[] = {
      {"CropTownPoints", {"c/temp/smalltown.ascb"}, {}, [] { return CropTownPoints(); }, "c://temp//smalltown.ascb"},
      {"BakeTownAO", {"newresources/smalltown.ascb"}, {}, [] { Part_LidarAO scene; return BakeTownAO(scene); },
       "..//newresources//smalltown.ascb"},
      {"BakeTown2AO", {"newresources/smalltown2.ascb"}, {}, [] { Part_LidarAOStart scene; return BakeTown2AO(scene); },
       "..//newresources//smalltown2.ascb"},
      {"PrepareTownClouds at the crop", {"c/temp/smalltown.ascb"}, {}, [] { return PrepareTownClouds(); },
       "c://temp//smalltown.ascb"},
      // The crop and its copy succeed; the first bake's input is refused.
      {"PrepareTownClouds at the bake", {"newresources/smalltown.ascb"}, {"c/temp/smalltown.ascb"},
       [] { return PrepareTownClouds(); }, "..//newresources//smalltown.ascb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> before;
    for (const std::string& out : outputs) {
      before[out] = "earlier " + out;
      Write(out, before[out]);
    }
    for (const char* in : c.badInputs) Write(in, Cloud(true));
    for (const char* in : c.goodInputs) Write(in, Cloud(false));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = c.run();
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(code, 1);
    EXPECT_NE(err.find(std::string("Point cloud: ") + c.named + ": point 2 holds a value that is not finite"),
              std::string::npos)
        << err;
    for (const std::string& out : outputs) {
      // The input of BakeTown2AO is the chain's copy of the quarter.
      if (std::find(c.badInputs.begin(), c.badInputs.end(), out) != c.badInputs.end()) continue;
      // The chain's crop, run on a good input, writes its quarter and the copy: those are new.
      if (!c.goodInputs.empty() && (out == "c/temp/smalltown2.ascb" || out == "newresources/smalltown2.ascb")) continue;
      EXPECT_EQ(ReadFile(tree_.Path() / out), before[out]) << out;
    }
    for (const char* in : c.badInputs) fs::remove(tree_.Path() / in);
    for (const char* in : c.goodInputs) fs::remove(tree_.Path() / in);
  }
}

TEST_F(TownToolsTest, TheCheckRefusesAProductTheProgramCannotRead) {
  TPointCloud cloud;
  const std::string ascb = Cloud(false);
  ASSERT_TRUE(cloud.ReadAscbBytes(reinterpret_cast<const uint8_t*>(ascb.data()), ascb.size(), "cloud"));
  const std::vector<uint8_t> built = cloud.BuildCompressedBytes();
  const std::string quantized(built.begin(), built.end());
  const std::map<std::string, std::string> good = {{"newresources/smalltown2.ascb", ascb},
                                                   {"newresources/2.ascbbcomp", quantized},
                                                   {"newresources/smalltown2.ascbbcomp", quantized}};
  std::string nanBox = quantized;  // the box's first corner follows the count
  const float nan = NAN;
  std::memcpy(nanBox.data() + 4, &nan, sizeof nan);
  const struct {
    const char* name;
    const char* product;  // "" for the good products
    std::string bytes;    // what the product holds; missing when `remove`
    bool remove;
  } cases[] = {
      {"all good", "", "", false},
      {"quarter missing", "newresources/smalltown2.ascb", "", true},
      {"quarter cut", "newresources/smalltown2.ascb", ascb.substr(0, ascb.size() / 2), false},
      {"whole town cut", "newresources/2.ascbbcomp", quantized.substr(0, quantized.size() - 3), false},
      {"whole town box not finite", "newresources/2.ascbbcomp", nanBox, false},
      {"quarter quantized box not finite", "newresources/smalltown2.ascbbcomp", nanBox, false},
      {"quarter quantized missing", "newresources/smalltown2.ascbbcomp", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [file, bytes] : good) Write(file, bytes);
    if (c.remove) {
      fs::remove(tree_.Path() / c.product);
    } else if (*c.product) {
      Write(c.product, c.bytes);
    }
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const int code = oxu::CheckTownClouds();
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    if (!*c.product) {
      EXPECT_EQ(code, 0) << out << err;
      continue;
    }
    EXPECT_EQ(code, 1) << out << err;
    const std::string file = fs::path(c.product).filename().string();
    EXPECT_NE((out + err).find("Point cloud: ..//newresources//" + file), std::string::npos) << out << err;
    EXPECT_NE(out.find("cannot be read: run OXU_TOOL=PrepareTownClouds ./oxu"), std::string::npos) << out;
  }
}

}  // namespace
