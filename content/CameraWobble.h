// The recorded hand-held camera wobble, "try1.sav": 28-byte little-endian records, no header
// (float32 x, y, z, float64 first extra number, float64 second extra number).
//
// The wobble is smooth periodic noise (sampled around a circle, so the last record flows into the
// first): x and y sway within about -1 to 1, z within about -0.3 to 0.3, and the two extra numbers
// (a slow roll and a zoom breathing) within about -1 to 1. Scenes scale it to taste.
// CPU only; any thread may call these.
#pragma once
#include <string>

namespace content {

constexpr int kCameraRecordBytes = 28;

bool WriteCameraWobble(const std::string& path, int records);

}  // namespace content
