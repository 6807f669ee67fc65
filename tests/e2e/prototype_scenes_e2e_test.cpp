// Each prototype scene played alone by the program (OXU_SCENE): it ends with code 0 right after its
// second capture, and both pictures are real (more than one colour) and differ; the pose exporter
// leaves its 40 posed figures in the runtime tree's walkers folder; the recording scene plays on the
// simulated headset with its rain landing on the figure.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"
#include "tests/support/ScratchRuntime.h"

namespace {

namespace fs = std::filesystem;

struct SceneCase {
  const char* scene;
  bool writesWalkers;
};

void PrintTo(const SceneCase& c, std::ostream* os) { *os << c.scene; }

class PrototypeAlone : public ::testing::TestWithParam<SceneCase> {};

bool HasContent(const cv::Mat& picture) {
  cv::Scalar mean, deviation;
  cv::meanStdDev(picture, mean, deviation);
  return deviation[0] + deviation[1] + deviation[2] > 0.5;
}

// Runs the program in the runtime tree with the settings given; its output goes to `log` (removed
// afterwards) and into *output. The exit status, or nothing after a 300 s wait (the child is killed).
std::optional<int> RunProgram(const std::vector<std::string>& environment, const fs::path& log, std::string* output) {
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, log.string(), [&] {
    if (chdir(OXU_RUNTIME_BIN) != 0) _exit(126);
    for (const std::string& entry : environment) putenv(const_cast<char*>(entry.c_str()));
  });
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(300));
  if (!status) oxu::test::KillChild(pid);
  *output = oxu::test::ReadTextFile(log.string());
  fs::remove(log);
  return status;
}

TEST_P(PrototypeAlone, EndsWithZeroAfterTwoRealDifferentPictures) {
  const SceneCase& c = GetParam();
  const std::string tag = std::string(c.scene) + "_" + std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_" + tag + ".log");
  const fs::path walkers = fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "walkers";
  fs::remove_all(frames);
  fs::create_directories(frames);
  if (c.writesWalkers && fs::is_directory(walkers))
    for (const auto& entry : fs::directory_iterator(walkers))
      if (entry.path().extension() == ".objb") fs::remove(entry.path());

  const std::vector<std::string> environment = {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless",
                                                std::string("OXU_SCENE=") + c.scene,
                                                "OXU_CAPTURE=" + frames.string() + ":0.5,1.75"};
  std::string output;
  const std::optional<int> status = RunProgram(environment, log, &output);

  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  const cv::Mat first = cv::imread((frames / "frame_0.5.png").string(), cv::IMREAD_COLOR);
  const cv::Mat second = cv::imread((frames / "frame_1.75.png").string(), cv::IMREAD_COLOR);
  fs::remove_all(frames);
  ASSERT_FALSE(first.empty()) << output;
  ASSERT_FALSE(second.empty()) << output;
  EXPECT_EQ(first.cols, 320);
  EXPECT_EQ(first.rows, 180);
  EXPECT_TRUE(HasContent(first));
  EXPECT_TRUE(HasContent(second));
  cv::Mat difference;
  cv::absdiff(first, second, difference);
  EXPECT_GT(cv::norm(difference, cv::NORM_L1), 0.0);

  if (c.writesWalkers) {
    for (int i = 0; i < 40; ++i) {
      char name[40];
      std::snprintf(name, sizeof(name), "Avatar_Run_%05d.objb", i);
      EXPECT_TRUE(fs::exists(walkers / name)) << name;
      if (fs::exists(walkers / name)) EXPECT_GT(fs::file_size(walkers / name), 12u) << name;
    }
  }
}

// The recording scene never ends and loops its recording: long after its start the picture still
// shows it (no fade to black at some end).
TEST(PrototypeLooping, TheRecordingSceneStillShowsItsPictureLongAfterItsStart) {
  const std::string tag = std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_loop_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_loop_" + tag + ".log");
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=5", "OXU_WINDOWS=headless", "OXU_SCENE=Part_KinectEffectBetween",
                  "OXU_CAPTURE=" + frames.string() + ":45"},
                 log, &output);
  const cv::Mat late = cv::imread((frames / "frame_45.png").string(), cv::IMREAD_COLOR);
  fs::remove_all(frames);
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  ASSERT_FALSE(late.empty()) << output;
  EXPECT_TRUE(HasContent(late));
}

// The pixels of drops lit on the recorded figure: bright, with red at least four fifths of blue
// (the falling rain is blue).
int LitPixels(const cv::Mat& picture) {
  int lit = 0;
  for (auto it = picture.begin<cv::Vec3b>(); it != picture.end<cv::Vec3b>(); ++it)
    lit += (*it)[2] > 60 && 5 * (*it)[2] >= 4 * (*it)[0];
  return lit;
}

