#pragma once
// Owner-drawn round push buttons with a shared, shaded look. RoundButtonAppearance renders a small
// corner image for the five button states pixel by pixel; each CRoundButton2 stretches it over a
// bitmap of its own size (nine-slice), draws its label into each state image once and afterwards
// only hands the display the image of the current state. Colours are COLORREF (0x00BBGGRR).
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/Bitmap.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogButton.h"

using COLORREF = uint32_t;

// The system button face of this program: the control skin's button face.
inline constexpr COLORREF kColorBtnFace = 0x00E1E1E1;

struct RoundButtonStyle {
    double edgeSoftness = 2.0;       // width in pixels of every soft transition
    double radius = 10.0;            // outer radius
    double borderRatio = 0.2;        // border thickness as a fraction of the radius
    double borderRelief = 0.5;
    double faceRelief = 0.5;
    double highlightX = 0.0;         // highlight centre relative to the image centre
    double highlightY = -7.0;
    double highlightRadius = 7.0;
    double highlightStrength = 0.4;
    std::array<COLORREF, 5> background{kColorBtnFace, kColorBtnFace, kColorBtnFace, kColorBtnFace, kColorBtnFace};
    std::array<COLORREF, 5> border{0xAFAFAF, 0xD5D5D5, 0x00FFFF, 0x8080A4, 0x8080A4};
    std::array<COLORREF, 5> face{0xAFAFAF, 0xFAFAFA, 0xA4A4A4, 0x404040, 0xC0C0C0};
};

struct ButtonSize {
    int cx = 0;
    int cy = 0;
    bool operator==(const ButtonSize&) const = default;
};

class RoundButtonAppearance {
public:
    static constexpr int kStates = 5;  // 0 disabled, 1 normal, 2 toggled, 3 pressed, 4 spare

    RoundButtonAppearance() = default;
    bool GetStyle(RoundButtonStyle* style) const;
    // Copies the style in; the corner image is built again on the next GetBitmap.
    bool SetStyle(const RoundButtonStyle* style);
    // (2cx + 1) x 5(2cy + 1) pixels, state k from row k(2cy + 1); built when needed.
    const platform::gfx::Bitmap& GetBitmap();
    ButtonSize GetCornerSize() const { return corner_; }
    // Size of one state's corner image.
    ButtonSize GetBitmapSize() const { return ButtonSize{2 * corner_.cx + 1, 2 * corner_.cy + 1}; }

private:
    void BuildBitmap();

    bool built_ = false;
    ButtonSize corner_;
    platform::gfx::Bitmap image_;
    RoundButtonStyle style_;
};

class CRoundButton2 {
public:
    CRoundButton2();
    virtual ~CRoundButton2();
    CRoundButton2(const CRoundButton2&) = delete;
    CRoundButton2& operator=(const CRoundButton2&) = delete;

    // Takes over the dialog's button of that id; it becomes an owner-drawn push button.
    bool SubclassDlgItem(int id, platform::ui::Dialog* dialog);
    bool Attach(platform::ui::ButtonControl* button);
    platform::ui::ButtonControl* GetControl() const;

    // Null is ignored; otherwise the state images are rebuilt on the next draw. Returns false.
    bool SetAppearance(RoundButtonAppearance* appearance);
    void SetStateFlag(bool flag) { stateFlag_ = flag; }

    // The owner draw: the image of the state (0 disabled, else 3 pressed, else 1) at the size.
    platform::gfx::Bitmap DrawItem(const platform::ui::OwnerDrawState& state);
    static int ChooseState(const platform::ui::OwnerDrawState& state);
    // The side of the corner pieces a button of width x height takes.
    static int CornerPieceSize(ButtonSize corner, int width, int height);

    // For tests and diagnostics.
    const platform::gfx::Bitmap& GetStateBitmap() const { return stateBitmap_; }
    int GetLabelPaintCount() const { return labelPaints_; }
    int GetBitmapBuildCount() const { return bitmapBuilds_; }

private:
    void PaintFrames();
    void PaintLabels();

    platform::ui::UiRect buttonRect_;
    platform::gfx::Bitmap stateBitmap_;
    std::string fontFace_ = "Tahoma";
    int fontPixels_ = 14;  // a 16-pixel cell
    bool fontBold_ = true;
    std::array<COLORREF, 5> textColours_{0x404040, 0, 0, 0, 0};
    std::u16string cachedLabel_;
    bool stateFlag_ = false;
    bool rebuild_ = false;
    RoundButtonAppearance* appearance_ = nullptr;

    std::weak_ptr<platform::ui::DialogControl> control_;
    platform::ui::ButtonControl* button_ = nullptr;
    int labelPaints_ = 0;
    int bitmapBuilds_ = 0;
};
