/*
 * Loads a small probe compute program through TComputeShader and checks what loading, binding,
 * dispatching, reading and the setters leave in GL. The size is set first, then Load makes the
 * buffers and images, Bind connects them with the curl texture and the two time values, and
 * Dispatch runs the groups whose results are read back. Load and Bind both leave texture unit 9
 * active, so the Bind test moves to another unit beforehand.
 */
#include "render/TComputeShader.h"

#include <array>
#include <vector>

#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GetInteger;
using oxu::test::GetIntegerIndexed;
using oxu::test::StdoutCapture;
using oxu::test::TempDir;

// One invocation per work group; each group adds one to the first word of the second buffer and
// stamps its group number into the third buffer's records and its image texels.
constexpr const char* kProbeProgram = R"(#version 430
layout(local_size_x = 1) in;
layout(std430, binding = 4) buffer First { vec4 first[]; };
layout(std430, binding = 5) buffer Second { uint groupCount; };
layout(std430, binding = 6) buffer Third { vec4 third[]; };
layout(rgba32f, binding = 0) writeonly uniform image2D image0;
layout(rgba32f, binding = 1) writeonly uniform image2D image1;
layout(rgba32f, binding = 2) writeonly uniform image2D image2;
uniform float ttime;
uniform float DeltaT;
uniform sampler3D CurlTexture;
void main() {
  uint i = gl_WorkGroupID.y * gl_NumWorkGroups.x + gl_WorkGroupID.x;
  atomicAdd(groupCount, 1u);
  third[i] = vec4(ttime, DeltaT, float(i), texture(CurlTexture, vec3(0.5)).x);
  ivec2 texel = ivec2(gl_WorkGroupID.xy);
  imageStore(image0, texel, vec4(10.0));
  imageStore(image1, texel, vec4(11.0));
  imageStore(image2, texel, vec4(12.0));
}
)";

using Record = std::array<float, 4>;

class TComputeShaderTest : public oxu::test::GLTest {
 protected:
    // Width and height go in before Load, because the buffers and images it makes take their size
    // from them. The capture spans Load alone, so output holds nothing else.
    TComputeShader Loaded(int width, int height) {
        TComputeShader shader;
        shader.width = width;
        shader.height = height;
        StdoutCapture capture;
        shader.Load(dir.Write("c_probe.cpp", kProbeProgram));
        output = capture.Stop();
        return shader;
    }
    // Tests leave a program in use and a high texture unit active; both go back to the GL defaults
    // before the base class cleans up.
    void TearDown() override {
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
        GLTest::TearDown();
    }
    TempDir dir;
    std::string output;
};

TEST_F(TComputeShaderTest, BuffersStartWithTheCheckerPattern) {
    TComputeShader shader = Loaded(64, 32);
    EXPECT_EQ(output, "Computer shader: " + dir.File("c_probe.cpp") + "\n\n");
    for (GLuint buffer : {shader.buffer1, shader.buffer2, shader.buffer3}) {
        GLint size = 0;
        glGetNamedBufferParameteriv(buffer, GL_BUFFER_SIZE, &size);
        // 64 x 32 records of four floats: 2048 x 16 bytes.
        EXPECT_EQ(size, 32768);
    }
    std::vector<Record> records(64 * 32);
    shader.ReadFirstBuffer(records.data(), 64 * 32);
    EXPECT_NE(shader.mappedPointer, nullptr);
    // The values fit this rule, in whole-number division: the first float is 0.2 where (x + y) / 4
    // is odd, the second where x / 4 + y / 4 is odd. Here x = 5 and y = 2 give 7 / 4 = 1 and 1 + 0
    // = 1; at (4, 4) both sums are 2, hence 0.
    EXPECT_EQ(records[2 * 64 + 5], (Record{0.2f, 0.2f, 1.0f, 1.0f}));
    EXPECT_EQ(records[4 * 64 + 4], (Record{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(records[0 * 64 + 4], (Record{0.2f, 0.2f, 1.0f, 1.0f}));  // (4 + 0) / 4 = 1, 4 / 4 + 0 = 1
    EXPECT_EQ(records[1 * 64 + 2], (Record{0.0f, 0.0f, 1.0f, 1.0f}));
    EXPECT_EQ(records[3 * 64 + 1], (Record{0.2f, 0.0f, 1.0f, 1.0f}));  // (1 + 3) / 4 = 1, 0 + 0
    std::vector<Record> third(64 * 32);
    shader.ReadBuffer(third.data(), 64 * 32);
    // ReadBuffer reads the third buffer and ReadFirstBuffer the first; both start with the same
    // pattern.
    EXPECT_EQ(third, records);
    GLint w = 0;
    // Asked by texture name, so the query cannot disturb the active unit checked below.
    glGetTextureLevelParameteriv(shader.imageTexture1, 0, GL_TEXTURE_WIDTH, &w);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE9);
    EXPECT_NO_GL_ERROR();
}

TEST_F(TComputeShaderTest, BindLeavesImageTexture2OnUnit9AndEveryImageOnItsUnit) {
    TComputeShader shader = Loaded(32, 32);
    GLuint curl = 0;
    glGenTextures(1, &curl);
    // The first bind makes the name a 3D texture. It happens on unit 9, which Load left active, so
    // finding it on unit 3 later is the work of Bind.
    glBindTexture(GL_TEXTURE_3D, curl);
    shader.curlTexture = curl;
    glActiveTexture(GL_TEXTURE0);
    shader.Bind(1.0f, 2.0f);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE9);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_2D)), shader.imageTexture2);
    EXPECT_EQ(GLuint(GetIntegerIndexed(GL_IMAGE_BINDING_NAME, 0)), shader.imageTexture0);
    EXPECT_EQ(GLuint(GetIntegerIndexed(GL_IMAGE_BINDING_NAME, 1)), shader.imageTexture1);
    EXPECT_EQ(GLuint(GetIntegerIndexed(GL_IMAGE_BINDING_NAME, 2)), shader.imageTexture2);
    EXPECT_EQ(GLuint(GetIntegerIndexed(GL_SHADER_STORAGE_BUFFER_BINDING, 4)), shader.buffer1);
    EXPECT_EQ(GLuint(GetIntegerIndexed(GL_SHADER_STORAGE_BUFFER_BINDING, 6)), shader.buffer3);
    GLint sampler = -1;
    glGetUniformiv(shader.program, glGetUniformLocation(shader.program, "CurlTexture"), &sampler);
    // A sampler uniform holds a texture unit number, not a texture name.
    EXPECT_EQ(sampler, 3);
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_3D)), curl);
    EXPECT_NO_GL_ERROR();
}

