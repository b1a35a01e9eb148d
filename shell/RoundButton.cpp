/*
 * Draws buttons with rounded corners pixel by pixel. RoundButtonAppearance renders a small disc
 * for each state from the numbers of a style and keeps the picture until the style is set again.
 * CRoundButton2 cuts the disc into corners and one-pixel strips, stretches them to the button's
 * size in a bitmap that stacks the states from top to bottom, and centres the label on each.
 * DrawItem copies out the frame of the current state and repaints the stack only when the size,
 * appearance or label has changed.
 */
#include "shell/RoundButton.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/Text.h"
#include "platform/os/TextCodec.h"

using platform::gfx::Argb;
using platform::gfx::Bitmap;

namespace {

// Smallest values that still draw: the rendering divides by them.
constexpr double kMinSoftness = 0.01;
// A ratio of 0 would make the inner radius equal the outer one, and a ratio of 1 would make it 0;
// the rendering divides by their difference and by the inner radius.
constexpr double kMinBorderRatio = 0.01;
constexpr double kMaxBorderRatio = 0.99;
constexpr double kMinHighlightRadius = 0.01;

double Clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// COLORREF keeps red in the low byte, so 0x0000FF is pure red. The result is fully opaque.
Argb ToArgb(COLORREF c) {
    return platform::gfx::MakeArgb(0xFF, static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>((c >> 8) & 0xFF),
                                   static_cast<uint8_t>((c >> 16) & 0xFF));
}

uint8_t Channel(double v) {
    // Relief and highlight can push a sum outside 0..255, and casting NaN is undefined, so both
    // are caught before the cast.
    if (std::isnan(v) || v <= 0) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(static_cast<int>(v));
}

// StretchBlt with nearest pixels from a rectangle of the source to one of the destination.
void Stretch(Bitmap& to, int dx, int dy, int dw, int dh, const Bitmap& from, int sx, int sy, int sw, int sh) {
    // Empty strips are normal: a button no wider than its two corners has no middle. The test also
    // keeps the divisions below from dividing by zero.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    for (int y = 0; y < dh; ++y)
        for (int x = 0; x < dw; ++x)
            to.SetPixel(dx + x, dy + y, from.GetPixel(sx + x * sw / dw, sy + y * sh / dh));
}

}  // namespace

// ---------------------------------------------------------------- RoundButtonAppearance

bool RoundButtonAppearance::GetStyle(RoundButtonStyle* style) const {
    if (style == nullptr) return false;
    *style = style_;
    return true;
}

bool RoundButtonAppearance::SetStyle(const RoundButtonStyle* style) {
    if (style == nullptr) return false;
    style_ = *style;
    // Only marks the picture as stale; the next GetBitmap renders it, and a button takes on the
    // new look when it next repaints its frames.
    built_ = false;
    return true;
}

const Bitmap& RoundButtonAppearance::GetBitmap() {
    if (!built_) {
        BuildBitmap();
        built_ = true;
    }
    return image_;
}

