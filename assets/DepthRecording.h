// Depth recordings: the numbered TIFF frames the depth recorder writes and the Kinect scenes play.
//
// A recording is a folder of frame pairs numbered from 0 without gaps; every reader stops at the
// first missing number. Each frame is a compressed (LZW) TIFF image of three 8-bit channels, 512 x 424
// when it comes from the sensor; channels are numbered as the image is held in memory, and pixel i is
// the one at column x, row y with i = y * width + x.
//
//   depth frame    "D_%05d.tiff"  channel 0 = depth low byte, channel 1 = depth high byte (millimetres,
//                                 0 = nothing kept there), channel 2 = infrared byte XOR the position
//                                 mask byte of i
//   velocity frame "Dv%05d.tiff"  channel 0 = trunc(clamp(2 fx + 128, 0, 255)), channel 1 the same of
//                                 fy, channel 2 = 0; (fx, fy) the optical flow in pixels from the
//                                 infrared of frame k to that of frame (k + 1) mod n
//
// The position mask byte depends on the pixel index alone, so a pixel outside the kept foreground
// holds (0, 0, mask byte) and every reader gets the infrared byte back exactly by XOR-ing again.
// A velocity byte of 128 means no motion; one unit is half a pixel, -64 to +63.5 pixels in all.
//
// The checked reader accepts only TIFF files of three 8-bit channels whose size is at most
// kMaxFrameSide on each side (read from the file's header before anything is decoded) and, when the
// caller gives one, of the expected size. A bad file gets one line "Recording: <file>: <what>" on
// standard error and an empty image.
//
// CPU-only: any thread may pack, write and read frames of its own, several at once. A frame is
// decoded by the image decoder (render/ImageFile.h), whose TIFF reader keeps the image library's
// messages to itself: those about a bad frame end up in that frame's one line and touch no
// process-wide stream or handler.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <opencv2/core.hpp>

#include "platform/FileStamp.h"

