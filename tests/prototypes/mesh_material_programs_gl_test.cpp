// The material programs of the prototype scenes and the mesh programs of the production scenes, on
// the real driver, each fed the kinds of mesh its scenes draw through it, built by the loaders from files: ".objb" groups (the normal on attribute
// 2, the colour on 3), groups built from OBJ text (the texture coordinate (u, v, 1) on attribute 2,
// the normal on 3, no colour), an OBJ-text mesh without groups drawn from TMesh::Draw's client arrays
// (the normal on attribute 2, the current colour on 3), and immediate mode. A program that read the
// normal from the other attribute of a kind, or the conventional normal and colour, would draw that
// kind flat (a driver need not tie those to attributes 2 and 3).
//
// A dome whose left half is red and right half green, its normals bending away from the centre,
// goes through each program as its scene builds it; the picture shows more than one shade, and the
// mesh's colours where the kind carries them (the client-array mesh as two objects drawn in two
// current colours; the boxes scene's cubes, read from OBJ text, in the scene's yellow).
//
// Every lit program (each fragment program under shaders/ that reads a shadow map, found from the
// folder) lights from the light its "LightMVP" names and takes the shadow of that map, at the depth
// range of the scenes' light matrices (the engine's projection, near 0.01 and far 250, times the look-
// at), for every kind of mesh its scenes hand it: a floor lit from either side is brighter on that
// side; a plate between the light and the floor darkens the floor under it against the same floor
// with the plate gone; and the floor's own depth in the map leaves it as lit as an empty map does,
// also under a grazing light. The lit programs whose scenes hand them a reflection picture (the
// statues, the sea plane, the night sea) show it: a red reflection makes the floor redder than a blue
// one. The pier programs paint an OBJ-text floor with texture coordinates by those coordinates.
//
// The sea plane's program is the statue's vertex program (one file); its fragment program paints the
// plane from world position and its textures alone, so it has no case in the colour table.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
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
#include "tests/support/TempDir.h"


namespace {

constexpr int kSide = 32;  // picture size; the halves meet at column 16
constexpr int kCells = 12;  // grid cells per half along each axis

// The kinds of mesh the scenes hand the material programs, each as its loader builds it.
enum class Feed {
  ObjbGroups,           // ".objb" groups: the normal on attribute 2, the colour on 3
  ObjTextGroups,        // groups built from OBJ text: (u, v, 1) on attribute 2, the normal on 3, no colour
  ObjTextClientArrays,  // an OBJ-text mesh without groups, drawn from TMesh::Draw's client arrays
  Immediate,            // immediate mode, each vertex's normal on attribute 2 and colour on 3
  ImmediatePlain,       // immediate mode, positions and texture coordinates alone (the night sea's plane)
};

const char* FeedName(Feed feed) {
  switch (feed) {
    case Feed::ObjbGroups: return "\".objb\" groups";
    case Feed::ObjTextGroups: return "groups built from OBJ text";
    case Feed::ObjTextClientArrays: return "an OBJ-text mesh from client arrays";
    case Feed::Immediate: return "immediate mode";
    case Feed::ImmediatePlain: return "immediate mode, positions alone";
  }
  return "?";
}

// A surface to feed: three floats a vertex of positions, normals and colours, two of texture
// coordinates (or none), triangles, and the objects they form (the first triangle of each, closed
// by the total). Its OBJ text carries the normals only with fileNormals (else the loader computes
// them from the faces, as it does for the scenes' pier, cubes and boat).
struct Surface {
  std::vector<float> positions, normals, colours, uvs;
  std::vector<int32_t> indices;
  std::vector<int> objectStarts;
  bool fileNormals = false;

