/*
 * Checks a figure's animation without a GL context first, then its drawing with one. A frame
 * position is turned into two motion frames and a weight, JointMatrix blends the joint's matrices
 * with them, and the draw calls walk the joints with those matrices and place one mesh group per
 * body part. The motions are generated so that the root's x alone tells which frames were blended.
 * The drawing tests also check that the figure's matrix stack is back to one entry afterwards,
 * because a leftover entry would shift later drawing.
 */
#include "animation/body.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "assets/TMesh.h"
#include "render/TShader.h"
#include "tests/animation/GLCount.h"
#include "tests/animation/MotionFixtures.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/TempDir.h"

using oxu::test::ChainMotion;
using oxu::test::CountPrimitives;
using oxu::test::LoadMotion;

namespace {

// A figure whose motion has `frames` motion frames (N = frames + 1); motion frame k puts the root at
// x = 10 k and leaves every rotation at 0.
std::unique_ptr<body> Figure(int frames, const std::vector<std::string>& joints = {"chest"}) {
  // The callback's f counts from 0 and channel 0 is the root's Xposition, so f = 0 gives x = 10
  // for motion frame 1. Frame 0 of the loaded motion is the rest pose, which is why N is one more
  // than `frames`.
  auto motion = LoadMotion(ChainMotion(joints, frames, [](int f, int c) { return c == 0 ? 10 * (f + 1) : 0; }));
  return std::make_unique<body>(motion.release());
}

// A mesh of 19 objects in which only `withTriangle` holds a face (all when -1).
std::string NineteenObjects(int withTriangle) {
  // The three vertices are shared by all objects, since OBJ face indices count through the whole
  // file. Objects without a face still have to become groups, as the tests address parts by index,
  // up to 18.
  std::string text = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";
  for (int o = 0; o < 19; ++o) {
    text += "o part" + std::to_string(o) + "\n";
    if (withTriangle < 0 || o == withTriangle) text += "f 1 2 3\n";
  }
  return text;
}

// Returns void because ASSERT_TRUE can only be used in such a function; a failed load ends this
// helper but not the test that called it.
void LoadMesh(TMesh& mesh, const std::string& text, bool gpuGroups) {
  mesh.mirrorVertices = 0;
  testing::internal::CaptureStdout();
  ASSERT_TRUE(mesh.LoadObjText(text.data(), text.size(), "figure.obj", gpuGroups));
  testing::internal::GetCapturedStdout();
}

}  // namespace

TEST(BodyTest, NewFigureStartsAtFrameOneInTheFirstLayout) {
  auto figure = Figure(4);
  EXPECT_EQ(figure->frame, 1.0f);
  EXPECT_EQ(figure->drawMode, 1);
  EXPECT_EQ(figure->variant, 0);
  ASSERT_EQ(figure->matrixStack.size(), 1u);
  EXPECT_EQ(figure->matrixStack[0], Matrix4());
  EXPECT_EQ(figure->FrameCount(), 5);
}

// The finite rows fit first = floor(frame) mod motionFrames + 1, with second the frame after it,
// wrapping to 1, and weight the fraction above the floor. For 46.5 of 30 frames, 46 mod 30 is 16,
// giving 17, 18 and 0.5; for -0.25 of 4 the floor is -1, which wraps to 3, giving 4, 1 and 0.75.
// At 1e20 a float cannot hold the next whole number, so both frames are 1. Infinities and NaN give
// the same result as position 0.
TEST(BodyTest, FramePositionsPickTwoMotionFramesAndAWeight) {
  struct Case {
    int motionFrames;
    float frame;
    int first, second;
    float weight;
  };
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {4, 1.0f, 2, 3, 0.0f},    {4, 4.0f, 1, 2, 0.0f},   {4, 1.25f, 2, 3, 0.25f},
      {4, 3.0f, 4, 1, 0.0f},    {30, 46.5f, 17, 18, 0.5f}, {4, 0.0f, 1, 2, 0.0f},
      // Negative positions count on downward from their floor.
      {4, -0.25f, 4, 1, 0.75f}, {4, -4.0f, 1, 2, 0.0f},  {4, -5.5f, 3, 4, 0.5f},
      // Positions far beyond any integer type, and positions that are not numbers.
      {4, 1e20f, 1, 1, 0.0f},   {4, inf, 1, 2, 0.0f},    {4, -inf, 1, 2, 0.0f},
      {4, std::numeric_limits<float>::quiet_NaN(), 1, 2, 0.0f},
      // A motion of one frame shows it whatever the position.
      {1, 7.5f, 1, 1, 0.5f},
  };
  for (const Case& c : cases) {
    auto figure = Figure(c.motionFrames);
    figure->frame = c.frame;
    // Starting values that no case expects, so an output FrameBlend left unwritten would fail the
    // checks.
    int first = -1, second = -1;
    float weight = -1;
    figure->FrameBlend(first, second, weight);
    EXPECT_EQ(first, c.first) << c.frame;
    EXPECT_EQ(second, c.second) << c.frame;
    EXPECT_FLOAT_EQ(weight, c.weight) << c.frame;
  }
}

