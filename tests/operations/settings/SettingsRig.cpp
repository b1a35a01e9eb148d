/*
 * Joins simulated boards to the settings write path: changed settings go into a queue, and a
 * writer thread takes them out and writes single bytes through the EEPROM access to a board. The
 * constructor wires these parts but starts no thread. Callers connect first, then wait for the
 * reports if they depend on head data, and start the writer before they drain the queue.
 */
#include "tests/operations/settings/SettingsRig.h"

#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"

namespace settingstest {

namespace {

// Calling an empty std::function throws, so a missing configuration is replaced by one that
// changes nothing.
std::function<void(int, BoardSimConfig&)> OrNothing(const std::function<void(int, BoardSimConfig&)>& f)
{
    return f ? f : [](int, BoardSimConfig&) {};
}

}  // namespace

SettingsRig::SettingsRig(int boards, const std::function<void(int, BoardSimConfig&)>& configure)
    : rig(boards, OrNothing(configure)), codec(rig.messages->GetCodec()), settings(rig.messages->GetMessage("EEPROM设置"))
{
    access.SetBoards(rig.links->Boards());
    access.SetCodec(codec);
    // This message and the next are created here and released in the destructor, unlike settings,
    // which is borrowed from the rig.
    motionMsg = codec->create_msg_by_Name("运动控制");
    blockReadMsg = codec->create_msg_by_Name("连续读取");
    access.SetSharedMessages(motionMsg, blockReadMsg);
    access.SetLinkLostTest([this] { return rig.links->IsLinkLost(); });
    writeBack = std::make_unique<SettingsWriteBack>(codec, queue);
    writeBack->SetSettingsMessage(settings);
    writer = std::make_unique<EepromQueueWriter>(queue);
    writer->SetWriteByte([this](uint32_t a, uint32_t v, int32_t b) { return access.WriteEepromByte(a, v, b); });
    writer->SetLinkLostTest([this] { return rig.links->IsLinkLost(); });
    writer->SetLinkUpTest([this] { return rig.links->IsLinkUp(); });
}

SettingsRig::~SettingsRig()
{
    writer.reset();  // the queue thread goes before the links
    codec->ReleaseMessage(motionMsg);
    codec->ReleaseMessage(blockReadMsg);
}

// Returns false if the time runs out, which is certain when bytes are queued and the writer was
// not started.
bool SettingsRig::Drain(double seconds)
{
    return jobtest::Eventually([this] { return queue.GetEepromQueueSize() == 0 && queue.PendingWrites().empty(); },
                               seconds);
}

bool SettingsRig::WaitForReports()
{
    // A board names its printer variant in the acknowledgement of a command.
    for (Cwinpcap* link : rig.links->Boards()) link->SendStartPrintMessage();
    return jobtest::Eventually([this] {
        for (Cwinpcap* link : rig.links->Boards()) {
            // Zero counts as not yet reported, so a board configured with a zero head type or
            // pulse width makes this wait fail.
            if (link->GetParamValue("头板信息", "HeaderType") == 0) return false;
            const int heads = link->GetHeadCount();
            for (int h = 0; h < heads; ++h)
                if (link->GetParamValue("电压状态", "PluseWidth" + std::to_string(h)) == 0) return false;
        }
        return true;
    });
}

SettingsTargets SettingsRig::Targets()
{
    SettingsTargets t;
    t.codec = codec;
    t.settings = settings;
    t.queue = &queue;
    // The function captures this rig, so the targets must not be used after it is gone. The lock
    // lets other threads log while a test reads.
    t.log = [this](int, const std::string& text) {
        std::lock_guard<std::mutex> guard(logLock);
        log.push_back(text);
    };
    return t;
}

std::vector<std::string> SettingsRig::Logged()
{
    std::lock_guard<std::mutex> guard(logLock);
    return log;
}

}  // namespace settingstest
