// The main window as the operator sees it offscreen, in English and in Chinese, with three
// simulated boards, three jobs and one of them selected. The screenshots are kept
// (ZORVIK_SHOT_DIR) and checked by properties of the layout, never by glyph shapes.
#include <QFontMetrics>
#include <QTreeWidget>

#include <cstdio>
#include <map>

#include "MainWindowRig.h"
#include "mainwindow/joblist/PreviewControl.h"
#include "platform/gfx/Text.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/KitControlWidget.h"

namespace mainwindow_qt {
namespace {

using platform::ui::UiControl;

QRgb Rgb(const QImage& image, QPoint at) { return image.pixel(at) & 0xFFFFFFu; }

int Distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The colour a control's text is drawn in.
QRgb TextColour(const UiControl& control, const QWidget& widget)
{
    if (dynamic_cast<const platform::qt::KitControlWidget*>(&widget) != nullptr) {
        const uint32_t fallback = control.IsEnabled() ? 0xFF000000u : 0xFFA7A6AAu;
        return platform::qt::AttributeColor(control, control.IsEnabled() ? u"textcolor" : u"disabledtextcolor",
                                            fallback) &
               0xFFFFFFu;
    }
    return widget.palette().color(widget.foregroundRole()).rgb() & 0xFFFFFFu;
}

// Pixels of the area close to the text colour: anti-aliased glyphs leave a core of such pixels.
int Ink(const QImage& image, const QRect& area, QRgb colour)
{
    int ink = 0;
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) ink += Distance(Rgb(image, QPoint(x, y)), colour) < 90;
    return ink;
}

// Pixels of the area close to the colour.
int Near(const QImage& image, const QRect& area, QRgb colour)
{
    return Ink(image, area, colour & 0xFFFFFFu);
}

bool IsAncestor(const UiControl* maybe, const UiControl* of)
{
    for (const UiControl* p = of->GetParent(); p != nullptr; p = p->GetParent())
        if (p == maybe) return true;
    return false;
}

class MainWindowShot : public MainWindowRig {
protected:
    struct Taken {
        QImage image;
        std::map<std::u16string, std::pair<QRect, std::u16string>> texts;  // name: rect, text
    };

