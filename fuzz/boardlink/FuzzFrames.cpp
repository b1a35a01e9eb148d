// Received board frames into a link's dispatcher. The harness gives most inputs the board pattern
// and a valid checksum so that the fuzzer reaches the decoding behind the acceptance tests.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "codec/Decode.h"
#include "common/RawResource.h"

namespace {
std::string Resource(int id) {
    int length = 0;
    const auto data = LoadRawResource(id, length, true);
    return data ? std::string(reinterpret_cast<const char*>(data.get()), size_t(length)) : std::string();
}

Cwinpcap& Link() {
    static const std::unique_ptr<Decode> codec =
        Decode::FromText(Resource(Decode::kConfigResourceId), Resource(Decode::kSheetsResourceId));
    static Cwinpcap* link = [] {
        auto* l = new Cwinpcap();
        l->SetBoardIndex(-1);
        l->SetBoardNumber(1);
        l->SetCodec(codec.get());
        return l;
    }();
    return *link;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const bool seal = (data[0] & 1) == 0;
    const uint32_t wireExtra = data[1];
    RawFrame frame;
    frame.bytes.assign(data + 2, data + size);
    if (seal && frame.bytes.size() >= 20) {
        const uint8_t head[12] = {0x7B, 0x23, 0xFC, 0x98, 0x10, 0x99, 0x00, 0x00, 0x56, 0x78, 0x9A, 0xBC};
        for (size_t i = 0; i < 12; ++i) frame.bytes[i] = head[i];
        NetPacketHeader::SetChecksum(frame.bytes.data(), int32_t(frame.bytes.size() & ~size_t(3)));
    }
    frame.wireLength = uint32_t(frame.bytes.size()) + (wireExtra & 0x80 ? wireExtra : 0);
    Link().HandleReceivedFrame(frame);
    return 0;
}
