/*
 * Shows a job's preview image with an optional progress grid and a print-area frame that the mouse
 * can move and resize. PaintForeImage returns a list of draw commands; on the way FitImage records
 * where the image lies, and the overlay, the frame and the mouse code rely on that rectangle. The
 * frame is kept in pixels and worked out from the task's millimetres at each paint until a mouse
 * press clears areaFromJob_; from then on dragging writes it back into the task. lock_ guards this
 * state, and DoEvent lets go of it before it calls the window or the parent.
 */
#include "mainwindow/joblist/PreviewControl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "mainwindow/joblist/JobHeaderReader.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiWindowModel.h"

using platform::ui::UiEvent;

namespace {

// Four corner values as left, top, right, bottom. Four ints of up to 11 characters and three
// commas make 47, so the buffer cannot overflow.
std::u16string Corners(int a, int b, int c, int d)
{
    char text[96];
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", a, b, c, d);
    return platform::Utf8ToUtf16(text);
}

bool Near(int a, int b) { return std::abs(a - b) <= CPreviewUI::kNear; }

} // namespace

CPreviewUI::CPreviewUI() : UiControl(GetClassName()) {}

CPreviewUI::~CPreviewUI() = default;

// Keeps the pointer, not a copy, so the owner must call ForgetTask before the task is freed. A
// task with no width or no height is changed here: its area becomes the whole image of the header,
// from 0,0.
void CPreviewUI::SetTask(TaskInfo* task)
{
    std::lock_guard<CriticalSection> hold(lock_);
    cachedDraw_.clear();
    task_ = task;
    if (task != nullptr && (task->area_width_mm == 0 || task->area_height_mm == 0)) {
        task->area_x_mm = 0;
        task->area_y_mm = 0;
        // With an unusable header the width and height stay as they were.
        if (IsHeaderUsable(task->header)) {
            task->area_width_mm = task->header.GetWidthMm();
            task->area_height_mm = task->header.GetLengthMm();
        }
    }
    // The next paint takes the frame from the task again, even if the user had dragged it before.
    areaFromJob_ = true;
}

TaskInfo* CPreviewUI::GetTask() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    return task_;
}

void CPreviewUI::ForgetTask(const TaskInfo* task)
{
    std::lock_guard<CriticalSection> hold(lock_);
    // Only the task now shown is dropped; a control that has moved on to another task is left
    // alone. Ending the drag keeps later mouse moves from changing the frame.
    if (task != nullptr && task_ == task) {
        task_ = nullptr;
        cachedDraw_.clear();
        dragging_ = false;
    }
}

void CPreviewUI::SetMediaSize(double widthMm, double heightMm)
{
    std::lock_guard<CriticalSection> hold(lock_);
    mediaWidth_ = widthMm;
    mediaHeight_ = heightMm;
    // Corners that are all zero mean no frame. While areaFromJob_ is set, the next paint works
    // them out from the new size.
    x1_ = y1_ = x2_ = y2_ = 0;
}

void CPreviewUI::SetPrintingFlag(bool printing)
{
    std::lock_guard<CriticalSection> hold(lock_);
    printing_ = printing;
}

void CPreviewUI::SetPrintProgress(double fraction)
{
    std::lock_guard<CriticalSection> hold(lock_);
    progress_ = fraction > 1 ? 1 : fraction;
}

double CPreviewUI::GetPrintProgress() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    return progress_;
}

void CPreviewUI::SetOverlayEnabled(bool enabled)
{
    std::lock_guard<CriticalSection> hold(lock_);
    overlayEnabled_ = enabled;
}

void CPreviewUI::SetShowAreaRect(bool show)
{
    std::lock_guard<CriticalSection> hold(lock_);
    showAreaRect_ = show;
}

void CPreviewUI::SetPreviewImage(const std::u16string& path)
{
    {
        // The block ends the lock before SetAttribute is called. On another thread only the name
        // changes, and that is what painting uses.
        std::lock_guard<CriticalSection> hold(lock_);
        imageName_ = path;
    }
    // The control's own attribute is part of the kit model: it changes on the UI thread only.
    if (GetWindow() == nullptr || GetWindow()->OnUiThread())
        SetAttribute(u"foreimage", path);
}

std::u16string CPreviewUI::GetPreviewImage() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    return imageName_;
}

void CPreviewUI::ClearImageOverride()
{
    std::lock_guard<CriticalSection> hold(lock_);
    // SetPreviewImage leaves the cached command alone, so a static view goes on drawing the old
    // image until the cache is dropped here or by a change of task.
    cachedDraw_.clear();
}

void CPreviewUI::SetMainPreview(bool staticMode)
{
    std::lock_guard<CriticalSection> hold(lock_);
    staticMode_ = staticMode;
}

