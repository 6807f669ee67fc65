/*
 * Runs a particle simulation step on the GPU and copies its records back to the CPU. Load builds
 * the program and sizes the buffers and images from width and height, so both must be set first.
 * For each step, Bind makes the program current and attaches its resources, the setters may add
 * further uniforms, and Dispatch runs the pass. The read methods then map a buffer, copy from it
 * and unmap it, sharing one stored pointer that shows whether the last mapping succeeded.
 */
#include "render/TComputeShader.h"

#include <cstdio>
#include <cstring>

#include "render/ComputeProgram.h"
#include "render/TShader.h"

namespace {

constexpr GLsizeiptr kRecordBytes = 16;

struct Record {
    float x, y, z, w;
};
// FillChecker writes through a Record pointer straight into mapped GPU memory, so padding would
// shift every later particle.
static_assert(sizeof(Record) == kRecordBytes, "a particle record is four packed floats");

// Diagonal bands four cells wide in x, a checkerboard of 4 x 4 cells in y.
void FillChecker(Record* records, int width, int height) {
    // Cell x = 3, y = 1 gets (3 + 1) / 4 = 1, odd, so its first value is 0.2; 0 + 0 is even, so
    // its second is 0. Records lie row by row, at y * width + x.
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y) {
            records[y * width + x] = {0.2f * float(((x + y) / 4) % 2), 0.2f * float((x / 4 + y / 4) % 2),
                                      1.0f, 1.0f};
        }
    }
}

GLuint CreateCheckerBuffer(int width, int height) {
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    // Widening width first keeps the product out of int arithmetic: a 16384 x 16384 grid needs
    // 4294967296 bytes.
    const GLsizeiptr bytes = GLsizeiptr(width) * height * kRecordBytes;
    glBufferData(GL_SHADER_STORAGE_BUFFER, bytes, nullptr, GL_STATIC_DRAW);
    // Mapping an empty range is a GL error, so an empty grid returns the buffer name unfilled.
    if (bytes <= 0) return buffer;
    // Old contents may be discarded because FillChecker writes every record in the range.
    void* mapped = glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, bytes,
                                    GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
    if (!mapped) {
        std::printf("TComputeShader: the particle buffer could not be mapped; it starts undefined\n");
        return buffer;
    }
    FillChecker(static_cast<Record*>(mapped), width, height);
    glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
    return buffer;
}

void ReadRecords(GLuint buffer, void* destination, int count, void** mappedPointer) {
    glBindBuffer(GL_SHADER_STORAGE_BUFFER, buffer);
    GLint64 size = 0;
    glGetBufferParameteri64v(GL_SHADER_STORAGE_BUFFER, GL_BUFFER_SIZE, &size);
    const GLsizeiptr bytes = GLsizeiptr(count) * kRecordBytes;
    // Compares bytes, not records: a 10 x 10 grid holds 1600 bytes, so 100 records pass and 101
    // (1616 bytes) are refused. A count of zero is refused too, but silently.
    if (count <= 0 || bytes > size) {
        *mappedPointer = nullptr;
        if (count != 0)
            std::printf("TComputeShader: cannot read %d records from a buffer of %lld bytes\n", count,
                        static_cast<long long>(size));
        return;
    }
    *mappedPointer = glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, bytes, GL_MAP_READ_BIT);
    if (!*mappedPointer) return;
    // The destination must have room for 16 bytes per requested record.
    std::memcpy(destination, *mappedPointer, static_cast<size_t>(bytes));
    // The stored address is kept after unmapping, so non-null means only that the mapping worked;
    // it must not be dereferenced.
    glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
}

}  // namespace

void TComputeShader::Load(std::string path) {
    program = oxu::BuildComputeProgram(path, ReadTextFile(path));
    buffer1 = CreateCheckerBuffer(width, height);
    buffer2 = CreateCheckerBuffer(width, height);
    buffer3 = CreateCheckerBuffer(width, height);
    imageTexture0 = oxu::CreateGridImage(8, 0, width, height);
    imageTexture1 = oxu::CreateGridImage(9, 1, width, height);
    imageTexture2 = oxu::CreateGridImage(9, 2, width, height);
}

void TComputeShader::Bind(float ttime, float deltaT) {
    // Must come before the uniform calls, which write to whichever program is current.
    glUseProgram(program);
    SetFloat("ttime", ttime);
    SetFloat("DeltaT", deltaT);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 4, buffer1);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 5, buffer2);
    glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 6, buffer3);
    SetTexture(GL_TEXTURE_3D, 3, "CurlTexture", curlTexture);
    oxu::BindGridImage(8, 0, imageTexture0);
    oxu::BindGridImage(9, 1, imageTexture1);
    // Shares texture unit 9 with imageTexture1 and replaces it there; the two stay apart through
    // image units 1 and 2.
    oxu::BindGridImage(9, 2, imageTexture2);
}

void TComputeShader::Dispatch() { oxu::DispatchComputePass(width); }

void TComputeShader::ReadBuffer(void* destination, int count) {
    ReadRecords(buffer3, destination, count, &mappedPointer);
}

void TComputeShader::ReadFirstBuffer(void* destination, int count) {
    ReadRecords(buffer1, destination, count, &mappedPointer);
}

void TComputeShader::SetTexture(GLenum target, int unit, std::string name, GLuint texture) {
    oxu::BindSamplerTexture(program, target, unit, name, texture);
}

void TComputeShader::SetFloat(std::string name, float value) {
    // A name the program does not use gives location -1, which GL ignores without an error; the
    // other setters behave alike.
    glUniform1f(glGetUniformLocation(program, name.c_str()), value);
}

void TComputeShader::SetInt(std::string name, int value) {
    glUniform1i(glGetUniformLocation(program, name.c_str()), value);
}

void TComputeShader::SetVec3(std::string name, float x, float y, float z) {
    glUniform3f(glGetUniformLocation(program, name.c_str()), x, y, z);
}

void TComputeShader::SetIVec3(std::string name, int x, int y, int z) {
    glUniform3i(glGetUniformLocation(program, name.c_str()), x, y, z);
}

void TComputeShader::SetVec4(std::string name, float x, float y, float z, float w) {
    glUniform4f(glGetUniformLocation(program, name.c_str()), x, y, z, w);
}

void TComputeShader::SetIVec4(std::string name, int x, int y, int z, int w) {
    glUniform4i(glGetUniformLocation(program, name.c_str()), x, y, z, w);
}

void TComputeShader::SetMat4(std::string name, const float* matrix) {
    glUniformMatrix4fv(glGetUniformLocation(program, name.c_str()), 1, GL_FALSE, matrix);
}
