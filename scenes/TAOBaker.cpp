/*
 * Estimates how open each cloud point or mesh vertex is by counting the views in which it lies at
 * the surface. Init has to run first, because both bakes refuse to work while the depth array is
 * empty. Each pass then takes the same path: BeginView clears the target and places a camera, the
 * object is drawn, its depth is read into depthValues, and SeesPoint compares every element with
 * that depth. Counts and view directions add up over the passes and become shares and unit vectors
 * only after the last one. depthValues holds one view at a time, so a view's elements must be
 * tested before the next readback.
 */
#include "scenes/TAOBaker.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "assets/TMesh.h"
#include "assets/TPointCloud.h"
#include "math/TMat4.h"
#include "platform/ImageWindows.h"
#include "platform/Random.h"

namespace {

constexpr uint32_t kBakeSeed = 42342;
constexpr int kLargeSize = 2048;
// Measured in window depth, whose 0 to 1 spans 4r, so it amounts to r / 100 along the view
// direction: 0.015 units for r = 1.5.
constexpr double kSurfaceTolerance = 0.0025;

double RandomUnit() { return oxu::NextRandom() / 32767.0; }

// A preview background byte: int(byte 2 of a colour texel x its depth + 60), held to a byte.
uint8_t PreviewShade(uint8_t colourByte, float depth) {
  // A colour byte of 0 gives 60 at any depth; 255 at depth 1 gives 315, which is held to 255.
  return static_cast<uint8_t>(std::clamp(static_cast<int>(colourByte * depth + 60), 0, 255));
}

// A pair (u, v) inside the unit disc, drawn until it lands there.
void DiscPair(double& u, double& v) {
  // Rejecting pairs with u² + v² >= 1 keeps the callers' sqrt(1 - q) real. It also means the
  // number of random draws varies from call to call.
  do {
    u = 2 * RandomUnit() - 1;
    v = 2 * RandomUnit() - 1;
  } while (u * u + v * v >= 1);
}

// Unit vector along (x, y, z); the zero vector stays zero.
TVector Unit(double x, double y, double z) {
  const double length = std::sqrt(x * x + y * y + z * z);
  if (length == 0) return TVector(0, 0, 0);
  return TVector(static_cast<float>(x / length), static_cast<float>(y / length), static_cast<float>(z / length));
}

}  // namespace

// Both random candidates are drawn on every random pass and one is picked at the end, so the
// threshold never shifts the random sequence: with the same seed and jitter setting, pass j has
// the same two candidates whatever the share of upper views.
TVector AOViewOffset(bool random, bool jitter, int pass, float threshold, double radius) {
  if (!random) {
    // The horizontal part (sin a, cos a) has length 1 before scaling and the height is at least 2,
    // so the view comes steeply from above yet never straight along the camera's up axis. Pass 0
    // gives (0, 2, 1) / sqrt(5), about (0, 0.894, 0.447).
    const float a = static_cast<float>(0.0002 * pass);
    return Unit(std::sin(a), 5 * a + 2, std::cos(a));
  }
  double u, v;
  DiscPair(u, v);
  double q = u * u + v * v, s = std::sqrt(1 - q);
  // Already of unit length: u = 0.6, v = 0 gives q = 0.36, s = 0.8 and the vector (0.96, 0, 0.28).
  const TVector sphere(static_cast<float>(2 * u * s), static_cast<float>(2 * v * s), static_cast<float>(1 - 2 * q));
  DiscPair(u, v);
  q = u * u + v * v;
  s = std::sqrt(1 - q);
  // Here x is u * s without the factor 2, so the length is not 1 in general and Unit is needed.
  // The turn about y that follows leaves the height as it is, so y stays at or above 0.
  TVector upper = Unit(u * s, std::fabs(2 * v * s), std::fabs(1 - 2 * q));
  const TVec3 turned = TMat4::Rotate(TVec3(0, 1, 0), 90) * TVec3(upper.x, upper.y, upper.z);
  upper = TVector(turned.x, turned.y, turned.z);
  if (jitter) {
    const double e1 = 0.4 * RandomUnit() - 0.2;
    const double e2 = 0.4 * RandomUnit() - 0.2;
    upper = Unit(1, 1 + e2, e1);
  }
  // The comparison includes the threshold: 10 passes with a share of 0.5 give a threshold of 5, so
  // passes 0 to 5 are upper views and 6 to 9 whole-sphere views. The bakes' own "> threshold"
  // tests must stay the exact opposite of this one.
  return (static_cast<float>(pass) <= threshold ? upper : sphere) * static_cast<float>(radius);
}

