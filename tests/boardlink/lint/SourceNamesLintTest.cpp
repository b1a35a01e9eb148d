// Lint over the source tree: every message and field name the program's sources pass to the codec
// and the board link is in the built-in board message definitions. A lint of the sources, not of
// running code: it runs with the other lints, not under the sanitizers.
#include "tests/boardlink/support/DefinitionSheets.h"
#include "tests/boardlink/support/SourceNames.h"
#include "tests/BuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const DefinitionSet& Defs() { return BuiltInDefinitions(); }

// Tells whether a field is defined, in one message or, when only is null, in any of them. The
// message is matched by address, so only must point into the set that Defs() returns; a copy would
// never match.
bool AnyMessageHas(const std::string& key, bool prefix, const SheetMessage* only)
{
    for (const SheetMessage& m : Defs().messages) {
        if (only && &m != only)
            continue;
        for (const SheetField& f : m.fields)
            if (prefix ? f.key.rfind(key, 0) == 0 : f.key == key)
                return true;
    }
    return false;
}

TEST(DefinitionLint, EveryNameInTheProgramSourcesIsDefined)
{
    const std::vector<SourceName> names = ScanSourceNames(ZORVIK_SOURCE_DIR);
    for (const SourceName& n : names) {
        // Stays null for a call that names no message; its field may then be in any message.
        const SheetMessage* m = nullptr;
        if (!n.message.empty()) {
            m = Defs().Find(n.message);
            EXPECT_NE(m, nullptr) << "no message \"" << n.message << "\" for " << n.where;
            // Going on with a null message would search every message for the field and blur the
            // failure just reported.
            if (!m)
                continue;
        }
        if (!n.key.empty()) {
            EXPECT_TRUE(AnyMessageHas(n.key, n.prefix, m)) << "no field \"" << n.key << "\" for " << n.where;
        }
    }
}

// Guards the lint above, which would pass with an empty loop if the scan found nothing.
TEST(DefinitionLint, SourceScanFindsTheCallsItLooksFor)
{
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path root = fs::temp_directory_path() / ("lint-scan-" + std::to_string(::getpid()));
    fs::create_directories(root / "printjob");
    fs::create_directories(root / "tests");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the scan.
    std::ofstream(root / "printjob" / "Sample.cpp")
        << "link->GetParamValue(\"板卡状态\", \"InitStatus\");\n"
           "codec->setValue(msg, \"checkn\", 0);\n"
           "codec->getParmentValue(status, \"Sensor\" + std::to_string(i));\n"
           "store.GetValue(\"m_print_speed\");\n"
           "links[0]->GetMessage(\"打印返回\");\n";
    std::ofstream(root / "tests" / "Ignored.cpp") << "GetMessage(\"no such\");\n";
    const std::vector<SourceName> names = ScanSourceNames(root.string());
    fs::remove_all(root);
    // Checked before the set is built, because the set would merge duplicates. Five also means
    // that the file under tests was skipped.
    ASSERT_EQ(names.size(), 5u);
    std::set<std::string> seen;
    for (const SourceName& n : names)
        seen.insert(n.message + "|" + n.key + (n.prefix ? "*" : ""));
    // Entries read message|field, with a star for a prefix. The GetValue call names no message,
    // yet its field is reported under the EEPROM settings message.
    EXPECT_EQ(seen, (std::set<std::string>{"板卡状态|InitStatus", "|checkn", "|Sensor*", "EEPROM设置|m_print_speed",
                                           "打印返回|"}));
}

} // namespace
