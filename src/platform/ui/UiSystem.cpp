#include "platform/ui/UiSystem.h"

#include "platform/app/Application.h"
#include "platform/audio/Audio.h"
#include "platform/console/Console.h"
#include "platform/input/Input.h"
#include "platform/reflect/Reflect.h"
#include "platform/resources/Resources.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Font.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace nf {

namespace {

// The component on the object or its parents that takes pointer notifications.
Component* HandlerOf(GameObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->gameObject().components())
      if (c->isActiveAndEnabled() && dynamic_cast<PointerHandler*>(c.get())) return c.get();
  }
  return nullptr;
}

// The element around a handler that follows drags and so takes a drag from it: none when the
// handler follows drags itself (a joystick inside pages keeps its own).
Component* DragOwnerOf(Component* handler) {
  const auto* own = dynamic_cast<PointerHandler*>(handler);
  if (!own || own->FollowsDrags()) return nullptr;
  for (Transform* t = &handler->gameObject().transform(); t; t = t->parent()) {
    for (const auto& c : t->gameObject().components()) {
      const auto* h = dynamic_cast<PointerHandler*>(c.get());
      if (c.get() != handler && h && c->isActiveAndEnabled() && h->FollowsDrags()) return c.get();
    }
  }
  return nullptr;
}

// The part of `box` inside `clip`; empty (zero size) when they do not meet.
Rect Clipped(const Rect& box, const Rect& clip) {
  const Vec2 lo = glm::max(box.min, clip.min), hi = glm::min(box.max(), clip.max());
  return {lo, glm::max(hi - lo, Vec2(0, 0))};
}

bool Within(const Rect& inner, const Rect& outer) {
  const float slack = 0.5f;
  return inner.min.x >= outer.min.x - slack && inner.min.y >= outer.min.y - slack &&
         inner.max().x <= outer.max().x + slack && inner.max().y <= outer.max().y + slack;
}

// The names from the root object down, as the console names objects.
std::string ObjectPath(const GameObject& o) {
  std::string path = o.name();
  for (const Transform* t = o.transform().parent(); t; t = t->parent())
    path = t->gameObject().name() + "/" + path;
  return path;
}

bool IsUnder(const GameObject& o, const GameObject& ancestor) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (&t->gameObject() == &ancestor) return true;
  return false;
}

Selectable* SelectableOf(GameObject* o) {
  for (Transform* t = o ? &o->transform() : nullptr; t; t = t->parent()) {
    if (auto* s = t->gameObject().GetComponent<Selectable>(); s && s->isActiveAndEnabled())
      return s->interactable ? s : nullptr;
  }
  return nullptr;
}

}  // namespace

void UiSystem::SetInterfaceScale(float scale) {
  interfaceScale_ =
      std::isfinite(scale) ? std::clamp(scale, kMinInterfaceScale, kMaxInterfaceScale) : 1.0f;
}

UiSystem::UiSystem(Application& app) : app_(app) {
  if (auto* r = app_.system<Renderer>()) r->AddContributor(*this);
}

UiSystem::~UiSystem() {
  for (Canvas* c : canvases_)
    c->system_ = nullptr;
  if (auto* r = app_.system<Renderer>()) r->RemoveContributor(*this);
}

std::filesystem::path UiSystem::FontFile() const {
  const auto own = app_.config().assetsDir / "fonts" / "DejaVuSans.ttf";
  return std::filesystem::exists(own) ? own : std::filesystem::path(NIGHTFALL_FONT_FILE);
}

bool UiSystem::LoadFont(std::string* error) {
  if (!font_) font_ = Font::Load(FontFile(), error);
  return font_ != nullptr;
}

Font* UiSystem::font() {
  // Drawing runs every frame: a font that cannot be read is reported once, not thrown.
  if (!font_ && !fontFailed_) {
    std::string error;
    if (!LoadFont(&error)) {
      fontFailed_ = true;
      app_.log().Error(error);
    }
  }
  return font_.get();
}

void UiSystem::Add(Canvas& c) {
  c.system_ = this;
  if (std::find(canvases_.begin(), canvases_.end(), &c) == canvases_.end()) canvases_.push_back(&c);
}

void UiSystem::Remove(Canvas& c) {
  canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), &c), canvases_.end());
  c.system_ = nullptr;
}

