#include "platform/TextNumber.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace oxu {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal order of magnitude of the number spelt in [p, end) (digits, an optional point, an
// optional exponent; no sign): the power of ten of its first non-zero digit. Only called for a
// number that has one, as from_chars reports a range fault for no other.
int64_t DecimalOrder(const char* p, const char* end) {
  int64_t integerDigits = 0;    // digits before the point, from the first non-zero one on
  int64_t zerosAfterPoint = 0;  // zeros after the point before the first non-zero digit
  bool seen = false, afterPoint = false;
  for (; p < end; ++p) {
    if (*p == '.' && !afterPoint) {
      afterPoint = true;
      continue;
    }
    if (!IsDigit(*p)) break;
    seen = seen || *p != '0';
    if (!afterPoint) {
      integerDigits += seen ? 1 : 0;
    } else if (!seen) {
      ++zerosAfterPoint;
    }
  }
  int64_t order = integerDigits > 0 ? integerDigits - 1 : -(zerosAfterPoint + 1);
  if (p < end && (*p == 'e' || *p == 'E')) {
    ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '-' || *p == '+')) ++p;
    int64_t exponent = 0;
    // Saturated: any exponent beyond a billion is as far out of the float range as one at it.
    for (; p < end && IsDigit(*p); ++p) exponent = std::min<int64_t>(exponent * 10 + (*p - '0'), 1000000000);
    order += negative ? -exponent : exponent;
  }
  return order;
}

}  // namespace

TextFloat ReadTextFloat(const char* begin, const char* end) {
  TextFloat read;
  read.end = begin;
  const char* start = begin;
  // from_chars takes a "-" but not a "+"; a second sign is not a number.
  if (start < end && *start == '+') {
    ++start;
    if (start < end && (*start == '+' || *start == '-')) return read;
  }
  float value = 0.0f;
  const auto result = std::from_chars(start, end, value);
  if (result.ec == std::errc::invalid_argument) return read;
  read.end = result.ptr;
  const bool negative = start < end && *start == '-';
  if (result.ec == std::errc::result_out_of_range) {
    const char* digits = negative ? start + 1 : start;
    if (DecimalOrder(digits, result.ptr) < 0) {
      read.kind = TextFloat::Kind::Number;
      read.value = negative ? -0.0f : 0.0f;
    } else {
      read.kind = TextFloat::Kind::Refused;
      read.reason = "is beyond the float range";
      read.beyondRange = true;
    }
    return read;
  }
  if (std::isnan(value)) {
    read.kind = TextFloat::Kind::Refused;
    read.reason = "is not a number";
  } else if (std::isinf(value)) {
    read.kind = TextFloat::Kind::Refused;
    read.reason = "is infinite";
  } else {
    read.kind = TextFloat::Kind::Number;
    read.value = value;
  }
  return read;
}

TextInteger ReadTextInteger(std::string_view text) {
  TextInteger read;
  const bool negative = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), IsDigit)) return read;
  // Read with its sign, so the int's least value reads as itself.
  long long magnitude = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  const long long value = negative ? -magnitude : magnitude;
  if (failure == std::errc::result_out_of_range || value > std::numeric_limits<int>::max() ||
      value < std::numeric_limits<int>::min()) {
    read.kind = TextInteger::Kind::BeyondRange;
    read.value = negative ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return read;
  }
  read.kind = TextInteger::Kind::Number;
  read.value = static_cast<int>(value);
  return read;
}

std::string DescribeRefusedNumber(const char* begin, const TextFloat& read) {
  constexpr size_t kShown = 24;
  const std::string_view text(begin, static_cast<size_t>(read.end - begin));
  const std::string shown = text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
  return "\"" + shown + "\" " + read.reason;
}

int LineAt(std::string_view text, const char* at) {
  const char* stop = std::clamp(at, text.data(), text.data() + text.size());
  return 1 + static_cast<int>(std::count(text.data(), stop, '\n'));
}

}  // namespace oxu
