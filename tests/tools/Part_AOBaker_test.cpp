// The walker baker's step for one mesh over a scratch drive C: a source that gives a mesh with
// vertices is baked and written beside it; one that gives none (missing, random bytes, cut short
// before its first face) leaves the old ".objb" byte for byte as it was and is named in one line.
#include "tools/Part_AOBaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "assets/TMesh.h"
#include "platform/Random.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// A closed cube around the origin, two units wide.
constexpr char kCube[] =
    "o cube\nv -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\nv -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
    "f 1 3 2\nf 1 4 3\nf 5 6 7\nf 5 7 8\nf 1 2 6\nf 1 6 5\nf 4 7 3\nf 4 8 7\n"
    "f 1 5 8\nf 1 8 4\nf 2 3 7\nf 2 7 6\n";

class WalkerBakeTest : public oxu::test::GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    setenv("OXU_WINDOWS", "headless", 1);
    fs::create_directories(tree_.Path() / "bin");
    fs::create_directories(Walkers());
    old_ = fs::current_path();
    fs::current_path(tree_.Path() / "bin");
  }
  void TearDown() override {
    fs::current_path(old_);
    GLTest::TearDown();
  }
  fs::path Walkers() const { return tree_.Path() / "c" / "walkers2"; }

  oxu::test::TempDir tree_;
  fs::path old_;
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string RandomBytes(size_t count) {
  oxu::SeedRandom(97);
  std::string bytes(count, '\0');
  for (char& b : bytes) b = static_cast<char>(oxu::NextRandom() & 0xFF);
  return bytes;
}

TEST_F(WalkerBakeTest, ASourceWithoutVerticesLeavesTheOldMeshFileAsItWas) {
  const std::string source = Part_AOBaker::MeshPath(51);
  const fs::path obj = Walkers() / "mesh.0051.obj", objb = Walkers() / "mesh.0051.objb";
  const std::string old = "an older walker, kept byte for byte";
  struct Case {
    const char* name;
    std::optional<std::string> text;  // nothing: no source file
  };
  const Case cases[] = {
      {"missing", std::nullopt},
      {"random bytes", RandomBytes(4096)},
      {"cut short before its first face", std::string(kCube, 40)},
      {"empty", std::string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(obj);
    if (c.text) WriteFile(obj, *c.text);
    WriteFile(objb, old);
    Part_AOBaker baker;
    oxu::test::StdoutCapture output;
    const bool baked = baker.BakeMeshFile(source);
    const std::string printed = output.Stop();
    EXPECT_FALSE(baked);
    EXPECT_EQ(oxu::test::ReadTextFile(objb.string()), old);
    EXPECT_NE(printed.find("AO baker: c://walkers2//mesh.0051.obj: no mesh with vertices; "
                           "c://walkers2//mesh.0051.objb is left as it was\n"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("=====>"), std::string::npos) << printed;
  }
}

TEST_F(WalkerBakeTest, ASourceWithVerticesIsBakedIntoTheMeshFileInStepsOfOneFifth) {
  WriteFile(Walkers() / "mesh.0052.obj", kCube);
  WriteFile(Walkers() / "mesh.0052.objb", "old");
  WriteFile(Walkers() / "mesh.0052.objbcomp", "stale");
  Part_AOBaker baker;
  oxu::test::StdoutCapture output;
  ASSERT_TRUE(baker.BakeMeshFile(Part_AOBaker::MeshPath(52)));
  const std::string printed = output.Stop();
  EXPECT_NE(printed.find("==============================================> c://walkers2//mesh.0052.objb\n"),
            std::string::npos)
      << printed;
  EXPECT_FALSE(fs::exists(Walkers() / "mesh.0052.objbcomp"));
  TMesh back;
  ASSERT_TRUE(back.LoadObjb("c://walkers2//mesh.0052.objb", 1.0f, true, MeshUpload::CpuOnly));
  int vertices = 0;
  for (int gi = 0; gi < back.groupCount; ++gi) {
    for (int k = 0; k < back.groups[gi].vertexCount; ++k, ++vertices) {
      const float z = back.groups[gi].normals[3 * k + 2];
      EXPECT_GE(z, 0.0f);
      EXPECT_LE(z, 1.0f);
      EXPECT_NEAR(z * 5, std::round(z * 5), 1e-4) << z;
    }
  }
  EXPECT_EQ(vertices, 8);
}

}  // namespace
