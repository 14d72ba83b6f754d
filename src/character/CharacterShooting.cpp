/*
 * Fires the survivor's gun, throws grenades and refills both from boxes the survivor walks into.
 * Awake looks up the controls and the model's animator, Start reports what was not found and marks
 * the kinds in hand, and then Update runs the weapons every frame. Bullets and grenades share one
 * cooldown time, so a throw delays the next shot and a shot delays the next throw. List entries
 * are reached by index through two checked lookups that give null for a bad index, and problems
 * are logged once per distinct text.
 */
#include "character/CharacterShooting.h"

#include "character/AmmoBoxSpawner.h"
#include "character/BulletStats.h"
#include "character/CircleJoystick.h"
#include "character/GrenadeStats.h"
#include "core/Vocabulary.h"
#include "platform/animation/Animation.h"
#include "platform/audio/Audio.h"
#include "platform/log/Log.h"
#include "platform/physics/Physics.h"
#include "platform/render/Render.h"
#include "platform/scene/GameObject.h"
#include "platform/settings/Settings.h"
#include "platform/time/Time.h"
#include "platform/ui/UI.h"

#include <charconv>
#include <optional>
#include <string_view>

namespace nf {

namespace {

constexpr Color kGrey{0.5f, 0.5f, 0.5f, 1};
// The message in PelletOffset spells this number out in words of its own, so the two must change
// together.
constexpr int kPellets = 3;

// The kind a box refills: the decimal number between the first underscore of its name and the
// next one (or the end).
std::optional<int> KindIndexOf(std::string_view name) {
  // For example "Box_2_big" gives the piece "2_big", then "2", and so kind 2, while "Box_2b" and
  // "Box" give nothing.
  const size_t underscore = name.find('_');
  if (underscore == std::string_view::npos) return std::nullopt;
  std::string_view piece = name.substr(underscore + 1);
  // Without a second underscore find gives npos, and substr then keeps the whole rest of the name.
  piece = piece.substr(0, piece.find('_'));
  int value = 0;
  const char* end = piece.data() + piece.size();
  const auto [stop, error] = std::from_chars(piece.data(), end, value);
  // The parse must use up the whole piece, and a number too large for an int counts as no number.
  // A minus sign does parse, so "Box_-1" gives -1 and the caller has to check the range.
  if (piece.empty() || error != std::errc() || stop != end) return std::nullopt;
  return value;
}

void Write(const Ref<Text>& label, int32_t count) {
  if (Text* t = label.get()) t->text = std::to_string(count);
}

void Tint(GameObject& object, const Color& color) {
  if (Image* image = object.GetComponent<Image>()) image->color = color;
}

std::string Range(size_t size) {
  // The empty list needs its own wording because size is unsigned: 0 - 1 would wrap round to a
  // huge number. A size of 3 reads "it holds 0 to 2".
  return size == 0 ? "it is empty" : "it holds 0 to " + std::to_string(size - 1);
}

// The problem with using entry `index` of a list of `size` entries; an empty list is one problem
// whatever the index asked for.
std::string NoEntry(const char* list, int index, size_t size) {
  if (size == 0) return std::string(list) + " is empty: there is no kind to use";
  return std::string(list) + " has no kind " + std::to_string(index) + " (" + Range(size) +
         "); it is not used";
}

}  // namespace

void AmmoList::Describe(TypeBuilder<AmmoList>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, pickAmmoAmount);
  NF_FIELD(b, fireRate);
  NF_FIELD(b, fireForce);
  NF_FIELD(b, damage);
  NF_FIELD(b, ammoType);
  NF_FIELD(b, color);
  NF_FIELD(b, typeOfFire);
  NF_FIELD(b, currentAmmoAmount);
  NF_FIELD(b, ammoAmountText);
}

void GrenadeList::Describe(TypeBuilder<GrenadeList>& b) {
  NF_FIELD(b, name);
  NF_FIELD(b, pickGrenadeAmount);
  NF_FIELD(b, fireRate);
  NF_FIELD(b, fireForce);
  NF_FIELD(b, grenadeType);
  NF_FIELD(b, color);
  NF_FIELD(b, currentGrenadeAmount);
  NF_FIELD(b, grenadeAmountText);
}

