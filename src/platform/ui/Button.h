#pragma once
// Buttons that call their handlers when clicked.

#include "platform/reflect/Reflect.h"
#include "platform/ui/Selectable.h"

#include <functional>
#include <vector>

namespace nf {

/// Calls its handlers when clicked.
class Button : public Selectable {
 public:
  /// Handlers bound in data: target, component, method and optional argument.
  std::vector<BoundCall> onClick;

  /// A handler in code, called after those bound in data.
  void AddListener(std::function<void()> handler) { listeners_.push_back(std::move(handler)); }
  void RemoveAllListeners();
  /// Runs the handlers as a click does.
  void Click();

  void OnPointerClick(const PointerEvent& e) override;
  static void Describe(TypeBuilder<Button>& b);

 private:
  std::vector<std::function<void()>> listeners_;
};

}  // namespace nf
