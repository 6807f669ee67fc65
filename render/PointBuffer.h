// A fixed-size GPU point set: one vertex array with one vertex buffer of 4-float points on attribute
// 0, drawn as GL_POINTS with whatever program, point size and blending the caller has set.
//
// A point is 4 consecutive floats (typically x, y, z and one value), 16 bytes. Owners create the buffer
// for a known count, may fill `points` (or any array of count points) and pass it to Update when the
// points change, and draw every frame. The GL objects are never released (they live until the process
// ends); the CPU copy `points` goes with the buffer. Every operation makes GL calls: render thread only.
#pragma once

#include <cstdint>
#include <memory>

struct PointBuffer {
    uint32_t vao = 0;
    uint32_t vbo = 0;
    std::unique_ptr<float[]> points;  // 4 * count floats owned by the buffer, contents unset by Create
    int32_t count = 0;

    // Allocates `points` (in place of an earlier array), creates the vertex array and a buffer of 16 * count bytes (GL_STATIC_DRAW) on
    // attribute 0 (4 floats, not normalised), and leaves no vertex array bound. A negative count is
    // taken as 0.
    void Create(int count);

    // With data (count points): re-specifies the whole buffer from data and enables attribute 0 of the
    // buffer's vertex array. With null: uploads nothing and disables attribute 0 of the vertex array
    // bound at the time of the call. Both then disable attributes 1 to 3 and unbind the vertex array.
    void Update(const float* data);

    // Binds the vertex array, enables attribute 0, disables 1 to 3, draws `count` points, unbinds.
    void Draw();
};

static_assert(sizeof(float) * 4 == 16, "a point is 16 bytes on attribute 0");
