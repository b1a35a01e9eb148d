#pragma once
// Parameter store fixtures: a codec whose "EEPROM设置" holds every key the getters read as a
// DOUBLE (or FLOAT) field, so any value (-1, 99.5, 4294967295, NaN) can be set, and a store bound
// to it in a program folder of its own.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "boardlink/store/CParamStore.h"
#include "boardlink/store/MessageSet.h"
#include "codec/Decode.h"
#include "tests/common/ProgramFolderFixture.h"

namespace storetest {

// Every key of "EEPROM设置" that the getters read.
const std::vector<std::string>& StoreKeys();

enum class FieldKind { Double, Float };
// A codec with "EEPROM设置" (the store keys, plus `extraKeys`) and "头板信息" (HeaderType).
std::unique_ptr<Decode> MakeSettingsCodec(FieldKind kind = FieldKind::Double,
                                          const std::vector<std::string>& keys = StoreKeys());

using Settings = std::map<std::string, double>;

// A getter and its result as a number (bools as 0/1).
struct Getter {
    std::string name;
    std::function<double(CParamStore&)> read;
};
// A getter call whose result reads as a number (bools as 0/1), for a Case's `read`.
template <typename F>
std::function<double(CParamStore&)> Num(F f)
{
    return [f](CParamStore& s) { return static_cast<double>(f(s)); };
}

// Every typed getter of the store, read with fixed arguments.
const std::vector<Getter>& AllGetters();

// One row of a getter table: settings, files beside the program, the call and what it gives.
struct Case {
    std::string name;
    Settings settings;
    std::function<double(CParamStore&)> read;
    double expected;
    std::map<std::string, std::string> files = {};
    std::function<void(CParamStore&)> prepare = nullptr;
};

class StoreTest : public ProgramFolderTest {
protected:
    void TearDown() override
    {
        store_.reset();
        set_.reset();
        ProgramFolderTest::TearDown();
    }
    // Writes a file beside the program (before Make).
    void WriteExeFile(const std::string& name, const std::string& text);
    // Builds the set and the store over the codec (default: DOUBLE fields).
    CParamStore& Make(std::unique_ptr<Decode> codec = nullptr);
    void Set(const std::string& key, double value);
    void SetAll(const Settings& settings);
    CParamStore& Store() { return *store_; }
    MessageSet& Messages() { return *set_; }
    _Message* SettingsMessage() { return set_->GetMessage(CParamStore::kSettingsMessage); }
    // Runs every case on a fresh store and fresh files; a failure names the case.
    void RunCases(const std::vector<Case>& cases);

    std::unique_ptr<MessageSet> set_;
    std::unique_ptr<CParamStore> store_;
};

}  // namespace storetest
