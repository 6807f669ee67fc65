// The material programs of the prototype scenes that draw mesh groups, on the real driver. A mesh
// group (normals on attribute 2, colours on 3) whose left half is red and right half green, its
// normals bending away from the centre like a dome, goes through each program as its scene builds it;
// the picture must show both colours and more than one shade. A program that read the conventional
// normal and colour instead would draw the group flat and in the current colour on a driver that does
// not alias those to attributes 2 and 3. The root material also draws meshes from client arrays
// (TMesh::Draw of an OBJ mesh without groups: the pedestal, the walking figure's parts) and lines in
// immediate mode (the figure's bones): the same mesh fed those ways must come out the same, the
// client-array mesh as two objects drawn in two current colours.
//
// The sea plane's program is the statue's vertex program (one file); its fragment program paints the
// plane from world position and its textures alone, so it has no case here.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/TMesh.h"
#include "assets/TMeshGroup.h"
#include "render/TShader.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/scenes/ProgramChecks.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

constexpr int kSide = 32;  // picture size; the halves meet at column 16
constexpr int kCells = 12;  // grid cells per half along each axis

enum class Feed { Group, MeshClientArrays, Immediate };

struct ProgramCase {
  const char* name;
  const char* vertex;
  const char* fragment;
  Feed feed;
  std::vector<std::pair<const char*, float>> uniforms;  // besides the matrices, "IsShadow" 0, "PosY" 0
  bool showsColours;  // the fragment program shows the mesh's colour (for these uniforms)
  bool showsShades;   // the fragment program lights by the mesh's normal (for these uniforms)
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// Two square halves of a grid over clip space, x from -1 to 0 in red and from 0 to 1 in green, with
// the normal at (x, y) along (1.2 x, 1.2 y, 1).
struct TwoColourMesh {
  std::vector<float> positions, normals, colours;
  std::vector<int32_t> indices;

  TwoColourMesh() {
    for (int half = 0; half < 2; ++half) {
      const int32_t first = static_cast<int32_t>(positions.size() / 3);
      for (int j = 0; j <= kCells; ++j)
        for (int i = 0; i <= kCells; ++i) {
          const float x = half - 1.0f + static_cast<float>(i) / kCells;
          const float y = -1.0f + 2.0f * static_cast<float>(j) / kCells;
          const float length = std::sqrt(1.44f * (x * x + y * y) + 1.0f);
          positions.insert(positions.end(), {x, y, 0.0f});
          normals.insert(normals.end(), {1.2f * x / length, 1.2f * y / length, 1.0f / length});
          colours.insert(colours.end(), {half == 0 ? 1.0f : 0.0f, half == 0 ? 0.0f : 1.0f, 0.0f});
        }
      for (int j = 0; j < kCells; ++j)
        for (int i = 0; i < kCells; ++i) {
          const int32_t a = first + j * (kCells + 1) + i, b = a + 1, c = a + kCells + 1, d = c + 1;
          indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
  }
  int32_t VertexCount() const { return static_cast<int32_t>(positions.size() / 3); }
  int32_t IndexCount() const { return static_cast<int32_t>(indices.size()); }
};

// A colour target of kSide x kSide bytes, bound while it lives.
class Target {
 public:
  Target() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, kSide, kSide);
  }
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
  }
  bool Complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

 private:
  GLuint texture_ = 0, framebuffer_ = 0;
};

