// Router curves: the numbered router collections ("c://plyexports//RouterCollection_%05d.bin", one
// file for each twentieth of a second, wrapping after 250) drawn as grey line strips that the mouse
// turns (x) and whose grey values it shifts along each curve (y). The collection is read anew on
// every frame; a missing or damaged one draws nothing and is named once (again only once its file
// has changed), a missing folder once for all. Also carries the reader of the segment meshes the
// collections are cut from.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/HeadsetView.h"
#include "assets/RouterCollection.h"
#include "math/TVector.h"
#include "prototypes/BlurredScene.h"
#include "render/TShader.h"
#include "render/TTexture.h"

namespace oxu {
class ImageWindows;
}

class Part_Lines : public BlurredScene {
 public:
  // Where the headset stands the viewer before what this scene draws (the program's table reads it
  // after every Update on the stereo path).
  oxu::HeadsetView HeadsetPlacement() const;
  static constexpr int kCollections = 250;

  TShader material;                     // loaded, used by no pass
  std::vector<TVector> segmentVertices;  // filled by ReadSegments
  std::vector<int32_t> segmentIndices;   // three per triangle, each naming one of segmentVertices
  TShader post;
  TShader blur;                         // loaded; this scene's frame does not blur
  TShader texturedQuad;                 // loaded, used by no pass
  TTexture moon;                        // loaded, used by no pass
  unsigned contourList = 0;             // the display list of the last BuildContours, deleted at its end
  RouterCollectionFiles collectionFiles;  // the collections DrawRouters reads, each bad one named once

  void Init() override;
  void LoadShaders() override { Init(); }
  void RenderScene(Data_Interface* engine, bool) override { DrawRouters(engine); }
  void Render(Data_Interface* engine) override;
  // With tracked devices Space is cleared, reloading nothing.
  void Update(Data_Interface* engine) override;

  // Segment file `index` into the two lists; a missing or bad file leaves both empty.
  bool ReadSegments(int index);
  void DrawRouters(Data_Interface* engine);
  // Slices the segment mesh from twenty random directions (seed 42342) into contour curves with the
  // grey of the full-depth picture at each point, in the two-list form of a router collection. Draws
  // into the current target at the renderer's window size; shows the mask of views 0 and 10 in the
  // window layer (the program's when none is given).
  void BuildContours(RouterCollection& out, oxu::ImageWindows* windows = nullptr);
  // Column and row of the colour picture a contour point (px, py) takes its grey from: the point's
  // pixel, clamped into the w x h picture.
  static int GreyColumn(float px, int w);
  static int GreyRow(float py, int h);

  // The collection shown at scene time t: 20 per second, wrapping after 250 (never negative).
  static int CollectionAt(float t);
  // How many points the grey values are shifted along each curve for the pointer's y (never below 0).
  static int GreyShift(float mouseY);
  // Point j of a path curve takes the grey of value point (j + shift) mod count; 0 for no values.
  static int ValueIndex(int j, int shift, int valueCount);
  // The grey of a value point's first component.
  static float Grey(float value);
};

// The programs and texture both lines scenes load, in their order.
void LoadLinesPrograms(TShader& blur, TShader& material, TShader& post, TShader& texturedQuad, TTexture& moon);
