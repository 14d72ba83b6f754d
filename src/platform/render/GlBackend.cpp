/*
 * Draws a DrawList with OpenGL ES 3 into an offscreen framebuffer, then copies the picture to the
 * window and calls the present callback. Create links the two programs and makes the shared
 * buffers; Render then draws the 3D batches as instances and lays the user interface over them.
 * Meshes and textures are uploaded on first use, cached in State by id, uploaded again when their
 * version changes and dropped after a spell unused. ReadPixels returns the offscreen picture, so
 * it needs an earlier Render. The GL context must be current for these calls, destruction
 * included.
 */
#include "platform/render/GlBackend.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <unordered_map>

namespace nf {

namespace {

// Locations 0 to 2 advance per vertex and 3 to 10 per instance; the numbers must match the
// attribute pointers set in MeshFor. The normal is not normalised here, because interpolation
// would change its length again before the fragment shader uses it. vCentre is the model matrix's
// translation, from which the fog measures its radius.
constexpr const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec3 aNormal0;
layout(location = 9) in vec3 aNormal1;
layout(location = 10) in vec3 aNormal2;
uniform mat4 uViewProjection;
uniform vec2 uTextureScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vCentre;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vUv = aUv * uTextureScale;
  vColor = aColor;
  vCentre = model[3].xyz;
  gl_Position = uViewProjection * world;
}
)";

// A point light falls off with the square of fade: at range 10 and distance 5, fade is 0.5 and the
// light counts a quarter. Fog is measured in x and z only and thickens over 1.5 units: for radius
// 5 its alpha is 0 up to 4.25, half the base alpha at 5 and all of it from 5.75. The array size 8
// must equal DrawList::kMaxPointLights, which sizes the arrays Render fills.
constexpr const char* kFragmentShader = R"(#version 300 es
precision highp float;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vCentre;
uniform int uMode;  // 0 lit, 1 unlit, 2 fog
uniform sampler2D uTexture;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPositionRange[8];
uniform vec3 uPointColor[8];
uniform float uFogRadius;
out vec4 outColor;
void main() {
  vec4 base = vColor * texture(uTexture, vUv);
  if (uMode == 2) {
    // Clear within the radius around the fog's object, dark beyond, with a soft rim.
    float d = distance(vWorld.xz, vCentre.xz);
    outColor = vec4(base.rgb, base.a * smoothstep(uFogRadius - 0.75, uFogRadius + 0.75, d));
    return;
  }
  if (uMode == 1) {
    outColor = base;
    return;
  }
  vec3 n = normalize(vNormal);
  vec3 light = uAmbient + uSunColor * max(dot(n, -uSunDirection), 0.0);
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPointPositionRange[i].xyz - vWorld;
    float dist = length(toLight);
    float fade = clamp(1.0 - dist / uPointPositionRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * fade * fade * max(dot(n, toLight / max(dist, 1e-4)), 0.0);
  }
  outColor = vec4(base.rgb * light, base.a);
}
)";

// Maps pixels to clip space: on a screen 800 wide, x = 0 gives -1, 400 gives 0 and 800 gives 1.
// Both GL and UiVertex count y from the bottom, so nothing is flipped.
constexpr const char* kUiVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Plain colour and pictures share this program: the white texel stands in for a null texture and
// leaves vColor unchanged.
constexpr const char* kUiFragmentShader = R"(#version 300 es
precision mediump float;
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
  outColor = vColor * texture(uTexture, vUv);
}
)";

