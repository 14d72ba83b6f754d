#pragma once
// Horizontal pages that the pointer swipes between.

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/RectTransform.h"

#include <cstdint>

namespace nf {

/// Horizontal pages that the pointer swipes between, snapping to the nearest page. The pages
/// are the children of `content`; page indicators, when their count equals the page count,
/// show which page is current.
class PagedScrollView : public Behaviour, public PointerHandler {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> indicators;
  Color indicatorColor{1, 1, 1, 0.35f};
  Color currentIndicatorColor{1, 1, 1, 1};
  /// A swipe longer than this fraction of the page width turns the page.
  float swipeThreshold = 0.15f;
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
  void Update() override;
  static void Describe(TypeBuilder<PagedScrollView>& b);

 private:
  void ShowIndicators();
  void LayOutPages();
  float PageWidth() const;
  int pageCount_ = 0;
  int current_ = 0;
  bool dragging_ = false;
  float dragStartX_ = 0, contentStartX_ = 0;
  float laidOutWidth_ = 0;
};

}  // namespace nf
