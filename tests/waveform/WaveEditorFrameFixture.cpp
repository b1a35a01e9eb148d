/*
 * Opens the editor window with scripted prompts and lets tests drive it through its controls.
 * SetUp builds the prompts, then the frame, then the input on the frame's top form, and TearDown
 * removes them in the opposite order because each uses the one before.
 */
#include "tests/waveform/WaveEditorFrameFixture.h"

#include <dirent.h>

#include "platform/os/TextCodec.h"
#include "platform/ui/FileDialogs.h"

using namespace platform::ui;
using namespace wave_editor_test;

void WaveEditorFrameTest::SetUp() {
    WaveEditorTest::SetUp();
    // The base SetUp has just added 40 tabs; the window has to start without them.
    g_headTabSlots.clear();
    prompts_ = std::make_unique<UiPrompts>(loop_, script_);
    SetFilePromptService(prompts_.get());
    frame_ = std::make_unique<CWaveSetMain>(loop_, prompts_.get());
    frame_->SetMainWindow(&host_);
    ASSERT_TRUE(frame_->Open());
    frame_->OnSize(1200, 500);
    input_ = std::make_unique<DialogInput>(Top());
}

void WaveEditorFrameTest::TearDown() {
    input_.reset();
    frame_.reset();
    SetFilePromptService(nullptr);
    prompts_.reset();
    WaveEditorTest::TearDown();
}

void WaveEditorFrameTest::OpenFile(const std::string& path) {
    // The answer is queued before the click, since the click is what brings up the dialog that
    // takes it.
    script_.AnswerFile(platform::Utf8ToUtf16(path));
    ASSERT_TRUE(input_->Click(CTopFormView::IDC_OPEN));
}

std::string WaveEditorFrameTest::OpenFixture(const std::string& name) {
    std::string bytes;
    EXPECT_TRUE(BuildWaveformFile({WfmFixture(1234, {16}, Join({Seg(100, 500, 125), Seg(500, 100, 250)}))}, true, bytes));
    WriteAll(Exe(name), bytes);
    OpenFile(Exe(name));
    return Exe(name);
}

std::vector<std::string> WaveEditorFrameTest::Boxes() const {
    std::vector<std::string> texts;
    for (const ShownPrompt& shown : script_.Shown())
        if (shown.kind == ShownPrompt::Kind::MessageBox) texts.push_back(platform::Utf16ToUtf8(shown.box.text));
    return texts;
}

int WaveEditorFrameTest::SnapshotFiles() const {
    int count = 0;
    DIR* dir = opendir(Exe("wave_temp").c_str());
    // A folder that does not exist counts as holding no snapshots.
    if (dir == nullptr) return 0;
    while (dirent* entry = readdir(dir))
        if (std::string(entry->d_name).find(".wfm") != std::string::npos) ++count;
    closedir(dir);
    return count;
}
