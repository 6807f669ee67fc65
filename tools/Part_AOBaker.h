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
// The mesh loader alone judges a source: what it reads is baked (a last line without a line end, a
// face naming texture coordinates or normals the file lacks, which it reads without them), and what
// it refuses (missing, unreadable, a value no float holds) or reads as a text without positions is
// named in the loader's own line and not baked, as is a source with positions but no face in an
// object, which the loader reads without a word (the baker names that one). An unbaked source's
// ".objb" is left as it was. The batch goes on with the others, and when it has refused a source or
// could not write a result it ends the run with code 1 once every other mesh is written. The preview
// draws nothing while no baked mesh holds a group. The first bake reads the preview source
// "c://zvx//test2.jpg" (made by the generator; nothing draws it): one that cannot be read is named in
// one line, and the bakes go on.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "engine/HeadsetView.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/TShader.h"
#include "scenes/TAOBaker.h"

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
  // False, writing nothing, when the loader refuses the source or it gives no mesh with vertices (the
  // source named once, by the loader or by the baker), and false when the result cannot be written
  // (the writer names the file).
  bool BakeMeshFile(const std::string& source);
  void LoadShaders() override {}
  void RenderScene(Data_Interface*, bool) override {}
  void Render(Data_Interface* engine) override;
  void DrawPreview();

  // "c://walkers2//mesh.%04d.obj" of number n.
  static std::string MeshPath(int n);

  // The picture every bake reads (upside down) as its preview source, which the generator makes;
  // nothing draws it yet.
  static constexpr const char* kPreviewSourcePath = "c://zvx//test2.jpg";

 private:
  // Reads the preview source on the first bake (naming it once when it cannot be read) and sets it.
  void LoadPreviewSource();
  bool previewSourceRead = false;
  cv::Mat previewSourceImage;
};
