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
// Every lit program (each fragment program under shaders/ that reads a shadow map, found from the
// folder) lights from the light its "LightMVP" names and takes the shadow of that map, at the depth
// range of the scenes' light matrices (the engine's projection, near 0.01 and far 250, times the look-
// at): a floor lit from either side is brighter on that side; a plate between the light and the floor
// darkens the floor under it against the same floor with the plate gone; and the floor's own depth in
// the map leaves it as lit as an empty map does, also under a grazing light. The lit programs whose
// scenes hand them a reflection picture (the statues, the sea plane, the night sea) show it: a red
// reflection makes the floor redder than a blue one.
//
// The sea plane's program is the statue's vertex program (one file); its fragment program paints the
// plane from world position and its textures alone, so it has no case in the colour table.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "assets/TMesh.h"
#include "assets/TMeshGroup.h"
#include "engine/Data_Interface.h"
#include "render/TFrameBuffer.h"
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

// A colour target of side x side bytes, bound while it lives (and bound again by Bind).
class Target {
 public:
  explicit Target(int side = kSide) : side_(side) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture_, 0);
    Bind();
  }
  void Bind() const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glViewport(0, 0, side_, side_);
  }
  ~Target() {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteTextures(1, &texture_);
  }
  bool Complete() const { return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE; }

 private:
  int side_;
  GLuint texture_ = 0, framebuffer_ = 0;
};

