// The main window's settings and head-data operations: changed settings, parameter files, the
// cleaning save, the point type, the pre-checks and head-board repair, head voltage codes and the
// board information log, each over the window's own parts (operations/).
#include <algorithm>

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"
#include "mainwindow/CQuenlo.h"
#include "operations/settings/BoardInfoLog.h"
#include "operations/settings/ChangedSettings.h"
#include "operations/settings/CleanProcedureSave.h"
#include "operations/settings/HeadBoardRepair.h"
#include "operations/settings/HeadVoltageCodes.h"
#include "operations/settings/ParameterFiles.h"
#include "operations/settings/PointType.h"
#include "operations/settings/PreJobChecks.h"

// Connects the settings operations to the window's stores, links, write queue and dialogs.
// MakeSettingsParts builds the two lasting helpers, the EEPROM image writer and the point type
// sender, out of callbacks into the window. The image and waveform methods go through
// settingsParts_, which must therefore be set before they are called. The other operations are
// free functions that get their targets or callbacks afresh on each call. The helpers' callbacks
// capture the window, so they must not run once it is gone.
struct CQuenlo::SettingsParts {
    std::unique_ptr<EepromImageWriter> imageWriter;
    std::unique_ptr<PointTypeSender> pointType;
};

namespace {

// Compares pointers, not contents, and gives the position in the list: for boards {a, b, c}, b
// gives 1. A board that is not in the list gives -1.
int IndexOf(const std::vector<Cwinpcap*>& boards, const Cwinpcap* board)
{
    const auto it = std::find(boards.begin(), boards.end(), board);
    return it == boards.end() ? -1 : int(it - boards.begin());
}

}  // namespace

std::shared_ptr<CQuenlo::SettingsParts> CQuenlo::MakeSettingsParts()
{
    auto parts = std::make_shared<SettingsParts>();
    EepromImageWriter::Deps image;
    // A callback instead of a pointer, so the writer gets the main board of the moment it asks,
    // not the one present while the parts are built.
    image.board0 = [this] { return MainBoard(); };
    // Unlike the callbacks around it, this is fetched once, here, so the messages have to be ready
    // before the parts are made.
    image.settings = messages_.GetMessage(CParamStore::kSettingsMessage);
    image.queue = &writeQueue_;
    image.isLinkLost = [this] { return IsLinkLost(); };
    image.isLinkUp = [this] { return links_.IsLinkUp(); };
    image.messageBox = [this](const std::u16string& text, const std::u16string& caption, uint32_t style) {
        // The owner of this box is the host dialog, whereas the nozzle temperature question below
        // belongs to handle_.
        return setup_.prompts->MessageBox(text, caption, style, setup_.hostDialog);
    };
    image.log = [this](int code, const std::string& text) { WriteLog(code, text); };
    parts->imageWriter = std::make_unique<EepromImageWriter>(std::move(image));

    PointTypeSender::Deps point;
    point.boards = [this] { return Boards(); };
    point.codec = messages_.GetCodec();
    // Also fetched once at this point, like the codec above it, while the board list is asked for
    // again on each use.
    point.pointTypeMessage = messages_.GetMessage("点类型");
    point.writeEepromByte = [this](uint32_t address, uint32_t value, int32_t board) {
        return eeprom_.WriteEepromByte(address, value, board);
    };
    point.showMessage = [this](const std::string& zh, const std::string& en) { ShowMessage(zh, en, -1, false); };
    point.log = [this](int code, const std::string& text) { WriteLog(code, text); };
    parts->pointType = std::make_unique<PointTypeSender>(std::move(point));

    // This hook and the waveform callbacks after it are handed to config_ and to SetWaveformSeams,
    // not stored in the parts. They capture the window too, so it has to stay alive as long as
    // they can be called.
    config_.GetHooks().logBoardInformation = [this] { LogBoardInformation(); };
    // The waveform code names a board by pointer, but SendBoardWaveform takes a number, so the
    // pointer is looked up in the current list. A board that has left the list is passed on as -1,
    // and the result of the send is dropped.
    SetWaveformSeams(
        [this](Cwinpcap* board, int pointType) { SendBoardWaveform(1, pointType, IndexOf(Boards(), board)); },
        [this](int vsdNumber) { return AnyBoardPointTypeDiffers(vsdNumber); });
    return parts;
}

namespace {

// Built anew for each operation, so the codec and the settings message are the current ones. The
// log callback and the queue pointer refer to the window, so the result must not outlive it.
SettingsTargets Targets(CQuenlo& q)
{
    SettingsTargets t;
    t.codec = q.Messages().GetCodec();
    t.settings = q.Shortcuts().eepromSettings;
    t.queue = &q.WriteQueue();
    t.log = [&q](int code, const std::string& text) { q.WriteLog(code, text); };
    return t;
}

}  // namespace

int CQuenlo::ApplyChangedSettings(const std::vector<std::string>& names)
{
    return ::ApplyChangedSettings(Targets(*this), names, links_.GetBoardCount());
}

int CQuenlo::ApplyChangedSetting(_Message* message, const std::string& name, int board)
{
    return ::ApplyChangedSetting(Targets(*this), message, name, board);
}

int CQuenlo::EncodeParameterInto(_Message* message, uint8_t* buffer, const std::string& name)
{
    // The buffer comes without a length, so the caller has to provide enough room for the encoded
    // parameter.
    return ::EncodeParameterInto(*messages_.GetCodec(), message, buffer, name);
}

void CQuenlo::ResetStepNozzleNumbers() { ::ResetStepNozzleNumbers(Targets(*this), store_, writeBack_); }

