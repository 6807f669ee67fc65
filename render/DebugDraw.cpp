/*
 * Draws inspection aids straight into the current target with glBegin and glEnd. The grid is
 * layered, ground first, then lines, then points, and changes blending and depth state between the
 * layers. The arrow does its vector arithmetic with the small V3 helpers and touches no state
 * beyond the vertices it sends.
 */
#include "render/DebugDraw.h"

#include <GL/glew.h>

#include <cmath>

namespace {

struct V3 {
    float x, y, z;
};

V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Add(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Mul(const V3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(const V3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// Zero vectors stay zero, so the caller can tell a degenerate direction.
V3 Unit(const V3& a) {
    const float length = Length(a);
    return length > 0.0f ? Mul(a, 1.0f / length) : V3{0.0f, 0.0f, 0.0f};
}
void Vertex(const V3& v) { glVertex3f(v.x, v.y, v.z); }

}  // namespace

void DrawFogGrid(float x, float y, float z, float spacing, int n) {
    const GLfloat fogColour[4] = {0.01f, 0.03f, 0.05f, 1.0f};
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogfv(GL_FOG_COLOR, fogColour);
    // Linear fog uses only start and end, so the density has no effect here.
    glFogf(GL_FOG_DENSITY, 0.35f);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
    glFogf(GL_FOG_START, 1.0f);
    glFogf(GL_FOG_END, 40.0f * spacing);
    glEnable(GL_FOG);

    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_LINE_SMOOTH);
    glDisable(GL_POLYGON_SMOOTH);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glHint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_DEPTH_TEST);

    // Push and pop act on the current matrix mode, so the caller must be in GL_MODELVIEW.
    glPushMatrix();
    glTranslatef(x, y, z);
    glEnable(GL_LINE_SMOOTH);
    // Ground, lines and points all lie at y = 0; if the ground wrote depth, the later layers would
    // fight with it.
    glDepthMask(GL_FALSE);
    glColor4f(0.045f, 0.09f, 0.21f, 0.6f);
    glDisable(GL_CULL_FACE);

    for (int i = 0; i < 20; ++i) {
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j < 20; ++j) {
            const float gx = 5000.0f * float(j) - 50000.0f;
            glVertex3f(gx, 0.0f, 5000.0f * float(i) - 50000.0f);
            glVertex3f(gx, 0.0f, 5000.0f * float(i + 1) - 50000.0f);
        }
        glEnd();
    }

    glEnable(GL_CULL_FACE);
    glColor4f(0.0f, 0.12f, 0.2f, 0.6f);
    glLineWidth(1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glBegin(GL_LINES);
    // For n = 2 and spacing 0.5, k runs from -20 to 20: 41 offsets from -10 to 10, each giving one
    // line along z and one along x.
    for (int k = -10 * n; k <= 10 * n; ++k) {
        if (k == 0)
            glColor4f(0.05f, 0.19f, 0.37f, 0.8f);
        else
            glColor4f(0.0f, 0.12f, 0.2f, 0.6f);
        const float offset = float(k) * spacing;
        glVertex3f(offset, 0.0f, -100000.0f);
        glVertex3f(offset, 0.0f, 100000.0f);
        glVertex3f(-100000.0f, 0.0f, offset);
        glVertex3f(100000.0f, 0.0f, offset);
    }
    glEnd();

    // Points add their full colour to what lies beneath, without weighting by alpha.
    glBlendFunc(GL_ONE, GL_ONE);
    glBegin(GL_POINTS);
    for (int i = -2 * n; i <= 2 * n; ++i) {
        for (int j = -2 * n; j <= 2 * n - 1; ++j) {
            glColor4f(0.055f, 0.1f, 0.17f, 0.6f);
            glVertex3f(float(i) * spacing, 0.0f, float(j) * spacing);
        }
    }
    glEnd();

    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glPopMatrix();
}

void DrawWireBox(const TVec3& a, const TVec3& b) {
    glEnable(GL_BLEND);
    glLineWidth(1.0f);
    glColor3f(0.1f, 0.1f, 0.1f);
    // One closed loop at each height; the corners may come in either order, since every edge
    // simply combines their coordinates.
    for (const float y : {a.y, b.y}) {
        glBegin(GL_LINE_STRIP);
        glVertex3f(a.x, y, a.z);
        glVertex3f(b.x, y, a.z);
        glVertex3f(b.x, y, b.z);
        glVertex3f(a.x, y, b.z);
        glVertex3f(a.x, y, a.z);
        glEnd();
    }
    glBegin(GL_LINES);
    glVertex3f(a.x, b.y, a.z);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(a.x, b.y, b.z);
    glVertex3f(a.x, a.y, b.z);
    glVertex3f(b.x, b.y, b.z);
    glVertex3f(b.x, a.y, b.z);
    glVertex3f(b.x, b.y, a.z);
    glVertex3f(b.x, a.y, a.z);
    glEnd();
    glDisable(GL_BLEND);
}

void DrawArrow(const TVec3& fromPoint, const TVec3& toPoint) {
    const V3 from{fromPoint.x, fromPoint.y, fromPoint.z};
    const V3 to{toPoint.x, toPoint.y, toPoint.z};
    const V3 shaft = Sub(to, from);
    const float length = Length(shaft);
    // Written as a negation so that a NaN length also returns before the division.
    if (!(length > 0.0f)) return;
    const V3 d = Mul(shaft, 1.0f / length);
    V3 side = Unit(Cross(d, V3{0.0f, 0.707f, 0.707f}));
    // A shaft along (0, 1, 1) makes the first cross product zero; crossing with x then gives a
    // side of about (0, 0.707, -0.707).
    if (Length(side) == 0.0f) side = Unit(Cross(d, V3{1.0f, 0.0f, 0.0f}));
    // From the origin to (10, 0, 0), back is (-1, 0, 0) and spread is 0.25 long, so both head
    // lines end at x = 9.
    const V3 back = Mul(Sub(from, to), 0.1f);
    const V3 spread = Mul(side, 0.025f * length);
    glBegin(GL_LINES);
    Vertex(from);
    Vertex(to);
    Vertex(to);
    Vertex(Sub(Add(to, back), spread));
    Vertex(to);
    Vertex(Add(Add(to, back), spread));
    glEnd();
}
