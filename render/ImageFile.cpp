#include "render/ImageFile.h"

// The libraries' C headers: jpeglib.h needs the size types of stdio.h before it.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/Console.h"
#include "platform/FileStamp.h"
#include "platform/Paths.h"

namespace oxu {

namespace {

// OpenCV's own bounds on a decoded image (imgcodecs' CV_IO_MAX_IMAGE_WIDTH, _HEIGHT and _PIXELS): a
// damaged header that claims a vast picture is refused before anything is made for it.
constexpr std::int64_t kMaxImageSide = std::int64_t{1} << 20;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 30;

std::string SizeText(std::int64_t width, std::int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string CannotBeDecoded(const std::string& message) {
  return message.empty() ? "cannot be decoded" : "cannot be decoded (" + message + ")";
}

// Whether the stored image may be decoded: within the bounds and as the caller's check wants it.
bool Accept(const StoredImage& stored, const StoredImageCheck& check, std::string* what) {
  const std::int64_t pixels = std::int64_t{stored.width} * stored.height;
  if (stored.width < 1 || stored.height < 1) {
    *what = "has no pixels (its header gives " + SizeText(stored.width, stored.height) + ")";
  } else if (stored.width > kMaxImageSide || stored.height > kMaxImageSide || pixels > kMaxImagePixels) {
    *what = "its size " + SizeText(stored.width, stored.height) + " is beyond 2^20 pixels a side or 2^30 in all";
  } else if (check) {
    *what = check(stored);
  }
  return what->empty();
}

// An image of the stored size in the channels asked for.
cv::Mat MakeImage(const StoredImage& stored, ImageChannels channels) {
  return cv::Mat(stored.height, stored.width, channels == ImageChannels::Colour ? CV_8UC3 : CV_8UC1);
}

// Grey from blue, green, red in the fixed-point arithmetic of OpenCV's own decoders (weights 0.114,
// 0.587, 0.299 in 14 bits, rounded), which differs from cv::cvtColor's in the last bit of some pixels.
cv::Mat ToChannels(cv::Mat bgr, ImageChannels channels) {
  if (channels == ImageChannels::Colour) return bgr;
  constexpr int kShift = 14;
  constexpr int kRed = static_cast<int>(0.299 * (1 << kShift) + 0.5), kGreen = static_cast<int>(0.587 * (1 << kShift) + 0.5);
  constexpr int kBlue = (1 << kShift) - kRed - kGreen;
  cv::Mat grey(bgr.size(), CV_8UC1);
  const cv::Vec3b* in = bgr.ptr<cv::Vec3b>();
  std::uint8_t* out = grey.ptr<std::uint8_t>();
  for (std::size_t i = 0; i < bgr.total(); ++i)
    out[i] = static_cast<std::uint8_t>((in[i][0] * kBlue + in[i][1] * kGreen + in[i][2] * kRed + (1 << (kShift - 1))) >> kShift);
  return grey;
}

// --- JPEG (libjpeg) -------------------------------------------------------------------------------

// libjpeg's error manager with the jump its errors take and the first message it had; warnings are
// kept, not printed.
struct JpegMessages {
  jpeg_error_mgr manager;  // first: libjpeg hands back a pointer to it
  std::jmp_buf jump;
  char error[JMSG_LENGTH_MAX];
  char warning[JMSG_LENGTH_MAX];
};

JpegMessages* MessagesOf(j_common_ptr cinfo) { return reinterpret_cast<JpegMessages*>(cinfo->err); }

[[noreturn]] void JpegError(j_common_ptr cinfo) {
  (*cinfo->err->format_message)(cinfo, MessagesOf(cinfo)->error);
  std::longjmp(MessagesOf(cinfo)->jump, 1);
}

// Called for the first warning of a decode (libjpeg's own rule); a trace level of 0 brings no other.
void JpegWarning(j_common_ptr cinfo) {
  if (MessagesOf(cinfo)->warning[0] == '\0') (*cinfo->err->format_message)(cinfo, MessagesOf(cinfo)->warning);
}

// libjpeg reports errors through longjmp: the two steps below keep no C++ object alive across it.
bool JpegReadHeader(jpeg_decompress_struct* cinfo, JpegMessages* messages, const std::uint8_t* data, std::size_t size) {
  if (setjmp(messages->jump)) return false;
  jpeg_create_decompress(cinfo);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(cinfo, TRUE);
  return true;
}

// CMYK (as libjpeg gives it for four components) to blue, green, red, in OpenCV's arithmetic.
void CmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, int width) {
  for (int x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
    const int k = cmyk[3];
    bgr[2] = static_cast<std::uint8_t>(k - ((255 - cmyk[0]) * k >> 8));
    bgr[1] = static_cast<std::uint8_t>(k - ((255 - cmyk[1]) * k >> 8));
    bgr[0] = static_cast<std::uint8_t>(k - ((255 - cmyk[2]) * k >> 8));
  }
}

// Decodes the rows into pixels (rows `step` bytes apart, three or one byte a pixel); four-component
// data goes through cmykRow (4 x width bytes) and comes out as blue, green, red.
bool JpegReadPixels(jpeg_decompress_struct* cinfo, JpegMessages* messages, bool colour, std::uint8_t* pixels,
                    std::size_t step, std::uint8_t* cmykRow) {
  if (setjmp(messages->jump)) return false;
  const bool cmyk = cinfo->num_components == 4;
  cinfo->out_color_space = cmyk ? JCS_CMYK : colour ? JCS_EXT_BGR : JCS_GRAYSCALE;
  const JDIMENSION width = cinfo->image_width, height = cinfo->image_height;
  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != width || cinfo->output_height != height ||
      cinfo->output_components != (cmyk ? 4 : colour ? 3 : 1)) {
    std::snprintf(messages->error, sizeof messages->error, "it decodes to another size than its header gives");
    return false;
  }
  while (cinfo->output_scanline < height) {
    std::uint8_t* out = pixels + cinfo->output_scanline * step;
    JSAMPROW row = cmyk ? cmykRow : out;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) {
      std::snprintf(messages->error, sizeof messages->error, "its rows stop before the last");
      return false;
    }
    if (cmyk) CmykToBgr(cmykRow, out, static_cast<int>(width));
  }
  return true;
}

