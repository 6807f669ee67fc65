/*
 * Draws a mesh taken from an objloader, either as one batch or face by face with its own light
 * strength. The constructor copies vertices and normals but shares the material groups, so the
 * loader must stay alive with them. Both paths filter faces with FaceInRange before EmitFace,
 * which indexes the vertices unchecked.
 */
#include "animation/rigid.h"

#include <GL/glew.h>

#include "animation/light.h"

rigid::rigid() = default;

rigid::rigid(const std::string& objFile) : ownedLoader_(std::make_unique<objloader>(objFile)) {
  loader = ownedLoader_.get();
  vertices = loader->vertices;
  normals = loader->normals;
  groups = loader->materials;
  center = loader->center;
  alphaFromMaterial = loader->alphaFromMaterial;
  loaded = true;
}

rigid::~rigid() = default;

bool rigid::FaceInRange(const ObjFace& face) const {
  // The lower bound turns away 0, which would pass the unsigned comparison and wrap to a huge
  // index in EmitFace. With 8 vertices, 1 to 8 pass.
  const auto inRange = [&](int index) { return index >= 1 && static_cast<size_t>(index) <= vertices.size(); };
  return inRange(face.a) && inRange(face.b) && inRange(face.c);
}

void rigid::ApplyMaterial(const ObjMaterial& group) const {
  glMaterialfv(GL_FRONT, GL_AMBIENT, group.ambient);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, group.diffuse);
  glMaterialfv(GL_FRONT, GL_SPECULAR, group.specular);
  glMaterialfv(GL_FRONT, GL_EMISSION, group.emission);
  if (alphaFromMaterial) glColor4f(1.0f, 1.0f, 1.0f, group.alpha);
}

void rigid::EmitFace(const ObjFace& face) const {
  for (int index : {face.a, face.b, face.c}) {
    const size_t i = static_cast<size_t>(index - 1);
    const Vector3 normal = i < normals.size() ? normals[i] : Vector3();
    glNormal3f(normal.x, normal.y, normal.z);
    glVertex3f(vertices[i].x, vertices[i].y, vertices[i].z);
  }
}

void rigid::Draw() {
  glPushMatrix();
  // The world corners already carry the transform, so this box comes before localMatrix is
  // multiplied in and the local box after it.
  if (selected) DrawWorldBox();
  glMultMatrixf(localMatrix.m);
  glEnable(GL_LIGHTING);
  if (loaded) DrawMesh();
  glDisable(GL_LIGHTING);
  if (selected) {
    DrawLocalBox();
    glBegin(GL_LINES);
    glColor3f(0.2f, 0.3f, 1.0f);
    const Vector3 arms[3] = {Vector3(0, 0.5f, 0), Vector3(0.5f, 0, 0), Vector3(0, 0, 0.5f)};
    for (const Vector3& arm : arms) {
      const Vector3 from = center + arm, to = center - arm;
      glVertex3f(from.x, from.y, from.z);
      glVertex3f(to.x, to.y, to.z);
    }
    glEnd();
  }
  glPopMatrix();
}

void rigid::DrawMesh() const {
  // OpenGL allows material changes between glBegin and glEnd, so one batch can span the groups.
  // Light changes are not allowed there, which is why DrawLit opens a batch per face.
  glBegin(GL_TRIANGLES);
  for (const ObjMaterial* group : groups) {
    ApplyMaterial(*group);
    for (const ObjFace& face : group->faces)
      if (FaceInRange(face)) EmitFace(face);
  }
  glEnd();
}

void rigid::DrawLit(std::vector<light*> lights) {
  glPushMatrix();
  glEnable(GL_LIGHTING);
  Matrix4 placed = localMatrix;
  // Must match the glMultMatrixf and glScalef below, or distances would be measured to a different
  // point than the one drawn.
  placed.Scale(6.5f, 7.5f, 6.5f);
  for (const ObjMaterial* group : groups) {
    ApplyMaterial(*group);
    for (const ObjFace& face : group->faces) {
      if (!FaceInRange(face)) continue;
      const Vector3 p = placed.TransformPoint(vertices[static_cast<size_t>(face.a - 1)]);
      // Runs before the mesh matrix is applied, so light positions pass through the outer matrix
      // only. The first corner sets the factor for the whole face.
      for (light* each : lights) each->ApplyAttenuated(p);
      glPushMatrix();
      glMultMatrixf(localMatrix.m);
      glScalef(6.5f, 7.5f, 6.5f);
      glBegin(GL_TRIANGLES);
      EmitFace(face);
      glEnd();
      glPopMatrix();
    }
  }
  glDisable(GL_LIGHTING);
  glPopMatrix();
}

void rigid::ComputeBounds() { ComputeLocalBox(vertices, *this); }