// Returns 0 on failure, after deleting the shader; the caller owns a shader it gets back. The
// error pointer may be null, and is written only on failure.
GLuint Compile(GLenum kind, const char* source, std::string* error) {
  const GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    // Zeroed, so the message still ends properly if the driver writes no log; a longer log is cut
    // to fit.
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("a shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Per instance: the model matrix, the colour and the normal matrix.
constexpr int kInstanceFloats = 16 + 4 + 9;

// One mesh's copy on the GPU. The version tells whether the buffers still match the mesh, and
// lastFrame tells Evict when it was last asked for.
struct GpuMesh {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei count = 0;
  uint32_t version = 0;
  uint64_t lastFrame = 0;
};

struct GpuTexture {
  GLuint id = 0;
  uint32_t version = 0;
  uint64_t lastFrame = 0;
};

// Returns 0 on failure with no shader or program left behind, and passes on the error text of
// whichever step failed.
GLuint Link(const char* vertex, const char* fragment, std::string* error) {
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
  if (!vs) return 0;
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  const GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Once attached, the shaders are only marked for deletion here and go when the program is
  // deleted, so no one has to keep their names.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    if (error) *error = std::string("the shaders do not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

}  // namespace

// The GL objects the backend owns and the caches over them. The frame counter serves as the clock
// for eviction.
struct GlBackend::State {
  GLuint program = 0;
  // GL ignores a uniform set at location -1, so a uniform the driver has dropped does no harm.
  GLint uViewProjection = -1, uTextureScale = -1, uMode = -1, uTexture = -1, uSunDirection = -1,
        uSunColor = -1, uAmbient = -1, uPointCount = -1, uPointPositionRange = -1, uPointColor = -1,
        uFogRadius = -1;
  // One buffer shared by the instances of every mesh. Each vertex array records this name, so it
  // must be made before the first MeshFor call and never be replaced; only its contents change.
  GLuint instances = 0;
  GLuint white = 0;
  GLuint uiProgram = 0, uiVao = 0, uiVertices = 0;
  GLint uScreen = -1, uUiTexture = -1;
  GLuint framebuffer = 0, color = 0, depth = 0;
  int width = 0, height = 0;
  bool hasFrame = false;
  uint64_t frame = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  // Kept between batches so that its memory is reused instead of being allocated for each draw.
  std::vector<float> scratch;

  // GL ignores the name 0 in these calls, so a State that Create gives up on halfway can be
  // destroyed as well.
  ~State() {
    for (auto& [id, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vertices);
      glDeleteBuffers(1, &m.indices);
    }
    for (auto& [id, t] : textures)
      glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white);
    glDeleteBuffers(1, &instances);
    glDeleteBuffers(1, &uiVertices);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteProgram(uiProgram);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depth);
    glDeleteProgram(program);
  }

  void Resize(int w, int h) {
    // The framebuffer test makes the first call go through whatever size it asks for.
    if (w == width && h == height && framebuffer) return;
    width = w;
    height = h;
    // The names are made once; a later change of size only gives the same renderbuffers new
    // storage.
    if (!framebuffer) {
      glGenFramebuffers(1, &framebuffer);
      glGenRenderbuffers(1, &color);
      glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }

  // Returns the mesh's GPU copy, uploading it if it is new or its version has changed. An upload
  // leaves no vertex array bound and changes the array buffer binding, so Render binds its own
  // afterwards. The reference stays valid while other meshes are added, as unordered_map does not
  // move its elements, but not past an Evict that drops it.
  GpuMesh& MeshFor(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.id()];
    g.lastFrame = frame;
    if (g.vao && g.version == mesh.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vertices);
      glGenBuffers(1, &g.indices);
    }
    g.version = mesh.version();
    // Interleaved position, normal, texture coordinate; normals made when the mesh has none.
    Mesh withNormals;
    // The mesh is const, so missing normals are computed on a copy. A count that differs from the
    // vertices' is treated as missing too, which keeps normals[i] below within bounds.
    const Mesh* source = &mesh;
    if (mesh.normals.size() != mesh.vertices.size()) {
      withNormals = mesh;
      withNormals.RecalculateNormals();
      source = &withNormals;
    }
    std::vector<float> data;
    data.reserve(source->vertices.size() * 8);
    for (size_t i = 0; i < source->vertices.size(); ++i) {
      const Vec3& p = source->vertices[i];
      const Vec3& n = source->normals[i];
      // A mesh may have fewer texture coordinates than vertices; the rest get (0, 0).
      const Vec2 t = i < source->uv.size() ? source->uv[i] : Vec2(0, 0);
      data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
    }
    // Front faces run counter-clockwise on screen; a clockwise mesh is turned round here.
    std::vector<uint32_t> indices;
    indices.reserve(mesh.triangles.size());
    // One or two indices left over at the end are ignored: 7 indices make 2 triangles.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
      const uint32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
      // A triangle that names a vertex the mesh lacks is dropped, so the GPU does not read past
      // the vertex buffer.
      if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size())
        continue;
      if (mesh.winding == Winding::Clockwise)
        indices.insert(indices.end(), {a, c, b});
      else
        indices.insert(indices.end(), {a, b, c});
    }
    // Counts the indices kept, not those in the mesh. It can be 0, and Render then skips the
    // batch.
    g.count = static_cast<GLsizei>(indices.size());
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    // Eight floats make 32 bytes: position at 0, normal at 12, texture coordinate at 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    // The vertex array records this binding, so it has to happen while g.vao is bound; drawing
    // then needs no index buffer of its own.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
    // The per-instance transform (four columns), colour and normal matrix (three columns).
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    const GLsizei instanceStride = kInstanceFloats * sizeof(float);
    // Locations 3 to 6 take the model's columns at bytes 0, 16, 32 and 48, and location 7 the
    // colour at 64. A divisor of 1 moves each on once per instance instead of per vertex.
    for (int i = 0; i < 5; ++i) {
      glEnableVertexAttribArray(3 + i);
      glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, instanceStride,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(i * 16)));
      glVertexAttribDivisor(3 + i, 1);
    }
    // The normal matrix starts at byte 80, after the 20 floats of model and colour, with 12 bytes
    // a column. The order must match how Render fills scratch.
    for (int i = 0; i < 3; ++i) {
      glEnableVertexAttribArray(8 + i);
      glVertexAttribPointer(8 + i, 3, GL_FLOAT, GL_FALSE, instanceStride,
                            reinterpret_cast<void*>(static_cast<uintptr_t>(80 + i * 12)));
      glVertexAttribDivisor(8 + i, 1);
    }
    glBindVertexArray(0);
    return g;
  }

  // Returns the GL name to bind, or the white texel for null. It binds the texture only when it
  // uploads, so the caller must bind the result itself.
  GLuint TextureFor(const Texture* texture) {
    if (!texture) return white;
    GpuTexture& g = textures[texture->id()];
    g.lastFrame = frame;
    if (g.id && g.version == texture->version()) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.version = texture->version();
    glBindTexture(GL_TEXTURE_2D, g.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, texture->pixels().data());
    // Mipmaps come from the level just uploaded, so they have to be made again after each new
    // version.
    glGenerateMipmap(GL_TEXTURE_2D);
    const bool nearest = texture->filter() == TextureFilter::Nearest;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    // Repeating lets a texture scale above 1 tile the picture: a scale of 4 shows it four times
    // across coordinates 0 to 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return g.id;
  }

  // Drops what was not drawn for a while (meshes and pictures that went away).
  void Evict() {
    // Counted in frames. Render calls this every 600 frames, so at frame 600 an entry last used at
    // 290 goes (310 over 300), while one last used at 300 stays until a later pass.
    constexpr uint64_t kKeep = 300;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastFrame > kKeep) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vertices);
        glDeleteBuffers(1, &it->second.indices);
        it = meshes.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = textures.begin(); it != textures.end();) {
      if (frame - it->second.lastFrame > kKeep) {
        glDeleteTextures(1, &it->second.id);
        it = textures.erase(it);
      } else {
        ++it;
      }
    }
  }
};

