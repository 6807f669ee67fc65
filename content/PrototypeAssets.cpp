/*
 * Generates two box-built sites for the lidar scenes, two pictures and a text note, and writes
 * them under a root folder. The mesh functions append boxes to a single group through Box and
 * AddBox, which take their vertex offset from what the group already holds. WritePrototypeAssets
 * makes the folders first, then writes and reports whether everything succeeded. Its paths must
 * agree with the list in PrototypeAssetFiles.
 */
#include "content/PrototypeAssets.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <opencv2/imgproc.hpp>

#include "content/ImageAssets.h"
#include "content/ObjbMesh.h"
#include "content/Noise.h"

namespace content {

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // The stream is tested only after closing, because buffered text may fail to reach the disk as
    // late as that.
    out.close();
    if (!out) std::fprintf(stderr, "oxu_content: cannot write \"%s\"\n", path.c_str());
    return static_cast<bool>(out);
}

// An axis-aligned box from lo to hi into g: six faces, outward normals, one colour.
void AddBox(ObjbGroup& g, const float lo[3], const float hi[3], const float colour[3]) {
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side) {
            // Taking the next two axes in cyclic order makes u cross v point along the positive
            // axis for x, y and z alike. Corners 0, 1, 2, 3 therefore run counterclockwise seen
            // from the high side.
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float fixed = side ? hi[axis] : lo[axis];
            // Read before the four corners are appended, since the indices below count from it.
            // Corners are not shared between faces, so each keeps its own flat normal: a box adds
            // 24 vertices and 36 indices.
            const int first = g.VertexCount();
            const float us[4] = {lo[u], hi[u], hi[u], lo[u]}, vs[4] = {lo[v], lo[v], hi[v], hi[v]};
            for (int k = 0; k < 4; ++k) {
                float p[3], n[3] = {0, 0, 0};
                p[axis] = fixed;
                p[u] = us[k];
                p[v] = vs[k];
                n[axis] = side ? 1.0f : -1.0f;
                g.positions.insert(g.positions.end(), p, p + 3);
                g.normals.insert(g.normals.end(), n, n + 3);
                g.colours.insert(g.colours.end(), colour, colour + 3);
            }
            // The low side uses the reversed order so that its triangles also face outward. This
            // relies on lo being below hi on each axis.
            const int order[2][6] = {{0, 2, 1, 0, 3, 2}, {0, 1, 2, 0, 2, 3}};
            for (int k : order[side]) g.indices.push_back(first + k);
        }
}

// The grey goes into the three channels unclamped; callers also pass values below zero, such as
// -0.4 for the road.
void Box(ObjbGroup& g, float x0, float y0, float z0, float x1, float y1, float z1, float grey) {
    const float lo[3] = {x0, y0, z0}, hi[3] = {x1, y1, z1}, colour[3] = {grey, grey, grey};
    AddBox(g, lo, hi, colour);
}

bool WriteSites(const std::string& root) {
    // The road is not attempted once the court has failed.
    return WriteObjb(root + "/c/temp/lidar4.objb", LidarCourtMesh()) &&
           WriteObjb(root + "/c/temp/lidar_road.objb", LidarRoadMesh());
}

}  // namespace

ObjbMesh LidarCourtMesh() {
    const float ground = kLidarGround;
    ObjbMesh mesh;
    ObjbGroup& g = mesh.groups.emplace_back();
    Box(g, -30, ground - 0.2f, -30, 30, ground, 30, 0.1f);
    // The columns stand in a ring half a step off the view ahead, so that none of them passes between
    // the viewer and the figures as the court drifts towards the viewer.
    for (int i = 0; i < 12; ++i) {
        // The step is a twelfth of a turn, so with the half step the columns stand at 15, 45 and
        // so on to 345 degrees from +z. Their distance from (0, 4) cycles through 9, 12 and 15.
        const float a = (static_cast<float>(i) + 0.5f) * 0.5235988f, r = 9.0f + 3.0f * static_cast<float>(i % 3);
        const float x = r * std::sin(a), z = 4.0f + r * std::cos(a);
        Box(g, x - 0.4f, ground, z - 0.4f, x + 0.4f, 3.0f + static_cast<float>(i % 4), z + 0.4f, 0.6f);
    }
    Box(g, -6, ground, -8, -2, 0.5f, -5, 0.3f);
    Box(g, 3, ground, -12, 8, 2.5f, -9, -0.2f);
    // The arch: a beam from height 2 to 3, resting on the two pillars added next.
    Box(g, -3.5f, 2.0f, -16, 3.5f, 3.0f, -15, 0.8f);
    Box(g, -3.5f, ground, -16, -2.5f, 2.0f, -15, 0.8f);
    Box(g, 2.5f, ground, -16, 3.5f, 2.0f, -15, 0.8f);
    return mesh;
}

