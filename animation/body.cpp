#include "animation/body.h"

#include <GL/glew.h>

#include <cmath>
#include <string_view>

#include "assets/TMesh.h"
#include "render/TShader.h"

namespace {

struct Step {
  char kind;  // 'T' translation, 'S' uniform scale
  float x, y, z;
};

// A row of the first layout: the steps of the fixed-function path and of the shaded path.
struct FirstLayoutRow {
  std::string_view joint;
  int group;
  std::vector<Step> fixedSteps;
  std::vector<Step> shadedSteps;
};

const std::vector<FirstLayoutRow>& FirstLayout() {
  static const std::vector<FirstLayoutRow> rows = {
      {"head", 18, {{'T', 0, -0.18f, 0}}, {{'T', 0, -0.18f, 0}}},
      {"neck", 17, {{'T', 0, -0.08f, 0}}, {{'T', 0, -0.08f, 0}}},
      {"chest", 16, {{'T', 0, -0.23f, 0.049f}, {'S', 1.09f, 0, 0}}, {{'T', 0, -0.23f, 0.049f}, {'S', 1.09f, 0, 0}}},
      {"abdomen", 6, {{'T', 0, 0.035f, -0.03f}, {'S', 1.04f, 0, 0}}, {{'T', 0, 0.035f, -0.03f}, {'S', 1.04f, 0, 0}}},
      {"rThigh", 4, {}, {}},
      {"rCollar", 14, {{'T', -0.07f, -0.053f, 0}}, {{'T', -0.036f, -0.073f, 0}}},
      {"lCollar", 15, {{'T', 0.07f, -0.053f, 0}}, {{'T', 0.04f, -0.053f, 0}}},
      {"lShldr", 12, {{'T', 0.119f, -0.06f, 0}, {'S', 1.1f, 0, 0}}, {{'T', 0.119f, -0.06f, 0}, {'S', 1.1f, 0, 0}}},
      {"rShldr", 13, {{'T', -0.1f, -0.06f, 0}, {'S', 1.1f, 0, 0}}, {{'T', -0.11f, -0.06f, 0}, {'S', 1.1f, 0, 0}}},
      {"rForeArm", 10, {{'T', -0.1f, -0.06f, -0.02f}, {'S', 1.1f, 0, 0}}, {{'T', -0.1f, -0.06f, -0.02f}, {'S', 1.1f, 0, 0}}},
      {"lForeArm", 11, {{'T', 0.154f, -0.06f, -0.02f}, {'S', 1.1f, 0, 0}}, {{'T', 0.154f, -0.06f, -0.02f}, {'S', 1.1f, 0, 0}}},
      {"lHand", 9, {{'T', 0.14f, -0.07f, 0}, {'S', 1.1f, 0, 0}}, {{'T', 0.14f, -0.07f, 0}, {'S', 1.1f, 0, 0}}},
      {"rHand", 8, {{'T', -0.14f, -0.07f, 0}, {'S', 1.1f, 0, 0}}, {{'T', -0.14f, -0.07f, 0}, {'S', 1.1f, 0, 0}}},
      {"lThigh", 5, {{'T', 0, 0, 0.046f}}, {{'T', -0.02f, 0, 0.046f}}},
      {"rShin", 3, {{'T', -0.032f, 0.031f, -0.058f}}, {{'T', -0.044f, 0.031f, -0.058f}}},
      {"lShin", 2, {{'T', 0.032f, 0.021f, 0.033f}}, {{'T', 0.016f, 0.021f, 0.033f}}},
      {"lFoot", 1, {{'T', 0.042f, 0.05f, 0.14f}}, {{'T', 0.042f, 0.05f, 0.14f}}},
      {"rFoot", 0, {{'T', -0.042f, 0.05f, 0.02f}}, {{'T', -0.042f, 0.05f, 0.02f}}},
  };
  return rows;
}

struct SecondLayoutRow {
  std::string_view joint;
  int group;
  std::vector<Step> steps;
};

const std::vector<SecondLayoutRow>& SecondLayout() {
  static const std::vector<SecondLayoutRow> rows = {
      {"head", 0, {{'T', 0, 0.05f, 0}, {'T', 0.0105f, -0.613f, -0.04f}}},
      {"neck", 1, {{'T', 0, 0.05f, 0}, {'T', 0.0175f, -0.499f, -0.02f}}},
      {"chest", 2, {{'T', 0, -0.221f, 0}}},
      {"hip", 11, {{'T', 0, -0.091000006f, -0.040000003f}}},
      {"abdomen", 12, {{'T', 0, -0.10700001f, -0.08f}, {'T', 0, 0.046f, 0.02f}, {'S', 0.9f, 0, 0}}},
      {"lCollar", 4, {{'T', -0.0765f, -0.45f, -0.02f}, {'S', 1.05f, 0, 0}}},
      {"lShldr", 6, {{'T', -0.14899999f, -0.357f, -0.04f}, {'T', 0.045f, 0.015f, 0}}},
      {"lForeArm", 8, {{'T', -0.40100002f, -0.364f, -0.06f}, {'T', 0.045f, 0.015f, 0}}},
      {"lHand", 10, {{'T', -0.69f, -0.37f, -0.06f}, {'T', 0.045f, 0.015f, 0}}},
      {"rCollar", 3, {{'T', 0.05f, 0.014f, 0}, {'T', -0.0112499995f, -0.45f, -0.02f}, {'S', 1.05f, 0, 0}}},
      {"rShldr", 5, {{'T', 0.117f, -0.314f, -0.02f}}},
      {"rForeArm", 7, {{'T', 0.385f, -0.314f, -0.06f}}},
      {"rHand", 9, {{'T', 0.647f, -0.32000002f, -0.06f}}},
      {"lThigh", 14, {{'T', -0.022750001f, -0.07f, -0.040000003f}, {'T', 0, 0, 0.06f}}},
      {"lShin", 16, {}},
      {"lFoot", 18, {}},
      {"rThigh", 13, {{'T', 0.07f, -0.116666995f, -0.020000001f}, {'T', 0, 0, 0.04f}}},
      {"rShin", 15, {}},
      {"rFoot", 17, {{'T', -0.024500001f, -0.0536667f, 5.55112e-17f}}},
  };
  return rows;
}

// The second layout's arm-spread translation of a joint, before its matrix; false for none.
bool ArmSpread(std::string_view joint, float s, float& x) {
  if (joint == "lCollar" || joint == "lShldr" || joint == "lForeArm") {
    x = s - 1.0f;
  } else if (joint == "rCollar") {
    x = 3.0f - s;
  } else if (joint == "rShldr" || joint == "rForeArm") {
    x = 1.0f - s;
  } else {
    return false;
  }
  return true;
}

const Step kHeadVariantStep{'T', 0, -0.1f, 0};

void ApplyFixedStep(const Step& step) {
  if (step.kind == 'T') {
    glTranslatef(step.x, step.y, step.z);
  } else {
    glScalef(step.x, step.x, step.x);
  }
}

TMat4 StepMatrix(const Step& step) {
  return step.kind == 'T' ? TMat4::Translate(TVec3(step.x, step.y, step.z)) : TMat4::Scale(TVec3(step.x, step.x, step.x));
}

// Motion frame number k of a frame position's whole part w (an integer in a double): (w mod span) + 1,
// counted upward from 0 for negative w too.
int MotionFrame(double whole, double span) {
  double k = std::fmod(whole, span);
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
  if (n < 2) {
    first = second = 0;
    weight = 0.0f;
    return;
  }
  const double span = n - 1;
  double whole = 0.0, next = 1.0;
  weight = 0.0f;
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
      glScalef(44.16f, 44.16f, 44.16f);
      glScalef(1.0f, -1.0f, 1.0f);
      glPushMatrix();
      for (const FirstLayoutRow& row : FirstLayout()) {
        if (row.joint != joint.name) continue;
        if (variant == 1 && row.joint == "head") ApplyFixedStep(kHeadVariantStep);
        for (const Step& step : row.fixedSteps) ApplyFixedStep(step);
        mesh->Draw(row.group);
      }
      glPopMatrix();
      glPopMatrix();
    } else if (drawMode == 2 && mesh != nullptr) {
      glPushMatrix();
      float spread = 0.0f;
      if (ArmSpread(joint.name, static_cast<float>(armSpread), spread)) glTranslatef(spread, 0.0f, 0.0f);
      glMultMatrixf(m.m);
      glScalef(46.0f, 46.0f, 46.0f);
      for (const SecondLayoutRow& row : SecondLayout()) {
        if (row.joint != joint.name) continue;
        for (const Step& step : row.steps) ApplyFixedStep(step);
        mesh->Draw(row.group);
      }
      glPopMatrix();
    }
    if (!child->children.empty()) DrawJoint(*child, a, b, armSpread);
  }
  matrixStack.pop_back();
}

