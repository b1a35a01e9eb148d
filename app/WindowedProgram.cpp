#include "app/WindowedProgram.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QShortcut>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/ApplicationStartup.h"
#include "app/MainFrame.h"
#include "app/ProgramDialogs.h"
#include "app/SleepInhibit.h"
#include "common/LangText.h"
#include "mainwindow/CQuenlo.h"
#include "platform/os/ProcessExit.h"
#include "platform/os/TextCodec.h"
#include "platform/qt/ControlSkin.h"
#include "platform/qt/QtDialogHost.h"
#include "platform/qt/QtKitWindow.h"
#include "platform/qt/QtPrompts.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/DialogConstants.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/UiWatch.h"
#include "shell/CQuenloDialogServices.h"
#include "shell/CQuenloMFCDlg.h"
#include "shell/MainDialogRequests.h"
#include "shell/ShellPrompts.h"

namespace {

constexpr uint32_t kStopPollMs = 100;
constexpr uint32_t kShotPeriodMs = 2000;
// A window manager that never maps the start-up dialog must not hold the start.
constexpr int kFirstPaintLimitMs = 1000;

// The kit window's close box asks the main dialog, as the dialog's own close box does.
class CloseToDialog : public QObject {
public:
    CloseToDialog(platform::ui::UiLoop& loop, platform::ui::WindowHandle dialog, QObject* parent)
        : QObject(parent), loop_(loop), dialog_(dialog)
    {
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Close) return false;
        event->ignore();
        loop_.PostMessage(dialog_, platform::ui::WM_CLOSE);
        return true;
    }

private:
    platform::ui::UiLoop& loop_;
    platform::ui::WindowHandle dialog_;
};

void SaveShot(QWidget* widget, const std::string& folder, const std::string& name)
{
    if (widget == nullptr || folder.empty() || !widget->isVisible()) return;
    widget->grab().save(QString::fromStdString(folder + "/" + name + ".png"), "PNG");
}

// Runs `then` once, from the loop, after the window's first paint (its image then is on the
// display), or after `limitMs` when it is never painted.
class AfterFirstPaint : public QObject {
public:
    AfterFirstPaint(QWidget& window, int limitMs, std::function<void()> then)
        : QObject(&window), window_(window), then_(std::move(then))
    {
        window.installEventFilter(this);
        QTimer::singleShot(limitMs, this, [this] { Fire(); });
    }
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only a paint on the screen: grabbing a window that is not mapped yet paints it too.
        const QWindow* shown = window_.windowHandle();
        if (event->type() == QEvent::Paint && !queued_ && shown != nullptr && shown->isExposed()) {
            queued_ = true;
            QTimer::singleShot(0, this, [this] { Fire(); });
        }
        return false;
    }

private:
    void Fire()
    {
        if (!then_) return;
        std::function<void()> then = std::move(then_);
        then_ = nullptr;
        window_.removeEventFilter(this);
        deleteLater();
        then();
    }

    QWidget& window_;
    std::function<void()> then_;
    bool queued_ = false;
};

// Ends every message box on the screen with its dismiss answer.
void CloseMessageBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(widget); box != nullptr && box->isVisible()) box->reject();
}

const char* StateName(CQuenloMFCDlg::StartupState state)
{
    switch (state) {
    case CQuenloMFCDlg::StartupState::Connecting: return "connecting";
    case CQuenloMFCDlg::StartupState::Reading: return "reading";
    case CQuenloMFCDlg::StartupState::Ready: return "ready";
    case CQuenloMFCDlg::StartupState::Offline: return "offline";
    case CQuenloMFCDlg::StartupState::Ended: return "ended";
    }
    return "";
}

}  // namespace

WindowedProgram::WindowedProgram(const std::atomic<bool>& stop) : WindowedProgram(stop, Options()) {}

WindowedProgram::WindowedProgram(const std::atomic<bool>& stop, Options options)
    : stop_(stop), options_(std::move(options))
{
    loop_ = std::make_unique<platform::qt::QtUiLoop>();
}

WindowedProgram::~WindowedProgram()
{
    dialog_.reset();
    frame_.reset();
    kit_.reset();
    parts_.reset();
    requests_.reset();
    services_.reset();
    startup_.reset();
    dialogs_.reset();
    WithdrawFilePromptService(prompts_.get());
    prompts_.reset();
    promptBackend_.reset();
    loop_.reset();
}

bool WindowedProgram::HasDisplay(std::string& error) const
{
    if (loop_->IsValid()) return true;
    error = "no display: Qt could not make its widget application";
    return false;
}

void WindowedProgram::Print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

