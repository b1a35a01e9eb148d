#pragma once
// The key-board panel of a simulated board: the display lines it is sent, kept frame by frame
// and read as text, and timed key scripts that press and release keys through the key word of
// the status frames.
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/boardsim/SimClock.h"

class BoardSim;

// The 16 display bytes of a line (GBK) as UTF-8 text without its trailing blanks.
std::string PanelLineText(std::string_view gbk16);

class PanelDisplayRecorder {
public:
    struct Frame {
        uint32_t line = 0;
        std::vector<uint8_t> bytes;  // the whole frame as it came
    };
    // Attaches to the board; every display line is also handed to `log` ("0x80: text") when given.
    // Without `keepEveryFrame` only the last frame of each line is kept (the display is sent again
    // every cycle: a long run would keep them all).
    explicit PanelDisplayRecorder(BoardSim& board, std::function<void(const std::string&)> log = {},
                                  bool keepEveryFrame = true);
    ~PanelDisplayRecorder();
    PanelDisplayRecorder(const PanelDisplayRecorder&) = delete;
    PanelDisplayRecorder& operator=(const PanelDisplayRecorder&) = delete;

    std::vector<Frame> Frames() const;
    size_t FrameCount() const;
    // Frames per line address.
    size_t FrameCount(uint32_t line) const;
    // The last text of the line (UTF-8, trailing blanks removed); empty when never sent.
    std::string LineText(uint32_t line) const;
    void Clear();

private:
    void Take(uint32_t line, const uint8_t* frame, size_t length);

    BoardSim& board_;
    std::function<void(const std::string&)> log_;
    bool keepEveryFrame_;
    mutable std::mutex lock_;
    std::vector<Frame> frames_;
    std::vector<std::pair<uint32_t, std::string>> lastLogged_;
};

// Presses and releases of panel keys at set times. Key names are those of the panel's key map
// ("quality", "menu", "down", ...); a held key pulls its bit of the key word to 0.
class KeyScript {
public:
    struct Press {
        std::string key;
        double at = 0;    // seconds from the start of the script
        double hold = 0;  // seconds held
    };
    // False for a key the panel does not have or a negative time.
    bool Add(const std::string& key, double at, double hold);
    // "key@at+hold,key@at+hold,..." (seconds), e.g. "quality@0.5+0.2,down@1+0.3"; nothing on a
    // malformed script.
    static std::optional<KeyScript> Parse(std::string_view text);

    // The key word at t seconds from the start: all bits set but those of the held keys.
    uint32_t WordAt(double t) const;
    // When the last key is released.
    double End() const;
    const std::vector<Press>& Presses() const { return presses_; }

private:
    std::vector<Press> presses_;
};

// A key script handed over in a file while the board runs: when the file is there, its script
// (KeyScript::Parse) is taken and the file removed, so a test can press keys at the moment it
// chooses. Nothing when there is no file; `error` is set (and the file removed) for a malformed
// script.
std::optional<KeyScript> TakeKeyScriptFile(const std::string& path, std::string& error);

// Plays a script into a board: Step sets the key word for the clock's time since Begin.
// Plays a script's key changes in order, none skipped: a change waits until the board has sent a
// status frame with the word before it, and the rest of the script moves later by that wait. A
// caller that steps late (a busy machine) therefore shortens no press to nothing.
class KeyScriptPlayer {
public:
    KeyScriptPlayer(BoardSim& board, KeyScript script, SimClock clock);
    void Begin();
    // True while the script has not ended.
    bool Step();

private:
    // The key word is in a status frame sent after it was set.
    bool Sent() const;
    void Set(uint32_t word);

    BoardSim& board_;
    KeyScript script_;
    SimClock clock_;
    std::vector<double> changes_;  // the times the word changes, in order
    size_t next_ = 0;
    double start_ = 0;
    uint32_t lastWord_ = 0xFFFFFFFFu;
    uint64_t statusAtSet_ = 0;
};
