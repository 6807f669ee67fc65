// Where the stereo path stands the viewer before a scene: every scene of the program's tables states
// one (engine/ProgramTables.h), and the headset loop applies it after the scene's Update, before the
// eyes are drawn. The desktop never reads it: there a scene's own camera, or the eye matrices with the
// engine's eye offset as the scene leaves it, make the picture.
#pragma once
#include <cmath>
#include <limits>
#include <numbers>
#include <type_traits>
#include <vector>

#include "math/TVector.h"

class Part;

namespace oxu {

// The headset's tracking space puts a standing viewer on the floor's origin, eyes 1.6 m above it,
// looking down -z.
constexpr float kStandingEyeHeight = 1.6f;

struct HeadsetView {
  // The engine's EyeOffset on the stereo path: the translation of the scene that brings its subject
  // before the standing viewer.
  TVector eyeOffset;
  // Then the turn about the vertical through the viewer's floor point, degrees (the engine's
  // EyeTurn): a positive turn brings what lay on +x round to straight ahead.
  float turnDegrees = 0.0f;
  // Then the tilt about the level axis through the viewer's eyes, degrees (the engine's EyePitch): a
  // positive tilt brings what lay below level up to straight ahead, so a view from above is seen as
  // the desktop shows it.
  float pitchDegrees = 0.0f;
  // Then the size the viewer sees the scene at, about the viewer's floor point (the engine's
  // EyeScale): above 1 for a subject too small for a standing viewer's view, such as a statuette a
  // desktop camera circles from a hand's breadth away.
  float scale = 1.0f;
  // Set for an entry that draws no picture of its own into the eyes (its output is image windows or
  // files): why. The stereo path then leaves the eye offset as the scene's Update leaves it.
  const char* noPicture = nullptr;
  // How far the viewer sees, metres: the far plane the eye projections take while the scene plays
  // (VREngine2::farClip). 0 keeps the headset's own (60 from its start-up), or the one the scene
  // sets itself.
  float farPlane = 0.0f;

