// TPointCloud: a lidar-style point cloud: per point x, y, z and one scalar value (the bake's
// occlusion term, drawn from attribute 0 as four floats), a colour per point, and its box.
//
// File layouts (little-endian, no padding):
//   ".ascb": int32 n, float[4n] x, y, z, value per point, float[3n] red, green, blue per point.
//   quantized "<path>comp": int32 n, float[3] box min, float[3] box max, uint16[4n] x, y, z words over
//     the box and the value word (value x 65535 / 10, so values 0 to 10 survive); no colours.
//   text point list: the count, then per point x, z, y, raw value (stored as 10x, 10y, 10z, raw / 600).
// A bad or missing file prints one line naming it and the fault, leaves the cloud empty (count 0,
// no arrays, zero box) and makes the loader return false. A file is bad too when it holds a value
// that is not finite (a not-a-number or an infinity; in the text list, read by the text-number rule
// of platform/TextNumber.h, also a number beyond the float range, named with its line), and a quantized file when its box is not finite (a corner or an extent). A file of
// no points loads (an empty cloud) with one line naming it. SaveCompressed writes nothing, with one
// line, for a cloud without points, with a box that is not finite or with a point that is not.
//
// Threads: the loads, saves and the crop are CPU-only; Upload and Draw need the render thread.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "math/TVector.h"

class TPointCloud {
 public:
  uint32_t vao = 0;
  uint32_t vbo = 0;
  std::unique_ptr<float[]> points;     // 4 per point: x, y, z, value
  std::unique_ptr<float[]> occlusion;  // 1 per point; only the bake fills it
  std::unique_ptr<int32_t[]> hits;     // 1 per point; only the bake fills it
  std::unique_ptr<float[]> colours;    // 3 per point (after a bake: mean view directions)
  int32_t count = 0;
  TVector bbMin{0, 0, 0};
  TVector bbMax{0, 0, 0};

  // Reads an ".ascb" file, then moves the cloud so its box is centred on the origin.
  bool Load(const std::string& path);
  // Reads the quantized file path + "comp"; the colours stay as they were and nothing is moved.
  bool LoadCompressed(const std::string& path);
  bool LoadText(const std::string& path);
  bool Save(const std::string& path) const;
  // Writes path + "comp" over the cloud's box (which must bound the points).
  bool SaveCompressed(const std::string& path) const;
  // Writes the points strictly inside the box as an ".ascb" file; the cloud is unchanged.
  bool CropAndSave(const TVector& boxMin, const TVector& boxMax, const std::string& path) const;

  // Parsers over bytes in memory (name used in messages), CPU-only.
  bool ReadAscbBytes(const uint8_t* data, size_t size, std::string_view name);
  bool ReadCompressedBytes(const uint8_t* data, size_t size, std::string_view name);
  std::vector<uint8_t> BuildAscbBytes() const;
  std::vector<uint8_t> BuildCompressedBytes() const;

  // Render thread: creates the vertex array and buffer from points and draws them once.
  void Upload();
  // Render thread: draws the first trunc(count x fraction) points as points or lines.
  void Draw(float fraction, bool asLines) const;

 private:
  bool Fail(std::string_view name, const std::string& reason);
  void Allocate(int32_t n);
};
