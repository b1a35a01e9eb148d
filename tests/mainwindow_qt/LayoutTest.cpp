// The layout as an operator reads it, on the two common screens in both languages: the main
// window (its built-in skin, three boards, a job selected, maximised in the program's frame under
// a window manager; a plain and a DAI machine's toolbar) and every dialog template shown by the
// display backend. No text is cut (its font's metrics against the widget's text area), no control
// overlaps a sibling (a group box holds its controls), every control lies on the screen, and each
// field of the main window has its name beside it.
#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTreeWidget>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "MainWindowRig.h"
#include "app/MainFrame.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/KitControlWidget.h"
#include "platform/qt/KitInput.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControl.h"
#include "platform/ui/DialogResources.h"
#include "tests/platform_qt/LayoutMeasure.h"

namespace mainwindow_qt {
namespace {

using namespace layout_measure;

using platform::ui::UiControl;

struct Screen {
    const char* name;
    QSize size;
};
void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }
const Screen kScreens[] = {{"1366x768", QSize(1366, 768)}, {"1920x1080", QSize(1920, 1080)}};

QRect Inset(const QRect& rect, const std::u16string& edges)
{
    int l = 0, t = 0, r = 0, b = 0;
    if (std::sscanf(platform::Utf16ToUtf8(edges).c_str(), "%d,%d,%d,%d", &l, &t, &r, &b) != 4) return rect;
    return rect.adjusted(l, t, -r, -b);
}

// ----------------------------------------------------------------------------------------------
// The main window.

// The machine's toolbar: the start-up hides the Z buttons on every machine and the Y origin and
// end buttons unless the printer type is a DAI one; three boards show the second clean button.
struct Machine {
    const char* name;
    bool yButtons;
};
void PrintTo(const Machine& machine, std::ostream* out) { *out << machine.name; }
const Machine kMachines[] = {{"plain", false}, {"dai", true}};

// The window as the program shows it: the kit window inside the program's frame (the main
// dialog's menu bar above it), maximised by the window manager on a screen of the case's size.
// Each screen size runs on its own X server with openbox (ctest test_mainwindow_qt_layout_WxH).
class MainWindowLayout : public MainWindowRig,
                         public testing::WithParamInterface<std::tuple<const char*, Screen, Machine>> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display";
        const Screen& screen = std::get<1>(GetParam());
        if (QGuiApplication::primaryScreen()->size() != screen.size)
            GTEST_SKIP() << "runs on a " << screen.name << " screen";
        MainWindowRig::SetUp();
        if (HasFatalFailure()) return;
        const std::string language = std::get<0>(GetParam());
        Open(language);
        if (HasFatalFailure()) return;
        ShowMachineToolbar(std::get<2>(GetParam()));
        frame_ = std::make_unique<MainFrame>(TopLevel(), *loop_, platform::ui::WindowHandle(0), language == "en");
        QWidget& frame = frame_->Window();
        // As the program shows it.
        frame.resize(QGuiApplication::primaryScreen()->availableGeometry().size());
        frame.setWindowState(frame.windowState() | Qt::WindowMaximized);
        kit_->Show();
        frame.show();
        // Maximised once the window manager has put its title bar on and the frame fills the screen.
        const bool framed = PumpUntil([&] {
            return frame.isMaximized() && frame.geometry().top() > frame.frameGeometry().top() &&
                   frame.frameGeometry().size() == screen.size;
        }, 10000);
        ASSERT_TRUE(framed) << "not maximised under a window manager (run under tests/program/run-under-x.sh): frame "
                            << frame.frameGeometry().width() << "x" << frame.frameGeometry().height() << ", client top "
                            << frame.geometry().top();
        Pump(300);
        SelectJobRow(1);
        ASSERT_TRUE(RunUiCommands());
        Pump(300);
        kit_->Sync();
        frame.grab().save(QString::fromStdString(ShotPath("layout_main_" + language + "_" + screen.name + "_" +
                                                          std::get<2>(GetParam()).name + ".png")));
    }
    void TearDown() override
    {
        frame_.reset();
        MainWindowRig::TearDown();
    }

    void ShowMachineToolbar(const Machine& machine)
    {
        platform::ui::UiWindowModel& kit = window_->Window();
        for (const char16_t* name : {u"Toolbar_MoveUp_Z_layout", u"Toolbar_MoveDown_Z_layout"})
            kit.FindControl(name)->SetVisible(false);
        for (const char16_t* name : {u"Toolbar_GotoOrigin_Y_layout", u"Toolbar_GotoEnd_Y_layout"})
            kit.FindControl(name)->SetVisible(machine.yButtons);
        kit_->Sync();
    }

    static std::string Name(const UiControl& c) { return platform::Utf16ToUtf8(c.GetName()) + " (" + c.GetClass() + ")"; }

    std::unique_ptr<MainFrame> frame_;
};

