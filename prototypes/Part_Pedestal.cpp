#include "prototypes/Part_Pedestal.h"

#include <GL/glew.h>

#include "engine/Data_Interface.h"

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
  // The plinth (1.6 about its axis, from 4 to 1.9 below the controller's height, which raises it) and
  // the ring over it (1.16 about the axis, 2.2 up): the box of both stood before the viewer at eye
  // height, far enough off for the whole of both to be seen.
  const float lift = engineData ? engineData->ControllerPosition[1] : 0.0f;
  return oxu::PlaceBox(TVector(-1.6f, lift - 4.0f, -1.6f), TVector(1.6f, 2.26f, 1.6f), 0.6f);
}
