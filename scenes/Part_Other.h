// Part_Other: the show. The one scene the program plays (entry 0 of the engine's scene table): for 176 s
// of its own clock it shows the video frame sequence, eight clouds of particles sampled from meshes and
// moved by two compute programs over a 1524 x 1524 grid, the contour curves of a picture, two credit
// images and a scripted camera cut to the music, then ends the process with exit code 0.
//
// Loading: Init (render thread) creates the GL objects, allocates the particle sources and starts one
// loader thread that reads the meshes and samples them on the CPU (no GL call) while Init compiles the
// programs and loads the images; PostInit joins that thread and uploads the sources.
//
// Threads: construction runs on the main thread and makes no GL call, reads no file and starts no
// thread. Every operation runs on the render thread except LoaderThread, which touches only the CPU
// arrays and meshes of Sources[0..7] and reads Compute1's grid size, both set before it starts.
//
// The first frame prints "Part_Other: first frame" once it is drawn (after its first eye), and the
// second the music's position ("Part_Other: music at ... s after the first frame"), which the
// end-to-end test reads; each line once in a run, on the headset too.
//
// Missing or broken assets each print one line naming the file and the show goes on: an image keeps
// its texture empty, a set whose mesh cannot be read keeps its texels as allocated (zero: its
// particles gather at the centre), a video frame that is missing or not 640 x 360 keeps the previous
// picture on screen.
//
// The sets are sampled as their meshes are stored: the content generator makes each mesh at the size
// and place the shots frame it, with surface enough to fill the grid, and the compute programs take
// each point's colour from its set's colour texture.
#pragma once
#include <GL/glew.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "engine/HeadsetView.h"
#include "assets/CameraPath.h"
#include "assets/FpsLogger.h"
#include "assets/ParticleComputeShader.h"
#include "assets/TMesh.h"
#include "assets/TextureObject.h"
#include "engine/Part.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_Other : public Part {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kGridSize = 1524;
  static constexpr int kUsedSources = 8;
  static constexpr int kVideoWidth = 640;
  static constexpr int kVideoHeight = 360;
  // The image rows, in the file's order, blacked out in every video frame.
  static constexpr int kVideoBandFirstRow = 330;

  // The particle sets' meshes and first sample multipliers, set k from entry k.
  struct SourceFile {
    const char* path;
    int multiplier;
  };
  static const SourceFile kSourceFiles[kUsedSources];

  Part_Other() = default;
  ~Part_Other() override = default;

  // The frame: music back to its start on the first frame, camera, reload key (Space), compute
  // pass, eye pass, post pass.
  void Render(Data_Interface* engine) override;
  // Clock: adds the engine's time step; past 176 s ends the process with exit code 0.
  void Update(Data_Interface* engine) override;
  void Hook2() override {}
  void OnAction() override {}
  void Hook4() override {}
  void Init() override;
  void PostInit() override;

  // Builds the two compute programs (with new buffers and images at the grid size) and the four
  // programs of the member table. Called by Init and again on the reload key.
  void LoadShaders();
  // The marble (wrap GL_REPEAT) and the two credit images (GL_CLAMP), each as TTexture makes it:
  // GL_LINEAR filters and level 0 only. Part of Init.
  void LoadImages();
  // Next video frame into the video texture, then the particle points into the current target.
  void RenderScene(Data_Interface* engine, bool lightPass);
  // RenderScene's GL state and the particle points, without the video frame and the input.
  void DrawParticles(Data_Interface* engine, bool lightPass);
  // The compute pass of the program the clock selects.
  void UpdateParticles();
  // The scripted camera at the scene time, unless the headset leads it.
  void AimCamera(Data_Interface* engine);
  // The post pass over the resolved eye target into the eye's post target.
  void DrawPostPass(Data_Interface* engine);
  // One pass of a frame's GL work, run by PostInit and thrown away: the software rasteriser builds its
  // code for each program and state the first time they run, which took a few hundred milliseconds
  // from the first frame (over 1 s on two cores: a step the clock drops, so the show would trail its
  // music from then on). The compute passes run over scratch storage and the video frame is not
  // loaded, so the compute records and images, the video texture, the engine's input (LeftButton),
  // the camera matrices and the scene clock and step are as they were. Needs the engine's renderer.
  void WarmUp();
  // Loader thread body: samples Sources[0..7] from their meshes, the sets side by side on worker
  // threads (the argument is not used).
  void LoaderThread(int);

  // Loads the video frame numbered n into the video texture. A frame that cannot be read or is not a
  // 640 x 360 colour image leaves the texture as it was and is reported once. Returns whether the
  // texture now holds frame n.
  bool UploadVideoFrame(int n);

  // Members, in declaration order.
  TShader MaterialShader;  // compiled, never drawn with
  TShader SmogShader;      // compiled, never drawn with
  TShader PostShader;      // the post pass
  TShader ParticleShader;  // the particle points
  TShader SpareShader;     // part of the production scenes' common layout; never loaded
  TTexture MarbleTexture;  // loaded, never bound
  TTexture Credit1Texture;
  TTexture Credit2Texture;
  TTexture SpareTexture;   // part of the common layout; never loaded
  TextureObject Sources[41];  // particle sources; the first 8 are used
  TMesh SpareMesh;            // part of the common layout; never loaded
  CameraPath Path;            // loaded; the camera script does not use it
  ParticleComputeShader Compute1;  // moves the particles before 20 s
  ParticleComputeShader Compute2;  // and from then on
  GLuint VideoTextureId = 0;       // 640 x 360 GL_RGB8
  GLuint CurveTextureId = 0;       // contour curves of "..//other//1.jpg"
  // The eight sets' position textures again, as the layers of one array ("ParticleSets" of the second
  // compute program, which picks a set per particle); made by PostInit, 0 when it could not be.
  GLuint SetArrayTextureId = 0;
  // Their colour textures likewise ("ParticleSetColours").
  GLuint SetColourArrayTextureId = 0;
  FpsLogger SceneLog;              // part of the common layout; this scene keeps no log

  // The scene the loader thread works for, and the loader thread between Init and PostInit.
  static Part_Other* LoadingScene;
  static std::thread LoaderSlot;

 private:
  // The video frame numbers a bad frame is named for once (Init clears them for its run).
  static constexpr int kReportedVideoFrames = 2500;
  std::vector<uint8_t> videoFrameReported_ = std::vector<uint8_t>(kReportedVideoFrames, 0);  // one flag per frame number
  // Each of the two lines is printed once, however many eyes a frame draws.
  bool firstFrameReported_ = false;
  bool musicReported_ = false;
  // Test hook OXU_SHOW_TIMING: when set, every frame prints one line with the time of its stages
  // (finishing the GL work after each), for the show's benchmark.
  bool timingHook_ = false;
  double lastVideoMilliseconds_ = 0.0;
  double initStart_ = 0.0, initEnd_ = 0.0, loaderEnd_ = 0.0;
};
