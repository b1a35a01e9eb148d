// Defaults for the automatic cleaning, spray and moisturising settings of a board whose EEPROM
// was never written, and the paper and colour-strip options of the sensor threads.
#include <cmath>
#include <cstdio>
#include <utility>

#include "boardlink/store/CParamStore.h"
#include "common/ScopedLock.h"

namespace {

// Compared exactly: a blank cell reads back as the whole number itself, so no tolerance is needed.
constexpr double kBlankWord = 65535.0;
constexpr double kBlankByte = 255.0;
constexpr double kGrilleLimit = 1000.0;

// The first key is also the marker that DefaultAutoCleanSettings tests. It has to stay in this
// table, since its 0 replaces the 65535 that would trigger the defaults again.
const std::pair<const char*, double> kAutoCleanDefaults[] = {
    {"m_auto_clean_pass_span", 0}, {"m_auto_spay_span", 1},     {"m_auto_spay_count", 0},
    {"m_auto_spay_frequency", 0},  {"m_auto_spay_time", 0},     {"m_auto_spay_mo_n", 0},
    {"m_auto_clean", 0},           {"m_auto_before_clean", 0},  {"m_auto_print_clean", 0},
    {"m_auto_spay", 0},            {"m_auto_clean_mode", 0},
};

const std::pair<const char*, double> kAutoWetDefaults[] = {
    {"auto_wet_spray_span", 10},     {"auto_wet_spray_strength", 5}, {"auto_wet_ink_suck_span", 5},
    {"auto_wet_ink_suck_time", 1},   {"auto_wet_spray_mn", 0},       {"auto_wet_spray_frequency", 0},
    {"auto_wet_type", 0},            {"m_auto_wet_suck_before", 0},
};

// The set comes before the head, the reverse of the grille getters' arguments: set 1, head 2 gives
// "m_grille_spacel12". Two ints of any size still fit the 40 characters.
std::string GrilleKey(const char* format, int set, int head)
{
    char key[40];
    std::snprintf(key, sizeof key, format, set, head);
    return key;
}

}  // namespace

std::vector<std::string> CParamStore::DefaultAutoCleanSettings()
{
    std::vector<std::string> changes;
    // One blank key stands for the whole group, so a board whose pass span was ever written keeps
    // its other cleaning settings.
    if (GetValue("m_auto_clean_pass_span") == kBlankWord)
        for (const auto& [key, value] : kAutoCleanDefaults) SetParam(key, value, changes);
    // Runs even when the pass span is not blank.
    ClearBadGrilleSpacing(changes);
    return changes;
}

std::vector<std::string> CParamStore::DefaultAutoWetSettings()
{
    std::vector<std::string> changes;
    if (GetValue("auto_wet_type") == kBlankByte)
        for (const auto& [key, value] : kAutoWetDefaults) SetParam(key, value, changes);
    // Tested on its own because this cell can still be blank on a board whose wet type was already
    // written.
    if (GetAutoWetSuckBefore() == 255) SetParam("m_auto_wet_suck_before", 0, changes);
    return changes;
}

void CParamStore::ClearBadGrilleSpacing(std::vector<std::string>& changes)
{
    int sets = 0;
    {
        // Each VSD entry has its own set of grille values; the lock is needed only while the map
        // is read.
        ScopedLock guard(&lock_);
        sets = static_cast<int>(vsdByName_.size());
    }
    const int heads = GetModelHeadCount();
    for (int s = 0; s < sets; ++s) {
        for (int h = 0; h < heads; ++h) {
            // The limit applies to the magnitude: 1000 stays, 1000.5 and -1200 become 0.
            if (std::fabs(GetGrilleSpaceLeft(h, s)) > kGrilleLimit)
                SetParam(GrilleKey("m_grille_spacel%d%d", s, h), 0, changes);
            if (std::fabs(GetGrilleSpaceRight(h, s)) > kGrilleLimit)
                SetParam(GrilleKey("m_grille_spacer%d%d", s, h), 0, changes);
        }
    }
}

double CParamStore::GetYLackPaper()
{
    const double v = GetValue("y_lack_paper");
    return v == kBlankByte ? 0.0 : v;
}

bool CParamStore::IsColorStripNotOverlap()
{
    // A blank 255 counts as off.
    return GetValue("color_strip_not_overlap") == 1.0;
}
