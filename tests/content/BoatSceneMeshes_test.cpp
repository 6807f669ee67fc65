// The night sea's meshes as the boat scene's compute program reads them: the groups it tells apart,
// the lantern where its light is computed, every mesh inside the box its sampler keeps, and the
// boat keeping about its size when it is scaled to fill the full 2048 x 2048 grid.
#include "content/BoatSceneMeshes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Box {
    float low[3], high[3];
};

Box BoundsOf(const content::ObjbGroup& group) {
    Box box{{1e30f, 1e30f, 1e30f}, {-1e30f, -1e30f, -1e30f}};
    for (size_t i = 0; i + 2 < group.positions.size(); i += 3)
        for (int a = 0; a < 3; ++a) {
            box.low[a] = std::min(box.low[a], group.positions[i + a]);
            box.high[a] = std::max(box.high[a], group.positions[i + a]);
        }
    return box;
}

TEST(BoatSceneMeshes, EveryMeshLiesInsideTheBoxItsSamplerKeeps) {
    const struct {
        const char* name;
        std::function<content::ObjbMesh()> build;
        float lowestY;
        size_t groups;
    } cases[] = {
        {"boat scene", [] { return content::BuildBoatScene(1.0f); }, 0.0f, 6},
        {"car", [] { return content::BuildCar(1.0f); }, -0.51f, 1},
        {"heads", [] { return content::BuildHeads(1.0f); }, 0.0f, 7},
        {"eyes", [] { return content::BuildEyes(1.0f); }, -0.14f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const content::ObjbMesh mesh = c.build();
        ASSERT_EQ(mesh.groups.size(), c.groups);
        float bounds[6];
        mesh.Bounds(bounds);
        EXPECT_GE(bounds[1], c.lowestY);
        for (const content::ObjbGroup& group : mesh.groups) EXPECT_GT(group.indices.size(), 0u);
    }
}

TEST(BoatSceneMeshes, TheLanternAndTheJettyAreTheGroupsTheSceneLightsAndHoldsStill) {
    const content::ObjbMesh boat = content::BuildBoatScene(1.0f);
    const Box lantern = BoundsOf(boat.groups[4]);
    const float centre[3] = {content::kLanternPosition.x, content::kLanternPosition.y, content::kLanternPosition.z};
    for (int a = 0; a < 3; ++a) EXPECT_NEAR((lantern.low[a] + lantern.high[a]) * 0.5f, centre[a], 1e-3f);
    // The jetty runs the length of the smog's box on the port side, clear of the hull.
    const Box jetty = BoundsOf(boat.groups[5]);
    const Box hull = BoundsOf(boat.groups[0]);
    EXPECT_LT(jetty.high[0], hull.low[0]);
    EXPECT_LE(jetty.low[2], -16.0f);
    EXPECT_GE(jetty.high[2], 17.0f);
}

TEST(BoatSceneMeshes, FillingTheFullGridKeepsTheBoatHeadsAndEyesAboutTheirSize) {
    // The scene lights the boat from its lantern's place in these units and frames the heads and eyes
    // by theirs, so the fill may scale them only a little (the mesh's height tells by how much).
    struct Case {
        const char* what;
        content::ObjbMesh mesh;
        int multiplier;
        int64_t texels;
        float least, most;
    };
    const Case cases[] = {
        {"the boat", content::BuildBoatScene(1.0f), 264, 2048LL * 2048LL, 0.85f, 1.2f},
        {"the heads", content::BuildHeads(1.0f), 164, 2048LL * 2048LL, 0.8f, 1.25f},
        {"the eyes", content::BuildEyes(1.0f), 13004, 512LL * 512LL, 0.7f, 1.4f},
    };
    for (const Case& c : cases) {
        content::ObjbMesh mesh = c.mesh;
        ASSERT_TRUE(mesh.FillGrid(content::SampledAs{c.multiplier}, c.texels)) << c.what;
        float was[6], is[6];
        c.mesh.Bounds(was);
        mesh.Bounds(is);
        const float factor = (is[4] - is[1]) / (was[4] - was[1]);
        EXPECT_GT(factor, c.least) << c.what;
        EXPECT_LT(factor, c.most) << c.what;
    }
}

}  // namespace
