/*
 * Holds a point cloud as four floats per point, x, y, z and a value, with an optional separate
 * array of three colour floats per point. A full binary file, a quantized "comp" file and a text
 * file are read into the same arrays; each reader checks the count against the file's size before
 * it allocates, and a failed read goes through Fail, which leaves the cloud empty. The two Build
 * methods produce the layouts that the two binary readers take. Upload copies the points to the
 * GPU after a load, and Draw does nothing while vao is 0.
 */
#include "assets/TPointCloud.h"

#include <GL/glew.h>

#include <charconv>
#include <cstring>

#include "assets/BinaryReader.h"
#include "assets/TMesh.h"
#include "platform/Console.h"
#include "platform/TextNumber.h"

namespace {

// Start of an inverted box, lower corner at +100000 and upper at -100000, so that the first point
// pulls both corners in.
constexpr float kBoxSeed = 100000.0f;

// Both tests run for each axis, since one point can set both corners: over the seed box, x = 5
// makes lo.x and hi.x both 5. A NaN fails both comparisons and leaves the box unchanged.
void GrowBox(TVector& lo, TVector& hi, float x, float y, float z) {
  const float p[3] = {x, y, z};
  for (int a = 0; a < 3; ++a) {
    if (p[a] < lo.Component(a)) lo.Component(a) = p[a];
    if (p[a] > hi.Component(a)) hi.Component(a) = p[a];
  }
}

// Steps over four floats per point and ignores the fourth. With n = 0 the box stays inverted, and
// its midpoint is still 0.
void BoxOf(const float* points, int32_t n, TVector& lo, TVector& hi) {
  lo = TVector(kBoxSeed, kBoxSeed, kBoxSeed);
  hi = TVector(-kBoxSeed, -kBoxSeed, -kBoxSeed);
  for (int32_t j = 0; j < n; ++j) GrowBox(lo, hi, points[4 * j], points[4 * j + 1], points[4 * j + 2]);
}

// The reason given for a value that is not finite.
std::string NotFinite() { return " holds a value that is not finite"; }

// The one line of a cloud that loads without points: it draws nothing, as a missing file would.
void ReportEmpty(std::string_view name) { oxu::ReportLoadError("Point cloud", name, "holds no points"); }

// A fixed set that does not depend on the locale, and a negative char is simply no match, where
// the C library's isspace would need a cast first.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Whitespace-separated numbers of a text file: the count, then floats by the text-number rule.
struct NumberReader {
  // Moves past a number only once it is accepted, so after a failure it stands at the offending
  // text and line is that text's line.
  const char* p;
  const char* end;
  int line = 1;  // the line p is on
  // For a failed float read, the refused number's description, or "" for no number.
  std::string refused = {};

  // True at a number followed by white space or the end of the text.
  bool Next(int32_t& out) {
    SkipSpace();
    // std::from_chars does not accept a leading plus sign, so it is stepped over here.
    const char* start = p < end && *p == '+' ? p + 1 : p;
    const auto result = std::from_chars(start, end, out);
    // The character after the number must end it: "12abc" and "3.5" are both refused as a count
    // rather than read as 12 and 3.
    if (result.ec != std::errc() || !Ends(result.ptr)) return false;
    p = result.ptr;
    return true;
  }
  bool Next(float& out) {
    SkipSpace();
    const oxu::TextFloat read = oxu::ReadTextFloat(p, end);
    // Set on each float read, so an earlier refusal cannot be reported for a later number that is
    // just missing.
    refused = read.Refused() ? oxu::DescribeRefusedNumber(p, read) : std::string();
    if (!read.Read() || !Ends(read.end)) return false;
    out = read.value;
    p = read.end;
    return true;
  }

 private:
  void SkipSpace() {
    // The newline is counted as it is passed, so a "\r\n" pair adds one line.
    for (; p < end && IsSpace(*p); ++p) line += *p == '\n';
  }
  // The end is tested first, because the text has no terminator that could be read there.
  bool Ends(const char* at) const { return at == end || IsSpace(*at); }
};

}  // namespace

// Returns false so that a reader can report, reset and leave in one statement. With count at 0, a
// later Draw or Save sees no points rather than a half-read cloud.
bool TPointCloud::Fail(std::string_view name, const std::string& reason) {
  oxu::ReportLoadError("Point cloud", name, reason);
  points.reset();
  colours.reset();
  count = 0;
  bbMin = bbMax = TVector(0, 0, 0);
  return false;
}

// n must not be negative, as the cast to size_t would turn it into a huge size. The floats start
// at zero; a caller that has colours sizes that array itself.
void TPointCloud::Allocate(int32_t n) {
  count = n;
  points = std::make_unique<float[]>(4 * static_cast<size_t>(n));
}

