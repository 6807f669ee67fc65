/*
 * Checks a compute shader wrapper against a live GL context, from loading the program and its
 * storage through binding, dispatch and read-back to loading two field files. A small probe
 * program writes the uniforms, group counts and image stamps it saw, so a test can bind, dispatch
 * and then read the buffers and images to learn what reached the GPU. Barrier and dispatch calls
 * are observed by swapping GLEW's function pointers for recorders that log and forward. Field file
 * tests feed good, short, oversized and absurd files and compare both the resulting textures and
 * the printed lines. Texture unit, current program and matrix mode are global GL state, so tests
 * put them back before they end.
 */
#include "assets/ParticleComputeShader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/GLTestContext.h"
#include "tests/support/StdoutCapture.h"
#include "tests/support/TempDir.h"

namespace {

using oxu::test::GetInteger;
using oxu::test::GetIntegerIndexed;
using oxu::test::StdoutCapture;
using oxu::test::TempDir;

// One invocation per work group: counts the groups, records the dispatch size and the uniforms, and
// stamps each image with its own value so the image units can be told apart.
constexpr const char* kProbeProgram = R"(#version 430
layout(local_size_x = 1) in;
layout(std430, binding = 4) buffer Particles { vec4 particles[]; };
layout(std430, binding = 5) buffer Samples { vec4 samples[]; };
layout(std430, binding = 6) buffer Counters { uint groupCount; uint pad0; uint pad1; uint pad2; uvec4 groups; };
layout(rgba32f, binding = 0) writeonly uniform image2D image0;
layout(rgba32f, binding = 1) writeonly uniform image2D image1;
layout(rgba32f, binding = 2) writeonly uniform image2D image2;
uniform float ttime;
uniform float DeltaT;
uniform float Invocation;
uniform float Extra;
uniform sampler3D CurlTexture;
uniform sampler2D VoronoiTexture;
void main() {
  uint i = gl_WorkGroupID.y * gl_NumWorkGroups.x + gl_WorkGroupID.x;
  atomicAdd(groupCount, 1u);
  groups = uvec4(gl_NumWorkGroups, 7u);
  particles[i] = vec4(ttime, DeltaT, Invocation, Extra);
  samples[i] = vec4(texture(CurlTexture, vec3(0.5)).x, texture(VoronoiTexture, vec2(0.5)).x, 0.0, 1.0);
  ivec2 texel = ivec2(gl_WorkGroupID.xy);
  imageStore(image0, texel, vec4(1.0));
  imageStore(image1, texel, vec4(2.0));
  imageStore(image2, texel, vec4(3.0));
}
)";

struct BarrierCall {
    GLbitfield bits;
};
struct DispatchCall {
    GLuint x, y, z;
};
// Points at the log of the live GLCallRecorder and is null when there is none. Both hooks append
// to this one list, which is what preserves the order between barriers and dispatches; the two
// vectors below hold only the arguments.
std::vector<std::string>* gCalls = nullptr;
std::vector<BarrierCall> gBarriers;
std::vector<DispatchCall> gDispatches;
PFNGLMEMORYBARRIERPROC gRealBarrier = nullptr;
PFNGLDISPATCHCOMPUTEPROC gRealDispatch = nullptr;

// Stands in for the GL entry point, so it must keep the same signature and GLAPIENTRY calling
// convention. It forwards after logging, so the GPU still does the work and results can be read
// back.
void GLAPIENTRY RecordBarrier(GLbitfield bits) {
    gBarriers.push_back({bits});
    if (gCalls) gCalls->push_back("barrier");
    gRealBarrier(bits);
}
void GLAPIENTRY RecordDispatch(GLuint x, GLuint y, GLuint z) {
    gDispatches.push_back({x, y, z});
    if (gCalls) gCalls->push_back("dispatch");
    gRealDispatch(x, y, z);
}

