/*
 * Leads the player through steps read from a tab-separated text file, one card at a time, and
 * records in the settings when the guide is finished or skipped. Events such as nightfall move the
 * step index on and set the flags for day, wave and game over; LateUpdate reads these each frame
 * to decide whether the card shows, where it fits and which control the frame surrounds. An index
 * below 0 means that no step is active, and the helpers that read the current step rely on their
 * callers having checked it.
 */
#include "hud/FirstDayGuide.h"

#include "character/ClearView.h"
#include "core/Events.h"
#include "core/TextTable.h"
#include "core/Vocabulary.h"
#include "hud/LeftHandedLayout.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nf {

namespace {

// Places an element by its top-left corner, `at` from its parent's top-left corner (y down).
void PlaceTopLeft(RectTransform& r, const Vec2& at, const Vec2& size) {
  // The y axis points up here, so {0, 1} is the top-left corner and a distance down turns
  // negative: `at` {12, 36} becomes {12, -36}. With both anchors on one point, sizeDelta is the
  // size itself.
  r.anchorMin = {0, 1};
  r.anchorMax = {0, 1};
  r.pivot = {0, 1};
  r.anchoredPosition = {at.x, -at.y};
  r.sizeDelta = size;
}

}  // namespace

void GuideStep::Describe(TypeBuilder<GuideStep>& b) {
  NF_FIELD(b, night);
  NF_FIELD(b, action);
  NF_FIELD(b, pointsAt);
  NF_FIELD(b, text);
  NF_FIELD(b, where);
}

void FirstDayGuide::Describe(TypeBuilder<FirstDayGuide>& b) {
  NF_FIELD(b, guideTextFile);
  NF_FIELD(b, card).Required();
  NF_FIELD(b, stepText);
  NF_FIELD(b, message).Required();
  NF_FIELD(b, nextButton).Required();
  NF_FIELD(b, nextLabel);
  NF_FIELD(b, skipButton).Required();
  NF_FIELD(b, frame);
  NF_FIELD(b, avoid);
  NF_FIELD(b, handedness);
  NF_FIELD(b, top);
  NF_FIELD(b, crowdedTop);
  NF_FIELD(b, smallText);
  NF_FIELD(b, margin);
  NF_FIELD(b, padding);
  NF_FIELD(b, width);
  NF_FIELD(b, messageHeight);
  NF_FIELD(b, minButtonDp);
  NF_FIELD(b, minButtonUnits);
  NF_STATE(b, steps);
  NF_STATE(b, current);
  NF_STATE(b, isDay);
  NF_STATE(b, isWave);
  NF_STATE(b, runOver);
  NF_INTERNAL(b, target_);
  NF_INTERNAL(b, reportedTarget_);
  NF_INTERNAL(b, messageFontSize_);
  b.Method("Next", &FirstDayGuide::Next);
  b.Method("Skip", &FirstDayGuide::Skip);
  b.Method("Restart", &FirstDayGuide::Restart);
}

// Looks the word up among the enum's own names. A dash or an empty field means that the step waits
// for nothing, while the name of None itself is refused. On false `action` keeps its old value.
bool FirstDayGuide::ParseAction(std::string_view name, GuideAction& action) {
  if (name == "-" || name.empty()) {
    action = GuideAction::None;
    return true;
  }
  for (const EnumEntry& entry : EnumNames(GuideAction{}))
    if (name == entry.name && entry.value != static_cast<int>(GuideAction::None)) {
      action = static_cast<GuideAction>(entry.value);
      return true;
    }
  return false;
}

void FirstDayGuide::Awake() {
  EventChannels& events = scene().events();
  events.Subscribe(*this, &FirstDayGuide::OnDayBegins);
  events.Subscribe(*this, &FirstDayGuide::OnDayComing);
  events.Subscribe(*this, &FirstDayGuide::OnNightBegins);
  events.Subscribe(*this, &FirstDayGuide::OnWaveBegins);
  events.Subscribe(*this, &FirstDayGuide::OnRunOver);
  events.Subscribe(*this, &FirstDayGuide::OnShopOpened);
  events.Subscribe(*this, &FirstDayGuide::OnBuildingBought);
  events.Subscribe(*this, &FirstDayGuide::OnBuildingPlaced);
  events.Subscribe(*this, &FirstDayGuide::OnPickupTaken);
  // The card and frame start hidden, whatever state the scene gave them.
  Show(false);
}

