#include "prototypes/Part_AvatarWalk.h"

#include <GL/glew.h>

#include <cstdio>

#include "engine/Data_Interface.h"

Part_AvatarWalk::~Part_AvatarWalk() { delete figure; }

void Part_AvatarWalk::Init() {
  LoadShaders();
  LoadOrFinish("Part_AvatarWalk", [this] { figure = new body("..//meshes//avatar_walk.bvh"); });
  figureMesh.LoadObj("..//meshes//human4.obj", false);
  texture.LoadFromFile("..//resources//maxresdefault.jpg", false);
  pedestal.LoadObj("..//meshes//multi.obj", false);
}

void Part_AvatarWalk::LoadShaders() {
  LoadRootProgram(material, "Material1");
  LoadRootProgram(textured, "pointsVRSimpletextured");
  LoadSsaoPost(post);
}

void Part_AvatarWalk::RenderScene(Data_Interface* engine, bool lightPass) {
  PedestalSteps(engine, material, lightPass, &pedestal, true);
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  glLoadIdentity();
  glScalef(0.02f, 0.02f, 0.02f);
  glColor3f(0, 0, 0);
  if (figure) {
    // The material reads the colour and normal on generic attributes 3 and 2 only: the bone lines,
    // drawn in immediate mode, take them from the attributes' current values (the body parts from
    // TMesh::Draw, which copies the current colour), put back to their defaults afterwards.
    glVertexAttrib3f(3, 0, 0, 0);
    glVertexAttrib3f(2, 0, 0, 1);
    figure->frame = FramePosition(time);
    figure->Draw(&figureMesh, 1.0, 1.0, 1.0);
    glVertexAttrib4f(2, 0, 0, 0, 1);
    glVertexAttrib4f(3, 0, 0, 0, 1);
  }
  glMatrixMode(GL_MODELVIEW);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_AvatarWalk::Render(Data_Interface* engine) {
  ShadowedFrame(engine, material, post, false,
                [engine] { std::printf("%g\n", static_cast<double>(engine->MouseX2.load())); });
}

oxu::HeadsetView Part_AvatarWalk::HeadsetPlacement() const {
  // The walker (its hip at the controller's height, which raises it; its feet 95 and the top of its
  // head 74 of the motion's centimetres from the hip, shown at a fiftieth and then a tenth: about
  // 0.34 tall) stood before the viewer grown as the statues are, the pedestal's ring over it.
  const float lift = engineData ? engineData->ControllerPosition[1] : 0.0f;
  constexpr float kToScene = 0.02f * 0.1f;
  return oxu::PlaceBox(TVector(-20 * kToScene, lift - 95 * kToScene, -20 * kToScene),
                       TVector(20 * kToScene, lift + 74 * kToScene, 20 * kToScene), 0.6f);
}