  static HeadsetView At(const TVector& offset) { return HeadsetView{offset, 0.0f, 0.0f, 1.0f, nullptr}; }
  static HeadsetView NoPicture(const char* why) { return HeadsetView{TVector(0, 0, 0), 0.0f, 0.0f, 1.0f, why}; }
  bool DrawsPicture() const { return noPicture == nullptr; }
};

// The eye offset that moves the scene point `subject` to eye height, `distance` metres ahead of a
// standing viewer.
inline TVector StandingViewerPlacement(const TVector& subject, float distance) {
  return TVector(-subject.x, kStandingEyeHeight - subject.y, -distance - subject.z);
}

// The steepest a standing viewer looks down at a subject: tan 25 degrees, the subject's middle in the
// lower middle of the headset's view (55 degrees below level at its edge).
constexpr float kSteepestLook = 0.47f;

namespace detail {

// How a desktop camera looks: its unit direction across the ground (fx, fz; -z when it looks
// straight down), its distance across the ground and its drop to the target, and whether it looks
// down more steeply than kSteepestLook.
struct DesktopLook {
  float fx = 0, fz = -1, across = 0, drop = 0;
  bool fromAbove = false;
  // The distance the viewer is walked along: across the ground for a level look, the whole line of
  // sight for a view from above.
  float Distance() const { return fromAbove ? std::hypot(across, drop) : across; }
};

inline DesktopLook LookOf(const TVector& eye, const TVector& target) {
  DesktopLook look;
  const float fx = target.x - eye.x, fz = target.z - eye.z;
  look.across = std::hypot(fx, fz);
  if (look.across >= 1e-4f) {
    look.fx = fx / look.across;
    look.fz = fz / look.across;
  }
  look.drop = eye.y - target.y;
  look.fromAbove = look.drop > kSteepestLook * look.across;
  return look;
}

}  // namespace detail

// Stands the viewer where a desktop camera at `eye` looking at `target` stands, `closer` metres
// nearer the target across the ground (never nearer than 0.5 m), eyes at the camera's height, turned
// to look where the camera looks across the ground: the desktop's shot, seen standing. A camera that
// looks down more steeply than kSteepestLook (a view from above: a floor, a ring seen from overhead)
// is stood in at its own eye, the scene tilted about the eyes' level axis so that its target lies
// straight ahead: a standing viewer sees what the desktop shows, where a level look would graze it.
inline HeadsetView FromDesktopCamera(const TVector& eye, const TVector& target, float closer = 0.0f) {
  const auto degrees = [](double radians) { return static_cast<float>(radians * 180.0 / std::numbers::pi); };
  const detail::DesktopLook look = detail::LookOf(eye, target);
  HeadsetView view;
  if (look.fromAbove) {
    const float distance = look.Distance();
    const float walk = std::fmin(closer, distance - 0.5f);
    const float k = walk > 0 ? walk / distance : 0.0f;
    view = HeadsetView::At(StandingViewerPlacement(eye + (target - eye) * k, 0.0f));
    view.pitchDegrees = degrees(std::atan2(look.drop, look.across));
  } else {
    float across = look.across;
    const float walk = std::fmin(closer, across - 0.5f);
    if (walk > 0) across -= walk;
    view = HeadsetView::At(
        StandingViewerPlacement(TVector(target.x - look.fx * across, eye.y, target.z - look.fz * across), 0.0f));
  }
  view.turnDegrees = degrees(std::atan2(look.fx, -look.fz));
  return view;
}

// The share of a desktop camera's distance at which the headset stands the viewer before the
// production scenes' subjects. The desktop's view is 40 to 55 degrees high where the headset's is
// 110, so a subject the desktop frames large would be small from the camera's own place: at half
// its distance it is seen at twice that size.
constexpr float kDesktopShotShare = 0.5f;

// A flat thing a scene draws that the desktop camera looks through at its subject (a smog slice, a
// haze quad): the rectangle at `at` on the axis `axis` (0 x, 1 y, 2 z), spanning `low` to `high` on
// the other two axes (the component on `axis` unused).
struct Veil {
  int axis = 2;
  float at = 0.0f;
  TVector low, high;
};

// How far FromDesktopCamera may bring the viewer from a camera at `eye` looking at `target` (its
// `closer`) and leave every veil that hangs between the camera and `subject` between them, `margin`
// metres before the nearest: the viewer walks up to the haze, not through it. Unlimited (infinity)
// where no veil hangs between them; 0 where the camera stands closer than the margin to one.
inline float WalkBeforeVeils(const TVector& eye, const TVector& target, const TVector& subject,
                             const std::vector<Veil>& veils, float margin = 0.1f) {
  const detail::DesktopLook look = detail::LookOf(eye, target);
  // The way the viewer walks: across the ground for a level look, along the line of sight from above.
  TVector way(look.fx, 0.0f, look.fz);
  if (look.fromAbove) way = (target - eye) * (1.0f / look.Distance());
  const auto along = [](const TVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  float most = std::numeric_limits<float>::infinity();
  for (const Veil& veil : veils) {
    const float fromEye = along(eye, veil.axis) - veil.at, fromSubject = along(subject, veil.axis) - veil.at;
    if (fromEye * fromSubject >= 0.0f) continue;  // both on one side
    // Where the line of sight from the camera to the subject passes the veil's plane: inside the veil?
    const TVector crossing = eye + (subject - eye) * (fromEye / (fromEye - fromSubject));
    bool inside = true;
    for (int other = 0; other < 3; ++other)
      if (other != veil.axis)
        inside = inside && along(crossing, other) >= along(veil.low, other) && along(crossing, other) <= along(veil.high, other);
    if (!inside) continue;
    const float approach = -along(way, veil.axis) * (fromEye > 0.0f ? 1.0f : -1.0f);
    if (approach <= 0.0f) continue;  // the walk leads away from it
    most = std::fmin(most, std::fmax(0.0f, (std::fabs(fromEye) - margin) / approach));
  }
  return most;
}

// FromDesktopCamera with the viewer brought toward `subject`, a point of what the shot shows ahead
// of the camera (its target, or something the camera looks past its target at), until it stands at
// `share` of the camera's distance from it along the camera's look (across the ground for a level
// look, along the line of sight for a view from above): every shot of a moving camera brought
// nearer by the same factor, a close shot as much as a distant one, and never past its subject, nor
// more than `farthest` (WalkBeforeVeils: not through what the camera looks through at it).
inline HeadsetView FromDesktopCameraToward(const TVector& eye, const TVector& target, const TVector& subject,
                                           float share = kDesktopShotShare,
                                           float farthest = std::numeric_limits<float>::infinity()) {
  const detail::DesktopLook look = detail::LookOf(eye, target);
  const TVector to = subject - eye;
  float ahead = to.x * look.fx + to.z * look.fz;
  if (look.fromAbove) {
    const float distance = look.Distance();
    ahead = (to.x * (target.x - eye.x) + to.y * (target.y - eye.y) + to.z * (target.z - eye.z)) / distance;
  }
  return FromDesktopCamera(eye, target, std::fmin((1.0f - share) * std::fmax(ahead, 0.0f), farthest));
}

// The same toward the camera's own target.
inline HeadsetView FromDesktopCameraAtShare(const TVector& eye, const TVector& target,
                                            float share = kDesktopShotShare,
                                            float farthest = std::numeric_limits<float>::infinity()) {
  return FromDesktopCameraToward(eye, target, target, share, farthest);
}

// How large a standing viewer is shown a model smaller than that: its largest side grown to 1.2 m.
constexpr float kShownSize = 1.2f;

// The placement that stands a box (corners low and high, in the scene) before the viewer: its centre
// at eye height, as far off as makes the whole box fit the headset's view with room about it (the
// view is 100 degrees across: over a distance each side), at least `nearest` away. A box smaller
// than kShownSize is shown grown to it, so a statuette that the desktop camera circles from a hand's
// breadth away stands before the viewer as a statue.
inline HeadsetView PlaceBox(const TVector& low, const TVector& high, float nearest) {
  const TVector centre = (low + high) * 0.5f;
  const TVector size = high - low;
  const float extent = std::fmax(std::fmax(std::fabs(size.x), std::fabs(size.y)), std::fabs(size.z));
  const float scale = extent > 0.0f ? std::fmax(1.0f, kShownSize / extent) : 1.0f;
  const float distance = std::fmax(nearest, 0.8f * extent * scale);
  // The eye pass shows scale x (p + offset): the centre lands at eye height, `distance` ahead.
  HeadsetView view =
      HeadsetView::At(TVector(-centre.x, kStandingEyeHeight / scale - centre.y, -distance / scale - centre.z));
  view.scale = scale;
  return view;
}

// PlaceBox seen the way a desktop camera at `eye` looking at `target` sees it: turned to the camera's
// look across the ground and, for a camera that looks down more steeply than kSteepestLook, tilted
// so that the box's centre lies straight ahead at PlaceBox's distance down the camera's line of sight:
// a subject the desktop shows from above (its lit top) is seen from above, not edge-on at eye height.
inline HeadsetView PlaceBoxAsSeenFrom(const TVector& low, const TVector& high, float nearest, const TVector& eye,
                                      const TVector& target) {
  const auto degrees = [](double radians) { return static_cast<float>(radians * 180.0 / std::numbers::pi); };
  const detail::DesktopLook look = detail::LookOf(eye, target);
  HeadsetView view = PlaceBox(low, high, nearest);
  const TVector centre = (low + high) * 0.5f;
  view.turnDegrees = degrees(std::atan2(look.fx, -look.fz));
  if (look.fromAbove) view.pitchDegrees = degrees(std::atan2(look.drop, look.across));
  // Where the centre must lie before the tilt and the turn (the eye pass turns, tilts about eye
  // height, then scales) so that it ends straight ahead at eye height.
  const float s = view.scale;
  const float ahead = -(view.eyeOffset.z + centre.z) * s;  // PlaceBox's distance
  const double p = static_cast<double>(view.pitchDegrees) * std::numbers::pi / 180.0;
  const float cp = static_cast<float>(std::cos(p)), sp = static_cast<float>(std::sin(p));
  const float y = kStandingEyeHeight / s - kStandingEyeHeight, z = -ahead / s;  // about the tilt's axis
  const TVector beforeTilt(0.0f, kStandingEyeHeight + y * cp + z * sp, -y * sp + z * cp);
  const double a = static_cast<double>(view.turnDegrees) * std::numbers::pi / 180.0;
  const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
  const TVector beforeTurn(beforeTilt.x * ca - beforeTilt.z * sa, beforeTilt.y, beforeTilt.x * sa + beforeTilt.z * ca);
  view.eyeOffset = beforeTurn - centre;
  return view;
}

// A scene's placement, read from the scene object of the class that the table entry makes.
using HeadsetPlacer = HeadsetView (*)(const Part& scene);

// The placer of a scene class: its own `HeadsetView HeadsetPlacement() const`. The class must
// declare it itself: one inherited from a base scene would place the subject the base draws.
template <typename Scene>
HeadsetView PlaceOf(const Part& scene) {
  static_assert(std::is_same_v<decltype(&Scene::HeadsetPlacement), HeadsetView (Scene::*)() const>,
                "every scene of the program's tables declares its own HeadsetView HeadsetPlacement() const");
  return static_cast<const Scene&>(scene).HeadsetPlacement();
}

}  // namespace oxu
