// light: a positioned fixed-function OpenGL light of the object model. Its position is the
// translation of localMatrix (elements 12, 13, 14) with w = 1; it has ambient, diffuse and specular
// colours, one GL light id, and a distance attenuation for a point that rigid::DrawLit applies per
// face:
//   s = squared distance from the light to the point;
//   factor 1 when rangeSquared is 0; intensity when s < innerRangeSquared;
//   (rangeSquared - s) x intensity / (rangeSquared - innerRangeSquared) when
//   innerRangeSquared < s < rangeSquared; 0 otherwise (s equal to innerRangeSquared included).
// Only the ids GL_LIGHT0 to GL_LIGHT7 reach OpenGL; with any other id every light call, the
// destructor's glDisable included, is left out.
// Render thread: the constructor with an id, the destructor, Draw and ApplyAttenuated make GL calls.
#pragma once
#include <cstdint>

#include "animation/movable.h"

class light : public movable {
 public:
  uint64_t lightTag = 0;  // stored only
  float rangeSquared = 0.0f;
  float innerRangeSquared = 0.0f;
  float intensity = 0.0f;
  float ambient[4] = {0, 0, 0, 0};
  float diffuse[4] = {0, 0, 0, 0};
  float specular[4] = {0, 0, 0, 0};
  int lightId = 0;
  bool verbose = false;

  light();
  // Colours (0.3, 0.3, 0.3, 1), (0.5, 0.5, 0.5, 1), (0.3, 0.3, 0.3, 1); enables the light and sets
  // its position and colours.
  light(uint64_t tag, int glLightId, float range, float innerRange, float lightIntensity);
  ~light() override;

  // Enables and sets the light (its position taken through the current modelview matrix); leaves
  // GL_LIGHTING disabled, whatever it was before.
  void Draw() override;
  // Sets the light with its colours times the attenuation factor for point p; the stored colours
  // stay as they are.
  void ApplyAttenuated(const Vector3& p);
  void Update() override {}
  void ComputeBounds() override {}

  // The attenuation factor for a squared distance s.
  float Attenuation(float s) const;
  bool HasLightId() const;
  Vector3 Position() const { return Vector3(localMatrix[12], localMatrix[13], localMatrix[14]); }

 private:
  void SetLight(float factor) const;
};
