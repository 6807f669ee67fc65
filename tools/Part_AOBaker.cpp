#include "tools/Part_AOBaker.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include "engine/Data_Interface.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/TextNumber.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "render/ImageFile.h"

namespace {

// The baker's preview source: "c://zvx//test2.jpg" upside down, set before every bake; nothing draws
// it yet. An image that cannot be read leaves it empty (there is nothing to flip).
cv::Mat previewSource;

void LoadPreviewSource() {
  // Read once a run: every bake sets the same picture, and a damaged file is named once.
  static const cv::Mat source = oxu::ReadImageFile("c://zvx//test2.jpg", oxu::ImageChannels::Colour);
  if (!source.empty()) cv::flip(source, previewSource, 0);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && IsBlank(line[at])) ++at;
    const std::size_t start = at;
    while (at < line.size() && !IsBlank(line[at])) ++at;
    if (at > start) tokens.push_back(line.substr(start, at - start));
  }
  return tokens;
}

// The whole token as one number the loader reads into a float (the text-number rule).
bool IsFiniteNumber(std::string_view token) {
  const oxu::TextFloat read = oxu::ReadTextFloat(token);
  return read.Read() && read.end == token.data() + token.size();
}

// What is wrong with a statement of `least` or more numbers, or nothing.
std::string CheckNumbers(const std::vector<std::string_view>& tokens, std::size_t least, const char* what) {
  if (tokens.size() - 1 < least)
    return std::string(what) + " with " + std::to_string(tokens.size() - 1) + " number(s), not " + std::to_string(least);
  for (std::size_t k = 1; k < tokens.size(); ++k)
    if (!IsFiniteNumber(tokens[k])) return std::string(what) + " with \"" + std::string(tokens[k]) + "\", not a finite number";
  return {};
}

// Corner forms: position, position/uv, position/uv/normal, position//normal.
enum class CornerForm { P, PT, PTN, PN, Broken };

struct Corner {
  CornerForm form = CornerForm::Broken;
  int index[3] = {0, 0, 0};  // position, uv, normal
};

Corner ParseCorner(std::string_view token) {
  Corner corner;
  std::string_view parts[3];
  int count = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = token.find('/', start);
    if (count == 3) return corner;
    parts[count++] = token.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  const bool present[3] = {!parts[0].empty(), count > 1 && !parts[1].empty(), count > 2 && !parts[2].empty()};
  if (count == 1 && present[0]) corner.form = CornerForm::P;
  else if (count == 2 && present[0] && present[1]) corner.form = CornerForm::PT;
  else if (count == 3 && present[0] && present[1] && present[2]) corner.form = CornerForm::PTN;
  else if (count == 3 && present[0] && !present[1] && present[2]) corner.form = CornerForm::PN;
  else return corner;
  for (int k = 0; k < 3; ++k) {
    if (!present[k]) continue;
    const char* end = parts[k].data() + parts[k].size();
    const auto [stop, error] = std::from_chars(parts[k].data(), end, corner.index[k]);
    if (error != std::errc() || stop != end) {
      corner.form = CornerForm::Broken;
      return corner;
    }
  }
  return corner;
}

// What is wrong with a face line, given the counts of positions, uvs and normals read before it.
std::string CheckFace(const std::vector<std::string_view>& tokens, const long counts[3]) {
  const std::size_t corners = tokens.size() - 1;
  if (corners < 3) return "a face of " + std::to_string(corners) + " corner(s)";
  static constexpr const char* kKinds[3] = {"position", "texture coordinate", "normal"};
  CornerForm form = CornerForm::Broken;
  for (std::size_t k = 1; k < tokens.size(); ++k) {
    const Corner corner = ParseCorner(tokens[k]);
    const std::string named = "corner \"" + std::string(tokens[k]) + "\"";
    if (corner.form == CornerForm::Broken) return "a broken " + named;
    if (k == 1) form = corner.form;
    if (corner.form != form) return named + " of another form than the face's first corner";
    for (int j = 0; j < 3; ++j) {
      const long index = corner.index[j];
      const bool used = j == 0 || (j == 1 && (form == CornerForm::PT || form == CornerForm::PTN)) ||
                        (j == 2 && (form == CornerForm::PTN || form == CornerForm::PN));
      if (!used) continue;
      if (index == 0 || index > counts[j] || -index > counts[j])
        return named + " refers to " + kKinds[j] + " " + std::to_string(index) + " of the " +
               std::to_string(counts[j]) + " before it";
    }
  }
  return {};
}

