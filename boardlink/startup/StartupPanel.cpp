/*
 * Carries the decoded board settings into the main window. RebuildParameterTextMap turns the
 * settings message into a text map; ApplyPrinterLayout takes a copy of it, applies the entries on
 * the UI thread to the controls named like their keys, and then judges the preview ratios they
 * left behind. The map therefore has to be rebuilt before the layout is applied. Controls are
 * looked up under the window's model lock, while text, colour and visibility changes go through
 * the command queue. Panel display lines take a separate path: they are collected first and
 * published together by a flush.
 */
#include "boardlink/startup/StartupPanel.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/MessageSet.h"
#include "boardlink/records/PassNumber.h"
#include "boardlink/motion/ToolbarState.h"
#include "codec/Decode.h"
#include "codec/Message.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiCommandQueue.h"
#include "platform/ui/UiOption.h"

namespace {

using platform::ui::UiCombo;
using platform::ui::UiControl;
using platform::ui::UiOption;

std::u16string W(const std::string& text) { return platform::Utf8ToUtf16(text); }

const char* const kHiddenZButtons[] = {"Toolbar_MoveUp_Z_layout", "Toolbar_MoveDown_Z_layout",
                                       "Toolbar_MoveUp_Z_layout1", "Toolbar_MoveDown_Z_layout1"};
const char* const kHiddenYButtons[] = {"Toolbar_GotoOrigin_Y_layout", "Toolbar_GotoEnd_Y_layout",
                                       "Toolbar_GotoOrigin_Y_layout1", "Toolbar_GotoEnd_Y_layout1"};

// Defaults for all but the pulse widths: those are the board's readings, refreshed one head per
// status frame, and the start-up checks running meanwhile would take a board reset to 0 for a
// narrow-pulse one. Field by field, so no reader sees them at 0.
void ResetVoltageStatus(Decode& codec, _Message* voltages) {
    // One mark per parameter position. The max keeps a negative count from turning into a huge
    // size.
    std::vector<bool> keep(size_t(std::max(codec.getParmCount(voltages), 0)), false);
    for (int head = 0; head < 8; ++head) {
        const int index = codec.getIndex(voltages, "PluseWidth" + std::to_string(head));
        // A head whose name gives no valid index marks nothing.
        if (index >= 0 && size_t(index) < keep.size()) keep[size_t(index)] = true;
    }
    for (size_t i = 0; i < keep.size(); ++i)
        if (!keep[i]) codec.InitMessage(voltages, int(i));
}

}  // namespace

void FillParameterTextMap(std::map<std::string, std::string>& map, Decode* codec, _Message* msg) {
    if (codec == nullptr || msg == nullptr) return;
    const int count = codec->getParmCount(msg);
    for (int i = 0; i < count; ++i) {
        const std::string key = codec->get_markid(msg, i);
        char text[1000];
        // "%g" keeps six significant digits: 1234567 becomes "1.23457e+06", which ParseNumberText
        // reads back as 1234570.
        std::snprintf(text, sizeof text, "%g", codec->getParmentValue(msg, key));
        SetMapEntry(map, key, text);
    }
}

// Blanks around the number are accepted, other trailing text is not: "12 " gives 12, while "12mm",
// "mm" and an empty text give nothing. Callers can thus tell a stored 0 from a text that is no
// number.
std::optional<double> ParseNumberText(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number; without this test such a text could
    // pass as 0.
    if (end == text.c_str()) return std::nullopt;
    while (*end == ' ' || *end == '\t') ++end;
    if (*end != '\0') return std::nullopt;
    return v;
}

StartupPanel::StartupPanel(UiCommandQueue& ui, CParamStore& store, MessageSet& messages)
    : ui_(ui), store_(store), messages_(messages) {}

// The texts are built in a local map, so mapMutex_ is not held while the message is read. They are
// then merged into textMap_: a key that the message no longer has keeps its earlier text, and a
// missing message changes nothing.
void StartupPanel::RebuildParameterTextMap() {
    std::map<std::string, std::string> map;
    FillParameterTextMap(map, messages_.GetCodec(), messages_.GetMessage(CParamStore::kSettingsMessage));
    std::lock_guard<std::mutex> guard(mapMutex_);
    for (auto& [key, value] : map) SetMapEntry(textMap_, key, value);
}

std::map<std::string, std::string> StartupPanel::GetParameterTextMap() const {
    std::lock_guard<std::mutex> guard(mapMutex_);
    return textMap_;
}

// The model lock covers the lookup only and is released before the change is queued.
void StartupPanel::SetVisible(const char* name, bool visible) {
    auto& window = ui_.Window();
    UiControl* control = nullptr;
    {
        std::lock_guard<platform::ui::ModelLock> guard(window.Lock());
        control = window.FindControl(W(name));
    }
    ui_.PostSetVisible(control, visible);
}

