#include "demo/Fader.h"

#include "platform/app/Application.h"

namespace nf {

void Fader::Describe(TypeBuilder<Fader>& b) {
  b.Field("nextScene", &Fader::nextScene);
  b.Field("completed", &Fader::completed);
  b.Method("OnFadeComplete", &Fader::OnFadeComplete);
}

void Fader::OnFadeComplete() {
  ++completed;
  if (!nextScene.empty()) app().LoadScene(nextScene);
}

}  // namespace nf
