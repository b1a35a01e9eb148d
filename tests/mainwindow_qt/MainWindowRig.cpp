/*
 * Prepares a disk folder and simulated boards, then runs the real window class against them on the
 * test's own thread. SetUp leaves no window behind: the test calls Open, which builds one on the
 * prepared state and returns once the board links are up. Waiting goes through PumpUntil or Pump,
 * which keep UI events handled while the window's threads work. CloseWindow may be followed by
 * another Open on the same boards and jobs.
 */
#include "MainWindowRig.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <thread>

#include "boardlink/link/Cwinpcap.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/PrnHeader.h"
#include "mainwindow/joblist/JobListFile.h"
#include "mainwindow/joblist/JobPreviewFiles.h"
#include "platform/os/Folders.h"
#include "platform/os/TextCodec.h"
#include "tests/boardlink/support/StartupRig.h"
#include "tools/boardsim/BoardDefinitions.h"

namespace mainwindow_qt {

// Same order as kShapes and as the rows of the saved list: index 1 is the poster in all three.
const char* const kJobNames[3] = {"banner_720x600.prn", "poster_1440.prn", "wrap_360.prn"};

namespace {

struct JobShape {
    uint32_t width, height, xDpi, yDpi;
    QColor tint;
};
// The screenshot test looks for the second tint and for the absence of the first by their literal
// values, so a change here needs one there.
const JobShape kShapes[3] = {{14400, 7200, 720, 600, QColor(200, 60, 60)},
                             {7200, 9000, 1440, 1200, QColor(40, 140, 60)},
                             {3600, 1800, 360, 300, QColor(50, 80, 190)}};

// A job's PRN file: a header of the own layout and a little raster behind it.
void WriteJobFile(const std::string& path, const JobShape& shape)
{
    PRN_HEADER h;
    h.magic = kPrnMagicVKDR;
    h.width = shape.width;
    h.height = shape.height;
    h.xDpi = shape.xDpi;
    h.yDpi = shape.yDpi;
    h.bitsPerPixel = 2;
    h.channels = 4;
    // Two bits per pixel, rounded up to whole bytes: 14400 pixels are 28800 bits, so 3600 bytes.
    h.bytesPerLine = (shape.width * 2 + 7) / 8;
    std::vector<uint8_t> bytes(kPrnHeaderSize + 4096, 0);
    h.ToBytes(bytes.data());
    ASSERT_TRUE(WriteBinaryFile(path, bytes.data(), int32_t(bytes.size())));
}

// The preview the job's worker would have made: bands of the job's tint.
void WritePreview(const std::string& path, const JobShape& shape)
{
    QImage image(int(shape.width / 40), int(shape.height / 40), QImage::Format_RGB32);
    image.fill(Qt::white);
    // Squares of 12 pixels in a checkerboard: (0,0) is tinted, (12,0) stays white, (12,12) is
    // tinted again. About half the picture carries the tint, at 1/40 of the job's size (14400 x
    // 7200 gives 360 x 180).
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((x / 12 + y / 12) % 2 == 0) image.setPixelColor(x, y, shape.tint);
    ASSERT_TRUE(image.save(QString::fromStdString(path), "JPG"));
}

}  // namespace

void MainWindowRig::SetUp()
{
    ProgramFolderTest::SetUp();
    // Open changes this process-wide flag; TearDown puts the saved value back for the tests that
    // follow.
    englishBefore_ = g_englishMode.load();
    ASSERT_TRUE(platform::MakeDir(Exe("Log")));
    ASSERT_TRUE(platform::MakeDir(Exe("temp")));
    ASSERT_TRUE(platform::MakeDir(Exe("jobs")));
    ASSERT_TRUE(platform::MakeDir(Exe("preview")));
    ASSERT_TRUE(WriteBinaryFile(Exe("board.txt"), "3", 1));
    loop_ = std::make_unique<platform::qt::QtUiLoop>();
    ASSERT_TRUE(loop_->IsValid());
    defs_ = LoadBoardDefinitions();
    ASSERT_NE(defs_, nullptr);

    // Board 0's flash wave set is made from the same image as its EEPROM, so the two agree. The
    // other boards get images made with 101 and 102 and no flash content.
    const std::vector<uint8_t> image0 = startuprig::MakeImage(100, true, 8 * kBoards);
    ASSERT_TRUE(boards_.Start(kBoards, {}, {}, [&](int i, BoardSim& sim) {
        if (i == 0) {
            sim.SeedEeprom(image0);
            sim.SeedFlash(startuprig::FlashWaveSet(image0), startuprig::kFlashWaveSetAt);
        } else {
            sim.SeedEeprom(startuprig::MakeImage(uint32_t(100 + i), false, 8 * kBoards));
        }
    }));

    JobList seed;
    for (int j = 0; j < 3; ++j) {
        TaskInfo job;
        job.name = kJobNames[j];
        job.file_path = Exe("jobs/") + kJobNames[j];
        WriteJobFile(job.file_path, kShapes[j]);
        WritePreview(JobPreviewImagePath(job.name, 0), kShapes[j]);
        int32_t length = 0;
        const auto bytes = ReadBinaryFile(job.file_path, length);
        // The length check comes before FromBytes, which takes a bare pointer and no size.
        ASSERT_TRUE(bytes != nullptr && length >= int32_t(kPrnHeaderSize));
        job.header = PRN_HEADER::FromBytes(reinterpret_cast<const uint8_t*>(bytes.get()));
        seed.Append(job);
    }
    ASSERT_TRUE(SaveJobList(seed, Exe("prn_files.txt")));
}

void MainWindowRig::CloseWindow()
{
    // The Qt window was built on a reference to window_'s model, so it goes first. When Open never
    // ran, the return below comes before PumpUntil would use a loop that may not exist.
    kit_.reset();
    if (!window_) return;
    // The window joins threads that wait for the UI thread: it goes on a worker while this
    // thread keeps handling the UI loop, as the plain loop's own thread does for other tests.
    std::atomic<bool> gone{false};
    // Joining straight away would deadlock: the worker would wait for this thread and this thread
    // for the worker. The flag is set after the reset, so pumping lasts until the destructor is
    // through.
    std::thread closer([&] {
        window_.reset();
        gone = true;
    });
    PumpUntil([&] { return gone.load(); }, 120000);
    closer.join();
}

void MainWindowRig::TearDown()
{
    // The window holds raw pointers to the loop and the prompts, so it must be gone before either
    // is reset.
    CloseWindow();
    boards_.Stop();
    prompts_.reset();
    loop_.reset();
    g_englishMode = englishBefore_;
    ProgramFolderTest::TearDown();
}

// A failed assertion leaves only this method, so callers check HasFatalFailure before they use the
// window.
void MainWindowRig::Open(const std::string& language, platform::ui::PromptBackend* prompts)
{
    g_englishMode = language == "en";
    prompts_ = std::make_unique<platform::ui::UiPrompts>(*loop_, prompts != nullptr ? *prompts : script_);
    CQuenlo::Setup setup;
    setup.loop = loop_.get();
    setup.prompts = prompts_.get();
    setup.kitLanguage = language;
    setup.settleWaits = false;
    setup.setupLinks = [this](BoardLinkSet& links) { boards_.ApplyTo(links); };
    window_ = std::make_unique<CQuenlo>(std::move(setup));
    std::string error;
    ASSERT_TRUE(window_->CreateMainWindow(&error)) << error;
    window_->StartWindowThreads();
    kit_ = std::make_unique<platform::qt::QtKitWindow>(window_->Window());
    kit_->Show();
    ASSERT_TRUE(PumpUntil([&] {
        // Starting from false for an empty set keeps "no boards yet" from passing as "all
        // connected".
        bool all = !window_->Links().Boards().empty();
        for (Cwinpcap* link : window_->Links().Boards()) all = all && link->IsConnected();
        return all && window_->Links().GetMissedCycles() == 0;
    })) << "board links";
    ASSERT_TRUE(RunUiCommands()) << "UI commands";
    window_->SetUiReady();  // as the main dialog does once the boards answer
    kit_->Sync();
}

// The condition is evaluated again after the loop ends, so one that comes true at the deadline
// still counts. It must therefore bear being called once more after it has held.
bool MainWindowRig::PumpUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    loop_->RunModal([&] { return done() || timer.elapsed() > timeoutMs; });
    return done();
}

