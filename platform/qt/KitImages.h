#pragma once
// Images of a kit window, kept in the window model's image cache by path (UiWindowModel::AddImage;
// the cached pixels are a QImage). An image attribute is a path or a descriptor such as
// "file='Image/x.png' dest='0,0,70,66' source='0,0,70,66'" ("res=" stands for "file=").
// A path is looked up as a built-in resource below "skin/", then as a file in the skin folder,
// then as a file of its own; an image that cannot be read is missing (null).
#include <QImage>
#include <QRect>

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/UiWindowModel.h"

namespace platform::qt {

struct ImageSpec {
  std::u16string path;           // empty: no image
  std::optional<QRect> dest;     // inside the control; whole control when not given
  std::optional<QRect> source;   // part of the image; whole image when not given
};

ImageSpec ParseImageSpec(const std::u16string& attribute);

class KitImages {
 public:
  // skinFolder: where skin-relative paths are found as files (may be empty).
  KitImages(platform::ui::UiWindowModel& window, std::u16string skinFolder = {})
      : window_(window), skinFolder_(std::move(skinFolder)) {}

  // The image at the path, from the cache or loaded into it; null when it cannot be read.
  std::shared_ptr<const QImage> Find(const std::u16string& path);

 private:
  QImage Load(const std::u16string& path) const;

  platform::ui::UiWindowModel& window_;
  std::u16string skinFolder_;
};

}  // namespace platform::qt
