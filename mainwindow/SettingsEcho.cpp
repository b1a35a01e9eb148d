/*
 * Carries values between the window's controls and its settings message. Measured sizes are turned
 * into ratios that do not depend on the window size, compared with the last stored ones and
 * written only when they moved enough; in the other direction, values are formatted and posted as
 * texts. The split ratios have to be adopted, from the settings or from the skin, before the
 * periodic save does anything. Controls or services that are absent mostly make a step do nothing.
 */
#include "mainwindow/SettingsEcho.h"

#include <cmath>
#include <cstdio>
#include <mutex>
#include <tuple>

#include "codec/Decode.h"
#include "platform/os/TextCodec.h"
#include "platform/ui/UiCombo.h"
#include "platform/ui/UiList.h"

namespace {
// %g keeps six significant digits and drops trailing zeros: 4.0 gives "4", 0.25 gives "0.25",
// while 1234567 turns into "1.23457e+06".
std::u16string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", value);
    return platform::Utf8ToUtf16(text);
}
}  // namespace

std::string FormatPrintTime(long long seconds)
{
    char text[64];
    // 3725 seconds give 1, 125 / 60 = 2 and 5, so "01:02:05"; 360000 gives "100:00:00", as the
    // width of two is only a minimum.
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", seconds / 3600, (seconds % 3600) / 60, seconds % 60);
    return text;
}

TaskStatistics MakeJobStatistics(TaskInfo& job)
{
    TaskStatistics stats;
    stats.print_length = job.GetPrintLengthMm();
    // Square millimetres to square metres: 2000 mm by 1500 mm is 3000000, which gives 3.0.
    stats.area = stats.print_length * job.GetPrintWidthMm() / 1000000.0;
    stats.area_height = job.area_height_mm;
    stats.copies_y = job.copies_y;
    stats.copies_x = job.copies_x;
    stats.file_path = job.file_path;
    return stats;
}

SettingsEcho::SettingsEcho(UiCommandQueue& ui, Services services) : ui_(ui), services_(std::move(services)) {}

platform::ui::UiControl* SettingsEcho::Find(const std::string& name) const
{
    std::lock_guard<platform::ui::ModelLock> hold(ui_.Lock());
    return ui_.Window().FindControl(platform::Utf8ToUtf16(name));
}

// Does nothing without a settings message or codec. The value is put into the message before it is
// queued, so the queued write carries it; with write false only the message in memory changes.
void SettingsEcho::SetSetting(const std::string& key, double value, bool write)
{
    _Message* settings = services_.settings ? services_.settings() : nullptr;
    if (settings == nullptr || services_.codec == nullptr) return;
    services_.codec->setValue(settings, key, value);
    if (write && services_.queueWrite) services_.queueWrite(settings);
}

void SettingsEcho::SaveJobListColumnWidths(bool write)
{
    platform::ui::UiWindowModel& window = ui_.Window();
    auto* list = window.Find<platform::ui::UiList>(u"task_list");
    const platform::ui::UiControl* frame = window.FindControl(u"h_task_list");
    if (list == nullptr || list->GetHeader() == nullptr || frame == nullptr) return;
    platform::ui::UiControl* header = list->GetHeader();
    if (header->GetChildCount() > 0) header->GetChildAt(0)->SetFixedWidth(kCheckColumnWidth);
    const int total = frame->GetPos().Width();
    if (total <= 0) return;  // not laid out yet: no width to relate to
    for (size_t i = 0; i < header->GetChildCount(); ++i) {
        // A share of the frame, not pixels, so it holds at other window sizes: 150 of 1200 pixels
        // is stored as 1250.
        const double value = header->GetChildAt(i)->GetPos().Width() * 10000.0 / total;
        SetSetting("list_element_width" + std::to_string(i), value, write);
    }
}

std::pair<double, double> SettingsEcho::MeasureSplitRatios() const
{
    platform::ui::UiWindowModel& window = ui_.Window();
    const auto ratio = [&](const char16_t* part, const char16_t* whole, bool heights) {
        const platform::ui::UiControl* p = window.FindControl(part);
        const platform::ui::UiControl* w = window.FindControl(whole);
        if (p == nullptr || w == nullptr) return 0.0;
        const int total = heights ? w->GetPos().Height() : w->GetPos().Width();
        const int share = heights ? p->GetPos().Height() : p->GetPos().Width();
        // The cast avoids integer division: 300 of 1200 gives 0.25 instead of 0. The 0.0 for a
        // missing or empty pane is what SavePreviewSplitRatios takes as "not measured".
        return total > 0 ? static_cast<double>(share) / total : 0.0;
    };
    return {ratio(u"v_preview", u"v_total", true), ratio(u"h_preview", u"h_total", false)};
}

