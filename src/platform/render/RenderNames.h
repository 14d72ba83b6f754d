#pragma once
// The names the renderer reads from outside code: its stored setting and its values, the main
// camera's tag and the fog material's number. They sit alone here so that the game's vocabulary can
// spell them without pulling in the renderer.

#include <string_view>

namespace nf::render {

/// The stored setting for the sun's shadows: 0 automatic (absent), 1 on, 2 off.
inline constexpr std::string_view kShadowsKey = "Option.Shadows";
/// The values of that setting.
inline constexpr int kShadowsAuto = 0, kShadowsOn = 1, kShadowsOff = 2;
/// The stored setting that forces the scene's render scale, in percent of the screen's
/// resolution (25 to 100); absent or 0 lets the renderer choose from the frame times.
inline constexpr std::string_view kRenderScaleKey = "Option.RenderScale";
/// Where earlier versions stored that setting; the game's options move it to kShadowsKey.
inline constexpr std::string_view kLegacyShadowsKey = "Shadows";
/// The tag that makes a camera the main one.
inline constexpr std::string_view kMainCameraTag = "MainCamera";
/// The named number of a Fog material: the radius, in world units, of its clear circle.
inline constexpr std::string_view kFogRadius = "_FogRadius";

}  // namespace nf::render
