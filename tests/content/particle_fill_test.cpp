// The generated meshes, read and sampled by the system's own particle source, fill its whole grid.
#include <cmath>
#include <limits>

#include "assets/TextureObject.h"
#include "content/ProceduralMeshes.h"
#include "tests/content/TempFolder.h"

namespace {

class ParticleFillTest : public TempFolderTest {};

TEST_F(ParticleFillTest, EveryShowMeshFillsItsGridAtItsMultiplier) {
    const int grid = 48;
    for (const content::ShowMesh& show : content::ShowMeshes()) {
        content::ObjbMesh mesh = show.build(0.05f);
        mesh.ScaleToFill(show.multiplier, grid * grid, 1.02);
        const std::string path = Path(show.fileName);
        ASSERT_TRUE(content::WriteObjb(path, mesh)) << show.fileName;

        TextureObject source;
        source.AllocateArrays(grid, grid);
        const float unset = std::numeric_limits<float>::quiet_NaN();
        for (int i = 0; i < 4 * grid * grid; ++i) source.positions[i] = unset;
        // The show's arguments: second multiplier 1, its clipping box, density from the triangle area.
        ASSERT_TRUE(source.LoadAndSample(path, grid, grid, show.multiplier, 1, TVector(1, 1, 1), TVector(-1000, -1000, -1000),
                                         TVector(10000, 1000, 100), -1.0f))
            << show.fileName;
        int empty = 0;
        for (int k = 0; k < grid * grid; ++k) empty += std::isnan(source.positions[4 * k]) ? 1 : 0;
        EXPECT_EQ(empty, 0) << show.fileName;
        // Just over one pass: the ring wraps once and stops a few percent into its second pass.
        EXPECT_LT(source.sampleCount, grid * grid / 10) << show.fileName;
        EXPECT_TRUE(std::filesystem::exists(path + "comp")) << "the sampler's load wrote its cache";
    }
}

}  // namespace
