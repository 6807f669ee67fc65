// The particle scenes' GLSL programs on the real driver: every program builds (the particle-shadow
// folder under all three of its spellings), and every compute program moves every particle of a grid
// that is not a multiple of its work group, starting from buffers that hold nothing usable; the rain
// on a recorded figure slides the way the figure moves on the screen; the point programs draw the
// share of a distant crowd they should (all of it, unless they thin it out). The sky programs show
// their sky picture, and the town clouds' and the scan's programs light each point by its value, as
// their scenes draw them.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "assets/ParticleComputeShader.h"
#include "assets/TPointCloud.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "render/DrawHelpers.h"
#include "render/TFrameBuffer.h"
#include "render/TShader.h"
#include "scenes/SceneFrame.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::CompileStatus;
using oxu::test::FillBuffer;
using oxu::test::FloatTexture;
using oxu::test::GLTest;
using oxu::test::LinkStatus;
using oxu::test::ReadRecords;

// Each vertex and fragment pair compiles and links, with the build log on failure.
template <size_t N>
void ExpectProgramsBuild(const char* const (&pairs)[N][2]) {
  for (const auto& pair : pairs) {
    oxu::test::StdoutCapture log;
    TShader shader;
    shader.Load(pair[0], pair[1]);
    const std::string text = log.Stop();
    EXPECT_EQ(CompileStatus(shader.VertexShader), GL_TRUE) << pair[0] << "\n" << text;
    EXPECT_EQ(CompileStatus(shader.FragmentShader), GL_TRUE) << pair[1] << "\n" << text;
    EXPECT_EQ(LinkStatus(shader.Program), GL_TRUE) << pair[0] << " + " << pair[1] << "\n" << text;
  }
  EXPECT_NO_GL_ERROR();
}

TEST(SceneProgramsGL, EveryProgramOfTheParticleScenesBuilds) {
  ASSERT_TRUE(oxu::test::GLTestContext::Open()) << oxu::test::GLTestContext::Error();
  const char* pairs[][2] = {
      {"../shaders/common/v_fixed2.cpp", "../shaders/common/f_fixedtexture2.cpp"},
      {"../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp"},
      {"../shaders/ParticleShadow/v_Material1.cpp", "../shaders/ParticleShadow/f_Material1.cpp"},
      {"../shaders/ParticleShadow/v_postprocess.cpp", "../shaders/ParticleShadow/f_postprocessSSAO.cpp"},
      {"../shaders/particleShadow/v_particles.cpp", "../shaders/particleshadow/f_particles.cpp"},
      {"../shaders/KinectEffect/v_postprocess.cpp", "../shaders/KinectEffect/f_postprocessSSAO.cpp"},
      {"../shaders/KinectEffect/v_particlesRain.cpp", "../shaders/KinectEffect/f_particles.cpp"},
      {"../shaders/KinectEffect/v_particlesstart.cpp", "../shaders/KinectEffect/f_particlesstart.cpp"},
      {"../shaders/ParticleShadowSkull/v_particles.cpp", "../shaders/ParticleShadowSkull/f_particles.cpp"},
      {"../shaders/ParticleShadowSkull/v_postprocess.cpp", "../shaders/ParticleShadowSkull/f_postprocessSSAO.cpp"},
      {"../shaders/ParticleShadowSkull/v_Material1.cpp", "../shaders/ParticleShadowSkull/f_Material1.cpp"},
      {"../shaders/ParticleShadowSkull/v_smog.cpp", "../shaders/ParticleShadowSkull/f_Smog.cpp"},
      {"../shaders/ParticleShadowForest/v_particles.cpp", "../shaders/ParticleShadowForest/f_particles.cpp"},
      {"../shaders/ParticleShadowForest/v_postprocess.cpp", "../shaders/ParticleShadowForest/f_postprocessSSAO.cpp"},
      {"../shaders/ParticleShadowForest/v_Material1.cpp", "../shaders/ParticleShadowForest/f_Material1.cpp"},
      {"../shaders/ParticleShadowForest/v_smog.cpp", "../shaders/ParticleShadowForest/f_Smog.cpp"},
      {"../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb3.cpp"},
      {"../shaders/ParticleShadowRainbow/v_particles.cpp", "../shaders/ParticleShadowRainbow/f_particles.cpp"},
      {"../shaders/ParticleShadowRainbow/v_postprocess.cpp", "../shaders/ParticleShadowRainbow/f_postprocessSSAO.cpp"},
      {"../shaders/ParticleShadowRainbow/v_Material1.cpp", "../shaders/ParticleShadowRainbow/f_Material1.cpp"},
      {"../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb.cpp"},
      {"../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb2.cpp"},
      {"../shaders/common/v_smog.cpp", "../shaders/common/f_Smog.cpp"},
      {"../shaders/common/v_fixed3.cpp", "../shaders/common/f_fixedtexture3.cpp"},
      {"../shaders/ParticleShadowBoat/v_particles.cpp", "../shaders/ParticleShadowBoat/f_particles.cpp"},
      {"../shaders/ParticleShadowBoat/v_postprocess.cpp", "../shaders/ParticleShadowBoat/f_postprocessSSAO.cpp"},
      {"../shaders/ParticleShadowBoat/v_smog.cpp", "../shaders/ParticleShadowBoat/f_Smog.cpp"},
      {"../shaders/ParticleShadowBoat/v_Material1.cpp", "../shaders/ParticleShadowBoat/f_Material1.cpp"},
      {"../shaders/common/v_fixed.cpp", "../shaders/common/f_fixedBlack.cpp"},
      {"../shaders/common/v_fixed4.cpp", "../shaders/common/f_fixedtexture4.cpp"},
  };
  ExpectProgramsBuild(pairs);
}

TEST(SceneProgramsGL, EveryProgramOfTheTwoLidarScenesBuilds) {
  ASSERT_TRUE(oxu::test::GLTestContext::Open()) << oxu::test::GLTestContext::Error();
  const char* pairs[][2] = {
      {"../shaders/DEMOLidarTree/v_blur.cpp", "../shaders/DEMOLidarTree/f_blur.cpp"},
      {"../shaders/DEMOLidarTree/v_Material1green.cpp", "../shaders/DEMOLidarTree/f_Material1Green.cpp"},
      {"../shaders/DEMOLidarTree/v_Material1City.cpp", "../shaders/DEMOLidarTree/f_Material1City.cpp"},
      {"../shaders/DEMOLidarTree/v_Material1City2.cpp", "../shaders/DEMOLidarTree/f_Material1City.cpp"},
      {"../shaders/DEMOLidarTree/v_Material1Agalma.cpp", "../shaders/DEMOLidarTree/f_Material1Agalma.cpp"},
      {"../shaders/DEMOLidarTree/v_Material1Bird.cpp", "../shaders/DEMOLidarTree/f_Material1Agalma.cpp"},
      {"../shaders/DEMOLidarTree/v_postprocess.cpp", "../shaders/DEMOLidarTree/f_postprocessSSAO.cpp"},
      {"../shaders/DEMOLidarTree/v_postprocess.cpp", "../shaders/DEMOLidarTree/f_ScreenSpaceEffect.cpp"},
      {"../shaders/common/v_fixed4c.cpp", "../shaders/common/f_fixedtexture4c.cpp"},
      {"../shaders/DEMOLidarTree/v_MaterialRenderer1.cpp", "../shaders/DEMOLidarTree/f_MaterialRenderer1.cpp"},
      {"../shaders/DEMOLidarTree/v_Material1.cpp", "../shaders/DEMOLidarTree/f_Material1.cpp"},
      {"../shaders/common/v_fixed4b.cpp", "../shaders/common/f_fixedtexture4b.cpp"},
      {"../shaders/LidarAO/v_Material1.cpp", "../shaders/LidarAO/f_Material1.cpp"},
      {"../shaders/LidarAO/v_Material1Trees.cpp", "../shaders/LidarAO/f_Material1.cpp"},
      {"../shaders/LidarAO/v_particles.cpp", "../shaders/LidarAO/f_particles.cpp"},
      {"../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAO.cpp"},
      {"../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAOFlow.cpp"},
      {"../shaders/LidarAO/v_smog.cpp", "../shaders/LidarAO/f_Smog.cpp"},
  };
  ExpectProgramsBuild(pairs);
}

