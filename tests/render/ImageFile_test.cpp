#include "render/ImageFile.h"

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/ExifJpeg.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"
#include "tests/support/TiffFile.h"

namespace {

using oxu::ImageChannels;
using oxu::test::StdoutCapture;
using oxu::test::TempDir;
using oxu::test::TiffFileBytes;
using oxu::test::TiffDamage;
using oxu::test::TiffLayout;
using oxu::test::WithDamagedTiffChunk;
using oxu::test::WithExifOrientation;

// A 40 x 20 JPEG, dark in its left half and bright in its right half, tagged with orientation 6.
std::string WriteTurnedJpeg(const TempDir& dir) {
  cv::Mat picture(20, 40, CV_8UC3, cv::Scalar(230, 230, 230));
  picture.colRange(0, 20).setTo(cv::Scalar(20, 20, 20));
  std::vector<uchar> jpeg;
  EXPECT_TRUE(cv::imencode(".jpg", picture, jpeg));
  return dir.Write("turned.jpg", WithExifOrientation(std::string(jpeg.begin(), jpeg.end()), 6));
}

TEST(ImageFileTest, OrientationTagIsNotApplied) {
  TempDir dir;
  const std::string path = WriteTurnedJpeg(dir);
  // The decoder honours the tag when asked to: the fixture carries it.
  const cv::Mat turned = cv::imread(path, cv::IMREAD_COLOR);
  ASSERT_EQ(turned.cols, 20);
  ASSERT_EQ(turned.rows, 40);

  for (const ImageChannels channels : {ImageChannels::Colour, ImageChannels::Grey}) {
    const cv::Mat image = oxu::ReadImageFile(path, channels);
    ASSERT_EQ(image.cols, 40);
    ASSERT_EQ(image.rows, 20);
    EXPECT_EQ(image.type(), channels == ImageChannels::Colour ? CV_8UC3 : CV_8UC1);
    EXPECT_TRUE(image.isContinuous());
    const cv::Mat grey = image.channels() == 3 ? image.reshape(1, image.rows) : image;
    // The dark half stays on the left of every row, the top row first.
    EXPECT_LT(grey.at<uchar>(0, 2), 60);
    EXPECT_GT(grey.at<uchar>(0, grey.cols - 3), 180);
    EXPECT_LT(grey.at<uchar>(19, 2), 60);
  }
}

TEST(ImageFileTest, MissingAndUndecodableFilesGiveAnEmptyImage) {
  TempDir dir;
  EXPECT_TRUE(oxu::ReadImageFile(dir.File("none.png"), ImageChannels::Colour).empty());
  const std::string junk = dir.Write("junk.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x02garbage", 13));
  EXPECT_TRUE(oxu::ReadImageFile(junk, ImageChannels::Colour).empty());
  EXPECT_TRUE(oxu::ReadImageFile(dir.Write("empty.png", ""), ImageChannels::Grey).empty());
}

// --- Every layout as OpenCV's own decoder reads it ------------------------------------------------

std::string Encoded(const cv::Mat& image, const char* extension, const std::vector<int>& parameters = {}) {
  std::vector<uchar> bytes;
  EXPECT_TRUE(cv::imencode(extension, image, bytes, parameters)) << extension;
  return std::string(bytes.begin(), bytes.end());
}

cv::Mat Noise(int rows, int cols, int type, double top = 256) {
  cv::Mat image(rows, cols, type);
  cv::RNG(rows * 131 + cols * 7 + type).fill(image, cv::RNG::UNIFORM, 0, top);
  // A colour whose grey value OpenCV's decoders round up and cv::cvtColor rounds down.
  if (type == CV_8UC3) image.at<cv::Vec3b>(0, 0) = cv::Vec3b(162, 6, 92);
  return image;
}

// A picture of smooth areas and edges (JPEG keeps it close; noise would be all error).
cv::Mat Shapes(int rows, int cols) {
  cv::Mat image(rows, cols, CV_8UC3, cv::Scalar(40, 90, 160));
  cv::circle(image, cv::Point(cols / 3, rows / 2), rows / 3, cv::Scalar(230, 200, 20), -1);
  cv::rectangle(image, cv::Point(cols / 2, 2), cv::Point(cols - 3, rows / 2), cv::Scalar(10, 250, 120), -1);
  return image;
}

// libpng writing into out.
png_structp PngWriter(std::string& out, png_infop& info) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        static_cast<std::string*>(png_get_io_ptr(p))->append(reinterpret_cast<const char*>(data), n);
      },
      nullptr);
  return png;
}

