/*
 * Generates the meshes and pictures of the pier scenes from box lists and formulas and writes them
 * under a root folder. The mesh functions feed corner coordinates to an ObjText, which keeps the
 * running vertex number and returns the OBJ text, while the Draw functions fill 8-bit images.
 * WritePierAssets makes the folders, calls these builders and combines their outcomes. The paths
 * are spelled out both there and in PierAssetFiles, so adding or renaming a file means changing
 * both.
 */
#include "content/PierAssets.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <opencv2/imgproc.hpp>

#include "content/ImageAssets.h"

namespace content {

namespace {

// OBJ text built box by box; vertex numbers run on across objects as OBJ requires.
class ObjText {
 public:
  void Object(const char* name) { out_ << "o " << name << "\n"; }
  // An axis-aligned box from (x0, y0, z0) to (x1, y1, z1), faces wound outward.
  void Box(double x0, double y0, double z0, double x1, double y1, double z1) {
    const double xs[2] = {x0, x1}, ys[2] = {y0, y1}, zs[2] = {z0, z1};
    // Bit 0 of k picks x, bit 1 y and bit 2 z, so corner 5 (binary 101) is (x1, y0, z1). The face
    // table below relies on this numbering.
    for (int k = 0; k < 8; ++k) out_ << "v " << xs[k & 1] << " " << ys[(k >> 1) & 1] << " " << zs[(k >> 2) & 1] << "\n";
    static const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
      out_ << "f";
      for (int c : f) out_ << " " << base_ + c;
      out_ << "\n";
    }
    base_ += 8;
  }
  std::string Text() const { return out_.str(); }

 private:
  std::ostringstream out_;
  // Number of the next vertex; OBJ counts from one, so the second box starts at 9.
  int base_ = 1;
};

bool WriteText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a full disk shows in the stream state tested next.
  out.close();
  if (!out) {
    std::fprintf(stderr, "content: %s: cannot be written\n", path.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::string PierMeshText() {
  ObjText obj;
  // The pier runs along z from -3 to 2, 1.2 wide, its deck 0.5 above the ground.
  obj.Object("deck");
  for (int k = 0; k < 25; ++k) obj.Box(-0.6, 0.45, -3 + 0.2 * k, 0.6, 0.5, -3 + 0.2 * k + 0.17);
  obj.Object("posts");
  for (int k = 0; k <= 5; ++k)
    for (double x : {-0.55, 0.55}) obj.Box(x - 0.05, 0, -3 + k - 0.05, x + 0.05, 0.45, -3 + k + 0.05);
  obj.Object("railing");
  for (double x : {-0.6, 0.6}) {
    obj.Box(x - 0.02, 0.9, -3, x + 0.02, 0.94, 2);
    for (int k = 0; k <= 10; ++k) obj.Box(x - 0.02, 0.5, -3 + 0.5 * k - 0.02, x + 0.02, 0.9, -3 + 0.5 * k + 0.02);
  }
  obj.Object("lamps");
  for (double z : {-2.5, 0.0, 1.5}) {
    obj.Box(-0.66, 0.5, z - 0.03, -0.6, 1.6, z + 0.03);
    obj.Box(-0.7, 1.6, z - 0.07, -0.56, 1.7, z + 0.07);
  }
  obj.Object("steps");
  // Each step starts where the last one ends and is 0.125 lower: tops at 0.375, 0.25 and 0.125,
  // going down from the deck's 0.5.
  for (int k = 0; k < 3; ++k) obj.Box(-0.5, 0, 2 + 0.25 * k, 0.5, 0.375 - 0.125 * k, 2.25 + 0.25 * k);
  obj.Object("benches");
  for (double z : {-1.5, 0.8}) {
    obj.Box(0.2, 0.7, z - 0.4, 0.45, 0.74, z + 0.4);
    obj.Box(0.42, 0.74, z - 0.4, 0.45, 1.0, z + 0.4);
    obj.Box(0.25, 0.5, z - 0.35, 0.4, 0.7, z - 0.3);
    obj.Box(0.25, 0.5, z + 0.3, 0.4, 0.7, z + 0.35);
  }
  return obj.Text();
}

std::string CubeMeshText() {
  ObjText obj;
  obj.Object("cube");
  obj.Box(-1, -1, -1, 1, 1, 1);
  return obj.Text();
}

std::string BoatMeshText() {
  ObjText obj;
  obj.Object("boat");
  obj.Box(-1.2, -0.1, -0.35, 1.2, 0.0, 0.35);     // bottom
  obj.Box(-1.3, 0.0, -0.45, 1.3, 0.35, -0.38);    // sides
  obj.Box(-1.3, 0.0, 0.38, 1.3, 0.35, 0.45);
  obj.Box(-1.35, 0.0, -0.45, -1.2, 0.4, 0.45);    // stern
  obj.Box(1.2, 0.0, -0.3, 1.5, 0.45, 0.3);        // bow
  for (double x : {-0.6, 0.3}) obj.Box(x - 0.1, 0.22, -0.38, x + 0.1, 0.26, 0.38);  // thwarts
  obj.Box(-0.2, 0.3, -1.4, -0.15, 0.33, -0.45);   // oars
  obj.Box(-0.2, 0.3, 0.45, -0.15, 0.33, 1.4);
  return obj.Text();
}

cv::Mat DrawWood(int size, bool grey) {
  cv::Mat image(size, size, CV_8UC3);
  const double tau = 6.283185307179586;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      // Rings that tile: every term is periodic over the picture.
      const double u = static_cast<double>(x) / size, v = static_cast<double>(y) / size;
      // The factors on u and v inside the sines are whole numbers, so moving by a full picture
      // adds whole turns and the edges meet; a factor such as 7.5 would leave a seam.
      const double wave = 0.08 * std::sin(tau * (2 * v + 0.3)) + 0.03 * std::sin(tau * (5 * v + 3 * u));
      const double ring = 0.5 + 0.5 * std::sin(tau * (7 * (u + wave)));
      const double fibre = 0.5 + 0.5 * std::sin(tau * (41 * u + 2 * std::sin(tau * v)));
      const double tone = 0.55 + 0.3 * ring + 0.1 * fibre;
      // Channels are in OpenCV's blue, green, red order. Tone lies between 0.55 and 0.95, so the
      // strongest warm red is 0.72 * 0.95 * 255, about 174, and nothing clips.
      const cv::Vec3d warm(0.28, 0.48, 0.72), cold(0.55, 0.57, 0.6);
      const cv::Vec3d colour = (grey ? cold : warm) * tone * 255;
      image.at<cv::Vec3b>(y, x) = cv::Vec3b(cv::saturate_cast<uchar>(colour[0]), cv::saturate_cast<uchar>(colour[1]),
                                            cv::saturate_cast<uchar>(colour[2]));
    }
  }
  return image;
}

cv::Mat DrawMoon(int size) {
  cv::Mat image(size, size, CV_8UC3, cv::Scalar(0, 0, 0));
  const double r = size * 0.42, c = size * 0.5;
  const double craters[5][3] = {{0.3, 0.35, 0.12}, {0.62, 0.3, 0.08}, {0.55, 0.62, 0.15}, {0.35, 0.7, 0.06}, {0.7, 0.5, 0.05}};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double dx = (x + 0.5 - c) / r, dy = (y + 0.5 - c) / r, d2 = dx * dx + dy * dy;
      if (d2 > 1) continue;
      double tone = 0.55 + 0.4 * std::sqrt(1 - d2);
      for (const auto& k : craters) {
        // Craters are placed and sized in fractions of the picture, not of the disc. Where two
        // overlap, as the third and fifth do, both factors apply: 0.72 * 0.72 is about 0.52.
        const double ex = (x + 0.5) / size - k[0], ey = (y + 0.5) / size - k[1];
        if (ex * ex + ey * ey < k[2] * k[2]) tone *= 0.72;
      }
      const uchar g = cv::saturate_cast<uchar>(tone * 235);
      image.at<cv::Vec3b>(y, x) = cv::Vec3b(g, g, g);
    }
  }
  return image;
}

