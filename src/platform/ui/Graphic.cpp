/*
 * Looks the RectTransform up afresh on each call, so callers such as Image::Build check it for
 * null.
 */
#include "platform/ui/Graphic.h"

#include "platform/app/Application.h"
#include "platform/reflect/Reflect.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace nf {

RectTransform* Graphic::rectTransform() const {
  return GetComponent<RectTransform>();
}

}  // namespace nf