// Returns null if either program fails to build, with the reason in error; the State made so far
// frees itself.
std::unique_ptr<GlBackend> GlBackend::Create(std::function<void()> present, std::string* error) {
  auto state = std::make_unique<State>();
  state->program = Link(kVertexShader, kFragmentShader, error);
  if (!state->program) return nullptr;
  state->uiProgram = Link(kUiVertexShader, kUiFragmentShader, error);
  if (!state->uiProgram) return nullptr;
  auto uniform = [&](const char* name) { return glGetUniformLocation(state->program, name); };
  state->uViewProjection = uniform("uViewProjection");
  state->uTextureScale = uniform("uTextureScale");
  state->uMode = uniform("uMode");
  state->uTexture = uniform("uTexture");
  state->uSunDirection = uniform("uSunDirection");
  state->uSunColor = uniform("uSunColor");
  state->uAmbient = uniform("uAmbient");
  state->uPointCount = uniform("uPointCount");
  state->uPointPositionRange = uniform("uPointPositionRange");
  state->uPointColor = uniform("uPointColor");
  state->uFogRadius = uniform("uFogRadius");
  state->uScreen = glGetUniformLocation(state->uiProgram, "uScreen");
  state->uUiTexture = glGetUniformLocation(state->uiProgram, "uTexture");
  glGenVertexArrays(1, &state->uiVao);
  glGenBuffers(1, &state->uiVertices);
  glBindVertexArray(state->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, state->uiVertices);
  // These offsets rely on UiVertex being eight packed floats: position at byte 0, uv at 8, colour
  // at 16.
  const GLsizei uiStride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, uiStride, nullptr);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(8));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, uiStride, reinterpret_cast<void*>(16));
  glBindVertexArray(0);
  glGenBuffers(1, &state->instances);
  const uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &state->white);
  glBindTexture(GL_TEXTURE_2D, state->white);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  // The default minifying filter wants mipmaps, which this texture has none of; without this line
  // it would be incomplete and not sample as white.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  std::unique_ptr<GlBackend> backend(new GlBackend());
  backend->state_ = std::move(state);
  backend->present_ = std::move(present);
  return backend;
}

