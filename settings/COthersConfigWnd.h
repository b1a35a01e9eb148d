#pragma once
// Page 2 of the setup wizard: machine options of "EEPROM设置" (check boxes, lists and distances),
// the account ID of the main board's "板卡信息", and the local option files (one-value files, RIP
// channel names and address, hot folder, title settings). OK applies everything and stays open.
//
// Choices:
// - The account ID row is switched off when the page has no board link.
// - A '$', CR or LF in a title text or a channel name is refused with a message naming the field;
//   nothing is written then.
// - "System count" offers 1 to 9; with no usable "board.txt" it shows the number of bound boards,
//   and a missing selection is never written.
// - The hot-folder edit is read-only: only the "..." browser sets the folder, and it stores it.
// - Option files are replaced through a temporary file; files that could not be written are
//   named in one message.
#include <array>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/Prompts.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

struct _Message;

class COthersConfigWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 157;
    enum : int {
        IDC_X_RESOLUTION = 10024,
        IDC_X_PRINT_RESOLUTION = 1030,
        IDC_PRINT_CACHE = 1031,
        IDC_LED_LINES = 1016,
        IDC_SPRAY_MOVE = 1008, IDC_SPRAY_MOVE_SPIN = 41008,
        IDC_MOVE_BEFORE = 41007, IDC_MOVE_BEFORE_SPIN = 3011,
        IDC_LEFT_DISTANCE = 10045, IDC_LEFT_DISTANCE_SPIN = 41009,
        IDC_FEATHER = 2011, IDC_FEATHER_SPIN = 41011, IDC_FEATHER_LABEL = 1296,
        IDC_HAS_Y_ORIGIN = 33021,
        IDC_HAS_COVER = 2065,
        IDC_SINGLE_CLEAN = 2067,
        IDC_NOT_WAIT = 33025,
        IDC_SPLICING = 63024,
        IDC_VACUUM = 2066,
        IDC_HEATING = 2069,
        IDC_WASTE_INK = 63016,
        IDC_COLLISION_M3 = 2063,
        IDC_SINGLE_EEPROM = 63018,
        IDC_WARNING_LAMP = 63015,
        IDC_V6 = 63022,
        IDC_WRONG_SIZE = 1285,
        IDC_INK_S10 = 63017,
        IDC_UV_LIGHT = 33022,
        IDC_DOUBLE_INK_STACK = 33024,
        IDC_PAPER_S11 = 33027,
        IDC_BIG_MB = 33028,
        IDC_32_VOLTAGES = 2068,
        IDC_PRINTER_HOT = 64021,
        IDC_PREVENT_WAVEFORM = 1034,
        IDC_SYSTEM_COUNT = 1032,
        IDC_RIP_CACHE = 63020,
        IDC_RIP_IP = 1267,
        IDC_RIP_PORT = 10021,
        IDC_HOT_FOLDER = 10022, IDC_HOT_FOLDER_LABEL = 1273, IDC_HOT_FOLDER_BROWSE = 3301,
        IDC_CONTINUE_PRINT = 63021,
        IDC_PRINT_SPAN = 1020, IDC_PRINT_SPAN_SPIN = 3017,
        IDC_PRINTER_TEST = 1054,
        IDC_HOT_PRINT = 1055,
        IDC_ACCOUNT_ID = 10023, IDC_ACCOUNT_ID_SPIN = 41010,
        IDC_TITLE_OPERATOR = 10026, IDC_TITLE_MACHINE = 10025, IDC_TITLE_INFO = 1003,
    };
    // RIP channels 5 to 12 (names SP1 to SP8).
    static constexpr std::array<int, 8> kChannelEdits{1014, 1015, 1017, 1018, 11027, 1021, 1022, 11028};
    // Title settings entries 0 to 11 (entry 12 is the feather spin).
    static constexpr std::array<int, 12> kTitleControls{33023, 33026, 1049, 1050, 1053, 1051,
                                                       10026, 10025, 1003, 1285, 1052, 63024};
    static constexpr const char* kFolderTitle = "文件夹路径选择";

    COthersConfigWnd(platform::ui::UiLoop& loop, platform::ui::UiPrompts* prompts, platform::ui::Dialog* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override { OnBnClickedOk(); }
    // Escape does nothing: the page never ends itself.
    void OnCancel() override {}
    void OnBnClickedOk();
    void OnBnClickedHotFolder();

    void LoadTitleSettings();
    // False when the file could not be written.
    bool SaveTitleSettings();
    bool SaveRipAddress();

private:
    _Message* BoardInfo() const;
    void LoadOptionFiles();
    void LoadAccountId();
    // Refuses texts that would break the '$' files; false (message shown) when one does.
    bool CheckEntryTexts();
    // Names of the files not written.
    std::vector<std::string> SaveOptionFiles();
    std::string Text(int id) const;

    platform::ui::UiPrompts* prompts_;
    CNumEdit sprayMoveEdit_, moveBeforeEdit_, leftDistanceEdit_, featherEdit_, spanEdit_, accountEdit_;
    CNumSpinCtrl sprayMoveSpin_, moveBeforeSpin_, leftDistanceSpin_, featherSpin_, spanSpin_, accountSpin_;
};