// Each scene's smog program under the blending its scene draws the slices with, one slice of the
// rainbow's colour over a grey picture: the picture comes out redder where the slice lies. A program
// whose alpha the blending ignores, or one that writes alpha 0 under alpha blending, leaves the
// picture as it was.
struct SmogCase {
  const char* vertex;
  const char* fragment;
  GLenum source, destination;
};

class SmogProgramsGL : public GLTest {};

TEST_F(SmogProgramsGL, EachSmogSliceTintsThePictureUnderItsScenesBlending) {
  const SmogCase cases[] = {
      {"../shaders/common/v_smog.cpp", "../shaders/common/f_Smog.cpp", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
      {"../shaders/ParticleShadowSkull/v_smog.cpp", "../shaders/ParticleShadowSkull/f_Smog.cpp", GL_ONE, GL_ONE},
      {"../shaders/ParticleShadowForest/v_smog.cpp", "../shaders/ParticleShadowForest/f_Smog.cpp", GL_SRC_ALPHA,
       GL_ONE_MINUS_SRC_ALPHA},
  };
  for (const SmogCase& c : cases) {
    SCOPED_TRACE(c.fragment);
    oxu::test::StdoutCapture log;
    TShader smog;
    smog.Load(c.vertex, c.fragment);
    log.Stop();
    ASSERT_EQ(LinkStatus(smog.Program), GL_TRUE);
    glViewport(0, 0, 64, 64);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    smog.Bind();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    smog.SetMat4("MV", identity);
    smog.SetMat4("Local", identity);
    smog.SetFloat("ttime", 3.0f);
    glEnable(GL_BLEND);
    glBlendFunc(c.source, c.destination);
    // Many thin slices over one another, as the scenes stack them along the view.
    glBegin(GL_QUADS);
    for (int layer = 0; layer < 40; ++layer) {
      glColor4f(0.7f, 0.3f, 0.3f, 0.04f);
      glTexCoord2f(0, 0); glVertex3f(-1, -1, 0);
      glTexCoord2f(1, 0); glVertex3f(1, -1, 0);
      glTexCoord2f(1, 1); glVertex3f(1, 1, 0);
      glTexCoord2f(0, 1); glVertex3f(-1, 1, 0);
    }
    glEnd();
    glDisable(GL_BLEND);
    glUseProgram(0);
    const std::vector<std::uint8_t> centre = oxu::test::ReadPixelsRGBA(30, 30, 4, 4);
    int redder = 0;
    for (size_t i = 0; i < centre.size(); i += 4) redder += centre[i] > centre[i + 1] + 8;
    EXPECT_EQ(redder, 16) << "red " << int(centre[0]) << ", green " << int(centre[1]);
    EXPECT_NO_GL_ERROR();
  }
}

// One compute program of a scene over a 40 x 40 grid: 2 x 2 work groups of 16 x 16 reach only 1024
// of the 1600 particles directly; the program must move the rest too.
struct ComputeCase {
  const char* path;
  bool writesPositionImage;  // the walker's programs hand their positions to the points through image 0
  float at;                  // a clock at which the program shows particles
  const char* surfacePass = nullptr;  // the program run once per load before the moving passes
};

class SceneComputeGL : public GLTest {
 protected:
  static constexpr int kWidth = 40;
  static constexpr int kCount = kWidth * kWidth;

  void SetUp() override {
    GLTest::SetUp();
    std::vector<float> colours(kCount * 4, 0.5f);
    positions_.assign(kCount * 4, 0.0f);
    for (int k = 0; k < kCount; ++k) {
      const float a = k * 2.39996f, z = 2.0f * (k + 0.5f) / kCount - 1.0f, r = std::sqrt(1.0f - z * z);
      positions_[4 * k] = r * std::cos(a);
      positions_[4 * k + 1] = z + 1.0f;
      positions_[4 * k + 2] = r * std::sin(a) * 0.5f + 0.5f;
    }
    source_ = FloatTexture(kWidth, kWidth, positions_);
    colours_ = FloatTexture(kWidth, kWidth, colours);
    // A recorded frame: flow (0.1, -0.1) and a figure at 1.5 m over the left half.
    std::vector<float> recording(kCount * 4, 0.0f);
    for (int k = 0; k < kCount; ++k) {
      recording[4 * k] = 0.1f;
      recording[4 * k + 1] = -0.1f;
      recording[4 * k + 2] = (k % kWidth) < kWidth / 2 ? 1500.0f / 256.0f : 0.0f;
    }
    recording_ = FloatTexture(kWidth, kWidth, recording);
  }

  void Pass(ParticleComputeShader& compute, float ttime, float step) {
    compute.Bind(ttime, step);
    compute.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture",
                       std::string(compute_path_).find("Rain") != std::string::npos ? recording_ : source_);
    compute.SetTexture(GL_TEXTURE_2D, 21, "SuperOriginalPositionTexture", source_);
    compute.SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", colours_);
    compute.SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", colours_);
    compute.SetTexture(GL_TEXTURE_2D, 14, "YouLovePositionTexture", source_);
    compute.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", colours_);
    compute.SetFloat("PosX", 0.0f);
    compute.SetFloat("PosY", 0.0f);
    compute.Dispatch();
    glActiveTexture(GL_TEXTURE0);
  }

  // The fixture's textures as a particle source: positions, and the colours standing in for the
  // colour and normal textures.
  const TextureObject& Sources() {
    sources_.positionTexture = source_;
    sources_.colorTexture = colours_;
    sources_.uvTexture = colours_;
    return sources_;
  }

  // The source's points: a ball of radius 1 standing on y 0, its lowest point the first.
  std::vector<float> positions_;
  GLuint source_ = 0, colours_ = 0, recording_ = 0;
  TextureObject sources_;
  const char* compute_path_ = "";
};

// The particle-shadow scene's walker frames stand on y 0; its two walker programs put the walker on
// the island (its top at y -1.55): gathered (at 10 s), each of the walker's particles stands at its
// sample 1.55 lower, and its shadow lies on the island's ground from the walker's feet on (the shadow
// of the lowest sample where that sample stands).
TEST_F(SceneComputeGL, TheParticleShadowWalkerWalksOnTheIsland) {
  const float kIsland = -1.55f;
  for (const char* path : {"../shaders//ParticleShadow/ComputeShader1.cpp", "../shaders//ParticleShadow/ComputeShader12.cpp"}) {
    SCOPED_TRACE(path);
    const bool shadow = std::string(path).find("12") != std::string::npos;
    compute_path_ = path;
    ParticleComputeShader compute{};
    compute.SetSize(kWidth, kWidth);
    oxu::test::StdoutCapture log;
    compute.Load(path);
    const std::string text = log.Stop();
    ASSERT_EQ(LinkStatus(compute.program), GL_TRUE) << text;
    Pass(compute, 10.0f, 0.25f);
    const std::vector<float> got = ReadRecords(compute.storageBuffer0, kCount);
    int off = 0;
    for (int k = 0; k < kCount; ++k) {
      const float* p = &got[4 * k];
      const float* sample = &positions_[4 * k];
      off += shadow ? std::fabs(p[1] - kIsland) > 0.1f
                    : std::fabs(p[0] - sample[0]) + std::fabs(p[1] - (sample[1] + kIsland)) + std::fabs(p[2] - sample[2]) > 0.1f;
    }
    EXPECT_EQ(off, 0) << "of " << kCount << " particles";
    if (shadow) {
      EXPECT_NEAR(got[0], positions_[0], 0.1f) << "the shadow of the feet, along x";
      EXPECT_NEAR(got[2], positions_[2], 0.1f) << "the shadow of the feet, along z";
    }
  }
  EXPECT_NO_GL_ERROR();
}