void UiSystem::ForEachGraphic(const std::function<void(Graphic&, const Rect&)>& visit) const {
  std::vector<Canvas*> order = canvases_;
  std::stable_sort(order.begin(), order.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  std::function<void(Transform&, Rect)> walk = [&](Transform& t, Rect clip) {
    GameObject& o = t.gameObject();
    if (!o.activeInHierarchy()) return;
    for (const auto& c : o.components())
      if (auto* g = dynamic_cast<Graphic*>(c.get()); g && g->isActiveAndEnabled()) visit(*g, clip);
    if (auto* m = o.GetComponent<Mask>(); m && m->isActiveAndEnabled()) {
      if (auto* r = o.GetComponent<RectTransform>()) {
        const Rect own = r->screenRect();
        const Vec2 lo = glm::max(clip.min, own.min), hi = glm::min(clip.max(), own.max());
        clip = {lo, glm::max(hi - lo, Vec2(0, 0))};
      }
    }
    for (size_t i = 0; i < t.children().size(); ++i)
      walk(*t.children()[i], clip);
  };
  const Rect everything{{-1e9f, -1e9f}, {2e9f, 2e9f}};
  for (Canvas* c : order)
    walk(c->transform(), everything);
}

void UiSystem::Layout() {
  for (Canvas* c : canvases_) {
    const Rect area = c->rect();
    const bool portrait = area.size.y > area.size.x;
    std::function<void(Transform&)> walk = [&](Transform& t) {
      if (!t.gameObject().activeInHierarchy()) return;
      if (auto* p = t.gameObject().GetComponent<PortraitLayout>(); p && p->isActiveAndEnabled())
        p->Apply(portrait);
      for (const auto& c : t.gameObject().components())
        if (auto* b = dynamic_cast<Beside*>(c.get()); b && b->isActiveAndEnabled()) b->Arrange();
      // Parents first: a list inside a list takes its place before it arranges its own.
      if (auto* g = t.gameObject().GetComponent<LayoutGroup>(); g && g->isActiveAndEnabled())
        g->Arrange();
      for (Transform* child : t.children())
        walk(*child);
    };
    // Twice: an element placed beside one that comes later in the tree sees that one's place
    // of this frame on the second walk.
    walk(c->transform());
    walk(c->transform());
  }
}

Graphic* UiSystem::HitTest(const Vec2& screen) const {
  Graphic* hit = nullptr;
  // The last drawn is on top: keep the last match.
  ForEachGraphic([&](Graphic& g, const Rect& clip) {
    if (!g.raycastTarget || !clip.Contains(screen)) return;
    if (RectTransform* r = g.rectTransform(); r && r->screenRect().Contains(screen)) hit = &g;
  });
  return hit;
}

float UiSystem::PixelsPerDp() const {
  const Vec2 screen = app_.screenSize();
  return std::max(std::min(screen.x, screen.y), 0.0f) / 360;
}

std::vector<UiSystem::Control> UiSystem::Controls(const GameObject* except) const {
  struct Drawn {
    GameObject* object;
    Rect box, clip;
    Component* handler;
  };
  std::vector<Drawn> drawn;
  ForEachGraphic([&](Graphic& g, const Rect& clip) {
    RectTransform* r = g.rectTransform();
    if (!g.raycastTarget || !r) return;
    if (except && IsUnder(g.gameObject(), *except)) return;
    drawn.push_back(
        {&g.gameObject(), Clipped(r->screenRect(), clip), clip, HandlerOf(&g.gameObject())});
  });
  std::vector<Control> out;
  for (size_t i = 0; i < drawn.size(); ++i) {
    GameObject* o = drawn[i].handler ? &drawn[i].handler->gameObject() : nullptr;
    auto* r = o ? o->GetComponent<RectTransform>() : nullptr;
    if (!r || std::any_of(out.begin(), out.end(), [&](const Control& c) { return c.object == o; }))
      continue;
    const Rect box = Clipped(r->screenRect(), drawn[i].clip);
    // Less than half a pixel showing is out of a finger's reach (a page's edge at its mask).
    if (box.size.x < 0.5f || box.size.y < 0.5f) continue;
    // A target drawn later over all of it, outside the control itself, takes every press.
    bool covered = false;
    for (size_t j = i + 1; j < drawn.size() && !covered; ++j)
      covered = !IsUnder(*drawn[j].object, *o) && Within(box, drawn[j].box);
    if (!covered) out.push_back({o, box});
  }
  return out;
}

bool UiSystem::IsPointerOverGameObject(int pointerId) const {
  const Input* input = app_.system<Input>();
  if (!input) return false;
  if (pointerId < 0) return HitTest(input->mousePosition()) != nullptr;
  for (const Touch& t : input->touches())
    if (t.fingerId == pointerId) return HitTest(t.position) != nullptr;
  return false;
}

UiSystem::Pointer* UiSystem::FindPointer(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

bool UiSystem::StillHolds(const Pointer& p) {
  const Component* c = p.handler.get();
  if (!c || !c->isActiveAndEnabled()) return false;
  if (const auto* s = dynamic_cast<const Selectable*>(c); s && !s->interactable) return false;
  const Graphic* g = p.target.get();
  if (!g || !g->isActiveAndEnabled() || !g->raycastTarget) return false;
  const RectTransform* r = g->rectTransform();
  const Canvas* canvas = r ? r->canvas() : nullptr;
  return canvas && canvas->isActiveAndEnabled();
}

void UiSystem::EndPress(int pointerId) {
  Pointer* p = FindPointer(pointerId);
  if (!p) return;
  Component* c = p->handler.get();
  const PointerEvent e{pointerId, p->lastPosition, p->pressPosition, {0, 0}, true};
  // Forgotten before the handler runs: what it does (hide more) cannot end the press twice.
  p->handler = nullptr;
  p->target = nullptr;
  if (auto* handler = dynamic_cast<PointerHandler*>(c)) handler->OnPointerUp(e);
}

void UiSystem::EndStalePresses() {
  // Called for every component switched off while a finger is down (a crowd dying under a held
  // joystick), so the common answer, nothing stale, costs no allocation.
  const auto stale = [](const Pointer& p) {
    return p.handler.id() != ObjectId{} && !StillHolds(p);
  };
  if (std::none_of(pointers_.begin(), pointers_.end(), stale)) return;
  // By id: an ending press runs the element's handlers, which may press or release others.
  std::vector<int> ids;
  for (const Pointer& p : pointers_)
    if (stale(p)) ids.push_back(p.id);
  for (int id : ids)
    EndPress(id);
}

void UiSystem::ComponentDisabled(Component&) {
  // Whatever goes (the handler, its graphic, an ancestor, the canvas) shows in StillHolds;
  // with no press held, as in most frames, there is nothing to look at.
  if (!pointers_.empty()) EndStalePresses();
}

void UiSystem::SceneUnloading(Scene&) {
  for (Pointer& p : pointers_) {
    p.handler = nullptr;
    p.target = nullptr;
  }
}

void UiSystem::Press(int pointerId, const Vec2& screen) {
  if (FindPointer(pointerId)) Release(pointerId, screen);
  Graphic* hit = HitTest(screen);
  GameObject* object = hit ? &hit->gameObject() : nullptr;
  // The selection moves before any handler runs, so a click handler can read it.
  Selectable* selectable = SelectableOf(object);
  selected_ = selectable ? &selectable->gameObject() : nullptr;
  Component* handler = HandlerOf(object);
  // The picture that makes the element pressable: its own when it catches the pointer, or else
  // the one pressed.
  Graphic* own = handler ? handler->GetComponent<Graphic>() : nullptr;
  if (own && !(own->isActiveAndEnabled() && own->raycastTarget)) own = nullptr;
  pointers_.push_back({pointerId, handler, handler ? (own ? own : hit) : nullptr, screen, screen,
                       DragOwnerOf(handler)});
  if (handler)
    dynamic_cast<PointerHandler*>(handler)->OnPointerDown({pointerId, screen, screen, {0, 0}});
}

void UiSystem::Drag(int pointerId, const Vec2& screen) {
  Pointer* p = FindPointer(pointerId);
  if (!p) return;
  const PointerEvent e{pointerId, screen, p->pressPosition, screen - p->lastPosition};
  p->lastPosition = screen;
  if (!StillHolds(*p)) {
    EndPress(pointerId);
    return;
  }
  if (p->dragOwner.id() != ObjectId{} &&
      glm::length(screen - p->pressPosition) > kDragThreshold * PixelsPerDp()) {
    HandOverDrag(pointerId, e);
    return;
  }
  dynamic_cast<PointerHandler*>(p->handler.get())->OnDrag(e);
}

void UiSystem::HandOverDrag(int pointerId, const PointerEvent& e) {
  Pointer* p = FindPointer(pointerId);
  Component* inner = p->handler.get();
  Component* owner = p->dragOwner.get();
  p->dragOwner = nullptr;
  if (!owner || !owner->isActiveAndEnabled()) {
    // The pages went away under the press: the pressed element keeps its drag.
    dynamic_cast<PointerHandler*>(inner)->OnDrag(e);
    return;
  }
  const Vec2 pressAt = p->pressPosition;
  p->handler = owner;
  if (auto* g = owner->GetComponent<Graphic>(); g && g->isActiveAndEnabled() && g->raycastTarget)
    p->target = g;
  // The pressed element lets go first, canceled, so the release that comes later clicks
  // nothing; its handlers may change the interface, so the pointer is looked up again.
  dynamic_cast<PointerHandler*>(inner)->OnPointerUp({pointerId, e.position, pressAt, {0, 0}, true});
  p = FindPointer(pointerId);
  if (!p || p->handler.get() != owner) return;
  if (!StillHolds(*p)) {
    // That hid the pages too: the pointer holds nothing until it comes up.
    p->handler = nullptr;
    p->target = nullptr;
    return;
  }
  // The owner hears the press where it began, so what it moves follows the finger from there.
  auto* handler = dynamic_cast<PointerHandler*>(owner);
  handler->OnPointerDown({pointerId, pressAt, pressAt, {0, 0}});
  if (FindPointer(pointerId) && owner->isActiveAndEnabled())
    handler->OnDrag({pointerId, e.position, pressAt, e.position - pressAt});
}

void UiSystem::Release(int pointerId, const Vec2& screen) {
  Pointer* p = FindPointer(pointerId);
  if (!p) return;
  if (!StillHolds(*p)) EndPress(pointerId);
  p = FindPointer(pointerId);
  if (!p) return;
  const Pointer taken = *p;
  pointers_.erase(pointers_.begin() + (p - pointers_.data()));
  Component* c = taken.handler.get();
  if (!c) return;
  auto* handler = dynamic_cast<PointerHandler*>(c);
  const PointerEvent e{pointerId, screen, taken.pressPosition, screen - taken.lastPosition};
  handler->OnPointerUp(e);
  // A click when the pointer comes up over the element that took the press.
  Graphic* hit = HitTest(screen);
  for (Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
    if (&t->gameObject() == &c->gameObject()) {
      if (c->isActiveAndEnabled()) handler->OnPointerClick(e);
      break;
    }
  }
}

void UiSystem::PlayClick() {
  if (!clickLoaded_) {
    clickLoaded_ = true;
    const std::string& path = app_.clickSound();
    std::string error;
    if (!path.empty()) clickSound_ = AudioClip::Load(app_.resources(), path, &error);
    if (!path.empty() && !clickSound_)
      app_.log().Error("assets/Project.json: field \"clickSound\": " + error +
                       "; the buttons click silently");
  }
  Audio* audio = app_.system<Audio>();
  if (audio && clickSound_)
    audio->Play(*clickSound_, audio->GroupVolume(AudioGroup::Effects), 1, false);
}

void UiSystem::BeginFrame() {
  Layout();
  // Switches the engine cannot hear (interactable, raycastTarget) are read before new input.
  EndStalePresses();
  const Input* input = app_.system<Input>();
  if (!input) return;
  if (input->GetMouseButtonDown(0)) Press(-1, input->mousePosition());
  if (input->GetMouseButton(0)) {
    if (Pointer* p = FindPointer(-1); p && p->lastPosition != input->mousePosition())
      Drag(-1, input->mousePosition());
  }
  if (input->GetMouseButtonUp(0)) Release(-1, input->mousePosition());
  // By value: a handler may load a scene or change the input.
  const std::vector<Touch> touches = input->touches();
  for (const Touch& t : touches) {
    switch (t.phase) {
      case TouchPhase::Began:
        Press(t.fingerId, t.position);
        break;
      case TouchPhase::Moved:
        Drag(t.fingerId, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        Release(t.fingerId, t.position);
        break;
      case TouchPhase::Stationary:
        break;
    }
  }
}

void UiSystem::AddToFrame(DrawList& frame) {
  if (canvases_.empty()) return;
  Layout();
  ForEachGraphic([&](Graphic& g, const Rect& clip) { g.Build(frame, *this, clip); });
}

void RegisterUiTypes(TypeRegistry& types) {
  types.Register<RectTransform>();
  types.Register<Canvas>();
  types.Register<Image>();
  types.Register<Text>();
  types.Register<Selectable>();
  types.Register<Button>();
  types.Register<HoldButton>();
  types.Register<LayoutGroup>();
  types.Register<PortraitLayout>();
  types.Register<Mask>();
  types.Register<SafeArea>();
  types.Register<Beside>();
  types.Register<FixedJoystick>();
  types.Register<PagedScrollView>();
}

void UiSystem::RegisterCommands(Console& console) {
  // The element named by OBJ, at the centre of its rectangle on screen.
  auto centreOf = [&console](const std::string& target) {
    GameObject* o = console.FindObject(target);
    if (!o) throw DataError("no object \"" + ShortText(target) + "\"");
    auto* r = o->GetComponent<RectTransform>();
    if (!r) throw DataError("\"" + ShortText(target) + "\" is not a user-interface element");
    if (!o->activeInHierarchy()) throw DataError("\"" + ShortText(target) + "\" is hidden");
    return r->screenRect().center();
  };
  auto answer = [this](const Vec2& at) {
    Graphic* hit = HitTest(at);
    GameObject* selected = currentSelectedGameObject();
    return Json{{"hit", hit ? Json(hit->gameObject().name()) : Json()},
                {"selected", selected ? Json(selected->name()) : Json()}};
  };
  // Scripts press with a pointer of their own, so the mouse and the fingers are left alone.
  constexpr int kScript = -100;
  console.Register({"where", "where OBJ",
                    "the UI element's rectangle on screen in pixels from the bottom-left (x, y, "
                    "width, height), its centre, and the screen's size: where a finger must go",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: where OBJ");
                      centreOf(args[0]);  // refuses what is missing, hidden or not an element
                      const Rect r =
                          console.FindObject(args[0])->GetComponent<RectTransform>()->screenRect();
                      const Vec2 c = r.center(), screen = app_.screenSize();
                      return Json{{"x", r.min.x},
                                  {"y", r.min.y},
                                  {"width", r.size.x},
                                  {"height", r.size.y},
                                  {"centreX", c.x},
                                  {"centreY", c.y},
                                  {"screenWidth", screen.x},
                                  {"screenHeight", screen.y}};
                    }});
  console.Register(
      {"controls", "controls",
       "every interactive UI element shown now that a finger can reach: its path and its "
       "rectangle on screen in pixels from the bottom-left (x, y, width, height), and the "
       "screen's size",
       [this](const std::vector<std::string>& args, const std::string&) -> Json {
         if (!args.empty()) throw DataError("usage: controls");
         Json list = Json::array();
         for (const Control& c : Controls())
           list.push_back(Json{{"path", ObjectPath(*c.object)},
                               {"x", c.screen.min.x},
                               {"y", c.screen.min.y},
                               {"width", c.screen.size.x},
                               {"height", c.screen.size.y}});
         const Vec2 screen = app_.screenSize();
         return Json{{"screenWidth", screen.x}, {"screenHeight", screen.y}, {"controls", list}};
       }});
  console.Register({"tap", "tap OBJ", "a pointer press and release at the centre of a UI element",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: tap OBJ");
                      const Vec2 at = centreOf(args[0]);
                      Press(kScript, at);
                      Release(kScript, at);
                      return answer(at);
                    }});
  console.Register({"press", "press OBJ", "a pointer press on a UI element (held until release)",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: press OBJ");
                      const Vec2 at = centreOf(args[0]);
                      Press(kScript, at);
                      return answer(at);
                    }});
  console.Register({"release", "release OBJ", "releases the script's pointer over a UI element",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 1) throw DataError("usage: release OBJ");
                      const Pointer* p = FindPointer(kScript);
                      const Vec2 at = p ? p->lastPosition : centreOf(args[0]);
                      Release(kScript, at);
                      return answer(at);
                    }});
  console.Register({"drag", "drag OBJ DX DY",
                    "moves the script's pressed pointer by DX DY pixels (pressing OBJ first if "
                    "nothing is pressed)",
                    [=, this](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 3) throw DataError("usage: drag OBJ DX DY");
                      const Vec2 d(Console::Number(args[1], "drag OBJ DX DY"),
                                   Console::Number(args[2], "drag OBJ DX DY"));
                      if (!FindPointer(kScript)) Press(kScript, centreOf(args[0]));
                      const Vec2 at = FindPointer(kScript)->lastPosition + d;
                      Drag(kScript, at);
                      return Json{{"x", at.x}, {"y", at.y}};
                    }});
  console.Register({"joystick", "joystick OBJ H V",
                    "holds a joystick control at that deflection (0 0 lets it go)",
                    [=](const std::vector<std::string>& args, const std::string&) -> Json {
                      if (args.size() != 3) throw DataError("usage: joystick OBJ H V");
                      GameObject* o = console.FindObject(args[0]);
                      auto* j = o ? o->GetComponent<FixedJoystick>() : nullptr;
                      if (!j) throw DataError("no joystick on \"" + ShortText(args[0]) + "\"");
                      j->Hold({Console::Number(args[1], "joystick OBJ H V"),
                               Console::Number(args[2], "joystick OBJ H V")});
                      return Json{{"horizontal", j->Horizontal()}, {"vertical", j->Vertical()}};
                    }});
}

}  // namespace nf
