#pragma once
// The waveform package builder (dialog 221, "WAT"): five rows of a waveform file and its version,
// the package ID and version, and the package path. It makes a ".wat" from the five rows'
// files and unpacks an existing one into the "wat" folder beside the program.
#include <array>
#include <map>
#include <string>

#include "common/Waveform.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"

class C5WaveConfig : public platform::ui::Dialog {
public:
    static constexpr int kTemplateId = 221;
    enum : int {
        IDC_WAT_PATH = 10033,
        IDC_USER_ID = 10025,
        IDC_WAVE_VERSION = 10026,
        IDC_LOAD_WAT = 3,
        IDC_GENERATE = 1,
        IDC_CANCEL = 2,
        IDC_BROWSE_FIRST = 3301,
    };
    static constexpr std::array<int, 5> kPathEdits{10021, 10022, 10023, 10024, 10031};
    static constexpr std::array<int, 5> kVersionEdits{10027, 10028, 10029, 10030, 10032};

    // `prompts` shows the builder's message boxes; without it they are only left out.
    C5WaveConfig(platform::ui::UiLoop& loop, Dialog* parent = nullptr, platform::ui::UiPrompts* prompts = nullptr);

    // Loads the row's file: its first valid table, its word 3 shown as the row's version.
    bool LoadWfmRow(int row);
    void BrowseRow(int row);
    void LoadWat();
    void GenerateWat();
    void OnCancel() override;

    const std::map<int, Waveform>& RowTables() const { return rows_; }

private:
    void ShowBox(const std::string& chinese, const std::string& english);
    std::string EditText(int id) const;
    void SetEditText(int id, const std::string& text);

    platform::ui::UiPrompts* prompts_;
    std::map<int, Waveform> rows_;
};
