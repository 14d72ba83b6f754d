/*
 * Draws a prepared DrawList with OpenGL ES 3 into an offscreen target, copies that to the window
 * and calls the present callback. Render drives a frame: DrawFrame uploads instances and bones,
 * fills the shadow map, draws the scene (into a smaller target at reduced scale) and lays the
 * interface on top. Meshes and pictures reach the GPU when first drawn, cached by id and sent
 * again when their version changes; Evict drops the idle ones. Everything lives in State, whose
 * methods hand GL bindings on to one another, so the order of calls matters. Create, Render and
 * destruction need the same GL context current.
 */
#include "platform/render/internal/GlBackend.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>

namespace nf {

namespace {

// The scene's shaders, compiled in variants by the lines put before them: SKINNED (vertices
// follow bones fetched from the bone picture), DEPTH (only depth, for the shadow map).
constexpr const char* kVertexShader = R"(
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
#ifdef SKINNED
layout(location = 11) in uvec4 aJoints;
layout(location = 12) in vec4 aWeights;
layout(location = 13) in float aFirstBone;
uniform highp sampler2D uBones;
vec4 BoneRow(int texel) {
  return texelFetch(uBones, ivec2(texel % BONE_WIDTH, texel / BONE_WIDTH), 0);
}
#endif
uniform mat4 uViewProjection;
uniform vec2 uTextureScale;
// The lamps lit at the corners (uVertexLamps of them) rather than at each pixel.
uniform int uVertexLamps;
uniform vec4 uPointPositionRange[8];
uniform vec3 uPointColor[8];
out vec3 vLamps;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vCentre;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
#ifdef SKINNED
  // The weighted sum of the bones' 3 x 4 matrices, row by row.
  vec4 r0 = vec4(0.0), r1 = vec4(0.0), r2 = vec4(0.0);
  int first = int(aFirstBone + 0.5);
  for (int k = 0; k < 4; ++k) {
    float w = aWeights[k];
    if (w <= 0.0) continue;
    int texel = first + 3 * int(aJoints[k]);
    r0 += w * BoneRow(texel);
    r1 += w * BoneRow(texel + 1);
    r2 += w * BoneRow(texel + 2);
  }
  vec4 local = vec4(aPosition, 1.0);
  vec4 world = vec4(dot(r0, local), dot(r1, local), dot(r2, local), 1.0);
  // Bones turn and move, and scale evenly if at all: their own turn carries the normals.
  vNormal = vec3(dot(r0.xyz, aNormal), dot(r1.xyz, aNormal), dot(r2.xyz, aNormal));
  vCentre = vec3(r0.w, r1.w, r2.w);
#else
  vec4 world = model * vec4(aPosition, 1.0);
  vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vCentre = model[3].xyz;
#endif
  vWorld = world.xyz;
  vLamps = vec3(0.0);
  if (uVertexLamps > 0) {
    vec3 n = normalize(vNormal);
    for (int i = 0; i < uVertexLamps; ++i) {
      vec3 toLight = uPointPositionRange[i].xyz - vWorld;
      float dist = length(toLight);
      float fade = clamp(1.0 - dist / uPointPositionRange[i].w, 0.0, 1.0);
      vLamps += uPointColor[i] * fade * fade * max(dot(n, toLight / max(dist, 1e-4)), 0.0);
    }
  }
  vUv = aUv * uTextureScale;
  vColor = aColor;
  gl_Position = uViewProjection * world;
}
)";

// uVertexLamps is marked highp because both stages declare it: integers default to highp in a
// vertex shader but mediump here, and a shared uniform whose precision differs fails to link.
// Lamps arrive by two roads, vLamps from the corners and the uPointCount loop here, and perBatch
// sets one of the two counts to zero so that no lamp is added twice. Lamplight fades with the
// square of the remaining range: halfway to the range it is 0.5 * 0.5 = 0.25. With a fog radius of
// 5, the veil is clear up to 4.25 and full from 5.75.
constexpr const char* kFragmentShader = R"(
precision highp float;
precision highp sampler2DShadow;
#ifdef DEPTH
// Depth only: no colour is written, so the rasteriser has nothing to shade.
void main() {}
#else
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vCentre;
in vec3 vLamps;
out vec4 outColor;
uniform int uMode;  // 0 lit, 1 unlit, 2 fog
uniform highp int uVertexLamps;
uniform sampler2D uTexture;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uPointCount;
uniform vec4 uPointPositionRange[8];
uniform vec3 uPointColor[8];
uniform float uFogRadius;
uniform float uRimLight;
uniform vec3 uRimColor;
uniform vec3 uCameraPosition;
uniform int uShadows;
uniform mat4 uShadowMatrix;
uniform sampler2DShadow uShadowMap;

// How much of the sun reaches this point: one tap of the shadow map, which compares the four
// nearest texels and blends them (a soft edge for one lookup); 1 outside the map.
float SunVisibility(vec3 n) {
  if (uShadows == 0) return 1.0;
  // Pushed off the surface a little along its normal, against shadow acne.
  vec4 p = uShadowMatrix * vec4(vWorld + n * 0.03, 1.0);
  vec3 c = p.xyz * 0.5 + 0.5;
  if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
  return texture(uShadowMap, vec3(c.xy, c.z - 0.0015));
}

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
  // The sky lights what faces up a little more than what faces the ground.
  vec3 light = uAmbient * (0.75 + 0.25 * n.y);
  float facing = max(dot(n, -uSunDirection), 0.0);
  if (facing > 0.0) light += uSunColor * facing * SunVisibility(n);
  if (uVertexLamps > 0) light += vLamps;
  for (int i = 0; i < uPointCount; ++i) {
    vec3 toLight = uPointPositionRange[i].xyz - vWorld;
    float dist = length(toLight);
    float fade = clamp(1.0 - dist / uPointPositionRange[i].w, 0.0, 1.0);
    light += uPointColor[i] * fade * fade * max(dot(n, toLight / max(dist, 1e-4)), 0.0);
  }
  vec3 lit = base.rgb * light;
  if (uRimLight > 0.0) {
    // The outline, where the surface turns away from the eye, glows of its own, unshadowed: a
    // figure reads against a dark ground whatever lights it.
    float edge = 1.0 - max(dot(n, normalize(uCameraPosition - vWorld)), 0.0);
    lit += uRimColor * (uRimLight * smoothstep(0.35, 1.0, edge) * (0.45 + 0.55 * edge));
  }
  outColor = vec4(lit, base.a);
}
#endif
)";