  int32_t VertexCount() const { return static_cast<int32_t>(positions.size() / 3); }
  int32_t IndexCount() const { return static_cast<int32_t>(indices.size()); }
  bool HasUVs() const { return !uvs.empty(); }
};

// The surface as OBJ text: an "o" line per object, "v" lines, "vt" and "vn" lines where it carries
// them, and the faces in the matching corner format.
std::string ObjText(const Surface& s) {
  std::ostringstream out;
  out.precision(9);
  for (int32_t v = 0; v < s.VertexCount(); ++v) {
    const float* p = &s.positions[3 * static_cast<size_t>(v)];
    out << "v " << p[0] << ' ' << p[1] << ' ' << p[2] << '\n';
    if (s.HasUVs()) {
      const float* t = &s.uvs[2 * static_cast<size_t>(v)];
      out << "vt " << t[0] << ' ' << t[1] << '\n';
    }
    if (s.fileNormals) {
      const float* n = &s.normals[3 * static_cast<size_t>(v)];
      out << "vn " << n[0] << ' ' << n[1] << ' ' << n[2] << '\n';
    }
  }
  for (size_t o = 0; o + 1 < s.objectStarts.size(); ++o) {
    out << "o part" << o << '\n';
    for (int t = s.objectStarts[o]; t < s.objectStarts[o + 1]; ++t) {
      out << 'f';
      for (int k = 0; k < 3; ++k) {
        const int32_t i = s.indices[3 * static_cast<size_t>(t) + k] + 1;
        out << ' ' << i;
        if (s.HasUVs() && s.fileNormals) out << '/' << i << '/' << i;
        else if (s.HasUVs()) out << '/' << i;
        else if (s.fileNormals) out << "//" << i;
      }
      out << '\n';
    }
  }
  return out.str();
}

// The surface as an ".objb" file: a group per object, each with every vertex and the object's
// triangles, the colours stored so that the loader's c x 0.5 + 0.5 gives them back.
std::string ObjbBytes(const Surface& s) {
  std::string bytes;
  const auto put = [&bytes](const void* data, size_t size) { bytes.append(static_cast<const char*>(data), size); };
  const int32_t header[3] = {static_cast<int32_t>(s.objectStarts.size()) - 1, 1, 1};
  put(header, sizeof(header));
  std::vector<float> stored(s.colours.size());
  for (size_t k = 0; k < stored.size(); ++k) stored[k] = (s.colours[k] - 0.5f) * 2.0f;
  for (size_t o = 0; o + 1 < s.objectStarts.size(); ++o) {
    const int32_t counts[2] = {s.VertexCount(), 3 * (s.objectStarts[o + 1] - s.objectStarts[o])};
    put(counts, sizeof(counts));
    put(s.positions.data(), 4 * s.positions.size());
    put(s.normals.data(), 4 * s.normals.size());
    put(stored.data(), 4 * stored.size());
    put(&s.indices[3 * static_cast<size_t>(s.objectStarts[o])], 4 * static_cast<size_t>(counts[1]));
  }
  return bytes;
}

using Colour = std::array<float, 3>;

// A surface fed to the programs one way: loaded by its loader from its file (written in a scratch
// folder) where the kind has one, and drawn as the scenes draw that kind.
class FedMesh {
 public:
  FedMesh(const Surface& surface, Feed feed) : surface_(surface), feed_(feed) {
    if (feed == Feed::Immediate || feed == Feed::ImmediatePlain) return;
    const oxu::test::TempDir dir;
    mesh_ = std::make_unique<TMesh>();
    oxu::test::StdoutCapture log;
    if (feed == Feed::ObjbGroups)
      loaded_ = mesh_->LoadObjb(dir.Write("surface.objb", ObjbBytes(surface)), 1.0f, true);
    else
      loaded_ = mesh_->LoadObj(dir.Write("surface.obj", ObjText(surface)), feed == Feed::ObjTextGroups);
    log_ = log.Stop();
  }

  bool Loaded() const { return loaded_; }
  const std::string& Log() const { return log_; }

  // Draws every object; an OBJ-text mesh from client arrays draws object k in the current colour
  // objectColours[k] when they are given.
  void Draw(const std::vector<Colour>* objectColours = nullptr) const {
    switch (feed_) {
      case Feed::ObjbGroups:
      case Feed::ObjTextGroups: mesh_->Draw(-1); break;
      case Feed::ObjTextClientArrays:
        if (objectColours == nullptr) {
          mesh_->Draw(-1);
        } else {
          for (size_t k = 0; k < objectColours->size(); ++k) {
            glColor3fv((*objectColours)[k].data());
            mesh_->Draw(static_cast<int>(k));
          }
        }
        break;
      case Feed::Immediate:
        glBegin(GL_TRIANGLES);
        for (int32_t index : surface_.indices) {
          const size_t v = 3 * static_cast<size_t>(index);
          glVertexAttrib3fv(2, &surface_.normals[v]);
          glVertexAttrib3fv(3, &surface_.colours[v]);
          glVertex3fv(&surface_.positions[v]);
        }
        glEnd();
        glVertexAttrib4f(2, 0, 0, 0, 1);
        glVertexAttrib4f(3, 0, 0, 0, 1);
        break;
      case Feed::ImmediatePlain:
        glBegin(GL_TRIANGLES);
        for (int32_t index : surface_.indices) {
          const size_t v = static_cast<size_t>(index);
          if (surface_.HasUVs()) glTexCoord2fv(&surface_.uvs[2 * v]);
          glVertex3fv(&surface_.positions[3 * v]);
        }
        glEnd();
        break;
    }
  }

