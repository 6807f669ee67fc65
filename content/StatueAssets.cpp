#include "content/StatueAssets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "content/ImageAssets.h"
#include "content/Noise.h"

namespace content {

namespace {

// An axis-aligned box, faces wound outward, one flat normal per face.
void AddBox(ObjbGroup& g, const float lo[3], const float hi[3], const float colour[3]) {
  for (int axis = 0; axis < 3; ++axis)
    for (int side = 0; side < 2; ++side) {
      const int u = (axis + 1) % 3, v = (axis + 2) % 3;
      const int first = g.VertexCount();
      const float us[4] = {lo[u], hi[u], hi[u], lo[u]}, vs[4] = {lo[v], lo[v], hi[v], hi[v]};
      for (int k = 0; k < 4; ++k) {
        float p[3], n[3] = {0, 0, 0};
        p[axis] = side ? hi[axis] : lo[axis];
        p[u] = us[k];
        p[v] = vs[k];
        n[axis] = side ? 1.0f : -1.0f;
        g.positions.insert(g.positions.end(), p, p + 3);
        g.normals.insert(g.normals.end(), n, n + 3);
        g.colours.insert(g.colours.end(), colour, colour + 3);
      }
      const int order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
      for (int k : order[side]) g.indices.push_back(first + k);
    }
}

}  // namespace

// The statue is built 1.72 tall on a plinth one unit wide and then set to the size of the scene that
// draws it: its camera circles 0.15 from the vertical through (0, 0.1, 0), so the statue stands
// kStatueHeight tall with its middle at that height, the plinth's corners well inside the circle.
ObjbMesh StatueMesh() {
  ObjbMesh mesh;
  mesh.groups.resize(1);
  ObjbGroup& g = mesh.groups[0];
  const float stone[3] = {0.7f, 0.66f, 0.58f}, plinth[3] = {0.2f, 0.2f, 0.22f};
  const float base[2][3] = {{-0.5f, 0, -0.5f}, {0.5f, 0.3f, 0.5f}};
  AddBox(g, base[0], base[1], plinth);
  // The figure narrows as it rises: twelve stacked blocks, each turned a little further.
  for (int k = 0; k < 12; ++k) {
    const float y0 = 0.3f + 0.1f * k, half = 0.28f - 0.012f * k + 0.05f * std::sin(0.9f * k);
    const float shift = 0.06f * std::sin(0.5f * k);
    const float lo[3] = {shift - half, y0, -half * 0.7f}, hi[3] = {shift + half, y0 + 0.1f, half * 0.7f};
    AddBox(g, lo, hi, stone);
  }
  const float head[2][3] = {{-0.12f, 1.5f, -0.12f}, {0.12f, 1.72f, 0.12f}};
  AddBox(g, head[0], head[1], stone);
  const float built = 1.72f, scale = kStatueHeight / built;
  for (size_t i = 0; i < g.positions.size(); i += 3) {
    g.positions[i] *= scale;
    g.positions[i + 1] = g.positions[i + 1] * scale + kStatueMiddle - 0.5f * kStatueHeight;
    g.positions[i + 2] *= scale;
  }
  return mesh;
}

// Drawn at a tenth of its units and raised 0.22, under a camera 21.6 from the origin with a 75 degree
// view: the slabs span 180 x 140 units (18 x 14 in the scene, a third of the view across), 40 high,
// their top 0.8 below the light's lowest circle.
ObjbMesh StrataMesh() {
  ObjbMesh mesh;
  mesh.groups.resize(1);
  ObjbGroup& g = mesh.groups[0];
  // Ten slabs from y -34, each offset along x and z and coloured from sand to slate (colours -1 to 1).
  for (int k = 0; k < 10; ++k) {
    const float y0 = -34.0f + 4.0f * k, dx = 12.0f * std::sin(0.7f * k), dz = 8.0f * std::cos(1.3f * k);
    const float tone = 0.5f - 0.1f * k;
    const float colour[3] = {tone + 0.2f, tone, tone - 0.2f};
    const float lo[3] = {dx - 78.0f, y0, dz - 61.0f}, hi[3] = {dx + 78.0f, y0 + 3.5f, dz + 61.0f};
    AddBox(g, lo, hi, colour);
  }
  return mesh;
}

cv::Mat DrawReflection(int size) {
  cv::Mat image(size, size, CV_8UC3);
  for (int y = 0; y < size; ++y) {
    const double v = (y + 0.5) / size;
    const cv::Vec3d sky(230, 190, 140), ground(60, 70, 80);
    const cv::Vec3d c = sky * (1 - v) + ground * v;
    image.row(y).setTo(cv::Scalar(c[0], c[1], c[2]));
  }
  return image;
}

cv::Mat DrawSamplePanorama(int height) {
  const int width = 2 * height;
  cv::Mat image(height, width, CV_8UC3);
  const double pi = 3.14159265358979323846;
  // Noise read round a cylinder, so the left and right edges meet without a seam.
  auto around = [&](double u, double v, double radius, double heightScale, int octaves, uint32_t seed) {
    const double a = 2.0 * pi * u;
    return FractalNoise(static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a)),
                        static_cast<float>(v * heightScale), octaves, seed);
  };
  for (int x = 0; x < width; ++x) {
    const double u = (x + 0.5) / width;
    const double farRidge = 0.035 + 0.05 * (0.5 + 0.5 * around(u, 0.0, 2.0, 1.0, 5, 71u));
    const double nearRidge = 0.012 + 0.035 * (0.5 + 0.5 * around(u, 3.0, 3.5, 1.0, 5, 73u));
    for (int y = 0; y < height; ++y) {
      const double elevation = 1.0 - (y + 0.5) / height;  // 0 at the foot (the horizon), 1 at the top
      // Sky: deep blue overhead warming to amber at the horizon, with drifting cloud bands.
      const double glow = std::exp(-elevation * 6.0);
      cv::Vec3d c = cv::Vec3d(105, 45, 20) * (1.0 - glow) + cv::Vec3d(90, 150, 250) * glow;
      const double cloud = std::clamp(around(u, elevation, 4.0, 9.0, 5, 79u) * 1.6 - 0.15, 0.0, 1.0) *
                           std::clamp(elevation * 3.0, 0.0, 1.0) * (1.0 - elevation * 0.6);
      c = c * (1.0 - cloud * 0.7) + cv::Vec3d(200, 205, 235) * (cloud * 0.7);
      // Ridges in the haze: the far one pale violet, the near one darker, both lighter at the foot.
      if (elevation < farRidge) c = c * 0.35 + cv::Vec3d(120, 85, 95) * (0.75 - 0.2 * elevation / farRidge);
      if (elevation < nearRidge) c = c * 0.2 + cv::Vec3d(80, 50, 55) * (0.8 - 0.3 * elevation / nearRidge);
      image.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(c[0]), cv::saturate_cast<uchar>(c[1]),
                                            cv::saturate_cast<uchar>(c[2]));
    }
  }
  return image;
}

std::vector<std::string> StatueAssetFiles(const std::string& root) {
  return {root + "/c/temp/agalma3.objb", root + "/c/temp/strat2.objb",
          root + "/textures/reflection.jpg", root + "/c/temp/sample1.jpg"};
}

bool WriteStatueAssets(const std::string& root, int imageSize) {
  std::error_code ignored;
  std::filesystem::create_directories(root + "/c/temp", ignored);
  std::filesystem::create_directories(root + "/textures", ignored);
  bool ok = WriteObjb(root + "/c/temp/agalma3.objb", StatueMesh());
  ok = WriteObjb(root + "/c/temp/strat2.objb", StrataMesh()) && ok;
  ok = WriteJpeg(root + "/textures/reflection.jpg", ForUnswappedRead(DrawReflection(imageSize))) && ok;
  ok = WriteJpeg(root + "/c/temp/sample1.jpg", ForUnswappedRead(DrawSamplePanorama(2 * imageSize))) && ok;
  return ok;
}

}  // namespace content