bool TPointCloud::ReadAscbBytes(const uint8_t* data, size_t size, std::string_view name) {
  oxu::BinaryReader in(data, size);
  int32_t n = 0;
  if (!in.Read(n)) return Fail(name, "shorter than its 4-byte point count");
  if (n < 0) return Fail(name, "negative point count " + std::to_string(n));
  // A point takes 28 bytes, 16 for its four floats and 12 for its colour. Checking this before
  // Allocate keeps a damaged count from asking for gigabytes.
  if (!in.Fits(static_cast<uint64_t>(n), 28)) {
    return Fail(name, std::to_string(n) + " points need " + std::to_string(28 * static_cast<uint64_t>(n)) +
                          " bytes, the file has " + std::to_string(in.Remaining()));
  }
  Allocate(n);
  colours = std::make_unique<float[]>(3 * static_cast<size_t>(n));
  // The file holds all points first and then all colours, not one record per point, so these two
  // reads must keep this order.
  in.ReadArray(points.get(), 4 * static_cast<size_t>(n));
  in.ReadArray(colours.get(), 3 * static_cast<size_t>(n));
  const size_t badPoint = oxu::FirstNonFinite(points.get(), 4 * static_cast<size_t>(n));
  // The result is the index of a float, so dividing by 4 names the point: float 9 belongs to point
  // 2. Colours below divide by 3.
  if (badPoint < 4 * static_cast<size_t>(n)) return Fail(name, "point " + std::to_string(badPoint / 4) + NotFinite());
  const size_t badColour = oxu::FirstNonFinite(colours.get(), 3 * static_cast<size_t>(n));
  if (badColour < 3 * static_cast<size_t>(n)) {
    return Fail(name, "the colour of point " + std::to_string(badColour / 3) + NotFinite());
  }
  if (n == 0) ReportEmpty(name);
  return true;
}

bool TPointCloud::Load(const std::string& path) {
  oxu::MappedFile file;
  std::string reason;
  if (!file.Open(path, &reason)) return Fail(path, reason);
  if (!ReadAscbBytes(file.Data(), file.Size(), path)) return false;
  BoxOf(points.get(), count, bbMin, bbMax);
  // Moves the cloud so that its box is centred on the origin. A box from 2 to 6 on x has its
  // centre at 4 and becomes -2 to 2; the fourth value of a point is not moved.
  const TVector centre = (bbMin + bbMax) * 0.5f;
  for (int32_t j = 0; j < count; ++j) {
    points[4 * j] -= centre.x;
    points[4 * j + 1] -= centre.y;
    points[4 * j + 2] -= centre.z;
  }
  // Measured again from the moved points, so the box matches them after rounding; the centre
  // logged below should be close to zero.
  BoxOf(points.get(), count, bbMin, bbMax);
  const TVector moved = (bbMin + bbMax) * 0.5f;
  oxu::ConsoleLine() << "BB Center: " << path << " : " << moved.x << ", " << moved.y << ", " << moved.z;
  return true;
}

bool TPointCloud::ReadCompressedBytes(const uint8_t* data, size_t size, std::string_view name) {
  oxu::BinaryReader in(data, size);
  int32_t n = 0;
  float box[6];
  if (!in.Read(n) || !in.ReadArray(box, 6)) return Fail(name, "shorter than the 28-byte header");
  if (n < 0) return Fail(name, "negative point count " + std::to_string(n));
  // Four 16-bit words per point, with no colours in this form.
  if (!in.Fits(static_cast<uint64_t>(n), 8)) {
    return Fail(name, std::to_string(n) + " points need " + std::to_string(8 * static_cast<uint64_t>(n)) +
                          " bytes, the file has " + std::to_string(in.Remaining()));
  }
  // The positions are rebuilt from the box alone, so a box that is not finite would spoil every
  // one of them.
  if (!QuantizableBox(box)) return Fail(name, "its box " + BoxText(box) + " is not finite");
  Allocate(n);
  bbMin = TVector(box[0], box[1], box[2]);
  bbMax = TVector(box[3], box[4], box[5]);
  const float range[3] = {box[3] - box[0], box[4] - box[1], box[5] - box[2]};
  // The Fits check above already covered these 8 bytes per point.
  const uint8_t* words = in.Take(4 * static_cast<uint64_t>(n), 2);
  for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
    for (int a = 0; a < 3; ++a) {
      const uint16_t q = oxu::BinaryReader::ReadUnaligned<uint16_t>(words + 8 * j + 2 * a);
      // Word 0 gives the lower side of the box and 65535 the upper. Over a box from 2 to 6, the
      // word 32768 comes back as about 4.00003, so a position is restored to within a step of
      // range / 65535.
      points[4 * j + a] = static_cast<float>(q) / 65535.0f * range[a] + box[a];
    }
    const uint16_t value = oxu::BinaryReader::ReadUnaligned<uint16_t>(words + 8 * j + 6);
    // The fourth value has no range in the header; it is stored over a fixed 0 to 10, the same
    // scale BuildCompressedBytes uses.
    points[4 * j + 3] = static_cast<float>(value) / 65535.0f * 10.0f;
  }
  if (n == 0) ReportEmpty(name);
  return true;
}