 private:
  const Surface& surface_;
  Feed feed_;
  std::unique_ptr<TMesh> mesh_;
  bool loaded_ = true;
  std::string log_;
};

// ---- the colour table: the dome ----

enum class Colours {
  None,    // the program shows no colour of the mesh for these uniforms
  Mesh,    // it shows the mesh's colours: the red half red, the green half green
  Yellow,  // it draws the mesh in yellow, the colour its scene draws it in
};

struct ProgramCase {
  const char* name;
  const char* vertex;
  const char* fragment;
  Feed feed;
  std::vector<std::pair<const char*, float>> uniforms;  // besides the matrices, "IsShadow" 0, "PosY" 0
  Colours colours;
  bool showsShades;  // the fragment program lights by the mesh's normal (for these uniforms)
};

void PrintTo(const ProgramCase& c, std::ostream* os) { *os << c.name; }

// Two square halves of a grid over clip space, x from -1 to 0 in red and from 0 to 1 in green (two
// objects), with the normal at (x, y) along (1.2 x, 1.2 y, 1), kept in its file.
Surface Dome() {
  Surface s;
  s.fileNormals = true;
  s.objectStarts.push_back(0);
  for (int half = 0; half < 2; ++half) {
    const int32_t first = s.VertexCount();
    for (int j = 0; j <= kCells; ++j)
      for (int i = 0; i <= kCells; ++i) {
        const float x = half - 1.0f + static_cast<float>(i) / kCells;
        const float y = -1.0f + 2.0f * static_cast<float>(j) / kCells;
        const float length = std::sqrt(1.44f * (x * x + y * y) + 1.0f);
        s.positions.insert(s.positions.end(), {x, y, 0.0f});
        s.normals.insert(s.normals.end(), {1.2f * x / length, 1.2f * y / length, 1.0f / length});
        s.colours.insert(s.colours.end(), {half == 0 ? 1.0f : 0.0f, half == 0 ? 0.0f : 1.0f, 0.0f});
      }
    for (int j = 0; j < kCells; ++j)
      for (int i = 0; i < kCells; ++i) {
        const int32_t a = first + j * (kCells + 1) + i, b = a + 1, c = a + kCells + 1, d = c + 1;
        s.indices.insert(s.indices.end(), {a, b, d, a, d, c});
      }
    s.objectStarts.push_back(s.IndexCount() / 3);
  }
  return s;
}

const std::vector<Colour> kHalfColours = {{1, 0, 0}, {0, 1, 0}};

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

struct Region {
  double red = 0, green = 0, blue = 0;  // mean channel values, 0 to 255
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
      r.blue += p[2];
      const double sum = p[0] + p[1] + p[2];
      r.darkest = std::min(r.darkest, sum);
      r.brightest = std::max(r.brightest, sum);
      ++n;
    }
  r.red /= n;
  r.green /= n;
  r.blue /= n;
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

  const Surface dome = Dome();
  const FedMesh mesh(dome, c.feed);
  ASSERT_TRUE(mesh.Loaded()) << mesh.Log();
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
    mesh.Draw(&kHalfColours);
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
  switch (c.colours) {
    case Colours::None: break;
    case Colours::Mesh:
      EXPECT_GT(red.red - red.green, 10) << "the red half is drawn red";
      EXPECT_GT(green.green - green.red, 10) << "the green half is drawn green";
      break;
    case Colours::Yellow:
      for (const Region* half : {&red, &green}) {
        EXPECT_GT(std::min(half->red, half->green) - half->blue, 40) << "drawn yellow";
        EXPECT_LT(std::fabs(half->red - half->green), 0.2 * std::max(half->red, half->green)) << "drawn yellow";
      }
      break;
  }
  if (c.showsShades) {
    for (const Region* half : {&red, &green}) {
      EXPECT_GT(half->brightest, 20) << "the mesh is drawn";
      EXPECT_GT(half->brightest, 1.25 * half->darkest) << "the light falls differently across the dome";
    }
  }
}