TEST_P(MainWindowLayout, EveryControlLiesInTheWindowOnTheScreen)
{
    const QRect screen(QPoint(0, 0), std::get<1>(GetParam()).size);
    EXPECT_TRUE(screen.contains(frame_->Window().frameGeometry()));
    const QRect kit(TopLevel().mapToGlobal(QPoint(0, 0)), TopLevel().size());
    EXPECT_TRUE(screen.contains(kit)) << kit.x() << "," << kit.y() << " " << kit.width() << "x" << kit.height();
    const QRect window = TopLevel().rect();
    int checked = 0;
    for (const Shown& s : ShownControls()) {
        if (s.rect.isEmpty()) continue;
        EXPECT_TRUE(window.contains(s.rect)) << Name(*s.control) << " at " << s.rect.x() << "," << s.rect.y() << " "
                                             << s.rect.width() << "x" << s.rect.height();
        ++checked;
    }
    EXPECT_GT(checked, 60);
}

TEST_P(MainWindowLayout, NoTextIsCut)
{
    int measured = 0;
    for (const Shown& s : ShownControls()) {
        const std::string& cls = s.control->GetClass();
        if (cls == "RichEditUI") {
            // The message log keeps room for a few lines.
            EXPECT_GE(s.rect.height(), 3 * QFontMetrics(s.widget->font()).height()) << Name(*s.control);
            continue;
        }
        if (cls == "TextUI" || s.rect.isEmpty()) continue;
        if (auto* list = qobject_cast<QTreeWidget*>(s.widget)) {
            // Every column shows its heading and each cell whole.
            const QHeaderView* header = list->header();
            const int cellMargin = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
            const int headMargin = 2 * list->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int c = 1; c < list->columnCount(); ++c) {
                if (header->isSectionHidden(c)) continue;
                const QString heading = list->headerItem()->text(c);
                EXPECT_LE(header->fontMetrics().horizontalAdvance(heading) + headMargin, header->sectionSize(c))
                    << "column " << c << " " << Describe(heading);
                for (int r = 0; r < list->topLevelItemCount(); ++r) {
                    const QString cell = list->topLevelItem(r)->text(c);
                    EXPECT_LE(list->fontMetrics().horizontalAdvance(cell) + cellMargin, header->sectionSize(c))
                        << "column " << c << " " << Describe(heading) << " row " << r << " " << Describe(cell);
                    ++measured;
                }
            }
            continue;
        }
        QString text;
        QRect area;
        if (dynamic_cast<platform::qt::KitControlWidget*>(s.widget) != nullptr) {
            if (platform::qt::IsCustomControl(*s.control)) continue;
            text = QString::fromStdU16String(s.control->GetText());
            area = Inset(s.widget->rect(), s.control->GetAttribute(u"textpadding"));
            if (cls == "OptionUI" || cls == "CheckBoxUI")
                area.setLeft(2 + s.widget->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 5);
        } else {
            text = WidgetText(*s.widget);
            area = TextArea(*s.widget);
        }
        const std::string cut = CutText(*s.widget, text, area);
        EXPECT_EQ(cut, "") << Name(*s.control) << " " << Describe(text);
        measured += !text.isEmpty();
    }
    EXPECT_GT(measured, 40);
}