// Element 12 is the x translation. At 1.25 it is 20 + 0.25 x 10 = 22.5; at 3.5 the blend runs
// across the loop's end, halfway between 40 in frame 4 and 10 in frame 1, which is 25.
TEST(BodyTest, JointMatrixBlendsTheTwoFramesLinearly) {
  auto figure = Figure(4);
  figure->frame = 1.25f;  // frames 2 and 3: the root at x = 20 and x = 30
  EXPECT_FLOAT_EQ(figure->JointMatrix(*figure->loader->root)[12], 22.5f);
  figure->frame = 3.5f;  // frames 4 and 1
  EXPECT_FLOAT_EQ(figure->JointMatrix(*figure->loader->root)[12], 25.0f);
}

TEST(BodyTest, MotionWithoutFramesDrawsTheRestPose) {
  auto motion = LoadMotion(
      "HIERARCHY ROOT hip { OFFSET 1 2 3 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } } "
      "MOTION Frames: 0 Frame Time: 0.1");
  body figure(motion.release());
  // With no motion frames only frames[0] exists, so every position, negative or far past the end,
  // must resolve to it and never index further.
  for (float frame : {1.0f, -3.0f, 1000.5f}) {
    figure.frame = frame;
    const Matrix4 m = figure.JointMatrix(*figure.loader->root);
    EXPECT_EQ(m, figure.loader->root->frames[0]) << frame;
  }
  // The position is still 1000.5 here; one step leaves it past the frame count of 1, so it returns
  // to 1.
  figure.Update();
  EXPECT_EQ(figure.frame, 1.0f);
}

// The count is N = 5, so 3.5 may go on to 4.5, while 4 would reach 5 and starts again at 1, not 0.
// Negative positions just count up, without wrapping.
TEST(BodyTest, UpdateAdvancesOneFrameAndWrapsAtTheFrameCount) {
  const std::pair<float, float> steps[] = {{3.5f, 4.5f}, {3.0f, 4.0f}, {4.0f, 1.0f}, {-2.0f, -1.0f}};
  for (const auto& [from, to] : steps) {
    auto figure = Figure(4);
    figure->frame = from;
    figure->Update();
    EXPECT_EQ(figure->frame, to) << from;
  }
  auto figure = Figure(4);
  figure->AddFrame(0.75f);
  EXPECT_EQ(figure->frame, 1.75f);
}

// Arguments 0 and 1 trade places, 2 is kept, and values outside that range fall back to mode 1,
// the one a new figure has.
TEST(BodyTest, SetDrawModeSwapsTheFirstTwoNumbers) {
  const std::pair<int, int> modes[] = {{0, 1}, {1, 0}, {2, 2}, {5, 1}, {-1, 1}};
  for (const auto& [argument, mode] : modes) {
    auto figure = Figure(2);
    figure->SetDrawMode(argument);
    EXPECT_EQ(figure->drawMode, mode) << argument;
  }
}

TEST(BodyTest, ArmSpreadMovesOnlyTheArmJoints) {
  struct Case {
    const char* joint;
    float spread;
    bool moved;
    float x;
  };
  // The left joints fit x = spread - 1, so 1.5 gives 0.5 and 0 gives -1. rShldr and rForeArm
  // mirror that with 1 - spread, so 3 gives -2. A joint outside the arms returns false and x stays
  // 0.
  const Case cases[] = {{"lCollar", 1.0f, true, 0.0f}, {"lShldr", 1.5f, true, 0.5f}, {"lForeArm", 0.0f, true, -1.0f},
                        {"rCollar", 1.0f, true, 2.0f},  {"rShldr", 1.0f, true, 0.0f}, {"rForeArm", 3.0f, true, -2.0f},
                        {"lHand", 1.0f, false, 0.0f},   {"hip", 2.0f, false, 0.0f}};
  for (const Case& c : cases) {
    float x = 0.0f;
    EXPECT_EQ(body::ArmSpreadOffset(c.joint, c.spread, x), c.moved) << c.joint;
    EXPECT_EQ(x, c.x) << c.joint;
  }
}

TEST(BodyTest, MissingMotionFileMakesNoFigure) {
  oxu::test::TempDir dir;
  testing::internal::CaptureStdout();
  // The directory is new and empty, so the path cannot exist. The exception leaves the
  // constructor, and EXPECT_THROW catches it, so the capture below is still ended.
  EXPECT_THROW(body figure(dir.File("none.bvh")), fileNotFound);
  testing::internal::GetCapturedStdout();
}

class BodyGLTest : public oxu::test::GLTest {};

