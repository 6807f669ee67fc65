/*
 * Packs depth, infrared and optical flow into three-channel frames, writes them as TIFF files and
 * reads them back with checks. Writing encodes in memory before anything reaches the disk. Reading
 * goes from the file's bytes through a small header parser, which gives the size before any pixel
 * is decoded, to the image decoder, whose result must agree with that header. The frame classes
 * add a memo of failed files on top, and a pair falls back to a still velocity frame when only its
 * depth is usable.
 */
#include "assets/DepthRecording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <opencv2/imgcodecs.hpp>

#include "assets/BinaryReader.h"
#include "platform/Paths.h"
#include "render/ImageFile.h"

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
    // at is compared first so that size_ - at cannot wrap below zero, even for an offset taken
    // from a damaged file.
    if (at > size_ || size_ - at < 2) return false;
    out = big_ ? static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1])
               : static_cast<std::uint16_t>(data_[at + 1] << 8 | data_[at]);
    return true;
  }
  bool U32(std::size_t at, std::uint32_t& out) const {
    std::uint16_t a = 0, b = 0;
    if (!U16(at, a) || !U16(at + 2, b)) return false;
    // The half at the lower address is the high one in a big-endian file. Bytes 01 02 03 04 read
    // as 0x01020304 there and as 0x04030201 in a little-endian file.
    out = big_ ? (std::uint32_t{a} << 16 | b) : (std::uint32_t{b} << 16 | a);
    return true;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  bool big_;
};

// Joins the parts without adding a separator: prefix "D_" and frame 7 give "D_00007.tiff" directly
// after folder.
std::string FramePath(std::string_view folder, const char* prefix, int frame) {
  char number[32];
  std::snprintf(number, sizeof number, "%05d", frame);
  return std::string(folder) + prefix + number + ".tiff";
}

std::string SizeText(int width, int height) { return std::to_string(width) + " x " + std::to_string(height); }

}  // namespace

std::uint8_t PackVelocityComponent(float flow) {
  // Tested before the clamp, because fmax returns its other operand for a not-a-number: the byte
  // would become 0, the fastest negative motion.
  if (std::isnan(flow)) return 128;
  // The clamp keeps the cast in range, infinities included. A flow of 1.5 gives 131, 63.5 gives
  // 255, -64 or less gives 0, and -0.3 gives 127.4, cut to 127.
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
      // A pixel outside keep is given depth 0, which makes PackDepthPixel drop its infrared byte
      // as well and store the mask byte alone.
      const std::uint16_t depth = (keepRow && keepRow[x] == 0) ? 0 : depthRow[x];
      // The index counts pixels without row padding, as FrameInfrared does when it removes the
      // mask.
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
  // Mode "r+b" neither creates nor truncates, so the test leaves the frame as it is.
  std::FILE* file = OpenFile(path, "r+b");
  if (!file) return false;
  std::fclose(file);
  return true;
}

