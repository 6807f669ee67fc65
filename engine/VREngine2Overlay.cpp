// VREngine2: the debug overlay, nine status lines in stroke text placed with the first tracked
// controller's pose (so they can be read inside a headset, at the hand). Render thread, inside an eye
// pass.
#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TVec3.h"
#include "render/TShader.h"
#include "render/TStrokeText.h"

namespace {

std::string Format(const char* format, double value) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

const TVec3 kLineColours[9] = {
    TVec3(1.0f, 1.0f, 0.5f),   TVec3(0.5f, 0.5f, 0.5f),  TVec3(0.5f, 0.5f, 0.5f),
    TVec3(0.5f, 0.75f, 0.5f),  TVec3(0.85f, 0.5f, 0.5f), TVec3(0.85f, 0.5f, 0.5f),
    TVec3(0.5f, 0.5f, 0.85f),  TVec3(0.5f, 0.5f, 0.85f), TVec3(0.5f, 0.75f, 0.85f),
};

}  // namespace

std::array<std::string, 9> VREngine2::OverlayTexts(const Data_Interface& engine) const {
  char toggle[64];
  std::snprintf(toggle, sizeof toggle, "Toggle: %d", engine.Toggle);
  return {
      Format("ttime: %.2f", overlayTime),
      Format("X: %.2f", engine.MouseX.load()),
      Format("Y: %.2f", engine.MouseY.load()),
      Format("Fps: %.2f", 1.0 / static_cast<double>(engine.DeltaTime)),
      Format("Aux[0]: %.2f", engine.Aux[0]),
      Format("Aux[1]: %.2f", engine.Aux[1]),
      Format("Axis X: %.2f", engine.AxisX),
      Format("Axis Y: %.2f", engine.AxisY),
      std::string(toggle),
  };
}

TMat4 VREngine2::OverlayLineMatrix(const TMat4& controllerPose, int line) {
  return controllerPose * TMat4::Scale(TVec3(0.011f, 0.011f, 0.011f)) *
         TMat4::Translate(TVec3(0.0f, static_cast<float>(line), 0.0f));
}

void VREngine2::DrawOverlay(Data_Interface* engine) {
  if (!overlayProgram) return;
  const std::array<std::string, 9> texts = OverlayTexts(*engine);
  // The controller's pose is in the headset's tracking space. On the headset the engine's MVP also
  // holds the scene's placement before the viewer, which the controller does not follow: the lines
  // are seen through the eye alone, so they stay at the hand whatever the scene. The desktop sees
  // them through the scene's camera.
  const Matrix4 trackingSpace = EyeViewProjection(engine->Eye, Vector3(0, 0, 0));
  const float* viewProjection = engine->VRMode ? trackingSpace.m : engine->MVP;
  for (int n = 1; n <= 9; ++n) {
    const TMat4 local = OverlayLineMatrix(engine->ControllerPose, n);
    overlayProgram->Bind();
    overlayProgram->SetFloat("IsPedestal", 0.0f);
    overlayProgram->SetMat4("MV", viewProjection);
    overlayProgram->SetMat4("Local", local.m);
    glColor3f(1.0f, 1.0f, 1.0f);
    TStrokeText text;
    text.DrawFitted(texts[n - 1], TVec3(0.0f, 0.0f, 0.0f), 1.0f, kLineColours[n - 1]);
  }
}
