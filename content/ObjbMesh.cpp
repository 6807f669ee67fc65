#include "content/ObjbMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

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

// The sampler's draws on one triangle under the area rule: ceil(multiplier x (L x 25)), none for a
// degenerate one.
int64_t AreaDraws(float multiplier, const float* p0, const float* p1, const float* p2) {
    const float n = multiplier * (TriangleCrossLength(p0, p1, p2) * 25.0f);
    return n > 0.0f ? static_cast<int64_t>(std::ceil(n)) : 0;
}

// The loader's box over the positions: it starts at +-100000 and only moves where a position passes it.
void LoaderBox(const ObjbMesh& mesh, float lo[3], float hi[3]) {
    for (int a = 0; a < 3; ++a) {
        lo[a] = 100000.0f;
        hi[a] = -100000.0f;
    }
    for (const ObjbGroup& g : mesh.groups)
        for (size_t i = 0; i < g.positions.size(); ++i) {
            if (g.positions[i] < lo[i % 3]) lo[i % 3] = g.positions[i];
            if (g.positions[i] > hi[i % 3]) hi[i % 3] = g.positions[i];
        }
}

// One coordinate as the cache stores it (16 bits over the box's extent on its axis) and reads it back.
float QuantizedAxis(float value, float lo, float hi) {
    const float span = hi - lo;
    const float offset = value - lo;
    const uint16_t q = span == 0.0f ? 0 : static_cast<uint16_t>(static_cast<int64_t>(static_cast<double>(offset) * 65535.0 / span));
    return static_cast<float>(q) / 65535.0f * span + lo;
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
            draws.push_back(AreaDraws(m, p0, p1, p2));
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

void ObjbMesh::ScaleAbout(float factor, const std::array<float, 3>& about) {
    for (ObjbGroup& g : groups)
        for (size_t i = 0; i < g.positions.size(); ++i) g.positions[i] = about[i % 3] + (g.positions[i] - about[i % 3]) * factor;
}

ObjbMesh ObjbMesh::Quantized() const {
    float lo[3], hi[3];
    LoaderBox(*this, lo, hi);
    ObjbMesh out = *this;
    for (ObjbGroup& g : out.groups)
        for (size_t i = 0; i < g.positions.size(); ++i) g.positions[i] = QuantizedAxis(g.positions[i], lo[i % 3], hi[i % 3]);
    return out;
}

ObjbMesh ObjbMesh::AsRead(const SampledAs& reading) const {
    ObjbMesh out = reading.raw ? *this : Quantized();
    out.Scale(reading.loadScale);
    return out;
}

std::vector<int64_t> ObjbMesh::TriangleDraws(const SampledAs& reading) const {
    if (reading.density > 0.0f) {
        const float n = static_cast<float>(reading.multiplier) * reading.density;
        const int64_t each = n > 0.0f && std::isfinite(n) ? static_cast<int64_t>(std::ceil(n)) : 0;
        int64_t triangles = 0;
        for (const ObjbGroup& g : groups) triangles += static_cast<int64_t>(g.indices.size() / 3);
        return std::vector<int64_t>(static_cast<size_t>(triangles), each);
    }
    return AsRead(reading).TriangleSampleDraws(reading.multiplier);
}

int64_t ObjbMesh::Draws(const SampledAs& reading) const {
    int64_t draws = 0;
    for (int64_t n : TriangleDraws(reading)) draws += n;
    return draws;
}

namespace {

// A triangle to split: its group, its first index entry, and the corners (0 to 2) of the edge whose
// middle gets the new vertex.
struct Split {
    size_t group, entry;
    int from, to;
};

// The corners of the triangle's longest edge.
std::pair<int, int> LongestEdge(const ObjbGroup& g, size_t entry) {
    std::pair<int, int> best{0, 1};
    float longest = -1.0f;
    for (int e = 0; e < 3; ++e) {
        const float* a = &g.positions[3 * static_cast<size_t>(g.indices[entry + e])];
        const float* b = &g.positions[3 * static_cast<size_t>(g.indices[entry + (e + 1) % 3])];
        const float d = (a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]);
        if (d > longest) {
            longest = d;
            best = {e, (e + 1) % 3};
        }
    }
    return best;
}

// Splits each triangle named (in sampling order) in two at the middle of its edge: the new vertex
// takes the mean of the edge's ends (position, normal, colour), and the two halves, each keeping the
// triangle's winding, take its place in the list.
void ApplySplits(ObjbMesh& mesh, const std::vector<Split>& splits) {
    size_t next = 0;
    for (size_t gi = 0; gi < mesh.groups.size(); ++gi) {
        ObjbGroup& g = mesh.groups[gi];
        if (next == splits.size() || splits[next].group != gi) continue;
        std::vector<int32_t> indices;
        indices.reserve(g.indices.size() + 3 * splits.size());
        for (size_t t = 0; t + 2 < g.indices.size(); t += 3) {
            const int32_t corner[3] = {g.indices[t], g.indices[t + 1], g.indices[t + 2]};
            if (next == splits.size() || splits[next].group != gi || splits[next].entry != t) {
                indices.insert(indices.end(), corner, corner + 3);
                continue;
            }
            const Split& s = splits[next++];
            const int32_t a = corner[s.from], b = corner[s.to];
            const int32_t m = g.VertexCount();
            for (std::vector<float>* values : {&g.positions, &g.normals, &g.colours})
                for (int k = 0; k < 3; ++k)
                    values->push_back(((*values)[3 * static_cast<size_t>(a) + k] + (*values)[3 * static_cast<size_t>(b) + k]) * 0.5f);
            int32_t first[3] = {corner[0], corner[1], corner[2]}, second[3] = {corner[0], corner[1], corner[2]};
            first[s.to] = m;
            second[s.from] = m;
            indices.insert(indices.end(), first, first + 3);
            indices.insert(indices.end(), second, second + 3);
        }
        g.indices = std::move(indices);
    }
}

// `count` of the `candidates` (in sampling order), spread evenly over the list.
std::vector<Split> Spread(const std::vector<Split>& candidates, int64_t count) {
    std::vector<Split> chosen;
    const int64_t c = static_cast<int64_t>(candidates.size());
    count = std::min(count, c);
    for (int64_t j = 0; j < count; ++j) chosen.push_back(candidates[static_cast<size_t>((2 * j + 1) * c / (2 * count))]);
    return chosen;
}

}  // namespace

