#pragma once
// Horizontal pages that the pointer swipes between.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/RectTransform.h"

#include <array>
#include <cstdint>

namespace nf {

class Selectable;

/// Horizontal pages that the pointer swipes between, snapping to the nearest page. The pages
/// are the children of `content`; page indicators, when their count equals the page count,
/// show which page is current. A swipe may start anywhere on the pages, on their buttons too:
/// a press that moves past the interface's drag threshold becomes the pages' (UiSystem).
class PagedScrollView : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> indicators;
  Color indicatorColor{1, 1, 1, 0.35f};
  Color currentIndicatorColor{1, 1, 1, 1};
  /// The button that turns to the previous page (optional): not interactable, and so dimmed,
  /// on the first page.
  Ref<Selectable> previousButton;
  /// The button that turns to the next page (optional): not interactable on the last page.
  Ref<Selectable> nextButton;
  /// A swipe longer than this fraction of the page width turns the page.
  float swipeThreshold = 0.15f;
  /// A pointer that lets go moving faster than this (dp a second) turns the page its way,
  /// however short the swipe: a flick. None at all when it is no number above 0.
  float flingSpeed = 300;
  /// Fraction of the remaining way covered per second while snapping (higher is quicker).
  float snapSpeed = 12;
  int32_t startPage = 0;

  int pageCount() const { return pageCount_; }
  int currentPage() const { return current_; }
  /// Whether a pointer is dragging the pages now.
  bool dragging() const { return dragging_; }
  void GoToPage(int page, bool animate = true);
  /// Turns to the next page, or the previous one (buttons beside the view); the ends stay.
  void NextPage();
  void PreviousPage();
  /// Lays the pages out again from the content's children and turns to startPage (done each
  /// time it is enabled); a change of the view's width later lays them out again in place.
  void Rebuild();

  void OnEnable() override;
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  /// The pages follow the pointer, and take a press on a button of theirs that starts to move.
  bool FollowsDrags() const override { return true; }
  void Update() override;
  static void Describe(TypeBuilder<PagedScrollView>& b);

 private:
  // Where the pointer was when (unscaled seconds, screen x), for the speed it lets go at.
  struct Sample {
    float time, x;
  };
  void ShowPageState();
  void LayOutPages();
  float PageWidth() const;
  void AddSample(float x);
  // The pointer's speed along x over its last moments, in screen pixels a second.
  float ReleaseSpeed() const;
  // The page a drag that lets go here settles on.
  int PageToSettleOn(float movedPixels, float speed) const;
  int pageCount_ = 0;
  int current_ = 0;
  bool dragging_ = false;
  int dragPointer_ = 0;  // the one pointer that drags the pages; others are ignored meanwhile
  float dragStartX_ = 0, contentStartX_ = 0;
  float laidOutWidth_ = 0;
  static constexpr int kSamples = 8;  // at 60 frames a second, more than the speed's window
  std::array<Sample, kSamples> samples_{};
  int sampleCount_ = 0;  // taken in this drag; sample n is kept at n % kSamples
};

}  // namespace nf
