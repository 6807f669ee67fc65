// ParticleComputeShader: moves a scene's particles on the GPU. One GLSL compute program with the
// storage it works on: three shader-storage buffers of one 4-float (16-byte) record per particle and
// three RGBA32F image textures over a square particle grid, plus two read-only fields shared by all
// scenes: a 3-D velocity texture (the curl texture, "velocity.dat") and a 2-D Voronoi texture
// ("voronoimap.bin").
//
// The owner sets width and height (and, for a scene's own object, the two field ids copied from the
// engine's shared object) before Load. A frame: Bind(time, step); SetTexture for each particle source;
// SetFloat for scene values; Dispatch; then the scene draws from storageBuffer0 as a vertex buffer of
// 4 floats per particle and samples imageTexture0 and imageTexture2.
//
// Threads: the setters SetSize, SetCurlTexture, SetVoronoiTexture and ReadSource are CPU-only; every
// other operation makes GL calls and runs on the render thread. Loading again first deletes the
// program, buffers and image textures of the previous load; the two shared fields are never deleted.
#pragma once

#include <GL/glew.h>

#include <cstdint>
#include <optional>
#include <string>

struct ParticleComputeShader {
    uint32_t program = 0;
    uint32_t curlTexture = 0;     // GL_TEXTURE_3D, 128 x 256 x 128 GL_RGB16F
    uint32_t voronoiTexture = 0;  // GL_TEXTURE_2D, GL_R16F
    uint32_t storageBuffer0 = 0;  // shader-storage binding point 4
    uint32_t storageBuffer1 = 0;  // binding point 5
    uint32_t storageBuffer2 = 0;  // binding point 6
    uint32_t imageTexture0 = 0;   // image unit 0
    uint32_t imageTexture2 = 0;   // image unit 2
    uint32_t imageTexture1 = 0;   // image unit 1
    int32_t width = 0;            // grid width; also the dispatch size on both axes
    int32_t height = 0;

    // The velocity field: 128 x 256 x 128 texels of three little-endian float32, x fastest.
    static constexpr int kVelocityWidth = 128;
    static constexpr int kVelocityHeight = 256;
    static constexpr int kVelocityDepth = 128;
    static constexpr long long kVelocityFileBytes =
        3LL * 4 * kVelocityWidth * kVelocityHeight * kVelocityDepth;  // 50,331,648
    // The Voronoi map: int32 width, int32 height, then width x height float32 row by row. Its values
    // are visiting-order numbers; the texture holds them times this scale.
    static constexpr float kVoronoiScale = 0.0001f;
    static constexpr int32_t kVoronoiMaxEdge = 16384;

    void SetSize(int width, int height);
    void SetCurlTexture(uint32_t id);
    void SetVoronoiTexture(uint32_t id);

    // Builds the program from the file at path (printing "Computer shader: <path>" and the compile
    // log) and all grid storage: three buffers of width x height x 16 bytes with undefined contents,
    // three RGBA32F image textures of width x height. Leaves texture unit 9 active with imageTexture2
    // bound. Render thread.
    void Load(std::string path);

    // Deletes the program, the three buffers and the three image textures (ids become 0); the curl
    // and Voronoi textures are left alone. Render thread.
    void Release();

    // The text of a program file, or no text when it cannot be opened (Load names the file then, in
    // one line). CPU-only.
    static std::optional<std::string> ReadSource(std::string path);

    // Reads the two field files into curlTexture and voronoiTexture. Each file is checked on its own:
    // a missing, short or oversized file (or a Voronoi header with an edge outside 1..16384) prints one
    // line naming the file and the size expected, and a file holding a value that is not finite one
    // line naming the file and the value; either leaves that texture id 0, and the other field still
    // loads. Leaves the last field's texture bound on the active unit. Render thread.
    void LoadVolumes(std::string velocityPath, std::string voronoiPath);

    // Makes the program current and binds what a pass needs: "ttime", "DeltaT", "Invocation" (the
    // width as a float); the buffers on binding points 4, 5, 6; the curl texture on unit 3 as
    // "CurlTexture"; the Voronoi texture on unit 13 as "VoronoiTexture"; the image textures on units 8
    // and 9 and image units 0, 1, 2 (write-only, GL_RGBA32F). Leaves unit 9 active holding
    // imageTexture2. Render thread.
    void Bind(float ttime, float deltaT);

    // Looks name up in program, makes unit GL_TEXTURE0 + unit active (left so), binds texture to
    // target there and sets the sampler to unit in the current program. The matrix mode is left
    // alone. Render thread.
    void SetTexture(GLenum target, int unit, std::string name, uint32_t texture);

    // The location is looked up in program, the value set in the current program (call after Bind).
    void SetFloat(std::string name, float value);
    void SetVec3(std::string name, float x, float y, float z);
    void SetVec4(std::string name, float x, float y, float z, float w);
    void SetMat4(std::string name, const float m[16]);  // count 1, not transposed

    // One pass of (width / 16) x (width / 16) x 1 work groups between two memory barriers: the one
    // before covers earlier shader writes the pass reads; the one after covers how the results are
    // read next (vertex attributes, texture fetch, image access, storage buffers, mapping). Render
    // thread.
    void Dispatch();

    // Copies the first count records of storageBuffer0 to out and returns the unmap result. A count
    // that is negative or beyond the buffer copies nothing and returns false. Stalls until the GPU is
    // done. Render thread.
    bool ReadBuffer(void* out, int count);
};
