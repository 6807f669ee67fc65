/*
 * Draws the still pictures in memory as 8-bit blue, green, red images and saves them as JPEG. The
 * drawing functions share no state and each returns a new image, so they can run in any order. A
 * picture meant for a reader that does not swap red and blue goes through the channel exchange
 * between drawing and writing. Text on the credit pages and the loader goes through one centring
 * helper, while the contour letters are placed one by one.
 */
#include "content/ImageAssets.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "content/Noise.h"
#include "platform/Paths.h"

namespace content {

namespace {

// Here y is the text's baseline, not its top. The width is measured with the same font, scale and
// thickness as the drawing, or the centring would be off; text wider than the image starts at a
// negative x and is cut at both sides.
void CentredText(cv::Mat& image, const std::string& text, int y, int font, double scale, cv::Scalar colour, int thickness) {
    int baseline = 0;
    cv::Size size = cv::getTextSize(text, font, scale, thickness, &baseline);
    cv::putText(image, text, {(image.cols - size.width) / 2, y}, font, scale, colour, thickness, cv::LINE_AA);
}

}  // namespace

cv::Mat DrawCreditPage(int page) {
    cv::Mat image(720, 1280, CV_8UC3, cv::Scalar(0, 0, 0));
    const cv::Scalar white(255, 255, 255), soft(200, 190, 170);
    if (page == 1) {
        CentredText(image, "Oxu Brenlo 3D", 330, cv::FONT_HERSHEY_TRIPLEX, 3.2, white, 4);
        CentredText(image, "a real-time show in 176 seconds", 420, cv::FONT_HERSHEY_DUPLEX, 1.2, soft, 2);
        CentredText(image, "130 BPM", 480, cv::FONT_HERSHEY_DUPLEX, 1.0, soft, 2);
    } else {
        struct Line {
            const char* role;
            const char* who;
        };
        const Line lines[] = {{"code", "nullvector"}, {"music", "Halcyon Drift"}, {"graphics", "pixelmoth"}, {"particles", "Vanta Loom"}};
        // Roles sit at 220, 350, 480 and 610, each name 60 below, so the last baseline is 670 of
        // 720 rows. A fifth entry would fall off the page.
        int y = 220;
        for (const Line& line : lines) {
            CentredText(image, line.role, y, cv::FONT_HERSHEY_DUPLEX, 1.0, soft, 2);
            CentredText(image, line.who, y + 60, cv::FONT_HERSHEY_TRIPLEX, 1.8, white, 3);
            y += 130;
        }
    }
    return image;
}

cv::Mat DrawContourPicture(int width, int height) {
    cv::Mat image(height, width, CV_8UC3, cv::Scalar(236, 238, 240));
    const cv::Scalar ink(24, 20, 18);
    // Sizes are given for a shorter side of 900 and scaled from there. At 900 the ring has radius
    // 390 and stroke 44, reaching 412 of the 450 available; at 1280 x 720 the unit is 0.8 and the
    // radius 312.
    const double unit = std::min(width, height) / 900.0;
    cv::Point centre(width / 2, height / 2);
    cv::circle(image, centre, static_cast<int>(390 * unit), ink, std::max(1, static_cast<int>(44 * unit)), cv::LINE_AA);
    // Letters one by one, spaced wider than the font would, so the thick strokes stay apart.
    const double scale = 6.0 * unit;
    const int thickness = std::max(1, static_cast<int>(46 * unit));
    const char* letters[] = {"O", "X", "U"};
    int baseline = 0;
    cv::Size letter = cv::getTextSize("O", cv::FONT_HERSHEY_TRIPLEX, scale, thickness, &baseline);
    const int pitch = static_cast<int>(letter.width * 1.15);
    for (int i = 0; i < 3; ++i) {
        cv::Size size = cv::getTextSize(letters[i], cv::FONT_HERSHEY_TRIPLEX, scale, thickness, &baseline);
        // Each letter is centred on its own slot at -1, 0 or +1 pitch from the middle, so
        // differing letter widths do not shift the spacing. Half the height is added to y because
        // the text is placed by its baseline.
        int x = centre.x + (i - 1) * pitch - size.width / 2;
        cv::putText(image, letters[i], {x, centre.y + size.height / 2}, cv::FONT_HERSHEY_TRIPLEX, scale, ink, thickness, cv::LINE_AA);
    }
    return image;
}

cv::Mat DrawMarble(int size) {
    cv::Mat image(size, size, CV_8UC3);
    // Noise coordinates run from 0 to 4 across the image at any size, so a larger texture shows
    // the same pattern in finer detail.
    const float f = 4.0f / size;
    for (int y = 0; y < size; ++y) {
        auto* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < size; ++x) {
            float turbulence = FractalNoise(x * f, y * f, 0.3f, 4, 7100);
            float veins = std::fabs(std::sin((x + 0.6f * y) * f * 3.0f + 5.0f * turbulence));
            // The small exponent lifts all but the lowest values, 0.1 becoming about 0.45 and 0.5
            // about 0.78, so dark veins stay thin lines around the sine's zero crossings. There
            // the darkening factor falls to 0.35, while at v = 1 it is 1.
            float v = std::pow(veins, 0.35f);
            float cloud = 0.5f + 0.5f * FractalNoise(x * f * 0.5f, y * f * 0.5f, 2.0f, 3, 7101);
            float b = 200.0f + 45.0f * v - 20.0f * cloud, g = 205.0f + 45.0f * v - 10.0f * cloud, r = 212.0f + 40.0f * v - 25.0f * cloud;
            float darken = 0.35f + 0.65f * v;
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(b * darken), cv::saturate_cast<uchar>(g * darken),
                               cv::saturate_cast<uchar>(r * darken));
        }
    }
    return image;
}

