/*
 * Fills one or two sets of GL buffers and textures from CPU memory and draws one set at a time.
 * Init allocates the arrays and creates the GL objects, so it has to run before an upload or a
 * draw. The uploads replace buffer contents and record the vertex and index counts from which Draw
 * chooses triangles or points. currentSet ties them together: with doubleBuffered off, Draw,
 * UpdateTexture and the uploads of caller arrays put it back to 0. Texture pixels come from the
 * caller or from the set's own image, read at the size the last UpdateTexture call recorded.
 */
#include "render/TStreamMesh.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// Respecifies the whole store, so the size may differ from call to call while the buffer name
// recorded in the vertex array stays valid. The buffer is left bound, and Init relies on that:
// glVertexAttribPointer takes its source from this binding.
void FillArrayBuffer(GLuint buffer, GLsizeiptr bytes, const void* data) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glBufferData(GL_ARRAY_BUFFER, bytes, data, GL_STATIC_DRAW);
}

}  // namespace

// Covers both sets even when Init made one, since delete[] on null does nothing. The pointers go
// back to null so that a later call, from Init or the destructor, cannot free a block twice.
void TStreamMesh::FreeArrays() {
    for (int s = 0; s < 2; ++s) {
        delete[] positions[s];
        delete[] colours[s];
        delete[] texCoords[s];
        delete[] normals[s];
        delete[] indices[s];
        positions[s] = nullptr;
        colours[s] = nullptr;
        texCoords[s] = nullptr;
        normals[s] = nullptr;
        indices[s] = nullptr;
        delete[] images[s];
        images[s] = nullptr;
    }
}

TStreamMesh::~TStreamMesh() { FreeArrays(); }

void TStreamMesh::Init(int newImageSize, int capacity, bool twoSets) {
    FreeArrays();
    imageSize = newImageSize;
    // A negative capacity becomes 0, which keeps the conversion to size_t from wrapping into a
    // huge allocation.
    vertexCapacity = capacity > 0 ? capacity : 0;
    const size_t n = size_t(vertexCapacity);
    const int sets = twoSets ? 2 : 1;
    for (int s = 0; s < sets; ++s) {
        positions[s] = new float[n * 3];
        colours[s] = new uint8_t[n * 3];
        texCoords[s] = new uint16_t[n * 4];
        normals[s] = new float[n * 3];
        indices[s] = new uint32_t[n * 2];
    }
    const size_t imageBytes = size_t(imageSize > 0 ? imageSize : 0) * size_t(imageSize > 0 ? imageSize : 0) * 3;
    images[0] = new uint8_t[imageBytes];
    images[1] = new uint8_t[imageBytes];

    const GLsizeiptr count = GLsizeiptr(n);
    for (int s = 0; s < sets; ++s) {
        glGenVertexArrays(1, &vertexArray[s]);
        // Has to be bound before the calls below, because it records each attribute's source
        // buffer, format and enabled flag as well as the index buffer. Draw later only binds it
        // again.
        glBindVertexArray(vertexArray[s]);

        glGenBuffers(1, &positionBuffer[s]);
        FillArrayBuffer(positionBuffer[s], count * 12, positions[s]);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

        glGenBuffers(1, &colourBuffer[s]);
        FillArrayBuffer(colourBuffer[s], count * 3, colours[s]);
        glEnableVertexAttribArray(1);
        // GL_FALSE passes the byte value on as a float, so 255 reaches the shader as 255.0 and not
        // as 1.0.
        glVertexAttribPointer(1, 3, GL_UNSIGNED_BYTE, GL_FALSE, 0, nullptr);

        glGenBuffers(1, &texCoordBuffer[s]);
        FillArrayBuffer(texCoordBuffer[s], count * 4, texCoords[s]);
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_HALF_FLOAT, GL_FALSE, 0, nullptr);

        glGenBuffers(1, &normalBuffer[s]);
        FillArrayBuffer(normalBuffer[s], count * 12, normals[s]);
        glEnableVertexAttribArray(3);
        glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, 0, nullptr);

        glGenBuffers(1, &indexBuffer[s]);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer[s]);
        // Starts with room for one index per vertex, 4000 bytes for a capacity of 1000, while the
        // CPU array holds two. Uploads size the buffer anew from their own index total.
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, count * 4, indices[s], GL_STATIC_DRAW);
    }
    glBindVertexArray(0);
}