void FirstDayGuide::Start() {
  // Kept before FindPlace first changes the font. That method scales from this value each frame;
  // scaling from the current size would shrink the text again and again.
  if (const Text* t = message.get()) messageFontSize_ = t->fontSize;
  LoadSteps();
  // The steps are loaded even when the guide is already done, so that Restart can begin at once.
  if (!steps.empty() && settings().GetInt(vocab::kGuideDone) == 0) GoTo(0);
}

void FirstDayGuide::LoadSteps() {
  steps.clear();
  if (!guideTextFile) {
    log().Error("FirstDayGuide on \"" + gameObject().name() + "\": no steps file; no guide");
    return;
  }
  const std::string& text = guideTextFile.text();
  const std::string file = resources().FileFor(guideTextFile.path(), ".txt").string();
  ForEachRow(text, [&](std::string_view row, int line) {
    if (!Trimmed(row).empty()) LoadLine(row, file + ":" + std::to_string(line) + ": ");
  });
}

// Checks one row and adds it as a step. Just the first problem found is reported, and a bad row is
// left out while the others still load, so the step numbers shown count the good rows alone. An
// empty third field is allowed: such a step points at nothing.
void FirstDayGuide::LoadLine(std::string_view line, const std::string& where) {
  const std::vector<std::string_view> fields = TabFields(line);
  if (fields.size() != 4) {
    log().Error(where + "a guide step needs four tab-separated fields (when, waits for, points " +
                "at, text), not " + std::to_string(fields.size()) + "; step skipped");
    return;
  }
  GuideStep step;
  const std::string_view when = Trimmed(fields[0]);
  std::string problem;
  if (when != "day" && when != "night")
    problem = "the field \"when\" is \"" + std::string(when) + "\", not day or night";
  else if (!ParseAction(Trimmed(fields[1]), step.action))
    problem = "the field \"waits for\" is \"" + std::string(Trimmed(fields[1])) +
              "\", not Shop, Buy, Place, Night, Pickup or -";
  else if (Trimmed(fields[3]).empty())
    problem = "the field \"text\" is empty";
  if (!problem.empty()) {
    log().Error(where + problem + "; step skipped");
    return;
  }
  step.night = when == "night";
  step.pointsAt = std::string(Trimmed(fields[2]));
  step.text = std::string(Trimmed(fields[3]));
  // Kept so that a control missing later can still be reported with its file and line.
  step.where = where;
  steps.push_back(std::move(step));
}

void FirstDayGuide::OnNightBegins(const NightBegins&) {
  // Day steps stop showing from here; a night step waits until isWave is set.
  isDay = false;
  Done(GuideAction::Night);
}

// Moves past the first step, from the current one on, that waits for `action`. Steps in between
// are passed over, so a player who acts ahead is not held back. With step 1 current and step 3 the
// first to wait for Night, nightfall leads to step 4. If no step from here on waits for the
// action, nothing changes.
void FirstDayGuide::Done(GuideAction action) {
  if (current < 0) return;
  for (size_t i = static_cast<size_t>(current); i < steps.size(); ++i)
    if (steps[i].action == action) {
      GoTo(static_cast<int32_t>(i) + 1);
      return;
    }
}

void FirstDayGuide::Next() {
  // Without the check, a call after the end would turn -1 into step 0 and start the guide again.
  if (current >= 0) GoTo(current + 1);
}

void FirstDayGuide::Skip() {
  if (current >= 0) Finish();
}

// Clears the done mark before anything else, so a guide restarted and then left half-way comes
// again at the next start. The file is read again only if no steps are held.
void FirstDayGuide::Restart() {
  settings().SetInt(vocab::kGuideDone, 0);
  if (steps.empty()) LoadSteps();
  if (!steps.empty()) GoTo(0);
}

// An index outside the list ends the guide, so Next and Done may pass the one after the last step.
// The remembered target is dropped with each move; otherwise the frame would stay on the previous
// step's control.
void FirstDayGuide::GoTo(int32_t step) {
  if (step < 0 || static_cast<size_t>(step) >= steps.size()) {
    Finish();
    return;
  }
  current = step;
  target_ = nullptr;
  ShowStep();
}

void FirstDayGuide::Finish() {
  current = -1;
  target_ = nullptr;
  settings().SetInt(vocab::kGuideDone, 1);
  Show(false);
}