    // Opens the window in the language, selects the second job and checks one screenshot.
    Taken TakeAndCheck(const std::string& language)
    {
        Taken taken;
        Open(language);
        if (HasFatalFailure()) return taken;
        SelectJobRow(1);
        CPreviewUI& preview = *window_->JobView().MainPreview();
        EXPECT_TRUE(PumpUntil([&] {
            return preview.GetTask() != nullptr && preview.GetTask()->name == kJobNames[1] &&
                   window_->UiCommands().QueuedCount() == 0;
        }));
        Pump(300);  // the preview worker's and the kit timer's last changes
        kit_->Sync();
        taken.image = Shot();
        EXPECT_TRUE(taken.image.save(QString::fromStdString(ShotPath("main_window_" + language + ".png"))));
        const QImage& shot = taken.image;

        // The image has the layout's size.
        int width = 0, height = 0;
        EXPECT_EQ(std::sscanf(platform::Utf16ToUtf8(window_->Window().GetRoot()->GetAttribute(u"size")).c_str(),
                              "%d,%d", &width, &height),
                  2);
        EXPECT_EQ(shot.size(), QSize(width, height));

        // The preview pane shows the selected job's picture (green), not another job's (red).
        const platform::ui::UiRect pane = preview.GetPos();
        const QRect paneRect(pane.left, pane.top, pane.Width(), pane.Height());
        EXPECT_GT(Near(shot, paneRect, qRgb(40, 140, 60)), paneRect.width() * paneRect.height() / 10);
        EXPECT_EQ(Near(shot, paneRect, qRgb(200, 60, 60)), 0);

        // The three jobs are rows, the second one selected.
        auto* list = qobject_cast<QTreeWidget*>(WidgetOf(u"task_list"));
        EXPECT_NE(list, nullptr);
        if (list != nullptr) {
            EXPECT_EQ(list->topLevelItemCount(), 3);
            for (int row = 0; row < list->topLevelItemCount(); ++row) {
                bool named = false;
                for (int c = 0; c < list->columnCount(); ++c)
                    named = named || list->topLevelItem(row)->text(c) == QString::fromUtf8(kJobNames[row]);
                EXPECT_TRUE(named) << row;
                EXPECT_EQ(list->topLevelItem(row)->isSelected(), row == 1);
            }
        }

        const std::string face = platform::gfx::ResolveFontFamily("微软雅黑");
        QFont kitFont(QString::fromStdString(face));
        kitFont.setPixelSize(12);
        const QFontMetrics kitMetrics(kitFont);
        const auto shown = ShownControls();
        EXPECT_GT(shown.size(), 50u);
        int inked = 0, sampled = 0;
        for (const Shown& s : shown) {
            const std::string name = platform::Utf16ToUtf8(s.control->GetName()) + " (" + s.control->GetClass() + ")";
            // Every shown control lies at its model rectangle.
            EXPECT_EQ(QRect(s.widget->mapTo(&TopLevel(), QPoint(0, 0)), s.widget->size()), s.rect) << name;

            const std::u16string text = s.control->GetText();
            if (!text.empty() && s.rect.width() > 6 && s.rect.height() > 6 && shot.rect().contains(s.rect)) {
                // No character shown is missing from its font.
                const QString q = QString::fromStdU16String(text);
                for (char32_t ch : q.toUcs4()) {
                    if (ch <= 0x20) continue;
                    EXPECT_TRUE(kitMetrics.inFontUcs4(ch)) << name << " U+" << std::hex << uint32_t(ch);
                }
                // Every control with a text has ink inside it.
                const QRgb colour = TextColour(*s.control, *s.widget);
                EXPECT_GT(Ink(shot, s.rect, colour), 0) << name << ": " << platform::Utf16ToUtf8(text);
                ++inked;
                if (!s.control->GetName().empty()) taken.texts[s.control->GetName()] = {s.rect, text};
            }

            // Background samples equal the skin's colours: an inside corner no other control covers.
            const uint32_t ground = s.control->GetBkColor();
            if ((ground >> 24) != 0xFF || !s.control->GetAttribute(u"bkimage").empty() ||
                dynamic_cast<platform::qt::KitControlWidget*>(s.widget) == nullptr)
                continue;
            const int inset = std::max(2, platform::qt::AttributeInt(*s.control, u"bordersize") + 2);
            for (QPoint at : {s.rect.topLeft() + QPoint(inset, inset), s.rect.bottomRight() - QPoint(inset, inset)}) {
                if (!s.rect.contains(at)) continue;
                bool covered = false;
                for (const Shown& other : shown)
                    covered = covered || (other.control != s.control && !IsAncestor(other.control, s.control) &&
                                          other.rect.contains(at));
                if (covered) continue;
                EXPECT_EQ(Rgb(shot, at), ground & 0xFFFFFFu) << name << " at " << at.x() << "," << at.y();
                ++sampled;
                break;
            }
        }
        EXPECT_GT(inked, 20);
        EXPECT_GT(sampled, 3);
        return taken;
    }
};

TEST_F(MainWindowShot, BothLanguagesShowTheLayoutWithThreeBoardsAndTheSelectedJob)
{
    const Taken en = TakeAndCheck("en");
    ASSERT_FALSE(HasFailure());
    CloseWindow();
    const Taken cn = TakeAndCheck("cn");
    ASSERT_FALSE(HasFailure());

    // The two languages differ in their text regions: each control whose text differs looks different.
    int compared = 0;
    for (const auto& [name, place] : en.texts) {
        const auto other = cn.texts.find(name);
        if (other == cn.texts.end() || other->second.first != place.first || other->second.second == place.second)
            continue;
        EXPECT_NE(en.image.copy(place.first), cn.image.copy(place.first)) << platform::Utf16ToUtf8(name);
        ++compared;
    }
    EXPECT_GT(compared, 10);
    EXPECT_EQ(Control(u"Toolbar_StartPrint")->GetText(), u"打印");
}

}  // namespace
}  // namespace mainwindow_qt
