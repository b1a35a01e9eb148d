// Fuzzes the codec: frames decoded into a built-in message (even first byte; its upper bits pick
// the message), and definition
// texts loaded from the input (odd first byte: configuration XML, a zero byte, the workbook).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "codec/Decode.h"
#include "common/RawResource.h"

namespace {

std::string Resource(int id)
{
    int length = 0;
    const auto data = LoadRawResource(id, length, true);
    return data ? std::string(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length)) : std::string();
}

// Decodes, reads, sets and encodes message `pick` (modulo the message count).
void Exercise(Decode& codec, int pick, const uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);   // a zero-terminated copy
    static uint8_t raw[kRawBufferSize];
    // A codec without messages is skipped; the modulo below would divide by zero.
    if (codec.get_Messagecount() > 0) {
        _Message* msg = codec.create_msg_by_ID(pick % codec.get_Messagecount());
        if (!msg)
            return;
        codec.decode_msg(msg, data, size);
        for (int i = 0; i < codec.getParmCount(msg); ++i) {
            (void)codec.getParmentResult(msg, i);
            (void)codec.getParmentNumberString(msg, i);
            (void)codec.getParmentResultDataString(msg, i);
            (void)codec.getParmentValue(msg, i);
            (void)codec.getParmentResult64(msg, codec.get_markid(msg, i));
            (void)codec.IsInLimit(msg, i);
        }
        // This encoding takes the values as the decode left them; the one below follows two setter
        // calls that use the input as value text.
        codec.recode_msg(msg, raw);
        if (codec.getParmCount(msg) > 0) {
            // The input size picks the parameter to set: with 5 parameters and 13 bytes it is
            // index 3.
            const int index = static_cast<int>(size % static_cast<std::size_t>(codec.getParmCount(msg)));
            codec.setValue(msg, index, text.c_str());
            codec.setValueByNumberString(msg, index, text.c_str());
            codec.recode_msg(msg, raw, index);
            (void)codec.getParmentResult(msg, index);
        }
        codec.ReleaseMessage(msg);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte is a selector, not frame data: 7 has bit 0 set, so the input holds
    // definitions, and 7 >> 1 = 3 picks the message.
    const bool definitions = data[0] & 1;
    const int pick = data[0] >> 1;
    ++data;
    --size;
    if (definitions) {
        const std::string_view input(reinterpret_cast<const char*>(data), size);
        const std::size_t cut = input.find('\0');
        const std::string_view xml = input.substr(0, cut);
        // Without a zero byte the whole input is XML and the workbook text is empty.
        const std::string_view sheets = cut == std::string_view::npos ? std::string_view() : input.substr(cut + 1);
        auto codec = Decode::FromText(xml, sheets);
        // A codec built from the input gets the same bytes again as its frame; a null one leaves
        // nothing to exercise.
        if (codec)
            Exercise(*codec, pick, data, size);
        return 0;
    }
    // Built on the first frame input and kept for the process, so later inputs run on the same
    // codec object.
    static const std::unique_ptr<Decode> builtIn = Decode::FromText(Resource(219), Resource(220));
    Exercise(*builtIn, pick, data, size);
    return 0;
}
