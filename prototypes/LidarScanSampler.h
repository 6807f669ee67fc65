// A small local lidar scan sampler for Part_Lidar and Part_Lidar2, kept here until the shared
// TPointSampler serves these scenes (then this file goes). It renders a mesh, or a walking figure,
// into a float target with a program that writes each fragment's world position, reads the target
// back and keeps a random subset of the covered texels as points (x, y, z, w):
//   - ScanMesh: 60 views of the site gathered into one point buffer (the scanned site);
//   - ScanAnimated: 30 poses of the figure from one view, one point buffer each.
// A texel is a hit when each of |x|, |y|, |z| exceeds 0.001. While scanning it shows the read-back in
// the window "AO calculations" every tenth view and prints the gathered float count per view.
// Render thread only; both scans run once, in the owning scene's Init.
#pragma once
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "render/PointBuffer.h"
#include "render/TFrameBuffer.h"
#include "render/TShader.h"

class TMesh;
class body;

class LidarScanSampler {
 public:
  static constexpr int kPoses = 30;
  static constexpr unsigned kSeed = 42342;

  // How the static scan moves and thins: turning in place with distance-weighted keeping, or
  // driving along z keeping one hit in ten (with face culling on).
  enum class Path { Turning, Driving };

  TFrameBuffer target;
  TShader program;
  std::vector<float> readBack;
  cv::Mat preview;
  std::vector<float> points;  // the points being gathered, four floats each
  int size = 0;

  // size x size float target, read-back array, preview image, the program from folder + "v_Material1.cpp"
  // and folder + "f_Material1.cpp".
  void Init(int size, const std::string& folder);
  void ScanMesh(TMesh& mesh, Path path, PointBuffer& out);
  void ScanAnimated(body& figure, TMesh& figureMesh, PointBuffer (&out)[kPoses]);

  // Whether the Turning path keeps a hit at distance d from the scanner for a draw r of the generator.
  static bool TurningKeeps(double distance, int draw);

 private:
  void SetUp();
  // One view; keep(x, y, z) decides for each hit. label is printed with the float count.
  template <typename Draw, typename Keep>
  void View(int view, const float eye[3], const float centre[3], float fovDegrees, Draw draw, Keep keep,
            const char* label);
};