// Reads the stream on from the last row to its end marker. An error there (an unknown marker after
// the last scan, a stray marker before the end) comes after every pixel is decoded: false, with the
// message kept, and the picture stands.
bool JpegFinish(jpeg_decompress_struct* cinfo, JpegMessages* messages) {
  if (setjmp(messages->jump)) return false;
  jpeg_finish_decompress(cinfo);
  return true;
}

cv::Mat DecodeJpeg(const std::uint8_t* data, std::size_t size, ImageChannels channels, const StoredImageCheck& check,
                   std::string* what) {
  JpegMessages messages{};
  jpeg_decompress_struct cinfo{};
  cinfo.err = jpeg_std_error(&messages.manager);
  messages.manager.error_exit = JpegError;
  messages.manager.output_message = JpegWarning;
  struct Destroy {
    jpeg_decompress_struct* cinfo;
    ~Destroy() { jpeg_destroy_decompress(cinfo); }
  } destroy{&cinfo};
  if (!JpegReadHeader(&cinfo, &messages, data, size)) {
    *what = CannotBeDecoded(messages.error);
    return cv::Mat();
  }
  const StoredImage stored{static_cast<int>(std::min<JDIMENSION>(cinfo.image_width, INT32_MAX)),
                           static_cast<int>(std::min<JDIMENSION>(cinfo.image_height, INT32_MAX)), cinfo.num_components,
                           cinfo.data_precision};
  if (!Accept(stored, check, what)) return cv::Mat();
  // A four-component picture decodes to blue, green, red first, then to grey when grey is asked.
  const bool cmyk = cinfo.num_components == 4;
  cv::Mat image = MakeImage(stored, cmyk ? ImageChannels::Colour : channels);
  std::vector<std::uint8_t> cmykRow(cmyk ? std::size_t{4} * static_cast<std::size_t>(stored.width) : 0);
  if (!JpegReadPixels(&cinfo, &messages, channels == ImageChannels::Colour, image.data, image.step, cmykRow.data())) {
    *what = CannotBeDecoded(messages.error);
    return cv::Mat();
  }
  const bool finished = JpegFinish(&cinfo, &messages);
  // The damage met first is named: a warning on the way comes before an error at the end.
  if (messages.warning[0] != '\0') {
    *what = std::string("its JPEG data is damaged (") + messages.warning + ")";
  } else if (!finished) {
    *what = std::string("its JPEG data is damaged (") + messages.error + ")";
  }
  return cmyk ? ToChannels(image, channels) : image;
}

// --- PNG (libpng) ---------------------------------------------------------------------------------

struct PngSource {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::string error;  // the library's first error
};

void PngRead(png_structp png, png_bytep out, std::size_t count) {
  auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
  if (count > source->size - source->at) png_error(png, "the file ends before its image does");
  std::memcpy(out, source->data + source->at, count);
  source->at += count;
}