bool CPreviewUI::IsMainPreview() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    return staticMode_;
}

void CPreviewUI::GetRect(int& x1, int& y1, int& x2, int& y2) const
{
    std::lock_guard<CriticalSection> hold(lock_);
    x1 = x1_;
    y1 = y1_;
    x2 = x2_;
    y2 = y2_;
}

CPreviewUI::Cursor CPreviewUI::GetCursor() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    return cursor_;
}

bool CPreviewUI::HasCachedDraw() const
{
    std::lock_guard<CriticalSection> hold(lock_);
    return !cachedDraw_.empty();
}

// The caller holds lock_. There are three outcomes: not loaded, loaded but with nothing to draw,
// and a finished command. Only the last one updates the recorded image rectangle.
CPreviewUI::Fit CPreviewUI::FitImage()
{
    Fit fit;
    const platform::ui::UiWindowModel* window = GetWindow();
    const auto image = window != nullptr ? window->FindImage(imageName_) : std::nullopt;
    if (!image)
        return fit;
    fit.loaded = true;
    double sx = 0, sy = 0, sw = image->width, sh = image->height;
    // Crops to the print area only while the frame is hidden, since the frame is drawn over the
    // whole image. With a header 1000 mm wide and an image of 500 pixels, an area from 200 mm and
    // 400 mm wide gives sx = 100 and sw = 200.
    if (task_ != nullptr && !showAreaRect_ && task_->area_print && task_->area_width_mm + task_->area_height_mm != 0 &&
        IsHeaderUsable(task_->header)) {
        const double wmm = task_->header.GetWidthMm();
        const double hmm = task_->header.GetLengthMm();
        sx = task_->area_x_mm / wmm * image->width;
        sw = task_->area_width_mm / wmm * image->width;
        sy = task_->area_y_mm / hmm * image->height;
        sh = task_->area_height_mm / hmm * image->height;
    }
    // Nothing to show: no size (or a nonsensical one) draws nothing.
    if (!(sw > 0 && sh > 0) || !std::isfinite(sw + sh))
        return fit;
    const platform::ui::UiRect pos = GetPos();
    const double w = pos.Width(), h = pos.Height();
    const double ratio = sh / sw;
    double dw = 0, dh = 0;
    // Fits the image inside the control without distortion. A 400 x 200 source has ratio 0.5; in a
    // 300 x 100 control 0.5 * 300 = 150 exceeds 100, so the height decides: dh = 100, dw = 200,
    // with 50 pixels free on either side.
    if (h < ratio * w) {
        dh = h;
        dw = h / ratio;
    } else {
        dw = w;
        dh = ratio * w;
    }
    imageLeft_ = pos.left + (w - dw) / 2;
    imageTop_ = pos.top + (h - dh) / 2;
    imageWidth_ = dw;
    imageHeight_ = dh;
    // The command counts from the control's own corner, whereas imageLeft_ and imageTop_ include
    // the control's position, as mouse events are compared with them.
    const int dx = int((w - dw) / 2), dy = int((h - dh) / 2);
    fit.draw = true;
    fit.command = u"dest='" + Corners(dx, dy, int(dx + dw), int(dy + dh)) + u"'  res='" + imageName_ +
                  u"'  source='" + Corners(int(sx), int(sy), int(sx + sw), int(sy + sh)) + u"'";
    return fit;
}

// The grid covers the part not yet printed, so it recedes downwards as progress grows. The caller
// holds lock_ and must have run FitImage first.
void CPreviewUI::PaintOverlay(std::vector<PreviewDraw>& out)
{
    const double left = imageLeft_, top = imageTop_, width = imageWidth_, height = imageHeight_;
    for (int k = 0; k <= width / kGridStep; ++k) {
        const int x = int(left + kGridStep * k);
        out.push_back({PreviewDraw::Kind::GridLine, {}, x, int(top + height * progress_), x, int(top + height)});
    }
    const double rows = height / kGridStep;
    for (int k = 0; k <= rows; ++k) {
        if (!(progress_ < k / rows))
            continue;
        const int y = int(top + kGridStep * k);
        out.push_back({PreviewDraw::Kind::GridLine, {}, int(left), y, int(left + width), y});
    }
    // Cut, not rounded: 0.999 shows 99%, and 100% appears only at 1.
    const std::string text = std::to_string(int(progress_ * 100)) + "%";
    out.push_back({PreviewDraw::Kind::ProgressText, platform::Utf8ToUtf16(text), int(left + width / 2),
                   int(top + height / 2), 0, 0});
}