void CQuenlo::SetStepFineTune(int value) { ::SetStepFineTune(Targets(*this), store_, writeBack_, value); }

bool CQuenlo::ExportParameters(const std::u16string& filterText)
{
    // Export shows its messages with onThread set to true; the import below passes false.
    return paramfiles::ExportParameters(*messages_.GetCodec(), shortcuts_.eepromSettings, filterText,
                                        [this](const std::string& zh, const std::string& en) { ShowMessage(zh, en, -1, true); });
}

int CQuenlo::ImportParameterFile()
{
    return paramfiles::LoadBinParameterFile(*messages_.GetCodec(), shortcuts_.eepromSettings,
                                            [this](const std::string& zh, const std::string& en) { ShowMessage(zh, en, -1, false); });
}

// Turns the yes or no of the import into the 0 for success and -1 for failure that this method's
// callers get.
int CQuenlo::ImportCinFile() { return clean_.ImportCinFileWithDialog() ? 0 : -1; }

bool CQuenlo::SaveCleanProceduresToBoard(const CleanProcedureTable& table)
{
    // The save returns a record, of which only the saved field reaches the caller. Explanations
    // for the user go through the message callback.
    return ::SaveCleanProceduresToBoard(clean_, *settingsParts_->imageWriter, shortcuts_.eepromSettings, table,
                                        [this](const std::string& zh, const std::string& en) { ShowMessage(zh, en, -1, false); })
        .saved;
}

bool CQuenlo::WriteEepromImageRange(int start, int end, const uint8_t* image)
{
    return settingsParts_->imageWriter->WriteEepromImageRange(start, end, image);
}

int CQuenlo::WriteEepromImageRanges(const std::vector<ImageRange>& ranges, const uint8_t* image)
{
    return settingsParts_->imageWriter->WriteEepromImageRanges(ranges, image);
}

bool CQuenlo::IsBlockWriteActive() const { return settingsParts_->imageWriter->IsBlockWriteActive(); }

bool CQuenlo::SendBoardWaveform(double parmtype, double pointType, int board)
{
    return settingsParts_->pointType->SendBoardWaveform(parmtype, pointType, board);
}

bool CQuenlo::SendBoardWaveformNoCheck(double parmtype, double pointType, int board)
{
    return settingsParts_->pointType->SendBoardWaveformNoCheck(parmtype, pointType, board);
}

void CQuenlo::ReapplyPrintSettings()
{
    ReapplyDeps deps;
    // A running print job or a cleaning counts as busy. As a callback it is evaluated when the
    // operation asks, so a job that starts in between is still seen.
    deps.busy = [this] { return state_.printJobRunning.load() != 0 || state_.cleaningState.load() != 0; };
    deps.isLinkLost = [this] { return IsLinkLost(); };
    deps.applyWaveformToAllBoards = [this] { ApplyWaveformToAllBoards(); };
    ::ReapplyPrintSettings(store_, deps);
}

bool CQuenlo::AnyBoardPointTypeDiffers(int pointType) { return ::AnyBoardPointTypeDiffers(Boards(), pointType); }

bool CQuenlo::ConfirmNozzleTemperature()
{
    NozzleTemperatureDeps deps;
    deps.patternPrinting = [this] { return state_.patternJob.load() != 0; };
    deps.anyHeadBelowMin = [this] { return IsAnyHeadBelowMinTemperature(); };
    deps.window = this;
    // Handed over as the address of the live alarm flag, so the check works on the window's own
    // flag and not on a copy.
    deps.errorAlarm = &state_.alarm;
    deps.messageBox = [this](const std::u16string& text, const std::u16string& caption, uint32_t style) {
        return setup_.prompts->MessageBox(text, caption, style, handle_);
    };
    deps.log = [this](int code, const std::string& text) { WriteLog(code, text); };
    return ::ConfirmNozzleTemperature(deps);
}

bool CQuenlo::RepairHeadBoards()
{
    HeadBoardRepairDeps deps;
    deps.boards = [this] { return Boards(); };
    deps.passLoopActive = [this] { return state_.passLoopActive.load() != 0; };
    deps.missedCycleCount = [this] { return links_.GetMissedCycles(); };
    return ::RepairHeadBoardCrc(deps);
}

int CQuenlo::ConvertVoltageCode(double code) const { return ::ConvertVoltageCode(code); }

double CQuenlo::GetHeadVoltageValue(int head, int board)
{
    Cwinpcap* link = links_.Board(board);
    // A board without a link gives 0.0, which a caller cannot tell from a head whose value is
    // really 0.
    return link != nullptr ? ::GetHeadVoltageValue(*link, head) : 0.0;
}

bool CQuenlo::SaveHeadVoltageCode(int index, double code)
{
    _Message* info = BoardInfo(0);
    // Without information for board 0 the id falls back to 0, and the save is still called with
    // it.
    const uint32_t id = info != nullptr ? CParamStore::ToUint32Wrapped(messages_.GetCodec()->getParmentValue(info, "m_board_id")) : 0;
    return ::SaveHeadVoltageCode(headVoltages_.data(), id, index, code);
}

void CQuenlo::LogBoardInformation()
{
    std::vector<BoardInfoSource> sources;
    // Taken once so that the loop bound and the pointers come from the same list. The position in
    // it also serves as the board number for BoardInfo.
    const std::vector<Cwinpcap*> boards = Boards();
    for (size_t i = 0; i < boards.size(); ++i) sources.push_back({boards[i], BoardInfo(int(i))});
    ::LogBoardInformation(*messages_.GetCodec(), sources, [this](int code, const std::string& text) { WriteLog(code, text); });
}
