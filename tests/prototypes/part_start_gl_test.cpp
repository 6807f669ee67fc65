// The opening scene: the dolly camera's path, the reload key, which must rebuild the particle
// storage and delete what the previous load made, and both particle sets drawn whole, their first
// mesh group included.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/Data_Interface.h"
#include "prototypes/Part_Start.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::PrototypeStage;

TEST(StartCamera, DolliesFromFivePointSevenAtAFifthOfAUnitASecond) {
  const struct { float t, z; } cases[] = {{0, 5.7f}, {1, 5.5f}, {10, 3.7f}, {28.5f, 0.0f}, {40, -2.3f}};
  for (const auto& c : cases) EXPECT_NEAR(Part_Start::CameraZ(c.t), c.z, 1e-5f) << "t " << c.t;
}

class StartScene : public oxu::test::OnStage<::testing::Test> {};

TEST_F(StartScene, SpaceRebuildsTheParticleStorageAndFreesTheOldAndRestartsTheClock) {
  PrototypeStage& stage = PrototypeStage::Get();
  auto scene = std::make_unique<Part_Start>();
  stage.Load(scene.get());
  stage.Frame();
  stage.Frame();
  const GLuint oldBuffer = scene->firstParticles.storageBuffer0;
  const GLuint oldImage = scene->secondParticles.imageTexture0;
  const GLuint oldProgram = scene->secondParticles.program;
  const GLuint oldPoints = scene->particles.Program;
  ASSERT_TRUE(glIsBuffer(oldBuffer));
  engine.Keys[44] = true;
  stage.Frame();
  EXPECT_FALSE(engine.Keys[44]);
  if (scene->firstParticles.storageBuffer0 != oldBuffer) {
    EXPECT_FALSE(glIsBuffer(oldBuffer));
  }
  if (scene->secondParticles.imageTexture0 != oldImage) {
    EXPECT_FALSE(glIsTexture(oldImage));
  }
  if (scene->secondParticles.program != oldProgram) {
    EXPECT_FALSE(glIsProgram(oldProgram));
  }
  EXPECT_NE(scene->particles.Program, oldPoints);
  EXPECT_FALSE(glIsProgram(oldPoints)) << "the earlier particles program is deleted";
  EXPECT_LT(scene->time, 0.5f);
  EXPECT_EQ(scene->firstParticles.width, Part_Start::kGrid);
}

// The pixel of the stage's picture (top row first) that a point at p lands on; false off the picture.
bool PixelOf(const float* mvp, const float* p, int* column, int* row) {
  float clip[4];
  for (int r = 0; r < 4; ++r) clip[r] = mvp[r] * p[0] + mvp[4 + r] * p[1] + mvp[8 + r] * p[2] + mvp[12 + r];
  if (clip[3] <= 0.0f) return false;
  const float x = (clip[0] / clip[3] * 0.5f + 0.5f) * PrototypeStage::kWidth;
  const float y = (clip[1] / clip[3] * 0.5f + 0.5f) * PrototypeStage::kHeight;
  if (x < 0 || y < 0 || x >= PrototypeStage::kWidth || y >= PrototypeStage::kHeight) return false;
  *column = static_cast<int>(x);
  *row = PrototypeStage::kHeight - 1 - static_cast<int>(y);
  return true;
}

// A sample's w is its group number, 0 for the first group; only a texel no sample reached holds
// zeros throughout. Both sets' first groups (the letters' and the heart's outer layer) are marked
// shown in the position image the points read, the empty texels hidden, and the pixels that only
// first-group particles reach are lit in the picture.
TEST_F(StartScene, TheFirstGroupOfEachSetIsDrawnAndOnlyEmptyTexelsAreHidden) {
  PrototypeStage& stage = PrototypeStage::Get();
  auto scene = std::make_unique<Part_Start>();
  stage.Load(scene.get());
  // A short step: the particles stay within a fraction of a pixel of their samples.
  stage.Frame(0.01f);
  const cv::Mat picture = stage.Picture();
  ASSERT_FALSE(picture.empty());

  constexpr int kPixels = PrototypeStage::kWidth * PrototypeStage::kHeight;
  std::vector<int> firstGroupHits(kPixels, 0), otherHits(kPixels, 0);
  const struct {
    const char* what;
    const TextureObject& source;
    const ParticleComputeShader& particles;
  } sets[] = {{"letters", scene->firstSource, scene->firstParticles},
              {"heart", scene->secondSource, scene->secondParticles}};
  for (const auto& set : sets) {
    SCOPED_TRACE(set.what);
    const std::vector<float> positions = oxu::test::ReadTextureRGBAFloat(set.source.positionTexture);
    const std::vector<float> colours = oxu::test::ReadTextureRGBAFloat(set.source.colorTexture);
    const std::vector<float> shown = oxu::test::ReadTextureRGBAFloat(set.particles.imageTexture0);
    ASSERT_EQ(positions.size(), size_t{4} * Part_Start::kGrid * Part_Start::kGrid);
    ASSERT_EQ(shown.size(), positions.size());
    int filled = 0, firstGroup = 0, firstGroupHidden = 0, empty = 0, emptyShown = 0, otherHidden = 0;
    for (size_t k = 0; k < positions.size() / 4; ++k) {
      const float* p = &positions[4 * k];
      const float* c = &colours[4 * k];
      const bool isEmpty = p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0 && c[0] == 0 && c[1] == 0 &&
                           c[2] == 0 && c[3] == 0;
      const bool isShown = shown[4 * k + 3] > 0.0f;
      if (isEmpty) {
        ++empty;
        emptyShown += isShown;
        continue;
      }
      ++filled;
      const bool inFirstGroup = p[3] == 0.0f;
      firstGroup += inFirstGroup;
      (inFirstGroup ? firstGroupHidden : otherHidden) += !isShown;
      int column = 0, row = 0;
      if (PixelOf(engine.MVP, p, &column, &row))
        ++(inFirstGroup ? firstGroupHits : otherHits)[row * PrototypeStage::kWidth + column];
    }
    EXPECT_GT(firstGroup, filled / 20) << "of " << filled << " samples";
    EXPECT_EQ(firstGroupHidden, 0) << "of " << firstGroup;
    EXPECT_EQ(otherHidden, 0);
    EXPECT_GT(empty, 0) << "the stage's meshes leave part of the grid empty";
    EXPECT_EQ(emptyShown, 0) << "of " << empty;
  }

  int onlyFirstGroup = 0, lit = 0;
  for (int pixel = 0; pixel < kPixels; ++pixel) {
    if (firstGroupHits[pixel] < 4 || otherHits[pixel] > 0) continue;
    ++onlyFirstGroup;
    const cv::Vec3b colour = picture.at<cv::Vec3b>(pixel / PrototypeStage::kWidth, pixel % PrototypeStage::kWidth);
    lit += colour[0] + colour[1] + colour[2] > 60;
  }
  ASSERT_GT(onlyFirstGroup, 20) << "pixels that only first-group particles reach";
  EXPECT_GT(lit, onlyFirstGroup * 9 / 10) << "of " << onlyFirstGroup;
}

}  // namespace
