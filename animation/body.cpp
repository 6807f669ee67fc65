/*
 * Poses a skeleton from a loaded motion and draws it joint by joint, through the fixed-function GL
 * matrix stack or through a shader. Both draws walk the joint tree from the root: JointMatrix
 * blends two motion frames on top of the parent's matrix, the result goes on matrixStack for the
 * children to read, and it is popped once they are done. matrixStack therefore needs its base
 * identity before a draw starts. Where a part sits within its joint comes from the layout tables,
 * matched by joint name.
 */
#include "animation/body.h"

#include <GL/glew.h>

#include <cmath>
#include <string_view>

#include "animation/BodyLayout.h"
#include "assets/TMesh.h"
#include "render/TShader.h"

namespace {

using oxu::animation::BodyPartRow;
using oxu::animation::BodyStep;

void ApplyFixedStep(const BodyStep& step) {
  if (step.kind == 'T') {
    glTranslatef(step.x, step.y, step.z);
  } else {
    glScalef(step.x, step.x, step.x);
  }
}

// The shader-path twin of ApplyFixedStep: GL multiplies each step on the right of the current
// matrix, so chaining these as right-hand factors gives the same placement. Both treat a kind
// other than 'T' as a uniform scale.
TMat4 StepMatrix(const BodyStep& step) {
  return step.kind == 'T' ? TMat4::Translate(TVec3(step.x, step.y, step.z)) : TMat4::Scale(TVec3(step.x, step.x, step.x));
}

// Motion frame number k of a frame position's whole part w (an integer in a double): (w mod span) + 1,
// counted upward from 0 for negative w too.
int MotionFrame(double whole, double span) {
  double k = std::fmod(whole, span);
  // fmod keeps the sign of the dividend: with span 4, whole -1 gives -1, is lifted to 3 and
  // becomes motion frame 4, the last one. The + 1 skips frame 0, the rest pose.
  if (k < 0) k += span;
  return static_cast<int>(k) + 1;
}

}  // namespace

body::body(const std::string& bvhPath) {
  loader = new bvhloader(bvhPath);
  matrixStack.push_back(Matrix4());
}

body::body(bvhloader* motion) : loader(motion) { matrixStack.push_back(Matrix4()); }

body::~body() { delete loader; }

int body::FrameCount() const { return static_cast<int>(loader->root->frames.size()); }

void body::Update() {
  frame += 1.0f;
  if (frame >= static_cast<float>(FrameCount())) frame = 1.0f;
}

// With spread 1.5 the left arm joints move by 0.5, "rCollar" by 1.5 and the other two right arm
// joints by -0.5. x stays untouched when the result is false.
bool body::ArmSpreadOffset(std::string_view joint, float spread, float& x) {
  if (joint == "lCollar" || joint == "lShldr" || joint == "lForeArm") {
    x = spread - 1.0f;
  } else if (joint == "rCollar") {
    x = 3.0f - spread;
  } else if (joint == "rShldr" || joint == "rForeArm") {
    x = 1.0f - spread;
  } else {
    return false;
  }
  return true;
}

// No wrap is needed here: FrameBlend folds a position below 0 or past the end back into the
// motion.
void body::AddFrame(float delta) { frame += delta; }

void body::SetDrawMode(int mode) {
  if (mode == 0) {
    drawMode = 1;
  } else if (mode == 1) {
    drawMode = 0;
  } else if (mode == 2) {
    drawMode = 2;
  }
}

void body::FrameBlend(int& first, int& second, float& weight) const {
  const int n = FrameCount();
  // Below two frames there is only the rest pose, and span would be 0 or less, which MotionFrame
  // cannot divide by.
  if (n < 2) {
    first = second = 0;
    weight = 0.0f;
    return;
  }
  const double span = n - 1;
  double whole = 0.0, next = 1.0;
  weight = 0.0f;
  // A position that is not finite skips both branches and keeps whole 0, next 1 and weight 0. For
  // N = 5, position 4.25 gives whole 4 and next 5, so motion frames 1 and 2 with weight 0.25.
  if (std::isfinite(frame) && frame >= 0.0f) {
    whole = std::trunc(frame);
    next = std::trunc(frame + 1.0f);
    weight = std::fmod(frame, 1.0f);
  } else if (std::isfinite(frame)) {
    whole = std::floor(frame);
    next = whole + 1.0;
    weight = static_cast<float>(frame - whole);
  }
  first = MotionFrame(whole, span);
  second = MotionFrame(next, span);
}

Matrix4 body::JointMatrix(const bvhjoint& joint) const {
  const Matrix4& top = matrixStack.back();
  int f = 0, g = 0;
  float t = 0.0f;
  FrameBlend(f, g, t);
  const auto posed = [&](int k) {
    Matrix4 m = top * joint.frames[0];
    if (k == 0 || static_cast<size_t>(k) >= joint.frames.size()) return m;
    const Matrix4& local = joint.frames[static_cast<size_t>(k)];
    m.Translate(local[12], local[13], local[14]);
    m.MultiplyRotation(local);
    return m;
  };
  const Matrix4 a = posed(f), b = posed(g);
  // The blend works on matrix elements, not angles, so between two widely different rotations the
  // result is not a pure rotation and the part shrinks a little.
  return a + (b - a) * t;
}