// A line as the report shows it: at most 80 characters, anything unprintable as '?'.
std::string Shown(std::string_view line) {
  std::string shown;
  for (char c : line.substr(0, 80)) shown += (c >= 32 && c < 127) ? c : '?';
  if (line.size() > 80) shown += "...";
  return shown;
}

}  // namespace

std::optional<ObjDamage> FindObjDamage(std::string_view text) {
  long counts[3] = {0, 0, 0};  // positions, uvs, normals read so far
  int number = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++number;
    if (end == std::string_view::npos)
      return ObjDamage{number, Shown(line), "the text ends in the middle of this line (no line end after it)"};
    start = end + 1;
    const std::vector<std::string_view> tokens = Tokens(line);
    if (tokens.empty()) continue;
    const std::string_view head = tokens[0];
    std::string what;
    if (head == "v") {
      what = CheckNumbers(tokens, 3, "a vertex");
      ++counts[0];
    } else if (head == "vt") {
      what = CheckNumbers(tokens, 2, "a texture coordinate");
      ++counts[1];
    } else if (head == "vn") {
      what = CheckNumbers(tokens, 3, "a normal");
      ++counts[2];
    } else if (head == "f") {
      what = CheckFace(tokens, counts);
    }
    if (!what.empty()) return ObjDamage{number, Shown(line), "cannot be read whole: " + what};
  }
  return std::nullopt;
}

Part_AOBaker::~Part_AOBaker() {
  for (TMesh* mesh : bakedMeshes) delete mesh;
}

std::string Part_AOBaker::MeshPath(int n) {
  char path[64];
  std::snprintf(path, sizeof(path), "c://walkers2//mesh.%04d.obj", n);
  return path;
}

bool Part_AOBaker::BakeMeshFile(const std::string& source) {
  auto mesh = std::make_unique<TMesh>();
  const std::string path = source + "b";
  if (!mesh->LoadObj(source, true)) {
    // The loader has named the file and why (missing, or the line of a value it refuses).
    std::printf("AO baker: %s: not loaded, as the mesh loader's line says; %s is left as it was\n", source.c_str(),
                path.c_str());
    return false;
  }
  long vertices = 0;
  for (int gi = 0; gi < std::clamp(mesh->groupCount, 0, TMesh::kMaxGroups); ++gi)
    vertices += mesh->groups[gi].vertexCount;
  if (vertices <= 0) {
    // An empty bake would replace a good walker with nothing.
    std::printf("AO baker: %s: no mesh with vertices; %s is left as it was\n", source.c_str(), path.c_str());
    return false;
  }
  // A copy cut short, or a line the loader read only in part, still gives vertices: a part of the
  // walker would replace the whole of it.
  std::vector<std::uint8_t> bytes;
  oxu::ReadWholeFile(source, bytes, nullptr);
  const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const std::optional<ObjDamage> damage = FindObjDamage(text)) {
    std::printf("AO baker: %s: line %d \"%s\": %s; %s is left as it was\n", source.c_str(), damage->line,
                damage->text.c_str(), damage->what.c_str(), path.c_str());
    return false;
  }
  allGroups = true;
  baker.Init(kBakeSize, 1);
  LoadPreviewSource();
  if (allGroups) {
    baker.Bake(mesh.get(), true, kViews, -1, true, kUpperShare);
  } else {
    for (int k = 0; k < mesh->groupCount; ++k) baker.Bake(mesh.get(), true, kViews, k, true, kUpperShare);
  }
  std::printf("==============================================> %s\n", path.c_str());
  if (!mesh->SaveObjb(path, true, true)) return false;
  // A quantized copy left beside the old file would be read in place of the new one.
  std::error_code ignored;
  std::filesystem::remove(oxu::ResolvePath(path + "comp"), ignored);
  return true;
}

