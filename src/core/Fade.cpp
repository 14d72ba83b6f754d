#include "core/Fade.h"

#include "core/Vocabulary.h"
#include "platform/animation/Animation.h"
#include "platform/app/Application.h"
#include "platform/scene/GameObject.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <utility>

namespace nf {

void Fade::Describe(TypeBuilder<Fade>& b) {
  NF_FIELD(b, animator).Required();
  NF_FIELD(b, levelToLoad);
  NF_FIELD(b, notice);
  NF_FIELD(b, noticeTime);
  NF_STATE(b, noticeLeft);
  b.Method("FadeToLevel", &Fade::FadeToLevel);
  b.Method("OnFadeComplete", &Fade::OnFadeComplete);
  b.Method("LoadFailed", &Fade::LoadFailed);
}

void Fade::FadeToLevel(std::string level) {
  levelToLoad = std::move(level);
  if (Animator* a = animator.get()) a->SetTrigger(std::string(vocab::kTriggerFadeOut));
}

void Fade::OnFadeComplete() {
  if (levelToLoad.empty()) {
    log().Error("the fade ended with no scene to load");
    return;
  }
  // The fader goes with its scene when the load succeeds; when it fails, it is still here.
  const Ref<Fade> self = this;
  app().LoadScene(levelToLoad, [self](const std::string& error) {
    if (Fade* f = self.get()) f->LoadFailed(error);
  });
}

void Fade::LoadFailed(const std::string& error) {
  if (Animator* a = animator.get()) {
    // A second request during the fade-out left its trigger waiting: it would darken the
    // screen again at once and ask for the same scene.
    a->ResetTrigger(std::string(vocab::kTriggerFadeOut));
    a->SetTrigger(std::string(vocab::kTriggerFadeIn));
  }
  Text* line = notice.get();
  if (!line) return;
  line->text = std::string(vocab::kSceneNotOpened) + " \"" + levelToLoad + "\": " + error;
  line->gameObject().SetActive(true);
  noticeLeft = noticeTime;
}

void Fade::Update() {
  if (noticeLeft <= 0) return;
  noticeLeft -= time().unscaledDeltaTime();
  if (noticeLeft > 0) return;
  noticeLeft = 0;
  if (Text* line = notice.get()) line->gameObject().SetActive(false);
}

}  // namespace nf
