#include "boardlink/link/PanelKeys.h"

namespace {
bool BitSet(uint32_t word, int bit) { return bit >= 0 && bit < 32 && ((word >> bit) & 1u) != 0; }
}  // namespace

PanelKeys::PanelKeys() {
    for (auto& s : states_) s = 0;
    for (auto& j : jog_) j = 0;
    for (auto& c : counted_) c = false;
    InitKeyMap();
}

void PanelKeys::InitKeyMap() {
    keyMap_ = {{"quality", 15}, {"down", 17},    {"up", 18},      {"right", 21},
               {"left", 22},    {"printPause", 12}, {"printCancel", 13}, {"cleanPrinters", 19},
               {"menu", 14},    {"cut", 16},     {"orgin", 20},   {"confirm", 23}};
}

int PanelKeys::Bit(const char* name) const {
    auto it = keyMap_.find(name);
    return it == keyMap_.end() ? -1 : it->second;
}

// Bit clear: pressed (1); bit set while pressed: released (2). A screen that clears a held key
// between two frames does not lose its release: a press counted during this hold still ends in 2.
void PanelKeys::Press(PanelKey key, uint32_t word, int bit) {
    PressIf(key, word, bit, true);
}

// As Press, but a press only counts while `allowed`.
void PanelKeys::PressIf(PanelKey key, uint32_t word, int bit, bool allowed) {
    auto& s = states_[size_t(key)];
    auto& counted = counted_[size_t(key)];
    if (!BitSet(word, bit)) {
        if (allowed) {
            s = 1;
            counted = true;
        }
    } else {
        if (s.load() == 1 || (counted.load() && s.load() == 0)) s = 2;
        counted = false;
    }
}

void PanelKeys::Update(uint32_t word) {
    Press(PanelKey::quality, word, Bit("quality"));
    jog_[3] = BitSet(word, 17) ? 1 : 0;
    Press(PanelKey::down, word, Bit("down"));
    jog_[2] = BitSet(word, 18) ? 1 : 0;
    Press(PanelKey::up, word, Bit("up"));
    jog_[1] = BitSet(word, 21) ? 1 : 0;
    Press(PanelKey::right, word, Bit("right"));
    jog_[0] = BitSet(word, 22) ? 1 : 0;
    Press(PanelKey::left, word, Bit("left"));
    PressIf(PanelKey::printPause, word, Bit("printPause"), State(PanelKey::printPause) == 0);
    Press(PanelKey::printCancel, word, Bit("printCancel"));
    PressIf(PanelKey::cleanPrinters, word, Bit("cleanPrinters"), State(PanelKey::menu) == 0);
    PressIf(PanelKey::menu, word, Bit("menu"), State(PanelKey::cleanPrinters) == 0);
    Press(PanelKey::cut, word, Bit("cut"));
    Press(PanelKey::orgin, word, Bit("orgin"));
    Press(PanelKey::confirm, word, Bit("confirm"));
}
