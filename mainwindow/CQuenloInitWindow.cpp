// The window set-up: controls found and given their first state, the combos filled, the kit
// timer and the status threads started, the task list filled from the job list.
#include <cstdio>

#include "boardlink/store/OptionFiles.h"
#include "boardlink/store/MachineTables.h"
#include "common/FileIO.h"
#include "common/LangText.h"
#include "common/LocalConfig.h"
#include "common/ResString.h"
#include "mainwindow/CQuenlo.h"
#include "mainwindow/SkinLoader.h"
#include "mainwindow/WindowSetup.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiList.h"

namespace {
constexpr uint32_t kWmSysCommand = 0x0112;
constexpr uintptr_t kScMaximize = 0xF030;
constexpr uint32_t kKitTimerId = 1;
constexpr uint32_t kKitTimerMs = 100;
constexpr int kStatusWidth = 360;
// Index of the task list's header column that InitWindow hides.
constexpr int kHiddenTaskColumn = 12;
constexpr uint32_t kDirectionItemColour = 0xFF0000;
constexpr int kReadyStringId = 193;
}  // namespace

bool CQuenlo::SetControlVisible(const std::string& control, bool visible)
{
    // The lookup runs under the model lock, and the change itself is posted after the lock is
    // released. An unknown name is ignored and the result is still true, so the return value does
    // not tell whether the control exists.
    platform::ui::UiControl* found = nullptr;
    {
        std::lock_guard<platform::ui::ModelLock> hold(window_->Lock());
        found = window_->FindControl(platform::Utf8ToUtf16(control));
    }
    if (found != nullptr) uiQueue_.PostSetVisible(found, visible);
    return true;
}

// Works in a fixed order: first states and texts, then the combos, then the settings text map,
// then the threads, and last the job list and the remaining layouts. It starts threads and renames
// controls, so it is meant for one run per window.
void CQuenlo::InitWindow()
{
    platform::ui::UiWindowModel& kit = *window_;
    auto find = [&kit](const char16_t* name) { return kit.FindControl(name); };
    const bool english = g_englishMode.load();

    uiQueue_.EnableControlByName(u"Toolbar_CancelJob", false);
    panel_.ClearPanelText();
    config_.ReloadLedLineCount();

    // Title: "ShowTitle" of "LocalConfig.json", else "Ready".
    const Json::Value title = ReadLocalConfig("ShowTitle");
    // A value that is missing or not a string counts as empty and leads to the string resource.
    std::string titleText = title.isString() ? title.asString() : std::string();
    if (titleText.empty()) titleText = LoadResStringAsString(kReadyStringId);
    windowTitle_ = titleText;

    // The error log beside the program.
    const std::string errorPath = programFolder_ + "Log/error.txt";
    // Without the file, both the stored error text and the log field stay as they are.
    if (FileExists(errorPath)) {
        windowErrorText_ = ReadTextFile(errorPath);
        uiQueue_.PostSetText(find(u"log_text"), platform::Utf8ToUtf16(windowErrorText_));
    }

    if (platform::ui::UiControl* status = find(u"status")) status->SetFixedWidth(kStatusWidth);
    uiQueue_.PostSetText(find(u"Toolbar_MAC"), MacText(macValue_.load()));
    uiQueue_.EnableControlByName(u"Toolbar_StartPrint", false);
    SetControlVisible("network_config", false);

    state_.cleaningState = 0;
    // Emptied here and filled further down, so the combo ends up with the entries of
    // DirectionItems() alone.
    if (auto* direction = kit.Find<platform::ui::UiCombo>(u"m_print_direction")) direction->RemoveAll();

    for (const char* name : {"y_move_layout", "statusledmodbus", "statusledcamera"}) SetControlVisible(name, false);
    if (!store_.IsPassDisplayEnabled()) SetControlVisible("m_print_pass_layout", false);
    // After the renaming these two controls answer to trim0 and adjusted_two_way0, so later
    // lookups must use the new names.
    if (platform::ui::UiControl* trim = find(u"trim")) kit.RenameControl(trim, u"trim0");
    if (platform::ui::UiControl* twoWay = find(u"adjusted_two_way")) kit.RenameControl(twoWay, u"adjusted_two_way0");
    for (const char* name : {"m_print_vsd_btn", "m_print_vsd_config_btn", "spary_btn"}) SetControlVisible(name, false);

    const std::u16string logo = platform::Utf8ToUtf16(LogoPath());
    Skin().SetLogoPath(LogoPath());
    for (const std::shared_ptr<CPreviewUI>& preview : Skin().Previews()) preview->SetPreviewImage(logo);

    // The kit timer belongs to the start button and fires every 100 ms, ten times a second.
    kit.SetTimer(find(u"Toolbar_StartPrint"), kKitTimerId, kKitTimerMs);

    // Print directions and media.
    if (auto* direction = kit.Find<platform::ui::UiCombo>(u"m_print_direction")) {
        for (const std::u16string& text : DirectionItems()) {
            platform::ui::UiControl* item = direction->AddItem(text);
            item->SetToolTip(text);
            item->SetBkColor(kDirectionItemColour);
        }
        direction->SelectItem(0);
    }
    const std::vector<std::string> media = store_.GetMaterialNames();
    if (auto* material = kit.Find<platform::ui::UiCombo>(u"m_print_material_type")) {
        for (const std::string& name : media) material->AddItem(platform::Utf8ToUtf16(name));
        material->SelectItem(0);
    }
    // With one material or none there is nothing to choose, so the whole material layout is
    // hidden.
    if (media.size() < 2) SetControlVisible("m_material", false);

    uiQueue_.EnableControlByName(u"Toolbar_Pause", false);
    // Maximises through the system command, the same way as the button in the title bar.
    setup_.loop->SendMessage(handle_, kWmSysCommand, kScMaximize, 0);
    // Filled before the threads below start, so they do not run beside an empty map.
    FillParameterTextMap(Fields().SettingsText(), messages_.GetCodec(), shortcuts_.eepromSettings);

    // The status threads that exist: EEPROM write queue, carriage position, link watchdog, paper
    // sensor, the printer status monitor, the job supervision loops and monitors, the status UI.
    StartWindowThreads();
    StartStatusMonitor();
    StartSupervisionThreads();
    StartStatusUiThread();

    SetControlVisible("vsd_path_config", false);
    SetControlVisible("vsd_path_config_line", false);
    ApplyWorkPrinterSettings();
    // Both the list and its header column are tested, because a skin may lack either of them.
    if (auto* list = kit.Find<platform::ui::UiList>(u"task_list"))
        if (platform::ui::UiControl* column = list->GetHeaderItem(kHiddenTaskColumn))
            uiQueue_.PostSetVisible(column, false);
    SetupStatusLeds();
    LoadJobListView();
    DisableToolbar();

    for (const char* name : {"m_dry_mode_btn", "m_dry_level_btn", "m_dry_air_volume_btn"}) SetControlVisible(name, false);
    // Shown for exactly three boards; with any other count the layout keeps the state the skin
    // gave it.
    if (links_.GetBoardCount() == 3) SetControlVisible("Toolbar_Clean2Layout", true);
    SetControlVisible("front_sucking", false);
    SetControlVisible("after_sucking", false);

    if (auto* channel = kit.Find<platform::ui::UiCombo>(u"m_prn_channel")) {
        // Emptied first, so that only the entries made from sp.txt and the language remain.
        channel->RemoveAll();
        for (const std::u16string& item : ChannelItems(ReadTextFile(programFolder_ + "sp.txt"), english))
            channel->AddItem(item);
        channel->SelectItem(0);
    }
    ShowContinueWidthAndYMove();
    // The loading view gives way to the preview only now, after the job list and nearly all combos
    // have been filled.
    SetControlVisible("loading", false);
    SetControlVisible("preview", true);
    if (auto* feather = kit.Find<platform::ui::UiCombo>(u"m_print_feather_option"))
        FillComboFromText(*feather, platform::Utf8ToUtf16(english ? kFeatherItemsEnglish : kFeatherItemsChinese));
}

