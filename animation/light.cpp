/*
 * Sends a light's position and scaled colours to its OpenGL light. Construction, Draw and
 * ApplyAttenuated go through SetLight once HasLightId has let the id pass; the first two use
 * factor 1, the last the factor Attenuation finds for a point. SetLight starts from the stored
 * colours, so factors from successive calls do not build up.
 */
#include "animation/light.h"

#include <GL/glew.h>

#include "platform/Console.h"

light::light() = default;

light::light(uint64_t tag, int glLightId, float range, float innerRange, float lightIntensity)
    : lightTag(tag),
      rangeSquared(range * range),
      innerRangeSquared(innerRange * innerRange),
      intensity(lightIntensity),
      ambient{0.3f, 0.3f, 0.3f, 1.0f},
      diffuse{0.5f, 0.5f, 0.5f, 1.0f},
      specular{0.3f, 0.3f, 0.3f, 1.0f},
      lightId(glLightId) {
  if (HasLightId()) {
    glEnable(static_cast<GLenum>(lightId));
    SetLight(1.0f);
  }
  if (verbose) oxu::ConsoleLine() << "finished";
}

light::~light() {
  if (HasLightId()) glDisable(static_cast<GLenum>(lightId));
}

bool light::HasLightId() const { return lightId >= GL_LIGHT0 && lightId <= GL_LIGHT7; }

float light::Attenuation(float s) const {
  if (rangeSquared == 0.0f) return 1.0f;
  if (s < innerRangeSquared) return intensity;
  // Both strict comparisons hold here, so the divisor is above zero. With range 10, inner range 2
  // and intensity 0.8, s = 52 gives (100 - 52) x 0.8 / 96 = 0.4.
  if (innerRangeSquared < s && s < rangeSquared) return (rangeSquared - s) * intensity / (rangeSquared - innerRangeSquared);
  return 0.0f;
}

void light::SetLight(float factor) const {
  const GLenum id = static_cast<GLenum>(lightId);
  const float position[4] = {localMatrix[12], localMatrix[13], localMatrix[14], 1.0f};
  const float a[4] = {factor * ambient[0], factor * ambient[1], factor * ambient[2], ambient[3]};
  const float d[4] = {factor * diffuse[0], factor * diffuse[1], factor * diffuse[2], diffuse[3]};
  const float s[4] = {factor * specular[0], factor * specular[1], factor * specular[2], specular[3]};
  // OpenGL transforms the position by the modelview matrix current at this call, so the view must
  // be in place and no mesh's own matrix applied.
  glLightfv(id, GL_POSITION, position);
  glLightfv(id, GL_AMBIENT, a);
  glLightfv(id, GL_DIFFUSE, d);
  glLightfv(id, GL_SPECULAR, s);
}

void light::Draw() {
  glPushMatrix();
  glEnable(GL_LIGHTING);
  if (HasLightId()) {
    glEnable(static_cast<GLenum>(lightId));
    SetLight(1.0f);
  }
  glDisable(GL_LIGHTING);
  glPopMatrix();
}

void light::ApplyAttenuated(const Vector3& p) {
  glPushMatrix();
  const float factor = Attenuation((Position() - p).LengthSquared());
  if (HasLightId()) {
    glEnable(static_cast<GLenum>(lightId));
    SetLight(factor);
  }
  glPopMatrix();
}