// The recording scene on the simulated headset runs its compute pass once per eye: the rain stays
// under way from eye to eye and lands on the recorded figure, lit, as it does on the desktop. The
// capture is the left eye's picture, after each frame's right eye has run; a right eye's pass that
// started the rain again would leave a few hundred lit pixels, the drops that start on the figure.
TEST(PrototypeOnHeadset, TheRecordingScenesRainLandsOnTheFigureAsOnTheDesktop) {
  const std::string tag = std::to_string(getpid());
  const fs::path frames = fs::temp_directory_path() / ("oxu_prototype_e2e_vr_" + tag);
  const fs::path log = fs::temp_directory_path() / ("oxu_prototype_e2e_vr_" + tag + ".log");
  fs::remove_all(frames);
  fs::create_directories(frames);
  std::string output;
  const std::optional<int> status =
      RunProgram({"OXU_VR=sim", "OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless",
                  "OXU_SCENE=Part_KinectEffectBetween", "OXU_CAPTURE=" + frames.string() + ":1,1.5"},
                 log, &output);
  const cv::Mat first = cv::imread((frames / "frame_1.png").string(), cv::IMREAD_COLOR);
  const cv::Mat late = cv::imread((frames / "frame_1.5.png").string(), cv::IMREAD_COLOR);
  fs::remove_all(frames);
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  ASSERT_FALSE(first.empty()) << output;
  ASSERT_FALSE(late.empty()) << output;
  EXPECT_EQ(late.cols, 756);
  EXPECT_EQ(late.rows, 840);
  EXPECT_GT(LitPixels(first), 2000) << "drops lit on the figure at 1 s";
  EXPECT_GT(LitPixels(late), 2000) << "drops lit on the figure at 1.5 s";
}

INSTANTIATE_TEST_SUITE_P(Scenes, PrototypeAlone,
                         ::testing::Values(SceneCase{"Part_PedestalSmoke", false}, SceneCase{"Part_Pedestal", false},
                                           SceneCase{"Part_AvatarWalk", false},
                                           SceneCase{"Part_GeometryShadowObjb", false},
                                           SceneCase{"Part_GeometryShadowObjbRupture", false},
                                           SceneCase{"Part_AvatarExporter", true}, SceneCase{"Part_Lidar", false},
                                           SceneCase{"Part_Lidar2", false},
                                           SceneCase{"Part_KinectEffectBetween", false},
                                           SceneCase{"Part_FpsGraph", false},
                                           SceneCase{"Part_Lines", false},
                                           SceneCase{"Part_Lines2", false},
                                           SceneCase{"Part_Boxes", false},
                                           SceneCase{"Part_Sea", false},
                                           SceneCase{"Part_ScreenSpaceEffect", false},
                                           SceneCase{"Part_ParticleShadowHug", false},
                                           SceneCase{"Part_Start", false},
                                           SceneCase{"Part_W47", false},
                                           SceneCase{"Part_W47Pier", false}),
                         [](const ::testing::TestParamInfo<SceneCase>& info) {
                           return std::string(info.param.scene);
                         });

// The z components of every normal in an ".objb" file (int32 G, colour flag, normal flag, then per
// group int32 V, int32 I, positions, normals, colours, indices); empty when the file is short or holds
// no normals.
std::vector<float> NormalZs(const fs::path& path) {
  std::vector<float> zs;
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) return zs;
  int32_t header[3] = {0, 0, 0};
  bool ok = std::fread(header, sizeof(int32_t), 3, file) == 3 && header[0] > 0 && header[2] == 1;
  for (int g = 0; ok && g < header[0]; ++g) {
    int32_t counts[2] = {0, 0};
    ok = std::fread(counts, sizeof(int32_t), 2, file) == 2 && counts[0] >= 0 && counts[1] >= 0;
    if (!ok) break;
    std::vector<float> block(3 * static_cast<size_t>(counts[0]));
    ok = std::fread(block.data(), sizeof(float), block.size(), file) == block.size() &&
         std::fread(block.data(), sizeof(float), block.size(), file) == block.size();
    for (size_t k = 2; ok && k < block.size(); k += 3) zs.push_back(block[k]);
    const long skip = static_cast<long>(sizeof(float) * (header[1] == 1 ? block.size() : 0) + sizeof(int32_t) * counts[1]);
    ok = ok && std::fseek(file, skip, SEEK_CUR) == 0;
  }
  std::fclose(file);
  if (!ok) zs.clear();
  return zs;
}

// The lines of a baker run that are none of its own (a library's message among them).
std::vector<std::string> NotTheBakersLines(const std::string& output) {
  return oxu::test::ForeignLines(output, {"Obj Load: ", "OBJ: ", "AO baker: ", "==============================================> ",
                                          "Pass :", "BB: ", "Average BB: ", "c://walkers2//", "Scene run: ", "Capture: "});
}