// A PNG of a layout OpenCV never writes: an 8-bit palette of 16 colours, the first `transparent` of
// them given alpha, interlaced or not.
std::string PalettePng(int width, int height, bool interlaced, int transparent) {
  std::string out;
  png_infop info = nullptr;
  png_structp png = PngWriter(out, info);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_PALETTE,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  png_byte alpha[16];
  for (int k = 0; k < 16; ++k) {
    palette[k] = png_color{static_cast<png_byte>(17 * k), static_cast<png_byte>(255 - 13 * k), static_cast<png_byte>(71 * k)};
    alpha[k] = static_cast<png_byte>(16 * k);
  }
  png_set_PLTE(png, info, palette, 16);
  if (transparent > 0) png_set_tRNS(png, info, alpha, transparent, nullptr);
  png_write_info(png, info);
  std::vector<std::vector<png_byte>> rows(static_cast<size_t>(height), std::vector<png_byte>(static_cast<size_t>(width)));
  std::vector<png_bytep> pointers;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = static_cast<png_byte>((x * 3 + y * 5) % 16);
    pointers.push_back(rows[static_cast<size_t>(y)].data());
  }
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A colour PNG with an EXIF orientation (its eXIf chunk: a big-endian TIFF directory with the one
// entry Orientation), as cameras and phones write it.
std::string PngWithExifOrientation(const cv::Mat& bgr, int orientation) {
  std::string out;
  png_infop info = nullptr;
  png_structp png = PngWriter(out, info);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bgr.cols), static_cast<png_uint_32>(bgr.rows), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_byte exif[] = {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                     0, static_cast<png_byte>(orientation), 0, 0, 0, 0, 0, 0};
  png_set_eXIf_1(png, info, sizeof exif, exif);
  png_set_bgr(png);
  png_write_info(png, info);
  for (int y = 0; y < bgr.rows; ++y) png_write_row(png, bgr.ptr(y));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void Put16(std::string& s, uint32_t v) { s += static_cast<char>(v & 0xFF), s += static_cast<char>(v >> 8 & 0xFF); }
void Put32(std::string& s, uint32_t v) { Put16(s, v & 0xFFFF), Put16(s, v >> 16); }

// A BMP file: file header, a 40-byte information header (12 bytes for `core`), the bit-field masks
// when given, the palette and the pixel data as given.
std::string Bmp(int width, int height, int bits, uint32_t compression, const std::string& palette,
                const std::string& pixels, const std::string& masks = "", bool core = false) {
  const uint32_t headerSize = core ? 12 : 40;
  const uint32_t pixelsAt = 14 + headerSize + static_cast<uint32_t>(masks.size() + palette.size());
  std::string s = "BM";
  Put32(s, pixelsAt + static_cast<uint32_t>(pixels.size()));
  Put32(s, 0);
  Put32(s, pixelsAt);
  Put32(s, headerSize);
  if (core) {
    Put16(s, static_cast<uint32_t>(width)), Put16(s, static_cast<uint32_t>(height)), Put16(s, 1), Put16(s, static_cast<uint32_t>(bits));
  } else {
    Put32(s, static_cast<uint32_t>(width)), Put32(s, static_cast<uint32_t>(height)), Put16(s, 1), Put16(s, static_cast<uint32_t>(bits));
    Put32(s, compression), Put32(s, static_cast<uint32_t>(pixels.size())), Put32(s, 2835), Put32(s, 2835);
    Put32(s, 0), Put32(s, 0);
  }
  return s + masks + palette + pixels;
}

// A palette of n entries (4 bytes each, 3 for `core`), no two alike.
std::string Palette(int n, bool core = false) {
  std::string s;
  for (int k = 0; k < n; ++k) {
    s += static_cast<char>(k * 7), s += static_cast<char>(255 - k), s += static_cast<char>(k * 53);
    if (!core) s += '\0';
  }
  return s;
}

// Uncompressed rows of a width x height picture at `bits` a pixel, every byte (padding too) drawn.
std::string Rows(int width, int height, int bits) {
  const size_t pitch = (static_cast<size_t>(width) * static_cast<size_t>(bits) + 31) / 32 * 4;
  std::string s(pitch * static_cast<size_t>(height), '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>((i * 37 + i / pitch * 11) % 251);
  return s;
}

std::string Masks(uint32_t red, uint32_t green, uint32_t blue) {
  std::string s;
  Put32(s, red), Put32(s, green), Put32(s, blue);
  return s;
}

// An 8 x 5 picture in 8-bit runs: runs, literal pixels (one odd count, padded), a jump over pixels,
// line ends and the end of the picture before its last row is full.
std::string Runs8() {
  const unsigned char data[] = {3, 5, 0, 4, 1, 2, 3, 4, 1, 7, 0, 0,       // row 0: full, then a line end
                                0, 3, 9, 8, 7, 0, 0, 2, 2, 1, 3, 6, 0, 0,  // row 1, a jump into row 2
                                8, 200, 0, 0,                              // row 3
                                2, 1, 0, 1};                               // row 4, then the end
  return std::string(reinterpret_cast<const char*>(data), sizeof data);
}

// A 6 x 3 picture in 4-bit runs: alternating nibbles, literal pixels (one odd count), a jump, the end.
std::string Runs4() {
  const unsigned char data[] = {5, 0x12, 1, 0x30, 0, 0,               // row 0
                                0, 6, 0x45, 0x67, 0x89, 0, 0, 0,      // row 1
                                0, 2, 1, 0, 0, 3, 0xAB, 0xC0, 0, 1};  // row 2, then the end
  return std::string(reinterpret_cast<const char*>(data), sizeof data);
}

struct LayoutCase {
  std::string name;
  std::string bytes;
  // The bytes of which OpenCV's picture is this file's stored picture, when not the file's own: the
  // same layout without its TIFF orientation tag, which OpenCV applies even when told to ignore
  // orientation.
  std::string stored = {};
  // The file carries an orientation tag that OpenCV's reader, not asked to ignore it, applies.
  bool oriented = false;
  // For a file that decodes in part: the start of what the decoder says is damaged.
  std::string damage = {};
};

// A JPEG with bytes put in just before its end marker.
std::string BeforeTheEndMarker(const std::string& jpeg, const std::string& bytes) {
  return jpeg.substr(0, jpeg.size() - 2) + bytes + jpeg.substr(jpeg.size() - 2);
}

std::vector<LayoutCase> EveryLayout() {
  const cv::Mat colour = Noise(13, 19, CV_8UC3), grey = Noise(13, 19, CV_8UC1);
  std::vector<LayoutCase> layouts = {
      {"PNG colour", Encoded(colour, ".png")},
      {"PNG grey", Encoded(grey, ".png")},
      {"PNG with alpha", Encoded(Noise(13, 19, CV_8UC4), ".png")},
      {"PNG 16-bit colour", Encoded(Noise(13, 19, CV_16UC3, 65536), ".png")},
      {"PNG 16-bit grey", Encoded(Noise(13, 19, CV_16UC1, 65536), ".png")},
      {"PNG one bit", Encoded(grey > 128, ".png", {cv::IMWRITE_PNG_BILEVEL, 1})},
      {"PNG palette", PalettePng(19, 13, false, 0)},
      {"PNG palette with alpha, interlaced", PalettePng(19, 13, true, 5)},
      {"JPEG colour", Encoded(Shapes(48, 64), ".jpg")},
      {"JPEG grey", Encoded(grey, ".jpg")},
      {"JPEG progressive", Encoded(Shapes(48, 64), ".jpg", {cv::IMWRITE_JPEG_PROGRESSIVE, 1})},
      {"TIFF colour", Encoded(colour, ".tiff")},
      {"TIFF grey", Encoded(grey, ".tiff")},
      {"TIFF with alpha", Encoded(Noise(13, 19, CV_8UC4), ".tiff")},
      {"TIFF compressed", Encoded(colour, ".tiff", {cv::IMWRITE_TIFF_COMPRESSION, 5})},
      {"BMP colour", Encoded(colour, ".bmp")},
      {"BMP grey (8-bit palette)", Encoded(grey, ".bmp")},
      {"BMP 1 bit", Bmp(19, 13, 1, 0, Palette(2), Rows(19, 13, 1))},
      {"BMP 4 bits", Bmp(19, 13, 4, 0, Palette(16), Rows(19, 13, 4))},
      {"BMP 8 bits, top row first", Bmp(19, -13, 8, 0, Palette(256), Rows(19, 13, 8))},
      {"BMP 16 bits 5-5-5", Bmp(19, 13, 16, 0, "", Rows(19, 13, 16))},
      {"BMP 16 bits 5-6-5", Bmp(19, 13, 16, 3, "", Rows(19, 13, 16), Masks(0xF800, 0x7E0, 0x1F))},
      {"BMP 32 bits", Bmp(19, 13, 32, 0, "", Rows(19, 13, 32))},
      {"BMP 32 bits by bit fields", Bmp(19, 13, 32, 3, "", Rows(19, 13, 32), Masks(0xFF0000, 0xFF00, 0xFF))},
      {"BMP OS/2 header", Bmp(19, 13, 8, 0, Palette(256, true), Rows(19, 13, 8), "", true)},
      {"BMP 8-bit runs", Bmp(8, 5, 8, 1, Palette(256), Runs8())},
      {"BMP 4-bit runs", Bmp(6, 3, 4, 2, Palette(16), Runs4())},
      {"JPEG with EXIF orientation 6", WithExifOrientation(Encoded(Shapes(48, 64), ".jpg"), 6), {}, true},
      {"PNG with EXIF orientation 6", PngWithExifOrientation(colour, 6), {}, true},
  };
  // Pictures that decode in part: OpenCV keeps what decoded, and so does the decoder, naming the
  // damage. A JPEG whose every row decodes, then meets a marker the library does not know before its
  // end marker (a segment 0xF0 after the last scan, a stray 0x91 without a length); TIFF strips or
  // tiles one of which fails (a broken LZW or Deflate stream, a strip ending before its rows), its
  // rows as far as the library decoded them and the rest of it zero, every other chunk whole.
  const std::string jpeg = Encoded(Shapes(48, 64), ".jpg");
  const cv::Mat stripes = Noise(17, 23, CV_8UC3);
  const auto damagedTiff = [&](TiffLayout layout, TiffDamage damage) {
    return WithDamagedTiffChunk(TiffFileBytes(stripes, layout), 1, damage);
  };
  const TiffLayout lzwStrips{0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW};
  const std::vector<LayoutCase> partial = {
      {"JPEG with a segment 0xF0 after its last scan", BeforeTheEndMarker(jpeg, std::string("\xFF\xF0\x00\x04\x12\x34", 6)), {},
       false, "its JPEG data is damaged (Unsupported marker type 0xf0)"},
      {"JPEG with a stray marker 0x91 before its end", BeforeTheEndMarker(jpeg, "\xFF\x91"), {}, false,
       "its JPEG data is damaged (Unsupported marker type 0x91)"},
      {"TIFF strips, one a broken LZW stream", damagedTiff(lzwStrips, TiffDamage::Garbage), {}, false,
       "its TIFF data is damaged in 1 of 5 strips ("},
      {"TIFF strips, one a broken Deflate stream",
       damagedTiff({0, 4, ORIENTATION_TOPLEFT, COMPRESSION_ADOBE_DEFLATE}, TiffDamage::Garbage), {}, false,
       "its TIFF data is damaged in 1 of 5 strips (strip 1, rows 4 to 7: ZIPDecode: "},
      {"TIFF strips, one ending before its rows", damagedTiff(lzwStrips, TiffDamage::Short), {}, false,
       "its TIFF data is damaged in 1 of 5 strips ("},
      {"TIFF tiles, one a broken LZW stream", damagedTiff({16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Garbage),
       {}, false, "its TIFF data is damaged in 1 of 4 tiles ("},
      // A file of one strip or tile that ends before its rows: the rows before the cut.
      {"TIFF of one strip ending before its rows",
       WithDamagedTiffChunk(TiffFileBytes(stripes, {0, 17, ORIENTATION_TOPLEFT, COMPRESSION_LZW}), 0, TiffDamage::Short), {},
       false, "its TIFF data is damaged in its one strip (strip 0, rows 0 to 16: "},
      {"TIFF of one tile ending before its rows",
       WithDamagedTiffChunk(TiffFileBytes(stripes, {32, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}), 0, TiffDamage::Short), {},
       false, "its TIFF data is damaged in its one tile (tile 0, rows 0 to 16, columns 0 to 22: "},
  };
  layouts.insert(layouts.end(), partial.begin(), partial.end());
  // Every Orientation tag of TIFF, over strips and over tiles (2 x 2 of them, compressed: OpenCV does
  // not read uncompressed tiles under 1 KiB from memory): the rows as stored.
  const cv::Mat stored = Noise(17, 23, CV_8UC3);
  for (const TiffLayout layout : {TiffLayout{0, 4}, TiffLayout{16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}}) {
    for (int orientation = ORIENTATION_TOPLEFT; orientation <= ORIENTATION_LEFTBOT; ++orientation) {
      TiffLayout tagged = layout;
      tagged.orientation = orientation;
      layouts.push_back({std::string(layout.tile > 0 ? "TIFF tiles" : "TIFF strips") + ", orientation " +
                             std::to_string(orientation),
                         TiffFileBytes(stored, tagged), TiffFileBytes(stored, layout),
                         orientation != ORIENTATION_TOPLEFT});
    }
  }
  return layouts;
}

const uint8_t* Data(const std::string& bytes) { return reinterpret_cast<const uint8_t*>(bytes.data()); }

TEST(ImageFileTest, EveryLayoutReadsAsOpenCVsOwnDecoderReadsIt) {
  for (const LayoutCase& c : EveryLayout()) {
    SCOPED_TRACE(c.name);
    const std::vector<uchar> bytes(c.bytes.begin(), c.bytes.end());
    for (const ImageChannels channels : {ImageChannels::Colour, ImageChannels::Grey}) {
      SCOPED_TRACE(channels == ImageChannels::Colour ? "colour" : "grey");
      const int mode = channels == ImageChannels::Colour ? cv::IMREAD_COLOR : cv::IMREAD_GRAYSCALE;
      const std::string& storedBytes = c.stored.empty() ? c.bytes : c.stored;
      const cv::Mat expected = cv::imdecode(std::vector<uchar>(storedBytes.begin(), storedBytes.end()),
                                            mode | cv::IMREAD_IGNORE_ORIENTATION);
      ASSERT_FALSE(expected.empty());
      if (c.oriented) {
        // The fixture carries its tag: OpenCV, not told to ignore it, turns or mirrors the picture.
        const cv::Mat turned = cv::imdecode(bytes, mode);
        EXPECT_TRUE(turned.size() != expected.size() || cv::norm(turned, expected, cv::NORM_INF) != 0);
      }
      std::string what;
      const cv::Mat image = oxu::DecodeImage(bytes.data(), bytes.size(), channels, &what);
      ASSERT_EQ(image.size(), expected.size()) << what;
      ASSERT_EQ(image.type(), expected.type());
      EXPECT_TRUE(image.isContinuous());
      EXPECT_EQ(cv::norm(image, expected, cv::NORM_INF), 0.0);
      if (c.damage.empty()) {
        EXPECT_EQ(what, "");
      } else {
        EXPECT_EQ(what.rfind(c.damage, 0), 0u) << what;
      }
    }
  }
}

// --- Missing and damaged files: the program's words only -------------------------------------------

// What the process writes on its standard output and error (both file descriptors) while `run` runs.
template <typename Run>
std::string ConsoleOf(Run run) {
  StdoutCapture out(false, StdoutCapture::Stream::Output);
  StdoutCapture err(false, StdoutCapture::Stream::Error);
  run();
  const std::string error = err.Stop();
  return out.Stop() + error;
}

TEST(ImageFileTest, FilesCutAnywhereGiveNoLibraryOutput) {
  // Every cut of every layout, from the first byte to the last: the libraries' messages (libpng's
  // "libpng error: ...", libjpeg's "Corrupt JPEG data: ...", OpenCV's "imdecode_(...)") stay out of
  // the console, and no cut passes for the whole file.
  for (const LayoutCase& c : EveryLayout()) {
    SCOPED_TRACE(c.name);
    const cv::Mat whole = oxu::DecodeImage(Data(c.bytes), c.bytes.size(), ImageChannels::Colour);
    ASSERT_FALSE(whole.empty());
    int refused = 0, silentlyOther = 0;
    const std::string console = ConsoleOf([&] {
      for (size_t cut = 0; cut < c.bytes.size(); ++cut) {
        std::string what;
        const cv::Mat image = oxu::DecodeImage(Data(c.bytes), cut, ImageChannels::Colour, &what);
        refused += image.empty();
        // A picture from a cut file without a word of damage is the whole file's picture (only
        // bytes it does not need were cut).
        silentlyOther += !image.empty() && what.empty() && (image.size() != whole.size() || cv::norm(image, whole, cv::NORM_INF) != 0);
      }
    });
    EXPECT_EQ(console, "");
    EXPECT_GT(refused, 0);
    EXPECT_EQ(silentlyOther, 0);
  }
}

TEST(ImageFileTest, AMissingOrDamagedFileIsNamedByTheProgramAloneAndOnlyWhenItStillGivesAPicture) {
  const std::string png = Encoded(Noise(13, 19, CV_8UC3), ".png");
  const std::string jpeg = Encoded(Shapes(48, 64), ".jpg");
  const std::string tiff = Encoded(Noise(13, 19, CV_8UC3), ".tiff", {cv::IMWRITE_TIFF_COMPRESSION, 5});
  const std::string bmp = Encoded(Noise(13, 19, CV_8UC3), ".bmp");
  const cv::Mat stripes = Noise(17, 23, CV_8UC3);
  const TiffLayout lzwStrips{0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW};
  std::string badCrc = png;
  badCrc[30] = static_cast<char>(badCrc[30] ^ 0x5A);  // the image header's checksum
  // Bytes that belong to nothing before the end marker.
  std::string noise = jpeg;
  noise.insert(noise.size() - 2, std::string(300, '\x12'));
  // An image header claiming 100000 x 100000 pixels, its checksum right: refused before any pixel.
  std::string huge = png;
  huge.replace(16, 8, std::string("\x00\x01\x86\xA0\x00\x01\x86\xA0", 8));
  const uLong headerCrc = crc32(0, reinterpret_cast<const Bytef*>(huge.data() + 12), 17);
  for (int k = 0; k < 4; ++k) huge[29 + k] = static_cast<char>(headerCrc >> (24 - 8 * k) & 0xFF);
  struct Case {
    const char* name;
    const char* file;
    std::optional<std::string> bytes;  // nothing: no file
    bool picture;       // a picture still comes out
    const char* what;   // part of what is wrong
    const char* line;   // the program's one line after "Image: <path>: ", or nothing
  };
  const Case cases[] = {
      {"missing", "missing.png", std::nullopt, false, "cannot be opened (No such file or directory)", nullptr},
      {"empty", "empty.png", "", false, "is empty", nullptr},
      {"text", "text.jpg", "not a picture at all\n", false, "is not a JPEG, PNG, TIFF or BMP image", nullptr},
      {"PNG cut in its data", "half.png", png.substr(0, png.size() / 2), false, "cannot be decoded (", nullptr},
      {"PNG without its end", "noend.png", png.substr(0, png.size() - 12), false, "cannot be decoded (", nullptr},
      {"PNG with a bad checksum", "crc.png", badCrc, false, "CRC error", nullptr},
      {"PNG of a vast size", "huge.png", huge, false, "100000 x 100000 is beyond", nullptr},
      {"JPEG cut short", "half.jpg", jpeg.substr(0, jpeg.size() / 2), true, "Premature end of JPEG file",
       "its JPEG data ends before the end marker (the file is cut short)"},
      {"JPEG with bytes before its end", "noise.jpg", noise, true, "its JPEG data is damaged (Corrupt JPEG data: ",
       "its JPEG data is damaged (Corrupt JPEG data: "},
      {"JPEG header only", "header.jpg", jpeg.substr(0, 20), false, "cannot be decoded (", nullptr},
      // Whole, with a marker the library does not know after the last scan: damaged, not cut short.
      {"JPEG with a stray marker before its end", "stray.jpg", BeforeTheEndMarker(jpeg, "\xFF\x91"), true,
       "Unsupported marker type 0x91", "its JPEG data is damaged (Unsupported marker type 0x91)"},
      {"TIFF with a damaged strip", "strip.tiff", WithDamagedTiffChunk(TiffFileBytes(stripes, lzwStrips), 1, TiffDamage::Garbage),
       true, "its TIFF data is damaged in 1 of 5 strips (", "its TIFF data is damaged in 1 of 5 strips ("},
      // The rows of a strip whose bytes lie past the end of the file are left zero, the rest kept.
      {"TIFF with a strip past its end", "astray.tiff", WithDamagedTiffChunk(TiffFileBytes(stripes, lzwStrips), 1, TiffDamage::Astray),
       true, "lie past the end of the file", "its TIFF data is damaged in 1 of 5 strips (strip 1, rows 4 to 7: its "},
      {"TIFF of one strip ending before its rows", "short.tiff",
       WithDamagedTiffChunk(TiffFileBytes(stripes, {0, 17, ORIENTATION_TOPLEFT, COMPRESSION_LZW}), 0, TiffDamage::Short), true,
       "its TIFF data is damaged in its one strip", "its TIFF data is damaged in its one strip (strip 0, rows 0 to 16: "},
      {"TIFF none of whose strips decodes", "nothing.tiff",
       WithDamagedTiffChunk(TiffFileBytes(stripes, {0, 17, ORIENTATION_TOPLEFT, COMPRESSION_LZW}), 0, TiffDamage::Garbage),
       false, "cannot be decoded (", nullptr},
      {"TIFF cut short", "half.tiff", tiff.substr(0, tiff.size() / 2), false, "cannot be decoded (", nullptr},
      {"BMP cut short", "half.bmp", bmp.substr(0, bmp.size() / 2), false, "(the file is cut short)", nullptr},
      {"BMP runs cut short", "runs.bmp", Bmp(8, 5, 8, 1, Palette(256), Runs8().substr(0, 16)), false,
       "(the file is cut short)", nullptr},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.bytes ? dir.Write(c.file, *c.bytes) : dir.File(c.file);
    // Read in both channel layouts: a damaged file is named on its first read only.
    std::string console;
    for (const ImageChannels channels : {ImageChannels::Colour, ImageChannels::Grey}) {
      std::string what;
      cv::Mat image;
      console += ConsoleOf([&] { image = oxu::ReadImageFile(path, channels, &what); });
      EXPECT_EQ(image.empty(), !c.picture) << what;
      EXPECT_NE(what.find(c.what), std::string::npos) << what;
    }
    if (c.line) {
      const std::string line = "Image: " + path + ": " + c.line;
      EXPECT_EQ(console.rfind(line, 0), 0u) << console;
      EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
    } else {
      EXPECT_EQ(console, "");
    }
  }
}

// A picture read again and again (a video frame shown every frame) that decodes with damage is
// named on its first read; rewritten, it is named again, once; mended, it is read silently.
TEST(ImageFileTest, ADamagedFileReadOverAndOverIsNamedOnceAndAgainOnlyWhenItChanges) {
  const std::string jpeg = Encoded(Shapes(48, 64), ".jpg");
  TempDir dir;
  const std::string path = dir.Write("frame.jpg", jpeg.substr(0, jpeg.size() / 2));
  const auto readOften = [&](int times) {
    int pictures = 0;
    const std::string console = ConsoleOf([&] {
      for (int k = 0; k < times; ++k) pictures += !oxu::ReadImageFile(path, ImageChannels::Colour).empty();
    });
    EXPECT_EQ(pictures, times) << "a damaged file still gives its picture";
    return console;
  };
  const std::string cutLine = "Image: " + path + ": its JPEG data ends before the end marker (the file is cut short)\n";
  EXPECT_EQ(readOften(200), cutLine);
  EXPECT_EQ(readOften(50), "");
  // Cut at another place (the file changed): one line more.
  dir.Write("frame.jpg", jpeg.substr(0, jpeg.size() * 2 / 3));
  EXPECT_EQ(readOften(50), cutLine);
  dir.Write("frame.jpg", jpeg);
  EXPECT_EQ(readOften(50), "");
  // Damaged once more after it was mended: named again.
  dir.Write("frame.jpg", jpeg.substr(0, jpeg.size() / 2));
  EXPECT_EQ(readOften(50), cutLine);
}

// Uncompressed tiles and strips of every size decode, the small ones (under 1 KiB) included, as
// libtiff reads them from a file on disk.
TEST(ImageFileTest, SmallUncompressedTilesAndStripsDecode) {
  struct Case {
    const char* name;
    int width, height;
    int tile;          // tile side, or 0 for strips
    int rowsPerStrip;  // strips only
  };
  const Case cases[] = {
      {"16 x 16 tiles of 768 bytes", 40, 24, 16, 0},
      {"32 x 32 tiles of 3 KiB", 64, 40, 32, 0},
      {"strips of 2 rows, 114 bytes", 19, 13, 0, 2},
      {"one strip", 19, 13, 0, 13},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cv::Mat picture = Noise(c.height, c.width, CV_8UC3);
    const std::string bytes = TiffFileBytes(picture, TiffLayout{c.tile, c.rowsPerStrip});
    ASSERT_FALSE(bytes.empty());
    const std::string path = dir.Write("tiled.tiff", bytes);
    std::string what;
    const std::string console = ConsoleOf([&] {
      const cv::Mat image = oxu::ReadImageFile(path, ImageChannels::Colour, &what);
      ASSERT_EQ(image.size(), picture.size()) << what;
      EXPECT_EQ(cv::norm(image, picture, cv::NORM_INF), 0.0);
    });
    EXPECT_EQ(what, "");
    EXPECT_EQ(console, "");
  }
}

// A TIFF one of whose chunks fails keeps every other chunk whole, whatever came before it: the
// failed chunk holds no byte of another, and one whose bytes cannot be read at all is zero.
TEST(ImageFileTest, ATiffWithAFailedChunkKeepsEveryOtherChunkWhole) {
  const cv::Mat stripes = Noise(17, 23, CV_8UC3);
  struct Case {
    const char* name;
    TiffLayout layout;
    TiffDamage damage;
    cv::Rect chunk;  // the failed chunk: strip 1 (rows 4 to 7) or tile 1 (the top right one)
    bool zero;       // nothing of it can be read
  };
  const cv::Rect strip1(0, 4, 23, 4), tile1(16, 0, 7, 16);
  const Case cases[] = {
      {"LZW strip", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Garbage, strip1, false},
      {"Deflate strip", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_ADOBE_DEFLATE}, TiffDamage::Garbage, strip1, false},
      {"short strip", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Short, strip1, false},
      {"strip past the end", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Astray, strip1, true},
      {"LZW tile", {16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Garbage, tile1, false},
      {"tile past the end", {16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Astray, tile1, true},
      {"strip running past the end", {0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Overhang, strip1, true},
      {"tile running past the end", {16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, TiffDamage::Overhang, tile1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = WithDamagedTiffChunk(TiffFileBytes(stripes, c.layout), 1, c.damage);
    ASSERT_FALSE(bytes.empty());
    std::string what;
    const cv::Mat image = oxu::DecodeImage(Data(bytes), bytes.size(), ImageChannels::Colour, &what);
    ASSERT_EQ(image.size(), stripes.size()) << what;
    EXPECT_EQ(what.rfind("its TIFF data is damaged in 1 of ", 0), 0u) << what;
    cv::Mat outside(stripes.size(), CV_8UC1, cv::Scalar(255));
    outside(c.chunk).setTo(0);
    EXPECT_EQ(cv::norm(image, stripes, cv::NORM_INF, outside), 0.0) << "the other chunks are whole";
    EXPECT_NE(cv::norm(image(c.chunk), stripes(c.chunk), cv::NORM_INF), 0.0) << "the fixture damages its chunk";
    if (c.zero) {
      EXPECT_EQ(cv::countNonZero(image(c.chunk).reshape(1)), 0);
    }
  }
}

// The damaged chunk is named by its number and place, in words and numbers that are true: the
// library's own places are left out (its decoders give a tile "Strip 4294967295" and the scanline of
// another tile), and bytes outside the file are told by where they lie and the file's size (the
// library gives the size of a read never made, "got 18446744073709551552 bytes", or for a tile no
// word at all).
TEST(ImageFileTest, ADamagedTiffChunkIsNamedByItsNumberAndPlaceAndWhatIsWrong) {
  const cv::Mat stripes = Noise(17, 23, CV_8UC3);
  const TiffLayout lzwStrips{0, 4, ORIENTATION_TOPLEFT, COMPRESSION_LZW}, lzwTiles{16, 0, ORIENTATION_TOPLEFT, COMPRESSION_LZW};
  const TiffLayout deflateTiles{16, 0, ORIENTATION_TOPLEFT, COMPRESSION_ADOBE_DEFLATE};
  struct Case {
    const char* name;
    TiffLayout layout;
    int chunk;
    TiffDamage damage;
    std::string chunkName;  // as the line names it
    std::string wrong;      // what is wrong with it, or empty for where its bytes lie
  };
  const Case cases[] = {
      {"LZW strip ending before its rows", lzwStrips, 1, TiffDamage::Short, "strip 1, rows 4 to 7",
       "LZWDecode: not terminated with EOI code"},
      {"LZW tile ending before its rows", lzwTiles, 1, TiffDamage::Short, "tile 1, rows 0 to 15, columns 16 to 22",
       "LZWDecode: not terminated with EOI code"},
      {"broken Deflate tile", deflateTiles, 1, TiffDamage::Garbage, "tile 1, rows 0 to 15, columns 16 to 22",
       "ZIPDecode: Decoding error"},
      {"broken Deflate tile below", deflateTiles, 2, TiffDamage::Garbage, "tile 2, rows 16 to 16, columns 0 to 15",
       "ZIPDecode: Decoding error"},
      {"last strip past the end", lzwStrips, 4, TiffDamage::Astray, "strip 4, rows 16 to 16", ""},
      {"strip running past the end", lzwStrips, 1, TiffDamage::Overhang, "strip 1, rows 4 to 7", ""},
      {"tile past the end", lzwTiles, 1, TiffDamage::Astray, "tile 1, rows 0 to 15, columns 16 to 22", ""},
      {"tile running past the end", lzwTiles, 3, TiffDamage::Overhang, "tile 3, rows 16 to 16, columns 16 to 22", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = WithDamagedTiffChunk(TiffFileBytes(stripes, c.layout), c.chunk, c.damage);
    ASSERT_FALSE(bytes.empty());
    std::string wrong = c.wrong;
    if (wrong.empty()) {
      oxu::test::TiffChunkPlace place;
      ASSERT_TRUE(oxu::test::FindTiffChunk(bytes, c.chunk, place));
      wrong = "its " + std::to_string(place.count) + " bytes from byte " + std::to_string(place.offset) +
              (c.damage == TiffDamage::Astray ? " lie past" : " run past") + " the end of the file, which has " +
              std::to_string(bytes.size());
    }
    const std::string kind = c.layout.tile > 0 ? "tiles" : "strips";
    const std::string expected = "its TIFF data is damaged in 1 of " + std::string(c.layout.tile > 0 ? "4" : "5") + " " + kind +
                                 " (" + c.chunkName + ": " + wrong + ")";
    std::string what;
    const cv::Mat image = oxu::DecodeImage(Data(bytes), bytes.size(), ImageChannels::Colour, &what);
    EXPECT_FALSE(image.empty());
    EXPECT_EQ(what, expected);
  }
}

TEST(ImageFileTest, TheCallersCheckRefusesAnImageBeforeItsPixelsAreDecoded) {
  const std::string tiff = Encoded(Noise(13, 19, CV_8UC1), ".tiff");
  oxu::StoredImage seen;
  std::string what;
  const cv::Mat image = oxu::DecodeImage(Data(tiff), tiff.size(), ImageChannels::Colour, &what,
                                         [&](const oxu::StoredImage& stored) {
                                           seen = stored;
                                           return std::string("is grey");
                                         });
  EXPECT_TRUE(image.empty());
  EXPECT_EQ(what, "is grey");
  EXPECT_EQ(seen.width, 19);
  EXPECT_EQ(seen.height, 13);
  EXPECT_EQ(seen.channels, 1);
  EXPECT_EQ(seen.bitsPerChannel, 8);
}

}  // namespace