// A one-texel depth texture holding the far plane: a shadow map with nothing in it.
class EmptyShadowMap {
 public:
  EmptyShadowMap() {
    const float far = 1.0f;
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT32, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  ~EmptyShadowMap() { glDeleteTextures(1, &texture_); }
  GLuint Id() const { return texture_; }

 private:
  GLuint texture_ = 0;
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
    const EmptyShadowMap map;
    NeutralState();
    program.Bind();
    // An identity light matrix is a light straight ahead of the dome (no perspective: a direction).
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (const char* matrix : {"MV", "Local", "LightMVP"}) program.SetMat4(matrix, identity);
    program.SetTexture(GL_TEXTURE_2D, 6, "texture2d_depth", map.Id());
    glMatrixMode(GL_MODELVIEW);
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


// ---- the lit programs: light and shadow ----

constexpr int kEyeSide = 64;
constexpr int kMapWidth = 240, kMapHeight = 135;  // the large target of a 160 x 90 render size

struct LitCase {
  const char* name;
  const char* vertex;
  const char* fragment;
  std::vector<std::pair<const char*, float>> uniforms;  // besides the matrices and "IsShadow"
  bool reflects = false;  // its scene hands it a reflection picture ("texture2d_reflection")
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.name; }

const LitCase kLitCases[] = {
    {"RootMaterial", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp", {}},
    {"Statue", "../shaders/geometryshadowobjb/v_Material1.cpp", "../shaders/geometryshadowobjb/f_Material1.cpp",
     {{"ttime", 0.0f}}, true},
    {"ScreenSpaceStatue", "../shaders/screenspaceeffect/v_Material1.cpp",
     "../shaders/screenspaceeffect/f_Material1.cpp", {{"Material", 0.0f}, {"ttime", 0.0f}}, true},
    {"SeaPlane", "../shaders/sea/v_Material1sea.cpp", "../shaders/sea/f_Material1sea.cpp", {{"ttime", 0.0f}}, true},
    {"BoxesPier", "../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp", {{"ObjectType", 0.0f}}},
    {"NightPier", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp",
     {{"ObjectType", 0.0f}, {"fttime", 1.0f}, {"IsReflection", 0.0f}}},
    {"NightSea", "../shaders/W47/v_Material1cSea.cpp", "../shaders/W47/f_Material1Sea.cpp", {{"fttime", 1.0f}}, true},
};

// Fragment programs that read a shadow map and light nothing from it, each with its reason.
const char* const kUnlitShadowReaders[] = {
    "Start/f_particles.cpp",  // the start scene's points: its light pass draws nothing
    "sea/f_Material1.cpp",    // the sea scene's statue: the scene hands it no light matrix
};

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A square grid in the plane y = height, x and z from -half to half, normals up, light grey.
struct Floor {
  std::vector<float> positions, normals, colours;
  std::vector<int32_t> indices;

  Floor(float half, float height, int cells) {
    for (int j = 0; j <= cells; ++j)
      for (int i = 0; i <= cells; ++i) {
        positions.insert(positions.end(), {half * (2.0f * i / cells - 1), height, half * (2.0f * j / cells - 1)});
        normals.insert(normals.end(), {0.0f, 1.0f, 0.0f});
        colours.insert(colours.end(), {0.8f, 0.8f, 0.8f});
      }
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i) {
        const int32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
        indices.insert(indices.end(), {a, c, d, a, d, b});
      }
  }
  TMeshGroup Group() const {
    TMeshGroup group;
    const auto vertices = static_cast<int32_t>(positions.size() / 3);
    const auto count = static_cast<int32_t>(indices.size());
    group.Allocate(vertices, count);
    group.FillBuffers(positions.data(), colours.data(), normals.data(), vertices, indices.data(), count);
    return group;
  }
};

// The engine's projection (55 degrees, 16:9, near 0.01, far 250) times the look-at from eye to the
// origin: a light matrix as the scenes build it.
std::vector<float> LightMatrix(const TVector& eye, const TVector& up) {
  float projection[16], view[16];
  std::vector<float> product(16);
  Data_Interface::PerspectiveMatrix(55, 16.0f / 9.0f, 0.01f, 250, projection);
  Data_Interface::LookAtMatrix(eye, TVector(0, 0, 0), up, view);
  Data_Interface::MultiplyColumnMajor(projection, view, product.data());
  return product;
}

// The camera: straight down on the floor from 5 units, screen right along +x.
std::vector<float> CameraMatrix() {
  float projection[16], view[16];
  std::vector<float> product(16);
  Data_Interface::PerspectiveMatrix(45, 1, 0.1f, 50, projection);
  Data_Interface::LookAtMatrix(TVector(0, 5, 0), TVector(0, 0, 0), TVector(0, 0, -1), view);
  Data_Interface::MultiplyColumnMajor(projection, view, product.data());
  return product;
}

// One lit program, a 4-sample shadow map as the large target makes it, and a grey texture behind the
// samplers a case does not set (wood, sky, reflection), on the stage's context.
class LitPrograms : public oxu::test::OnStage<::testing::TestWithParam<LitCase>> {
 protected:
  void SetUp() override {
    OnStage::SetUp();
    const LitCase& c = GetParam();
    oxu::test::StdoutCapture log;
    program_.Load(c.vertex, c.fragment);
    built_ = log.Stop();
    map_.Create(kMapWidth, kMapHeight, 4);
    const std::uint8_t grey[4] = {64, 64, 64, 255};
    glGenTextures(1, &grey_);
    glBindTexture(GL_TEXTURE_2D, grey_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, grey);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    oxu::test::TakeGLErrors();
  }
  void TearDown() override {
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteProgram(program_.Program);
    glDeleteTextures(1, &grey_);
    if (reflection_ != 0) glDeleteTextures(1, &reflection_);
    map_.Delete();
    EXPECT_EQ(oxu::test::GLErrorText(), "");
  }

  void SetMatrices(const std::vector<float>& mv, const std::vector<float>& light, bool lightPass) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    program_.SetMat4("MV", mv.data());
    program_.SetMat4("Local", identity);
    program_.SetMat4("LightMVP", light.data());
    program_.SetFloat("IsShadow", lightPass ? 1.0f : 0.0f);
    for (const auto& [name, value] : GetParam().uniforms) program_.SetFloat(name, value);
  }

  // The light pass into the shadow map: what `occluders` hold, from the light (none: an empty map).
  void LightPass(const std::vector<float>& light, const std::vector<const TMeshGroup*>& occluders) {
    map_.BindDrawBuffers(1);
    glViewport(0, 0, kMapWidth, kMapHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    program_.Bind();
    SetMatrices(light, light, true);
    for (const TMeshGroup* group : occluders) group->Draw();
    map_.Resolve(1, true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The floor seen by the camera, lit by the light with the map as it stands; the picture's RGBA bytes.
  std::vector<std::uint8_t> EyePass(const std::vector<float>& light, const TMeshGroup& floor) {
    Target target(kEyeSide);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    program_.Bind();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, grey_);
    SetMatrices(CameraMatrix(), light, false);
    program_.SetTexture(GL_TEXTURE_2D, 6, "texture2d_depth", map_.DepthTexture);
    if (reflection_ != 0) program_.SetTexture(GL_TEXTURE_2D, 16, "texture2d_reflection", reflection_);
    glMatrixMode(GL_MODELVIEW);
    floor.Draw();
    std::vector<std::uint8_t> pixels = oxu::test::ReadPixelsRGBA(0, 0, kEyeSide, kEyeSide);
    glUseProgram(0);
    return pixels;
  }

  TShader program_;
  std::string built_;
  TFrameBuffer map_;
  GLuint grey_ = 0;
  GLuint reflection_ = 0;  // on unit 16 as "texture2d_reflection" in the eye pass, when made
};

// The mean brightness (0 to 255) of columns [x0, x1) and rows [y0, y1) of a kEyeSide picture.
double Brightness(const std::vector<std::uint8_t>& pixels, int x0, int x1, int y0, int y1) {
  double sum = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const std::uint8_t* p = &pixels[4 * (y * kEyeSide + x)];
      sum += (p[0] + p[1] + p[2]) / 3.0;
    }
  return sum / ((x1 - x0) * (y1 - y0));
}

// Pixels of two pictures whose brightness differs by more than `by` (0 to 255).
int PixelsApart(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b, double by) {
  int n = 0;
  for (size_t i = 0; i + 3 < a.size(); i += 4)
    n += std::fabs((a[i] + a[i + 1] + a[i + 2]) / 3.0 - (b[i] + b[i + 1] + b[i + 2]) / 3.0) > by;
  return n;
}

TEST_P(LitPrograms, TheLitSideFollowsTheLight) {
  ASSERT_EQ(oxu::test::LinkStatus(program_.Program), GL_TRUE) << built_;
  const Floor floor(2.0f, 0.0f, 16);
  const TMeshGroup group = floor.Group();
  constexpr int kLeft0 = 4, kLeft1 = 22, kRight0 = 42, kRight1 = 60;
  struct Side {
    const char* where;
    TVector light;
    bool rightBrighter;
  } sides[] = {{"light on the right", TVector(1.5f, 1.0f, 0), true}, {"light on the left", TVector(-1.5f, 1.0f, 0), false}};
  for (const Side& side : sides) {
    SCOPED_TRACE(side.where);
    const std::vector<float> light = LightMatrix(side.light, TVector(0, 1, 0));
    LightPass(light, {&group});
    const std::vector<std::uint8_t> picture = EyePass(light, group);
    const double left = Brightness(picture, kLeft0, kLeft1, 8, 56), right = Brightness(picture, kRight0, kRight1, 8, 56);
    EXPECT_GT(side.rightBrighter ? right - left : left - right, 5.0) << "left " << left << ", right " << right;
  }
}

TEST_P(LitPrograms, AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself) {
  ASSERT_EQ(oxu::test::LinkStatus(program_.Program), GL_TRUE) << built_;
  const Floor floor(2.0f, 0.0f, 16), plate(0.5f, 0.8f, 4);
  const TMeshGroup floorGroup = floor.Group(), plateGroup = plate.Group();
  // Overhead, then grazing the floor's far side at about 16 degrees.
  const TVector overhead(0.2f, 3.0f, 0.0f), grazing(1.5f, 1.0f, 0.0f);
  const std::vector<float> light = LightMatrix(overhead, TVector(1, 0, 0));

  LightPass(light, {&floorGroup, &plateGroup});
  const std::vector<std::uint8_t> shaded = EyePass(light, floorGroup);
  LightPass(light, {&floorGroup});
  const std::vector<std::uint8_t> open = EyePass(light, floorGroup);
  LightPass(light, {});
  const std::vector<std::uint8_t> unmapped = EyePass(light, floorGroup);

  const double under = Brightness(shaded, 28, 36, 28, 36), bare = Brightness(open, 28, 36, 28, 36);
  EXPECT_GT(bare - under, 8.0) << "under the plate " << under << ", with the plate gone " << bare;
  EXPECT_LT(PixelsApart(open, unmapped, 3.0), kEyeSide * kEyeSide / 100) << "the floor shades itself";

  const std::vector<float> low = LightMatrix(grazing, TVector(0, 1, 0));
  LightPass(low, {&floorGroup});
  const std::vector<std::uint8_t> lowOpen = EyePass(low, floorGroup);
  LightPass(low, {});
  const std::vector<std::uint8_t> lowUnmapped = EyePass(low, floorGroup);
  EXPECT_LT(PixelsApart(lowOpen, lowUnmapped, 3.0), kEyeSide * kEyeSide / 100) << "the floor shades itself in a low light";
}

INSTANTIATE_TEST_SUITE_P(Prototypes, LitPrograms, ::testing::ValuesIn(kLitCases),
                         [](const ::testing::TestParamInfo<LitCase>& info) { return std::string(info.param.name); });

// The lit programs whose scenes hand them a reflection picture show it: the floor seen with a red
// reflection is redder than with a blue one, everything else alike.
class ReflectingPrograms : public LitPrograms {
 protected:
  // The mean of red minus blue (-255 to 255) over the floor's middle, seen with a reflection of one colour.
  double RedOverBlue(const TMeshGroup& floor, const std::uint8_t (&colour)[4]) {
    if (reflection_ == 0) glGenTextures(1, &reflection_);
    glBindTexture(GL_TEXTURE_2D, reflection_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const std::vector<float> light = LightMatrix(TVector(0.2f, 3.0f, 0.0f), TVector(1, 0, 0));
    LightPass(light, {&floor});
    const std::vector<std::uint8_t> picture = EyePass(light, floor);
    double sum = 0;
    int n = 0;
    for (int y = 8; y < kEyeSide - 8; ++y)
      for (int x = 8; x < kEyeSide - 8; ++x, ++n) sum += picture[4 * (y * kEyeSide + x)] - picture[4 * (y * kEyeSide + x) + 2];
    return sum / n;
  }
};

TEST_P(ReflectingPrograms, ShowTheirReflectionPicture) {
  ASSERT_EQ(oxu::test::LinkStatus(program_.Program), GL_TRUE) << built_;
  const TMeshGroup floor = Floor(2.0f, 0.0f, 16).Group();
  const std::uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  const double withRed = RedOverBlue(floor, red), withBlue = RedOverBlue(floor, blue);
  EXPECT_GT(withRed - withBlue, 10.0) << "red reflection " << withRed << ", blue reflection " << withBlue;
}

std::vector<LitCase> ReflectingCases() {
  std::vector<LitCase> cases;
  for (const LitCase& c : kLitCases)
    if (c.reflects) cases.push_back(c);
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Prototypes, ReflectingPrograms, ::testing::ValuesIn(ReflectingCases()),
                         [](const ::testing::TestParamInfo<LitCase>& info) { return std::string(info.param.name); });

// The table walks every lit program: each fragment program under shaders/ that reads "texture2d_depth"
// (a linked copy counts once) is a case above or named with its reason as lighting nothing.
TEST(LitProgramTable, HoldsEveryProgramThatReadsAShadowMap) {
  namespace fs = std::filesystem;
  const fs::path shaders = fs::canonical(OXU_SHADERS_DIR);
  std::set<fs::path> readers;
  for (const auto& entry : fs::recursive_directory_iterator(shaders, fs::directory_options::follow_directory_symlink)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.rfind("f_", 0) != 0) continue;
    if (ReadAll(entry.path()).find("texture2d_depth") != std::string::npos) readers.insert(fs::canonical(entry.path()));
  }
  std::set<fs::path> known;
  for (const LitCase& c : kLitCases) known.insert(fs::canonical(shaders / std::string(c.fragment).substr(11)));
  for (const char* unlit : kUnlitShadowReaders) known.insert(fs::canonical(shaders / unlit));
  for (const fs::path& reader : readers) EXPECT_TRUE(known.count(reader)) << reader << " reads a shadow map and has no case";
  for (const fs::path& entry : known) EXPECT_TRUE(readers.count(entry)) << entry << " reads no shadow map";
}

}  // namespace