const ProgramCase kCases[] = {
    {"RootMaterialGroup", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp", Feed::ObjbGroups, {},
     Colours::Mesh, true},
    {"RootMaterialClientArrays", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     Feed::ObjTextClientArrays, {}, Colours::Mesh, true},
    {"RootMaterialImmediate", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp", Feed::Immediate, {},
     Colours::Mesh, true},
    {"Statue", "../shaders/geometryshadowobjb/v_Material1.cpp", "../shaders/geometryshadowobjb/f_Material1.cpp",
     Feed::ObjbGroups, {}, Colours::Mesh, true},
    {"Strata", "../shaders/geometryshadowobjbrupture/v_Material1.cpp",
     "../shaders/geometryshadowobjbrupture/f_Material1.cpp", Feed::ObjbGroups, {}, Colours::Mesh, true},
    {"ScreenSpaceStatue", "../shaders/screenspaceeffect/v_Material1.cpp", "../shaders/screenspaceeffect/f_Material1.cpp",
     Feed::ObjbGroups, {{"Material", 0.0f}}, Colours::Mesh, true},
    {"SeaStatue", "../shaders/sea/v_Material1.cpp", "../shaders/sea/f_Material1.cpp", Feed::ObjbGroups, {},
     Colours::Mesh, true},
    // The pulsing cubes, read from OBJ text, are drawn in the scene's yellow and shaded by their
    // normals; the pier's wood is lit.
    {"BoxesCube", "../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp", Feed::ObjTextGroups,
     {{"ObjectType", 15.0f}, {"Fc", 1.0f}}, Colours::Yellow, true},
    {"BoxesPier", "../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp", Feed::ObjTextGroups,
     {{"ObjectType", 0.0f}}, Colours::None, true},
    {"NightPier", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp", Feed::ObjTextGroups,
     {{"ObjectType", 0.0f}, {"fttime", 1.0f}}, Colours::None, true},
    {"NightBoat", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp", Feed::ObjTextGroups,
     {{"ObjectType", 10.0f}, {"fttime", 1.0f}}, Colours::None, true},
    // The production scenes' mesh programs, fed ".objb" groups as their scenes feed them, with the
    // uniforms their scenes set: the walking figure's island ("object" 3), the forest's figures, its
    // herd and the rainbow's buffalo and cheetahs, and the lidar tree's statues and birds (shaded in
    // the mesh's colours washed halfway to white).
    {"WalkersIsland", "../shaders/ParticleShadow/v_Material1.cpp", "../shaders/ParticleShadow/f_Material1.cpp",
     Feed::ObjbGroups, {{"object", 3.0f}, {"Refl", 0.0f}, {"ttime", 10.0f}}, Colours::Mesh, true},
    {"ForestFigures", "../shaders/ParticleShadowForest/v_Material1.cpp",
     "../shaders/ParticleShadowForest/f_Material1.cpp", Feed::ObjbGroups, {{"ttime", 25.0f}}, Colours::Mesh, true},
    {"ForestHerd", "../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb3.cpp", Feed::ObjbGroups,
     {{"ttime", 10.0f}}, Colours::Mesh, true},
    {"RainbowBuffalo", "../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb.cpp", Feed::ObjbGroups,
     {{"ttime", 10.0f}}, Colours::Mesh, true},
    {"RainbowHerd", "../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb2.cpp", Feed::ObjbGroups,
     {{"ttime", 10.0f}}, Colours::Mesh, true},
    {"LidarTreeStatue", "../shaders/DEMOLidarTree/v_Material1Agalma.cpp",
     "../shaders/DEMOLidarTree/f_Material1Agalma.cpp", Feed::ObjbGroups, {{"ttime", 70.0f}, {"Flip", 0.0f}},
     Colours::None, true},
    {"LidarTreeBird", "../shaders/DEMOLidarTree/v_Material1Bird.cpp", "../shaders/DEMOLidarTree/f_Material1Agalma.cpp",
     Feed::ObjbGroups, {{"ttime", 70.0f}}, Colours::None, true},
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
  std::vector<Feed> feeds;  // the kinds of mesh its scenes draw through it
  bool reflects = false;    // its scene hands it a reflection picture ("texture2d_reflection")
  const char* paint = nullptr;  // the sampler it paints the surface with, for these uniforms
};

