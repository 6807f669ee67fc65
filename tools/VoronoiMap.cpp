/*
 * Bakes a map of per-cell peeling orders, writes it to a binary file and animates it in a window.
 * Seeds drawn on the calling thread split the pixels into nearest-seed cells, a bounding box is
 * gathered for each cell, and the cells are then peeled in parallel into one shared order array.
 * That array needs no lock because each pixel belongs to exactly one cell; only the progress
 * output is guarded by a mutex. The writer and the display take the finished array together with
 * its dimensions, which must be the ones it was computed with.
 */
#include "tools/VoronoiMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "assets/BinaryReader.h"
#include "platform/ParallelFor.h"
#include "platform/Paths.h"
#include "platform/Random.h"

namespace {

// Bounds the layers peeled from one cell; pixels still unpeeled after the last pass keep order 0.
constexpr int kMaxPasses = 500;
// Bounds the pixels numbered in one pass. Rim pixels not reached stay -1 and are candidates again
// in the next pass.
constexpr int kMaxStepsPerPass = 10000;

struct Point2 {
    float x;
    float y;
};

float Distance(Point2 a, Point2 b) {
    float dx = a.x - b.x;
    float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

constexpr int kDisplayStep = 500;
constexpr const char* kDisplayWindow = "Voronoi map";

// rand() / 32767 as a float, from the calling thread's generator.
float RandomUnit() {
    return static_cast<float>(oxu::NextRandom() / 32767.0);
}

// Inclusive pixel bounds, starting out inverted so that the first pixel sets all four. A maxX
// still at -1 marks a cell that won no pixel.
struct CellBox {
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
};

// Peels one cell from its rim inwards and writes its order values. Only the cell's own pixels are
// written, so cells can be peeled at the same time on different threads. The state outside the cell is
// 0 everywhere, so a local window one pixel larger than the cell's box sees exactly what a full-map
// state array would.
void PeelCell(int cell, const CellBox& box, const std::vector<int32_t>& cells, int width, int height,
              std::vector<int32_t>& order) {
    if (box.maxX < 0) return;
    const int x0 = std::max(0, box.minX - 1), x1 = std::min(width - 1, box.maxX + 1);
    const int y0 = std::max(0, box.minY - 1), y1 = std::min(height - 1, box.maxY + 1);
    const int localWidth = x1 - x0 + 1;
    // State -1 is a pixel of this cell not yet peeled; 0 is a pixel outside the cell or already
    // peeled.
    std::vector<int8_t> state(static_cast<size_t>(localWidth) * (y1 - y0 + 1), 0);
    auto at = [&](int x, int y) -> int8_t& { return state[static_cast<size_t>(y - y0) * localWidth + (x - x0)]; };
    for (int y = box.minY; y <= box.maxY; ++y)
        for (int x = box.minX; x <= box.maxX; ++x)
            if (cells[static_cast<size_t>(y) * width + x] == cell) at(x, y) = -1;

    // Pixels on the map's border are never scanned, which keeps the 3 x 3 neighbourhood below
    // inside the window. They stay -1 and keep order 0, so the map's edge does not count as a rim:
    // peeling starts only where a cell meets another cell.
    const int scanX0 = std::max(1, box.minX), scanX1 = std::min(width - 2, box.maxX);
    const int scanY0 = std::max(1, box.minY), scanY1 = std::min(height - 2, box.maxY);
    std::vector<Point2> rim;
    std::vector<char> visited;
    int32_t counter = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        // The whole rim is collected before any of it is zeroed; otherwise pixels cleared by the
        // walk would pull the next layer into this pass.
        rim.clear();
        for (int y = scanY0; y <= scanY1; ++y) {
            for (int x = scanX0; x <= scanX1; ++x) {
                if (at(x, y) != -1) continue;
                bool touchesZero = false;
                for (int dy = -1; dy <= 1 && !touchesZero; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if ((dx != 0 || dy != 0) && at(x + dx, y + dy) == 0) {
                            touchesZero = true;
                            break;
                        }
                if (touchesZero) rim.push_back({static_cast<float>(x), static_cast<float>(y)});
            }
        }
        // Ends the peeling when nothing is left to walk between; a single remaining pixel keeps
        // order 0.
        if (rim.size() < 2) return;
        visited.assign(rim.size(), 0);
        // Rim points have integer coordinates, so their squared distances are exact integers and
        // comparing them orders the walk exactly as comparing the single-precision lengths would.
        int current = 0;
        // The starting pixel is not marked visited, so it gets its number when the walk comes back
        // to it. For a rim at x = 5, 6, 7 in one row, 6 gets 0, then 5 gets 1 (a tie with 7, won
        // by the lower index), then 7 gets 2.
        for (int step = 0; step < kMaxStepsPerPass; ++step) {
            int best = -1;
            float bestSquared = 10000.0f * 10000.0f;
            const Point2 from = rim[current];
            for (size_t j = 0; j < rim.size(); ++j) {
                if (static_cast<int>(j) == current || visited[j]) continue;
                float dx = rim[j].x - from.x, dy = rim[j].y - from.y;
                float squared = dx * dx + dy * dy;
                if (squared < bestSquared) {
                    bestSquared = squared;
                    best = static_cast<int>(j);
                }
            }
            if (best < 0) break;
            visited[best] = 1;
            current = best;
            int px = static_cast<int>(rim[best].x), py = static_cast<int>(rim[best].y);
            order[static_cast<size_t>(py) * width + px] = counter++;
            // Clearing the pixel exposes its inner neighbours as the rim of the next pass.
            at(px, py) = 0;
        }
    }
}

}  // namespace

std::vector<int32_t> ComputeVoronoiOrder(const VoronoiMapOptions& options) {
    const int width = options.width, height = options.height;
    // Peeling needs at least one pixel inside the border. Negative sizes count as 0, giving an
    // empty map.
    if (width < 3 || height < 3) return std::vector<int32_t>(static_cast<size_t>(std::max(0, width)) * std::max(0, height), 0);
    std::vector<int32_t> order(static_cast<size_t>(width) * height, 0);
    const int seedCount = options.seedCount;
    if (seedCount <= 0) return order;

    std::vector<Point2> seeds(seedCount);
    for (auto& seed : seeds) {
        // The first draw becomes y and the second x; swapping them would change the map for a
        // given generator state. All draws happen here, before work is split over threads, because
        // the generator belongs to the calling thread.
        float u1 = RandomUnit();
        float u2 = RandomUnit();
        seed = {u2 * static_cast<float>(width), u1 * static_cast<float>(height)};
    }

    const Point2 centre{static_cast<float>(width / 2), static_cast<float>(height / 2)};
    // Seed indices sorted by distance from the map's centre, nearest first. This decides only the
    // order in which cells are handed out and reported, not the values, since every cell counts
    // from 0 on its own.
    std::vector<int> seedOrder(seedCount);
    for (int k = 0; k < seedCount; ++k) seedOrder[k] = k;
    for (int j = 0; j < seedCount; ++j)
        for (int k = j; k < seedCount; ++k)
            if (Distance(seeds[seedOrder[j]], centre) > Distance(seeds[seedOrder[k]], centre))
                std::swap(seedOrder[j], seedOrder[k]);

    std::vector<int32_t> cells(static_cast<size_t>(width) * height, 0);
    // Each row is written by one call, so rows need no lock. The strict comparison gives a pixel
    // equally far from two seeds to the lower index, whatever the thread count.
    oxu::ParallelFor(height, options.threads, [&](int y) {
        for (int x = 0; x < width; ++x) {
            Point2 p{static_cast<float>(x), static_cast<float>(y)};
            float best = 1000000.0f;
            int bestSeed = 0;
            for (int k = 0; k < seedCount; ++k) {
                float d = Distance(p, seeds[k]);
                if (d < best) {
                    best = d;
                    bestSeed = k;
                }
            }
            cells[static_cast<size_t>(y) * width + x] = bestSeed;
        }
    });

    std::vector<CellBox> boxes(seedCount);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            CellBox& box = boxes[cells[static_cast<size_t>(y) * width + x]];
            box.minX = std::min(box.minX, x);
            box.maxX = std::max(box.maxX, x);
            box.minY = std::min(box.minY, y);
            box.maxY = std::max(box.maxY, y);
        }
    }

    // Line e says that cell e of the seed order is next: it is printed once cells 0 to e - 1 are
    // peeled, whichever thread finished which, so the lines come in cell order as a single thread
    // peeling them one after the other would print them. Each line is written and flushed whole.
    std::mutex progressMutex;
    std::vector<char> peeled(static_cast<size_t>(seedCount), 0);
    int nextLine = 0;
    auto printReadyLines = [&] {
        while (nextLine < seedCount && (nextLine == 0 || peeled[static_cast<size_t>(nextLine - 1)])) {
            std::printf("     ==================> Voronoi total : %d/ %d\n", nextLine, seedCount);
            std::fflush(stdout);
            ++nextLine;
        }
    };
    if (options.verbose) printReadyLines();
    oxu::ParallelFor(seedCount, options.threads, [&](int e) {
        int cell = seedOrder[e];
        PeelCell(cell, boxes[cell], cells, width, height, order);
        if (!options.verbose) return;
        std::lock_guard<std::mutex> lock(progressMutex);
        peeled[static_cast<size_t>(e)] = 1;
        printReadyLines();
    });
    return order;
}