bool FirstDayGuide::Showing() const {
  // Tested first because -1 must not reach the index below.
  if (current < 0 || runOver) return false;
  const GuideStep& step = steps[static_cast<size_t>(current)];
  return step.night ? isWave : isDay;
}

void FirstDayGuide::ShowStep() {
  const GuideStep& step = steps[static_cast<size_t>(current)];
  if (Text* t = message.get()) t->text = step.text;
  // Counted from 1 for the player: index 0 of five steps reads "1 / 5".
  if (Text* t = stepText.get())
    t->text = std::to_string(current + 1) + " / " + std::to_string(steps.size());
  const bool last = static_cast<size_t>(current) + 1 == steps.size();
  if (Text* t = nextLabel.get())
    t->text = std::string(last ? vocab::kGuideLast : vocab::kGuideNext);
}

// Finds the control the current step points at and remembers it. A failed search is repeated on
// the next call, as the control may be created later, but its error is logged just once in a row
// for the same step, by the index kept in reportedTarget_.
RectTransform* FirstDayGuide::Target() {
  if (RectTransform* t = target_.get()) return t;
  const GuideStep& step = steps[static_cast<size_t>(current)];
  if (step.pointsAt.empty()) return nullptr;
  // From the interface's root, the guide's parent; the shop's entries come as it starts.
  Transform* root = transform().parent();
  Transform* found = root ? root->Find(step.pointsAt) : nullptr;
  if (found) {
    target_ = found->gameObject().GetComponent<RectTransform>();
    return target_.get();
  }
  if (reportedTarget_ != current) {
    reportedTarget_ = current;
    log().Error(step.where + "the field \"points at\" names \"" + step.pointsAt +
                "\", which the interface does not hold; the step points at nothing");
  }
  return nullptr;
}

// Hiding takes the frame along with the card, but showing does not bring it back: that depends on
// the target and is left to PlaceFrame.
void FirstDayGuide::Show(bool shown) {
  if (RectTransform* c = card.get())
    if (c->gameObject().activeSelf() != shown) c->gameObject().SetActive(shown);
  if (!shown)
    if (RectTransform* f = frame.get())
      if (f->gameObject().activeSelf()) f->gameObject().SetActive(false);
}

// The place is worked out again each frame, so the card follows a turned screen, a window that
// opens or a control that appears.
void FirstDayGuide::LateUpdate() {
  const bool shown = Showing();
  const RectTransform* root = GetComponent<RectTransform>();
  const Canvas* canvas = root ? root->canvas() : nullptr;
  if (!shown || !canvas) {
    Show(false);
    return;
  }
  const Vec2 screen = app().screenSize();
  const float scale = canvas->scaleFactor();
  // A dp is 1/360 of the screen's short side; the buttons stay a thumb's size in it.
  const float dp = std::min(screen.x, screen.y) / 360.0f / (scale > 0 ? scale : 1.0f);
  // In canvas units. A short side of 1080 pixels at scale 2 makes a dp 1.5 units, so a minButtonDp
  // of 40 gives 60 + 2 = 62, unless minButtonUnits is larger.
  const float button = std::max(minButtonUnits, std::ceil(minButtonDp * dp) + 2);
  // Where no spot is free the card steps aside rather than cover a control; the frame
  // still shows the way.
  const bool placed = LayOut(*root, screen.y > screen.x, button);
  if (RectTransform* c = card.get())
    if (c->gameObject().activeSelf() != placed) c->gameObject().SetActive(placed);
  PlaceFrame(*root);
}

// Splits what the message leaves between the two buttons, held between `button` and 140 units. The
// inner max keeps the upper limit from falling below the lower one, which std::clamp does not
// allow.
float FirstDayGuide::RowButtonWidth(float inner, float button) const {
  // The buttons widen only once the message beside them has room for a few words a line.
  return std::clamp((inner - 3 * padding - kRoomyMessage) / 2, button, std::max(button, 140.0f));
}

// The message's height in canvas units for a card of this width. The text width has to match the
// one Arrange gives the message, and the measured height follows the current font size, so
// FindPlace sets the font before it asks for a size.
float FirstDayGuide::TextHeight(CardShape shape, float cardWidth, float button) {
  const float inner = cardWidth - 2 * padding;
  const float most = shape == CardShape::Stacked ? messageHeight * kStackedText : messageHeight;
  const float textWidth =
      shape == CardShape::Row ? inner - 2 * RowButtonWidth(inner, button) - 2 * padding : inner;
  // As tall as the step's text needs at that width (a line's slack kept), where it can be
  // measured; the set height where it cannot.
  const float needed = message ? message->HeightFor(textWidth) : 0;
  return needed > 0 ? std::ceil(needed) + 4 : most;
}