// On 512 pixels, 0 maps to 256, while -1 and 1 map to 0 and 512 and are held to 1 and 510.
// Positions at or below -1, and NaN, become -1 before the cast and end at 1. The inner max keeps
// the upper bound from falling below the lower one on tiny targets.
int AOPixel(double ndc, int extent) {
  const double position = extent * 0.5 * (ndc + 1);
  const int pixel = position > -1 ? static_cast<int>(position) : -1;
  return std::clamp(pixel, 1, std::max(1, extent - 2));
}

// The show flag is stored before the early return, so it takes effect even when everything else is
// reused.
void TAOBaker::Init(unsigned size, uint8_t show) {
  const int side = static_cast<int>(size);
  showPreview = show;
  // Created once per size: a batch calls Init before every mesh.
  if (bakeTarget.ResolveFramebuffer != 0 && bakeTarget.Width == side && previewTexture != 0) return;
  bakeTarget.Create(side, side, 0);
  depthValues.assign(static_cast<size_t>(side) * side, 0.0f);
  colourValues.assign(static_cast<size_t>(side) * side * 4, 0);
  previewImage = cv::Mat::zeros(side, side, CV_8UC3);
  largeTarget.Create(kLargeSize, kLargeSize, 4);
  glEnable(GL_MULTISAMPLE);
  for (std::vector<uint8_t>* buffer : {&largeColourA, &largeColourB})
    buffer->assign(static_cast<size_t>(kLargeSize) * kLargeSize * 4, 0);
  largeImage = cv::Mat::zeros(kLargeSize, kLargeSize, CV_8UC3);
  if (previewTexture == 0) glGenTextures(1, &previewTexture);
  glBindTexture(GL_TEXTURE_2D, previewTexture);
  // The default minifying filter expects mipmaps; only level 0 is allocated here, so the texture
  // would be incomplete without a plain filter.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kLargeSize, kLargeSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  bakeTarget.Unbind();
}

// The order matters: glOrtho and gluLookAt multiply the current matrix, so both stacks are reset
// to identity first, and the model-view matrix is read back only once the camera is in it. It
// leaves no program bound, so a caller that draws with a shader must bind it afterwards.
AOView TAOBaker::BeginView(const TVector& boxMin, const TVector& boxMax, bool random, int pass, float threshold) {
  const int w = bakeTarget.Width, h = bakeTarget.Height;
  bakeTarget.AttachColorTexture(1, bakeTarget.ColorTextures[0]);
  glDisable(GL_MULTISAMPLE);
  glViewport(0, 0, w, h);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (GLenum mode : {GL_PROJECTION, GL_TEXTURE, GL_MODELVIEW}) {
    glMatrixMode(mode);
    glLoadIdentity();
  }
  glUseProgram(0);

  AOView view;
  const double dx = boxMax.x - boxMin.x, dy = boxMax.y - boxMin.y, dz = boxMax.z - boxMin.z;
  // Half the diagonal, so the box fits whatever the direction: a 2 x 2 x 1 box has a diagonal of 3
  // and r = 1.5. With the eye r from the centre, the box lies between 0 and 2r in front of it,
  // within the 4r depth range.
  view.radius = std::sqrt(dx * dx + dy * dy + dz * dz) * 0.5;
  // A cloud gathered in one spot has no extent: it is viewed through a unit box instead.
  if (!(view.radius > 0)) view.radius = 1;
  const double r = view.radius;
  glMatrixMode(GL_PROJECTION);
  glOrtho(-r, r, -r, r, 0, 4 * r);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  // Needed for more than hiding surfaces: OpenGL writes no depth while the depth test is off, and
  // the readback would hold only the cleared value.
  glEnable(GL_DEPTH_TEST);

  const TVector offset = AOViewOffset(random, options.jitter, pass, threshold, r);
  glColor3f(1, 1, 1);
  const TVector centre = (boxMin + boxMax) * 0.5f;
  const TVector eye = centre + offset;
  gluLookAt(eye.x, eye.y, eye.z, centre.x, centre.y, centre.z, 0, 1, 0);
  view.look = Unit(-offset.x, -offset.y, -offset.z);
  glGetFloatv(GL_MODELVIEW_MATRIX, view.modelView);
  return view;
}