TEST_P(MainWindowLayout, NoControlOverlapsAnother)
{
    std::function<void(const UiControl&)> walk = [&](const UiControl& parent) {
        std::vector<Shown> children;
        for (const Shown& s : ShownControls())
            if (s.control->GetParent() == &parent && !s.rect.isEmpty()) children.push_back(s);
        for (size_t i = 0; i < children.size(); ++i)
            for (size_t j = i + 1; j < children.size(); ++j)
                EXPECT_FALSE(children[i].rect.intersects(children[j].rect))
                    << Name(*children[i].control) << " and " << Name(*children[j].control);
        for (const Shown& s : children) walk(*s.control);
    };
    walk(*window_->Window().GetRoot());
}

TEST_P(MainWindowLayout, EveryFieldHasItsNameBesideIt)
{
    const auto shown = ShownControls();
    int fields = 0;
    for (const Shown& field : shown) {
        const std::string& cls = field.control->GetClass();
        if (cls != "EditUI" && cls != "ComboUI") continue;
        ++fields;
        bool named = false;
        for (const Shown& label : shown) {
            if (label.control->GetParent() != field.control->GetParent() || label.control->GetClass() != "LabelUI" ||
                label.control->GetText().empty())
                continue;
            const QRect l = label.rect, f = field.rect;
            const bool leftOf = l.right() < f.left() && f.left() - l.right() <= 16 && l.top() < f.bottom() && f.top() < l.bottom();
            const bool above = l.bottom() < f.top() && f.top() - l.bottom() <= 8 && l.left() < f.right() && f.left() < l.right();
            named = named || leftOf || above;
        }
        EXPECT_TRUE(named) << Name(*field.control);
    }
    EXPECT_GE(fields, 8);
}

TEST_P(MainWindowLayout, OneStatusCellPerLinkedBoard)
{
    int lights = 0;
    for (const Shown& s : ShownControls()) {
        const std::u16string name = s.control->GetName();
        if (name.size() == 10 && name.rfind(u"statusled", 0) == 0 && !s.rect.isEmpty()) ++lights;
    }
    EXPECT_EQ(lights, kBoards);
}

std::string MainName(const testing::TestParamInfo<MainWindowLayout::ParamType>& info)
{
    return std::string(std::get<0>(info.param)) + "_" + std::get<2>(info.param).name + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Screens, MainWindowLayout,
                         testing::Combine(testing::Values("cn", "en"), testing::ValuesIn(kScreens), testing::ValuesIn(kMachines)),
                         MainName);

// ----------------------------------------------------------------------------------------------
// Every dialog template as the display backend shows it.

// Dialog units round to pixels and the skin moves statics and check boxes down by a pixel or two:
// edges that meet within this many pixels touch, they do not overlap.
constexpr int kSlack = 3;

// Templates whose controls overlap or leave the dialog as their layout gives it: the dialog's
// own code places, hides or fills them at run time. Their texts are still measured.
struct PlacedAtRunTime {
    int id;
    const char* why;
};
const PlacedAtRunTime kPlacedAtRunTime[] = {
    {131, "the print command page hides the options a machine lacks and moves the rest"},
    {139, "per-head rows are made at run time inside the two direction group boxes"},
    {171, "the overlap rows are made inside their group box, one set per tab"},
    {203, "three socket rows lie on top of each other; one is shown"},
    {600, "a parameter row whose owner places its label and value"},
    {2228, "one head's cells; the owner sizes the row and shows each spin under the pointer"},
    {9002, "a test page used twice inside a tab sheet"},
    {62841, "the waveform editor's upper pane, sized by its window"},
};

const PlacedAtRunTime* PlacedByItsCode(int id)
{
    for (const PlacedAtRunTime& entry : kPlacedAtRunTime)
        if (entry.id == id) return &entry;
    return nullptr;
}

struct DialogCase {
    int id;
    platform::ui::DialogLanguage language;
    Screen screen;
};

void PrintTo(const DialogCase& c, std::ostream* out)
{
    *out << "dialog " << c.id << (c.language == platform::ui::DialogLanguage::English ? " en " : " cn ") << c.screen.name;
}

std::vector<DialogCase> AllDialogs()
{
    std::vector<DialogCase> cases;
    for (int id : platform::ui::ListDialogTemplates())
        for (auto language : {platform::ui::DialogLanguage::Chinese, platform::ui::DialogLanguage::English})
            for (const Screen& screen : kScreens) cases.push_back({id, language, screen});
    return cases;
}

