// body: a human figure animated by a BVH motion (bvhloader) and drawn joint by joint from the part
// groups of one figure mesh (TMesh groups 0 to 18, numbered as TMesh::Draw numbers them).
//
// The pose is chosen by the floating-point frame position `frame`: with N the root's frame count
// (rest frame included), position k >= 0 shows motion frame (trunc(k) mod (N - 1)) + 1 blended
// linearly, element by element, toward frame (trunc(k + 1) mod (N - 1)) + 1 with the weight
// fmod(k, 1). A negative position counts on downward from its floor the same way (so -0.25 blends
// frames N - 1 and 1 with weight 0.75), a position that is not finite shows position 0, and a
// motion without frames (N = 1) shows the rest pose.
//
// A joint's matrix is parent x rest offset x the frame's translation x the frame's rotation; each
// joint's part is drawn once per child with the joint's matrix (a joint without children draws
// nothing). Draw modes: 0 bone lines, 1 part meshes in the first layout, 2 part meshes in the second
// layout (a mesh fits one layout). Draw uses the current GL matrix stack (whatever the matrix mode);
// DrawShaded passes explicit row-major TMat4 model matrices to the program as "Local" and records
// each drawn part's final model matrix in the mesh group it draws, so the posed mesh can be saved.
//
// The figure owns its motion loader. Draw and DrawShaded run on the render thread.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "animation/bvhloader.h"
#include "animation/movable.h"
#include "math/TMat4.h"

class TMesh;
class TShader;

class body : public movable {
 public:
  std::vector<Matrix4> matrixStack;  // one identity between draws
  float frame = 1.0f;
  TMesh* mesh = nullptr;  // stored by each draw
  int variant = 0;        // 1 lowers the head part by a further 0.1 in draw mode 1
  int drawMode = 1;       // 0 bone lines, 1 first layout, 2 second layout
  bvhloader* loader = nullptr;

  // Loads the motion; a fileNotFound (or fileMalformed) propagates and no figure is made.
  explicit body(const std::string& bvhPath);
  // A figure over a motion already loaded; the figure takes it over.
  explicit body(bvhloader* motion);
  ~body() override;
  body(const body&) = delete;
  body& operator=(const body&) = delete;

  // frame += 1, back to 1 once it reaches N.
  void Update() override;
  void AddFrame(float delta);
  // 0 selects draw mode 1, 1 selects 0, 2 selects 2; other values change nothing.
  void SetDrawMode(int mode);
  // a and b are handed down the joints and not otherwise used; armSpread offsets the arms in draw
  // mode 2. A null mesh draws the bone lines of mode 0 only.
  void Draw(TMesh* figureMesh, double a, double b, double armSpread);
  // model := model x Scale(0.03) (written back), then the first layout's parts with "Local" set on
  // program (which must be current; a null program sets nothing). flag is handed down only.
  void DrawShaded(TMesh* figureMesh, TShader* program, TMat4& model, bool flag);

  // The number of frames of the motion, rest frame included (N).
  int FrameCount() const;
  // The two motion frames and the blend weight that `frame` shows (both 0 for a motion without
  // frames).
  void FrameBlend(int& first, int& second, float& weight) const;
  // The x translation the second layout applies before the matrix of an arm joint for an arm spread
  // s: s - 1 on the left arm, 3 - s on "rCollar", 1 - s on "rShldr" and "rForeArm"; false for others.
  static bool ArmSpreadOffset(std::string_view joint, float spread, float& x);
  // The blended matrix of a joint under the top of matrixStack.
  Matrix4 JointMatrix(const bvhjoint& joint) const;

 private:
  void DrawJoint(const bvhjoint& joint, double a, double b, double armSpread);
  void DrawJointShaded(const bvhjoint& joint, TShader* program, const TMat4& model, bool flag);
};
