/*
 * Runs two particle sets through compute programs and draws the result as points. Init samples
 * each mesh into textures on the same grid as its particle set and gives both sets the same curl
 * and Voronoi fields. Each frame Render places the desktop camera, handles the reload key, and
 * lets DebugValues set the renderer and eye that the later passes use. UpdateParticles then
 * dispatches both programs, and only after that does RenderScene read their images and storage
 * buffers, so this order has to hold.
 */
#include "prototypes/Part_Start.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstdio>

#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "render/DrawHelpers.h"
#include "scenes/SceneFrame.h"

namespace {

// The mesh is sampled at kGrid by kGrid, the size Init gives the particle sets, so the source
// textures hold one texel per particle. Changing one size means changing the other.
void SampleSource(TextureObject& source, const char* path) {
  source.CreateFromMesh(path, Part_Start::kGrid, Part_Start::kGrid, 40, 17, TVector(1, 1, 1),
                        TVector(-1000, -1000.121f, -1000), TVector(10000, 1000, 100), -1);
}

}  // namespace

// Nothing stops the approach: t = 10 gives 3.7, and at t = 28.5 the camera reaches z = 0 and goes
// on to negative z.
float Part_Start::CameraZ(float t) { return static_cast<float>(5.7 - 0.2 * static_cast<double>(t)); }

void Part_Start::Init() {
  LoadRootProgram(material, "Material1");
  firstParticles.SetSize(kGrid, kGrid);
  secondParticles.SetSize(kGrid, kGrid);
  LoadShaders();
  if (engine) {
    firstParticles.SetCurlTexture(engine->SharedCompute.curlTexture);
    firstParticles.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  }
  // Copied from the first set rather than from the engine, so both sets share the same fields
  // whether or not an engine was present above.
  secondParticles.SetCurlTexture(firstParticles.curlTexture);
  secondParticles.SetVoronoiTexture(firstParticles.voronoiTexture);
  LoadSsaoPost(post);
  SampleSource(firstSource, "c://temp//oxuplane.objb");
  SampleSource(secondSource, "c://temp//foryourlove.objb");
  std::printf("%s\n", std::string(88, '=').c_str());
  std::fflush(stdout);
  wood.LoadFromFile("..//meshes//wood2.jpg", false);
  // These calls act on whichever 2D texture is bound, so they have to follow the wood load
  // directly.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

void Part_Start::LoadShaders() {
  firstParticles.Load("../shaders//Start/ComputeShader1.cpp");
  secondParticles.Load("../shaders//Start/ComputeShader1b.cpp");
  particles.Load("../shaders/Start/v_particles.cpp", "../shaders/Start/f_particles.cpp");
}

void Part_Start::UpdateParticles() {
  // Before the first Update there is no engineData, and the pointer height then counts as 0.
  const float mouseY = engineData ? engineData->MouseY2.load() : 0.0f;
  for (auto [compute, source] : {std::pair{&firstParticles, &firstSource}, std::pair{&secondParticles, &secondSource}}) {
    compute->Bind(time, deltaTime);
    compute->SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", source->positionTexture);
    compute->SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", source->colorTexture);
    compute->SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", source->uvTexture);
    compute->SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", wood.Id);
    compute->SetFloat("PosY", mouseY);
    compute->Dispatch();
  }
}

void Part_Start::RenderScene(Data_Interface* engine, bool lightPass) {
  glDisable(GL_BLEND);
  glEnable(GL_LINE_SMOOTH);
  glDisable(GL_POLYGON_SMOOTH);
  glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
  glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
  glEnable(GL_DEPTH_TEST);
  TMat4 projection;
  std::copy(engine->Projection, engine->Projection + 16, projection.m);
  TMat4 light;
  glMatrixMode(GL_TEXTURE);
  glActiveTexture(GL_TEXTURE0);
  // The light stands at (-1, 19, 1) and looks almost straight down, so its up vector is x; y would
  // be nearly parallel to the view direction.
  ComputeLightMatrix(&light, TVector(-0.5f, 9.5f, 0.5f) * 2, TVector(0, 0, 0), TVector(1, 0, 0), projection);
  for (ParticleComputeShader* compute : {&firstParticles, &secondParticles}) {
    particles.Bind();
    particles.SetMat4("MVP", engine->MVP);
    glBindBuffer(GL_ARRAY_BUFFER, compute->storageBuffer0);
    particles.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", compute->imageTexture0);
    particles.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", compute->imageTexture2);
    particles.SetFloat("ttime", time);
    particles.SetFloat("Invocation", static_cast<float>(compute->width));
    // Replaces the camera matrix set above, so in a light pass the points are projected from the
    // light instead.
    if (lightPass) particles.SetMat4("MVP", light.m);
    particles.SetMat4("LightMVP", light.m);
    particles.SetTexture(GL_TEXTURE_2D, 16, "texture2d_depth", renderer->targets[2].framebuffer.DepthTexture);
    glEnable(GL_POINT_SMOOTH);
    glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
    glEnableClientState(GL_VERTEX_ARRAY);
    // With a buffer bound, the null pointer means offset 0 in that buffer: four floats per
    // particle, tightly packed, for 1,210,000 points.
    glVertexPointer(4, GL_FLOAT, 0, nullptr);
    glDrawArrays(GL_POINTS, 0, kGrid * kGrid);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

oxu::HeadsetView Part_Start::HeadsetPlacement() const {
  // The opening picture (about (0, 2, 0)) at eye height 3 m ahead.
  return oxu::HeadsetView::At(oxu::StandingViewerPlacement(TVector(0, 2, 0), 3.0f));
}

void Part_Start::Render(Data_Interface* engine) {
  if (!engine->VRMode) {
    const float z = CameraZ(time);
    engine->SetCamera(TVector(0, 2, z), TVector(0, 2, z - 1), TVector(0, 1, 0), 45);
  }
  ReloadKey(engine, true);
  if (finished) return;
  DebugValues(engine);
  UpdateParticles();
  // No geometry is drawn between these two calls, so the depth texture that RenderScene samples
  // holds no particle depths from this frame.
  renderer->BeginLargeTarget();
  renderer->ResolveLargeTarget();
  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);
  renderer->BeginPostTarget(eye);
  PostPass(engine, post);
}
