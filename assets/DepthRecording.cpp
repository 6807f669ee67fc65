#include "assets/DepthRecording.h"

#include <tiffio.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "assets/BinaryReader.h"
#include "platform/Paths.h"

namespace oxu {

namespace {

constexpr int kTiffLzw = 5;
constexpr std::uint16_t kTagImageWidth = 256;
constexpr std::uint16_t kTagImageLength = 257;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;

void Report(std::string_view file, const std::string& what) { ReportLoadError("Recording", file, what); }

// Reads of a TIFF header in the file's own byte order, each checked against the end.
class TiffBytes {
 public:
  TiffBytes(const std::uint8_t* data, std::size_t size, bool bigEndian) : data_(data), size_(size), big_(bigEndian) {}
  bool U16(std::size_t at, std::uint16_t& out) const {
    if (at > size_ || size_ - at < 2) return false;
    out = big_ ? static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1])
               : static_cast<std::uint16_t>(data_[at + 1] << 8 | data_[at]);
    return true;
  }
  bool U32(std::size_t at, std::uint32_t& out) const {
    std::uint16_t a = 0, b = 0;
    if (!U16(at, a) || !U16(at + 2, b)) return false;
    out = big_ ? (std::uint32_t{a} << 16 | b) : (std::uint32_t{b} << 16 | a);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool big_;
};

std::string FramePath(std::string_view folder, const char* prefix, int frame) {
  char number[32];
  std::snprintf(number, sizeof number, "%05d", frame);
  return std::string(folder) + prefix + number + ".tiff";
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

// A TIFF image held in memory, as the image library reads it through its client callbacks.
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
int TiffMap(thandle_t, void**, toff_t*) { return 0; }
void TiffUnmap(thandle_t, void*, toff_t) {}

// The reader's own sink for the library's errors and warnings: the first error goes into the frame's
// one line, and nothing process-wide (std::cerr, the library's global handlers) is touched, so
// decodes on several threads neither wait for each other nor mix into another thread's output.
struct TiffMessages {
  std::string firstError;
};

int KeepTiffError(TIFF*, void* sink, const char* module, const char* format, va_list args) {
  auto* messages = static_cast<TiffMessages*>(sink);
  if (messages->firstError.empty()) {
    char text[256];
    std::vsnprintf(text, sizeof text, format, args);
    messages->firstError = std::string(module ? module : "TIFF") + ": " + text;
  }
  return 1;  // handled: the library's global handlers are not called
}

int DropTiffWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// A frame's image as channels in memory order (the file's red, green, blue become channels 2, 1,
// 0, as the encoder stored them), or empty with what is wrong in *what.
cv::Mat DecodeQuietly(const std::uint8_t* data, std::size_t size, std::string* what) {
  TiffInMemory in{data, size};
  TiffMessages messages;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, KeepTiffError, &messages);
  TIFFOpenOptionsSetWarningHandlerExtR(options, DropTiffWarning, nullptr);
  TIFF* tiff = TIFFClientOpenExt("frame", "rm", &in, TiffRead, TiffWrite, TiffSeek, TiffClose, TiffSize, TiffMap,
                                 TiffUnmap, options);
  TIFFOpenOptionsFree(options);
  const auto cannotBeDecoded = [&] {
    *what = "cannot be decoded";
    if (!messages.firstError.empty()) *what += " (" + messages.firstError + ")";
  };
  if (!tiff) {
    cannotBeDecoded();
    return cv::Mat();
  }
  std::uint32_t width = 0, height = 0;
  std::uint16_t samples = 1, bits = 1;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
  cv::Mat frame;
  if (samples != 3 || bits != 8) {
    *what = "has " + std::to_string(samples) + " channel(s) of " + std::to_string(bits) + " bits, not three of 8 bits";
  } else if (width < 1 || height < 1 || width > std::uint32_t{kMaxFrameSide} || height > std::uint32_t{kMaxFrameSide}) {
    *what = "its size " + SizeText(static_cast<int>(std::min<std::uint32_t>(width, INT32_MAX)),
                                   static_cast<int>(std::min<std::uint32_t>(height, INT32_MAX))) +
            " is outside 1 to " + std::to_string(kMaxFrameSide) + " a side";
  } else {
    std::vector<std::uint32_t> rgba(std::size_t{width} * height);
    if (TIFFReadRGBAImageOriented(tiff, width, height, rgba.data(), ORIENTATION_TOPLEFT, 1) == 1) {
      frame.create(static_cast<int>(height), static_cast<int>(width), CV_8UC3);
      cv::Vec3b* out = frame.ptr<cv::Vec3b>();
      for (std::size_t i = 0; i < rgba.size(); ++i) {
        out[i] = cv::Vec3b(static_cast<std::uint8_t>(TIFFGetB(rgba[i])), static_cast<std::uint8_t>(TIFFGetG(rgba[i])),
                           static_cast<std::uint8_t>(TIFFGetR(rgba[i])));
      }
    } else {
      cannotBeDecoded();
    }
  }
  TIFFClose(tiff);
  return frame;
}


}  // namespace

