#include "platform/render/Renderer.h"

#include "platform/app/Application.h"
#include "platform/console/Console.h"
#include "platform/reflect/LoadContext.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"

#include <stb_image_write.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace nf {

namespace {

Color operator*(const Color& a, const Color& b) {
  return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// A lit material's rim glow as drawn: none for a value that is not a positive number.
float RimLightOf(const Material& m) {
  if (m.shader != ShaderKind::Lit) return 0;
  const float rim = m.GetFloat(Material::kRimLight);
  return std::isfinite(rim) && rim > 0 ? rim : 0;
}

MaterialKind KindOf(const Material& m) {
  return {m.shader, m.mainTexture.get(), m.mainTextureScale,
          m.shader == ShaderKind::Fog ? m.GetFloat(Material::kFogRadius) : 0, RimLightOf(m)};
}

}  // namespace

// Which batch of a list draws a mesh with a material kind; one entry per batch.
struct Renderer::BatchIndex {
  struct Key {
    uint64_t mesh;
    MaterialKind kind;
    bool skinned;  // the same mesh drawn rigid and bent by bones draws in two batches
    bool blended;  // and see-through apart from opaque
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    size_t operator()(const Key& k) const {
      size_t h = std::hash<uint64_t>()(k.mesh);
      auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
      mix(static_cast<size_t>(k.kind.shader));
      mix(std::hash<const void*>()(k.kind.texture));
      mix(std::hash<float>()(k.kind.textureScale.x));
      mix(std::hash<float>()(k.kind.textureScale.y));
      mix(std::hash<float>()(k.kind.fogRadius));
      mix(std::hash<float>()(k.kind.rimLight));
      // A faded renderer's key differs by `blended` alone, and only for a moment: left out of
      // the hash, it costs the opaque ones nothing.
      mix(k.skinned);
      return h;
    }
  };
  std::unordered_map<Key, size_t, KeyHash> map;
  // Last frame's batches, emptied, so that their instance lists keep their room.
  std::vector<DrawBatch> spare;
  // Neighbouring renderers (the parts of one figure) often share a batch.
  std::optional<Key> lastKey;
  size_t lastBatch = 0;

  // Empties the list for a new frame, keeping its batches' room.
  void Begin(std::vector<DrawBatch>& list) {
    for (DrawBatch& b : list) {
      b.mesh.reset();
      b.texture.reset();
      b.instances.clear();
      b.cover = 0;
      spare.push_back(std::move(b));
    }
    list.clear();
    map.clear();
    lastKey.reset();
  }

  DrawBatch& For(std::vector<DrawBatch>& list, const std::shared_ptr<const Mesh>& mesh,
                 const MaterialKind& kind, const std::shared_ptr<const Texture>& texture,
                 bool skinned, bool blended = false) {
    const Key key{mesh->id(), kind, skinned, blended};
    if (!lastKey || !(*lastKey == key)) {
      auto [it, added] = map.try_emplace(key, list.size());
      if (added) {
        if (spare.empty()) {
          list.push_back({});
        } else {
          list.push_back(std::move(spare.back()));
          spare.pop_back();
        }
        DrawBatch& b = list.back();
        b.mesh = mesh;
        b.kind = kind;
        b.texture = texture;
        b.skinned = skinned;
        b.blended = blended;
      }
      lastKey = key;
      lastBatch = it->second;
    }
    return list[lastBatch];
  }
};

// The fog's meshes cut to what it darkens: the triangles across the edge of the clear disc
// split into smaller pieces, the pieces wholly inside it left out. Inside it the veil is
// fully transparent, so the picture is the same and the rasteriser shades none of those pixels.
struct Renderer::VeilCache {
  struct Entry {
    uint64_t source = 0;
    uint32_t version = 0;
    Mat4 world{1};
    float radius = 0;
    std::shared_ptr<Mesh> mesh;
    bool used = false;
  };
  std::vector<Entry> entries;

  // Pieces across the disc's edge are split down to this many times finer than its radius,
  // a source triangle at most this many times over (4096 pieces).
  static constexpr float kPiecesPerRadius = 16;
  static constexpr int kMostSplits = 6;
  // The fog's soft rim starts this far inside its radius (the shader's smoothstep), less a
  // margin for the rounding of the distances the two sides work out.
  static constexpr float kRimInside = 0.75f + 0.05f;