// Defined here because State is a complete type only in this file.
GlBackend::~GlBackend() = default;

void GlBackend::Render(const DrawList& frame, int width, int height) {
  State& s = *state_;
  // Advanced before anything is drawn, so that what this frame uses is stamped with its number.
  ++s.frame;
  s.Resize(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
  glViewport(0, 0, width, height);
  glClearColor(frame.background.r, frame.background.g, frame.background.b, 1);
  glClearDepthf(1);
  // The depth mask also governs glClear: with it off, the depth of the last frame would stay.
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  if (frame.hasCamera) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glUseProgram(s.program);
    // Matrices apply from the right: the view first, then the projection.
    const Mat4 viewProjection = frame.projection * frame.view;
    glUniformMatrix4fv(s.uViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
    glUniform3f(s.uSunDirection, frame.sunDirection.x, frame.sunDirection.y, frame.sunDirection.z);
    glUniform3f(s.uSunColor, frame.sunColor.r, frame.sunColor.g, frame.sunColor.b);
    glUniform3f(s.uAmbient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
    float positions[4 * DrawList::kMaxPointLights] = {}, colors[3 * DrawList::kMaxPointLights] = {};
    const int points = static_cast<int>(frame.pointLights.size());
    for (int i = 0; i < points; ++i) {
      const PointLight& p = frame.pointLights[i];
      std::memcpy(positions + 4 * i, &p.position, sizeof(Vec3));
      // The shader divides by the range, so a range of 0 is raised to a small positive one.
      positions[4 * i + 3] = std::max(p.range, 1e-3f);
      // Intensity is folded into the colour, which saves the shader a uniform: red 0.5 at
      // intensity 2 is sent as 1.
      colors[3 * i] = p.color.r * p.intensity;
      colors[3 * i + 1] = p.color.g * p.intensity;
      colors[3 * i + 2] = p.color.b * p.intensity;
    }
    glUniform1i(s.uPointCount, points);
    if (points) {
      glUniform4fv(s.uPointPositionRange, points, positions);
      glUniform3fv(s.uPointColor, points, colors);
    }
    glUniform1i(s.uTexture, 0);
    glActiveTexture(GL_TEXTURE0);

    bool blending = false;
    for (const DrawBatch& batch : frame.batches) {
      if (batch.instances.empty()) continue;
      const bool fog = batch.kind.shader == ShaderKind::Fog;
      // The first fog batch switches blending on and depth writes off for the rest of the loop,
      // which relies on the list keeping fog last. Fog is still tested against depth, so nearer
      // objects hide it.
      if (fog && !blending) {
        blending = true;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      GpuMesh& mesh = s.MeshFor(*batch.mesh);
      if (!mesh.count) continue;
      glBindTexture(GL_TEXTURE_2D, s.TextureFor(batch.texture.get()));
      // The enum's value goes straight to the shader, so ShaderKind must keep Lit, Unlit and Fog
      // in step with the modes 0, 1 and 2 there.
      glUniform1i(s.uMode, static_cast<int>(batch.kind.shader));
      glUniform2f(s.uTextureScale, batch.kind.textureScale.x, batch.kind.textureScale.y);
      glUniform1f(s.uFogRadius, batch.kind.fogRadius);
      s.scratch.resize(batch.instances.size() * kInstanceFloats);
      float* out = s.scratch.data();
      for (const DrawInstance& d : batch.instances) {
        // Each instance fills 29 floats: the model at 0 to 15, the colour at 16 to 19 and the
        // normal matrix at 20 to 28.
        std::memcpy(out, &d.model[0][0], 16 * sizeof(float));
        out[16] = d.color.r;
        out[17] = d.color.g;
        out[18] = d.color.b;
        out[19] = d.color.a;
        // Normals follow the inverse transpose, which keeps them true under uneven scale.
        const glm::mat3 normal = glm::transpose(glm::inverse(glm::mat3(d.model)));
        std::memcpy(out + 20, &normal[0][0], 9 * sizeof(float));
        out += kInstanceFloats;
      }
      glBindBuffer(GL_ARRAY_BUFFER, s.instances);
      // New storage for each batch lets the driver keep the old contents for draws still under
      // way.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s.scratch.size() * sizeof(float)),
                   s.scratch.data(), GL_STREAM_DRAW);
      glBindVertexArray(mesh.vao);
      glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(batch.instances.size()));
    }
    glBindVertexArray(0);
    // Restored so that the state set for fog does not reach the interface or the next frame.
    if (blending) {
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
    }
  }
  // The user interface over it, in order, with no depth.
  if (!frame.uiBatches.empty()) {
    // Batches cover one another purely by their order, and with culling off their triangles may
    // wind either way.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(s.uiProgram);
    glUniform2f(s.uScreen, static_cast<float>(width), static_cast<float>(height));
    glUniform1i(s.uUiTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(s.uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.uiVertices);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.uiVertices.size() * sizeof(UiVertex)),
                 frame.uiVertices.data(), GL_STREAM_DRAW);
    for (const UiBatch& b : frame.uiBatches) {
      glBindTexture(GL_TEXTURE_2D, s.TextureFor(b.texture.get()));
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }
  s.hasFrame = true;
  // Runs after the draws, when no reference into the caches is still held.
  if (s.frame % 600 == 0) s.Evict();

  // Show it: copy the offscreen picture to the window's buffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Source and target are the same size, so pixels are copied one to one without filtering.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (present_) present_();
}

// Blocks until the GPU has carried out the commands given so far.
void GlBackend::Finish() {
  glFinish();
}

// Returns false and leaves the outputs alone before the first Render. Otherwise it gives the last
// frame at the size it was rendered, four bytes a pixel.
bool GlBackend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
  State& s = *state_;
  if (!s.hasFrame) return false;
  width = s.width;
  height = s.height;
  std::vector<uint8_t> raw(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL's rows run from the bottom; pictures from the top.
  rgba.resize(raw.size());
  // With a height of 3, picture row 0 comes from GL row 2, row 1 from row 1 and row 2 from row 0.
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(rgba.data() + y * row, raw.data() + (height - 1 - y) * row, row);
  // The picture is opaque whatever the blending left in its alpha.
  for (size_t i = 3; i < rgba.size(); i += 4)
    rgba[i] = 255;
  return true;
}

}  // namespace nf
