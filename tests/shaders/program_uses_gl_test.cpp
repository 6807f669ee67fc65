// Every program file under shaders/ (each file and each link to one) with everything that loads it:
// the scenes of the program's table, its tools and the render thread's start-up. The table below
// holds one row per program a loader builds, as it spells the files, with the test that draws that
// program with what its loader gives it and fails when the program is changed for another (the one
// file serves each loader as that loader's scene needs it). Each loader is played on the prototype
// stage (its Init, and for a prototype scene one frame with the controller's menu button held, which
// rebuilds the material of the scenes that take it): every program it builds must have its row and
// every row of it must be built. The files under shaders/ are walked: each must be loaded by a row,
// each link must lie on the path a row spells, and each row must name a case that exists. A program
// built by no pass of its scene (loaded and never drawn with) builds here.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Data_Interface.h"
#include "engine/Part.h"
#include "engine/ProgramTables.h"
#include "prototypes/PrototypeScene.h"
#include "render/ComputeProgram.h"
#include "render/TShader.h"
#include "tests/prototypes/PrototypeStage.h"
#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

namespace fs = std::filesystem;

// The loader of the programs every scene may draw with: the render thread's start-up (the two shared
// programs of common/, which the boxes, the boat, the rainbow, the forest and the walking figure
// draw with, and the debug overlay).
constexpr const char* kRenderThread = "render thread";
// The test column of a program that no pass of its scene draws with: it is built, and builds here.
constexpr const char* kDrawnByNoPass = "drawn by no pass";

// One program as one loader builds it. A row holds nothing but pointers to string literals, so the
// table is a compile-time constant and nothing owns or frees the text. Loader and files together
// are the row's identity: the same two files may stand under several loaders, because what draws
// them, and whether anything does, is a matter of the scene.
struct ProgramUse {
  // Matched as text against the test parameter. It must be the exact name in the scene or tool
  // table, since a name found in neither table, or one that kNotPlayed lists, fails the walk of
  // the rows.
  const char* loader;    // a scene or tool name of the program's tables, or kRenderThread
  // Compared letter for letter with the path cut out of the loader's output, so a doubled slash or
  // an unusual capital belongs to the value. "../shaders//LidarAO/ComputeShader1.cpp" with its
  // slash tidied would no longer match what was built, although it would still name the same file
  // on disk.
  const char* vertex;    // as the loader spells it; a compute program's one file
  // Null also picks the way the program is built in EveryProgramDrawnByNoPassBuilds. Files() turns
  // it into an empty string before rows and built programs are compared.
  const char* fragment;  // nullptr for a compute program
  // The cases that draw it as its loader does: "<file under tests/>: <Suite>.<Case>, ..." (several
  // files parted by "; "), or kDrawnByNoPass.
  const char* test;
};