std::uint8_t PackVelocityComponent(float flow) {
  if (std::isnan(flow)) return 128;
  const float value = std::fmin(std::fmax(2.0f * flow + 128.0f, 0.0f), 255.0f);
  return static_cast<std::uint8_t>(value);
}

cv::Mat PackDepthFrame(const cv::Mat& depthMm, const cv::Mat& infrared, const cv::Mat& keep) {
  if (depthMm.type() != CV_16UC1 || infrared.type() != CV_8UC1 || depthMm.size() != infrared.size()) return cv::Mat();
  if (!keep.empty() && (keep.type() != CV_8UC1 || keep.size() != depthMm.size())) return cv::Mat();
  cv::Mat frame(depthMm.size(), CV_8UC3);
  for (int y = 0; y < depthMm.rows; ++y) {
    const std::uint16_t* depthRow = depthMm.ptr<std::uint16_t>(y);
    const std::uint8_t* infraredRow = infrared.ptr<std::uint8_t>(y);
    const std::uint8_t* keepRow = keep.empty() ? nullptr : keep.ptr<std::uint8_t>(y);
    cv::Vec3b* out = frame.ptr<cv::Vec3b>(y);
    for (int x = 0; x < depthMm.cols; ++x) {
      const std::uint16_t depth = (keepRow && keepRow[x] == 0) ? 0 : depthRow[x];
      out[x] = PackDepthPixel(depth, infraredRow[x], y * depthMm.cols + x);
    }
  }
  return frame;
}

cv::Mat PackVelocityFrame(const cv::Mat& flow) {
  if (flow.type() != CV_32FC2) return cv::Mat();
  cv::Mat frame(flow.size(), CV_8UC3);
  for (int y = 0; y < flow.rows; ++y) {
    const cv::Vec2f* in = flow.ptr<cv::Vec2f>(y);
    cv::Vec3b* out = frame.ptr<cv::Vec3b>(y);
    for (int x = 0; x < flow.cols; ++x) out[x] = cv::Vec3b(PackVelocityComponent(in[x][0]), PackVelocityComponent(in[x][1]), 0);
  }
  return frame;
}

std::string DepthFramePath(std::string_view folder, int frame) { return FramePath(folder, "D_", frame); }
std::string VelocityFramePath(std::string_view folder, int frame) { return FramePath(folder, "Dv", frame); }

bool RecordingFrameOpensForUpdate(std::string_view path) {
  std::FILE* file = OpenFile(path, "r+b");
  if (!file) return false;
  std::fclose(file);
  return true;
}

int CountRecordingFrames(std::string_view folder, int limit) {
  int count = 0;
  while (count < limit) {
    std::FILE* file = OpenFile(DepthFramePath(folder, count), "rb");
    if (!file) break;
    std::fclose(file);
    ++count;
  }
  return count;
}

bool WriteRecordingFrame(std::string_view path, const cv::Mat& frame) {
  if (frame.empty() || frame.type() != CV_8UC3) {
    Report(path, "not written: a frame holds three 8-bit channels");
    return false;
  }
  // Encoded in memory and published whole by a rename: a run ended while a frame is written leaves
  // the frame as it was (or absent), never a cut file for a player or a scene to read.
  std::vector<std::uint8_t> bytes;
  bool encoded = false;
  try {
    encoded = cv::imencode(".tiff", frame, bytes, {cv::IMWRITE_TIFF_COMPRESSION, kTiffLzw});
  } catch (const cv::Exception&) {
    encoded = false;
  }
  if (!encoded) {
    Report(path, "cannot be written: the image library cannot encode it as TIFF");
    return false;
  }
  std::string reason;
  if (!WriteWholeFileAtomically(path, bytes, &reason)) {
    Report(path, "cannot be written: " + reason);
    return false;
  }
  return true;
}

