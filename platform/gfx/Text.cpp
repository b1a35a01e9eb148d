/*
 * Measures and draws single lines of text with Qt fonts, writing exact colours into a bitmap.
 * Measuring and drawing share MakeFont and LocalBox, so the measured box matches the drawn
 * position. Drawing renders the glyphs into a temporary mask and uses that only to decide which
 * bitmap pixels receive the colour.
 */
#include "platform/gfx/Text.h"

#include "platform/gfx/GuiApplication.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace platform::gfx {
namespace {

QFont MakeFont(const Font& font)
{
    // The application object must exist before font work starts, because Qt's font database
    // depends on it. Callers have already ruled out pixel sizes of 0 or less.
    EnsureGuiApplication();
    QFont f(QString::fromStdString(ResolveFontFamily(font.family)));
    f.setPixelSize(font.pixelSize);
    f.setBold(font.bold);
    f.setStyleStrategy(QFont::NoAntialias);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The text box in its own frame: x from 0, y from 0 (top) with the baseline at the ascent.
QRect LocalBox(const QFontMetrics& fm, const QString& text)
{
    const QRect ink = fm.boundingRect(text).translated(0, fm.ascent());
    const QRect advance(0, 0, fm.horizontalAdvance(text), fm.height());
    // QRect::right() is the last column inside, hence the + 1. An advance of 40 with ink up to
    // column 42 gives a width of 43.
    return advance.united(QRect(0, 0, std::max(0, ink.right() + 1), fm.height()));
}

} // namespace

std::string ResolveFontFamily(std::string_view family)
{
    // Names are compared exactly, so a different letter case passes through unmapped.
    if (family == "Microsoft Sans Serif" || family == "Tahoma" || family == "MS Shell Dlg" ||
        family == "MS Sans Serif" || family == "Arial")
        return "Liberation Sans";
    if (family == "微软雅黑" || family == "Microsoft YaHei")
        return "WenQuanYi Micro Hei";
    return std::string(family);
}

TextSize MeasureText(std::string_view text, const Font& font)
{
    if (font.pixelSize <= 0)
        return {};
    const QFontMetrics fm(MakeFont(font));
    const QRect box = LocalBox(fm, ToQString(text));
    return {box.width(), box.height()};
}

void DrawText(Bitmap& bitmap, std::string_view text, const Font& font, int x, int y, Argb colour)
{
    DrawTextRotated(bitmap, text, font, x, y, 0.0, colour);
}

void DrawTextRotated(Bitmap& bitmap, std::string_view text, const Font& font, double x, double y,
                     double degrees, Argb colour)
{
    if (bitmap.IsNull() || font.pixelSize <= 0 || text.empty())
        return;
    const QFont qfont = MakeFont(font);
    const QFontMetrics fm(qfont);
    const QString qtext = ToQString(text);

    QTransform place;
    // Qt applies the later call first: points turn about the text's own corner and then move to
    // (x, y). At 90 degrees, local (10, 0) lands on (x, y + 10).
    place.translate(x, y);
    place.rotate(degrees);
    // Glyphs are rendered into a coverage mask over the part of the picture they can reach, then
    // written exactly; a margin covers overhangs that the metrics do not report.
    const QRect reach = place.mapRect(LocalBox(fm, qtext).adjusted(-4, -4, 4, 4));
    const QRect area = reach.intersected(QRect(0, 0, bitmap.Width(), bitmap.Height()));
    if (area.isEmpty())
        return;

    QImage mask(area.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(0);
    {
        // The enclosing block ends the painter before the mask is read.
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        // Text is placed in picture coordinates, then shifted to the mask's origin. With area at
        // (100, 50), picture pixel (103, 52) is mask pixel (3, 2).
        painter.setTransform(place * QTransform::fromTranslate(-area.x(), -area.y()));
        painter.setFont(qfont);
        // The pen is opaque because only coverage is wanted; the real colour, with its alpha,
        // never passes through the painter.
        painter.setPen(QColor(0, 0, 0, 255));
        painter.drawText(QPointF(0, fm.ascent()), qtext);
    }
    for (int row = 0; row < area.height(); ++row) {
        const QRgb* cover = reinterpret_cast<const QRgb*>(mask.constScanLine(row));
        Argb* dst = bitmap.Row(area.y() + row) + area.x();
        // Pixels covered at least half take the colour unchanged; the others keep what they had.
        for (int col = 0; col < area.width(); ++col)
            if (qAlpha(cover[col]) >= 128)
                dst[col] = colour;
    }
}

} // namespace platform::gfx
