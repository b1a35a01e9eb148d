#pragma once
// The parameter binding base: the second, non-virtual base of every parameter dialog. It binds
// dialog controls to fields of the main window's messages (read with a scale, written back through
// Decode::setValue only when the operator changed them) and carries what a dialog needs of its
// owner: the main dialog's window, the board links, two flags of the main window, the printer
// type's head layout and the controls switched together while the boards are busy.
//
// Every pointer it holds is borrowed and must outlive the base. All operations run on the UI
// thread; the flags and board states it reads are single values written by other threads.
//
// Number texts are read and written in the "C" locale whatever LC_NUMERIC says.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boardlink/store/MessageSet.h"  // MessageMap
#include "platform/ui/UiLoop.h"            // WindowHandle

class Cwinpcap;
class Decode;
class CNumSpinCtrl;
struct _Message;

namespace platform::ui {
class ButtonControl;
class ComboBoxControl;
class DialogControl;
}  // namespace platform::ui

class CMessageInfoBase {
public:
    static constexpr const char* kEepromMessage = "EEPROM设置";
    static constexpr const char* kBoardStateMessage = "板卡状态";

    CMessageInfoBase();
    ~CMessageInfoBase();
    CMessageInfoBase(const CMessageInfoBase&) = delete;
    CMessageInfoBase& operator=(const CMessageInfoBase&) = delete;

    // --- set-up, by the owner after it made the dialog
    // Stores both, then reads the printer type's head layout.
    void BindMessages(Decode* codec, const ::MessageMap* messages);
    // The main dialog's window, where requests such as WM_USER+135 go. SetRequestWindow is the
    // same field under the name the calibration pages use.
    void SetOwnerWindow(platform::ui::WindowHandle window) { ownerWindow_ = window; }
    void SetRequestWindow(platform::ui::WindowHandle window) { SetOwnerWindow(window); }
    platform::ui::WindowHandle GetOwnerWindow() const { return ownerWindow_; }
    void SetBoards(const std::vector<Cwinpcap*>& boards) { boards_ = boards; }
    const std::vector<Cwinpcap*>& GetBoards() const { return boards_; }
    void SetPrintingFlag(const std::atomic<bool>* printing) { printing_ = printing; }
    // A dialog that replaces the boards' waveforms writes false through it, so the next job
    // downloads them again.
    void SetWaveformFlag(std::atomic<bool>* waveformLoaded) { waveformLoaded_ = waveformLoaded; }
    std::atomic<bool>* GetWaveformFlag() const { return waveformLoaded_; }
    void SetGroupCount(int32_t groupCount) { groupCount_ = groupCount; }
    int32_t GetGroupCount() const { return groupCount_; }
    // Appended as given: a control registered twice is switched twice.
    void RegisterControl(platform::ui::DialogControl* control);
    void SetAccepted(bool accepted) { accepted_ = accepted; }
    bool IsAccepted() const { return accepted_; }
    Decode* GetCodec() const { return codec_; }
    const ::MessageMap* GetMessageMap() const { return messages_; }

    // --- reading fields
    _Message* FindMessage(const std::string& messageName) const;
    // Stored value / scale; at a scale below 1 moved away from zero by scale / 2. 0 without a
    // message; NaN and infinities read as 0.
    double GetParameterValue(_Message* message, const std::string& parameter, double scale) const;
    double GetParameterValueByName(const std::string& messageName, const std::string& parameter,
                                   double scale) const;
    double GetEepromSetting(const std::string& parameter, double scale) const;
    double GetXResolutionDpi() const;
    // The X print resolution of the patterns; a group count of 3 takes it from the VSD (360 at VSD 3,
    // else 240) instead of m_x_print_Resolution.
    double GetXPrintResolutionDpi() const;
    // m_print_vsd, negatives as 0.
    int GetPrintVsd() const;
    // m_print_speed, whole part.
    double GetPrintSpeed() const;
    // The entry of "printerdef.txt" beside the program chosen by m_printer_type; empty without one.
    std::string GetPrinterTypeEntry() const;
    void ReadHeadLayout();
    int32_t GetLayoutGroupCount() const { return layoutGroupCount_; }
    int32_t GetLayoutHeadsPerGroup() const { return layoutHeadsPerGroup_; }
    int32_t GetHeadCount() const { return headCount_; }
    bool IsBoardBusy() const;
    int32_t AnyBoardBusy() const;

