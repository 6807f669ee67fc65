// Every particle grid of the scenes of the program's table and every set of the show, sampled from the
// generated tree by the system's own particle source with the scene's own arguments: every part of
// every mesh keeps its share of the grid. The sampler writes its draws round a ring, so draws past
// the last texel overwrite the first ones, and those are the first group's first triangles, all of
// one part of the mesh (a boat's hull, an eye's back, a figure's outer shell). A mesh made for its
// grid fills it exactly once (nothing overwritten, no texel empty), or, as one group of triangles
// dealt out evenly over its surface, loses what the ring overwrites all over alike.
//
// A part is a group of the mesh and a cell of a 4 x 4 x 4 lattice over the box of the mesh's draws:
// a shell, a hull, the back of an eye, the foot of a head, a stretch of a jetty. The mesh is sampled
// twice from the same generator state, into the scene's grid and into a grid that holds every draw;
// a part's share is the part of its draws that the scene's grid still holds, and it must be at least
// nine tenths of the share the grid has room for (all of them when the draws fit). No texel may stay
// empty, unless the row says why the scene's program does without those particles.
//
// The names are read from the program itself (the list an unknown OXU_SCENE prints), so a new scene
// joins this table: an entry with no grid fails, unless it says why it samples no mesh. The assets
// are the full-size ones the content fixture generates, so this runs on the end-to-end stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/StdoutCapture.h"