// Repeats on the CPU the transform the view was drawn with. The projection spans -r to r, so
// dividing by r gives device coordinates, and depth runs linearly from 0 to 4r: r = 2 and ez = -3
// give 3 / 8 = 0.375. The pixel is written even when the answer is false, since the cloud bake
// marks unseen points too.
bool TAOBaker::SeesPoint(const AOView& view, float x, float y, float z, int* pixel) const {
  const float* m = view.modelView;
  const double ex = m[0] * x + m[4] * y + m[8] * z + m[12];
  const double ey = m[1] * x + m[5] * y + m[9] * z + m[13];
  const double ez = m[2] * x + m[6] * y + m[10] * z + m[14];
  const int w = bakeTarget.Width, h = bakeTarget.Height;
  const int px = AOPixel(ex / view.radius, w), py = AOPixel(ey / view.radius, h);
  *pixel = w * py + px;
  const double own = -ez / (4 * view.radius);
  return std::fabs(own - depthValues[static_cast<size_t>(*pixel)]) < kSurfaceTolerance;
}

void TAOBaker::ShowProgress(int label, int pass, int passes) {
  if (!showPreview) return;
  // An interval of 0 or less switches the output off and keeps the modulo from dividing by zero.
  // With 10, passes 0, 10, 20 and so on are shown.
  if (options.previewEvery > 0 && pass % options.previewEvery == 0) {
    oxu::ProgramImageWindows().ShowImage("AO calculations", previewImage);
    oxu::ProgramImageWindows().WaitKey(1);
  }
  if (options.progressEvery > 0 && pass % options.progressEvery == 0)
    std::printf("Pass :%d  Frame: %d / %d\n", label, pass, passes);
}