void CharacterShooting::Describe(TypeBuilder<CharacterShooting>& b) {
  NF_FIELD(b, bulletTemplate).Required();
  NF_FIELD(b, grenadeTemplate).Required();
  NF_FIELD(b, shotPos).Required();
  NF_FIELD(b, gunSound);
  NF_FIELD(b, ammoList);
  NF_FIELD(b, grenadeList);
  NF_FIELD(b, shotgunPattern);
  NF_FIELD(b, ammoPanel);
  NF_FIELD(b, grenadePanel);
  NF_FIELD(b, pickedAmmo);
  NF_FIELD(b, pickedGrenade);
  NF_FIELD(b, nextFireGun);
  b.State("AmmoBoxSpawner", &CharacterShooting::ammoBoxSpawner);
  NF_STATE(b, circleJoystick);
  NF_STATE(b, grenadeButton);
  NF_STATE(b, shootButton);
  NF_STATE(b, isShooting);
  NF_STATE(b, grenadeQueued);
  NF_FIELD(b, muzzleFlash);
  NF_STATE(b, anim);
  NF_INTERNAL(b, reported_);
  // The methods are registered under these strings, which do not follow a rename of the C++
  // method.
  b.Method("ChangeAmmo", &CharacterShooting::ChangeAmmo);
  b.Method("ChangeGrenade", &CharacterShooting::ChangeGrenade);
  b.Method("ThrowGrenade", &CharacterShooting::ThrowGrenade);
  b.Method("IsShooting", &CharacterShooting::IsShooting);
  b.Method("ResetShooting", &CharacterShooting::ResetShooting);
  b.Method("ResetAmmo", &CharacterShooting::ResetAmmo);
}

void CharacterShooting::Awake() {
  // Found at creation, while every object is still shown: the game state hides the night's
  // controls, these among them, before the survivor's first frame.
  if (GameObject* core = FindWithTag(vocab::kTagGameLogic))
    ammoBoxSpawner = core->GetComponent<AmmoBoxSpawner>();
  // Looked up under both control schemes, since ShowFiringControl also has to switch the joystick
  // off when the scheme does not use it.
  if (GameObject* joystick = FindWithTag(vocab::kTagRotateJoystick))
    circleJoystick = joystick->GetComponent<CircleJoystick>();
  grenadeButton = FindWithTag(vocab::kTagGrenadeButton);
  shootButton = FindWithTag(vocab::kTagShootButton);
  if (Transform* model = transform().GetChild(0))
    anim = model->gameObject().GetComponent<Animator>();
}

void CharacterShooting::Start() {
  // None of these stops the game when absent: the code that uses them later tests each reference
  // first.
  const std::pair<bool, std::string_view> found[] = {
      {ammoBoxSpawner.get() != nullptr, "an AmmoBoxSpawner on the object tagged GameLogic"},
      {circleJoystick.get() != nullptr,
       "a CircleJoystick on an active object tagged RotateJoystick"},
      {grenadeButton.get() != nullptr, "an active object tagged GrenadeButton"},
      {shootButton.get() != nullptr, "an active object tagged ShootButton"}};
  for (const auto& [there, what] : found)
    if (!there) Report("the scene holds no " + std::string(what));
  ShowFiringControl();
  // The kinds in hand are marked before the first shot, whatever the panels were saved with.
  if (Ammo(pickedAmmo)) MarkOnly(ammoPanel, "ammoPanel", pickedAmmo);
  // A grenade kind the list does not hold stays picked, as grenades have no fallback like the one
  // for ammunition; the button then shows as empty and throws do nothing.
  if (Grenade(pickedGrenade)) MarkOnly(grenadePanel, "grenadePanel", pickedGrenade);
}

void CharacterShooting::ShowFiringControl() {
  // The scheme is read once: a change in the menu counts from the next scene on.
  const bool joystickScheme = settings().GetInt(vocab::kControl) == 0;
  if (CircleJoystick* joystick = circleJoystick.get())
    joystick->gameObject().SetActive(joystickScheme);
  if (GameObject* button = shootButton.get()) button->SetActive(!joystickScheme);
}

void CharacterShooting::Update() {
  // Runs before the throw below, so a last grenade thrown from the queue in this frame greys the
  // button in the next one.
  ShowGrenadeButtonState();
  // Must come before Shoot, which does not look at how much is left: this step is what keeps a
  // spent kind from being fired.
  FallBackFromSpentAmmo();
  // A waiting grenade goes before the next shot, as soon as the gun is ready.
  if (grenadeQueued) ThrowGrenade();
  const CircleJoystick* joystick = circleJoystick.get();
  // After a grenade thrown just above, Shoot refuses in this same frame, because the throw has
  // already moved the shared cooldown forward.
  if ((joystick && joystick->isPressed) || isShooting) Shoot();
}

