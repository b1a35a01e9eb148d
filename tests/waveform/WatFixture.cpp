/*
 * Supplies the package builder tests with waveform tables, files on disk and a dialog driven by
 * scripted answers. SetUp installs the cipher key and the prompt service as global state and then
 * creates the dialog; TearDown takes them away again in reverse. A typical test fills the five
 * rows from written fixture files, generates a package through the dialog and hands it to the
 * Python checker, which is given the same key. File answers have to be queued before the dialog
 * call that asks for them.
 */
#include "WatFixture.h"

#include <algorithm>
#include <filesystem>

#include "../history/PythonReader.h"
#include "common/CipherKeys.h"
#include "common/WaveformFile.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/FileDialogs.h"

namespace wat_test {

// Unused words stay 0xFFFF and the first 20 are zero unless set. The number i makes tables
// distinguishable: table 1 has ID 1001, 0x0A01 in word 3 and 220 in word 30. The check word is
// computed last, once the other words are final.
Waveform FixtureTable(int i) {
    Waveform w = FilledWaveform(0xFFFF);
    for (int p = 0; p < 20; ++p) w[uint16_t(p)] = 0;
    w[1] = uint16_t(1000 + i);
    w[3] = uint16_t(0x0A00 + i);
    w[30] = uint16_t(200 + 20 * i);
    w[31] = uint16_t(40 + i);
    w[32] = 0;
    w[33] = 0;
    w[34] = uint16_t(500 + i);
    w[35] = 90;
    w[36] = 0;
    w[37] = 0;
    w[255] = ComputeWaveCheckWord(w);
    return w;
}

Json::Value CheckWithPython(const std::string& package, const std::string& scratch) {
    return RunPythonJson("waveform/wat_checker.py", {package, kKeyHex}, scratch, "wat_checker.py on " + package);
}

std::vector<std::string> Listing(const std::string& folder) {
    // With the error code a missing folder gives an empty list instead of an exception. Links to
    // folders are listed but not entered.
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto& p = it->path();
        std::string line = std::filesystem::relative(p, folder).string();
        // Links are asked for first because is_regular_file looks at the target of a link and
        // would report it as a plain file.
        if (it->is_symlink()) line += " -> link";
        else if (it->is_regular_file()) line += " " + std::to_string(it->file_size());
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

void WatTest::SetUp() {
    ProgramFolderTest::SetUp();
    uint8_t key[16];
    ASSERT_TRUE(ParseKeyHex(kKeyHex, key));
    SetDataKey(key);
    prompts_ = std::make_unique<platform::ui::UiPrompts>(loop_, script_);
    SetFilePromptService(prompts_.get());
    dialog_ = std::make_unique<C5WaveConfig>(loop_, nullptr, prompts_.get());
    dialog_->SetLanguage(platform::ui::DialogLanguage::Chinese);
    ASSERT_TRUE(dialog_->Create());
}

void WatTest::TearDown() {
    // SetUp can stop early on a failed assertion, so the dialog may not exist. The service pointer
    // is cleared before prompts_ is destroyed, so that it does not dangle.
    if (dialog_) dialog_->DestroyWindow();
    dialog_.reset();
    SetFilePromptService(nullptr);
    prompts_.reset();
    SetDataKey(nullptr);
    ProgramFolderTest::TearDown();
}

std::string WatTest::WriteFixture(int i, int tables) {
    std::vector<Waveform> set;
    // Further tables are numbered in steps of ten, so fixture 2 with two tables holds tables 2 and
    // 12 and the first one is still its own.
    for (int t = 0; t < tables; ++t) set.push_back(FixtureTable(i + 10 * t));
    const std::string path = Exe("wave" + std::to_string(i) + ".wfm");
    EXPECT_EQ(SaveWaveformFile(path, set, true), WaveFileStatus::Written);
    return path;
}

void WatTest::LoadFiveRows() {
    for (int row = 0; row < 5; ++row) {
        // Rows 0, 2 and 4 get one table and rows 1 and 3 two, so the files in a package differ in
        // length.
        const std::string path = WriteFixture(row + 1, row % 2 == 0 ? 1 : 2);
        dialog_->SetDlgItemText(C5WaveConfig::kPathEdits[size_t(row)], platform::Utf8ToUtf16(path));
        ASSERT_TRUE(dialog_->LoadWfmRow(row));
    }
}

std::string WatTest::Generate(const std::string& id, const std::string& version, const std::string& name) {
    dialog_->SetDlgItemText(C5WaveConfig::IDC_USER_ID, platform::Utf8ToUtf16(id));
    dialog_->SetDlgItemText(C5WaveConfig::IDC_WAVE_VERSION, platform::Utf8ToUtf16(version));
    const std::string path = Exe(name);
    script_.AnswerFile(platform::Utf8ToUtf16(path));
    dialog_->GenerateWat();
    return path;
}

std::vector<std::u16string> WatTest::Boxes() const {
    std::vector<std::u16string> out;
    for (const auto& shown : script_.Shown())
        if (shown.kind == platform::ui::ShownPrompt::Kind::MessageBox) out.push_back(shown.box.text);
    return out;
}

std::vector<uint8_t> WatTest::ReadAll(const std::string& path) const {
    std::string bytes;
    platform::ReadFile(path, bytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace wat_test
