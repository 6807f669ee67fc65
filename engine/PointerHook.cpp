/*
 * Splits the text of OXU_POINTER at its first comma and puts both halves through the same
 * whole-number and range check; the value found in the environment is parsed once and kept for
 * later calls.
 */
#include "engine/PointerHook.h"

#include <cstdlib>

#include "platform/TextNumber.h"

namespace oxu {

namespace {

constexpr int kFarthest = 16384;

// A whole number (platform/TextNumber.h) within the farthest a window pixel may lie.
std::optional<int> ParseCoordinate(std::string_view text) {
  const TextInteger read = ReadTextInteger(text);
  if (!read.Read() || read.value < -kFarthest || read.value > kFarthest) return std::nullopt;
  return read.value;
}

}  // namespace

std::optional<PointerPosition> ParsePointerSetting(std::string_view text, std::string* error) {
  const size_t comma = text.find(',');
  std::optional<int> x, y;
  if (comma != std::string_view::npos) {
    x = ParseCoordinate(text.substr(0, comma));
    // The second half takes everything after the first comma, so "3,4,5" hands "4,5" to
    // ParseCoordinate.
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
  // Initialised by the first call alone, so a later change to the environment goes unseen.
  static const std::optional<PointerPosition> pointer = [] {
    const char* value = std::getenv("OXU_POINTER");
    return value && *value ? ParsePointerSetting(value, nullptr) : std::optional<PointerPosition>();
  }();
  return pointer;
}

}  // namespace oxu