void body::Draw(TMesh* figureMesh, double a, double b, double armSpread) {
  mesh = figureMesh;
  glPushMatrix();
  if (selected) DrawWorldBox();
  DrawJoint(*loader->root, a, b, armSpread);
  glPopMatrix();
}

void body::DrawJoint(const bvhjoint& joint, double a, double b, double armSpread) {
  const Matrix4 m = JointMatrix(joint);
  matrixStack.push_back(m);
  for (const bvhjoint* child : joint.children) {
    if (drawMode == 0) {
      glPushMatrix();
      glMultMatrixf(m.m);
      glBegin(GL_LINES);
      glVertex3f(0.0f, 0.0f, 0.0f);
      glVertex3f(child->offset[0], child->offset[1], child->offset[2]);
      glEnd();
      glPopMatrix();
    } else if (drawMode == 1 && mesh != nullptr) {
      glPushMatrix();
      glMultMatrixf(m.m);
      const float scaleUp = oxu::animation::kFirstLayoutScale;
      glScalef(scaleUp, scaleUp, scaleUp);
      glScalef(1.0f, -1.0f, 1.0f);
      glPushMatrix();
      for (const BodyPartRow& row : oxu::animation::kFirstLayoutFixed) {
        if (row.joint != joint.name) continue;
        if (variant == 1 && row.joint == "head") ApplyFixedStep(oxu::animation::kHeadVariantStep);
        for (int k = 0; k < row.stepCount; ++k) ApplyFixedStep(row.steps[k]);
        mesh->Draw(row.group);
      }
      glPopMatrix();
      glPopMatrix();
    } else if (drawMode == 2 && mesh != nullptr) {
      glPushMatrix();
      float spread = 0.0f;
      // This comes before the joint matrix, so the shift runs along the figure's x axis and not
      // along the joint's own turned axis.
      if (ArmSpreadOffset(joint.name, static_cast<float>(armSpread), spread)) glTranslatef(spread, 0.0f, 0.0f);
      glMultMatrixf(m.m);
      const float scaleUp = oxu::animation::kSecondLayoutScale;
      glScalef(scaleUp, scaleUp, scaleUp);
      for (const BodyPartRow& row : oxu::animation::kSecondLayout) {
        if (row.joint != joint.name) continue;
        for (int k = 0; k < row.stepCount; ++k) ApplyFixedStep(row.steps[k]);
        mesh->Draw(row.group);
      }
      glPopMatrix();
    }
    if (!child->children.empty()) DrawJoint(*child, a, b, armSpread);
  }
  matrixStack.pop_back();
}

void body::DrawShaded(TMesh* figureMesh, TShader* program, TMat4& model, bool flag) {
  // The scale lands in the caller's matrix, so each draw needs a freshly built one: a second call
  // on the same matrix would bring the scale to 0.0009.
  model = model * TMat4::Scale(TVec3(0.03f, 0.03f, 0.03f));
  mesh = figureMesh;
  DrawJointShaded(*loader->root, program, model, flag);
}

void body::DrawJointShaded(const bvhjoint& joint, TShader* program, const TMat4& model, bool flag) {
  const Matrix4 m = JointMatrix(joint);
  matrixStack.push_back(m);
  for (const bvhjoint* child : joint.children) {
    if (drawMode == 1 && mesh != nullptr) {
      // Matrix4 keeps its translation in elements 12 to 14, while the row-major TMat4 has it in
      // the last column, hence the transpose.
      const TMat4 jointMatrix = TMat4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12],
                                      m[13], m[14], m[15])
                                    .Transpose();
      const float scaleUp = oxu::animation::kFirstLayoutScale;
      const TMat4 base = model * jointMatrix * TMat4::Scale(TVec3(scaleUp, scaleUp, scaleUp)) *
                         TMat4::Scale(TVec3(1.0f, -1.0f, 1.0f));
      for (const BodyPartRow& row : oxu::animation::kFirstLayoutShaded) {
        if (row.joint != joint.name) continue;
        TMat4 part = base;
        if (variant == 1 && row.joint == "head") part = part * StepMatrix(oxu::animation::kHeadVariantStep);
        for (int k = 0; k < row.stepCount; ++k) part = part * StepMatrix(row.steps[k]);
        if (program != nullptr) program->SetMat4("Local", part.m);
        mesh->groups[row.group].model = part;
        mesh->Draw(row.group);
      }
    }
    if (!child->children.empty()) DrawJointShaded(*child, program, model, flag);
  }
  matrixStack.pop_back();
}
