// Every entry of the program's scene table states where the headset stands the viewer: a placement
// (an eye offset and a turn about the vertical, both finite) or why it draws no picture of its own.
// The scenes whose subject is placed for their desktop camera stand it before the viewer: after one
// Update, the table's placement moves each subject point into the simulated headset's view from a
// standing viewer (head at (0, 1.6, 0.3) looking down -z), more than a metre away; on the desktop the
// same Update leaves the eye offset as it was. The production scenes, and the prototypes that draw
// beyond the headset's own far plane, are seen out to their desktop camera's far plane.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Part.h"
#include "engine/ProgramTables.h"
#include "assets/CameraPath.h"
#include "math/TVector.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/Part_ParticleShadowForest.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"
#include "prototypes/Part_GeometryShadowObjb.h"

namespace {

struct SubjectCase {
  const char* scene;
  const char* subject;
  std::vector<TVector> points;  // in the scene's own coordinates
};

// The pedestal raised by the controller's height `lift`: the rim of the plinth's foot and of its top
// (1.6 about the axis, 4 and 1.9 below the lift) and the outer edge of the ring over it (1.16 about
// the axis, 2.2 up), at four points round each.
std::vector<TVector> PedestalPoints(float lift) {
  std::vector<TVector> points;
  for (const auto& [radius, y] : {std::pair{1.6f, lift - 4.0f}, std::pair{1.6f, lift - 1.9f}, std::pair{1.16f, 2.26f}})
    for (const auto& [x, z] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
      points.push_back(TVector(radius * x, y, radius * z));
  return points;
}

// The walker raised by the controller's height `lift`: its feet and the top of its head (95 and 74 of
// the motion's centimetres below and above its hip, at a fiftieth and then a tenth).
std::vector<TVector> WalkerPoints(float lift) { return {TVector(0, lift - 0.19f, 0), TVector(0, lift + 0.148f, 0)}; }

// What each scene shows, as its desktop camera frames it.
const std::vector<SubjectCase>& Subjects() {
  // The recorded figure of the rain pictures: head, chest and feet on the picture's plane.
  const std::vector<TVector> recordedFigure = {TVector(0, 0.62f, 0.16f), TVector(0, 0, 0.16f), TVector(0, -1.07f, 0.16f)};
  static const std::vector<SubjectCase> cases = {
      {"Part_KinectEffectBetween", "the recorded figure", recordedFigure},
      {"Part_KinectEffect", "the recorded figure", recordedFigure},
      // A figure 1.5 m from the sensor at (0, 2, 2), seen through the sensor's lens.
      {"Part_KinectRecorder", "the recorded figure", {TVector(0, 2.51f, 0.5f), TVector(0, 1.31f, 0.5f)}},
      {"Part_Sea", "the statue", {TVector(0, 1.9f, 0), TVector(0, 0.1f, 0)}},
      {"Part_Start", "the opening picture", {TVector(-1.5f, 2, 0), TVector(1.5f, 2, 0)}},
      {"Part_ParticleShadowHug", "the winged figure", {TVector(0, 0.5f, -2.5f), TVector(0, 0.5f, 2.5f)}},
      {"Part_Lidar", "the walking figures", {TVector(0, 1, 12), TVector(0, 2, 12)}},
      {"Part_Lidar2", "the walking figures", {TVector(0, 1, 12), TVector(0, 2, 12)}},
      {"Part_Pedestal", "the plinth and its ring", PedestalPoints(0.0f)},
      {"Part_AvatarWalk", "the walker", WalkerPoints(0.0f)},
      {"Part_ParticleShadow", "the walker and the statues", {TVector(0, 0.5f, 0), TVector(0, 3, 0)}},
      {"Part_ParticleShadowSkull", "the statues", {TVector(0, 1.8f, 0)}},
      {"Part_ParticleShadowForest", "the figure and its trees", {TVector(0.2f, 0, 0), TVector(0.2f, 2, 0)}},
      {"Part_ParticleShadowBoat", "the boat", {TVector(0, 0, 1.4f), TVector(0, 1, 1.4f)}},
  };
  return cases;
}

constexpr float kPi = 3.14159265f;

// The simulated headset's first pose: a standing viewer's head at (0, 1.6, 0.3) looking down -z,
// a frustum of 100 x 110 degrees.
void ExpectInView(const TVector& point, const char* what) {
  const TVector head(0, 1.6f, 0.3f);
  const TVector d = point - head;
  SCOPED_TRACE(std::string(what) + " at (" + std::to_string(point.x) + ", " + std::to_string(point.y) + ", " +
               std::to_string(point.z) + ")");
  EXPECT_LT(d.z, 0.0f) << "behind or beside the viewer";
  const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  EXPECT_GT(distance, 1.0f) << "within a metre of the viewer's eyes";
  EXPECT_LT(distance, 25.0f);
  const float ahead = -d.z;
  EXPECT_LT(std::atan2(std::fabs(d.x), ahead), 45.0f * kPi / 180.0f) << "beside the view";
  EXPECT_LT(std::atan2(std::fabs(d.y), ahead), 50.0f * kPi / 180.0f) << "above or below the view";
}

// The scene point as the placed eye sees it: moved by the offset, then turned about the vertical.
TVector Placed(const TVector& point, const oxu::HeadsetView& view) {
  const TVector moved = point + view.eyeOffset;
  const double a = static_cast<double>(view.turnDegrees) * kPi / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  const TVector turned(c * moved.x + s * moved.z, moved.y, c * moved.z - s * moved.x);
  // The tilt about the level axis through the eyes, then the scale about the floor's origin.
  const double p = static_cast<double>(view.pitchDegrees) * kPi / 180.0;
  const float cp = static_cast<float>(std::cos(p)), sp = static_cast<float>(std::sin(p));
  const float y = turned.y - oxu::kStandingEyeHeight;
  const TVector tilted(turned.x, oxu::kStandingEyeHeight + cp * y - sp * turned.z, sp * y + cp * turned.z);
  return tilted * view.scale;
}

// Where in the scene a point of the placed eye's space lies: Placed undone.
TVector Unplaced(const TVector& point, const oxu::HeadsetView& view) {
  const TVector grown = point * (1.0f / view.scale);
  const double p = static_cast<double>(view.pitchDegrees) * kPi / 180.0;
  const float cp = static_cast<float>(std::cos(p)), sp = static_cast<float>(std::sin(p));
  const float y = grown.y - oxu::kStandingEyeHeight;
  const TVector untilted(grown.x, oxu::kStandingEyeHeight + cp * y + sp * grown.z, -sp * y + cp * grown.z);
  const double a = static_cast<double>(view.turnDegrees) * kPi / 180.0;
  const float c = static_cast<float>(std::cos(a)), s = static_cast<float>(std::sin(a));
  const TVector unturned(c * untilted.x - s * untilted.z, untilted.y, s * untilted.x + c * untilted.z);
  return unturned - view.eyeOffset;
}

TEST(HeadsetPlacement, EveryTableEntryStatesAPlacementOrWhyItDrawsNone) {
  for (const oxu::SceneChoice& choice : oxu::ProgramScenes()) {
    SCOPED_TRACE(std::string(choice.name));
    ASSERT_NE(choice.headset, nullptr);
    std::unique_ptr<Part> scene(choice.make());
    const oxu::HeadsetView view = choice.headset(*scene);
    if (!view.DrawsPicture()) {
      EXPECT_GT(std::strlen(view.noPicture), 10u) << "says why";
      continue;
    }
    EXPECT_TRUE(std::isfinite(view.eyeOffset.x) && std::isfinite(view.eyeOffset.y) && std::isfinite(view.eyeOffset.z));
    EXPECT_TRUE(std::isfinite(view.turnDegrees));
  }
}

// A desktop camera stood in: the viewer where the camera stands, its target straight ahead at the
// camera's distance across the ground, whichever way the camera looks; a camera looking down from
// above more steeply than kSteepestLook is stood in at its own eye with the scene tilted, its target
// straight ahead at its whole distance.
TEST(HeadsetPlacement, FromDesktopCameraPutsTheTargetStraightAhead) {
  const struct {
    TVector eye, target;
  } cases[] = {{TVector(0, 2, 5), TVector(0, 1, 0)},     {TVector(13, 0.5f, 0), TVector(0, 0.5f, 0)},
               {TVector(0, 2, 0), TVector(0, 2, 1)},     {TVector(-3, 1, -4), TVector(2, 0, 1)},
               {TVector(1, 68, -55), TVector(1, 2, 10)}, {TVector(0, 9, 0.5f), TVector(0, 0, 0)},
               {TVector(2, 6, 3), TVector(2, 0, 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eye.y);
    const oxu::HeadsetView view = oxu::FromDesktopCamera(c.eye, c.target);
    const TVector eye = Placed(c.eye, view), target = Placed(c.target, view);
    const float across = std::hypot(c.target.x - c.eye.x, c.target.z - c.eye.z);
    const float drop = c.eye.y - c.target.y;
    const bool fromAbove = drop > oxu::kSteepestLook * across;
    EXPECT_EQ(view.pitchDegrees != 0.0f, fromAbove);
    EXPECT_NEAR(eye.x, 0, 1e-4f);
    EXPECT_NEAR(eye.y, oxu::kStandingEyeHeight, 1e-4f);
    EXPECT_NEAR(eye.z, 0, 1e-4f);
    EXPECT_NEAR(target.x, 0, 1e-3f);
    if (fromAbove) {
      EXPECT_NEAR(target.y, oxu::kStandingEyeHeight, 2e-3f);
      EXPECT_NEAR(target.z, -std::hypot(across, drop), 2e-3f);
    } else {
      EXPECT_NEAR(target.z, -across, 2e-3f);
      EXPECT_NEAR(target.y - eye.y, c.target.y - c.eye.y, 1e-4f);
    }
  }
}

// The same cameras stood in at half their distance: the target still straight ahead, at half the
// distance across the ground (along the line of sight from above); a subject the camera looks past
// its target at is walked toward instead, the viewer stopping at half the way to it, before it.
TEST(HeadsetPlacement, ADesktopShotBroughtNearerKeepsItsTargetAheadAndStopsBeforeItsSubject) {
  const struct {
    TVector eye, target;
  } cases[] = {{TVector(0, 2, 5), TVector(0, 1, 0)},     {TVector(13, 0.5f, 0), TVector(0, 0.5f, 0)},
               {TVector(-3, 1, -4), TVector(2, 0, 1)},   {TVector(1, 68, -55), TVector(1, 2, 10)},
               {TVector(0, 9, 0.5f), TVector(0, 0, 0)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eye.y);
    const oxu::HeadsetView view = oxu::FromDesktopCameraAtShare(c.eye, c.target);
    const TVector target = Placed(c.target, view);
    const float across = std::hypot(c.target.x - c.eye.x, c.target.z - c.eye.z);
    const float drop = c.eye.y - c.target.y;
    EXPECT_NEAR(target.x, 0, 1e-3f);
    if (drop > oxu::kSteepestLook * across) {
      EXPECT_NEAR(target.y, oxu::kStandingEyeHeight, 2e-3f);
      EXPECT_NEAR(target.z, -0.5f * std::hypot(across, drop), 2e-3f);
    } else {
      EXPECT_NEAR(target.z, -0.5f * across, 2e-3f);
    }
  }
  // A camera at (0, 1, -18) looking at the origin past a subject at (0, 1.3, -10): the viewer stands
  // 4 m before the subject, the target still straight ahead.
  const oxu::HeadsetView view = oxu::FromDesktopCameraToward(TVector(0, 1, -18), TVector(0, 0, 0), TVector(0, 1.3f, -10));
  const TVector subject = Placed(TVector(0, 1.3f, -10), view), target = Placed(TVector(0, 0, 0), view);
  EXPECT_NEAR(subject.z, -4.0f, 1e-3f);
  EXPECT_NEAR(target.x, 0, 1e-3f);
  EXPECT_NEAR(target.z, -14.0f, 1e-3f);
}

TEST(HeadsetPlacement, EachSceneStandsItsSubjectBeforeAStandingViewer) {
  for (const SubjectCase& c : Subjects()) {
    SCOPED_TRACE(c.scene);
    const oxu::SceneChoice* choice = oxu::FindScene(c.scene);
    ASSERT_NE(choice, nullptr);
    std::unique_ptr<Part> scene(choice->make());
    Data_Interface engine;
    engine.DeltaTime = 0.01f;
    engine.VRMode = true;
    scene->Update(&engine);
    const oxu::HeadsetView view = choice->headset(*scene);
    ASSERT_TRUE(view.DrawsPicture());
    for (const TVector& point : c.points) ExpectInView(Placed(point, view), c.subject);
  }
}

// The pedestal scenes raise what they stand on it by the controller's height: wherever the hand holds
// it, the plinth and its ring are both seen whole, and the walker stands grown to about 1.2 m (its
// 0.34 m a doll of a hundred pixels in the eye otherwise), a metre or so before the viewer.
TEST(HeadsetPlacement, ThePedestalScenesStandWhatTheyRaiseInViewWhereverTheHandHoldsIt) {
  for (const float lift : {0.0f, 0.8f, 1.1f, 1.5f}) {
    SCOPED_TRACE("controller at " + std::to_string(lift));
    Data_Interface engine;
    engine.DeltaTime = 0.01f;
    engine.VRMode = true;
    engine.ControllerPosition[1] = lift;
    for (const auto& [name, points] : {std::pair{"Part_Pedestal", PedestalPoints(lift)},
                                       std::pair{"Part_AvatarWalk", WalkerPoints(lift)}}) {
      SCOPED_TRACE(name);
      const oxu::SceneChoice* choice = oxu::FindScene(name);
      ASSERT_NE(choice, nullptr);
      std::unique_ptr<Part> scene(choice->make());
      scene->Update(&engine);
      const oxu::HeadsetView view = choice->headset(*scene);
      for (const TVector& point : points) ExpectInView(Placed(point, view), name);
      if (std::string(name) == "Part_AvatarWalk") {
        const TVector feet = Placed(points[0], view), head = Placed(points[1], view);
        EXPECT_NEAR(head.y - feet.y, 1.2f, 0.05f) << "the walker's height as seen";
        EXPECT_LT(-0.5f * (feet.z + head.z), 1.5f) << "the walker's distance";
      }
    }
  }
}

// The boat scene's shots, brought nearer: at each time what the desktop frames (the boat at 6.25 s,
// the heads at 41.5 s, the eyes the camera looks past its target at from 43 s on) stands in view at
// about half the desktop camera's distance from it, never behind the viewer.
TEST(HeadsetPlacement, TheBoatScenesShotsStandTheirSubjectAtHalfTheCamerasDistance) {
  const struct {
    float t;
    TVector subject;
  } shots[] = {{6.25f, TVector(0, 0.5f, 1.4f)},  {41.5f, TVector(0, 0.5f, 0)},     {48.6f, TVector(0, 1.3f, -10)},
               {50.8f, TVector(0, 1.3f, -10)}, {59.6f, TVector(0, 1.3f, -10)}};
  const oxu::SceneChoice* choice = oxu::FindScene("Part_ParticleShadowBoat");
  ASSERT_NE(choice, nullptr);
  std::unique_ptr<Part> scene(choice->make());
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.t);
    scene->time = shot.t;
    const Part_ParticleShadowBoat::Camera camera =
        Part_ParticleShadowBoat::CameraAt(shot.t, 0.0f, 0.0f, CameraPath());
    const oxu::HeadsetView view = choice->headset(*scene);
    const TVector seen = Placed(shot.subject, view);
    ExpectInView(seen, "the shot's subject");
    const TVector head(0, oxu::kStandingEyeHeight, 0);
    const float desktop = (shot.subject - camera.eye).Length();
    EXPECT_LT((seen - head).Length(), 0.65f * desktop) << "as far as the desktop camera stands: " << desktop;
  }
}

// A box seen as a desktop camera sees it: its centre straight ahead at eye height, as far off as
// PlaceBox stands it, and the camera's eye straight behind the viewer, so that the box is seen from
// the camera's side and, where the camera looks down more steeply than kSteepestLook, from above:
// its top, not its edge at eye height.
TEST(HeadsetPlacement, ABoxIsSeenFromTheSideAndTheHeightItsDesktopCameraSeesItFrom) {
  const struct {
    TVector low, high, eye;
  } cases[] = {{TVector(-0.3f, 0.2f, -0.2f), TVector(0.3f, 0.3f, 0.2f), TVector(1.8f, 12, 17.9f)},
               {TVector(-1, 0, -1), TVector(1, 2, 1), TVector(0, 1.5f, 6)},
               {TVector(2, 1, 2), TVector(2.1f, 1.1f, 2.1f), TVector(-3, 9, -4)},
               {TVector(0, 0, 0), TVector(3, 0.5f, 4), TVector(10, 4, 2)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.eye.y);
    const TVector centre = (c.low + c.high) * 0.5f;
    const oxu::HeadsetView view = oxu::PlaceBoxAsSeenFrom(c.low, c.high, 0.6f, c.eye, centre);
    const oxu::HeadsetView level = oxu::PlaceBox(c.low, c.high, 0.6f);
    EXPECT_EQ(view.scale, level.scale);
    const TVector seen = Placed(centre, view), eye = Placed(c.eye, view);
    EXPECT_NEAR(seen.x, 0, 1e-3f);
    EXPECT_NEAR(seen.y, oxu::kStandingEyeHeight, 1e-3f);
    EXPECT_NEAR(seen.z, Placed(centre, level).z, 1e-3f);
    EXPECT_NEAR(eye.x, 0, 2e-3f) << "the camera's side";
    EXPECT_GT(eye.z, 0.0f) << "the camera behind the viewer";
    const float drop = c.eye.y - centre.y, across = std::hypot(c.eye.x - centre.x, c.eye.z - centre.z);
    if (drop > oxu::kSteepestLook * across) {
      EXPECT_NEAR(view.pitchDegrees, std::atan2(drop, across) * 180.0f / kPi, 1e-3f);
      EXPECT_NEAR(eye.y, oxu::kStandingEyeHeight, 3e-3f) << "the camera on the line of sight";
    } else {
      EXPECT_EQ(view.pitchDegrees, 0.0f);
    }
  }
}

// The strata: their desktop camera looks down at them at about 34 degrees as it circles; the headset
// sees them from there, their middle straight ahead, at every time of the orbit.
TEST(HeadsetPlacement, TheStrataAreSeenFromAboveAsTheirDesktopCameraSeesThem) {
  const oxu::SceneChoice* choice = oxu::FindScene("Part_GeometryShadowObjbRupture");
  ASSERT_NE(choice, nullptr);
  std::unique_ptr<Part> scene(choice->make());
  for (const float t : {1.0f, 9.0f, 30.0f}) {
    SCOPED_TRACE(t);
    scene->time = t;
    const oxu::HeadsetView view = choice->headset(*scene);
    EXPECT_NEAR(view.pitchDegrees, std::atan2(2.0f, 3.0f) * 180.0f / kPi, 0.01f);
    const TVector camera = Part_GeometryShadowObjbRupture::CameraEye(t, 0.0f, 0.0f);
    const TVector eye = Placed(camera, view);
    EXPECT_NEAR(eye.x, 0, 0.01f);
    EXPECT_GT(eye.z, 0.0f);
  }
}

// A viewer brought nearer walks up to what the camera looks through at its subject, never through it.
TEST(HeadsetPlacement, AViewerBroughtNearerStopsBeforeTheVeilsItsCameraLooksThrough) {
  const float unlimited = std::numeric_limits<float>::infinity();
  const oxu::Veil slices[] = {{2, 8.3f, TVector(-8, -8, 0), TVector(8, 8, 0)}, {2, 6.0f, TVector(-8, -8, 0), TVector(8, 8, 0)}};
  const struct {
    const char* what;
    TVector eye, target;
    std::vector<oxu::Veil> veils;
    float walk;
  } cases[] = {
      {"two slices between: stops 0.1 m before the nearer", TVector(0, 1, 10), TVector(0, 1, 0), {slices[0], slices[1]}, 1.6f},
      {"a slice beyond the subject", TVector(0, 1, 10), TVector(0, 1, 0), {{2, -2, TVector(-8, -8, 0), TVector(8, 8, 0)}}, unlimited},
      {"a slice the line of sight passes beside", TVector(0, 1, 10), TVector(0, 1, 0), {{2, 5, TVector(2, -8, 0), TVector(8, 8, 0)}}, unlimited},
      {"the camera within the margin of one", TVector(0, 1, 8.35f), TVector(0, 1, 0), {slices[0]}, 0.0f},
      {"a slanting look, walked across the ground", TVector(4, 1, 10), TVector(0, 1, 0), {slices[0]}, 1.6f * std::hypot(4.0f, 10.0f) / 10.0f},
      {"a floor under a level look", TVector(0, 2, 10), TVector(0, 1.5f, 0), {{1, 0, TVector(-8, 0, -8), TVector(8, 0, 12)}}, unlimited},
      {"a layer under a view from above, walked along the line of sight", TVector(0, 9, 3), TVector(0, 0, 0),
       {{1, 4, TVector(-8, 0, -8), TVector(8, 0, 8)}}, 4.9f * std::hypot(9.0f, 3.0f) / 9.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const float walk = oxu::WalkBeforeVeils(c.eye, c.target, c.target, c.veils);
    if (std::isinf(c.walk)) {
      EXPECT_TRUE(std::isinf(walk)) << walk;
    } else {
      EXPECT_NEAR(walk, c.walk, 1e-3f);
    }
  }
}

// The scenes that draw smog slices between their camera and their subject, walked over their clocks:
// every slice the desktop camera looks through at the subject still hangs ahead of the viewer, on the
// line to the subject (the forest's red haze behind its figure at 16 s among them), while the viewer
// is still brought nearer where no slice stands in the way (the rainbow's crowd at 8.8 s, up to its
// nearest people).
TEST(HeadsetPlacement, TheSmogStaysBetweenTheViewerAndTheSubjectItsCameraLooksThroughItAt) {
  struct Shot {
    TVector eye, target, subject;
    std::vector<oxu::Veil> veils;
  };
  const struct {
    const char* scene;
    float end;
    std::function<Shot(float)> shot;
  } scenes[] = {
      {"Part_ParticleShadowForest", Part_ParticleShadowForest::kEndTime,
       [](float t) {
         const auto camera = Part_ParticleShadowForest::CameraAt(t);
         return Shot{camera.eye, camera.target, camera.target, Part_ParticleShadowForest::SmogVeils()};
       }},
      {"Part_ParticleShadowRainbow", static_cast<float>(Part_ParticleShadowRainbow::kEndTime),
       [](float t) {
         const auto camera = Part_ParticleShadowRainbow::CameraAt(t, 0.0f, CameraPath());
         return Shot{camera.eye, camera.target, camera.target, Part_ParticleShadowRainbow::SmogVeils(t)};
       }},
      {"Part_ParticleShadowSkull", Part_ParticleShadowSkull::kEndTime,
       [](float t) {
         const auto camera = Part_ParticleShadowSkull::CameraAt(t);
         return Shot{camera.eye, camera.target, camera.target, Part_ParticleShadowSkull::SmogVeils()};
       }},
      {"Part_ParticleShadowBoat", static_cast<float>(Part_ParticleShadowBoat::kEndTime),
       [](float t) {
         const auto camera = Part_ParticleShadowBoat::CameraAt(t, 0.0f, 0.0f, CameraPath());
         const TVector subject = t >= Part_ParticleShadowBoat::kEyesShotTime ? Part_ParticleShadowBoat::EyesPlace() : camera.target;
         return Shot{camera.eye, camera.target, subject, Part_ParticleShadowBoat::SmogVeils(t)};
       }},
  };
  const auto along = [](const TVector& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
  for (const auto& s : scenes) {
    SCOPED_TRACE(s.scene);
    const oxu::SceneChoice* choice = oxu::FindScene(s.scene);
    ASSERT_NE(choice, nullptr);
    std::unique_ptr<Part> scene(choice->make());
    int between = 0;
    for (float t = 0.25f; t < s.end; t += 0.5f) {
      SCOPED_TRACE(t);
      scene->time = t;
      const Shot shot = s.shot(t);
      const oxu::HeadsetView view = choice->headset(*scene);
      for (const oxu::Veil& veil : shot.veils) {
        const float fromEye = along(shot.eye, veil.axis) - veil.at, fromSubject = along(shot.subject, veil.axis) - veil.at;
        if (fromEye * fromSubject >= 0.0f) continue;
        const TVector crossing = shot.eye + (shot.subject - shot.eye) * (fromEye / (fromEye - fromSubject));
        bool inside = true;
        for (int other = 0; other < 3; ++other)
          if (other != veil.axis)
            inside = inside && along(crossing, other) >= along(veil.low, other) && along(crossing, other) <= along(veil.high, other);
        if (!inside) continue;
        ++between;
        // The viewer's eyes, in the scene: still on the camera's side of the slice, 5 cm before it
        // (or as near as the camera itself stands).
        const TVector viewer = Unplaced(TVector(0, oxu::kStandingEyeHeight, 0), view);
        EXPECT_GE((along(viewer, veil.axis) - veil.at) * (fromEye > 0 ? 1.0f : -1.0f),
                  std::fmin(0.05f, std::fabs(fromEye)) - 1e-4f)
            << "the viewer past a slice at " << veil.at << " on axis " << veil.axis;
      }
    }
    EXPECT_GT(between, 0) << "no slice between the camera and the subject at any time";
  }
  // The rainbow's crowd at 8.8 s: the viewer brought up to it, 1.5 m before its nearest people (on a
  // disc of 11.5 m about the target), not in among them.
  const oxu::SceneChoice* rainbow = oxu::FindScene("Part_ParticleShadowRainbow");
  std::unique_ptr<Part> scene(rainbow->make());
  scene->time = 8.8f;
  const auto camera = Part_ParticleShadowRainbow::CameraAt(8.8f, 0.0f, CameraPath());
  const TVector viewer = Unplaced(TVector(0, oxu::kStandingEyeHeight, 0), rainbow->headset(*scene));
  EXPECT_NEAR(std::hypot(viewer.x, viewer.z), 13.0f, 0.01f);
  EXPECT_LT(std::hypot(viewer.x, viewer.z), std::hypot(camera.eye.x, camera.eye.z) - 2.0f);
}

TEST(HeadsetPlacement, TheDesktopKeepsTheEyeOffsetAsItWas) {
  for (const SubjectCase& c : Subjects()) {
    SCOPED_TRACE(c.scene);
    std::unique_ptr<Part> scene(oxu::FindScene(c.scene)->make());
    Data_Interface engine;
    engine.DeltaTime = 0.01f;
    engine.EyeOffset[0] = 1;
    engine.EyeOffset[1] = 2;
    engine.EyeOffset[2] = 3;
    scene->Update(&engine);
    EXPECT_EQ(engine.EyeOffset[0], 1.0f);
    EXPECT_EQ(engine.EyeOffset[1], 2.0f);
    EXPECT_EQ(engine.EyeOffset[2], 3.0f);
  }
}

// The production scenes were made for their desktop camera: the headset sees them out to that
// camera's far plane (the lidar clearing's own camera sees out to 1000, its far town below the
// descent beyond 250). The prototypes were made for the headset and keep its own, but for those that
// draw beyond it what their desktop camera shows (the lidar road's far end within the lidar view's
// 1000, the boxes' ground grid to the horizon within the scene camera's 250); the tools state none.
// An entry that states none keeps the headset's own, or the far plane it sets itself as it draws.
TEST(HeadsetPlacement, EachSceneIsSeenOutToTheFarPlaneItsDesktopCameraShows) {
  const float camera = Data_Interface::kCameraFarPlane;
  const std::map<std::string_view, float> stated = {{"Part_Other", camera},
                                                    {"Part_ParticleShadow", camera},
                                                    {"Part_ParticleShadowBoat", camera},
                                                    {"Part_ParticleShadowForest", camera},
                                                    {"Part_ParticleShadowRainbow", camera},
                                                    {"Part_ParticleShadowSkull", camera},
                                                    {"Part_DEMOLidarTree", 1000.0f},
                                                    {"Part_LidarAO", camera},
                                                    {"Part_LidarAOStart", camera},
                                                    {"Part_KinectEffect", camera},
                                                    {"Part_Lidar", 1000.0f},
                                                    {"Part_Lidar2", 1000.0f},
                                                    {"Part_Boxes", camera}};
  size_t found = 0;
  for (const oxu::SceneChoice& choice : oxu::ProgramScenes()) {
    SCOPED_TRACE(std::string(choice.name));
    std::unique_ptr<Part> scene(choice.make());
    const auto far = stated.find(choice.name);
    found += far != stated.end();
    EXPECT_EQ(choice.headset(*scene).farPlane, far == stated.end() ? 0.0f : far->second);
  }
  EXPECT_EQ(found, stated.size());
}

}  // namespace
