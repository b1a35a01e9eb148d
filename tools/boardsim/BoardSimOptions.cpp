/*
 * Turns the simulator's command line into a BoardSimOptions and supplies the help text. The parser
 * walks the arguments once, writing each value straight into the board configuration, the fault
 * plan or the program's own settings, with small helpers fetching and converting values. It stops
 * at the first bad argument and reports through the error string, which also carries the help
 * text. Options that are not given keep the defaults already in the structure. A new option needs
 * both a branch in the parser and a line in the help text.
 */
#include "tools/boardsim/BoardSimOptions.h"

#include <cstdlib>

#include "tools/boardsim/PanelSide.h"

namespace {

// Accepts the whole text or nothing: "12x" fails because end stops at the x. Base 0 lets the
// prefix choose the base, so "0x10" is 16 and "010" is 8.
bool ToLong(const std::string& text, long long& value)
{
    // Without this test an empty text would pass as 0, since strtoll would leave end on the
    // terminating null.
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 0);
    return end && *end == '\0';
}

// Same rule for fractions: "1.5" and "2e1" pass, "1.5s" does not. The empty text is refused for
// the same reason as in ToLong.
bool ToDouble(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end && *end == '\0';
}

} // namespace

std::string BoardSimUsage()
{
    return "usage: boardsim --adapter IFACE [options]\n"
           "  --board-byte N        board byte (default 0)\n"
           "  --status-ms N         status frame interval in ms (default 50, 0 = none)\n"
           "  --pcap FILE           write every frame in and out to FILE\n"
           "                        (also BOARDSIM_PCAP_DIR/boardsim-*.pcap when that is set)\n"
           "  --eeprom FILE         seed the EEPROM with FILE from address 0\n"
           "  --setting KEY=VALUE   write a setting of \"EEPROM设置\" over the seeded EEPROM (repeatable)\n"
           "  --eeprom-out FILE     write the whole EEPROM to FILE when the program ends\n"
           "  --report FILE         what the board printed (passes, frames, dots), every second\n"
           "  --report-eeprom A:N   the report also holds EEPROM bytes A to A+N-1 (repeatable)\n"
           "  --printer-type N      PrinterTypeAndCount reported in replies\n"
           "  --header-type N       head-board type reported in status frames\n"
           "  --header-version N    head-board version reported (0: the board never reports one)\n"
           "  --protect-waveforms   waveform areas need a lock frame before writes\n"
           "  --run-seconds S       stop after S seconds (default: until terminated)\n"
           "  --keys SCRIPT         panel keys pressed at set times: key@at+hold,... (seconds)\n"
           "                        (display lines the board is sent are written to stdout)\n"
           "  --keys-file FILE      whenever FILE appears, play the key script it holds from then\n"
           "                        on (the file is removed)\n"
           "faults:\n"
           "  --drop-incoming N     ignore the next N frames (-1: all)\n"
           "  --drop-replies N      lose the next N replies\n"
           "  --delay-ms N          send every reply N ms late\n"
           "  --corrupt N           flip a bit in the next N replies\n"
           "  --duplicate N         send the next N replies twice\n"
           "  --silent              send nothing\n"
           "                        (SIGUSR1 cuts the board off in both directions while it\n"
           "                        runs, SIGUSR2 joins it again)\n"
           "  --never-ack           perform commands but never acknowledge\n"
           "  --error-mark-on-signal BIT  SIGHUP raises BIT (0-31) of \"ErrorMarkWord\" in every\n"
           "                        reply from then on (a fault that stays until a restart)\n"
           "  --wrong-start OFF[:N] block reads answer OFF bytes off (N times, default always)\n"
           "  --stuck ADDR:MASK:VAL EEPROM bits under MASK at ADDR stay at VAL\n";
}

