#pragma once
// The main window's field, list and window events: system buttons, the mouse wheel on numeric
// fields, the write-back of settings fields into "EEPROM设置" (edits, combos, options), the
// feather step, the adapter choice, the continuous-width and Y-move files, the job list's mouse
// events and the cloth-wrinkle check. They run on the UI thread inside the window's
// notification handler and change controls through the deferred UI commands.
//
// A field whose text is not a finite number as a whole writes nothing: its text is put back
// (the setting's value, or the text it showed before), so a mistyped origin or end position never
// reaches the boards' EEPROM.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "boardlink/motion/MachineState.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiWindowModel.h"

class Decode;
struct _Message;

class FieldEvents {
public:
    static constexpr uint32_t kWmSysCommand = 0x0112;
    static constexpr uintptr_t kScClose = 0xF060;
    static constexpr uintptr_t kScMinimize = 0xF020;
    static constexpr uintptr_t kScMaximize = 0xF030;
    static constexpr uintptr_t kScRestore = 0xF120;
    static constexpr uint32_t kWmUser = 0x0400;
    static constexpr int kClothLogCode = 10941;
    static constexpr const char* kDefaultFeather = "0,10,30,60,90";
    static constexpr int kCustomFeatherIndex = 6;

    struct Services {
        Decode* codec = nullptr;
        std::function<_Message*()> settings;                    // "EEPROM设置"
        std::function<void(_Message*)> queueWrite;              // to the boards
        std::function<bool()> english;
        std::function<std::string()> programFolder;             // with its trailing '/'
        std::function<int()> adapterIndex;                      // adapter the link uses now
        std::function<intptr_t(uint32_t, uintptr_t, intptr_t)> sendHost;    // to the host dialog
        std::function<void(uint32_t, uintptr_t)> sendKitWindow;             // to the kit window
        std::function<int(const std::string& text, const std::string& caption)> askRestart;
        std::function<void()> showSelectedTask;
        std::function<void()> showTaskPreviewImage;
        std::function<void()> reloadPrintSettings;              // for the current "m_print_vsd"
        std::function<void()> saveColumnWidths;
        std::function<void()> clearJobSelection;
        // Cloth-wrinkle check.
        std::function<bool()> printerTypeDai;
        std::function<bool()> clothSensorOn;                    // sensor 6 of board 0
        std::function<bool()> clothAlreadyReported;             // by the print-job thread
        std::function<void(int, const std::string&)> writeLog;
        std::function<void()> pausePrintAsync;
        std::function<void()> disableToolbar;
        std::function<void(const std::string&, const std::string&)> showMessage;
    };

    FieldEvents(UiCommandQueue& ui, MachineState& state, Services services);

    // A click on a system button: true when it was one (the notification ends).
    bool OnSystemButton(const platform::ui::UiNotify& notify);
    // "wendu_config": the host opens the temperature settings.
    void OnTemperatureButton(const platform::ui::UiNotify& notify);
    void CheckClothWrinkle();
    // "mousewheelup" / "mousewheeldown" on a field: its value plus or minus 1.
    void OnWheel(const platform::ui::UiNotify& notify);
    // "rclick", "headerdraged", "killfocus"/"itemselect", "mouseup"; true when the notification ends.
    bool OnListOrWindowEvent(const platform::ui::UiNotify& notify);
    // The write-back of a settings field; true when the notification ends.
    bool WriteBack(const platform::ui::UiNotify& notify);
    // The feather option's step for its selected index.
    void FeatherStep(int index);

    std::map<std::string, std::string>& SettingsText() { return settingsText_; }
    std::map<std::string, double>& ParameterText() { return parameterText_; }

private:
    platform::ui::UiControl* Find(const std::u16string& name) const;
    bool IsSetting(const std::string& name) const;
    double SettingValue(const std::string& name) const;
    void SetSetting(const std::string& name, double value);
    void RestoreText(platform::ui::UiControl* field, const std::string& name);
    void WriteFile(const std::string& name, const std::string& text);

    UiCommandQueue& ui_;
    MachineState& state_;
    Services services_;
    std::map<std::string, std::string> settingsText_;
    std::map<std::string, double> parameterText_;
};

// The value of a field's text when it is a finite number as a whole.
std::optional<double> ParseFieldNumber(const std::string& text);
