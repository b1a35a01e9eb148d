/*
 * Handles what the operator does in the main window's fields, buttons and lists, and carries it to
 * the settings message, small text files or the host. An edit enters through OnListOrWindowEvent,
 * and WriteBack turns the control into a number, compares it with the setting and queues a write
 * when they differ. The mouse wheel takes a shorter path through SetSetting. Control changes are
 * posted to the UI queue, while lookups take the window's model lock briefly. Text remembered in
 * settingsText_ lets a rejected entry be put back.
 */
#include "mainwindow/FieldEvents.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <vector>

#include "boardlink/startup/StartupPanel.h"
#include "codec/Decode.h"
#include "common/FileIO.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiEdit.h"
#include "platform/ui/UiOption.h"

namespace {
// %g drops trailing zeros and keeps six significant digits: 12.50 becomes "12.5" and 1234567
// becomes "1.23457e+06".
std::u16string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return platform::Utf8ToUtf16(text);
}

// Empty pieces are kept so that positions stay meaningful: "0,,30" gives three pieces with 30 at
// index 2. Even an empty text gives one piece.
std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> pieces;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        pieces.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return pieces;
}
}  // namespace

std::optional<double> ParseFieldNumber(const std::string& text)
{
    const std::optional<double> value = ParseNumberText(text);
    // Infinity and NaN are refused along with unreadable text, so callers can do arithmetic on any
    // value they get.
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

FieldEvents::FieldEvents(UiCommandQueue& ui, MachineState& state, Services services)
    : ui_(ui), state_(state), services_(std::move(services))
{
}

platform::ui::UiControl* FieldEvents::Find(const std::u16string& name) const
{
    std::lock_guard<platform::ui::ModelLock> hold(ui_.Lock());
    return ui_.Window().FindControl(name);
}

// Also false while there is no settings message or codec, which makes this the guard for
// SettingValue: that method dereferences both without checking.
bool FieldEvents::IsSetting(const std::string& name) const
{
    _Message* settings = services_.settings ? services_.settings() : nullptr;
    return settings != nullptr && services_.codec != nullptr && services_.codec->getIndex(settings, name) >= 0;
}

double FieldEvents::SettingValue(const std::string& name) const
{
    return services_.codec->getParmentValue(services_.settings(), name);
}

// Names outside the settings are ignored. The value goes into the message first, and then the
// whole message is queued, not the single parameter.
void FieldEvents::SetSetting(const std::string& name, double value)
{
    if (!IsSetting(name)) return;
    _Message* settings = services_.settings();
    services_.codec->setValue(settings, name, value);
    if (services_.queueWrite) services_.queueWrite(settings);
}

// The setting's own value wins over remembered text. A field known to neither source keeps what it
// shows.
void FieldEvents::RestoreText(platform::ui::UiControl* field, const std::string& name)
{
    if (IsSetting(name)) {
        ui_.PostSetText(field, Number(SettingValue(name)));
        return;
    }
    const auto known = settingsText_.find(name);
    if (known != settingsText_.end()) ui_.PostSetText(field, platform::Utf8ToUtf16(known->second));
}

void FieldEvents::WriteFile(const std::string& name, const std::string& text)
{
    // Errors are ignored: the field keeps its text and the next edit writes again.
    std::ofstream out(services_.programFolder() + name, std::ios::binary | std::ios::trunc);
    out << text;
}

bool FieldEvents::OnSystemButton(const platform::ui::UiNotify& notify)
{
    if (notify.sender == nullptr) return false;
    const std::u16string name = notify.sender->GetName();
    if (name == u"closebtn") {
        services_.sendHost(kWmSysCommand, kScClose, 0);
    } else if (name == u"minbtn") {
        services_.sendKitWindow(kWmSysCommand, kScMinimize);
    } else if (name == u"maxbtn" || name == u"restorebtn") {
        // The two buttons replace each other: pressing "maxbtn" hides it and shows "restorebtn",
        // and the other press reverses that.
        const bool maximise = name == u"maxbtn";
        services_.sendKitWindow(kWmSysCommand, maximise ? kScMaximize : kScRestore);
        ui_.PostSetVisible(Find(u"maxbtn"), !maximise);
        ui_.PostSetVisible(Find(u"restorebtn"), maximise);
    } else {
        return false;
    }
    return true;
}

void FieldEvents::OnTemperatureButton(const platform::ui::UiNotify& notify)
{
    if (notify.sender != nullptr && notify.sender->GetName() == u"wendu_config") services_.sendHost(kWmUser + 211, 0, 0);
}

// Setting operatorPause also closes this check, so later calls stay silent until the pause is
// cleared. Printing must be running, the printer type and sensor must match, and the print-job
// thread must not have reported the wrinkle already.
void FieldEvents::CheckClothWrinkle()
{
    // The flags first: the printer type waits for the store, which a worker may hold for seconds
    // while it waits for a board (offline, the head board's version never comes).
    if (!state_.printJobRunning.load() || state_.operatorPause.load() || !services_.printerTypeDai() ||
        !services_.clothSensorOn() || services_.clothAlreadyReported())
        return;
    services_.writeLog(kClothLogCode, "检测到布料起皱!");
    // The operator's pause, so the pause button's next press continues the job.
    state_.operatorPause = 1;
    state_.pauseRequest = 1;
    services_.pausePrintAsync();
    ui_.PostSetToolTip(Find(u"Toolbar_Pause"), services_.english() ? u"Continue printing" : u"继续打印");
    services_.disableToolbar();
    services_.showMessage("检测到布料起皱!", "Cloth wrinkle detected!");
}

void FieldEvents::OnWheel(const platform::ui::UiNotify& notify)
{
    auto* field = dynamic_cast<platform::ui::UiEdit*>(notify.sender);
    if (field == nullptr) return;
    field->SetSel(-1, -1);
    const std::string name = platform::Utf16ToUtf8(field->GetName());
    const std::optional<double> value = ParseFieldNumber(platform::Utf16ToUtf8(field->GetText()));
    if (!value) {
        RestoreText(field, name);
        return;
    }
    // Any type other than "mousewheelup" counts down, so the caller must pass wheel events only.
    // "12.5" becomes 11.5 on a downward step, and no range limit is applied. The new text is
    // posted for any edit field, but SetSetting stores it for settings alone.
    const double next = *value + (notify.type == "mousewheelup" ? 1 : -1);
    ui_.PostSetText(field, Number(next));
    SetSetting(name, next);
}

bool FieldEvents::OnListOrWindowEvent(const platform::ui::UiNotify& notify)
{
    if (notify.type == "rclick") {
        services_.sendHost(kWmUser + 139, notify.wParam, notify.lParam);
        return false;
    }
    if (notify.type == "headerdraged") {
        services_.saveColumnWidths();
        return false;
    }
    if (notify.type == "killfocus" || notify.type == "itemselect") return WriteBack(notify);
    if (notify.type == "mouseup" && notify.sender != nullptr && notify.sender->GetName() == u"task_list") {
        services_.clearJobSelection();
        return true;
    }
    return false;
}

// Runs on focus loss as well as on selection, so it must cope with fields that did not change. A
// list sender just shows the selected task and has no value to store.
bool FieldEvents::WriteBack(const platform::ui::UiNotify& notify)
{
    platform::ui::UiControl* sender = notify.sender;
    if (sender == nullptr) return false;
    if (sender->GetClass() == "XListUI") {
        services_.showSelectedTask();
        return false;
    }
    const std::string name = platform::Utf16ToUtf8(sender->GetName());
    std::string text = platform::Utf16ToUtf8(sender->GetText());

    // Stays empty when the control stands for no number. A combo gives its selected index, an
    // option 1 or 0, and any other control its parsed text.
    std::optional<double> value;
    if (auto* combo = dynamic_cast<platform::ui::UiCombo*>(sender)) {
        // A combo without a selection shows its own text ("Mac") and stands for no value.
        if (combo->GetCurSel() < 0) {
            // The qualified call bypasses the combo's own GetText and reads the base control's
            // text.
            text = platform::Utf16ToUtf8(combo->UiControl::GetText());
        } else {
            value = combo->GetCurSel();
        }
        if (name == "m_print_feather_option") FeatherStep(combo->GetCurSel());
    } else if (auto* option = dynamic_cast<platform::ui::UiOption*>(sender)) {
        value = option->IsSelected() ? 1 : 0;
    } else {
        value = ParseFieldNumber(text);
    }
    const bool numeric = value.has_value();
    // Bad text of a setting is not remembered, so the last good text survives. parameterText_ is
    // updated only for names it already contains.
    if (numeric || !IsSetting(name)) {
        settingsText_[name] = text;
        const auto parameter = parameterText_.find(name);
        if (parameter != parameterText_.end() && numeric) parameter->second = *value;
    }
    // The comparison keeps an unchanged field from queuing a board write each time it loses focus.
    if (IsSetting(name)) {
        if (!numeric) {
            RestoreText(sender, name);
        } else if (SettingValue(name) != *value) {
            SetSetting(name, *value);
        }
    }

    if (name == "Toolbar_MAC") {
        // The numeric test also protects the dereferences of value below. Choosing index 2 writes
        // "2.000000" to the file, and the restart question follows only if the link's current
        // adapter is not 2.
        if (text == "Mac" || !numeric) return true;
        char line[64];
        std::snprintf(line, sizeof line, "%f", *value);
        WriteFile("mac.txt", line);
        if (static_cast<int>(*value) != services_.adapterIndex()) {
            const bool english = services_.english();
            services_.askRestart(english ? "Please restart software" : "请重启软件", english ? "Warning" : "警告");
        }
    } else if (name == "continue_width" || name == "y_move") {
        // The file gets the field's text rather than the parsed number, so "12.50" keeps its
        // trailing zero.
        WriteFile(name + ".txt", text);
    } else if (name == "m_prn_channel") {
        services_.showTaskPreviewImage();
    } else if (name == "m_print_speed") {
        services_.reloadPrintSettings();
        services_.sendHost(kWmUser + 152, 0, 0);
    } else if (name == "m_print_vsd") {
        return true;
    }
    return false;
}

// With the default list, index 2 picks "30" and stores 30 / 10 = 3. A file with fewer than five
// fields is replaced by the default list as a whole, not filled up. The custom index shows its
// button and leaves the setting alone.
void FieldEvents::FeatherStep(int index)
{
    std::string text = ReadTextFile(services_.programFolder() + "feather.txt");
    if (text.empty()) text = kDefaultFeather;
    std::vector<std::string> fields = Split(text, ',');
    if (fields.size() < 5) fields = Split(kDefaultFeather, ',');
    platform::ui::UiControl* custom = Find(u"persent_btn");
    if (index == kCustomFeatherIndex) {
        ui_.PostSetVisible(custom, true);
        return;
    }
    ui_.PostSetVisible(custom, false);
    // An index of -1 (no selection) or 5 passes through here with the button hidden and nothing
    // stored. The bound also keeps the access inside the five fields ensured above.
    if (index >= 0 && index < 5) SetSetting("m_father_persent", std::atof(fields[index].c_str()) / 10);
}
