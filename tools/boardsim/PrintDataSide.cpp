/*
 * Plays the board's side of a print job: an announcement sets up a band, frames fill it, and a
 * pass command fires it into the media model. The state methods share decides what the status and
 * check replies report, and the faults bend those replies or the intake of frames. Time comes in
 * from the caller, so all `now` values must be on one clock.
 */
#include "tools/boardsim/PrintDataSide.h"

#include "boardlink/link/WireBytes.h"

// 832 is 0x0340, so byte 12 must be 3 and byte 13 0x40.
bool PrintDataSide::IsBandFrame(const uint8_t* frame, size_t length) {
    return length >= kFrameBytes && frame[12] == (kFrameBytes >> 8) && frame[13] == (kFrameBytes & 0xFF) &&
           frame[14] == 0 && frame[15] == 0;
}

// The big-endian words of the whole frame must add up to 0 modulo 2^32: if the words before the
// last sum to 5, the last is 0xFFFFFFFB. The caller makes sure that 832 bytes are there.
bool PrintDataSide::BandChecksumOk(const uint8_t* frame) {
    uint32_t sum = 0;
    for (size_t i = 0; i + 4 < kFrameBytes; i += 4) sum += wire::GetBe32(frame + i);
    return uint32_t(sum + wire::GetBe32(frame + kFrameBytes - 4)) == 0;
}

void PrintDataSide::Announce(uint32_t bandIndex, uint32_t frameCount) {
    ++state_.announcements;
    // A band that has been printed is not held any more: the same index starts a new band.
    if (!bandFired_ && bandIndex == state_.bandIndex && frameCount == state_.frameCount && !state_.frames.empty())
        return;
    // A band held but not yet fired waits for its pass command (the band buffer holds several).
    if (!bandFired_ && state_.HeldInOrder() > 0) waiting_.push_back({state_.bandIndex, std::move(state_.frames)});
    bandFired_ = false;
    state_.bandIndex = bandIndex;
    state_.frameCount = frameCount;
    state_.frames.Reset(frameCount);
    state_.receipts.assign(frameCount, 0);
    // The drop fault strikes again in each new band, while `corrupted_` is not reset and spoils
    // one frame in all.
    droppedOnce_.assign(frameCount, false);
}

bool PrintDataSide::SwallowInstruction() {
    // A positive count runs down to 0; a negative one never does, so every instruction is
    // swallowed.
    if (faults_.unansweredInstructions == 0) return false;
    if (faults_.unansweredInstructions > 0) --faults_.unansweredInstructions;
    return true;
}

bool PrintDataSide::TakeFrame(const uint8_t* frame, size_t length, double now) {
    if (length < kFrameBytes) return false;
    const uint32_t band = wire::GetBe32(frame + 16);
    const uint32_t index = wire::GetBe32(frame + 20);
    // Keeps the index inside the per-frame tables, which Announce sized to the frame count.
    if (band != state_.bandIndex || index >= state_.frameCount) return false;
    if (fullAnswered_ && now < fullUntil_) ++state_.framesWhileFull;
    // Settled before the frame can be lost or rejected, so the silence starts on its arrival
    // either way.
    const bool silent = faults_.silentAfterFrame >= 0 && int64_t(index) == faults_.silentAfterFrame;
    if (int64_t(index) >= faults_.dropFrom && int64_t(index) <= faults_.dropTo && !droppedOnce_[index]) {
        droppedOnce_[index] = true;
        return silent;
    }
    bool good = BandChecksumOk(frame);
    // A frame that is bad already does not use up the fault.
    if (good && int64_t(index) == faults_.corruptFrame && !corrupted_) {
        corrupted_ = true;
        good = false;
    }
    if (!good) {
        ++state_.badChecksums;
        return silent;
    }
    state_.frames.Put(index, frame);
    ++state_.receipts[index];
    ++unprinted_;
    // `fullFrom_` stays set after the hold, so a resend of the frame does not start another.
    if (faults_.fullHoldSeconds > 0 && int64_t(index) == faults_.fullAtFrame && fullFrom_ < 0) {
        fullFrom_ = now;
        fullUntil_ = now + faults_.fullHoldSeconds;
        filledNow_ = true;
    }
    return silent;
}

uint32_t PrintDataSide::HeldInOrder() const { return state_.HeldInOrder(); }

bool PrintDataSide::TakeFilledNow() {
    const bool filled = filledNow_;
    filledNow_ = false;
    return filled;
}

uint32_t PrintDataSide::ReportedIndex(bool checkReply) {
    // The status that said full went out before this reply: from here on the PC has read it.
    if (checkReply && fullTold_) fullAnswered_ = true;
    // Default replies are used up before the overriding ones begin; a negative count lasts for
    // good.
    if (checkReply && faults_.defaultIndexReplies != 0) {
        if (faults_.defaultIndexReplies > 0) --faults_.defaultIndexReplies;
        return 0;
    }
    if (checkReply && faults_.overrideIndexReplies != 0) {
        if (faults_.overrideIndexReplies > 0) --faults_.overrideIndexReplies;
        return uint32_t(faults_.overrideIndex);
    }
    const uint32_t held = HeldInOrder();
    // An index, not a count: five frames held in order report 4.
    return held == 0 ? 0 : held - 1;
}

int PrintDataSide::FullFlag(double now) const {
    if (fullFrom_ >= 0 && now >= fullFrom_ && now < fullUntil_) return 0;
    // With a capacity of 100, the 100th frame taken since the last pass command turns the flag to
    // 0.
    return unprinted_ < capacity_ ? 1 : 0;
}

void PrintDataSide::NoteStatusSent(double now) {
    if (FullFlag(now) == 0) fullTold_ = true;
}

int PrintDataSide::BufferFlag(double now) const {
    if (faults_.bufferFlagStuck && everFired_) return 1;
    return now < firingUntil_ ? 1 : 0;
}

void PrintDataSide::RecordCommand(RecordedPrintCommand command, bool printing, double now) {
    // Cleared before the push, so the command just added is there for `fields` below.
    if (!keepCommands_) state_.commands.clear();
    state_.commands.push_back(std::move(command));
    if (printing) {
        ++state_.passCommands;
        unprinted_ = 0;
        const auto& fields = state_.commands.back().fields;
        if (!waiting_.empty()) {
            // The oldest band fires first.
            FirePass(state_.media, waiting_.front().bandIndex, std::move(waiting_.front().frames), fields);
            waiting_.pop_front();
            everFired_ = true;
            firingUntil_ = now + firingSeconds_;
        } else if (bandFired_) {
            // A repeat leaves `firingUntil_` alone, so "BufferFlag" is not held at 1 any longer.
            RepeatPass(state_.media, fields);
        } else {
            // Passed as a copy, unlike a waiting band: the frames stay held, and later replies
            // still report their index.
            FirePass(state_.media, state_.bandIndex, state_.frames, fields);
            bandFired_ = true;
            everFired_ = true;
            firingUntil_ = now + firingSeconds_;
        }
    }
}