void TStreamMesh::ResizeImages(int size) {
    // An unchanged size returns before anything is freed, so the pixels survive. imageSize has to
    // match the allocation, because UpdateTextureFromImage works out the available room from it.
    if (size == imageSize) return;
    imageSize = size;
    const size_t bytes = size_t(size > 0 ? size : 0) * size_t(size > 0 ? size : 0) * 3;
    for (uint8_t*& image : images) {
        delete[] image;
        image = new uint8_t[bytes];
    }
}

// count is not held against vertexCapacity, since the buffers are resized to it. Each array given
// must hold that many vertices, and indexData must hold indexTotal values.
void TStreamMesh::UploadStreams(const float* positionData, const uint8_t* colourData, const float* normalData,
                                bool withNormals, const uint16_t* texCoordData, const float* boundsData,
                                int count, const uint32_t* indexData, int indexTotal) {
    if (!doubleBuffered) currentSet = 0;
    const int s = currentSet % 2;
    vertexCount[s] = count;
    // Recorded even when indexData is null. Draw goes by this count, so a mesh meant to appear as
    // points passes 0.
    indexCount[s] = indexTotal;
    if (boundsData) std::memcpy(bounds, boundsData, sizeof(bounds));
    const GLsizeiptr n = count;

    if (positionData) {
        glBindVertexArray(vertexArray[s]);
        FillArrayBuffer(positionBuffer[s], n * 12, positionData);
        glEnableVertexAttribArray(0);
    } else {
        glDisableVertexAttribArray(0);
    }
    if (colourData) {
        FillArrayBuffer(colourBuffer[s], n * 3, colourData);
        glEnableVertexAttribArray(1);
    } else {
        glDisableVertexAttribArray(1);
    }
    // Without withNormals, attribute 3 is neither filled nor disabled and keeps the state it had.
    if (withNormals) {
        if (normalData) {
            FillArrayBuffer(normalBuffer[s], n * 12, normalData);
            glEnableVertexAttribArray(3);
        } else {
            glDisableVertexAttribArray(3);
        }
    }
    if (indexData) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer[s]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexTotal) * 4, indexData, GL_STATIC_DRAW);
    }
    if (texCoordData) {
        FillArrayBuffer(texCoordBuffer[s], n * 4, texCoordData);
        glEnableVertexAttribArray(2);
    } else {
        glDisableVertexAttribArray(2);
    }
    glBindVertexArray(0);
}

void TStreamMesh::UploadArrays(const float* positionData, const uint8_t* colourData, const float* normalData,
                               const uint16_t* texCoordData, const float* boundsData, int count,
                               const uint32_t* indexData, int indexTotal) {
    UploadStreams(positionData, colourData, normalData, false, texCoordData, boundsData, count, indexData,
                  indexTotal);
}

void TStreamMesh::UploadArraysWithNormals(const float* positionData, const uint8_t* colourData,
                                          const float* normalData, const uint16_t* texCoordData,
                                          const float* boundsData, int count, const uint32_t* indexData,
                                          int indexTotal) {
    UploadStreams(positionData, colourData, normalData, true, texCoordData, boundsData, count, indexData,
                  indexTotal);
}

