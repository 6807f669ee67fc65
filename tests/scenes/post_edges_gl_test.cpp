// The post passes at the edges of the picture, on the real driver and through the renderer's post
// pass: the resolved scene textures repeat (GL_REPEAT, as the render targets leave them), so a read
// that strays past one edge would bring in the opposite one. A frame bright along one edge must leave
// the opposite edge as a plain frame leaves it, for the show's post pass and for every other
// production scene's. The quarter-size inputs (the blur of the quarter-size target, the town's
// optical flow) repeat too and are read with GL_LINEAR at the picture's own texel centres, which at
// the outermost rows and columns lie less than half a quarter-size texel from the edge: they are
// bright (or moving) along the same edge. The prototype scenes' blur and post programs, and the night
// sea's screen-space reflection, are held to the same rule. The same passes show the scene colour
// and the blur their scenes hand them, and those of the scenes that fade are black at the scene's
// start and at its own end. And the show's credit images keep the state they are loaded with
// (GL_LINEAR, clamped, level 0 only) while the post pass still draws a glow around them.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "render/TShader.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/Part_Other.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GLTest;
using oxu::test::LinkStatus;

constexpr int kSize = 64;
constexpr int kBand = 3;  // texels of the bright edge

enum class Edge { Bottom, Top, Left, Right };

const char* EdgeName(Edge edge) {
  switch (edge) {
    case Edge::Bottom: return "bottom";
    case Edge::Top: return "top";
    case Edge::Left: return "left";
    default: return "right";
  }
}

Edge Opposite(Edge edge) {
  switch (edge) {
    case Edge::Bottom: return Edge::Top;
    case Edge::Top: return Edge::Bottom;
    case Edge::Left: return Edge::Right;
    default: return Edge::Left;
  }
}

// Whether texel (x, y), row 0 at the bottom, lies within `width` texels of the edge.
bool AtEdge(Edge edge, int x, int y, int width) {
  switch (edge) {
    case Edge::Bottom: return y < width;
    case Edge::Top: return y >= kSize - width;
    case Edge::Left: return x < width;
    default: return x >= kSize - width;
  }
}

// An RGBA8 texture of width x height from rgba, with the given filter both ways.
GLuint ByteTexture(int width, int height, const std::vector<std::uint8_t>& rgba, GLint filter) {
  return oxu::test::RGBATexture(width, height, rgba.data(), filter);
}

GLuint BlackTexture(int width, int height) {
  return ByteTexture(width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4, 0), GL_LINEAR);
}

constexpr int kQuarter = kSize / 4;

// What the quarter-size input of a pass holds: nothing read, the blur (the frame's grey, white along
// the bright edge), or the flow (still, and along the bright edge six quarter-size pixels a frame to
// the right and down; its y, as the picture's rows, runs up).
enum class Quarter { None, Blur, Flow };

// A post program in its scene's pass with the uniforms its scene sets.
struct PostCase {
  const char* vertex;
  const char* fragment;
  std::function<void(TShader&, GLuint black, GLuint depth)> uniforms;
  Quarter quarter = Quarter::None;  // the quarter-size input, bound by `uniforms`
  bool sky = false;  // `uniforms` binds its "black" as the sky, which the pass shows where nothing is drawn
};

// Renderer with both eye targets, as the window engine makes them.
class PostPassGL : public GLTest {
 protected:
  void SetUp() override {
    GLTest::SetUp();
    renderer_.renderWidth = renderer_.renderHeight = kSize;
    for (int slot : {VREngine2::kEyeSlotLeft, VREngine2::kEyeSlotRight, VREngine2::kLargeSlot})
      ASSERT_TRUE(renderer_.CreateTarget(kSize, kSize, renderer_.targets[slot]));
    engine_.Renderer = &renderer_;
    black_ = BlackTexture(kSize, kSize);
    white_ = ByteTexture(kSize, kSize, std::vector<std::uint8_t>(static_cast<size_t>(kSize) * kSize * 4, 255), GL_LINEAR);
    quarter_ = BlackTexture(kQuarter, kQuarter);
  }

