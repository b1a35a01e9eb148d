#pragma once
// How a person reads a widget's text: the text it draws and the area it draws it in, and whether
// the text's font needs more room than that area gives. Shared by the layout tests.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>

#include <algorithm>
#include <string>

namespace layout_measure {

// Text as drawn: one '&' before a letter marks a mnemonic and is not shown.
inline QString Displayed(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return text;
}

// The widest line of the text and the height of all its lines.
inline QSize TextSize(const QFontMetrics& metrics, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    return QSize(width, metrics.height() * int(lines.size()));
}

// Where a widget shows its text, in its own pixels; empty when it shows none to measure.
inline QRect TextArea(const QWidget& widget)
{
    const QRect r = widget.rect();
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = combo->isEditable();
        return combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
    }
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) {
        const QMargins m = edit->textMargins();
        return r.marginsRemoved(m).adjusted(2, 0, -2, 0);  // the line edit's own horizontal margin
    }
    if (qobject_cast<const QCheckBox*>(&widget) != nullptr || qobject_cast<const QRadioButton*>(&widget) != nullptr) {
        QStyleOptionButton option;
        option.initFrom(&widget);
        const bool radio = qobject_cast<const QRadioButton*>(&widget) != nullptr;
        return widget.style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents,
                                              &option, &widget);
    }
    if (auto* button = qobject_cast<const QPushButton*>(&widget)) {
        const int frame = button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        return r.adjusted(frame, frame, -frame, -frame);
    }
    if (auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        // The title sits in the frame's top line after a small indent.
        return QRect(r.left() + 8, r.top(), std::max(0, r.width() - 16), std::max(r.height(), QFontMetrics(group->font()).height()));
    }
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->contentsRect();
    return r;
}

inline QString WidgetText(const QWidget& widget)
{
    if (auto* combo = qobject_cast<const QComboBox*>(&widget)) return combo->currentText();
    if (auto* edit = qobject_cast<const QLineEdit*>(&widget)) return edit->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) return Displayed(button->text());
    if (auto* group = qobject_cast<const QGroupBox*>(&widget)) return Displayed(group->title());
    if (auto* label = qobject_cast<const QLabel*>(&widget)) return label->textFormat() == Qt::RichText ? QString() : Displayed(label->text());
    return {};
}

// "" when the widget shows its whole text, else what is cut.
inline std::string CutText(const QWidget& widget, const QString& text, const QRect& area)
{
    if (text.trimmed().isEmpty()) return {};
    const QFontMetrics metrics(widget.font());
    if (auto* label = qobject_cast<const QLabel*>(&widget); label != nullptr && label->wordWrap()) {
        const QRect needed = metrics.boundingRect(area, Qt::TextWordWrap, text);
        return needed.height() <= area.height() + 1 ? std::string() : "wrapped text needs " + std::to_string(needed.height()) + " px high";
    }
    const QSize needed = TextSize(metrics, text);
    std::string cut;
    if (needed.width() > area.width()) cut += "needs " + std::to_string(needed.width()) + " px wide, has " + std::to_string(area.width());
    // A line may lose its leading, never its glyphs.
    if (metrics.ascent() + metrics.descent() > area.height() + 1)
        cut += (cut.empty() ? "" : "; ") + std::string("needs ") + std::to_string(metrics.ascent() + metrics.descent()) +
               " px high, has " + std::to_string(area.height());
    return cut;
}

inline std::string Describe(const QString& text) { return "\"" + text.toStdString() + "\""; }

}  // namespace layout_measure