int WindowedProgram::Run()
{
    platform::qt::InstallControlSkin();
    promptBackend_ = std::make_unique<platform::qt::QtPrompts>();
    prompts_ = std::make_unique<platform::ui::UiPrompts>(*loop_, *promptBackend_);
    shell::SetShellPrompts(prompts_.get());
    // Every open and save dialog of the program is the Qt one, asked on the UI thread.
    SetFilePromptService(prompts_.get());

    ApplicationStartup::Options options;
    options.loop = loop_.get();
    options.prompts = prompts_.get();
    options.print = [this](const std::string& line) { Print(line); };
    options.setupLinks = options_.setupLinks;
    options.settleWaits = options_.settleWaits;
    startup_ = std::make_unique<ApplicationStartup>(options);
    // The lock comes before any link or thread, so a second copy never reaches the boards.
    const ApplicationStartup::Result prepared = startup_->Prepare();
    if (prepared == ApplicationStartup::Result::AlreadyRunning || prepared == ApplicationStartup::Result::LockUnusable) {
        const bool another = prepared == ApplicationStartup::Result::AlreadyRunning;
        const std::string text =
            another ? PickLangString("软件已经打开!", "The software is already open!") : startup_->LockProblemText();
        Print(text);
        // SIGINT and SIGTERM end the box too, so an unattended start never waits for a click.
        const uint64_t watch = loop_->StartTimer(kStopPollMs, [this] {
            if (stop_.load()) CloseMessageBoxes();
        });
        prompts_->MessageBox(platform::Utf8ToUtf16(text), u"",
                             platform::ui::MB_OKCANCEL | platform::ui::MB_ICONERROR | platform::ui::MB_TOPMOST);
        loop_->StopTimer(watch);
        const int code = another ? 0 : 1;
        platform::ExitProcess(code);
        return code;
    }
    dialogs_ = std::make_unique<platform::qt::QtDialogHost>();
    inhibit_ = std::make_unique<SleepInhibit>();

    // The main window is built in steps before the dialog takes it (BuildMainWindow).
    dialog_ = std::make_unique<CQuenloMFCDlg>(*loop_, *prompts_, startup_->GetLanguage(),
                                              [this](CQuenloMFCDlg&) -> MainDialogServices* { return services_.get(); });
    if (!dialog_->Create()) {
        Print("Zorvik: the main dialog cannot be made: " + dialog_->GetLastError());
        return 1;
    }
    dialog_->ShowWindow(platform::ui::SW_SHOW);
    // The dialog is on the screen with its connecting text before the main window is built, and
    // follows the start-up from there.
    if (QWidget* shown = dialogs_->WindowOf(*dialog_))
        new AfterFirstPaint(*shown, kFirstPaintLimitMs, [this] { BuildMainWindow(); });
    else
        loop_->Post([this] { BuildMainWindow(); });

    auto shownTitle = std::make_shared<std::u16string>();
    loop_->StartTimer(kStopPollMs, [this, shownTitle] {
        if (stop_.load()) dialog_->RequestUnattendedClose();
        const std::u16string title = dialog_->GetWindowText();
        if (frame_) frame_->Window().setWindowTitle(QString::fromStdU16String(title));
        // The title carries the printer-type text: the run's log shows what the operator sees.
        if (title != *shownTitle) {
            *shownTitle = title;
            Print(PickLangString("标题: ", "Title: ") + platform::Utf16ToUtf8(title));
        }
    });
    if (const char* folder = std::getenv("ZORVIK_SHOT_DIR")) {
        // The dialog once in every start-up state it shows, the main window every few seconds.
        const std::string shots = folder;
        const std::string language = startup_->GetLanguage() == ApplicationStartup::kEnglish ? "en" : "cn";
        auto lastState = std::make_shared<int>(-1);
        auto ticks = std::make_shared<uint32_t>(0);
        loop_->StartTimer(kStopPollMs, [this, shots, language, lastState, ticks] {
            const int state = static_cast<int>(dialog_->GetStartupState());
            if (state != *lastState && dialog_->IsWindowVisible()) {
                *lastState = state;
                // The widgets follow the model from the loop: bring them to this state first.
                dialogs_->Sync(*dialog_);
                SaveShot(dialogs_->WindowOf(*dialog_), shots,
                         "dialog-" + std::string(StateName(dialog_->GetStartupState())) + "-" + language);
            }
            if (frame_ && ++*ticks % (kShotPeriodMs / kStopPollMs) == 0)
                SaveShot(&frame_->Window(), shots, "main-window-" + language);
        });
    }
    loop_->Run();
    return 0;
}

// The main window is built in steps, each a UI task of its own named by what it builds: in one
// piece it held the UI thread for several tenths of a second, and the start-up dialog stood still.
namespace {
const char* const kBuildSteps[] = {"main window: machine model", "main window: skin model", "main window: board links",
                                   "main window: requests and dialogs", "main window: widgets",
                                   "main window: frame",  "main window: handed to the dialog"};
constexpr int kBuildStepCount = int(sizeof kBuildSteps / sizeof kBuildSteps[0]);
}  // namespace

void WindowedProgram::BuildMainWindow() { PostBuildStep(0); }

void WindowedProgram::PostBuildStep(int step)
{
    if (step >= kBuildStepCount) return;
    loop_->Post(platform::ui::WatchedCall(kBuildSteps[step], [this, step] {
        BuildStep(step);
        PostBuildStep(step + 1);
    }));
}

