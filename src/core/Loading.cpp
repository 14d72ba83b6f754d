#include "core/Loading.h"

#include "core/Fade.h"
#include "core/Vocabulary.h"
#include "platform/app/Application.h"
#include "platform/scene/DataFile.h"
#include "platform/scene/Scene.h"

#include <filesystem>
#include <string>

namespace nf {

void Loading::Describe(TypeBuilder<Loading>& b) {
  NF_FIELD(b, fade).Required();
  NF_FIELD(b, preload);
  NF_STATE(b, preloaded);
  NF_STATE(b, titleShown);
  b.Method("LoadLevel", &Loading::LoadLevel);
}

void Loading::LoadLevel() {
  if (Fade* f = fade.get()) f->FadeToLevel(std::string(vocab::kMainMenuScene));
}

void Loading::Update() {
  // The title shows first: reading starts once the first frame has been drawn.
  if (!titleShown) {
    titleShown = true;
    return;
  }
  if (preloaded < 0 || static_cast<size_t>(preloaded) >= preload.size()) return;
  // A scene that cannot be read ahead says why when it is asked for, with the file, the object
  // and the field, as it would have: here the opening just goes on.
  Preload(app(), preload[static_cast<size_t>(preloaded++)], nullptr);
}

bool Loading::Preload(Application& app, const std::string& name, std::string* error) {
  if (!IsValidSceneName(name)) {
    if (error) *error = "\"" + name + "\" is not a scene name";
    return false;
  }
  const std::filesystem::path file = app.SceneFile(name);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) {
    if (error) *error = "no scene file " + file.string();
    return false;
  }
  // Nothing of the scratch scene wakes up, so dropping it runs no hooks.
  Scene scratch(app, name);
  try {
    LoadSceneFile(file, scratch, app.resources(), app.types());
  } catch (const DataError& e) {
    if (error) *error = e.what();
    return false;
  }
  return true;
}

}  // namespace nf