void PrintTo(const LitCase& c, std::ostream* os) { *os << c.name; }

const LitCase kLitCases[] = {
    // The pedestal and the walking figure draw OBJ-text meshes from client arrays; the statue scenes
    // rebuild it for their ".objb" statues while the menu button is held.
    {"RootMaterial", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp", {},
     {Feed::ObjbGroups, Feed::ObjTextClientArrays}},
    {"Statue", "../shaders/geometryshadowobjb/v_Material1.cpp", "../shaders/geometryshadowobjb/f_Material1.cpp",
     {{"ttime", 0.0f}}, {Feed::ObjbGroups}, true},
    {"ScreenSpaceStatue", "../shaders/screenspaceeffect/v_Material1.cpp",
     "../shaders/screenspaceeffect/f_Material1.cpp", {{"Material", 0.0f}, {"ttime", 0.0f}}, {Feed::ObjbGroups}, true},
    {"SeaPlane", "../shaders/sea/v_Material1sea.cpp", "../shaders/sea/f_Material1sea.cpp", {{"ttime", 0.0f}},
     {Feed::ObjbGroups}, true},
    // The pier scenes read their pier, cubes and boat from OBJ text.
    {"BoxesPier", "../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp", {{"ObjectType", 0.0f}},
     {Feed::ObjTextGroups}, false, "texture2d_stone"},
    {"NightPier", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp",
     {{"ObjectType", 0.0f}, {"fttime", 1.0f}, {"IsReflection", 0.0f}}, {Feed::ObjTextGroups}, false, "texture2d_stone"},
    {"NightBoat", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp",
     {{"ObjectType", 10.0f}, {"fttime", 1.0f}, {"IsReflection", 0.0f}}, {Feed::ObjTextGroups}, false,
     "texture2d_stone"},
    {"NightSea", "../shaders/W47/v_Material1cSea.cpp", "../shaders/W47/f_Material1Sea.cpp", {{"fttime", 1.0f}},
     {Feed::ImmediatePlain}, true},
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

// A square grid in the plane y = height, x and z from -half to half, normals up, light grey, one
// object; with uvs, texture coordinates from (0, 0) at (-half, -half) to (1, 1) at (half, half).
Surface Floor(float half, float height, int cells, bool uvs = false) {
  Surface s;
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float u = static_cast<float>(i) / cells, v = static_cast<float>(j) / cells;
      s.positions.insert(s.positions.end(), {half * (2.0f * u - 1), height, half * (2.0f * v - 1)});
      s.normals.insert(s.normals.end(), {0.0f, 1.0f, 0.0f});
      s.colours.insert(s.colours.end(), {0.8f, 0.8f, 0.8f});
      if (uvs) s.uvs.insert(s.uvs.end(), {u, v});
    }
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      const int32_t a = j * (cells + 1) + i, b = a + 1, c = a + cells + 1, d = c + 1;
      s.indices.insert(s.indices.end(), {a, c, d, a, d, b});
    }
  s.objectStarts = {0, s.IndexCount() / 3};
  return s;
}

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

