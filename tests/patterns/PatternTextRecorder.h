/*
 * Installs a recording lambda as the pattern text writer for the object's lifetime and puts the
 * former writer back afterwards, so tests can check labels without rendered glyphs.
 */
#pragma once
// Records the texts of the pattern drawers instead of drawing them.
#include <vector>

#include "patterns/PatternText.h"

class PatternTextRecorder {
public:
    PatternTextRecorder()
    {
        previous_ = SetPatternTextWriter([this](platform::gfx::Bitmap& b, const PatternTextCall& c) {
            calls.push_back(c);
            targets.push_back(&b);
        });
    }
    ~PatternTextRecorder() { SetPatternTextWriter(previous_); }
    // The installed lambda holds this object's address, and a copy would restore the writer twice.
    PatternTextRecorder(const PatternTextRecorder&) = delete;
    PatternTextRecorder& operator=(const PatternTextRecorder&) = delete;

    // The pointer goes into calls, so a later recorded text may invalidate it.
    const PatternTextCall* Find(const std::string& text, int y) const
    {
        for (const auto& c : calls)
            if (c.text == text && c.y == y) return &c;
        return nullptr;
    }
    std::vector<PatternTextCall> calls;
    std::vector<const platform::gfx::Bitmap*> targets;  // the bitmap of each call

private:
    PatternTextWriter previous_;
};