  void TearDown() override {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLTest::TearDown();
  }

  TFrameBuffer& EyeTarget() { return renderer_.targets[VREngine2::kEyeSlotLeft].framebuffer; }

  // An eye pass that leaves the depth at 0.5 (the picture full, so that the passes' occlusion
  // counts), then the resolved colours written directly: the scene colour a dark grey, the glow black
  // and the distance half way; along `bright` (none when null) the scene and its glow white and the
  // distance 0, which darkens the occlusion of whatever reads it from further away.
  // `sceneGrey` and `blurGrey` give the scene colour and the quarter-size blur another grey; an
  // `empty` frame leaves the depth at the far plane (nothing drawn).
  void ResolveFrame(const Edge* bright, Quarter quarter = Quarter::None, std::uint8_t sceneGrey = 60,
                    std::uint8_t blurGrey = 60, bool empty = false) {
    FillQuarter(bright, quarter, blurGrey);
    renderer_.BeginEyeTarget(0);
    if (!empty) oxu::test::DrawRedQuad(0.0f);
    renderer_.ResolveEyeTarget(0);
    oxu::test::TakeGLErrors();
    const std::uint8_t base[3] = {sceneGrey, 0, 128}, band[3] = {255, 255, 0};
    for (int i = 0; i < 3; ++i) {
      std::vector<std::uint8_t> texels(static_cast<size_t>(kSize) * kSize * 4);
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          std::uint8_t* t = &texels[4 * (static_cast<size_t>(y) * kSize + x)];
          const bool lit = bright && AtEdge(*bright, x, y, kBand);
          t[0] = t[1] = t[2] = lit ? band[i] : base[i];
          t[3] = 255;
        }
      glBindTexture(GL_TEXTURE_2D, EyeTarget().ColorTextures[i]);
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    }
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // The quarter-size input (GL_LINEAR, repeating, as the quarter target and the flow texture are),
  // its outermost texels along `bright` lit.
  void FillQuarter(const Edge* bright, Quarter quarter, std::uint8_t blurGrey) {
    if (quarter == Quarter::None) return;
    std::vector<std::uint8_t> texels(static_cast<size_t>(kQuarter) * kQuarter * 4);
    for (int y = 0; y < kQuarter; ++y)
      for (int x = 0; x < kQuarter; ++x) {
        std::uint8_t* t = &texels[4 * (static_cast<size_t>(y) * kQuarter + x)];
        // The quarter texel over the outermost four full-size rows or columns of the edge.
        const bool edgeTexel = bright && AtEdge(*bright, 4 * x + (*bright == Edge::Right ? 3 : 0),
                                                4 * y + (*bright == Edge::Top ? 3 : 0), 1);
        if (quarter == Quarter::Blur) {
          t[0] = t[1] = t[2] = edgeTexel ? 255 : blurGrey;
        } else {
          t[0] = edgeTexel ? 140 : 128;
          t[1] = edgeTexel ? 116 : 128;
          t[2] = 0;
        }
        t[3] = 255;
      }
    glBindTexture(GL_TEXTURE_2D, quarter_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kQuarter, kQuarter, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
  }

  // The eye target's post output, row 0 at the bottom.
  std::vector<std::uint8_t> PostOutput() { return oxu::test::ReadTextureRGBA(EyeTarget().SpareTexture); }

  // For each edge: a frame bright along it, posted by `post`, against a plain frame posted the same
  // way. The two outermost rows or columns at the opposite edge must come out as they do from the
  // plain frame; the bright edge itself must show.
  void ExpectOppositeEdgesUnchanged(const std::string& name, const std::function<void()>& post,
                                    Quarter quarter = Quarter::None) {
    for (int i = 0; i < 3; ++i) {
      GLint wrap = 0;
      glBindTexture(GL_TEXTURE_2D, EyeTarget().ColorTextures[i]);
      glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap);
      ASSERT_EQ(wrap, GL_REPEAT) << "the resolved colour textures repeat";
    }
    ResolveFrame(nullptr, quarter);
    post();
    const std::vector<std::uint8_t> plain = PostOutput();
    for (Edge edge : {Edge::Bottom, Edge::Top, Edge::Left, Edge::Right}) {
      ResolveFrame(&edge, quarter);
      post();
      const std::vector<std::uint8_t> lit = PostOutput();
      ASSERT_EQ(lit.size(), plain.size());
      int changed = 0, worst = 0, brighter = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
          const size_t p = 4 * (static_cast<size_t>(y) * kSize + x);
          if (AtEdge(Opposite(edge), x, y, 2)) {
            int diff = 0;
            for (int c = 0; c < 3; ++c) diff = std::max(diff, std::abs(lit[p + c] - plain[p + c]));
            if (diff > 1) ++changed;
            worst = std::max(worst, diff);
          }
          if (AtEdge(edge, x, y, 1) && lit[p] + lit[p + 1] + lit[p + 2] > plain[p] + plain[p + 1] + plain[p + 2] + 60)
            ++brighter;
        }
      EXPECT_EQ(changed, 0) << name << ": a frame bright at the " << EdgeName(edge) << " changes "
                            << changed << " pixels of the " << EdgeName(Opposite(edge))
                            << " edge (by up to " << worst << ")";
      EXPECT_GT(brighter, kSize / 2) << name << ": the bright " << EdgeName(edge) << " edge does not show";
    }
    EXPECT_NO_GL_ERROR();
  }

  // Every production scene's post program but the show's, and the prototype scenes' blur and post
  // programs, in their scenes' passes with the uniforms their scenes set (times inside the scenes,
  // where nothing fades).
  std::vector<PostCase> SceneCases();

  VREngine2 renderer_;
  Data_Interface engine_;
  GLuint black_ = 0, white_ = 0;
  GLuint quarter_ = 0;
  GLuint flow_ = 0;
};

