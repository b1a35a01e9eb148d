/*
 * Converts UTF-8 text to one blank-padded 16-byte GBK display line and sends it to a line address
 * as the four data words of a command frame.
 */
#include "boardlink/link/PanelText.h"

#include <cstring>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/link/NetPacketHeader.h"
#include "common/TextConvert.h"

namespace {
// A GBK lead byte starts a two-byte character.
bool IsGbkLead(uint8_t b) { return b >= 0x81 && b <= 0xFE; }
}  // namespace

void PadPanelText16(uint8_t* out16, std::string_view gbkText)
{
    std::memset(out16, ' ', kPanelLineBytes);
    size_t i = 0;
    while (i < gbkText.size()) {
        // A lead byte that is the last byte of the text counts as one byte, so the copy does not
        // read past the end.
        const size_t width = IsGbkLead(uint8_t(gbkText[i])) && i + 1 < gbkText.size() ? 2 : 1;
        // Stops instead of skipping ahead: after 15 one-byte characters a two-byte one gives 15 +
        // 2 = 17, so byte 15 stays blank and the later text is dropped.
        if (i + width > kPanelLineBytes)
            break;
        std::memcpy(out16 + i, gbkText.data() + i, width);
        i += width;
    }
}

std::array<uint8_t, kPanelLineBytes> PadPanelText16(std::string_view gbkText)
{
    std::array<uint8_t, kPanelLineBytes> out{};
    PadPanelText16(out.data(), gbkText);
    return out;
}

void Cwinpcap::SendPanelText(int unused, uint16_t address, const std::string& text)
{
    (void)unused;
    uint8_t padded[kPanelLineBytes];
    PadPanelText16(padded, Utf8ToGbk(text));
    // Read as little-endian words and written big-endian: each group of four bytes is reversed.
    uint32_t words[4];
    // The bytes 'A', 'B', 'C', 'D' become the word 0x44434241.
    for (int w = 0; w < 4; ++w)
        words[w] = uint32_t(padded[4 * w]) | uint32_t(padded[4 * w + 1]) << 8 | uint32_t(padded[4 * w + 2]) << 16 |
                   uint32_t(padded[4 * w + 3]) << 24;
    uint8_t frame[88] = {};
    NetPacketHeader::MakeCommand(frame, address, words[0], words[1], words[2], words[3]);
    SendPacketWithRetry(frame, sizeof frame);
}