void StartupPanel::SetStatusText(const std::u16string& text) {
    auto& window = ui_.Window();
    UiControl* control = nullptr;
    {
        std::lock_guard<platform::ui::ModelLock> guard(window.Lock());
        control = window.FindControl(u"statusled");
    }
    ui_.PostSetText(control, text);
}

void StartupPanel::ShowVsdPath(bool loaded, const std::u16string& path) {
    auto& window = ui_.Window();
    UiControl* control = nullptr;
    {
        std::lock_guard<platform::ui::ModelLock> guard(window.Lock());
        control = window.FindControl(u"vsd_path");
    }
    // Alpha, red, green and blue from the high byte down, both colours fully opaque.
    ui_.PostSetBkColor(control, loaded ? 0xFF00FF00u : 0xFFFF0000u);
    ui_.PostSetText(control, path);
}

void StartupPanel::HideSuckingControls() {
    SetVisible("front_sucking", false);
    SetVisible("after_sucking", false);
}

void StartupPanel::NotifyWindowLayout() {
    auto& window = ui_.Window();
    window.NotifyControl(u"root", "windowsize");
    // The focused control is looked up and notified within one task on the UI thread, so the focus
    // cannot move between the two steps there.
    window.Loop().Send([&window] {
        UiControl* focus = window.GetFocus();
        if (focus != nullptr) window.SendNotify(focus, "killfocus");
    });
}

void StartupPanel::ShowFeatherButtonForCombo() {
    auto& window = ui_.Window();
    bool show = false;
    {
        std::lock_guard<platform::ui::ModelLock> guard(window.Lock());
        auto* combo = window.Find<UiCombo>(u"m_print_feather_option");
        // Item 6 is the option that ApplyEntry and ApplyPrinterLayout test as 6.0; the three tests
        // have to stay alike.
        show = combo != nullptr && combo->GetCurSel() == 6;
    }
    SetVisible("persent_btn", show);
}

// The names are fetched before the switch to the UI thread, so the store's lock is not taken
// there. The list is rebuilt from nothing on each call, and the item texts are queued once the
// items exist.
void StartupPanel::FillVsdList() {
    std::vector<std::string> names;
    const int count = store_.GetVsdEntryCount();
    for (int i = 0; i < count; ++i) names.push_back(store_.GetVsdNameAt(i));
    auto& window = ui_.Window();
    std::vector<UiControl*> items;
    // The lambda may use the locals by reference because Send returns only after it has run.
    window.Loop().Send([&] {
        std::lock_guard<platform::ui::ModelLock> guard(window.Lock());
        auto* combo = window.Find<UiCombo>(u"m_print_vsd");
        if (combo == nullptr) return;
        combo->RemoveAll();
        for (size_t i = 0; i < names.size(); ++i) {
            auto item = UiCombo::MakeItem();
            // Taken before the move, after which item no longer refers to the control.
            UiControl* raw = item.get();
            if (combo->AddAt(std::move(item), int(i))) items.push_back(raw);
        }
    });
    for (size_t i = 0; i < items.size() && i < names.size(); ++i) ui_.PostSetText(items[i], W(names[i]));
}

// The direct part for one map entry; runs on the UI thread under the model lock. Text changes
// are queued (the lock is recursive, the queue runs on a later tick).
void StartupPanel::ApplyEntry(const std::string& key, const std::string& value) {
    auto& window = ui_.Window();
    const std::optional<double> number = ParseNumberText(value);
    // Handled ahead of the lookup below, so the button follows the option even if no control has
    // this key as its name.
    if (key == "m_print_feather_option") {
        UiControl* button = window.FindControl(u"persent_btn");
        ui_.PostSetVisible(button, number && *number == 6.0);
    }
    // The settings hold percent, the preview uses fractions: "74" becomes 0.74. A text that is no
    // number gives 0, which ApplyPrinterLayout treats as not stored.
    if (key == "m_height_ratio") {
        heightRatio_ = number.value_or(0.0) / 100.0;
    } else if (key == "m_width_ratio") {
        widthRatio_ = number.value_or(0.0) / 100.0;
    }
    UiControl* control = window.FindControl(W(key));
    if (control == nullptr) return;
    const std::string& kind = control->GetClass();
    if (kind == "ComboUI") {
        auto* combo = dynamic_cast<UiCombo*>(control);
        // Comes before the test of the cast, so the control is enabled even when it turns out not
        // to be a UiCombo.
        control->SetEnabled(true);
        if (combo == nullptr) return;
        if (key == "m_print_material_type") {
            int item = 0;
            if (number) {
                const double whole = *number;
                // Items 0 to 9 are accepted and fractions are cut off: 2.7 selects item 2, while
                // 10 and -1 select item 0.
                item = (whole > 9.0 || whole < 0.0) ? 0 : int(whole);
            } else if (UiControl* trim = window.FindControl(u"trim")) {
                // The map is walked in key order, so a "trim" entry comes after this one and no
                // longer finds the control under its old name.
                window.RenameControl(trim, u"trim0");
            }
            combo->SelectItem(item);
        } else {
            combo->SelectItem(number ? int(*number) : 0);
        }
    } else if (kind == "OptionUI") {
        // A number other than 0 selects the option; 0 or a text that is no number clears it.
        if (auto* option = dynamic_cast<UiOption*>(control)) option->Selected(number && *number != 0.0);
    } else if (key == "x_orgin") {
        // Positive values are shown as stored, the rest as "0": "12.5" stays "12.5", "-5" becomes
        // "0".
        ui_.PostSetText(control, (number && *number > 0.0) ? W(value) : u"0");
    } else {
        ui_.PostSetText(control, W(value));
    }
}

