/*
 * Links the simulated board to its key panel in both directions. Display frames come through the
 * board's observer into Take, which stores them and logs changed text; readers work under the same
 * lock. Key presses go the other way: a script is parsed into timed presses, and the player, after
 * Begin, turns them into key words as Step is called again and again, pacing itself by the board's
 * count of status frames.
 */
#include "tools/boardsim/PanelSide.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "boardlink/link/PanelKeys.h"
#include "common/TextConvert.h"
#include "tools/boardsim/BoardSim.h"

void BoardSim::SetPanelFrameObserver(PanelFrameObserver observer)
{
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    panelObserver_ = std::move(observer);
}

std::string PanelLineText(std::string_view gbk16)
{
    // Trimmed before the conversion: neither a blank nor a NUL can be the second byte of a GBK
    // character, so no character is cut in half.
    size_t end = gbk16.size();
    while (end > 0 && (gbk16[end - 1] == ' ' || gbk16[end - 1] == '\0'))
        --end;
    return GbkToUtf8(gbk16.substr(0, end));
}

namespace {
// Display bytes of a frame: each group of four stands reversed on the wire.
std::string DisplayBytes(const uint8_t* frame, size_t length)
{
    std::string text;
    if (length < 48)
        return text;
    // Wire bytes 32 to 35 holding D, C, B, A read as ABCD.
    for (int w = 0; w < 4; ++w)
        for (int b = 3; b >= 0; --b)
            text.push_back(char(frame[32 + 4 * w + b]));
    return text;
}

const std::map<std::string, int>& KeyBits()
{
    static const PanelKeys keys;
    return keys.KeyMap();
}
}  // namespace

PanelDisplayRecorder::PanelDisplayRecorder(BoardSim& board, std::function<void(const std::string&)> log,
                                           bool keepEveryFrame)
    : board_(board), log_(std::move(log)), keepEveryFrame_(keepEveryFrame)
{
    board_.SetPanelFrameObserver(
        [this](uint32_t line, const uint8_t* frame, size_t length) { Take(line, frame, length); });
}

// The observer captured this object, so it is taken off the board, which must outlive the
// recorder.
PanelDisplayRecorder::~PanelDisplayRecorder() { board_.SetPanelFrameObserver({}); }

void PanelDisplayRecorder::Take(uint32_t line, const uint8_t* frame, size_t length)
{
    std::string logLine;
    {
        std::lock_guard<std::mutex> lock(lock_);
        if (!keepEveryFrame_)
            frames_.erase(std::remove_if(frames_.begin(), frames_.end(), [line](const Frame& f) { return f.line == line; }),
                          frames_.end());
        frames_.push_back({line, std::vector<uint8_t>(frame, frame + length)});
        const std::string text = PanelLineText(DisplayBytes(frame, length));
        // The display is sent again every cycle: log a line only when it changed.
        auto it = std::find_if(lastLogged_.begin(), lastLogged_.end(), [line](const auto& e) { return e.first == line; });
        if (it == lastLogged_.end()) {
            lastLogged_.emplace_back(line, text);
        } else if (it->second != text) {
            it->second = text;
        } else {
            return;
        }
        char head[16];
        std::snprintf(head, sizeof head, "0x%02X: ", unsigned(line));
        logLine = head + text;
    }
    // Called with lock_ released, so the log function may read the recorder without a deadlock.
    if (log_)
        log_(logLine);
}

std::vector<PanelDisplayRecorder::Frame> PanelDisplayRecorder::Frames() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return frames_;
}

size_t PanelDisplayRecorder::FrameCount() const
{
    std::lock_guard<std::mutex> lock(lock_);
    return frames_.size();
}

size_t PanelDisplayRecorder::FrameCount(uint32_t line) const
{
    std::lock_guard<std::mutex> lock(lock_);
    size_t n = 0;
    for (const auto& f : frames_)
        n += f.line == line ? 1 : 0;
    return n;
}

std::string PanelDisplayRecorder::LineText(uint32_t line) const
{
    std::lock_guard<std::mutex> lock(lock_);
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
        if (it->line == line)
            return PanelLineText(DisplayBytes(it->bytes.data(), it->bytes.size()));
    return {};
}

void PanelDisplayRecorder::Clear()
{
    std::lock_guard<std::mutex> lock(lock_);
    // lastLogged_ stays, so a line sent again with the same text is not logged anew.
    frames_.clear();
}

