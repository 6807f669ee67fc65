// OXU_POINTER=X,Y: the pointer stands at window pixel (X, Y) on every frame, whatever the X server's
// pointer does. The scenes whose cameras and sliders follow the mouse then draw the same picture on
// every run: on a shared virtual display the real pointer lies wherever the last window put it, or in
// none of the windows at all. The buttons and the wheel stay the real ones.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace oxu {

struct PointerPosition {
  int x = 0;
  int y = 0;
};

// "X,Y": two whole numbers of window pixels, each from -16384 to 16384 (a sign allowed, no spaces).
// Anything else is refused with a line naming the value in *error.
std::optional<PointerPosition> ParsePointerSetting(std::string_view text, std::string* error);

// The setting as the program found it at its first call; nothing when OXU_POINTER is unset, empty
// or malformed (a malformed one ends the program at start-up, before any frame asks).
const std::optional<PointerPosition>& PointerFromEnvironment();

}  // namespace oxu
