/*
 * Runs the main window against boards simulated in the same process. Open prepares the program
 * folder, starts the boards on an in-memory network and then builds the window, whose links take
 * their ports from that same network, so no real adapter is needed. The window's close event leads
 * to Close, which takes the window down while the UI loop keeps turning and then quits the loop,
 * so that Run returns. Teardown goes from the kit window to the main window to the boards, and
 * both Close and the destructor keep to that order.
 */
#include "tools/mainwindowview/MainWindowView.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <thread>

#include "common/FileIO.h"
#include "common/LangText.h"
#include "platform/os/Folders.h"
#include "platform/os/Paths.h"
#include "platform/qt/ControlSkin.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace {

// Calls back once the operator closes the window (after the close event has been handled).
class CloseWatcher : public QObject {
public:
    // The parent owns the watcher, so the watcher is deleted together with the window it watches.
    CloseWatcher(std::function<void()> closed, QObject* parent) : QObject(parent), closed_(std::move(closed)) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The zero timer puts the callback off to a later turn of the event loop. The callback
        // destroys the window, which must not happen while that window is still handling the
        // event.
        if (event->type() == QEvent::Close) QTimer::singleShot(0, closed_);
        // Returning false passes the event on, so the window handles its close as usual.
        return false;
    }

private:
    std::function<void()> closed_;
};

bool ParseNumber(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The whole text must be a number: "3x" stops at the x and is refused. Empty text is tested
    // apart, since strtod would stop at its end and look successful.
    return !text.empty() && end != nullptr && *end == '\0';
}

}  // namespace

bool ParseMainWindowViewOptions(const std::vector<std::string>& args, MainWindowViewOptions& out, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        double number = 0;
        // The range is tested before the conversion to int, so the conversion cannot overflow. The
        // last test refuses fractions: 2.5 is not equal to 2.
        if (arg == "--boards" && hasValue && ParseNumber(args[i + 1], number) && number >= 1 && number <= 9 &&
            number == int(number)) {
            out.boards = int(number);
        } else if (arg == "--lang" && hasValue && (args[i + 1] == "en" || args[i + 1] == "cn")) {
            out.language = args[i + 1];
        } else if (arg == "--dir" && hasValue && !args[i + 1].empty()) {
            out.folder = args[i + 1];
        } else if (arg == "--seconds" && hasValue && ParseNumber(args[i + 1], number) && number > 0) {
            out.seconds = number;
        } else {
            error = "bad argument: " + arg;
            return false;
        }
        // Each option takes one value; this skips it, and the loop moves on to the next option.
        ++i;
    }
    return true;
}

MainWindowView::MainWindowView(MainWindowViewOptions options) : options_(std::move(options)) {}

MainWindowView::~MainWindowView()
{
    // The kit window is built on the main window, so it goes first. After Close both are already
    // empty and these two resets do nothing.
    kit_.reset();
    window_.reset();  // its threads end while the boards still answer
    for (auto& sim : sims_) sim->Stop();
}

bool MainWindowView::Open(std::string& error)
{
    if (!loop_.IsValid()) {
        error = "no display: Qt could not make its widget application";
        return false;
    }
    // The override must be set before ExeDir is read below, or the folders and board.txt would go
    // to the tool's own folder.
    if (!options_.folder.empty()) {
        platform::MakeDir(options_.folder);
        platform::SetExeDirOverride(options_.folder);
    }
    const std::string exe = platform::ExeDir();
    platform::MakeDir(exe + "Log");
    platform::MakeDir(exe + "temp");
    // The file holds just the digits, so three boards give the single byte "3".
    const std::string count = std::to_string(options_.boards);
    if (!WriteBinaryFile(exe + "board.txt", count.data(), int32_t(count.size()))) {
        error = "cannot write " + exe + "board.txt";
        return false;
    }
    g_englishMode = options_.language == "en";
    platform::qt::InstallControlSkin();
    prompts_ = std::make_unique<platform::ui::UiPrompts>(loop_, promptBackend_);
    dialogs_ = std::make_unique<platform::qt::QtDialogHost>();

    for (int i = 0; i < options_.boards; ++i) {
        codecs_.push_back(LoadBoardDefinitions());
        if (codecs_.back() == nullptr) {
            error = "the board definitions do not load";
            return false;
        }
        // Each board has a port of its own on "mem0", the one adapter name the window is offered
        // below.
        ports_.push_back(net_.Attach("mem0"));
        BoardSimConfig config;
        // Boards are numbered from 0: three boards get 0, 1 and 2.
        config.boardByte = uint8_t(i);
        // The board gets references to objects held by unique_ptr, so they stay in place when the
        // vectors grow.
        sims_.push_back(std::make_unique<BoardSim>(*ports_.back(), *codecs_.back(), config));
        sims_.back()->Start();
    }

    CQuenlo::Setup setup;
    setup.loop = &loop_;
    setup.prompts = prompts_.get();
    setup.kitLanguage = options_.language;
    // The callback uses net_ through this, so the view has to outlive the window.
    setup.setupLinks = [this](BoardLinkSet& links) {
        links.SetPortFactory(net_.Factory());
        links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
        links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
    };
    window_ = std::make_unique<CQuenlo>(std::move(setup));
    // On this and the earlier failures the destructor stops the boards that were already started.
    if (!window_->CreateMainWindow(&error)) return false;
    window_->StartWindowThreads();
    kit_ = std::make_unique<platform::qt::QtKitWindow>(window_->Window());
    QWidget& shown = kit_->Window();
    shown.installEventFilter(new CloseWatcher([this] { Close(); }, &shown));
    if (QScreen* screen = QGuiApplication::primaryScreen()) shown.setGeometry(screen->geometry());
    kit_->Show();
    // Goes through close(), so a timed end takes the same path as the operator's. The window is
    // the timer's context: if it is destroyed earlier, the callback does not run. 2.5 seconds
    // become 2500 ms.
    if (options_.seconds > 0) QTimer::singleShot(int(options_.seconds * 1000), &shown, [&shown] { shown.close(); });
    return true;
}

void MainWindowView::Run() { loop_.Run(); }

void MainWindowView::Close()
{
    // Qt widgets must be destroyed on the UI thread, so this stays here and does not move to the
    // worker.
    kit_.reset();
    // The window joins threads that wait for the UI thread: it goes on a worker while this
    // thread goes on handling the UI loop.
    std::atomic<bool> gone{false};
    std::thread closer([this, &gone] {
        window_.reset();
        // Set only after the reset has returned, so the UI loop is served through the whole
        // teardown.
        gone = true;
    });
    loop_.RunModal([&gone] { return gone.load(); });
    // The worker refers to `gone`, a local, so it must have ended before this function returns.
    closer.join();
    loop_.Quit();
}
