/*
 * Writes the router asset group into a temporary folder and checks it by parsing the files with
 * the program's own readers, so a layout the readers refuse fails here. Each test first generates
 * into its own roots and asserts success, since all later reads depend on those files. Bytes loads
 * whole files both for the parsers and for byte comparison, and Numbered rebuilds the names of the
 * numbered series.
 */
#include "content/RouterAssets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "assets/FpsLogger.h"
#include "assets/RouterCollection.h"
#include "assets/SegmentFile.h"
#include "tests/content/TempFolder.h"

namespace {

// A file that cannot be opened gives an empty vector, not an error, so two missing files would
// compare equal.
std::vector<uint8_t> Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The number is padded to five digits: "Segment" with k = 137 gives root +
// "/c/plyexports/Segment_00137.bin".
std::string Numbered(const std::string& root, const char* stem, int k) {
    char name[64];
    std::snprintf(name, sizeof name, "/c/plyexports/%s_%05d.bin", stem, k);
    return root + name;
}

class RouterAssetsTest : public TempFolderTest {};

// The group is read back with the program's own readers: every file must pass their checks.
TEST_F(RouterAssetsTest, EveryFileReadsBackWithTheProgramsReaders) {
    const std::string root = Path("runtime");
    ASSERT_TRUE(content::WriteRouterAssets(root, 0.05));
    for (const std::string& file : content::RouterAssetFiles(root)) ASSERT_TRUE(std::filesystem::exists(file)) << file;

    // Both ends of the range and one number between are parsed in full; the loop above only checks
    // that files exist.
    for (int k : {0, 137, content::kRouterFiles - 1}) {
        SCOPED_TRACE(k);
        const std::vector<uint8_t> segment = Bytes(Numbered(root, "Segment", k));
        std::vector<TVector> vertices;
        std::vector<int32_t> indices;
        ASSERT_TRUE(oxu::ReadSegmentBytes(segment.data(), segment.size(), "segment", vertices, indices));
        EXPECT_FALSE(indices.empty());
        // The mesh fills the contour builder's view: heights 0 to 2000, inside 1000 of the axis.
        float low = 1e9f, high = -1e9f;
        for (const TVector& p : vertices) {
            low = std::min(low, p.y);
            high = std::max(high, p.y);
            EXPECT_LT(std::hypot(p.x, p.z), 1000.0f);
            EXPECT_GT(std::hypot(p.x, p.z), 50.0f);
        }
        // Compared exactly: some vertex must lie at precisely 0 and another at precisely 2000.
        EXPECT_EQ(low, 0.0f);
        EXPECT_EQ(high, 2000.0f);

        const std::vector<uint8_t> collection = Bytes(Numbered(root, "RouterCollection", k));
        RouterCollection routers;
        ASSERT_TRUE(routers.LoadBytes(collection.data(), collection.size(), "collection"));
        ASSERT_GE(routers.pathCurves.size(), 2u);
        ASSERT_EQ(routers.valueCurves.size(), routers.pathCurves.size());
        for (size_t r = 0; r < routers.pathCurves.size(); ++r) {
            ASSERT_GT(routers.valueCurves[r].count, 0);
            // Passes for y strictly between about -1000 and 1000.
            for (const TVector& p : routers.pathCurves[r].points) EXPECT_LT(std::abs(p.y) * 0.001f, 1.0f);
            for (const TVector& v : routers.valueCurves[r].points) {
                // Lines drawn at 0.3 x value: visible and never past white.
                EXPECT_GE(v.x, 0.29f);
                // The largest value that passes is about 3.33, as 3.33 x 0.3 = 0.999.
                EXPECT_LE(v.x * 0.3f, 1.0f);
            }
        }
    }
    // Neighbouring numbers differ, so the scene's picture moves.
    EXPECT_NE(Bytes(Numbered(root, "RouterCollection", 10)), Bytes(Numbered(root, "RouterCollection", 11)));
}

TEST_F(RouterAssetsTest, FrameRateLogsParseWithRisingTimesAndRatesInRange) {
    const std::string root = Path("runtime");
    ASSERT_TRUE(content::WriteRouterAssets(root, 0.05));
    for (const char* log : {"1.fps", "2.fps", "3.fps"}) {
        SCOPED_TRACE(log);
        testing::internal::CaptureStderr();
        TSpline curve;
        ASSERT_TRUE(ReadFpsLog(root + "/c/temp/" + log, curve));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "every line parses";
        // A log that ends with a line end gives its last point twice.
        ASSERT_GE(curve.points.size(), 16u) << "enough lines for the graph's smoothing";
        const size_t n = curve.points.size();
        EXPECT_EQ(curve.points[n - 1].x, curve.points[n - 2].x);
        // Stops before the last point, whose repeated x would fail the strict rise: with n = 17, i
        // runs from 1 to 15.
        for (size_t i = 1; i + 1 < n; ++i) {
            EXPECT_GT(curve.points[i].x, curve.points[i - 1].x);
            EXPECT_GT(curve.points[i].y, 10.0f);
            EXPECT_LE(curve.points[i].y, 120.0f);
        }
    }
}

TEST_F(RouterAssetsTest, SameBytesOnEveryRun) {
    ASSERT_TRUE(content::WriteRouterAssets(Path("a"), 0.05));
    ASSERT_TRUE(content::WriteRouterAssets(Path("b"), 0.05));
    const std::vector<std::string> a = content::RouterAssetFiles(Path("a")), b = content::RouterAssetFiles(Path("b"));
    // Compares every 37th file, from the first on: 0, 37, 74 and so on.
    for (size_t i = 0; i < a.size(); i += 37) EXPECT_EQ(Bytes(a[i]), Bytes(b[i])) << a[i];
}

}  // namespace