// Reseeding makes every bake with the same settings use the same views. The result arrays are
// allocated anew, but the fourth float of each point is updated from its present value, so baking
// the same cloud again builds on the earlier result.
bool TAOBaker::Bake(TShader* program, TPointCloud* cloud, bool random, int passes, int label, uint8_t /*flag*/,
                    float fraction) {
  if (cloud == nullptr || cloud->count <= 0 || passes < 1 || depthValues.empty()) return false;
  oxu::SeedRandom(kBakeSeed);
  program->Bind();
  const size_t n = static_cast<size_t>(cloud->count);
  cloud->occlusion = std::make_unique<float[]>(n);
  cloud->hits = std::make_unique<int32_t[]>(n);
  cloud->colours = std::make_unique<float[]>(3 * n);  // zeroed: the directions are summed into it
  std::vector<double> directionSums(3 * n, 0.0);
  const float threshold = static_cast<float>(passes) * fraction;
  const int w = bakeTarget.Width, h = bakeTarget.Height;
  float* points = cloud->points.get();

  for (int j = 0; j < passes; ++j) {
    const AOView view = BeginView(cloud->bbMin, cloud->bbMax, random, j, threshold);
    float projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // BeginView has just set program 0, so the program is bound again on each pass before its
    // uniforms are set and the cloud is drawn.
    program->Bind();
    program->SetMat4("MV", view.modelView);
    program->SetMat4("MP", projection);
    program->SetFloat("pass", 1.0f);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    cloud->Draw(1.0f, false);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_DEPTH_COMPONENT, GL_FLOAT, depthValues.data());

    uint8_t* shown = previewImage.data;
    // Runs after the readback, whose depth it uses, and before the loop below, whose marks it
    // would otherwise wipe out.
    RebuildCloudPreview();
    for (size_t i = 0; i < n; ++i) {
      const float* p = &points[4 * i];
      int pixel = 0;
      const bool seen = SeesPoint(view, p[0], p[1], p[2], &pixel);
      if (seen) {
        cloud->occlusion[i] += 1;
        cloud->hits[i] += 1;
        const bool sums = options.sumEveryView || static_cast<float>(j) > threshold;
        if (sums) {
          directionSums[3 * i] += view.look.x;
          directionSums[3 * i + 1] += view.look.y;
          directionSums[3 * i + 2] += view.look.z;
        }
      }
      // Seen points light channel 0 and unseen ones channel 1; a pixel shared by both kinds gets
      // both.
      if (showPreview) shown[3 * pixel + (seen ? 0 : 1)] = 255;
    }
    ShowProgress(label, j, passes);
  }

  const float share = static_cast<float>(1.0 / passes);
  for (size_t i = 0; i < n; ++i) {
    cloud->occlusion[i] = std::clamp(cloud->occlusion[i] * share, 0.0f, 1.0f);
    // A point no view saw has no mean direction: it keeps the zero vector.
    const TVector towards = Unit(-directionSums[3 * i], -directionSums[3 * i + 1], -directionSums[3 * i + 2]);
    cloud->colours[3 * i] = towards.x;
    cloud->colours[3 * i + 1] = towards.y;
    cloud->colours[3 * i + 2] = towards.z;
    float& value = points[4 * i + 3];
    // Moves the stored value halfway to 1 before the occlusion scales it: 0.5 becomes 0.75, and
    // with an occlusion of 0.4 ends as 0.3.
    value = static_cast<float>(value + (1 - value) * 0.5);
    value = cloud->occlusion[i] * value;
  }
  program->Unbind();
  return true;
}

void TAOBaker::RebuildCloudPreview() {
  if (!showPreview) return;
  uint8_t* shown = previewImage.data;
  const size_t pixels = static_cast<size_t>(bakeTarget.Width) * bakeTarget.Height;
  // The last three pixels are skipped; they lie in the last row, which AOPixel keeps free of
  // marks.
  for (size_t k = 0; k + 3 < pixels; ++k) {
    shown[3 * k] = PreviewShade(colourValues[4 * k + 2], depthValues[k]);
    shown[3 * k + 1] = 0;
  }
}

// Vertex marks go into channel 0 only, and this pass overwrites that channel on even pixels and
// zeroes it on odd ones, so old marks vanish from both.
void TAOBaker::RebuildMeshPreview() {
  if (!showPreview) return;
  uint8_t* shown = previewImage.data;
  const size_t pixels = static_cast<size_t>(bakeTarget.Width) * bakeTarget.Height;
  for (size_t j = 0; j + 3 < pixels; j += 2) {
    shown[3 * j] = PreviewShade(colourValues[4 * j + 2], depthValues[j]);
    shown[3 * (j + 1)] = 0;
  }
}

