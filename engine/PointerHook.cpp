#include "engine/PointerHook.h"

#include <charconv>
#include <cstdlib>

namespace oxu {

namespace {

constexpr int kFarthest = 16384;

std::optional<int> ParseCoordinate(std::string_view text) {
  // One sign at most: from_chars takes a "-" of its own, so a "+" before it is a second sign.
  if (!text.empty() && text[0] == '+') {
    text.remove_prefix(1);
    if (text.empty() || text[0] == '+' || text[0] == '-') return std::nullopt;
  }
  int value = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size() || value < -kFarthest || value > kFarthest) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::optional<PointerPosition> ParsePointerSetting(std::string_view text, std::string* error) {
  const size_t comma = text.find(',');
  std::optional<int> x, y;
  if (comma != std::string_view::npos) {
    x = ParseCoordinate(text.substr(0, comma));
    y = ParseCoordinate(text.substr(comma + 1));
  }
  if (!x || !y) {
    if (error) {
      *error = "OXU_POINTER: \"" + std::string(text) + "\" is not X,Y: two whole window pixels from -16384 to 16384";
    }
    return std::nullopt;
  }
  return PointerPosition{*x, *y};
}

const std::optional<PointerPosition>& PointerFromEnvironment() {
  static const std::optional<PointerPosition> pointer = [] {
    const char* value = std::getenv("OXU_POINTER");
    return value && *value ? ParsePointerSetting(value, nullptr) : std::optional<PointerPosition>();
  }();
  return pointer;
}

}  // namespace oxu
