// Every compute program under shaders/ that moves particles by a clock and keeps a state record
// (found by walking the folder, each real file once: the symlinked spellings of a folder are not
// walked again) runs as the stereo loop runs it: both eyes of a frame at one clock, then the next
// frame. The second eye's pass at the same clock moves the particles on from where the first left
// them instead of starting them again, the next frame moves them on further, and a desktop run (one
// pass a clock, each at the clock after the step) keeps its particles from pass to pass.
//
// Each program gets what its scene binds (the sources, the recording of the rain scenes, the trees,
// the curves, the set arrays, the surface pass of the statues and the crowd) at a clock at which its
// particles are under way; a program this file does not name gets the samplers its names and types
// ask for and the clock of 8 s.
//
// Every walked program is then followed over its scene's clock through the field the scenes read:
// long after the start its particles still travel a set share of what they travelled in their first
// seconds, unless the program is named with the reason it is not held to that (a formed statue meant
// to stand, a pass that moves nothing). A program this file does not name is followed from 0 s and
// read late from 30 s.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/ParticleComputeShader.h"
#include "assets/TextureObject.h"
#include "content/VelocityField.h"
#include "render/TextureArray.h"
#include "scenes/SceneFrame.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

namespace fs = std::filesystem;

using oxu::test::FillBuffer;
using oxu::test::FloatTexture;
using oxu::test::GLTest;
using oxu::test::LinkStatus;
using oxu::test::ReadRecords;

// The folder the scenes load their programs from, seen from the runtime's bin/.
const fs::path kShaders = "../shaders";

