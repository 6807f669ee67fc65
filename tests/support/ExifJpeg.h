// Test fixture: a JPEG file's bytes with an EXIF orientation tag added, as cameras and phones write
// it. The APP1 segment goes right after the start-of-image marker and holds one big-endian TIFF
// directory with the single entry Orientation (tag 0x0112, one SHORT). Orientation 6 asks a viewer
// to turn the stored picture a quarter turn clockwise, so a decoder that applies it swaps width and
// height.
#pragma once
#include <string>
#include <string_view>

namespace oxu::test {

inline std::string WithExifOrientation(std::string_view jpeg, int orientation) {
  const unsigned char segment[] = {
      0xFF, 0xE1, 0x00, 0x22,              // APP1, 34 bytes from this length field on
      'E', 'x', 'i', 'f', 0x00, 0x00,      // EXIF identifier
      'M', 'M', 0x00, 0x2A,                // big-endian TIFF header
      0x00, 0x00, 0x00, 0x08,              // first directory at offset 8
      0x00, 0x01,                          // one entry
      0x01, 0x12, 0x00, 0x03,              // Orientation, SHORT
      0x00, 0x00, 0x00, 0x01,              // one value
      0x00, static_cast<unsigned char>(orientation), 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00,              // no further directory
  };
  static_assert(sizeof(segment) == 2 + 0x22, "segment length field");
  std::string out(jpeg.substr(0, 2));  // FF D8, start of image
  out.append(reinterpret_cast<const char*>(segment), sizeof(segment));
  out.append(jpeg.substr(2));
  return out;
}

}  // namespace oxu::test