void RoundButtonAppearance::BuildBitmap() {
    const double s = std::max(style_.edgeSoftness, kMinSoftness);
    const double R = style_.radius;
    const double b = std::clamp(style_.borderRatio, kMinBorderRatio, kMaxBorderRatio);
    const double hb = style_.borderRelief;
    const double hf = style_.faceRelief;
    const double hx = style_.highlightX;
    const double hy = style_.highlightY;
    const double hr = std::max(style_.highlightRadius, kMinHighlightRadius);
    const double hs = style_.highlightStrength;

    // Inner edge of the border: a radius of 10 with a ratio of 0.2 gives 8.
    const double Ri = std::clamp(R * (1 - b), 0.0, std::max(R, 0.0));
    // Room for the radius plus half the soft edge: 10 with a softness of 1 gives 11, and so a side
    // of 23.
    const int d = std::max(0, static_cast<int>(std::ceil(R + s / 2)));
    corner_ = ButtonSize{d, d};
    // The odd side leaves one centre column and row, which PaintFrames stretches into the edges
    // and the middle.
    const int side = 2 * d + 1;
    image_ = Bitmap(side, kStates * side);

    for (int x = -d; x <= d; ++x) {
        for (int y = -d; y <= d; ++y) {
            const double r = std::sqrt(static_cast<double>(x * x + y * y));
            // Rises from 0 to 1 across the soft edge and is 0.5 at the radius. The border's outer
            // factor is its mirror image, so the two blend without a gap.
            const double background = Clamp01(0.5 + (r - R) * 2 / s);
            // Runs from 1 at the inner edge through 0 in mid-border to -1 at the outer edge;
            // squared, it changes both edges alike.
            const double ring = (R + Ri - 2 * r) / (R - Ri);
            const double border =
                (1 - hb * ring * ring) * Clamp01(0.5 - (r - R) * 2 / s) * Clamp01(0.5 + (r - Ri) * 2 / s);
            const double rr = r / Ri;
            // Positive relief goes from 1 at the centre to 1 - hf at the rim. Otherwise it goes
            // from 1 + hf to 1, so -0.2 gives 0.8 at the centre.
            double face = hf > 0 ? 1 - hf * rr * rr : 1 + hf - hf * rr * rr;
            face *= Clamp01(0.5 - (r - Ri) * 2 / s);
            const double q = std::sqrt((x - hx) * (x - hx) + (y - hy) * (y - hy));
            // Is 1 at the highlight point and falls with distance when hf is positive. With hf
            // zero or negative the clamp holds it at 1, which scales the whole face evenly.
            const double t = std::clamp(1 - hf * q / hr, -1.0, 1.0);
            face *= 1 + t * hs;
            for (int k = 0; k < kStates; ++k) {
                uint8_t rgb[3];
                for (int c = 0; c < 3; ++c) {
                    const int shift = 8 * c;  // COLORREF: red in the low byte
                    const double value = ((style_.background[k] >> shift) & 0xFF) * background +
                                         ((style_.border[k] >> shift) & 0xFF) * border +
                                         ((style_.face[k] >> shift) & 0xFF) * face;
                    rgb[c] = Channel(value);
                }
                image_.SetPixel(x + d, y + d + k * side, platform::gfx::MakeArgb(0xFF, rgb[0], rgb[1], rgb[2]));
            }
        }
    }
}

// ---------------------------------------------------------------- CRoundButton2

CRoundButton2::CRoundButton2() = default;

CRoundButton2::~CRoundButton2() {
    // The drawer captures this object, so it is removed from a control that is still attached.
    if (auto control = control_.lock())
        if (control->IsAttached()) static_cast<platform::ui::ButtonControl&>(*control).SetOwnerDrawer(nullptr);
}

bool CRoundButton2::SubclassDlgItem(int id, platform::ui::Dialog* dialog) {
    return dialog != nullptr && Attach(dialog->GetDlgItemAs<platform::ui::ButtonControl>(id));
}

bool CRoundButton2::Attach(platform::ui::ButtonControl* button) {
    if (button == nullptr) return false;
    control_ = button->GetDialog().HoldControl(button);
    button_ = button;
    // Check boxes and radio buttons of a template become owner-drawn push buttons too.
    button->ModifyStyle(platform::ui::BS_TYPEMASK, platform::ui::BS_OWNERDRAW);
    button->SetOwnerDrawer([this](const platform::ui::OwnerDrawState& state) { return DrawItem(state); });
    return true;
}

platform::ui::ButtonControl* CRoundButton2::GetControl() const { return control_.expired() ? nullptr : button_; }

bool CRoundButton2::SetAppearance(RoundButtonAppearance* appearance) {
    if (appearance == nullptr) return false;
    // Only the pointer is kept, so the appearance must live as long as the button may draw.
    appearance_ = appearance;
    rebuild_ = true;
    if (platform::ui::ButtonControl* button = GetControl()) button->Invalidate();
    return false;
}

int CRoundButton2::ChooseState(const platform::ui::OwnerDrawState& state) {
    // Disabled wins over selected, so a disabled button does not look pressed.
    if (state.disabled) return 0;
    return state.selected ? 3 : 1;
}

int CRoundButton2::CornerPieceSize(ButtonSize corner, int width, int height) {
    // Limits the corner to half of each side so that opposite corners do not overlap: a corner of
    // 11 on a 40 by 16 button becomes 8.
    return std::min({corner.cx, width / 2, height / 2});
}

