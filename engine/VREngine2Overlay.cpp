// VREngine2: the debug overlay, nine status lines in stroke text placed with the first tracked
// controller's pose (so they can be read inside a headset). Render thread, inside an eye pass.
#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "math/TVec3.h"
#include "render/TShader.h"
#include "render/TStrokeText.h"

void VREngine2::DrawOverlay(Data_Interface* engine) {
  if (!overlayProgram) return;
  const double fps = 1.0 / static_cast<double>(engine->DeltaTime);
  struct Line {
    char text[128];
    TVec3 colour;
  };
  Line lines[9];
  std::snprintf(lines[0].text, sizeof lines[0].text, "ttime: %.2f", static_cast<double>(overlayTime));
  std::snprintf(lines[1].text, sizeof lines[1].text, "X: %.2f", static_cast<double>(engine->MouseX.load()));
  std::snprintf(lines[2].text, sizeof lines[2].text, "Y: %.2f", static_cast<double>(engine->MouseY.load()));
  std::snprintf(lines[3].text, sizeof lines[3].text, "Fps: %.2f", fps);
  std::snprintf(lines[4].text, sizeof lines[4].text, "Aux[0]: %.2f", static_cast<double>(engine->Aux[0]));
  std::snprintf(lines[5].text, sizeof lines[5].text, "Aux[1]: %.2f", static_cast<double>(engine->Aux[1]));
  std::snprintf(lines[6].text, sizeof lines[6].text, "Axis X: %.2f", static_cast<double>(engine->AxisX));
  std::snprintf(lines[7].text, sizeof lines[7].text, "Axis Y: %.2f", static_cast<double>(engine->AxisY));
  std::snprintf(lines[8].text, sizeof lines[8].text, "Toggle: %d", engine->Toggle);
  lines[0].colour = TVec3(1.0f, 1.0f, 0.5f);
  lines[1].colour = TVec3(0.5f, 0.5f, 0.5f);
  lines[2].colour = TVec3(0.5f, 0.5f, 0.5f);
  lines[3].colour = TVec3(0.5f, 0.75f, 0.5f);
  lines[4].colour = TVec3(0.85f, 0.5f, 0.5f);
  lines[5].colour = TVec3(0.85f, 0.5f, 0.5f);
  lines[6].colour = TVec3(0.5f, 0.5f, 0.85f);
  lines[7].colour = TVec3(0.5f, 0.5f, 0.85f);
  lines[8].colour = TVec3(0.5f, 0.75f, 0.85f);

  for (int n = 1; n <= 9; ++n) {
    const TMat4 local = engine->ControllerPose * TMat4::Scale(TVec3(0.011f, 0.011f, 0.011f)) *
                        TMat4::Translate(TVec3(0.0f, static_cast<float>(n), 0.0f));
    overlayProgram->Bind();
    overlayProgram->SetFloat("IsPedestal", 0.0f);
    overlayProgram->SetMat4("MV", engine->MVP);
    overlayProgram->SetMat4("Local", local.m);
    glColor3f(1.0f, 1.0f, 1.0f);
    TStrokeText text;
    text.DrawFitted(lines[n - 1].text, TVec3(0.0f, 0.0f, 0.0f), 1.0f, lines[n - 1].colour);
  }
}
