/*
 * Builds a mesh from OBJ and MTL tokens with two small state machines. A keyword sets objState or
 * mtlState, valueIndex or colorIndex counts the numbers after it, and the third number ends the
 * statement and returns the state to 0. For an mtllib name ParseToken calls LoadMaterialFile,
 * which feeds the file's tokens to ParseMaterialLine and adds one group; faces go to the group
 * that currentMaterial selects. Tokens must arrive in file order, since the state lives in the
 * object between calls.
 */
#include "animation/objloader.h"

#include <cerrno>
#include <cstring>

#include "animation/TextTokens.h"
#include "assets/BinaryReader.h"
#include "platform/Console.h"

using oxu::animation::ReadFloat;
using oxu::animation::ReadInt;

void ComputeLocalBox(const std::vector<Vector3>& vertices, movable& object) {
  if (vertices.empty()) return;
  Vector3 min = vertices[0], max = vertices[0];
  for (size_t i = 1; i < vertices.size(); ++i) {
    for (int axis = 0; axis < 3; ++axis) {
      if (vertices[i][axis] < min[axis]) min[axis] = vertices[i][axis];
      if (vertices[i][axis] > max[axis]) max[axis] = vertices[i][axis];
    }
  }
  object.localCenter = (min + max) / 2.0f;
  object.localHalfSize = max - object.localCenter;
  movable::BoxCorners(min, max, object.localCorners);
}

objloader::objloader() = default;

objloader::objloader(const std::string& path) {
  // The last slash stays with the directory, so LoadMaterialFile can simply put it before a name:
  // "a/b.obj" splits into "a/" and "b.obj".
  const size_t slash = path.rfind('/');
  directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  if (verbose) oxu::ConsoleLine() << directory << file << " init...";
  Load(file);
  if (verbose) oxu::ConsoleLine() << "finished";
  scale = 1.0f;
  ComputeBounds();
  if (verbose) oxu::ConsoleLine() << "";
}

objloader::~objloader() = default;

bool objloader::Load(const std::string&) { return true; }

void objloader::SetDefaultMaterial(ObjMaterial& group) {
  const float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f}, diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
  const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  std::memcpy(group.ambient, ambient, sizeof ambient);
  std::memcpy(group.diffuse, diffuse, sizeof diffuse);
  std::memcpy(group.specular, black, sizeof black);
  std::memcpy(group.emission, black, sizeof black);
  group.alpha = 1.0f;
}

// Makes the fallback group on demand, at index 0. Groups are held by unique_ptr, which keeps their
// addresses fixed while the lists grow; the raw pointers in materials depend on that.
ObjMaterial* objloader::FaceGroup() {
  if (materials.empty()) {
    owned_.push_back(std::make_unique<ObjMaterial>());
    ObjMaterial* group = owned_.back().get();
        SetDefaultMaterial(*group);
    materials.push_back(group);
    currentMaterial = 0;
  }
  return materials[currentMaterial];
}

void objloader::ParseToken(std::string_view token) {
  if (token.empty() || token[0] == '#') return;
  if (token == "mtllib") {
    objState = 1;
    return;
  }
  // Keywords are tested before the state, so a new statement drops one left unfinished and counts
  // from 0 again.
  if (token == "v" || token == "vn" || token == "f") {
    objState = token == "v" ? 2 : token == "vn" ? 3 : 4;
    valueIndex = 0;
    return;
  }
  switch (objState) {
    case 1: {
      const std::string name(token);
      materialLibrary = name;
      // A failed lookup leaves currentMaterial alone. The second lookup, after the load, finds the
      // group just appended and selects it.
      if (!FindMaterial(currentMaterial, name)) {
        LoadMaterialFile(name);
        FindMaterial(currentMaterial, name);
      }
      if (verbose) {
        oxu::ConsoleLine() << "\tparsing .mtl file: " << directory << name << "....mtl " << currentMaterial << " done";
      }
      objState = 0;
      break;
    }
    case 2:
    case 3: {
      // A value no float holds would reach the box and every draw of the mesh: the text is refused.
      const oxu::TextFloat read = ReadFloat(token);
      if (read.Refused()) {
        oxu::ConsoleLine() << "OBJ text in \"" << directory << "\": " << (objState == 2 ? "v" : "vn") << " value "
                           << oxu::DescribeRefusedNumber(token.data(), read);
        objState = 0;
        throw fileMalformed();
      }
      pendingVector[valueIndex] = read.value;
      // Leaving the state at three values keeps valueIndex within 0 to 2; a fourth number then
      // reaches the default case and is ignored.
      if (++valueIndex == 3) {
        (objState == 2 ? vertices : normals).push_back(pendingVector);
        objState = 0;
      }
      break;
    }
    case 4: {
      // Of "7//3" only the 7 is read; the normal index is not kept, and rigid looks normals up by
      // vertex index.
      const size_t pair = token.find("//");
      const int index = ReadInt(pair == std::string_view::npos ? token : token.substr(0, pair));
      (valueIndex == 0 ? pendingFace.a : valueIndex == 1 ? pendingFace.b : pendingFace.c) = index;
      if (++valueIndex == 3) {
        objState = 0;
        FaceGroup()->faces.push_back(pendingFace);
      }
      break;
    }
    default:
      break;
  }
}

