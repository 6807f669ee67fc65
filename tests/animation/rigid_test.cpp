/*
 * Checks what a rigid draws by counting the primitives that reach the GL and by reading back the
 * state a draw leaves behind. Part assembles a small mesh by hand, so the drawing tests need
 * neither a loader nor a file. Tests on RigidGLTest issue GL calls, while the constructor and
 * bounds tests use the plain TEST macro.
 */
#include "animation/rigid.h"

#include <gtest/gtest.h>

#include "animation/light.h"
#include "tests/animation/GLCount.h"
#include "tests/support/GLTestContext.h"

using oxu::test::CountPrimitives;

namespace {

// A rigid over one material group of the given faces and three vertices.
struct Part {
  // The mesh points at this group and does not own it. A copied Part would still draw the group of
  // the one it was copied from, so use each Part where it was built.
  ObjMaterial group;
  rigid mesh;
  explicit Part(std::vector<ObjFace> faces) {
    group.faces = std::move(faces);
    objloader::SetDefaultMaterial(group);
    mesh.vertices = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    mesh.normals = {Vector3(0, 0, 1)};
    mesh.groups = {&group};
    mesh.loaded = true;
  }
};

// Corners count from 1, so Face(1, 2, 3) uses all three vertices of a Part.
ObjFace Face(int a, int b, int c) {
  ObjFace face;
  face.a = a;
  face.b = b;
  face.c = c;
  return face;
}

}  // namespace

TEST(RigidTest, PathConstructorCopiesAnEmptyLoader) {
  rigid part("Other/obj/head.obj");
  // A part made from a path counts as loaded even with no vertices; a default one does not and has
  // no loader.
  EXPECT_TRUE(part.loaded);
  ASSERT_NE(part.loader, nullptr);
  EXPECT_EQ(part.loader->directory, "Other/obj/");
  EXPECT_TRUE(part.vertices.empty() && part.groups.empty());
  rigid blank;
  EXPECT_FALSE(blank.loaded);
  EXPECT_EQ(blank.loader, nullptr);
}

TEST(RigidTest, BoundsOfItsOwnVertices) {
  rigid part;
  part.vertices = {Vector3(1, 5, 2), Vector3(3, -1, 0), Vector3(2, 0, 1)};
  part.ComputeBounds();
  EXPECT_EQ(part.localCenter, Vector3(2, 2, 1));
  // Corner 5 mixes the extremes: largest x, smallest y, largest z.
  EXPECT_EQ(part.localCorners[5], Vector3(3, -1, 2));
}

class RigidGLTest : public oxu::test::GLTest {};

TEST_F(RigidGLTest, FacesOutsideTheVertexListAreLeftOut) {
  // With three vertices the valid corners are 1 to 3. The faces holding 4, 0 and -1 drop out,
  // which leaves the first and the fourth.
  Part part({Face(1, 2, 3), Face(1, 2, 4), Face(0, 1, 2), Face(3, 2, 1), Face(-1, 2, 3)});
  EXPECT_EQ(CountPrimitives([&] { part.mesh.DrawMesh(); }), 2u);
  GLint depth = 0, depthAfter = 0;
  // Compared after the selected draw to show that its matrix pushes and pops balance.
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
  part.mesh.selected = true;
  // The cross adds 3 lines and each box its 12 edges, 29 primitives with the two faces.
  EXPECT_EQ(CountPrimitives([&] { part.mesh.Draw(); }), 2u + 3u + 12u + 12u) << "faces, centre cross, both boxes";
  glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depthAfter);
  EXPECT_EQ(depthAfter, depth);
  part.mesh.selected = false;
  EXPECT_EQ(CountPrimitives([&] { part.mesh.Draw(); }), 2u);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "without the boxes the draw ends unlit";
  part.mesh.loaded = false;
  EXPECT_EQ(CountPrimitives([&] { part.mesh.Draw(); }), 0u);
  EXPECT_NO_GL_ERROR();
}

TEST_F(RigidGLTest, DrawLitSetsTheMaterialAndAttenuatesPerFace) {
  Part part({Face(1, 2, 3), Face(9, 9, 9)});
  // Differs from the GL's initial diffuse of 0.8, so reading it back proves that the group's
  // material was set.
  part.group.diffuse[1] = 0.25f;
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  light lamp(0, GL_LIGHT4, 10, 2, 0.8f);
  // The face's first corner is at the origin; localMatrix (mirrored, scaled) keeps it there, 6 from
  // the light.
  lamp.localMatrix[13] = 6;
  EXPECT_EQ(CountPrimitives([&] { part.mesh.DrawLit({&lamp}); }), 1u);
  float diffuse[4];
  glGetLightfv(GL_LIGHT4, GL_DIFFUSE, diffuse);
  EXPECT_NEAR(diffuse[0], 0.5f * 8 / 15, 1e-6f);
  float material[4];
  glGetMaterialfv(GL_FRONT, GL_DIFFUSE, material);
  EXPECT_FLOAT_EQ(material[1], 0.25f);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  EXPECT_NO_GL_ERROR();
}