    // --- control binding
    void ShowComboValue(platform::ui::ComboBoxControl* combo, const std::string& parameter,
                        const std::string& messageName, bool resetBeyond);
    void WriteComboValue(platform::ui::ComboBoxControl* combo, const std::string& parameter,
                         const std::string& messageName);
    // Checked when the field (truncated) is 1, unchecked for every other value; the shown state
    // is kept for the field.
    void ShowCheckValue(platform::ui::ButtonControl* check, const std::string& parameter,
                        const std::string& messageName);
    // Writes the box state (0, 1, or 2 when indeterminate) when it differs from the field. A box
    // left as it was shown for this field writes nothing: an unchecked box also stands for a
    // stored value it cannot show (255 of an erased EEPROM, 2). A field the box does not show
    // (a copy of its setting) follows the box.
    void WriteCheckValue(platform::ui::ButtonControl* check, const std::string& parameter,
                         const std::string& messageName);
    // Shows the field in the pair and sets its range from the field's limits. A stored value
    // outside them is shown as it is and marked out of range, never replaced.
    void ShowSpinValue(CNumSpinCtrl* spin, const std::string& parameter, const std::string& messageName,
                       double scale);
    // Writes shown value x scale when the operator changed the text and it differs from the
    // stored value. False (nothing written) when the changed text is not a number in range.
    bool WriteSpinValue(CNumSpinCtrl* spin, const std::string& parameter, const std::string& messageName,
                        double scale);
    // A blank field (every bit of its bytes set, as an erased EEPROM reads) shows an empty box.
    void LoadEditWithLimits(CNumSpinCtrl* spin, const std::string& parameter, _Message* message, double scale);
    // Whether the field's unsigned value is all ones over its bytes (255, 65535, 4294967295).
    bool IsBlankField(_Message* message, const std::string& parameter) const;
    bool SaveEditToField(CNumSpinCtrl* spin, const std::string& parameter, _Message* message, double scale);
    // "%g" of the value; blank EEPROM values (255, 4294967295, magnitudes over 1,000,000) show 0.
    void ShowParameterValue(platform::ui::DialogControl* control, const std::string& parameter,
                            const std::string& messageName, double scale);
    // Writes the text x scale when it differs from the stored value. False (nothing written) when
    // the text is not a finite number as a whole.
    bool WriteTextValue(platform::ui::DialogControl* control, const std::string& parameter,
                        const std::string& messageName, double scale);
    // Writes without comparing; a message not in the map is logged and nothing is written.
    void SetParameterValue(const std::string& parameter, double value, const std::string& messageName);
    // Switches the registered controls only when the state changes; the number of switches made
    // (a control registered twice counts twice, one without a window not at all).
    int EnableControls(bool enable);

    // --- input checks for OK: each shows a message naming the field (label) and puts the focus on
    // the control when the operator's input cannot be stored; the dialog then stays open.
    bool CheckSpinInput(CNumSpinCtrl* spin, const std::string& label);
    bool CheckTextInput(platform::ui::DialogControl* control, const std::string& label);

    // --- changes
    // True when the dialog was accepted or the codec holds changed names of "EEPROM设置".
    bool HasChanges() const;
    // Takes (and clears) the codec's changed names of the message, keeps a copy and returns it.
    std::vector<std::string> GetChangedNames(const std::string& messageName);
    // The names kept by GetChangedNames and appended by dialogs.
    std::vector<std::string>& ChangedNames() { return changedNames_; }

private:
    // Names the field in a message box (shell/ShellPrompts.h) and puts the focus on the control.
    void ShowInvalidInput(platform::ui::DialogControl* control, const std::string& label, const double* low,
                          const double* high) const;

    int32_t groupCount_ = 1;
    platform::ui::WindowHandle ownerWindow_ = 0;
    std::vector<Cwinpcap*> boards_;
    const std::atomic<bool>* printing_ = nullptr;
    std::atomic<bool>* waveformLoaded_ = nullptr;
    int32_t layoutGroupCount_ = 0;
    int32_t layoutHeadsPerGroup_ = 0;
    int32_t headCount_ = 0;
    const ::MessageMap* messages_ = nullptr;
    std::vector<std::string> changedNames_;
    Decode* codec_ = nullptr;
    bool accepted_ = false;
    bool controlsEnabled_ = true;
    // Held weakly: a control whose dialog window is gone is skipped.
    std::vector<std::weak_ptr<platform::ui::DialogControl>> controls_;
    // Check box state last shown or written, per box and field.
    std::map<std::pair<const platform::ui::ButtonControl*, std::string>, int> shownChecks_;
};