// Positions come in pixels and leave in clip space: on a screen 800 wide, x = 200 becomes 200 /
// 800 * 2 - 1 = -0.5. There is no flip, so y = 0 lands on GL's bottom edge and y grows upwards.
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

// The picture multiplies the vertex colour, so a batch without a picture, drawn with the white
// texel, shows its plain colour.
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

// The bone picture's width in texels (three a bone).
constexpr int kBoneWidth = 1024;
// The shadow map's side in texels.
constexpr int kShadowSize = DrawList::kShadowMapSize;

// Answers the shader's name, which the caller must delete, or 0 with GL's log in `error` when that
// is not null. A failed shader is deleted here. GL cuts the log to fit the buffer, closing zero
// included.
GLuint Compile(GLenum kind, const std::string& source, std::string* error) {
  const GLuint s = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(s, 1, &text, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    if (error) *error = std::string("a shader does not compile: ") + log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

// Compiles both stages and joins them into a program that the caller owns. On failure it answers 0
// and leaves nothing behind: a vertex shader that compiled is deleted again when the fragment
// shader does not.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string* error) {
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
  // A shader still attached to a program is only marked for deletion, so these calls take nothing
  // from the linked program; the shaders go when the program does.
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

// Per instance: the model matrix, the colour, the normal matrix and the first bone.
constexpr int kInstanceFloats = 16 + 4 + 9 + 1;

// A mesh's copy on the GPU. A `vao` of 0 means nothing has been made yet, `version` is the mesh
// version last uploaded, and `lastFrame` is what Evict measures idleness by. `count` is the number
// of indices kept after bad triangles are dropped, and may be 0. `skinned` says whether the vertex
// buffer holds bones and weights, which also decides its stride.
struct GpuMesh {
  GLuint vao = 0, vertices = 0, indices = 0;
  GLsizei count = 0;
  uint32_t version = 0;
  uint64_t lastFrame = 0;
  bool skinned = false;
};

// A picture's copy on the GPU, under the same scheme as GpuMesh: an `id` of 0 means not made yet,
// and a version that differs from the picture's calls for a new upload.
struct GpuTexture {
  GLuint id = 0;
  uint32_t version = 0;
  uint64_t lastFrame = 0;
};

// One variant of the scene's shaders and where its settings go.
struct SceneProgram {
  GLuint id = 0;
  // GL answers -1 for a uniform that a variant lacks, and ignores values set at -1. The same
  // set-up code can therefore serve all variants: the rigid ones have no uBones, the depth-only
  // ones no lights.
  GLint uViewProjection = -1, uTextureScale = -1, uMode = -1, uTexture = -1, uSunDirection = -1,
        uSunColor = -1, uAmbient = -1, uPointCount = -1, uPointPositionRange = -1, uPointColor = -1,
        uFogRadius = -1, uRimLight = -1, uRimColor = -1, uCameraPosition = -1, uBones = -1,
        uShadows = -1, uShadowMatrix = -1, uShadowMap = -1, uVertexLamps = -1;

  // Compiles one variant and looks up its uniforms; false, with the reason in `error`, if it does
  // not build. The locations belong to this program alone, so they must be looked up again for
  // each variant.
  bool Build(bool skinned, bool depth, std::string* error) {
    // The #version line must come before everything else in the source, which is why the scene
    // shaders leave it out and get it here. BONE_WIDTH carries kBoneWidth into the shader, so that
    // BoneRow finds a texel in the row where Upload put it.
    std::string defines =
        "#version 300 es\n#define BONE_WIDTH " + std::to_string(kBoneWidth) + "\n";
    if (skinned) defines += "#define SKINNED\n";
    if (depth) defines += "#define DEPTH\n";
    // Both stages get the same defines, so what the vertex shader passes on agrees with what the
    // fragment shader takes in.
    id = Link(defines + kVertexShader, defines + kFragmentShader, error);
    if (!id) return false;
    auto uniform = [&](const char* name) { return glGetUniformLocation(id, name); };
    uViewProjection = uniform("uViewProjection");
    uTextureScale = uniform("uTextureScale");
    uMode = uniform("uMode");
    uTexture = uniform("uTexture");
    uSunDirection = uniform("uSunDirection");
    uSunColor = uniform("uSunColor");
    uAmbient = uniform("uAmbient");
    uPointCount = uniform("uPointCount");
    uPointPositionRange = uniform("uPointPositionRange");
    uPointColor = uniform("uPointColor");
    uFogRadius = uniform("uFogRadius");
    uRimLight = uniform("uRimLight");
    uRimColor = uniform("uRimColor");
    uCameraPosition = uniform("uCameraPosition");
    uBones = uniform("uBones");
    uShadows = uniform("uShadows");
    uShadowMatrix = uniform("uShadowMatrix");
    uShadowMap = uniform("uShadowMap");
    uVertexLamps = uniform("uVertexLamps");
    return true;
  }
};

// Texture units: the surface's picture, the bones, the shadow map.
constexpr GLint kPictureUnit = 0, kBoneUnit = 1, kShadowUnit = 2;

}  // namespace

// All the GL objects of the backend and the caches over them. The names start at 0, which glDelete
// calls ignore, so a State that Create gives up halfway can be destroyed like a finished one.
struct GlBackend::State {
  // Rigid and skinned, lit and depth-only.
  SceneProgram scene[2], depth[2];
  // One buffer for the instances of the scene and of the shadow map, refilled by Upload;
  // batchOffsets and shadowOffsets say where each batch begins in it.
  GLuint instances = 0;
  // A single white texel, which TextureFor answers for a null picture. It is not in `textures`, so
  // Evict does not touch it.
  GLuint white = 0;
  GLuint uiProgram = 0, uiVao = 0, uiVertices = 0;
  GLint uScreen = -1, uUiTexture = -1;
  GLuint framebuffer = 0, color = 0, depthBuffer = 0;
  // The scene's own target when it is drawn at less than the screen's resolution.
  GLuint sceneFramebuffer = 0, sceneColor = 0, sceneDepth = 0;
  // The size the scene target was last made for, kept apart from the screen's so that either can
  // change without remaking the other.
  int sceneWidth = 0, sceneHeight = 0;
  GLuint bones = 0;
  // Rows the bone picture has room for, not the rows in use; it only grows.
  int boneRows = 0;
  GLuint shadowFramebuffer = 0, shadowMap = 0;
  int width = 0, height = 0;
  // Set once Render has drawn into `framebuffer`; until then ReadPixels has nothing to give.
  bool hasFrame = false;
  bool software = false;  // drawn by the CPU
  GLint maxTextureSize = 0;
  // Counts the calls of Render. Cache entries are stamped with it, and the first frame is 1.
  uint64_t frame = 0;
  std::unordered_map<uint64_t, GpuMesh> meshes;
  std::unordered_map<uint64_t, GpuTexture> textures;
  // Working memory kept between frames to save allocations. Upload uses it twice, for the
  // instances and then for the padded bones, which works because glBufferData has copied the first
  // contents by then.
  std::vector<float> scratch;
  // Where each batch's instances start in the instance buffer.
  std::vector<GLintptr> batchOffsets, shadowOffsets;

  // Frees the GL objects by name, so the context they were made in must still be current.
  ~State() {
    for (auto& [id, m] : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vertices);
      glDeleteBuffers(1, &m.indices);
    }
    for (auto& [id, t] : textures)
      glDeleteTextures(1, &t.id);
    glDeleteTextures(1, &white);
    glDeleteTextures(1, &bones);
    glDeleteTextures(1, &shadowMap);
    glDeleteFramebuffers(1, &shadowFramebuffer);
    glDeleteBuffers(1, &instances);
    glDeleteBuffers(1, &uiVertices);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteProgram(uiProgram);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &color);
    glDeleteRenderbuffers(1, &depthBuffer);
    glDeleteFramebuffers(1, &sceneFramebuffer);
    glDeleteRenderbuffers(1, &sceneColor);
    glDeleteRenderbuffers(1, &sceneDepth);
    for (SceneProgram* p : {&scene[0], &scene[1], &depth[0], &depth[1]})
      glDeleteProgram(p->id);
  }

  // Makes the offscreen target on the first call and new storage for it when the size changes. The
  // test of `framebuffer` makes sure that the first call creates it whatever size is asked for.
  void Resize(int w, int h) {
    if (w == width && h == height && framebuffer) return;
    width = w;
    height = h;
    MakeTarget(framebuffer, color, depthBuffer, w, h);
  }

  // The scene's smaller target, made or resized to `w` x `h`.
  void ResizeScene(int w, int h) {
    // A frame at full scale does not come here, so the smaller target stays as it is and serves
    // again when the scale drops back to the same size.
    if (w == sceneWidth && h == sceneHeight && sceneFramebuffer) return;
    sceneWidth = w;
    sceneHeight = h;
    MakeTarget(sceneFramebuffer, sceneColor, sceneDepth, w, h);
  }

  // A colour and depth target of `w` x `h`, its names made on first use.
  static void MakeTarget(GLuint& target, GLuint& colorBuffer, GLuint& depth, int w, int h) {
    // The three names are made together, so testing the target is enough. On a later call the same
    // names get new storage, which discards the old contents.
    if (!target) {
      glGenFramebuffers(1, &target);
      glGenRenderbuffers(1, &colorBuffer);
      glGenRenderbuffers(1, &depth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
    // The target stays bound afterwards; DrawFrame binds what it needs before it draws.
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
  }

  // The shadow map: a depth picture compared as it is sampled (filtered between texels).
  bool MakeShadowMap() {
    // Made once at a fixed size. Answers whether the driver can draw into the framebuffer, which
    // Create checks before it hands out a backend.
    glGenTextures(1, &shadowMap);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // With comparison on, a lookup through sampler2DShadow yields how much of the footprint passes
    // the depth test rather than a depth. LEQUAL gives 1 where the point is no farther from the
    // sun than the stored surface, and the linear filter blends the neighbouring answers into a
    // soft edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    const GLenum none = GL_NONE;
    // There is no colour attachment, so drawing and reading of colour are both turned off for this
    // framebuffer.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return complete;
  }

  // Answers the mesh's GPU copy, building it on first use or when the mesh's version has moved on.
  // The reference stays good while other meshes are added, since unordered_map keeps its elements
  // in place; it ends when Evict erases the entry.
  GpuMesh& MeshFor(const Mesh& mesh) {
    // An id not seen before gets an empty entry here, whose zero `vao` sends it down the building
    // path.
    GpuMesh& g = meshes[mesh.id()];
    g.lastFrame = frame;
    if (g.vao && g.version == mesh.version()) return g;
    if (!g.vao) {
      glGenVertexArrays(1, &g.vao);
      glGenBuffers(1, &g.vertices);
      glGenBuffers(1, &g.indices);
    }
    g.version = mesh.version();
    // A mesh whose weights do not match its vertices one for one is uploaded as rigid, and
    // DrawBatches then picks the rigid shader for it even in a skinned batch.
    g.skinned = mesh.skinned() && mesh.boneWeights.size() == mesh.vertices.size();
    // Interleaved position, normal, texture coordinate, and for a skinned mesh its four bones
    // (two 16-bit numbers in each of two floats' room) and weights; normals made when the mesh
    // has none.
    Mesh withNormals;
    const Mesh* source = &mesh;
    // The mesh is const, so normals are worked out on a copy, and the copy is made only when they
    // are needed.
    if (mesh.normals.size() != mesh.vertices.size()) {
      withNormals = mesh;
      withNormals.RecalculateNormals();
      source = &withNormals;
    }
    // Rigid: 3 + 3 + 2 = 8 floats, 32 bytes. Skinned: two more floats' room for the bones and four
    // for the weights, 14 floats or 56 bytes.
    const size_t floats = g.skinned ? 14 : 8;
    std::vector<float> data(source->vertices.size() * floats);
    for (size_t i = 0; i < source->vertices.size(); ++i) {
      float* out = data.data() + i * floats;
      const Vec3& p = source->vertices[i];
      const Vec3& n = source->normals[i];
      // A vertex beyond the end of the texture coordinates gets (0, 0), so a mesh may have fewer
      // of them than vertices, or none.
      const Vec2 t = i < source->uv.size() ? source->uv[i] : Vec2(0, 0);
      const float plain[8] = {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y};
      std::memcpy(out, plain, sizeof plain);
      if (g.skinned) {
        // The bone numbers are copied as raw bytes into float slots 8 and 9. They are not floats,
        // and the attribute set-up below reads them back as 16-bit integers from byte 32; the
        // weights follow from byte 40.
        std::memcpy(out + 8, mesh.boneIndices[i].data(), 4 * sizeof(uint16_t));
        std::memcpy(out + 10, &mesh.boneWeights[i], 4 * sizeof(float));
      }
    }
    // Front faces run counter-clockwise on screen; a clockwise mesh is turned round here.
    std::vector<uint32_t> indices;
    indices.reserve(mesh.triangles.size());
    // Testing i + 2 drops an unfinished triangle at the end: 7 indices give two triangles, and the
    // seventh is left out.
    for (size_t i = 0; i + 2 < mesh.triangles.size(); i += 3) {
      const uint32_t a = mesh.triangles[i], b = mesh.triangles[i + 1], c = mesh.triangles[i + 2];
      // A triangle that names a vertex the mesh does not have is left out whole, since drawing it
      // would read beyond the vertex buffer.
      if (a >= mesh.vertices.size() || b >= mesh.vertices.size() || c >= mesh.vertices.size())
        continue;
      if (mesh.winding == Winding::Clockwise)
        indices.insert(indices.end(), {a, c, b});
      else
        indices.insert(indices.end(), {a, b, c});
    }
    // Counted from the indices kept, not from the mesh's own list. If none were kept it is 0, and
    // DrawBatches skips the mesh.
    g.count = static_cast<GLsizei>(indices.size());
    // The vertex array has to be bound from here on: it records the attribute layout and the index
    // buffer that follow, and later draws bind nothing else for them.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = static_cast<GLsizei>(floats * sizeof(float));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(24));
    if (g.skinned) {
      glEnableVertexAttribArray(11);
      glVertexAttribIPointer(11, 4, GL_UNSIGNED_SHORT, stride, reinterpret_cast<void*>(32));
      glEnableVertexAttribArray(12);
      glVertexAttribPointer(12, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(40));
    }
    // The binding of the index buffer is part of the vertex array's state, so it must be made
    // before the array is unbound below.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
    // Attributes 3 to 10 step once per instance, not per vertex. They are only switched on here;
    // BindInstances must point them at a batch's data before the mesh is drawn.
    for (int i = 3; i <= 10; ++i) {
      glEnableVertexAttribArray(static_cast<GLuint>(i));
      glVertexAttribDivisor(static_cast<GLuint>(i), 1);
    }
    // The first bone is also per instance. It is switched on for rigid meshes too, whose shader
    // does not read it.
    glEnableVertexAttribArray(13);
    glVertexAttribDivisor(13, 1);
    glBindVertexArray(0);
    return g;
  }

  // Points the mesh's per-instance attributes at a batch's instances in the instance buffer:
  // the transform (four columns), colour, normal matrix (three columns) and first bone.
  void BindInstances(GpuMesh& mesh, GLintptr offset) {
    // Called before each draw, because the same mesh may appear in several batches and in both
    // passes, with its instances at a different place each time. `offset` is in bytes from the
    // start of the instance buffer.
    glBindVertexArray(mesh.vao);
    // glVertexAttribPointer remembers whichever array buffer is bound at the time of the call, so
    // this must come before the pointers. Otherwise they could refer to the vertex buffer that
    // MeshFor has just filled.
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    const GLsizei stride = kInstanceFloats * sizeof(float);
    auto at = [offset](int floatIndex) {
      return reinterpret_cast<void*>(static_cast<uintptr_t>(offset) +
                                     static_cast<uintptr_t>(floatIndex) * sizeof(float));
    };
    // Five attributes of four floats: locations 3 to 6 take the matrix columns from floats 0, 4, 8
    // and 12, and location 7 the colour from float 16.
    for (int i = 0; i < 5; ++i)
      glVertexAttribPointer(static_cast<GLuint>(3 + i), 4, GL_FLOAT, GL_FALSE, stride, at(i * 4));
    // The normal matrix's columns go to locations 8, 9 and 10, from floats 20, 23 and 26. The
    // first bone is at float 29, the last of an instance's 30, so instances lie 120 bytes apart.
    for (int i = 0; i < 3; ++i)
      glVertexAttribPointer(static_cast<GLuint>(8 + i), 3, GL_FLOAT, GL_FALSE, stride,
                            at(20 + i * 3));
    glVertexAttribPointer(13, 1, GL_FLOAT, GL_FALSE, stride, at(29));
  }

  // Answers the GL name for a picture, uploading it when it is new or its version has changed. An
  // upload binds to whichever texture unit is active, so callers make the picture unit active
  // first; on another unit it would push out the bones or the shadow map. A cached picture is not
  // bound here, so callers bind the answer themselves.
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
    // The shrinking filters set below read the smaller levels. Without them the texture would be
    // incomplete and could not be sampled properly. They are made anew with each upload, so they
    // follow pictures changed at run time.
    glGenerateMipmap(GL_TEXTURE_2D);
    // The filter is read only while uploading. Changing it on a picture already on the GPU shows
    // no effect until MarkChanged raises the version.
    const bool nearest = texture->filter() == TextureFilter::Nearest;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    // Repeating lets a batch tile its picture: with a texture scale of 4, coordinates from 0 to 1
    // run to 4 and the picture appears four times.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return g.id;
  }

  // Copies the frame's instances, the camera's and the shadow map's, into the instance buffer
  // (one upload), and its bones into the bone picture, whole rows of it.
  void Upload(const DrawList& frame) {
    // Must run before DrawShadowMap and DrawScene, since both read the offsets and the buffer
    // filled here. Counting first lets `scratch` reach its full size before `out` points into it;
    // a later resize could move the memory away.
    size_t total = 0;
    for (const auto* list : {&frame.batches, &frame.shadowBatches})
      for (const DrawBatch& b : *list)
        total += b.instances.size();
    scratch.resize(total * kInstanceFloats);
    float* out = scratch.data();
    auto write = [&](const std::vector<DrawBatch>& list, std::vector<GLintptr>& offsets) {
      offsets.resize(list.size());
      for (size_t i = 0; i < list.size(); ++i) {
        // In bytes, as GL wants it: if the first batch has 3 instances, the second starts at 3 *
        // 30 * 4 = 360. An empty batch gets an offset too, so that offsets and batches share their
        // index.
        offsets[i] =
            static_cast<GLintptr>(static_cast<size_t>(out - scratch.data()) * sizeof(float));
        for (const DrawInstance& d : list[i].instances) {
          std::memcpy(out, &d.model[0][0], 16 * sizeof(float));
          std::memcpy(out + 16, &d.color, 4 * sizeof(float));
          // Normals follow the inverse transpose, which keeps them true under uneven scale.
          const glm::mat3 normal =
              list[i].skinned ? glm::mat3(1) : glm::transpose(glm::inverse(glm::mat3(d.model)));
          std::memcpy(out + 20, &normal[0][0], 9 * sizeof(float));
          // Counted in texels of the bone picture, not in bones: the shader adds 3 for each joint
          // to it. A float holds whole numbers exactly up to 2^24, and the shader rounds it back
          // to an integer.
          out[29] = static_cast<float>(d.firstBone);
          out += kInstanceFloats;
        }
      }
    };
    write(frame.batches, batchOffsets);
    write(frame.shadowBatches, shadowOffsets);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)),
                 scratch.data(), GL_STREAM_DRAW);
    // Without bones there is nothing to send, and frame.bones[0] below would not exist. The
    // instances have already gone up by now.
    if (frame.bones.empty()) return;
    // Rounded up to whole rows: 1500 texels give (1500 + 1023) / 1024 = 2 rows.
    const int rows = static_cast<int>((frame.bones.size() + kBoneWidth - 1) / kBoneWidth);
    glActiveTexture(GL_TEXTURE0 + kBoneUnit);
    glBindTexture(GL_TEXTURE_2D, bones);
    // boneRows starts at 0, so the first frame with bones makes the picture. Needing 8 rows makes
    // room for 8 + 2 + 1 = 11; frames that need no more than that reuse it.
    if (rows > boneRows) {
      // Room for a quarter more, so a growing crowd does not remake it every frame.
      boneRows = rows + rows / 4 + 1;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, kBoneWidth, boneRows, 0, GL_RGBA, GL_FLOAT,
                   nullptr);
    }
    const size_t whole = static_cast<size_t>(rows) * kBoneWidth;
    const float* texels = &frame.bones[0].x;
    // GL reads full rows from the pointer, so a last row that is partly filled is padded with
    // zeros in `scratch`. For 1500 texels that adds 548, up to 2048. When the bones end exactly at
    // a row's end they are sent from the frame without a copy.
    if (whole != frame.bones.size()) {
      scratch.assign(texels, texels + frame.bones.size() * 4);
      scratch.resize(whole * 4, 0.0f);
      texels = scratch.data();
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kBoneWidth, rows, GL_RGBA, GL_FLOAT, texels);
    glActiveTexture(GL_TEXTURE0 + kPictureUnit);
  }

  // Draws every batch `include` accepts with the matching variant of `programs`; `setUp`
  // gives a program its frame-wide settings once.
  template <class Include, class SetUp, class PerBatch>
  void DrawBatches(const std::vector<DrawBatch>& batches, const std::vector<GLintptr>& offsets,
                   SceneProgram (&programs)[2], Include include, SetUp setUp, PerBatch perBatch) {
    // Uniforms stay with their program, so one set-up per variant lasts for the whole call. The
    // flags start afresh with each call, which is why the see-through pass sets its programs up
    // again.
    bool ready[2] = {false, false};
    for (size_t i = 0; i < batches.size(); ++i) {
      const DrawBatch& batch = batches[i];
      if (batch.instances.empty() || !include(batch)) continue;
      // Comes before BindInstances because building a mesh changes the bound vertex array and
      // array buffer.
      GpuMesh& mesh = MeshFor(*batch.mesh);
      if (!mesh.count) continue;
      // The skinned shader needs both a batch that supplies bones and a mesh that carries joints
      // and weights; otherwise the rigid one draws it with the instance's matrix.
      const int variant = batch.skinned && mesh.skinned ? 1 : 0;
      SceneProgram& program = programs[variant];
      glUseProgram(program.id);
      if (!ready[variant]) {
        ready[variant] = true;
        setUp(program);
      }
      // Comes after glUseProgram because glUniform calls act on the program in use.
      perBatch(program, batch);
      // Indexed by the place in the full list, skipped batches included, just as Upload wrote the
      // offsets.
      BindInstances(mesh, offsets[i]);
      glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(batch.instances.size()));
    }
    glBindVertexArray(0);
  }

  // Draws the shadow batches' depth as the sun sees them. It leaves its own framebuffer and
  // viewport set, and DrawFrame sets both again for the scene.
  void DrawShadowMap(const DrawList& frame) {
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer);
    glViewport(0, 0, kShadowSize, kShadowSize);
    // Clearing obeys the depth mask: with writes off, the last frame's shadows would remain.
    glDepthMask(GL_TRUE);
    glClearDepthf(1);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Both sides cast (thin parts and open shapes too); the slope offset keeps lit faces clear.
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth away from the light, more on surfaces that lie steeply to it, so
    // that a lit surface does not shade itself through rounding. The fragment shader adds small
    // offsets of its own when it looks the map up.
    glPolygonOffset(1.5f, 3.0f);
    DrawBatches(
        frame.shadowBatches, shadowOffsets, depth, [](const DrawBatch&) { return true; },
        [&](SceneProgram& p) {
          // The same matrix goes to the scene shader as uShadowMatrix. The two must agree, or a
          // point would be compared with the wrong texel.
          glUniformMatrix4fv(p.uViewProjection, 1, GL_FALSE, &frame.shadowMatrix[0][0]);
          glUniform1i(p.uBones, kBoneUnit);
        },
        [](SceneProgram&, const DrawBatch&) {});
    glDisable(GL_POLYGON_OFFSET_FILL);
  }

  // Draws `frame` into `target` (`w` x `h`): the scene at its scale, then the interface at full
  // resolution.
  void DrawFrame(const DrawList& frame, int w, int h, GLuint target) {
    // The scene at its scale into its own target, stretched over the screen's before the
    // interface is drawn there at full resolution.
    const float scale = std::clamp(frame.sceneScale, 0.1f, 1.0f);
    // At least one pixel, since a narrow target could round to nothing: 4 * 0.1 rounds to 0. A
    // usual case is 1080 x 1920 at 0.5, which gives 540 x 960.
    const int sw = std::max(1, static_cast<int>(std::lround(w * scale)));
    const int sh = std::max(1, static_cast<int>(std::lround(h * scale)));
    // Compares the rounded sizes, not the scale: 400 x 300 at 0.999 rounds back to 400 x 300 and
    // is drawn straight into the target, without a needless copy. A frame without a camera has no
    // scene to shrink.
    const bool scaled = frame.hasCamera && (sw < w || sh < h);
    if (scaled) ResizeScene(sw, sh);
    if (frame.hasCamera) {
      Upload(frame);
      glActiveTexture(GL_TEXTURE0 + kBoneUnit);
      glBindTexture(GL_TEXTURE_2D, bones);
      if (frame.shadows) {
        // Not bound for sampling while it is drawn into: a software rasteriser would finish its
        // work before every draw that writes a picture some unit still samples.
        glActiveTexture(GL_TEXTURE0 + kShadowUnit);
        glBindTexture(GL_TEXTURE_2D, 0);
        DrawShadowMap(frame);
      }
      glActiveTexture(GL_TEXTURE0 + kShadowUnit);
      glBindTexture(GL_TEXTURE_2D, shadowMap);
      glActiveTexture(GL_TEXTURE0 + kPictureUnit);
    }
    // Bound only now, because resizing the scene target and drawing the shadow map both leave
    // other framebuffers bound.
    glBindFramebuffer(GL_FRAMEBUFFER, scaled ? sceneFramebuffer : target);
    glViewport(0, 0, scaled ? sw : w, scaled ? sh : h);
    glClearColor(frame.background.r, frame.background.g, frame.background.b, 1);
    glClearDepthf(1);
    // Depth writes must be on for the clear below to reach the depth buffer.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (frame.hasCamera) DrawScene(frame);
    if (scaled) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, sceneFramebuffer);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
      // Copies colour alone: the interface is drawn without depth, and GL allows linear stretching
      // for colour but not for depth.
      glBlitFramebuffer(0, 0, sw, sh, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_LINEAR);
      // The separate read and draw bindings become one again, and the viewport returns to full
      // size, so that DrawUi covers the whole target.
      glBindFramebuffer(GL_FRAMEBUFFER, target);
      glViewport(0, 0, w, h);
    }
    // Drawn with or without a camera; without one it lies over the plain background colour.
    DrawUi(frame, w, h);
  }

  // The frame's lamps as the shaders take them: place and range, and colour times intensity;
  // answers how many.
  static int PackLamps(const DrawList& frame, float* positions, float* colors) {
    // `positions` needs room for four floats a lamp and `colors` for three.
    const int points = static_cast<int>(frame.pointLights.size());
    for (int i = 0; i < points; ++i) {
      const PointLight& p = frame.pointLights[static_cast<size_t>(i)];
      std::memcpy(positions + 4 * i, &p.position, sizeof(Vec3));
      // The shaders divide by the range, so it is kept above zero; a lamp of range 0 then lights
      // next to nothing instead of dividing by zero.
      positions[4 * i + 3] = std::max(p.range, 1e-3f);
      colors[3 * i] = p.color.r * p.intensity;
      colors[3 * i + 1] = p.color.g * p.intensity;
      colors[3 * i + 2] = p.color.b * p.intensity;
    }
    return points;
  }

  // The scene's batches with the camera's view and the frame's lights, into the bound target.
  void DrawScene(const DrawList& frame) {
    // These are set anew for each frame because DrawUi turns the depth test and culling off at the
    // end of the one before.
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    // Read from right to left: the view takes a point from the world to the camera, then the
    // projection takes it to clip space.
    const Mat4 viewProjection = frame.projection * frame.view;
    float positions[4 * DrawList::kMaxPointLights] = {}, colors[3 * DrawList::kMaxPointLights] = {};
    const int points = PackLamps(frame, positions, colors);
    // Frame-wide settings, which DrawBatches applies when it first uses a variant in a pass. The
    // lamp counts given here are replaced by perBatch before anything is drawn.
    auto setUp = [&](SceneProgram& p) {
      glUniformMatrix4fv(p.uViewProjection, 1, GL_FALSE, &viewProjection[0][0]);
      glUniform3f(p.uSunDirection, frame.sunDirection.x, frame.sunDirection.y,
                  frame.sunDirection.z);
      glUniform3f(p.uSunColor, frame.sunColor.r, frame.sunColor.g, frame.sunColor.b);
      glUniform3f(p.uAmbient, frame.ambient.r, frame.ambient.g, frame.ambient.b);
      glUniform3f(p.uRimColor, frame.rimColor.r, frame.rimColor.g, frame.rimColor.b);
      glUniform3f(p.uCameraPosition, frame.cameraPosition.x, frame.cameraPosition.y,
                  frame.cameraPosition.z);
      glUniform1i(p.uPointCount, points);
      glUniform1i(p.uVertexLamps, 0);
      // With no lamps the arrays keep older values, which nothing reads because both counts are 0.
      if (points) {
        glUniform4fv(p.uPointPositionRange, points, positions);
        glUniform3fv(p.uPointColor, points, colors);
      }
      // Samplers take unit numbers, not texture names. The shadow map needs a unit of its own even
      // when shadows are off: GL refuses to draw when samplers of different types share a unit.
      glUniform1i(p.uTexture, kPictureUnit);
      glUniform1i(p.uBones, kBoneUnit);
      glUniform1i(p.uShadowMap, kShadowUnit);
      glUniform1i(p.uShadows, frame.shadows ? 1 : 0);
      glUniformMatrix4fv(p.uShadowMatrix, 1, GL_FALSE, &frame.shadowMatrix[0][0]);
    };
    // At a reduced scale the small batches take the lamps by their corners; the wide ones (the
    // ground), whose pools of lamplight would lose their shape, keep them per pixel.
    const bool cornerLamps = frame.sceneScale < 1;
    auto perBatch = [&](SceneProgram& p, const DrawBatch& batch) {
      // For example, at scale 0.5 with three lamps, a batch with a cover of 0.2 gets uPointCount 0
      // and uVertexLamps 3, while one with a cover of 1 gets 3 and 0. At full scale the lamps are
      // worked out per pixel for every batch.
      const bool byCorner = cornerLamps && batch.cover < 1;
      glUniform1i(p.uPointCount, byCorner ? 0 : points);
      glUniform1i(p.uVertexLamps, byCorner ? points : 0);
      glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture.get()));
      // The enum's number goes to the shader as it is, so the values of ShaderKind must keep
      // matching the modes that uMode tells apart.
      glUniform1i(p.uMode, static_cast<int>(batch.kind.shader));
      glUniform2f(p.uTextureScale, batch.kind.textureScale.x, batch.kind.textureScale.y);
      glUniform1f(p.uFogRadius, batch.kind.fogRadius);
      glUniform1f(p.uRimLight, batch.kind.rimLight);
    };
    // The solid batches go first and write depth, which then hides the parts of see-through
    // surfaces that lie behind them.
    DrawBatches(
        frame.batches, batchOffsets, scene,
        [](const DrawBatch& b) { return b.kind.shader != ShaderKind::Fog && !b.blended; }, setUp,
        perBatch);
    // What is see-through last, over what it shows through: the fading bodies, then the veil
    // (the list holds them in that order).
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through surfaces are still tested against the solid ones' depth but write none
    // themselves, so one of them does not cut away another drawn after it.
    glDepthMask(GL_FALSE);
    DrawBatches(
        frame.batches, batchOffsets, scene,
        [](const DrawBatch& b) { return b.kind.shader == ShaderKind::Fog || b.blended; }, setUp,
        perBatch);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
  }

  // The user interface over what is drawn, in order, with no depth, at `w` x `h` pixels.
  void DrawUi(const DrawList& frame, int w, int h) {
    // Needs the full-size target bound and its viewport set, which DrawFrame sees to. Later
    // batches cover earlier ones, as there is no depth to sort them by.
    if (frame.uiBatches.empty()) return;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(uScreen, static_cast<float>(w), static_cast<float>(h));
    glUniform1i(uUiTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVertices);
    // The vertices of all batches go up together, and each batch then draws its own range of them.
    // The attribute pointers set in Create stay valid, since new contents do not change the
    // buffer's name.
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(frame.uiVertices.size() * sizeof(UiVertex)),
                 frame.uiVertices.data(), GL_STREAM_DRAW);
    for (const UiBatch& b : frame.uiBatches) {
      glBindTexture(GL_TEXTURE_2D, TextureFor(b.texture.get()));
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(b.first), static_cast<GLsizei>(b.count));
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }

  // Drops what was not drawn for a while (meshes and pictures that went away).
  void Evict() {
    // Counted in frames, while Render calls this every 600th frame. At frame 600, an entry last
    // drawn in frame 299 goes (301 > 300) and one from frame 300 stays until the next round.
    // Anything drawn again after it was dropped is simply uploaded anew.
    constexpr uint64_t kKeep = 300;
    for (auto it = meshes.begin(); it != meshes.end();) {
      if (frame - it->second.lastFrame > kKeep) {
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.vertices);
        glDeleteBuffers(1, &it->second.indices);
        // Erasing ends the iterator, so the walk goes on from the one that erase answers.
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

// Mesa's rasterisers that draw on the CPU, by the names they give.
static bool IsSoftwareRasteriser() {
  // Asks the current context for its renderer's name; without an answer the renderer counts as
  // hardware.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (!name) return false;
  const std::string renderer(name);
  // Looked for anywhere in the name, since drivers put further details around it. Upper and lower
  // case must match.
  for (const char* software : {"llvmpipe", "softpipe", "SwiftShader", "swrast"})
    if (renderer.find(software) != std::string::npos) return true;
  return false;
}

// Builds everything that does not depend on a frame: shader variants, the interface's vertex
// layout, the white texel, the bone picture's name and the shadow map. The targets and the bone
// storage wait for the first frame that needs them. On failure it answers null with the reason in
// `error`, and State's destructor frees what was made so far.
std::unique_ptr<GlBackend> GlBackend::Create(std::function<void()> present, std::string* error) {
  auto state = std::make_unique<State>();
  state->software = IsSoftwareRasteriser();
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &state->maxTextureSize);
  for (int skinned = 0; skinned < 2; ++skinned) {
    // The index is the variant, 0 rigid and 1 skinned, just as DrawBatches picks it.
    if (!state->scene[skinned].Build(skinned, false, error)) return nullptr;
    if (!state->depth[skinned].Build(skinned, true, error)) return nullptr;
  }
  state->uiProgram = Link(kUiVertexShader, kUiFragmentShader, error);
  if (!state->uiProgram) return nullptr;
  state->uScreen = glGetUniformLocation(state->uiProgram, "uScreen");
  state->uUiTexture = glGetUniformLocation(state->uiProgram, "uTexture");
  glGenVertexArrays(1, &state->uiVao);
  glGenBuffers(1, &state->uiVertices);
  glBindVertexArray(state->uiVao);
  glBindBuffer(GL_ARRAY_BUFFER, state->uiVertices);
  const GLsizei uiStride = sizeof(UiVertex);
  glEnableVertexAttribArray(0);
  // The offsets 0, 8 and 16 spell out UiVertex: two floats of position, two of texture coordinate,
  // four of colour. A change to that struct must be followed here and in the interface's shader.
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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenTextures(1, &state->bones);
  glBindTexture(GL_TEXTURE_2D, state->bones);
  // The bone picture has a single level, and GL's default filter for shrinking expects the smaller
  // ones too; without this the texture would be incomplete. Blending between texels would also mix
  // unrelated matrix rows.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  if (!state->MakeShadowMap()) {
    if (error) *error = "the shadow map's depth target cannot be drawn into";
    return nullptr;
  }
  std::unique_ptr<GlBackend> backend(new GlBackend());
  backend->state_ = std::move(state);
  backend->present_ = std::move(present);
  return backend;
}