bool KeyScript::Add(const std::string& key, double at, double hold)
{
    // The comparisons are negated so that NaN, which from_chars accepts, is refused too.
    if (!KeyBits().count(key) || !(at >= 0) || !(hold >= 0))
        return false;
    presses_.push_back({key, at, hold});
    return true;
}

std::optional<KeyScript> KeyScript::Parse(std::string_view text)
{
    auto number = [](std::string_view s, double& out) {
        const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
        // The whole piece must be a number: 0.5s or an empty piece fails.
        return r.ec == std::errc() && r.ptr == s.data() + s.size();
    };
    KeyScript script;
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t atSign = item.find('@');
        const size_t plus = item.find('+', atSign == std::string_view::npos ? 0 : atSign);
        if (atSign == std::string_view::npos || plus == std::string_view::npos)
            return std::nullopt;
        double at = 0, hold = 0;
        if (!number(item.substr(atSign + 1, plus - atSign - 1), at) || !number(item.substr(plus + 1), hold))
            return std::nullopt;
        if (!script.Add(std::string(item.substr(0, atSign)), at, hold))
            return std::nullopt;
    }
    return script;
}

uint32_t KeyScript::WordAt(double t) const
{
    uint32_t word = 0xFFFFFFFFu;
    // A press at 1 held for 0.5 counts from 1 up to but not including 1.5, so a hold of 0 never
    // shows here. Bit 3 alone held gives 0xFFFFFFF7.
    for (const auto& p : presses_)
        if (t >= p.at && t < p.at + p.hold)
            word &= ~(1u << KeyBits().at(p.key));
    return word;
}

double KeyScript::End() const
{
    double end = 0;
    for (const auto& p : presses_)
        end = std::max(end, p.at + p.hold);
    return end;
}

std::optional<KeyScript> TakeKeyScriptFile(const std::string& path, std::string& error)
{
    error.clear();
    std::error_code ec;
    if (path.empty() || !std::filesystem::exists(path, ec))
        return std::nullopt;
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    // Removed before parsing, so a malformed script is not taken again at the next call.
    std::filesystem::remove(path, ec);
    std::string script = text.str();
    // A line end after the script would make the last hold time fail to parse.
    while (!script.empty() && (script.back() == '\n' || script.back() == '\r' || script.back() == ' '))
        script.pop_back();
    std::optional<KeyScript> parsed = KeyScript::Parse(script);
    if (!parsed)
        error = "bad key script: " + script;
    return parsed;
}

KeyScriptPlayer::KeyScriptPlayer(BoardSim& board, KeyScript script, SimClock clock)
    : board_(board), script_(std::move(script)), clock_(std::move(clock))
{
}

void KeyScriptPlayer::Begin()
{
    changes_.clear();
    // Presses at 1 and 1.5, each held for 0.5, give the times 1, 1.5 and 2; the shared 1.5 is one
    // change.
    for (const auto& p : script_.Presses()) {
        changes_.push_back(p.at);
        changes_.push_back(p.at + p.hold);
    }
    std::sort(changes_.begin(), changes_.end());
    changes_.erase(std::unique(changes_.begin(), changes_.end()), changes_.end());
    next_ = 0;
    start_ = clock_();
    lastWord_ = script_.WordAt(0);
    statusAtSet_ = board_.Counters().statusFrames;
    board_.SetKeyWord(lastWord_);
}

bool KeyScriptPlayer::Sent() const
{
    // Without the first test, a board that sends no status would hold the script forever.
    return !board_.SendsStatus() || board_.Counters().statusFrames > statusAtSet_;
}

void KeyScriptPlayer::Set(uint32_t word)
{
    if (word == lastWord_) return;
    lastWord_ = word;
    statusAtSet_ = board_.Counters().statusFrames;
    board_.SetKeyWord(word);
}

bool KeyScriptPlayer::Step()
{
    const double now = clock_();
    if (next_ < changes_.size() && now - start_ >= changes_[next_]) {
        // With start_ at 0 and a change at 0.5 still waiting at 0.8, start_ becomes 0.3: the
        // change stays due, and one at 0.7 moves to 1.
        if (!Sent()) {
            // The word before this change has not gone out yet: the script waits for it.
            start_ = now - changes_[next_];
            return true;
        }
        // Takes the word at the change's own time, not at now, and one change per call, so a press
        // whose release time has already passed is still set on the board.
        Set(script_.WordAt(changes_[next_]));
        ++next_;
    }
    // The last word must also go out before the script counts as ended.
    return next_ < changes_.size() || !Sent();
}
