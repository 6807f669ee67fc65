// Test fixture: the bytes of a TIFF file of 8-bit red, green and blue samples, written by libtiff in
// memory, in layouts OpenCV's own writer never makes: tiles of a given side or strips of a given
// number of rows, uncompressed or compressed, and an Orientation tag of any of its eight values. The picture's rows
// are stored in the order of the cv::Mat given (blue, green, red in memory), whatever the tag says
// about how a viewer should turn them. Tiles past the picture's right and bottom edges are zero.
// WithDamagedTiffChunk damages one strip or tile of such a file, for the pictures that decode in part;
// FindTiffChunk says where one lies.
#pragma once
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace oxu::test {

struct TiffLayout {
  int tile = 0;          // tile side (a multiple of 16), or 0 for strips
  int rowsPerStrip = 0;  // strips only
  int orientation = ORIENTATION_TOPLEFT;
  int compression = COMPRESSION_NONE;
};

namespace detail {

struct TiffSink {
  std::string bytes;
  std::size_t at = 0;
};

inline tmsize_t TiffSinkRead(thandle_t handle, void* out, tmsize_t count) {
  auto* sink = static_cast<TiffSink*>(handle);
  const std::size_t n = std::min(static_cast<std::size_t>(count), sink->bytes.size() - std::min(sink->at, sink->bytes.size()));
  std::memcpy(out, sink->bytes.data() + sink->at, n);
  sink->at += n;
  return static_cast<tmsize_t>(n);
}

inline tmsize_t TiffSinkWrite(thandle_t handle, void* data, tmsize_t count) {
  auto* sink = static_cast<TiffSink*>(handle);
  const std::size_t n = static_cast<std::size_t>(count);
  if (sink->bytes.size() < sink->at + n) sink->bytes.resize(sink->at + n);
  std::memcpy(sink->bytes.data() + sink->at, data, n);
  sink->at += n;
  return count;
}

inline toff_t TiffSinkSeek(thandle_t handle, toff_t offset, int whence) {
  auto* sink = static_cast<TiffSink*>(handle);
  const std::size_t base = whence == SEEK_CUR ? sink->at : whence == SEEK_END ? sink->bytes.size() : 0;
  sink->at = base + static_cast<std::size_t>(offset);
  return static_cast<toff_t>(sink->at);
}

inline int TiffSinkClose(thandle_t) { return 0; }
inline toff_t TiffSinkSize(thandle_t handle) { return static_cast<toff_t>(static_cast<TiffSink*>(handle)->bytes.size()); }
inline int TiffSinkMap(thandle_t, void**, toff_t*) { return 0; }
inline void TiffSinkUnmap(thandle_t, void*, toff_t) {}

}  // namespace detail

// The file of a CV_8UC3 picture; empty when libtiff refuses it.
inline std::string TiffFileBytes(const cv::Mat& bgr, const TiffLayout& layout) {
  detail::TiffSink sink;
  TIFF* tiff = TIFFClientOpen("fixture", "wm", &sink, detail::TiffSinkRead, detail::TiffSinkWrite, detail::TiffSinkSeek,
                              detail::TiffSinkClose, detail::TiffSinkSize, detail::TiffSinkMap, detail::TiffSinkUnmap);
  if (!tiff) return {};
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, bgr.cols);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, bgr.rows);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, layout.compression);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, layout.orientation);
  // Red, green, blue in the file.
  const auto sample = [&](int y, int x, int k) { return bgr.at<cv::Vec3b>(y, x)[2 - k]; };
  bool written = true;
  if (layout.tile > 0) {
    const int side = layout.tile;
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, side);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, side);
    std::vector<std::uint8_t> tile(static_cast<std::size_t>(side) * side * 3);
    for (int y0 = 0; y0 < bgr.rows; y0 += side) {
      for (int x0 = 0; x0 < bgr.cols; x0 += side) {
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = y0; y < std::min(bgr.rows, y0 + side); ++y)
          for (int x = x0; x < std::min(bgr.cols, x0 + side); ++x)
            for (int k = 0; k < 3; ++k)
              tile[(static_cast<std::size_t>(y - y0) * side + (x - x0)) * 3 + k] = sample(y, x, k);
        written = written && TIFFWriteTile(tiff, tile.data(), static_cast<std::uint32_t>(x0),
                                           static_cast<std::uint32_t>(y0), 0, 0) > 0;
      }
    }
  } else {
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, layout.rowsPerStrip);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(bgr.cols) * 3);
    for (int y = 0; y < bgr.rows; ++y) {
      for (int x = 0; x < bgr.cols; ++x)
        for (int k = 0; k < 3; ++k) row[static_cast<std::size_t>(x) * 3 + k] = sample(y, x, k);
      written = written && TIFFWriteScanline(tiff, row.data(), static_cast<std::uint32_t>(y), 0) == 1;
    }
  }
  TIFFClose(tiff);
  return written ? sink.bytes : std::string();
}

