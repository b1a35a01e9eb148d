// The discarded-nozzle flags and "NozzleDis.json": loading what other writers left, the merge
// save, the table the job reads, and saves that readers in another process never see half done.
#include <gtest/gtest.h>
#include <json/json.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "platform/os/Paths.h"
#include "settings/NozzleDiscard.h"
#include "tests/BuildPaths.h"

namespace {

// Gives each test its own temporary folder and points the program's executable folder at it, so a
// NozzleDiscardFlags built in the test loads and saves NozzleDis.json there. A test usually writes
// a starting file, builds the object, changes flags and saves, then examines the result. The file
// is judged as raw bytes through Read, as jsoncpp sees it through Parsed, and by a separate Python
// process. A second object over the same folder shows what a restart would load. The folder
// override has to be in place before the first object is built.
class NozzleDiscard : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the trailing X characters in place, so the template has to be a
        // writable array.
        char name[] = "/tmp/nozzle_discard_XXXXXX";
        ASSERT_NE(::mkdtemp(name), nullptr);
        dir_ = name;
        platform::SetExeDirOverride(dir_);
        path_ = dir_ + "/NozzleDis.json";
    }
    void TearDown() override {
        platform::SetExeDirOverride("");
        std::filesystem::remove_all(dir_);
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a test builds its flags. Earlier content is replaced.
    void Write(const std::string& bytes) { std::ofstream(path_, std::ios::binary) << bytes; }
    std::string Read() const {
        std::ifstream in(path_, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    Json::Value Parsed() const {
        Json::Value root;
        std::istringstream in(Read());
        // A parse failure is recorded without stopping the test, so the caller's own checks still
        // run on whatever was parsed.
        EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &root, nullptr));
        return root;
    }
    std::string Python() const {
        // Standard error is merged into the output, so a Python traceback breaks the comparison
        // with the expected text and shows up in the failure message.
        const std::string command =
            "python3 '" + std::string(ZORVIK_SOURCE_DIR) + "/tests/settings/nozzle_reader.py' '" + path_ + "' 2>&1";
        std::string out;
        std::FILE* p = ::popen(command.c_str(), "r");
        char buffer[256];
        // Lines longer than the buffer arrive in pieces and are joined here. If popen failed, the
        // result is an empty string.
        while (p && std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        if (p)
            ::pclose(p);
        return out;
    }
    std::string dir_, path_;
};

TEST_F(NozzleDiscard, NoFileGivesZerosAndTheFirstSaveWritesEveryRow) {
    NozzleDiscardFlags flags(4);
    for (const std::string& row : flags.RowNames())
        for (int f : flags.GetRow(row))
            ASSERT_EQ(f, 0);
    ASSERT_TRUE(flags.SaveToJson());
    const Json::Value root = Parsed();
    // Four heads with two rows each in four colours make 32 rows, the same number the Python
    // reader prints.
    ASSERT_EQ(root.size(), 4u * 2 * 4);
    EXPECT_EQ(root["K4-2"].size(), 400u);
    EXPECT_EQ(Python(), "32\n");
    EXPECT_EQ(Read().back(), '\n');
    // The file is compact JSON: no space anywhere, and one line end after the closing brace.
    EXPECT_EQ(Read().find(' '), std::string::npos);
}

TEST_F(NozzleDiscard, LoadTakesWhatOtherWritersLeftAndSaveKeepsForeignRows) {
    Json::Value root(Json::objectValue);
    // The row is 100 entries longer than a row may be. Odd positions hold 1, so entries 1 and 399
    // prove that the first 400 are kept in place.
    for (int j = 0; j < 500; ++j)
        root["Y1-1"].append(j % 2);
    // Of these four entries, true loads as 1 and 2.9 as 2, while the string "1" and the null load
    // as 0.
    root["M1-2"].append(true);
    root["M1-2"].append(2.9);
    root["M1-2"].append("1");
    root["M1-2"].append(Json::Value());
    root["C1-1"] = "not a list";
    // Head 5 lies outside the four heads of this object, so its rows are foreign: the save must
    // carry them over as they are, without padding them to 400 entries.
    root["Y5-1"].append(1);
    root["Y5-2"].append(0);
    Write(Json::writeString(Json::StreamWriterBuilder(), root));

    NozzleDiscardFlags flags(4);
    EXPECT_EQ(flags.GetRow("Y1-1")[1], 1);
    EXPECT_EQ(flags.GetRow("Y1-1")[399], 1);
    const auto m = flags.GetRow("M1-2");
    EXPECT_EQ(m[0], 1);
    EXPECT_EQ(m[1], 2);  // a fraction is cut
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[3], 0);
    EXPECT_EQ(flags.GetRow("C1-1")[0], 0);
    ASSERT_TRUE(flags.SaveToJson());
    const Json::Value saved = Parsed();
    EXPECT_EQ(saved["Y1-1"].size(), 400u);
    EXPECT_TRUE(saved["C1-1"].isArray());
    EXPECT_EQ(saved["Y5-1"][0].asInt(), 1);
    EXPECT_EQ(saved["Y5-2"].size(), 1u);
    // The 32 rows of four heads plus the two foreign rows Y5-1 and Y5-2.
    EXPECT_EQ(saved.size(), 34u);
}