TEST_F(SceneComputeGL, EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld) {
  const ComputeCase cases[] = {
      {"../shaders//ParticleShadow/ComputeShader1.cpp", true, 16.0f},
      {"../shaders//ParticleShadow/ComputeShader12.cpp", true, 16.0f},
      {"../shaders//ParticleShadow/ComputeShader12Agalma.cpp", true, 16.0f},
      {"../shaders//KinectEffect/ComputeShader1Rain.cpp", false, 16.0f},
      {"../shaders//KinectEffect/ComputeShader1start.cpp", false, 2.0f},
      {"../shaders//ParticleShadowSkull/ComputeShader1.cpp", false, 8.0f,
       "../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp"},
      {"../shaders//ParticleShadowSkull/ComputeShader12.cpp", false, 8.0f,
       "../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp"},
      {"../shaders//ParticleShadowForest/ComputeShader1.cpp", false, 8.0f},
      {"../shaders//ParticleShadowForest/ComputeShader12.cpp", false, 12.0f},
      {"../shaders//ParticleShadowRainbow/ComputeShader1.cpp", false, 8.0f,
       "../shaders//ParticleShadowRainbow/ComputeShader1Surface.cpp"},
      {"../shaders//LidarAO/ComputeShader1.cpp", false, 33.0f},
      {"../shaders//ParticleShadowBoat/ComputeShader1.cpp", false, 8.0f},
      {"../shaders//ParticleShadowBoat/ComputeShader1.cpp", false, 40.0f},
  };
  for (const ComputeCase& c : cases) {
    SCOPED_TRACE(c.path);
    compute_path_ = c.path;
    ParticleComputeShader compute{};
    compute.SetSize(kWidth, kWidth);
    oxu::test::StdoutCapture log;
    compute.Load(c.path);
    const std::string text = log.Stop();
    ASSERT_EQ(LinkStatus(compute.program), GL_TRUE) << text;
    for (GLuint buffer : {compute.storageBuffer0, compute.storageBuffer1, compute.storageBuffer2})
      FillBuffer(buffer, kCount, std::nanf(""));
    oxu::SurfacePass surface;
    if (c.surfacePass) {
      oxu::test::StdoutCapture surfaceLog;
      surface.Load(c.surfacePass);
      const std::string said = surfaceLog.Stop();
      ASSERT_EQ(LinkStatus(surface.program), GL_TRUE) << said;
      surface.RunIfPending(compute, Sources(), colours_);
      EXPECT_FALSE(surface.pending);
    }
    // Two passes at the clock of a running scene: the first starts every particle afresh, the second
    // finds its own records valid.
    Pass(compute, c.at, 0.25f);
    Pass(compute, c.at + 0.25f, 0.25f);
    const std::vector<float> states = ReadRecords(compute.storageBuffer2, kCount);
    const std::vector<float> positions = ReadRecords(compute.storageBuffer0, kCount);
    int unmoved = 0, notFinite = 0;
    for (int k = 0; k < kCount; ++k) {
      if (states[4 * k + 2] != c.at + 0.25f) ++unmoved;
      for (int i = 0; i < 4; ++i) notFinite += std::isfinite(positions[4 * k + i]) ? 0 : 1;
    }
    EXPECT_EQ(unmoved, 0);
    EXPECT_EQ(notFinite, 0);
    std::vector<float> image(kCount * 4);
    glBindTexture(GL_TEXTURE_2D, compute.imageTexture0);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, image.data());
    if (c.writesPositionImage) {
      int differing = 0;
      for (int k = 0; k < kCount * 4; ++k) differing += image[k] == positions[k] ? 0 : 1;
      EXPECT_EQ(differing, 0) << "the position image holds what the points are drawn from";
    }
    int shown = 0;
    for (int k = 0; k < kCount; ++k) shown += positions[4 * k + 3] > 0.0f ? 1 : 0;
    EXPECT_GT(shown, 0) << "some particles are drawn at t = " << c.at;
  }
  EXPECT_NO_GL_ERROR();
}

// The statues' and the crowd's surface passes read their sources once; the moving program then takes
// every colour and every empty texel from the state records alone. A grid of 40 x 40: every fourth
// texel empty, the left half bright, the right half dark.
TEST_F(SceneComputeGL, TheParticlesKeepWhatTheSurfacePassFoundInTheirSources) {
  const char* statue = "../shaders//ParticleShadowSkull/ComputeShader1.cpp";
  const char* statueSurface = "../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp";
  const char* crowd = "../shaders//ParticleShadowRainbow/ComputeShader1.cpp";
  const char* crowdSurface = "../shaders//ParticleShadowRainbow/ComputeShader1Surface.cpp";
  const struct {
    const char* moving;
    const char* surface;
    bool describe;  // the surface pass runs before the moving passes
  } cases[] = {
      {statue, statueSurface, true},
      {statue, statueSurface, false},
      {crowd, crowdSurface, true},
      {crowd, crowdSurface, false},
  };
  std::vector<float> positions(kCount * 4, 0.0f), colours(kCount * 4, 0.0f);
  for (int k = 0; k < kCount; ++k) {
    if (k % 4 == 0) continue;
    const float a = k * 2.39996f;
    positions[4 * k] = std::cos(a);
    positions[4 * k + 1] = 1.0f + 0.5f * std::sin(a);
    positions[4 * k + 2] = 0.3f;
    const float level = (k % kWidth) < kWidth / 2 ? 0.9f : 0.1f;
    for (int i = 0; i < 3; ++i) colours[4 * k + i] = level;
    colours[4 * k + 3] = 1.0f;  // the normal faces the camera
  }
  const GLuint sourceTexture = FloatTexture(kWidth, kWidth, positions);
  const GLuint colourTexture = FloatTexture(kWidth, kWidth, colours);
  const GLuint grey = FloatTexture(kWidth, kWidth, std::vector<float>(kCount * 4, 0.5f));
  TextureObject sources;
  sources.positionTexture = sourceTexture;
  sources.colorTexture = colourTexture;
  sources.uvTexture = grey;

  for (const auto& c : cases) {
    SCOPED_TRACE(c.moving);
    SCOPED_TRACE(c.describe ? "with the surface pass" : "records the surface pass never wrote");
    ParticleComputeShader compute{};
    compute.SetSize(kWidth, kWidth);
    oxu::SurfacePass surface;
    oxu::test::StdoutCapture log;
    compute.Load(c.moving);
    surface.Load(c.surface);
    log.Stop();
    for (GLuint buffer : {compute.storageBuffer0, compute.storageBuffer1, compute.storageBuffer2})
      FillBuffer(buffer, kCount, std::nanf(""));
    if (c.describe) surface.RunIfPending(compute, sources, grey);
    // Three moving passes with the statue settled (before it sheds) and the crowd gathered; the
    // sources are not bound to the moving program at all.
    for (int pass = 0; pass < 3; ++pass) {
      compute.Bind(9.0f + 0.25f * pass, 0.25f);
      compute.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", sourceTexture);
      compute.Dispatch();
    }
    const std::vector<float> records = ReadRecords(compute.storageBuffer0, kCount);
    std::vector<float> image(kCount * 4);
    glBindTexture(GL_TEXTURE_2D, compute.imageTexture2);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, image.data());
    int notFinite = 0, emptyShown = 0, presentShown = 0;
    double bright = 0, dark = 0;
    for (int k = 0; k < kCount; ++k) {
      for (int i = 0; i < 4; ++i) notFinite += std::isfinite(records[4 * k + i]) ? 0 : 1;
      const bool shown = records[4 * k + 3] > 0.0f;
      if (k % 4 == 0) {
        emptyShown += shown;
        continue;
      }
      presentShown += shown;
      ((k % kWidth) < kWidth / 2 ? bright : dark) += image[4 * k];
    }
    EXPECT_EQ(notFinite, 0);
    EXPECT_EQ(emptyShown, 0) << "a texel the mesh left empty stays hidden";
    if (c.describe) {
      EXPECT_EQ(presentShown, kCount * 3 / 4);
      EXPECT_GT(bright, 2.0 * dark) << "the settled colour follows each particle's own source";
      EXPECT_GT(dark, 0.0);
    } else {
      EXPECT_EQ(presentShown, 0) << "without the surface pass nothing is known of the sources";
    }
  }
  glDeleteTextures(1, &sourceTexture);
  glDeleteTextures(1, &colourTexture);
  glDeleteTextures(1, &grey);
  EXPECT_NO_GL_ERROR();
}