// The width is taken as given and the height added up from the parts that Arrange lays out. A
// column with padding 12, a caption, 60 units of text and a button of 50 is 36 + 24 + 60 + 50 =
// 170 high.
Vec2 FirstDayGuide::CardSize(CardShape shape, float cardWidth, float button) {
  const float caption = stepText ? 24.0f : 0.0f;
  const float text = TextHeight(shape, cardWidth, button);
  switch (shape) {
    case CardShape::Row:
      return {cardWidth, 2 * padding + std::max(caption + text, button)};
    case CardShape::Column:
      return {cardWidth, 3 * padding + caption + text + button};
    case CardShape::Stacked:
      break;
  }
  return {cardWidth, 5 * padding + caption + text + 2 * button};
}

// The narrowest card a shape can take. For a column it is the width at which Arrange's two buttons
// come out at exactly `button`; for a row, with the buttons at their smallest, the message still
// keeps at least kLeastMessage.
float FirstDayGuide::LeastWidth(CardShape shape, float button) const {
  switch (shape) {
    case CardShape::Row:
      return 5 * padding + kLeastMessage + 2 * button;
    case CardShape::Column:
      return 3 * padding + 2 * button;
    case CardShape::Stacked:
      break;
  }
  return 2 * padding + button;
}

// Places the parts in canvas units from the card's top-left corner. It measures the text again, so
// it needs the size, button and font size with which FindPlace chose the card; a changed font
// would put the buttons out of step with the card's height.
void FirstDayGuide::Arrange(CardShape shape, const Vec2& size, float button) {
  RectTransform* next = nextButton.get();
  RectTransform* skip = skipButton.get();
  RectTransform* textRect = message ? message->rectTransform() : nullptr;
  if (!next || !skip || !textRect) return;
  const float pad = padding;
  const float caption = stepText ? 24.0f : 0.0f;
  const float inner = size.x - 2 * pad;
  const float text = TextHeight(shape, size.x, button);
  if (shape == CardShape::Row) {
    // The message on the left, the buttons side by side on the right.
    const float buttonWidth = RowButtonWidth(inner, button);
    // With a card 400 wide, padding 10 and buttons of 100, this is 210: the message runs from 10
    // to 170, Next starts at 180, and Skip runs from 290 to 390.
    const float buttons = 2 * buttonWidth + pad;
    PlaceTopLeft(*textRect, {pad, pad + caption}, {inner - buttons - pad, text});
    PlaceTopLeft(*next, {size.x - pad - buttons, pad}, {buttonWidth, button});
    PlaceTopLeft(*skip, {size.x - pad - buttonWidth, pad}, {buttonWidth, button});
  } else if (shape == CardShape::Column) {
    // The message above, the two buttons side by side under it.
    const float buttonWidth = (inner - pad) / 2;
    const float below = pad + caption + text + pad;
    PlaceTopLeft(*textRect, {pad, pad + caption}, {inner, text});
    PlaceTopLeft(*next, {pad, below}, {buttonWidth, button});
    PlaceTopLeft(*skip, {2 * pad + buttonWidth, below}, {buttonWidth, button});
  } else {
    // Too narrow for both in a row: the buttons stacked under the message.
    const float below = pad + caption + text + pad;
    PlaceTopLeft(*textRect, {pad, pad + caption}, {inner, text});
    PlaceTopLeft(*next, {pad, below}, {inner, button});
    PlaceTopLeft(*skip, {pad, below + button + pad}, {inner, button});
  }
  if (Text* t = stepText.get())
    if (RectTransform* r = t->rectTransform()) PlaceTopLeft(*r, {pad, pad}, {inner, caption});
}