TEST_F(PostPassGL, TheShowsPostPassKeepsEachEdgeFreeOfTheOpposite) {
  Part_Other scene;
  scene.engine = &engine_;
  scene.renderer = &renderer_;
  scene.eye = 0;
  scene.time = 30.0f;  // faded in, no credit
  scene.PostShader.Load("../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp");
  ASSERT_EQ(LinkStatus(scene.PostShader.Program), GL_TRUE);
  scene.VideoTextureId = BlackTexture(Part_Other::kVideoWidth, Part_Other::kVideoHeight);
  ExpectOppositeEdgesUnchanged("show", [&] { scene.DrawPostPass(&engine_); });
}

std::vector<PostCase> PostPassGL::SceneCases() {
  const float size = static_cast<float>(kSize);
  auto timeOnly = [](const char* name) {
    return [name](TShader& p, GLuint, GLuint) {
      p.SetFloat(name, 10.0f);
      p.SetFloat("PosY", 0.0f);
    };
  };
  // Flow of one quarter-size pixel down the picture everywhere (green 2 fy + 128, y up the picture).
  std::vector<std::uint8_t> flowTexels(static_cast<size_t>(kSize) * kSize * 4);
  for (size_t i = 0; i < flowTexels.size(); i += 4) {
    flowTexels[i] = 128;
    flowTexels[i + 1] = 126;
    flowTexels[i + 3] = 255;
  }
  const GLuint flow = flow_ ? flow_ : (flow_ = ByteTexture(kSize, kSize, flowTexels, GL_NEAREST));
  return {
      {"../shaders/ParticleShadow/v_postprocess.cpp", "../shaders/ParticleShadow/f_postprocessSSAO.cpp",
       [size](TShader& p, GLuint black, GLuint) {
         p.SetFloat("ttime", 10.0f);
         p.SetVec3("resolution", size, size, 0.0f);
         p.SetTexture(GL_TEXTURE_2D, 30, "Sky", black);
       },
       Quarter::None, true},
      {"../shaders/ParticleShadowBoat/v_postprocess.cpp", "../shaders/ParticleShadowBoat/f_postprocessSSAO.cpp",
       timeOnly("ttime")},
      {"../shaders/ParticleShadowForest/v_postprocess.cpp",
       "../shaders/ParticleShadowForest/f_postprocessSSAO.cpp", timeOnly("ttime")},
      {"../shaders/KinectEffect/v_postprocess.cpp", "../shaders/KinectEffect/f_postprocessSSAO.cpp",
       timeOnly("ttime")},
      {"../shaders/KinectEffectBetween/v_postprocess.cpp", "../shaders/KinectEffectBetween/f_postprocessSSAO.cpp",
       timeOnly("ttime")},
      {"../shaders/ParticleShadowRainbow/v_postprocess.cpp",
       "../shaders/ParticleShadowRainbow/f_postprocessSSAO.cpp", timeOnly("ttime")},
      {"../shaders/ParticleShadowSkull/v_postprocess.cpp", "../shaders/ParticleShadowSkull/f_postprocessSSAO.cpp",
       timeOnly("ttime")},
      {"../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAO.cpp", timeOnly("ttime")},
      {"../shaders/ParticleShadowHug/v_postprocess.cpp", "../shaders/ParticleShadowHug/f_postprocessSSAO.cpp",
       timeOnly("ttime")},
      // The flow pass with every pixel moving one quarter-size pixel down the picture: its trail reads
      // reach up past the top edge.
      {"../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAOFlow.cpp",
       [flow](TShader& p, GLuint, GLuint) {
         p.SetTexture(GL_TEXTURE_2D, 11, "TextureFlow", flow);
         p.SetFloat("ttime", 10.0f);
       }},
      {"../shaders/LidarAOStart/v_postprocess.cpp", "../shaders/LidarAOStart/f_postprocessSSAO.cpp",
       [size](TShader& p, GLuint black, GLuint) {
         p.SetFloat("ttime", 10.0f);
         p.SetVec3("resolution", size, size, 0.0f);
         p.SetTexture(GL_TEXTURE_2D, 34, "MyTextureSky", black);
         p.SetFloat("RePosX", 0.0f);
         p.SetFloat("RePosY", 0.0f);
       },
       Quarter::None, true},
      {"../shaders/DEMOLidarTree/v_postprocess.cpp", "../shaders/DEMOLidarTree/f_postprocessSSAO.cpp",
       [size](TShader& p, GLuint black, GLuint) {
         p.SetFloat("ttime", 10.0f);
         p.SetVec3("resolution", size, size, 0.0f);
         p.SetTexture(GL_TEXTURE_2D, 34, "MyTextureSky", black);
       }},
      {"../shaders/DEMOLidarTree/v_postprocess.cpp", "../shaders/DEMOLidarTree/f_ScreenSpaceEffect.cpp",
       [size](TShader& p, GLuint black, GLuint depth) {
         p.SetFloat("time", 10.0f);
         p.SetFloat("PosY", 0.0f);
         p.SetVec3("resolution", size, size, 0.0f);
         p.SetVec3("mouse", 0.0f, 0.0f, 0.0f);
         p.SetTexture(GL_TEXTURE_2D, 1, "Texture1Depth", depth);
         p.SetTexture(GL_TEXTURE_2D, 30, "Skybox", black);
       },
       Quarter::None, true},
      {"../shaders/DEMOLidarTree/v_blur.cpp", "../shaders/DEMOLidarTree/f_blur.cpp", [](TShader&, GLuint, GLuint) {}},
      // The flow pass reading the quarter-size flow, which moves only along the bright edge.
      {"../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAOFlow.cpp",
       [this](TShader& p, GLuint, GLuint) {
         p.SetTexture(GL_TEXTURE_2D, 11, "TextureFlow", quarter_);
         p.SetFloat("ttime", 10.0f);
       },
       Quarter::Flow},
      // The prototype scenes' quarter-size blur (one program for the sea, lines, boxes, night pier
      // and strata scenes) and the strata's edge lines.
      {"../shaders/sea/v_blur.cpp", "../shaders/sea/f_blur.cpp", [](TShader&, GLuint, GLuint) {}},
      {"../shaders/geometryshadowobjbrupture/v_postprocess.cpp",
       "../shaders/geometryshadowobjbrupture/f_postprocessLINES.cpp", [](TShader&, GLuint, GLuint) {}},
      // The prototype post passes over the quarter-size blur, on the units their scenes use.
      {"../shaders/lidar/v_postprocess.cpp", "../shaders/lidar/f_postprocessSSAO.cpp",
       [this](TShader& p, GLuint, GLuint) {
         p.SetTexture(GL_TEXTURE_2D, 1, "TextureBlur", quarter_);
         p.SetFloat("ttime", 10.0f);
       },
       Quarter::Blur},
      {"../shaders/geometryshadowobjbrupture/v_postprocess.cpp",
       "../shaders/geometryshadowobjbrupture/f_postprocessSSAO.cpp",
       [this](TShader& p, GLuint, GLuint) {
         p.SetTexture(GL_TEXTURE_2D, 1, "TextureBlur", quarter_);
         p.SetFloat("ttime", 10.0f);
       },
       Quarter::Blur},
      {"../shaders/sea/v_postprocess.cpp", "../shaders/sea/f_postprocessSSAO.cpp",
       [this](TShader& p, GLuint, GLuint) {
         p.SetTexture(GL_TEXTURE_2D, 26, "TextureBlur", quarter_);
         p.SetFloat("ttime", 10.0f);
       },
       Quarter::Blur},
      {"../shaders/Boxes/v_postprocess.cpp", "../shaders/Boxes/f_postprocessSSAO.cpp",
       [this](TShader& p, GLuint, GLuint) {
         p.SetTexture(GL_TEXTURE_2D, 26, "TextureBlur", quarter_);
         p.SetFloat("ttime", 10.0f);
       },
       Quarter::Blur},
      {"../shaders/lines/v_postprocess.cpp", "../shaders/lines/f_postprocessSSAO.cpp",
       [this](TShader& p, GLuint, GLuint) {
         p.SetTexture(GL_TEXTURE_2D, 26, "TextureBlur", quarter_);
         p.SetFloat("ttime", 10.0f);
       },
       Quarter::Blur},
      // The night sea over the whole picture, its reflection (here the frame on unit 0) read at the
      // screen position plus a ripple of up to 0.008 of the picture.
      {"../shaders/W47/v_Material1cSea.cpp", "../shaders/W47/f_Material1Sea.cpp",
       [](TShader& p, GLuint, GLuint) {
         const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
         p.SetMat4("MV", identity);
         p.SetMat4("Local", identity);
         p.SetFloat("fttime", 1.0f);
         p.SetFloat("IsShadow", 0.0f);
         p.SetInt("texture2d_reflection", 0);
         p.SetInt("texture2d_depth", 3);
       }},
  };
}