std::vector<PreviewDraw> CPreviewUI::PaintForeImage()
{
    std::vector<PreviewDraw> out;
    std::lock_guard<CriticalSection> hold(lock_);
    // The static view shows the image alone, without grid or frame, and repeats its first finished
    // command until the cache is cleared.
    if (staticMode_) {
        if (!cachedDraw_.empty()) {
            out.push_back({PreviewDraw::Kind::Image, cachedDraw_});
            return out;
        }
        Fit fit = FitImage();
        // An image that is not loaded is handed to the kit and not cached, so the next paint looks
        // for it again.
        if (!fit.loaded)
            out.push_back({PreviewDraw::Kind::KitForeImage, imageName_});
        else if (fit.draw) {
            cachedDraw_ = fit.command;
            out.push_back({PreviewDraw::Kind::Image, fit.command});
        }
        return out;
    }
    Fit fit = FitImage();
    if (!fit.loaded)
        out.push_back({PreviewDraw::Kind::KitForeImage, imageName_});
    else if (fit.draw)
        out.push_back({PreviewDraw::Kind::Image, fit.command});
    // This clears the flag itself: turning the overlay on again shows no grid until
    // SetPrintingFlag(true) is called.
    if (!overlayEnabled_)
        printing_ = false;
    if (printing_)
        PaintOverlay(out);
    // Scales by the media size. With media 1000 mm wide and the image 500 pixels wide from 20, an
    // area from 200 mm and 400 mm wide gives x1_ = 120 and x2_ = 320.
    if (task_ != nullptr && areaFromJob_ && mediaWidth_ > 0 && mediaHeight_ > 0) {
        x1_ = int(imageLeft_ + task_->area_x_mm / mediaWidth_ * imageWidth_);
        y1_ = int(imageTop_ + task_->area_y_mm / mediaHeight_ * imageHeight_);
        x2_ = int(x1_ + task_->area_width_mm / mediaWidth_ * imageWidth_);
        y2_ = int(y1_ + task_->area_height_mm / mediaHeight_ * imageHeight_);
    }
    // A Frame carries left, top, width and height, where a GridLine carries two end points.
    if (showAreaRect_ && (x1_ | y1_ | x2_ | y2_) != 0)
        out.push_back({PreviewDraw::Kind::Frame, {}, std::min(x1_, x2_), std::min(y1_, y2_), std::abs(x1_ - x2_),
                       std::abs(y1_ - y2_)});
    return out;
}

// Gives 0 to 3 for corners, 4 to 7 for edges, 8 for the inside and -1 for none. Corners are tested
// first, because a point near a corner is near two edges as well and would otherwise resize in one
// direction only.
int CPreviewUI::GrabMode(int x, int y) const
{
    const int left = std::min(x1_, x2_), right = std::max(x1_, x2_);
    const int top = std::min(y1_, y2_), bottom = std::max(y1_, y2_);
    const bool l = Near(x, left), r = Near(x, right), t = Near(y, top), b = Near(y, bottom);
    if (r && b) return 0;
    if (l && b) return 1;
    if (r && t) return 2;
    if (l && t) return 3;
    if (r) return 4;
    if (l) return 5;
    if (b) return 6;
    if (t) return 7;
    if (x > left && x < right && y > top && y < bottom) return 8;
    return -1;
}

CPreviewUI::Cursor CPreviewUI::CursorOfMode(int mode)
{
    switch (mode) {
    case 0:
    case 3: return Cursor::SizeNwSe;
    case 1:
    case 2: return Cursor::SizeNeSw;
    case 4:
    case 5: return Cursor::SizeWe;
    case 6:
    case 7: return Cursor::SizeNs;
    default: return Cursor::Arrow;
    }
}

// Modes 0 to 7 put a corner or edge at the mouse position. A side may be dragged past its
// opposite, so x1_ can exceed x2_; that is why readers take min and max.
void CPreviewUI::DragStep(int x, int y)
{
    switch (dragMode_) {
    case 0: x2_ = x; y2_ = y; break;
    case 1: x1_ = x; y2_ = y; break;
    case 2: x2_ = x; y1_ = y; break;
    case 3: x1_ = x; y1_ = y; break;
    case 4: x2_ = x; break;
    case 5: x1_ = x; break;
    case 6: y2_ = y; break;
    case 7: y1_ = y; break;
    case 8: {
        // Moving goes by the distance since the last event, so the frame does not jump to the
        // mouse.
        const int dx = x - previousX_, dy = y - previousY_;
        x1_ += dx;
        x2_ += dx;
        y1_ += dy;
        y2_ += dy;
        const int left = int(imageLeft_), right = int(imageLeft_ + imageWidth_);
        const int top = int(imageTop_), bottom = int(imageTop_ + imageHeight_);
        auto shiftX = [&](int by) { x1_ += by; x2_ += by; };
        auto shiftY = [&](int by) { y1_ += by; y2_ += by; };
        // Both sides shift by the same amount, which keeps the size: a frame from 90 to 130 with
        // the image ending at 120 becomes 80 to 120.
        if (std::min(x1_, x2_) < left) shiftX(left - std::min(x1_, x2_));
        if (std::max(x1_, x2_) > right) shiftX(right - std::max(x1_, x2_));
        if (std::min(y1_, y2_) < top) shiftY(top - std::min(y1_, y2_));
        if (std::max(y1_, y2_) > bottom) shiftY(bottom - std::max(y1_, y2_));
        previousX_ = x;
        previousY_ = y;
        break;
    }
    default: break;
    }
}