// Collects, in screen pixels, what the card has to keep clear of; each higher tier gives up more.
// Tier 0 counts the open windows and the full top band, tier 1 drops the windows, tier 2 lowers
// the band to crowdedTop and tier 3 has no band. The controls count in every tier.
std::vector<Rect> FirstDayGuide::Obstacles(const Rect& area, float scale, int tier) const {
  std::vector<Rect> taken;
  // The counters and the health bar along the top; on a crowded screen, the counters alone.
  const bool windows = tier == 0;
  const float from = tier < 2 ? top : tier < 3 ? crowdedTop : 0.0f;
  // The margin comes off because FindPlace adds it around obstacles. With top 120, margin 10 and
  // scale 2 the band is 220 pixels, and the gap of 20 puts the card's edge at 240, which is top *
  // scale.
  const float band = std::max(from - margin, 0.0f) * scale;
  if (band > 0) taken.push_back({{area.min.x, area.max().y - band}, {area.size.x, band}});
  if (const UiSystem* ui = app().system<UiSystem>())
    for (const UiSystem::Control& c : ui->Controls(&gameObject()))
      taken.push_back(c.screen);
  if (windows)
    for (const Ref<RectTransform>& r : avoid)
      if (const RectTransform* w = r.get(); w && w->gameObject().activeInHierarchy())
        taken.push_back(w->screenRect());
  return taken;
}

// Goes through the attempts in order and takes the cheapest spot of the first one that has any, so
// a later attempt never wins by being nearer. The message keeps the font size of the attempt that
// succeeded, which Arrange relies on. On false `place` is unchanged.
bool FirstDayGuide::FindPlace(const Rect& area, float scale, bool portrait, float button,
                              CardPlace& place) {
  // By day the card stands in its corner on the movement joystick's side, where the day's
  // buttons leave room; by night wide and low in the opposite corner, over the weapon rows,
  // so that the ground around the survivor keeps the middle of the screen.
  const bool night = steps[static_cast<size_t>(current)].night;
  const bool wide = portrait || night;
  const bool mirrored = handedness && handedness->mirrored;
  // 0 lines up the card's left edge, 1 its right edge. The normal layout gives 0 by day and 1 by
  // night; a mirrored one swaps them.
  const float anchor = mirrored != night ? 1.0f : 0.0f;
  const CardShape order[3] = {wide ? CardShape::Row : CardShape::Column,
                              wide ? CardShape::Column : CardShape::Row, CardShape::Stacked};
  // Positions from here on are screen pixels, while card widths and heights are canvas units until
  // multiplied by scale.
  const float gap = margin * scale;
  const Vec2 wanted(area.min.x + gap + anchor * (area.size.x - 2 * gap),
                    area.max().y - top * scale);
  // A shape further down the list costs as much as a move across a fifth of the screen.
  const float shapeCost = 0.2f * std::min(area.size.x, area.size.y);
  const float full = area.size.x / scale - 2 * margin;
  // Keeping clear of the windows, then of the health bar, then of the counters, first with
  // the message at its size and then smaller.
  struct Try {
    int tier;
    float text;
  };
  // A value that is not finite leaves the text at full size; others are held between half and full
  // size.
  const float small = std::isfinite(smallText) ? std::clamp(smallText, 0.5f, 1.0f) : 1.0f;
  const Try tries[] = {{0, 1}, {1, 1}, {2, 1}, {1, small}, {2, small}, {3, small}};
  for (const Try& attempt : tries) {
    const int tier = attempt.tier;
    if (Text* t = message.get()) t->fontSize = messageFontSize_ * attempt.text;
    float best = std::numeric_limits<float>::infinity();
    for (const Rect& free : ClearRects(area, Obstacles(area, scale, tier))) {
      const Vec2 lo = free.min + Vec2(gap), hi = free.max() - Vec2(gap);
      for (int i = 0; i < 3; ++i) {
        const float widest = order[i] != CardShape::Row ? width
                             : portrait                 ? full
                                                        : std::min(full, kRowWidths * width);
        const float units = std::min(widest, (hi.x - lo.x) / scale);
        // A free area narrower than two gaps gives a negative width and drops out here too.
        if (units < LeastWidth(order[i], button)) continue;
        const Vec2 size = CardSize(order[i], units, button) * scale;
        if (size.y > hi.y - lo.y) continue;
        // The card's left edge: with anchor 1, a wanted corner at 1900 and a card 600 wide, it is
        // 1300 before the clamp moves it into the free area.
        const float x = std::clamp(wanted.x - anchor * size.x, lo.x, hi.x - size.x);
        // This is the card's top edge, so its lowest value leaves the card's whole height above
        // lo.y.
        const float y = std::clamp(wanted.y, lo.y + size.y, hi.y);
        // The distance of the anchored corner from the wanted one, plus the shape's price. On a
        // 1920 by 1080 area each place down the list costs 216, so the second shape wins only if
        // it lies more than 216 pixels nearer.
        const float cost = std::abs(x + anchor * size.x - wanted.x) + std::abs(y - wanted.y) +
                           static_cast<float>(i) * shapeCost;
        if (cost < best) {
          best = cost;
          place = {order[i], {x, y}, size / scale};
        }
      }
    }
    // Still infinite means that no shape fitted any free area in this attempt.
    if (std::isfinite(best)) return true;
  }
  return false;
}