TEST_F(PostPassGL, EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite) {
  for (const PostCase& c : SceneCases()) {
    TShader program;
    program.Load(c.vertex, c.fragment);
    ASSERT_EQ(LinkStatus(program.Program), GL_TRUE) << c.fragment;
    ExpectOppositeEdgesUnchanged(c.fragment, [&] {
      RenderTargetSlot* slot = renderer_.BeginPostTarget(0);
      renderer_.BindTargetTextures(slot, &program);
      c.uniforms(program, black_, slot->framebuffer.DepthTexture);
      DrawFullscreenQuad();
      renderer_.EndPostTarget(0);
    }, c.quarter);
  }
}

// The same passes show what their scenes hand them: a brighter scene colour makes a brighter picture,
// and so does a brighter quarter-size blur for the passes that read one, and a white sky behind a
// frame with nothing drawn for the passes handed a sky.
TEST_F(PostPassGL, EveryScenesPostPassShowsItsEyePictureAndItsBlur) {
  const auto mean = [](const std::vector<std::uint8_t>& rgba) {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum / (3.0 * rgba.size() / 4);
  };
  for (const PostCase& c : SceneCases()) {
    if (c.quarter == Quarter::Flow) continue;  // its smear is checked on a moving picture (Part_LidarAO_test)
    SCOPED_TRACE(c.fragment);
    TShader program;
    program.Load(c.vertex, c.fragment);
    ASSERT_EQ(LinkStatus(program.Program), GL_TRUE);
    const auto post = [&](std::uint8_t sceneGrey, std::uint8_t blurGrey, bool empty = false, GLuint sky = 0) {
      ResolveFrame(nullptr, c.quarter, sceneGrey, blurGrey, empty);
      RenderTargetSlot* slot = renderer_.BeginPostTarget(0);
      renderer_.BindTargetTextures(slot, &program);
      c.uniforms(program, sky ? sky : black_, slot->framebuffer.DepthTexture);
      DrawFullscreenQuad();
      renderer_.EndPostTarget(0);
      return mean(PostOutput());
    };
    const double plain = post(60, 60);
    EXPECT_GT(post(180, 60), plain + 10.0) << "the scene colour";
    if (c.quarter == Quarter::Blur) {
      EXPECT_GT(post(60, 200), plain + 10.0) << "the blur";
    }
    if (c.sky) {
      EXPECT_GT(post(60, 60, true, white_), post(60, 60, true) + 3.0) << "the sky";
    }
  }
  EXPECT_NO_GL_ERROR();
}
// The post passes of the scenes that fade (the Kinect effect's, and the one file the rainbow and the
// skull share), built and given their end by each scene's own LoadShaders: black at the scene's
// start, the picture inside the scene, black again at the scene's own end.
TEST_F(PostPassGL, EachFadingScenesPostPassFadesInAndOutAtItsOwnEnd) {
  const auto mean = [](const std::vector<std::uint8_t>& rgba) {
    double sum = 0;
    for (size_t i = 0; i < rgba.size(); i += 4) sum += rgba[i] + rgba[i + 1] + rgba[i + 2];
    return sum / (3.0 * rgba.size() / 4);
  };
  Part_KinectEffect kinect;
  Part_ParticleShadowRainbow rainbow;
  Part_ParticleShadowSkull skull;
  const struct {
    const char* scene;
    std::function<void()> load;
    TShader& post;
    float end;
  } cases[] = {{"Part_KinectEffect", [&] { kinect.LoadShaders(); }, kinect.PostShader, 27.0f},
               {"Part_ParticleShadowRainbow", [&] { rainbow.LoadShaders(); }, rainbow.postProgram, 33.2f},
               {"Part_ParticleShadowSkull", [&] { skull.LoadShaders(); }, skull.postProgram, 17.2f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene);
    {
      oxu::test::StdoutCapture quiet;
      c.load();
    }
    ASSERT_EQ(LinkStatus(c.post.Program), GL_TRUE);
    const auto at = [&](float time) {
      ResolveFrame(nullptr, Quarter::None, 180);
      RenderTargetSlot* slot = renderer_.BeginPostTarget(0);
      renderer_.BindTargetTextures(slot, &c.post);
      c.post.SetFloat("ttime", time);
      c.post.SetFloat("PosY", 0.0f);
      DrawFullscreenQuad();
      renderer_.EndPostTarget(0);
      return mean(PostOutput());
    };
    EXPECT_LT(at(0.0f), 1.0) << "at the start";
    EXPECT_GT(at(c.end / 2), 20.0) << "inside the scene";
    EXPECT_LT(at(c.end), 1.0) << "at the scene's end";
  }
  glUseProgram(0);
  EXPECT_NO_GL_ERROR();
}

