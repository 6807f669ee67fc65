/*
 * Collects vertices and triangles in the newest group of a mesh, then derives the normals and
 * hands the mesh over. Grids, tubes and facets all reduce to single vertices and triangles, a tube
 * by way of a grid whose u runs around it and v along it. Indices count from the start of their
 * group, so a triangle can only join vertices of the current one. Finishing comes last, because it
 * needs the complete triangle list and moves the mesh out of the builder.
 */
#include "content/MeshBuilder.h"

#include <vector>

namespace content {

void MeshBuilder::BeginGroup() { mesh_.groups.emplace_back(); }

int MeshBuilder::AddVertex(V3 position, V3 colour) {
    if (mesh_.groups.empty()) BeginGroup();
    ObjbGroup& g = mesh_.groups.back();
    int index = g.VertexCount();
    g.positions.insert(g.positions.end(), {position.x, position.y, position.z});
    g.colours.insert(g.colours.end(), {colour.x, colour.y, colour.z});
    return index;
}

// Indices are not checked here, and finishing uses them directly to address the vertices. Their
// order sets the side the normal points to.
void MeshBuilder::AddTriangle(int a, int b, int c) {
    if (mesh_.groups.empty()) BeginGroup();
    mesh_.groups.back().indices.insert(mesh_.groups.back().indices.end(), {a, b, c});
}

void MeshBuilder::AddGrid(int uSteps, int vSteps, bool wrapU, bool wrapV,
                          const std::function<SurfacePoint(float, float)>& surface) {
    // A wrapped direction drops the duplicate end column: 4 steps sample u at 0, 0.25, 0.5 and
    // 0.75, and column 4 maps back to column 0 through the modulo below. The shared vertices make
    // the normals smooth across the seam.
    const int uCount = wrapU ? uSteps : uSteps + 1;
    const int vCount = wrapV ? vSteps : vSteps + 1;
    std::vector<int> ids(static_cast<size_t>(uCount) * vCount);
    for (int j = 0; j < vCount; ++j)
        for (int i = 0; i < uCount; ++i) {
            SurfacePoint p = surface(static_cast<float>(i) / uSteps, static_cast<float>(j) / vSteps);
            ids[static_cast<size_t>(j) * uCount + i] = AddVertex(p.position, p.colour);
        }
    auto id = [&](int i, int j) { return ids[static_cast<size_t>(j % vCount) * uCount + (i % uCount)]; };
    for (int j = 0; j < vSteps; ++j)
        for (int i = 0; i < uSteps; ++i) {
            AddTriangle(id(i, j), id(i + 1, j), id(i + 1, j + 1));
            AddTriangle(id(i, j), id(i + 1, j + 1), id(i, j + 1));
        }
}

void MeshBuilder::AddTube(int steps, int sides, bool closedCurve, const std::function<V3(float)>& curve,
                          const std::function<float(float)>& radius, const std::function<V3(float)>& colour) {
    // Frames transported along the curve (rotation-minimising), so the tube does not twist.
    const int count = closedCurve ? steps : steps + 1;
    std::vector<V3> centres(count), tangents(count), normals(count);
    for (int i = 0; i < count; ++i) {
        float t = static_cast<float>(i) / steps;
        centres[i] = curve(t);
        // The tangent spans half a step either side, so the curve must accept values slightly
        // outside 0..1: with 10 steps the first tangent samples -0.05 and 0.05.
        const float h = 0.5f / steps;
        tangents[i] = Normalised(curve(t + h) - curve(t - h), {1, 0, 0});
    }
    // A seed nearly parallel to the tangent would make the cross product vanish, so a steep start
    // uses the x axis instead.
    V3 seed = std::fabs(tangents[0].y) < 0.9f ? V3{0, 1, 0} : V3{1, 0, 0};
    normals[0] = Normalised(Cross(Cross(tangents[0], seed), tangents[0]));
    for (int i = 1; i < count; ++i) {
        // Removing the part along the new tangent keeps the normal perpendicular while turning it
        // as little as possible.
        V3 n = normals[i - 1] - tangents[i] * Dot(normals[i - 1], tangents[i]);
        normals[i] = Normalised(n, normals[i - 1]);
    }
    AddGrid(sides, steps, true, closedCurve, [&](float u, float v) {
        // Rounding recovers the sample index from v = i / steps, where truncation could land one
        // too low.
        int i = static_cast<int>(std::lround(v * steps));
        if (i >= count) i = count - 1;
        V3 n = normals[i];
        V3 b = Cross(tangents[i], n);
        float angle = u * 6.2831853f;
        float t = static_cast<float>(i) / steps;
        V3 offset = n * std::cos(angle) + b * std::sin(angle);
        return SurfacePoint{centres[i] + offset * radius(t), colour(t)};
    });
}

// The three vertices are not shared with other triangles, so the facet keeps its own flat normal.
void MeshBuilder::AddFacet(V3 a, V3 b, V3 c, V3 colour) {
    int ia = AddVertex(a, colour), ib = AddVertex(b, colour), ic = AddVertex(c, colour);
    AddTriangle(ia, ib, ic);
}

ObjbMesh MeshBuilder::Finish() {
    for (ObjbGroup& g : mesh_.groups) {
        const size_t v = g.positions.size() / 3;
        std::vector<V3> sum(v);
        auto at = [&](int32_t i) { return V3{g.positions[3 * i], g.positions[3 * i + 1], g.positions[3 * i + 2]}; };
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            V3 p0 = at(g.indices[t]), p1 = at(g.indices[t + 1]), p2 = at(g.indices[t + 2]);
            // Left unnormalised, its length is twice the triangle's area, so larger triangles
            // weigh more in a shared vertex's normal.
            V3 n = Cross(p1 - p0, p2 - p0);
            for (int k = 0; k < 3; ++k) {
                V3& s = sum[g.indices[t + k]];
                s = s + n;
            }
        }
        g.normals.resize(3 * v);
        for (size_t i = 0; i < v; ++i) {
            V3 n = Normalised(sum[i]);
            g.normals[3 * i] = n.x;
            g.normals[3 * i + 1] = n.y;
            g.normals[3 * i + 2] = n.z;
        }
        // Colours given in 0..1 are stored in -1..1: 0.5 becomes 0, and 1.2 is clamped to 1.
        for (float& c : g.colours) c = std::fmin(1.0f, std::fmax(-1.0f, c * 2.0f - 1.0f));
    }
    return std::move(mesh_);
}

}  // namespace content
