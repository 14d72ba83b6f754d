#pragma once
// The user interface: canvases of rectangles drawn over the scene (images, text), buttons and
// the event system that routes pointer presses, drags and releases to them, layout groups, and
// two ready controls: the movement joystick and the paged scroll view.
//
// Positions on a canvas are in canvas units, which the canvas scales to screen pixels from a
// reference resolution; screen points are pixels from the bottom-left.
//
// The service's public face: game code includes this header. Each type has a header of its own
// beside it, for the engine's files that need only one or two of them.

#include "platform/render/Render.h"
#include "platform/ui/Beside.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/FixedJoystick.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/HoldButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/PagedScrollView.h"
#include "platform/ui/PointerEvent.h"
#include "platform/ui/PortraitLayout.h"
#include "platform/ui/Rect.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SafeArea.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
