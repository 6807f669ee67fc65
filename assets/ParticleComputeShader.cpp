/*
 * Owns the GPU side of a particle simulation: it loads two field files into textures, allocates
 * the per-particle buffers and grid images, and runs the compute pass over them. Each field file
 * is opened, measured, read and checked for finite values before any GL object is made, so a
 * refused file yields texture id 0 and no half-filled texture. The size has to be set before
 * loading because storage is allocated from it, and binding must come before the uniform setters
 * and the dispatch, which act on the current program. The results can be copied back from the
 * first storage buffer.
 */
#include "assets/ParticleComputeShader.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

#include "assets/BinaryReader.h"
#include "platform/Paths.h"
#include "render/ComputeProgram.h"
#include "render/TShader.h"

static_assert(std::endian::native == std::endian::little,
              "the field files are little-endian and are read as they lie in memory");

namespace {

constexpr GLsizeiptr kRecordBytes = 16;

// Opens a field file and learns its size; prints the reason and gives false when it cannot.
bool OpenField(const std::string& path, const char* what, const std::string& expected, std::ifstream& file,
               long long& size) {
    // The stream is opened only if the type and size queries both succeeded, so the single is_open
    // test below catches every kind of failure, with cause holding the matching reason.
    const std::string resolved = oxu::ResolvePath(path);
    std::error_code ec;
    const bool regular = std::filesystem::is_regular_file(resolved, ec);
    const auto bytes = regular ? std::filesystem::file_size(resolved, ec) : 0;
    // Why it does not open: missing, not readable, not a file.
    std::string cause = ec ? ec.message() : "is not a regular file";
    if (regular && !ec) {
        // Cleared so that the cause reported is from this open and not left over from an earlier
        // call.
        errno = 0;
        file.open(resolved, std::ios::in | std::ios::binary);
        cause = oxu::ErrorCause(errno);
    }
    if (!file.is_open()) {
        std::printf("ParticleComputeShader: cannot open %s \"%s\" (%s; expected %s); %s left unset\n", what,
                    path.c_str(), cause.c_str(), expected.c_str(), what);
        return false;
    }
    size = static_cast<long long>(bytes);
    return true;
}

bool ReadBytes(std::ifstream& file, void* out, long long bytes, const std::string& path, const char* what) {
    if (file.read(static_cast<char*>(out), static_cast<std::streamsize>(bytes))) return true;
    // gcount still holds what the failed read delivered, which tells a truncated file from one
    // that gave nothing.
    std::printf("ParticleComputeShader: reading %s \"%s\" failed after %lld of %lld bytes; %s left unset\n",
                what, path.c_str(), static_cast<long long>(file.gcount()), bytes, what);
    return false;
}

// A field value that is not finite (a not-a-number or an infinity) would reach every particle that
// samples near it; the file is refused as a short one is. `per` floats make one named element.
bool AllFinite(const std::vector<float>& values, const std::string& path, const char* what, const char* element,
               size_t per) {
    // The search returns the length when every value is finite. Otherwise the float index is
    // divided by per to name the element: with three floats per texel, index 7 is reported as
    // texel 2.
    const size_t bad = oxu::FirstNonFinite(values.data(), values.size());
    if (bad == values.size()) return true;
    std::printf("ParticleComputeShader: %s \"%s\": %s %zu holds a value that is not finite; %s left unset\n", what,
                path.c_str(), element, bad / per, what);
    return false;
}

GLuint LoadVelocityField(const std::string& path) {
    constexpr const char* kWhat = "velocity field";
    constexpr long long kBytes = ParticleComputeShader::kVelocityFileBytes;
    const std::string expected = std::to_string(kBytes) + " bytes, 128 x 256 x 128 x 3 float32";
    std::ifstream file;
    long long size = 0;
    if (!OpenField(path, kWhat, expected, file, size)) return 0;
    // The file has no header to describe its shape, so the exact byte count is the only check that
    // it fits the fixed dimensions; a longer file is refused as well as a shorter one.
    if (size != kBytes) {
        std::printf("ParticleComputeShader: %s \"%s\" has %lld bytes, expected %s; %s left unset\n", kWhat,
                    path.c_str(), size, expected.c_str(), kWhat);
        return 0;
    }
    // 50,331,648 bytes make 12,582,912 floats, three for each of 4,194,304 texels.
    std::vector<float> texels(static_cast<size_t>(kBytes / 4));
    if (!ReadBytes(file, texels.data(), kBytes, path, kWhat)) return 0;
    if (!AllFinite(texels, path, kWhat, "texel", 3)) return 0;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_3D, texture);
    glTexImage3D(GL_TEXTURE_3D, 0, GL_RGB16F, ParticleComputeShader::kVelocityWidth,
                 ParticleComputeShader::kVelocityHeight, ParticleComputeShader::kVelocityDepth, 0, GL_RGB,
                 GL_FLOAT, texels.data());
    // Linear filtering blends neighbouring velocities, so a particle between texels gets an
    // interpolated value. It also needs no mipmaps, of which none are uploaded.
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_MIRRORED_REPEAT);
    return texture;
}

