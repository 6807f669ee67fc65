// TComputeShader: the GL kit's compute-particle object. One compute program over a square grid of
// particles, three shader-storage buffers of one 4-float (16-byte) record per particle, three RGBA32F
// image textures of the grid's size, and a 3-D curl texture supplied by the owner. The older sibling
// of ParticleComputeShader: no Voronoi texture, no "Invocation" uniform, buffers that start with a
// checker pattern, and read-back of the first or the third buffer.
//
// The owner sets width, height and curlTexture before Load. Every operation makes GL calls: render
// thread only. Nothing is ever deleted; loading again creates new objects.
#pragma once

#include <GL/glew.h>

#include <string>

struct TComputeShader {
    GLuint program = 0;
    GLuint curlTexture = 0;       // GL_TEXTURE_3D, set by the owner
    void* mappedPointer = nullptr;  // the last read-back mapping; invalid once the buffer is unmapped
    GLuint buffer1 = 0;           // shader-storage binding point 4
    GLuint buffer2 = 0;           // binding point 5
    GLuint buffer3 = 0;           // binding point 6
    GLuint imageTexture0 = 0;     // image unit 0
    GLuint imageTexture2 = 0;     // image unit 2
    GLuint imageTexture1 = 0;     // image unit 1
    int width = 0;                // grid width; also the dispatch size on both axes
    int height = 0;

    // Reads, compiles and links the compute program (printing "Computer shader: <path>" and the
    // compile log), creates the three buffers filled with the checker pattern and the three image
    // textures. Leaves texture unit 9 active with imageTexture2 bound.
    void Load(std::string path);

    // Makes the program current; "ttime", "DeltaT"; buffers on binding points 4 to 6; curl texture on
    // unit 3 as "CurlTexture"; image textures on units 8 and 9 and image units 0 to 2 (unit 9 is left
    // active holding imageTexture2).
    void Bind(float ttime, float deltaT);

    // One pass of (width / 16) x (width / 16) x 1 work groups. The barrier before it makes earlier
    // shader writes visible to the pass; the one after makes the pass's results visible to every way
    // they are read next: storage buffers, vertex attributes, texture fetches, image access and buffer
    // read-back.
    void Dispatch();

    // Copy the first count records of buffer 3 (ReadBuffer) or buffer 1 (ReadFirstBuffer) into
    // destination. A count beyond the buffer or a failed mapping copies nothing. Stalls until the GPU
    // is done.
    void ReadBuffer(void* destination, int count);
    void ReadFirstBuffer(void* destination, int count);

    // As TShader::SetTexture without its last two steps: the unit stays active and the matrix mode is
    // left alone.
    void SetTexture(GLenum target, int unit, std::string name, GLuint texture);

    // The location is looked up in this object's program; the value goes to the current program.
    void SetFloat(std::string name, float value);
    void SetInt(std::string name, int value);
    void SetVec3(std::string name, float x, float y, float z);
    void SetIVec3(std::string name, int x, int y, int z);
    void SetVec4(std::string name, float x, float y, float z, float w);
    void SetIVec4(std::string name, int x, int y, int z, int w);
    void SetMat4(std::string name, const float* matrix);  // 16 floats, count 1, not transposed
};