namespace {

// One particle grid as its scene allocates and samples it.
struct Grid {
  std::string file;  // under the runtime root
  int side;          // the grid is side x side texels
  int multA, multB;
  TVector boxMin, boxMax;
  float density = -1.0f;
  float loadScale = 1.0f;
  bool raw = false;
  // Why texels may stay empty: the scene's program hides a texel no draw reached (zero position and
  // colour), and the mesh's size is set by another use.
  const char* underfilled = nullptr;
};

struct Entry {
  std::vector<Grid> grids;
  const char* reviewed = nullptr;  // for an entry without grids: why it samples no mesh
};

const TVector kLow(-1000, -1000, -1000), kOnGround(-1000, 0, -1000), kTop(10000, 1000, 100), kHigh(10000, 1000, 1000);

std::vector<Grid> WalkCycle() {
  std::vector<Grid> frames;
  for (int n = 1; n <= 56; ++n) {
    char file[64];
    std::snprintf(file, sizeof file, "c/walkers2/mesh.%04d.objb", n);
    frames.push_back({file, 1000, 10, 81, TVector(-1000, -10, -1000), kTop, 0.126f, 0.012f, true});
  }
  return frames;
}

const std::map<std::string, Entry>& Entries() {
  static const std::map<std::string, Entry> entries = [] {
    const TVector plane(-1000, -1000.121f, -1000);
    std::map<std::string, Entry> e = {
        {"Part_Other",
         {{{"other/obj1.objb", 1524, 3080, 1, kLow, kTop},
           {"other/obj2.objb", 1524, 885, 1, kLow, kTop},
           {"other/obj3.objb", 1524, 345, 1, kLow, kTop},
           {"other/obj4.objb", 1524, 305, 1, kLow, kTop},
           {"other/obj5.objb", 1524, 2255, 1, kLow, kTop},
           {"other/obj6.objb", 1524, 255, 1, kLow, kTop},
           {"other/obj7.objb", 1524, 340, 1, kLow, kTop},
           {"other/buda3.objb", 1524, 370, 1, kLow, kTop}}}},
        {"Part_ParticleShadowSkull",
         {{{"newresources/agalma3cut.objb", 1224, 40, 25, TVector(-1000, -1000, 0), kTop},
           {"newresources/cupidhead.objb", 1224, 20, 25, TVector(-1000, -100, 0), kTop}}}},
        {"Part_ParticleShadowForest", {{{"newresources/standing.objb", 800, 1, 52, kOnGround, kTop}}}},
        {"Part_ParticleShadowRainbow", {{{"newresources/people.objb", 2024, 116, 1, kOnGround, kHigh}}}},
        {"Part_ParticleShadowBoat",
         {{{"newresources/sceneboat.objb", 2048, 1, 264, kOnGround, kHigh},
           {"newresources/gto.objb", 2048, 1, 1425, TVector(-1000, -1, -1000), kHigh},
           {"newresources/headsgarbled.objb", 2048, 1, 164, kOnGround, kHigh},
           {"newresources/eyes.objb", 512, 1, 13004, TVector(-1000, -10000, -1000), kHigh}}}},
        {"Part_KinectEffect",
         {{{"newresources/oxuplane.objb", 1100, 40, 17, plane, kTop},
           {"newresources/foryourlove.objb", 1100, 35, 17, plane, kTop}}}},
        {"Part_LidarAO",
         {{{"newresources/agalma2.objb", 1000, 3, 1, TVector(-1000, -0.0f, -1000), kTop, -1.0f, 1.0f, false,
            "the statue is the lidar-tree scene's, at the size it draws it: at the multiplier 3 its draws fill "
            "a thirtieth of the grid, and the program hides the texels no draw reached"}}}},
        {"Part_Start",
         {{{"c/temp/oxuplane.objb", 1100, 40, 17, plane, kTop}, {"c/temp/foryourlove.objb", 1100, 40, 17, plane, kTop}}}},
        {"Part_ParticleShadowHug",
         {{{"c/temp/agalma3.objb", 1000, 21, 12, kOnGround, kTop, -1.0f, 50.0f, false,
            "the statue is the lit-model scenes' one at their size, and no program of this scene reads its "
            "particles (only the flying figure's are bound)"},
           {"c/temp/Flying1.objb", 1000, 10, 26, TVector(-1000, -10, -1000), kTop}}}},
        {"Part_KinectEffectBetween", {{}, "its two particle sources are never sampled"}},
    };
    Entry walker{{{"newresources/agalma3.objb", 1000, 21, 12, kOnGround, kTop, -1.0f, 50.0f}}};
    for (const Grid& frame : WalkCycle()) walker.grids.push_back(frame);
    e["Part_ParticleShadow"] = walker;
    for (const char* name :
         {"Part_DEMOLidarTree", "Part_LidarAOStart", "Part_PedestalSmoke", "Part_Pedestal", "Part_Sea", "Part_ScreenSpaceEffect",
          "Part_AvatarWalk", "Part_GeometryShadowObjb", "Part_GeometryShadowObjbRupture", "Part_AvatarExporter", "Part_AOBaker",
          "Part_Lidar", "Part_Lidar2", "Part_KinectRecorder", "Part_KinectRecorder.PlayRecording",
          "Part_KinectRecorder.PlayRecordingRoot", "Part_IRPost", "Part_KinectTemplateMatch", "Part_FpsGraph", "Part_Lines",
          "Part_Lines2", "Part_Boxes", "Part_W47", "Part_W47Pier"})
      e[name] = {{}, "makes no particle source from a mesh"};
    return e;
  }();
  return entries;
}

// What one sampling leaves: the texels' positions (x, y, z, group) and the ring's position.
struct Sampled {
  std::vector<float> positions;
  int sampleCount = 0;
};

// The grid's mesh sampled into `texels` texels; with texels 0, into as many as it has draws, so that
// none is overwritten (the draws counted on the mesh as read, by the sampler's rule).
bool Sample(const Grid& grid, int texels, Sampled& out) {
  const std::string path = std::string(OXU_RUNTIME_BIN) + "/../" + grid.file;
  oxu::test::StdoutCapture quiet;  // the loader's and the sampler's lines
  if (texels == 0) {
    TMesh mesh;
    if (!mesh.LoadObjb(path, grid.loadScale, grid.raw, MeshUpload::CpuOnly)) return false;
    const float multiplier = static_cast<float>(grid.multA * grid.multB);
    int64_t draws = 0;
    for (int g = 0; g < mesh.groupCount; ++g) {
      const TMeshGroup& group = mesh.groups[g];
      for (int t = 0; t + 2 < group.indexCount; t += 3) {
        const auto at = [&](int c) { const float* p = &group.positions[3 * group.indices[t + c]]; return TVector(p[0], p[1], p[2]); };
        const float n = multiplier * (grid.density > 0 ? grid.density : (at(0) - at(1)).Cross(at(2) - at(1)).Length() * 25);
        draws += n > 0 ? static_cast<int64_t>(std::ceil(n)) : 0;
      }
    }
    if (draws <= 0 || draws >= (int64_t{1} << 30)) return false;
    texels = static_cast<int>(draws) + 1;
  }
  TextureObject source;
  source.AllocateArrays(texels, 1);
  source.loadScale = grid.loadScale;
  source.forceRaw = grid.raw;
  const bool loaded = source.LoadAndSample(path, texels, 1, grid.multA, grid.multB, TVector(1, 1, 1), grid.boxMin,
                                           grid.boxMax, grid.density);
  quiet.Stop();
  if (!loaded) return false;
  out.positions.assign(source.positions.get(), source.positions.get() + 4 * static_cast<size_t>(texels));
  out.sampleCount = source.sampleCount;
  return true;
}

bool Empty(const float* p) { return p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f && p[3] == 0.0f; }

void CheckGrid(const Grid& grid) {
  SCOPED_TRACE(grid.file);
  const int texels = grid.side * grid.side;
  Sampled scene, all;
  ASSERT_TRUE(Sample(grid, texels, scene)) << "not read";
  ASSERT_TRUE(Sample(grid, 0, all));
  const int draws = all.sampleCount;  // those the box keeps
  ASSERT_GT(draws, 0);

  int empty = 0;
  for (int k = 0; k < texels; ++k) empty += Empty(&scene.positions[4 * static_cast<size_t>(k)]) ? 1 : 0;
  if (!grid.underfilled) EXPECT_EQ(empty, 0) << draws << " draws for " << texels << " texels";

  // The parts, over the box of all the draws.
  float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
  for (int k = 0; k < draws; ++k)
    for (int a = 0; a < 3; ++a) {
      low[a] = std::min(low[a], all.positions[4 * static_cast<size_t>(k) + a]);
      high[a] = std::max(high[a], all.positions[4 * static_cast<size_t>(k) + a]);
    }
  constexpr int kCells = 4;
  const auto part = [&](const float* p) {
    int cell = static_cast<int>(p[3]);
    for (int a = 0; a < 3; ++a) {
      const float extent = high[a] - low[a];
      const int i = extent > 0.0f ? static_cast<int>((p[a] - low[a]) / extent * kCells) : 0;
      cell = cell * kCells + std::clamp(i, 0, kCells - 1);
    }
    return cell;
  };
  std::map<int, std::pair<int, int>> parts;  // part: its draws, those the scene's grid holds
  for (int k = 0; k < draws; ++k) ++parts[part(&all.positions[4 * static_cast<size_t>(k)])].first;
  for (int k = 0; k < std::min(draws, texels); ++k) {
    const float* p = &scene.positions[4 * static_cast<size_t>(k)];
    if (!Empty(p)) ++parts[part(p)].second;
  }
  const double room = std::min(1.0, static_cast<double>(texels) / draws);
  const int least = std::max(500, draws / 2000);
  int measured = 0, short_ = 0;
  double worst = 2.0;
  std::string worstPart;
  for (const auto& [cell, count] : parts) {
    if (count.first < least) continue;
    ++measured;
    const double share = static_cast<double>(count.second) / count.first;
    if (share < 0.9 * room) ++short_;
    if (share >= worst) continue;
    worst = share;
    int c = cell;
    const int z = c % kCells, y = (c /= kCells) % kCells, x = (c /= kCells) % kCells, group = c / kCells;
    worstPart = "group " + std::to_string(group) + ", cell (" + std::to_string(x) + ", " + std::to_string(y) + ", " +
                std::to_string(z) + "): " + std::to_string(count.second) + " of its " + std::to_string(count.first) +
                " draws left";
  }
  EXPECT_EQ(short_, 0) << short_ << " of " << measured << " parts keep less than nine tenths of the grid's share ("
                       << texels << " texels for " << draws << " draws); the worst, " << worstPart;
}

TEST(SampledMeshes, EveryPartOfEverySampledMeshKeepsItsShareOfItsScenesGrid) {
  const std::vector<std::string> names = oxu::test::SceneTableNames(OXU_RUNTIME_BIN, OXU_PROGRAM);
  ASSERT_GT(names.size(), 20u) << "the program's scene list was not read";
  for (const std::string& name : names) {
    const auto entry = Entries().find(name);
    if (entry == Entries().end()) {
      ADD_FAILURE() << name << ": a scene of the table with no grids here and not listed as reviewed";
      continue;
    }
    EXPECT_TRUE(entry->second.grids.empty() != (entry->second.reviewed == nullptr))
        << name << ": an entry has grids or says why it has none, not both";
  }
  for (const auto& [name, entry] : Entries()) {
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name << ": no longer in the scene table";
    SCOPED_TRACE(name);
    for (const Grid& grid : entry.grids) CheckGrid(grid);
  }
}

}  // namespace
