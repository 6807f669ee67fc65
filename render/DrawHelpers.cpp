/*
 * Gathers fixed-function drawing, light matrix set-up and small numeric curves. The light
 * functions let OpenGL and GLU multiply the matrices on its own stacks and then read the result
 * back, so their matrix mode and active unit matter to whatever runs next. The drawing functions
 * send vertices under the current program and textures, and several change blend, depth or fog
 * state without restoring it.
 */
#include "render/DrawHelpers.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>

#include "math/TMatrix.h"
#include "platform/Random.h"

namespace {

// The fixed-function pipeline has texture matrices only for the first GL_MAX_TEXTURE_COORDS units;
// selecting GL_TEXTURE while a higher unit is active (the compute passes leave unit 9 active) is an
// error and would leave the previous mode selected. Returns whether the texture matrix is selected.
bool SelectTextureMatrixOfActiveUnit() {
    GLint active = GL_TEXTURE0;
    GLint coordUnits = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coordUnits);
    // With 8 coordinate units, active unit 9 gives 9 >= 8: the mode is left alone and the caller
    // must skip its texture matrix work.
    if (active - GL_TEXTURE0 >= coordUnits) return false;
    glMatrixMode(GL_TEXTURE);
    return true;
}

void LoadIdentityMatrices() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    if (SelectTextureMatrixOfActiveUnit()) glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void SelectTextureMatrixOfUnit0() {
    glActiveTexture(GL_TEXTURE0);
    glMatrixMode(GL_TEXTURE);
}

// gluLookAt multiplies onto the current matrix, so the caller first loads the identity or a
// projection there. The up vector must not be parallel to the line from eye to target.
void MultiplyLookAt(const TVector& eye, const TVector& target, const TVector& up) {
    gluLookAt(double(eye.x), double(eye.y), double(eye.z), double(target.x), double(target.y),
              double(target.z), double(up.x), double(up.y), double(up.z));
}

}  // namespace