TEST_F(TComputeShaderTest, DispatchRunsWidthOver16GroupsSquaredAndThePassWritesThroughTheBindings) {
    struct Case {
        int width, height;
        GLuint groups;
    };
    // The group count per axis is width / 16 rounded down, and height plays no part: 64 gives 4 x
    // 4 = 16 groups, 15 gives none, and 33 gives 2 x 2 = 4 although the height is 80.
    for (const Case& c : {Case{64, 32, 4}, Case{15, 15, 0}, Case{33, 80, 2}}) {
        TComputeShader shader = Loaded(c.width, c.height);
        shader.Bind(0.5f, 0.25f);
        // The probe only adds to this word, so it has to start at 0 for the sum to equal the
        // number of groups.
        glNamedBufferSubData(shader.buffer2, 0, 4, std::array<GLuint, 1>{0}.data());
        shader.Dispatch();
        GLuint groups = 99;
        glGetNamedBufferSubData(shader.buffer2, 0, 4, &groups);
        EXPECT_EQ(groups, c.groups * c.groups) << c.width;
        // With no groups nothing was written, so there is no record or texel to check.
        if (c.groups == 0) continue;
        Record last{};
        shader.ReadBuffer(&last, 1);
        // One record is enough, since each group stamps the same ttime and DeltaT.
        EXPECT_EQ(last[0], 0.5f);
        EXPECT_EQ(last[1], 0.25f);
        const auto image = oxu::test::ReadTextureRGBAFloat(shader.imageTexture1);
        EXPECT_EQ(image[0], 11.0f);
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(TComputeShaderTest, ReadingMoreRecordsThanTheBufferHoldsCopiesNothing) {
    TComputeShader shader = Loaded(16, 1);
    // The buffer holds 16 x 1 records and 17 are asked for. The spare room in out keeps a wrong
    // copy inside the vector, where the -1 fill reveals it.
    std::vector<Record> out(20, Record{-1, -1, -1, -1});
    StdoutCapture capture;
    shader.ReadFirstBuffer(out.data(), 17);
    const std::string printed = capture.Stop();
    EXPECT_NE(printed.find("cannot read 17 records"), std::string::npos) << printed;
    EXPECT_EQ(shader.mappedPointer, nullptr);
    for (const Record& r : out) EXPECT_EQ(r[0], -1.0f);
    EXPECT_NO_GL_ERROR();
}

TEST_F(TComputeShaderTest, SetTextureLeavesItsUnitActiveAndTheSettersReachTheCurrentProgram) {
    TComputeShader shader = Loaded(16, 16);
    // glUniform calls act on the program in use, so it has to be current before the setters run.
    glUseProgram(shader.program);
    // Projection is not the default matrix mode, so a SetTexture that switched the mode would be
    // noticed.
    glMatrixMode(GL_PROJECTION);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    shader.SetTexture(GL_TEXTURE_3D, 6, "CurlTexture", texture);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE6);
    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_PROJECTION);
    shader.SetFloat("ttime", 4.5f);
    float value = 0;
    glGetUniformfv(shader.program, glGetUniformLocation(shader.program, "ttime"), &value);
    EXPECT_FLOAT_EQ(value, 4.5f);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_NO_GL_ERROR();
}

}  // namespace
