// The flying-figure particle scene played in process through the render loop over fields the test
// writes itself: its particles drift along the curl field from pass to pass, each after the delay its
// Voronoi order gives it, and held particles do not move at all; long after the start each cycle still
// carries them along new paths; Space rebuilds the compute programs
// and storage without leaking the earlier set, puts the clock back to 0 and starts the particles
// again on the figure; the post and compute passes get the pointer's live height and its copy as
// "PosY"; the scrub and dispatch rules as tables.
//
// Every case but the long run plays one or two frames at a coarse step (the particles' motion shows
// after a second of the scene clock), and the statue source, which the frame never reads, is sampled from a small stand-in:
// the scene's million particles stay, but loading and playing fit a loaded machine under the sanitizers.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <vector>

#include "content/ObjbMesh.h"
#include "engine/Data_Interface.h"
#include "prototypes/Part_ParticleShadowHug.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

namespace fs = std::filesystem;
using oxu::test::PrototypeStage;

TEST(HugRules, ScrubAndGroups) {
  struct Scrub {
    float mouseX, time;
  };
  for (const Scrub& c : {Scrub{0.5f, 5.0f}, Scrub{0.0f, 0.0f}, Scrub{-0.3f, 0.0f}, Scrub{2.25f, 22.5f}})
    EXPECT_FLOAT_EQ(Part_ParticleShadowHug::ScrubbedTime(c.mouseX), c.time) << c.mouseX;
  struct Groups {
    int cells, groups;
  };
  for (const Groups& c : {Groups{1000, 62}, Groups{16, 1}, Groups{15, 0}, Groups{32, 2}})
    EXPECT_EQ(Part_ParticleShadowHug::GroupsAlong(c.cells), c.groups) << c.cells;
}

constexpr int kMapSide = 16;

// Writes `repeats` copies of `bytes` bytes of data into a new file at path.
bool WriteFile(const fs::path& path, const void* data, size_t bytes, int repeats = 1) {
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = true;
  for (int r = 0; r < repeats && ok; ++r) ok = std::fwrite(data, 1, bytes, file) == bytes;
  return std::fclose(file) == 0 && ok;
}

class HugScene : public oxu::test::OnStage<::testing::Test> {
 protected:
  void SetUp() override {
    OnStage::SetUp();
    if (HasFatalFailure()) return;
    const fs::path root = PrototypeStage::Get().Root();
    resources_ = root / "resources";
    statue_ = root / "c" / "temp" / "agalma3.objb";
    fs::create_directories(resources_);
    for (const fs::path& p : {statue_, fs::path(statue_.string() + "comp")})
      if (fs::exists(p)) fs::rename(p, p.string() + ".kept");
    content::ObjbMesh standIn;
    standIn.groups.push_back({{0, 0, 0, 0.001f, 0, 0, 0, 0.001f, 0}, {0, 0, 1, 0, 0, 1, 0, 0, 1},
                              {1, 1, 1, 1, 1, 1, 1, 1, 1}, {0, 1, 2}});
    ASSERT_TRUE(content::WriteObjb(statue_.string(), standIn));
  }

  void TearDown() override {
    std::error_code ignored;
    for (const fs::path& p : {statue_, fs::path(statue_.string() + "comp")}) {
      fs::remove(p, ignored);
      if (fs::exists(p.string() + ".kept")) fs::rename(p.string() + ".kept", p, ignored);
    }
    for (const char* name : {"velocity.dat", "voronoimap.bin"}) fs::remove(resources_ / name, ignored);
  }

  // The fields the scene loads: one flow vector everywhere, and a Voronoi order map whose value (in
  // the file's units, 1e4 per unit of order) is given for each column of a 16 x 16 map.
  void WriteFields(float x, float y, float z, const std::function<float(int column)>& order) {
    // One row of 128 texels of three float32, written for every row of the 256 x 128 rows.
    std::vector<float> row(3 * 128);
    for (size_t i = 0; i < row.size(); i += 3) {
      row[i] = x;
      row[i + 1] = y;
      row[i + 2] = z;
    }
    ASSERT_TRUE(WriteFile(resources_ / "velocity.dat", row.data(), row.size() * sizeof(float), 256 * 128));
    WriteOrderMap(order);
  }

