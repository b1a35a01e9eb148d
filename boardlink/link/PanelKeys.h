#pragma once
// Key-board panel keys of one board, from the key word of its status frames. Keys are active low.
// States: 0 idle, 1 pressed, 2 released after a press (the panel procedures consume 2 and reset).
#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <string>

enum class PanelKey {
    up, down, left, right, quality, printPause, printCancel, confirm, cleanPrinters, orgin, cut, menu
};

class PanelKeys {
public:
    static constexpr int kKeyCount = 12;

    PanelKeys();
    // The key map of the panel: key name -> bit of the key word.
    void InitKeyMap();
    const std::map<std::string, int>& KeyMap() const { return keyMap_; }

    void Update(uint32_t keyWord);

    int32_t State(PanelKey key) const { return states_[size_t(key)].load(); }
    void SetState(PanelKey key, int32_t value) { states_[size_t(key)] = value; }
    // Drops a press still held (1 -> 0; its release still ends in 2) and leaves a release (2) for
    // its consumer, in one step: a release the status thread reports meanwhile is not lost.
    void ClearIfHeld(PanelKey key) {
        int32_t held = 1;
        states_[size_t(key)].compare_exchange_strong(held, 0);
    }
    // Raw levels of key bits 22, 21, 18 and 17 (left, right, up, down jog), in that order.
    uint8_t JogLevel(int i) const { return jog_[size_t(i)].load(); }

private:
    int Bit(const char* name) const;
    void Press(PanelKey key, uint32_t word, int bit);
    void PressIf(PanelKey key, uint32_t word, int bit, bool allowed);

    std::map<std::string, int> keyMap_;
    std::array<std::atomic<int32_t>, kKeyCount> states_{};
    std::array<std::atomic<uint8_t>, 4> jog_{};
    std::array<std::atomic<bool>, kKeyCount> counted_{};  // a press was counted in the current hold
};