GLuint LoadVoronoiMap(const std::string& path) {
    constexpr const char* kWhat = "Voronoi map";
    constexpr long long kHeaderBytes = 8;
    std::ifstream file;
    long long size = 0;
    if (!OpenField(path, kWhat, "int32 width and height, then width x height float32", file, size))
        return 0;
    // Checked before the header is read, so a tiny file gets a message about its size and not
    // about a failed read.
    if (size < kHeaderBytes) {
        std::printf("ParticleComputeShader: %s \"%s\" has %lld bytes, expected at least 8 (int32 width and "
                    "height); %s left unset\n",
                    kWhat, path.c_str(), size, kWhat);
        return 0;
    }
    int32_t header[2] = {0, 0};
    if (!ReadBytes(file, header, kHeaderBytes, path, kWhat)) return 0;
    const int32_t width = header[0];
    const int32_t height = header[1];
    constexpr int32_t kMaxEdge = ParticleComputeShader::kVoronoiMaxEdge;
    // The edges come from the file, so they are bounded before they size anything. The limit caps
    // the value block at 4 x 16384 x 16384 bytes, which is 1 GiB.
    if (width < 1 || height < 1 || width > kMaxEdge || height > kMaxEdge) {
        std::printf("ParticleComputeShader: %s \"%s\" declares %d x %d, expected edges of 1 to %d; %s left "
                    "unset\n",
                    kWhat, path.c_str(), width, height, kMaxEdge, kWhat);
        return 0;
    }
    // The leading 4LL makes the whole product 64-bit. A 512 x 256 map needs 524,288 bytes of
    // values, so the file must be 524,296 bytes long.
    const long long valueBytes = 4LL * width * height;
    if (size != kHeaderBytes + valueBytes) {
        std::printf("ParticleComputeShader: %s \"%s\" has %lld bytes, expected %lld (8 + %d x %d x 4); %s left "
                    "unset\n",
                    kWhat, path.c_str(), size, kHeaderBytes + valueBytes, width, height, kWhat);
        return 0;
    }
    std::vector<float> values(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The stream already stands at byte 8 after the header read, so no seek is needed.
    if (!ReadBytes(file, values.data(), valueBytes, path, kWhat)) return 0;
    if (!AllFinite(values, path, kWhat, "value", 1)) return 0;
    // Scaled before the upload because the texture stores 16-bit floats, which end at 65504: an
    // order number of 100,000 would not fit, but is held as 10. A shader that needs the number
    // itself has to undo the scale.
    for (float& value : values) value *= ParticleComputeShader::kVoronoiScale;

    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R16F, width, height, 0, GL_RED, GL_FLOAT, values.data());
    // Nearest filtering returns one stored order number; blending two of them would give a number
    // belonging to neither cell.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_MIRRORED_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_MIRRORED_REPEAT);
    return texture;
}

GLuint CreateStorageBuffer(int width, int height) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    // Widened before multiplying, so the product is not limited to int. A 1024 x 1024 grid takes
    // 16,777,216 bytes per buffer.
    const GLsizeiptr bytes = GLsizeiptr(width) * height * kRecordBytes;
    glBufferData(GL_SHADER_STORAGE_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
    // Mapping a length of zero is a GL error, hence the test on bytes; unmapping follows only a
    // mapping that succeeded. Nothing is written here, so the contents stay undefined.
    if (bytes > 0 && glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, bytes,
                                      GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT))
        glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
    return buffer;
}

}  // namespace

// Only records the size; existing buffers and images keep theirs until the next Load. Bind and
// Dispatch read width directly, so a change needs a Load before the next pass.
void ParticleComputeShader::SetSize(int newWidth, int newHeight) {
    width = newWidth;
    height = newHeight;
}

// Stores a borrowed id: Release does not delete it, so several objects can share one field
// texture.
void ParticleComputeShader::SetCurlTexture(uint32_t id) { curlTexture = id; }

void ParticleComputeShader::SetVoronoiTexture(uint32_t id) { voronoiTexture = id; }

std::optional<std::string> ParticleComputeShader::ReadSource(std::string path) { return ReadTextFile(path); }

// GL ignores the name 0 in these delete calls, so this also works before the first Load. Resetting
// the ids makes a repeated call do nothing.
void ParticleComputeShader::Release() {
    if (program) glDeleteProgram(program);
    const GLuint buffers[3] = {storageBuffer0, storageBuffer1, storageBuffer2};
    glDeleteBuffers(3, buffers);
    const GLuint textures[3] = {imageTexture0, imageTexture1, imageTexture2};
    glDeleteTextures(3, textures);
    program = storageBuffer0 = storageBuffer1 = storageBuffer2 = 0;
    imageTexture0 = imageTexture1 = imageTexture2 = 0;
}

