/*
 * Turns compute shader text into a program and runs it over a square grid held in float textures.
 * CreateGridImage or BindGridImage attaches a grid for writing, BindSamplerTexture attaches a
 * texture to read, and DispatchComputePass then runs whatever program is current. The binding
 * functions leave the texture unit they select active.
 */
#include "render/ComputeProgram.h"

#include <cstdio>
#include <vector>

#include "render/TShader.h"

namespace oxu {

GLuint BuildComputeProgram(const std::string& path, const std::optional<std::string>& text) {
    std::printf("Computer shader: %s\n", path.c_str());
    const GLuint program = glCreateProgram();
    const GLuint shader = glCreateShader(GL_COMPUTE_SHADER);
    if (text) {
        const char* source = text->c_str();
        glShaderSource(shader, 1, &source, nullptr);
    }
    glCompileShader(shader);
    glAttachShader(program, shader);
    glLinkProgram(program);
    // The capacity counts the terminating zero, so at most 6999 characters of log are printed.
    constexpr GLsizei kLogCapacity = 7000;
    std::vector<char> log(kLogCapacity, '\0');
    glGetShaderInfoLog(shader, kLogCapacity, nullptr, log.data());
    std::printf("%s\n", log.data());
    if (!text)
        NameUnreadableShaderSource(path, ShaderSourceUnreadableReason(path),
                                   "the compute program is built without it and moves nothing");
    std::fflush(stdout);
    return program;
}

void BindGridImage(int textureUnit, GLuint imageUnit, GLuint texture) {
    glActiveTexture(GL_TEXTURE0 + textureUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindImageTexture(imageUnit, texture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
}

GLuint CreateGridImage(int textureUnit, GLuint imageUnit, int width, int height) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glActiveTexture(GL_TEXTURE0 + textureUnit);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, width, height, 0, GL_RGBA, GL_FLOAT, nullptr);
    glBindImageTexture(imageUnit, texture, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
    return texture;
}

void DispatchComputePass(int width) {
    glMemoryBarrier(kComputePassEntryBarriers);
    // A width of 512 gives 32 x 32 groups, which covers the grid exactly when the shader's local
    // size is 16 x 16.
    const int groups = ComputeGroupsPerAxis(width);
    glDispatchCompute(GLuint(groups), GLuint(groups), 1);
    glMemoryBarrier(kComputePassResultBarriers);
}

void BindSamplerTexture(GLuint program, GLenum target, int unit, const std::string& name, GLuint texture) {
    // An unused name gives -1, which glUniform1i ignores; the texture is bound all the same.
    const GLint location = glGetUniformLocation(program, name.c_str());
    glActiveTexture(GL_TEXTURE0 + unit);
    glBindTexture(target, texture);
    glUniform1i(location, unit);
}

}  // namespace oxu
