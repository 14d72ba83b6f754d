#pragma once
// Drawing: cameras, lights, mesh renderers, materials and pictures. The Renderer service turns
// the scene into batches (one per mesh and material kind, with per-instance transform and
// colour) and hands them to a back end: OpenGL ES 3 in a window, or the null back end of
// headless runs, which draws nothing but counts the same draw calls.
//
// The service's public face: game code includes this header. Each type has a header of its own
// beside it, for the engine's files that need only one or two of them.

#include "platform/render/Camera.h"
#include "platform/render/DrawContributor.h"
#include "platform/render/DrawList.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderBackend.h"
#include "platform/render/RenderNames.h"
#include "platform/render/RenderScale.h"
#include "platform/render/Renderer.h"
#include "platform/render/Texture.h"