// The toolbar settles its control name first, since the entries find their controls by name. The
// entries come from a copy of the map, so mapMutex_ is free while the UI thread works.
void StartupPanel::ApplyPrinterLayout(Cwinpcap* board0) {
    if (toolbar_ != nullptr) toolbar_->SyncTwoWayControlName();
    const std::map<std::string, std::string> map = GetParameterTextMap();
    auto& window = ui_.Window();
    window.Loop().Send([&] {
        std::lock_guard<platform::ui::ModelLock> guard(window.Lock());
        for (const auto& [key, value] : map) ApplyEntry(key, value);
    });

    // Send has returned by now, so the ratios from the map are in place. If the map lacks a key,
    // the earlier ratio is judged again.
    const double w = widthRatio_.load();
    const double h = heightRatio_.load();
    // A blank field reads as a small negative value (16-bit two's complement): no ratio either.
    const bool stored = w > 0.0 && h > 0.0 && w <= 0.95 && h <= 0.95;
    // The ratios count as a pair. 50 and 60 percent give 0.5 and 0.6 and are kept; 50 with 96
    // gives 0.96, above 0.95, so both are replaced by the defaults.
    if (!stored) {
        widthRatio_ = kDefaultWidthRatio;
        heightRatio_ = kDefaultHeightRatio;
    }
    ratiosStored_ = stored;
    // For the Dai type the Y buttons are left as they are; the Z buttons are hidden for each type.
    if (!store_.IsPrinterTypeDai())
        for (const char* name : kHiddenYButtons) SetVisible(name, false);
    for (const char* name : kHiddenZButtons) SetVisible(name, false);

    vsdConfig_ = store_.GetPrintVsdConfig() != 0.0;
    ui_.EnableControlByName(u"m_print_vsd", false);
    xResolution_ = CParamStore::ToInt(store_.GetXPrintResolution());
    SetVisible("persent_btn", store_.GetFeatherOption() == 6.0);
    if (board0 != nullptr) {
        if (_Message* voltages = board0->GetMessage("电压状态")) ResetVoltageStatus(*messages_.GetCodec(), voltages);
    }
    SetVisible("AutoMediaPosition", store_.GetYTestPaper() != 0.0);
    if (toolbar_ != nullptr) toolbar_->LayoutTaskListColumns();
}

// The settings are taken from the store on each call, so a cell refreshed after a configuration
// read shows the pass count for the new values.
void StartupPanel::RefreshJobPassCell(uint64_t row, const TaskInfo& job) {
    PassNumberSettings settings;
    settings.groupCount = unsigned(store_.GetGroupCount());
    settings.xPrintResolution = unsigned(CParamStore::ToInt(store_.GetXPrintResolution()));
    settings.colorCount = store_.GetColorCount();
    settings.is6C = store_.IsPrinterType6C();
    std::string text;
    FormatPassNumber(job, settings, text);
    ui_.PostSetListText(UiCommandQueue::RowId(row), kPassColumn, W(text));
}

void StartupPanel::RefreshJobPassCounts(const std::vector<TaskInfo>& jobs) {
    for (const TaskInfo& job : jobs) {
        const TaskInfo copy = job;
        // Jobs are matched to rows by name, and a row id of 0 means that the list has no such row.
        const UiCommandQueue::RowId row = ui_.FindTaskListItem(copy.name);
        if (row != 0) RefreshJobPassCell(uint64_t(row), copy);
    }
}

// Changes the pending set only; GetPublishedPanelText does not show the line before
// FlushPanelDisplay has run.
void StartupPanel::SetPanelDisplayLine(uint16_t address, const std::string& text) {
    std::lock_guard<std::mutex> guard(displayLock_);
    pendingLines_[address] = text;
}

void StartupPanel::FlushPanelDisplay() {
    std::lock_guard<std::mutex> guard(displayLock_);
    // Copies the whole set under one lock, so readers get all lines of a flush or none. The
    // pending lines stay, so a line that was not set again is published with its last text.
    publishedLines_ = pendingLines_;
}

// Each line in kPanelLines gets a single space; lines at other addresses keep their text.
void StartupPanel::ClearPanelText() {
    for (uint16_t address : kPanelLines) SetPanelDisplayLine(address, " ");
    FlushPanelDisplay();
}

std::map<uint16_t, std::string> StartupPanel::GetPublishedPanelText() const {
    std::lock_guard<std::mutex> guard(displayLock_);
    return publishedLines_;
}