void CQuenlo::LoadJobListView()
{
    // A job list file that could not be read whole was kept aside at the load: the operator hears
    // of it (a box, and its line in the day log).
    if (const JobListDamage& damage = jobView_.LoadDamage()) {
        const auto [chinese, english] = JobListView::DamageMessage(damage);
        ShowMessage(chinese, english, -1, true);
    }
    // Done before the rows are made, so that no row is built for a job that could not be read.
    DropUnreadableJobs(jobList_);
    // Held over the whole loop, so that the count, the indexes and the job pointers stay valid
    // while the rows are filled.
    std::lock_guard<CriticalSection> hold(jobList_.Lock());
    for (int i = 0; i < jobList_.GetCount(); ++i) {
        const TaskInfo* job = jobList_.GetTask(i);
        auto row = std::make_shared<platform::ui::UiListRow>();
        // The row is handed to the UI queue first and filled afterwards. The local shared pointer
        // keeps it alive until FillJobRow is done.
        uiQueue_.PostAddListItem(row);
        FillJobRow(row.get(), *job);
    }
    RefreshJobListRows();
}

void CQuenlo::ShowParameterTexts()
{
    // A copy of the map, so the loop does not depend on later changes to the fields.
    std::map<std::string, double> values = Fields().ParameterText();
    for (const auto& [name, value] : values) {
        platform::ui::UiControl* control = window_->FindControl(platform::Utf8ToUtf16(name));
        // Parameters without a control of the same name are skipped.
        if (control == nullptr) continue;
        char text[64];
        // %g keeps six significant digits and drops trailing zeros: 0.50 becomes "0.5", while
        // 1234567 becomes "1.23457e+06".
        std::snprintf(text, sizeof text, "%g", value);
        uiQueue_.PostSetText(control, platform::Utf8ToUtf16(text));
    }
}
