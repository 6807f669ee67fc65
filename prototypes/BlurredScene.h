// What the lines scenes and the boxes scene share beyond the common prototype shape: a fade level
// published as Aux[0], the screen difference the post program shifts its glow by, the blur of the eye
// picture into the quarter-size target, the post pass that adds that blur, and the field of drifting
// points whose lanes come from a fixed seed.
#pragma once
#include "math/TMat4.h"
#include "math/TVector.h"
#include "prototypes/PrototypeScene.h"

class TShader;
class TTexture;

// The light of the pier scenes' material: its view matrix and its projection (OpenGL column order).
struct PierLight {
  TMat4 view;
  float projection[16];
};

class BlurredScene : public PrototypeScene {
 public:
  float fade = 1.0f;                  // read, never written, by the scenes
  float screenDiff[3] = {0, 0, 0};    // post uniform "ScreenDiff"
  float previousViewPoint[3] = {0, 0, 0};

 protected:
  // The common step, then eyeOffset := 0; with tracked devices Aux[1] := the first one's x. True when
  // devices are tracked.
  bool UpdateClearingEyeOffset(Data_Interface* engine);
  // Clear (1, 1, 0, 1), the blur program with "Texture1" on unit 6 := the eye target's colour 0.
  void BlurPass(TShader& blur);
  // The same over the resolved colour 0 of the eye target in `slot`, whichever eye is drawn.
  void BlurPassFrom(TShader& blur, int slot);
  // BeginPostTarget twice, the post program over the eye target, "TextureBlur" on unit 26 := slot 5's
  // colour 0, "ttime", "ScreenDiff", the full-screen quad, EndPostTarget.
  void BlurPostPass(TShader& post);
  // Eye 0's light pass: the point the view matrix takes its own third row to, and its change since the
  // last light pass into the screen difference.
  void TrackViewPoint(Data_Interface* engine);
  // The pier scenes' material set-up: binds material, "IsReflection" := reflection, "fttime", "MV" :=
  // the camera, "HasReflection" := 1, the light from lightEye to (0, 0, 3), "IsShadow", "PosY", the
  // light as "MV" in the light pass, "LightMat", "Local" := local, the shadow, reflection and logo
  // samplers, "LightMVP", "LightMVP2"; then blending off, "HasReflection" 0, "HasShadows" 0, colour
  // white, "IsCar" 0, "Local" := local, the two wood samplers.
  // The shadow, reflection and logo samplers of the pier programs: "texture2d_depth" (unit 6, slot 2's
  // depth), "texture2d_depth2" (7, slot 3's), "texture2d_reflection" (8, slot 4's colour 0),
  // "Logo1Texture" (17), "Logo2Texture" (18); then "LightMVP" := the light view, "LightMVP2" := identity.
  void PierSamplers(TShader& program, const PierLight& light, const TTexture& logo1, const TTexture& logo2);
  PierLight PierMaterial(Data_Interface* engine, TShader& material, const TVector& lightEye, float fttime,
                         bool reflection, bool lightPass, const TMat4& local, const TTexture& logo1,
                         const TTexture& logo2, const TTexture& wood1, const TTexture& wood2);
};

// One point of the drifting field at scene time t, from the next eight RandomUnit values of the
// calling thread: lanes x0 in [-30, 30], heights y0 in [0, 7], drifting toward +z and wrapping every
// 60 units, swaying in x by 1.2 and in y by 0.4. The vertex drawn is (x, y, z + 5).
TVector DriftPoint(float t);
// count drifting points from seed 422342 at scene time t, added up (blending (GL_ONE, GL_ONE) is
// left on): white, or at their DriftBrightness for fade when fade is given.
void DrawDriftPoints(int count, float t, float pointSize, const float* fade);
// The brightness of a drifting point at p (before its lift of 5 along z) for the fade level: zero from
// 33.3 units out, at most 0.2.
float DriftBrightness(const TVector& p, float fade);