class DialogLayout : public testing::TestWithParam<DialogCase> {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs an X display (xvfb-run)";
        dialog_ = std::make_unique<platform::ui::Dialog>(loop_, GetParam().id);
        dialog_->SetLanguage(GetParam().language);
        ASSERT_TRUE(dialog_->Create());
        dialog_->ShowWindow(platform::ui::SW_SHOW);
        host_.Sync(*dialog_);
        window_ = host_.WindowOf(*dialog_);
        ASSERT_NE(window_, nullptr);
    }
    void TearDown() override
    {
        if (dialog_) dialog_->DestroyWindow();
    }

    struct Placed {
        const platform::ui::DialogControl* control;
        QWidget* widget;
        QRect rect;
    };
    std::vector<Placed> ShownControls() const
    {
        std::vector<Placed> shown;
        for (platform::ui::DialogControl* control : dialog_->GetControls()) {
            QWidget* widget = host_.WidgetOf(control);
            if (widget == nullptr || !widget->isVisible() || !control->IsWindowVisible()) continue;
            shown.push_back({control, widget, widget->geometry()});
        }
        return shown;
    }
    static std::string Name(const Placed& p) { return "control " + std::to_string(p.control->GetDlgCtrlID()); }

    platform::qt::QtUiLoop loop_;
    platform::qt::QtDialogHost host_;
    std::unique_ptr<platform::ui::Dialog> dialog_;
    QWidget* window_ = nullptr;
};

TEST_P(DialogLayout, NoTextIsCutNoControlOverlapsAndAllLiesOnScreen)
{
    using platform::ui::ControlKind;
    const PlacedAtRunTime* runTime = PlacedByItsCode(GetParam().id);
    const QRect screen(QPoint(0, 0), GetParam().screen.size);
    if (runTime == nullptr) {
        EXPECT_LE(window_->frameGeometry().width(), screen.width());
        EXPECT_LE(window_->frameGeometry().height(), screen.height());
    }
    const QRect client = window_->rect();
    const std::vector<Placed> shown = ShownControls();
    for (const Placed& p : shown) {
        if (runTime == nullptr) {
            EXPECT_TRUE(client.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(p.rect)) << Name(p) << " lies outside the dialog";
        }
        if (p.control->GetKind() == ControlKind::ComboBox || p.control->GetKind() == ControlKind::ListBox ||
            p.control->GetKind() == ControlKind::ReportList)
            continue;  // their items scroll
        // A placeholder shows the number its owner puts in.
        const QString text = WidgetText(*p.widget).replace(QStringLiteral("%d"), QStringLiteral("1"));
        EXPECT_EQ(CutText(*p.widget, text, TextArea(*p.widget)), "") << Name(p) << " " << Describe(text);
    }
    if (runTime != nullptr) return;
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Placed& a = shown[i];
            const Placed& b = shown[j];
            const QRect common = a.rect.intersected(b.rect);
            if (common.width() <= kSlack || common.height() <= kSlack) continue;
            const ControlKind ka = a.control->GetKind(), kb = b.control->GetKind();
            // A group box holds the controls inside it; a spin sits on its buddy's edge.
            const auto holds = [](const Placed& group, const Placed& inner) {
                return group.control->GetKind() == ControlKind::GroupBox &&
                       group.rect.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(inner.rect);
            };
            if (holds(a, b) || holds(b, a)) continue;
            if (ka == ControlKind::Spin || kb == ControlKind::Spin) continue;
            ADD_FAILURE() << Name(a) << " overlaps " << Name(b);
        }
}

std::string DialogName(const testing::TestParamInfo<DialogCase>& info)
{
    return "dialog" + std::to_string(info.param.id) +
           (info.param.language == platform::ui::DialogLanguage::English ? "_en_" : "_cn_") + info.param.screen.name;
}

INSTANTIATE_TEST_SUITE_P(Templates, DialogLayout, testing::ValuesIn(AllDialogs()), DialogName);

}  // namespace
}  // namespace mainwindow_qt