TEST_F(BodyGLTest, DrawShadedRecordsEveryDrawnPartsModelMatrix) {
  TMesh mesh;
  LoadMesh(mesh, NineteenObjects(-1), true);
  auto figure = Figure(2, {"abdomen", "chest", "neck", "head"});
  // The vertex program must really use Local: a linker may drop an unused uniform, and its value
  // could then not be read back below.
  const GLuint program = oxu::test::BuildProgram(
      "#version 120\nuniform mat4 Local;\nvoid main() { gl_Position = Local * gl_Vertex; }\n",
      "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n");
  ASSERT_NE(program, 0u);
  TShader shader;
  shader.Program = program;
  glUseProgram(program);

  // Pose of motion frame 1 blended with 2: the root at x = 10 and 20, weight 0.5.
  figure->frame = 1.5f;
  TMat4 model = TMat4::Translate(TVec3(1, 2, 3));
  figure->DrawShaded(&mesh, &shader, model, false);

  // The model matrix is an in-out argument: the 0.03 scale is multiplied onto its right side and
  // stays there, so a caller drawing again with the same matrix would scale twice.
  EXPECT_EQ(model, TMat4::Translate(TVec3(1, 2, 3)) * TMat4::Scale(TVec3(0.03f, 0.03f, 0.03f)))
      << "the caller's matrix comes back scaled";
  ASSERT_EQ(figure->matrixStack.size(), 1u);
  EXPECT_EQ(figure->matrixStack[0], Matrix4());
  // The chain's abdomen, chest, neck and head have parts in these four groups. The other groups
  // checked belong to no joint of this figure and keep the default matrix.
  for (int group : {6, 16, 17, 18}) EXPECT_FALSE(mesh.groups[group].model == TMat4()) << "group " << group;
  for (int group : {0, 5, 7, 15}) EXPECT_EQ(mesh.groups[group].model, TMat4()) << "group " << group;

  // The head hangs four joint offsets above the root (x = 15); its part is moved by (0, -0.18, 0)
  // before the figure's y flip and scale, so the part's origin lands 0.18 x 44.16 higher.
  const TVec3 origin = mesh.groups[18].model * TVec3(0, 0, 0);
  // With the scale of 0.03 the head part's origin lands at x = 1 + 0.45 = 1.45 and y = 2 + 0.03 x
  // 11.9488, about 2.358.
  EXPECT_NEAR(origin.x, 1 + 0.03f * 15, 1e-4f);
  EXPECT_NEAR(origin.y, 2 + 0.03f * (4 + 0.18f * 44.16f), 1e-4f);
  EXPECT_NEAR(origin.z, 3, 1e-4f);
  const TVec3 up = mesh.groups[18].model * TVec3(0, 1, 0);
  EXPECT_NEAR(up.y - origin.y, -0.03f * 44.16f, 1e-4f) << "the part's y axis is flipped";

  // The program's "Local" holds the last part drawn, the head.
  float local[16];
  glGetUniformfv(program, glGetUniformLocation(program, "Local"), local);
  for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(local[i], mesh.groups[18].model.m[i]) << i;
  glUseProgram(0);
  // The name is cleared before the program is deleted, so the shader object does not go on holding
  // a deleted program.
  shader.Program = 0;
  glDeleteProgram(program);
  EXPECT_NO_GL_ERROR();
}

TEST_F(BodyGLTest, FixedFunctionDrawRepeatsAJointsPartPerChild) {
  TMesh mesh;
  // Only group 16 has a face, so the triangle count equals the number of times the chest's part is
  // drawn.
  LoadMesh(mesh, NineteenObjects(16), false);
  // chest with three children: neck, lCollar, rCollar.
  auto motion = LoadMotion(
      "HIERARCHY ROOT hip { OFFSET 0 0 0 CHANNELS 3 Zrotation Xrotation Yrotation "
      "JOINT chest { OFFSET 0 1 0 CHANNELS 3 Zrotation Xrotation Yrotation "
      "JOINT neck { OFFSET 0 1 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 0 1 0 } } "
      "JOINT lCollar { OFFSET 1 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET 1 0 0 } } "
      "JOINT rCollar { OFFSET -1 0 0 CHANNELS 3 Zrotation Xrotation Yrotation End Site { OFFSET -1 0 0 } } } } "
      "MOTION Frames: 1 Frame Time: 0.1 " "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0");
  body figure(motion.release());
  GLint depthBefore = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthBefore);

  EXPECT_EQ(CountPrimitives([&] { figure.Draw(&mesh, 1.0, 1.0, 1.0); }), 3u) << "group 16, once per child";
  // Argument 1 selects mode 0. The seven lines are hip to chest, chest to its three children, and
  // each of those to its End Site, which counts as a child here.
  figure.SetDrawMode(1);  // bone lines: one per joint and child
  EXPECT_EQ(CountPrimitives([&] { figure.Draw(&mesh, 1.0, 1.0, 1.0); }), 7u);
  figure.SetDrawMode(0);
  EXPECT_EQ(CountPrimitives([&] { figure.Draw(nullptr, 1.0, 1.0, 1.0); }), 0u) << "no mesh, no parts";

  GLint depthAfter = 0;
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  // Every matrix push during the three draws, including the one without a mesh, must have its pop,
  // or repeated drawing would overflow the small fixed-function stack.
  EXPECT_EQ(depthAfter, depthBefore);
  EXPECT_EQ(figure.matrixStack.size(), 1u);
  EXPECT_NO_GL_ERROR();
}