void ParticleComputeShader::Load(std::string path) {
    Release();
    program = oxu::BuildComputeProgram(path, ReadSource(path));
    // Storage is created even if the program could not be built, so the ids and sizes do not
    // depend on the shader file.
    storageBuffer0 = CreateStorageBuffer(width, height);
    storageBuffer1 = CreateStorageBuffer(width, height);
    storageBuffer2 = CreateStorageBuffer(width, height);
    imageTexture0 = oxu::CreateGridImage(8, 0, width, height);
    // Images 1 and 2 share texture unit 9 but have image units of their own, so the order decides
    // which one stays bound for sampling: the last, imageTexture2.
    imageTexture1 = oxu::CreateGridImage(9, 1, width, height);
    imageTexture2 = oxu::CreateGridImage(9, 2, width, height);
}

void ParticleComputeShader::LoadVolumes(std::string velocityPath, std::string voronoiPath) {
    curlTexture = LoadVelocityField(velocityPath);
    voronoiTexture = LoadVoronoiMap(voronoiPath);
    // The loaders report through printf; flushing here makes their messages appear at once even
    // when stdout is buffered.
    std::fflush(stdout);
}

void ParticleComputeShader::Bind(float ttime, float deltaT) {
    // Has to come first: glUniform calls write to the current program, while the locations are
    // looked up in this object's program.
    glUseProgram(program);
    SetFloat("ttime", ttime);
    SetFloat("DeltaT", deltaT);
    SetFloat("Invocation", float(width));
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 4, storageBuffer0);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 5, storageBuffer1);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 6, storageBuffer2);
    SetTexture(GL_TEXTURE_3D, 3, "CurlTexture", curlTexture);
    SetTexture(GL_TEXTURE_2D, 13, "VoronoiTexture", voronoiTexture);
    oxu::BindGridImage(8, 0, imageTexture0);
    oxu::BindGridImage(9, 1, imageTexture1);
    oxu::BindGridImage(9, 2, imageTexture2);
}

void ParticleComputeShader::SetTexture(GLenum target, int unit, std::string name, uint32_t texture) {
    oxu::BindSamplerTexture(program, target, unit, name, texture);
}

void ParticleComputeShader::SetFloat(std::string name, float value) {
    // A name the program does not have, or whose uniform the GLSL compiler dropped as unused,
    // gives location -1, which glUniform ignores without an error. The other setters rely on the
    // same rule.
    glUniform1f(glGetUniformLocation(program, name.c_str()), value);
}

void ParticleComputeShader::SetVec3(std::string name, float x, float y, float z) {
    glUniform3f(glGetUniformLocation(program, name.c_str()), x, y, z);
}

void ParticleComputeShader::SetVec4(std::string name, float x, float y, float z, float w) {
    glUniform4f(glGetUniformLocation(program, name.c_str()), x, y, z, w);
}

void ParticleComputeShader::SetMat4(std::string name, const float m[16]) {
    // With no transposing, m is read column by column, so a translation sits in m[12] to m[14].
    glUniformMatrix4fv(glGetUniformLocation(program, name.c_str()), 1, GL_FALSE, m);
}

// Only width is passed, for both axes, so the grid has to be square for the pass to match storage
// sized by width x height.
void ParticleComputeShader::Dispatch() { oxu::DispatchComputePass(width); }

bool ParticleComputeShader::ReadBuffer(void* out, int count) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, storageBuffer0);
    GLint64 size = 0;
    // The limit is the buffer's real size as GL knows it, not width x height, which may have been
    // changed since Load.
    glGetBufferParameteri64v(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_SIZE, &size);
    const long long bytes = static_cast<long long>(count) * kRecordBytes;
    // A count that fills the buffer exactly is accepted. For a 1024 x 1024 grid that is 1,048,576
    // records; one more is refused before anything is mapped.
    if (count < 0 || bytes > size) {
        std::printf("ParticleComputeShader: cannot read %d records from a buffer of %lld bytes\n", count,
                    static_cast<long long>(size));
        std::fflush(stdout);
        return false;
    }
    const void* mapped = glMapBuffer(GL_SHADER_STORAGE_BUFFER, GL_READ_ONLY);
    if (!mapped) return false;
    std::memcpy(out, mapped, static_cast<size_t>(bytes));
    // GL_FALSE means the buffer's contents were lost while mapped, so out has been written but
    // must not be used when this returns false.
    return glUnmapBuffer(GL_SHADER_STORAGE_BUFFER) == GL_TRUE;
}
