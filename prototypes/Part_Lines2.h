// A field of 3,400 white additive drifting points seen with the render thread's eye matrices, blurred
// into the quarter-size target and post-processed with that blur as a glow. The point lanes come from
// a fixed seed, so only their time terms move.
#pragma once
#include "engine/HeadsetView.h"
#include "prototypes/BlurredScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

class Part_Lines2 : public BlurredScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kPoints = 3400;

  TShader material;
  TShader post;
  TShader blur;
  TShader texturedQuad;  // loaded, used by no pass
  TTexture moon;         // loaded, used by no pass

  void Init() override { LoadShaders(); }
  void LoadShaders() override;
  void RenderScene(Data_Interface* engine, bool lightPass) override { Draw(engine, lightPass); }
  void Render(Data_Interface* engine) override;
  // With tracked devices Space is cleared, reloading nothing.
  void Update(Data_Interface* engine) override;

  void Draw(Data_Interface* engine, bool lightPass);
};
