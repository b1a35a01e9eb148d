#pragma once
// The waveform editor's curve view (form 62834): the current slot's segments as ramps over time,
// markers on a ruler band at the top, the selected segment's values, zoom on both axes. A segment
// changes only through the segment dialog. After each change of the slots it makes, the view
// sends kWaveEditedMessage to its notify window.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/DialogOwnerInput.h"
#include "platform/ui/Prompts.h"

// One straight line of the drawing, both end pixels included; width 1 or 3.
struct CurveLine {
    int x0, y0, x1, y1;
    int width;
    uint32_t rgb;  // 0xRRGGBB
    bool operator==(const CurveLine&) const = default;
};

struct CurveDrawing {
    std::vector<CurveLine> lines;  // in drawing order
    bool empty = true;             // no segment: nothing drawn, labels left as they were
};

class CBottomFormView : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 62834;
    static constexpr uint32_t kWaveEditedMessage = platform::ui::WM_USER + 200;
    static constexpr int IDC_VSD_LABEL = 1272;
    static constexpr int IDC_SURFACE = 1273;  // where the display paints the curve
    static constexpr uint32_t kBlack = 0x000000, kRed = 0xFF0000, kBlue = 0x0000DC, kGreen = 0x00DC00;
    // Keys the view reacts to.
    static constexpr int VK_LEFT = 0x25, VK_RIGHT = 0x27;

    // Runs the segment dialog over (start V, end V, length us); true on OK.
    using SegmentEditor = std::function<bool(double& start, double& end, double& lengthUs)>;

    CBottomFormView(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts = nullptr);

    void SetNotifyWindow(Dialog* window) { notify_ = window; }
    void SetVsdName(const std::string& name);
    // The client area the drawing and the scales use.
    void SetClientSize(int width, int height);
    // Replaces the segment dialog (tests, the display backend).
    void SetSegmentEditor(SegmentEditor editor) { editor_ = std::move(editor); }
    // Called after every redraw request (the display backend repaints).
    void SetRedrawHandler(std::function<void()> handler) { redraw_ = std::move(handler); }

    void Rescale();
    // The drawing of the current slot; also sets the two labels.
    CurveDrawing DrawCurve();
    // The lines alone, labels untouched.
    CurveDrawing BuildDrawing(std::string* info = nullptr) const;
    bool OnInitDialog() override;
    void Redraw();

    void OnLButtonDown(int x, int y);
    void OnLButtonDblClk(int x, int y);
    void OnRButtonDown(int x, int y);
    void OnMouseMove(int x, int y);
    // A wheel step; shiftOnly when the key state is exactly Shift (vertical zoom).
    void OnMouseWheel(int delta, bool shiftOnly);
    void OnKeyDown(int key);
    // The mouse and keys over the curve surface, routed to the handlers above.
    void OnSurfaceInput(const platform::ui::OwnerInputEvent& event);

    int Selected() const { return selected_; }
    int CursorX() const { return cursorX_; }
    int ZoomX() const { return zoomX_; }
    int ZoomY() const { return zoomY_; }
    double ScaleX() const { return scaleX_; }
    double ScaleY() const { return scaleY_; }
    const std::string& InfoText() const { return info_; }
    const std::string& VsdName() const { return vsdName_; }
    int ClientWidth() const { return width_; }
    int ClientHeight() const { return height_; }
    // Top left corner of the information text.
    int InfoX() const { return width_ - 150; }
    static constexpr int kInfoY = 30;

    int X(double units) const;
    int Y(double volts) const;
    // Index of the segment of the current slot under the point, or -1.
    int HitSegment(int x, int y) const;

private:
    void Notify();
    bool RunEditor(double& start, double& end, double& lengthUs);
    // The time of a point on the ruler; false while there is no scale yet.
    bool PointUnits(int x, double& units) const;

    platform::ui::UiPrompts* prompts_;
    Dialog* notify_ = nullptr;
    SegmentEditor editor_;
    std::function<void()> redraw_;
    int selected_ = -1;
    int cursorX_ = 0;
    int zoomX_ = 4, zoomY_ = 4;
    double scaleX_ = 0, scaleY_ = 0;
    int width_ = 0, height_ = 0;
    std::string vsdName_;
    std::string info_;
};