bool MainWindowRig::RunUiCommands()
{
    // The condition does the work itself: each evaluation runs the queue, and commands queued
    // meanwhile are caught by the next one.
    return PumpUntil([&] {
        window_->RunQueuedUiCommands();
        return window_->UiCommands().QueuedCount() == 0;
    });
}

void MainWindowRig::Pump(int ms)
{
    QElapsedTimer timer;
    timer.start();
    loop_->RunModal([&] { return timer.elapsed() > ms; });
}

void MainWindowRig::SelectJobRow(int row)
{
    auto* list = qobject_cast<QTreeWidget*>(WidgetOf(u"task_list"));
    ASSERT_NE(list, nullptr);
    QTreeWidgetItem* item = list->topLevelItem(row);
    ASSERT_NE(item, nullptr);
    // Clicked beside the check box, in the job's name column.
    const QRect at = list->visualItemRect(item);
    const int nameColumn = list->columnCount() > 1 ? 1 : 0;
    // The header gives the column's left edge in viewport coordinates, scrolling included, and the
    // row's rectangle is in the same ones; hence the click goes to the viewport and not to the
    // list.
    const QPoint point(list->header()->sectionViewportPosition(nameColumn) + 8, at.center().y());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, point);
}

platform::ui::UiControl* MainWindowRig::Control(const char16_t* name) const
{
    return window_->Window().FindControl(name);
}

QWidget* MainWindowRig::WidgetOf(const char16_t* name) const { return kit_->WidgetOf(Control(name)); }

QImage MainWindowRig::Shot() const
{
    // The fixed format lets pixels be compared directly with a screen grab converted the same way.
    return TopLevel().grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::vector<MainWindowRig::Shown> MainWindowRig::ShownControls() const
{
    std::vector<Shown> shown;
    // Parents are listed before their children, and the root itself is left out. A control without
    // a visible widget ends its branch, so nothing below it is listed either.
    std::function<void(platform::ui::UiControl&)> walk = [&](platform::ui::UiControl& control) {
        for (size_t i = 0; i < control.GetChildCount(); ++i) {
            platform::ui::UiControl* child = control.GetChildAt(i);
            QWidget* widget = kit_->WidgetOf(child);
            if (widget == nullptr || !widget->isVisible()) continue;
            const platform::ui::UiRect r = child->GetPos();
            shown.push_back({child, widget, QRect(r.left, r.top, r.Width(), r.Height())});
            walk(*child);
        }
    };
    walk(*window_->Window().GetRoot());
    return shown;
}

std::string MainWindowRig::ShotPath(const std::string& file) const
{
    const char* dir = std::getenv("ZORVIK_SHOT_DIR");
    // An empty variable counts as unset; otherwise the path would start at the file system's root.
    const std::string folder = dir != nullptr && *dir != '\0' ? dir : "/tmp";
    std::filesystem::create_directories(folder);
    return folder + "/" + file;
}

}  // namespace mainwindow_qt
