/*
 * Keeps a vertex array and its buffer in step: creation records the attribute layout once, updates
 * replace the data under the same buffer name, and drawing relies on both.
 */
#include "render/PointBuffer.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr GLsizeiptr kPointBytes = 4 * sizeof(float);

void DisableExtraAttributes() {
    glDisableVertexAttribArray(1);
    glDisableVertexAttribArray(2);
    glDisableVertexAttribArray(3);
}

}  // namespace

void PointBuffer::Create(int newCount) {
    count = std::max(newCount, 0);
    // Values stay uninitialised, so the upload below only reserves the size; real points arrive
    // with Update.
    points = std::make_unique_for_overwrite<float[]>(static_cast<size_t>(count) * 4);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, kPointBytes * count, points.get(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // Captures the buffer bound at this moment into the vertex array, so vbo must already be
    // bound.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 0, nullptr);
    glBindVertexArray(0);
}

void PointBuffer::Update(const float* data) {
    if (data) {
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, kPointBytes * count, data, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
    } else {
        glDisableVertexAttribArray(0);
    }
    DisableExtraAttributes();
    glBindVertexArray(0);
}

void PointBuffer::Draw() {
    glBindVertexArray(vao);
    // Restores attribute 0 in case a null Update disabled it on this vertex array.
    glEnableVertexAttribArray(0);
    DisableExtraAttributes();
    glDrawArrays(GL_POINTS, 0, count);
    glBindVertexArray(0);
}
