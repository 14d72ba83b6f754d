/*
 * Starts the fade to the main menu through the referenced fader; with no fader set, it does
 * nothing.
 */
#include "core/Loading.h"

#include "core/Fade.h"
#include "core/Vocabulary.h"

#include <string>

namespace nf {

void Loading::Describe(TypeBuilder<Loading>& b) {
  NF_FIELD(b, fade).Required();
  b.Method("LoadLevel", &Loading::LoadLevel);
}

void Loading::LoadLevel() {
  if (Fade* f = fade.get()) f->FadeToLevel(std::string(vocab::kMainMenuScene));
}

}  // namespace nf
