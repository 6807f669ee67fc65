/*
 * Plays a particle show in which one clock picks the compute program, the camera shot and the
 * video frame. Init allocates the particle sources and starts a thread that samples meshes into
 * them while GL loading goes on; PostInit joins that thread, uploads the sets, gathers them into
 * array textures and warms the programs up. After that Update advances the clock, and Render runs
 * a compute pass, draws the resulting points and finishes with a post pass. The compute pass fills
 * the buffers and images that the draw reads, so that order is fixed. The engine pointer must be
 * set before Init, which uses its shared textures.
 */
#include "scenes/Part_Other.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cmath>
#include <cstdio>
#include <string>

#include "assets/ImageToCurveTexture.h"
#include "engine/AudioPlayer.h"
#include "engine/Data_Interface.h"
#include "engine/VREngine2.h"
#include "math/TMat4.h"
#include "math/TVector.h"
#include "platform/ParallelFor.h"
#include "platform/Process.h"
#include "platform/Random.h"
#include "render/ComputeProgram.h"
#include "render/DrawHelpers.h"
#include "render/ImageFile.h"
#include "render/TextureArray.h"
#include "scenes/OtherCameraScript.h"
#include "scenes/OtherShowClock.h"
#include "scenes/SceneFrame.h"

// The index in this table ties several things together: Sources[k], the number in the shader's
// texture names and the order in which sets enter the array textures. Reordering the rows
// therefore changes which shape the shaders show. The number beside each path is the multiplier
// passed to LoadAndSample.
const Part_Other::SourceFile Part_Other::kSourceFiles[kUsedSources] = {
    {"..//other//obj1.objb", 3080}, {"..//other//obj2.objb", 885},  {"..//other//obj3.objb", 345},
    {"..//other//obj4.objb", 305},  {"..//other//obj5.objb", 2255}, {"..//other//obj6.objb", 255},
    {"..//other//obj7.objb", 340},  {"..//other//buda3.objb", 370},
};

Part_Other* Part_Other::LoadingScene = nullptr;
std::thread Part_Other::LoaderSlot;

