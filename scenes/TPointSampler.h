// TPointSampler: the simulated lidar scanner of the point-cloud scenes. It draws a mesh into a
// 32-bit float target with a program that writes world positions (x, y, z in red, green, blue, a
// value of the program's choice in alpha), reads each view back and keeps a random share of the
// covered texels as points of four floats (x, y, z, w), which go into a PointBuffer drawn as
// GL_POINTS.
//
// Design: one class serves every scanning scene (the lidar-tree scene, the two town scenes and the
// prototype lidar scenes). What differs between them is data, held in ScanOptions: the
// program folder (empty: the sampler loads none and the caller binds its own before a scan), the
// static scan's view path and keep rule, the field of view, which uniforms it sets and of which type,
// whether faces are culled, whether the preview image is written and how often it is shown, and
// whether each view prints the running count. The point list is the sampler's own; the buffers a
// scan fills are the caller's, so each scene keeps its scan results in its own file. The animated
// scan takes the frame drawing as a function, so the sampler needs no scene pointer.
//
// Random numbers come from the calling thread's generator (platform/Random.h); a static scan seeds
// it once with 42342, the animated scan at every frame, so the same mesh always yields the same
// points.
//
// Threads: Init and the scans make GL calls: render thread only. Init leaves nothing bound that a
// later draw relies on; a scan leaves the target's resolve framebuffer bound, multisampling off and
// the viewport at the target's size, no program bound.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "math/TVector.h"
#include "render/PointBuffer.h"
#include "render/TFrameBuffer.h"
#include "render/TShader.h"

class TMesh;

// One scanner position: where it stands and the point it looks at.
struct ScanView {
  TVector eye;
  TVector centre;
};

// The static scan's 60 views.
enum class ScanPath {
  // Stands at (0, 5, 10) and turns twice about the vertical axis, 12 degrees a view (view 30 repeats
  // view 0); views 31 to 59 stand 8 units further along -z.
  Turning,
  // Looks along +z while driving along the z axis from z = 100 to -100 (views 0 to 30), then along
  // the line x = 20 (views 31 to 59), 3 units above the ground.
  Driving,
};

// Which covered texels become points. Each rule draws one random number per covered texel.
enum class KeepRule {
  // Thins near surfaces: with s := 10 - distance to the eye clamped to [0, 10], a texel is kept when
  // the draw modulo the integer part of s * s + 3 is 0 (1 in 3 at 10 units or more, 1 in 103 at 0).
  ThinNear,
  OneInThree,
  OneInTen,
};

// The number of views of a static scan.
constexpr int kScanViews = 60;

// The scanner's position at view i of a path. Pure.
ScanView ScanViewAt(ScanPath path, int view);
// True when a read-back texel is a surface: |x|, |y| and |z| all above 0.001 (a cleared texel, or
// one on a coordinate plane, is not). doublePrecision compares in double precision. Pure.
bool IsScanHit(const float* texel, bool doublePrecision);
// Applies the rule to a hit, drawing one number from the thread's generator.
bool KeepScanHit(KeepRule rule, const float* texel, const TVector& eye);

// What differs between the scanning scenes.
struct ScanOptions {
  // Folder of "v_Material1.cpp" and "f_Material1.cpp"; empty loads no program.
  std::string programFolder = "../shaders/DEMOLidarTree/";
  ScanPath path = ScanPath::Turning;
  KeepRule keep = KeepRule::ThinNear;
  float fieldOfView = 65.0f;  // degrees, vertical, of the static scan
  bool setIsBlack = true;     // sets "IsBlack" := 0 besides "IsReflection" := 0
  bool reflectionIsFloat = false;  // the program declares "IsReflection" a float (else an int)
  bool doublePrecisionHits = false;
  bool cullFaces = false;      // face culling on for the static scan's draw
  bool writePreview = false;   // the preview image gets the low bytes of x, y, z of every texel
  int showPreviewEvery = 0;    // shows the preview in "AO calculations" at views that are multiples
                               // of this (0: never)
  bool printEachView = false;  // prints "current scene: " and the number of floats after each view
};

class TPointSampler {
 public:

  TFrameBuffer target;
  TShader program;
  std::vector<float> readBack;  // size x size RGBA floats, bottom row first
  cv::Mat preview;              // size x size, 8-bit, 3 channels
  std::vector<float> points;    // the point list, 4 floats a point
  ScanOptions options;
  int size = 0;

  // Creates the float target, the read-back array and the preview, and loads the program (unless
  // the folder is empty).
  void Init(unsigned size, const ScanOptions& options = ScanOptions());

  // The static scan: 60 views of the whole mesh along the path; every kept point into `out`
  // (created at the number of points and filled). A mesh that covers nothing gives no points.
  void ScanMesh(TMesh* mesh, PointBuffer& out);

  // Draws one frame of an animation with the program bound; "MV", "IsReflection" and "Local" (the
  // identity) are set before it, and it may set "Local" itself.
  using FrameDraw = std::function<void(int frame, TShader& program)>;
  // The animated scan: for each frame k of `frames` buffers, seeds the generator with 42342, empties
  // the list, draws frame k from the fixed view with the given field of view and keeps one covered
  // texel in three into outs[k]. Prints "current animation scene: " and the count after each.
  void ScanAnimated(const ScanView& view, float fieldOfView, const FrameDraw& draw, PointBuffer* outs,
                    int frames);

 private:
  void BeginScan();
  // Clears, sets up the view and draws; leaves the read-back array filled.
  void RenderView(const ScanView& view, float fieldOfView, const std::function<void()>& draw);
  // Appends the kept hits of the read-back array to the list.
  void GatherView(const ScanView& view, KeepRule rule);
  void FillBuffer(PointBuffer& out) const;
};
