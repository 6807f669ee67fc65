#include "content/ObjbMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "content/BinaryWriter.h"

namespace content {

namespace {

// Twice the triangle's area, computed as the sampler does.
float TriangleCrossLength(const float* p0, const float* p1, const float* p2) {
    float ax = p0[0] - p1[0], ay = p0[1] - p1[1], az = p0[2] - p1[2];
    float bx = p2[0] - p1[0], by = p2[1] - p1[1], bz = p2[2] - p1[2];
    float cx = ay * bz - az * by;
    float cy = az * bx - ax * bz;
    float cz = ax * by - ay * bx;
    return std::sqrt(cx * cx + cy * cy + cz * cz);
}

// " <value>", as many digits as read the same float back.
void AppendNumber(std::string& out, float value) {
    char text[32];
    std::snprintf(text, sizeof text, " %.9g", static_cast<double>(value));
    out += text;
}

// The three values of vertex k in `values` (three per vertex), 0 where the array is short.
void AppendVertex(std::string& out, const char* statement, const std::vector<float>& values, size_t k, int count) {
    out += statement;
    for (int a = 0; a < count; ++a) AppendNumber(out, 3 * k + a < values.size() ? values[3 * k + a] : 0.0f);
    out += '\n';
}

}  // namespace

std::string ObjText(const ObjbMesh& mesh) {
    std::string out = "# v x y z, vt normal x y, vn normal x y z per vertex; f position/vt/vn per corner\n";
    int64_t first = 1;  // the OBJ number of the group's first vertex
    for (size_t g = 0; g < mesh.groups.size(); ++g) {
        const ObjbGroup& group = mesh.groups[g];
        const size_t vertices = static_cast<size_t>(group.VertexCount());
        out += "o group" + std::to_string(g) + "\n";
        for (size_t k = 0; k < vertices; ++k) AppendVertex(out, "v", group.positions, k, 3);
        for (size_t k = 0; k < vertices; ++k) AppendVertex(out, "vt", group.normals, k, 2);
        for (size_t k = 0; k < vertices; ++k) AppendVertex(out, "vn", group.normals, k, 3);
        for (size_t t = 0; t + 2 < group.indices.size(); t += 3) {
            out += 'f';
            for (int c = 0; c < 3; ++c) {
                const std::string n = std::to_string(first + group.indices[t + c]);
                out += ' ' + n + '/' + n + '/' + n;
            }
            out += '\n';
        }
        first += static_cast<int64_t>(vertices);
    }
    return out;
}

bool WriteObjText(const std::string& path, const ObjbMesh& mesh) {
    const std::string text = ObjText(mesh);
    return WriteFileBytes(path, text.data(), text.size());
}

int64_t ObjbMesh::SampleDraws(int multiplier) const {
    int64_t draws = 0;
    for (int64_t n : TriangleSampleDraws(multiplier)) draws += n;
    return draws;
}

std::vector<int64_t> ObjbMesh::TriangleSampleDraws(int multiplier) const {
    std::vector<int64_t> draws;
    const float m = static_cast<float>(multiplier);
    for (const ObjbGroup& g : groups) {
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const float* p0 = &g.positions[3 * static_cast<size_t>(g.indices[t])];
            const float* p1 = &g.positions[3 * static_cast<size_t>(g.indices[t + 1])];
            const float* p2 = &g.positions[3 * static_cast<size_t>(g.indices[t + 2])];
            float n = m * (TriangleCrossLength(p0, p1, p2) * 25.0f);
            draws.push_back(n > 0.0f ? static_cast<int64_t>(std::ceil(n)) : 0);
        }
    }
    return draws;
}

int ObjbMesh::FrameAndFill(float halfSide, int multiplier, int64_t texels, double fill) {
    if (groups.empty()) return 0;
    float box[6];
    Bounds(box);
    float centre[3], largest = 0.0f;
    for (int a = 0; a < 3; ++a) {
        centre[a] = 0.5f * (box[a] + box[a + 3]);
        largest = std::max(largest, 0.5f * (box[a + 3] - box[a]));
    }
    const float scale = largest > 0.0f ? halfSide / largest : 1.0f;

    ObjbGroup merged;
    std::vector<int32_t> triangles;
    for (const ObjbGroup& g : groups) {
        const int32_t base = merged.VertexCount();
        for (size_t i = 0; i < g.positions.size(); ++i)
            merged.positions.push_back((g.positions[i] - centre[i % 3]) * scale);
        merged.normals.insert(merged.normals.end(), g.normals.begin(), g.normals.end());
        merged.colours.insert(merged.colours.end(), g.colours.begin(), g.colours.end());
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3)
            for (int c = 0; c < 3; ++c) triangles.push_back(base + g.indices[t + c]);
    }
    // Fisher-Yates over whole triangles with a fixed generator, so every run writes the same file.
    uint64_t state = 0x9E3779B97F4A7C15ull;
    const size_t count = triangles.size() / 3;
    for (size_t i = count; i > 1; --i) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        const size_t j = static_cast<size_t>((state >> 33) % i);
        for (int c = 0; c < 3; ++c) std::swap(triangles[3 * (i - 1) + c], triangles[3 * j + c]);
    }
    merged.indices = triangles;
    groups = {merged};

    const int64_t target = static_cast<int64_t>(std::ceil(static_cast<double>(texels) * fill));
    const int64_t pass = Quantized().SampleDraws(multiplier);
    if (pass <= 0) return 1;
    const int repeats = static_cast<int>(std::max<int64_t>(1, (target + pass - 1) / pass));
    for (int r = 1; r < repeats; ++r) groups[0].indices.insert(groups[0].indices.end(), triangles.begin(), triangles.end());
    return repeats;
}