bool WriteVoronoiMap(const std::vector<int32_t>& order, const VoronoiMapOptions& options) {
    // Written aside and renamed into place: a run ended mid-write leaves the old map, never a cut one.
    oxu::BinaryWriter out;
    // Two 4-byte sizes plus 4 bytes per pixel: 4194312 bytes for a 1024 x 1024 map.
    out.Reserve(8 + 4 * order.size());
    out.Write<int32_t>(options.width);
    out.Write<int32_t>(options.height);
    // Order values convert to float exactly up to 16777216, well above the pixel count of the
    // default map.
    for (int32_t value : order) out.Write(static_cast<float>(value));
    std::string reason;
    if (!oxu::WriteWholeFileAtomically(options.outputPath, out.Bytes(), &reason)) {
        // After every progress line, whole, wherever the two streams meet.
        std::fflush(stdout);
        std::fprintf(stderr, "VoronoiMap: \"%s\" not written: %s\n", options.outputPath.c_str(), reason.c_str());
        return false;
    }
    return true;
}

bool BuildVoronoiMap(const VoronoiMapOptions& options) {
    return WriteVoronoiMap(ComputeVoronoiOrder(options), options);
}

cv::Mat VoronoiDisplayImage(const std::vector<int32_t>& order, int width, int height, int threshold) {
    cv::Mat image(std::max(0, height), std::max(0, width), CV_8UC1, cv::Scalar(0));
    // An array too short for the requested size gives a black image instead of a read past its
    // end.
    if (order.size() < static_cast<size_t>(image.total())) return image;
    for (int y = 0; y < image.rows; ++y) {
        uint8_t* row = image.ptr<uint8_t>(y);
        const int32_t* values = order.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < image.cols; ++x) {
            const int32_t v = values[x];
            // Order 60 shows as 300 mod 256 = 44. The product is taken in 64 bits because five
            // times a large order value could overflow an int.
            if (v > 0 && v <= threshold) row[x] = static_cast<uint8_t>((static_cast<int64_t>(v) * 5) % 256);
        }
    }
    return image;
}