TEST_F(NozzleDiscard, BrokenOrNonObjectFilesLoadAsZerosAndAreRewritten) {
    // Cut off in mid-array, a list instead of an object, no bytes at all, and a valid object
    // behind a comment line. The parser accepts comments, so only the last one yields a 1.
    for (const char* bytes : {"{\"Y1-1\":[1,1", "[1,2,3]\n", "", "// note\n{\"Y1-1\":[1]}\n"}) {
        SCOPED_TRACE(bytes);
        Write(bytes);
        NozzleDiscardFlags flags(1);
        const bool commented = std::string(bytes).rfind("//", 0) == 0;
        EXPECT_EQ(flags.GetRow("Y1-1")[0], commented ? 1 : 0);
        ASSERT_TRUE(flags.SaveToJson());
        EXPECT_EQ(Python(), "8\n");
    }
}

// A damaged file nested far past the parser's stack limit loads as zeros, is logged, and the
// next save writes a whole file again.
TEST_F(NozzleDiscard, DeeplyNestedFileLoadsAsZerosWithoutEndingTheProgram) {
    // The first text is balanced and fails on its depth alone; the second also lacks keys and
    // closing braces.
    for (const std::string& bytes : {"{\"Y1-1\":" + std::string(200000, '[') + std::string(200000, ']') + "}",
                                     std::string(200000, '{')}) {
        Write(bytes);
        NozzleDiscardFlags flags(1);
        EXPECT_EQ(flags.GetRow("Y1-1")[0], 0);
        ASSERT_TRUE(flags.SaveToJson());
        EXPECT_EQ(Python(), "8\n");
    }
}

TEST_F(NozzleDiscard, RowsOfTwoHeadsAndTheTableTheJobReads) {
    NozzleDiscardFlags flags(2);
    // The order is colour first, then head, then the "-1" row before the "-2" row.
    const std::vector<std::string> expect = {"Y1-1", "Y1-2", "Y2-1", "Y2-2", "M1-1", "M1-2", "M2-1", "M2-2",
                                             "C1-1", "C1-2", "C2-1", "C2-2", "K1-1", "K1-2", "K2-1", "K2-2"};
    EXPECT_EQ(flags.RowNames(), expect);
    // Nozzles are counted from 1, so 400 is the last valid one. An unknown row or a nozzle past
    // the end returns false, and the counts below show that it changes nothing.
    ASSERT_TRUE(flags.Toggle("Y1-2", 1));
    ASSERT_TRUE(flags.Toggle("K2-1", 400));
    EXPECT_FALSE(flags.Toggle("K3-1", 1));
    EXPECT_FALSE(flags.Toggle("K2-1", 401));
    const NozzleDiscardTable table = flags.GetDiscardTable();
    ASSERT_EQ(table.size(), 4u);
    for (const auto& [colour, v] : table)
        EXPECT_EQ(v.size(), 1600u);
    // A colour's list holds 800 entries per head with its two rows interleaved: the index is 800 *
    // (head - 1) + 2 * (nozzle - 1), plus 1 for the "-2" row. Nozzle 400 of K2-1 therefore lands
    // on 800 + 798 = 1598.
    const std::vector<int>& y = table.at(u"Y");
    EXPECT_EQ(y[0], 0);
    EXPECT_EQ(y[1], 1);  // nozzle 1 of Y1-2
    EXPECT_EQ(std::count(y.begin(), y.end(), 1), 1);
    const std::vector<int>& k = table.at(u"K");
    EXPECT_EQ(k[800 + 2 * 399], 1);  // head 2, nozzle 400 of its "-1" row
    EXPECT_EQ(std::count(k.begin(), k.end(), 1), 1);
}