bool TPointCloud::LoadCompressed(const std::string& path) {
  const std::string file = path + "comp";
  oxu::MappedFile mapped;
  std::string reason;
  if (!mapped.Open(file, &reason)) return Fail(file, reason);
  return ReadCompressedBytes(mapped.Data(), mapped.Size(), file);
}

bool TPointCloud::LoadText(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::string reason;
  if (!oxu::ReadWholeFile(path, bytes, &reason)) return Fail(path, reason);
  NumberReader in{reinterpret_cast<const char*>(bytes.data()), reinterpret_cast<const char*>(bytes.data()) + bytes.size()};
  int32_t n = 0;
  if (!in.Next(n)) return Fail(path, "no point count at the start");
  // Four numbers and their separators take at least 8 characters, which bounds the count a file of
  // this size can hold.
  if (n < 0 || static_cast<uint64_t>(n) > bytes.size() / 8 + 1) {
    return Fail(path, "point count " + std::to_string(n) + " does not fit a file of " + std::to_string(bytes.size()) + " bytes");
  }
  Allocate(n);
  // Text files carry no colours, so the zeroed array makes each point black.
  colours = std::make_unique<float[]>(3 * static_cast<size_t>(n));
  bbMin = TVector(kBoxSeed, kBoxSeed, kBoxSeed);
  bbMax = TVector(-kBoxSeed, -kBoxSeed, -kBoxSeed);
  for (int32_t j = 0; j < n; ++j) {
    float x, y, z, raw;
    // The second number on file is z and the third is y. The || operators read strictly left to
    // right, which keeps this order: "1 2 3 600" is stored as 10, 30, 20 and 1.
    if (!in.Next(x) || !in.Next(z) || !in.Next(y) || !in.Next(raw)) {
      if (!in.refused.empty()) {
        // A number that was found but refused gets its own description and line; a missing or
        // malformed one falls through to the general message.
        return Fail(path, "line " + std::to_string(in.line) + ": point " + std::to_string(j) + ": " + in.refused);
      }
      return Fail(path, "point " + std::to_string(j) + " of " + std::to_string(n) + " is missing or malformed");
    }
    points[4 * j] = 10 * x;
    points[4 * j + 1] = 10 * y;
    points[4 * j + 2] = 10 * z;
    points[4 * j + 3] = raw / 600;
    // A coordinate near the float limit overflows once scaled.
    if (oxu::FirstNonFinite(&points[4 * j], 4) < 4) return Fail(path, "point " + std::to_string(j) + NotFinite());
    GrowBox(bbMin, bbMax, x, y, z);
    if (j % 25000 == 0) oxu::ConsoleLine() << "Index : " << j << "/" << n;
  }
  if (n == 0) ReportEmpty(path);
  return true;
}

std::vector<uint8_t> TPointCloud::BuildAscbBytes() const {
  oxu::BinaryWriter out;
  out.Reserve(4 + 28 * static_cast<size_t>(count));
  out.Write<int32_t>(count);
  // An empty cloud is written as its 4-byte count alone, which ReadAscbBytes accepts.
  if (count > 0) {
    out.WriteArray(points.get(), 4 * static_cast<size_t>(count));
    if (colours) {
      out.WriteArray(colours.get(), 3 * static_cast<size_t>(count));
    } else {
      // A cloud read from the quantized form has no colours; the layout still needs them.
      const std::vector<float> black(3 * static_cast<size_t>(count), 0.0f);
      out.WriteArray(black.data(), black.size());
    }
  }
  return std::move(out.Bytes());
}

bool TPointCloud::Save(const std::string& path) const {
  std::string reason;
  if (!oxu::WriteWholeFileAtomically(path, BuildAscbBytes(), &reason)) {
    oxu::ReportLoadError("Point cloud save", path, reason);
    return false;
  }
  return true;
}

// Expects points for every counted entry and a finite box, which SaveCompressed checks before it
// calls this.
std::vector<uint8_t> TPointCloud::BuildCompressedBytes() const {
  oxu::BinaryWriter out;
  out.Reserve(28 + 8 * static_cast<size_t>(count));
  out.Write<int32_t>(count);
  const float box[6] = {bbMin.x, bbMin.y, bbMin.z, bbMax.x, bbMax.y, bbMax.z};
  out.WriteArray(box, 6);
  for (int32_t j = 0; j < count; ++j) {
    uint16_t words[4];
    // Each axis is quantized over its own side of the box, so a short side keeps finer steps than
    // a long one.
    for (int a = 0; a < 3; ++a) words[a] = QuantizeOverRange(points[4 * j + a], box[a], box[3 + a]);
    words[3] = QuantizeLow16(static_cast<double>(points[4 * j + 3]) * 65535.0 / 10.0);
    out.WriteArray(words, 4);
    if (j % 100000 == 0) oxu::ConsoleLine() << "exp: " << j;
  }
  return std::move(out.Bytes());
}