namespace oxu {

constexpr int kRecordingFrameWidth = 512;
constexpr int kRecordingFrameHeight = 424;
constexpr int kMaxFrameSide = 8192;
// The frame numbers a reader probes: 0 up to this bound, exclusive.
constexpr int kMaxRecordingFrames = 100000;

// The position mask byte of pixel index i.
inline std::uint8_t PositionMaskByte(int index) {
  return static_cast<std::uint8_t>((static_cast<std::uint32_t>(index) * 2654435761u) >> 24);
}
// Applying and removing the mask are the same XOR.
inline std::uint8_t ApplyPositionMask(std::uint8_t infrared, int index) {
  return static_cast<std::uint8_t>(infrared ^ PositionMaskByte(index));
}
inline std::uint8_t RemovePositionMask(std::uint8_t stored, int index) { return ApplyPositionMask(stored, index); }

// One depth-frame pixel: the depth kept (0 = background) with its infrared byte.
inline cv::Vec3b PackDepthPixel(std::uint16_t depthMm, std::uint8_t infrared, int index) {
  if (depthMm == 0) return cv::Vec3b(0, 0, PositionMaskByte(index));
  return cv::Vec3b(static_cast<std::uint8_t>(depthMm & 0xFF), static_cast<std::uint8_t>(depthMm >> 8),
                   ApplyPositionMask(infrared, index));
}

// One velocity byte from a flow component in pixels, in single precision; a flow that is not a number
// counts as no motion.
std::uint8_t PackVelocityComponent(float flow);
// The flow a velocity byte stands for in the scenes' units: (byte - 128) / 128.
inline float UnpackVelocityComponent(std::uint8_t value) { return static_cast<float>((value - 128) / 128.0); }

// The depth frame of a depth image (CV_16UC1, millimetres) and the infrared image (CV_8UC1) of the same
// size. keep, when not empty (CV_8UC1, same size), marks the foreground: a pixel whose keep byte is 0
// is stored as background whatever its depth. Inputs of other types or sizes give an empty image.
cv::Mat PackDepthFrame(const cv::Mat& depthMm, const cv::Mat& infrared, const cv::Mat& keep = cv::Mat());

// The velocity frame of a flow field (CV_32FC2, pixels). Another type gives an empty image.
cv::Mat PackVelocityFrame(const cv::Mat& flow);

// Readers of a loaded frame (CV_8UC3, continuous), pixel index i.
inline std::uint16_t FrameDepth(const cv::Mat& frame, int index) {
  const cv::Vec3b& p = frame.ptr<cv::Vec3b>()[index];
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint8_t FrameInfrared(const cv::Mat& frame, int index) {
  return RemovePositionMask(frame.ptr<cv::Vec3b>()[index][2], index);
}

// "<folder>D_%05d.tiff" and "<folder>Dv%05d.tiff" of frame k; folder ends with its separator
// ("c://kinect_recordings//1//").
std::string DepthFramePath(std::string_view folder, int frame);
std::string VelocityFramePath(std::string_view folder, int frame);

// Whether the frame file at path opens for reading and writing: it exists (nothing is created) and
// could be rewritten. The scenes list the frames they play by this test.
bool RecordingFrameOpensForUpdate(std::string_view path);

// The number of depth frames of the folder: the first k from 0 whose depth frame does not open.
int CountRecordingFrames(std::string_view folder, int limit = kMaxRecordingFrames);

// Writes a frame (CV_8UC3) as a compressed TIFF at path (resolved through oxu::ResolvePath), under a
// temporary name beside it renamed into place (oxu::WriteWholeFileAtomically), so a reader finds the
// old frame or the whole new one. False, after one error line naming the file, when it cannot be
// written; path is then as it was.
bool WriteRecordingFrame(std::string_view path, const cv::Mat& frame);

// Reads a frame back (path resolved through oxu::ResolvePath). expected, when not empty, is the size
// the frame must have. An empty image, after one error line naming the file, when the file is missing
// or not a frame of the format, or decodes only in part (a damaged strip).
cv::Mat LoadRecordingFrame(std::string_view path, cv::Size expected = cv::Size());
// The same over the file's bytes; name is used in messages.
cv::Mat DecodeRecordingFrame(const std::uint8_t* data, std::size_t size, std::string_view name,
                             cv::Size expected = cv::Size());

// One frame file of a recording played in a loop. LoadRecordingFrame names a bad frame in its line each
// time it reads it, so this reads a frame that failed again only once its file has changed
// (platform/FileStamp.h): one line for each bad file, and a frame that turns good is used from the
// next pass on. CPU only; one object per frame, on one thread.
class RecordingFrameFile {
 public:
  // The frame, or an empty image when it cannot be read (named when it was read this time).
  cv::Mat Load(std::string_view path, cv::Size expected = cv::Size());
  // The same, but a file that does not exist gives an empty image without a line: its take names
  // its missing frames together (ReportMissingVelocityFrames).
  cv::Mat LoadPresent(std::string_view path, cv::Size expected = cv::Size());
  // True when the last Load read the file and it failed; false when it succeeded or skipped the read.
  bool FailedNow() const { return memo_.FailedNow(); }

 private:
  FailedFileMemo memo_;
};

// A velocity frame of no motion (128, 128, 0 in every pixel).
cv::Mat StillVelocityFrame(cv::Size size);

// The velocity frames of a take that do not exist (a take ended before its velocity pass), named in
// one line for the whole take on standard error: "Recording: <take>: <n> of <m> velocity frames are
// missing (the first "<path>"); <consequence>". Nothing is printed when none is missing. Returns n.
int ReportMissingVelocityFrames(std::string_view take, const std::vector<std::string>& velocityPaths,
                                std::string_view consequence);

// One entry of a played recording: its depth frame and its velocity frame, each a RecordingFrameFile.
// A depth frame whose velocity frame is missing or cannot be used plays with a still velocity; a
// missing one is its take's line's (ReportMissingVelocityFrames), one that exists but cannot be used
// is named once. CPU only; one object per entry, on one thread.
class RecordingFramePair {
 public:
  // The depth frame and its velocity frame (or a still one), both of `size`; false, with both empty,
  // when the depth frame cannot be used.
  bool Load(std::string_view depthPath, std::string_view velocityPath, cv::Size size, cv::Mat& depth,
            cv::Mat& velocity);

 private:
  RecordingFrameFile depth_, velocity_;
};

// The width and height a TIFF file's header gives its first image; false when the bytes do not start
// with a readable classic TIFF header and first directory holding both.
bool PeekTiffSize(const std::uint8_t* data, std::size_t size, int& width, int& height);

}  // namespace oxu
