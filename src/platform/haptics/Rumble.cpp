/*
 * Takes rumble requests, keeps a short history of them and passes them to a device if one is set.
 * Play does the checking and the record keeping; the device is just a function, so this class
 * needs no knowledge of what shakes. OpenSdlRumble makes such a function from SDL, trying haptic
 * devices before game controllers.
 */
#include "platform/haptics/Rumble.h"

#include "platform/console/Console.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace nf {

bool Rumble::Play(float strength, float seconds) {
  // This has to come before the clamps: a NaN passes through std::clamp unchanged and would not be
  // caught by the <= 0 test below. An infinite time is refused too, not cut to kMaxSeconds.
  if (!std::isfinite(strength) || !std::isfinite(seconds)) return false;
  strength = std::clamp(strength, 0.0f, 1.0f);
  seconds = std::clamp(seconds, 0.0f, kMaxSeconds);
  if (strength <= 0 || seconds <= 0) return false;
  requests_.push_back({strength, seconds});
  // The 65th request pushes out the first, while count_ goes on counting.
  if (requests_.size() > kKeptRequests) requests_.pop_front();
  ++count_;
  if (!device_) return true;
  const auto ms = static_cast<uint32_t>(std::lround(seconds * 1000));
  // The device is called before the flag is looked at, so later requests still try it after a
  // failure was reported.
  if (!device_(strength, ms) && !reportedFailure_) {
    // Once is enough: a device that fails keeps failing, and the game goes on without it.
    reportedFailure_ = true;
    app_.log().Warning(std::string("the rumble device did not shake: ") + SDL_GetError());
  }
  // True means the request was taken and kept, even if the device failed.
  return true;
}

void Rumble::RegisterCommands(Console& console) {
  static constexpr const char* kSyntax = "rumble [STRENGTH SECONDS]";
  console.Register(
      {"rumble", kSyntax,
       "with a strength and seconds, asks for that rumble (as a bite or a blast would); then "
       "answers the requests kept, oldest first, how many were taken since the start, whether a "
       "device shakes and whether the platform has none at all",
       [this](const std::vector<std::string>& args, const std::string&) -> Json {
         if (args.size() != 0 && args.size() != 2)
           throw DataError(std::string("usage: ") + kSyntax);
         // Play's answer is dropped; a request it ignored shows in the reply as an unchanged
         // count.
         if (args.size() == 2)
           Play(Console::Number(args[0], kSyntax), Console::Number(args[1], kSyntax));
         Json kept = Json::array();
         for (const Request& r : requests_)
           kept.push_back({{"strength", r.strength}, {"seconds", r.seconds}});
         return Json{
             {"requests", kept}, {"count", count_}, {"device", hasDevice()}, {"absent", absent()}};
       }});
}

namespace {

Rumble::Device HapticRumble() {
  if (SDL_NumHaptics() <= 0) return {};
  SDL_Haptic* haptic = SDL_HapticOpen(0);
  if (!haptic) return {};
  if (SDL_HapticRumbleSupported(haptic) != SDL_TRUE || SDL_HapticRumbleInit(haptic) != 0) {
    // No shared_ptr owns the handle yet, so it is closed by hand.
    SDL_HapticClose(haptic);
    return {};
  }
  // std::function needs a copyable target, so the copies share the handle and the last one to go
  // closes it.
  std::shared_ptr<SDL_Haptic> device(haptic, SDL_HapticClose);
  return [device](float strength, uint32_t ms) {
    return SDL_HapticRumblePlay(device.get(), strength, ms) == 0;
  };
}

Rumble::Device ControllerRumble() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_IsGameController(i) != SDL_TRUE) continue;
    SDL_GameController* pad = SDL_GameControllerOpen(i);
    if (!pad) continue;
    if (SDL_GameControllerHasRumble(pad) != SDL_TRUE) {
      SDL_GameControllerClose(pad);
      continue;
    }
    std::shared_ptr<SDL_GameController> device(pad, SDL_GameControllerClose);
    return [device](float strength, uint32_t ms) {
      // Scales 0..1 to SDL's 16-bit range, the same for both motors: 1 gives 65535 and 0.5 gives
      // 32768.
      const auto level = static_cast<Uint16>(std::lround(strength * 0xffff));
      return SDL_GameControllerRumble(device.get(), level, level, ms) == 0;
    };
  }
  return {};
}

}  // namespace

Rumble::Device OpenSdlRumble(std::string* why) {
  if (SDL_InitSubSystem(SDL_INIT_HAPTIC | SDL_INIT_GAMECONTROLLER) != 0) {
    if (why) *why = SDL_GetError();
    return {};
  }
  if (Rumble::Device d = HapticRumble()) return d;
  if (Rumble::Device d = ControllerRumble()) return d;
  if (why) *why = "no haptic device or game controller with rumble";
  return {};
}

}  // namespace nf
