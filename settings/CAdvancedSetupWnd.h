#pragma once
// Page 0 of the setup wizard, the print commands (dialog 131): feathering, colour strip, ink bar,
// automatic cleaning and flash spraying, the other print options and the UV lamps, all fields of
// "EEPROM设置"; and the printer type, work-printer range, head and group selection and picture
// position, which also live in option files beside the program (CAdvancedSetupWndPrinter.cpp).
//
// Loading repairs blank or impossible values (each an ordinary change). OK writes back what
// differs and asks the main dialog to send the changes (WM_USER+135). A list that came out empty
// (no "printerdef.txt", no VSD table) leaves its field alone and its box disabled, so a file
// missing on the PC never overwrites the boards' setting.
#include <array>
#include <cstdint>
#include <string>

#include "platform/ui/Dialog.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"

namespace platform::ui {
class ButtonControl;
class ComboBoxControl;
}  // namespace platform::ui

class CAdvancedSetupWnd : public platform::ui::Dialog, public CMessageInfoBase {
public:
    static constexpr int kTemplateId = 131;
    enum : int {
        IDC_PRINTER_TYPE = 1000,
        IDC_PRINTER_SELECT = 57921,
        IDC_PICTURE_POSITION = 1021,
        IDC_UNIFORMITY = 10293,
        IDC_WAVEFORM = 10291,
        IDC_VSD = 15801,
        IDC_UV_MODE = 15798,
        IDC_UV_GROUP = 1274,
        IDC_AUTO_CLEAN = 1049,
        IDC_CLEAN_WHILE = 1051,
        IDC_CLEAN_BEFORE = 1050,
        IDC_AUTO_SPRAY = 1053,
        IDC_FLASH_BEFORE_PRINT = 10223,
        IDC_PASS_INTERVAL = 1071,
        IDC_CLEAN_WAIT = 1075,
        IDC_SPRAY_INTENSITY = 1066,
        IDC_FREQUENCY = 1060,
        IDC_DURATION = 1068,
        IDC_M3_HEIGHT = 1069,
        IDC_SPRAY_SUCK = 1073,
        IDC_INK_BAR_OFFSET = 1017,
        IDC_PASS_WAIT = 1067,
        IDC_UV_ORIGIN = 15790,
    };
    static constexpr std::array<int, 4> kGroupBoxes{15792, 15794, 15796, 15802};
    static constexpr std::array<int, 4> kHeadBoxes{15780, 15781, 15782, 15783};
    static constexpr const char* kWorkGroupFile = "work_group.txt";
    static constexpr const char* kWorkPrinterFile = "work_printer.txt";
    static constexpr const char* kPrinterSelectFile = "m_printer_select_mode.txt";
    static constexpr const char* kCenterFile = "m_center.txt";
    static constexpr size_t kPairCount = 21;

    // vsdNames: the VSD table's names joined by ';'.
    CAdvancedSetupWnd(platform::ui::UiLoop& loop, std::string vsdNames, Dialog* parent = nullptr);

    void SetHeadGroupCount(int32_t count) { headGroupCount_ = count; }

    bool OnInitDialog() override;
    // Enter applies the page; Esc does nothing (the page has no Cancel).
    void OnOK() override { OnBnClickedOk(); }
    void OnCancel() override {}

    void OnBnClickedOk();
    void UpdateAutoCleanControls();
    void OnBnClickedFlashBeforePrint();

    // --- printer type and head selection
    void FillPrinterTypeList();
    void FillPrinterSelectList();
    void LoadPrinterSelectMode();
    void LoadWorkPrinters();
    void LoadWorkGroups();
    void OnCbnSelchangePrinterType();
    void OnCbnSelchangePrinterSelect();
    void SaveHeadGroupSelection();

    // The numeric pair of an edit id (null when the page has none).
    CNumSpinCtrl* SpinOfEdit(int editId);

private:
    platform::ui::ComboBoxControl* Combo(int id) const;
    platform::ui::ButtonControl* Button(int id) const;
    CNumSpinCtrl* Spin(int spinId);
    bool English() const;
    double DotsPerMm() const { return GetXResolutionDpi() / 25.4; }
    void FillLists();
    void LoadFields();
    void ShowCombo(int id, const char* field);
    void WriteCombo(int id, const char* field);
    void ShowCheck(int id, const char* field);
    void WriteCheck(int id, const char* field);
    void ShowSpin(int spinId, const char* field, double scale = 1.0);
    void WriteSpin(int spinId, const char* field, double scale = 1.0);
    void ShowUvOption();
    void SaveUvOption();
    void ShowWaveform();
    void ShowGroupBoxes();
    void LoadPicturePosition();
    void SavePicturePosition();
    void LoadFlagBoxes(const char* file, const std::array<int, 4>& boxes);

    std::string vsdNames_;
    int32_t headGroupCount_ = 0;
    std::array<CNumEdit, kPairCount> edits_;
    std::array<CNumSpinCtrl, kPairCount> spins_;
};