// Arranges the card's inside and then moves the card, turning a screen position with y up into
// units down from the top. With the area's top at 1080, a card edge at 840 and scale 2, it stands
// 120 units down. False means no room, and the card is left as it was.
bool FirstDayGuide::LayOut(const RectTransform& root, bool portrait, float button) {
  RectTransform* c = card.get();
  const Canvas* canvas = root.canvas();
  if (!c || !canvas) return false;
  const float scale = canvas->scaleFactor() > 0 ? canvas->scaleFactor() : 1.0f;
  const Rect area = root.screenRect();
  CardPlace place;
  if (!FindPlace(area, scale, portrait, button, place)) return false;
  Arrange(place.shape, place.size, button);
  PlaceTopLeft(*c,
               {(place.topLeft.x - area.min.x) / scale, (area.max().y - place.topLeft.y) / scale},
               place.size);
  return true;
}

Rect FirstDayGuide::FramedRect(const RectTransform& target) {
  Rect r = target.rect();
  // A list is framed around the entries it holds, not the room it leaves for more.
  if (!target.gameObject().GetComponent<LayoutGroup>()) return r;
  // Marks that an entry was seen. Without it the zero corners would count as one and stretch the
  // box to the origin; a list with no active entry keeps its own rectangle.
  bool any = false;
  Vec2 low{0, 0}, high{0, 0};
  for (int i = 0; i < target.transform().childCount(); ++i) {
    const GameObject& child = target.transform().GetChild(i)->gameObject();
    const RectTransform* entry = child.GetComponent<RectTransform>();
    if (!entry || !child.activeSelf()) continue;
    const Rect e = entry->rect();
    low = any ? glm::min(low, e.min) : e.min;
    high = any ? glm::max(high, e.max()) : e.max();
    any = true;
  }
  if (any) r = {low, high - low};
  return r;
}

// No rectangles are compared: an open window from `avoid` counts as covering every control that is
// not inside it, wherever the two lie. The climb through the parents ends at the window, or at
// null for a control outside.
bool FirstDayGuide::Covered(const RectTransform& target) const {
  for (const Ref<RectTransform>& r : avoid) {
    const RectTransform* window = r.get();
    if (!window || !window->gameObject().activeInHierarchy()) continue;
    // A control inside the window is what the window shows; any other lies under it.
    const Transform* t = &target.transform();
    while (t && t != &window->transform())
      t = t->parent();
    if (!t) return true;
  }
  return false;
}

// Called even when the card found no room. The frame hides while the target is not found, is
// inactive or is covered, and comes back by itself once that changes.
void FirstDayGuide::PlaceFrame(const RectTransform& root) {
  RectTransform* f = frame.get();
  if (!f) return;
  const RectTransform* target = Target();
  const bool shown = target && target->gameObject().activeInHierarchy() && !Covered(*target);
  if (f->gameObject().activeSelf() != shown) f->gameObject().SetActive(shown);
  if (!shown) return;
  // Around the control, a little outside it, from the guide's own lower-left corner.
  constexpr float kOutside = 6;
  const Rect r = FramedRect(*target);
  f->anchorMin = {0, 0};
  f->anchorMax = {0, 0};
  f->pivot = {0, 0};
  // Relative to the root's own corner, as both anchors sit there. A target at {100, 50} of size 80
  // by 40, with the root's corner at {0, 0}, gives a frame at {94, 44} of size 92 by 52.
  f->anchoredPosition = r.min - root.rect().min - Vec2(kOutside, kOutside);
  f->sizeDelta = r.size + Vec2(2 * kOutside, 2 * kOutside);
  // A slow pulse draws the eye without flashing.
  const float alpha = 0.65f + 0.35f * std::sin(time().time() * 4.0f);
  for (int i = 0; i < f->transform().childCount(); ++i)
    if (Image* bar = f->transform().GetChild(i)->gameObject().GetComponent<Image>())
      bar->color.a = alpha;
}

}  // namespace nf
