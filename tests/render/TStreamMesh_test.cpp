/*
 * Drives TStreamMesh through creation, uploads, texture updates and drawing, and checks buffer
 * sizes, attribute switches and pixels. Init makes one or two sets of arrays and GL buffers;
 * uploads then fill the current set, either from the caller's arrays or from the mesh's own, and
 * Draw shows that set as points or indexed triangles. Most frames are checked by placing a vertex
 * at the centre of a known pixel and looking for it in the 64 x 64 window. Without double
 * buffering the tests work on set 0.
 */
#include "render/TStreamMesh.h"

#include <vector>

#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"

namespace {

using oxu::test::GetInteger;
using oxu::test::StdoutCapture;

// Reads by buffer name, leaving the bindings alone. The -1 start tells a failed query from a
// buffer of size 0.
GLint BufferSize(GLuint buffer) {
    GLint size = -1;
    glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
    return size;
}

GLint Enabled(GLuint vao, GLuint index) {
    GLint value = -1;
    glGetVertexArrayIndexediv(vao, index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &value);
    return value;
}

// Positions go straight to clip space; every fragment is white.
constexpr const char* kVertex =
    "#version 430 compatibility\n"
    "layout(location = 0) in vec3 position;\n"
    "void main() { gl_Position = vec4(position, 1.0); }\n";
constexpr const char* kFragment =
    "#version 430 compatibility\n"
    "out vec4 colour;\n"
    "void main() { colour = vec4(1.0); }\n";

class TStreamMeshTest : public oxu::test::GLTest {
 protected:
    // Clears, draws the mesh with the plain program and reads the window back.
    std::vector<std::uint8_t> DrawFrame(TStreamMesh& mesh, bool useIndices) {
        // Built and deleted for each frame, so a test can call this several times without keeping
        // GL objects.
        const GLuint program = oxu::test::BuildProgram(kVertex, kFragment);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glPointSize(1.0f);
        glUseProgram(program);
        mesh.Draw(useIndices);
        glUseProgram(0);
        glDeleteProgram(program);
        return oxu::test::ReadPixelsRGBA(0, 0, 64, 64);
    }
    // Looks at the red byte only, which is enough because fragments are white on black. Row 0 is
    // the bottom of the window: pixel (10, 10) starts at byte (10 * 64 + 10) * 4 = 2600.
    static bool Lit(const std::vector<std::uint8_t>& frame, int x, int y) { return frame[(y * 64 + x) * 4] > 128; }
    static int LitCount(const std::vector<std::uint8_t>& frame) {
        int lit = 0;
        for (size_t i = 0; i < frame.size(); i += 4) lit += frame[i] > 128;
        return lit;
    }
};

// Pixel centres of the 64 x 64 window in device coordinates.
float Centre(int pixel) { return (float(pixel) + 0.5f) / 32.0f - 1.0f; }

TEST_F(TStreamMeshTest, InitWithOneSetMakesOneVertexArrayAndFiveBuffersAtCapacity) {
    TStreamMesh mesh;
    mesh.Init(512, 1000, false);
    EXPECT_EQ(mesh.imageSize, 512);
    EXPECT_NE(mesh.vertexArray[0], 0u);
    EXPECT_EQ(mesh.vertexArray[1], 0u);
    // Sizes for 1000 vertices: 12 bytes for a position or normal, 3 for a colour, 4 for two
    // half-float coordinates, and 4 for each of 1000 indices.
    EXPECT_EQ(BufferSize(mesh.positionBuffer[0]), 12000);
    EXPECT_EQ(BufferSize(mesh.colourBuffer[0]), 3000);
    EXPECT_EQ(BufferSize(mesh.texCoordBuffer[0]), 4000);
    EXPECT_EQ(BufferSize(mesh.normalBuffer[0]), 12000);
    EXPECT_EQ(BufferSize(mesh.indexBuffer[0]), 4000);
    EXPECT_NE(mesh.images[0], nullptr);
    // Both images exist even with a single set, while the second set's vertex arrays and positions
    // do not.
    EXPECT_NE(mesh.images[1], nullptr);
    EXPECT_EQ(mesh.positions[1], nullptr);
    for (GLuint a = 0; a < 4; ++a) EXPECT_EQ(Enabled(mesh.vertexArray[0], a), GL_TRUE) << a;
    GLint type = 0;
    glGetVertexArrayIndexediv(mesh.vertexArray[0], 2, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    EXPECT_EQ(type, GL_HALF_FLOAT);
    glGetVertexArrayIndexediv(mesh.vertexArray[0], 1, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    EXPECT_EQ(type, GL_UNSIGNED_BYTE);
    EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), 0);
    EXPECT_FALSE(mesh.doubleBuffered);
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, ResizeImagesKeepsTheImagesAtTheSameSizeAndReplacesThemOtherwise) {
    TStreamMesh mesh;
    mesh.Init(8, 4, false);
    // The pointer is kept to show that asking for the same size does not allocate again.
    uint8_t* first = mesh.images[0];
    mesh.ResizeImages(8);
    EXPECT_EQ(mesh.images[0], first);
    mesh.ResizeImages(16);
    EXPECT_EQ(mesh.imageSize, 16);
    // Byte 767 is the last of 16 x 16 x 3; the old 8 x 8 image had only 192 bytes.
    mesh.images[1][16 * 16 * 3 - 1] = 7;  // the new image holds the new size
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, UploadArraysWithOnlyPositionsDisablesColoursAndCoordinatesAndDrawsPoints) {
    TStreamMesh mesh;
    mesh.Init(4, 16, false);
    // Centre(10) is 10.5 / 32 - 1 = -0.671875, the middle of pixel 10 in device coordinates.
    const float points[] = {Centre(10), Centre(10), 0.0f, Centre(50), Centre(20), 0.0f};
    const float box[6] = {1, 2, 3, 4, 5, 6};
    // Passing null for a stream switches its attribute off instead of leaving old data in use; the
    // six floats of box end up in bounds.
    mesh.UploadArrays(points, nullptr, nullptr, nullptr, box, 2, nullptr, 0);
    EXPECT_EQ(Enabled(mesh.vertexArray[0], 0), GL_TRUE);
    EXPECT_EQ(Enabled(mesh.vertexArray[0], 1), GL_FALSE);
    EXPECT_EQ(Enabled(mesh.vertexArray[0], 2), GL_FALSE);
    // The buffer now has the size of the upload, 2 x 12 bytes, not the 192 bytes for the capacity
    // of 16.
    EXPECT_EQ(BufferSize(mesh.positionBuffer[0]), 24);
    EXPECT_FLOAT_EQ(mesh.bounds[5], 6.0f);
    EXPECT_EQ(GetInteger(GL_VERTEX_ARRAY_BINDING), 0);

    const auto frame = DrawFrame(mesh, true);  // no indices: drawn as points all the same
    EXPECT_TRUE(Lit(frame, 10, 10));
    EXPECT_TRUE(Lit(frame, 50, 20));
    EXPECT_EQ(LitCount(frame), 2);
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, IndexedUploadsDrawTrianglesOnlyWhenAskedTo) {
    TStreamMesh mesh;
    mesh.Init(4, 16, false);
    // The corners span pixels 16 to 48 both ways, so the filled triangle covers about 32 x 32 / 2
    // = 512 pixels. The limit of 200 leaves ample room for rasterisation differences.
    const float corners[] = {-0.5f, -0.5f, 0.0f, 0.5f, -0.5f, 0.0f, 0.0f, 0.5f, 0.0f};
    const uint32_t triangle[] = {0, 1, 2};
    const float normals[] = {0, 0, 1, 0, 0, 1, 0, 0, 1};
    mesh.UploadArraysWithNormals(corners, nullptr, normals, nullptr, nullptr, 3, triangle, 3);
    EXPECT_EQ(BufferSize(mesh.normalBuffer[0]), 36);
    EXPECT_EQ(BufferSize(mesh.indexBuffer[0]), 12);
    const auto filled = DrawFrame(mesh, true);
    EXPECT_TRUE(Lit(filled, 32, 28));
    EXPECT_GT(LitCount(filled), 200);
    // Same upload, but the indices are ignored: only the three corners can light up and the inside
    // stays dark.
    const auto points = DrawFrame(mesh, false);
    EXPECT_FALSE(Lit(points, 32, 28));
    EXPECT_LE(LitCount(points), 3);
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, UploadOfTheOwnArraysSendsEightBytesOfCoordinatesPerVertex) {
    TStreamMesh mesh;
    mesh.Init(4, 10, false);
    // Writes straight into the mesh's own array. Only the position matters to the frame, since the
    // plain program reads no other attribute.
    mesh.positions[0][0] = Centre(5);
    mesh.positions[0][1] = Centre(6);
    mesh.positions[0][2] = 0.0f;
    mesh.Upload(1, 0, true, true, true, false);
    // Each buffer is sized for the one vertex sent, not for the capacity of 10.
    EXPECT_EQ(BufferSize(mesh.positionBuffer[0]), 12);
    EXPECT_EQ(BufferSize(mesh.colourBuffer[0]), 3);
    EXPECT_EQ(BufferSize(mesh.texCoordBuffer[0]), 8);
    EXPECT_TRUE(Lit(DrawFrame(mesh, true), 5, 6));
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, UploadRefusesCountsBeyondItsOwnArrays) {
    TStreamMesh mesh;
    mesh.Init(4, 10, false);
    // A valid upload first, so there are known counts and a known buffer size that the refused
    // ones must leave alone.
    mesh.Upload(4, 6, true, false, false, true);
    StdoutCapture capture;
    mesh.Upload(11, 0, true, true, true, true);
    // Ten vertices fit the capacity exactly, so here it is the index count that is refused.
    mesh.Upload(10, 21, true, true, true, true);
    const std::string output = capture.Stop();
    EXPECT_NE(output.find("cannot upload 11 vertices"), std::string::npos) << output;
    EXPECT_NE(output.find("cannot upload 10 vertices and 21 indices"), std::string::npos) << output;
    EXPECT_EQ(mesh.vertexCount[0], 4);
    EXPECT_EQ(mesh.indexCount[0], 6);
    // Still 4 x 12 bytes from the accepted upload.
    EXPECT_EQ(BufferSize(mesh.positionBuffer[0]), 48);
    EXPECT_NO_GL_ERROR();
}

// A second Init replaces the arrays of the first at the new capacity (the earlier ones are freed, so
// a sanitizer run with leak checks sees none) and leaves no second set behind.
TEST_F(TStreamMeshTest, InitAgainReplacesTheArraysAtTheNewCapacity) {
    TStreamMesh mesh;
    mesh.Init(4, 10, true);
    mesh.Init(8, 40, false);
    EXPECT_EQ(mesh.vertexCapacity, 40);
    EXPECT_EQ(mesh.positions[1], nullptr);
    // Writes the arrays to their new ends; at the first Init's sizes, 10 vertices and a 4 x 4
    // image, these loops would run past them.
    for (int i = 0; i < 40 * 3; ++i) mesh.positions[0][i] = 0.0f;
    for (int i = 0; i < 8 * 8 * 3; ++i) mesh.images[0][i] = 0;
    // Only the last vertex moves away from the origin, so pixel (20, 30) lights up only if all 40
    // vertices were uploaded and drawn.
    mesh.positions[0][39 * 3 + 0] = Centre(20);
    mesh.positions[0][39 * 3 + 1] = Centre(30);
    mesh.Upload(40, 0, true, false, false, false);
    EXPECT_EQ(BufferSize(mesh.positionBuffer[0]), 480);
    EXPECT_TRUE(Lit(DrawFrame(mesh, true), 20, 30));
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, DoubleBufferedUploadsFillAndDrawTheCurrentSet) {
    TStreamMesh mesh;
    mesh.Init(4, 8, true);
    mesh.doubleBuffered = true;
    const float a[] = {Centre(3), Centre(3), 0.0f};
    const float b[] = {Centre(60), Centre(60), 0.0f};
    mesh.currentSet = 0;
    mesh.UploadArrays(a, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0);
    // Both sets are filled before anything is drawn, so an upload that landed in the wrong set
    // would overwrite the other point.
    mesh.currentSet = 1;
    mesh.UploadArrays(b, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 0);
    EXPECT_TRUE(Lit(DrawFrame(mesh, false), 60, 60));
    // Going back to set 0 needs no new upload; its earlier point is still there and that of set 1
    // is absent.
    mesh.currentSet = 0;
    const auto frame = DrawFrame(mesh, false);
    EXPECT_TRUE(Lit(frame, 3, 3));
    EXPECT_FALSE(Lit(frame, 60, 60));
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, TextureUpdatesGoToTheCurrentSetsTexture) {
    TStreamMesh mesh;
    mesh.Init(4, 1, true);
    mesh.doubleBuffered = true;
    mesh.currentSet = 1;
    std::vector<uint8_t> pixels(2 * 2 * 3, 200);
    mesh.UpdateTexture(pixels.data(), 2, 2, false, true);
    EXPECT_EQ(mesh.textures[1].Width, 2);
    EXPECT_EQ(mesh.textures[0].Width, 0);
    EXPECT_EQ(mesh.imageWidth, 2);
    EXPECT_FALSE(mesh.compressed);
    // Without pixels the call changes nothing, so the recorded width stays 2 instead of becoming
    // 9.
    mesh.UpdateTexture(nullptr, 9, 9, false, true);
    EXPECT_EQ(mesh.imageWidth, 2);

    mesh.currentSet = 0;
    std::fill(mesh.images[0], mesh.images[0] + 4 * 4 * 3, uint8_t(90));
    // UpdateTextureFromImage takes its size from these fields, so they are set before the call.
    mesh.imageWidth = 4;
    mesh.imageHeight = 4;
    mesh.UpdateTextureFromImage(false);
    EXPECT_EQ(mesh.textures[0].Width, 4);
    const auto texels = oxu::test::ReadTextureRGBA(mesh.textures[0].Id);
    EXPECT_EQ(texels[0], 90);
    EXPECT_NO_GL_ERROR();
}

TEST_F(TStreamMeshTest, UpdateFromImageRefusesASizeTheImageCannotHoldAndReducesTheSet) {
    TStreamMesh mesh;
    mesh.Init(4, 1, true);
    mesh.doubleBuffered = true;
    // A 5 x 4 RGB texture needs 60 bytes and the 4 x 4 image holds 48, so the update must be
    // refused before it reads past the end.
    mesh.imageWidth = 5;
    mesh.imageHeight = 4;
    StdoutCapture capture;
    mesh.UpdateTextureFromImage(false);
    const std::string output = capture.Stop();
    EXPECT_NE(output.find("a 5 x 4 RGB texture does not fit the 4 x 4 image"), std::string::npos) << output;
    EXPECT_EQ(mesh.textures[0].Width, 0);

    mesh.currentSet = 3;  // taken as set 1, like every other operation does
    mesh.imageWidth = 4;
    mesh.imageHeight = 4;
    mesh.UpdateTextureFromImage(false);
    EXPECT_EQ(mesh.textures[1].Width, 4);
    EXPECT_NO_GL_ERROR();
}

}  // namespace
