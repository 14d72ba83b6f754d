/*
 * Counts each finished fade, then asks the application for the next scene unless its name is
 * empty.
 */
#include "demo/Fader.h"

#include "platform/app/Application.h"

namespace nf {

void Fader::Describe(TypeBuilder<Fader>& b) {
  NF_FIELD(b, nextScene);
  NF_FIELD(b, completed);
  b.Method("OnFadeComplete", &Fader::OnFadeComplete);
}

void Fader::OnFadeComplete() {
  ++completed;
  if (!nextScene.empty()) app().LoadScene(nextScene);
}

}  // namespace nf