// Routes the GL's barrier and dispatch entry points through recorders for the life of the object.
class GLCallRecorder {
 public:
    // GLEW reaches these functions through global pointers, so replacing the pointers redirects
    // calls made inside the class under test. GLEW must already have loaded them, and the real
    // ones are saved before being overwritten. Only one recorder may live at a time: a second
    // would save the hooks as the real functions, and they would then call themselves without end.
    GLCallRecorder() {
        gBarriers.clear();
        gDispatches.clear();
        gCalls = &calls;
        gRealBarrier = __glewMemoryBarrier;
        gRealDispatch = __glewDispatchCompute;
        __glewMemoryBarrier = RecordBarrier;
        __glewDispatchCompute = RecordDispatch;
    }
    // Restores the real entry points before clearing gCalls, so no later GL call can append to a
    // log that is about to be destroyed.
    ~GLCallRecorder() {
        __glewMemoryBarrier = gRealBarrier;
        __glewDispatchCompute = gRealDispatch;
        gCalls = nullptr;
    }
    // gCalls holds the address of this member, so the recorder has to stay where it was
    // constructed.
    std::vector<std::string> calls;
};

// Copies the raw memory image, in the machine's own byte order. The length is passed explicitly,
// so zero bytes inside the data are kept.
std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Lays out two 32-bit sizes followed by the floats. The number of values is deliberately
// independent of width x height, which lets a test build a file whose header disagrees with its
// length: 4 x 4 with four values gives 8 + 16 = 24 bytes.
std::string VoronoiFile(int32_t width, int32_t height, const std::vector<float>& values) {
    std::string bytes = Bytes(&width, 4) + Bytes(&height, 4);
    return bytes + Bytes(values.data(), values.size() * 4);
}

// Reads one vec4 at byte index * 16, so record 3 starts at byte 48. The buffer stays bound to the
// general storage target afterwards.
std::array<float, 4> Record(GLuint buffer, int index) {
    std::array<float, 4> record{};
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, index * 16, 16, record.data());
    return record;
}

// Size starts at 0, so a failed query shows up as a wrong size and not as a stray value.
GLint64 BufferSize(GLuint buffer) {
    GLint64 size = 0;
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glGetBufferParameteri64v(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_SIZE, &size);
    return size;
}

// A null data pointer tells glClearBufferData to fill the whole buffer with zeros.
void ZeroBuffer(GLuint buffer) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    glClearBufferData(GL_SHADER_STORAGE_BUFFER, GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, nullptr);
}

// The real velocity field is 48 MiB; the suite writes one once and shares it between tests.
class VelocityFile {
 public:
    // The function-local static is built on the first call, so a run that never asks for the path
    // never writes the file. It lives until the program exits, and its folder member with it.
    static const std::string& Path() {
        static VelocityFile file;
        return file.path_;
    }
    // The value the file holds at texel (x, y, z), component c.
    static float Value(int x, int y, int z, int c) {
        // Flat position of a float with c fastest, then x, y and z. For (5, 7, 9) and c = 0 it is
        // ((9 * 256 + 7) * 128 + 5) * 3 = 887439, whose low ten bits are 655, giving 655 * 0.0625
        // - 30 = 10.9375.
        const long index = ((long(z) * 256 + y) * 128 + x) * 3 + c;
        return float(index & 1023) * 0.0625f - 30.0f;
    }

 private:
    VelocityFile() {
        std::vector<float> values(size_t(ParticleComputeShader::kVelocityFileBytes / 4));
        // The same formula as Value, with i as the flat position; change both together. Values run
        // from -30 to 33.9375 in steps of 0.0625, all of which a half float holds exactly, so the
        // upload to a 16-bit format loses nothing.
        for (size_t i = 0; i < values.size(); ++i) values[i] = float(i & 1023) * 0.0625f - 30.0f;
        path_ = dir_.Write("velocity.dat",
                           std::string_view(reinterpret_cast<const char*>(values.data()), values.size() * 4));
    }
    TempDir dir_;
    std::string path_;
};

class ParticleComputeShaderTest : public oxu::test::GLTest {
 protected:
    // A loaded object over a width x height grid, its buffers cleared so counts start at zero.
    ParticleComputeShader Loaded(int width, int height, std::string* output = nullptr) {
        // The grid size is set before Load, and the capture starts before it too, so everything
        // Load prints lands in the output string and not in the test log.
        const std::string path = dir.Write("c_probe.cpp", kProbeProgram);
        ParticleComputeShader shader;
        shader.SetSize(width, height);
        StdoutCapture capture;
        shader.Load(path);
        const std::string printed = capture.Stop();
        if (output) *output = printed;
        // Only the counter buffer needs clearing, because the probe adds to groupCount. The
        // particle and sample records are plainly overwritten by the group that owns them.
        ZeroBuffer(shader.storageBuffer2);
        return shader;
    }
    // A member and not a local of Loaded, because a test loads the same c_probe.cpp again after
    // Loaded has returned.
    TempDir dir;
};