bool ObjbMesh::FillGrid(const SampledAs& reading, int64_t texels, float largestScale, const std::array<float, 3>& about) {
    const ObjbMesh original = *this;
    std::vector<int64_t> draws = TriangleDraws(reading);

    if (reading.density > 0.0f) {
        const int64_t each = draws.empty() ? 0 : draws.front();
        const int64_t triangles = static_cast<int64_t>(draws.size());
        if (each <= 0 || triangles * each > texels + each - 1) return false;
        // Every triangle takes `each` draws: as many more triangles as fill the grid, spread by place.
        std::vector<Split> candidates;
        for (size_t gi = 0; gi < groups.size(); ++gi)
            for (size_t t = 0; t + 2 < groups[gi].indices.size(); t += 3) candidates.push_back({gi, t, 0, 1});
        ApplySplits(*this, Spread(candidates, (texels + each - 1) / each - triangles));
        return true;
    }

    int64_t drawn = 0;
    for (int64_t n : draws) drawn += n > 0 ? 1 : 0;
    if (drawn > texels) return false;
    // The largest scale whose draws stay within the grid. Draws grow with the square of the scale, apart
    // from the rounding up per triangle and the cache's quantizing: bracket, then bisect on the exact count.
    auto drawsAt = [&](double s) {
        *this = original;
        ScaleAbout(static_cast<float>(s), about);
        return Draws(reading);
    };
    double lo = 0.0, hi = std::min<double>(1.0, largestScale);
    if (drawsAt(hi) <= texels) {
        lo = hi;
        hi = 0.0;
        while (lo < largestScale && lo < 1e6) {
            const double next = std::min<double>(lo * 2.0, largestScale);
            if (drawsAt(next) > texels) {
                hi = next;
                break;
            }
            lo = next;
        }
    }
    for (int i = 0; hi > lo && i < 48; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (drawsAt(mid) <= texels) lo = mid;
        else hi = mid;
    }
    drawn = drawsAt(lo);
    if (lo <= 0.0 || drawn > texels) {
        *this = original;
        return false;
    }

    // Splits of one draw each, spread over the mesh, until the draws reach the grid. A split adds one
    // where ceil(n) is odd (halves of n / 2 each round up to one more); the cache's quantizing of the
    // new vertex is taken into account, so each split is checked on the mesh as read.
    for (int pass = 0; drawn < texels && pass < 8; ++pass) {
        draws = TriangleDraws(reading);
        const ObjbMesh read = AsRead(reading);
        float boxLo[3], boxHi[3];
        LoaderBox(*this, boxLo, boxHi);
        const float m = static_cast<float>(reading.multiplier);
        std::vector<Split> candidates;
        size_t triangle = 0;
        for (size_t gi = 0; gi < groups.size(); ++gi) {
            const ObjbGroup& g = groups[gi];
            const ObjbGroup& r = read.groups[gi];
            for (size_t t = 0; t + 2 < g.indices.size(); t += 3, ++triangle) {
                const auto [from, to] = LongestEdge(g, t);
                const int32_t a = g.indices[t + from], b = g.indices[t + to];
                float middle[3];
                for (int k = 0; k < 3; ++k) {
                    middle[k] = (g.positions[3 * static_cast<size_t>(a) + k] + g.positions[3 * static_cast<size_t>(b) + k]) * 0.5f;
                    if (!reading.raw) middle[k] = QuantizedAxis(middle[k], boxLo[k], boxHi[k]);
                    middle[k] *= reading.loadScale;
                }
                // The halves as ApplySplits makes them: the edge's far end, then its near end, moved to the middle.
                const float* first[3] = {&r.positions[3 * static_cast<size_t>(g.indices[t])],
                                         &r.positions[3 * static_cast<size_t>(g.indices[t + 1])],
                                         &r.positions[3 * static_cast<size_t>(g.indices[t + 2])]};
                const float* second[3] = {first[0], first[1], first[2]};
                first[to] = middle;
                second[from] = middle;
                const int64_t halves = AreaDraws(m, first[0], first[1], first[2]) + AreaDraws(m, second[0], second[1], second[2]);
                if (halves == draws[triangle] + 1) candidates.push_back({gi, t, from, to});
            }
        }
        if (candidates.empty()) break;
        const std::vector<Split> chosen = Spread(candidates, texels - drawn);
        ApplySplits(*this, chosen);
        drawn = Draws(reading);
    }
    if (drawn != texels) {
        *this = original;
        return false;
    }
    return true;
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
