/*
 * Builds two grid meshes and three procedural pictures in memory, then saves them below a root
 * folder. Both meshes append their vertices row by row to a single group, and GridIndices then
 * joins neighbouring rows by counting alone, so it must be given the row and column numbers of the
 * vertex loops. The pictures are computed pixel by pixel from sines. WriteSeaAssets saves the same
 * five paths that SeaAssetFiles names, so the two lists must change together.
 */
#include "content/SeaAssets.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "content/ImageAssets.h"

namespace content {

namespace {

constexpr float kTwoPi = 6.28318531f;

void Vertex(ObjbGroup& g, float x, float y, float z, float nx, float ny, float nz, float grey) {
    g.positions.insert(g.positions.end(), {x, y, z});
    g.normals.insert(g.normals.end(), {nx, ny, nz});
    g.colours.insert(g.colours.end(), {grey, grey, grey});
}

// Quads between rows of `columns` + 1 vertices, `rows` + 1 rows laid out one after the other.
void GridIndices(ObjbGroup& g, int rows, int columns) {
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            // a is a vertex and b the one at the same column in the next row. With 40 columns, row
            // 1 and column 2 give a = 43 and b = 84, hence the triangles 43, 84, 44 and 44, 84,
            // 85.
            const int a = r * (columns + 1) + c, b = a + columns + 1;
            g.indices.insert(g.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

// The statue's radius at height h (0 to 2): a plinth, a narrowing body, a neck and a round head.
float StatueRadius(float h) {
    if (h < 0.3f) return 0.45f;
    if (h < 1.5f) return 0.35f - 0.12f * (h - 0.3f) + 0.04f * std::sin(h * 9.0f);
    if (h < 1.6f) return 0.09f;
    // The head is a sphere of radius 0.2 centred at height 1.8. Rounding can take u just past 1 at
    // the ends, so the root's argument is held at zero, and the added 0.001 keeps the top ring
    // from shrinking to a point.
    const float u = (h - 1.8f) / 0.2f;
    return 0.2f * std::sqrt(std::max(0.0f, 1.0f - u * u)) + 0.001f;
}

}  // namespace

ObjbMesh SeaPlaneMesh() {
    ObjbMesh mesh;
    ObjbGroup& g = mesh.groups.emplace_back();
    const int n = 40;
    for (int r = 0; r <= n; ++r)
        for (int c = 0; c <= n; ++c) Vertex(g, -20.0f + c, 0, -20.0f + r, 0, 1, 0, -0.4f);
    GridIndices(g, n, n);
    return mesh;
}

ObjbMesh SeaStatueMesh() {
    ObjbMesh mesh;
    ObjbGroup& g = mesh.groups.emplace_back();
    const int rings = 60, around = 24;
    for (int r = 0; r <= rings; ++r) {
        const float h = 2.0f * r / rings, radius = StatueRadius(h);
        // The last column repeats the angle of the first, so a row has 25 vertices for 24 quads
        // and the surface closes without the indices having to wrap.
        for (int c = 0; c <= around; ++c) {
            const float a = kTwoPi * c / around, s = std::sin(a), k = std::cos(a);
            Vertex(g, radius * s, h, radius * k, s, 0, k, 0.6f);
        }
    }
    GridIndices(g, rings, around);
    return mesh;
}

cv::Mat DrawSky(int size) {
    cv::Mat image(size, size, CV_8UC3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // u and v cover one full turn across the image and are multiplied by whole numbers
            // below, so opposite edges meet when the picture is tiled.
            const float u = kTwoPi * x / size, v = kTwoPi * y / size;
            const float cloud = 0.5f + 0.25f * std::sin(u * 2 + std::sin(v * 3)) + 0.25f * std::sin(v * 4 + u);
            const float white = std::max(0.0f, cloud - 0.55f) * 2.0f;
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(200 + 55 * white),
                                                  cv::saturate_cast<uchar>(140 + 110 * white),
                                                  cv::saturate_cast<uchar>(80 + 170 * white));
        }
    return image;
}

cv::Mat DrawHorizonLights(int size) {
    cv::Mat image(size, size, CV_8UC3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = kTwoPi * x / size, v = kTwoPi * y / size;
            const float glow = std::pow(0.5f + 0.5f * std::sin(u * 5) * std::cos(v * 2), 6.0f);
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(40 + 60 * glow),
                                                  cv::saturate_cast<uchar>(30 + 150 * glow),
                                                  cv::saturate_cast<uchar>(20 + 230 * glow));
        }
    return image;
}

cv::Mat DrawStroke(int size) {
    cv::Mat image(size, size, CV_8UC3, cv::Scalar(0, 0, 0));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = 2.0f * x / size - 1.0f, v = 2.0f * y / size - 1.0f;
            const float band = v - 0.3f * std::sin(u * 3.0f);
            // The first factor reaches zero at 0.2 from the curve, about 26 pixels in a 256 pixel
            // image; the second fades the stroke out towards the left and right edges.
            const float value = std::max(0.0f, 1.0f - band * band * 25.0f) * std::max(0.0f, 1.0f - u * u);
            const uchar grey = cv::saturate_cast<uchar>(255 * value);
            image.at<cv::Vec3b>(y, x) = cv::Vec3b(grey, grey, grey);
        }
    return image;
}

std::vector<std::string> SeaAssetFiles(const std::string& root) {
    return {root + "/c/temp/seaplane.objb", root + "/c/temp/agalma2.objb", root + "/textures/sky2.jpg",
            root + "/textures/reflection2.jpg", root + "/textures/stroke.jpg"};
}

bool WriteSeaAssets(const std::string& root, int imageSize) {
    std::error_code ignored;
    std::filesystem::create_directories(root + "/c/temp", ignored);
    std::filesystem::create_directories(root + "/textures", ignored);
    bool ok = WriteObjb(root + "/c/temp/seaplane.objb", SeaPlaneMesh());
    // The write stands before && so that a file is still attempted after an earlier one failed.
    ok = WriteObjb(root + "/c/temp/agalma2.objb", SeaStatueMesh()) && ok;
    ok = WriteJpeg(root + "/textures/sky2.jpg", ForUnswappedRead(DrawSky(imageSize))) && ok;
    ok = WriteJpeg(root + "/textures/reflection2.jpg", ForUnswappedRead(DrawHorizonLights(imageSize))) && ok;
    // The three channels are equal, so the stroke needs no reordering for the unswapped read.
    ok = WriteJpeg(root + "/textures/stroke.jpg", DrawStroke(imageSize)) && ok;
    return ok;
}

}  // namespace content
