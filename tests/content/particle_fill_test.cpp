// The generated meshes, read and sampled by the system's own mesh loader and particle source at the
// show's arguments: each sits where the show's shots frame its set and fills the whole grid.
#include <algorithm>
#include <cmath>
#include <limits>

#include "assets/TextureObject.h"
#include "content/ContentGenerator.h"
#include "content/ProceduralMeshes.h"
#include "tests/content/TempFolder.h"

namespace {

class ParticleFillTest : public TempFolderTest {};

TEST_F(ParticleFillTest, EveryShowMeshIsFramedAndFillsItsGrid) {
    content::ContentOptions options = content::ContentOptions::Tiny(Path("root"));
    options.meshGrid = 64;
    ASSERT_TRUE(content::ContentGenerator(options).Run());
    const int grid = options.meshGrid;
    const float half = content::kShowMeshHalfSide;

    for (const content::ShowMesh& show : content::ShowMeshes()) {
        const std::string path = options.root + "/other/" + show.fileName;
        TextureObject source;
        source.AllocateArrays(grid, grid);
        const float unset = std::numeric_limits<float>::quiet_NaN();
        for (int i = 0; i < 4 * grid * grid; ++i) source.positions[i] = unset;
        // The show's arguments: second multiplier 1, its clipping box, density from the triangle area.
        ASSERT_TRUE(source.LoadAndSample(path, grid, grid, show.multiplier, 1, TVector(1, 1, 1),
                                         TVector(-1000, -1000, -1000), TVector(10000, 1000, 100), -1.0f))
            << show.fileName;

        // The mesh as loaded: centred on the origin, its largest half side the framing's.
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        for (int g = 0; g < source.mesh.groupCount; ++g) {
            const TMeshGroup& group = source.mesh.groups[g];
            for (int i = 0; i < 3 * group.vertexCount; ++i) {
                low[i % 3] = std::min(low[i % 3], group.positions[i]);
                high[i % 3] = std::max(high[i % 3], group.positions[i]);
            }
        }
        float largest = 0.0f;
        for (int a = 0; a < 3; ++a) {
            EXPECT_NEAR(low[a] + high[a], 0.0f, 1e-3f) << show.fileName << " axis " << a;
            largest = std::max(largest, 0.5f * (high[a] - low[a]));
        }
        EXPECT_NEAR(largest, half, 1e-3f) << show.fileName;

        // Every texel holds a point of the mesh, and the points spread over the framed box.
        int empty = 0, outside = 0, badGroup = 0;
        float reach = 0.0f;
        for (int k = 0; k < grid * grid; ++k) {
            const float* p = &source.positions[4 * k];
            if (std::isnan(p[0])) {
                ++empty;
                continue;
            }
            for (int a = 0; a < 3; ++a) {
                if (p[a] < low[a] - 1e-4f || p[a] > high[a] + 1e-4f) ++outside;
                reach = std::max(reach, std::fabs(p[a]));
            }
            // The fourth value stays the mesh group number.
            if (p[3] != std::floor(p[3]) || p[3] < 0.0f || p[3] >= source.mesh.groupCount) ++badGroup;
        }
        EXPECT_EQ(empty, 0) << show.fileName;
        EXPECT_EQ(outside, 0) << show.fileName;
        EXPECT_EQ(badGroup, 0) << show.fileName;
        EXPECT_GT(reach, 0.6f * half) << show.fileName;
    }
}

}  // namespace