  // A fog whose radius or place changes (a pulsing one) has its mesh remade in place: one
  // mesh, changed, is uploaded again, where a new one each frame would pile up.
  std::shared_ptr<const Mesh> For(const std::shared_ptr<const Mesh>& source, const Mat4& world,
                                  float radius) {
    const float clear = radius - kRimInside;
    if (!std::isfinite(clear) || clear <= 0 || source->skinned() || !source->Valid()) return source;
    Entry* reuse = nullptr;
    for (Entry& e : entries) {
      if (e.used || e.source != source->id()) continue;
      if (e.version == source->version() && e.world == world && e.radius == radius) {
        e.used = true;
        return e.mesh;
      }
      reuse = &e;
    }
    if (!reuse) {
      entries.push_back({source->id(), 0, world, radius, std::make_shared<Mesh>(), false});
      reuse = &entries.back();
    }
    reuse->version = source->version();
    reuse->world = world;
    reuse->radius = radius;
    reuse->used = true;
    Cut(*source, world, clear, *reuse->mesh);
    return reuse->mesh;
  }

  // Forgets the meshes of fogs not drawn since the last call.
  void Sweep() {
    entries.erase(
        std::remove_if(entries.begin(), entries.end(), [](const Entry& e) { return !e.used; }),
        entries.end());
    for (Entry& e : entries)
      e.used = false;
  }

  // A corner of a piece: where it is on the source mesh and in the world's ground plane.
  struct Corner {
    Vec3 position, normal;
    Vec2 uv;
    Vec2 ground;
  };

  static Corner Middle(const Corner& a, const Corner& b) {
    return {(a.position + b.position) * 0.5f, (a.normal + b.normal) * 0.5f, (a.uv + b.uv) * 0.5f,
            (a.ground + b.ground) * 0.5f};
  }

  // How far a triangle in the ground plane comes to a point: 0 when it covers it.
  static float Reach(const Vec2& p, const Vec2 (&t)[3]) {
    auto side = [](const Vec2& a, const Vec2& b, const Vec2& q) {
      return (b.x - a.x) * (q.y - a.y) - (b.y - a.y) * (q.x - a.x);
    };
    const float s0 = side(t[0], t[1], p), s1 = side(t[1], t[2], p), s2 = side(t[2], t[0], p);
    if ((s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0)) return 0;
    float best = std::numeric_limits<float>::max();
    for (int k = 0; k < 3; ++k) {
      const Vec2 a = t[k], e = t[(k + 1) % 3] - a;
      const float along = glm::dot(e, e) > 0 ? glm::dot(p - a, e) / glm::dot(e, e) : 0;
      best = std::min(best, glm::length(p - (a + e * std::clamp(along, 0.0f, 1.0f))));
    }
    return best;
  }

  struct Cutter {
    Mesh& into;
    Vec2 centre;
    float clear, finest;

    void Add(const Corner& c) {
      into.vertices.push_back(c.position);
      into.normals.push_back(c.normal);
      into.uv.push_back(c.uv);
    }

    // Keeps a piece clear of the disc whole, drops one all inside it (the disc is convex), and
    // splits one across its edge in four, down to pieces `finest` across.
    void Piece(const Corner& a, const Corner& b, const Corner& c, int splits = 0) {
      auto inside = [&](const Corner& k) { return glm::length(k.ground - centre) < clear; };
      if (inside(a) && inside(b) && inside(c)) return;
      const Vec2 flat[3] = {a.ground, b.ground, c.ground};
      const float longest =
          std::max({glm::length(flat[1] - flat[0]), glm::length(flat[2] - flat[1]),
                    glm::length(flat[0] - flat[2])});
      if (longest > finest && splits < kMostSplits && Reach(centre, flat) < clear) {
        const Corner ab = Middle(a, b), bc = Middle(b, c), ca = Middle(c, a);
        Piece(a, ab, ca, splits + 1);
        Piece(ab, b, bc, splits + 1);
        Piece(ca, bc, c, splits + 1);
        Piece(ab, bc, ca, splits + 1);
        return;
      }
      const uint32_t first = static_cast<uint32_t>(into.vertices.size());
      Add(a);
      Add(b);
      Add(c);
      into.triangles.insert(into.triangles.end(), {first, first + 1, first + 2});
    }
  };

