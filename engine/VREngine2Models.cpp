// VREngine2: device render models, controller axis lines and the four built-in programs of the
// headset path.
#include <GL/glew.h>

#include <chrono>
#include <cctype>
#include <thread>
#include <vector>

#include "engine/VREngine2.h"
#include "math/Vector4.h"

namespace {

// Compares byte by byte after a length check, so "Left_Hand" and "left_hand" match while "left"
// and "left_hand" differ at once. LoadModelCached uses it to find a record already built for a
// model name.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast to unsigned char is required: std::tolower has undefined behaviour for a negative
    // value, which a plain char above 127 can be.
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// Asks load() until it stops answering "still loading", sleeping a millisecond between asks and
// giving up after timeout seconds (the answer is then still "still loading").
template <typename Load>
int PollLoad(Load load, float timeout) {
  // A float duration does not convert implicitly to the clock's integer ticks, hence the
  // duration_cast. The steady clock keeps the wait unaffected by changes to the system time.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<float>(timeout));
  for (;;) {
    const int answer = load();
    // The deadline is tested only after an answer has come back, so load() runs at least once even
    // with a timeout of 0, and a finished answer is returned even if it arrives late.
    if (answer != oxu::kVRLoadStillLoading || std::chrono::steady_clock::now() >= deadline) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Without a #version line this is legacy GLSL, which is what allows gl_Vertex and gl_Color. The
// colour and position therefore come from the fixed attributes, not from numbered locations as in
// the other three programs.
const char* kSceneVertex = R"(uniform mat4 TTMatrix;
varying vec4 TheC;
void main() {
  gl_Position = TTMatrix * gl_Vertex;
  TheC = vec4(gl_Color.rgb, gl_Color.b);
}
)";
const char* kSceneFragment = R"(varying vec4 TheC;
void main() { gl_FragColor = TheC; }
)";

// Fades the axis colour with the inverse square of clip-space w, which grows with distance under a
// perspective projection. At w = 2 the factor is 0.25; at w = 0.5 it would be 4 and is clamped to
// 1, so near lines keep their full colour.
const char* kControllerVertex = R"(#version 410
uniform mat4 TTMatrix;
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 v3ColorIn;
out vec4 v4Color;
void main() {
  gl_Position = TTMatrix * position;
  float k = clamp(pow(1.0 / gl_Position.w, 2.0), 0.0, 1.0);
  v4Color = vec4(v3ColorIn * k, 1.0);
}
)";
const char* kControllerFragment = R"(#version 410
in vec4 v4Color;
out vec4 outputColor;
void main() { outputColor = v4Color; }
)";

const char* kRenderModelVertex = R"(#version 410
uniform mat4 TTMatrix;
layout(location = 0) in vec4 position;
layout(location = 1) in vec3 v3NormalIn;
layout(location = 2) in vec2 v2TexCoordsIn;
out vec2 v2TexCoord;
void main() {
  v2TexCoord = v2TexCoordsIn;
  gl_Position = TTMatrix * vec4(position.xyz, 1.0);
}
)";
// Nothing here assigns the sampler, so it keeps its initial value, texture unit 0.
// RenderModel::Draw must therefore bind its texture on GL_TEXTURE0.
const char* kRenderModelFragment = R"(#version 410 core
uniform sampler2D diffuse;
in vec2 v2TexCoord;
out vec4 outputColor;
void main() { outputColor = texture(diffuse, v2TexCoord); }
)";