void PngError(png_structp png, png_const_charp message) {
  auto* source = static_cast<PngSource*>(png_get_error_ptr(png));
  if (source->error.empty()) source->error = message;
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// libpng reports errors through longjmp: the two steps below keep no C++ object alive across it.
bool PngReadHeader(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  return true;
}

// The transforms of OpenCV's own PNG decoder, in its order, so a picture reads as it did through it:
// 8 bits, no alpha, palette and low bit depths expanded, then blue-green-red, grey to colour or
// colour to grey (weights 0.299, 0.587) as asked.
bool PngReadPixels(png_structp png, png_infop info, png_infop end, bool colour, png_bytepp rows, std::size_t rowBytes) {
  if (setjmp(png_jmpbuf(png))) return false;
  const int colourType = png_get_color_type(png, info);
  const int bitDepth = png_get_bit_depth(png, info);
  const bool colourFile = (colourType & PNG_COLOR_MASK_COLOR) != 0;
  if (bitDepth == 16) png_set_strip_16(png);
  png_set_strip_alpha(png);
  if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
  if (!colourFile && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
  if (colourFile && colour) {
    png_set_bgr(png);
  } else if (!colourFile && colour) {
    png_set_gray_to_rgb(png);
  } else if (colourFile && !colour) {
    png_set_rgb_to_gray(png, 1, 0.299, 0.587);
  }
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != rowBytes) png_error(png, "its rows decode to another size than its header gives");
  png_read_image(png, rows);
  png_read_end(png, end);
  return true;
}

cv::Mat DecodePng(const std::uint8_t* data, std::size_t size, ImageChannels channels, const StoredImageCheck& check,
                  std::string* what) {
  PngSource source{data, size, 0, {}};
  struct Reader {
    png_structp png = nullptr;
    png_infop info = nullptr, end = nullptr;
    ~Reader() { png_destroy_read_struct(&png, &info, &end); }
  } reader;
  reader.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &source, PngError, PngWarning);
  if (reader.png) reader.info = png_create_info_struct(reader.png);
  if (reader.info) reader.end = png_create_info_struct(reader.png);
  if (!reader.end) {
    *what = CannotBeDecoded("out of memory");
    return cv::Mat();
  }
  png_set_read_fn(reader.png, &source, PngRead);
  if (!PngReadHeader(reader.png, reader.info)) {
    *what = CannotBeDecoded(source.error);
    return cv::Mat();
  }
  const StoredImage stored{static_cast<int>(std::min<png_uint_32>(png_get_image_width(reader.png, reader.info), INT32_MAX)),
                           static_cast<int>(std::min<png_uint_32>(png_get_image_height(reader.png, reader.info), INT32_MAX)),
                           png_get_channels(reader.png, reader.info), png_get_bit_depth(reader.png, reader.info)};
  if (!Accept(stored, check, what)) return cv::Mat();
  cv::Mat image = MakeImage(stored, channels);
  std::vector<png_bytep> rows(static_cast<std::size_t>(image.rows));
  for (int y = 0; y < image.rows; ++y) rows[static_cast<std::size_t>(y)] = image.ptr(y);
  if (!PngReadPixels(reader.png, reader.info, reader.end, channels == ImageChannels::Colour, rows.data(),
                     static_cast<std::size_t>(image.cols) * image.elemSize())) {
    *what = CannotBeDecoded(source.error);
    return cv::Mat();
  }
  return image;
}

// --- TIFF (libtiff) -------------------------------------------------------------------------------

// A TIFF image held in memory, as the library reads it through its client callbacks.
struct TiffInMemory {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
};