int ShowVoronoiCycle(const std::vector<int32_t>& order, int width, int height, int threshold,
                     oxu::ImageWindows& windows) {
    const int64_t pixels = static_cast<int64_t>(width) * height;
    threshold += kDisplayStep;
    const cv::Mat image = VoronoiDisplayImage(order, width, height, threshold);
    windows.ShowImage(kDisplayWindow, image);
    windows.WaitKey(1);
    // At 1024 x 1024 (1048576 pixels) the threshold first passes the pixel count at 1049000, in
    // cycle 2098, and the animation starts again from 0.
    return threshold > pixels ? 0 : threshold;
}

void ShowVoronoiMap(const std::vector<int32_t>& order, int width, int height, oxu::ImageWindows& windows) {
    // The threshold carried from cycle to cycle is the loop's only state, and nothing in the loop
    // ends it.
    for (int threshold = 0;;) threshold = ShowVoronoiCycle(order, width, height, threshold, windows);
}

int RunVoronoiTool(oxu::ImageWindows& windows) {
    VoronoiMapOptions options;
    // hardware_concurrency may return 0 when the count is unknown; one thread is used then.
    options.threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const std::vector<int32_t> order = ComputeVoronoiOrder(options);
    // The file has to be written before the display starts, because ShowVoronoiMap does not
    // return; that is also why no return statement follows it.
    if (!WriteVoronoiMap(order, options)) return 1;
    ShowVoronoiMap(order, options.width, options.height, windows);
}