bool TPointCloud::SaveCompressed(const std::string& path) const {
  const std::string file = path + "comp";
  // A quantized file is written only where it restores the points: over a finite box, for finite
  // points, and for a cloud that has any. Refused, the file already there stays as it was.
  const float box[6] = {bbMin.x, bbMin.y, bbMin.z, bbMax.x, bbMax.y, bbMax.z};
  std::string refused;
  // This test comes first because the last one reads the points.
  if (count <= 0 || !points) {
    refused = "the cloud holds no points";
  } else if (!QuantizableBox(box)) {
    refused = "the box " + BoxText(box) + " is not finite";
  } else if (const size_t bad = oxu::FirstNonFinite(points.get(), 4 * static_cast<size_t>(count));
             bad < 4 * static_cast<size_t>(count)) {
    refused = "point " + std::to_string(bad / 4) + NotFinite();
  }
  if (!refused.empty()) {
    oxu::ReportLoadError("Point cloud save", file, "not written: " + refused);
    return false;
  }
  std::string reason;
  if (!oxu::WriteWholeFileAtomically(file, BuildCompressedBytes(), &reason)) {
    oxu::ReportLoadError("Point cloud save", file, reason);
    return false;
  }
  return true;
}

bool TPointCloud::CropAndSave(const TVector& lo, const TVector& hi, const std::string& path) const {
  TPointCloud kept;
  std::vector<int32_t> chosen;
  for (int32_t j = 0; j < count; ++j) {
    const float x = points[4 * j], y = points[4 * j + 1], z = points[4 * j + 2];
    // The comparisons are strict, so a point lying on a face of the crop box is left out, as is
    // one with a NaN coordinate.
    if (lo.x < x && x < hi.x && lo.y < y && y < hi.y && lo.z < z && z < hi.z) chosen.push_back(j);
  }
  // The indices are collected first so that the arrays can be allocated once at their final size.
  // The box of kept is not computed, since the format Save writes does not hold one.
  kept.Allocate(static_cast<int32_t>(chosen.size()));
  if (colours) kept.colours = std::make_unique<float[]>(3 * chosen.size());
  for (size_t i = 0; i < chosen.size(); ++i) {
    std::memcpy(&kept.points[4 * i], &points[4 * static_cast<size_t>(chosen[i])], 4 * sizeof(float));
    if (colours) std::memcpy(&kept.colours[3 * i], &colours[3 * static_cast<size_t>(chosen[i])], 3 * sizeof(float));
  }
  return kept.Save(path);
}

// Needs a current GL context and a loaded cloud. The vertex array remembers the buffer and its
// layout, so Draw only has to bind vao.
void TPointCloud::Upload() {
  glGenVertexArrays(1, &vao);
  glBindVertexArray(vao);
  glGenBuffers(1, &vbo);
  glBindBuffer(GL_ARRAY_BUFFER, vbo);
  glBufferData(GL_ARRAY_BUFFER, 16 * static_cast<GLsizeiptr>(count), points.get(), GL_STATIC_DRAW);
  // All four floats go to attribute 0 as one vector; a stride of 0 means tightly packed, 16 bytes
  // per point.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
  glEnableVertexAttribArray(0);
  glDisableVertexAttribArray(1);
  glDisableVertexAttribArray(2);
  glDisableVertexAttribArray(3);
  glDrawArrays(GL_POINTS, 0, count);
  glBindVertexArray(0);
}

void TPointCloud::Draw(float fraction, bool asLines) const {
  if (vao == 0) return;
  // A share above the whole (or not a number) would read past the buffer: it is held to the points.
  const float share = static_cast<float>(count) * fraction;
  // The range is tested before the cast, as converting an out-of-range float to an integer is
  // undefined. With 1000 points, 0.25 draws 250, 1.5 draws 1000, and a negative or NaN fraction
  // draws none.
  const GLsizei drawn = share > 0.0f ? (share < static_cast<float>(count) ? static_cast<GLsizei>(share) : count) : 0;
  glBindVertexArray(vao);
  // As lines, each two consecutive points form a separate segment, and an odd last point is not
  // drawn.
  glDrawArrays(asLines ? GL_LINES : GL_POINTS, 0, drawn);
  glBindVertexArray(0);
}
