// Test fixture: the bytes of a TIFF file of 8-bit red, green and blue samples, written by libtiff in
// memory, in layouts OpenCV's own writer never makes: tiles of a given side or strips of a given
// number of rows, uncompressed or compressed, and an Orientation tag of any of its eight values. The picture's rows
// are stored in the order of the cv::Mat given (blue, green, red in memory), whatever the tag says
// about how a viewer should turn them. Tiles past the picture's right and bottom edges are zero.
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

}  // namespace oxu::test
