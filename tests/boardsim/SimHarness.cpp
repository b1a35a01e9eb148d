/*
 * Plays the PC towards a simulated board over a pair of in-memory ports. A message is filled by
 * name, encoded, stamped and sent, and the board is then polled in the same call, so its answers
 * are already waiting for Take when a send returns. Time is the plain member now, which a test
 * moves by hand.
 */
#include "SimHarness.h"

#include "boardlink/link/NetPacketHeader.h"
#include "tools/boardsim/BoardDefinitions.h"

#include <stdexcept>

BoardSimConfig SimHarness::QuietConfig()
{
    BoardSimConfig c;
    c.statusInterval = 0;
    return c;
}

// The board gets references to the wire and the codec, so both must exist first. Its clock
// captures this and reads now at each call, so the harness must not be moved after construction.
SimHarness::SimHarness(BoardSimConfig config)
{
    codec = LoadBoardDefinitions();
    if (!codec)
        throw std::runtime_error("definitions do not load");
    auto ends = MemoryPort::CreatePair("sim0");
    pc = std::move(ends.first);
    wire = std::move(ends.second);
    boardByte = config.boardByte;
    board = std::make_unique<BoardSim>(*wire, *codec, config, [this] { return now; });
}

void SimHarness::SendMessage(const std::string& name, const std::vector<std::pair<std::string, double>>& values,
                             uint32_t sequence)
{
    _Message* m = codec->create_msg_by_Name(name);
    if (!m)
        throw std::runtime_error("no message " + name);
    for (const auto& [key, value] : values)
        codec->setValue(m, key, value);
    std::vector<uint8_t> frame(size_t(codec->getMsgRawLength(m)), 0);
    codec->recode_msg(m, frame.data());
    codec->ReleaseMessage(m);
    SendRaw(std::move(frame), sequence);
}

// The checksum comes last because sequence and addresses change bytes of the frame it is computed
// over.
void SimHarness::SendRaw(std::vector<uint8_t> frame, uint32_t sequence)
{
    NetPacketHeader::SetSequence(frame.data(), sequence);
    NetPacketHeader::StampAddresses(frame.data(), boardByte, pcWord);
    NetPacketHeader::SetChecksum(frame.data(), int32_t(frame.size()));
    pc->Send(frame.data(), frame.size());
    Step();
}

void SimHarness::Step()
{
    while (board->Poll(0) == 1) {
    }
}

std::vector<std::vector<uint8_t>> SimHarness::Take()
{
    std::vector<std::vector<uint8_t>> out;
    RawFrame f;
    while (pc->Receive(f, 0) == 1)
        out.push_back(f.bytes);
    return out;
}

std::vector<std::vector<uint8_t>> SimHarness::OfType(const std::vector<std::vector<uint8_t>>& frames, uint16_t type)
{
    // The size test comes first so that the type is not read from a frame shorter than 16 bytes.
    std::vector<std::vector<uint8_t>> out;
    for (const auto& f : frames)
        if (f.size() >= 16 && NetPacketHeader::GetType(f.data()) == type)
            out.push_back(f);
    return out;
}

double SimHarness::Field(const std::string& message, const std::vector<uint8_t>& frame, const std::string& key)
{
    _Message* m = codec->create_msg_by_Name(message);
    if (!m)
        throw std::runtime_error("no message " + message);
    codec->decode_msg(m, frame.data(), frame.size());
    // Read before the message is released.
    const double v = codec->getParmentValue(m, key);
    codec->ReleaseMessage(m);
    return v;
}