TEST_F(SceneComputeGL, TheSurfacePassRunsOncePerLoadAndNeverWithoutStorage) {
  ParticleComputeShader compute{};
  compute.SetSize(kWidth, kWidth);
  oxu::SurfacePass surface;
  oxu::test::StdoutCapture log;
  surface.Load("../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp");
  const std::string said = log.Stop();
  EXPECT_NE(said.find("Computer shader: ../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp"),
            std::string::npos);
  surface.RunIfPending(compute, Sources(), colours_);
  EXPECT_TRUE(surface.pending) << "no moving program and no storage yet: nothing to describe";
  oxu::test::StdoutCapture quiet;
  compute.Load("../shaders//ParticleShadowSkull/ComputeShader1.cpp");
  quiet.Stop();
  const GLuint moving = compute.program;
  FillBuffer(compute.storageBuffer2, kCount, 7.0f);
  surface.RunIfPending(compute, Sources(), colours_);
  EXPECT_FALSE(surface.pending);
  EXPECT_EQ(compute.program, moving) << "the moving program stays the compute object's own";
  const std::vector<float> described = ReadRecords(compute.storageBuffer2, kCount);
  EXPECT_EQ(described[0], 0.0f) << "no validity mark: the next moving pass starts the particle afresh";
  // Once run, it waits for the next load or change of sources.
  FillBuffer(compute.storageBuffer2, kCount, 7.0f);
  surface.RunIfPending(compute, Sources(), colours_);
  EXPECT_EQ(ReadRecords(compute.storageBuffer2, kCount)[0], 7.0f);
  surface.Invalidate();
  surface.RunIfPending(compute, Sources(), colours_);
  const std::vector<float> coolRim = ReadRecords(compute.storageBuffer2, kCount);
  EXPECT_EQ(coolRim[0], 0.0f);
  // The head's pass sets its own rim light through the compute object's setters.
  surface.Invalidate();
  surface.RunIfPending(compute, Sources(), colours_,
                       [](ParticleComputeShader& pass) { pass.SetVec3("RimLight", 1.0f, 1.0f, 1.0f); });
  const std::vector<float> brightRim = ReadRecords(compute.storageBuffer2, kCount);
  EXPECT_GT(brightRim[1], coolRim[1]) << "the packed colour of a particle lit from the side";
  EXPECT_EQ(brightRim[3], coolRim[3]) << "the rim, the order and the presence do not depend on the rim's colour";
  const GLuint first = surface.program;
  {
    oxu::test::StdoutCapture again;
    surface.Load("../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp");
    again.Stop();
  }
  EXPECT_TRUE(surface.pending);
  EXPECT_FALSE(glIsProgram(first)) << "a reload deletes the program it replaces";
  surface.Release();
  EXPECT_EQ(surface.program, 0u);
  oxu::ReleaseComputeStorage(compute);
  EXPECT_NO_GL_ERROR();
}

// The recorded figure's motion moves the drops that slide over it the way it moves on the screen. The
// scenes hold the recording with image row 0 at the top and the flow as the recorder measured it
// (y down the image): a figure over the whole picture moving right, left, down or up the image, and
// the drops that landed on it slide with it, each rain program with its own slant.
TEST_F(SceneComputeGL, TheRainOnTheRecordedFigureSlidesAsTheFigureMovesOnTheScreen) {
  struct Motion {
    const char* name;
    float fx, fy;   // the recording's flow, y down the image
    float sx, sy;   // the drops' way on the screen, y up
  } motions[] = {{"right", 0.1f, 0, 1, 0}, {"left", -0.1f, 0, -1, 0}, {"down", 0, 0.1f, 0, -1}, {"up", 0, -0.1f, 0, 1}};
  for (const char* path : {"../shaders//KinectEffect/ComputeShader1Rain.cpp", "../shaders//KinectEffectBetween/ComputeShader1.cpp"}) {
    for (const Motion& m : motions) {
      SCOPED_TRACE(testing::Message() << path << ", " << m.name);
      std::vector<float> recording(kCount * 4, 0.0f);
      for (int k = 0; k < kCount; ++k) {
        recording[4 * k] = m.fx;
        recording[4 * k + 1] = m.fy;
        recording[4 * k + 2] = 1500.0f / 256.0f;
      }
      glBindTexture(GL_TEXTURE_2D, recording_);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kWidth, kWidth, GL_RGBA, GL_FLOAT, recording.data());
      compute_path_ = "Rain";
      ParticleComputeShader compute{};
      compute.SetSize(kWidth, kWidth);
      oxu::test::StdoutCapture log;
      compute.Load(path);
      const std::string text = log.Stop();
      ASSERT_EQ(LinkStatus(compute.program), GL_TRUE) << text;
      // Passes of a tenth of a second, the rain faded in: the drops on the figure take its motion
      // (0.58 a second) and most stay on it.
      for (int k = 0; k < 5; ++k) Pass(compute, 5.0f + 0.1f * static_cast<float>(k), 0.1f);
      const std::vector<float> velocities = ReadRecords(compute.storageBuffer1, kCount);
      double along = 0, across = 0;
      int landed = 0;
      for (int k = 0; k < kCount; ++k) {
        const float* v = &velocities[4 * k];
        if (v[3] <= 0.0f) continue;  // not on the figure
        ++landed;
        // The slide's own pull down the figure taken out.
        const double vx = v[0], vy = v[1] + 0.28;
        along += vx * m.sx + vy * m.sy;
        across += std::fabs(vx * m.sy - vy * m.sx);
      }
      ASSERT_GT(landed, kCount / 3);
      EXPECT_GT(along / landed, 0.3) << "the drops do not move with the figure";
      EXPECT_LT(across / landed, 0.2) << "the drops move across the figure's motion";
      oxu::ReleaseComputeStorage(compute);
    }
  }
  EXPECT_NO_GL_ERROR();
}

// A 32 x 32 crowd of particles, each on its own pixel of a 64 x 64 eye target at one eye distance,
// drawn with a scene's point program in the state of the scenes' particle draw: how many of them
// reach the picture (a particle counts when its own pixel is lit).
struct CrowdCase {
  const char* vertex;
  const char* fragment;
  float distance;
  float sizeFactor;  // the record's w: 0 hides the particle
  int drawn;         // of the 1024
  bool fromImage = false;  // the program reads the records from "PositionTexture", not from the buffer
};

class ScenePointsGL : public GLTest {};