  // A flow that turns from texel to texel, (x, y, z) the texel of the 128 x 256 x 128 field, and the
  // order map as above.
  void WriteFields(const std::function<void(int x, int y, int z, float* v)>& flow,
                   const std::function<float(int column)>& order) {
    std::vector<float> field(3 * 128 * 256 * 128);
    for (int z = 0, i = 0; z < 128; ++z)
      for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x, i += 3) flow(x, y, z, &field[i]);
    ASSERT_TRUE(WriteFile(resources_ / "velocity.dat", field.data(), field.size() * sizeof(float)));
    WriteOrderMap(order);
  }

  void WriteOrderMap(const std::function<float(int column)>& order) {
    std::vector<float> map(2 + kMapSide * kMapSide);
    const int32_t size[2] = {kMapSide, kMapSide};
    std::memcpy(map.data(), size, sizeof(size));
    for (int row = 0; row < kMapSide; ++row)
      for (int column = 0; column < kMapSide; ++column) map[2 + row * kMapSide + column] = order(column);
    ASSERT_TRUE(WriteFile(resources_ / "voronoimap.bin", map.data(), map.size() * sizeof(float)));
  }

  // Loads the scene over a flow of one unit along +z with every particle free at once (order 0),
  // clearing the GL errors of loading. False when the fields could not be written.
  bool LoadInFlowAlongZ(Part_ParticleShadowHug& scene) {
    WriteFields(0, 0, 1, [](int) { return 0.0f; });
    if (HasFatalFailure()) return false;
    PrototypeStage::Get().Load(&scene);
    oxu::test::TakeGLErrors();
    return true;
  }

  // The particle positions of the compute pass's first buffer, four floats a particle.
  static std::vector<float> Positions(const Part_ParticleShadowHug& scene) {
    std::vector<float> out(4 * static_cast<size_t>(scene.compute.width) * scene.compute.height);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, scene.compute.storageBuffer0);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(out.size() * sizeof(float)), out.data());
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    return out;
  }

  // Each particle's surface sample, four floats a particle, from the flying source.
  static std::vector<float> Homes(const Part_ParticleShadowHug& scene) {
    return oxu::test::ReadTextureRGBAFloat(scene.flyingSource.positionTexture);
  }

  // The mean offset of the particles of the grid columns [from, to) from their samples.
  struct Offset {
    double x = 0, y = 0, z = 0;
    double moved = 0;  // share of those particles off their sample by more than 0.01
  };
  static Offset MeanOffset(const std::vector<float>& positions, const std::vector<float>& homes, int from, int to) {
    Offset o;
    const int width = Part_ParticleShadowHug::kGridSize;
    int n = 0;
    for (int row = 0; row < width; ++row)
      for (int column = from; column < to; ++column) {
        const size_t i = 4 * (static_cast<size_t>(row) * width + column);
        const double dx = positions[i] - homes[i], dy = positions[i + 1] - homes[i + 1],
                     dz = positions[i + 2] - homes[i + 2];
        o.x += dx;
        o.y += dy;
        o.z += dz;
        o.moved += std::sqrt(dx * dx + dy * dy + dz * dz) > 0.01 ? 1 : 0;
        ++n;
      }
    o.x /= n;
    o.y /= n;
    o.z /= n;
    o.moved /= n;
    return o;
  }

  fs::path resources_;
  fs::path statue_;
};

float Uniform(GLuint program, const char* name) {
  float value = -1000;
  glGetUniformfv(program, glGetUniformLocation(program, name), &value);
  return value;
}

TEST_F(HugScene, ParticlesDriftAlongTheCurlFieldFromPassToPass) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ParticleShadowHug scene;
  if (!LoadInFlowAlongZ(scene)) return;
  // Loose from 1.5 s on, every particle drifts 1.5 s x 1.5 units a second x 0.74 (the field vector as
  // the program scales it) in each of the two frames: 3.3 units when each pass goes on from where the
  // last one left it.
  stage.Frame(1.5f);
  const cv::Mat first = stage.Picture();
  stage.Frame(1.5f);
  ASSERT_FLOAT_EQ(scene.time, 3.0f);
  const cv::Mat later = stage.Picture();
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_FLOAT_EQ(engine.Aux[0], scene.time);

  // Carried along +z (across the picture) by the field, and only along it.
  const std::vector<float> homes = Homes(scene);
  ASSERT_EQ(homes.size(), 4u * Part_ParticleShadowHug::kGridSize * Part_ParticleShadowHug::kGridSize);
  const Offset drift = MeanOffset(Positions(scene), homes, 0, Part_ParticleShadowHug::kGridSize);
  EXPECT_GT(drift.z, 2.5);
  EXPECT_LT(std::abs(drift.x), 0.02);
  EXPECT_LT(std::abs(drift.y), 0.02);
  EXPECT_GT(drift.moved, 0.99) << "every particle drifts, the last rows and columns of the grid too";
  ASSERT_TRUE(oxu::test::HasContent(first));
  EXPECT_GT(oxu::test::MeanDifference(first, later), 0.05) << "the figure drifted across the picture";
}

