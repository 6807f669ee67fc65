// objloader: the OBJ text and MTL material reader of the object model, a movable holding the vertex,
// normal and material-group lists of one mesh.
//
// OBJ tokens (ParseToken, one white-space-separated token at a time; an empty token or one starting
// with "#" is ignored): "mtllib" name loads the material file directory + name once (a name already
// loaded is only selected) and makes its group the one that receives faces; "v" x y z and "vn" x y z
// append a position and a normal; "f" a b c appends a triangle of 1-based vertex indices, each read
// from the part of its token before "//" (with single "/" separators the number stops at the first
// "/"). Other statements ("vt", "usemtl", "o", "g", "s", a fourth face index) are ignored.
// MTL tokens (ParseMaterialLine): "Kd", "Ka", "Ks" each take three values into diffuse, ambient,
// specular, whose fourth component becomes 1; "newmtl", "Ns", "d" and "illum" and their values are
// read over. One material file yields one group named after the file, with emission (0, 0, 0, 1).
//
// Numbers are read by the text-number rule (platform/TextNumber.h). Faults of the input and what
// they do: a material file that cannot be opened prints "file "<path>" not found" and throws
// fileNotFound, and so does one with a Kd, Ka or Ks value that no float holds ("nan", "inf",
// "1e39"), after the line "file "<path>" line <n>: colour value "nan" is not a number"; a v or vn
// value that no float holds prints "OBJ text in "<directory>": v value "inf" is infinite" and
// throws fileMalformed (ParseToken takes tokens without their text, so the line is the caller's); faces before any material file go to an unnamed
// group (no material file name can match it) with the fixed-function default material (ambient 0.2, diffuse 0.8, specular 0,
// emission 0, alpha 1); non-numeric values read as 0; an index outside the vertex list is kept in
// the face and left out by the draws of rigid.
//
// Load, the step the path constructor runs, reads nothing, so a loader built from a path is empty
// and its box stays zero. The loader owns its material groups (a rigid shares them while the loader
// lives). CPU-only: safe on a loader thread.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "animation/fileNotFound.h"
#include "animation/movable.h"

struct ObjFace {
  int a = 0, b = 0, c = 0;  // 1-based vertex indices
  Vector3 aux;
  unsigned char auxFlag = 0;
};

struct ObjMaterial {
  std::string name;  // the material file the group was read from
  std::vector<ObjFace> faces;
  int auxCount = 0;
  float ambient[4] = {0, 0, 0, 0};
  float diffuse[4] = {0, 0, 0, 0};
  float specular[4] = {0, 0, 0, 0};
  float emission[4] = {0, 0, 0, 0};
  float alpha = 0.0f;
};

class objloader : public movable {
 public:
  // Reads a material file's whole text into `text`; false when it cannot be opened. The default
  // reads the file system (paths resolved through oxu::ResolvePath).
  using TextReader = std::function<bool(const std::string& path, std::string& text)>;

  std::string directory;        // the path up to and including its last "/"
  std::string materialLibrary;  // the name after the last "mtllib"
  unsigned currentMaterial = 0;
  ObjFace pendingFace;
  int colorIndex = 0;
  int objState = 0;
  int mtlState = 0;
  Vector3 pendingVector;
  int valueIndex = 0;
  bool verbose = false;
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<ObjMaterial*> materials;
  Vector3 center;
  bool alphaFromMaterial = false;
  TextReader readText;  // where material files come from; empty for the file system

  objloader();
  explicit objloader(const std::string& path);
  ~objloader() override;
  objloader(const objloader&) = delete;
  objloader& operator=(const objloader&) = delete;

  // Reads nothing and reports success.
  bool Load(const std::string& file);
  void ParseToken(std::string_view token);
  void LoadMaterialFile(const std::string& name);
  // One material token; false, with the colour left as it was, for a value no float holds.
  bool ParseMaterialLine(std::string_view token, ObjMaterial* group);
  bool FindMaterial(unsigned& index, const std::string& name) const;
  // The local box of `vertices`; with no vertices the box stays as it is (zero for a new loader).
  void ComputeBounds() override;
  void Draw() override {}

  // The fixed-function default material the group of faces before any material file gets.
  static void SetDefaultMaterial(ObjMaterial& group);

 private:
  ObjMaterial* FaceGroup();
  std::vector<std::unique_ptr<ObjMaterial>> owned_;
};

// The local box of a vertex list into a movable's local box fields; nothing for an empty list.
void ComputeLocalBox(const std::vector<Vector3>& vertices, movable& object);
