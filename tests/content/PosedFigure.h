// The generated figure posed by the animation model, as the scenes pose it: its motion read from the
// generated BVH text, its parts from the generated OBJ text (on the CPU), each part's model matrix
// recorded by body::DrawShaded, and the posed parts' points measured.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "animation/body.h"
#include "animation/bvhloader.h"
#include "assets/TMesh.h"
#include "content/FigureAssets.h"

namespace content::test {

inline std::unique_ptr<bvhloader> Motion(const std::string& text) {
    testing::internal::CaptureStdout();
    auto motion = std::make_unique<bvhloader>("motion.bvh", text);
    testing::internal::GetCapturedStdout();
    return motion;
}

inline void LoadFigure(TMesh& mesh, const std::string& text) {
    mesh.mirrorVertices = 0;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(mesh.LoadObjText(text.data(), text.size(), "human.obj", true, MeshUpload::CpuOnly));
    testing::internal::GetCapturedStdout();
}

// Mean of a group's posed vertices, each moved by the matrix of group `matrixGroup`.
inline TVec3 PosedCentre(const TMesh& mesh, int group, int matrixGroup) {
    const TMeshGroup& g = mesh.groups[group];
    TVec3 sum(0, 0, 0);
    int count = 0;
    for (int i = 0; i < g.indexCount; ++i) {
        const int k = g.indices[i];
        sum = sum + mesh.groups[matrixGroup].model * TVec3(g.positions[3 * k], g.positions[3 * k + 1], g.positions[3 * k + 2]);
        ++count;
    }
    return sum * (1.0f / static_cast<float>(count));
}

// The fixed-function layout's figure (human4.obj) on a motion, posed through body::DrawShaded.
class PosedFigure {
 public:
    explicit PosedFigure(const Gait& gait) : figure_(Motion(MotionText(gait)).release()) {
        LoadFigure(mesh_, FigureMeshText(FigureLayout::FixedFunction));
    }

    // Poses the figure at frame position `frame` with the model matrix `model`.
    void Pose(float frame, TMat4 model = TMat4()) {
        figure_.frame = frame;
        figure_.DrawShaded(&mesh_, nullptr, model, false);
    }

    // The lowest posed point of the parts the pose drew: the figure's sole.
    float Lowest() const {
        float lowest = 1e30f;
        for (int group = 0; group < mesh_.groupCount; ++group) {
            if (group == kUndrawnPart) continue;
            const TMeshGroup& g = mesh_.groups[group];
            for (int i = 0; i < g.indexCount; ++i) {
                const int k = g.indices[i];
                lowest = std::min(lowest, (g.model * TVec3(g.positions[3 * k], g.positions[3 * k + 1], g.positions[3 * k + 2])).y);
            }
        }
        return lowest;
    }

    // The centre of every posed part the pose drew, the feet left out unless `withFeet`.
    std::vector<TVec3> PartCentres(bool withFeet) const {
        std::vector<TVec3> centres;
        for (int group = withFeet ? 0 : kFirstAboveTheFeet; group < mesh_.groupCount; ++group)
            if (group != kUndrawnPart) centres.push_back(PosedCentre(mesh_, group, group));
        return centres;
    }

    const TMesh& Mesh() const { return mesh_; }

 private:
    static constexpr int kUndrawnPart = 7;  // the first layout draws no part into group 7
    static constexpr int kFirstAboveTheFeet = 2;  // groups 0 and 1 are the feet
    body figure_;
    TMesh mesh_;
};

}  // namespace content::test