// The reverse of the scaling in PaintForeImage. Without a task or an image size it does nothing,
// which also avoids dividing by zero.
void CPreviewUI::WriteAreaBack()
{
    if (task_ == nullptr || !(imageWidth_ > 0) || !(imageHeight_ > 0))
        return;
    const double x = (std::min(x1_, x2_) - imageLeft_) / imageWidth_ * mediaWidth_;
    const double y = (std::min(y1_, y2_) - imageTop_) / imageHeight_ * mediaHeight_;
    // The clamp in DoEvent uses whole pixels: with imageLeft_ at 10.5 the frame may start at 10,
    // which would give a slightly negative position.
    task_->area_x_mm = std::max(x, 0.0);
    task_->area_width_mm = std::abs(x1_ - x2_) / imageWidth_ * mediaWidth_;
    task_->area_y_mm = std::max(y, 0.0);
    task_->area_height_mm = std::abs(y1_ - y2_) / imageHeight_ * mediaHeight_;
}

void CPreviewUI::DoEvent(const UiEvent& event)
{
    std::unique_lock<CriticalSection> hold(lock_);
    if (staticMode_)
        return;
    hold.unlock();
    // With mouse="false" the control is transparent to the mouse, and its parent gets the event.
    if (GetAttribute(u"mouse") == u"false") {
        if (GetParent() != nullptr)
            GetParent()->DoEvent(event);
        return;
    }
    platform::ui::UiWindowModel* window = GetWindow();
    auto notify = [&](const char* type, intptr_t x = 0, intptr_t y = 0) {
        if (window != nullptr)
            window->SendNotify(this, type, uintptr_t(x), y);
    };
    switch (event.type) {
    case UiEvent::Type::RightButtonDown:
        if (IsEnabled())
            notify("rclick", event.x, event.y);
        return;
    case UiEvent::Type::DoubleClick:
        if (IsEnabled())
            notify("dbclick", event.x, event.y);
        return;
    case UiEvent::Type::ButtonDown: {
        notify("click");
        hold.lock();
        mouseX_ = previousX_ = event.x;
        mouseY_ = previousY_ = event.y;
        dragMode_ = GrabMode(event.x, event.y);
        if (dragMode_ != 8)
            cursor_ = CursorOfMode(dragMode_);
        dragging_ = true;
        // From here on the frame belongs to the user; painting no longer overwrites it from the
        // task until SetTask is called.
        areaFromJob_ = false;
        return;
    }
    case UiEvent::Type::ButtonUp:
        hold.lock();
        // Nothing is written here, as each move of the drag has already stored the area.
        dragging_ = false;
        return;
    case UiEvent::Type::MouseMove:
        break;
    }
    hold.lock();
    mouseX_ = event.x;
    mouseY_ = event.y;
    cursor_ = CursorOfMode(GrabMode(event.x, event.y) == 8 ? -1 : GrabMode(event.x, event.y));
    if (!dragging_)
        return;
    cursor_ = CursorOfMode(dragMode_);
    DragStep(event.x, event.y);
    hold.unlock();
    notify("previewsizechanged");
    // The task or image may have changed while the lock was released, so the limits are read only
    // now and WriteAreaBack tests task_ again.
    hold.lock();
    const int left = int(imageLeft_), right = int(imageLeft_ + imageWidth_);
    const int top = int(imageTop_), bottom = int(imageTop_ + imageHeight_);
    // std::clamp needs a lower limit no greater than the upper one, which the max guarantees.
    x1_ = std::clamp(x1_, left, std::max(left, right));
    x2_ = std::clamp(x2_, left, std::max(left, right));
    y1_ = std::clamp(y1_, top, std::max(top, bottom));
    y2_ = std::clamp(y2_, top, std::max(top, bottom));
    WriteAreaBack();
    // Released before the repaint is requested, since painting takes lock_ itself.
    hold.unlock();
    Invalidate();
}
