#pragma once
// The preview of a placement by day: a see-through copy of the picked kind standing on the tile
// under the finger (or the mouse), over a tile mark that tells whether the kind can go there,
// by its tint and by its shape (a steady outline for yes; a cross and a pulsing outline for
// no), so that the answer reads without telling colours apart. A refused tap shakes it, plays a
// short sound and says why on the day's notice line.

#include "platform/math/Math.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/Component.h"

#include <string>
#include <string_view>

namespace nf {

class AudioSource;
class MeshRenderer;
class Text;

class PlacingGhost : public Behaviour {
 public:
  /// What is shown and hidden: the tile mark and the copy of the kind, moved to the tile.
  Ref<Transform> ghost;
  /// The parent of the copy of the picked kind's model, remade when the kind changes.
  Ref<Transform> model;
  /// The flat mark over the tile, tinted yes or no.
  Ref<MeshRenderer> tile;
  /// The tile's outline: tinted with the tile, pulsing while the tile refuses.
  Ref<Transform> outline;
  /// The cross over a tile that refuses: the "no" that needs no colour.
  Ref<GameObject> cross;
  /// Played at a refused tap.
  Ref<AudioSource> refuseSound;
  /// The day's notice line, shown for a moment with the reason of a refusal.
  Ref<GameObject> notice;
  /// The notice line's text.
  Ref<Text> noticeText;
  /// The tint of a tile (and the copy) where the kind can go.
  Color yesColor{0.35f, 0.95f, 0.45f, 0.55f};
  /// The tint of a tile (and the copy) where it cannot.
  Color noColor{1, 0.3f, 0.22f, 0.55f};
  /// How long a refusal shakes the ghost, in seconds.
  float shakeTime = 0.3f;
  /// How far a refusal shakes it sideways, in world units.
  float shakeDistance = 0.12f;
  /// Shakes a second.
  float shakeRate = 14;
  /// Pulses a second of the outline of a tile that refuses.
  float pulseRate = 2.5f;
  /// How long the notice line stays, in seconds.
  float noticeTime = 1.6f;

  /// The kind whose copy stands in the ghost; -1 for none yet.
  int32_t shownKind = -1;
  /// Whether the shown tile takes the kind.
  bool fits = false;
  /// The tile's centre on the ground, where the ghost stands when it does not shake.
  Vec3 at{0, 0, 0};
  /// Seconds of shaking left.
  float shakeLeft = 0;
  /// Seconds of the notice line left.
  float noticeLeft = 0;
  /// Refusals so far: a count that tests and the console can watch.
  int32_t refusals = 0;
  /// Whether the ghost goes once its shake ends (the finger that was refused has lifted).
  bool hideAfterShake = false;

  /// Starts hidden, with the notice line down.
  void Start() override;
  /// Shakes, pulses, and takes the notice line down when its time is up.
  void Update() override;

  /// Stands the ghost of kind `kind` (a copy of `buildingTemplate`'s look) on the tile at `tile`,
  /// tinted and marked for whether the kind `fitsThere`.
  void Show(int kind, const GameObject& buildingTemplate, const Vec3& tile, bool fitsThere);
  /// Takes the ghost away (the notice line stays for its time).
  void Hide();
  /// Whether the ghost stands on the map.
  bool Shown() const;
  /// A refused tap: the ghost shakes where it stands (and then goes, with `hideAfter`), the
  /// refusal sound plays, and `reason` shows on the notice line.
  void Refuse(std::string_view reason, bool hideAfter);

  /// Copies what `source` and the objects under it draw (and nothing else: no collider, no
  /// behaviour) under `into`, keeping their places relative to `source`.
  static void CopyLook(const GameObject& source, Transform& into);

  static void Describe(TypeBuilder<PlacingGhost>& b);

 private:
  void Tint();
  void RemakeModel(int kind, const GameObject& buildingTemplate);
  void Report(const std::string& problem);

  bool reported_ = false;
};

}  // namespace nf