void DrawFullscreenQuad() {
    // Under identity matrices the corners are already clip coordinates, so -1 to 1 spans the
    // viewport.
    LoadIdentityMatrices();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(-1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1.0f, -1.0f, 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(1.0f, 1.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(-1.0f, 1.0f, 0.0f);
    glEnd();
}

// Since m is passed by value, out may point to the very matrix given as m. With an identity m, eye
// (0, 0, 5), target at the origin and up y, element 14 of the result is -5.
void ComputeLightMatrix(TMat4* out, const TVector& eye, const TVector& target, const TVector& up,
                        TMat4 m) {
    glPushMatrix();
    LoadIdentityMatrices();
    MultiplyLookAt(eye, target, up);
    TMat4 view;
    glGetFloatv(GL_MODELVIEW_MATRIX, view.m);
    *out = view * m;
    SelectTextureMatrixOfUnit0();
    glPopMatrix();
}

void ComputeLightProjection(float out[16], const TVector& eye, const TVector& target, const TVector& up,
                            float fovy, float aspect) {
    glPushMatrix();
    // Building on the texture matrix leaves the projection and modelview matrices untouched,
    // unlike ComputeLightMatrix.
    SelectTextureMatrixOfUnit0();
    glLoadIdentity();
    // The projection goes on before the look-at, so a point is first moved into the light's view
    // and then projected. Depths outside 0.1 to 50 from the light fall outside its clip range.
    gluPerspective(double(fovy), double(aspect), 0.1, 50.0);
    MultiplyLookAt(eye, target, up);
    SelectTextureMatrixOfUnit0();
    glGetFloatv(GL_TEXTURE_MATRIX, out);
    SelectTextureMatrixOfUnit0();
    glPopMatrix();
}

void DrawGroundGrid() {
    glColor4f(0.0f, 0.12f, 0.2f, 0.6f);
    glLineWidth(1.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBegin(GL_LINES);
    for (int i = -20; i <= 20; ++i) {
        if (i == 0)
            glColor4f(0.1f, 0.38f, 0.74f, 0.99f);
        else
            glColor4f(0.0f, 0.24f, 0.4f, 0.6f);
        const float f = float(i);
        glVertex3f(f, 0.0f, -100000.0f);
        glVertex3f(f, 0.0f, 100000.0f);
        glVertex3f(-100000.0f, 0.0f, f);
        glVertex3f(100000.0f, 0.0f, f);
    }
    glEnd();
    glLineWidth(1.0f);
    glDisable(GL_BLEND);
    // Fog enabled by the caller still applies to the lines above, but not to what is drawn
    // afterwards.
    glDisable(GL_FOG);
}

// The size is half the diagonal, not the side: angle 0 gives a diamond with corners at distance
// size, and pi/4 an upright square with sides of 1.414 * size. The quad does not turn towards the
// camera by itself.
void DrawBillboard(const TVec3& centre, const void* /*unused*/, float angle, float size) {
    constexpr float kQuarterTurns[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
    constexpr float kTexCoords[4][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    glBegin(GL_QUADS);
    for (int k = 0; k < 4; ++k) {
        const float a = angle + kQuarterTurns[k];
        glTexCoord2f(kTexCoords[k][0], kTexCoords[k][1]);
        glVertex3f(centre.x - size * std::cos(a), centre.y + size * std::sin(a), centre.z);
    }
    glEnd();
}

void DrawSkyboxCube(float s) {
    const float a = -s;
    struct Corner {
        float u, v, x, y, z;
    };
    // Faces that meet at a fold in the cross share both position and texture coordinates there.
    // The x = s face winds the opposite way to the other five as seen from inside, so showing all
    // six needs face culling off.
    const Corner faces[6][4] = {
        {{0.25f, 0.0f, a, a, a}, {0.5f, 0.0f, s, a, a}, {0.5f, 0.3333f, s, s, a}, {0.25f, 0.3333f, a, s, a}},
        {{0.25f, 0.3333f, a, s, a}, {0.5f, 0.3333f, s, s, a}, {0.5f, 0.6666f, s, s, s}, {0.25f, 0.6666f, a, s, s}},
        {{0.25f, 0.6666f, a, s, s}, {0.5f, 0.6666f, s, s, s}, {0.5f, 1.0f, s, a, s}, {0.25f, 1.0f, a, a, s}},
        {{1.0f, 0.6666f, a, a, s}, {0.75f, 0.6666f, s, a, s}, {0.75f, 0.3333f, s, a, a}, {1.0f, 0.3333f, a, a, a}},
        {{0.75f, 0.6666f, s, a, s}, {0.75f, 0.3333f, s, a, a}, {0.5f, 0.3333f, s, s, a}, {0.5f, 0.6666f, s, s, s}},
        {{0.25f, 0.3333f, a, s, a}, {0.25f, 0.6666f, a, s, s}, {0.0f, 0.6666f, a, a, s}, {0.0f, 0.3333f, a, a, a}},
    };
    for (const auto& face : faces) {
        glBegin(GL_QUADS);
        for (const Corner& c : face) {
            glTexCoord2f(c.u, c.v);
            glVertex3f(c.x, c.y, c.z);
        }
        glEnd();
    }
}

void RotateVectorByAngles(TVector& v, const float& a, const float& b, const float& c) {
    TMatrix rotation;
    rotation.SetRotation(a, b, c);
    v = rotation.RotateVector(v);
}

float EaseCurve(const float& t, float p) {
    const float x = std::clamp(t, 0.0f, 1.0f);
    // The base falls from 1 to 0 as x goes from 0 to 1. For p = 3 and x = 0.5 it is 0.5, squared
    // to 0.25, and 0.75 cubed gives 0.421875; p = 1 leaves a plain cosine ease.
    const float base = (std::cos(3.1415927f * x) + 1.0f) / 2.0f;
    return std::pow(1.0f - std::pow(base, (p - 1.0f) / 2.0f + 1.0f), p);
}

double SoftGamma(const double& x) {
    // Clamping first matters because pow of a negative base with exponent 2.2 is NaN.
    const double xp = std::max(x, 0.0);
    const double b = std::pow(0.5 * xp, 2.2);
    // This weight moves the result from the power curve to x itself. For x = 2, b is 1 and c is
    // 0.6, so (1 - 2) * 0.4 + 2 = 1.6.
    const double c = std::clamp(0.3 * xp, 0.0, 1.0);
    return (b - xp) * (1.0 - c) + xp;
}

// The result can be exactly 1, so an index made by scaling it needs an upper bound.
float RandomUnit() { return float(oxu::NextRandom()) / 32767.0f; }

float Square(const float& x) { return x * x; }