int CountRecordingFrames(std::string_view folder, int limit) {
  int count = 0;
  while (count < limit) {
    // The count ends at the first gap: with frames 0, 1 and 3 present it is 2.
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
  // The encoder can fail by returning false or by throwing; both end in the same report, and no
  // exception leaves this method.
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
  // The fixed header takes 8 bytes: a two-byte order mark, the number 42 in that order, and the
  // offset of the first directory.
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
    // A directory is a two-byte entry count followed by 12-byte entries: tag, type, value count,
    // then the value. For a directory at offset 8, entry 3 starts at 8 + 2 + 36 = 46.
    const std::size_t at = std::size_t{directory} + 2 + std::size_t{e} * 12;
    std::uint16_t tag = 0, type = 0;
    std::uint32_t count = 0, value = 0;
    if (!in.U16(at, tag) || !in.U16(at + 2, type) || !in.U32(at + 4, count)) return false;
    if ((tag != kTagImageWidth && tag != kTagImageLength) || count != 1) continue;
    // A short value fills the first two bytes of the four-byte field. Read as 32 bits in a
    // big-endian file, a width of 512 would come out as 512 x 65536.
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
  // -1 marks a tag that was not found. A size of zero passes here and is refused by
  // DecodeRecordingFrame; width and height are written only on success.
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
  // Tested on the header alone, so an oversized image is refused before memory is taken for its
  // pixels.
  if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide) {
    Report(name, "its size " + SizeText(width, height) + " is outside 1 to " + std::to_string(kMaxFrameSide) + " a side");
    return cv::Mat();
  }
  if (!expected.empty() && (width != expected.width || height != expected.height)) {
    Report(name, "is " + SizeText(width, height) + ", not " + SizeText(expected.width, expected.height));
    return cv::Mat();
  }
  std::string what;
  // The check judges the image as stored, since asking for colour says nothing about the channels
  // and depth the file really has. An empty text means no objection.
  cv::Mat frame = DecodeImage(data, size, ImageChannels::Colour, &what, [](const StoredImage& stored) -> std::string {
    if (stored.channels != 3 || stored.bitsPerChannel != 8)
      return "has " + std::to_string(stored.channels) + " channel(s) of " + std::to_string(stored.bitsPerChannel) +
             " bits, not three of 8 bits";
    if (stored.width > kMaxFrameSide || stored.height > kMaxFrameSide)
      return "its size " + SizeText(stored.width, stored.height) + " is outside 1 to " + std::to_string(kMaxFrameSide) +
             " a side";
    return {};
  });
  // A frame decoded in part is not used either: the rows it lost would read as depth 0 beside a
  // scrambled infrared byte, or as the fastest motion there is (velocity 0, 0), not as no data.
  if (frame.empty() || !what.empty()) {
    Report(name, frame.empty() ? what : what + "; the frame is not used");
    return cv::Mat();
  }
  // The size limits and the expected size were tested on the header's numbers; this comparison
  // carries them over to the decoded pixels.
  if (frame.cols != width || frame.rows != height) {
    Report(name, "decodes to " + SizeText(frame.cols, frame.rows) + ", its header says " + SizeText(width, height));
    return cv::Mat();
  }
  // FrameDepth and FrameInfrared index from the first row across the whole image, so padding
  // between rows would shift later pixels; clone packs the rows.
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
  // The callback's result tells the memo whether the file was good. When the memo skips the read,
  // the callback does not run and frame stays empty.
  memo_.Read(path, [&] {
    frame = LoadRecordingFrame(path, expected);
    return !frame.empty();
  });
  return frame;
}

cv::Mat RecordingFrameFile::LoadPresent(std::string_view path, cv::Size expected) {
  // Tested before Load, so an absent file reaches neither the memo nor the error line.
  if (!FileStamp::Of(path).exists) return cv::Mat();
  return Load(path, expected);
}

int ReportMissingVelocityFrames(std::string_view take, const std::vector<std::string>& velocityPaths,
                                std::string_view consequence) {
  int missing = 0;
  const std::string* first = nullptr;
  for (const std::string& path : velocityPaths) {
    if (FileStamp::Of(path).exists) continue;
    // The old value of missing is compared, so first is set once. It points into velocityPaths,
    // which outlives its use below.
    if (missing++ == 0) first = &path;
  }
  if (missing > 0) {
    Report(take, std::to_string(missing) + " of " + std::to_string(velocityPaths.size()) +
                     " velocity frames are missing (the first \"" + *first + "\"); " + std::string(consequence));
  }
  return missing;
}

// 128 in both flow channels unpacks to (128 - 128) / 128 = 0.
cv::Mat StillVelocityFrame(cv::Size size) { return cv::Mat(size, CV_8UC3, cv::Scalar(128, 128, 0)); }

bool RecordingFramePair::Load(std::string_view depthPath, std::string_view velocityPath, cv::Size size, cv::Mat& depth,
                              cv::Mat& velocity) {
  // Depth comes first because a velocity frame is of no use without it: on failure the velocity
  // file is not read. Pass a real size, since an empty one skips the size checks and makes the
  // still frame empty too.
  depth = depth_.Load(depthPath, size);
  if (depth.empty()) {
    velocity = cv::Mat();
    return false;
  }
  velocity = velocity_.LoadPresent(velocityPath, size);
  if (velocity.empty()) velocity = StillVelocityFrame(size);
  return true;
}

}  // namespace oxu