// The picture column (0 to kEyeSide - 1) the camera shows the floor point (x, 0, 0) in.
int ColumnOf(float x) {
  const std::vector<float> m = CameraMatrix();
  const float clipX = m[0] * x + m[12], clipW = m[3] * x + m[15];
  return static_cast<int>(std::floor((clipX / clipW * 0.5f + 0.5f) * kEyeSide));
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
    grey_ = MakeTexture(1, grey, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    oxu::test::TakeGLErrors();
  }
  void TearDown() override {
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteProgram(program_.Program);
    for (GLuint texture : made_) glDeleteTextures(1, &texture);
    map_.Delete();
    EXPECT_EQ(oxu::test::GLErrorText(), "");
  }

  // A row of `width` RGBA texels with nearest filtering and the wrap given, deleted with the test.
  GLuint MakeTexture(int width, const std::uint8_t* texels, GLint wrap) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glBindTexture(GL_TEXTURE_2D, 0);
    made_.push_back(texture);
    return texture;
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
  void LightPass(const std::vector<float>& light, const std::vector<const FedMesh*>& occluders) {
    map_.BindDrawBuffers(1);
    glViewport(0, 0, kMapWidth, kMapHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    program_.Bind();
    SetMatrices(light, light, true);
    for (const FedMesh* mesh : occluders) mesh->Draw();
    map_.Resolve(1, true);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  // The floor seen by the camera, lit by the light with the map as it stands; the picture's RGBA bytes.
  std::vector<std::uint8_t> EyePass(const std::vector<float>& light, const FedMesh& floor) {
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
    for (const Sampler& s : samplers_) program_.SetTexture(GL_TEXTURE_2D, s.unit, s.name, s.texture);
    glMatrixMode(GL_MODELVIEW);
    floor.Draw();
    std::vector<std::uint8_t> pixels = oxu::test::ReadPixelsRGBA(0, 0, kEyeSide, kEyeSide);
    glUseProgram(0);
    return pixels;
  }

  struct Sampler {
    const char* name;
    int unit;
    GLuint texture;
  };

  TShader program_;
  std::string built_;
  TFrameBuffer map_;
  GLuint grey_ = 0;
  std::vector<GLuint> made_;       // the textures the test made
  std::vector<Sampler> samplers_;  // set in the eye pass besides the shadow map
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
  const Surface surface = Floor(2.0f, 0.0f, 16);
  constexpr int kLeft0 = 4, kLeft1 = 22, kRight0 = 42, kRight1 = 60;
  struct Side {
    const char* where;
    TVector light;
    bool rightBrighter;
  } sides[] = {{"light on the right", TVector(1.5f, 1.0f, 0), true}, {"light on the left", TVector(-1.5f, 1.0f, 0), false}};
  for (Feed feed : GetParam().feeds) {
    SCOPED_TRACE(FeedName(feed));
    const FedMesh floor(surface, feed);
    ASSERT_TRUE(floor.Loaded()) << floor.Log();
    for (const Side& side : sides) {
      SCOPED_TRACE(side.where);
      const std::vector<float> light = LightMatrix(side.light, TVector(0, 1, 0));
      LightPass(light, {&floor});
      const std::vector<std::uint8_t> picture = EyePass(light, floor);
      // In either half of the floor (a normal along z would light one half only).
      const std::tuple<const char*, int, int> halves[] = {{"the half at z > 0", 8, 30}, {"the half at z < 0", 34, 56}};
      for (const auto& [rows, y0, y1] : halves) {
        const double left = Brightness(picture, kLeft0, kLeft1, y0, y1);
        const double right = Brightness(picture, kRight0, kRight1, y0, y1);
        EXPECT_GT(side.rightBrighter ? right - left : left - right, 5.0)
            << rows << ": left " << left << ", right " << right;
      }
    }
  }
}

TEST_P(LitPrograms, AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself) {
  ASSERT_EQ(oxu::test::LinkStatus(program_.Program), GL_TRUE) << built_;
  const Surface floorSurface = Floor(2.0f, 0.0f, 16), plateSurface = Floor(0.5f, 0.8f, 4);
  // Overhead, then grazing the floor's far side at about 16 degrees.
  const TVector overhead(0.2f, 3.0f, 0.0f), grazing(1.5f, 1.0f, 0.0f);
  const std::vector<float> light = LightMatrix(overhead, TVector(1, 0, 0));
  for (Feed feed : GetParam().feeds) {
    SCOPED_TRACE(FeedName(feed));
    const FedMesh floor(floorSurface, feed), plate(plateSurface, feed);
    ASSERT_TRUE(floor.Loaded()) << floor.Log();
    ASSERT_TRUE(plate.Loaded()) << plate.Log();

    LightPass(light, {&floor, &plate});
    const std::vector<std::uint8_t> shaded = EyePass(light, floor);
    LightPass(light, {&floor});
    const std::vector<std::uint8_t> open = EyePass(light, floor);
    LightPass(light, {});
    const std::vector<std::uint8_t> unmapped = EyePass(light, floor);

    const double under = Brightness(shaded, 28, 36, 28, 36), bare = Brightness(open, 28, 36, 28, 36);
    EXPECT_GT(bare - under, 8.0) << "under the plate " << under << ", with the plate gone " << bare;
    EXPECT_LT(PixelsApart(open, unmapped, 3.0), kEyeSide * kEyeSide / 100) << "the floor shades itself";

    const std::vector<float> low = LightMatrix(grazing, TVector(0, 1, 0));
    LightPass(low, {&floor});
    const std::vector<std::uint8_t> lowOpen = EyePass(low, floor);
    LightPass(low, {});
    const std::vector<std::uint8_t> lowUnmapped = EyePass(low, floor);
    EXPECT_LT(PixelsApart(lowOpen, lowUnmapped, 3.0), kEyeSide * kEyeSide / 100)
        << "the floor shades itself in a low light";
  }
}

INSTANTIATE_TEST_SUITE_P(Prototypes, LitPrograms, ::testing::ValuesIn(kLitCases),
                         [](const ::testing::TestParamInfo<LitCase>& info) { return std::string(info.param.name); });

// The lit cases that satisfy `wanted`, for a suite of their own.
template <typename Wanted>
std::vector<LitCase> LitCasesThat(Wanted wanted) {
  std::vector<LitCase> cases;
  for (const LitCase& c : kLitCases)
    if (wanted(c)) cases.push_back(c);
  return cases;
}

// The lit programs whose scenes hand them a reflection picture show it: the floor seen with a red
// reflection is redder than with a blue one, everything else alike.
class ReflectingPrograms : public LitPrograms {
 protected:
  // The mean of red minus blue (-255 to 255) over the floor's middle, seen with a reflection of one colour.
  double RedOverBlue(const FedMesh& floor, const std::uint8_t (&colour)[4]) {
    samplers_ = {{"texture2d_reflection", 16, MakeTexture(1, colour, GL_CLAMP_TO_EDGE)}};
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
  const Surface surface = Floor(2.0f, 0.0f, 16);
  const std::uint8_t red[4] = {255, 0, 0, 255}, blue[4] = {0, 0, 255, 255};
  for (Feed feed : GetParam().feeds) {
    SCOPED_TRACE(FeedName(feed));
    const FedMesh floor(surface, feed);
    ASSERT_TRUE(floor.Loaded()) << floor.Log();
    const double withRed = RedOverBlue(floor, red), withBlue = RedOverBlue(floor, blue);
    EXPECT_GT(withRed - withBlue, 10.0) << "red reflection " << withRed << ", blue reflection " << withBlue;
  }
}

INSTANTIATE_TEST_SUITE_P(Prototypes, ReflectingPrograms, ::testing::ValuesIn(LitCasesThat([](const LitCase& c) {
                           return c.reflects;
                         })),
                         [](const ::testing::TestParamInfo<LitCase>& info) { return std::string(info.param.name); });

// The programs that paint a surface with a texture read it where the mesh's texture coordinates
// say, for a mesh from OBJ text that has them (vt lines): a floor whose u runs from 0 to 1 across
// it, under a texture of four stripes (dark, bright, dark, bright), shows the bright stripes over
// its second and fourth quarters. Mapped by world position instead, those quarters fall elsewhere.
class TexturedPrograms : public LitPrograms {};

TEST_P(TexturedPrograms, PaintByTheMeshsTextureCoordinates) {
  ASSERT_EQ(oxu::test::LinkStatus(program_.Program), GL_TRUE) << built_;
  const std::uint8_t stripes[16] = {20, 20, 20, 255, 230, 230, 230, 255, 20, 20, 20, 255, 230, 230, 230, 255};
  samplers_ = {{GetParam().paint, 9, MakeTexture(4, stripes, GL_REPEAT)}};
  const Surface surface = Floor(2.0f, 0.0f, 16, true);
  const FedMesh floor(surface, Feed::ObjTextGroups);
  ASSERT_TRUE(floor.Loaded()) << floor.Log();
  const std::vector<float> light = LightMatrix(TVector(0.2f, 3.0f, 0.0f), TVector(1, 0, 0));
  LightPass(light, {&floor});
  const std::vector<std::uint8_t> picture = EyePass(light, floor);
  // The middle half of each quarter of the floor, x from -2 to 2.
  double quarter[4];
  for (int q = 0; q < 4; ++q) {
    const float middle = -1.5f + q;
    quarter[q] = Brightness(picture, ColumnOf(middle - 0.25f), ColumnOf(middle + 0.25f), 8, 56);
  }
  for (int q : {0, 2}) {
    EXPECT_GT(quarter[q + 1] - quarter[q], 25.0)
        << "quarters " << quarter[0] << ", " << quarter[1] << ", " << quarter[2] << ", " << quarter[3];
  }
}

INSTANTIATE_TEST_SUITE_P(Prototypes, TexturedPrograms, ::testing::ValuesIn(LitCasesThat([](const LitCase& c) {
                           return c.paint != nullptr;
                         })),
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
