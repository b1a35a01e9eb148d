#pragma once
// A setup wizard page on a headless UI loop, bound to the real codec's "EEPROM设置" and to a
// simulated board whose EEPROM holds the same image. The write request's step (the page's changed
// names to the EEPROM write queue, written by its thread) shows which bytes reach the board.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/os/TextCodec.h"
#include "platform/ui/DialogComboBox.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "shell/CMessageInfoBase.h"
#include "tests/shell/EepromWriteBackFixture.h"

namespace setup_test {

using namespace platform::ui;
inline const char* kEeprom = "EEPROM设置";

// Records the requests a page sends to the main dialog.
class RequestRecorder : public MessageTarget {
public:
    intptr_t HandleMessage(uint32_t message, uintptr_t, intptr_t) override {
        seen.push_back(message);
        return 0;
    }
    std::vector<uint32_t> seen;
};

// Valid values for the fields of the pages (720 dpi, four-head printer type 0).
inline const std::vector<std::pair<const char*, double>> kValidImage{
    {"m_x_resolution", 1},      {"m_printer_type", 0},        {"m_print_vsd", 1},
    {"m_ink_bar_offset", 10},   {"m_ink_bar_width", 5},       {"m_auto_clean_pass_span", 20},
    {"m_auto_spay_span", 2},    {"m_auto_spay_frequency", 1}, {"m_pass_wait", 100},
    {"custorm_persent", 50},    {"m_senddata_frame_count", 500}, {"uv_option", 6},
    {"uv_distance_orgin", 100}, {"m_auto_clean", 1},          {"m_cache_pass_count", 1},
    {"origin_position", 2835},  {"acc_distance", 1000},       {"m_y_sleep", 520000},
    {"recv", 50},               {"m_print_singal_out", 3},    {"m_x_clearn_speed", 1000},
    {"pallet_speed", 1000},     {"m_speed_y", 1000},          {"scrape_speed", 1000},
    {"m_speed_z", 1000},        {"m_manual_step_speed", 1000}, {"pallet_height", 1000},
    {"m_x_deviation", 100},     {"m_y_deviation", 100},
};

class SetupPageTest : public writeback_test::EepromWriteBackTest {
protected:
    void SetUp() override {
        BoardSimLinkTest::SetUp();
        StartBoardWithSettings();
        for (const auto& [field, value] : kValidImage) Store(field, value);
        WriteExe("printerdef.txt", "A_B_4_2_x;C_D_8_4_y;");
        WriteExe("sp.txt", "");
        owner_ = loop_.RegisterWindow(&recorder_);
    }
    void TearDown() override {
        for (Dialog* page : pages_) page->DestroyWindow();
        loop_.UnregisterWindow(owner_);
        EepromWriteBackTest::TearDown();
    }

    void Store(const std::string& field, double value) {
        hostCodec_->setValue(settings_, field, value);
        hostCodec_->Getparmnames(kEeprom);  // a fixture value is not a page's change
    }
    double Stored(const std::string& field) const { return hostCodec_->getParmentValue(settings_, field); }
    void WriteExe(const std::string& name, const std::string& text) const {
        std::ofstream(Exe(name), std::ios::binary) << text;
    }
    void RemoveExe(const std::string& name) const { std::remove(Exe(name).c_str()); }
    std::string ReadExe(const std::string& name) const {
        std::ifstream file(Exe(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }

    // Binds and creates the page (modeless, headless) with the recorder as main dialog.
    template <class Page>
    Page& Open(std::unique_ptr<Page> page, DialogLanguage language = DialogLanguage::English) {
        page->SetLanguage(language);
        page->SetOwnerWindow(owner_);
        page->BindMessages(hostCodec_.get(), &map_);
        EXPECT_TRUE(page->Create()) << page->GetLastError();
        page->ShowWindow(SW_SHOW);
        Page& ref = *page;
        pages_.push_back(page.get());
        owned_.push_back(std::shared_ptr<Page>(std::move(page)));
        return ref;
    }

    std::u16string ComboText(Dialog& page, int id) const {
        auto* combo = page.GetDlgItemAs<ComboBoxControl>(id);
        if (combo == nullptr || combo->GetCurSel() < 0) return u"";
        return combo->GetLBText(combo->GetCurSel());
    }
    std::vector<std::string> Items(Dialog& page, int id) const {
        std::vector<std::string> items;
        auto* combo = page.GetDlgItemAs<ComboBoxControl>(id);
        for (int i = 0; combo != nullptr && i < combo->GetCount(); ++i)
            items.push_back(platform::Utf16ToUtf8(combo->GetLBText(i)));
        return items;
    }

    // The board holds the fixture's image; then the queue writer starts.
    void SeedBoard() { SeedBoardAndStartWriter(); }
    // What the main dialog does on WM_USER+135: the changed names to the queue, written.
    std::vector<std::string> WriteRequest(CMessageInfoBase& page) {
        const std::vector<std::string> names = page.GetChangedNames(kEeprom);
        WriteChanged(names);
        return names;
    }
    std::set<size_t> FieldBytes(const std::string& field) const {
        const int index = hostCodec_->getIndex(settings_, field);
        // The EEPROM address is the codec's start byte less one, as the write queue takes it.
        const int start = hostCodec_->getParmStartByte(settings_, index) - 1;
        std::set<size_t> bytes;
        const int count = hostCodec_->getParmByteCount(settings_, index);
        for (int i = 0; i < count; ++i) bytes.insert(size_t(start + i));
        return bytes;
    }

    PlainUiLoop loop_;
    RequestRecorder recorder_;
    WindowHandle owner_ = 0;
    std::vector<Dialog*> pages_;
    std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace setup_test