TEST_F(ParticleComputeShaderTest, LoadPrintsTheHeaderAndAnEmptyLogAndBuildsTheGridStorage) {
    std::string output;
    const ParticleComputeShader shader = Loaded(64, 32, &output);
    // The header line is followed by an empty log, hence the second newline. The match is exact,
    // so any extra output fails.
    EXPECT_EQ(output, "Computer shader: " + dir.File("c_probe.cpp") + "\n\n");
    GLint linked = 0;
    glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    // Each grid cell takes one 16-byte vec4 record: 64 x 32 cells make 32768 bytes.
    for (GLuint buffer : {shader.storageBuffer0, shader.storageBuffer1, shader.storageBuffer2})
        EXPECT_EQ(BufferSize(buffer), 64 * 32 * 16);
    for (GLuint texture : {shader.imageTexture0, shader.imageTexture1, shader.imageTexture2}) {
        GLint w = 0, h = 0, format = 0;
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_WIDTH, &w);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_HEIGHT, &h);
        glGetTextureLevelParameteriv(texture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
        EXPECT_EQ(w, 64);
        EXPECT_EQ(h, 32);
        EXPECT_EQ(format, GL_RGBA32F);
    }
    // Pins the state Load leaves behind: unit 9 active with the last image on it. Callers that
    // expect unit 0 have to select it again, as the next step does.
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE9);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_2D)), shader.imageTexture2);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, LoadingAgainDeletesThePreviousProgramAndStorageButKeepsTheFields) {
    ParticleComputeShader shader = Loaded(32, 32);
    GLuint fields[2] = {0, 0};
    glGenTextures(2, fields);
    // glGenTextures only reserves names. A name becomes a texture on its first bind, and without
    // these binds the glIsTexture checks below would be false whatever the class did.
    glBindTexture(GL_TEXTURE_3D, fields[0]);
    glBindTexture(GL_TEXTURE_2D, fields[1]);
    shader.SetCurlTexture(fields[0]);
    shader.SetVoronoiTexture(fields[1]);
    const GLuint oldProgram = shader.program;
    const GLuint oldBuffers[3] = {shader.storageBuffer0, shader.storageBuffer1, shader.storageBuffer2};
    const GLuint oldImages[3] = {shader.imageTexture0, shader.imageTexture1, shader.imageTexture2};
    {
        StdoutCapture capture;
        shader.Load(dir.File("c_probe.cpp"));
    }
    // GL may hand a deleted name out again, so the old program counts as leaked only if its name
    // is still valid and is not the new program's.
    EXPECT_FALSE(glIsProgram(oldProgram) && oldProgram != shader.program);
    for (int i = 0; i < 3; ++i) {
        const GLuint fresh[3] = {shader.storageBuffer0, shader.storageBuffer1, shader.storageBuffer2};
        const GLuint freshImages[3] = {shader.imageTexture0, shader.imageTexture1, shader.imageTexture2};
        // The same reuse can happen in any order among the three buffers and images, so an old
        // name is checked for deletion only if none of the new ones took it.
        if (std::find(fresh, fresh + 3, oldBuffers[i]) == fresh + 3) {
            EXPECT_FALSE(glIsBuffer(oldBuffers[i]));
        }
        if (std::find(freshImages, freshImages + 3, oldImages[i]) == freshImages + 3) {
            EXPECT_FALSE(glIsTexture(oldImages[i]));
        }
        EXPECT_EQ(BufferSize(fresh[i]), 32 * 32 * 16);
    }
    EXPECT_EQ(shader.curlTexture, fields[0]);
    EXPECT_EQ(shader.voronoiTexture, fields[1]);
    // The field textures were created by the test and must survive the reload, which replaces only
    // the program and the grid's storage.
    EXPECT_TRUE(glIsTexture(fields[0]));
    EXPECT_TRUE(glIsTexture(fields[1]));
    GLint linked = 0;
    glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
    EXPECT_TRUE(linked);
    // Release must also reset the names to zero, so that a stale name cannot be used or deleted
    // later.
    shader.Release();
    EXPECT_EQ(shader.program, 0u);
    EXPECT_EQ(shader.storageBuffer0, 0u);
    EXPECT_EQ(shader.imageTexture2, 0u);
    glDeleteTextures(2, fields);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, AMissingProgramFileIsReportedAndTheCompileLogShowsTheFailure) {
    ParticleComputeShader shader;
    shader.SetSize(16, 16);
    StdoutCapture capture;
    shader.Load(dir.File("c_missing.cpp"));
    const std::string output = capture.Stop();
    EXPECT_NE(output.find("Shader: " + dir.File("c_missing.cpp") + ": cannot be opened (No such file or directory)"), std::string::npos) << output;
    EXPECT_NE(output.find("Computer shader: " + dir.File("c_missing.cpp") + "\n"), std::string::npos);
    // Starts at 1 because GL leaves the variable alone when a query fails. The check below
    // therefore needs a real program object that failed to link, not merely a zero name.
    GLint linked = 1;
    glGetProgramiv(shader.program, GL_LINK_STATUS, &linked);
    EXPECT_FALSE(linked);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, BindSetsUniformsBuffersSamplersAndImageUnits) {
    ParticleComputeShader shader = Loaded(32, 32);
    GLuint curl = 0, voronoi = 0;
    glGenTextures(1, &curl);
    glGenTextures(1, &voronoi);
    glBindTexture(GL_TEXTURE_3D, curl);
    // Loaded left unit 9 active, so this bind pushes imageTexture2 off that unit. The last check
    // of unit 9 can pass only if Bind puts it back.
    glBindTexture(GL_TEXTURE_2D, voronoi);
    shader.SetCurlTexture(curl);
    shader.SetVoronoiTexture(voronoi);
    // Moves off unit 9 before Bind, so Bind cannot depend on the unit that Load happened to leave
    // active.
    glActiveTexture(GL_TEXTURE0);

    shader.Bind(1.5f, 0.25f);

    EXPECT_EQ(GLuint(GetInteger(GL_CURRENT_PROGRAM)), shader.program);
    float value = 0;
    glGetUniformfv(shader.program, glGetUniformLocation(shader.program, "Invocation"), &value);
    EXPECT_FLOAT_EQ(value, 32.0f);
    const std::pair<GLuint, GLuint> buffers[] = {
        {4, shader.storageBuffer0}, {5, shader.storageBuffer1}, {6, shader.storageBuffer2}};
    // Points 4, 5 and 6 are the binding numbers declared in the probe program; the two must change
    // together.
    for (const auto& [point, buffer] : buffers)
        EXPECT_EQ(GLuint(GetIntegerIndexed(GL_SHADER_STORAGE_BUFFER_BINDING, point)), buffer) << point;
    // Starts at -1, which is no valid unit, so a query that writes nothing cannot pass.
    GLint sampler = -1;
    glGetUniformiv(shader.program, glGetUniformLocation(shader.program, "CurlTexture"), &sampler);
    EXPECT_EQ(sampler, 3);
    glGetUniformiv(shader.program, glGetUniformLocation(shader.program, "VoronoiTexture"), &sampler);
    EXPECT_EQ(sampler, 13);
    const std::pair<GLuint, GLuint> images[] = {
        {0, shader.imageTexture0}, {1, shader.imageTexture1}, {2, shader.imageTexture2}};
    for (const auto& [unit, texture] : images) {
        EXPECT_EQ(GLuint(GetIntegerIndexed(GL_IMAGE_BINDING_NAME, unit)), texture) << unit;
        // Access and format have to agree with the writeonly and rgba32f qualifiers in the probe's
        // image declarations.
        EXPECT_EQ(GetIntegerIndexed(GL_IMAGE_BINDING_ACCESS, unit), GL_WRITE_ONLY);
        EXPECT_EQ(GetIntegerIndexed(GL_IMAGE_BINDING_FORMAT, unit), GL_RGBA32F);
    }
    glActiveTexture(GL_TEXTURE3);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_3D)), curl);
    glActiveTexture(GL_TEXTURE13);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_2D)), voronoi);
    // The grid images are also expected on ordinary texture units for sampling, apart from their
    // image units: imageTexture0 on 8 and imageTexture2 on 9.
    glActiveTexture(GL_TEXTURE8);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_2D)), shader.imageTexture0);
    glActiveTexture(GL_TEXTURE9);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_2D)), shader.imageTexture2);

    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, DispatchRunsWidthOver16GroupsOnBothAxesBetweenBarriers) {
    struct Case {
        int width, height;
        GLuint groups;
    };
    // The group count comes from the width alone, even for y: 64 x 32 gives 4 x 4 groups, although
    // 32 / 16 is 2. The division truncates, so 40 gives 2 and 15 gives 0. A dispatch of zero
    // groups is legal in GL and runs nothing, yet the call and both barriers are still expected.
    const Case cases[] = {{64, 32, 4}, {32, 64, 2}, {40, 40, 2}, {15, 15, 0}, {16, 1, 1}};
    for (const Case& c : cases) {
        ParticleComputeShader shader = Loaded(c.width, c.height);
        shader.Bind(2.0f, 0.5f);
        // Created after loading and binding, so the log holds nothing but what Dispatch itself
        // issues.
        GLCallRecorder recorder;
        shader.Dispatch();
        // Must stop the test on failure, since the next lines index the first entry.
        ASSERT_EQ(gDispatches.size(), 1u);
        EXPECT_EQ(gDispatches[0].x, c.groups) << c.width << " x " << c.height;
        EXPECT_EQ(gDispatches[0].y, c.groups) << c.width << " x " << c.height;
        EXPECT_EQ(gDispatches[0].z, 1u);
        EXPECT_EQ(recorder.calls, (std::vector<std::string>{"barrier", "dispatch", "barrier"}));
        // The GPU agrees: one increment per group.
        GLuint counters[8] = {};
        glBindBuffer(GL_SHADER_STORAGE_BUFFER, shader.storageBuffer2);
        glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof(counters), counters);
        // counters[0] is groupCount, which each group raises by one: 4 x 4 groups leave 16. This
        // relies on Loaded having zeroed the buffer.
        EXPECT_EQ(counters[0], c.groups * c.groups) << c.width << " x " << c.height;
        glUseProgram(0);
        glActiveTexture(GL_TEXTURE0);
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, TheBarrierAfterAPassCoversEveryWayTheResultsAreReadNext) {
    ParticleComputeShader shader = Loaded(32, 32);
    shader.Bind(0.0f, 0.0f);
    GLCallRecorder recorder;
    shader.Dispatch();
    // Exactly two barriers, so index 0 is the one ahead of the dispatch and index 1 the one after
    // it.
    ASSERT_EQ(gBarriers.size(), 2u);
    const GLbitfield before = gBarriers[0].bits;
    const GLbitfield after = gBarriers[1].bits;
    EXPECT_TRUE(before & GL_SHADER_STORAGE_BARRIER_BIT);
    // Particles are drawn from storageBuffer0 as vertex attributes, imageTexture0/2 are sampled, the
    // next pass reads buffers and images, and ReadBuffer maps the buffer.
    for (GLbitfield bit : {GLbitfield(GL_SHADER_STORAGE_BARRIER_BIT), GLbitfield(GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT),
                           GLbitfield(GL_TEXTURE_FETCH_BARRIER_BIT), GLbitfield(GL_SHADER_IMAGE_ACCESS_BARRIER_BIT),
                           GLbitfield(GL_BUFFER_UPDATE_BARRIER_BIT)})
        EXPECT_TRUE(after & bit) << std::hex << bit;
    // The bits have to be named one by one; asking for all barriers would satisfy the loop above
    // but is not accepted.
    EXPECT_NE(after, GL_ALL_BARRIER_BITS);
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, APassWritesBuffersAndImagesThroughTheirBindings) {
    ParticleComputeShader shader = Loaded(32, 16);
    shader.Bind(3.0f, 0.125f);
    shader.SetFloat("Extra", 9.0f);
    shader.Dispatch();
    // A width of 32 gives 2 x 2 groups, and the probe numbers them y * 2 + x. Record 3 therefore
    // belongs to group (1, 1), the last one to be numbered.
    const auto particle = Record(shader.storageBuffer0, 3);
    EXPECT_FLOAT_EQ(particle[0], 3.0f);
    EXPECT_FLOAT_EQ(particle[1], 0.125f);
    // The grid is 32 x 16, so this shows that Invocation carries the width and not the height.
    EXPECT_FLOAT_EQ(particle[2], 32.0f);
    EXPECT_FLOAT_EQ(particle[3], 9.0f);
    GLuint counters[8] = {};
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, shader.storageBuffer2);
    glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, sizeof(counters), counters);
    // Three pad words follow groupCount, which puts the uvec4 at index 4. It holds the dispatch
    // size as the shader saw it: 2, 2, 1.
    EXPECT_EQ(counters[4], 2u);
    EXPECT_EQ(counters[5], 2u);
    EXPECT_EQ(counters[6], 1u);
    const std::pair<GLuint, float> images[] = {
        {shader.imageTexture0, 1.0f}, {shader.imageTexture1, 2.0f}, {shader.imageTexture2, 3.0f}};
    for (const auto& [texture, stamp] : images) {
        int w = 0;
        const auto texels = oxu::test::ReadTextureRGBAFloat(texture, &w);
        // Red channel of texel (1, 1), written by group (1, 1). With w = 32 that is float (32 + 1)
        // * 4 = 132. A different stamp per image exposes swapped image units.
        EXPECT_FLOAT_EQ(texels[(1 * w + 1) * 4], stamp);
    }
    glUseProgram(0);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, ReadBufferCopiesWholeRecordsAndRefusesCountsBeyondTheBuffer) {
    ParticleComputeShader shader = Loaded(16, 2);
    std::vector<float> source(16 * 2 * 4);
    // Every float is different, so a shifted or reordered copy cannot compare equal.
    for (size_t i = 0; i < source.size(); ++i) source[i] = float(i);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, shader.storageBuffer0);
    glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, GLsizeiptr(source.size() * 4), source.data());

    // Eight spare floats after the 32 records act as a guard: the first must still be -1 after the
    // read.
    std::vector<float> out(source.size() + 8, -1.0f);
    EXPECT_TRUE(shader.ReadBuffer(out.data(), 32));
    EXPECT_TRUE(std::equal(source.begin(), source.end(), out.begin()));
    EXPECT_FLOAT_EQ(out[source.size()], -1.0f);

    // Has room for 40 records, so if the request for 33 were carried out it would show as changed
    // values and not as a write past the vector.
    std::vector<float> untouched(40 * 4, -1.0f);
    StdoutCapture capture;
    // The buffer holds 16 x 2 = 32 records, so 33 is the smallest count that must be refused.
    EXPECT_FALSE(shader.ReadBuffer(untouched.data(), 33));
    EXPECT_FALSE(shader.ReadBuffer(untouched.data(), -1));
    const std::string output = capture.Stop();
    EXPECT_NE(output.find("cannot read 33 records"), std::string::npos) << output;
    for (float v : untouched) ASSERT_FLOAT_EQ(v, -1.0f);
    glActiveTexture(GL_TEXTURE0);
    EXPECT_NO_GL_ERROR();
}

