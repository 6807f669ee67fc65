// The Voronoi order-map baker: the field the compute-particle programs sample as "VoronoiTexture".
//
// Seeds are scattered over a W x H map, every pixel joins its nearest seed's cell, and each cell is
// peeled from its rim inwards: a walk over the rim pixels, always stepping to the nearest rim pixel not
// yet visited, numbers them 0, 1, 2 ... (the count restarts for every cell and runs on over that cell's
// passes). The file holds int32 W, int32 H, then W x H float32 order values row by row (little-endian).
//
// The seeds are drawn from the calling thread's random generator as it stands (platform/Random.h):
// the map is not reseeded, so it depends on that generator's state, and each map moves the generator
// on by two draws per seed.
//
// CPU only; any thread may call ComputeVoronoiOrder and BuildVoronoiMap. The work is split over
// `threads` threads, with results that do not depend on the thread count. RunVoronoiTool also shows
// the map in a window of the window layer, from the thread that owns the windows.
#pragma once
#include <cstdint>
#include <string>
#include <opencv2/core.hpp>
#include <vector>

#include "platform/ImageWindows.h"

struct VoronoiMapOptions {
    int width = 1024;
    int height = 1024;
    int seedCount = 350;
    int threads = 1;
    // Print the progress lines "     ==================> Voronoi total : e/ N", e = 0 to N - 1 in
    // the seed order: line e once the cells before cell e are peeled.
    bool verbose = true;
    std::string outputPath = "..//resources//VoronoiMap.bin";
};

// The order value of every pixel, index y * width + x. Options with a size below 3 x 3 or no seed give
// an all-zero map.
std::vector<int32_t> ComputeVoronoiOrder(const VoronoiMapOptions& options);

// Writes a map's file to options.outputPath, under a temporary name beside it renamed into place, so
// a reader finds the old map or the whole new one. Returns false, after one error line naming the
// file, when the file cannot be written completely; the file is then as it was.
bool WriteVoronoiMap(const std::vector<int32_t>& order, const VoronoiMapOptions& options);

// Computes the map and writes it to options.outputPath (false as WriteVoronoiMap).
bool BuildVoronoiMap(const VoronoiMapOptions& options);

// The display of the map with threshold t: 0 where the order value is 0 or above t, else the value
// times 5 modulo 256; 8-bit, one channel, height x width.
cv::Mat VoronoiDisplayImage(const std::vector<int32_t>& order, int width, int height, int threshold);

// One cycle of the display: raises `threshold` by 500, shows the image of that threshold in the window
// "Voronoi map" and waits 1 ms for a key, which it does not look at. Returns the threshold the next
// cycle starts from: the raised one, or 0 once it passed width x height.
int ShowVoronoiCycle(const std::vector<int32_t>& order, int width, int height, int threshold,
                     oxu::ImageWindows& windows);

// The display loop: cycles from threshold 0 for ever. Keys are not looked at (Esc too only lets the
// next cycle run); the program ends it from outside (its window closed, Ctrl-C or SIGTERM).
[[noreturn]] void ShowVoronoiMap(const std::vector<int32_t>& order, int width, int height,
                                 oxu::ImageWindows& windows);

// The tool: the built-in 1024 x 1024 map with 350 seeds into "..//resources//VoronoiMap.bin", then the
// display loop for ever. Returns only when the file cannot be written: 1, showing nothing.
int RunVoronoiTool(oxu::ImageWindows& windows);
