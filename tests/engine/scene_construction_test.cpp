// Construction of the production scenes and of the start-up's scene table.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Entrypoint.h"
#include "engine/Part.h"
#include "scenes/Part_DEMOLidarTree.h"
#include "scenes/Part_KinectEffect.h"
#include "scenes/Part_LidarAO.h"
#include "scenes/Part_LidarAOStart.h"
#include "scenes/Part_Other.h"
#include "scenes/Part_ParticleShadow.h"
#include "scenes/Part_ParticleShadowBoat.h"
#include "scenes/Part_ParticleShadowForest.h"
#include "scenes/Part_ParticleShadowRainbow.h"
#include "scenes/Part_ParticleShadowSkull.h"

namespace {

// A scene's name for failure messages, paired with the means to build it. Storing the maker rather
// than a scene lets each test work on a new object that no earlier test has touched.
struct SceneFactory {
  const char* name;
  // The result is an owning raw pointer; the tests put it in a unique_ptr at once, so the scene is
  // deleted at the end of its loop turn.
  std::function<Part*()> make;
};

// Every production scene besides the show.
const std::vector<SceneFactory>& ProductionScenes() {
  // Built once, on the first call, and holding only the makers, so no scene exists until make()
  // runs. The order is not that of the engine's scene table: Part_ParticleShadow comes first here
  // but sits in entry 4 there.
  static const std::vector<SceneFactory> scenes = {
      {"Part_ParticleShadow", [] { return new Part_ParticleShadow(); }},
      {"Part_ParticleShadowSkull", [] { return new Part_ParticleShadowSkull(); }},
      {"Part_KinectEffect", [] { return new Part_KinectEffect(); }},
      {"Part_ParticleShadowBoat", [] { return new Part_ParticleShadowBoat(); }},
      {"Part_ParticleShadowForest", [] { return new Part_ParticleShadowForest(); }},
      {"Part_ParticleShadowRainbow", [] { return new Part_ParticleShadowRainbow(); }},
      {"Part_DEMOLidarTree", [] { return new Part_DEMOLidarTree(); }},
      {"Part_LidarAO", [] { return new Part_LidarAO(); }},
      {"Part_LidarAOStart", [] { return new Part_LidarAOStart(); }},
  };
  return scenes;
}

// The members a scene has from Part, copied out so that two moments of one scene can be compared.
struct BaseFields {
  float time, deltaTime, mouseX, mouseY;
  int frameCount, eye;
  VREngine2* renderer;
  Data_Interface* engine;
  bool finished;
  // Compares member by member, the two pointers by address. Floats compare exactly, and a NaN
  // differs even from itself, so a field left at NaN would count as a change.
  bool operator==(const BaseFields&) const = default;
};

// The values are listed in the order BaseFields declares them. A new member of Part has to be
// added in both places, or HooksChangeNothing would not notice a hook that alters it.
BaseFields Snapshot(const Part& p) {
  return {p.time, p.deltaTime, p.mouseX, p.mouseY, p.frameCount, p.eye, p.renderer, p.engine,
          p.finished};
}

// Reads the fields straight after construction, with no Init before, so the zeros have to come
// from the constructors.
TEST(SceneConstruction, FreshScenesStartAtZeroUnfinishedWithoutRenderer) {
  for (const SceneFactory& factory : ProductionScenes()) {
    SCOPED_TRACE(factory.name);
    // The scene is also destroyed without ever being initialised, so its destructor has to cope
    // with members that were never filled.
    std::unique_ptr<Part> scene(factory.make());
    EXPECT_EQ(scene->time, 0.0f);
    EXPECT_EQ(scene->frameCount, 0);
    EXPECT_EQ(scene->deltaTime, 0.0f);
    EXPECT_EQ(scene->mouseX, 0.0f);
    EXPECT_EQ(scene->mouseY, 0.0f);
    EXPECT_EQ(scene->renderer, nullptr);
    EXPECT_FALSE(scene->finished);
  }
}

// The hooks run here on a scene with no Init and no engine set up by the test. Only the fields in
// BaseFields are compared; a hook that changed a member of the derived scene would still pass.
TEST(SceneConstruction, HooksChangeNothing) {
  for (const SceneFactory& factory : ProductionScenes()) {
    SCOPED_TRACE(factory.name);
    std::unique_ptr<Part> scene(factory.make());
    const BaseFields before = Snapshot(*scene);
    scene->Hook2();
    scene->OnAction();
    scene->Hook4();
    EXPECT_TRUE(Snapshot(*scene) == before);
  }
}

// Covers members of the derived scenes, which the base field checks above do not reach.
TEST(SceneConstruction, ForestTreesAndBoatAndRainbowLeftoversStartDefined) {
  Part_ParticleShadowForest forest;
  for (const TTree& tree : forest.trees) {
    EXPECT_TRUE(tree.branches.empty());
    EXPECT_FALSE(tree.textureCreated);
    EXPECT_EQ(tree.branchCounter, 0);
    EXPECT_FALSE(tree.HasTexels());
  }
  EXPECT_FALSE(forest.workers.Started());
  Part_ParticleShadowBoat boat;
  // A float array without an initialiser would hold indeterminate values in a local object, so
  // this holds only if the scene clears it.
  for (float value : boat.secondCamera) EXPECT_EQ(value, 0.0f);
  Part_ParticleShadowRainbow rainbow;
  EXPECT_EQ(rainbow.splineTexture, 0u);
  Part_LidarAO lidar;
  EXPECT_TRUE(lidar.readBack.empty());
  for (int eye : {0, 1}) {
    EXPECT_EQ(lidar.flowFrameCounter[eye], 0);
    EXPECT_TRUE(lidar.greyFrames[eye][0].empty());
    EXPECT_TRUE(lidar.greyFrames[eye][1].empty());
  }
  EXPECT_TRUE(lidar.flowField.empty());
  Part_DEMOLidarTree lidarTree;
  EXPECT_FALSE(lidarTree.sampler.program.Loaded);
  EXPECT_FALSE(lidarTree.figureProgram.Loaded);
}

// Construction touches no file, GL object or thread: every member of the loading scenes is empty.
TEST(SceneConstruction, LoadingScenesStartWithEmptyMembers) {
  // Emptiness shows differently by type: a TextureObject has width -1 and no positions, a mesh has
  // no groups, and GL textures and programs have the name 0, which OpenGL never gives to a real
  // object.
  Part_ParticleShadow walker;
  for (const TextureObject& source : walker.Walkers) {
    EXPECT_EQ(source.width, -1);
    EXPECT_EQ(source.positions, nullptr);
  }
  EXPECT_EQ(walker.StatueSource.width, -1);
  EXPECT_EQ(walker.StatueMesh.groupCount, 0);
  EXPECT_EQ(walker.IslandMesh.groupCount, 0);
  EXPECT_FALSE(walker.ParticleShader.Loaded);
  EXPECT_EQ(walker.SkyTexture.Id, 0u);
  EXPECT_EQ(walker.Compute1.program, 0u);

  Part_KinectEffect kinect;
  EXPECT_EQ(kinect.DepthFrame, 0);
  EXPECT_EQ(kinect.DepthClock, 0.0f);
  EXPECT_EQ(kinect.DepthWidth, 0);
  EXPECT_TRUE(kinect.DepthNames.empty());
  EXPECT_TRUE(kinect.VelocityNames.empty());
  EXPECT_TRUE(kinect.DepthBuffer.empty());
  EXPECT_EQ(kinect.DepthTextureId, 0u);
  EXPECT_EQ(kinect.WoodTexture.Id, 0u);
  EXPECT_FALSE(kinect.RainShader.Loaded);
  EXPECT_EQ(kinect.Sources[0].width, -1);

  Part_ParticleShadowSkull skull;
  for (const TextureObject& set : skull.sets) EXPECT_EQ(set.width, -1);
  EXPECT_EQ(skull.currentEngine, nullptr);
  EXPECT_TRUE(skull.cameraPath.positions.empty());
  EXPECT_FALSE(skull.particlesProgram.Loaded);
  EXPECT_FALSE(skull.skyProgram.Loaded);
  EXPECT_EQ(skull.marbleTexture.Id, 0u);
  // The loader threads are static members, shared by every skull scene in the process, so this
  // also fails if an earlier test left one unjoined.
  EXPECT_FALSE(Part_ParticleShadowSkull::skullLoaderA.joinable());
  EXPECT_FALSE(Part_ParticleShadowSkull::skullLoaderB.joinable());
}

// Entrypoint::Init starts the render thread, so it runs in a child process that checks the table
// and ends at once.
TEST(EntrypointInit, FillsTheSceneTableWithTheShowInEntryZero) {
  // The child is a new process of this executable, not a fork: a fork would share the X connection
  // that earlier cases opened, and the window its render thread makes there collides with the X
  // resources this process makes next.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The child reports through its exit code alone: 0 when every check holds, 1 otherwise. A
  // dynamic_cast of a null entry yields null, so an empty slot fails like one of the wrong type.
  // _Exit ends the process without running static destructors or exit handlers, which the running
  // render thread might otherwise collide with. The empty pattern accepts whatever the child
  // prints.
  EXPECT_EXIT(
      {
        setenv("OXU_FIXED_STEP", "0", 1);
        Entrypoint* entry = new Entrypoint();
        entry->width = 64;
        entry->height = 36;
        engine.SetPrototype(entry);
        entry->Init(&engine);
        Part** parts = engine.Parts;
        const bool table = dynamic_cast<Part_Other*>(parts[0]) &&
                           dynamic_cast<Part_ParticleShadowSkull*>(parts[1]) &&
                           dynamic_cast<Part_ParticleShadowRainbow*>(parts[2]) &&
                           dynamic_cast<Part_DEMOLidarTree*>(parts[3]) &&
                           dynamic_cast<Part_ParticleShadow*>(parts[4]) &&
                           dynamic_cast<Part_ParticleShadowForest*>(parts[5]) &&
                           dynamic_cast<Part_LidarAO*>(parts[6]) &&
                           dynamic_cast<Part_LidarAOStart*>(parts[7]) &&
                           dynamic_cast<Part_KinectEffect*>(parts[8]);
        const bool rest = engine.Audio != nullptr && renderEntrypoint == entry &&
                          entry->engine == &engine && entry->time == 0.0;
        std::_Exit(table && rest ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