TEST_F(ParticleComputeShaderTest, SetTextureLeavesItsUnitActiveAndTheMatrixModeAlone) {
    ParticleComputeShader shader = Loaded(16, 16);
    // The program is made current directly and not through Bind, so the units seen below come from
    // SetTexture alone.
    glUseProgram(shader.program);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // GL starts in GL_MODELVIEW, so choosing another mode makes any change by SetTexture visible.
    glMatrixMode(GL_PROJECTION);
    shader.SetTexture(GL_TEXTURE_2D, 5, "VoronoiTexture", texture);
    EXPECT_EQ(GetInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE5);
    EXPECT_EQ(GetInteger(GL_MATRIX_MODE), GL_PROJECTION);
    EXPECT_EQ(GLuint(GetInteger(GL_TEXTURE_BINDING_2D)), texture);
    GLint sampler = -1;
    glGetUniformiv(shader.program, glGetUniformLocation(shader.program, "VoronoiTexture"), &sampler);
    EXPECT_EQ(sampler, 5);
    glMatrixMode(GL_MODELVIEW);
    glActiveTexture(GL_TEXTURE0);
    glUseProgram(0);
    glDeleteTextures(1, &texture);
    EXPECT_NO_GL_ERROR();
}

// ---- the two field files ----

class FieldFileTest : public ParticleComputeShaderTest {
 protected:
    // LoadVolumes on a fresh object; returns what it printed.
    std::string LoadVolumes(ParticleComputeShader& shader, const std::string& velocity, const std::string& voronoi) {
        StdoutCapture capture;
        shader.LoadVolumes(velocity, voronoi);
        return capture.Stop();
    }
    std::string GoodVoronoi() {
        // The map is 3 x 2 with six different values, so swapped dimensions or rows would be
        // noticed.
        return dir.Write("voronoimap.bin", VoronoiFile(3, 2, {0.0f, 10000.0f, 5000.0f, 20000.0f, 2500.0f, 100.0f}));
    }
};