tmsize_t TiffRead(thandle_t handle, void* buffer, tmsize_t count) {
  auto* in = static_cast<TiffInMemory*>(handle);
  if (count <= 0 || in->at >= in->size) return 0;
  const std::size_t n = std::min(static_cast<std::size_t>(count), in->size - in->at);
  std::memcpy(buffer, in->data + in->at, n);
  in->at += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t TiffWrite(thandle_t, void*, tmsize_t) { return 0; }

toff_t TiffSeek(thandle_t handle, toff_t offset, int whence) {
  auto* in = static_cast<TiffInMemory*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = in->at;
  if (whence == SEEK_END) base = in->size;
  if (offset > UINT64_MAX - base) return static_cast<toff_t>(-1);
  // A position past the end is allowed (reads there give nothing), as for a file.
  in->at = static_cast<std::size_t>(std::min<std::uint64_t>(base + offset, SIZE_MAX));
  return static_cast<toff_t>(in->at);
}

int TiffClose(thandle_t) { return 0; }
toff_t TiffSize(thandle_t handle) { return static_cast<toff_t>(static_cast<TiffInMemory*>(handle)->size); }
// The bytes are in memory already: the library reads them as a mapped file, as it reads a file on
// disk. (Unmapped, it refuses uncompressed tiles or strips under 1 KiB: "Invalid tile byte count".)
// It only reads through the mapping ("r" opens read-only).
int TiffMap(thandle_t handle, void** base, toff_t* size) {
  auto* in = static_cast<TiffInMemory*>(handle);
  *base = const_cast<std::uint8_t*>(in->data);
  *size = static_cast<toff_t>(in->size);
  return 1;
}
void TiffUnmap(thandle_t, void*, toff_t) {}

// What the library said about one open file: its first error, for the caller's line, and how many
// errors there were, so a reader can tell whether a chunk of the picture failed. While a strip or
// tile is read, `chunk` names it ("strip 1, rows 4 to 7"), and a message about it begins with that.
struct TiffErrors {
  std::string first;
  int count = 0;
  std::string chunk;
};

// The library's message without the places it names: its decoders name the place of a damaged
// chunk by the fields of the strip reader, which a tile does not set ("LZWDecode: Strip 4294967295
// not terminated with EOI code"; the scanline of tile 1 is that of tile 2), so the chunk's own
// name takes their place ("Decoding error at scanline 8" becomes "Decoding error").
std::string WithoutPlaces(const std::string& text) {
  std::vector<std::string> words;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    if (end > at) words.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  const auto lower = [](std::string word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
  };
  std::vector<std::string> kept;
  for (std::size_t k = 0; k < words.size(); ++k) {
    const std::string place = lower(words[k]);
    const std::string* number = k + 1 < words.size() ? &words[k + 1] : nullptr;
    const std::size_t digits = number ? number->find_first_not_of("0123456789") : 0;
    const bool placed = (place == "scanline" || place == "row" || place == "col" || place == "line" || place == "strip" ||
                         place == "tile") &&
                        number && digits != 0 &&
                        (digits == std::string::npos || std::ispunct(static_cast<unsigned char>((*number)[digits])));
    if (!placed) {
      kept.push_back(words[k]);
      continue;
    }
    // "at scanline 8," and "of strip 3" go, a punctuation mark staying with the word before them.
    if (!kept.empty()) {
      const std::string before = lower(kept.back());
      if (before == "at" || before == "for" || before == "on" || before == "of" || before == "in") kept.pop_back();
    }
    if (digits != std::string::npos && !kept.empty() && !std::ispunct(static_cast<unsigned char>(kept.back().back())))
      kept.back() += (*number)[digits];
    ++k;
  }
  std::string bare;
  for (const std::string& word : kept) bare += (bare.empty() ? "" : " ") + word;
  while (!bare.empty() && (bare.back() == ',' || bare.back() == ';' || bare.back() == ':')) bare.pop_back();
  return bare;
}

// The handlers of one open file: errors are kept as above, warnings are dropped, and the library's
// global handlers (which OpenCV also sets) are not called. A message is kept with the routine that
// gave it (once: some give their own name in the message as well); the codecs give the open file's
// name there instead, which says nothing here.
int KeepTiffError(TIFF* tiff, void* sink, const char* module, const char* format, va_list args) {
  auto* errors = static_cast<TiffErrors*>(sink);
  if (errors->first.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    std::string message = errors->chunk.empty() ? std::string(text) : WithoutPlaces(text);
    const bool named = module && (tiff == nullptr || std::strcmp(module, TIFFFileName(tiff)) != 0) &&
                       message.rfind(std::string(module) + ":", 0) != 0;
    if (named) message = std::string(module) + ": " + message;
    errors->first = errors->chunk.empty() ? message : errors->chunk + ": " + message;
  }
  ++errors->count;
  return 1;
}

int DropTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// How a stored raster read: chunks (strips, or tiles) in all, and those that failed (the library
// reported an error in them, they could not be read, or their bytes lie outside the file).
struct RasterChunks {
  std::uint64_t total = 0;
  std::uint64_t failed = 0;
};

// Where the bytes of strip or tile `index` lie when that is outside the file ("its 315 bytes from
// byte 1588 lie past the end of the file, which has 1524"), or empty. The library refuses such a
// chunk as a read that came short, with the count of a read that was never made ("got
// 18446744073709550616 bytes"), or for a tile without a word.
std::string OutsideTheFile(TIFF* tiff, std::uint32_t index, std::uint64_t fileSize) {
  const std::uint64_t offset = TIFFGetStrileOffset(tiff, index), count = TIFFGetStrileByteCount(tiff, index);
  if (count == 0 || (offset < fileSize && count <= fileSize - offset)) return {};
  return "its " + std::to_string(count) + " bytes from byte " + std::to_string(offset) +
         (offset >= fileSize ? " lie past" : " run past") + " the end of the file, which has " + std::to_string(fileSize);
}

// The raster as stored, whatever the file's Orientation tag says, read strip by strip or tile by
// tile, so that it comes out as OpenCV's own decoder gives it: a chunk that fails (a damaged LZW or
// Deflate stream, a strip shorter than its rows) keeps what the library decoded of it and leaves the
// rest of it zero, a chunk whose bytes lie outside the file is left zero, and the chunks after it
// are read. The library's readers turn the picture towards the corner they are asked for: mirrored
// for tags 2 to 4, and for tags 5 to 8 (each stored row a column of the picture) neither the stored
// picture nor the turned one, as they never transpose. Told that the file is stored from the corner
// it is asked for, the reader leaves every row where the file has it. What goes wrong reaches the
// open file's handlers, which count it, the chunk named. False when the file's layout cannot be read.
bool ReadStoredRaster(TIFF* tiff, std::uint32_t width, std::uint32_t height, std::uint64_t fileSize,
                      std::uint32_t* rgba, TiffErrors& errors, RasterChunks& chunks) {
  char message[1024] = "";
  TIFFRGBAImage reader{};
  // Not stopping on an error: the library then goes on past a chunk that fails, which is reported.
  if (!TIFFRGBAImageOK(tiff, message) || !TIFFRGBAImageBegin(&reader, tiff, 0, message)) {
    TIFFErrorExtR(tiff, TIFFFileName(tiff), "%s", message);
    return false;
  }
  struct End {
    TIFFRGBAImage* reader;
    ~End() { TIFFRGBAImageEnd(reader); }
  } end{&reader};
  reader.orientation = ORIENTATION_TOPLEFT;
  reader.req_orientation = ORIENTATION_TOPLEFT;
  const bool tiled = TIFFIsTiled(tiff);
  std::uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  const std::uint16_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
  // One chunk at a time: the library decodes each into a buffer of its own, zeroed first, so a chunk
  // that fails holds no byte of another. A chunk of separate planes is one strip or tile of each.
  const auto readChunk = [&](std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h, std::uint32_t* out) {
    const std::uint32_t index = tiled ? TIFFComputeTile(tiff, x, y, 0, 0) : TIFFComputeStrip(tiff, y, 0);
    errors.chunk = (tiled ? "tile " : "strip ") + std::to_string(index) + ", rows " + std::to_string(y) + " to " +
                   std::to_string(y + h - 1) +
                   (tiled ? ", columns " + std::to_string(x) + " to " + std::to_string(x + w - 1) : std::string());
    ++chunks.total;
    std::string outside;
    for (std::uint16_t plane = 0; plane < planes && outside.empty(); ++plane) {
      const std::uint32_t chunk = tiled ? TIFFComputeTile(tiff, x, y, 0, plane) : TIFFComputeStrip(tiff, y, plane);
      outside = OutsideTheFile(tiff, chunk, fileSize);
      if (!outside.empty() && planes > 1)
        outside = "plane " + std::to_string(plane) + " (" + (tiled ? "tile " : "strip ") + std::to_string(chunk) + "): " + outside;
    }
    if (!outside.empty()) {
      ++chunks.failed;
      if (errors.first.empty()) errors.first = errors.chunk + ": " + outside;
      ++errors.count;
      errors.chunk.clear();
      return;
    }
    const int before = errors.count;
    reader.col_offset = static_cast<int>(x);
    reader.row_offset = static_cast<int>(y);
    const bool read = TIFFRGBAImageGet(&reader, out, w, h) == 1;
    chunks.failed += errors.count != before || !read;
    if (!read && errors.count == before && errors.first.empty()) errors.first = errors.chunk + ": it cannot be read";
    errors.chunk.clear();
  };
  if (tiled) {
    std::uint32_t tileWidth = 0, tileHeight = 0;
    TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &tileWidth);
    TIFFGetField(tiff, TIFFTAG_TILELENGTH, &tileHeight);
    if (tileWidth == 0 || tileHeight == 0) {
      TIFFErrorExtR(tiff, TIFFFileName(tiff), "its tiles have no size");
      return false;
    }
    std::vector<std::uint32_t> tile;
    for (std::uint64_t y = 0; y < height; y += tileHeight) {
      const auto h = static_cast<std::uint32_t>(std::min<std::uint64_t>(tileHeight, height - y));
      for (std::uint64_t x = 0; x < width; x += tileWidth) {
        const auto w = static_cast<std::uint32_t>(std::min<std::uint64_t>(tileWidth, width - x));
        tile.assign(static_cast<std::size_t>(w) * h, 0);
        readChunk(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y), w, h, tile.data());
        for (std::uint32_t row = 0; row < h; ++row)
          std::copy_n(tile.data() + static_cast<std::size_t>(row) * w, w, rgba + (static_cast<std::size_t>(y) + row) * width + x);
      }
    }
  } else {
    std::uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, height);
    for (std::uint64_t y = 0; y < height; y += rowsPerStrip) {
      const auto h = static_cast<std::uint32_t>(std::min<std::uint64_t>(rowsPerStrip, height - y));
      std::uint32_t* out = rgba + static_cast<std::size_t>(y) * width;
      std::fill_n(out, static_cast<std::size_t>(h) * width, 0u);
      readChunk(0, static_cast<std::uint32_t>(y), width, h, out);
    }
  }
  return true;
}