// Positions pass through unchanged, so the vertices must already be in clip space. The coordinates
// are noperspective, meaning they are interpolated linearly across the screen.
const char* kDistortionVertex = R"(#version 410 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec2 v2UVredIn;
layout(location = 2) in vec2 v2UVGreenIn;
layout(location = 3) in vec2 v2UVblueIn;
noperspective out vec2 v2UVred;
noperspective out vec2 v2UVgreen;
noperspective out vec2 v2UVblue;
void main() {
  v2UVred = v2UVredIn;
  v2UVgreen = v2UVGreenIn;
  v2UVblue = v2UVblueIn;
  gl_Position = position;
}
)";
// Blackens only the corners. Each comparison adds 1 for an edge band the point lies in, and two
// are needed: (0.02, 0.5) scores 1 and is sampled, (0.02, 0.97) scores 2 and turns black.
const char* kDistortionFragment = R"(#version 410 core
uniform sampler2D mytexture;
noperspective in vec2 v2UVred;
noperspective in vec2 v2UVgreen;
noperspective in vec2 v2UVblue;
out vec4 outputColor;
void main() {
  float outside = float(v2UVgreen.x < 0.05) + float(v2UVgreen.y < 0.05) +
                  float(v2UVgreen.x > 0.95) + float(v2UVgreen.y > 0.95);
  if (outside >= 2.0) {
    outputColor = vec4(0.0, 0.0, 0.0, 1.0);
  } else {
    vec3 c = texture(mytexture, v2UVred).rgb;
    outputColor = vec4(c, 1.0);
  }
}
)";

// The shader's or program's info log, "" when it has none.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program) glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // GL counts the terminating zero in the length, so 1 also means an empty log.
  if (length <= 1) return std::string();
  std::vector<char> log(static_cast<size_t>(length) + 1, '\0');
  if (program) glGetProgramInfoLog(object, length, nullptr, log.data());
  else glGetShaderInfoLog(object, length, nullptr, log.data());
  return std::string(log.data());
}

}  // namespace

RenderModel::RenderModel(std::string modelName) : name(std::move(modelName)) {}

// Deletes GL objects through Cleanup, so a record must be destroyed on a thread where the GL
// context is current.
RenderModel::~RenderModel() { Cleanup(); }

// Copies the runtime's mesh and texture into GL objects and keeps no pointer to either argument,
// so the caller may free both afterwards. The vertex array stays bound while the buffers are set
// up, because it records the attribute layout and the index buffer that Draw later relies on.
bool RenderModel::Init(const oxu::VRRenderModelData& model, const oxu::VRTextureMap& textureMap) {
  glGenVertexArrays(1, &vertexArray);
  glBindVertexArray(vertexArray);
  glGenBuffers(1, &vertexBuffer);
  glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(model.VertexCount() * sizeof(oxu::VRRenderModelVertex)),
               model.vertices.data(), GL_STATIC_DRAW);
  // Vertices are interleaved: position at byte 0, normal at 12, texture coordinates at 24. These
  // offsets and the attribute numbers must agree with VRRenderModelVertex and kRenderModelVertex.
  constexpr GLsizei kStride = sizeof(oxu::VRRenderModelVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(12));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(24));

  glGenBuffers(1, &indexBuffer);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  // Three 16-bit indices make 6 bytes per triangle, so 100 triangles upload 600 bytes and give an
  // indexCount of 300. Draw's GL_UNSIGNED_SHORT depends on the same index size.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(model.TriangleCount() * 6),
               model.indices.data(), GL_STATIC_DRAW);

  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // A short map can hold fewer bytes than its size says; only a whole one is uploaded.
  const size_t needed = static_cast<size_t>(textureMap.width) * textureMap.height * 4;
  // Uploading a short map at its stated size would make GL read past the end of rgba. Such a map
  // gets a 0 by 0 image instead, and the mesh is still set up.
  const bool whole = textureMap.rgba.size() >= needed;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, whole ? textureMap.width : 0, whole ? textureMap.height : 0, 0,
               GL_RGBA, GL_UNSIGNED_BYTE, whole ? textureMap.rgba.data() : nullptr);
  // The minifying filter chosen below reads mipmaps; without the full chain the texture would be
  // incomplete.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  // Where the anisotropy query is not supported, GL leaves this variable untouched, and 1.0 means
  // no anisotropic filtering.
  GLfloat largest = 1.0f;
  glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &largest);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, largest);
  glBindTexture(GL_TEXTURE_2D, 0);

  indexCount = static_cast<int32_t>(model.TriangleCount() * 3);
  // The vertex array is released before the buffer bindings and attributes are reset, so those
  // resets do not alter the state recorded in it.
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (GLuint i = 0; i < 3; ++i) glDisableVertexAttribArray(i);
  return true;
}

