/*
 * Checks the path mapping against exact outputs: a leading drive C, in either letter case, becomes
 * ../c and other paths come back unchanged.
 */
#include "platform/Paths.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char* in;
    const char* out;
};

TEST(Paths, DriveCMapsIntoTheRuntimeTreeAndOthersStay) {
    // A slash is added only where none follows the colon: c:temp/x gives ../c/temp/x.
    const PathCase cases[] = {
        {"c://temp//2.fps", "../c//temp//2.fps"},
        {"C://walkers2//mesh.0001.objb", "../c//walkers2//mesh.0001.objb"},
        {"c:\\temp\\skybox.bmp", "../c/temp/skybox.bmp"},
        {"c:temp/x", "../c/temp/x"},
        {"c:", "../c/"},
        {"../shaders/common/v_fixed.cpp", "../shaders/common/v_fixed.cpp"},
        {"..//other//obj1.objb", "..//other//obj1.objb"},
        {"cache/c:x", "cache/c:x"},
        {"", ""},
    };
    for (const PathCase& c : cases) EXPECT_EQ(oxu::ResolvePath(c.in), c.out) << c.in;
}

}  // namespace