void objloader::LoadMaterialFile(const std::string& name) {
  const std::string path = directory + name;
  std::string text;
  bool opened = false;
  // Cleared so that the cause printed below cannot be an error left over from earlier code.
  errno = 0;
  std::string error;
  if (readText) {
    opened = readText(path, text);
  } else {
    std::vector<uint8_t> bytes;
    opened = oxu::ReadWholeFile(path, bytes, &error);
    text.assign(bytes.begin(), bytes.end());
  }
  if (!opened) {
    // With why: missing, not readable, a folder.
    const std::string cause = errno != 0 ? oxu::ErrorCause(errno) : error.empty() ? "unknown reason" : error;
    oxu::ConsoleLine() << "file \"" << path << "\" not found (" << cause << ")";
    throw fileNotFound();
  }
  mtlState = 0;
  // Owned at once but listed in materials only after the whole text has been read, so a refused
  // file leaves no group that FindMaterial could return.
  owned_.push_back(std::make_unique<ObjMaterial>());
  ObjMaterial* group = owned_.back().get();
  group->name = name;
  const float emission[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  std::memcpy(group->emission, emission, sizeof emission);
  // A colour that no float holds would light every face of the group with it: the file is refused
  // as a missing one is.
  oxu::animation::ForEachToken(text, [&](std::string_view token) {
    if (ParseMaterialLine(token, group)) return;
    oxu::ConsoleLine() << "file \"" << path << "\" line " << oxu::LineAt(text, token.data()) << ": colour value "
                       << oxu::DescribeRefusedNumber(token.data(), ReadFloat(token));
    throw fileNotFound();
  });
  materials.push_back(group);
}

bool objloader::ParseMaterialLine(std::string_view token, ObjMaterial* group) {
  if (token.empty() || token[0] == '#') return true;
  static constexpr std::string_view kKeywords[] = {"newmtl", "Ns", "d", "illum", "Kd", "Ka", "Ks"};
  for (int k = 0; k < 7; ++k) {
    if (token == kKeywords[k]) {
      // The state is the table position plus 1, so the order of kKeywords is binding: Kd, Ka and
      // Ks must stay at 5, 6 and 7. A newmtl opens no new group, so a later Kd in the same file
      // overwrites an earlier one.
      mtlState = k + 1;
      if (mtlState >= 5) colorIndex = 0;
      return true;
    }
  }
  if (mtlState < 5 || mtlState > 7) return true;
  float* colour = mtlState == 5 ? group->diffuse : mtlState == 6 ? group->ambient : group->specular;
  const oxu::TextFloat read = ReadFloat(token);
  if (read.Refused()) return false;
  colour[colorIndex] = read.value;
  if (++colorIndex == 3) {
    colour[3] = 1.0f;
    mtlState = 0;
  }
  return true;
}

bool objloader::FindMaterial(unsigned& index, const std::string& name) const {
  for (size_t i = 0; i < materials.size(); ++i) {
    if (materials[i]->name == name) {
      index = static_cast<unsigned>(i);
      return true;
    }
  }
  return false;
}

void objloader::ComputeBounds() { ComputeLocalBox(vertices, *this); }