// A non-zero vertexBuffer marks an initialised record. The handles are zeroed at the end, so a
// second call, such as the destructor's after an explicit one, returns at once.
void RenderModel::Cleanup() {
  if (!vertexBuffer) return;
  glDeleteBuffers(1, &indexBuffer);
  glDeleteVertexArrays(1, &vertexArray);
  glDeleteBuffers(1, &vertexBuffer);
  if (texture) glDeleteTextures(1, &texture);
  indexBuffer = vertexArray = vertexBuffer = texture = 0;
}

// The caller must already have bound the program and set its matrix, as DrawDeviceModels does. The
// model's texture is left bound on unit 0.
void RenderModel::Draw() {
  glBindVertexArray(vertexArray);
  for (GLuint i = 0; i < 3; ++i) glEnableVertexAttribArray(i);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The null pointer is a byte offset of 0 into the index buffer that the vertex array remembers.
  glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_SHORT, nullptr);
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  for (GLuint i = 0; i < 3; ++i) glDisableVertexAttribArray(i);
  glBindVertexArray(0);
}

// Returns the cached record for the name or builds one, and null on failure. Failures are not
// cached, so a later call tries again. The mesh and the texture are each polled for up to
// modelLoadTimeout seconds, so the calling thread can block for about twice that, including when
// PollInput handles an activation event. Devices with the same model name share one record, so
// deleting it would leave several deviceModels slots dangling.
RenderModel* VREngine2::LoadModelCached(const std::string& name) {
  for (RenderModel* model : modelCache) {
    if (model && SameNameIgnoringCase(model->name, name)) return model;
  }
  if (!vrRenderModels) return nullptr;
  oxu::VRRenderModelData* model = nullptr;
  const int modelAnswer =
      PollLoad([&] { return vrRenderModels->LoadRenderModelAsync(name, &model); }, modelLoadTimeout);
  // A timeout also lands here, since PollLoad then returns the "still loading" answer.
  if (modelAnswer != oxu::kVRLoadNone || !model) {
    LogPrintf("Unable to load render model %s - %s\n", name.c_str(), vrRenderModels->ErrorName(modelAnswer));
    return nullptr;
  }
  oxu::VRTextureMap* textureMap = nullptr;
  const int textureAnswer = PollLoad(
      [&] { return vrRenderModels->LoadTextureAsync(model->diffuseTextureId, &textureMap); }, modelLoadTimeout);
  if (textureAnswer != oxu::kVRLoadNone || !textureMap) {
    LogPrintf("Unable to load render texture id:%d for render model %s\n", model->diffuseTextureId,
              name.c_str());
    // The mesh was already handed over by the runtime, so it has to be given back on this early
    // exit too.
    vrRenderModels->FreeRenderModel(model);
    return nullptr;
  }
  RenderModel* record = new RenderModel(name);
  if (record->Init(*model, *textureMap)) {
    modelCache.push_back(record);
  } else {
    LogPrintf("Unable to create GL model from render model %s\n", name.c_str());
    delete record;
    record = nullptr;
  }
  // Init has copied everything into GL by now, so the runtime's data is released whether or not
  // the record was built.
  vrRenderModels->FreeRenderModel(model);
  vrRenderModels->FreeTexture(textureMap);
  return record;
}

void VREngine2::SetupDeviceModel(int device) {
  // ProcessDeviceEvent casts an unsigned index to int, so a huge value can arrive negative; both
  // bounds guard the array access.
  if (device < 0 || device >= oxu::kVRMaxTrackedDevices) return;
  const std::string modelName = DeviceString(device, oxu::kVRPropRenderModelName);
  // On failure the slot keeps whatever it held before; only SetupDeviceModels clears slots.
  if (RenderModel* record = LoadModelCached(modelName)) {
    deviceModels[device] = record;
  } else {
    LogPrintf("Unable to load render model for tracked device %d (%s.%s)\n", device,
              DeviceString(device, oxu::kVRPropTrackingSystemName).c_str(), modelName.c_str());
  }
}