namespace {

constexpr const char* kCameraPathFile = "..//other//try1.sav";
constexpr const char* kCurvePicture = "..//other//1.jpg";
constexpr const char* kMarbleFile = "..//other//marble.jpg";
constexpr const char* kCredit1File = "..//other//credit1.jpg";
constexpr const char* kCredit2File = "..//other//credit2.jpg";
constexpr int kSpaceKey = 44;
constexpr int kLoaderSeed = 42342;

// The image as TTexture makes it (GL_LINEAR, level 0 only), then the given wrap on both axes. An
// image that cannot be read is named (with why) by TTexture itself.
void LoadTexture(TTexture& texture, const char* path, GLint wrap) {
  texture.LoadFromFile(path, false);
  // With Id 0 the wrap calls below would alter GL's default texture.
  if (texture.Id == 0) return;
  glBindTexture(GL_TEXTURE_2D, texture.Id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// The steady clock does not jump when the system time is changed, but its zero is arbitrary, so
// only differences between two readings mean anything.
double Milliseconds() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The time since `start` with the GL work finished, and `start` moved on.
double Stage(bool finish, double& start) {
  // GL runs commands after they are issued, so without glFinish the figure would cover little more
  // than the issuing. Waiting stalls the frame, which is why callers pass the timing flag.
  if (finish) glFinish();
  const double now = Milliseconds();
  const double elapsed = now - start;
  start = now;
  return elapsed;
}

// Storage for one pass whose results are thrown away: `compute`'s buffers and images replaced by
// new ones of the same layout over a grid of one work group. The program and fields stay.
void UseScratchStorage(ParticleComputeShader& compute) {
  constexpr int kSide = 16;
  compute.SetSize(kSide, kSide);
  GLuint buffers[3];
  glGenBuffers(3, buffers);
  for (GLuint buffer : buffers) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    // Four floats a particle: 16 * 16 * 4 * 4 = 4096 bytes for each buffer. No data is given, so
    // the contents start undefined.
    glBufferData(GL_SHADER_STORAGE_BUFFER, kSide * kSide * 4 * sizeof(float), nullptr, GL_STREAM_DRAW);
  }
  glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  // The old ids are overwritten, not deleted. The caller must hold a copy of `compute` beforehand,
  // or the real storage can no longer be reached.
  compute.storageBuffer0 = buffers[0];
  compute.storageBuffer1 = buffers[1];
  compute.storageBuffer2 = buffers[2];
  compute.imageTexture0 = oxu::CreateGridImage(8, 0, kSide, kSide);
  compute.imageTexture1 = oxu::CreateGridImage(9, 1, kSide, kSide);
  compute.imageTexture2 = oxu::CreateGridImage(9, 2, kSide, kSide);
}

// Deletes whatever ids `compute` holds at the moment, so it must run while the scratch ids are
// still in place.
void DeleteScratchStorage(const ParticleComputeShader& compute) {
  const GLuint buffers[3] = {compute.storageBuffer0, compute.storageBuffer1, compute.storageBuffer2};
  glDeleteBuffers(3, buffers);
  const GLuint images[3] = {compute.imageTexture0, compute.imageTexture1, compute.imageTexture2};
  glDeleteTextures(3, images);
}

}  // namespace

void Part_Other::Init() {
  initStart_ = Milliseconds();
  glGenTextures(1, &VideoTextureId);
  glBindTexture(GL_TEXTURE_2D, VideoTextureId);
  // This reserves storage without pixels; UploadVideoFrame later replaces the contents with
  // glTexSubImage2D, which needs storage of this size to exist. Only level 0 is made, so the
  // minifying filter below must not be a mipmap one, GL's default, or the texture would be
  // incomplete.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, kVideoWidth, kVideoHeight, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  // Each file that cannot be read is named by its own loader, once.
  Path.Load(kCameraPathFile);
  // The loader thread finds its scene through this pointer and its grid size through Compute1, so
  // both are set before the thread starts.
  LoadingScene = this;
  Compute1.SetSize(kGridSize, kGridSize);
  Compute2.SetSize(kGridSize, kGridSize);
  Compute1.SetCurlTexture(engine->SharedCompute.curlTexture);
  Compute1.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  if (engine->ProgressCallback) engine->ProgressCallback(1.0f);
  // The texel storage has to exist before the thread starts, because the thread samples straight
  // into these sources.
  for (int k = 0; k < kUsedSources; ++k) Sources[k].Allocate(kGridSize, kGridSize);
  Compute2.SetCurlTexture(engine->SharedCompute.curlTexture);
  Compute2.SetVoronoiTexture(engine->SharedCompute.voronoiTexture);
  ImageToCurveTexture(&CurveTextureId, kCurvePicture, true);
  // From here until PostInit joins, the sources belong to the loader thread and the rest of Init
  // leaves them alone. The slot is static: assigning a new thread while the old one is still
  // joinable ends the program, so PostInit must run before another Init.
  LoaderSlot = std::thread(&Part_Other::LoaderThread, this, 0);
  if (engine->ProgressCallback) engine->ProgressCallback(1.0f);
  LoadShaders();
  std::printf("%s\n", std::string(88, '=').c_str());
  LoadImages();
  // One flag for each video frame number, so a bad frame that is asked for again is reported once.
  videoFrameReported_.assign(kReportedVideoFrames, 0);
  const char* timing = std::getenv("OXU_SHOW_TIMING");
  // Unset, empty and "0" leave timing off; any other value turns it on, even "no".
  timingHook_ = timing && *timing && std::string(timing) != "0";
  initEnd_ = Milliseconds();
}

void Part_Other::LoadImages() {
  LoadTexture(MarbleTexture, kMarbleFile, GL_REPEAT);
  LoadTexture(Credit1Texture, kCredit1File, GL_CLAMP);
  LoadTexture(Credit2Texture, kCredit2File, GL_CLAMP);
}

void Part_Other::LoaderThread(int) {
  Part_Other* scene = LoadingScene;
  const int width = scene->Compute1.width;
  const int height = scene->Compute1.height;
  // The sets are independent (each draws from its own generator), so they load side by side; the
  // texels do not depend on the order or the number of workers.
  const int workers = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // hardware_concurrency may return 0 when the count is unknown, hence the floor of one worker
  // above.
  oxu::ParallelFor(kUsedSources, workers, [&](int k) {
    // Seeding at the start of each set, not once per worker, keeps a set's samples the same
    // whichever sets that worker handled before.
    oxu::SeedRandom(kLoaderSeed);
    // A mesh that cannot be read leaves its set's texels as Allocate left them; the mesh loader's
    // line names the file.
    scene->Sources[k].LoadAndSample(kSourceFiles[k].path, width, height, kSourceFiles[k].multiplier, 1,
                                    TVector(1, 1, 1), TVector(-1000, -1000, -1000), TVector(10000, 1000, 100),
                                    -1.0f);
  });
  // Written on the loader thread and read in PostInit after the join, so it needs no lock.
  scene->loaderEnd_ = Milliseconds();
}

void Part_Other::PostInit() {
  // The join comes before the uploads because the thread may still be writing texels. A slot that
  // holds no thread is not joinable and is skipped.
  if (LoaderSlot.joinable()) LoaderSlot.join();
  const double joined = Milliseconds();
  for (int k = 0; k < kUsedSources; ++k) Sources[k].Upload(kGridSize, kGridSize);
  GLuint positions[kUsedSources], colours[kUsedSources];
  for (int k = 0; k < kUsedSources; ++k) {
    positions[k] = Sources[k].positionTexture;
    colours[k] = Sources[k].colorTexture;
  }
  std::string arrayError;
  SetArrayTextureId = oxu::CopyIntoTextureArray(positions, kUsedSources, &arrayError);
  // An id of 0 marks failure. The colours are tried only once the positions have succeeded, so
  // arrayError describes the step that failed and one of the two messages at most is printed.
  if (SetArrayTextureId != 0) SetColourArrayTextureId = oxu::CopyIntoTextureArray(colours, kUsedSources, &arrayError);
  if (SetArrayTextureId == 0) {
    std::printf("Part_Other: the particle sets cannot be gathered into one array texture (%s); from 20 s on "
                "the particles gather at the centre\n",
                arrayError.c_str());
  } else if (SetColourArrayTextureId == 0) {
    std::printf("Part_Other: the particle sets' colours cannot be gathered into one array texture (%s); from "
                "20 s on the sets are drawn black\n",
                arrayError.c_str());
  }
  // Init, waiting and uploads add up to the total. The loader figure is counted from the start of
  // Init and overlaps the others, so it is not part of that sum.
  if (timingHook_) {
    std::printf("Part_Other: loading took %.0f ms: Init %.0f ms, loader thread %.0f ms, waiting for it %.0f ms, "
                "uploads %.0f ms\n",
                Milliseconds() - initStart_, initEnd_ - initStart_, loaderEnd_ - initStart_, joined - initEnd_,
                Milliseconds() - joined);
  }
  // The warm-up comes last, since its compute and draw passes bind the textures made above.
  WarmUp();
}

void Part_Other::LoadShaders() {
  Compute1.Load("../shaders//Other/ComputeShader1.cpp");
  Compute2.Load("../shaders//Other/ComputeShader2.cpp");
  ParticleShader.Load("../shaders/Other/v_particles.cpp", "../shaders/Other/f_particles.cpp");
  PostShader.Load("../shaders/Other/v_postprocess.cpp", "../shaders/Other/f_postprocessSSAO.cpp");
  MaterialShader.Load("../shaders/Other/v_Material1.cpp", "../shaders/Other/f_Material1.cpp");
  SmogShader.Load("../shaders/Other/v_smog.cpp", "../shaders/Other/f_Smog.cpp");
}

void Part_Other::Update(Data_Interface* engine) {
  this->engine = engine;
  deltaTime = engine->DeltaTime;
  mouseX = engine->MouseX;
  mouseY = engine->MouseY;
  time += deltaTime;
  // Counts updates, not renders. Render uses it to recognise the first frames, so Update has to
  // run first.
  frameCount += 1;
  if (oxu::OtherShowIsOver(time)) {
    std::printf("Part_Other: the show is over at %.3f s\n", time);
    // The end of the show ends the whole process, not just this scene.
    oxu::ExitProcess(0);
  }
}

void Part_Other::Render(Data_Interface* engine) {
  this->engine = engine;
  if (finished) return;

  AudioPlayer* audio = engine->Audio;
  // The music is held at its start until the second update, so loading time does not eat into it.
  if (frameCount < 2 && audio) audio->SetPosition(0, 0);
  if (frameCount == 2 && audio && !musicReported_) {
    // The console line the end-to-end test reads: the music runs from its start, not 44 s in.
    std::printf("Part_Other: music at %.3f s after the first frame\n", audio->GetTime(0, 2));
    // Render may run more than once for one update, for instance once for each eye, so the counter
    // alone would not stop a second line.
    musicReported_ = true;
  }

  // The camera is set before anything is drawn because DrawParticles takes the engine's MVP
  // matrix.
  AimCamera(engine);
  if (engine->Keys[kSpaceKey]) {
    LoadShaders();
    time = 0.0f;
    engine->Keys[kSpaceKey] = false;
  }
  engine->Aux[0] = time;
  renderer = engine->Renderer;
  if (renderer && !renderer->devices.empty()) engine->Aux[1] = renderer->devices.front().position[0];
  eye = engine->Eye;
  if (!renderer) return;

  double clock = Milliseconds();
  // Stage moves `clock` on at every call, so the frame's start is kept apart; at the end clock -
  // frameStart is the total.
  const double frameStart = clock;
  // Must precede the eye pass, which draws from the buffer and images this dispatch writes.
  UpdateParticles();
  const double compute = Stage(timingHook_, clock);

  renderer->BeginEyeTarget(eye);
  RenderScene(engine, false);
  renderer->ResolveEyeTarget(eye);
  const double eyePass = Stage(timingHook_, clock);

  DrawPostPass(engine);
  const double post = Stage(timingHook_, clock);
  if (frameCount == 1 && !firstFrameReported_) {
    std::printf("Part_Other: first frame\n");
    firstFrameReported_ = true;
  }
  if (timingHook_) {
    std::printf("Part_Other: frame %d at %.2f s: render %.1f ms (compute %.1f, eye pass %.1f of which video %.1f, "
                "post %.1f)\n",
                frameCount, time, clock - frameStart, compute, eyePass, lastVideoMilliseconds_, post);
  }
  // Output to a pipe or file is buffered, so the flush lets a reading process see the lines as
  // they happen.
  std::fflush(stdout);
}

void Part_Other::AimCamera(Data_Interface* engine) {
  // On the headset the same shot reaches the viewer through HeadsetPlacement instead.
  if (engine->VRMode) return;
  const oxu::OtherCameraShot shot = oxu::ComputeOtherCamera(time);
  engine->SetCamera(TVector(shot.eye[0], shot.eye[1], shot.eye[2]),
                    TVector(shot.target[0], shot.target[1], shot.target[2]),
                    TVector(shot.up[0], shot.up[1], shot.up[2]), shot.fovDegrees);
}

// Render and WarmUp both call this, and both must have set `renderer` first. Texture slots 29 to
// 31 are also used by the compute pass for its sources, so these textures are bound afresh at each
// call.
void Part_Other::DrawPostPass(Data_Interface* engine) {
  RenderTargetSlot* slot = renderer->BeginPostTarget(eye);
  renderer->BindTargetTextures(slot, &PostShader);
  PostShader.SetFloat("ttime", time);
  PostShader.SetTexture(GL_TEXTURE_2D, 29, "VideoTexture", VideoTextureId);
  PostShader.SetTexture(GL_TEXTURE_2D, 30, "Credit1", Credit1Texture.Id);
  PostShader.SetTexture(GL_TEXTURE_2D, 31, "Credit2", Credit2Texture.Id);
  PostShader.SetFloat("PosY", engine->MouseY);
  PostShader.SetFloat("PosX", engine->MouseX);
  oxu::SetSkyFromScreen(PostShader, *engine);
  DrawFullscreenQuad();
  renderer->EndPostTarget(eye);
}

void Part_Other::WarmUp() {
  renderer = engine ? engine->Renderer : nullptr;
  if (!renderer) return;
  const double start = Milliseconds();
  // The pass runs the scene's own programs in the frame's state, over scratch storage of one work
  // group: the compute records, the particle images, the video texture and the engine's input are
  // left as PostInit found them. The eye and post targets are drawn into; the first frame clears
  // and redraws both.
  ParticleComputeShader* computes[] = {&Compute1, &Compute2};
  // These copies keep the real buffer and image ids while the scratch ones stand in.
  const ParticleComputeShader kept[2] = {Compute1, Compute2};
  for (ParticleComputeShader* compute : computes) UseScratchStorage(*compute);
  const float sceneTime = time;
  const float step = deltaTime;
  // A zero step keeps the warm-up passes from advancing any motion that is scaled by the frame
  // step.
  deltaTime = 0.0f;
  // Both compute programs, at a time of each (the second runs from 20 s on).
  for (float at : {0.0f, 25.0f}) {
    // UpdateParticles picks its program from `time`, so the clock is moved for each pass and put
    // back before drawing.
    time = at;
    UpdateParticles();
  }
  time = sceneTime;
  renderer->BeginEyeTarget(eye);
  // DrawParticles is called directly, not through RenderScene, which would also read and upload a
  // video frame.
  DrawParticles(engine, false);
  renderer->ResolveEyeTarget(eye);
  DrawPostPass(engine);
  // Drivers may put off part of a program's preparation until its first use; waiting here makes
  // that cost fall in loading, not in the first frame.
  glFinish();
  for (int c = 0; c < 2; ++c) {
    // The scratch storage is deleted before the kept copy is restored. The other way round, the
    // real ids would be in place and the scene's own storage would be deleted.
    DeleteScratchStorage(*computes[c]);
    *computes[c] = kept[c];
  }
  deltaTime = step;
  if (timingHook_) std::printf("Part_Other: warm-up took %.0f ms\n", Milliseconds() - start);
}

bool Part_Other::UploadVideoFrame(int n) {
  const std::string path = oxu::OtherVideoFramePath(n);
  std::string what;
  const cv::Mat image = oxu::ReadImageFile(path, oxu::ImageChannels::Colour, &what);
  // The upload reads one unbroken block of exactly this size and pixel type, so anything else is
  // refused and the texture keeps its earlier picture.
  const bool usable = !image.empty() && image.cols == kVideoWidth && image.rows == kVideoHeight &&
                      image.type() == CV_8UC3 && image.isContinuous();
  if (!usable) {
    // The range test guards the flag list; a number outside it is refused without a message.
    if (n >= 0 && n < static_cast<int>(videoFrameReported_.size()) && !videoFrameReported_[n]) {
      videoFrameReported_[n] = 1;
      if (image.empty()) {
        std::printf("Part_Other: video frame \"%s\" cannot be read: %s; the previous frame stays\n", path.c_str(),
                    what.empty() ? "it decodes to no picture" : what.c_str());
      } else {
        std::printf("Part_Other: video frame \"%s\" is %d x %d with %d channels, not %d x %d colour; "
                    "the previous frame stays\n",
                    path.c_str(), image.cols, image.rows, image.channels(), kVideoWidth, kVideoHeight);
      }
    }
    return false;
  }
  cv::Mat pixels = image;
  // `pixels` shares its data with `image`, so this blackens the decoded picture itself from the
  // band's first row down. That picture is local to this call.
  pixels.rowRange(kVideoBandFirstRow, kVideoHeight).setTo(cv::Scalar(0, 0, 0));
  glBindTexture(GL_TEXTURE_2D, VideoTextureId);
  GLint alignment = 4;
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  // Rows are packed tight at three bytes a pixel. With an alignment of 4, a row of 5 pixels (15
  // bytes) would be read as 16 and the picture would slant. The earlier value is put back below
  // for other uploads.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kVideoWidth, kVideoHeight, GL_RGB, GL_UNSIGNED_BYTE, pixels.data);
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  return true;
}

void Part_Other::RenderScene(Data_Interface* engine, bool lightPass) {
  double clock = Milliseconds();
  // The upload comes after this frame's compute pass, so the compute program sees the picture left
  // by the previous Render, while the post pass sees the new one. A failed read needs no handling
  // here.
  UploadVideoFrame(oxu::OtherVideoFrameNumber(time));
  lastVideoMilliseconds_ = Stage(timingHook_, clock);

  if (engine->LeftButton) engine->LeftButton = false;
  DrawParticles(engine, lightPass);
}

void Part_Other::DrawParticles(Data_Interface* engine, bool lightPass) {
  oxu::BeginSceneDraw(0.0f, 0.0f, 0.0f);
  const TMat4 lightMVP = oxu::DefaultLightMatrix(*engine);

  // This choice must agree with the program UpdateParticles ran for the same time; otherwise the
  // points drawn would come from storage that was not advanced this frame.
  ParticleComputeShader& compute = oxu::OtherDrawnProgram(time) == 1 ? Compute1 : Compute2;
  ParticleShader.Bind();
  ParticleShader.SetFloat("ScreenSize", engine->Width);
  ParticleShader.SetFloat("ttime", time);
  ParticleShader.SetMat4("MVP", engine->MVP);
  glBindBuffer(GL_ARRAY_BUFFER, compute.storageBuffer0);
  ParticleShader.SetTexture(GL_TEXTURE_2D, 0, "PositionTexture", compute.imageTexture0);
  ParticleShader.SetTexture(GL_TEXTURE_2D, 1, "ColorTexture", compute.imageTexture2);
  ParticleShader.SetFloat("Invocation", static_cast<float>(compute.width));
  // Replaces the engine's matrix set above, so in a light pass the points are projected from the
  // light.
  if (lightPass) ParticleShader.SetMat4("MVP", lightMVP.m);
  ParticleShader.SetMat4("LightMVP", lightMVP.m);
  ParticleShader.SetTexture(GL_TEXTURE_2D, 16, "texture2d_depth",
                            renderer->targets[VREngine2::kLargeSlot].framebuffer.DepthTexture);

  // Multisampling stays on from the eye target: the points cover every sample of the 4-sample target.
  glEnable(GL_POINT_SMOOTH);
  glEnable(GL_VERTEX_PROGRAM_POINT_SIZE);
  glEnableClientState(GL_VERTEX_ARRAY);
  // With a buffer bound, the null pointer means offset 0 in it. Four floats a vertex match the
  // layout of the particle buffer.
  glVertexPointer(4, GL_FLOAT, 0, nullptr);
  // The count comes from Compute1 whichever program is drawn, so both grids must stay the same
  // size. In the warm-up that is 16 * 16 = 256 points.
  glDrawArrays(GL_POINTS, 0, Compute1.width * Compute1.height);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glDisableClientState(GL_VERTEX_ARRAY);
}

void Part_Other::UpdateParticles() {
  const oxu::OtherComputeStep step = oxu::OtherComputeStepAt(time);
  ParticleComputeShader& compute = step.program == 1 ? Compute1 : Compute2;
  compute.Bind(step.ttime, deltaTime);
  // ttime2 is sent only for steps that ask for it.
  if (step.setTtime2) compute.SetFloat("ttime2", step.ttime2);

  const TextureObject& first = Sources[0];
  // The first set's positions go in under two names; both point at the same texture.
  compute.SetTexture(GL_TEXTURE_2D, 16, "OriginalPositionTexture", first.positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 21, "SuperOriginalPositionTexture", first.positionTexture);
  compute.SetTexture(GL_TEXTURE_2D, 17, "OriginalColorTexture", first.colorTexture);
  compute.SetTexture(GL_TEXTURE_2D, 18, "OriginalUVTexture", first.uvTexture);
  for (int k = 1; k < kUsedSources; ++k) {
    const std::string digit = std::to_string(k);
    // Each further set takes two slots: k = 1 gets 22 and 23, k = 7 gets 34 and 35. Slot 36 is the
    // curve texture, so a set with k = 8 would collide with it. Set 0 is left out because its pair
    // would include slot 21, already taken above.
    compute.SetTexture(GL_TEXTURE_2D, 20 + 2 * k, "OriginalPositionTexture" + digit, Sources[k].positionTexture);
    compute.SetTexture(GL_TEXTURE_2D, 21 + 2 * k, "OriginalColorTexture" + digit, Sources[k].colorTexture);
  }
  compute.SetTexture(GL_TEXTURE_2D, 36, "OriginalPositionTextureP0", CurveTextureId);
  compute.SetTexture(GL_TEXTURE_2D, 19, "StoneTexture2", VideoTextureId);
  // Either array id is 0 if PostInit could not build that array.
  compute.SetTexture(GL_TEXTURE_2D_ARRAY, 37, "ParticleSets", SetArrayTextureId);
  compute.SetTexture(GL_TEXTURE_2D_ARRAY, 38, "ParticleSetColours", SetColourArrayTextureId);
  compute.SetFloat("PosY", engine->MouseY2);
  compute.SetFloat("PosX", engine->MouseX2);
  // Dispatch goes last, once the uniforms and textures it reads are in place.
  compute.Dispatch();
}

oxu::HeadsetView Part_Other::HeadsetPlacement() const {
  // The desktop's shot of the scene's clock: the sets, the video wall and the ring as the camera
  // script frames them, cut for cut.
  const oxu::OtherCameraShot shot = oxu::ComputeOtherCamera(time);
  // Only the eye and target are passed on; the shot's up vector and field of view are used by
  // AimCamera on the desktop alone.
  return oxu::FromDesktopCamera(TVector(shot.eye[0], shot.eye[1], shot.eye[2]),
                                TVector(shot.target[0], shot.target[1], shot.target[2]));
}
