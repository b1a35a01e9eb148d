#pragma once
// Paints the draw commands of a control that draws itself (platform/ui/UiOwnerDraw.h).
#include <QPainter>
#include <QRect>

#include <vector>

#include "platform/qt/KitImages.h"
#include "platform/ui/UiOwnerDraw.h"

namespace platform::qt {

// rect: the control in the painter's coordinates; origin: the control's top-left in window
// pixels, where the commands given in window pixels are placed from. True when a fore image was
// painted as a plain fore image (its pixels are cached now, so the control can fit it next time).
bool PaintDrawCommands(QPainter& painter, KitImages& images, const std::vector<platform::ui::UiDrawCommand>& commands,
                       const QRect& rect, const QPoint& origin);

}  // namespace platform::qt