// The text of a file.
std::string TextOf(const fs::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Every file under shaders/ that holds a compute program (a local work-group size), relative to the
// folder and in a fixed order. Symlinked folders and files are other names of files walked already.
std::vector<std::string> ComputeProgramFiles() {
  std::vector<std::string> files;
  std::error_code error;
  for (fs::recursive_directory_iterator it(kShaders, error), end; !error && it != end; it.increment(error)) {
    if (it->is_symlink()) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().extension() == ".cpp" &&
        TextOf(it->path()).find("local_size_x") != std::string::npos)
      files.push_back(it->path().lexically_relative(kShaders).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The text with every run of blanks and line ends made one space.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = std::isspace(static_cast<unsigned char>(c)) != 0;
    if (!blank || (!out.empty() && out.back() != ' ')) out += blank ? ' ' : c;
  }
  return out;
}

// Whether a compute program moves particles by a clock and keeps a state record: it declares the
// clock "ttime" and a storage block at binding point 6.
bool KeepsAClockedState(const std::string& text) {
  const std::string squeezed = Squeezed(text);
  return squeezed.find("uniform float ttime;") != std::string::npos &&
         squeezed.find("binding = 6)") != std::string::npos;
}

// What a sampler of a program is given.
enum class Source {
  Samples,      // surface points: xyz, w the mesh group
  Colours,      // rgb the surface colour, a the normal's z
  Normals,      // xy the normal's x and y
  Recording,    // a recorded frame: flow x, flow y, depth / 256
  Trees,        // a grown tree: 250 steps a row, one row per branch, w the branch depth
  Curves,       // the contour curves, 1600 points a row
  Message,      // the rain's message, 1100 x 1100 points
  Image,        // a picture (stone, wood, video frame)
  SetArray,     // the show's eight sets' points as layers
  SetColours,   // and their colours
  Field,        // a 3-D field
};

// The sampler names the scenes bind, by what they are given.
Source SourceOfName(const std::string& name, GLenum type) {
  if (type == GL_SAMPLER_2D_ARRAY) return name == "ParticleSetColours" ? Source::SetColours : Source::SetArray;
  if (type == GL_SAMPLER_3D) return Source::Field;
  if (name == "OriginalPositionTextureP0") return Source::Curves;
  if (name == "YouLovePositionTexture") return Source::Message;
  if (name.rfind("OriginalColorTexture", 0) == 0) return Source::Colours;
  if (name == "OriginalUVTexture") return Source::Normals;
  if (name.find("PositionTexture") != std::string::npos) return Source::Samples;
  return Source::Image;
}

// What this file knows of a program's scene: the clocks at which its particles are under way, the
// samplers that take something other than what their names ask for, and the surface pass run once
// per load before the moving passes.
struct SceneOfProgram {
  std::vector<float> clocks = {8.0f};
  std::map<std::string, Source> samplers;
  std::string surfacePass;
};

SceneOfProgram Scene(std::vector<float> clocks, std::map<std::string, Source> samplers = {},
                     std::string surfacePass = {}) {
  SceneOfProgram scene;
  scene.clocks = std::move(clocks);
  scene.samplers = std::move(samplers);
  scene.surfacePass = std::move(surfacePass);
  return scene;
}

SceneOfProgram SceneOf(const std::string& file) {
  const std::map<std::string, SceneOfProgram> scenes = {
      // The plane tears from 3 s on: at 6 s half of it has come loose.
      {"KinectEffect/ComputeShader1start.cpp", Scene({6.0f})},
      {"KinectEffect/ComputeShader1Rain.cpp", Scene({8.0f}, {{"OriginalPositionTexture", Source::Recording}})},
      {"KinectEffectBetween/ComputeShader1.cpp", Scene({40.0f}, {{"OriginalPositionTexture", Source::Recording}})},
      // The statue climbs out of its dust from 31.5 s.
      {"LidarAO/ComputeShader1.cpp", Scene({33.0f})},
      // The title and the cloud, and the first mesh.
      {"Other/ComputeShader1.cpp", Scene({5.0f, 12.0f})},
      {"Other/ComputeShader2.cpp", Scene({30.0f, 60.0f})},
      // The statue beside the walker from 15 s.
      {"ParticleShadow/ComputeShader12Agalma.cpp", Scene({17.0f})},
      // The boat, and the heads with their eyes.
      {"ParticleShadowBoat/ComputeShader1.cpp", Scene({8.0f, 40.0f})},
      {"ParticleShadowForest/ComputeShader1.cpp",
       Scene({8.0f}, {{"OriginalPositionTexture", Source::Trees}, {"OriginalPositionTexture2", Source::Trees}})},
      {"ParticleShadowForest/ComputeShader12.cpp", Scene({12.0f})},
      {"ParticleShadowRainbow/ComputeShader1.cpp", Scene({8.0f}, {}, "ParticleShadowRainbow/ComputeShader1Surface.cpp")},
      {"ParticleShadowSkull/ComputeShader1.cpp", Scene({8.0f}, {}, "ParticleShadowSkull/ComputeShader1Surface.cpp")},
      {"ParticleShadowSkull/ComputeShader12.cpp", Scene({8.0f}, {}, "ParticleShadowSkull/ComputeShader1Surface.cpp")},
  };
  const auto found = scenes.find(file);
  return found == scenes.end() ? SceneOfProgram{} : found->second;
}

// A float texture of width x height whose texel (x, y) is texel(x, y, out).
template <typename Texel>
GLuint TextureOf(int width, int height, Texel texel) {
  std::vector<float> values(static_cast<size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) texel(x, y, &values[4 * (static_cast<size_t>(y) * width + x)]);
  return FloatTexture(width, height, values);
}

struct Case {
  std::string file;  // relative to shaders/
  float clock;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << " at " << c.clock << " s"; }

// The walked programs that keep a clocked state, at each of their clocks.
std::vector<Case> Cases() {
  std::vector<Case> found;
  for (const std::string& file : ComputeProgramFiles())
    if (KeepsAClockedState(TextOf(kShaders / file)))
      for (float clock : SceneOf(file).clocks) found.push_back({file, clock});
  return found;
}

// The walk itself: each real file once, none through the symlinked spellings of a folder, and the
// programs of the scenes among them.
TEST(ComputeProgramWalk, FindsEveryProgramOnceUnderItsOwnFolder) {
  const std::vector<std::string> files = ComputeProgramFiles();
  std::set<fs::path> real;
  for (const std::string& file : files) {
    EXPECT_TRUE(real.insert(fs::canonical(kShaders / file)).second) << file << " walked twice";
    EXPECT_NE(file.rfind("particleShadow/", 0), 0u) << file;
    EXPECT_NE(file.rfind("particleshadow/", 0), 0u) << file;
  }
  for (const char* scene : {"Other/ComputeShader1.cpp", "ParticleShadow/ComputeShader1.cpp",
                            "KinectEffectBetween/ComputeShader1.cpp", "ParticleShadowHug/ComputeShader1.cpp"})
    EXPECT_NE(std::find(files.begin(), files.end(), scene), files.end()) << scene;
  // The statues' surface pass has no clock: it is walked but moves nothing.
  const std::vector<Case> cases = Cases();
  EXPECT_EQ(std::count_if(cases.begin(), cases.end(),
                          [](const Case& c) { return c.file == "ParticleShadowSkull/ComputeShader1Surface.cpp"; }),
            0);
  EXPECT_GT(std::count_if(cases.begin(), cases.end(),
                          [](const Case& c) { return c.file == "ParticleShadowSkull/ComputeShader12.cpp"; }),
            0);
}

// A compute program run over the fixture's grid with what its scene binds.
class ComputeProgramStage : public GLTest {
 protected:
  static constexpr int kWidth = 40;  // 2 x 2 work groups reach 1024 of the 1600 particles directly
  static constexpr int kCount = kWidth * kWidth;
  static constexpr float kStep = 0.1f;

  void SetUp() override {
    GLTest::SetUp();
    curl_ = oxu::test::CurlField([](int x, int y, int z, float* v) {
      v[0] = std::sin(0.8f * y + 0.3f * z);
      v[1] = std::cos(0.7f * z) * 0.3f;
      v[2] = std::cos(0.9f * x + 0.4f * y);
    });
    // Many Voronoi cells of 4 x 4 texels.
    voronoi_ = oxu::test::VoronoiMap([](int x, int y) { return static_cast<float>((x / 4) * 37 + (y / 4) * 91); });
    const int size = 128;  // wide enough for every index a program makes of its own grid's
    textures_[Source::Samples] = TextureOf(size, size, [](int x, int y, float* t) {
      const int k = y * 128 + x;
      const float a = k * 2.39996f, z = 2.0f * (k % 1600 + 0.5f) / 1600 - 1.0f, r = std::sqrt(1.0f - z * z);
      t[0] = r * std::cos(a);
      t[1] = z + 1.0f;
      t[2] = r * std::sin(a) * 0.5f + 0.5f;
      t[3] = static_cast<float>(k % 5);
    });
    textures_[Source::Colours] = TextureOf(size, size, [](int x, int, float* t) {
      t[0] = 0.6f, t[1] = 0.5f + 0.004f * x, t[2] = 0.4f, t[3] = 0.8f;
    });
    textures_[Source::Normals] = TextureOf(size, size, [](int, int, float* t) { t[0] = 0.3f, t[1] = 0.4f; });
    // Flow (0.1, -0.1) and a figure at 1.5 m over the left half.
    textures_[Source::Recording] = TextureOf(size, size, [](int x, int, float* t) {
      t[0] = 0.1f, t[1] = -0.1f, t[2] = x < 64 ? 1500.0f / 256.0f : 0.0f;
    });
    // Two branches a row bending out of a trunk; rows deeper in the tree are thinner branches.
    textures_[Source::Trees] = TextureOf(250, 259, [](int x, int y, float* t) {
      const float along = x / 249.0f;
      t[0] = std::sin(y * 0.7f) * along, t[1] = 0.2f + 3.0f * along, t[2] = std::cos(y * 0.7f) * along;
      t[3] = static_cast<float>(y % 4);
    });
    // Curves within 1.5 of the centre, every ninth point a star far out.
    textures_[Source::Curves] = TextureOf(1600, 2, [](int x, int, float* t) {
      const float r = x % 9 == 0 ? 3.0f : 1.0f + 0.3f * std::sin(x * 0.05f);
      t[0] = r * std::cos(x * 0.013f), t[1] = r * std::sin(x * 0.013f);
    });
    textures_[Source::Message] = TextureOf(1100, 1100, [](int x, int y, float* t) {
      if ((x + y) % 7 == 0) t[0] = (x - 550) / 500.0f, t[1] = (y - 550) / 500.0f;
    });
    textures_[Source::Image] = TextureOf(64, 64, [](int x, int y, float* t) {
      t[0] = 0.3f + 0.01f * x, t[1] = 0.3f + 0.01f * y, t[2] = 0.5f, t[3] = 1.0f;
    });
    std::vector<GLuint> sets(8, textures_[Source::Samples]), colours(8, textures_[Source::Colours]);
    textures_[Source::SetArray] = oxu::CopyIntoTextureArray(sets.data(), 8);
    textures_[Source::SetColours] = oxu::CopyIntoTextureArray(colours.data(), 8);
    textures_[Source::Field] = curl_;
    ASSERT_NE(textures_[Source::SetArray], 0u);
    ASSERT_NE(textures_[Source::SetColours], 0u);
  }

  void TearDown() override {
    for (auto& [source, texture] : textures_)
      if (source != Source::Field) glDeleteTextures(1, &texture);
    for (GLuint texture : {curl_, voronoi_}) glDeleteTextures(1, &texture);
    GLTest::TearDown();
  }

  // The program `file`, built over fresh storage of the fixture's grid (buffers holding NaN: nothing
  // a pass may take as its own), its surface pass run when its scene has one.
  void Start(ParticleComputeShader& compute, const std::string& file) {
    compute.SetSize(kWidth, kWidth);
    compute.SetCurlTexture(curl_);
    compute.SetVoronoiTexture(voronoi_);
    oxu::test::StdoutCapture log;
    compute.Load((kShaders / file).string());
    const std::string text = log.Stop();
    ASSERT_EQ(LinkStatus(compute.program), GL_TRUE) << text;
    for (GLuint buffer : {compute.storageBuffer0, compute.storageBuffer1, compute.storageBuffer2})
      FillBuffer(buffer, kCount, std::nanf(""));
    const SceneOfProgram scene = SceneOf(file);
    if (scene.surfacePass.empty()) return;
    oxu::SurfacePass surface;
    oxu::test::StdoutCapture surfaceLog;
    surface.Load((kShaders / scene.surfacePass).string());
    surfaceLog.Stop();
    TextureObject sources;
    sources.positionTexture = textures_[Source::Samples];
    sources.colorTexture = textures_[Source::Colours];
    sources.uvTexture = textures_[Source::Normals];
    ASSERT_TRUE(surface.Run(compute, sources, textures_[Source::Image]));
    surface.Release();
  }

  // One pass of the program `file` at `clock` after a step of kStep, with every sampler the program
  // reads bound to what its scene gives it; the show's second program also takes the scene time as
  // "ttime2".
  void Run(ParticleComputeShader& compute, const std::string& file, float clock) {
    const SceneOfProgram scene = SceneOf(file);
    compute.Bind(clock, kStep);
    compute.SetFloat("ttime2", clock);
    compute.SetFloat("PosX", 0.0f);
    compute.SetFloat("PosY", 0.0f);
    GLint uniforms = 0;
    glGetProgramiv(compute.program, GL_ACTIVE_UNIFORMS, &uniforms);
    int unit = 16;
    for (GLint u = 0; u < uniforms; ++u) {
      char name[128];
      GLint size = 0;
      GLenum type = 0;
      glGetActiveUniform(compute.program, static_cast<GLuint>(u), sizeof name, nullptr, &size, &type, name);
      const std::string uniform = name;
      if (uniform == "CurlTexture" || uniform == "VoronoiTexture") continue;  // bound by Bind
      if (type != GL_SAMPLER_2D && type != GL_SAMPLER_2D_ARRAY && type != GL_SAMPLER_3D) continue;
      const auto given = scene.samplers.find(uniform);
      const Source source = given != scene.samplers.end() ? given->second : SourceOfName(uniform, type);
      const GLenum target = type == GL_SAMPLER_2D ? GL_TEXTURE_2D : (type == GL_SAMPLER_3D ? GL_TEXTURE_3D : GL_TEXTURE_2D_ARRAY);
      compute.SetTexture(target, unit++, uniform, textures_[source]);
    }
    compute.Dispatch();
    glActiveTexture(GL_TEXTURE0);
  }

  GLuint curl_ = 0, voronoi_ = 0;
  std::map<Source, GLuint> textures_;
};

class ComputeProgramInStereo : public ComputeProgramStage, public ::testing::WithParamInterface<Case> {
 protected:
  void Start(ParticleComputeShader& compute) { ComputeProgramStage::Start(compute, GetParam().file); }

  // One pass at `clock`; the position records after it.
  std::vector<float> Pass(ParticleComputeShader& compute, float clock) {
    Run(compute, GetParam().file, clock);
    return ReadRecords(compute.storageBuffer0, kCount);
  }
};

// The mean distance between the positions of two sets of records.
double MeanDistance(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  for (size_t k = 0; k < a.size(); k += 4)
    sum += std::sqrt((a[k] - b[k]) * (a[k] - b[k]) + (a[k + 1] - b[k + 1]) * (a[k + 1] - b[k + 1]) +
                     (a[k + 2] - b[k + 2]) * (a[k + 2] - b[k + 2]));
  return sum / static_cast<double>(a.size() / 4);
}

int NotFinite(const std::vector<float>& records) {
  return static_cast<int>(std::count_if(records.begin(), records.end(), [](float v) { return !std::isfinite(v); }));
}

// The stereo frames at t (both eyes) and t + dt against the desktop's frames at t and t + dt and a
// fresh start at t + dt. Both runs begin with the same pass at t on fresh storage. A program that
// started its particles again on a second pass at the same clock would leave them after the second
// eye's pass exactly where the first eye's pass put them (its fresh start and its one step), and
// after the next frame exactly where the desktop has them.
TEST_P(ComputeProgramInStereo, ASecondEyesPassAtTheSameClockMovesTheParticlesOn) {
  const float t = GetParam().clock;
  std::vector<float> desktop[2], stereo[3], fresh;
  {
    ParticleComputeShader compute{};
    ASSERT_NO_FATAL_FAILURE(Start(compute));
    desktop[0] = Pass(compute, t);
    desktop[1] = Pass(compute, t + kStep);
    oxu::ReleaseComputeStorage(compute);
  }
  {
    ParticleComputeShader compute{};
    ASSERT_NO_FATAL_FAILURE(Start(compute));
    stereo[0] = Pass(compute, t);
    stereo[1] = Pass(compute, t);
    stereo[2] = Pass(compute, t + kStep);
    oxu::ReleaseComputeStorage(compute);
  }
  {
    ParticleComputeShader compute{};
    ASSERT_NO_FATAL_FAILURE(Start(compute));
    fresh = Pass(compute, t + kStep);
    oxu::ReleaseComputeStorage(compute);
  }
  for (const std::vector<float>* records : {&desktop[1], &stereo[1], &stereo[2]}) EXPECT_EQ(NotFinite(*records), 0);
  EXPECT_EQ(MeanDistance(stereo[0], desktop[0]), 0.0) << "both runs begin with the same pass";

  const double desktopStep = MeanDistance(desktop[1], desktop[0]);
  ASSERT_GT(desktopStep, 0.0) << "the particles move on the desktop";
  EXPECT_GT(MeanDistance(desktop[1], fresh), 0.2 * desktopStep) << "the desktop's second pass started afresh";
  const double secondEye = MeanDistance(stereo[1], stereo[0]);
  EXPECT_GT(secondEye, 0.2 * desktopStep) << "the second eye's pass put the particles back at their starts "
                                          << "(a desktop step moves them " << desktopStep << " on average)";
  // A stiff spring (a figure held on its surface) draws the two runs together again within a step.
  EXPECT_GT(MeanDistance(stereo[2], desktop[1]), 0.05 * desktopStep)
      << "after the next frame the particles are only as far on as the desktop's";
  EXPECT_GT(MeanDistance(stereo[2], stereo[1]), 0.0) << "the next frame moves them on";
  EXPECT_NO_GL_ERROR();
}

INSTANTIATE_TEST_SUITE_P(Shaders, ComputeProgramInStereo, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name = info.param.file.substr(0, info.param.file.size() - 4) + "_at_" +
                                              std::to_string(static_cast<int>(info.param.clock));
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// Where the motion walk follows a program over its scene's clock: the scene clock of its first pass
// (on fresh storage, as the scene's load leaves it), the start of its first seconds (the seconds
// after its particles have gathered into their shape, for a program whose particles first gather),
// and the start of a late stretch well after that, within the time its scene runs it. A program
// that is not held to the rule is named with the reason: its scene holds its particles still late on
// (a formed statue meant to stand), or it moves none (a pass run once per load, a program no scene
// dispatches).
struct Life {
  float start = 0.0f;
  float early = 0.0f;
  float late = 30.0f;
  const char* unheld = nullptr;
};

// A program not held to the rule, and why.
Life Unheld(const char* why) {
  Life life;
  life.unheld = why;
  return life;
}

Life LifeOf(const std::string& file) {
  const Life surfacePass = Unheld("the surface pass, run once per load: it leaves what the sources hold in the "
                                  "state records and moves no particle");
  const std::map<std::string, Life> lives = {
      // The rain for the scene's 27 s; the opening cloud until it has faded out at 10.8 s.
      {"KinectEffect/ComputeShader1Rain.cpp", Life{0.0f, 0.0f, 20.0f}},
      {"KinectEffect/ComputeShader1start.cpp", Life{0.0f, 0.0f, 5.5f}},
      {"KinectEffectBetween/ComputeShader1.cpp", Life{0.0f, 0.0f, 40.0f}},
      {"LidarAO/ComputeShader1.cpp",
       Unheld("the town's statue: from 31 s its particles climb to their places on the statue, and it stands")},
      // The show's first 20 s, then the rest of it to 176 s.
      {"Other/ComputeShader1.cpp", Life{0.0f, 0.0f, 12.0f}},
      {"Other/ComputeShader2.cpp", Life{20.0f, 20.0f, 150.0f}},
      // From -4.5 s to 27 s: the walker and its shadow have gathered out of the dust at -1.5 s and are
      // blown away from 20 s (here their frames do not change: the figure does not walk).
      {"ParticleShadow/ComputeShader1.cpp", Life{-4.5f, -1.0f, 20.0f}},
      {"ParticleShadow/ComputeShader12.cpp", Life{-4.5f, -1.0f, 20.0f}},
      {"ParticleShadow/ComputeShader12Agalma.cpp",
       Unheld("the statue beside the walker: from 15 s its particles settle on its surface, and it stands to the "
              "scene's end")},
      // From -2 s to 71.1 s; the boat has gathered out of the mist at 0.5 s.
      {"ParticleShadowBoat/ComputeShader1.cpp", Life{-2.0f, 1.0f, 60.0f}},
      // The scene's 29.85 s.
      {"ParticleShadowForest/ComputeShader1.cpp", Life{0.0f, 0.0f, 22.0f}},
      // The standing figure has gathered out of the ash by 9 s; a slow breath of the field stirs it.
      {"ParticleShadowForest/ComputeShader12.cpp", Life{0.0f, 9.0f, 22.0f}},
      {"ParticleShadowHug/ComputeShader1.cpp", Life{0.0f, 0.0f, 40.0f}},
      {"ParticleShadowHug/ComputeShader12.cpp", Unheld("built with the scene's programs, never dispatched")},
      // The scene's 33.2 s; the crowd has risen out of the dust by 6 s.
      {"ParticleShadowRainbow/ComputeShader1.cpp", Life{0.0f, 6.0f, 18.0f}},
      {"ParticleShadowRainbow/ComputeShader1Surface.cpp", surfacePass},
      // The scene's 17.2 s: the statues have settled by 6 s and shed their particles from 11 and 10 s.
      {"ParticleShadowSkull/ComputeShader1.cpp", Life{0.0f, 6.0f, 12.0f}},
      {"ParticleShadowSkull/ComputeShader12.cpp", Life{0.0f, 6.0f, 12.0f}},
      {"ParticleShadowSkull/ComputeShader1Surface.cpp", surfacePass},
      // The opening scene never ends; the headset keeps both sets in view.
      {"Start/ComputeShader1.cpp", Life{0.0f, 0.0f, 30.0f}},
      {"Start/ComputeShader1b.cpp", Life{0.0f, 0.0f, 30.0f}},
  };
  const auto found = lives.find(file);
  return found == lives.end() ? Life{} : found->second;
}

// The shipped velocity field ("velocity.dat"), made as the generator makes it, uploaded as the
// field loader uploads it: the motion walk reads the flow the scenes read.
GLuint ShippedCurlField() {
  static const std::vector<float> field =
      content::BuildCurlField(content::kVelocityWidth, content::kVelocityHeight, content::kVelocityDepth, 4);
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_3D, texture);
  glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16F, content::kVelocityWidth, content::kVelocityHeight,
               content::kVelocityDepth, 0, GL_RGB, GL_FLOAT, field.data());
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  for (GLenum wrap : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R})
    glTexParameteri(GL_TEXTURE_3D, wrap, GL_MIRRORED_REPEAT);
  glBindTexture(GL_TEXTURE_3D, 0);
  return texture;
}

