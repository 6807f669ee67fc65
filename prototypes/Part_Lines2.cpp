/*
 * Draws the drifting points into the eye target with the engine's matrices, then blurs that
 * picture into the quarter target and lays the blur over it in a post pass. Each target is
 * resolved before the pass that reads it, so the order in Render is fixed. The clock time is the
 * only input that moves the points.
 */
#include "prototypes/Part_Lines2.h"

#include <GL/glew.h>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "prototypes/Part_Lines.h"

void Part_Lines2::Update(Data_Interface* engine) {
  if (UpdateClearingEyeOffset(engine)) engine->Keys[44] = false;
}

void Part_Lines2::LoadShaders() { LoadLinesPrograms(blur, material, post, texturedQuad, moon); }

void Part_Lines2::Draw(Data_Interface* engine, bool lightPass) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glDisable(GL_CULL_FACE);
  // A light pass stops at the clear and the line state: the points are drawn for the eye only.
  if (!lightPass) {
    material.Bind();
    material.SetMat4("MV", engine->MVP);
    const TMat4 local = TMat4() * TMat4::Scale(TVec3(1, 1, 1));
    material.SetMat4("Local", local.m);
    DrawDriftPoints(kPoints, time, 11, nullptr);
    glDisable(GL_BLEND);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_Lines2::Render(Data_Interface* engine) {
  renderer = engine->Renderer;
  eye = engine->Eye;
  // Hands the scene's fade to the engine before anything is drawn.
  engine->Aux[0] = fade;
  renderer->BeginEyeTarget(eye);
  Draw(engine, false);
  renderer->ResolveEyeTarget(eye);
  renderer->BeginQuarterTarget();
  BlurPass(blur);
  renderer->ResolveQuarterTarget();
  BlurPostPass(post);
}

oxu::HeadsetView Part_Lines2::HeadsetPlacement() const {
  // The drifting points float about the tracking space's origin, around the standing viewer's head
  // (the eye offset its Update clears).
  return oxu::HeadsetView::At(TVector(0, 0, 0));
}