// The walker baker rewrites the six walker ".objb" files, their normals' z holding the occlusion of
// five views (steps of 0.2), and ends with code 0. Its preview picture is missing, and nothing
// says so: the baker does not use it.
TEST(AOBakerAlone, BakesTheSixWalkersAndEndsWithZero) {
  const fs::path walkers = fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "walkers2";
  // A stale quantized copy of a walker, as a reader of the old file leaves it.
  std::FILE* stale = std::fopen((walkers / "mesh.0051.objbcomp").string().c_str(), "wb");
  if (stale != nullptr) std::fclose(stale);
  const std::string tag = std::to_string(getpid());
  const fs::path log = fs::temp_directory_path() / ("oxu_aobaker_e2e_" + tag + ".log");
  const fs::path frames = fs::temp_directory_path() / ("oxu_aobaker_e2e_" + tag);
  fs::create_directories(frames);
  const std::vector<std::string> environment = {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless",
                                                "OXU_SCENE=Part_AOBaker", "OXU_CAPTURE=" + frames.string() + ":0.5"};
  std::string output;
  const std::optional<int> status = RunProgram(environment, log, &output);
  const bool captured = fs::exists(frames / "frame_0.5.png");
  fs::remove_all(frames);
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << output;
  EXPECT_TRUE(captured) << output;
  EXPECT_EQ(NotTheBakersLines(output), std::vector<std::string>()) << output;

  for (int n = 51; n <= 56; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "mesh.%04d.objb", n);
    SCOPED_TRACE(name);
    EXPECT_NE(output.find(std::string("walkers2//") + name), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(walkers / (std::string(name) + "comp")));
    const std::vector<float> zs = NormalZs(walkers / name);
    ASSERT_FALSE(zs.empty());
    bool anySeen = false;
    for (float z : zs) {
      ASSERT_GE(z, 0.0f);
      ASSERT_LE(z, 1.0f);
      ASSERT_NEAR(z * 5, std::round(z * 5), 1e-4) << z;
      anySeen = anySeen || z > 0;
    }
    EXPECT_TRUE(anySeen);
  }
}

// A walker source of random bytes gives no mesh: the baker leaves its ".objb" as it was, names the
// source, bakes the five others and ends the run with code 1. Its preview picture, cut short, is
// named once for the five bakes, and nothing but the baker speaks.
TEST(AOBakerAlone, AWalkerOfRandomBytesKeepsItsMeshFileAndTheRunEndsWithOne) {
  const oxu::test::ScratchRuntime tree(OXU_RUNTIME_BIN, {"c"});
  const fs::path source = fs::path(OXU_RUNTIME_BIN) / ".." / "c" / "walkers2";
  const fs::path walkers = tree.Root() / "c" / "walkers2";
  fs::create_directories(walkers);
  for (int n = 52; n <= 56; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "mesh.%04d.obj", n);
    fs::copy_file(source / name, walkers / name);
  }
  std::string noise(8192, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  const std::string picture = oxu::test::ReadTextFile((fs::path(OXU_RUNTIME_BIN) / ".." / "newresources" / "theloader.jpg").string());
  ASSERT_GT(picture.size(), 1000u);
  fs::create_directories(tree.Root() / "c" / "zvx");
  std::ofstream(tree.Root() / "c" / "zvx" / "test2.jpg", std::ios::binary) << picture.substr(0, picture.size() / 2);
  std::FILE* file = std::fopen((walkers / "mesh.0051.obj").string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fwrite(noise.data(), 1, noise.size(), file);
  std::fclose(file);
  const std::string old = "an older walker, kept byte for byte";
  file = std::fopen((walkers / "mesh.0051.objb").string().c_str(), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs(old.c_str(), file);
  std::fclose(file);

  const fs::path log = fs::temp_directory_path() / ("oxu_aobaker_noise_e2e_" + std::to_string(getpid()) + ".log");
  const fs::path bin = tree.Bin();
  const pid_t pid = oxu::test::StartChild(OXU_PROGRAM, log.string(), [&] {
    if (chdir(bin.c_str()) != 0) _exit(126);
    for (const char* entry : {"OXU_AUTORUN=320x180", "OXU_FIXED_STEP=0.25", "OXU_WINDOWS=headless",
                              "OXU_SCENE=Part_AOBaker", "SDL_AUDIODRIVER=dummy"})
      putenv(const_cast<char*>(entry));
  });
  const std::optional<int> status = oxu::test::WaitForChild(pid, std::chrono::seconds(300));
  if (!status) oxu::test::KillChild(pid);
  const std::string output = oxu::test::ReadTextFile(log.string());
  fs::remove(log);
  ASSERT_TRUE(status.has_value()) << output;
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 1) << output;
  EXPECT_NE(output.find("AO baker: c://walkers2//mesh.0051.obj: no mesh with vertices; "
                        "c://walkers2//mesh.0051.objb is left as it was\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(oxu::test::ReadTextFile((walkers / "mesh.0051.objb").string()), old);
  const std::string cut = "Image: c://zvx//test2.jpg: its JPEG data ends before the end marker (the file is cut short)\n";
  EXPECT_EQ(output.find(cut), output.rfind(cut)) << output;
  const std::vector<std::string> others = NotTheBakersLines(output);
  EXPECT_EQ(others, std::vector<std::string>{cut.substr(0, cut.size() - 1)}) << output;
  for (int n = 52; n <= 56; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "mesh.%04d.objb", n);
    SCOPED_TRACE(name);
    EXPECT_FALSE(NormalZs(walkers / name).empty());
  }
}

}  // namespace
