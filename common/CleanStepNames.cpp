/*
 * Builds the Chinese and English lists of cleaning procedure names for a head layout. Each list
 * comes from a file chosen by the layout, with a general file and then built-in names as
 * fallbacks, and the two are matched in length before they are returned.
 */
#include "common/CleanStepNames.h"

#include "common/FileIO.h"
#include "common/Paths.h"
#include "common/Split.h"

namespace {

std::vector<std::string> ReadNames(const std::string& stem, int heads, int groups,
                                   std::vector<std::string> builtIn) {
    const std::string folder = GetExeDir() + "clean_steps/";
    // A group count below 1 would divide by zero; read it as one group.
    const int perGroup = heads / (groups >= 1 ? groups : 1);
    // The second number is heads per group, not groups: 4 heads in 2 groups reads "..._4h_2g.txt".
    std::string path = folder + stem + "_" + std::to_string(heads) + "h_" + std::to_string(perGroup) + "g.txt";
    // The general file replaces a missing one only; a layout file that exists but is empty leads
    // to the built-in names.
    if (!FileExists(path)) path = folder + stem + ".txt";
    const auto text = ReadWholeFile(path);
    if (!text) return builtIn;
    auto names = SplitLine(text.get(), ',');
    // Files written with CR LF read like LF files.
    if (!names.empty() && !names.back().empty() && names.back().back() == '\r') names.back().pop_back();
    // Runs after the CR is removed, so a last field of just a CR also counts as empty and is
    // dropped.
    if (!names.empty() && names.back().empty()) names.pop_back();
    return names.empty() ? builtIn : names;
}

}  // namespace

std::vector<std::vector<std::string>> LoadCleanStepNames(int heads, int groups) {
    auto chinese = ReadNames("clean_steps_name", heads, groups,
                             {"普通", "清洗喷头1", "清洗喷头2", "清洗喷头3", "清洗喷头4", "深度"});
    auto english = ReadNames("clean_steps_name_en", heads, groups,
                             {"Normal", "Clean head1", "Clean head2", "Clean head3", "Clean head4", "Depth"});
    // Equal lengths make an index that is valid in one list valid in the other.
    if (english.size() != chinese.size()) english = chinese;
    return {chinese, english};
}
