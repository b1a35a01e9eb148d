/*
 * Sends each pattern text to the installed writer, or to the platform's text drawing when there is
 * none.
 */
#include "patterns/PatternText.h"

#include <mutex>

#include "platform/gfx/Text.h"

namespace {
std::mutex g_writerLock;
PatternTextWriter g_writer;  // under g_writerLock
}

void DrawPatternText(platform::gfx::Bitmap& bitmap, const PatternTextCall& call)
{
    PatternTextWriter writer;
    {
        // The writer is copied under the lock and called after its release, so it may itself
        // install another writer without a deadlock.
        std::lock_guard<std::mutex> hold(g_writerLock);
        writer = g_writer;
    }
    if (writer) {
        writer(bitmap, call);
        return;
    }
    const platform::gfx::Font font{kPatternFont, call.pixelSize};
    if (call.degrees == 0)
        platform::gfx::DrawText(bitmap, call.text, font, call.x, call.y, call.colour);
    else
        platform::gfx::DrawTextRotated(bitmap, call.text, font, call.x, call.y, call.degrees, call.colour);
}

PatternTextWriter SetPatternTextWriter(PatternTextWriter writer)
{
    std::lock_guard<std::mutex> hold(g_writerLock);
    std::swap(writer, g_writer);
    return writer;
}