void WindowedProgram::BuildStep(int step)
{
    CQuenloMFCDlg& dialog = *dialog_;
    CQuenlo* window = startup_->Window();
    switch (step) {
    case 0: startup_->BuildMainWindowParts(dialog.GetSafeHwnd()); break;
    case 1: {
        std::string error;
        if (!window->CreateMainWindow(&error)) Print(error);
        // The window's own close question is asked; the dialog then closes without asking again.
        window->SetCloseProcedure([this](int) { loop_->Post([this] { dialog_->CloseSoftware(true); }); });
        break;
    }
    case 2:
        startup_->StartBoardLinks();
        window->WriteLogText(inhibit_->IsHeld() ? "sleep inhibited while running"
                                                : "no sleep inhibit: " + inhibit_->GetError());
        break;
    case 3: {
        services_ = std::make_unique<CQuenloDialogServices>(*window, [this](bool show) { ShowMainWindow(show); });
        MainDialogRequests::DialogSide side;
        side.dialog = dialog.GetSafeHwnd();
        // 1159 carries the settings any page changed (the shared codec keeps the list) through this base.
        side.ownBase = &dialog.ParameterBase();
        side.updatePrinterTypeText = [&dialog] { dialog.UpdatePrinterTypeText(); };
        requests_ = std::make_unique<MainDialogRequests>(*window, std::move(side));
        dialog.AddRequestTable(requests_->Map());
        parts_ = std::make_unique<ProgramDialogs>(*window, *loop_, dialog, *requests_, prompts_.get());
        break;
    }
    case 4: kit_ = std::make_unique<platform::qt::QtKitWindow>(window->Window()); break;
    case 5: {
        // The dialog's menu bar above the kit window, as the dialog shows both once the start-up ends.
        frame_ = std::make_unique<MainFrame>(kit_->Window(), *loop_, dialog.GetSafeHwnd(),
                                             startup_->GetLanguage() == ApplicationStartup::kEnglish);
        QWidget& shown = frame_->Window();
        shown.installEventFilter(new CloseToDialog(*loop_, dialog.GetSafeHwnd(), &shown));
        // Ctrl+Down while any window of the program has the focus (no portable desktop-wide hot key).
        auto* hotKey = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Down), &shown);
        hotKey->setContext(Qt::ApplicationShortcut);
        const platform::ui::WindowHandle target = dialog.GetSafeHwnd();
        QObject::connect(hotKey, &QShortcut::activated, &shown, [this, target] {
            loop_->PostMessage(target, CQuenloMFCDlg::kWmHotKey, CQuenloMFCDlg::kHotKeyId);
        });
        break;
    }
    default:
        dialog.CreateMainWindow();
        // What the update tool did since the last start, once the dialog shows.
        if (const auto& outcome = startup_->GetUpgradeOutcome()) {
            const uint32_t icon = outcome->installed ? platform::ui::MB_ICONINFORMATION : platform::ui::MB_ICONERROR;
            loop_->Post([this, outcome = *outcome, icon] {
                prompts_->MessageBox(platform::Utf8ToUtf16(UpgradeOutcomeText(outcome)),
                                     platform::Utf8ToUtf16(UpgradeOutcomeCaption(outcome)),
                                     platform::ui::MB_OK | icon | platform::ui::MB_TOPMOST);
            });
        }
        break;
    }
}

void WindowedProgram::ShowMainWindow(bool show)
{
    if (!kit_ || !frame_) return;
    QWidget& shown = frame_->Window();
    if (!show) {
        shown.hide();
        return;
    }
    // Maximised, not sized to the screen: a window manager then keeps the title bar and the close
    // box on the screen. The size is what it has without one, which may not maximise.
    if (!shown.isVisible()) {
        if (QScreen* screen = QGuiApplication::primaryScreen()) shown.resize(screen->availableGeometry().size());
        shown.setWindowState(shown.windowState() | Qt::WindowMaximized);
    }
    kit_->Show();
    shown.show();
    // The main window takes the dialog's place; the dialog's progress windows still show.
    dialog_->ShowWindow(platform::ui::SW_HIDE);
    if (!shownOnce_) {
        shownOnce_ = true;
        if (options_.mainWindowShown) loop_->Post([this] { options_.mainWindowShown(*this); });
    }
}

platform::ui::UiLoop& WindowedProgram::Loop() { return *loop_; }

CQuenlo* WindowedProgram::Window() const { return startup_ ? startup_->Window() : nullptr; }

QWidget* WindowedProgram::MainWindowWidget(const std::u16string& control) const
{
    CQuenlo* window = Window();
    if (!kit_ || window == nullptr) return nullptr;
    return kit_->WidgetOf(window->Window().FindControl(control));
}

QWidget* WindowedProgram::MainFrameWidget() const { return frame_ ? &frame_->Window() : nullptr; }
