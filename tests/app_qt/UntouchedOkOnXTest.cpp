// An OK pressed on a settings page without a change leaves the board's memory as it was, and a
// field the operator changes is the only one written. The board holds values every control can
// show (0 in the fields, a platform and a media width, an ink absorption), so no page has a blank
// value to repair. (The cleaning page's OK is the save of its whole table, from a thread of its
// own; the cleaning steps' program test checks what it writes.)
#include <map>
#include <set>
#include <string>
#include <vector>

#include "calibration/CMoveTestDlg.h"
#include "settings/COthersConfigWnd.h"
#include "settings/MediaPage.h"
#include "settings/ProtectPage.h"
#include "tests/app_qt/ProgramOnXFixture.h"

namespace {

using namespace appqt;

constexpr size_t kMemoryBytes = 9728;
constexpr uint32_t kPointTypeByte = 1030;

class UntouchedOk : public ProgramOnXTest {
 protected:
  std::vector<uint8_t> Memory() {
    std::vector<uint8_t> bytes(kMemoryBytes);
    for (size_t a = 0; a < bytes.size(); ++a) bytes[a] = sims_[0]->EepromByte(uint32_t(a));
    return bytes;
  }
  // The fields (or bare addresses) whose bytes differ.
  std::set<std::string> ChangedFields(const std::vector<uint8_t>& before, const std::vector<uint8_t>& after,
                                      std::string* detail) {
    if (!reader_) reader_ = LoadBoardDefinitions();
    if (names_.empty()) {
      _Message* image = reader_->create_msg_by_ShowName(kEepromMessage);
      for (int i = 0; i < reader_->getParmCount(image); ++i)
        for (int n = 0; n < reader_->getParmByteCount(image, i); ++n)
          names_[reader_->getParmStartByte(image, i) - 1 + n] = reader_->getparamID(image, i);
    }
    std::set<std::string> changed;
    for (size_t a = 0; a < before.size(); ++a) {
      if (before[a] == after[a]) continue;
      const auto name = names_.find(int(a));
      changed.insert(name != names_.end() ? name->second : "@" + std::to_string(a));
      *detail += std::to_string(a) + ":" + std::to_string(before[a]) + "->" + std::to_string(after[a]) + " ";
    }
    return changed;
  }
  // The loop has handled everything the click queued, and every write it asked for is done.
  void WaitForOkHandled(WindowedProgram& program) {
    bool handled = false;
    program.Loop().Post([&handled] { handled = true; });
    ASSERT_TRUE(qt_test::PumpUntil([&] { return handled && WritesDone(program); }, 30000));
  }
  static bool WritesDone(WindowedProgram& program) { return program.Window()->WriteQueue().PendingWrites().empty(); }

  std::map<int, std::string> names_;
};

TEST_F(UntouchedOk, EveryPageWritesNothingAndAChangedFieldAlone) {
  std::unique_ptr<Decode> codec = LoadBoardDefinitions();
  _Message* image = codec->create_msg_by_ShowName(kEepromMessage);
  std::vector<EepromSetting> settings;
  for (int i = 0; i < codec->getParmCount(image); ++i) settings.push_back({codec->getparamID(image, i), 0});
  for (const EepromSetting& s : std::vector<EepromSetting>{{"language", 1},
                                                           {"m_x_resolution", 1},
                                                           {"m_material_width", 7200},
                                                           {"recv", 50},
                                                           {"terminal_position", 170000}})
    settings.push_back(s);
  StartBoards(1, settings);
  // The point type the print settings choose, which every apply sends again.
  sims_[0]->SeedEeprom({0}, kPointTypeByte);

  struct Row {
    int page;
    int edit = 0;  // the one field then changed: its edit, the text typed, the field and its value
    const char* typed = nullptr;
    const char* field = nullptr;
    double stored = 0;
  };
  const Row rows[] = {
      {CConfigWnd::kPrintPage, 1067, "100", "m_pass_wait", 100},
      {CConfigWnd::kMotorPage, 1010, "1200", "m_speed_y", 1200},
      {CConfigWnd::kOtherPage, COthersConfigWnd::IDC_SPRAY_MOVE, "300", "m_spary_x_move_n", 300},
      {CConfigWnd::kInkOrderPage},
      // 5000 mm and 1000 mm at 720 dpi, in dots
      {CConfigWnd::kMoveTestPage, CMoveTestDlg::IDC_PLATFORM, "5000", "terminal_position", 141733},
      {CConfigWnd::kMaterialPage, CPaperWidthDlg::IDC_WIDTH, "1000", "m_material_width", 28346},
      {CConfigWnd::kSensorPage},
      {CConfigWnd::kMoisturePage, CPrinterProtect::IDC_SPRAY_TIME, "700", "m_orgin_spary_wet_timeout", 700},
  };
  RunProgram([&](WindowedProgram& program) {
    CConfigWnd* wizard = OpenSetupWizard(program);
    ASSERT_NE(wizard, nullptr);
    for (const Row& row : rows) {
      SCOPED_TRACE("page " + std::to_string(row.page));
      Dialog* page = ShowSetupPage(*wizard, row.page);
      ASSERT_NE(page, nullptr);
      ASSERT_TRUE(qt_test::PumpUntil([&] { return WritesDone(program); }, 30000));
      const std::vector<uint8_t> before = Memory();
      ClickControl(*page, platform::ui::IDOK);
      WaitForOkHandled(program);
      std::string detail;
      EXPECT_EQ(ChangedFields(before, Memory(), &detail), std::set<std::string>{}) << detail;
      if (row.field == nullptr) continue;

      const std::vector<uint8_t> untouched = Memory();
      TypeInto(*page, row.edit, QString::fromUtf8(row.typed));
      ClickControl(*page, platform::ui::IDOK);
      EXPECT_TRUE(qt_test::PumpUntil([&] { return OnBoard(0, row.field) == row.stored && WritesDone(program); }, 30000))
          << row.field << " " << OnBoard(0, row.field);
      detail.clear();
      EXPECT_EQ(ChangedFields(untouched, Memory(), &detail), std::set<std::string>{row.field}) << detail;
    }
    CloseWindowOf(*wizard);
  });
}

}  // namespace
