/*
 * Builds the winged figure from four ellipsoids in one mesh group and writes it to a single file
 * under the given root. Each ellipsoid appends its vertices and indices behind those already in
 * the group, and the framing and filling call comes last so that it sees all four. The writer
 * takes its path from the same list that callers can query, so the two cannot disagree.
 */
#include "content/HugAssets.h"

#include <cmath>
#include <filesystem>

namespace content {

void AppendEllipsoid(ObjbGroup& group, const float centre[3], const float radii[3], const float colour[3], int rings) {
  // Taken before anything is appended, this offsets the new indices: the body at 10 rings adds 11
  // x 21 = 231 vertices, so the head's indices start at 231.
  const int base = group.VertexCount();
  const int around = 2 * rings;
  const double pi = 3.14159265358979323846;
  for (int i = 0; i <= rings; ++i) {
    const double theta = pi * i / rings;
    // The column at a full turn repeats the first one's place, so the index step below needs no
    // wrap-around.
    for (int j = 0; j <= around; ++j) {
      const double phi = 2.0 * pi * j / around;
      const double n[3] = {std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi)};
      for (int k = 0; k < 3; ++k) {
        group.positions.push_back(static_cast<float>(centre[k] + radii[k] * n[k]));
        group.normals.push_back(static_cast<float>(n[k]));
        group.colours.push_back(colour[k]);
      }
    }
  }
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < around; ++j) {
      const int a = base + i * (around + 1) + j, b = a + around + 1;
      for (int v : {a, b, a + 1, a + 1, b, b + 1}) group.indices.push_back(v);
    }
}

ObjbMesh BuildFlyingFigure() {
  ObjbMesh mesh;
  mesh.groups.emplace_back();
  ObjbGroup& g = mesh.groups.back();
  const float skin[3] = {0.7f, 0.3f, 0.1f}, wing[3] = {0.9f, 0.9f, 0.95f};
  const float body[3] = {0, 0.5f, 0}, bodyR[3] = {0.15f, 0.45f, 0.15f};
  const float head[3] = {0, 1.1f, 0}, headR[3] = {0.14f, 0.16f, 0.14f};
  const float left[3] = {0, 0.7f, -0.6f}, right[3] = {0, 0.7f, 0.6f}, wingR[3] = {0.06f, 0.25f, 0.55f};
  AppendEllipsoid(g, body, bodyR, skin, 10);
  AppendEllipsoid(g, head, headR, skin, 8);
  AppendEllipsoid(g, left, wingR, wing, 8);
  AppendEllipsoid(g, right, wingR, wing, 8);
  // The scene samples the figure with the multipliers 10 and 26 into a 1000 x 1000 grid.
  mesh.FrameAndFill(2.5f, 10 * 26, 1000000, 1.05);
  return mesh;
}

std::vector<std::string> HugAssetFiles(const std::string& root) {
  return {root + "/c/temp/Flying1.objb"};
}

bool WriteHugAssets(const std::string& root) {
  std::error_code ignored;
  // The error code keeps a failure here from throwing; the result reported is that of the file
  // write alone.
  std::filesystem::create_directories(root + "/c/temp", ignored);
  const std::vector<std::string> files = HugAssetFiles(root);
  return WriteObjb(files[0], BuildFlyingFigure());
}

}  // namespace content