std::vector<std::string> PierAssetFiles(const std::string& root) {
  return {root + "/meshes/pier.obj",  root + "/meshes/cube.obj",      root + "/meshes/boat.obj",
          root + "/meshes/wood1.jpg", root + "/meshes/wood2.jpg",     root + "/meshes/boattex.jpg",
          root + "/resources/moon2.jpg"};
}

bool WritePierAssets(const std::string& root, int imageSize) {
  // Folder errors are not looked at here; a missing folder shows up when the writes into it fail.
  std::error_code ignored;
  std::filesystem::create_directories(root + "/meshes", ignored);
  std::filesystem::create_directories(root + "/resources", ignored);
  bool ok = WriteText(root + "/meshes/pier.obj", PierMeshText());
  // The write stands before "&& ok", so an earlier failure does not stop the later files from
  // being written.
  ok = WriteText(root + "/meshes/cube.obj", CubeMeshText()) && ok;
  ok = WriteText(root + "/meshes/boat.obj", BoatMeshText()) && ok;
  ok = WriteJpeg(root + "/meshes/wood1.jpg", ForUnswappedRead(DrawWood(imageSize, false))) && ok;
  ok = WriteJpeg(root + "/meshes/wood2.jpg", ForUnswappedRead(DrawWood(imageSize, true))) && ok;
  ok = WriteJpeg(root + "/resources/moon2.jpg", DrawMoon(imageSize)) && ok;
  ok = WriteJpeg(root + "/meshes/boattex.jpg", ForUnswappedRead(DrawBoatPaint(imageSize))) && ok;
  return ok;
}

cv::Mat DrawBoatPaint(int size) {
  cv::Mat paint = DrawWood(size, true);
  // Rows fall into eight bands and the even ones are painted: at 256 rows, 0 to 31 are painted and
  // 32 to 63 stay bare. Assigning a matrix expression writes into the row's pixels, whereas
  // assigning a plain Mat to the temporary row header would leave the picture unchanged.
  for (int y = 0; y < paint.rows; ++y)
    if ((y * 8 / std::max(1, paint.rows)) % 2 == 0) paint.row(y) = paint.row(y) * 0.5 + cv::Scalar(30, 60, 140) * 0.5;
  return paint;
}

}  // namespace content
