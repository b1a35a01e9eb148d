#pragma once
// The main window as the display backend shows it, on this test's thread (the GUI thread): a
// temporary program folder, three simulated boards over the in-memory adapter, three generated
// jobs with their preview images, the window built in the kit language and shown by QtKitWindow.
#include <gtest/gtest.h>

#include <QImage>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "platform/net/MemoryNetwork.h"
#include "platform/qt/QtKitWindow.h"
#include "platform/qt/QtUiLoop.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/common/ProgramFolderFixture.h"
#include "tools/boardsim/BoardSim.h"
#include "tools/boardsim/InMemoryBoards.h"

namespace mainwindow_qt {

constexpr int kBoards = 3;
extern const char* const kJobNames[3];

class MainWindowRig : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Builds the window in the kit language ("en" or "cn"), shows it at the layout's size and
    // waits until every board link is up. Message boxes and file dialogs go to `prompts`
    // (scripted ones when null).
    void Open(const std::string& language, platform::ui::PromptBackend* prompts = nullptr);
    // Handles events until the condition holds; false after the time.
    // Destroys the window (the models' and the Qt one).
    void CloseWindow();
    bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000);
    void Pump(int ms);
    // Carries out the queued UI commands here on the UI thread, as the window's timer does, until
    // none is left: what was queued before the call is then shown, whenever the timer would come.
    bool RunUiCommands();
    // Clicks the job's row in the task list, as the operator selects it.
    void SelectJobRow(int row);

    platform::ui::UiControl* Control(const char16_t* name) const;
    QWidget* WidgetOf(const char16_t* name) const;
    QWidget& TopLevel() const { return kit_->Window(); }
    // The window as drawn, in its own pixels.
    QImage Shot() const;
    // Every control the window shows, with its model rectangle in window pixels.
    struct Shown {
        platform::ui::UiControl* control;
        QWidget* widget;
        QRect rect;
    };
    std::vector<Shown> ShownControls() const;
    std::string ShotPath(const std::string& file) const;

    std::unique_ptr<platform::qt::QtUiLoop> loop_;
    std::unique_ptr<Decode> defs_;
    InMemoryBoards boards_;
    std::vector<std::unique_ptr<BoardSim>>& sims_ = boards_.Sims();
    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<CQuenlo> window_;
    std::unique_ptr<platform::qt::QtKitWindow> kit_;
    bool englishBefore_ = false;
};

}  // namespace mainwindow_qt
