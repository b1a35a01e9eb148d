// Head voltage codes in percent and the file of the last codes, read back by an independent
// reader (python3, struct '<128h').
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <sstream>
#include <vector>

#include "boardlink/link/Cwinpcap.h"
#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "operations/settings/HeadVoltageCodes.h"
#include "platform/os/Files.h"
#include "tests/common/ProgramFolderFixture.h"

// POSIX leaves this declaration to the program. It hands the test's own environment to the python3
// child.
extern char** environ;

namespace {

class HeadVoltageCodes : public ProgramFolderTest {};

// The file's 128 values as python3 reads them; empty when it could not run.
std::vector<int> ReadWithPython(const std::string& path, const std::string& scratch)
{
    // The path is an argument of its own and no shell is involved, so it needs no quoting. After
    // "-c" python3 sees it as sys.argv[1].
    std::vector<std::string> argv{"python3", "-c",
                                  "import struct,sys;print(*struct.unpack('<128h',open(sys.argv[1],'rb').read()))",
                                  path};
    // These pointers refer to the strings in argv, which must stay alive and unchanged until the
    // spawn. The list has to end with a null pointer.
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 1 is the child's standard output. Truncating the scratch file keeps the output of
    // an earlier run from being read as this one's.
    posix_spawn_file_actions_addopen(&actions, 1, scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    // The result is an error number, with 0 for success; errno is not the place to look here.
    const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return {};
    int status = 0;
    // A signal can interrupt the wait, which is then repeated. Other failures end the loop.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // unpack raises an error unless the file has exactly 256 bytes, so a wrong size also ends in
    // an empty result.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    std::string text;
    platform::ReadFile(scratch, text);
    std::istringstream in(text);
    std::vector<int> values;
    for (int v; in >> v;) values.push_back(v);
    return values;
}

TEST_F(HeadVoltageCodes, CodesInPercent)
{
    MessageSet set;
    Cwinpcap link;
    link.SetCodec(set.GetCodec());
    struct Case {
        double code;
        int percent;
        double value;
    };
    // Codes 40 and 41 lie on either side of the change of scale. The expected values fit code / 40
    // * 100 up to 40 and (code - 179) / 1.54 above it, each plus 0.5: 20 gives 50.5 and 255 gives
    // 49.85. The whole percent is cut toward zero, so -89.11 becomes -89 and not -90.
    const Case cases[] = {{40, 100, 100.5}, {41, -89, -89.1103896}, {255, 49, 49.8506494}, {20, 50, 50.5}, {0, 0, 0.5}};
    int head = 0;
    for (const Case& c : cases) {
        EXPECT_EQ(ConvertVoltageCode(c.code), c.percent) << c.code;
        // Each case uses another head's field, so a read from the wrong head would return another
        // case's value.
        set.GetCodec()->setValue(link.GetMessage("电压状态"), "PluseWidth" + std::to_string(head), c.code);
        EXPECT_NEAR(GetHeadVoltageValue(link, head), c.value, 1e-6) << c.code;
        ++head;
    }
}

TEST_F(HeadVoltageCodes, TheSavedTableReadsBackAsLittleEndianShorts)
{
    std::array<uint8_t, kHeadVoltageTableBytes> table{};
    // The fraction is dropped: 256.9 is stored as 256, or 0x0100, which is byte 0 followed by byte
    // 1.
    ASSERT_TRUE(SaveHeadVoltageCode(table.data(), 123, 0, 256.9));
    ASSERT_TRUE(SaveHeadVoltageCode(table.data(), 123, 5, 20));
    // Index 127 is the last of the 128 slots. 128 and -1 are refused, and the full comparison
    // below shows that they changed no value in the file.
    ASSERT_TRUE(SaveHeadVoltageCode(table.data(), 123, 127, -3));
    EXPECT_FALSE(SaveHeadVoltageCode(table.data(), 123, 128, 7));
    EXPECT_FALSE(SaveHeadVoltageCode(table.data(), 123, -1, 7));
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[1], 1);

    const std::string path = Data("temp/Voltage/123");
    EXPECT_EQ(HeadVoltageFilePath(123), path);
    std::string bytes;
    ASSERT_TRUE(platform::ReadFile(path, bytes));
    EXPECT_EQ(bytes.size(), 256u);
    const std::vector<int> values = ReadWithPython(path, Data("scratch.txt"));
    ASSERT_EQ(values.size(), 128u) << "python3 did not read the file";
    // Slots that were never saved must read as 0, as in the zeroed table.
    std::vector<int> expected(128, 0);
    expected[0] = 256;
    expected[5] = 20;
    // A negative code survives because the values are signed; read as unsigned, -3 would be 65533.
    expected[127] = -3;
    EXPECT_EQ(values, expected);
}

TEST_F(HeadVoltageCodes, VoltageCountPerHead)
{
    MessageSet set;
    CParamStore store;
    store.SetCodec(set.GetMap(), set.GetCodec());
    // Of these settings just 1 means four voltages per head; 0 and 255 both fall back to one.
    for (auto [setting, count] : {std::pair{1.0, 4.0}, std::pair{0.0, 1.0}, std::pair{255.0, 1.0}}) {
        set.GetCodec()->setValue(set.GetMessage("EEPROM设置"), "m_header_board_voltage_count", setting);
        EXPECT_EQ(store.GetVoltageCountPerHead(), count) << setting;
    }
}

}  // namespace