void CharacterShooting::ShowGrenadeButtonState() {
  const GrenadeList* kind = Grenade(pickedGrenade);
  // A picked kind that is not in the list counts as none left.
  const bool left = kind && kind->currentGrenadeAmount > 0;
  const Color color = left ? Color::White() : kGrey;
  GameObject* button = grenadeButton.get();
  if (!button) return;
  Tint(*button, color);
  if (Transform* icon = button->transform().GetChild(0)) Tint(icon->gameObject(), color);
  if (Transform* mark = button->transform().Find(vocab::kEmptyMarkName))
    mark->gameObject().SetActive(!left);
}

void CharacterShooting::FallBackFromSpentAmmo() {
  // Kind 0 is the one fallen back to, so it is never given up, whatever its count says.
  if (pickedAmmo == 0) return;
  // A selection the list does not hold (from data or the console) falls back like a spent one.
  const AmmoList* kind = Ammo(pickedAmmo);
  if (kind && kind->currentAmmoAmount > 0) return;
  // The field is set directly, so the marker has to be moved by hand; otherwise the panel would
  // still show the spent kind.
  pickedAmmo = 0;
  MarkOnly(ammoPanel, "ammoPanel", 0);
}

void CharacterShooting::Shoot() {
  const float now = time().time();
  // The comparison is strict. After a shot at time 10 with a fireRate of 0.25, a frame at exactly
  // 10.25 still waits and the first later one fires.
  if (!(now > nextFireGun)) return;
  AmmoList* kind = Ammo(pickedAmmo);
  if (!kind) return;
  Transform* muzzle = shotPos.get();
  if (kind->typeOfFire == TypeOfFire::Normal) {
    // Counted from now, not from the previous due time, so a slow frame delays the following shots
    // and is not made up by a burst.
    nextFireGun = now + kind->fireRate;
    if (muzzle) FireBullet(*kind, *muzzle, muzzle->rotation(), muzzle->forward());
  } else if (kind->typeOfFire == TypeOfFire::Shotgun) {
    nextFireGun = now + kind->fireRate;
    // Each pellet leaves atan(offset) off the muzzle's forward axis, a little harder the wider.
    for (int pellet = 0; muzzle && pellet < kPellets; ++pellet) {
      // Forward and right are unit vectors at right angles, so an offset of 0.1 turns the pellet
      // about 5.7 degrees and makes the vector about 1.005 long.
      const Vec3 direction = muzzle->forward() + PelletOffset(pellet) * muzzle->right();
      FireBullet(*kind, *muzzle, IdentityQuat(), direction);
    }
  }
  if (!muzzle) Report("shotPos is gone: no bullet can be made");
  // One shot costs one unit however many pellets it makes: a shotgun at 5 goes to 4.
  kind->currentAmmoAmount = SaturatingAdd(kind->currentAmmoAmount, -1);
  // The default kind's label keeps the scene's text: its count is never shown.
  if (pickedAmmo >= 1) Write(kind->ammoAmountText, kind->currentAmmoAmount);
  if (AudioSource* sound = gunSound.get()) sound->Play();
  if (muzzle) ShowShot(*muzzle);
}

void CharacterShooting::ShowShot(Transform& muzzle) {
  if (const GameObject* flash = muzzleFlash.get())
    Instantiate(*flash, muzzle.position(), muzzle.rotation(), &muzzle);
  if (Animator* a = anim.get()) a->SetTrigger(std::string(vocab::kTriggerAttack));
}

float CharacterShooting::PelletOffset(int pellet) {
  // With a pattern of two offsets, pellets 0 and 1 use them and pellet 2 gets 0, which leaves it
  // on the muzzle's forward axis.
  if (static_cast<size_t>(pellet) < shotgunPattern.size()) return shotgunPattern[pellet];
  Report("shotgunPattern holds " + std::to_string(shotgunPattern.size()) +
         " offsets, fewer than a shotgun's 3 pellets; the missing ones fly straight");
  return 0;
}

// The direction is not normalised here, so its length scales the force. The rotation only sets how
// the bullet is turned when it appears, not where it flies.
void CharacterShooting::FireBullet(const AmmoList& kind, const Transform& muzzle,
                                   const Quat& rotation, const Vec3& direction) {
  const GameObject* original = bulletTemplate.get();
  if (!original) {
    Report("bulletTemplate is gone: no bullet can be made");
    return;
  }
  GameObject& bullet = Instantiate(*original, muzzle.position(), rotation);
  // Damage, type and colour are written into the new bullet itself, so picking another kind later
  // does not change bullets already in flight.
  PrepareBullet(bullet, kind);
  if (Rigidbody* body = bullet.GetComponent<Rigidbody>())
    body->AddForce(direction * kind.fireForce, ForceMode::Force);
  else
    Report("bulletTemplate \"" + original->name() + "\" has no Rigidbody: its bullets do not fly");
}

