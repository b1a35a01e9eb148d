// Header reading as one table of files, and the resolution check against the printer.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "tests/mainwindow/JobViewFixture.h"
#include "common/AesEcb.h"
#include "common/CipherKeys.h"
#include "common/DataCipher.h"
#include "mainwindow/joblist/JobHeaderReader.h"
#include "mainwindow/WindowSetup.h"

namespace jobview_test {
namespace {

// Builds a header in the layout shared by the fyft and 5555 tags, each field a little-endian word.
// The x resolution sits at byte 4 here, not at 24 as in the own layout. Bytes per line round up to
// whole bytes at 2 bits per pixel: width 100 gives (200 + 7) / 8 = 25. Only 48 bytes count as
// header, but the buffer has 84 so that Enciphered can work on its first 80.
std::vector<uint8_t> Legacy(uint32_t tag, uint32_t xDpi, uint32_t yDpi, uint32_t width, uint32_t height)
{
    std::vector<uint8_t> bytes(84, 0);
    PrnStoreLe32(&bytes[0], tag);
    PrnStoreLe32(&bytes[4], xDpi);
    PrnStoreLe32(&bytes[8], yDpi);
    PrnStoreLe32(&bytes[12], (width * 2 + 7) / 8);
    PrnStoreLe32(&bytes[16], height);
    PrnStoreLe32(&bytes[20], width);
    PrnStoreLe32(&bytes[28], 4);
    PrnStoreLe32(&bytes[32], 2);
    return bytes;
}

// Enciphers the first 80 bytes in place as five separate AES blocks of 16, so the input must hold
// at least 80 bytes. Bytes 80 to 83 of an 84-byte header do not fill a block and stay plain, as
// does whatever follows. The vector is taken by value, which leaves the caller's copy plain.
std::vector<uint8_t> Enciphered(std::vector<uint8_t> bytes)
{
    uint8_t key[16];
    GetPrnHeaderKey(key);
    for (int off = 0; off < 80; off += 16)
        AesEncryptEcb(key, 16, &bytes[size_t(off)], &bytes[size_t(off)], 16);
    return bytes;
}

// One file and the header expected from it. When read is false the fields after it are not
// compared. In a file that is read, a rawTag of 0 means the stored tag is ciphertext and must only
// differ from the plain one.
struct HeaderCase {
    const char* what;
    std::vector<uint8_t> file;
    bool read;
    uint32_t tag, rawTag, size, xDpi, yDpi, width, height;
};

using JobHeaderReader = JobViewTest;

TEST_F(JobHeaderReader, ReadsEveryLayoutIntoTheOwnOne)
{
    PRN_HEADER duzi = Header(300, 200, 360, 1200, kPrnMagicDUZI);
    // DUZI has its own order: width and height come at 8 and 12, before the resolutions at 24 and
    // 28, and bytes per line is at 36.
    std::vector<uint8_t> duziFile(64, 0);
    PrnStoreLe32(&duziFile[0], kPrnMagicDUZI);
    PrnStoreLe32(&duziFile[8], duzi.width);
    PrnStoreLe32(&duziFile[12], duzi.height);
    PrnStoreLe32(&duziFile[16], 4);
    PrnStoreLe32(&duziFile[20], 2);
    PrnStoreLe32(&duziFile[24], duzi.xDpi);
    PrnStoreLe32(&duziFile[28], duzi.yDpi);
    PrnStoreLe32(&duziFile[36], duzi.bytesPerLine);
    std::vector<uint8_t> zeroTag = Legacy(0, 720, 600, 100, 50);
    // What a first word of 0 turns into: the file is deciphered before its tag is tested.
    std::vector<uint8_t> zeroDeciphered = zeroTag;
    DecryptPrnHeader(zeroDeciphered.data());
    // The "first word 0" case expects a refusal, which holds only while the deciphered bytes do
    // not happen to form a known tag. A change of key could break that, and this stops the test
    // before the table misleads.
    ASSERT_FALSE(IsKnownPrnMagic(zeroDeciphered.data()));

    // The plain and enciphered VKDR rows expect the same fields and size 84, so enciphering may
    // show only in the raw tag. The other layouts report size 48.
    const HeaderCase cases[] = {
        {"plain VKDR", HeaderFile(Header(1000, 500, 720, 600), 8), true, kPrnMagicVKDR, kPrnMagicVKDR, 84, 720, 600, 1000, 500},
        {"enciphered VKDR", Enciphered(HeaderFile(Header(1000, 500, 720, 600), 8)), true, kPrnMagicVKDR, 0, 84, 720, 600, 1000, 500},
        {"legacy fyft", Legacy(kPrnMagicFyft, 720, 1200, 640, 480), true, kPrnMagicFyft, kPrnMagicFyft, 48, 720, 1200, 640, 480},
        {"legacy 5555", Legacy(kPrnMagic5555, 360, 600, 64, 48), true, kPrnMagic5555, kPrnMagic5555, 48, 360, 600, 64, 48},
        {"DUZI", duziFile, true, kPrnMagicDUZI, kPrnMagicDUZI, 48, 360, 1200, 300, 200},
        {"first word 0", zeroTag, false, 0, 0, 0, 0, 0, 0, 0},
        {"unknown tag", std::vector<uint8_t>(84, 0x41), false, 0, 0x41414141, 0, 0, 0, 0, 0},
        {"shorter than 16 bytes", std::vector<uint8_t>{'V', 'K', 'D', 'R'}, false, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Exe("case.prn");
        WriteBytes(path, c.file);
        // Filled with ones beforehand, so that a refused read can be seen to leave the header
        // alone.
        PRN_HEADER header = Header(1, 1, 1, 1);
        uint32_t rawTag = 0xFFFFFFFF, size = 0;
        ASSERT_EQ(ReadJobHeader(path, header, &rawTag, &size), c.read);
        if (!c.read) {
            EXPECT_EQ(header.width, 1u);  // unchanged
            continue;
        }
        if (c.rawTag != 0)
            EXPECT_EQ(rawTag, c.rawTag);
        else
            EXPECT_NE(rawTag, kPrnMagicVKDR);
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(header.magic, c.tag);
        EXPECT_EQ(header.xDpi, c.xDpi);  // the word at 24
        EXPECT_EQ(header.yDpi, c.yDpi);
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        EXPECT_EQ(header.channels, 4u);
        EXPECT_EQ(header.bitsPerPixel, 2u);
        // The short layouts must leave these two fields 0, with no words of the foreign layout in
        // them.
        if (c.size == 48) {
            EXPECT_EQ(header.reserved4, 0u);
            EXPECT_EQ(header.reserved44, 0u);
        }
    }
}

// The jobs a window start keeps: every header the reader reads, enciphered ones too.
TEST_F(JobHeaderReader, WindowStartKeepsEncipheredJobsAndDropsUnreadableOnes)
{
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        bool kept;
    } files[] = {
        {"plain.prn", HeaderFile(Header(100, 50, 720, 600), 8), true},
        {"enciphered.prn", Enciphered(HeaderFile(Header(100, 50, 720, 600), 8)), true},
        {"enciphered-fyft.prn", Enciphered(Legacy(kPrnMagicFyft, 720, 1200, 64, 48)), true},
        {"unknown.prn", std::vector<uint8_t>(84, 0x41), false},
    };
    // This local list hides the fixture's member of the same name.
    JobList list;
    for (const auto& f : files) {
        WriteBytes(Exe(f.name), f.file);
        list.Append(Job(f.name, Exe(f.name)));
    }
    // This path is never written, so it stands for a job whose file has vanished. With unknown.prn
    // it makes the two drops out of five jobs, and the three left must keep their order.
    list.Append(Job("gone.prn", Exe("gone.prn")));
    EXPECT_EQ(DropUnreadableJobs(list), 2);
    std::vector<std::string> kept;
    for (int i = 0; i < list.GetCount(); ++i)
        kept.push_back(list.GetTask(i)->file_path);
    EXPECT_EQ(kept, (std::vector<std::string>{Exe("plain.prn"), Exe("enciphered.prn"), Exe("enciphered-fyft.prn")}));
}

TEST_F(JobHeaderReader, AFileThatCannotBeOpenedIsRefused)
{
    PRN_HEADER header = Header(5, 5, 5, 5);
    EXPECT_FALSE(ReadPrnHeader(Exe("missing.prn"), header));
    EXPECT_EQ(header.width, 5u);
    EXPECT_TRUE(IsKnownPrnTag("fyft"));
    const uint8_t zero[4] = {};
    EXPECT_FALSE(IsKnownPrnTag(zero));
}

// One job and printer pair with the refusal expected. The width comes last with a default, so only
// the row that tests a width of 0 has to give it.
struct ResolutionCase {
    const char* what;
    uint32_t x, y;
    double p, e;
    int g;
    bool is8C1G;
    const char* message;  // English; null: accepted
    uint32_t width = 100;
};

TEST(JobResolution, ChecksTheJobAgainstThePrinter)
{
    const char* xy = "The x, y direction resolution does not match!";
    // The flag does not switch off every check: 720 x 500 passes with it on one group, while 720 x
    // 1000 on two groups is still refused, for y alone. A 0 from the printer and a 0 in the job's
    // header give different messages.
    const ResolutionCase cases[] = {
        {"720 x 600 on 720, one group", 720, 600, 720, 720, 1, false, nullptr},
        {"720 x 500 on 720, one group", 720, 500, 720, 720, 1, false, xy},
        {"8C1G skips the product test", 720, 500, 720, 720, 1, true, nullptr},
        {"two groups, 1440 x 600", 1440, 600, 720, 720, 2, false, nullptr},
        {"two groups, x not a multiple of P", 360, 1200, 720, 720, 2, false, "The x direction resolution does not match!"},
        {"two groups, y off, x not P", 1080, 400, 720, 720, 2, false, xy},
        {"8C1G two groups, y off", 720, 1000, 720, 720, 2, true, "The y direction resolution does not match!"},
        {"P of 0", 720, 600, 0, 720, 1, false, "The printer reports a resolution or head group count of 0; the job cannot be checked!"},
        {"G of 0", 720, 600, 720, 720, 0, false, "The printer reports a resolution or head group count of 0; the job cannot be checked!"},
        {"y resolution 0", 720, 0, 720, 720, 1, false, "The print job's header is not valid!"},
        {"width 0", 720, 600, 720, 720, 1, false, "The print job's header is not valid!", 0},
    };
    for (const ResolutionCase& c : cases) {
        SCOPED_TRACE(c.what);
        const PRN_HEADER header = Header(c.width, 100, c.x, c.y);
        const std::optional<JobRefusal> refusal = CheckJobResolution(header, PrinterResolution{c.p, c.e, c.g, c.is8C1G});
        if (c.message == nullptr) {
            EXPECT_FALSE(refusal.has_value()) << (refusal ? refusal->english : "");
        } else {
            // Must be an ASSERT, because the lines below dereference the optional.
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->english, c.message);
            // The Chinese text only has to be present; its wording is not pinned here.
            EXPECT_FALSE(refusal->chinese.empty());
        }
    }
}

}  // namespace
}  // namespace jobview_test
