// The one decoder of image files: textures, data pictures (frame sequences, stroke, contour and
// tracking pictures) and the recorder's TIFF frames. JPEG, PNG, TIFF and BMP are read, told apart
// by their first bytes; the pixels come back as the file stores them. An orientation tag of the file
// is not applied, whatever its value: neither a JPEG's or PNG's EXIF orientation (written by cameras
// and phones) nor a TIFF's Orientation tag, so a picture keeps its stored width, height and row
// order, the size a caller's check below is given. (OpenCV's own reader applies the TIFF tag even
// when it is asked to ignore orientation.)
//
// Each format is decoded through its library's own message hooks (libjpeg's error manager, libpng's
// error and warning functions, libtiff's handlers of one open file), BMP by this file itself: the
// libraries' messages about a missing, cut or damaged file never reach the console (libpng, libjpeg
// and OpenCV's decoders would print them on standard error, a line each read, naming no file). What
// is wrong comes back as text for the caller's own line ("<Loader>: <file>: <what is wrong>").
// Nothing process-wide (a library's global handler, a log level, std::cerr) is changed.
//
// Threads: CPU only; any thread may decode, several at once.
#pragma once
#include <opencv2/core.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace oxu {

enum class ImageChannels {
  Colour,  // 8-bit, three channels in blue, green, red order
  Grey,    // 8-bit, one channel
};

// What an image file stores, as its header gives it before any pixel is decoded.
struct StoredImage {
  int width = 0;
  int height = 0;
  int channels = 0;        // samples a pixel (a palette index counts as one)
  int bitsPerChannel = 0;
};
// A caller's test of the stored image before its pixels are decoded: what is wrong, or empty.
using StoredImageCheck = std::function<std::string(const StoredImage&)>;

// The pixels of an image file's bytes, as `channels` asks, top row first, rows contiguous.
// An empty image when they cannot be decoded, with what is wrong in *what (when given): "is not a
// JPEG, PNG, TIFF or BMP image", "cannot be decoded (<the library's message>)", a size beyond 2^20
// pixels a side or 2^30 in all (OpenCV's own bounds), what `check` said, and so on. A picture that
// decodes in part still comes back, with the damage in *what, as OpenCV's own decoders give it (but
// for a TIFF strip or tile past the end of the file, for which OpenCV gives no picture at all):
// - a JPEG whose data is damaged or cut short (the part the data does not reach filled in), or that
//   meets an error once its last row is decoded (an unknown marker after its last scan, a stray one
//   before its end marker): "its JPEG data is damaged (<the library's message>)";
// - a TIFF some of whose strips or tiles fail (a broken LZW or Deflate stream, a strip shorter than
//   its rows, one whose bytes lie outside the file), a file of one strip included: each of them as
//   far as the library decoded it, the rest of it zero, every other one whole; "its TIFF data is
//   damaged in <k> of <n> strips (<the first of them>: <what is wrong>)" (or tiles; "in its one
//   strip" for a file of one). The first is named by its number and place ("strip 1, rows 4 to 7",
//   "tile 1, rows 0 to 15, columns 16 to 31"), what is wrong in the library's words without the
//   places they give (which are wrong for tiles) or, for bytes outside the file, "its 315 bytes from
//   byte 1588 lie past the end of the file, which has 1524" ("run past" for bytes that begin inside
//   it). One of which nothing decoded (every chunk failed, every sample zero) is refused.
cv::Mat DecodeImage(const std::uint8_t* data, std::size_t size, ImageChannels channels, std::string* what = nullptr,
                    const StoredImageCheck& check = {});

// The same of the image file at path (resolved by ResolvePath); a file that cannot be read gives an
// empty image ("cannot be opened (No such file or directory)", "is empty", ...). Prints nothing for
// an image it cannot give (the caller names the file in its own line). For a file that still decodes
// but is damaged (a JPEG, a TIFF) it prints one line "Image: <path>: ..." on standard error: "its JPEG data
// ends before the end marker (the file is cut short)" or the damage DecodeImage found; a file read
// again is named again only once it has changed (platform/FileStamp.h), so a picture read every
// frame gets one line.
cv::Mat ReadImageFile(std::string_view path, ImageChannels channels, std::string* what = nullptr);

// Whether bytes that begin as a JPEG stream (the start-of-image marker) end before its end-of-image
// marker: a file cut short. False for anything else, a corrupt but whole stream included.
bool JpegEndsBeforeItsEndMarker(const std::uint8_t* data, std::size_t size);

}  // namespace oxu