// A long run: once every particle is in its cycle, the field still carries it along new paths. A
// cycle later (5 s, in the same phase of it) the particles stand as far from where they stood as the
// first loose phase took them from their samples: the figure does not play one cycle over and over.
TEST_F(HugScene, ParticlesKeepMovingThroughTheFieldLongAfterTheStart) {
  // Eddies of a few field lengths in every direction, every particle in the same phase (order 0).
  WriteFields(
      [](int x, int y, int z, float* v) {
        v[0] = std::sin(0.21f * y + 0.13f * z);
        v[1] = std::cos(0.17f * z + 0.11f * x) * 0.6f;
        v[2] = std::sin(0.19f * x + 0.07f * y);
      },
      [](int) { return 0.0f; });
  if (HasFatalFailure()) return;
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ParticleShadowHug scene;
  stage.Load(&scene);
  oxu::test::TakeGLErrors();
  const std::vector<float> homes = Homes(scene);
  ASSERT_EQ(homes.size(), 4u * Part_ParticleShadowHug::kGridSize * Part_ParticleShadowHug::kGridSize);
  const auto apart = [](const std::vector<float>& a, const std::vector<float>& b) {
    double sum = 0;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
      sum += std::sqrt(std::pow(a[i] - b[i], 2) + std::pow(a[i + 1] - b[i + 1], 2) + std::pow(a[i + 2] - b[i + 2], 2));
    return sum / static_cast<double>(a.size() / 4);
  };
  const auto playTo = [&](float t, float step) {
    while (scene.time + 0.5f * step < t) stage.Frame(step);
  };
  playTo(2.5f, 1.25f);  // the middle of the first loose phase
  const double first = apart(Positions(scene), homes);
  ASSERT_GT(first, 0.2) << "the first loose phase carries the particles off their samples";
  playTo(40.0f, 2.5f);
  playTo(42.5f, 1.25f);
  const std::vector<float> late = Positions(scene);
  playTo(47.5f, 1.25f);
  EXPECT_FLOAT_EQ(scene.time, 47.5f);
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  const double again = apart(Positions(scene), late);
  EXPECT_GT(again, 0.5 * first) << "a cycle later every particle went the way it went a cycle before: " << again
                                << " units apart, the first loose phase " << first << " off the samples";
}

// Space: new programs and storage in place of the old (live names of each kind stay as many), the
// clock at 0, and the particles back on the figure.
TEST_F(HugScene, SpaceRebuildsWithoutLeakingAndStartsTheParticlesAgain) {
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ParticleShadowHug scene;
  if (!LoadInFlowAlongZ(scene)) return;
  stage.Frame(1.5f);
  const std::vector<float> homes = Homes(scene);
  ASSERT_GT(MeanOffset(Positions(scene), homes, 0, Part_ParticleShadowHug::kGridSize).moved, 0.99);

  const auto live = [](GLboolean (*isName)(GLuint)) {
    int n = 0;
    for (GLuint name = 1; name < 4096; ++name) n += isName(name) ? 1 : 0;
    return n;
  };
  const auto isBuffer = +[](GLuint n) { return glIsBuffer(n); };
  const auto isTexture = +[](GLuint n) { return glIsTexture(n); };
  const auto isProgram = +[](GLuint n) { return glIsProgram(n); };
  const int buffers = live(isBuffer), textures = live(isTexture), programs = live(isProgram);
  engine.Keys[44] = true;
  stage.Frame(1.0f);
  EXPECT_FALSE(engine.Keys[44]);
  EXPECT_FLOAT_EQ(scene.time, 0.0f);
  EXPECT_NE(scene.compute.storageBuffer0, 0u);
  EXPECT_EQ(live(isBuffer), buffers);
  EXPECT_EQ(live(isTexture), textures);
  EXPECT_EQ(live(isProgram), programs);
  const Offset again = MeanOffset(Positions(scene), homes, 0, Part_ParticleShadowHug::kGridSize);
  EXPECT_EQ(again.moved, 0.0) << "every particle starts again on its sample";
  EXPECT_EQ(oxu::test::GLErrorText(), "");
}

// Particles still held stay exactly on their samples: nothing but the field moves them (no beat,
// tremble or band of its own).
TEST_F(HugScene, VoronoiOrderDelaysTheDriftAndEachPassGetsItsPointerHeight) {
  // Grid columns 0 to 499 read order 0, columns 500 on order 0.25, half a cycle later.
  WriteFields(0, 1, 0, [](int column) { return column < kMapSide / 2 ? 0.0f : 2500.0f; });
  if (HasFatalFailure()) return;
  PrototypeStage& stage = PrototypeStage::Get();
  Part_ParticleShadowHug scene;
  stage.Load(&scene);
  engine.MouseY = 2.0f;
  engine.MouseY2 = -3.0f;
  oxu::test::TakeGLErrors();
  stage.Frame(2.0f);
  EXPECT_EQ(oxu::test::GLErrorText(), "");
  EXPECT_FLOAT_EQ(Uniform(scene.post.Program, "PosY"), 2.0f) << "the post pass reads the live value";
  EXPECT_FLOAT_EQ(Uniform(scene.compute.program, "PosY"), -3.0f) << "the compute pass reads the copy";
  engine.MouseY = engine.MouseY2 = 0;

  const std::vector<float> positions = Positions(scene), homes = Homes(scene);
  const int half = Part_ParticleShadowHug::kGridSize / 2;
  const Offset early = MeanOffset(positions, homes, 0, half);
  const Offset late = MeanOffset(positions, homes, half, Part_ParticleShadowHug::kGridSize);
  EXPECT_GT(early.y, 0.5) << "order 0 is loose two seconds in and rises with the field";
  EXPECT_EQ(late.moved, 0.0) << "order 0.25 is still held";
}

}  // namespace