cv::Mat DrawLoaderImage(int width, int height) {
    cv::Mat image(height, width, CV_8UC3);
    for (int y = 0; y < height; ++y) {
        auto* row = image.ptr<cv::Vec3b>(y);
        for (int x = 0; x < width; ++x) {
            float t = static_cast<float>(y) / height, s = static_cast<float>(x) / width;
            row[x] = cv::Vec3b(cv::saturate_cast<uchar>(40 + 50 * t + 20 * s), cv::saturate_cast<uchar>(12 + 18 * t),
                               cv::saturate_cast<uchar>(18 + 30 * s * t));
        }
    }
    // Text scales with the height only, so a narrow image can cut the title. The bar's ends follow
    // the width, but its thickness stays fixed in pixels.
    const double unit = height / 720.0;
    CentredText(image, "Oxu Brenlo 3D", static_cast<int>(height * 0.46), cv::FONT_HERSHEY_TRIPLEX, 2.6 * unit,
                cv::Scalar(250, 240, 235), std::max(1, static_cast<int>(3 * unit)));
    CentredText(image, "loading", static_cast<int>(height * 0.58), cv::FONT_HERSHEY_DUPLEX, 1.0 * unit,
                cv::Scalar(200, 170, 160), std::max(1, static_cast<int>(2 * unit)));
    cv::rectangle(image, cv::Point(width / 4, static_cast<int>(height * 0.64)), cv::Point(width * 3 / 4, static_cast<int>(height * 0.64) + 3),
                  cv::Scalar(220, 160, 140), cv::FILLED, cv::LINE_AA);
    return image;
}

cv::Mat ForUnswappedRead(const cv::Mat& picture) {
    cv::Mat turned;
    // The conversion fills a separate image and leaves the argument untouched; a pixel (40, 12,
    // 18) becomes (18, 12, 40). Applying it twice restores the picture.
    cv::cvtColor(picture, turned, cv::COLOR_BGR2RGB);
    return turned;
}

bool WriteJpeg(const std::string& path, const cv::Mat& image, int quality) {
    bool ok = false;
    try {
        // The encoder is chosen by the path's extension, so the path must end in a JPEG one for
        // the quality to apply. Failure can arrive as an exception or as a false result, and both
        // paths print a message with the path as the caller gave it.
        ok = cv::imwrite(oxu::ResolvePath(path), image, {cv::IMWRITE_JPEG_QUALITY, quality});
    } catch (const cv::Exception& e) {
        std::fprintf(stderr, "oxu_content: cannot write \"%s\": %s\n", path.c_str(), e.what());
        return false;
    }
    if (!ok) std::fprintf(stderr, "oxu_content: cannot write \"%s\"\n", path.c_str());
    return ok;
}

}  // namespace content
