#pragma once
// The building-blocks test dialog 9001 (resources/dialogs/9001_building_blocks.xml) on a headless
// UI loop, bound to a small codec whose "EEPROM设置" holds fields with known limits, and a
// scripted prompt service for the boxes the controls show.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DialogControls.h"
#include "platform/ui/DialogInput.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "shell/CMessageInfoBase.h"
#include "shell/NumEdit.h"
#include "shell/ShellPrompts.h"
#include "tests/common/ProgramFolderFixture.h"

namespace blocks_test {

using namespace platform::ui;

constexpr int kBlocksDialog = 9001;
constexpr int kBlocksPage = 9002;
enum : int {
  IDC_DIRECTION = 1100,
  IDC_AUTO_CLEAN = 1101,
  IDC_SPEED = 1110,
  IDC_SPEED_SPIN = 1111,
  IDC_GAP = 1112,
  IDC_GAP_SPIN = 1113,
  IDC_OFFSET = 1114,
  IDC_OFFSET_SPIN = 1115,
  IDC_HIDDEN = 1116,
  IDC_HIDDEN_SPIN = 1117,
  IDC_VOLTAGE = 1118,
  IDC_HEAD_BUTTON = 1120,
  IDC_PAGES = 1130,
};

// "EEPROM设置": speed 0..100 (byte 3), gap 0..100 (bytes 4-5), offset 0..1000 (bytes 6-9),
// hidden 0..100 (bytes 10-11), volt a double without limits (12-19), dir and clean bytes 20 and
// 21, big an unsigned 32-bit (22-25), free a byte without limits (26), neg a signed byte -50..50.
inline const char kTestConfig[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<servercfg><messages filename=\"sheets.csv\">"
    "<message name=\"EEPROM设置\" showname=\"EEPROM设置\" raw_size=\"64\"/>"
    "<message name=\"板卡状态\" showname=\"板卡状态\" raw_size=\"16\"/>"
    "</messages></servercfg>\n";
inline const char kTestSheets[] =
    "EEPROM设置\n"
    "No,Note,Key,Name,Start,Bytes,Order,Coding,StartBit,Bits,SignByte,SignBit,Scale,Type,Unit,Assign,Default,Upper,Lower,Radix\n"
    "1,,m_printer_type,t,0,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,0,0,十进制\n"
    "2,,m_x_resolution,r,1,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,0,0,十进制\n"
    "3,,m_board_error,e,2,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,0,0,十进制\n"
    "4,,speed,s,3,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,100,0,十进制\n"
    "5,,gap,g,4,2,低字节在前,原码,0,16,无,无,无,UINT16,,是,0,100,0,十进制\n"
    "6,,offset,o,6,4,低字节在前,补码,0,32,无,无,无,INT32,,是,0,1000,0,十进制\n"
    "7,,hidden,h,10,2,低字节在前,原码,0,16,无,无,无,UINT16,,是,0,100,0,十进制\n"
    "8,,volt,v,12,8,低字节在前,浮点,0,64,无,无,无,DOUBLE,,是,0,0,0,十进制\n"
    "9,,dir,d,20,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,0,0,十进制\n"
    "10,,clean,c,21,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,0,0,十进制\n"
    "11,,big,b,22,4,低字节在前,原码,0,32,无,无,无,UINT32,,是,0,0,0,十进制\n"
    "12,,free,f,26,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,0,0,十进制\n"
    "13,,neg,n,27,1,高字节在前,补码,0,8,无,无,无,INT8,,是,0,50,-50,十进制\n"
    "板卡状态\n"
    "No,Note,Key,Name,Start,Bytes,Order,Coding,StartBit,Bits,SignByte,SignBit,Scale,Type,Unit,Assign,Default,Upper,Lower,Radix\n"
    "1,,PWMxx_Complete,p,0,1,高字节在前,原码,0,8,无,无,无,UINT8,,是,0,0,0,十进制\n";

inline const char* kEeprom = "EEPROM设置";

// A dialog made from a template, with nothing of its own.
class PlainDialog : public Dialog {
 public:
  PlainDialog(UiLoop& loop, int templateId, Dialog* parent = nullptr) : Dialog(loop, templateId, parent) {}
};

// The program folder, the codec and the prompts; a dialog made per test.
class BlocksTest : public ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    messages = std::make_unique<MessageSet>(Decode::FromText(kTestConfig, kTestSheets));
    ASSERT_NE(messages->GetCodec(), nullptr);
    ASSERT_NE(messages->GetMessage(kEeprom), nullptr);
    shell::SetShellPrompts(&prompts);
    base.BindMessages(codec(), messages->GetMap());
  }
  void TearDown() override {
    shell::SetShellPrompts(nullptr);
    ProgramFolderTest::TearDown();
  }

  Decode* codec() const { return messages->GetCodec(); }
  _Message* eeprom() const { return messages->GetMessage(kEeprom); }
  double Stored(const std::string& field) const { return codec()->getParmentValue(eeprom(), field); }
  void Store(const std::string& field, double value) {
    codec()->setValue(eeprom(), field, value);
    codec()->Getparmnames(kEeprom);  // a stored fixture value is not a dialog's change
  }
  bool WriteExeFile(const std::string& name, const std::string& text) const {
    std::ofstream file(Exe(name), std::ios::binary);
    file << text;
    return static_cast<bool>(file);
  }
  // Makes the 9001 dialog in the language (modeless, headless).
  std::unique_ptr<PlainDialog> MakeDialog(DialogLanguage language = DialogLanguage::English) {
    auto dialog = std::make_unique<PlainDialog>(loop, kBlocksDialog);
    dialog->SetLanguage(language);
    EXPECT_TRUE(dialog->Create()) << dialog->GetLastError();
    return dialog;
  }
  std::vector<MessageBoxRequest> Boxes() const {
    std::vector<MessageBoxRequest> boxes;
    for (const ShownPrompt& shown : script.Shown())
      if (shown.kind == ShownPrompt::Kind::MessageBox) boxes.push_back(shown.box);
    return boxes;
  }

  PlainUiLoop loop;
  ScriptedPrompts script;
  UiPrompts prompts{loop, script};
  std::unique_ptr<MessageSet> messages;
  CMessageInfoBase base;
};

}  // namespace blocks_test
