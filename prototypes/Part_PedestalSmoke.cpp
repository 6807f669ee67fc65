/*
 * Draws a cloud of glowing sprites with the matrices that the shared pedestal steps prepare.
 * RenderScene runs those steps first, because the smoke program takes its model and light matrices
 * from the frame they return. The cloud is made anew from its seed in each pass, so no sprite
 * state is kept between frames.
 */
#include "prototypes/Part_PedestalSmoke.h"

#include <GL/glew.h>

#include "engine/Data_Interface.h"
#include "platform/Random.h"
#include "render/DrawHelpers.h"

void Part_PedestalSmoke::Init() {
  LoadShaders();
  texture.LoadFromFile("..//resources//smoke.jpg", false);
  pedestal.LoadObj("..//meshes//multi.obj", false);
}

void Part_PedestalSmoke::LoadShaders() {
  LoadRootProgram(material, "Material1");
  LoadRootProgram(smoke, "pointsVRSimpletexturedquad");
  LoadSsaoPost(post);
}

// The order of the draws (x, y, z, angle) is part of the cloud's shape: one more or one fewer call
// shifts each value after it. A random value of 0.75 gives a coordinate of 4 * 0.75 - 2 = 1.
void Part_PedestalSmoke::CloudSprites(Sprite (&out)[kSprites]) {
  oxu::SeedRandom(kCloudSeed);
  for (Sprite& s : out) {
    s.x = 4 * RandomUnit() - 2;
    s.y = 4 * RandomUnit() - 2;
    s.z = 4 * RandomUnit() - 2;
    s.angle = 100 * RandomUnit();
  }
}

void Part_PedestalSmoke::RenderScene(Data_Interface* engine, bool lightPass) {
  const PedestalFrame frame = PedestalSteps(engine, material, lightPass, nullptr, true);

  smoke.Bind();
  smoke.SetMat4("MV", engine->View);
  smoke.SetMat4("MVP", engine->MVP);
  smoke.SetMat4("MP", engine->Projection);
  // Replaces the eye's view set above; the other two matrices stay the eye's.
  if (lightPass) smoke.SetMat4("MV", frame.lightMatrix.m);
  smoke.SetMat4("Local", frame.model.m);
  smoke.SetTexture(GL_TEXTURE_2D, 0, "MyTexture", texture.Id);
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  glLoadIdentity();

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // This call decides the blending: colours simply add up, so the sprites need no sorting by
  // depth.
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glColor3f(0.01f, 0.02f, 0.03f);
  Sprite sprites[kSprites];
  CloudSprites(sprites);
  for (const Sprite& s : sprites) DrawBillboard(TVec3(s.x, s.y, s.z), engine->View, s.angle, 0.6f);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glMatrixMode(GL_MODELVIEW);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_PedestalSmoke::Render(Data_Interface* engine) {
  ShadowedFrame(engine, material, post, false);
}

oxu::HeadsetView Part_PedestalSmoke::HeadsetPlacement() const {
  // The smoke cloud (half a metre across, its middle 1.1 above the origin) at eye height 0.7 m ahead.
  return oxu::HeadsetView::At(oxu::StandingViewerPlacement(TVector(0, 1.1f, 0), 0.7f));
}