void Part_AOBaker::Init() {
  time = 0.0f;
  meshPaths.clear();
  for (int n = kFirstMesh; n <= kLastMesh; ++n) meshPaths.push_back(MeshPath(n));
  baker.options.previewEvery = 20;
  baker.options.progressEvery = 5;
  bool everyMeshWritten = true;
  for (const std::string& source : meshPaths) everyMeshWritten = BakeMeshFile(source) && everyMeshWritten;
  if (!everyMeshWritten) {
    std::fflush(stdout);
    oxu::ExitProcess(1);
  }
  for (TMesh* mesh : bakedMeshes) delete mesh;
  bakedMeshes.clear();
  for (const std::string& source : meshPaths) {
    auto* mesh = new TMesh();
    mesh->LoadObjb(source + "b", 1.0f, true);
    bakedMeshes.push_back(mesh);
  }
}

void Part_AOBaker::DrawPreview() {
  Data_Interface* e = engineData;
  glClearColor(0, 0, 0.1f, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glActiveTexture(GL_TEXTURE0);
  for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  post.Unbind();
  // Nothing to frame without a baked mesh.
  if (e == nullptr || bakedMeshes.empty()) return;
  const TMesh& framed = *bakedMeshes.front();
  const TVector diagonal = framed.bbMax - framed.bbMin;
  const double r = diagonal.Length();
  const double R = 1.75 * r * (1 + 0.2 * e->WheelNotches.load());
  const TVector c = (framed.bbMin + framed.bbMax) * 0.5f;
  const double a = e->MouseX, height = e->MouseY;
  // The cursor lifts the eye up to several R above or below the mesh (5 R at the window's top edge):
  // the far plane reaches past the whole mesh from wherever the eye is, so no view cuts it away.
  const double farthest = std::max(5 * R, R * std::sqrt(1 + height * height) + r);
  glMatrixMode(GL_PROJECTION);
  const double aspect = e->Height > 0 ? static_cast<double>(e->Width) / e->Height : 1.0;
  gluPerspective(45, aspect, 0.1, R > 0 ? farthest : 1.0);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  gluLookAt(c.x + R * std::sin(a), c.y + R * height, c.z + R * std::cos(a), c.x, c.y, c.z, 0, 1, 0);
  glColor3f(1, 1, 0);
  DrawGroundGrid();
  const bool left = e->LeftButton, right = e->RightButton;
  if (meshPaths.size() == 1) {
    TMesh* mesh = bakedMeshes.front();
    int group = -1;
    if (!allGroups && mesh->groupCount > 0) group = static_cast<int>(5 * time) % mesh->groupCount;
    mesh->DrawOcclusion(true, group, time, left, right);
  } else if (meshPaths.size() > 1) {
    const size_t shown = static_cast<size_t>(45 * time) % bakedMeshes.size();
    bakedMeshes[shown]->DrawOcclusion(true, -1, time, left, right);
  }
}

void Part_AOBaker::Render(Data_Interface* engine) {
  if (finished) return;
  DebugValues(engine);
  for (int k = 0; k < 255; ++k)
    if (engine->Keys[k]) std::printf("=================>%d\n", k);
  renderer->BeginEyeTarget(eye);
  DrawPreview();
  renderer->ResolveEyeTarget(eye);
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &post);
  post.SetFloat("ttime", time);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

oxu::HeadsetView Part_AOBaker::HeadsetPlacement() const {
  // The preview frames the baked mesh with a camera of its own in both eyes: the eye matrices are
  // not read.
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