void CharacterShooting::PrepareBullet(GameObject& bullet, const AmmoList& kind) {
  if (BulletStats* stats = bullet.GetComponent<BulletStats>()) {
    stats->hitDamage = kind.damage;
    stats->ammoType = kind.ammoType;
  } else {
    Report("bulletTemplate \"" + bullet.name() + "\" has no BulletStats: its bullets hurt nobody");
  }
  if (MeshRenderer* renderer = bullet.GetComponentInChildren<MeshRenderer>())
    renderer->material().color = kind.color;
}

// Called for a tap and again by Update while a grenade waits. With none left it drops the request,
// during the cooldown it keeps it, and otherwise it throws.
void CharacterShooting::ThrowGrenade() {
  GrenadeList* kind = Grenade(pickedGrenade);
  const float now = time().time();
  if (!kind || kind->currentGrenadeAmount < 1) {
    grenadeQueued = false;
    return;
  }
  // Reloading, cooling down or mid-shot: the tap is kept, not lost.
  if (!(now > nextFireGun)) {
    // This is a flag, not a count: three taps during one cooldown still throw a single grenade.
    grenadeQueued = true;
    return;
  }
  // Cleared before the checks below, so a missing muzzle or template ends the request and Update
  // does not retry it every frame.
  grenadeQueued = false;
  const Transform* muzzle = shotPos.get();
  const GameObject* original = grenadeTemplate.get();
  if (!muzzle || !original) {
    Report("shotPos or grenadeTemplate is gone: no grenade can be thrown");
    return;
  }
  // Set only once the throw is certain, so a failed attempt costs neither cooldown nor a grenade.
  nextFireGun = now + kind->fireRate;
  GameObject& grenade = Instantiate(*original, muzzle->position(), IdentityQuat());
  // Its first renderer shows the kind; a model beside it keeps its own colours.
  if (MeshRenderer* renderer = grenade.GetComponentInChildren<MeshRenderer>())
    renderer->material().color = kind->color;
  if (Rigidbody* body = grenade.GetComponent<Rigidbody>())
    body->AddForce(muzzle->forward() * kind->fireForce, ForceMode::Force);
  if (GrenadeStats* stats = grenade.GetComponent<GrenadeStats>())
    stats->grenadeType = kind->grenadeType;
  else
    Report("grenadeTemplate \"" + original->name() + "\" has no GrenadeStats: it never goes off");
  kind->currentGrenadeAmount = SaturatingAdd(kind->currentGrenadeAmount, -1);
  Write(kind->grenadeAmountText, kind->currentGrenadeAmount);
}

void CharacterShooting::ChangeAmmo(int idAmmo) {
  // A bad index leaves the selection and its marker as they were. A listed kind with nothing left
  // is accepted here, and the next Update goes back to kind 0.
  if (!Ammo(idAmmo)) return;
  pickedAmmo = idAmmo;
  MarkOnly(ammoPanel, "ammoPanel", idAmmo);
}

void CharacterShooting::ChangeGrenade(int idGrenade) {
  if (!Grenade(idGrenade)) return;
  pickedGrenade = idGrenade;
  MarkOnly(grenadePanel, "grenadePanel", idGrenade);
}

// A kind's index is also its button's place among the panel's children, so both must keep the same
// order. With four buttons and kind 2, markers 0, 1 and 3 go off and then 2 goes on. An unset
// panel skips the loop, and the last call reports it.
void CharacterShooting::MarkOnly(const Ref<Transform>& panel, const char* panelName, int kind) {
  if (const Transform* buttons = panel.get())
    for (int i = 0; i < buttons->childCount(); ++i)
      if (i != kind) ShowMarker(panel, panelName, i, false);
  ShowMarker(panel, panelName, kind, true);
}

void CharacterShooting::IsShooting(bool status) {
  // The state holds until the next call, and while it is true Update fires each time the cooldown
  // allows.
  isShooting = status;
}

void CharacterShooting::ResetShooting() {
  if (CircleJoystick* joystick = circleJoystick.get()) joystick->isPressed = false;
  // A grenade still waiting would otherwise be thrown by a later Update, once the cooldown is
  // over.
  grenadeQueued = false;
  ResetAmmo();
}

