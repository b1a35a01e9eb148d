#pragma once
// The control skin's look: colours, fonts and the sizes that follow the dpi scale s
// (platform/ui/DpiScale.h). trunc() below means truncation toward zero.
#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include <optional>

namespace platform::qt::skin {

inline const QColor kDialogBack{0xF7, 0xF5, 0xF6};
inline const QColor kText{0x0C, 0x2B, 0x00};
inline const QColor kButtonFace{0xE1, 0xE1, 0xE1};
inline const QColor kButtonDisabledFace{0xF8, 0xF8, 0xF8};
inline const QColor kDisabledText{0xB2, 0xB7, 0xC2};
inline const QColor kListBack{0xFF, 0xFF, 0xB0};  // combo and list box backgrounds
inline const QColor kItemSelected{0xE3, 0xFB, 0xFB};
inline const QColor kItem{0xFF, 0xFF, 0xFF};
inline const QColor kListText{0x6F, 0x6F, 0x0B};
inline const QColor kBanner{0x29, 0x39, 0x55};
inline const QColor kBannerText{0xFF, 0xFF, 0x00};
inline const QColor kGroupFrame{0x72, 0x72, 0x72};
inline const QColor kEditBack{0xFF, 0xFF, 0xFF};
inline const QColor kEditText{0x00, 0x00, 0x00};
inline const QColor kHeaderBack{0xCC, 0xCC, 0xCC};
inline const QColor kGridLine{0x82, 0x87, 0x90};
// The system colours of a highlighted list item.
inline const QColor kHighlight{0x00, 0x78, 0xD7};
inline const QColor kHighlightText{0xFF, 0xFF, 0xFF};

// Widths at or above this are banners (statics).
constexpr int kBannerWidth = 800;
// Combo items with at least this many characters are drawn left-aligned, shorter ones centred.
constexpr int kLongComboItem = 91;

// "微软雅黑" at 9.2 points on the screen's dpi.
QFont SkinFont();
constexpr int kBannerLineHeight = 26;
// Bold "Arial" whose line is 26 pixels high, or smaller to fit a lower line (and the ink of the
// text, when given, with a pixel to spare above and below, glyphs from other faces included).
QFont BannerFont(int maxLineHeight = kBannerLineHeight, const QString& text = QString());
// The caption a skinned push button draws: "确定" reads "确 定", others as they are.
QString ButtonCaption(const QString& text);

int Trunc(double value);

// Push buttons: the width grows by trunc(4s + 0.5), the height becomes trunc(24s + 0.5).
QSize PushButtonSize(QSize client, double s);
// Single-line edits (at most 50s high and 400s wide) grow like push buttons and centre their
// text; larger edits keep their size (nothing).
std::optional<QSize> EditSize(QSize client, double s);
// Check boxes and radio buttons at most 50 pixels high and narrower than 401 move down by
// trunc(s + 0.5) and become trunc(24s) high.
bool CheckButtonResized(QSize window);
int CheckButtonShift(double s);
// Statics at most 50s high and 400s wide move down by trunc(2s + 0.5) and become trunc(24s) high.
bool StaticResized(QSize window, double s);
int StaticShift(double s);
int SingleLineHeight(double s);  // trunc(24s)
// The combo's selection field is trunc(24s - 6 + 0.5) high, inside a 3-pixel frame.
int ComboFieldHeight(double s);
int ComboHeight(double s);
int ListViewRowHeight(double s);  // trunc(25s), also the header's height

}  // namespace platform::qt::skin
