/*
 * Generates a family of 250 closed surfaces from one radius formula and writes each as a triangle
 * mesh and as a set of horizontal rings, followed by three synthetic frame-rate logs. Mesh and
 * rings take their points from the same function, so files with equal numbers fit together.
 * Nothing is shared between files except that formula. A failed write makes the final result false
 * but does not stop the remaining files.
 */
#include "content/RouterAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/BinaryWriter.h"

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string Numbered(const std::string& root, const char* stem, int number) {
    char name[64];
    std::snprintf(name, sizeof name, "%s_%05d.bin", stem, number);
    return root + "/c/plyexports/" + name;
}

// The surface of file `number`: radius at height y (0 .. 2000) and angle a.
double Radius(int number, double y, double a) {
    // One full turn spread over the files. The phase enters the sines only in whole multiples, so
    // number 250 would equal number 0 and the sequence closes.
    const double phase = 2 * kPi * number / kRouterFiles;
    const double h = y / 2000.0;
    const double profile = 320 + 260 * std::sin(kPi * h) + 90 * std::sin(3 * kPi * h + phase);
    // The amplitudes sum to 85 while the profile stays at 230 or more, so the radius never falls
    // below 145 and the surface cannot cross its axis.
    const double wobble = 60 * std::sin(3 * a + 2 * phase + 4 * h) + 25 * std::sin(5 * a - phase);
    return profile + wobble;
}

struct Float3 {
    float x, y, z;
};

Float3 SurfacePoint(int number, double y, double a) {
    const double r = Radius(number, y, a);
    return {static_cast<float>(r * std::cos(a)), static_cast<float>(y), static_cast<float>(r * std::sin(a))};
}

bool WriteSegment(const std::string& path, int number, int rings, int sectors) {
    BinaryWriter out(path);
    out.Write<int32_t>(rings * sectors);
    // Two triangles per quad: 40 rings of 64 sectors give 2560 vertices and 4992 triangles.
    out.Write<int32_t>(2 * (rings - 1) * sectors);
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < sectors; ++j) {
            // Dividing by rings - 1 puts the last ring exactly at 2000, so rings must be at least
            // 2. Angles stop one step short of the full turn, leaving no duplicate seam vertex.
            const Float3 p = SurfacePoint(number, 2000.0 * i / (rings - 1), 2 * kPi * j / sectors);
            out.Write(p);
        }
    }
    for (int i = 0; i + 1 < rings; ++i) {
        for (int j = 0; j < sectors; ++j) {
            // The modulo joins the last sector to the first: with 64 sectors, j = 63 gives b = i *
            // 64.
            const int32_t a = i * sectors + j, b = i * sectors + (j + 1) % sectors;
            const int32_t quad[6] = {a, a + sectors, b, b, a + sectors, b + sectors};
            out.WriteArray(quad, 6);
        }
    }
    return out.Close();
}

bool WriteCollection(const std::string& path, int number, int routers, int points) {
    BinaryWriter out(path);
    out.Write<int32_t>(routers);
    for (int r = 0; r < routers; ++r) {
        // Mid-band heights keep rings off both ends: 14 routers start at about 71.4.
        const double y = 2000.0 * (r + 0.5) / routers;
        out.Write<int32_t>(points);
        for (int j = 0; j < points; ++j) {
            Float3 p = SurfacePoint(number, y, 2 * kPi * j / points);
            p.y -= 1000.0f;
            out.Write(p);
        }
        for (int j = 0; j < points; ++j) {
            // Light from one side, brighter where the wobble bulges out.
            const double a = 2 * kPi * j / points;
            // Adding half a turn flips the sign of both odd harmonics and cancels the profile, so
            // this equals wobble / 100, at most 0.85 either way.
            const double bulge = (Radius(number, y, a) - Radius(number, y, a + kPi)) / 200.0;
            const float v = static_cast<float>(std::clamp(1.8 + 1.2 * std::cos(a - 0.7) + 0.4 * bulge, 0.3, 3.3));
            const Float3 value{v, v, v};
            out.Write(value);
        }
    }
    return out.Close();
}

// One run of `seconds` at about 60 frames per second whose rate sags around `dip` seconds.
bool WriteFpsLog(const std::string& path, double seconds, double base, double dip, unsigned seed) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    float last = 0;
    double t = 0;
    unsigned state = seed;
    while (t < seconds) {
        // Relies on unsigned wraparound; a fixed seed repeats the same sequence.
        state = state * 1664525u + 1013904223u;
        const double jitter = static_cast<double>(state >> 8) / static_cast<double>(1u << 24) - 0.5;
        double fps = base - 22 * std::exp(-(t - dip) * (t - dip) / 40.0) + 6 * jitter;
        fps = std::clamp(fps, 0.0, 120.0);
        const float time = static_cast<float>(t);
        float written = static_cast<float>(fps);
        // Averages the new rate with the previous smoothed one: 60 then 40 writes 50. The first
        // 0.1 seconds stay raw.
        if (t >= 0.1) written = static_cast<float>(static_cast<double>(last - written) * 0.5 + written);
        last = written;
        out << time << " , " << written << "\n";
        // Time advances by the unsmoothed rate. The dip and jitter remove up to 25, so base must
        // stay above that to keep the step finite; 44 leaves at least 19.
        t += 1.0 / fps;
    }
    // Closing first flushes the buffer, so the check below also catches late write errors.
    out.close();
    if (!out) {
        std::fprintf(stderr, "content: %s: cannot be written\n", path.c_str());
        return false;
    }
    return true;
}

// Rounds, then applies the floor: 14 at detail 0.1 rounds to 1 and becomes 2.
int Scaled(double detail, int full, int least) { return std::max(least, static_cast<int>(std::lround(full * detail))); }

}  // namespace

std::vector<std::string> RouterAssetFiles(const std::string& root) {
    // These names must match the paths WriteRouterAssets builds.
    std::vector<std::string> files;
    for (int k = 0; k < kRouterFiles; ++k) {
        files.push_back(Numbered(root, "Segment", k));
        files.push_back(Numbered(root, "RouterCollection", k));
    }
    for (const char* log : {"1.fps", "2.fps", "3.fps"}) files.push_back(root + "/c/temp/" + log);
    return files;
}

bool WriteRouterAssets(const std::string& root, double detail) {
    std::error_code ignored;
    std::filesystem::create_directories(root + "/c/plyexports", ignored);
    std::filesystem::create_directories(root + "/c/temp", ignored);
    const int rings = Scaled(detail, 40, 3), sectors = Scaled(detail, 64, 6);
    const int routers = Scaled(detail, 14, 2), points = Scaled(detail, 240, 24);
    bool ok = true;
    for (int k = 0; k < kRouterFiles; ++k) {
        // The call stands left of && so it still runs after an earlier failure.
        ok = WriteSegment(Numbered(root, "Segment", k), k, rings, sectors) && ok;
        ok = WriteCollection(Numbered(root, "RouterCollection", k), k, routers, points) && ok;
    }
    const double seconds = std::max(1.0, 190 * detail);
    ok = WriteFpsLog(root + "/c/temp/1.fps", seconds, 60, 0.3 * seconds, 11u) && ok;
    ok = WriteFpsLog(root + "/c/temp/2.fps", 0.8 * seconds, 52, 0.5 * seconds, 22u) && ok;
    ok = WriteFpsLog(root + "/c/temp/3.fps", 0.5 * seconds, 44, 0.2 * seconds, 33u) && ok;
    return ok;
}

}  // namespace content
