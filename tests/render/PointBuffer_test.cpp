/*
 * Runs PointBuffer against a live GL context and judges it by what GL reports afterwards: buffer
 * sizes and contents, vertex attribute state and drawn pixels. Each test makes its own buffer and
 * calls Create first, with Update and Draw following where they are needed. The small helpers read
 * the state back, and most tests also look at the vertex array binding left behind, which is
 * expected to be 0.
 */
#include "render/PointBuffer.h"

#include <algorithm>
#include <array>
#include <vector>

#include "tests/support/GLTestContext.h"

namespace {

using oxu::test::GetInteger;

// Reads count points of four floats, so two points are 8 floats or 32 bytes. The vector starts as
// all -7, which matches none of the expected contents, so a read that fails shows as a mismatch.
std::vector<float> BufferContents(GLuint buffer, int count) {
    std::vector<float> contents(size_t(count) * 4, -7.0f);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(contents.size() * 4), contents.data());
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return contents;
}

GLint BufferSize(GLuint buffer) {
    GLint size = -1;
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    return size;
}

// Asks by vertex array name, so nothing has to be bound and the current binding stays as it was.
GLint Attribute(GLuint vao, GLuint index, GLenum what) {
    GLint value = -1;
    glGetVertexArrayIndexediv(vao, index, what, &value);
    return value;
}

class PointBufferTest : public oxu::test::GLTest {};