// The tests below read this table in three ways: against what each loader prints, as a list of
// programs to compile when no pass draws them, and against the files, links and test sources on
// disk. A pair may differ in its test column from loader to loader: v_Material1.cpp with
// f_Material1.cpp is drawn for Part_Pedestal but by no pass for Part_Start. Repeating a pair under
// one loader fails.
constexpr ProgramUse kUses[] = {
    {"render thread", "../shaders/common/v_fixed.cpp", "../shaders/common/f_fixed.cpp",
     "engine/render_loop_test.cpp: RenderLoopTest.TheSharedProgramsDrawTheCurrentColourAndTheTextureWhereTheScenesPlaceThem"},
    {"render thread", "../shaders/common/v_fixed.cpp", "../shaders/common/f_fixedtexture.cpp",
     "engine/render_loop_test.cpp: RenderLoopTest.TheSharedProgramsDrawTheCurrentColourAndTheTextureWhereTheScenesPlaceThem"},
    {"render thread", "../shaders/v_pointsVRSimple2.cpp", "../shaders/f_pointsVRSimple2.cpp",
     "engine/render_loop_test.cpp: RenderLoopTest.OverlayDrawsInsideAnEyePassWithoutErrors"},
    {"Part_Other", "../shaders//Other/ComputeShader1.cpp", nullptr,
     "scenes/other_programs_gl_test.cpp: OtherComputeGL.ParticlesSettleOnTheSetOfTheirShot, "
     "OtherComputeGL.ASecondEyesPassKeepsEachParticlesFormationAndItsChangeTime"},
    {"Part_Other", "../shaders//Other/ComputeShader2.cpp", nullptr,
     "scenes/other_programs_gl_test.cpp: OtherComputeGL.ParticlesSettleOnTheSetOfTheirShot, "
     "OtherComputeGL.ASecondEyesPassKeepsEachParticlesFormationAndItsChangeTime"},
    {"Part_Other", "../shaders/Other/v_Material1.cpp", "../shaders/Other/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_Other", "../shaders/Other/v_particles.cpp", "../shaders/Other/f_particles.cpp",
     "scenes/part_other_gl_test.cpp: PartOtherGL.ParticlesInTheEyeTargetHideWhatIsDrawnBehindThemAfterwards; "
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_Other", "../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp",
     "scenes/other_programs_gl_test.cpp: OtherPostGL.FadesInShowsTheSceneAndTheCreditAndFadesOut"},
    {"Part_Other", "../shaders/Other/v_smog.cpp", "../shaders/Other/f_Smog.cpp",
     "drawn by no pass"},
    {"Part_ParticleShadow", "../shaders//ParticleShadow/ComputeShader1.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadow", "../shaders//ParticleShadow/ComputeShader12.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadow", "../shaders//ParticleShadow/ComputeShader12Agalma.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadow", "../shaders/ParticleShadow/v_Material1.cpp", "../shaders/ParticleShadow/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading"},
    {"Part_ParticleShadow", "../shaders/ParticleShadow/v_postprocess.cpp",
     "../shaders/ParticleShadow/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_ParticleShadow", "../shaders/particleShadow/v_particles.cpp", "../shaders/particleshadow/f_particles.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.ThePointProgramsDrawTheirShareOfADistantCrowd; "
     "scenes/particle_shadow_gl_test.cpp: ParticleShadowPointsGL.APointCoversTheSamePixelsWhateverTheTargetsWidth"},
    {"Part_ParticleShadowBoat", "../shaders//ParticleShadowBoat/ComputeShader1.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadowBoat", "../shaders/ParticleShadowBoat/v_Material1.cpp",
     "../shaders/ParticleShadowBoat/f_Material1.cpp",
     "e2e/scenes_e2e_test.cpp: SceneEndToEnd.PlaysAloneToItsLastPictureWithDifferentRealPictures"},
    {"Part_ParticleShadowBoat", "../shaders/ParticleShadowBoat/v_particles.cpp",
     "../shaders/ParticleShadowBoat/f_particles.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.ThePointProgramsDrawTheirShareOfADistantCrowd, "
     "ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_ParticleShadowBoat", "../shaders/ParticleShadowBoat/v_postprocess.cpp",
     "../shaders/ParticleShadowBoat/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_ParticleShadowBoat", "../shaders/ParticleShadowBoat/v_smog.cpp",
     "../shaders/ParticleShadowBoat/f_Smog.cpp",
     "scenes/scene_smog_gl_test.cpp: SceneSmogGL.TheRainbowsAndTheBoatsSlicesWriteTheirDepth"},
    {"Part_ParticleShadowBoat", "../shaders/common/v_fixed.cpp", "../shaders/common/f_fixedBlack.cpp",
     "scenes/scene_programs_gl_test.cpp: SceneLookGL.TheBlackFiguresCoverWhatLiesBehindInBlack"},
    {"Part_ParticleShadowBoat", "../shaders/common/v_fixed4.cpp", "../shaders/common/f_fixedtexture4.cpp",
     "scenes/scene_programs_gl_test.cpp: SkyProgramsGL.EachScenesSkyProgramShowsItsSkyPicture"},
    {"Part_ParticleShadowForest", "../shaders//ParticleShadowForest/ComputeShader1.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadowForest", "../shaders//ParticleShadowForest/ComputeShader12.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadowForest", "../shaders/ParticleShadowForest/v_Material1.cpp",
     "../shaders/ParticleShadowForest/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading"},
    {"Part_ParticleShadowForest", "../shaders/ParticleShadowForest/v_particles.cpp",
     "../shaders/ParticleShadowForest/f_particles.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.ThePointProgramsDrawTheirShareOfADistantCrowd, "
     "ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_ParticleShadowForest", "../shaders/ParticleShadowForest/v_postprocess.cpp",
     "../shaders/ParticleShadowForest/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur; "
     "scenes/scene_smog_gl_test.cpp: SceneSmogGL.TheForestClearsEveryOutputToItsGreyAndItsPostPassTakesItAsBackground"},
    {"Part_ParticleShadowForest", "../shaders/ParticleShadowForest/v_smog.cpp",
     "../shaders/ParticleShadowForest/f_Smog.cpp",
     "scenes/scene_programs_gl_test.cpp: SmogProgramsGL.EachSmogSliceTintsThePictureUnderItsScenesBlending"},
    {"Part_ParticleShadowForest", "../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb3.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading"},
    {"Part_ParticleShadowRainbow", "../shaders//ParticleShadowRainbow/ComputeShader1.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadowRainbow", "../shaders//ParticleShadowRainbow/ComputeShader1Surface.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.TheParticlesKeepWhatTheSurfacePassFoundInTheirSources, "
     "SceneComputeGL.TheSurfacePassRunsOncePerLoadAndNeverWithoutStorage"},
    {"Part_ParticleShadowRainbow", "../shaders/ParticleShadowRainbow/v_Material1.cpp",
     "../shaders/ParticleShadowRainbow/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_ParticleShadowRainbow", "../shaders/ParticleShadowRainbow/v_particles.cpp",
     "../shaders/ParticleShadowRainbow/f_particles.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.ThePointProgramsDrawTheirShareOfADistantCrowd, "
     "ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_ParticleShadowRainbow", "../shaders/ParticleShadowRainbow/v_postprocess.cpp",
     "../shaders/ParticleShadowRainbow/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur, "
     "PostPassGL.EachFadingScenesPostPassFadesInAndOutAtItsOwnEnd"},
    {"Part_ParticleShadowRainbow", "../shaders/common/v_fixed3.cpp", "../shaders/common/f_fixedtexture3.cpp",
     "scenes/scene_programs_gl_test.cpp: SkyProgramsGL.EachScenesSkyProgramShowsItsSkyPicture"},
    {"Part_ParticleShadowRainbow", "../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading"},
    {"Part_ParticleShadowRainbow", "../shaders/common/v_fixedObjb.cpp", "../shaders/common/f_fixedObjb2.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading"},
    {"Part_ParticleShadowRainbow", "../shaders/common/v_smog.cpp", "../shaders/common/f_Smog.cpp",
     "scenes/scene_programs_gl_test.cpp: SmogProgramsGL.EachSmogSliceTintsThePictureUnderItsScenesBlending; "
     "scenes/scene_smog_gl_test.cpp: SceneSmogGL.TheRainbowsAndTheBoatsSlicesWriteTheirDepth"},
    {"Part_ParticleShadowSkull", "../shaders//ParticleShadowSkull/ComputeShader1.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadowSkull", "../shaders//ParticleShadowSkull/ComputeShader12.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_ParticleShadowSkull", "../shaders//ParticleShadowSkull/ComputeShader1Surface.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.TheParticlesKeepWhatTheSurfacePassFoundInTheirSources, "
     "SceneComputeGL.TheSurfacePassRunsOncePerLoadAndNeverWithoutStorage"},
    {"Part_ParticleShadowSkull", "../shaders/ParticleShadowSkull/v_Material1.cpp",
     "../shaders/ParticleShadowSkull/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_ParticleShadowSkull", "../shaders/ParticleShadowSkull/v_particles.cpp",
     "../shaders/ParticleShadowSkull/f_particles.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.ThePointProgramsDrawTheirShareOfADistantCrowd, "
     "ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_ParticleShadowSkull", "../shaders/ParticleShadowSkull/v_postprocess.cpp",
     "../shaders/ParticleShadowSkull/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur, "
     "PostPassGL.EachFadingScenesPostPassFadesInAndOutAtItsOwnEnd"},
    {"Part_ParticleShadowSkull", "../shaders/ParticleShadowSkull/v_smog.cpp",
     "../shaders/ParticleShadowSkull/f_Smog.cpp",
     "scenes/scene_programs_gl_test.cpp: SmogProgramsGL.EachSmogSliceTintsThePictureUnderItsScenesBlending; "
     "scenes/scene_smog_gl_test.cpp: SceneSmogGL.TheSkullsHazeStaysInFrontOfTheSkyDrawnAfterIt"},
    {"Part_ParticleShadowSkull", "../shaders/common/v_fixed2.cpp", "../shaders/common/f_fixedtexture2.cpp",
     "scenes/scene_programs_gl_test.cpp: SkyProgramsGL.EachScenesSkyProgramShowsItsSkyPicture"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_Material1.cpp", "../shaders/DEMOLidarTree/f_Material1.cpp",
     "scenes/scene_programs_gl_test.cpp: SceneLookGL.TheBlackFiguresCoverWhatLiesBehindInBlack; "
     "scenes/TPointSampler_test.cpp: TPointSamplerGL.EveryKeptPointOfAFloorLiesOnIt, "
     "TPointSamplerGL.TheScanProgramWritesEveryCoveredFragment"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_Material1Agalma.cpp",
     "../shaders/DEMOLidarTree/f_Material1Agalma.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading; "
     "scenes/scene_programs_gl_test.cpp: SceneLookGL.TheLidarTreesLogoMirrorsInTheGroundAndItsBirdsBeatTheirWings"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_Material1Bird.cpp",
     "../shaders/DEMOLidarTree/f_Material1Agalma.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading; "
     "scenes/scene_programs_gl_test.cpp: SceneLookGL.TheLidarTreesLogoMirrorsInTheGroundAndItsBirdsBeatTheirWings"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_Material1City.cpp",
     "../shaders/DEMOLidarTree/f_Material1City.cpp",
     "scenes/scene_programs_gl_test.cpp: CloudProgramsGL.EachScenesCloudProgramLightsItsPointsByTheirValue"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_Material1City2.cpp",
     "../shaders/DEMOLidarTree/f_Material1City.cpp",
     "scenes/scene_programs_gl_test.cpp: CloudProgramsGL.EachScenesCloudProgramLightsItsPointsByTheirValue"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_Material1green.cpp",
     "../shaders/DEMOLidarTree/f_Material1Green.cpp",
     "scenes/scene_programs_gl_test.cpp: SceneLookGL.TheLidarTreesFrameIsGreenLaceOverWhatLiesBehind"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_MaterialRenderer1.cpp",
     "../shaders/DEMOLidarTree/f_MaterialRenderer1.cpp",
     "scenes/scene_programs_gl_test.cpp: CloudProgramsGL.EachScenesCloudProgramLightsItsPointsByTheirValue"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_blur.cpp", "../shaders/DEMOLidarTree/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_postprocess.cpp",
     "../shaders/DEMOLidarTree/f_ScreenSpaceEffect.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_DEMOLidarTree", "../shaders/DEMOLidarTree/v_postprocess.cpp",
     "../shaders/DEMOLidarTree/f_postprocessSSAO.cpp",
     "drawn by no pass"},
    {"Part_DEMOLidarTree", "../shaders/common/v_fixed4c.cpp", "../shaders/common/f_fixedtexture4c.cpp",
     "scenes/scene_programs_gl_test.cpp: SkyProgramsGL.EachScenesSkyProgramShowsItsSkyPicture"},
    {"Part_LidarAO", "../shaders//LidarAO/ComputeShader1.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_LidarAO", "../shaders/LidarAO/v_Material1.cpp", "../shaders/LidarAO/f_Material1.cpp",
     "scenes/scene_programs_gl_test.cpp: CloudProgramsGL.EachScenesCloudProgramLightsItsPointsByTheirValue; "
     "scenes/scene_smog_gl_test.cpp: SceneSmogGL.TheTownsPointsKeepTheirSizeInASmallWindow"},
    {"Part_LidarAO", "../shaders/LidarAO/v_Material1Trees.cpp", "../shaders/LidarAO/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_LidarAO", "../shaders/LidarAO/v_particles.cpp", "../shaders/LidarAO/f_particles.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_LidarAO", "../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_LidarAO", "../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAOFlow.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite; "
     "scenes/Part_LidarAO_test.cpp: LidarAOEyesGL.EachEyesFlowAndSecondPassReadItsOwnPicture"},
    {"Part_LidarAO", "../shaders/LidarAO/v_smog.cpp", "../shaders/LidarAO/f_Smog.cpp",
     "scenes/scene_smog_gl_test.cpp: SceneSmogGL.TheTownsHazeReachesEveryDrawBuffer"},
    {"Part_LidarAO", "../shaders/common/v_fixed4b.cpp", "../shaders/common/f_fixedtexture4b.cpp",
     "scenes/scene_programs_gl_test.cpp: SkyProgramsGL.EachScenesSkyProgramShowsItsSkyPicture"},
    {"Part_LidarAOStart", "../shaders/LidarAOStart/v_Material1.cpp", "../shaders/LidarAOStart/f_Material1.cpp",
     "scenes/scene_programs_gl_test.cpp: CloudProgramsGL.EachScenesCloudProgramLightsItsPointsByTheirValue"},
    {"Part_LidarAOStart", "../shaders/LidarAOStart/v_Material1Trees.cpp", "../shaders/LidarAOStart/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_LidarAOStart", "../shaders/LidarAOStart/v_particles.cpp", "../shaders/LidarAOStart/f_particles.cpp",
     "drawn by no pass"},
    {"Part_LidarAOStart", "../shaders/LidarAOStart/v_postprocess.cpp",
     "../shaders/LidarAOStart/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_LidarAOStart", "../shaders/LidarAOStart/v_smog.cpp", "../shaders/LidarAOStart/f_Smog.cpp",
     "drawn by no pass"},
    {"Part_LidarAOStart", "../shaders/common/v_fixed2.cpp", "../shaders/common/f_fixedtexture2.cpp",
     "drawn by no pass"},
    {"Part_KinectEffect", "../shaders//KinectEffect/ComputeShader1Rain.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_KinectEffect", "../shaders//KinectEffect/ComputeShader1start.cpp", nullptr,
     "scenes/scene_programs_gl_test.cpp: SceneComputeGL.EveryParticleOfTheGridIsMovedFromWhateverTheBuffersHeld; "
     "scenes/compute_programs_gl_test.cpp: ComputeProgramInStereo.ASecondEyesPassAtTheSameClockMovesTheParticlesOn"},
    {"Part_KinectEffect", "../shaders/KinectEffect/v_particlesRain.cpp", "../shaders/KinectEffect/f_particles.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.ThePointProgramsDrawTheirShareOfADistantCrowd, "
     "ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_KinectEffect", "../shaders/KinectEffect/v_particlesstart.cpp",
     "../shaders/KinectEffect/f_particlesstart.cpp",
     "scenes/scene_programs_gl_test.cpp: ScenePointsGL.ThePointProgramsDrawTheirShareOfADistantCrowd, "
     "ScenePointsGL.EveryRoundPointProgramDrawsItsCrowdOverATallEyeTarget"},
    {"Part_KinectEffect", "../shaders/KinectEffect/v_postprocess.cpp",
     "../shaders/KinectEffect/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur, "
     "PostPassGL.EachFadingScenesPostPassFadesInAndOutAtItsOwnEnd"},
    {"Part_KinectEffect", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_PedestalSmoke", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself"},
    {"Part_PedestalSmoke", "../shaders/v_pointsVRSimpletexturedquad.cpp",
     "../shaders/f_pointsVRSimpletexturedquad.cpp",
     "prototypes/part_pedestal_gl_test.cpp: SmokeSprites.AddTheirDoubledPuffsAndFadeInColourNearTheEye, "
     "PedestalScenes.TheSmokeCloudIsAFaintHazeAtOneSecond"},
    {"Part_PedestalSmoke", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_Pedestal", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself"},
    {"Part_Pedestal", "../shaders/v_pointsVRSimpletextured.cpp", "../shaders/f_pointsVRSimpletextured.cpp",
     "drawn by no pass"},
    {"Part_Pedestal", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_Sea", "../shaders/sea/v_Material1.cpp", "../shaders/sea/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading"},
    {"Part_Sea", "../shaders/sea/v_Material1sea.cpp", "../shaders/sea/f_Material1sea.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself, "
     "ReflectingPrograms.ShowTheirReflectionPicture"},
    {"Part_Sea", "../shaders/sea/v_blur.cpp", "../shaders/sea/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur; "
     "prototypes/part_sea_gl_test.cpp: SeaScene.BothEyesBlurTheLeftEyesPicture"},
    {"Part_Sea", "../shaders/sea/v_postprocess.cpp", "../shaders/sea/f_ScreenSpaceEffect.cpp",
     "prototypes/part_sea_gl_test.cpp: SeaScene.TheUncalledPassesDrawWhatTheyAreGiven"},
    {"Part_Sea", "../shaders/sea/v_postprocess.cpp", "../shaders/sea/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_ScreenSpaceEffect", "../shaders/geometryshadowobjb/v_postprocess.cpp",
     "../shaders/geometryshadowobjb/f_ScreenSpaceEffect.cpp",
     "prototypes/part_screen_space_effect_gl_test.cpp: ScreenSpaceEffectScene.KeepsThePostPictureWhereTheEyeTargetHoldsGeometry"},
    {"Part_ScreenSpaceEffect", "../shaders/screenspaceeffect/v_Material1.cpp",
     "../shaders/screenspaceeffect/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself, "
     "ReflectingPrograms.ShowTheirReflectionPicture"},
    {"Part_ScreenSpaceEffect", "../shaders/screenspaceeffect/v_postprocess.cpp",
     "../shaders/screenspaceeffect/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_ScreenSpaceEffect", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself"},
    {"Part_Start", "../shaders//Start/ComputeShader1.cpp", nullptr,
     "prototypes/part_start_gl_test.cpp: StartScene.TheFirstGroupOfEachSetIsDrawnAndOnlyEmptyTexelsAreHidden"},
    {"Part_Start", "../shaders//Start/ComputeShader1b.cpp", nullptr,
     "prototypes/part_start_gl_test.cpp: StartScene.TheFirstGroupOfEachSetIsDrawnAndOnlyEmptyTexelsAreHidden"},
    {"Part_Start", "../shaders/Start/v_particles.cpp", "../shaders/Start/f_particles.cpp",
     "prototypes/part_start_gl_test.cpp: StartScene.TheFirstGroupOfEachSetIsDrawnAndOnlyEmptyTexelsAreHidden"},
    {"Part_Start", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_Start", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_ParticleShadowHug", "../shaders//ParticleShadowHug/ComputeShader1.cpp", nullptr,
     "prototypes/part_particle_shadow_hug_gl_test.cpp: HugScene.ParticlesDriftAlongTheCurlFieldFromPassToPass, "
     "HugScene.VoronoiOrderDelaysTheDriftAndEachPassGetsItsPointerHeight"},
    {"Part_ParticleShadowHug", "../shaders//ParticleShadowHug/ComputeShader12.cpp", nullptr,
     "prototypes/part_particle_shadow_hug_gl_test.cpp: HugScene.ParticlesDriftAlongTheCurlFieldFromPassToPass, "
     "HugScene.VoronoiOrderDelaysTheDriftAndEachPassGetsItsPointerHeight"},
    {"Part_ParticleShadowHug", "../shaders//ParticleShadowHug/ComputeShader12Agalma.cpp", nullptr,
     "prototypes/part_particle_shadow_hug_gl_test.cpp: HugScene.ParticlesDriftAlongTheCurlFieldFromPassToPass, "
     "HugScene.VoronoiOrderDelaysTheDriftAndEachPassGetsItsPointerHeight"},
    {"Part_ParticleShadowHug", "../shaders/ParticleShadowHug/v_Material1.cpp",
     "../shaders/ParticleShadowHug/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_ParticleShadowHug", "../shaders/ParticleShadowHug/v_particles.cpp",
     "../shaders/ParticleShadowHug/f_particles.cpp",
     "prototypes/part_particle_shadow_hug_gl_test.cpp: HugScene.ParticlesDriftAlongTheCurlFieldFromPassToPass"},
    {"Part_ParticleShadowHug", "../shaders/ParticleShadowHug/v_postprocess.cpp",
     "../shaders/ParticleShadowHug/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_AvatarWalk", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself; "
     "prototypes/part_avatar_walk_gl_test.cpp: AvatarWalk.TheMaterialPlacesEachPartWhereTheTextureMatrixPutsIt"},
    {"Part_AvatarWalk", "../shaders/v_pointsVRSimpletextured.cpp", "../shaders/f_pointsVRSimpletextured.cpp",
     "drawn by no pass"},
    {"Part_AvatarWalk", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_GeometryShadowObjb", "../shaders/geometryshadowobjb/v_Material1.cpp",
     "../shaders/geometryshadowobjb/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself, "
     "ReflectingPrograms.ShowTheirReflectionPicture"},
    {"Part_GeometryShadowObjb", "../shaders/geometryshadowobjb/v_postprocess.cpp",
     "../shaders/geometryshadowobjb/f_ScreenSpaceEffect.cpp",
     "prototypes/part_screen_space_effect_gl_test.cpp: ScreenSpaceEffectScene.KeepsThePostPictureWhereTheEyeTargetHoldsGeometry"},
    {"Part_GeometryShadowObjb", "../shaders/geometryshadowobjb/v_postprocess.cpp",
     "../shaders/geometryshadowobjb/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_GeometryShadowObjb", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself"},
    {"Part_GeometryShadowObjbRupture", "../shaders/geometryshadowobjbrupture/v_Material1.cpp",
     "../shaders/geometryshadowobjbrupture/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself"},
    {"Part_GeometryShadowObjbRupture", "../shaders/geometryshadowobjbrupture/v_blur.cpp",
     "../shaders/geometryshadowobjbrupture/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_GeometryShadowObjbRupture", "../shaders/geometryshadowobjbrupture/v_postprocess.cpp",
     "../shaders/geometryshadowobjbrupture/f_postprocessLINES.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite"},
    {"Part_GeometryShadowObjbRupture", "../shaders/geometryshadowobjbrupture/v_postprocess.cpp",
     "../shaders/geometryshadowobjbrupture/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_GeometryShadowObjbRupture", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself"},
    {"Part_AvatarExporter", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_Lidar", "../shaders/lidar/v_Material1.cpp", "../shaders/lidar/f_Material1.cpp",
     "prototypes/part_lidar_gl_test.cpp: LidarScenes.ScanTheSiteAndEveryPoseIntoPoints; "
     "scenes/TPointSampler_test.cpp: TPointSamplerGL.TheScanProgramWritesEveryCoveredFragment"},
    {"Part_Lidar", "../shaders/lidar/v_MaterialRenderer1.cpp", "../shaders/lidar/f_MaterialRenderer1.cpp",
     "scenes/scene_programs_gl_test.cpp: CloudProgramsGL.EachScenesCloudProgramLightsItsPointsByTheirValue"},
    {"Part_Lidar", "../shaders/lidar/v_blur.cpp", "../shaders/lidar/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_Lidar", "../shaders/lidar/v_postprocess.cpp", "../shaders/lidar/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_Lidar2", "../shaders/lidar2/v_Material1.cpp", "../shaders/lidar2/f_Material1.cpp",
     "prototypes/part_lidar_gl_test.cpp: LidarScenes.ScanTheSiteAndEveryPoseIntoPoints; "
     "scenes/TPointSampler_test.cpp: TPointSamplerGL.TheScanProgramWritesEveryCoveredFragment"},
    {"Part_Lidar2", "../shaders/lidar2/v_MaterialRenderer1.cpp", "../shaders/lidar2/f_MaterialRenderer1.cpp",
     "scenes/scene_programs_gl_test.cpp: CloudProgramsGL.EachScenesCloudProgramLightsItsPointsByTheirValue"},
    {"Part_Lidar2", "../shaders/lidar2/v_blur.cpp", "../shaders/lidar2/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_Lidar2", "../shaders/lidar2/v_postprocess.cpp", "../shaders/lidar2/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_KinectEffectBetween", "../shaders//KinectEffectBetween/ComputeShader1.cpp", nullptr,
     "prototypes/part_kinect_effect_between_gl_test.cpp: KinectEffectBetweenScene.TheComputePassCarriesTheRainThroughTheScenesOwnCurlAndVoronoiFields, "
     "KinectEffectBetweenScene.ASecondEyesPassAtTheSameClockMovesTheDropsOn"},
    {"Part_KinectEffectBetween", "../shaders/KinectEffectBetween/v_particles.cpp",
     "../shaders/KinectEffectBetween/f_particles.cpp",
     "scenes/particle_shadow_gl_test.cpp: ParticleShadowPointsGL.APointCoversTheSamePixelsWhateverTheTargetsWidth"},
    {"Part_KinectEffectBetween", "../shaders/KinectEffectBetween/v_postprocess.cpp",
     "../shaders/KinectEffectBetween/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_KinectEffectBetween", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_KinectRecorder", "../shaders/KinectRecorder/v_points.cpp", "../shaders/KinectRecorder/f_points.cpp",
     "tools/Part_KinectRecorder_test.cpp: RecorderScene.EachFrameRecordsOnePassAndDrawsItsLivePoints"},
    {"Part_KinectRecorder", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_KinectRecorder.PlayRecording", "../shaders/KinectRecorder/v_points.cpp",
     "../shaders/KinectRecorder/f_points.cpp",
     "tools/Part_KinectRecorder_test.cpp: RecorderScene.EachFrameRecordsOnePassAndDrawsItsLivePoints"},
    {"Part_KinectRecorder.PlayRecording", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_KinectRecorder.PlayRecordingRoot", "../shaders/KinectRecorder/v_points.cpp",
     "../shaders/KinectRecorder/f_points.cpp",
     "tools/Part_KinectRecorder_test.cpp: RecorderScene.EachFrameRecordsOnePassAndDrawsItsLivePoints"},
    {"Part_KinectRecorder.PlayRecordingRoot", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_FpsGraph", "../shaders/v_Material1.cpp", "../shaders/f_Material1.cpp",
     "drawn by no pass"},
    {"Part_FpsGraph", "../shaders/v_pointsVRSimpletextured.cpp", "../shaders/f_pointsVRSimpletextured.cpp",
     "drawn by no pass"},
    {"Part_FpsGraph", "../shaders/v_postprocess.cpp", "../shaders/f_postprocessSSAO.cpp",
     "prototypes/prototype_scene_gl_test.cpp: SsaoPost.ShowsTheEyePictureDarkenedOnlyWhereNearerNeighboursStand"},
    {"Part_Lines", "../shaders/lines/v_Material1.cpp", "../shaders/lines/f_Material2.cpp",
     "drawn by no pass"},
    {"Part_Lines", "../shaders/lines/v_blur.cpp", "../shaders/lines/f_blur.cpp",
     "drawn by no pass"},
    {"Part_Lines", "../shaders/lines/v_pointsVRSimpletexturedquad.cpp",
     "../shaders/lines/f_pointsVRSimpletexturedquad.cpp",
     "drawn by no pass"},
    {"Part_Lines", "../shaders/lines/v_postprocess.cpp", "../shaders/lines/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_Lines2", "../shaders/lines/v_Material1.cpp", "../shaders/lines/f_Material2.cpp",
     "prototypes/part_lines_gl_test.cpp: LinesScenes.PointFieldIsBlurredAndMovesWithTheClock; "
     "prototypes/part_w47_gl_test.cpp: W47Points.DriftingPointsAndStarsAddTheirColourWhateverTheirAlpha"},
    {"Part_Lines2", "../shaders/lines/v_blur.cpp", "../shaders/lines/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur; "
     "prototypes/part_lines_gl_test.cpp: LinesScenes.PointFieldIsBlurredAndMovesWithTheClock"},
    {"Part_Lines2", "../shaders/lines/v_pointsVRSimpletexturedquad.cpp",
     "../shaders/lines/f_pointsVRSimpletexturedquad.cpp",
     "drawn by no pass"},
    {"Part_Lines2", "../shaders/lines/v_postprocess.cpp", "../shaders/lines/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_Boxes", "../shaders/Boxes/v_Material1c.cpp", "../shaders/Boxes/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself, "
     "TexturedPrograms.PaintByTheMeshsTextureCoordinates"},
    {"Part_Boxes", "../shaders/Boxes/v_blur.cpp", "../shaders/Boxes/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_Boxes", "../shaders/Boxes/v_postprocess.cpp", "../shaders/Boxes/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_W47", "../shaders/W47/v_Material1.cpp", "../shaders/W47/f_Material2.cpp",
     "prototypes/part_w47_gl_test.cpp: W47Points.DriftingPointsAndStarsAddTheirColourWhateverTheirAlpha"},
    {"Part_W47", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself, "
     "TexturedPrograms.PaintByTheMeshsTextureCoordinates"},
    {"Part_W47", "../shaders/W47/v_Material1cSea.cpp", "../shaders/W47/f_Material1Sea.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself, "
     "ReflectingPrograms.ShowTheirReflectionPicture; "
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite"},
    {"Part_W47", "../shaders/W47/v_blur.cpp", "../shaders/W47/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_W47", "../shaders/W47/v_pointsVRSimpletexturedquad.cpp", "../shaders/W47/f_pointsVRSimpletexturedquad.cpp",
     "prototypes/part_w47_gl_test.cpp: W47Moon.TheBillboardProgramKeepsThePicturesColours"},
    {"Part_W47", "../shaders/W47/v_postprocess.cpp", "../shaders/W47/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_W47Pier", "../shaders/W47/v_Material1.cpp", "../shaders/W47/f_Material2.cpp",
     "prototypes/part_w47_gl_test.cpp: W47Points.DriftingPointsAndStarsAddTheirColourWhateverTheirAlpha"},
    {"Part_W47Pier", "../shaders/W47/v_Material1c.cpp", "../shaders/W47/f_Material1.cpp",
     "prototypes/mesh_material_programs_gl_test.cpp: MeshMaterialPrograms.ShowTheMeshsColoursAndShading, "
     "LitPrograms.TheLitSideFollowsTheLight, "
     "LitPrograms.AnOccluderShadesTheFloorAndTheFloorDoesNotShadeItself, "
     "TexturedPrograms.PaintByTheMeshsTextureCoordinates"},
    {"Part_W47Pier", "../shaders/W47/v_blur.cpp", "../shaders/W47/f_blur.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"Part_W47Pier", "../shaders/W47/v_pointsVRSimpletexturedquad.cpp",
     "../shaders/W47/f_pointsVRSimpletexturedquad.cpp",
     "prototypes/part_w47_gl_test.cpp: W47Moon.TheBillboardProgramKeepsThePicturesColours"},
    {"Part_W47Pier", "../shaders/W47/v_postprocess.cpp", "../shaders/W47/f_postprocessSSAO.cpp",
     "scenes/post_edges_gl_test.cpp: PostPassGL.EveryScenesPostPassKeepsEachEdgeFreeOfTheOpposite, "
     "PostPassGL.EveryScenesPostPassShowsItsEyePictureAndItsBlur"},
    {"BakeTownAO", "../shaders//LidarAO/ComputeShader1.cpp", nullptr,
     "drawn by no pass"},
    {"BakeTownAO", "../shaders/LidarAO/v_Material1.cpp", "../shaders/LidarAO/f_Material1.cpp",
     "scenes/TAOBaker_test.cpp: TAOBakerGL.AHiddenPointSeesLessThanTheShellAroundIt, "
     "TAOBakerGL.ACloudGatheredInOneSpotIsStillSeen"},
    {"BakeTownAO", "../shaders/LidarAO/v_Material1Trees.cpp", "../shaders/LidarAO/f_Material1.cpp",
     "drawn by no pass"},
    {"BakeTownAO", "../shaders/LidarAO/v_particles.cpp", "../shaders/LidarAO/f_particles.cpp",
     "drawn by no pass"},
    {"BakeTownAO", "../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAO.cpp",
     "drawn by no pass"},
    {"BakeTownAO", "../shaders/LidarAO/v_postprocess.cpp", "../shaders/LidarAO/f_postprocessSSAOFlow.cpp",
     "drawn by no pass"},
    {"BakeTownAO", "../shaders/LidarAO/v_smog.cpp", "../shaders/LidarAO/f_Smog.cpp",
     "drawn by no pass"},
    {"BakeTownAO", "../shaders/common/v_fixed4b.cpp", "../shaders/common/f_fixedtexture4b.cpp",
     "drawn by no pass"},
    {"BakeTown2AO", "../shaders/LidarAOStart/v_Material1.cpp", "../shaders/LidarAOStart/f_Material1.cpp",
     "scenes/TAOBaker_test.cpp: TAOBakerGL.AHiddenPointSeesLessThanTheShellAroundIt, "
     "TAOBakerGL.ACloudGatheredInOneSpotIsStillSeen"},
    {"BakeTown2AO", "../shaders/LidarAOStart/v_Material1Trees.cpp", "../shaders/LidarAOStart/f_Material1.cpp",
     "drawn by no pass"},
    {"BakeTown2AO", "../shaders/LidarAOStart/v_particles.cpp", "../shaders/LidarAOStart/f_particles.cpp",
     "drawn by no pass"},
    {"BakeTown2AO", "../shaders/LidarAOStart/v_postprocess.cpp", "../shaders/LidarAOStart/f_postprocessSSAO.cpp",
     "drawn by no pass"},
    {"BakeTown2AO", "../shaders/LidarAOStart/v_smog.cpp", "../shaders/LidarAOStart/f_Smog.cpp",
     "drawn by no pass"},
    {"BakeTown2AO", "../shaders/common/v_fixed2.cpp", "../shaders/common/f_fixedtexture2.cpp",
     "drawn by no pass"},
};

// Loaders this file does not play, and why; they have no rows.
constexpr std::pair<std::string_view, const char*> kNotPlayed[] = {
    {"Part_AOBaker",
     "its Init bakes the walker meshes and ends the run when one cannot be baked; it builds no program"},
    {"RunVoronoiTool", "it shows its map through the image windows until the run is stopped; it builds no program"},
    {"PrepareTownClouds", "it runs CropTownPoints, BakeTownAO and BakeTown2AO in turn: their programs are its own"},
};

// True when the whole name, in the same case, stands in kNotPlayed. The answer is used from two
// sides: PlayedLoaders leaves such names out, and the walk of the rows fails when one of them has
// a row, so a loader is either played with rows or excused without them.
bool Listed(std::string_view name) {
  for (const auto& [notPlayed, why] : kNotPlayed)
    if (notPlayed == name) return true;
  return false;
}

// One program a loader built: its two files (the compute program's one file and "").
using Built = std::pair<std::string, std::string>;

// The programs that a loader's output says it built, in order: a "Vertex loading:" line and the
// "Fragment loading" line after it make one program, a "Computer shader: " line one compute program.
std::vector<Built> BuiltPrograms(const std::string& output) {
  // Order and repeats are kept here. A program that a scene builds in Init and again in its frame
  // appears twice, and the caller's set folds the two into one.
  std::vector<Built> built;
  std::istringstream lines(output);
  // The vertex path outlives its line, because the fragment mark arrives on a later one. Other
  // output between the two is skipped without losing the pair.
  std::string line, vertex;
  // These marks must equal the loaders' wording exactly, since whatever follows them is taken as
  // the path without trimming. "Vertex loading:../shaders/v_postprocess.cpp" yields
  // "../shaders/v_postprocess.cpp". A changed message would make programs vanish from the result,
  // and the rows would then be reported as not built.
  const std::string vertexMark = "Vertex loading:", fragmentMark = "Fragment loading";
  // The space after the colon belongs to the mark. Left out, it would become the first character
  // of the path and no compute row would match.
  const std::string computeMark = "Computer shader: ";
  // Reading by lines drops the newline from the path, and a last line that has no newline is still
  // read.
  while (std::getline(lines, line)) {
    // A prefix test: a backward search that starts at position 0 can match nowhere but there. A
    // mark in the middle of some other message is therefore not taken for a load.
    if (line.rfind(vertexMark, 0) == 0) {
      vertex = line.substr(vertexMark.size());
    } else if (line.rfind(fragmentMark, 0) == 0) {
      // Pairs the fragment with the latest vertex line. If none came before it, the vertex is
      // empty, and the resulting pair matches no row and shows up as a failure.
      built.emplace_back(vertex, line.substr(fragmentMark.size()));
    } else if (line.rfind(computeMark, 0) == 0) {
      // The empty second part marks a compute program. It is the same form that Files() gives a
      // row with a null fragment, and this is what lets the two be compared.
      built.emplace_back(line.substr(computeMark.size()), "");
    }
  }
  // Output without any mark gives an empty list. That is right for a loader that builds nothing,
  // and a loader that has rows then fails once for each of them.
  return built;
}

// Brings a row into the form of BuiltPrograms' results. Strings replace the pointers so that sets
// order and compare by text and not by address. The null test has to come first, because a
// std::string must not be made from a null pointer.
Built Files(const ProgramUse& use) { return {use.vertex, use.fragment ? use.fragment : ""}; }

// Names a program in failure messages, and also forms part of the key by which the walk of the
// rows finds duplicates. A new wording must therefore still contain both paths, or distinct rows
// would count as the same.
std::string Describe(const Built& program) {
  // The joint is left out when there is one file, so a compute program reads as its bare path and
  // a drawn one as "v.cpp + f.cpp".
  return program.second.empty() ? program.first : program.first + " + " + program.second;
}

// Every loader played here: the scenes and tools of the program's tables but those of kNotPlayed, and
// the render thread.
std::vector<std::string> PlayedLoaders() {
  // The render thread is added by hand because it is not a scene or a tool of the tables. A scene
  // or tool added to the tables later joins the list by itself and is tested without a change
  // here, unless kNotPlayed names it.
  std::vector<std::string> names{kRenderThread};
  // This runs while the parameterised tests are being registered, before any of them starts. It
  // must therefore get by with the tables and may not need the stage or a GL context.
  for (const oxu::SceneChoice& scene : oxu::ProgramScenes())
    if (!Listed(scene.name)) names.emplace_back(scene.name);
  // Tools follow the scenes, in the order of their table. The order decides nothing but the order
  // in which the tests are listed and run.
  for (const oxu::ToolChoice& tool : oxu::ProgramTools())
    if (!Listed(tool.name)) names.emplace_back(tool.name);
  // Each name becomes one test. A loader that should not run in this process must be left out here
  // through kNotPlayed, since PlayLoader itself makes no such check.
  return names;
}

// What a loader printed while it built its programs on the stage.
std::string PlayLoader(const std::string& name) {
  // The loaders played in one process share this stage and the global engine. What a loader
  // changes in the engine for its own sake must be put back before the next one runs, as is done
  // for the menu button and the part slot below.
  oxu::test::PrototypeStage& stage = oxu::test::PrototypeStage::Get();
  // The stage has already started by now, so the start-up's programs cannot be observed again.
  // Their output is read from what the stage kept.
  if (name == kRenderThread) return stage.StartOutput();
  // Tools are looked up before scenes, so a name in both tables would be run as a tool.
  if (const oxu::ToolChoice* tool = oxu::FindTool(name)) {
    // A tool is called directly and hands back no text, so its standard output is captured around
    // the call. The scene path further down needs no capture of its own, because the stage's Load
    // and Frame return what was printed.
    oxu::test::StdoutCapture capture;
    tool->run(engine);
    // Stops before returning, so the result holds the tool's own output and later prints go to the
    // normal output again.
    return capture.Stop();
  }
  // An unknown name gives empty output and not a failure at this point. The failure comes in the
  // caller, where each row of that loader is reported as not built.
  const oxu::SceneChoice* choice = oxu::FindScene(name);
  if (!choice) return "";
  // The scene belongs to this function and is destroyed on return. The stage is handed a plain
  // pointer, which is good for no longer than that.
  std::unique_ptr<Part> scene(choice->make());
  // The text starts with what loading printed. For a scene that is not a PrototypeScene, this is
  // all that is examined.
  std::string output = stage.Load(scene.get());
  // A prototype scene's frame rebuilds its material while the menu button is held; the production
  // scenes build theirs in LoadShaders alone, and the capture tools' frames run their capture loops.
  if (dynamic_cast<PrototypeScene*>(scene.get())) {
    // Must be set before the frame, because the rebuild happens during it. Without it, a material
    // program that a scene builds in its frame alone would not appear, and its row would fail.
    engine.MenuPressed = 1;
    // Appended, not assigned: the programs of Init are still needed. A material that is built
    // again adds a second equal entry, which the set in the test removes.
    output += stage.Frame();
    // The engine outlives this scene. Left at 1, the button would still be held in the frame of
    // the next prototype scene or in any later test that uses the same engine.
    engine.MenuPressed = 0;
  }
  // The scene is deleted when this function returns, so the engine's slot is emptied first.
  // Otherwise the engine would keep a pointer to a destroyed part, and whatever touched that slot
  // next would read freed memory.
  engine.Parts[0] = nullptr;
  return output;
}

// The parameter is the loader's name. One test for each loader lets a single one be run by name,
// and a failure in one does not keep the others from being checked.
class ProgramLoaders : public oxu::test::OnStage<::testing::TestWithParam<std::string>> {};

// Compares two sets in both directions. A program without a row means that a loader gained a
// program and nobody named its test; a row without a program means that the table is stale.
// Part_FpsGraph, for example, has three rows, so playing it must yield exactly those three
// different pairs. How often or in which order they are built does not matter.
TEST_P(ProgramLoaders, EveryProgramBuiltHasItsRowAndEveryRowIsBuilt) {
  const std::string& loader = GetParam();
  // Playing the loader comes first and is done once. Both comparisons below work on this one
  // result, so they judge the same run.
  const std::vector<Built> built = BuiltPrograms(PlayLoader(loader));
  // Folds repeated builds, such as a material made in Init and again in the frame, into one entry.
  // Each program is then reported at most once.
  const std::set<Built> builtSet(built.begin(), built.end());
  std::set<Built> rows;
  // Selects this loader's rows by text, since one side of the comparison is a std::string. A
  // loader without rows leaves the set empty, which passes if it also builds nothing.
  for (const ProgramUse& use : kUses)
    if (use.loader == loader) rows.insert(Files(use));
  // The failure text prints the start of a row in the table's own syntax, with nullptr for a
  // compute program, ready to be pasted into kUses. The test column comes out empty and has to be
  // filled in by whoever adds the program. The check does not stop at the first gap, so one run
  // shows them all.
  for (const Built& program : builtSet)
    EXPECT_TRUE(rows.count(program)) << loader << " builds " << Describe(program)
                                     << ", which no row covers:\n    {\"" << loader << "\", \"" << program.first
                                     << "\", " << (program.second.empty() ? "nullptr" : "\"" + program.second + "\"")
                                     << ", \"\"},";
  // The opposite direction catches a row that stayed behind after its loader dropped or renamed a
  // program. After a rename both loops fail: the first for the new spelling, this one for the old.
  for (const Built& row : rows) EXPECT_TRUE(builtSet.count(row)) << "a row of " << loader << " names " << Describe(row)
                                                                 << ", which it does not build";
}

// The suite's parameters come from the program's tables at registration, so there is no second
// list of loaders to keep in step. The function that follows gives each test a readable name in
// place of a running number.
INSTANTIATE_TEST_SUITE_P(Loaders, ProgramLoaders, ::testing::ValuesIn(PlayedLoaders()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           // A copy, because the parameter itself is const and must keep its true
                           // spelling for the lookup in the tables.
                           std::string name = info.param;
                           // The test framework accepts letters, digits and underscores in a
                           // parameter name. "render thread" becomes "render_thread" and
                           // "Part_KinectRecorder.PlayRecording" becomes
                           // "Part_KinectRecorder_PlayRecording". The cast to unsigned char is
                           // needed because isalnum is undefined for negative char values.
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           // The names must also differ from one another. Two loaders that differ
                           // in punctuation alone would end up with the same name, which the
                           // framework rejects when it registers the tests.
                           return name;
                         });

// A program no pass draws with still builds, as its loader builds it.
TEST(ProgramUses, EveryProgramDrawnByNoPassBuilds) {
  // Compiling needs a working GL context, so without a ready stage the test ends here. The
  // start-up output goes into the message because it is the best hint as to why the stage did not
  // come up.
  ASSERT_TRUE(oxu::test::PrototypeStage::Get().Ready()) << oxu::test::PrototypeStage::Get().StartOutput();
  // Goes through the rows themselves and not through distinct programs, so a pair that two loaders
  // leave undrawn is built once for each. The trace below can then name the loader concerned.
  for (const ProgramUse& use : kUses) {
    // Compares the text. Comparing the two pointers would depend on whether the compiler merged
    // equal literals.
    if (std::string_view(use.test) != kDrawnByNoPass) continue;
    // Attached to any failure in this round of the loop. Without it, a failed link would not say
    // which row it belongs to.
    SCOPED_TRACE(std::string(use.loader) + ": " + Describe(Files(use)));
    // Started anew for each row, so the text shown on failure holds this program's messages and
    // not those of the programs before it.
    oxu::test::StdoutCapture log;
    TShader program;
    // Zero is no program name in GL. If a builder gives nothing back, the status query below
    // raises a GL error and leaves the status false, so the row fails.
    GLuint built = 0;
    // The same distinction that the table makes: a fragment file means a drawing program built
    // through TShader, and none means a compute program built from a single source.
    if (use.fragment) {
      program.Load(use.vertex, use.fragment);
      // TShader keeps the GL name in a field and does not return it from the call, so it is read
      // after loading.
      built = program.Program;
    } else {
      // The compute builder takes the source text as well as the path, so the file is read here
      // first.
      built = oxu::BuildComputeProgram(use.vertex, ReadTextFile(use.vertex));
    }
    // Stopped before the checks, since the test framework reports on standard output too. A
    // failure message printed while the capture was running would be swallowed by it.
    const std::string text = log.Stop();
    // Starts as false so that a query that fails, and therefore writes nothing, counts as not
    // linked.
    GLint linked = GL_FALSE;
    // The link status is the judge and not the printed text: a driver may print warnings for a
    // program that links well, and linking also fails when one of the shaders did not compile.
    glGetProgramiv(built, GL_LINK_STATUS, &linked);
    // Goes on after a failure, so one run reports each undrawn program that does not link, along
    // with its log.
    EXPECT_EQ(linked, GL_TRUE) << text;
  }
  // GL keeps an error flag until it is read, so one check after the loop also notices an error
  // raised during an earlier round.
  EXPECT_NO_GL_ERROR();
}

// The path under shaders/ that a loader's spelling names ("../shaders//W47/f_blur.cpp": "W47/f_blur.cpp").
fs::path UnderShaders(const std::string& spelled) {
  // Checked with an expectation that goes on, because the framework's fatal assertions need a
  // function returning void. A wrong prefix is recorded as a failure, and the path is still cut at
  // the prefix's length.
  const std::string prefix = "../shaders/";
  EXPECT_EQ(spelled.rfind(prefix, 0), 0u) << spelled;
  // For "../shaders//W47/f_blur.cpp" the rest is "/W47/f_blur.cpp", an absolute path. Joined to a
  // directory as it stands, it would replace that directory, so relative_path removes the root and
  // leaves "W47/f_blur.cpp". The work is done on the text alone: links are not followed and
  // capitals stay as spelled, which the check of the links depends on.
  return fs::path(spelled.substr(prefix.size())).lexically_normal().relative_path();
}

// Gives the whole file as one string to search in. A file that cannot be opened gives an empty
// string, so a row naming a wrong test file fails later, as a file that has no such case.
std::string TextOf(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  // Copies the stream's buffer in one go, with spaces and line breaks kept. The search for a case
  // needs the text unchanged.
  text << in.rdbuf();
  return text.str();
}

// The walk of shaders/: every file is loaded by a row, every link is on the way of a row's spelling,
// every row names a loader of the tables and a case that exists.
TEST(ProgramUses, EveryFileAndLinkUnderShadersIsLoadedAndEveryRowNamesACaseThatExists) {
  // A path fixed by the build, so the walk does not depend on the directory the tests are started
  // from.
  const fs::path shaders = OXU_SHADERS_DIR;
  // Files and links need separate records. A file can be reached under several names, so it is
  // known by its resolved path. A link disappears from a resolved path, so it has to be looked up
  // by the names the rows spell.
  std::set<fs::path> loadedFiles;  // canonical
  // Relative to shaders/, in the same form as the paths that the walk below computes, so the two
  // can be compared directly.
  std::set<fs::path> spelledWays;  // every leading part of every spelling, under shaders/
  // Holds loader and files but not the test column, so two rows that name different tests for one
  // program still count as duplicates.
  std::set<std::string> rowKeys;
  for (const ProgramUse& use : kUses) {
    const std::string loader = use.loader;
    // A row with a mistyped loader would otherwise go unnoticed by the loader tests, because those
    // look up rows by the names of the tables and would never ask for this one.
    EXPECT_TRUE(loader == kRenderThread || oxu::FindScene(loader) || oxu::FindTool(loader)) << loader;
    // Rows of a loader that is not played would be checked by no run, and could become wrong
    // without a failure.
    EXPECT_FALSE(Listed(loader)) << loader << " is not played here and has a row";
    const Built files = Files(use);
    // The insertion reports false when the key is already there. The sets in the loader tests
    // would silently merge two equal rows, so this is the place where a repeat is seen.
    EXPECT_TRUE(rowKeys.insert(loader + " " + Describe(files)).second)
        << "two rows: " << loader << " " << Describe(files);
    // Both files of a drawing program go through the same steps. Rows drawn by no pass are
    // included too, since the test column is not looked at until afterwards.
    for (const std::string& spelled : {files.first, files.second}) {
      // The second name of a compute program is empty and stands for no file.
      if (spelled.empty()) continue;
      const fs::path relative = UnderShaders(spelled);
      // With an error code, a path that does not exist becomes a failure naming the row. The other
      // form of canonical would throw and end the test at the first bad path.
      std::error_code error;
      // Follows every link on the way and requires the target to exist. Spellings that differ in
      // case, such as "particleShadow" and "particleshadow", have to be resolved by the file
      // system itself, through links or otherwise.
      const fs::path file = fs::canonical(shaders / relative, error);
      EXPECT_FALSE(error) << spelled << " (" << loader << ") is not a file under shaders/";
      // On an error the result is an empty path, which is no file and is kept out of the set.
      if (!error) loadedFiles.insert(file);
      fs::path way;
      // Adds one part at a time and records each stage: "W47/f_blur.cpp" leaves "W47" and
      // "W47/f_blur.cpp". A link may be a directory or a file, so both the leading parts and the
      // whole have to be known. The set stores a copy, so lengthening the path afterwards does not
      // change earlier entries.
      for (const fs::path& part : relative) spelledWays.insert(way /= part);
    }
    const std::string test = use.test;
    // Placed after the file checks on purpose. An undrawn program still counts as loading its
    // files and using its links, but it has no case to look up.
    if (test == kDrawnByNoPass) continue;
    // The column is taken apart in three steps: ";" parts the test files, the first ": " parts a
    // file from its cases, and "," parts the cases. "a_test.cpp: S.One, S.Two; b_test.cpp:
    // T.Three" gives two files, the first with two cases.
    std::istringstream namedFiles(test);
    std::string named;
    while (std::getline(namedFiles, named, ';')) {
      // Removes the space that follows the semicolon. A piece made of nothing but spaces is erased
      // whole and then fails the search for the colon.
      named.erase(0, named.find_first_not_of(' '));
      const size_t colon = named.find(": ");
      // Fatal, because the cuts below need a real position. It ends the whole test, so the
      // remaining rows and the walk of the directory are not checked until the entry is well
      // formed.
      ASSERT_NE(colon, std::string::npos) << loader << ": \"" << test << "\"";
      // The column gives paths relative to tests/, and the source root comes from the build. The
      // case names are thus checked against the sources and not against the tests compiled into
      // this program, so they may belong to another one.
      const fs::path source = fs::path(OXU_SOURCE_DIR) / "tests" / named.substr(0, colon);
      // Read once for each named file, before its cases are gone through.
      const std::string text = TextOf(source);
      // Skips the colon and the space after it, two characters, so the first name starts cleanly.
      std::istringstream cases(named.substr(colon + 2));
      std::string name;
      while (std::getline(cases, name, ',')) {
        name.erase(0, name.find_first_not_of(' '));
        const size_t dot = name.find('.');
        // Fatal like the colon above: without the dot there is no suite to separate from the case.
        ASSERT_NE(dot, std::string::npos) << loader << ": \"" << test << "\"";
        // Rewrites "LitPrograms.TheLitSideFollowsTheLight" as "LitPrograms,
        // TheLitSideFollowsTheLight)", the way a test macro spells it, whichever of the macros is
        // used. The closing bracket keeps a name from matching a longer one that merely begins
        // with it. Suite and case must stand on one line with a single space between them to be
        // found.
        EXPECT_NE(text.find(name.substr(0, dot) + ", " + name.substr(dot + 1) + ")"), std::string::npos)
            << source << " has no case " << name;
      }
    }
  }
  // Counted so that the checks at the end can tell a good walk from one that met nothing.
  int files = 0, links = 0;
  // By default the iterator does not go down into linked directories. It meets the link itself as
  // one entry, and files behind it are met where they really lie, so nothing is visited twice and
  // links cannot send the walk round in circles.
  for (auto it = fs::recursive_directory_iterator(shaders); it != fs::recursive_directory_iterator(); ++it) {
    // Computed from the text of the two paths. fs::relative would resolve links first, and the
    // name of the link, which is what has to be looked up, would be lost.
    const fs::path relative = it->path().lexically_relative(shaders);
    // Asked before is_regular_file, because that question follows links and is also true for a
    // link to a file. In the other order such links would be counted as files and their spelling
    // would go unchecked. Plain directories match neither branch.
    if (it->is_symlink()) {
      ++links;
      // A link must be part of some row's path, as a folder or as the file itself. One that is in
      // no spelling serves no loader in the table, even if its target is loaded under another
      // name.
      EXPECT_TRUE(spelledWays.count(relative)) << "shaders/" << relative.generic_string()
                                               << " is a link that no loader's spelling goes through";
    } else if (it->is_regular_file()) {
      ++files;
      // Resolved in the same way as the rows' files. That keeps the comparison valid even when
      // shaders/ itself is reached through a link, where the plain path and the resolved one
      // differ.
      EXPECT_TRUE(loadedFiles.count(fs::canonical(it->path()))) << "shaders/" << relative.generic_string()
                                                                 << " is loaded by no row";
    }
  }
  // An empty directory would pass all the checks inside the loop without making any, so at least
  // one file has to be seen.
  EXPECT_GT(files, 0);
  // Guards the link check in the same way: in a copy of the sources where links were turned into
  // plain files or left out, that check would otherwise pass unused. Removing the last link from
  // shaders/ means changing this line as well.
  EXPECT_GT(links, 0);
}

}  // namespace