TEST_F(NozzleDiscard, TwoClicksBeforeTheSaveLeaveTheRowAsItWas) {
    NozzleDiscardFlags flags(1);
    // Each call flips the flag in memory, so the second undoes the first and the one save writes a
    // 0. Nozzle 7 is entry 6 of the saved list.
    flags.Toggle("C1-1", 7);
    flags.Toggle("C1-1", 7);
    flags.RequestSave();
    // The file may be read only after this wait, because RequestSave does not promise that the
    // write is done when it returns.
    flags.WaitForSaves();
    EXPECT_EQ(flags.SavesDone(), 1);
    EXPECT_EQ(Parsed()["C1-1"][6].asInt(), 0);
    ASSERT_TRUE(flags.SelectAll("C1-1"));
    flags.RequestSave();
    flags.WaitForSaves();
    NozzleDiscardFlags again(1);
    EXPECT_EQ(again.GetRow("C1-1")[399], 1);
}

TEST_F(NozzleDiscard, EmptyLeavesAZeroByteFileThatLoadsAsZeros) {
    NozzleDiscardFlags flags(1);
    flags.SelectAll("Y1-1");
    ASSERT_TRUE(flags.SaveToJson());
    // Empty leaves the file in place with no content and also clears the flags in memory, which
    // the next checks show separately.
    ASSERT_TRUE(flags.Empty());
    EXPECT_EQ(std::filesystem::file_size(path_), 0u);
    EXPECT_EQ(flags.GetRow("Y1-1")[0], 0);
    NozzleDiscardFlags again(1);
    EXPECT_EQ(again.GetRow("Y1-1")[0], 0);
}

TEST_F(NozzleDiscard, AnotherProcessNeverReadsAPartialFile) {
    {
        // This object is destroyed before the fork, so the child starts without any live flags
        // object.
        NozzleDiscardFlags first(4);
        ASSERT_TRUE(first.SaveToJson());
    }
    // Every flag is written as a single digit, so a complete file has the same length whatever the
    // flags are. That lets the child recognise a partial file by its size alone.
    const size_t size = std::filesystem::file_size(path_);
    const std::string stop = dir_ + "/stop";
    // The stop file has to exist before the fork; otherwise the child could end after its first
    // look.
    std::ofstream(stop) << "x";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Polls until the parent removes the stop file; any other size is a partial file.
        do {
            // Opening at the end makes tellg return the size. A failed open counts as an error
            // too, so a save that removed the file before writing the new one would be caught. The
            // child leaves through _exit, which skips the test framework's cleanup and the buffers
            // copied from the parent.
            std::ifstream in(path_, std::ios::binary | std::ios::ate);
            if (!in || size_t(in.tellg()) != size)
                ::_exit(1);
        } while (std::filesystem::exists(stop));
        ::_exit(0);
    }
    {
        NozzleDiscardFlags flags(4);
        for (int i = 0; i < 1000; ++i) {
            // The pair of toggles cancels out while still going through the change path, and 1 + i
            // % 400 stays within nozzles 1 to 400.
            flags.Toggle("M3-2", 1 + i % 400);
            flags.Toggle("M3-2", 1 + i % 400);
            flags.RequestSave();
        }
    }  // the destructor waits for the last save
    // Removed only after the last save has finished, so the child watches through the whole series
    // of saves.
    std::filesystem::remove(stop);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // A false result means a signal ended the child; exit status 1 means it met a missing or
    // partial file.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(std::filesystem::file_size(path_), size);
    EXPECT_FALSE(std::filesystem::exists(path_ + ".tmp"));
}

TEST_F(NozzleDiscard, DestroyingWaitsForTheRequestedSave) {
    {
        NozzleDiscardFlags flags(3);
        flags.Toggle("Y3-2", 12);
        // Nothing waits explicitly here: the end of the scope has to complete the save, or Parsed
        // would find no file. Nozzle 12 is entry 11.
        flags.RequestSave();
    }
    EXPECT_EQ(Parsed()["Y3-2"][11].asInt(), 1);
}

}  // namespace