TEST_F(FieldFileTest, CorrectFilesBecomeTheCurlAndVoronoiTextures) {
    ParticleComputeShader shader;
    const std::string output = LoadVolumes(shader, VelocityFile::Path(), GoodVoronoi());
    // Success is silent, which is what lets the tests of broken files count the printed lines.
    EXPECT_EQ(output, "");
    ASSERT_NE(shader.curlTexture, 0u);
    ASSERT_NE(shader.voronoiTexture, 0u);

    GLint w = 0, h = 0, d = 0, format = 0, param = 0;
    glGetTextureLevelParameteriv(shader.curlTexture, 0, GL_TEXTURE_WIDTH, &w);
    glGetTextureLevelParameteriv(shader.curlTexture, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTextureLevelParameteriv(shader.curlTexture, 0, GL_TEXTURE_DEPTH, &d);
    glGetTextureLevelParameteriv(shader.curlTexture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(w, 128);
    EXPECT_EQ(h, 256);
    EXPECT_EQ(d, 128);
    EXPECT_EQ(format, GL_RGB16F);
    glGetTextureParameteriv(shader.curlTexture, GL_TEXTURE_MIN_FILTER, &param);
    EXPECT_EQ(param, GL_LINEAR);
    glGetTextureParameteriv(shader.curlTexture, GL_TEXTURE_WRAP_R, &param);
    EXPECT_EQ(param, GL_MIRRORED_REPEAT);
    // x varies fastest, then y, then z.
    const int probes[][3] = {{0, 0, 0}, {5, 7, 9}, {127, 255, 127}, {64, 1, 100}};
    for (const auto& p : probes) {
        float texel[3] = {};
        // Fetches a single texel and not the whole 48 MiB volume. The tolerance of 0.02 is below
        // the 0.0625 step between neighbouring values, so being off by one float would fail.
        glGetTextureSubImage(shader.curlTexture, 0, p[0], p[1], p[2], 1, 1, 1, GL_RGB, GL_FLOAT, sizeof(texel), texel);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(texel[c], VelocityFile::Value(p[0], p[1], p[2], c), 0.02f) << p[0] << "," << p[1] << "," << p[2];
    }

    glGetTextureLevelParameteriv(shader.voronoiTexture, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    EXPECT_EQ(format, GL_R16F);
    glGetTextureParameteriv(shader.voronoiTexture, GL_TEXTURE_MAG_FILTER, &param);
    EXPECT_EQ(param, GL_NEAREST);
    glGetTextureParameteriv(shader.voronoiTexture, GL_TEXTURE_WRAP_T, &param);
    EXPECT_EQ(param, GL_MIRRORED_REPEAT);
    int vw = 0, vh = 0;
    // Texels come back as four floats each and the map has only a red channel, hence the stride of
    // 4 below.
    const auto texels = oxu::test::ReadTextureRGBAFloat(shader.voronoiTexture, &vw, &vh);
    ASSERT_EQ(vw, 3);
    ASSERT_EQ(vh, 2);
    // File values are expected divided by 10000, so 5000 becomes 0.5 and 100 becomes 0.01.
    const float expected[] = {0.0f, 1.0f, 0.5f, 2.0f, 0.25f, 0.01f};  // first file row is texture row 0
    // The relative part allows for half-float rounding; the absolute part keeps a small margin
    // where the expected value is 0.
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(texels[i * 4], expected[i], expected[i] * 1e-3f + 1e-4f) << i;
    EXPECT_NO_GL_ERROR();
}

TEST_F(FieldFileTest, ABrokenVelocityFileIsNamedWithItsExpectedSizeAndTheVoronoiMapStillLoads) {
    struct Case {
        const char* name;
        long long bytes;  // -1: no file at all
        const char* says;
    };
    // The full size is 128 x 256 x 128 texels of three 4-byte floats, or 50331648 bytes. The short
    // file lacks one texel, and the oversized one has a single float too many.
    const Case cases[] = {
        {"missing", -1, "(No such file or directory; expected"},
        {"short", 50331648 - 12, "has 50331636 bytes, expected 50331648"},
        {"empty", 0, "has 0 bytes, expected 50331648"},
        {"oversized", 50331648 + 4, "has 50331652 bytes, expected 50331648"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File(std::string(c.name) + "_velocity.dat");
        // Creates an empty file and then sets its length, which avoids building 48 MiB in memory
        // for each case. With -1 nothing is written and the path names no file.
        if (c.bytes >= 0) std::filesystem::resize_file(dir.Write(std::string(c.name) + "_velocity.dat", ""), c.bytes);
        ParticleComputeShader shader;
        const std::string output = LoadVolumes(shader, path, GoodVoronoi());
        EXPECT_EQ(shader.curlTexture, 0u) << c.name;
        EXPECT_NE(shader.voronoiTexture, 0u) << c.name;
        EXPECT_NE(output.find(c.says), std::string::npos) << c.name << ": " << output;
        EXPECT_NE(output.find("\"" + path + "\""), std::string::npos) << c.name << ": " << output;
        EXPECT_NE(output.find("50331648"), std::string::npos) << c.name << ": " << output;
        // The Voronoi map is good and prints nothing, so the single line must be the one about the
        // velocity file.
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << c.name << ": " << output;
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(FieldFileTest, ABrokenVoronoiMapIsNamedWithItsExpectedSizeAndNeverSizesAnAllocationFromItsHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        bool present;
        const char* says;
    };
    // 2^30 in each direction would mean 2^62 bytes of floats, while the file itself has 24. In
    // 32-bit arithmetic the product of the two sizes wraps to 0, so the header has to be judged
    // before it is used as a size.
    const int32_t huge = 1 << 30;
    const std::vector<float> four(4, 1.0f);
    // Expected lengths are 8 + width x height x 4, so 4 x 4 needs 72 bytes and 1 x 2 needs 16.
    // Sizes that are zero, negative or huge are reported as declared, without a computed length.
    const Case cases[] = {
        {"missing", "", false, "(No such file or directory; expected"},
        {"no header", std::string(5, '\0'), true, "has 5 bytes, expected at least 8"},
        {"short", VoronoiFile(4, 4, four), true, "has 24 bytes, expected 72 (8 + 4 x 4 x 4)"},
        {"oversized", VoronoiFile(1, 2, {1.0f, 2.0f, 3.0f}), true, "has 20 bytes, expected 16 (8 + 1 x 2 x 4)"},
        {"huge header", VoronoiFile(huge, huge, four), true, "declares 1073741824 x 1073741824"},
        {"negative header", VoronoiFile(-2, 2, four), true, "declares -2 x 2"},
        {"zero header", VoronoiFile(0, 0, {}), true, "declares 0 x 0"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.File("voronoi.bin");
        // All cases share one path, so the previous case's file is removed first.
        std::filesystem::remove(path);
        if (c.present) dir.Write("voronoi.bin", c.bytes);
        ParticleComputeShader shader;
        const std::string output = LoadVolumes(shader, dir.File("no_velocity.dat"), path);
        EXPECT_EQ(shader.voronoiTexture, 0u) << c.name;
        // The velocity file is missing too and reports first, so the text after the first newline
        // belongs to the map. Without a newline, npos + 1 wraps to 0 and the whole output is kept.
        const std::string voronoiLine = output.substr(output.find('\n') + 1);
        EXPECT_NE(voronoiLine.find(c.says), std::string::npos) << c.name << ": " << output;
        EXPECT_NE(voronoiLine.find("\"" + path + "\""), std::string::npos) << c.name << ": " << output;
        EXPECT_EQ(std::count(voronoiLine.begin(), voronoiLine.end(), '\n'), 1) << c.name << ": " << output;
    }
    EXPECT_NO_GL_ERROR();
}

TEST_F(FieldFileTest, AGoodVelocityFieldLoadsBesideABrokenVoronoiMap) {
    ParticleComputeShader shader;
    const std::string output =
        LoadVolumes(shader, VelocityFile::Path(), dir.Write("voronoi.bin", VoronoiFile(2, 2, {1.0f})));
    // The reverse of the broken velocity case: neither file's failure may stop the other from
    // loading.
    EXPECT_NE(shader.curlTexture, 0u);
    EXPECT_EQ(shader.voronoiTexture, 0u);
    // A 2 x 2 map needs 8 + 16 = 24 bytes, but this one holds a single value and has 12.
    EXPECT_NE(output.find("expected 24"), std::string::npos) << output;
    EXPECT_NO_GL_ERROR();
}

}  // namespace
