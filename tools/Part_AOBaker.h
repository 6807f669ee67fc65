// A tool in the shape of a prototype scene. Its Init bakes per-vertex ambient occlusion into the six
// walker meshes "c://walkers2//mesh.%04d.obj", 51 to 56: each is loaded with GPU groups, baked by
// TAOBaker at 520 pixels from five random views (the first four from above, the fifth from the whole
// sphere and the only one summing directions), and written next to its source as the ".objb" file
// (the name with "b" appended), the occlusion in each vertex normal's z and the direction back
// towards the sky in its colour. The six files are then read back; the frames show them in turn
// over the ground grid (left button: the baked occlusion; right button: a light turning over the
// baked directions), framed on the first (the six are frames of one walk and stand in one place),
// the mouse turning the eye around it and lifting it, the far plane always past the whole mesh.
//
// A source that the mesh loader refuses (missing, unreadable, or a value no float holds: the
// loader's own line names the line), that gives no mesh with vertices (random bytes, cut short
// before its first face), or whose text is damaged (FindObjDamage), is not baked: its ".objb" is
// left as it was and one line names the source and why (the first bad line, or the loader's). The batch goes on with the others, and when
// it has refused a source or could not write a result it ends the run with code 1 once every other
// mesh is written. The preview draws nothing while no baked mesh holds a group.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "scenes/TAOBaker.h"

// The first line of OBJ text that the baker will not bake from (line numbers from 1; `text` as it
// stands in the file, `what` saying what is wrong with it).
struct ObjDamage {
  int line = 0;
  std::string text;
  std::string what;
};

// Where OBJ text is damaged: a line that cannot be read whole, or text that ends in the middle of a
// line (no line end after its last line, as a copy cut short leaves it). Lines that cannot be read
// whole: a vertex ("v", "vn") with fewer than three numbers or a texture coordinate ("vt") with fewer
// than two, a number that is not one or not finite in single precision, a face ("f") with fewer than
// three corners, or a corner whose form differs from the face's first corner or whose index is 0 or
// lies beyond the positions, texture coordinates or normals read before it (negative indices count
// back from the last one). Comments, blank lines and other statements are not looked into.
// Nothing when the text is sound. CPU only; any thread.
std::optional<ObjDamage> FindObjDamage(std::string_view text);

class Part_AOBaker : public PrototypeScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kFirstMesh = 51;
  static constexpr int kLastMesh = 56;
  static constexpr int kBakeSize = 520;
  static constexpr int kViews = 5;
  static constexpr float kUpperShare = 0.7f;

  TShader post;  // the post pass's program; no step of this scene builds it
  TAOBaker baker;
  std::vector<TMesh*> bakedMeshes;  // owned
  bool allGroups = true;
  std::vector<std::string> meshPaths;

  Part_AOBaker() = default;
  ~Part_AOBaker() override;
  Part_AOBaker(const Part_AOBaker&) = delete;
  Part_AOBaker& operator=(const Part_AOBaker&) = delete;

  void Init() override;
  // One mesh of the batch: loads the OBJ `source` with GPU groups, bakes it and writes source + "b".
  // False, writing nothing, when the source gives no mesh with vertices or is damaged (after one line
  // naming it), and false when the result cannot be written (the writer names the file).
  bool BakeMeshFile(const std::string& source);
  void LoadShaders() override {}
  void RenderScene(Data_Interface*, bool) override {}
  void Render(Data_Interface* engine) override;
  void DrawPreview();

  // "c://walkers2//mesh.%04d.obj" of number n.
  static std::string MeshPath(int n);
};
