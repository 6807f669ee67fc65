// Render-thread halves of the asset types: texture uploads and mesh GPU objects.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "assets/TPointCloud.h"
#include "assets/TextureObject.h"
#include "tests/assets/AssetTestFiles.h"
#include "tests/support/GLTestContext.h"

using oxu::test::BuildObjb;
using oxu::test::ObjbGroup;
using oxu::test::TempFolder;
using oxu::test::WriteBytes;

class AssetsGLTest : public oxu::test::GLTest {};

TEST_F(AssetsGLTest, UploadClampsColoursAndDirectionsAndFreesTheArrays) {
  TextureObject source;
  source.Allocate(2, 1);
  ASSERT_NO_GL_ERROR();
  const float position[4] = {0.25f, -3.0f, 1000.0f, 5.0f};
  const float colour[4] = {0.5f, -0.5f, 2.0f, 1.5f};
  const float uv[3] = {-0.5f, 0.25f, 0.0f};
  std::copy(position, position + 4, source.positions.get());
  std::copy(colour, colour + 4, source.colors.get());
  std::copy(uv, uv + 3, source.uvs.get());
  source.Upload(2, 1);
  ASSERT_NO_GL_ERROR();
  EXPECT_FALSE(source.positions);
  EXPECT_FALSE(source.uvs);

  const std::vector<float> p = oxu::test::ReadTextureRGBAFloat(source.positionTexture);
  ASSERT_GE(p.size(), 8u);
  EXPECT_EQ(p[0], 0.25f);
  EXPECT_EQ(p[1], -3.0f) << "positions keep their sign at half precision";
  EXPECT_EQ(p[2], 1000.0f);
  const std::vector<float> c = oxu::test::ReadTextureRGBAFloat(source.colorTexture);
  EXPECT_NEAR(c[0], 0.5f, 1.0f / 255);
  EXPECT_EQ(c[1], 0.0f);
  EXPECT_EQ(c[2], 1.0f);
  EXPECT_EQ(c[3], 1.0f) << "the normal's z clamps to [0, 1]";
  const std::vector<float> d = oxu::test::ReadTextureRGBAFloat(source.uvTexture);
  EXPECT_EQ(d[0], 0.0f) << "a negative normal x arrives as 0";
  EXPECT_NEAR(d[1], 0.25f, 1.0f / 255);
  EXPECT_EQ(d[4], 0.0f) << "texel 1 was never sampled";
  EXPECT_NO_GL_ERROR();
}

TEST_F(AssetsGLTest, RenderThreadLoadsGetGpuGroupsAndCpuLoadsCanBeUploaded) {
  TempFolder dir;
  ObjbGroup g;
  g.positions = {-1, -1, 0, 1, -1, 0, 0, 1, 0};
  g.normals = {0, 0, 1, 0, 0, 1, 0, 0, 1};
  g.colours = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  g.indices = {0, 1, 2};
  const std::string path = dir.File("tri.objb");
  WriteBytes(path, BuildObjb({g, g}, true, true));
  TMesh drawn;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(drawn.LoadObjb(path, 1.0f, false));
  testing::internal::GetCapturedStdout();
  ASSERT_NE(drawn.groups[1].vao, 0u);
  GLint bytes = 0;
  glBindBuffer(GL_ARRAY_BUFFER, drawn.groups[1].vboColours);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  EXPECT_EQ(bytes, 36);
  drawn.Draw();
  drawn.DrawGroups(1);
  EXPECT_NO_GL_ERROR();

  TMesh later;
  ASSERT_TRUE(later.LoadObjb(path, 1.0f, false, MeshUpload::CpuOnly));
  EXPECT_EQ(later.groups[0].vao, 0u);
  later.UploadGroups();
  EXPECT_NE(later.groups[0].vao, 0u);
  later.DrawGroups();
  EXPECT_NO_GL_ERROR();
}

namespace {

// Two squares side by side over the view: the left one's faces before any object line, the right one's
// in the object "right"; or both without an object line.
const char kHalves[] =
    "v -1 -1 0\nv 0 -1 0\nv 0 1 0\nv -1 1 0\nv 1 -1 0\nv 1 1 0\n"
    "f 1 2 3\nf 1 3 4\n";
const char kRightObject[] = "o right\n";
const char kRightFaces[] = "f 2 5 6\nf 2 6 3\n";

// Whether the left and the right half of the view are lit after `draw` (white on black, no program).
std::pair<bool, bool> HalvesLit(const std::function<void()>& draw) {
  GLint viewport[4];
  glGetIntegerv(GL_VIEWPORT, viewport);
  glUseProgram(0);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_CULL_FACE);
  for (GLenum mode : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glColor3f(1, 1, 1);
  draw();
  const int y = viewport[1] + viewport[3] / 2;
  const std::vector<uint8_t> left = oxu::test::ReadPixelsRGBA(viewport[0] + viewport[2] / 4, y, 1, 1);
  const std::vector<uint8_t> right = oxu::test::ReadPixelsRGBA(viewport[0] + 3 * viewport[2] / 4, y, 1, 1);
  glEnable(GL_DEPTH_TEST);
  return {left[0] > 200, right[0] > 200};
}

}  // namespace