Bitmap CRoundButton2::DrawItem(const platform::ui::OwnerDrawState& state) {
    bool repaint = false;
    const platform::ui::UiRect item{0, 0, state.width, state.height};
    if (!(item == buttonRect_) || rebuild_) {
        stateBitmap_ = Bitmap(state.width, RoundButtonAppearance::kStates * state.height);
        // If no bitmap could be made, the empty rectangle differs from the next non-empty item, so
        // that draw tries again.
        buttonRect_ = stateBitmap_.IsNull() ? platform::ui::UiRect{} : item;
        rebuild_ = false;
        repaint = true;
        ++bitmapBuilds_;
    }
    const std::u16string text = GetControl() != nullptr ? GetControl()->GetWindowText() : std::u16string();
    // The text is painted into the frames, so a new label needs fresh frames under it or the old
    // one would show through.
    if (text != cachedLabel_) repaint = true;
    cachedLabel_ = text;
    if (stateBitmap_.IsNull()) return Bitmap();
    if (repaint) {
        PaintFrames();
        PaintLabels();
    }
    const int h = buttonRect_.Height();
    Bitmap shown(buttonRect_.Width(), h);
    // Frame k starts at row k * h: state 3 of a button 20 high begins at row 60.
    Stretch(shown, 0, 0, shown.Width(), h, stateBitmap_, 0, ChooseState(state) * h, shown.Width(), h);
    return shown;
}

void CRoundButton2::PaintFrames() {
    const int W = buttonRect_.Width();
    const int H = buttonRect_.Height();
    if (appearance_ == nullptr) {
        // Without an appearance the button gets a plain face rather than garbage.
        stateBitmap_.Fill(ToArgb(kColorBtnFace));
        return;
    }
    // Fetched before the sizes, because building the picture is what sets the corner size.
    const Bitmap& corner = appearance_->GetBitmap();
    const ButtonSize c = appearance_->GetCornerSize();
    const ButtonSize bs = appearance_->GetBitmapSize();
    const int m = CornerPieceSize(c, W, H);
    for (int k = 0; k < RoundButtonAppearance::kStates; ++k) {
        const int Y = k * H;
        const int V = k * bs.cy;
        // The four corners are copied first, each shrunk to m when the button is small.
        Stretch(stateBitmap_, 0, Y, m, m, corner, 0, V, c.cx, c.cy);
        Stretch(stateBitmap_, 0, Y + H - m, m, m, corner, 0, V + bs.cy - c.cy, c.cx, c.cy);
        Stretch(stateBitmap_, W - m, Y, m, m, corner, bs.cx - c.cx, V, c.cx, c.cy);
        Stretch(stateBitmap_, W - m, Y + H - m, m, m, corner, bs.cx - c.cx, V + bs.cy - c.cy, c.cx, c.cy);
        // The edges repeat the single centre column or row of the disc; at a width of 40 and m of
        // 11, the top strip is 18 wide.
        Stretch(stateBitmap_, m, Y, W - 2 * m, m, corner, c.cx, V, 1, c.cy);
        Stretch(stateBitmap_, m, Y + H - m, W - 2 * m, m, corner, c.cx, V + bs.cy - c.cy, 1, c.cy);
        Stretch(stateBitmap_, 0, Y + m, m, H - 2 * m, corner, 0, V + c.cy, c.cx, 1);
        Stretch(stateBitmap_, W - m, Y + m, m, H - 2 * m, corner, bs.cx - c.cx, V + c.cy, c.cx, 1);
        // The middle is filled with the disc's one centre pixel.
        Stretch(stateBitmap_, m, Y + m, W - 2 * m, H - 2 * m, corner, c.cx, V + c.cy, 1, 1);
    }
}

void CRoundButton2::PaintLabels() {
    const int W = buttonRect_.Width();
    const int H = buttonRect_.Height();
    const std::string label = platform::Utf16ToUtf8(cachedLabel_);
    const platform::gfx::Font font{fontFace_, fontPixels_, fontBold_};
    // Measured once, since each state uses the same font and text.
    const platform::gfx::TextSize size = platform::gfx::MeasureText(label, font);
    for (int k = 0; k < RoundButtonAppearance::kStates; ++k) {
        ++labelPaints_;
        if (label.empty()) continue;
        // Centred within its own frame: with a height of 20 and text 12 high, state 1 starts at
        // row 24.
        platform::gfx::DrawText(stateBitmap_, label, font, (W - size.width) / 2, k * H + (H - size.height) / 2,
                                ToArgb(textColours_[static_cast<size_t>(k)]));
    }
}