void ObjbMesh::Scale(float factor) {
    for (ObjbGroup& g : groups)
        for (float& p : g.positions) p *= factor;
}

float ObjbMesh::ScaleToFill(int multiplier, int64_t texels, double fill) {
    const int64_t target = static_cast<int64_t>(std::ceil(static_cast<double>(texels) * fill));
    const int64_t current = SampleDraws(multiplier);
    if (current <= 0) return 1.0f;
    // Draw counts grow with the square of the scale, apart from the rounding up per triangle; start
    // from the area estimate and bisect on the exact count.
    double lo = 0.0, hi = std::sqrt(static_cast<double>(target) / static_cast<double>(current)) * 1.5;
    const ObjbMesh original = *this;
    auto drawsAt = [&](double s) {
        *this = original;
        Scale(static_cast<float>(s));
        return Quantized().SampleDraws(multiplier);
    };
    while (drawsAt(hi) < target) hi *= 2.0;
    for (int i = 0; i < 40; ++i) {
        double mid = 0.5 * (lo + hi);
        if (drawsAt(mid) >= target) hi = mid;
        else lo = mid;
    }
    drawsAt(hi);
    return static_cast<float>(hi);
}

ObjbMesh ObjbMesh::Quantized() const {
    // The loader's box starts at +-100000 and only moves where a position passes it.
    float lo[3] = {100000.0f, 100000.0f, 100000.0f}, hi[3] = {-100000.0f, -100000.0f, -100000.0f};
    for (const ObjbGroup& g : groups)
        for (size_t i = 0; i < g.positions.size(); ++i) {
            if (g.positions[i] < lo[i % 3]) lo[i % 3] = g.positions[i];
            if (g.positions[i] > hi[i % 3]) hi[i % 3] = g.positions[i];
        }
    ObjbMesh out = *this;
    for (ObjbGroup& g : out.groups)
        for (size_t i = 0; i < g.positions.size(); ++i) {
            const int a = static_cast<int>(i % 3);
            const float span = hi[a] - lo[a];
            const float offset = g.positions[i] - lo[a];
            const uint16_t q = span == 0.0f ? 0 : static_cast<uint16_t>(static_cast<int64_t>(static_cast<double>(offset) * 65535.0 / span));
            g.positions[i] = static_cast<float>(q) / 65535.0f * span + lo[a];
        }
    return out;
}

void ObjbMesh::Bounds(float out[6]) const {
    for (int a = 0; a < 3; ++a) {
        out[a] = 1e30f;
        out[a + 3] = -1e30f;
    }
    for (const ObjbGroup& g : groups)
        for (size_t i = 0; i < g.positions.size(); ++i) {
            out[i % 3] = std::min(out[i % 3], g.positions[i]);
            out[i % 3 + 3] = std::max(out[i % 3 + 3], g.positions[i]);
        }
}

bool WriteObjb(const std::string& path, const ObjbMesh& mesh) {
    const int groupCount = static_cast<int>(mesh.groups.size());
    if (groupCount < 1 || groupCount > kMaxObjbGroups) {
        std::fprintf(stderr, "oxu_content: \"%s\": %d groups (1 to %d allowed)\n", path.c_str(), groupCount, kMaxObjbGroups);
        return false;
    }
    for (const ObjbGroup& g : mesh.groups) {
        const size_t v = g.positions.size();
        bool ok = v % 3 == 0 && g.normals.size() == v && g.colours.size() == v && g.indices.size() % 3 == 0;
        for (int32_t i : g.indices) ok = ok && i >= 0 && static_cast<size_t>(i) < v / 3;
        if (!ok) {
            std::fprintf(stderr, "oxu_content: \"%s\": a group's arrays or indices are inconsistent\n", path.c_str());
            return false;
        }
    }
    // The mesh loader keeps a quantized copy "<path>comp" beside the mesh and reads it in place of the
    // mesh without comparing the two: a copy made from the mesh this one replaces must go with it.
    std::error_code ignored;
    std::filesystem::remove(path + "comp", ignored);
    BinaryWriter out(path);
    out.Write<int32_t>(groupCount);
    out.Write<int32_t>(1);
    out.Write<int32_t>(1);
    for (const ObjbGroup& g : mesh.groups) {
        out.Write<int32_t>(g.VertexCount());
        out.Write<int32_t>(static_cast<int32_t>(g.indices.size()));
        out.WriteArray(g.positions);
        out.WriteArray(g.normals);
        out.WriteArray(g.colours);
        out.WriteArray(g.indices);
    }
    return out.Close();
}

}  // namespace content
