// A group the OBJ loader made from generated OBJ text (content/ObjbMesh.h, ObjText), checked against
// the triangles the text was written from: corner by corner the same position, the normal in the
// group's colours and the normal's x and y in its normals, where the loader puts them.
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "assets/TMesh.h"

// `positions` and `normals` hold three floats a vertex, `indices` three a triangle.
inline void ExpectObjGroupCorners(const TMeshGroup& got, const float* positions, const float* normals,
                                  const int32_t* indices, int indexCount) {
    ASSERT_EQ(got.indexCount, indexCount);
    for (int i = 0; i < indexCount; ++i) {
        const size_t a = 3 * static_cast<size_t>(indices[i]), b = 3 * static_cast<size_t>(got.indices[i]);
        for (int c = 0; c < 3; ++c) {
            ASSERT_EQ(got.positions[b + c], positions[a + c]) << "corner " << i;
            ASSERT_EQ(got.colours[b + c], normals[a + c]) << "corner " << i;
        }
        ASSERT_EQ(got.normals[b], normals[a]) << "corner " << i;
        ASSERT_EQ(got.normals[b + 1], normals[a + 1]) << "corner " << i;
    }
}
