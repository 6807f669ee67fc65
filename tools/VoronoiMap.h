// The Voronoi order-map baker: the field the compute-particle programs sample as "VoronoiTexture".
//
// Seeds are scattered over a W x H map, every pixel joins its nearest seed's cell, and each cell is
// peeled from its rim inwards: a walk over the rim pixels, always stepping to the nearest rim pixel not
// yet visited, numbers them 0, 1, 2 ... (the count restarts for every cell and runs on over that cell's
// passes). The file holds int32 W, int32 H, then W x H float32 order values row by row (little-endian).
//
// CPU only; any thread may call these. The work is split over `threads` threads, with results that do
// not depend on the thread count.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct VoronoiMapOptions {
    int width = 1024;
    int height = 1024;
    int seedCount = 350;
    // State of the generator the seeds are drawn from; 1 is the state of a thread that never seeded.
    uint32_t randomState = 1;
    int threads = 1;
    // Print the per-cell progress lines.
    bool verbose = true;
    std::string outputPath = "..//resources//VoronoiMap.bin";
};

// The order value of every pixel, index y * width + x. Options with a size below 3 x 3 or no seed give
// an all-zero map.
std::vector<int32_t> ComputeVoronoiOrder(const VoronoiMapOptions& options);

// Computes the map and writes it to options.outputPath. Returns false, after one error line naming the
// file, when the file cannot be written completely.
bool BuildVoronoiMap(const VoronoiMapOptions& options);

// The tool's entry: the built-in 1024 x 1024 map with 350 seeds into "..//resources//VoronoiMap.bin".
void RunVoronoiTool();
