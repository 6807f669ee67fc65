// Simulated lidar scans shown as points. In Init the shared TPointSampler scans a site mesh from 60 views into
// one point buffer and a walking figure at 30 poses into 30 buffers; each frame then draws the site
// drifting along -z at 3 units a second (and by 50 x the pointer's y copy), and two copies of the
// figure's point animation 12 units ahead, side by side, eight buffers apart, played at 30 buffers a
// second. The view is fixed at (0, 2, 0) and turned by the pointer; a wide projector matrix from the
// same place goes to the point program as "MV_Proj". A quarter-size blur pass feeds the post pass as
// "TextureBlur". Space rebuilds the programs and restarts the clock.
//
// Part_Lidar: turning scanner over "c://temp//lidar4.objb", "..//meshes//avatar_walk.bvh", programs in
// "../shaders/lidar/". Part_Lidar2: driving scanner over "c://temp//lidar_road.objb",
// "..//meshes//avatar_female_walk.bvh", programs in "../shaders/lidar2/".
//
// A motion that cannot be read is reported before any scan, and the scene finishes.
#pragma once
#include "engine/HeadsetView.h"
#include "animation/body.h"
#include "assets/TMesh.h"
#include "prototypes/PrototypeScene.h"
#include "render/PointBuffer.h"
#include "render/TShader.h"
#include "scenes/TPointSampler.h"

// What tells the two lidar scenes apart.
struct LidarSetup {
  const char* className;
  const char* folder;
  const char* motion;
  const char* site;
  ScanPath path;
  KeepRule keep;
  bool cullFaces;  // face culling on for the static scan (and left on for the animated one)
  bool centreFollowsPointer;  // desktop view centre (mouseX, 2, centreZ) or (0, 2, centreZ)
  float centreZ;
};

class LidarScene : public PrototypeScene {
 public:
  static constexpr unsigned kSamplerSize = 1000;
  static constexpr int kPoses = 30;  // poses of the animated scan, one buffer each
  // The projector's near plane (its perspective has a 165 degree field of view).
  static constexpr double kProjectorNear = 0.01;
  // The far plane of the desktop's view: the road's far end and the buildings along it lie well
  // beyond the headset's own 60 m, so the headset sees out to it too.
  static constexpr double kViewFarPlane = 1000;

  TShader material;  // the sampler's program pair, built and not drawn with
  TShader post;
  TShader blur;
  TShader points;
  TPointSampler sampler;
  TMesh scanMesh;
  body* figure = nullptr;  // owned
  TMesh figureMesh;        // "..//meshes//human4.obj"
  PointBuffer site;
  PointBuffer poses[kPoses];

  explicit LidarScene(const LidarSetup& setup) : setup_(setup) {}
  ~LidarScene() override;
  LidarScene(const LidarScene&) = delete;
  LidarScene& operator=(const LidarScene&) = delete;

  void Init() override;
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override;
  void Render(Data_Interface* engine) override;
  void BlurPass();

  // The animation buffers the two figures show at scene time t.
  static int FirstFigurePose(float t);
  static int SecondFigurePose(float t);

 protected:
  // The desktop's view, stood in by the headset out to the desktop's far plane (both scenes place
  // their figures alike).
  oxu::HeadsetView LidarPlacement() const;

 private:
  LidarSetup setup_;
};

class Part_Lidar : public LidarScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  Part_Lidar();
};

class Part_Lidar2 : public LidarScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  Part_Lidar2();
};
