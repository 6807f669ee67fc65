#include "content/PrototypeAssets.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <opencv2/imgproc.hpp>

#include "content/FigureAssets.h"
#include "content/ImageAssets.h"
#include "content/Noise.h"

namespace content {

namespace {

constexpr int kFirstWalker = 51;
constexpr int kLastWalker = 56;

std::string WalkerPath(const std::string& root, int n) {
    char name[32];
    std::snprintf(name, sizeof(name), "mesh.%04d.obj", n);
    return root + "/c/walkers2/" + name;
}

// The figure's OBJ text with every vertex moved by dz along z.
std::string ShiftedFigure(double dz) {
    const std::string text = FigureMeshText(FigureLayout::Shaded);
    std::string out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        double x, y, z;
        if (line.rfind("v ", 0) == 0 && std::sscanf(line.c_str() + 2, "%lf %lf %lf", &x, &y, &z) == 3) {
            char moved[96];
            std::snprintf(moved, sizeof(moved), "v %.5f %.5f %.5f", x, y, z + dz);
            out += moved;
        } else {
            out += line;
        }
        out += '\n';
        start = end + 1;
    }
    return out;
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::fprintf(stderr, "oxu_content: cannot write \"%s\"\n", path.c_str());
    return static_cast<bool>(out);
}

}  // namespace

cv::Mat DrawSmokePuff(int size) {
    cv::Mat image(size, size, CV_8UC3);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float u = (x + 0.5f) / size * 2 - 1, v = (y + 0.5f) / size * 2 - 1;
            const float r = std::sqrt(u * u + v * v);
            const float billow = 0.65f + 0.35f * FractalNoise(u * 3.0f, v * 3.0f, 0.5f, 4, 77);
            const float fall = std::max(0.0f, 1.0f - r);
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
    cv::circle(image, {width * 2 / 3, height * 3 / 5}, std::max(2, height / 7), {90, 200, 255}, cv::FILLED, cv::LINE_AA);
    std::vector<cv::Point> hills;
    hills.push_back({0, height});
    for (int x = 0; x <= width; x += std::max(1, width / 32))
        hills.push_back({x, static_cast<int>(height * (0.72 + 0.08 * std::sin(x * 9.0 / width)))});
    hills.push_back({width, height});
    cv::fillPoly(image, std::vector<std::vector<cv::Point>>{hills}, {40, 30, 25}, cv::LINE_AA);
    return image;
}

std::vector<std::string> PrototypeAssetFiles(const std::string& root) {
    std::vector<std::string> files = {root + "/resources/smoke.jpg", root + "/resources/maxresdefault.jpg",
                                      root + "/c/walkers/about.txt"};
    for (int n = kFirstWalker; n <= kLastWalker; ++n) files.push_back(WalkerPath(root, n));
    return files;
}

bool WritePrototypeAssets(const std::string& root, int imageSize) {
    std::error_code error;
    for (const char* folder : {"/resources", "/c/walkers", "/c/walkers2"}) {
        std::filesystem::create_directories(root + folder, error);
        if (!std::filesystem::is_directory(root + folder)) {
            std::fprintf(stderr, "oxu_content: cannot make the folder \"%s\"\n", (root + folder).c_str());
            return false;
        }
    }
    bool ok = WriteJpeg(root + "/resources/smoke.jpg", DrawSmokePuff(imageSize));
    ok = WriteJpeg(root + "/resources/maxresdefault.jpg", DrawDuskPicture(imageSize * 16 / 9, imageSize)) && ok;
    ok = WriteFile(root + "/c/walkers/about.txt",
                   "The pose exporter writes its posed running figures here: Avatar_Run_00000.objb to "
                   "Avatar_Run_00039.objb.\n") &&
         ok;
    for (int n = kFirstWalker; n <= kLastWalker; ++n)
        ok = WriteFile(WalkerPath(root, n), ShiftedFigure(4.0 * (n - kFirstWalker))) && ok;
    return ok;
}

}  // namespace content
