// TTexture: the record of one 2-D GL texture made from an image file or from pixels in memory, with
// an uncompressed path (8-bit RGB uploads, re-used while the size stays), a DXT5 path and creators of
// test patterns.
//
// Pixel memory handed to the uploads is tightly packed: rows follow each other without padding, and
// the first row in memory becomes texture row 0 (t = 0, the bottom in GL's convention), so an image
// loaded from a file has its top row at t = 0. Each upload sets the unpack alignment it needs and
// puts the caller's back.
//
// Colour order: LoadFromFile without the swap declares the file's blue, green, red bytes as RGB, so
// the texture's red channel holds the image's blue; with the swap the channels are the image's own.
//
// Threads: every operation makes GL calls and runs on the render thread only (LoadFromFile and
// LoadWithAlpha decode the image there too). Nothing deletes the texture except Delete or a size
// change in Update / UpdateCompressed.
#pragma once
#include <GL/glew.h>

#include <string>

class TTexture {
 public:
  GLuint Id = 0;  // 0 until a texture is made; a failed load leaves it as it was
  int Width = 0;
  int Height = 0;
  int Components = 0;  // internal format handed to the GL at upload: 3, 4, or a creator's value
  GLenum Type = 0;     // pixel data type of uploads
  GLenum Format = 0;   // pixel data format of uploads
  GLuint PixelBuffer = 0;  // pixel-unpack buffer of the compressed path

  TTexture() = default;

  // Decodes the image as 8-bit colour and makes it the texture through Update. An image that cannot
  // be decoded prints one line naming the file and changes nothing.
  void LoadFromFile(std::string path, bool swapRedBlue);
  // Re-creates the texture when it has none or its size differs, then uploads width x height
  // 8-bit RGB texels (the stored formats become RGB even when the object is kept).
  void Update(int width, int height, const void* pixels);
  // Respecifies level 0 from pixels at the stored size, components, format and type.
  void Upload(const void* pixels);
  // RGBA texture: red, green, blue from the colour image's bytes (file order, not swapped), alpha
  // from the alpha image's green channel, sized as the alpha image. Texels beyond the colour image's
  // pixels are black. Either image unreadable: one line printed, nothing changed.
  void LoadWithAlpha(std::string colourPath, std::string alphaPath);
  // Deletes the texture object; the fields keep their values.
  void Delete();

  // Test patterns, texel i in memory order with p = (i / 1000) mod 2: BGR and RGB bytes
  // (128p, i mod 255, i mod 55); RGBA adds i mod 155; Red16 one 16-bit 128p. Without fill the
  // texture gets no image.
  void CreateBGR(int width, int height, bool fill);
  void CreateRGB(int width, int height, bool fill);
  void CreateRGBA(int width, int height, bool fill);
  void CreateRed16(int width, int height, bool fill);

  // DXT5: a texture without an image plus a pixel-unpack buffer of width x height bytes.
  void CreateCompressed(int width, int height);
  // As Update, for DXT5 blocks.
  void UpdateCompressed(int width, int height, const void* data);
  // Respecifies level 0 from DXT5 blocks: 16 bytes per 4 x 4 block, partial blocks at the edges
  // counted whole.
  void UploadCompressed(const void* data);

  // Bytes of DXT5 data for a level of the given size.
  static int CompressedSize(int width, int height);

 private:
  void CreateObject();
  // The creators' shared body: `channels` bytes per texel (3 or 4) in `format`, filled with the
  // test pattern when asked.
  void CreateBytePattern(int width, int height, bool fill, int channels, GLenum format);
};
