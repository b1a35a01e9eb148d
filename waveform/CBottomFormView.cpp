/*
 * Shows the current slot's voltage curve over time and lets the user edit its segments and time
 * markers. Segments and markers live in globals indexed by slot, and a negative CurrentWaveSlot
 * means that there is none. Rescale fits the curve to the size from SetClientSize, X and Y turn
 * units into pixels, and the mouse handlers go the other way through HitSegment and PointUnits.
 * Edits change the globals directly and are reported by Notify, while Redraw refreshes the labels
 * and the surface.
 */
#include "waveform/CBottomFormView.h"

#include <cmath>
#include <cstdio>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogButton.h"
#include "waveform/CdlgSetWave.h"
#include "waveform/WaveCurveRender.h"
#include "waveform/WaveEditorSlots.h"

using namespace platform::ui;

namespace {

constexpr int kRulerTop = 3, kRulerBottom = 19, kRulerLine = 20;
// Being in time and not in pixels, this reach covers more of the screen as the curve is zoomed in.
constexpr double kMarkerReach = 5.0;  // time units

bool InRuler(int y) { return y >= kRulerTop && y <= kRulerBottom; }

// Formats that use two values leave `c` over; printf evaluates and ignores surplus arguments.
// Longer text is cut to the buffer.
std::string Format(const char* format, double a, double b, double c = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

CBottomFormView::CBottomFormView(UiLoop& loop, UiPrompts* prompts) : Dialog(loop, kTemplateId, nullptr), prompts_(prompts) {}

void CBottomFormView::SetVsdName(const std::string& name) { vsdName_ = name; }

// Stores the size without refitting the scale; that happens at the next Rescale. The information
// label moves but keeps its own size.
void CBottomFormView::SetClientSize(int width, int height) {
    width_ = width;
    height_ = height;
    if (DialogControl* surface = GetDlgItem(IDC_SURFACE)) surface->MoveWindow(UiRect{0, 0, width, height});
    if (DialogControl* info = GetDlgItem(-1)) {
        const UiRect r = info->GetRect();
        info->MoveWindow(UiRect{InfoX(), kInfoY, InfoX() + r.Width(), kInfoY + r.Height()});
    }
}

bool CBottomFormView::OnInitDialog() {
    // The segment information static holds the template's placeholder until a curve is drawn.
    SetDlgItemText(-1, u"");
    if (auto* surface = GetDlgItemAs<ButtonControl>(IDC_SURFACE)) {
        surface->SetOwnerInput([this](const OwnerInputEvent& event) { OnSurfaceInput(event); });
        surface->SetOwnerDrawer([this](const OwnerDrawState& state) {
            // Painting uses BuildDrawing and not DrawCurve, so it sets no label text; it draws the
            // labels as DrawCurve left them.
            platform::gfx::Bitmap picture = RenderCurve(BuildDrawing(), state.width, state.height);
            // The labels as they were last set, the VSD name in red.
            for (const auto& [id, colour] : {std::pair{IDC_VSD_LABEL, kRed}, std::pair{-1, kBlack}})
                if (DialogControl* label = GetDlgItem(id)) {
                    const UiRect r = label->GetRect();
                    RenderCurveLabel(picture, platform::Utf16ToUtf8(label->GetWindowText()), r.left, r.top,
                                     r.Width(), r.Height(), colour);
                }
            return picture;
        });
    }
    return true;
}

// Zoom 10 is the fitted size. With scaleX_ = 2, 100 units lie at pixel 200 at zoom 10 and at pixel
// 100 at zoom 5.
int CBottomFormView::X(double units) const { return int(units * scaleX_ * zoomX_ / 10); }

int CBottomFormView::Y(double volts) const { return int((height_ - 30) - volts * scaleY_ * zoomY_ / 10); }

void CBottomFormView::Rescale() {
    // Starting at 1 keeps the divisions below from dividing by zero when there is no slot or no
    // segment.
    double total = 1, top = 1;
    const int slot = CurrentWaveSlot();
    if (slot >= 0) {
        for (const WaveSegment& s : g_waveSegments[size_t(slot)]) {
            total += s.duration;
            top = std::max(top, std::max(s.startVoltage, s.endVoltage));
        }
        for (double m : g_waveMarkers[size_t(slot)]) total = std::max(total, m);
    }
    // A width of 1000 and durations adding up to 399 give total = 400 and a scale of 2, so at zoom
    // 10 the curve ends at pixel 798. The other 200 pixels stay free.
    scaleX_ = (width_ - 200) / total;
    // At height 300 and zoom 10, zero volts lie at y = 270 and the highest voltage, if above 1, at
    // about y = 40, below the ruler.
    scaleY_ = (height_ - 70) / top;
    Redraw();
}

// With nothing to draw it returns early and the labels keep their last text.
CurveDrawing CBottomFormView::DrawCurve() {
    std::string info;
    CurveDrawing drawing = BuildDrawing(&info);
    if (drawing.empty) return drawing;
    info_ = info;
    SetDlgItemText(IDC_VSD_LABEL, platform::Utf8ToUtf16(vsdName_));
    SetDlgItemText(-1, platform::Utf8ToUtf16(info_));  // the form's one unnumbered static
    return drawing;
}

// Changes no member, so it can run during painting. The information text is handed out only when
// asked for.
CurveDrawing CBottomFormView::BuildDrawing(std::string* infoText) const {
    CurveDrawing drawing;
    const int slot = CurrentWaveSlot();
    if (slot < 0 || g_waveSegments[size_t(slot)].empty()) return drawing;
    drawing.empty = false;
    const std::vector<WaveSegment>& segments = g_waveSegments[size_t(slot)];
    const int h = height_;
    std::string info;
    double t = 0;
    for (size_t k = 0; k < segments.size(); ++k) {
        const WaveSegment& s = segments[k];
        // Each segment starts at the summed duration of those before it; only its length is
        // stored.
        CurveLine line{X(t), Y(s.startVoltage), X(t + s.duration), Y(s.endVoltage), 1, kBlack};
        if (int(k) == selected_) {
            line.width = 3;
            line.rgb = kRed;
            info = Format("起始电压:%.3f(V)\n终点电压:%.3f(V)\n时间:%.3f(us)", s.startVoltage, s.endVoltage,
                          s.duration / kWaveUnitsPerMicrosecond);
        }
        drawing.lines.push_back(line);
        t += s.duration;
    }
    const double us = t / kWaveUnitsPerMicrosecond;
    // The whole curve is one period: 20 us give 1000 / 20 = 50 kHz. Segments that add up to zero
    // time would divide by zero, so they show 0.
    const double frequency = t == 0 ? 0 : 1000 / us;
    info += Format("\n总时间:%.3f(us)\n频率:%.3f(khz)", us, frequency);
    // One tick per microsecond along the bottom edge, each fifth one 15 pixels high instead of 10.
    for (double u = 0; u < t + 13; u += kWaveUnitsPerMicrosecond) {
        const bool fifth = long(u / kWaveUnitsPerMicrosecond) % 5 == 0;
        drawing.lines.push_back({X(u), h - (fifth ? 15 : 10), X(u), h, 1, kBlack});
    }
    drawing.lines.push_back({0, kRulerLine, width_, kRulerLine, 1, kBlack});
    for (double m : g_waveMarkers[size_t(slot)]) drawing.lines.push_back({X(m), 0, X(m), h, 3, kBlue});
    if (cursorX_ > 0) drawing.lines.push_back({cursorX_, 0, cursorX_, h, 1, kGreen});
    if (infoText != nullptr) *infoText = info;
    return drawing;
}

// The drawing returned by DrawCurve is dropped; it is called for the labels, and the surface
// builds its own picture when it paints.
void CBottomFormView::Redraw() {
    DrawCurve();
    if (DialogControl* surface = GetDlgItem(IDC_SURFACE)) NotifyChanged(surface);
    if (redraw_) redraw_();
}

int CBottomFormView::HitSegment(int x, int y) const {
    const int slot = CurrentWaveSlot();
    if (slot < 0) return -1;
    double t = 0;
    const std::vector<WaveSegment>& segments = g_waveSegments[size_t(slot)];
    for (size_t k = 0; k < segments.size(); ++k) {
        const WaveSegment& s = segments[k];
        const int sx = X(t), sy = Y(s.startVoltage), ex = X(t + s.duration), ey = Y(s.endVoltage);
        t += s.duration;
        auto dist = [](int dx, int dy) { return std::sqrt(double(dx) * dx + double(dy) * dy); };
        const double l = dist(ex - sx, ey - sy), d1 = dist(x - sx, y - sy), d2 = dist(x - ex, y - ey);
        // A point on the line has distances to both ends that add up to the line's length; a sum
        // less than 1 pixel longer still hits. For a line from (0,0) to (100,0), the point (50,5)
        // gives 100.5 and hits, (50,8) gives 101.3 and misses. The tolerance narrows towards the
        // ends, and where two segments meet the earlier one wins.
        if (std::fabs(l - d1 - d2) < 1) return int(k);
    }
    return -1;
}

// The inverse of X, without its rounding to whole pixels.
bool CBottomFormView::PointUnits(int x, double& units) const {
    const double pixelsPerUnit = scaleX_ * zoomX_ / 10;
    // Before the first scale fit there is no time for a point.
    if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit)) return false;
    units = x / pixelsPerUnit;
    return std::isfinite(units);
}

