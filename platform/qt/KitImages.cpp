/*
 * Parses an image attribute into a path with optional rectangles, and turns a path into decoded
 * pixels. Find asks the window model's cache first and calls Load on a miss, then stores the
 * result there under the same path. A failed load is not stored, so the next Find for that path
 * tries again.
 */
#include "platform/qt/KitImages.h"

#include <QFileInfo>

#include <cstdio>
#include <regex>

#include "platform/gfx/ImageFile.h"
#include "platform/os/TextCodec.h"
#include "platform/res/Resources.h"

namespace platform::qt {
namespace {

// The text gives exclusive right and bottom edges while QRect's corners are inclusive, hence the
// minus one: "0,0,70,66" becomes 70 wide and 66 high. Fewer than four numbers give no rectangle.
std::optional<QRect> ParseRect(const std::string& text) {
  int l = 0, t = 0, r = 0, b = 0;
  if (std::sscanf(text.c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return std::nullopt;
  return QRect(QPoint(l, t), QPoint(r - 1, b - 1));
}

QImage ReadFile(const std::string& path) {
  if (path.empty() || !QFileInfo(QString::fromStdString(path)).isFile()) return {};
  auto bitmap = platform::gfx::LoadImageFile(path);
  return bitmap ? bitmap->Image() : QImage();
}

}  // namespace

ImageSpec ParseImageSpec(const std::u16string& attribute) {
  const std::string text = Utf16ToUtf8(attribute);
  ImageSpec imageRef;
  if (text.find('\'') == std::string::npos) {
    imageRef.path = attribute;
    return imageRef;
  }
  static const std::regex item(R"((\w+)\s*=\s*'([^']*)')");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), item); it != std::sregex_iterator(); ++it) {
    const std::string key = (*it)[1], value = (*it)[2];
    if (key == "file" || key == "res") {
      imageRef.path = Utf8ToUtf16(value);
    } else if (key == "dest") {
      imageRef.dest = ParseRect(value);
    } else if (key == "source") {
      imageRef.source = ParseRect(value);
    }
  }
  return imageRef;
}

std::shared_ptr<const QImage> KitImages::Find(const std::u16string& path) {
  if (path.empty()) return nullptr;
  // The cast is unchecked, so whoever stores pixels in this cache must store a QImage.
  if (auto cached = window_.FindImage(path); cached && cached->pixels)
    return std::static_pointer_cast<const QImage>(cached->pixels);
  QImage image = Load(path);
  if (image.isNull()) return nullptr;
  auto shared = std::make_shared<const QImage>(std::move(image));
  window_.AddImage(path, platform::ui::UiImage{shared->width(), shared->height(), shared});
  return shared;
}

QImage KitImages::Load(const std::u16string& path) const {
  std::string narrow = Utf16ToUtf8(path);
  for (char& c : narrow) {
    if (c == '\\') c = '/';
  }
  // A path with a leading slash skips the resource and the skin folder. A resource that exists but
  // does not decode falls through to the files.
  if (!narrow.empty() && narrow.front() != '/') {
    if (auto bytes = platform::res::LoadResource("skin/" + narrow)) {
      QImage image;
      if (image.loadFromData(bytes->data(), static_cast<int>(bytes->size())))
        return image.convertToFormat(QImage::Format_ARGB32);
    }
    if (!skinFolder_.empty()) {
      std::string folder = Utf16ToUtf8(skinFolder_);
      if (folder.back() != '/') folder += '/';
      QImage image = ReadFile(folder + narrow);
      if (!image.isNull()) return image;
    }
  }
  return ReadFile(narrow);
}

}  // namespace platform::qt
