#pragma once
// The package builder on a headless UI loop with scripted file dialogs and message boxes, five
// fixture waveform files beside the program, a test data key, and the independent package
// reader (wat_checker.py).
#include <gtest/gtest.h>
#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

#include "common/Waveform.h"
#include "platform/ui/PlainUiLoop.h"
#include "platform/ui/ScriptedPrompts.h"
#include "tests/common/ProgramFolderFixture.h"
#include "waveform/C5WaveConfig.h"

namespace wat_test {

constexpr const char* kKeyHex = "00112233445566778899aabbccddeeff";

// Table i of the fixtures: user id, version word 3, two segments, a valid check word.
Waveform FixtureTable(int i);

// Runs the checker; null after a test failure when it refused the package.
Json::Value CheckWithPython(const std::string& package, const std::string& scratch);

// Every file and folder below `folder`, as relative names with sizes, sorted.
std::vector<std::string> Listing(const std::string& folder);

class WatTest : public ProgramFolderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes fixture i as "wave<i>.wfm" with extra tables to vary its length; gives its path.
    std::string WriteFixture(int i, int tables = 1);
    // The five fixtures loaded into the builder's rows.
    void LoadFiveRows();
    // Generates through the builder's save dialog; the path of the package.
    std::string Generate(const std::string& id, const std::string& version, const std::string& name = "out.wat");
    std::vector<std::u16string> Boxes() const;
    std::vector<uint8_t> ReadAll(const std::string& path) const;

    platform::ui::PlainUiLoop loop_;
    platform::ui::ScriptedPrompts script_;
    std::unique_ptr<platform::ui::UiPrompts> prompts_;
    std::unique_ptr<C5WaveConfig> dialog_;
};

}  // namespace wat_test