  static void Cut(const Mesh& source, const Mat4& world, float clear, Mesh& into) {
    into.vertices.clear();
    into.normals.clear();
    into.uv.clear();
    into.triangles.clear();
    into.winding = source.winding;
    const bool hasNormals = source.normals.size() == source.vertices.size();
    const bool hasUv = source.uv.size() == source.vertices.size();
    Cutter cutter{into, Vec2(world[3].x, world[3].z), clear, clear / kPiecesPerRadius};
    auto corner = [&](uint32_t i) {
      const Vec3 p(world * Vec4(source.vertices[i], 1));
      return Corner{source.vertices[i], hasNormals ? source.normals[i] : Vec3(0, 1, 0),
                    hasUv ? source.uv[i] : Vec2(0, 0), Vec2(p.x, p.z)};
    };
    for (size_t t = 0; t + 2 < source.triangles.size(); t += 3)
      cutter.Piece(corner(source.triangles[t]), corner(source.triangles[t + 1]),
                   corner(source.triangles[t + 2]));
    // A source without normals has them made from its faces, as it would have been drawn.
    if (!hasNormals) into.RecalculateNormals();
    into.Changed();
  }
};

Renderer::Renderer(Application& app)
    : app_(app),
      backend_(std::make_unique<NullRenderBackend>()),
      batchIndex_(std::make_unique<BatchIndex>()),
      shadowIndex_(std::make_unique<BatchIndex>()),
      veils_(std::make_unique<VeilCache>()) {}

Renderer::~Renderer() {
  for (MeshRenderer* r : renderers_)
    r->renderer_ = nullptr;
  for (Camera* c : cameras_)
    c->renderer_ = nullptr;
  for (Light* l : lights_)
    l->renderer_ = nullptr;
}

void Renderer::SetBackend(std::unique_ptr<RenderBackend> backend) {
  backend_ = backend ? std::move(backend) : std::make_unique<NullRenderBackend>();
  scaledWidth_ = scaledHeight_ = 0;  // the next frame starts the scale for this renderer
}

int Renderer::maxPictureSide() const {
  const int limit = backend_->maxTextureSize();
  return limit > 0 ? std::min(limit, Texture::kMaxSide) : Texture::kMaxSide;
}

void Renderer::Add(MeshRenderer& r) {
  r.renderer_ = this;
  r.index_ = renderers_.size();
  renderers_.push_back(&r);
}

void Renderer::Remove(MeshRenderer& r) {
  if (r.renderer_ != this) return;
  // Swap with the last: the draw order within a batch does not matter.
  MeshRenderer* last = renderers_.back();
  renderers_[r.index_] = last;
  last->index_ = r.index_;
  renderers_.pop_back();
  r.renderer_ = nullptr;
}

template <class T>
static void AddOnce(std::vector<T*>& list, T& item) {
  if (std::find(list.begin(), list.end(), &item) == list.end()) list.push_back(&item);
}
template <class T>
static void RemoveFrom(std::vector<T*>& list, T& item) {
  auto it = std::find(list.begin(), list.end(), &item);
  if (it != list.end()) list.erase(it);
}

void Renderer::Add(Camera& c) {
  c.renderer_ = this;
  AddOnce(cameras_, c);
}
void Renderer::Remove(Camera& c) {
  RemoveFrom(cameras_, c);
  c.renderer_ = nullptr;
}
void Renderer::Add(Light& l) {
  l.renderer_ = this;
  AddOnce(lights_, l);
}
void Renderer::Remove(Light& l) {
  RemoveFrom(lights_, l);
  l.renderer_ = nullptr;
}

// The full mesh near the camera, the light one beyond the renderer's distance.
// The planes of a view (a camera's, or the sun's shadow map), to leave out what lies wholly
// outside it; one that is off sees everything.
struct Renderer::Culling {
  Vec4 planes[6];
  bool on = false;

