#pragma once
// CPreviewUI: the kit control that shows a job's preview image fitted into its area. Static mode
// (the main window's preview pane) shows what the job prints, the whole image or its print area,
// and ignores the mouse. Editing mode (the print-area window) shows the whole image with the print
// area as a rectangle that the mouse draws, moves and resizes; each drag step writes the area back
// into the bound job in mm and sends "previewsizechanged".
//
// Painting produces draw commands that the display backend renders; the model itself draws no
// pixels. The setters may be called from worker threads (they take the control's lock, as does
// painting); painting and mouse input run on the UI thread.
//
// The bound job is not owned: whoever frees the record unbinds it first (SetTask(nullptr)).
#include <cstdint>
#include <string>
#include <vector>

#include "boardlink/records/TaskInfo.h"
#include "common/CriticalSection.h"
#include "platform/ui/UiControl.h"
#include "platform/ui/UiOwnerDraw.h"

// One thing to draw, in window pixels.
struct PreviewDraw {
    enum class Kind {
        KitForeImage,  // the image is not loaded: the kit paints the fore image its own way
        Image,         // text: the kit's image command "dest='l,t,r,b'  res='file'  source='l,t,r,b'"
        GridLine,      // dotted black pen 2 px wide from (x1, y1) to (x2, y2)
        ProgressText,  // text at the centre (x1, y1): "Microsoft Sans Serif" 30 units, seven
                       // rounded outlines 1..7 px in kProgressOutline, filled white, anti-aliased
        Frame,         // solid black pen 1 px: left x1, top y1, width x2, height y2
    } kind;
    std::u16string text;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

class CPreviewUI : public platform::ui::UiControl, public platform::ui::UiOwnerDraw {
public:
    static constexpr uint32_t kProgressOutline = 0x200080C0;  // ARGB: alpha 32, 0, 128, 192
    static constexpr int kNear = 9;                           // pixels that count as on an edge
    static constexpr int kGridStep = 20;

    enum class Cursor { Arrow, SizeNwSe, SizeNeSw, SizeWe, SizeNs };

    CPreviewUI();
    ~CPreviewUI() override;

    static const char* GetClassName() { return "CPreviewUI"; }

    // Binds the job (or none). A job without a print area (width or height 0) gets the whole
    // image as its area. The rectangle follows the job's area on the next paint.
    void SetTask(TaskInfo* task);
    TaskInfo* GetTask() const;
    // Unbinds when the job is the bound one (the job is about to be freed).
    void ForgetTask(const TaskInfo* task);
    // The size in mm that the whole image stands for; clears the rectangle.
    void SetMediaSize(double widthMm, double heightMm);
    void SetPrintingFlag(bool printing);
    // Stored at most 1.
    void SetPrintProgress(double fraction);
    double GetPrintProgress() const;
    void SetOverlayEnabled(bool enabled);
    void SetShowAreaRect(bool show);
    // The image file shown (also the control's "foreimage").
    void SetPreviewImage(const std::u16string& path);
    std::u16string GetPreviewImage() const;
    void ClearImageOverride();
    void SetMainPreview(bool staticMode);
    bool IsMainPreview() const;

    // The rectangle's corners (window pixels) and the cursor the mouse shows now.
    void GetRect(int& x1, int& y1, int& x2, int& y2) const;
    Cursor GetCursor() const;
    bool HasCachedDraw() const;

    // What to draw now (UI thread).
    std::vector<PreviewDraw> PaintForeImage();
    // The same for the display backend (PreviewDrawCommands.cpp).
    std::vector<platform::ui::UiDrawCommand> DrawCommands() override;
    void DoEvent(const platform::ui::UiEvent& event) override;

private:
    struct Fit {
        bool loaded = false;
        bool draw = false;
        std::u16string command;
    };
    Fit FitImage();  // under lock_
    void PaintOverlay(std::vector<PreviewDraw>& out);  // under lock_
    int GrabMode(int x, int y) const;                  // under lock_
    static Cursor CursorOfMode(int mode);
    void DragStep(int x, int y);                       // under lock_
    void WriteAreaBack();                              // under lock_

    mutable CriticalSection lock_;
    double progress_ = 0;
    bool printing_ = false;
    bool areaFromJob_ = true;
    std::u16string imageName_;
    double mediaWidth_ = 0, mediaHeight_ = 0;
    int x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
    int mouseX_ = 0, mouseY_ = 0, previousX_ = 0, previousY_ = 0;
    bool dragging_ = false;
    int dragMode_ = -1;
    bool staticMode_ = false;
    bool showAreaRect_ = false;
    double imageLeft_ = 0, imageTop_ = 0, imageWidth_ = 0, imageHeight_ = 0;
    TaskInfo* task_ = nullptr;
    bool overlayEnabled_ = false;
    std::u16string cachedDraw_;
    Cursor cursor_ = Cursor::Arrow;
};