void TStreamMesh::Upload(int count, int indexTotal, bool withPositions, bool withColours, bool withCoordinates,
                         bool withIndices) {
    // Set 0 becomes current even when the counts are refused below; its earlier counts and buffers
    // then stay as they were.
    currentSet = 0;
    // Checked before any fill, because the fills read straight from the object's arrays. With a
    // capacity of 1000, 2000 indices pass and 2001 are refused.
    if (count < 0 || count > vertexCapacity || indexTotal < 0 || indexTotal > 2 * vertexCapacity) {
        std::printf("TStreamMesh: cannot upload %d vertices and %d indices from arrays of %d vertices\n", count,
                    indexTotal, vertexCapacity);
        std::fflush(stdout);
        return;
    }
    vertexCount[0] = count;
    indexCount[0] = indexTotal;
    const GLsizeiptr n = count;
    if (withPositions) {
        glBindVertexArray(vertexArray[0]);
        FillArrayBuffer(positionBuffer[0], n * 12, positions[0]);
        glEnableVertexAttribArray(0);
    } else {
        glDisableVertexAttribArray(0);
    }
    if (withColours) {
        FillArrayBuffer(colourBuffer[0], n * 3, colours[0]);
        glEnableVertexAttribArray(1);
    } else {
        glDisableVertexAttribArray(1);
    }
    if (withIndices) {
        glEnableClientState(GL_VERTEX_ARRAY);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer[0]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indexTotal) * 4, indices[0], GL_STATIC_DRAW);
    }
    if (withCoordinates) {
        // The array's full room of 8 bytes per vertex; the attribute reads its first half, packed.
        FillArrayBuffer(texCoordBuffer[0], n * 8, texCoords[0]);
        glEnableVertexAttribArray(2);
    } else {
        glDisableVertexAttribArray(2);
    }
    glBindVertexArray(0);
}

void TStreamMesh::Draw(bool useIndices) {
    if (!doubleBuffered) currentSet = 0;
    const int s = currentSet % 2;
    glBindVertexArray(vertexArray[s]);
    // The null pointer is offset 0 into the index buffer that binding the vertex array brought
    // back.
    if (indexCount[s] != 0 && useIndices)
        glDrawElements(GL_TRIANGLES, indexCount[s], GL_UNSIGNED_INT, nullptr);
    else
        glDrawArrays(GL_POINTS, 0, vertexCount[s]);
    glBindVertexArray(0);
}

void TStreamMesh::UpdateTexture(const void* pixels, int width, int height, bool isCompressed, bool upload) {
    if (!pixels) return;
    if (!doubleBuffered) currentSet = 0;
    const int s = currentSet % 2;
    // The size is kept even when upload is false and no pixels are sent, so the next
    // UpdateTextureFromImage uses it.
    imageWidth = width;
    imageHeight = height;
    if (isCompressed)
        textures[s].UpdateCompressed(width, height, pixels);
    else if (upload)
        textures[s].Update(width, height, pixels);
    compressed = isCompressed;
    if (!doubleBuffered) {
        // One set only: the caller refills the same pixels next, so the GL must be done with them.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        glFlush();
        glFinish();
    }
}

void TStreamMesh::UpdateTextureFromImage(bool isCompressed) {
    const int s = currentSet % 2;
    // 3LL makes the products 64-bit: 3 x 30000 x 30000 is 2700000000, too large for a 32-bit int.
    const long long capacity = 3LL * imageSize * imageSize;
    const long long needed = isCompressed ? (imageWidth > 0 && imageHeight > 0
                                                 ? (long long)TTexture::CompressedSize(imageWidth, imageHeight)
                                                 : 0)
                                          : 3LL * imageWidth * imageHeight;
    // Bytes decide, not side lengths: an image of 256 x 256 holds 196608 bytes, so a 300 x 200 RGB
    // texture of 180000 bytes fits. Negative sides need their own test, as -1 x -1 would come out
    // as 3 bytes.
    if (!images[s] || imageWidth < 0 || imageHeight < 0 || needed > capacity) {
        std::printf("TStreamMesh: a %d x %d %s texture does not fit the %d x %d image\n", imageWidth, imageHeight,
                    isCompressed ? "DXT5" : "RGB", imageSize, imageSize);
        std::fflush(stdout);
        return;
    }
    if (isCompressed)
        textures[s].UpdateCompressed(imageWidth, imageHeight, images[s]);
    else
        textures[s].Update(imageWidth, imageHeight, images[s]);
    compressed = isCompressed;
}