// Defined here, where State is a complete type, so that the owning pointer can destroy it.
GlBackend::~GlBackend() = default;

// Draws one frame and shows it. The picture is made in the offscreen target rather than the
// window's buffer, so ReadPixels can still read it after it has been presented.
void GlBackend::Render(const DrawList& frame, int width, int height) {
  State& s = *state_;
  // Raised before drawing, so that whatever is drawn gets this frame's number and counts as fresh
  // when Evict runs below.
  ++s.frame;
  s.Resize(width, height);
  s.DrawFrame(frame, width, height, s.framebuffer);
  s.hasFrame = true;
  if (s.frame % 600 == 0) s.Evict();

  // Show it: copy the offscreen picture to the window's buffer.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  // Both rectangles have the same size, so nothing is stretched and the nearest filter copies the
  // pixels exactly.
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  // The callback may be empty; the picture is then left in the window's buffer without being
  // presented from here.
  if (present_) present_();
}

bool GlBackend::software() const {
  return state_->software;
}

int GlBackend::maxTextureSize() const {
  return state_->maxTextureSize;
}

// Waits until the GPU has carried out all commands given so far.
void GlBackend::Finish() {
  glFinish();
}

// Gives the last rendered frame as RGBA rows from the top, at the size it was rendered with.
// Before the first Render it answers false and leaves the arguments alone. Reading makes the CPU
// wait for the GPU to finish the picture.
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
  // Rows are copied in reverse order: with a height of 3, row 0 of the answer comes from raw row
  // 2, row 1 from row 1 and row 2 from row 0.
  const size_t row = static_cast<size_t>(width) * 4;
  for (int y = 0; y < height; ++y)
    std::memcpy(rgba.data() + y * row, raw.data() + (height - 1 - y) * row, row);
  // The picture is opaque whatever the blending left in its alpha.
  for (size_t i = 3; i < rgba.size(); i += 4)
    rgba[i] = 255;
  return true;
}

}  // namespace nf