// Error must be empty on entry, because several range checks write their message only when nothing
// is there yet. After a false return, out may hold the options read before the bad one. A repeated
// option replaces its earlier value, except --setting, --report-eeprom, --error-mark-on-signal and
// --stuck, which add up.
bool ParseBoardSimOptions(const std::vector<std::string>& args, BoardSimOptions& out, std::string& error)
{
    for (size_t i = 0; i < args.size(); ++i) {
        // A reference to the element, so it still names the option in messages after next has
        // moved i on to the value.
        const std::string& a = args[i];
        // Moves i onto the value, so the loop's own step then goes past it. The value may begin
        // with a dash, which "--drop-incoming -1" depends on.
        auto next = [&](std::string& value) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        // Sets error itself on both failures, a missing value and a bad number, so callers add a
        // message only for a range of their own.
        auto number = [&](long long& value) {
            std::string text;
            if (!next(text))
                return false;
            if (!ToLong(text, value)) {
                error = a + ": not a number: " + text;
                return false;
            }
            return true;
        };
        long long n = 0;
        std::string text;
        if (a == "--adapter") {
            if (!next(out.adapter))
                return false;
        } else if (a == "--pcap") {
            if (!next(out.config.pcapPath))
                return false;
        } else if (a == "--eeprom") {
            if (!next(out.eepromImage))
                return false;
        } else if (a == "--setting") {
            EepromSetting setting;
            // The general message is used only if no more exact one was set, such as the missing
            // value reported by next. The comma expression sets the text and still yields false.
            if (!next(text) || !ParseEepromSetting(text, setting))
                return error.empty() ? (error = "--setting: KEY=VALUE", false) : false;
            out.eepromSettings.push_back(setting);
        } else if (a == "--eeprom-out") {
            if (!next(out.eepromOut))
                return false;
        } else if (a == "--report") {
            if (!next(out.reportPath))
                return false;
        } else if (a == "--report-eeprom") {
            if (!next(text))
                return false;
            const size_t colon = text.find(':');
            long long address = 0, count = 0;
            // The range must end within 65536 bytes: 65535:1 is accepted, 65535:2 is not. Both
            // parts may be hexadecimal, so 0x2800:16 means 16 bytes from 10240.
            if (colon == std::string::npos || !ToLong(text.substr(0, colon), address) ||
                !ToLong(text.substr(colon + 1), count) || address < 0 || count <= 0 || address + count > 65536) {
                error = "--report-eeprom: ADDRESS:COUNT";
                return false;
            }
            out.reportEeprom.emplace_back(uint32_t(address), uint32_t(count));
        } else if (a == "--keys") {
            if (!next(out.keyScript))
                return false;
            // Parsed here only to refuse a bad script at the start; what is kept is the text
            // itself.
            if (!KeyScript::Parse(out.keyScript)) {
                error = "boardsim: bad key script: " + out.keyScript;
                return false;
            }
        } else if (a == "--keys-file") {
            if (!next(out.keysFile))
                return false;
        } else if (a == "--board-byte") {
            if (!number(n) || n < 0 || n > 255)
                return error.empty() ? (error = "--board-byte: 0 to 255", false) : false;
            out.config.boardByte = uint8_t(n);
        } else if (a == "--status-ms") {
            if (!number(n) || n < 0)
                return error.empty() ? (error = "--status-ms: not negative", false) : false;
            // Milliseconds to seconds: 50 becomes 0.05. With 0 the board sends no status frames by
            // itself.
            out.config.statusInterval = double(n) / 1000.0;
        } else if (a == "--printer-type") {
            if (!number(n))
                return false;
            out.config.printerTypeAndCount = uint16_t(n);
        } else if (a == "--header-type") {
            if (!number(n))
                return false;
            out.config.headerType = uint16_t(n);
        } else if (a == "--header-version") {
            if (!number(n) || n < 0 || n > 0xFFFF)
                return error.empty() ? (error = "--header-version: 0 to 65535", false) : false;
            out.config.headerVersion = uint16_t(n);
        } else if (a == "--protect-waveforms") {
            out.config.waveformProtection = true;
        } else if (a == "--run-seconds") {
            if (!next(text) || !ToDouble(text, out.runSeconds))
                return error.empty() ? (error = "--run-seconds: not a number", false) : false;
        } else if (a == "--drop-incoming") {
            if (!number(n))
                return false;
            // Negative numbers are let through because -1 stands for all frames.
            out.faults.dropIncoming = int(n);
        } else if (a == "--drop-replies") {
            if (!number(n))
                return false;
            out.faults.dropReplies = int(n);
        } else if (a == "--delay-ms") {
            if (!number(n))
                return false;
            // Given in milliseconds and kept in seconds: 250 becomes 0.25.
            out.faults.replyDelaySeconds = double(n) / 1000.0;
        } else if (a == "--corrupt") {
            if (!number(n))
                return false;
            out.faults.corruptReplies = int(n);
        } else if (a == "--duplicate") {
            if (!number(n))
                return false;
            out.faults.duplicateReplies = int(n);
        } else if (a == "--silent") {
            out.faults.silent = true;
        } else if (a == "--never-ack") {
            out.faults.neverAcknowledge = true;
        } else if (a == "--error-mark-on-signal") {
            // The limit of 31 keeps the shift below within the 32-bit word.
            if (!number(n) || n < 0 || n > 31)
                return error.empty() ? (error = "--error-mark-on-signal: 0 to 31", false) : false;
            // Each use adds a bit: 3 and then 5 give 0x28.
            out.errorMarkOnSignal |= 1u << n;
        } else if (a == "--wrong-start") {
            if (!next(text))
                return false;
            const size_t colon = text.find(':');
            // The count stays -1, meaning always, when no colon follows: "-64" shifts every block
            // read, "4:2" only two of them.
            long long offset = 0, count = -1;
            // With no colon, substr(0, npos) is the whole text, so the same call serves both
            // forms.
            if (!ToLong(text.substr(0, colon), offset) ||
                (colon != std::string::npos && !ToLong(text.substr(colon + 1), count))) {
                error = "--wrong-start: OFFSET[:COUNT]";
                return false;
            }
            out.faults.wrongStartAddress = int(offset);
            out.faults.wrongStartCount = int(count);
        } else if (a == "--stuck") {
            if (!next(text))
                return false;
            const size_t c1 = text.find(':');
            // Searches for the second colon only if there was a first, so testing c2 alone covers
            // both missing.
            const size_t c2 = c1 == std::string::npos ? c1 : text.find(':', c1 + 1);
            long long addr = 0, mask = 0, value = 0;
            if (c2 == std::string::npos || !ToLong(text.substr(0, c1), addr) ||
                !ToLong(text.substr(c1 + 1, c2 - c1 - 1), mask) || !ToLong(text.substr(c2 + 1), value) || addr < 0 ||
                addr > 65535) {
                error = "--stuck: ADDR:MASK:VALUE";
                return false;
            }
            // Only the low 8 bits of mask and value are kept, as they apply to a single EEPROM
            // byte.
            out.faults.stuckBits.push_back({uint32_t(addr), uint8_t(mask), uint8_t(value)});
        } else if (a == "--help" || a == "-h") {
            // Help ends the parse like a failure, with the usage text as the message, so a caller
            // sees false here too.
            error = BoardSimUsage();
            return false;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    // Checked after the loop, so the adapter may stand anywhere on the line and --help works
    // without it.
    if (out.adapter.empty()) {
        error = "--adapter is required";
        return false;
    }
    return true;
}