void CBottomFormView::Notify() {
    if (notify_ != nullptr) notify_->SendMessage(kWaveEditedMessage);
}

void CBottomFormView::OnLButtonDown(int x, int y) {
    Redraw();
    selected_ = HitSegment(x, y);
    const int slot = CurrentWaveSlot();
    double units = 0;
    if (!InRuler(y) || slot < 0 || g_waveMarkers[size_t(slot)].size() >= size_t(kMaxWaveMarkers) || !PointUnits(x, units))
        return;
    // A marker goes to all slots at the same time value, except those already full. OnRButtonDown
    // relies on the equal values to find it again in each slot.
    for (auto& markers : g_waveMarkers)
        if (markers.size() < size_t(kMaxWaveMarkers)) markers.insert(units);
    Notify();
}

// editor_, when set, takes the place of the modal dialog. Either way the values come back through
// the references, the length in microseconds.
bool CBottomFormView::RunEditor(double& start, double& end, double& lengthUs) {
    if (editor_) return editor_(start, end, lengthUs);
    CdlgSetWave dialog(Loop(), &start, &end, &lengthUs, prompts_);
    return dialog.DoModal() == IDOK;
}

void CBottomFormView::OnLButtonDblClk(int x, int y) {
    Redraw();
    selected_ = -1;
    const int i = HitSegment(x, y);
    const int slot = CurrentWaveSlot();
    if (i < 0 || slot < 0) return;
    selected_ = i;
    std::vector<WaveSegment>& segments = g_waveSegments[size_t(slot)];
    // A copy, since the segment itself is overwritten below while the old values are still
    // compared.
    const WaveSegment old = segments[size_t(i)];
    double start = old.startVoltage, end = old.endVoltage, length = old.duration / kWaveUnitsPerMicrosecond;
    // Compared in microseconds, as the editor gets it, so an untouched length matches exactly
    // without a rounding error from converting back.
    const double oldLength = length;
    if (RunEditor(start, end, length) &&
        (start != old.startVoltage || end != old.endVoltage || length != oldLength)) {
        const size_t k = size_t(i);
        segments[k] = WaveSegment{start, end, length * kWaveUnitsPerMicrosecond};
        // Neighbours share their end points, so they follow to keep the curve unbroken: a new
        // start of 7 V also becomes the end of the segment before.
        if (k > 0) segments[k - 1].endVoltage = start;
        if (k + 1 < segments.size()) segments[k + 1].startVoltage = end;
        // Durations are common to the slots: segment k gets the new length in each slot that has
        // one. The voltages change in this slot only.
        if (length != oldLength)
            for (auto& other : g_waveSegments)
                if (other.size() > k) other[k].duration = length * kWaveUnitsPerMicrosecond;
        Notify();
    }
    Redraw();
}

