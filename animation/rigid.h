// rigid: a body-part mesh of the object model, a movable holding triangle lists grouped by material
// and drawn with fixed-function OpenGL materials. Its data come from an objloader (which it makes
// from the path and keeps); since objloader's Load reads nothing, a rigid built from a path is empty
// and draws no triangles. Faces whose indices fall outside the vertex list are left out of the
// draws; a missing normal draws as (0, 0, 0).
//
// The material groups are the loader's: the rigid shares them and the loader, owned by the rigid,
// releases them. Draw, DrawMesh and DrawLit run on the render thread.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "animation/movable.h"
#include "animation/objloader.h"

class light;

class rigid : public movable {
 public:
  objloader* loader = nullptr;  // made by the path constructor, owned by this rigid
  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<ObjMaterial*> groups;  // the loader's material groups
  Vector3 center;
  bool loaded = false;
  bool alphaFromMaterial = false;

  rigid();
  // Copies the lists of a new objloader(objFile); a fileNotFound from it propagates.
  explicit rigid(const std::string& objFile);
  ~rigid() override;
  rigid(const rigid&) = delete;
  rigid& operator=(const rigid&) = delete;

  // Push; the world box when selected; localMatrix; lighting on; the mesh when loaded; lighting
  // off; when selected the local box and the centre cross; pop.
  void Draw() override;
  // One GL_TRIANGLES block: per group its front material, then every face.
  void DrawMesh() const;
  // Every face lit by the lights attenuated for its first corner (placed by localMatrix scaled by
  // 6.5, 7.5, 6.5), drawn in localMatrix x scale (6.5, 7.5, 6.5). Leaves lighting disabled.
  void DrawLit(std::vector<light*> lights);
  void Update() override {}
  void ComputeBounds() override;

 private:
  bool FaceInRange(const ObjFace& face) const;
  void ApplyMaterial(const ObjMaterial& group) const;
  void EmitFace(const ObjFace& face) const;
  std::unique_ptr<objloader> ownedLoader_;
};