// The show's images loaded as the scene loads them, from a tree of their own: a white square in the
// middle of a black credit page.
class ShowImagesGL : public PostPassGL {
 protected:
  void SetUp() override {
    PostPassGL::SetUp();
    const std::filesystem::path root = dir_.Path();
    std::filesystem::create_directories(root / "bin");
    std::filesystem::create_directories(root / "other");
    cv::Mat page(kSize, kSize, CV_8UC3, cv::Scalar(0, 0, 0));
    page(cv::Rect(kSquareFirst, kSquareFirst, kSquareSide, kSquareSide)).setTo(cv::Scalar(255, 255, 255));
    for (const char* name : {"credit1.jpg", "credit2.jpg", "marble.jpg"})
      ASSERT_TRUE(cv::imwrite((root / "other" / name).string(), page));
  }

  // Part_Other::LoadImages run in the tree's bin/ folder.
  void LoadImages(Part_Other& scene) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir_.Path() / "bin");
    scene.LoadImages();
    std::filesystem::current_path(previous);
  }

  static constexpr int kSquareFirst = 24, kSquareSide = 16;
  oxu::test::TempDir dir_;
};

TEST_F(ShowImagesGL, CreditsStayLinearClampedWithoutMipmapsAndStillGlow) {
  Part_Other scene;
  LoadImages(scene);
  struct Expected {
    const char* name;
    const TTexture& texture;
    GLint wrap;
  } expected[] = {
      {"credit 1", scene.Credit1Texture, GL_CLAMP},
      {"credit 2", scene.Credit2Texture, GL_CLAMP},
      {"marble", scene.MarbleTexture, GL_REPEAT},
  };
  for (const Expected& e : expected) {
    ASSERT_NE(e.texture.Id, 0u) << e.name;
    glBindTexture(GL_TEXTURE_2D, e.texture.Id);
    GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0, level1Width = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &level1Width);
    EXPECT_EQ(minFilter, GL_LINEAR) << e.name;
    EXPECT_EQ(magFilter, GL_LINEAR) << e.name;
    EXPECT_EQ(wrapS, e.wrap) << e.name;
    EXPECT_EQ(wrapT, e.wrap) << e.name;
    EXPECT_EQ(level1Width, 0) << e.name << " has a level 1";
  }
  glBindTexture(GL_TEXTURE_2D, 0);

  // The first credit's moment over a black frame: the square shows, and a band just outside it is
  // lit by its glow while the frame further out is not.
  scene.engine = &engine_;
  scene.renderer = &renderer_;
  scene.eye = 0;
  scene.time = 16.0f;
  scene.PostShader.Load("../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp");
  ASSERT_EQ(LinkStatus(scene.PostShader.Program), GL_TRUE);
  scene.VideoTextureId = BlackTexture(Part_Other::kVideoWidth, Part_Other::kVideoHeight);
  renderer_.BeginEyeTarget(0);
  renderer_.ResolveEyeTarget(0);
  scene.DrawPostPass(&engine_);
  const std::vector<std::uint8_t> picture = PostOutput();
  // Mean brightness of the columns [x0, x1) over the square's rows.
  auto columns = [&](int x0, int x1) {
    double sum = 0;
    int n = 0;
    for (int y = kSquareFirst + 2; y < kSquareFirst + kSquareSide - 2; ++y)
      for (int x = x0; x < x1; ++x, ++n) {
        const std::uint8_t* p = &picture[4 * (static_cast<size_t>(y) * kSize + x)];
        sum += (p[0] + p[1] + p[2]) / 3.0;
      }
    return sum / n;
  };
  const int right = kSquareFirst + kSquareSide;  // first column past the square
  const double square = columns(kSquareFirst + 4, right - 4);
  const double glow = columns(right + 1, right + 4);
  const double beyond = columns(right + 8, right + 12);
  EXPECT_GT(square, 200.0);
  EXPECT_GT(glow, beyond + 25.0) << "no glow around the credit (square " << square << ", beyond " << beyond << ")";
  EXPECT_LT(beyond, 25.0);
  EXPECT_NO_GL_ERROR();
}

}  // namespace