void CBottomFormView::OnRButtonDown(int x, int /*y*/) {
    const int slot = CurrentWaveSlot();
    double units = 0;
    if (slot >= 0 && PointUnits(x, units)) {
        for (double marker : g_waveMarkers[size_t(slot)]) {
            if (std::fabs(marker - units) < kMarkerReach) {
                // `marker` is a copy, so it stays valid while its element is erased. The loop must
                // end right after, because the set it walks has just been changed.
                for (auto& markers : g_waveMarkers) markers.erase(marker);
                Notify();
                break;
            }
        }
    }
    Redraw();
}

void CBottomFormView::OnMouseMove(int x, int y) {
    if (cursorX_ > 0) Redraw();
    // -1 means no cursor line; BuildDrawing draws it only for positions above 0.
    cursorX_ = InRuler(y) ? x : -1;
}

void CBottomFormView::OnMouseWheel(int delta, bool shiftOnly) {
    int& zoom = shiftOnly ? zoomY_ : zoomX_;
    // The two limits keep a zoom that starts between 2 and 10 within that range. Other wheel steps
    // change no zoom but still refit the curve.
    if (delta == -120 && zoom >= 3) --zoom;
    if (delta == 120 && zoom <= 9) ++zoom;
    Rescale();
}

void CBottomFormView::OnKeyDown(int key) {
    const int slot = CurrentWaveSlot();
    const int count = slot < 0 ? 0 : int(g_waveSegments[size_t(slot)].size());
    if (key == VK_LEFT && selected_ > 0) {
        --selected_;
        // With nothing selected (-1), the right key picks the first segment and the left key does
        // nothing. Without a slot the count is 0, which stops the right key.
        Redraw();
    } else if (key == VK_RIGHT && selected_ + 1 < count) {
        ++selected_;
        Redraw();
    }
}