cv::Mat DecodeTiff(const std::uint8_t* data, std::size_t size, ImageChannels channels, const StoredImageCheck& check,
                   std::string* what) {
  TiffInMemory in{data, size};
  TiffErrors errors;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepTiffError, &errors);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DropTiffWarning, nullptr);
  TIFF* tiff = TIFFClientOpenExt("image", "r", &in, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                 TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  if (!tiff) {
    *what = CannotBeDecoded(errors.first);
    return cv::Mat();
  }
  struct Close {
    TIFF* tiff;
    ~Close() { TIFFClose(tiff); }
  } close{tiff};
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 1, bits = 1;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  const StoredImage stored{static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX)),
                           static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX)), samples, bits};
  if (!Accept(stored, check, what)) return cv::Mat();
  // Any layout the library knows, read as 8-bit red, green, blue, alpha, the rows in the order the
  // file stores them, its first row at the top. (Left uninitialised: each chunk is zeroed as it is
  // read, and a file that fails early touches little of a large raster.)
  const std::size_t pixels = static_cast<std::size_t>(width) * height;
  const std::unique_ptr<std::uint32_t[]> rgba = std::make_unique_for_overwrite<std::uint32_t[]>(pixels);
  RasterChunks chunks;
  if (!ReadStoredRaster(tiff, width, height, size, rgba.get(), errors, chunks)) {
    *what = CannotBeDecoded(errors.first);
    return cv::Mat();
  }
  // A picture every chunk of which failed keeps the rows the library decoded before the damage (a
  // file of one strip cut short), as OpenCV keeps them; one of which nothing decoded, every sample
  // still the zero it was filled with, is refused. (A black picture every chunk of which fails is
  // refused with it: nothing tells its decoded rows from the fill.)
  const auto decodedNothing = [&] {
    return std::all_of(rgba.get(), rgba.get() + pixels, [](std::uint32_t p) { return (p & 0x00FFFFFFu) == 0; });
  };
  if (chunks.failed == chunks.total && decodedNothing()) {
    *what = CannotBeDecoded(errors.first);
    return cv::Mat();
  }
  if (chunks.failed > 0) {
    const std::string kind = TIFFIsTiled(tiff) ? "tile" : "strip";
    const std::string where = chunks.total == 1 ? "its one " + kind
                                                : std::to_string(chunks.failed) + " of " + std::to_string(chunks.total) + " " + kind + "s";
    *what = "its TIFF data is damaged in " + where + " (" + errors.first + ")";
  }
  cv::Mat bgr = MakeImage(stored, ImageChannels::Colour);
  cv::Vec3b* out = bgr.ptr<cv::Vec3b>();
  for (std::size_t i = 0; i < pixels; ++i) {
    out[i] = cv::Vec3b(static_cast<std::uint8_t>(TIFFGetB(rgba[i])), static_cast<std::uint8_t>(TIFFGetG(rgba[i])),
                       static_cast<std::uint8_t>(TIFFGetR(rgba[i])));
  }
  return ToChannels(bgr, channels);
}