// Faces outside any object line are drawn like an object's, through the groups and through the
// client arrays alike: a file without an object line draws whole, and the faces before the first
// object line draw as the first object.
TEST_F(AssetsGLTest, FacesOutsideAnyObjectLineAreDrawn) {
  const std::string whole = std::string(kHalves) + kRightFaces;
  const std::string leading = std::string(kHalves) + kRightObject + kRightFaces;
  for (bool groups : {true, false}) {
    SCOPED_TRACE(groups ? "groups" : "client arrays");
    TMesh plain, split;
    plain.mirrorVertices = split.mirrorVertices = 0;  // as LoadObj reads a file
    testing::internal::CaptureStdout();
    ASSERT_TRUE(plain.LoadObjText(whole.data(), whole.size(), "plain.obj", groups));
    ASSERT_TRUE(split.LoadObjText(leading.data(), leading.size(), "split.obj", groups));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(HalvesLit([&] { plain.Draw(); }), std::make_pair(true, true)) << "no object line";
    EXPECT_EQ(HalvesLit([&] { plain.Draw(0); }), std::make_pair(true, true)) << "no object line, object 0";
    EXPECT_EQ(HalvesLit([&] { split.Draw(); }), std::make_pair(true, true)) << "faces before the first object";
    EXPECT_EQ(HalvesLit([&] { split.Draw(0); }), std::make_pair(true, false)) << "the faces before it, object 0";
    EXPECT_EQ(HalvesLit([&] { split.Draw(1); }), std::make_pair(false, true)) << "the object line's, object 1";
  }
  EXPECT_NO_GL_ERROR();
}

// The outline text path samples the faces of its file; a text of no face samples nothing and says so
// in one line, where one of a face says nothing.
TEST_F(AssetsGLTest, OutlineTextOfNoFaceSaysSo) {
  TempFolder dir;
  const struct {
    const char* name;
    const char* text;
    bool drawn;
  } cases[] = {
      {"a face", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1// 2// 3//\n", true},
      {"no face", "v 0 0 0\nv 1 0 0\nv 0 1 0\n", false},
      {"no vertex", "# nothing here\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("outline.txt");
    oxu::test::WriteText(file, c.text);
    TextureObject source;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(source.LoadObjText(file, 8, 8, 2, 4, TVector(1, 1, 1)));
    const std::string err = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    int texels = 0;
    for (int k = 0; k < 64; ++k) texels += source.colors[4 * static_cast<size_t>(k) + 3] != 0.0f;
    EXPECT_EQ(texels > 0, c.drawn) << texels;
    EXPECT_EQ(err, c.drawn ? std::string() : "TGObject: " + file + ": holds no faces\n");
  }
  EXPECT_NO_GL_ERROR();
}

TEST_F(AssetsGLTest, PointCloudDrawsAShareOfItsPoints) {
  TPointCloud cloud;
  cloud.count = 1001;
  cloud.points = std::make_unique<float[]>(4 * 1001);
  cloud.Upload();
  GLint bytes = 0;
  glBindBuffer(GL_ARRAY_BUFFER, cloud.vbo);
  glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  EXPECT_EQ(bytes, 16 * 1001);
  cloud.Draw(0.5f, false);
  cloud.Draw(1.0f, true);
  cloud.Draw(3.0f, false);
  EXPECT_NO_GL_ERROR();
}

namespace {

// One CPU group of a triangle over the whole view, its colours (the preview's normals) all 0.3.
TMeshGroup& PreviewTriangle(TMesh& mesh) {
  mesh.groupCount = 1;
  TMeshGroup& g = mesh.groups[0];
  g.Allocate(3, 3, false);
  const float positions[9] = {-1, -1, 0, 3, -1, 0, -1, 3, 0};
  std::copy(positions, positions + 9, g.positions.get());
  for (int k = 0; k < 9; ++k) g.colours[k] = 0.3f;
  for (int k = 0; k < 3; ++k) g.indices[k] = k;
  return g;
}

}  // namespace

TEST_F(AssetsGLTest, BoundsPreviewUnlitWithoutValuesIsWhite) {
  TMesh mesh;
  TMeshGroup& g = PreviewTriangle(mesh);
  glDisable(GL_DEPTH_TEST);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  mesh.DrawBounds(true, -1, 0.7f, false, false);
  const std::vector<uint8_t> white = oxu::test::ReadPixelsRGBA(10, 10, 1, 1);
  EXPECT_EQ(white[0], 255);
  EXPECT_EQ(white[2], 255);
  // Lit, with the vertex value 0.5 in the normals' z: 0.5 x (0.5 n.l + 0.5) with n = -(0.3, 0.3, 0.3)/|..|.
  for (int k = 0; k < 3; ++k) g.normals[3 * k + 2] = 0.5f;
  glClear(GL_COLOR_BUFFER_BIT);
  mesh.DrawBounds(false, 0, 0.0f, true, true);
  const std::vector<uint8_t> shaded = oxu::test::ReadPixelsRGBA(10, 10, 1, 1);
  const float expected = 0.5f * (0.5f * -0.57735f + 0.5f);
  EXPECT_NEAR(shaded[1] / 255.0f, expected, 2.0f / 255);
  EXPECT_NO_GL_ERROR();
}

TEST_F(AssetsGLTest, OcclusionPreviewLightsOnTheRightButtonAndShowsValuesOnTheLeft) {
  TMesh mesh;
  TMeshGroup& g = PreviewTriangle(mesh);
  for (int k = 0; k < 3; ++k) g.normals[3 * k + 2] = 0.5f;
  glDisable(GL_DEPTH_TEST);
  const float lit = 0.5f * -0.57735f + 0.5f;
  struct Case {
    bool left, right;
    float grey;
  };
  for (const Case& c : {Case{false, false, 1.0f}, Case{true, false, 0.5f}, Case{false, true, lit}, Case{true, true, 0.5f * lit}}) {
    glClear(GL_COLOR_BUFFER_BIT);
    mesh.DrawOcclusion(true, -1, 0.0f, c.left, c.right);
    EXPECT_NEAR(oxu::test::ReadPixelsRGBA(10, 10, 1, 1)[1] / 255.0f, c.grey, 2.0f / 255) << c.left << c.right;
  }
  EXPECT_NO_GL_ERROR();
}