TEST_F(PointBufferTest, CreateDescribesFourFloatPointsOnAttributeZeroAndUnbinds) {
    PointBuffer buffer;
    buffer.Create(3);
    EXPECT_EQ(buffer.count, 3);
    EXPECT_NE(buffer.points.get(), nullptr);
    // Three points of four 4-byte floats: 3 x 16 = 48.
    EXPECT_EQ(BufferSize(buffer.vbo), 48);
    EXPECT_EQ(Attribute(buffer.vao, 0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(Attribute(buffer.vao, 0, GL_VERTEX_ATTRIB_ARRAY_SIZE), 4);
    EXPECT_EQ(Attribute(buffer.vao, 0, GL_VERTEX_ATTRIB_ARRAY_TYPE), GL_FLOAT);
    EXPECT_EQ(Attribute(buffer.vao, 0, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED), GL_FALSE);
    // Stride 0 means tightly packed, so GL steps 16 bytes from one point to the next.
    EXPECT_EQ(Attribute(buffer.vao, 0, GL_VERTEX_ATTRIB_ARRAY_STRIDE), 0);
    GLint attached = 0;
    // glGetVertexAttribiv looks at the bound vertex array, so this one has to be bound for the
    // query.
    glBindVertexArray(buffer.vao);
    glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &attached);
    glBindVertexArray(0);
    EXPECT_EQ(GLuint(attached), buffer.vbo);
    EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(PointBufferTest, UpdateReplacesTheWholeBufferFromAnyArrayOfCountPoints) {
    PointBuffer buffer;
    buffer.Create(2);
    const std::array<float, 8> first = {1, 2, 3, 4, 5, 6, 7, 8};
    // Every value differs from the one it replaces, so a float left over from the first upload
    // would show.
    const std::array<float, 8> second = {-1, -2, -3, -4, -5, -6, -7, -8};
    buffer.Update(first.data());
    EXPECT_EQ(BufferContents(buffer.vbo, 2), std::vector<float>(first.begin(), first.end()));
    buffer.Update(second.data());
    EXPECT_EQ(BufferContents(buffer.vbo, 2), std::vector<float>(second.begin(), second.end()));
    EXPECT_EQ(BufferSize(buffer.vbo), 32);
    EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(PointBufferTest, UpdateEnablesOnlyAttributeZeroOfItsVertexArray) {
    PointBuffer buffer;
    buffer.Create(1);
    glBindVertexArray(buffer.vao);
    // Sets the opposite of what is expected, 1 to 3 on and 0 off, so the checks pass only if
    // Update changes all four.
    for (GLuint i = 1; i <= 3; ++i) glEnableVertexAttribArray(i);
    glDisableVertexAttribArray(0);
    glBindVertexArray(0);
    const float point[4] = {0, 0, 0, 1};
    buffer.Update(point);
    EXPECT_EQ(Attribute(buffer.vao, 0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    for (GLuint i = 1; i <= 3; ++i) EXPECT_EQ(Attribute(buffer.vao, i, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE) << i;
    EXPECT_NO_GL_ERROR();
}

TEST_F(PointBufferTest, UpdateWithoutDataKeepsTheContentsAndTouchesTheVertexArrayBoundAtTheTime) {
    PointBuffer buffer;
    buffer.Create(1);
    const float point[4] = {9, 8, 7, 6};
    buffer.Update(point);
    GLuint other = 0;
    glGenVertexArrays(1, &other);
    // Another vertex array is bound on purpose, with attributes 0 and 2 on, to show which array an
    // Update without data acts on.
    glBindVertexArray(other);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(2);

    buffer.Update(nullptr);

    EXPECT_EQ(BufferContents(buffer.vbo, 1), (std::vector<float>{9, 8, 7, 6}));
    EXPECT_EQ(Attribute(other, 0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
    EXPECT_EQ(Attribute(other, 2, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_FALSE);
    // The buffer's own array keeps attribute 0, since the disabling fell on the array that was
    // bound.
    EXPECT_EQ(Attribute(buffer.vao, 0, GL_VERTEX_ATTRIB_ARRAY_ENABLED), GL_TRUE);
    EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), 0);
    glDeleteVertexArrays(1, &other);
    EXPECT_NO_GL_ERROR();
}

TEST_F(PointBufferTest, DrawPutsEachPointWhereItsFirstThreeFloatsSay) {
    // Green is 1 wherever a point lands and red carries the point's w. The position uses a fixed w
    // of 1, so a point whose fourth float is 0 is still drawn.
    const GLuint program = oxu::test::BuildProgram(
        "#version 430 compatibility\n"
        "layout(location = 0) in vec4 point;\n"
        "out float value;\n"
        "void main() { value = point.w; gl_Position = vec4(point.xyz, 1.0); }\n",
        "#version 430 compatibility\n"
        "in float value; out vec4 colour;\n"
        "void main() { colour = vec4(value, 1.0, 0.0, 1.0); }\n");
    ASSERT_NE(program, 0u);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glPointSize(1.0f);
    glUseProgram(program);
    PointBuffer buffer;
    buffer.Create(2);
    // Pixel centres (8, 8) and (40, 24) of the 64 x 64 viewport.
    const float points[8] = {-0.734375f, -0.734375f, 0.0f, 1.0f, 0.265625f, -0.234375f, 0.0f, 0.0f};
    // Goes through the buffer's own array, which has room for the two points given to Create. The
    // places follow from the viewport: (-0.734375 + 1) x 32 = 8.5, the middle of pixel 8.
    std::copy(points, points + 8, buffer.points.get());
    buffer.Update(buffer.points.get());
    buffer.Draw();
    glUseProgram(0);
    const auto first = oxu::test::ReadPixelsRGBA(8, 8, 1, 1);
    const auto second = oxu::test::ReadPixelsRGBA(40, 24, 1, 1);
    const auto elsewhere = oxu::test::ReadPixelsRGBA(20, 20, 1, 1);
    EXPECT_EQ(first[0], 255);
    EXPECT_EQ(first[1], 255);
    // Red 0 with green 255 means the point was drawn and its fourth float was 0.
    EXPECT_EQ(second[0], 0);
    EXPECT_EQ(second[1], 255);
    EXPECT_EQ(elsewhere[1], 0);
    EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), 0);
    glDeleteProgram(program);
    EXPECT_NO_GL_ERROR();
}

TEST_F(PointBufferTest, AnEmptyBufferDrawsNothing) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    PointBuffer buffer;
    buffer.Create(0);
    EXPECT_EQ(BufferSize(buffer.vbo), 0);
    buffer.Update(buffer.points.get());
    buffer.Draw();
    const auto frame = oxu::test::ReadPixelsRGBA(0, 0, 64, 64);
    // The counter skips each fourth byte, the alpha, which the clear set to full; the colour bytes
    // must all still be 0.
    EXPECT_TRUE(std::all_of(frame.begin(), frame.end(), [i = 0](std::uint8_t v) mutable { return (i++ % 4 == 3) || v == 0; }));
    EXPECT_NO_GL_ERROR();
}

}  // namespace