// --- BMP ------------------------------------------------------------------------------------------
//
// The layouts OpenCV's own decoder reads: a 12-byte (OS/2) or 40-byte-and-longer information header;
// 1, 4, 8, 24 and 32 bits a pixel uncompressed, 16 bits (5-5-5, or 5-6-5 by bit fields), 32 bits by
// bit fields (read as blue, green, red, unused), 8 bits run-length coded and 4 bits run-length coded.
// Rows run from the bottom up unless the height is negative. Pixels a run-length picture leaves out
// take palette colour 0.

std::uint32_t U16(const std::uint8_t* p) { return static_cast<std::uint32_t>(p[0] | p[1] << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | U16(p + 2) << 16; }

struct BmpLayout {
  StoredImage stored;
  bool topDown = false;
  int bits = 0;
  std::uint32_t compression = 0;  // 0 none, 1 8-bit runs, 2 4-bit runs, 3 bit fields
  bool fiveSixFive = false;       // 16 bits: 5-6-5 instead of 5-5-5
  std::size_t pixelsAt = 0;
  cv::Vec3b palette[256];
};

constexpr std::uint32_t kBmpNone = 0, kBmpRuns8 = 1, kBmpRuns4 = 2, kBmpBitFields = 3;

// The layout of a BMP file's headers and palette, or false with what is wrong.
bool ReadBmpLayout(const std::uint8_t* data, std::size_t size, BmpLayout& layout, std::string* what) {
  if (size < 18) {
    *what = "its BMP header is cut short";
    return false;
  }
  layout.pixelsAt = U32(data + 10);
  const std::size_t headerSize = U32(data + 14);
  const bool core = headerSize == 12;
  if (!core && headerSize < 40) {
    *what = "its BMP header has an unknown size (" + std::to_string(headerSize) + " bytes)";
    return false;
  }
  if (headerSize > size - 14) {
    *what = "its BMP header is cut short";
    return false;
  }
  const std::uint8_t* h = data + 14;
  std::int64_t width = 0, height = 0;
  std::uint32_t colours = 0;
  if (core) {
    width = U16(h + 4);
    height = U16(h + 6);
    layout.bits = static_cast<int>(U16(h + 10));
  } else {
    width = static_cast<std::int32_t>(U32(h + 4));
    height = static_cast<std::int32_t>(U32(h + 8));
    layout.bits = static_cast<int>(U16(h + 14));
    layout.compression = U32(h + 16);
    colours = U32(h + 32);
  }
  layout.topDown = height < 0;
  height = height < 0 ? -height : height;
  const int bits = layout.bits;
  const std::uint32_t c = layout.compression;
  const bool known = (c == kBmpNone && (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)) ||
                     (c == kBmpBitFields && (bits == 16 || bits == 32)) || (c == kBmpRuns8 && bits == 8) ||
                     (c == kBmpRuns4 && bits == 4);
  if (!known) {
    *what = "its BMP layout (" + std::to_string(bits) + " bits a pixel, compression " + std::to_string(c) + ") is not read";
    return false;
  }
  std::size_t at = 14 + headerSize;
  if (c == kBmpBitFields && bits == 16) {
    // The masks follow a 40-byte header, and lie in the longer ones.
    const std::size_t masksAt = 14 + 40;
    if (size < masksAt + 12) {
      *what = "its BMP header is cut short";
      return false;
    }
    const std::uint32_t red = U32(data + masksAt), green = U32(data + masksAt + 4), blue = U32(data + masksAt + 8);
    layout.fiveSixFive = red == 0xF800 && green == 0x7E0 && blue == 0x1F;
    if (!layout.fiveSixFive && !(red == 0x7C00 && green == 0x3E0 && blue == 0x1F)) {
      *what = "its 16-bit BMP colour masks are neither 5-5-5 nor 5-6-5";
      return false;
    }
    if (headerSize == 40) at += 12;
  }
  if (bits <= 8) {
    const std::uint32_t entries = core || colours == 0 ? 1u << bits : colours;
    if (entries > 256) {
      *what = "its BMP palette holds " + std::to_string(entries) + " colours, more than 256";
      return false;
    }
    const std::size_t entrySize = core ? 3 : 4;
    if (entries * entrySize > size - std::min(size, at)) {
      *what = "its BMP palette is cut short";
      return false;
    }
    for (std::uint32_t k = 0; k < entries; ++k, at += entrySize)
      layout.palette[k] = cv::Vec3b(data[at], data[at + 1], data[at + 2]);
  }
  layout.stored = StoredImage{static_cast<int>(std::min<std::int64_t>(width, INT32_MAX)),
                              static_cast<int>(std::min<std::int64_t>(height, INT32_MAX)),
                              bits <= 8 ? 1 : bits == 16 ? 3 : bits / 8, bits <= 8 ? bits : bits == 16 ? 5 : 8};
  if (layout.pixelsAt >= size) {
    *what = "its BMP pixel data lies past the end of the file";
    return false;
  }
  return true;
}

// The pixel at column x of an uncompressed row.
cv::Vec3b BmpPixel(const BmpLayout& layout, const std::uint8_t* row, int x) {
  switch (layout.bits) {
    case 1: return layout.palette[row[x >> 3] >> (7 - (x & 7)) & 1];
    case 4: return layout.palette[row[x >> 1] >> (x & 1 ? 0 : 4) & 15];
    case 8: return layout.palette[row[x]];
    case 16: {
      const std::uint32_t v = U16(row + 2 * x);
      if (layout.fiveSixFive)
        return cv::Vec3b(static_cast<std::uint8_t>(v << 3), static_cast<std::uint8_t>(v >> 3 & ~3u),
                         static_cast<std::uint8_t>(v >> 8 & ~7u));
      return cv::Vec3b(static_cast<std::uint8_t>(v << 3), static_cast<std::uint8_t>(v >> 2 & ~7u),
                       static_cast<std::uint8_t>(v >> 7 & ~7u));
    }
    case 24: return cv::Vec3b(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
    default: return cv::Vec3b(row[4 * x], row[4 * x + 1], row[4 * x + 2]);
  }
}

// Decodes the run-length coded pixels into bgr (rows in file order), or false with what is wrong.
bool DecodeBmpRuns(const std::uint8_t* data, std::size_t size, const BmpLayout& layout, cv::Mat& bgr,
                   std::string* what) {
  const bool four = layout.compression == kBmpRuns4;
  const std::int64_t width = bgr.cols, height = bgr.rows;
  std::int64_t x = 0, y = 0;
  std::size_t at = layout.pixelsAt;
  const auto put = [&](int index) {
    if (x < width && y < height) bgr.at<cv::Vec3b>(static_cast<int>(y), static_cast<int>(x)) = layout.palette[index];
    ++x;
  };
  while (y < height) {
    if (size - at < 2) {
      *what = "its BMP run-length data ends before the picture does (the file is cut short)";
      return false;
    }
    const std::uint8_t count = data[at], code = data[at + 1];
    at += 2;
    if (count > 0) {
      for (int k = 0; k < count; ++k) put(four ? (k & 1 ? code & 15 : code >> 4) : code);
    } else if (code == 0) {
      x = 0;
      ++y;
    } else if (code == 1) {
      break;
    } else if (code == 2) {
      if (size - at < 2) {
        *what = "its BMP run-length data ends before the picture does (the file is cut short)";
        return false;
      }
      x += data[at];
      y += data[at + 1];
      at += 2;
    } else {
      // Literal pixels, their bytes padded to an even count.
      const std::size_t bytes = four ? (code + 1u) / 2 : code;
      const std::size_t padded = (bytes + 1) & ~std::size_t{1};
      if (size - at < padded) {
        *what = "its BMP run-length data ends before the picture does (the file is cut short)";
        return false;
      }
      for (int k = 0; k < code; ++k) put(four ? (k & 1 ? data[at + k / 2] & 15 : data[at + k / 2] >> 4) : data[at + k]);
      at += padded;
    }
  }
  return true;
}

cv::Mat DecodeBmp(const std::uint8_t* data, std::size_t size, ImageChannels channels, const StoredImageCheck& check,
                  std::string* what) {
  BmpLayout layout;
  if (!ReadBmpLayout(data, size, layout, what) || !Accept(layout.stored, check, what)) return cv::Mat();
  cv::Mat bgr = MakeImage(layout.stored, ImageChannels::Colour);
  if (layout.compression == kBmpRuns8 || layout.compression == kBmpRuns4) {
    bgr.setTo(layout.palette[0]);
    if (!DecodeBmpRuns(data, size, layout, bgr, what)) return cv::Mat();
  } else {
    const std::size_t pitch = (static_cast<std::size_t>(bgr.cols) * static_cast<std::size_t>(layout.bits) + 31) / 32 * 4;
    if (pitch * static_cast<std::size_t>(bgr.rows) > size - layout.pixelsAt) {
      *what = "its BMP pixel data ends before its last row (the file is cut short)";
      return cv::Mat();
    }
    for (int y = 0; y < bgr.rows; ++y) {
      const std::uint8_t* row = data + layout.pixelsAt + pitch * static_cast<std::size_t>(y);
      cv::Vec3b* out = bgr.ptr<cv::Vec3b>(y);
      for (int x = 0; x < bgr.cols; ++x) out[x] = BmpPixel(layout, row, x);
    }
  }
  if (!layout.topDown) cv::flip(bgr, bgr, 0);
  return ToChannels(bgr, channels);
}

enum class Format { Jpeg, Png, Tiff, Bmp, Other };

Format FormatOf(const std::uint8_t* data, std::size_t size) {
  const auto starts = [&](std::initializer_list<std::uint8_t> bytes) {
    return size >= bytes.size() && std::equal(bytes.begin(), bytes.end(), data);
  };
  if (starts({0xFF, 0xD8, 0xFF})) return Format::Jpeg;
  if (starts({0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'})) return Format::Png;
  if (starts({'I', 'I', 42, 0}) || starts({'M', 'M', 0, 42}) || starts({'I', 'I', 43, 0}) || starts({'M', 'M', 0, 43}))
    return Format::Tiff;
  if (starts({'B', 'M'})) return Format::Bmp;
  return Format::Other;
}

}  // namespace

bool JpegEndsBeforeItsEndMarker(const uint8_t* data, size_t size) {
  if (size < 2 || data[0] != 0xFF || data[1] != 0xD8) return false;
  const uint8_t* const end = data + size;
  const uint8_t* p = data + 2;
  for (;;) {
    // The next marker: bytes before it are skipped (the decoder warns of them itself), and so are
    // fill bytes 0xFF.
    p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
    if (p == nullptr) return true;
    while (p < end && *p == 0xFF) ++p;
    if (p == end) return true;
    const uint8_t marker = *p++;
    if (marker == 0xD9) return false;  // end of image
    // Segments with a length: frames, tables, scans and the like, application data and comments. Any
    // other marker (a restart, a stray or reserved one such as 0x91 or 0xF0, which the decoder does
    // not read) is stepped over alone: its next two bytes need not be a length.
    const bool segment = (marker >= 0xC0 && marker <= 0xCF) || (marker >= 0xDA && marker <= 0xDF) ||
                         (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
    if (!segment) continue;
    if (end - p < 2) return true;
    const size_t length = static_cast<size_t>(p[0]) << 8 | p[1];
    if (length < 2) return false;  // not a marker segment: a corrupt stream, not a cut one
    if (static_cast<size_t>(end - p) < length) return true;
    p += length;
    if (marker != 0xDA) continue;
    // Entropy-coded data after a start of scan runs to the first 0xFF that is neither a stuffed
    // zero nor a restart marker.
    for (;;) {
      p = static_cast<const uint8_t*>(std::memchr(p, 0xFF, static_cast<size_t>(end - p)));
      if (p == nullptr || end - p < 2) return true;
      const uint8_t next = p[1];
      if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
        p += 2;
      } else if (next == 0xFF) {
        p += 1;
      } else {
        break;
      }
    }
  }
}

cv::Mat DecodeImage(const std::uint8_t* data, std::size_t size, ImageChannels channels, std::string* what,
                    const StoredImageCheck& check) {
  std::string found;
  cv::Mat image;
  try {
    switch (FormatOf(data, size)) {
      case Format::Jpeg: image = DecodeJpeg(data, size, channels, check, &found); break;
      case Format::Png: image = DecodePng(data, size, channels, check, &found); break;
      case Format::Tiff: image = DecodeTiff(data, size, channels, check, &found); break;
      case Format::Bmp: image = DecodeBmp(data, size, channels, check, &found); break;
      case Format::Other: found = size == 0 ? "is empty" : "is not a JPEG, PNG, TIFF or BMP image"; break;
    }
  } catch (const std::bad_alloc&) {
    image.release();
    found = CannotBeDecoded("too large to hold in memory");
  } catch (const cv::Exception&) {
    image.release();
    found = CannotBeDecoded("too large to hold in memory");
  }
  if (image.empty() && found.empty()) found = CannotBeDecoded("");
  if (what) *what = found;
  return image;
}

cv::Mat ReadImageFile(std::string_view path, ImageChannels channels, std::string* what) {
  // Files that decoded with damage, each named on its first read and again only once it has
  // changed: a picture read every frame (a video frame, a sequence played in a loop) gets one line.
  static FilesNamedOnce damaged;
  std::vector<uint8_t> bytes;
  std::string found;
  cv::Mat image;
  if (ReadWholeFile(path, bytes, &found)) {
    // The cut is named from the bytes, whatever the decoder makes of what is left.
    const bool cut = JpegEndsBeforeItsEndMarker(bytes.data(), bytes.size());
    image = DecodeImage(bytes.data(), bytes.size(), channels, &found);
    if (!image.empty() && (cut || !found.empty())) {
      const std::string line = cut ? "its JPEG data ends before the end marker (the file is cut short)" : found;
      damaged.Name(path, [&] { ConsoleLine(stderr) << "Image: " << path << ": " << line; });
    }
  }
  if (what) *what = found;
  return image;
}

}  // namespace oxu
