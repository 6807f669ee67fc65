#include "prototypes/Part_Pedestal.h"

#include <GL/glew.h>

void Part_Pedestal::Init() {
  LoadRootProgram(textured, "pointsVRSimpletextured");
  LoadShaders();
  texture.LoadFromFile("..//resources//maxresdefault.jpg", false);
  pedestal.LoadObj("..//meshes//multi.obj", false);
}

void Part_Pedestal::LoadShaders() {
  LoadSsaoPost(post);
  LoadRootProgram(material, "Material1");
}

void Part_Pedestal::RenderScene(Data_Interface* engine, bool lightPass) {
  PedestalSteps(engine, material, lightPass, &pedestal, false);
  pedestal.Draw(0);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_Pedestal::Render(Data_Interface* engine) {
  ShadowedFrame(engine, material, post, true);
}

oxu::HeadsetView Part_Pedestal::HeadsetPlacement() const {
  // The plinth at the origin and the ring 2.2 above it: the viewer stands on the floor 2.5 m before
  // them, both in view.
  return oxu::HeadsetView::At(TVector(0, 0, -2.5f));
}