// How WithDamagedTiffChunk damages a strip or tile.
enum class TiffDamage {
  Garbage,   // its first bytes overwritten with 0xFF: a broken LZW or Deflate stream
  Short,     // its byte count in the directory halved: the chunk ends before its rows do
  Astray,    // its offset in the directory 64 bytes past the end of the file
  Overhang,  // its offset in the directory half its byte count before the end of the file
};

// Where strip or tile `chunk` of a file of TiffFileBytes (classic, little-endian) lies, and where the
// directory holds its offset and byte count.
struct TiffChunkPlace {
  std::uint32_t offset = 0, count = 0;
  std::size_t offsetAt = 0, countAt = 0, offsetSize = 0, countSize = 0;
};

// False when the file holds no such chunk.
inline bool FindTiffChunk(const std::string& bytes, int chunk, TiffChunkPlace& place) {
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at]) | static_cast<std::uint8_t>(bytes[at + 1]) << 8);
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | u16(at + 2) << 16; };
  const std::size_t directory = u32(4);
  const std::uint32_t entries = u16(directory);
  // The values of the offsets (tags 273, 324) and byte counts (279, 325) of the chunks: SHORT or LONG,
  // in the entry itself when they fit in four bytes.
  place = {};
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::size_t at = directory + 2 + 12 * static_cast<std::size_t>(e);
    const std::uint32_t tag = u16(at), size = u16(at + 2) == 3 ? 2 : 4, count = u32(at + 4);
    if (static_cast<std::uint32_t>(chunk) >= count) continue;
    const std::size_t values = count * size <= 4 ? at + 8 : u32(at + 8);
    if (tag == 273 || tag == 324) place.offsetAt = values + chunk * size, place.offsetSize = size;
    if (tag == 279 || tag == 325) place.countAt = values + chunk * size, place.countSize = size;
  }
  if (place.offsetAt == 0 || place.countAt == 0) return false;
  place.offset = place.offsetSize == 2 ? u16(place.offsetAt) : u32(place.offsetAt);
  place.count = place.countSize == 2 ? u16(place.countAt) : u32(place.countAt);
  return true;
}

// A file of TiffFileBytes (classic, little-endian) with strip or tile `chunk` damaged; empty when
// the file holds no such chunk.
inline std::string WithDamagedTiffChunk(std::string bytes, int chunk, TiffDamage damage) {
  TiffChunkPlace place;
  if (!FindTiffChunk(bytes, chunk, place)) return {};
  const auto put = [&](std::size_t at, std::size_t size, std::uint32_t value) {
    for (std::size_t k = 0; k < size; ++k) bytes[at + k] = static_cast<char>(value >> (8 * k) & 0xFF);
  };
  if (damage == TiffDamage::Garbage) {
    for (std::uint32_t k = 0; k < std::min<std::uint32_t>(place.count, 6); ++k) bytes[place.offset + k] = static_cast<char>(0xFF);
  } else if (damage == TiffDamage::Short) {
    put(place.countAt, place.countSize, place.count / 2);
  } else if (damage == TiffDamage::Astray) {
    put(place.offsetAt, place.offsetSize, static_cast<std::uint32_t>(bytes.size()) + 64);
  } else {
    put(place.offsetAt, place.offsetSize, static_cast<std::uint32_t>(bytes.size() - place.count / 2));
  }
  return bytes;
}

}  // namespace oxu::test