void VREngine2::SetupDeviceModels() {
  // The slots only borrow records from modelCache, so they are cleared without deleting. This
  // happens before the vrSystem check, so no old assignment survives when there is no runtime.
  for (RenderModel*& model : deviceModels) model = nullptr;
  if (!vrSystem) return;
  for (int device = 1; device < oxu::kVRMaxTrackedDevices; ++device) {
    if (vrSystem->IsTrackedDeviceConnected(device)) SetupDeviceModel(device);
  }
}

// Draws each device that has both a model and a valid pose, for one eye. The eye matrices from
// SetUpEyeMatrices and the current poses must be in place first.
void VREngine2::DrawDeviceModels(int eye, Vector3 offset) {
  if (!vrSystem) return;
  const bool captured = vrSystem->IsInputFocusCapturedByAnotherProcess();
  glUseProgram(renderModelProgram);
  for (int device = 1; device < oxu::kVRMaxTrackedDevices; ++device) {
    if (!deviceModels[device] || !trackedPoses[device].poseIsValid) continue;
    // While another process holds the input focus, controllers are left out but other devices are
    // still drawn.
    if (captured && vrSystem->GetTrackedDeviceClass(device) == oxu::kVRDeviceController) continue;
    // Works on a copy, so devicePoses stays unchanged for the other eye. Elements 12 to 14 are the
    // translation in column-major order: a device at x = 2.0 with offset.x = 0.5 is drawn at 1.5.
    Matrix4 matrix = devicePoses[device];
    matrix[12] -= offset.x;
    matrix[13] -= offset.y;
    matrix[14] -= offset.z;
    const Matrix4 mvp = EyeViewProjection(eye, Vector3(0, 0, 0)) * matrix;
    glUniformMatrix4fv(renderModelMatrixLocation, 1, GL_FALSE, &mvp.m[0]);
    deviceModels[device]->Draw();
  }
  glUseProgram(0);
}

// Rebuilds the line vertices for the controllers' axes, in red, green and blue for x, y and z.
// When the input focus is captured it returns before the resets, so the previous counts and buffer
// contents remain.
void VREngine2::UpdateControllerAxes() {
  if (!vrSystem || vrSystem->IsInputFocusCapturedByAnotherProcess()) return;
  axesVertexCount = 0;
  controllerCount = 0;
  std::vector<float> vertices;
  for (int device = 1; device < oxu::kVRMaxTrackedDevices; ++device) {
    if (!vrSystem->IsTrackedDeviceConnected(device)) continue;
    if (vrSystem->GetTrackedDeviceClass(device) != oxu::kVRDeviceController) continue;
    // Counts connected controllers, even those without a valid pose. With two connected and one
    // tracked, controllerCount is 2 while axesVertexCount is 6.
    ++controllerCount;
    if (!trackedPoses[device].poseIsValid) continue;
    const Matrix4& pose = devicePoses[device];
    const Vector4 origin = pose * Vector4(0, 0, 0, 1);
    for (int axis = 0; axis < 3; ++axis) {
      float colour[3] = {0, 0, 0};
      colour[axis] = 1.0f;
      // Both ends of each line lie at the device origin (the axis point is moved by 0).
      const Vector4 end = pose * Vector4(0, 0, 0, 1);
      // Each vertex is three position floats and three colour floats, 24 bytes, matching the
      // stride set below. One controller adds 3 lines, 6 vertices and 144 bytes.
      vertices.insert(vertices.end(), {origin.x, origin.y, origin.z, colour[0], colour[1], colour[2]});
      vertices.insert(vertices.end(), {end.x, end.y, end.z, colour[0], colour[1], colour[2]});
      axesVertexCount += 2;
    }
  }
  // With uploads disabled the two counts are still brought up to date, but no GL call is made.
  if (!axesUploadEnabled) return;
  if (axesVertexArray == 0) {
    glGenVertexArrays(1, &axesVertexArray);
    glBindVertexArray(axesVertexArray);
    glGenBuffers(1, &axesVertexBuffer);
    // The buffer must be bound before the attribute pointers are set, because each pointer records
    // the buffer bound at that moment. Later uploads reuse the same buffer, so this setup is
    // needed only once.
    glBindBuffer(GL_ARRAY_BUFFER, axesVertexBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glBindVertexArray(0);
  }
  glBindBuffer(GL_ARRAY_BUFFER, axesVertexBuffer);
  // With nothing to upload the buffer keeps its old contents, and axesVertexCount of 0 is what
  // shows that none of them are current.
  if (!vertices.empty()) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STREAM_DRAW);
  }
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void VREngine2::RefreshControllerAxes() {
  if (vrSystem) UpdateControllerAxes();
}