void body::DrawShaded(TMesh* figureMesh, TShader* program, TMat4& model, bool flag) {
  model = model * TMat4::Scale(TVec3(0.03f, 0.03f, 0.03f));
  mesh = figureMesh;
  DrawJointShaded(*loader->root, program, model, flag);
}

void body::DrawJointShaded(const bvhjoint& joint, TShader* program, const TMat4& model, bool flag) {
  const Matrix4 m = JointMatrix(joint);
  matrixStack.push_back(m);
  for (const bvhjoint* child : joint.children) {
    if (drawMode == 1 && mesh != nullptr) {
      const TMat4 jointMatrix = TMat4(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], m[9], m[10], m[11], m[12],
                                      m[13], m[14], m[15])
                                    .Transpose();
      const TMat4 base = model * jointMatrix * TMat4::Scale(TVec3(44.16f, 44.16f, 44.16f)) *
                         TMat4::Scale(TVec3(1.0f, -1.0f, 1.0f));
      for (const FirstLayoutRow& row : FirstLayout()) {
        if (row.joint != joint.name) continue;
        TMat4 part = base;
        if (variant == 1 && row.joint == "head") part = part * StepMatrix(kHeadVariantStep);
        for (const Step& step : row.shadedSteps) part = part * StepMatrix(step);
        if (program != nullptr) program->SetMat4("Local", part.m);
        mesh->groups[row.group].model = part;
        mesh->Draw(row.group);
      }
    }
    if (!child->children.empty()) DrawJointShaded(*child, program, model, flag);
  }
  matrixStack.pop_back();
}
