#pragma once
// Controls that paint themselves hand the display backend a list of draw commands; the model
// itself draws no pixels. A control class implements UiOwnerDraw beside UiControl; the backend
// asks it on the UI thread each time the control is painted.
#include <cstdint>
#include <string>
#include <vector>

namespace platform::ui {

struct UiDrawCommand {
  enum class Kind {
    ForeImage,     // the image named by text, painted over the control as a fore image is
    Image,         // text: "dest='l,t,r,b'  res='file'  source='l,t,r,b'", dest inside the control
    Line,          // from (x1, y1) to (x2, y2), window pixels
    OutlinedText,  // text centred at (x1, y1), window pixels: outlines 1..outline px, then filled
    Frame,         // rectangle of left x1, top y1, width x2, height y2, window pixels
  } kind = Kind::Image;
  std::u16string text;
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint32_t colour = 0xFF000000u;  // ARGB: the pen, or the outline of OutlinedText
  uint32_t fill = 0xFFFFFFFFu;    // ARGB: the inside of OutlinedText
  int penWidth = 1;
  bool dotted = false;
  std::u16string font;  // OutlinedText: the face (an alias of platform/gfx) and its pixel size
  int fontPixels = 0;
  int outline = 0;  // OutlinedText: the widest outline
};

class UiOwnerDraw {
 public:
  virtual ~UiOwnerDraw() = default;
  virtual std::vector<UiDrawCommand> DrawCommands() = 0;
};

}  // namespace platform::ui