TEST_F(ScenePointsGL, ThePointProgramsDrawTheirShareOfADistantCrowd) {
  constexpr int kSide = 32, kCrowd = kSide * kSide, kTarget = 64;
  const char* rainbowV = "../shaders/ParticleShadowRainbow/v_particles.cpp";
  const char* rainbowF = "../shaders/ParticleShadowRainbow/f_particles.cpp";
  const char* skullV = "../shaders/ParticleShadowSkull/v_particles.cpp";
  const char* skullF = "../shaders/ParticleShadowSkull/f_particles.cpp";
  const char* boatV = "../shaders/ParticleShadowBoat/v_particles.cpp";
  const char* boatF = "../shaders/ParticleShadowBoat/f_particles.cpp";
  const char* walkerV = "../shaders/particleShadow/v_particles.cpp";
  const char* walkerF = "../shaders/particleshadow/f_particles.cpp";
  const char* forestV = "../shaders/ParticleShadowForest/v_particles.cpp";
  const char* forestF = "../shaders/ParticleShadowForest/f_particles.cpp";
  const char* rainV = "../shaders/KinectEffect/v_particlesRain.cpp";
  const char* rainF = "../shaders/KinectEffect/f_particles.cpp";
  const char* startV = "../shaders/KinectEffect/v_particlesstart.cpp";
  const char* startF = "../shaders/KinectEffect/f_particlesstart.cpp";
  const CrowdCase cases[] = {
      // The rainbow's crowd and the skull's statues: every particle at every distance, none whose
      // record hides it.
      {rainbowV, rainbowF, 3.0f, 1.0f, kCrowd},
      {rainbowV, rainbowF, 8.0f, 1.0f, kCrowd},
      {rainbowV, rainbowF, 20.0f, 1.0f, kCrowd},
      {rainbowV, rainbowF, 3.0f, 0.0f, 0},
      {skullV, skullF, 3.0f, 1.0f, kCrowd},
      {skullV, skullF, 8.0f, 1.0f, kCrowd},
      {skullV, skullF, 20.0f, 1.0f, kCrowd},
      {skullV, skullF, 3.0f, 0.0f, 0},
      // The boat's, the walking figure's, the forest's and the recorded figure's programs draw every
      // particle at any distance, and none whose size factor is 0.
      {boatV, boatF, 3.0f, 1.0f, kCrowd},
      {boatV, boatF, 8.0f, 1.0f, kCrowd},
      {boatV, boatF, 20.0f, 1.0f, kCrowd},
      {boatV, boatF, 3.0f, 0.0f, 0},
      {walkerV, walkerF, 5.0f, 1.0f, kCrowd, true},
      {walkerV, walkerF, 8.0f, 1.0f, kCrowd, true},
      {walkerV, walkerF, 20.0f, 1.0f, kCrowd, true},
      {walkerV, walkerF, 3.0f, 0.0f, 0, true},
      {forestV, forestF, 5.0f, 1.0f, kCrowd},
      {forestV, forestF, 8.0f, 1.0f, kCrowd},
      {forestV, forestF, 20.0f, 1.0f, kCrowd},
      {forestV, forestF, 3.0f, 0.0f, 0},
      {rainV, rainF, 2.0f, 1.0f, kCrowd},
      {rainV, rainF, 4.0f, 1.0f, kCrowd},
      {rainV, rainF, 20.0f, 1.0f, kCrowd},
      {rainV, rainF, 2.0f, 0.0f, 0},
      {startV, startF, 2.0f, 1.0f, kCrowd},
      {startV, startF, 4.0f, 1.0f, kCrowd},
      {startV, startF, 20.0f, 1.0f, kCrowd},
      {startV, startF, 2.0f, 0.0f, 0},
  };
  VREngine2 renderer;
  renderer.renderWidth = renderer.renderHeight = kTarget;
  RenderTargetSlot& eye = renderer.targets[VREngine2::kEyeSlotLeft];
  ASSERT_TRUE(renderer.CreateTarget(kTarget, kTarget, eye));
  // Clip x and y are the record's own, clip w its z: the eye distance is z, the pixel x / z, y / z.
  const float camera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const GLuint white = FloatTexture(kSide, kSide, std::vector<float>(kCrowd * 4, 1.0f));
  for (const CrowdCase& c : cases) {
    SCOPED_TRACE(std::string(c.vertex) + " at " + std::to_string(c.distance));
    std::vector<float> records(kCrowd * 4);
    for (int k = 0; k < kCrowd; ++k) {
      const float pixelX = 2.0f * (k % kSide) + 0.5f, pixelY = 2.0f * (k / kSide) + 0.5f;
      records[4 * k] = (pixelX / 32.0f - 1.0f) * c.distance;
      records[4 * k + 1] = (pixelY / 32.0f - 1.0f) * c.distance;
      records[4 * k + 2] = c.distance;
      records[4 * k + 3] = c.sizeFactor;
    }
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, records.size() * sizeof(float), records.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    oxu::test::StdoutCapture log;
    TShader points;
    points.Load(c.vertex, c.fragment);
    log.Stop();
    ASSERT_EQ(LinkStatus(points.Program), GL_TRUE);
    points.Bind();
    points.SetMat4("MVP", camera);
    points.SetMat4("MVP2", camera);
    points.SetFloat("ttime", 0.0f);
    points.SetFloat("Invocation", static_cast<float>(kSide));
    points.SetFloat("ScreenSize", static_cast<float>(kTarget));
    points.SetTexture(GL_TEXTURE_2D, 3, "ColorTexture", white);
    const GLuint positions = c.fromImage ? FloatTexture(kSide, kSide, records) : 0;
    if (c.fromImage) points.SetTexture(GL_TEXTURE_2D, 4, "PositionTexture", positions);
    renderer.BeginEyeTarget(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    oxu::DrawParticlePoints(buffer, kCrowd);
    renderer.ResolveEyeTarget(0);
    const std::vector<std::uint8_t> pixels = oxu::test::ReadTextureRGBA(eye.framebuffer.ColorTextures[0]);
    int drawn = 0;
    for (int k = 0; k < kCrowd; ++k) {
      const size_t pixel = 4 * (static_cast<size_t>(2 * (k / kSide)) * kTarget + 2 * (k % kSide));
      drawn += pixels[pixel] > 0 ? 1 : 0;
    }
    EXPECT_EQ(drawn, c.drawn);
    glUseProgram(0);
    glDeleteBuffers(1, &buffer);
    if (positions) glDeleteTextures(1, &positions);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteTextures(1, &white);
  EXPECT_NO_GL_ERROR();
}

// The point programs that round their points place each point's centre in window pixels from
// "ScreenSize" (the render width) and the render height they find from the projection's aspect. On
// a target that is not square, as the headset's eye targets are (756 x 840), seen through a camera
// with square pixels at that size, every particle of a crowd spread over the whole target must light
// its own pixel as the middle of its disc, as bright as a lone particle in the middle of a square
// target: a centre found at another height drops the particles as lying outside their own discs (the
// forest), or darkens them as rims (the others). Every vertex program under shaders/ that hands its fragment stage such a centre is walked,
// with the fragment program of its own name in its folder or else the folder's f_particles.cpp.
TEST_F(ScenePointsGL, EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget) {
  namespace fs = std::filesystem;
  constexpr int kWidth = 54, kHeight = 60, kStep = 3;
  constexpr int kCols = kWidth / kStep, kRows = kHeight / kStep, kCrowd = kCols * kRows;
  struct Pair {
    std::string vertex, fragment;
  };
  std::vector<Pair> pairs;
  for (const fs::directory_entry& folder : fs::directory_iterator("../shaders")) {
    if (!folder.is_directory()) continue;
    for (const fs::directory_entry& file : fs::directory_iterator(folder.path())) {
      const std::string name = file.path().filename().string();
      if (name.rfind("v_", 0) != 0) continue;
      std::ifstream in(file.path());
      std::stringstream text;
      text << in.rdbuf();
      if (text.str().find("out vec3 vCentre") == std::string::npos) continue;
      fs::path fragment = folder.path() / ("f_" + name.substr(2));
      if (!fs::exists(fragment)) fragment = folder.path() / "f_particles.cpp";
      pairs.push_back({file.path().string(), fragment.string()});
    }
  }
  std::sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.vertex < b.vertex; });
  ASSERT_GE(pairs.size(), 7u) << "the show's, boat's, forest's, rainbow's, skull's, Kinect's and statue's programs";
  VREngine2 renderer;
  renderer.renderWidth = kWidth;
  renderer.renderHeight = kHeight;
  RenderTargetSlot& eye = renderer.targets[VREngine2::kEyeSlotLeft];
  ASSERT_TRUE(renderer.CreateTarget(kWidth, kHeight, eye));
  VREngine2 squareRenderer;
  squareRenderer.renderWidth = squareRenderer.renderHeight = kWidth;
  RenderTargetSlot& square = squareRenderer.targets[VREngine2::kEyeSlotLeft];
  ASSERT_TRUE(squareRenderer.CreateTarget(kWidth, kWidth, square));
  // A symmetric projection with square pixels at 54 x 60: clip x = x, clip y = 0.9 y, clip w = z.
  const float across = 1.0f, down = static_cast<float>(kWidth) / kHeight;
  const float camera[16] = {across, 0, 0, 0, 0, down, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const float squareCamera[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Grey, so the brighter middle of a disc and its darker rim both stay below white.
  std::vector<float> grey(kCrowd * 4, 0.5f);
  for (int k = 0; k < kCrowd; ++k) grey[4 * k + 3] = 1.0f;
  const GLuint greyTexture = FloatTexture(kCols, kRows, grey);
  constexpr float kDistance = 6.0f;
  std::vector<float> records(kCrowd * 4);
  for (int k = 0; k < kCrowd; ++k) {
    const float pixelX = kStep * (k % kCols) + 1.5f, pixelY = kStep * (k / kCols) + 1.5f;
    records[4 * k] = (2.0f * pixelX / kWidth - 1.0f) * kDistance / across;
    records[4 * k + 1] = (2.0f * pixelY / kHeight - 1.0f) * kDistance / down;
    records[4 * k + 2] = kDistance;
    records[4 * k + 3] = 1.0f;
  }
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, records.size() * sizeof(float), records.data(), GL_STATIC_DRAW);
  // The lone particle in the middle of pixel (26, 26) of the square target.
  const float middle = (2.0f * 26.5f / kWidth - 1.0f) * kDistance;
  const float lone[4] = {middle, middle, kDistance, 1.0f};
  GLuint loneBuffer = 0;
  glGenBuffers(1, &loneBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, loneBuffer);
  glBufferData(GL_ARRAY_BUFFER, sizeof lone, lone, GL_STATIC_DRAW);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  const auto drawInto = [&](VREngine2& target, GLuint records, int count) {
    target.BeginEyeTarget(0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    oxu::DrawParticlePoints(records, count);
    target.ResolveEyeTarget(0);
  };
  for (const Pair& pair : pairs) {
    SCOPED_TRACE(pair.vertex + " with " + pair.fragment);
    oxu::test::StdoutCapture log;
    TShader points;
    points.Load(pair.vertex.c_str(), pair.fragment.c_str());
    const std::string text = log.Stop();
    ASSERT_EQ(LinkStatus(points.Program), GL_TRUE) << text;
    points.Bind();
    const auto view = [&](const float* m) {
      points.SetMat4("MVP", m);
      points.SetMat4("MVP2", m);
      points.SetMat4("MP", m);
    };
    points.SetMat4("MV", identity);
    points.SetFloat("ttime", 0.0f);
    points.SetFloat("Invocation", static_cast<float>(kCols));
    points.SetFloat("ScreenSize", static_cast<float>(kWidth));
    points.SetTexture(GL_TEXTURE_2D, 3, "ColorTexture", greyTexture);
    view(squareCamera);
    drawInto(squareRenderer, loneBuffer, 1);
    const int middleValue =
        oxu::test::ReadTextureRGBA(square.framebuffer.ColorTextures[0])[4 * (26 * kWidth + 26)];
    ASSERT_GT(middleValue, 0) << "the lone particle on the square target";
    view(camera);
    drawInto(renderer, buffer, kCrowd);
    const std::vector<std::uint8_t> pixels = oxu::test::ReadTextureRGBA(eye.framebuffer.ColorTextures[0]);
    int drawn = 0, lowest = kRows, highest = -1;
    for (int k = 0; k < kCrowd; ++k) {
      const int row = k / kCols;
      const size_t pixel = 4 * (static_cast<size_t>(kStep * row + 1) * kWidth + kStep * (k % kCols) + 1);
      if (std::abs(pixels[pixel] - middleValue) > 2) continue;
      ++drawn;
      lowest = std::min(lowest, row);
      highest = std::max(highest, row);
    }
    EXPECT_EQ(drawn, kCrowd) << "rows " << lowest << " to " << highest << " of 0 to " << kRows - 1
                             << " drawn as the middles of their discs";
    glUseProgram(0);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteBuffers(1, &buffer);
  glDeleteBuffers(1, &loneBuffer);
  glDeleteTextures(1, &greyTexture);
  EXPECT_NO_GL_ERROR();
}

// A 64 x 64 target with the eye target's three outputs, one sample, and the engine's camera at the
// origin looking 45 degrees up (the desktop camera's near and far planes).
class SceneLookGL : public GLTest {
 protected:
  static constexpr int kSide = 64;
  void SetUp() override {
    GLTest::SetUp();
    ASSERT_EQ(target_.Create(kSide, kSide, 0), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
    engine_.Width = engine_.Height = kSide;
    engine_.SetCamera(TVector(0, 0, 0), TVector(0, 0.7f, -0.7f), TVector(0, 1, 0), 60.0f);
  }
  void TearDown() override {
    target_.Unbind();
    target_.Delete();
    glUseProgram(0);
    GLTest::TearDown();
  }
  // Builds the program from its two files, quietly; the build log when it does not link.
  static ::testing::AssertionResult Built(TShader& program, const char* vertex, const char* fragment) {
    oxu::test::StdoutCapture log;
    program.Load(vertex, fragment);
    const std::string text = log.Stop();
    if (LinkStatus(program.Program) == GL_TRUE) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << vertex << " + " << fragment << " does not link:\n" << text;
  }
  // Draws into the cleared target and returns output 0 as RGBA bytes.
  std::vector<std::uint8_t> Picture(const std::function<void()>& draw) {
    target_.BindDrawBuffers(3);
    glViewport(0, 0, kSide, kSide);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw();
    glUseProgram(0);
    glDisable(GL_BLEND);
    target_.Resolve(1, false);
    return oxu::test::ReadTextureRGBA(target_.ColorTextures[0]);
  }
  static double Brightness(const std::vector<std::uint8_t>& rgba, int x0, int x1) {
    double sum = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = x0; x < x1; ++x) {
        const std::uint8_t* p = &rgba[4 * (static_cast<size_t>(y) * kSide + x)];
        sum += p[0] + p[1] + p[2];
      }
    return sum / (3.0 * kSide * (x1 - x0));
  }
  // A 4 x 4 texture of one colour.
  GLuint Texture(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    std::vector<std::uint8_t> texels(4 * 4 * 4, 255);
    for (size_t i = 0; i < texels.size(); i += 4) {
      texels[i] = red;
      texels[i + 1] = green;
      texels[i + 2] = blue;
    }
    const GLuint texture = oxu::test::RGBATexture(4, 4, texels.data(), GL_LINEAR);
    textures_.push_back(texture);
    return texture;
  }

  TFrameBuffer target_;
  Data_Interface engine_;
  std::vector<GLuint> textures_;
};

// Each production scene's sky program drawn as its scene draws its sky cube around the camera (the
// uniforms, the half size, the blending and colour its scene sets): the sky picture reaches the
// picture, a white one brighter than a black one, and in its own hue (a red one redder than blue, a
// blue one bluer than red) but on the boat's night sky, which takes only the picture's brightness as
// faint cloud over its gradient.
struct SkyCase {
  const char* scene;
  const char* vertex;
  const char* fragment;
  std::function<void(TShader&, const Data_Interface&, GLuint)> draw;
  bool inItsHue = true;
};

class SkyProgramsGL : public SceneLookGL {};

TEST_F(SkyProgramsGL, EachScenesSkyProgramShowsItsSkyPicture) {
  const SkyCase cases[] = {
      {"Part_ParticleShadowBoat", "../shaders/common/v_fixed4.cpp", "../shaders/common/f_fixedtexture4.cpp",
       [](TShader& sky, const Data_Interface& e, GLuint picture) {
         oxu::DrawSkyCube(sky, e, 10.0f, TMat4::Rotate(TVec3(0, 1, 0), 12.0f), picture, 144.08f);
       },
       false},
      {"Part_ParticleShadowRainbow", "../shaders/common/v_fixed3.cpp", "../shaders/common/f_fixedtexture3.cpp",
       [](TShader& sky, const Data_Interface& e, GLuint picture) {
         oxu::DrawSkyCube(sky, e, 10.0f, TMat4::Rotate(TVec3(1, 0, 0), 20.0f), picture, 68.0f);
       }},
      {"Part_ParticleShadowSkull", "../shaders/common/v_fixed2.cpp", "../shaders/common/f_fixedtexture2.cpp",
       [](TShader& sky, const Data_Interface& e, GLuint picture) {
         sky.Bind();
         sky.SetFloat("ttime", 10.0f);
         sky.SetMat4("MV", e.MVP);
         sky.SetMat4("Local", TMat4::Rotate(TVec3(1.0f, 0.7f, 0.0f).Normalized(), 142.0f).m);
         sky.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", picture);
         glDisable(GL_CULL_FACE);
         glColor3f(0.6f, 0.6f, 0.6f);
         DrawSkyboxCube(12.0f);
       }},
      {"Part_DEMOLidarTree", "../shaders/common/v_fixed4c.cpp", "../shaders/common/f_fixedtexture4c.cpp",
       [](TShader& sky, const Data_Interface& e, GLuint picture) {
         sky.Bind();
         sky.SetFloat("ttime", 10.0f);
         sky.SetFloat("height", e.Height);
         sky.SetMat4("MV", e.MVP);
         sky.SetMat4("Local", TMat4::Rotate(TVec3(0, 1, 0), 172.0f).m);
         sky.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", picture);
         oxu::DrawAddedSkyCube(40.8f, true);
       }},
      {"Part_LidarAO", "../shaders/common/v_fixed4b.cpp", "../shaders/common/f_fixedtexture4b.cpp",
       [](TShader& sky, const Data_Interface& e, GLuint picture) {
         float projection[16];
         oxu::ReadScenePerspective(e, 60.0, 0.001, 0.4, projection);
         sky.Bind();
         sky.SetFloat("ttime", 50.0f);
         sky.SetFloat("height", e.Height);
         sky.SetMat4("MV", e.View);
         sky.SetMat4("MP", projection);
         sky.SetMat4("Local", TMat4::Rotate(TVec3(0, 1, 0), 0.0f).m);
         sky.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", picture);
         oxu::DrawAddedSkyCube(0.034f, true);
       }},
  };
  const GLuint white = Texture(255, 255, 255), black = Texture(0, 0, 0), red = Texture(255, 0, 0),
               blue = Texture(0, 0, 255);
  const auto channel = [](const std::vector<std::uint8_t>& rgba, int c) {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i + c];
    return sum / (rgba.size() / 4);
  };
  for (const SkyCase& c : cases) {
    SCOPED_TRACE(c.scene);
    TShader sky;
    ASSERT_TRUE(Built(sky, c.vertex, c.fragment));
    const double lit = Brightness(Picture([&] { c.draw(sky, engine_, white); }), 0, kSide);
    const double dark = Brightness(Picture([&] { c.draw(sky, engine_, black); }), 0, kSide);
    EXPECT_GT(lit, dark + 4.0) << "white sky " << lit << ", black sky " << dark;
    if (!c.inItsHue) continue;
    const std::vector<std::uint8_t> redSky = Picture([&] { c.draw(sky, engine_, red); });
    const std::vector<std::uint8_t> blueSky = Picture([&] { c.draw(sky, engine_, blue); });
    EXPECT_GT(channel(redSky, 0), channel(redSky, 2) + 3.0) << "a red sky picture";
    EXPECT_GT(channel(blueSky, 2), channel(blueSky, 0) + 3.0) << "a blue sky picture";
  }
  glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
  EXPECT_NO_GL_ERROR();
}

// Each production scene's sky vertex program turns its cube by the turn its scene hands over as
// "Local" (a row-major TMat4, as stored): drawn with a direction-coloured fragment program and a
// quarter turn, the view straight ahead sees the cube direction the turn brings there.
TEST_F(SkyProgramsGL, EachScenesSkyProgramTurnsItsCubeByItsScenesTurn) {
  struct TurnCase {
    const char* scene;
    const char* vertex;
    bool ownProjection;  // "MV" the view and "MP" the projection, else "MV" the view-projection
  } cases[] = {
      {"Part_ParticleShadowBoat", "../shaders/common/v_fixed4.cpp", false},
      {"Part_ParticleShadowRainbow", "../shaders/common/v_fixed3.cpp", false},
      {"Part_ParticleShadowSkull", "../shaders/common/v_fixed2.cpp", false},
      {"Part_DEMOLidarTree", "../shaders/common/v_fixed4c.cpp", false},
      {"Part_LidarAO", "../shaders/common/v_fixed4b.cpp", true},
  };
  const std::filesystem::path probe = std::filesystem::temp_directory_path() /
                                      ("oxu_sky_direction_" + std::to_string(::getpid()) + ".cpp");
  std::ofstream(probe) << "#version 330 compatibility\nin vec3 vDirection;\nout vec4 colour;\n"
                          "void main() { colour = vec4(normalize(vDirection) * 0.5 + 0.5, 1.0); }\n";
  engine_.SetCamera(TVector(0, 0, 0), TVector(0, 0, -1), TVector(0, 1, 0), 60.0f);
  for (const TMat4& turn : {TMat4::Rotate(TVec3(0, 1, 0), 90.0f), TMat4::Rotate(TVec3(1, 0, 0), 90.0f)}) {
    // The cube direction seen straight ahead (-z): the turn's inverse applied to it.
    const TVec3 seen = turn.Transpose() * TVec3(0, 0, -1);
    for (const TurnCase& c : cases) {
      SCOPED_TRACE(c.scene);
      TShader sky;
      ASSERT_TRUE(Built(sky, c.vertex, probe.c_str()));
      const std::vector<std::uint8_t> picture = Picture([&] {
        sky.Bind();
        sky.SetMat4("MV", c.ownProjection ? engine_.View : engine_.MVP);
        if (c.ownProjection) sky.SetMat4("MP", engine_.Projection);
        sky.SetMat4("Local", turn.m);
        glDisable(GL_CULL_FACE);
        glDisable(GL_DEPTH_TEST);
        DrawSkyboxCube(1.0f);
        glEnable(GL_DEPTH_TEST);
      });
      const std::uint8_t* middle = &picture[4 * (static_cast<size_t>(kSide / 2) * kSide + kSide / 2)];
      const float want[3] = {seen.x, seen.y, seen.z};
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(middle[k] / 255.0 * 2.0 - 1.0, want[k], 0.1) << "direction component " << k;
    }
  }
  std::filesystem::remove(probe);
  EXPECT_NO_GL_ERROR();
}

// Each production scene's cloud program drawn as its scene draws its points (the matrices and
// uniforms its scene hands over, point sizes from the program): two points a tenth of their distance
// either side of the camera's line of sight, the left one closed (value 0, a point no view of the bake
// saw; the scan's weakest return), the right one open (value 1): the open point is the brighter.
struct CloudCase {
  const char* scene;
  const char* vertex;
  const char* fragment;
  float stored;  // the cloud's stored units per unit of the scene (the near town's thousandths)
  float closed;  // the smaller value
  std::function<void(TShader&, const Data_Interface&)> uniforms;
};

class CloudProgramsGL : public SceneLookGL {};

TEST_F(CloudProgramsGL, EachScenesCloudProgramLightsItsPointsByTheirValue) {
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The scan programs of the lidar tree and the lidar prototypes: the whole scan ("cut" 1), its
  // projector the camera.
  const auto scan = [&identity](TShader& p, const Data_Interface& e) {
    p.SetFloat("IsReflection", 0.0f);
    p.SetFloat("ttime", 10.0f);
    p.SetFloat("cut", 1.0f);
    p.SetMat4("MV_Proj", e.MVP);
    p.SetMat4("MV", e.MVP);
    p.SetMat4("Local", identity);
  };
  const CloudCase cases[] = {
      {"Part_LidarAO", "../shaders/LidarAO/v_Material1.cpp", "../shaders/LidarAO/f_Material1.cpp", 1.0f, 0.0f,
       [](TShader& p, const Data_Interface& e) {
         p.SetFloat("ttime", 10.0f);
         p.SetMat4("MV", e.View);
         p.SetMat4("MP", e.Projection);
         p.SetFloat("pass", 1.0f);
       }},
      {"Part_LidarAOStart", "../shaders/LidarAOStart/v_Material1.cpp", "../shaders/LidarAOStart/f_Material1.cpp", 1.0f,
       0.0f,
       [](TShader& p, const Data_Interface& e) {
         p.SetFloat("effect", 10.0f);
         p.SetFloat("ttime", 10.0f);
         p.SetMat4("MV", e.View);
         p.SetMat4("MP", e.Projection);
         p.SetFloat("ScreenSize", e.Width);
         p.SetFloat("pass", 0.0f);
       }},
      {"Part_DEMOLidarTree near town", "../shaders/DEMOLidarTree/v_Material1City.cpp",
       "../shaders/DEMOLidarTree/f_Material1City.cpp", 0.001f, 0.0f,
       [&identity](TShader& p, const Data_Interface& e) {
         p.SetFloat("ttime", 60.0f);
         p.SetMat4("MV", e.MVP);
         p.SetMat4("Local", identity);
         p.SetFloat("pass", 1.0f);
       }},
      {"Part_DEMOLidarTree far town", "../shaders/DEMOLidarTree/v_Material1City2.cpp",
       "../shaders/DEMOLidarTree/f_Material1City.cpp", 1.0f, 0.0f,
       [&identity](TShader& p, const Data_Interface& e) {
         p.SetFloat("ttime", 5.0f);
         p.SetMat4("MV", e.MVP);
         p.SetMat4("Local", identity);
         p.SetFloat("pass", 1.0f);
       }},
      {"Part_DEMOLidarTree scan", "../shaders/DEMOLidarTree/v_MaterialRenderer1.cpp",
       "../shaders/DEMOLidarTree/f_MaterialRenderer1.cpp", 1.0f, 0.5f, scan},
      {"Part_Lidar scan", "../shaders/lidar/v_MaterialRenderer1.cpp", "../shaders/lidar/f_MaterialRenderer1.cpp", 1.0f,
       0.5f, scan},
  };
  // The line of sight and the side, 2 units out.
  const TVector ahead(0, 0.7f * 2 / std::sqrt(0.98f), -0.7f * 2 / std::sqrt(0.98f)), side(0.2f, 0, 0);
  for (const CloudCase& c : cases) {
    SCOPED_TRACE(c.scene);
    TShader program;
    ASSERT_TRUE(Built(program, c.vertex, c.fragment));
    TPointCloud cloud;
    cloud.count = 2;
    const TVector left = ahead - side, right = ahead + side;
    cloud.points.reset(new float[8]{left.x * c.stored, left.y * c.stored, left.z * c.stored, c.closed,
                                    right.x * c.stored, right.y * c.stored, right.z * c.stored, 1.0f});
    cloud.Upload();
    const std::vector<std::uint8_t> picture = Picture([&] {
      glEnable(GL_DEPTH_TEST);
      glEnable(GL_POINT_SMOOTH);
      glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
      program.Bind();
      c.uniforms(program, engine_);
      cloud.Draw(1.0f, false);
      glDisableClientState(GL_VERTEX_ARRAY);
    });
    const double closed = Brightness(picture, 0, kSide / 2), open = Brightness(picture, kSide / 2, kSide);
    EXPECT_GT(open, 0.0) << "the open point is drawn";
    EXPECT_GT(open, 1.2 * closed) << "open " << open << ", closed " << closed;
  }
  EXPECT_NO_GL_ERROR();
}

// The black figures of the production scenes, drawn as their scenes draw them ("MV" the camera,
// "Local" the placement, the current colour red as the boat leaves it between its pairs of statues)
// over a lit picture, face on: the boat's statues on its black program and the lidar tree's walkers
// on its figure program with "IsBlack" 1 are black silhouettes that cover what lies behind.
TEST_F(SceneLookGL, TheBlackFiguresCoverWhatLiesBehindInBlack) {
  const struct {
    const char* scene;
    const char* vertex;
    const char* fragment;
  } cases[] = {{"Part_ParticleShadowBoat", "../shaders/common/v_fixed.cpp", "../shaders/common/f_fixedBlack.cpp"},
               {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_Material1.cpp", "../shaders/DEMOLidarTree/f_Material1.cpp"}};
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    TShader black;
    ASSERT_TRUE(Built(black, c.vertex, c.fragment));
    const std::vector<std::uint8_t> picture = Picture([&] {
      glUseProgram(0);
      for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
        glMatrixMode(mode);
        glLoadIdentity();
      }
      glDisable(GL_DEPTH_TEST);
      glColor3f(0.9f, 0.9f, 0.9f);
      glRectf(-1, -1, 1, 1);
      black.Bind();
      black.SetMat4("MV", identity);
      black.SetMat4("Local", identity);
      black.SetInt("IsBlack", 1);
      black.SetInt("IsReflection", 0);
      glColor3f(1, 0, 0);
      glRectf(0, -1, 1, 1);
    });
    EXPECT_GT(Brightness(picture, 0, kSide / 2), 200.0) << "the lit picture beside the figure";
    EXPECT_LT(Brightness(picture, kSide / 2 + 2, kSide - 2), 4.0) << "the figure";
  }
  EXPECT_NO_GL_ERROR();
}

// The lidar tree's frame quad on its frame program, as the scene draws it ("IsFrame" 0, depth test
// off) over what lies behind: the floral tile's strokes become green lace, and between them the
// picture behind shows through.
TEST_F(SceneLookGL, TheLidarTreesFrameIsGreenLaceOverWhatLiesBehind) {
  TShader frame;
  ASSERT_TRUE(Built(frame, "../shaders/DEMOLidarTree/v_Material1green.cpp", "../shaders/DEMOLidarTree/f_Material1Green.cpp"));
  // The tile: a stroke on its left half, a gap on its right.
  const std::uint8_t tile[8] = {255, 255, 255, 255, 0, 0, 0, 255};
  const GLuint floral = oxu::test::RGBATexture(2, 1, tile, GL_NEAREST);
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const std::vector<std::uint8_t> picture = Picture([&] {
    glUseProgram(0);
    for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW, GL_TEXTURE}) {
      glMatrixMode(mode);
      glLoadIdentity();
    }
    glDisable(GL_DEPTH_TEST);
    glColor3f(0.5f, 0.5f, 0.5f);
    glRectf(-1, -1, 1, 1);
    frame.Bind();
    frame.SetMat4("MV", identity);
    frame.SetMat4("Local", identity);
    frame.SetMat4("LocalMV", identity);
    frame.SetFloat("IsFrame", 0.0f);
    frame.SetFloat("ttime", 10.0f);
    frame.SetTexture(GL_TEXTURE_2D, 12, "texture2d_floral", floral);
    DrawFullscreenQuad();
  });
  glDeleteTextures(1, &floral);
  const auto at = [&](int x, int channel) { return picture[4 * (static_cast<size_t>(kSide / 2) * kSide + x) + channel]; };
  const int stroke = kSide / 4, gap = 3 * kSide / 4;
  EXPECT_GT(at(stroke, 1), at(stroke, 0) + 40) << "the stroke is green";
  EXPECT_GT(at(stroke, 1), at(stroke, 2) + 20) << "the stroke is green";
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(at(gap, c), 128, 2) << "the picture behind shows through the gap";
  EXPECT_NO_GL_ERROR();
}