// Compiles both stages, links them and returns the program handle, or 0 after logging the failing
// step and its info log. On failure nothing created here is kept; on success no program is left in
// use.
uint32_t VREngine2::CompileProgram(const std::string& name, const std::string& vertexSource,
                                   const std::string& fragmentSource) {
  const GLuint program = glCreateProgram();
  const struct {
    GLenum type;
    const std::string* source;
    const char* message;
  } stages[2] = {{GL_VERTEX_SHADER, &vertexSource, "%s - Unable to compile vertex shader %d!\n"},
                 {GL_FRAGMENT_SHADER, &fragmentSource, "%s - Unable to compile fragment shader %d!\n"}};
  for (const auto& stage : stages) {
    const GLuint shader = glCreateShader(stage.type);
    const char* text = stage.source->c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
      LogPrintf(stage.message, name.c_str(), static_cast<int>(shader));
      const std::string log = InfoLog(shader, false);
      if (!log.empty()) LogPrintf("%s\n", log.c_str());
      // If the fragment stage fails, deleting the program also releases the vertex shader already
      // attached to it.
      glDeleteProgram(program);
      glDeleteShader(shader);
      return 0;
    }
    glAttachShader(program, shader);
    // An attached shader is only marked for deletion, so it stays usable for linking and
    // disappears together with the program.
    glDeleteShader(shader);
  }
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (linked != GL_TRUE) {
    LogPrintf("%s - Error linking program %d!\n", name.c_str(), static_cast<int>(program));
    const std::string log = InfoLog(program, true);
    if (!log.empty()) LogPrintf("%s\n", log.c_str());
    glDeleteProgram(program);
    return 0;
  }
  glUseProgram(program);
  glUseProgram(0);
  return program;
}

// Builds the programs in table order, writing handles and uniform locations straight into the
// members. A missing TTMatrix stops the loop, so later programs are not built and earlier ones
// keep their handles even though the result is false.
bool VREngine2::BuildShaders() {
  const struct {
    const char* name;
    const char* vertex;
    const char* fragment;
    uint32_t* program;
    int32_t* location;
    const char* missing;
  } programs[4] = {
      {"Scene", kSceneVertex, kSceneFragment, &sceneProgram, &sceneMatrixLocation,
       "Unable to find TTMatrix uniform in scene shader\n"},
      {"Controller", kControllerVertex, kControllerFragment, &controllerProgram, &controllerMatrixLocation,
       "Unable to find TTMatrix uniform in controller shader\n"},
      {"render model", kRenderModelVertex, kRenderModelFragment, &renderModelProgram,
       &renderModelMatrixLocation, "Unable to find TTMatrix uniform in render model shader\n"},
      {"Distortion", kDistortionVertex, kDistortionFragment, &distortionProgram, nullptr, nullptr},
  };
  for (const auto& p : programs) {
    *p.program = CompileProgram(p.name, p.vertex, p.fragment);
    // Distortion has no matrix uniform and skips the location check, so its compile failure shows
    // up only in the final return.
    if (!p.location) continue;
    *p.location = *p.program ? glGetUniformLocation(*p.program, "TTMatrix") : -1;
    // A program that failed to build also gets -1, so its log shows the compile or link error
    // followed by the missing-uniform message.
    if (*p.location == -1) {
      LogPrintf("%s", p.missing);
      return false;
    }
  }
  return sceneProgram && controllerProgram && renderModelProgram && distortionProgram;
}