class ComputeProgramOverTime : public ComputeProgramStage, public ::testing::WithParamInterface<std::string> {
 protected:
  void SetUp() override {
    ComputeProgramStage::SetUp();
    if (HasFatalFailure()) return;
    glDeleteTextures(1, &curl_);
    curl_ = ShippedCurlField();
    textures_[Source::Field] = curl_;
  }
};

// How far the shown particles (w above 0, the point size factor) travel on average from one set of
// position records to the next.
double ShownTravel(const std::vector<float>& a, const std::vector<float>& b) {
  double sum = 0;
  int shown = 0;
  for (size_t k = 0; k + 3 < a.size(); k += 4) {
    if (!(a[k + 3] > 0.0f && b[k + 3] > 0.0f)) continue;
    sum += std::sqrt((a[k] - b[k]) * (a[k] - b[k]) + (a[k + 1] - b[k + 1]) * (a[k + 1] - b[k + 1]) +
                     (a[k + 2] - b[k + 2]) * (a[k + 2] - b[k + 2]));
    ++shown;
  }
  return shown ? sum / shown : 0.0;
}

// Every program's particles, followed from its scene's first pass, still move through their fields
// long after the start: over a late stretch of kStretch seconds they travel at least kShare of how far
// they travelled in their first kStretch seconds (the path, read every half second, of the particles
// shown). Particles that settle on a fixed offset from their samples (a spring and a damping against
// a field read at a place that does not move) travel next to nothing.
TEST_P(ComputeProgramOverTime, ParticlesKeepMovingThroughTheirFieldsLongAfterTheStart) {
  constexpr float kStretch = 5.0f;
  constexpr int kReadEvery = 5;  // passes of kStep: a read every half second
  constexpr double kShare = 0.25;
  const std::string& file = GetParam();
  const Life life = LifeOf(file);
  if (life.unheld) GTEST_SKIP() << file << " is not held to the rule: " << life.unheld;
  ParticleComputeShader compute{};
  ASSERT_NO_FATAL_FAILURE(Start(compute, file));
  const auto pass = [&](float clock) { return static_cast<int>(std::lround((clock - life.start) / kStep)); };
  const int earlyFrom = pass(life.early), earlyTo = pass(life.early + kStretch);
  const int lateFrom = pass(life.late), lateTo = pass(life.late + kStretch);
  double travel[2] = {0, 0};
  std::vector<float> before;
  int notFinite = 0;
  for (int k = 0; k <= lateTo; ++k) {
    Run(compute, file, static_cast<float>(life.start + static_cast<double>(k) * kStep));
    const bool inEarly = k >= earlyFrom && k <= earlyTo, inLate = k >= lateFrom && k <= lateTo;
    if (!(inEarly || inLate) || (k - (inLate ? lateFrom : earlyFrom)) % kReadEvery != 0) continue;
    std::vector<float> now = ReadRecords(compute.storageBuffer0, kCount);
    notFinite += NotFinite(now);
    if (k != earlyFrom && k != lateFrom) travel[inLate ? 1 : 0] += ShownTravel(before, now);
    before = std::move(now);
  }
  oxu::ReleaseComputeStorage(compute);
  EXPECT_EQ(notFinite, 0);
  ASSERT_GT(travel[0], 0.0) << "the particles move in their first seconds";
  EXPECT_GT(travel[1], kShare * travel[0])
      << "from " << life.late << " s to " << life.late + kStretch << " s the shown particles travelled " << travel[1]
      << " on average, where from " << life.early << " s to " << life.early + kStretch << " s they travelled "
      << travel[0];
  EXPECT_NO_GL_ERROR();
}

INSTANTIATE_TEST_SUITE_P(Shaders, ComputeProgramOverTime, ::testing::ValuesIn(ComputeProgramFiles()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param.substr(0, info.param.size() - 4);
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
