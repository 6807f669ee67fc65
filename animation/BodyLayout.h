// The part layouts of the figure (body): for each joint name the figure-mesh group it draws and the
// steps that place the part in the joint's frame after the joint matrix (first layout: then scaled
// by 44.16 and flipped in y; second layout: scaled by 46). The steps apply in order, as
// glTranslatef / glScalef or as right-hand TMat4 factors. Plain data, usable without the rest of the
// object model (the content generator builds the figure meshes from it).
#pragma once
#include <string_view>

namespace oxu::animation {

struct BodyStep {
  char kind = 0;  // 'T' translation by (x, y, z), 'S' uniform scale by x
  float x = 0, y = 0, z = 0;
};

struct BodyPartRow {
  std::string_view joint;
  int group;
  int stepCount;
  BodyStep steps[3];
};

constexpr float kFirstLayoutScale = 44.16f;
constexpr float kSecondLayoutScale = 46.0f;

// First layout, fixed-function path, rows in test order.
inline constexpr BodyPartRow kFirstLayoutFixed[] = {
    {"head", 18, 1, {{'T', 0, -0.18f, 0}}},
    {"neck", 17, 1, {{'T', 0, -0.08f, 0}}},
    {"chest", 16, 2, {{'T', 0, -0.23f, 0.049f}, {'S', 1.09f}}},
    {"abdomen", 6, 2, {{'T', 0, 0.035f, -0.03f}, {'S', 1.04f}}},
    {"rThigh", 4, 0, {}},
    {"rCollar", 14, 1, {{'T', -0.07f, -0.053f, 0}}},
    {"lCollar", 15, 1, {{'T', 0.07f, -0.053f, 0}}},
    {"lShldr", 12, 2, {{'T', 0.119f, -0.06f, 0}, {'S', 1.1f}}},
    {"rShldr", 13, 2, {{'T', -0.1f, -0.06f, 0}, {'S', 1.1f}}},
    {"rForeArm", 10, 2, {{'T', -0.1f, -0.06f, -0.02f}, {'S', 1.1f}}},
    {"lForeArm", 11, 2, {{'T', 0.154f, -0.06f, -0.02f}, {'S', 1.1f}}},
    {"lHand", 9, 2, {{'T', 0.14f, -0.07f, 0}, {'S', 1.1f}}},
    {"rHand", 8, 2, {{'T', -0.14f, -0.07f, 0}, {'S', 1.1f}}},
    {"lThigh", 5, 1, {{'T', 0, 0, 0.046f}}},
    {"rShin", 3, 1, {{'T', -0.032f, 0.031f, -0.058f}}},
    {"lShin", 2, 1, {{'T', 0.032f, 0.021f, 0.033f}}},
    {"lFoot", 1, 1, {{'T', 0.042f, 0.05f, 0.14f}}},
    {"rFoot", 0, 1, {{'T', -0.042f, 0.05f, 0.02f}}},
};

// First layout, shaded path (a few parts sit slightly differently).
inline constexpr BodyPartRow kFirstLayoutShaded[] = {
    {"head", 18, 1, {{'T', 0, -0.18f, 0}}},
    {"neck", 17, 1, {{'T', 0, -0.08f, 0}}},
    {"chest", 16, 2, {{'T', 0, -0.23f, 0.049f}, {'S', 1.09f}}},
    {"abdomen", 6, 2, {{'T', 0, 0.035f, -0.03f}, {'S', 1.04f}}},
    {"rThigh", 4, 0, {}},
    {"rCollar", 14, 1, {{'T', -0.036f, -0.073f, 0}}},
    {"lCollar", 15, 1, {{'T', 0.04f, -0.053f, 0}}},
    {"lShldr", 12, 2, {{'T', 0.119f, -0.06f, 0}, {'S', 1.1f}}},
    {"rShldr", 13, 2, {{'T', -0.11f, -0.06f, 0}, {'S', 1.1f}}},
    {"rForeArm", 10, 2, {{'T', -0.1f, -0.06f, -0.02f}, {'S', 1.1f}}},
    {"lForeArm", 11, 2, {{'T', 0.154f, -0.06f, -0.02f}, {'S', 1.1f}}},
    {"lHand", 9, 2, {{'T', 0.14f, -0.07f, 0}, {'S', 1.1f}}},
    {"rHand", 8, 2, {{'T', -0.14f, -0.07f, 0}, {'S', 1.1f}}},
    {"lThigh", 5, 1, {{'T', -0.02f, 0, 0.046f}}},
    {"rShin", 3, 1, {{'T', -0.044f, 0.031f, -0.058f}}},
    {"lShin", 2, 1, {{'T', 0.016f, 0.021f, 0.033f}}},
    {"lFoot", 1, 1, {{'T', 0.042f, 0.05f, 0.14f}}},
    {"rFoot", 0, 1, {{'T', -0.042f, 0.05f, 0.02f}}},
};

// The head part's extra first step when the figure's variant is 1.
inline constexpr BodyStep kHeadVariantStep{'T', 0, -0.1f, 0};

// Second layout, rows in test order (the many-digit values are exact single-precision constants).
inline constexpr BodyPartRow kSecondLayout[] = {
    {"head", 0, 2, {{'T', 0, 0.05f, 0}, {'T', 0.0105f, -0.613f, -0.04f}}},
    {"neck", 1, 2, {{'T', 0, 0.05f, 0}, {'T', 0.0175f, -0.499f, -0.02f}}},
    {"chest", 2, 1, {{'T', 0, -0.221f, 0}}},
    {"hip", 11, 1, {{'T', 0, -0.091000006f, -0.040000003f}}},
    {"abdomen", 12, 3, {{'T', 0, -0.10700001f, -0.08f}, {'T', 0, 0.046f, 0.02f}, {'S', 0.9f}}},
    {"lCollar", 4, 2, {{'T', -0.0765f, -0.45f, -0.02f}, {'S', 1.05f}}},
    {"lShldr", 6, 2, {{'T', -0.14899999f, -0.357f, -0.04f}, {'T', 0.045f, 0.015f, 0}}},
    {"lForeArm", 8, 2, {{'T', -0.40100002f, -0.364f, -0.06f}, {'T', 0.045f, 0.015f, 0}}},
    {"lHand", 10, 2, {{'T', -0.69f, -0.37f, -0.06f}, {'T', 0.045f, 0.015f, 0}}},
    {"rCollar", 3, 3, {{'T', 0.05f, 0.014f, 0}, {'T', -0.0112499995f, -0.45f, -0.02f}, {'S', 1.05f}}},
    {"rShldr", 5, 1, {{'T', 0.117f, -0.314f, -0.02f}}},
    {"rForeArm", 7, 1, {{'T', 0.385f, -0.314f, -0.06f}}},
    {"rHand", 9, 1, {{'T', 0.647f, -0.32000002f, -0.06f}}},
    {"lThigh", 14, 2, {{'T', -0.022750001f, -0.07f, -0.040000003f}, {'T', 0, 0, 0.06f}}},
    {"lShin", 16, 0, {}},
    {"lFoot", 18, 0, {}},
    {"rThigh", 13, 2, {{'T', 0.07f, -0.116666995f, -0.020000001f}, {'T', 0, 0, 0.04f}}},
    {"rShin", 15, 0, {}},
    {"rFoot", 17, 1, {{'T', -0.024500001f, -0.0536667f, 5.55112e-17f}}},
};

}  // namespace oxu::animation