bool PeekTiffSize(const std::uint8_t* data, std::size_t size, int& width, int& height) {
  if (size < 8) return false;
  bool big = false;
  if (data[0] == 'I' && data[1] == 'I') {
    big = false;
  } else if (data[0] == 'M' && data[1] == 'M') {
    big = true;
  } else {
    return false;
  }
  const TiffBytes in(data, size, big);
  std::uint16_t magic = 0, entries = 0;
  std::uint32_t directory = 0;
  if (!in.U16(2, magic) || magic != 42 || !in.U32(4, directory) || !in.U16(directory, entries)) return false;
  std::int64_t w = -1, h = -1;
  for (std::uint32_t e = 0; e < entries; ++e) {
    const std::size_t at = std::size_t{directory} + 2 + std::size_t{e} * 12;
    std::uint16_t tag = 0, type = 0;
    std::uint32_t count = 0, value = 0;
    if (!in.U16(at, tag) || !in.U16(at + 2, type) || !in.U32(at + 4, count)) return false;
    if ((tag != kTagImageWidth && tag != kTagImageLength) || count != 1) continue;
    if (type == kTypeShort) {
      std::uint16_t shortValue = 0;
      if (!in.U16(at + 8, shortValue)) return false;
      value = shortValue;
    } else if (type == kTypeLong) {
      if (!in.U32(at + 8, value)) return false;
    } else {
      continue;
    }
    (tag == kTagImageWidth ? w : h) = value;
  }
  if (w < 0 || h < 0 || w > INT32_MAX || h > INT32_MAX) return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}

cv::Mat DecodeRecordingFrame(const std::uint8_t* data, std::size_t size, std::string_view name, cv::Size expected) {
  int width = 0, height = 0;
  if (!PeekTiffSize(data, size, width, height)) {
    Report(name, "not a TIFF image");
    return cv::Mat();
  }
  if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide) {
    Report(name, "its size " + SizeText(width, height) + " is outside 1 to " + std::to_string(kMaxFrameSide) + " a side");
    return cv::Mat();
  }
  if (!expected.empty() && (width != expected.width || height != expected.height)) {
    Report(name, "is " + SizeText(width, height) + ", not " + SizeText(expected.width, expected.height));
    return cv::Mat();
  }
  std::string what;
  cv::Mat frame = DecodeQuietly(data, size, &what);
  if (frame.empty()) {
    Report(name, what);
    return cv::Mat();
  }
  if (frame.cols != width || frame.rows != height) {
    Report(name, "decodes to " + SizeText(frame.cols, frame.rows) + ", its header says " + SizeText(width, height));
    return cv::Mat();
  }
  if (!frame.isContinuous()) frame = frame.clone();
  return frame;
}

cv::Mat LoadRecordingFrame(std::string_view path, cv::Size expected) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!ReadWholeFile(path, bytes, &error)) {
    Report(path, error);
    return cv::Mat();
  }
  return DecodeRecordingFrame(bytes.data(), bytes.size(), path, expected);
}

cv::Mat RecordingFrameFile::Load(std::string_view path, cv::Size expected) {
  cv::Mat frame;
  memo_.Read(path, [&] {
    frame = LoadRecordingFrame(path, expected);
    return !frame.empty();
  });
  return frame;
}

cv::Mat StillVelocityFrame(cv::Size size) { return cv::Mat(size, CV_8UC3, cv::Scalar(128, 128, 0)); }

bool RecordingFramePair::Load(std::string_view depthPath, std::string_view velocityPath, cv::Size size, cv::Mat& depth,
                              cv::Mat& velocity) {
  depth = depth_.Load(depthPath, size);
  if (depth.empty()) {
    velocity = cv::Mat();
    return false;
  }
  velocity = velocity_.Load(velocityPath, size);
  if (velocity.empty()) velocity = StillVelocityFrame(size);
  return true;
}

}  // namespace oxu