bool TAOBaker::Bake(TMesh* mesh, bool random, int viewCount, int group, bool sumDirections, float upperShare) {
  if (mesh == nullptr || viewCount < 1 || depthValues.empty()) return false;
  oxu::SeedRandom(kBakeSeed);
  const int groupCount = std::clamp(mesh->groupCount, 0, TMesh::kMaxGroups);
  // Shared by the clearing, counting and averaging loops, so they agree on which groups take part.
  // A group without its arrays is passed over, and an index matching no group changes no vertex
  // data though the bake still returns true.
  auto selected = [&](int gi) {
    const TMeshGroup& g = mesh->groups[gi];
    return (group == -1 || group == gi) && g.vertexCount > 0 && g.positions && g.vertexValues && g.aoDirectionSum;
  };
  for (int gi = 0; gi < groupCount; ++gi) {
    if (!selected(gi)) continue;
    TMeshGroup& g = mesh->groups[gi];
    std::fill_n(g.vertexValues.get(), g.vertexCount, 0.0f);
    std::fill_n(g.aoDirectionSum.get(), 3 * static_cast<size_t>(g.vertexCount), 0.0f);
  }
  const float threshold = static_cast<float>(viewCount) * upperShare;
  int sphereViews = 0;

  for (int i = 0; i < viewCount; ++i) {
    const AOView view = BeginView(mesh->bbMin, mesh->bbMax, random, i, threshold);
    // Fixed views never add directions, and options.sumEveryView plays no part here, unlike in the
    // cloud bake.
    const bool sums = random && static_cast<float>(i) > threshold;
    if (sums) ++sphereViews;
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    // The target is cleared for each view, so only what this call draws can hide a vertex.
    mesh->Draw(group);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, bakeTarget.Width, bakeTarget.Height, GL_DEPTH_COMPONENT, GL_FLOAT, depthValues.data());
    // The background is drawn afresh only on the passes that show the preview; the marks of the
    // passes between build up on it.
    if (options.previewEvery > 0 && i % options.previewEvery == 0) RebuildMeshPreview();
    for (int gi = 0; gi < groupCount; ++gi) {
      if (!selected(gi)) continue;
      TMeshGroup& g = mesh->groups[gi];
      for (int k = 0; k < g.vertexCount; ++k) {
        const float* p = &g.positions[3 * static_cast<size_t>(k)];
        int pixel = 0;
        if (!SeesPoint(view, p[0], p[1], p[2], &pixel)) continue;
        g.vertexValues[k] += 1;
        if (sums && sumDirections) {
          float* sum = &g.aoDirectionSum[3 * static_cast<size_t>(k)];
          sum[0] += view.look.x;
          sum[1] += view.look.y;
          sum[2] += view.look.z;
        }
        if (showPreview) previewImage.data[3 * pixel] = 255;
      }
    }
    ShowProgress(group, i, viewCount);
  }

  const float share = 1.0f / static_cast<float>(viewCount);
  for (int gi = 0; gi < groupCount; ++gi) {
    if (!selected(gi)) continue;
    TMeshGroup& g = mesh->groups[gi];
    for (int k = 0; k < g.vertexCount; ++k) {
      g.vertexValues[k] *= share;
      // With no whole-sphere view there is no mean direction to store: the colours stay.
      if (sumDirections && sphereViews > 0) {
        float* sum = &g.aoDirectionSum[3 * static_cast<size_t>(k)];
        // Divides by all whole-sphere views, not just those that saw the vertex, so the stored
        // length also reflects how often it was seen: one sighting in 4 along (0, -1, 0) stores
        // (0, -0.25, 0), and the colour becomes (0, 1, 0).
        for (int c = 0; c < 3; ++c) sum[c] /= static_cast<float>(sphereViews);
        const TVector towards = Unit(-sum[0], -sum[1], -sum[2]);
        if (g.colours) {
          g.colours[3 * k] = towards.x;
          g.colours[3 * k + 1] = towards.y;
          g.colours[3 * k + 2] = towards.z;
        }
      }
      g.vertexValues[k] = std::clamp(g.vertexValues[k], 0.0f, 1.0f);
    }
  }
  return true;
}

// Needs a current GL context, since the upload, Init and the bake all use it. Bad input returns
// before anything is uploaded or written.
int BakeCloudFile(TShader& program, const std::string& input, unsigned size, int passes, const AOBakeOptions& options) {
  TPointCloud cloud;
  // The reader names a cloud it cannot read, and one that holds no points.
  if (!cloud.Load(input) || cloud.count <= 0) return 1;
  if (passes < 1) {
    std::printf("Point cloud bake: %s: no passes to bake it with\n", input.c_str());
    return 1;
  }
  cloud.Upload();
  TAOBaker baker;
  baker.options = options;
  baker.Init(size, 1);
  baker.Bake(&program, &cloud, true, passes, -1, 0, 0.5f);
  // The suffix is added to the full name, so "a.ascb" is written as "a.ascbb" and the input file
  // is kept.
  return cloud.Save(input + "b") ? 0 : 1;
}
