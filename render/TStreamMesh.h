// TStreamMesh: a mesh whose vertex data and texture are replaced from the CPU while it is drawn, in
// one or two buffer sets, so that one set can be filled while the other is drawn.
//
// Vertex layout of every set, each attribute from its own buffer (stride 0, offset 0):
//   location 0: position, 3 x float32       location 1: colour, 3 x unsigned byte, not normalised
//   location 2: texture coordinate, 2 x half float (16-bit)   location 3: normal, 3 x float32
//   indices: triangle list of uint32.
// The per-set CPU arrays have room for `vertexCapacity` vertices: positions 12 bytes, colours 3,
// texture coordinates 8, normals 12, indices 8 (two indices per vertex). Texture coordinates are read
// packed, two half floats per vertex from the start of the array.
// The two images are square 8-bit RGB arrays of imageSize x imageSize x 3 bytes.
//
// With two sets the owner picks, through currentSet, which set the uploads fill and Draw uses; with
// one set (doubleBuffered false) every texture update waits 50 ms and finishes the GL before it
// returns. Every operation except the constructor makes GL calls: the thread that owns the GL context
// only. Everything allocated stays allocated for the object's life; the CPU arrays are freed with the
// object (its GL objects go with the context).
#pragma once

#include <GL/glew.h>

#include <cstdint>

#include "render/TTexture.h"

class TStreamMesh {
 public:
    int imageSize = 0;
    GLuint vertexArray[2] = {0, 0};
    GLuint positionBuffer[2] = {0, 0};
    GLuint colourBuffer[2] = {0, 0};
    GLuint normalBuffer[2] = {0, 0};
    GLuint texCoordBuffer[2] = {0, 0};
    GLuint indexBuffer[2] = {0, 0};
    TTexture textures[2];
    uint8_t* images[2] = {nullptr, nullptr};
    int imageWidth = 0;   // size of the last texture update
    int imageHeight = 0;
    bool compressed = false;  // the last texture update was DXT5
    uint16_t* texCoords[2] = {nullptr, nullptr};  // half-float bits, room for 4 per vertex
    uint32_t* indices[2] = {nullptr, nullptr};    // 2 per vertex
    float* positions[2] = {nullptr, nullptr};     // 3 per vertex
    float* normals[2] = {nullptr, nullptr};       // 3 per vertex
    uint8_t* colours[2] = {nullptr, nullptr};     // 3 per vertex
    float bounds[6] = {0, 0, 0, 0, 0, 0};  // copied from the uploads' optional argument; never read
    bool doubleBuffered = false;  // set by the owner; Init does not set it
    int currentSet = 0;           // 0 or 1: the set uploads fill and Draw uses
    int vertexCount[2] = {0, 0};
    int indexCount[2] = {0, 0};
    int vertexCapacity = 0;  // vertices the CPU arrays hold, from Init

    TStreamMesh() = default;
    ~TStreamMesh();
    TStreamMesh(const TStreamMesh&) = delete;
    TStreamMesh& operator=(const TStreamMesh&) = delete;

    // Allocates the CPU arrays (not cleared; those of an earlier Init are freed) of one set, or two when twoSets, and the two images, and
    // creates each set's vertex array and buffers at full capacity. Leaves no vertex array bound.
    void Init(int imageSize, int capacity, bool twoSets);

    // Reallocates both images at size x size x 3 bytes (contents undefined) when size differs.
    void ResizeImages(int size);

    // Uploads the object's own set-0 arrays (positions, colours, texture coordinates at all 8 bytes
    // per vertex, indices) and makes set 0 current. Counts beyond the arrays (count above the
    // capacity, indexCount above twice it) print one line and upload nothing.
    void Upload(int count, int indexCount, bool withPositions, bool withColours, bool withCoordinates,
                bool withIndices);

    // Uploads caller arrays into the current set (set 0 when not double-buffered). A null array skips
    // its stream and disables its attribute; bounds (6 floats) is copied when given. Normals are not
    // uploaded. The set's vertex array is bound only when positions are given.
    void UploadArrays(const float* positions, const uint8_t* colours, const float* normals,
                      const uint16_t* texCoords, const float* bounds, int vertexCount,
                      const uint32_t* indices, int indexCount);
    // The same with the normals uploaded on attribute 3.
    void UploadArraysWithNormals(const float* positions, const uint8_t* colours, const float* normals,
                                 const uint16_t* texCoords, const float* bounds, int vertexCount,
                                 const uint32_t* indices, int indexCount);

    // Draws the current set: its triangles when it has indices and useIndices, else its vertices as
    // points. Leaves no vertex array bound.
    void Draw(bool useIndices);

    // Re-uploads the current set's texture from caller pixels (width x height RGB bytes, or DXT5
    // blocks when compressed; uncompressed pixels only when upload). Null pixels do nothing.
    void UpdateTexture(const void* pixels, int width, int height, bool compressed, bool upload);

    // Re-uploads the current set's texture from the set's own image at the last update's size. A size
    // the image cannot hold prints one line and uploads nothing.
    void UpdateTextureFromImage(bool compressed);

 private:
    void FreeArrays();
    void UploadStreams(const float* positions, const uint8_t* colours, const float* normals, bool withNormals,
                       const uint16_t* texCoords, const float* bounds, int vertexCount, const uint32_t* indices,
                       int indexCount);
};
