// TAOBaker: bakes ambient occlusion by looking at an object from many orthographic views. Each view
// draws the object into a depth target, reads the depth back and counts, per element (a cloud point,
// or later a mesh vertex), the views in which the element is the surface seen at its pixel (its own
// depth within 0.0025 of the depth read back). The share of views that see it is its occlusion (1:
// seen from every view), and the mean of those views' directions, negated, points from it towards
// where it is open.
//
// Design: one class serves the point-cloud bake of the town scenes and the mesh bake of the walker
// baker scene. The view set-up (a box's centre and half diagonal r, glOrtho(-r, r, -r, r, 0, 4r), a
// random view's eye on the sphere of radius r, a fixed view's one unit from the centre) and the
// visibility test of one element against the read-back depth
// are shared (BeginView, SeesPoint); what differs is held in AOBakeOptions: the jitter of the
// upper-hemisphere views, which views sum directions, how often the preview and the progress line
// appear. The cloud bake is Bake(program, cloud, ...); the mesh bake is an overload over a TMesh
// that walks vertices instead of points with the same two steps. The two draw the preview's
// background differently: the cloud bake every pass over every pixel (channel 0 from the depth,
// channel 1 cleared), the mesh bake on the passes it shows the preview, over every second pixel
// (channel 0 of pixel j from the depth, channel 0 of pixel j + 1 cleared). Process-wide switches (the town
// scene's jitter flag, the walker baker's preview source) stay in their scene's file and reach the
// baker through the options.
//
// Views (RandomUnit is NextRandom() / 32767, the generator seeded with 42342 at the start):
//   A: a uniform direction on the unit sphere (Marsaglia's pair method);
//   B: an upper-hemisphere direction, (us, |2vs|, |1 - 2q|) normalised and turned 90 degrees about
//      +y, or with jitter normalize(1, 1 + e2, e1), e1 and e2 in [-0.2, 0.2];
//   pass j uses B while float(j) <= passes x fraction, A after.
// Without random views pass j looks along -normalize(sin a, 5a + 2, cos a), a = 0.0002 j, from one
// unit away.
//
// Threads: Init and Bake make GL calls: render thread only. A bake leaves the target's resolve
// framebuffer bound, no program, the matrices as the last view set them and depth test on.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "math/TVector.h"
#include "render/TFrameBuffer.h"
#include "render/TShader.h"

class TMesh;
class TPointCloud;

struct AOBakeOptions {
  bool jitter = false;           // B views jittered around (1, 1, 0)
  bool sumEveryView = true;      // every view that sees an element adds its direction; false: only A views
  int previewEvery = 1;          // with showPreview: the preview window refreshed every this many passes
  int progressEvery = 1;         // with showPreview: the progress line printed every this many passes
};

// One view of a bake: what the visibility test needs.
struct AOView {
  float modelView[16];   // OpenGL column order
  double radius = 0;     // r: the ortho half-width; window depth is -z_eye / (4 r)
  TVector look;          // unit viewing direction, from the eye towards the centre
};

// The eye's offset from the box centre at pass j: r long for the random views, 1 long for the fixed
// ones. Draws from the thread's generator (the random views only). Pure but for that.
TVector AOViewOffset(bool random, bool jitter, int pass, float threshold, double radius);
// Column (or row) of a normalised device coordinate on a target `extent` pixels wide, held to
// 1 .. extent - 2 so the test never reads the outermost pixel.
int AOPixel(double ndc, int extent);

class TAOBaker {
 public:
  TFrameBuffer bakeTarget;           // size x size, single-sample: the views draw into its resolve framebuffer
  TFrameBuffer largeTarget;          // 2048 x 2048, 4 samples; not used by the bakes
  GLuint previewTexture = 0;         // RGBA 2048 x 2048; not used by the bakes
  uint8_t showPreview = 0;           // the progress window and lines
  std::vector<float> depthValues;    // size x size, one view's depth, bottom row first
  std::vector<uint8_t> colourValues; // size x size x 4, zero: the preview's background reads it
  cv::Mat previewImage;              // size x size, 8-bit, 3 channels: the progress window's image
  std::vector<uint8_t> largeColourA, largeColourB;  // 2048 x 2048 x 4 each; not used
  cv::Mat largeImage;                // 2048 x 2048, 8-bit, 3 channels; not used
  AOBakeOptions options;

  // Creates the targets, arrays, images and texture on the first call and again only when the size
  // changes; later calls at the same size reuse them (a batch initialises the baker once per mesh).
  void Init(unsigned size, uint8_t show);

  // Bakes the cloud (uploaded, so its points can be drawn) with `program` (which gets "MV", "MP" and
  // "pass" := 1 and must draw points with a size of its choice). Afterwards, per point: occlusion,
  // hits, the colour array holding the unit direction towards the views that saw it (zero for a point
  // no view saw), and value := occlusion x (1 + value) / 2. Returns false, changing nothing, when
  // there is nothing to bake (no points or passes < 1). `flag` is not read.
  bool Bake(TShader* program, TPointCloud* cloud, bool random, int passes, int label, uint8_t flag, float fraction);

  // Bakes group `group` of the mesh (every group for -1; a group is selected by its index) with the
  // fixed-function pipeline. The mesh needs GPU groups. Afterwards, per vertex of the selected groups:
  // vertexValues holds the occlusion (views seeing it / viewCount, in [0, 1]); with sumDirections,
  // aoDirectionSum holds the mean look direction of the whole-sphere views that saw it and the colour
  // the unit vector back towards them (zero for a vertex none of them saw; colours are left as they
  // were when no view is a whole-sphere view). Views with pass <= viewCount x upperShare are upper
  // views. Returns false, changing nothing, when viewCount < 1 or Init has not run.
  bool Bake(TMesh* mesh, bool random, int viewCount, int group, bool sumDirections, float upperShare);

 private:
  // Clears the target and sets up pass j's projection and camera around the box; returns the view.
  AOView BeginView(const TVector& boxMin, const TVector& boxMax, bool random, int pass, float threshold);
  // Pixel index of (x, y, z) under the view and whether it is the surface seen there.
  bool SeesPoint(const AOView& view, float x, float y, float z, int* pixel) const;
  void ShowProgress(int label, int pass, int passes);
  // The preview's background from the depth just read back, in the cloud bake's and the mesh bake's
  // form.
  void RebuildCloudPreview();
  void RebuildMeshPreview();
};

// The town tools' bake of one file: loads the ".ascb" cloud `input` (centred on the origin), uploads
// it, bakes it with `program` on a baker of `size` with the preview and progress on, random views,
// `passes` passes and half of them from above, and writes input + "b". Returns 0, or 1 after one line
// naming the file when the cloud could not be read, held no points or could not be written.
int BakeCloudFile(TShader& program, const std::string& input, unsigned size, int passes, const AOBakeOptions& options);