void SettingsEcho::SavePreviewSplitRatios()
{
    if (!ratiosAdopted_) return;  // the settings are not read yet: nothing to compare with
    const auto [v, h] = MeasureSplitRatios();
    // The measured values are still kept, so the getters stay current, but nothing is stored or
    // reported.
    if (followSkin_) {
        verticalRatio_ = v;
        horizontalRatio_ = h;
        return;
    }
    bool changed = false;
    // Compared with the last stored ratio, not the last measured one, so a slow drag adds up: from
    // 0.500, a tick at 0.506 stores nothing and one at 0.512 stores 51.2. The setting is a
    // percentage, the member a fraction.
    if (v > 0 && std::fabs(v - verticalRatio_) > kSplitStep) {
        if (services_.clearPreviewOverride) services_.clearPreviewOverride();
        verticalRatio_ = v;
        SetSetting("m_width_ratio", v * 100, true);
        changed = true;
    }
    if (h > 0 && std::fabs(h - horizontalRatio_) > kSplitStep) {
        if (services_.clearPreviewOverride) services_.clearPreviewOverride();
        horizontalRatio_ = h;
        SetSetting("m_height_ratio", h * 100, true);
        changed = true;
    }
    // Reported once after both checks, so the listener gets a matching pair even when both splits
    // moved.
    if (changed && services_.splitRatiosChanged) services_.splitRatiosChanged(verticalRatio_, horizontalRatio_);
}

// Expects fractions such as 0.5, not the stored percentages. Also ends the skin-following mode, so
// later drags are stored again.
void SettingsEcho::AdoptSplitRatios(double vertical, double horizontal)
{
    verticalRatio_ = vertical;
    horizontalRatio_ = horizontal;
    ratiosAdopted_ = true;
    followSkin_ = false;
    if (services_.splitRatiosChanged) services_.splitRatiosChanged(vertical, horizontal);
}

void SettingsEcho::FollowSkinSplits()
{
    std::tie(verticalRatio_, horizontalRatio_) = MeasureSplitRatios();
    // Lets the tick run; followSkin_ then makes it return before it stores.
    ratiosAdopted_ = true;
    followSkin_ = true;
    // No ratio for the pane layout: a ratio measured now would stretch the panes with the window
    // (the read may end before the window has its final size).
    if (services_.splitRatiosChanged) services_.splitRatiosChanged(0, 0);
}

void SettingsEcho::BindTwoWayAdjustField(int vsd, double value)
{
    const std::string from = "adjusted_two_way" + std::to_string(twoWayIndex_);
    twoWayIndex_ = vsd < 0 ? 0 : vsd;
    const std::string to = "adjusted_two_way" + std::to_string(twoWayIndex_);
    // The rename must come before Find(to), since the field has the new name only afterwards.
    // Going from index 0 to 2 renames "adjusted_two_way0" to "adjusted_two_way2"; a negative vsd
    // counts as 0.
    if (services_.renameControl) services_.renameControl(from, to);
    ui_.PostSetText(Find(to), Number(value));
}

void SettingsEcho::FillPassCombo(int n)
{
    auto* combo = ui_.Window().Find<platform::ui::UiCombo>(u"m_print_pass");
    if (combo == nullptr) return;
    const int m = n == 0 ? 1 : n;
    for (int k = 0; k < kPassItems; ++k) {
        const std::u16string text = Number(static_cast<double>(m) * (k + 1)) + u"pass";
        // Existing items are relabelled and only missing ones added, so repeated calls keep eight
        // items. With n 4 they run from "4pass" to "32pass".
        if (platform::ui::UiControl* item = combo->GetItemAt(k))
            item->SetText(text);
        else
            combo->AddItem(text);
    }
    combo->Invalidate();
}

void SettingsEcho::UpdatePrintTimeDisplay(bool printing, bool paused, double seconds)
{
    // While paused or idle the last time stays on display. Fractions are cut below, so 59.9 shows
    // as 59 seconds.
    if (!printing || paused) return;
    ui_.PostSetText(Find("print_time"), platform::Utf8ToUtf16(FormatPrintTime(static_cast<long long>(seconds))));
}

void SettingsEcho::ShowContinueWidthAndYMove(int continueWidth, int yMove)
{
    ui_.PostSetVisible(Find("continue_width_btn"), true);
    ui_.PostSetText(Find("continue_width"), platform::Utf8ToUtf16(std::to_string(continueWidth)));
    ui_.PostSetText(Find("y_move"), platform::Utf8ToUtf16(std::to_string(yMove)));
}

void SettingsEcho::ShowCameraLamp(bool cameraReady)
{
    platform::ui::UiControl* lamp = Find("statusledcamera");
    ui_.PostSetText(lamp, u"相机");
    // Opaque ARGB values: green when the camera is ready, red otherwise.
    ui_.PostSetBkColor(lamp, cameraReady ? 0xFF00FF00 : 0xFFFF0000);
}