// The state the programs are drawn in: nothing bound on unit 0 (every sampler reads black), identity
// texture matrix, no depth test, blending or culling, and a flat white current normal and colour.
void NeutralState() {
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
  glNormal3f(0, 0, 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
}

// The grid as an OBJ mesh without groups, one object per half, drawn through TMesh::Draw's client
// arrays with the current colour set to the half's colour.
void DrawFromClientArrays(const TwoColourMesh& grid) {
  auto mesh = std::make_unique<TMesh>();
  for (int32_t v = 0; v < grid.VertexCount(); ++v) {
    const float* p = &grid.positions[3 * static_cast<size_t>(v)];
    const float* n = &grid.normals[3 * static_cast<size_t>(v)];
    mesh->vertices.push_back(TMeshVertex{p[0], p[1], p[2], 0.0f, 0.0f, n[0], n[1], n[2]});
  }
  mesh->indices.assign(grid.indices.begin(), grid.indices.end());
  const int triangles = grid.IndexCount() / 3;
  mesh->objectStarts = {0, triangles / 2, triangles};
  mesh->objLoaded = 1;
  mesh->hasPositions = mesh->hasNormals = 1;
  glColor3f(1, 0, 0);
  mesh->Draw(0);
  glColor3f(0, 1, 0);
  mesh->Draw(1);
}

// The grid in immediate mode, the normal and colour of each vertex on attributes 2 and 3.
void DrawImmediate(const TwoColourMesh& grid) {
  glBegin(GL_TRIANGLES);
  for (int32_t index : grid.indices) {
    const size_t v = 3 * static_cast<size_t>(index);
    glVertexAttrib3fv(2, &grid.normals[v]);
    glVertexAttrib3fv(3, &grid.colours[v]);
    glVertex3fv(&grid.positions[v]);
  }
  glEnd();
  glVertexAttrib4f(2, 0, 0, 0, 1);
  glVertexAttrib4f(3, 0, 0, 0, 1);
}

struct Region {
  double red = 0, green = 0;            // mean channel values, 0 to 255
  double darkest = 1e9, brightest = 0;  // of the channel sums
};

// Columns [x0, x1) of rows 2 to kSide - 2 of an RGBA picture, bottom row first.
Region Measure(const std::vector<std::uint8_t>& pixels, int x0, int x1) {
  Region r;
  int n = 0;
  for (int y = 2; y < kSide - 2; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &pixels[4 * (y * kSide + x)];
      r.red += p[0];
      r.green += p[1];
      const double sum = p[0] + p[1] + p[2];
      r.darkest = std::min(r.darkest, sum);
      r.brightest = std::max(r.brightest, sum);
      ++n;
    }
  r.red /= n;
  r.green /= n;
  return r;
}

class MeshMaterialPrograms : public oxu::test::OnStage<::testing::TestWithParam<ProgramCase>> {};

TEST_P(MeshMaterialPrograms, ShowTheMeshsColoursAndShading) {
  const ProgramCase& c = GetParam();
  oxu::test::StdoutCapture log;
  TShader program;
  program.Load(c.vertex, c.fragment);
  const std::string built = log.Stop();
  ASSERT_EQ(oxu::test::LinkStatus(program.Program), GL_TRUE) << built;

  const TwoColourMesh mesh;
  TMeshGroup group;
  if (c.feed == Feed::Group) {
    group.Allocate(mesh.VertexCount(), mesh.IndexCount());
    group.FillBuffers(mesh.positions.data(), mesh.colours.data(), mesh.normals.data(), mesh.VertexCount(),
                      mesh.indices.data(), mesh.IndexCount());
  }
  oxu::test::TakeGLErrors();
  std::vector<std::uint8_t> pixels;
  {
    Target target;
    ASSERT_TRUE(target.Complete());
    NeutralState();
    program.Bind();
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const char* matrix : {"MV", "Local", "LightMVP"}) program.SetMat4(matrix, identity);
    program.SetFloat("IsShadow", 0);
    program.SetFloat("PosY", 0);
    for (const auto& [name, value] : c.uniforms) program.SetFloat(name, value);
    switch (c.feed) {
      case Feed::Group: group.Draw(); break;
      case Feed::MeshClientArrays: DrawFromClientArrays(mesh); break;
      case Feed::Immediate: DrawImmediate(mesh); break;
    }
    GLint normalArray = 1;
    GLfloat colourValue[4] = {1, 1, 1, 1};
    glGetVertexAttribiv(2, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &normalArray);
    glGetVertexAttribfv(3, GL_CURRENT_VERTEX_ATTRIB, colourValue);
    EXPECT_EQ(normalArray, 0) << "the draw leaves attribute 2's array enabled";
    EXPECT_EQ(colourValue[1], 0.0f) << "the draw leaves attribute 3's current value changed";
    pixels = oxu::test::ReadPixelsRGBA(0, 0, kSide, kSide);
    glUseProgram(0);
  }
  glDeleteProgram(program.Program);
  EXPECT_EQ(oxu::test::GLErrorText(), "");

  const Region red = Measure(pixels, 2, kSide / 2 - 3), green = Measure(pixels, kSide / 2 + 3, kSide - 2);
  if (c.showsColours) {
    EXPECT_GT(red.red - red.green, 10) << "the red half is drawn red";
    EXPECT_GT(green.green - green.red, 10) << "the green half is drawn green";
  }
  if (c.showsShades) {
    for (const Region* half : {&red, &green}) {
      EXPECT_GT(half->brightest, 20) << "the mesh is drawn";
      EXPECT_GT(half->brightest, 1.25 * half->darkest) << "the light falls differently across the dome";
    }
  }
}

const ProgramCase kCases[] = {
    {"RootMaterialGroup", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp", Feed::Group, {}, true, true},
    {"RootMaterialClientArrays", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp", Feed::MeshClientArrays,
     {}, true, true},
    {"RootMaterialImmediate", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp", Feed::Immediate, {}, true,
     true},
    {"Statue", "../shaders/geometryshadowobjb/v_Material1.cpp", "../shaders/geometryshadowobjb/f_Material1.cpp",
     Feed::Group, {}, true, true},
    {"Strata", "../shaders/geometryshadowobjbrupture/v_Material1.cpp",
     "../shaders/geometryshadowobjbrupture/f_Material1.cpp", Feed::Group, {}, true, true},
    {"ScreenSpaceStatue", "../shaders/screenspaceeffect/v_Material1.cpp", "../shaders/screenspaceeffect/f_Material1.cpp",
     Feed::Group, {{"Material", 0.0f}}, true, true},
    {"SeaStatue", "../shaders/sea/v_Material1.cpp", "../shaders/sea/f_Material1.cpp", Feed::Group, {}, true, true},
    // The pulsing cubes take their colour from the mesh and ignore the light; the pier's wood is lit.
    {"BoxesCube", "../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp", Feed::Group,
     {{"ObjectType", 15.0f}, {"Fc", 1.0f}}, true, false},
    {"BoxesPier", "../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp", Feed::Group,
     {{"ObjectType", 0.0f}}, false, true},
    {"NightPier", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp", Feed::Group,
     {{"ObjectType", 0.0f}, {"fttime", 1.0f}}, false, true},
};

INSTANTIATE_TEST_SUITE_P(Prototypes, MeshMaterialPrograms, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

}  // namespace
