#pragma once
// The phone's (or a game pad's) rumble. Requests go to the device plugged in by the window build:
// SDL's first haptic device, or else the first game controller's rumble. Without a device
// nothing shakes; every request is kept all the same (the last kKeptRequests of them), so that
// headless runs and tests can see what was asked for.

#include "platform/app/Application.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

namespace nf {

class Rumble final : public EngineSystem {
 public:
  /// Shakes the device at `strength` (0..1) for `milliseconds`; false when it could not.
  using Device = std::function<bool(float strength, uint32_t milliseconds)>;

  /// One request as Play took it, after bringing it into range.
  struct Request {
    float strength = 0;
    float seconds = 0;
  };
  /// The longest rumble a request may ask for, in seconds.
  static constexpr float kMaxSeconds = 2;
  /// How many of the latest requests are kept.
  static constexpr size_t kKeptRequests = 64;

  explicit Rumble(Application& app) : app_(app) {}

  /// Sends requests to `device` from now on; an empty one (the default) shakes nothing.
  void SetDevice(Device device) { device_ = std::move(device); }
  bool hasDevice() const { return static_cast<bool>(device_); }
  /// The platform says it has no way to shake at all (a browser without the page's vibration
  /// call), so the game offers no vibration option; elsewhere a device may come later.
  void SetAbsent(bool absent) { absent_ = absent; }
  bool absent() const { return absent_ && !device_; }
  /// Asks for a rumble of `strength` (brought into 0..1) for `seconds` (into 0..kMaxSeconds);
  /// a request with nothing to feel (no strength, no time, or no number) is ignored. True when
  /// it was taken.
  bool Play(float strength, float seconds);
  /// The latest requests, oldest first.
  const std::deque<Request>& requests() const { return requests_; }
  /// Every request taken since the start.
  uint64_t requestCount() const { return count_; }
  void ClearRequests() { requests_.clear(); }
  /// "rumble [STRENGTH SECONDS]": asks for a rumble, if given one; the requests kept, their
  /// count, whether a device shakes and whether the platform has none.
  void RegisterCommands(Console& console) override;

 private:
  Application& app_;
  Device device_;
  std::deque<Request> requests_;
  uint64_t count_ = 0;
  bool reportedFailure_ = false;
  bool absent_ = false;
};

/// The rumble of SDL's first haptic device, or of the first game controller; empty when there is
/// neither (with the reason in `why`).
Rumble::Device OpenSdlRumble(std::string* why);

}  // namespace nf
