/*
 * Changes scene in two steps: FadeToLevel stores the name and triggers the animation, and
 * OnFadeComplete loads whatever name is stored by then.
 */
#include "core/Fade.h"

#include "core/Vocabulary.h"
#include "platform/animation/Animation.h"
#include "platform/app/Application.h"

#include <utility>

namespace nf {

void Fade::Describe(TypeBuilder<Fade>& b) {
  NF_FIELD(b, animator).Required();
  NF_FIELD(b, levelToLoad);
  b.Method("FadeToLevel", &Fade::FadeToLevel);
  b.Method("OnFadeComplete", &Fade::OnFadeComplete);
}

void Fade::FadeToLevel(std::string level) {
  levelToLoad = std::move(level);
  if (Animator* a = animator.get()) a->SetTrigger(std::string(vocab::kTriggerFadeOut));
}

void Fade::OnFadeComplete() {
  // Reached when the animation ends before a scene was named; the current scene then stays loaded.
  if (levelToLoad.empty()) {
    log().Error("the fade ended with no scene to load");
    return;
  }
  app().LoadScene(levelToLoad);
}

}  // namespace nf
