// Captures what immediate-mode drawing sends down the pipeline, through GL feedback mode: every
// point, line and polygon with its vertices' positions (in normalised device coordinates of the
// fixture's viewport), colours and texture coordinates. Tests of the drawing helpers use it to check
// exact vertices instead of guessing them from rasterised pixels. Primitives outside the clip volume
// are clipped as usual. Render thread (the test's thread) only.
#pragma once

#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <vector>

namespace oxu::test {

struct FeedbackVertex {
    float x, y, z;     // normalised device coordinates
    float colour[4];
    float tex[4];
};

struct FeedbackPrimitive {
    enum Kind { kPoint, kLine, kPolygon } kind;
    std::vector<FeedbackVertex> vertices;
};

// Runs draw in feedback mode (GL_3D_COLOR_TEXTURE) and returns the primitives it produced. The viewport
// in effect maps window coordinates back to device coordinates.
inline std::vector<FeedbackPrimitive> CaptureFeedback(const std::function<void()>& draw,
                                                      size_t capacity = 1 << 16) {
    std::vector<GLfloat> buffer(capacity);
    glFeedbackBuffer(GLsizei(buffer.size()), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint count = glRenderMode(GL_RENDER);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);

    std::vector<FeedbackPrimitive> primitives;
    auto vertexAt = [&](GLint& i) {
        FeedbackVertex v{};
        v.x = (buffer[i] - float(viewport[0])) / float(viewport[2]) * 2.0f - 1.0f;
        v.y = (buffer[i + 1] - float(viewport[1])) / float(viewport[3]) * 2.0f - 1.0f;
        v.z = buffer[i + 2] * 2.0f - 1.0f;
        for (int k = 0; k < 4; ++k) v.colour[k] = buffer[i + 3 + k];
        for (int k = 0; k < 4; ++k) v.tex[k] = buffer[i + 7 + k];
        i += 11;
        return v;
    };
    for (GLint i = 0; i < count;) {
        const GLint token = GLint(buffer[i++]);
        FeedbackPrimitive primitive{FeedbackPrimitive::kPoint, {}};
        if (token == GL_POINT_TOKEN) {
            primitive.vertices.push_back(vertexAt(i));
        } else if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            primitive.kind = FeedbackPrimitive::kLine;
            primitive.vertices.push_back(vertexAt(i));
            primitive.vertices.push_back(vertexAt(i));
        } else if (token == GL_POLYGON_TOKEN) {
            primitive.kind = FeedbackPrimitive::kPolygon;
            const GLint n = GLint(buffer[i++]);
            for (GLint k = 0; k < n; ++k) primitive.vertices.push_back(vertexAt(i));
        } else if (token == GL_PASS_THROUGH_TOKEN) {
            ++i;
            continue;
        } else {
            break;  // bitmap or pixel tokens: not produced by the helpers under test
        }
        primitives.push_back(primitive);
    }
    return primitives;
}

inline bool Near(float a, float b, float tolerance = 1e-4f) { return std::fabs(a - b) <= tolerance; }

}  // namespace oxu::test
