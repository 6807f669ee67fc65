#include "tools/TStrokePolygon.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "assets/BinaryReader.h"
#include "platform/TextNumber.h"

namespace {

// Formatted extraction over a block of text: every read skips blanks first. A read that meets the end
// of the text sets `ended` (a word or number that runs up to the very end is read and also sets it);
// a read that finds something it cannot convert sets `failed`, and from then on every read fails as
// if the text had ended. One pass over the bytes in memory, floats by the text-number rule
// (platform/TextNumber.h: "nan", "inf" and what no float holds refused, below the float range 0),
// integers by std::from_chars: no stream objects, no locale.
class TextScanner {
 public:
  explicit TextScanner(std::string_view text) : text_(text) {}

  bool Ended() const { return ended_ || failed_; }
  bool Failed() const { return failed_; }
  // The line of the failed read, and what failed there.
  int FailedLine() const { return oxu::LineAt(text_, text_.data() + failedAt_); }
  const std::string& Failure() const { return failure_; }

  bool Word(std::string_view& out) {
    if (!SkipBlanks()) return false;
    const std::size_t start = at_;
    while (at_ < text_.size() && !IsBlank(text_[at_])) ++at_;
    if (at_ == text_.size()) ended_ = true;
    out = text_.substr(start, at_ - start);
    return true;
  }

  bool Number(float& out) {
    if (!SkipBlanks()) return false;
    const char* first = text_.data() + at_;
    const oxu::TextFloat read = oxu::ReadTextFloat(first, text_.data() + text_.size());
    if (!read.Read()) {
      return Fail(read.Refused() ? oxu::DescribeRefusedNumber(first, read) : std::string("unreadable number"));
    }
    out = read.value;
    return Advance(read.end);
  }

  bool Number(int& out) {
    if (!SkipBlanks()) return false;
    std::size_t start = at_;
    if (text_[start] == '+' && start + 1 < text_.size() && text_[start + 1] != '-') ++start;
    const char* first = text_.data() + start;
    const auto result = std::from_chars(first, text_.data() + text_.size(), out);
    if (result.ec != std::errc() || result.ptr == first) return Fail("unreadable number");
    return Advance(result.ptr);
  }

  bool Char(char& out) {
    if (!SkipBlanks()) return false;
    out = text_[at_++];
    return true;
  }

  // The next non-blank character, left in place.
  bool Peek(char& out) {
    if (!SkipBlanks()) return false;
    out = text_[at_];
    return true;
  }

 private:
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
  bool SkipBlanks() {
    if (failed_) return false;
    while (at_ < text_.size() && IsBlank(text_[at_])) ++at_;
    if (at_ == text_.size()) {
      ended_ = true;
      return false;
    }
    return true;
  }

  bool Fail(std::string what) {
    failed_ = true;
    failedAt_ = at_;
    failure_ = std::move(what);
    return false;
  }
  bool Advance(const char* to) {
    at_ = static_cast<std::size_t>(to - text_.data());
    if (at_ == text_.size()) ended_ = true;
    return true;
  }

  std::string_view text_;
  std::size_t at_ = 0;
  bool ended_ = false;
  bool failed_ = false;
  std::size_t failedAt_ = 0;
  std::string failure_;
};

void Report(std::string_view file, const std::string& what) { oxu::ReportLoadError("Stroke polygons", file, what); }

bool HasHeight(const TStrokePolygon& p) { return !p.points.empty() && !std::isnan(p.points.front().y); }

}  // namespace

void ParseStrokePolygons(TStrokePolygonList& list, std::string_view text, std::string_view name) {
  list.clear();
  TextScanner in(text);
  std::vector<TVector> vertices;
  std::string_view word;

  bool vertexFound = false;
  while (!vertexFound && in.Word(word)) vertexFound = word == "v";
  while (vertexFound) {
    float x = 0, y = 0, z = 0;
    if (!in.Number(x) || !in.Number(y) || !in.Number(z)) break;
    vertices.emplace_back(x, y, z);
    vertexFound = in.Word(word) && word == "v" && !in.Ended();
  }

  // The word that ended the vertex list may be the first face's "f" (the common form of the file).
  bool faceFound = !vertices.empty() && word == "f";
  while (!faceFound && in.Word(word)) faceFound = word == "f";

  const std::int64_t vertexCount = static_cast<std::int64_t>(vertices.size());
  std::size_t outside = 0;
  for (;;) {
    TStrokePolygon polygon;
    bool last = false;
    for (;;) {
      int number = 0;
      char first = 0, second = 0, next = 0;
      if (!in.Number(number) || in.Ended() || !in.Char(first) || !in.Char(second)) {
        last = true;
        break;
      }
      if (number >= 1 && number <= vertexCount) {
        polygon.points.push_back(vertices[static_cast<std::size_t>(number - 1)]);
      } else {
        ++outside;
      }
      if (!in.Peek(next)) {
        last = true;
        break;
      }
      if (next == 'f') break;
    }
    list.push_back(std::move(polygon));
    if (last) break;
    char f = 0;
    in.Char(f);
  }

  if (in.Failed()) {
    Report(name, "line " + std::to_string(in.FailedLine()) + ": " + in.Failure() + "; reading stopped there");
  }
  if (outside > 0) {
    Report(name, std::to_string(outside) + " face item(s) name no vertex of 1.." + std::to_string(vertexCount) +
                     " and were left out");
  }
  // A text of no face (or none with a point) draws nothing: said unless a line above said why.
  const bool drawn = std::any_of(list.begin(), list.end(), [](const TStrokePolygon& p) { return !p.points.empty(); });
  if (!drawn && !in.Failed() && outside == 0) Report(name, "holds no faces");
}

void LoadStrokePolygons(TStrokePolygonList& list, std::string path) {
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!oxu::ReadWholeFile(path, bytes, &error)) {
    Report(path, error);
    return;
  }
  ParseStrokePolygons(list, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
}

void MergeStrokePolygons(TStrokePolygonList& list) {
  TStrokePolygon merged;
  for (const TStrokePolygon& polygon : list) merged.points.insert(merged.points.end(), polygon.points.begin(), polygon.points.end());
  std::vector<TVector>& p = merged.points;
  for (std::size_t j = 1; j < p.size(); ++j) {
    const float d = (p[j] - p[j - 1]).Length();
    if (static_cast<double>(d) > 0.4) {
      p[j].z = 0.0f;
      p[j - 1].z = 0.0f;
    }
  }
  list.clear();
  list.push_back(std::move(merged));
}

bool StrokePolygonHigher(const TStrokePolygon& a, const TStrokePolygon& b) {
  if (a.points.empty() || b.points.empty()) return false;
  return a.points.front().y > b.points.front().y;
}

void SortStrokePolygons(TStrokePolygonList& list) {
  const auto withoutHeight = std::stable_partition(list.begin(), list.end(), HasHeight);
  std::sort(list.begin(), withoutHeight, StrokePolygonHigher);
}

void ReverseStrokePolygons(TStrokePolygonList& list) { std::reverse(list.begin(), list.end()); }