// The lidar tree's statue program draws its figure as placed, and with "Flip" 1 (the logo plane's
// second drawing) mirrored in the ground at y 0; its bird program beats the wings (the parts away
// from the body along z) with its clock.
TEST_F(SceneLookGL, TheLidarTreesLogoMirrorsInTheGroundAndItsBirdsBeatTheirWings) {
  TShader statue, bird;
  ASSERT_TRUE(Built(statue, "../shaders/DEMOLidarTree/v_Material1Agalma.cpp", "../shaders/DEMOLidarTree/f_Material1Agalma.cpp"));
  ASSERT_TRUE(Built(bird, "../shaders/DEMOLidarTree/v_Material1Bird.cpp", "../shaders/DEMOLidarTree/f_Material1Agalma.cpp"));
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Drawn with "MV" := camera, "Local" the identity, a grey mesh facing the camera.
  const auto draw = [&](TShader& program, const float* camera, const std::function<void()>& uniforms,
                        const std::function<void()>& mesh) {
    return Picture([&] {
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_CULL_FACE);
      program.Bind();
      program.SetMat4("MV", camera);
      program.SetMat4("Local", identity);
      uniforms();
      glVertexAttrib3f(2, 0, 0, 1);
      glVertexAttrib3f(3, 0.6f, 0.6f, 0.6f);
      mesh();
      glVertexAttrib4f(2, 0, 0, 0, 1);
      glVertexAttrib4f(3, 0, 0, 0, 1);
    });
  };
  const auto lit = [](const std::vector<std::uint8_t>& rgba, int y0, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = 0; x < kSide; ++x) sum += rgba[4 * (static_cast<size_t>(y) * kSide + x)];
    return sum;
  };
  // The logo plane: a strip from y 0.2 to 0.8, seen from the front.
  const auto logo = [&](float flip) {
    return draw(statue, identity, [&] { statue.SetFloat("Flip", flip); }, [] { glRectf(-0.5f, 0.2f, 0.5f, 0.8f); });
  };
  const std::vector<std::uint8_t> upright = logo(0.0f), mirrored = logo(1.0f);
  EXPECT_GT(lit(upright, kSide / 2, kSide), 0.0) << "drawn as placed, above the ground";
  EXPECT_EQ(lit(upright, 0, kSide / 2), 0.0);
  EXPECT_GT(lit(mirrored, 0, kSide / 2), 0.0) << "mirrored below the ground";
  EXPECT_EQ(lit(mirrored, kSide / 2, kSide), 0.0);
  // A flat bird, its wings out to 0.8 either side of the body along z, seen from above (world z
  // across the view, x up it): level, the wings reach their full span; a quarter beat on they stand
  // raised, and seen from above their tips have drawn in.
  const float above[16] = {0, 1, 0, 0, 0, 0, 0.5f, 0, 1, 0, 0, 0, 0, 0, 0.5f, 1};
  const auto wings = [&](float time) {
    return draw(bird, above, [&] { bird.SetFloat("ttime", time); }, [] {
      glBegin(GL_QUADS);
      glVertex3f(-0.2f, 0, -0.8f);
      glVertex3f(0.2f, 0, -0.8f);
      glVertex3f(0.2f, 0, 0.8f);
      glVertex3f(-0.2f, 0, 0.8f);
      glEnd();
    });
  };
  const std::vector<std::uint8_t> level = wings(0.0f), raised = wings(3.14159265f / 18.0f);
  int moved = 0;
  for (size_t i = 0; i < level.size(); i += 4) moved += (level[i] > 0) != (raised[i] > 0);
  EXPECT_GT(moved, 20) << "the wings beat";
  EXPECT_NO_GL_ERROR();
}

}  // namespace