ObjbMesh LidarRoadMesh() {
    const float ground = kLidarGround, base = ground - 0.25f, kerb = ground + 0.2f;
    ObjbMesh mesh;
    ObjbGroup& g = mesh.groups.emplace_back();
    Box(g, -6, base, -110, 26, ground, 110, -0.4f);
    Box(g, -7, base, -110, -6, kerb, 110, 0.5f);
    Box(g, 26, base, -110, 27, kerb, 110, 0.5f);
    for (int i = -10; i <= 10; ++i) {
        const float z = 10.0f * static_cast<float>(i) + 0.5f;
        Box(g, -6.8f, kerb, z - 0.1f, -6.6f, 4.0f, z + 0.1f, 0.9f);
        Box(g, 26.6f, kerb, z - 0.1f, 26.8f, 4.0f, z + 0.1f, 0.9f);
        // Adding 10 keeps the remainder from going negative for negative i. Heights cycle through
        // 5, 8, 11 and 14, and the right-hand blocks are 2 higher.
        const float height = 5.0f + static_cast<float>((i + 10) % 4) * 3.0f;
        Box(g, -16, base, z - 3.5f, -9, height, z + 3.5f, 0.2f);
        Box(g, 29, base, z - 4.0f, 36, height + 2.0f, z + 4.0f, 0.0f);
    }
    return mesh;
}

cv::Mat DrawSmokePuff(int size) {
    cv::Mat image(size, size, CV_8UC3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            const float billow = 0.65f + 0.35f * FractalNoise(u * 3.0f, v * 3.0f, 0.5f, 4, 77);
            const float fall = std::max(0.0f, 1.0f - r);
            // A smooth step from 1 at the centre to 0 at radius 1, giving 0.5 halfway. The billow
            // only multiplies it, so the corners stay black and the sprite shows no square
            // outline.
            const float value = std::clamp(fall * fall * (3 - 2 * fall) * billow, 0.0f, 1.0f);
            const auto grey = static_cast<uint8_t>(std::lround(value * 255));
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(grey, grey, grey);
        }
    return image;
}

cv::Mat DrawDuskPicture(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        const float t = static_cast<float>(y) / std::max(1, height - 1);
        const cv::Vec3b sky(static_cast<uint8_t>(120 - 70 * t), static_cast<uint8_t>(60 + 40 * t),
                            static_cast<uint8_t>(40 + 180 * t));
        for (int x = 0; x < width; ++x) image.at<cv::Vec3b>(y, x) = sky;
    }
    // Drawn before the hills, which then cover the sun's lower edge. Colours are in blue, green,
    // red order.
    cv::circle(image, {width * 2 / 3, height * 3 / 5}, std::max(2, height / 7), {90, 200, 255}, cv::FILLED, cv::LINE_AA);
    std::vector<cv::Point> hills;
    hills.push_back({0, height});
    // The step is at least 1, as a width below 32 would otherwise give 0 and loop forever.
    for (int x = 0; x <= width; x += std::max(1, width / 32))
        hills.push_back({x, static_cast<int>(height * (0.72 + 0.08 * std::sin(x * 9.0 / width)))});
    hills.push_back({width, height});
    cv::fillPoly(image, std::vector<std::vector<cv::Point>>{hills}, {40, 30, 25}, cv::LINE_AA);
    return image;
}

std::vector<std::string> PrototypeAssetFiles(const std::string& root) {
    std::vector<std::string> files = {root + "/resources/smoke.jpg", root + "/resources/maxresdefault.jpg",
                                      root + "/c/temp/lidar4.objb", root + "/c/temp/lidar_road.objb",
                                      root + "/c/walkers/about.txt"};
    return files;
}

bool WritePrototypeAssets(const std::string& root, int imageSize) {
    std::error_code error;
    for (const char* folder : {"/resources", "/c/temp", "/c/walkers"}) {
        // The error is left unread and the folder itself is checked instead, so one that already
        // exists counts as success. Without a folder nothing could be written, hence the early
        // return.
        std::filesystem::create_directories(root + folder, error);
        if (!std::filesystem::is_directory(root + folder)) {
            std::fprintf(stderr, "oxu_content: cannot make the folder \"%s\"\n", (root + folder).c_str());
            return false;
        }
    }
    bool ok = WriteJpeg(root + "/resources/smoke.jpg", DrawSmokePuff(imageSize));
    ok = WriteSites(root) && ok;
    // Multiplying before dividing keeps the ratio in whole numbers: 256 gives 455, whereas 16 / 9
    // alone would be 1.
    ok = WriteJpeg(root + "/resources/maxresdefault.jpg", DrawDuskPicture(imageSize * 16 / 9, imageSize)) && ok;
    ok = WriteFile(root + "/c/walkers/about.txt",
                   "The pose exporter writes its posed running figures here: Avatar_Run_00000.objb to "
                   "Avatar_Run_00039.objb.\n") &&
         ok;
    return ok;
}

}  // namespace content