  static Culling Of(const Mat4& viewProjection, bool on) {
    Culling c;
    c.on = on;
    if (!on) return c;
    const Mat4 t = glm::transpose(viewProjection);
    for (int i = 0; i < 3; ++i) {
      c.planes[2 * i] = t[3] + t[i];
      c.planes[2 * i + 1] = t[3] - t[i];
    }
    for (Vec4& p : c.planes)
      p /= std::max(glm::length(Vec3(p)), 1e-12f);
    return c;
  }
  bool Sees(const Vec3& centre, float radius) const {
    if (!on) return true;
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

const std::shared_ptr<const Mesh>& Renderer::DrawnMesh(const SkinnedMeshRenderer& r,
                                                       const DrawList& f) {
  const std::shared_ptr<const Mesh>& full = r.drawnMesh();
  if (!r.lodMesh || !f.hasCamera) return full;
  const Vec3 d = r.transform().position() - f.cameraPosition;
  return glm::dot(d, d) > r.lodDistance * r.lodDistance ? r.lodMesh : full;
}

// Appends the renderer's bone matrices (bone from bound pose, in world space) to the frame; a
// bone that went away holds the mesh where the renderer is.
uint32_t Renderer::AddBones(const SkinnedMeshRenderer& r, DrawList& f) {
  const uint32_t first = static_cast<uint32_t>(f.bones.size());
  const size_t count = r.boneCount();
  for (size_t i = 0; i < count; ++i) {
    const Mat4 m = r.BoneMatrix(i);
    f.bones.emplace_back(m[0][0], m[1][0], m[2][0], m[3][0]);
    f.bones.emplace_back(m[0][1], m[1][1], m[2][1], m[3][1]);
    f.bones.emplace_back(m[0][2], m[1][2], m[2][2], m[3][2]);
  }
  return first;
}

Mat4 Renderer::FitShadow(const Camera& camera, const Vec3& sunDirection, int mapSize) {
  // The light's frame: x and y across the map, z along the light.
  const Vec3 f = glm::normalize(sunDirection);
  const Vec3 up = std::abs(f.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Vec3 r = glm::normalize(glm::cross(up, f));
  const Vec3 u = glm::cross(f, r);
  // What the camera sees of the ground: where its corner rays meet it, or how far the shadows
  // reach where they do not; and the camera's own place.
  const Vec2 size = camera.app().screenSize();
  std::vector<Vec3> points{camera.transform().position()};
  for (const Vec2 corner : {Vec2(0, 0), Vec2(size.x, 0), Vec2(0, size.y), size}) {
    const Ray ray = camera.ScreenPointToRay(corner);
    float reach = kShadowDistance;
    if (ray.direction.y < -1e-4f) reach = std::min(reach, (ray.origin.y - 0.0f) / -ray.direction.y);
    points.push_back(ray.origin + ray.direction * reach);
  }
  Vec3 lo(1e30f), hi(-1e30f);
  for (const Vec3& p : points) {
    const Vec3 l(glm::dot(r, p), glm::dot(u, p), glm::dot(f, p));
    lo = glm::min(lo, l);
    hi = glm::max(hi, l);
  }
  // A margin for what stands at the edges, and room towards the light for what casts from
  // outside the view (a tower behind the camera).
  constexpr float kMargin = 3, kCasterRoom = 30;
  lo -= Vec3(kMargin, kMargin, kCasterRoom);
  hi += Vec3(kMargin, kMargin, kMargin);
  // A square map of a size that changes in steps, moved in whole texels.
  float half = std::max(hi.x - lo.x, hi.y - lo.y) * 0.5f;
  half = std::ceil(half / 2) * 2;
  const float texel = 2 * half / static_cast<float>(mapSize);
  Vec2 centre((lo.x + hi.x) * 0.5f, (lo.y + hi.y) * 0.5f);
  centre = glm::floor(centre / texel) * texel;
  const float depthMiddle = (lo.z + hi.z) * 0.5f, depthHalf = (hi.z - lo.z) * 0.5f;
  Mat4 m(1);
  for (int c = 0; c < 3; ++c) {
    m[c][0] = r[c] / half;
    m[c][1] = u[c] / half;
    m[c][2] = f[c] / depthHalf;
  }
  m[3][0] = -centre.x / half;
  m[3][1] = -centre.y / half;
  m[3][2] = -depthMiddle / depthHalf;
  return m;
}

bool Renderer::shadows() const {
  const int mode =
      shadowsMode_ != kShadowsAuto ? shadowsMode_ : app_.settings().GetInt(kShadowsKey);
  if (mode == kShadowsOn) return true;
  if (mode == kShadowsOff) return false;
  return !backend_->software();
}

void Renderer::Collect() {
  DrawList& f = frame_;
  batchIndex_->Begin(f.batches);
  shadowIndex_->Begin(f.shadowBatches);
  f.bones.clear();
  f.culled = 0;
  f.pointLights.clear();
  f.instanceCount = 0;
  f.ambient = ambient_;
  Camera* camera = Camera::main(app_);
  f.hasCamera = camera != nullptr;
  if (camera) {
    f.view = camera->viewMatrix();
    f.projection = camera->projectionMatrix();
    f.cameraPosition = camera->transform().position();
    f.background = camera->backgroundColor;
  }
  f.sunColor = Color::Black();
  bool haveSun = false, haveAmbient = false;
  float sunStrength = 0;
  for (Light* l : lights_) {
    const Color c{l->color.r * l->intensity, l->color.g * l->intensity, l->color.b * l->intensity,
                  1};
    if (l->type == LightType::Ambient) {
      if (!haveAmbient) f.ambient = Color::Black();
      haveAmbient = true;
      f.ambient = {f.ambient.r + c.r, f.ambient.g + c.g, f.ambient.b + c.b, 1};
    } else if (l->type == LightType::Directional) {
      // One directional light shines and casts shadows: the strongest (the moon once the
      // setting sun has dimmed below it).
      const float strength = c.r + c.g + c.b;
      if (!haveSun || strength > sunStrength) {
        haveSun = true;
        sunStrength = strength;
        f.sunDirection = l->transform().forward();
        f.sunColor = c;
      }
    } else if (l->type == LightType::Point &&
               f.pointLights.size() < static_cast<size_t>(DrawList::kMaxPointLights)) {
      f.pointLights.push_back({l->transform().position(), l->color, l->intensity, l->range});
    }
  }
  f.shadows = camera && sunStrength > 0 && shadows();
  if (f.shadows) f.shadowMatrix = FitShadow(*camera, f.sunDirection, DrawList::kShadowMapSize);

  // Batches by mesh and material kind, of what the camera can see, and of what casts shadows
  // into the sun's map.
  const Culling view = Culling::Of(f.projection * f.view, f.hasCamera);
  const Culling sun = Culling::Of(f.shadowMatrix, f.shadows);
  for (MeshRenderer* r : renderers_) {
    const SkinnedMeshRenderer* skin = r->skin_;
    const std::shared_ptr<const Mesh>& mesh = skin ? DrawnMesh(*skin, f) : r->drawnMesh();
    if (!mesh || mesh->triangles.empty()) continue;
    const Mat4 world = r->transform().localToWorldMatrix();
    // A skinned mesh's bones carry it about its object: room for a stride or a fall.
    const Mesh::Bounds& bounds = mesh->bounds();
    const float scale = std::max(
        {glm::length(Vec3(world[0])), glm::length(Vec3(world[1])), glm::length(Vec3(world[2]))});
    const Vec3 centre(world * Vec4(bounds.centre, 1));
    const float radius = skin ? bounds.radius * scale * 1.3f + 0.3f : bounds.radius * scale;
    const Material& m = r->drawnMaterial();
    const bool seen = view.Sees(centre, radius);
    // A lit renderer faded below full cover is blended over the rest and leaves no shadow.
    const bool blended = m.shader == ShaderKind::Lit && r->color.a < 1;
    const bool casts = f.shadows && r->castShadows && m.shader == ShaderKind::Lit && !blended &&
                       sun.Sees(centre, radius);
    if (!seen && !casts) {
      ++f.culled;
      continue;
    }
    const bool skinned = skin && mesh->skinned();
    const DrawInstance instance{skinned ? Mat4(1) : world, m.color * r->color,
                                skinned ? AddBones(*skin, f) : 0};
    if (seen) {
      const MaterialKind kind = KindOf(m);
      const std::shared_ptr<const Mesh> drawn =
          m.shader == ShaderKind::Fog ? veils_->For(mesh, world, kind.fogRadius) : mesh;
      DrawBatch& batch = batchIndex_->For(f.batches, drawn, kind, m.mainTexture, skinned, blended);
      batch.instances.push_back(instance);
      const float away = glm::length(centre - f.cameraPosition);
      batch.cover = std::max(batch.cover, away > radius ? radius / away : 1.0f);
      ++f.instanceCount;
    } else {
      ++f.culled;
    }
    if (casts) {
      // Shadows need no detail: a skinned figure casts with its light mesh.
      const std::shared_ptr<const Mesh>& caster = skin && skin->lodMesh ? skin->lodMesh : mesh;
      shadowIndex_
          ->For(f.shadowBatches, caster, MaterialKind{}, nullptr, skinned && caster->skinned())
          .instances.push_back(instance);
    }
  }
  for (SceneContributor* c : sceneContributors_)
    c->AddInstances(*this);
  const auto veils =
      std::stable_partition(f.batches.begin(), f.batches.end(),
                            [](const DrawBatch& b) { return b.kind.shader != ShaderKind::Fog; });
  // The see-through bodies after the opaque ones and before the veil over them all.
  if (std::any_of(f.batches.begin(), veils, [](const DrawBatch& b) { return b.blended; }))
    std::stable_partition(f.batches.begin(), veils, [](const DrawBatch& b) { return !b.blended; });
  // What spreads over the view (the ground) last among the opaque: the depth of what stands on
  // it then spares the rasteriser the shading of the ground's hidden pixels.
  const auto blendedBodies =
      std::find_if(f.batches.begin(), veils, [](const DrawBatch& b) { return b.blended; });
  auto small = [](const DrawBatch& b) { return b.cover < 1; };
  if (f.hasCamera && !std::all_of(f.batches.begin(), blendedBodies, small))
    std::stable_partition(f.batches.begin(), blendedBodies, small);
  veils_->Sweep();
}

void Renderer::AddInstance(const std::shared_ptr<const Mesh>& mesh, const Material& material,
                           const Mat4& world, const Color& color, bool blended) {
  if (!mesh || mesh->triangles.empty() || material.shader == ShaderKind::Fog) return;
  DrawBatch& batch = batchIndex_->For(frame_.batches, mesh, KindOf(material), material.mainTexture,
                                      false, blended);
  batch.instances.push_back({world, material.color * color, 0});
  ++frame_.instanceCount;
}

void Renderer::RemoveSceneContributor(SceneContributor& c) {
  sceneContributors_.erase(std::remove(sceneContributors_.begin(), sceneContributors_.end(), &c),
                           sceneContributors_.end());
}

void Renderer::RemoveContributor(DrawContributor& c) {
  contributors_.erase(std::remove(contributors_.begin(), contributors_.end(), &c),
                      contributors_.end());
}

void Renderer::Draw() {
  Collect();
  frame_.uiVertices.clear();
  frame_.uiBatches.clear();
  for (DrawContributor* c : contributors_)
    c->AddToFrame(frame_);
  const Vec2 size = app_.screenSize();
  const int width = static_cast<int>(size.x), height = static_cast<int>(size.y);
  frame_.sceneScale = ChooseScale(width, height);
  backend_->Render(frame_, width, height);
}

float Renderer::ChooseScale(int width, int height) {
  const auto now = std::chrono::steady_clock::now();
  const double since = lastDraw_ == std::chrono::steady_clock::time_point{}
                           ? 0
                           : std::chrono::duration<double>(now - lastDraw_).count();
  lastDraw_ = now;
  const int stored = app_.settings().GetInt(kRenderScaleKey);
  const float forced = forcedScale_ > 0 ? forcedScale_ : static_cast<float>(stored) / 100;
  if (forced != appliedForce_) {
    appliedForce_ = forced;
    scale_.Force(forced);
  }
  if (width != scaledWidth_ || height != scaledHeight_) {
    // A new screen (or a turned one) starts from its own pixel count.
    scaledWidth_ = width;
    scaledHeight_ = height;
    scale_.Start(width, height, backend_->software());
    return scale_.scale();
  }
  return scale_.Observe(since);
}

bool Renderer::Screenshot(const std::filesystem::path& file, std::string* error) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!backend_->ReadPixels(w, h, rgba)) {
    if (error)
      *error = std::string("the ") + backend_->name() +
               " renderer keeps no picture; run with a window (SDL_VIDEODRIVER=offscreen draws "
               "without a display)";
    return false;
  }
  if (!stbi_write_png(file.c_str(), w, h, 4, rgba.data(), w * 4)) {
    if (error) *error = "cannot write " + file.string();
    return false;
  }
  return true;
}

void Renderer::RegisterCommands(Console& console) {
  console.Register({"screenshot", "screenshot FILE", "writes a PNG of the last frame drawn",
                    [this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: screenshot FILE");
                      std::string error;
                      if (!Screenshot(args[0], &error)) throw DataError(error);
                      return Json{{"file", args[0]}, {"drawCalls", drawCalls()}};
                    }});
}

void RegisterRenderTypes(TypeRegistry& types) {
  types.Register<Camera>();
  types.Register<Light>();
  types.Register<MeshRenderer>();
  types.Register<SkinnedMeshRenderer>();
}

}  // namespace nf