void CharacterShooting::ResetAmmo() {
  // Only the selection goes back to kind 0; the counts and the picked grenade kind stay.
  pickedAmmo = 0;
  MarkOnly(ammoPanel, "ammoPanel", 0);
}

void CharacterShooting::OnTriggerEnter(Collider& other) {
  GameObject& box = other.gameObject();
  const bool ammunition = box.CompareTag(vocab::kTagAmmoBox);
  // A box already marked as removed is skipped, so a second contact cannot add its contents or
  // lower the ground count twice.
  if (box.isRemoved() || (!ammunition && !box.CompareTag(vocab::kTagGrenadeBox))) return;
  PickUp(box, ammunition);
  // A box whose name is bad still leaves the ground, so the count follows what lies there.
  if (AmmoBoxSpawner* spawner = ammoBoxSpawner.get()) spawner->DecreaseAmmoOnGround();
  // Comes last, because the steps above still read the box's name.
  Destroy(box);
}

void CharacterShooting::PickUp(GameObject& box, bool ammunition) {
  const std::optional<int> kind = KindIndexOf(box.name());
  const std::string what =
      std::string(ammunition ? "ammunition" : "grenade") + " box \"" + box.name() + "\"";
  if (!kind) {
    Report("the " + what + " names no kind after its first underscore; it adds nothing");
    return;
  }
  const size_t size = ammunition ? ammoList.size() : grenadeList.size();
  // Catches the negative numbers that the name parse lets through, as well as those past the end:
  // a list of 3 takes 0 to 2.
  if (*kind < 0 || static_cast<size_t>(*kind) >= size) {
    Report("the " + what + " names kind " + std::to_string(*kind) + ", which " +
           (ammunition ? "ammoList" : "grenadeList") + " does not hold (" + Range(size) +
           "); it adds nothing");
    return;
  }
  if (ammunition) {
    AmmoList& entry = ammoList[static_cast<size_t>(*kind)];
    // The box adds to what is left: 10 in hand and a pickAmmoAmount of 30 make 40.
    entry.currentAmmoAmount = SaturatingAdd(entry.currentAmmoAmount, entry.pickAmmoAmount);
    Write(entry.ammoAmountText, entry.currentAmmoAmount);
  } else {
    GrenadeList& entry = grenadeList[static_cast<size_t>(*kind)];
    entry.currentGrenadeAmount = SaturatingAdd(entry.currentGrenadeAmount, entry.pickGrenadeAmount);
    Write(entry.grenadeAmountText, entry.currentGrenadeAmount);
  }
}

AmmoList* CharacterShooting::Ammo(int index) {
  // The pointer goes straight into the vector, so callers change the stored entry itself. It must
  // not be kept across a change to the list's size, which can move the entries.
  if (index >= 0 && static_cast<size_t>(index) < ammoList.size())
    return &ammoList[static_cast<size_t>(index)];
  Report(NoEntry("ammoList", index, ammoList.size()));
  return nullptr;
}

GrenadeList* CharacterShooting::Grenade(int index) {
  if (index >= 0 && static_cast<size_t>(index) < grenadeList.size())
    return &grenadeList[static_cast<size_t>(index)];
  Report(NoEntry("grenadeList", index, grenadeList.size()));
  return nullptr;
}

void CharacterShooting::ShowMarker(const Ref<Transform>& panel, const char* panelName, int button,
                                   bool shown) {
  const Transform* buttons = panel.get();
  if (!buttons) {
    Report(std::string(panelName) + " is not set: no marker is shown or hidden");
    return;
  }
  const Transform* entry = buttons->GetChild(button);
  // The marker is the button's first child, so the order of a button's children matters. A missing
  // button and a missing marker both end in the report below, each with its own wording.
  if (Transform* marker = entry ? entry->GetChild(0) : nullptr) {
    marker->gameObject().SetActive(shown);
    return;
  }
  Report(std::string(panelName) + (entry ? " button " + std::to_string(button) + " has no marker"
                                         : " has no button " + std::to_string(button)));
}

void CharacterShooting::Report(const std::string& problem) {
  // Several callers run every frame, so a text already in the set is dropped. A message holding a
  // value that keeps changing would get past this, fill the log and grow the set.
  if (!reported_.insert(problem).second) return;
  log().Error("CharacterShooting on \"" + gameObject().name() + "\": " + problem);
}

}  // namespace nf
