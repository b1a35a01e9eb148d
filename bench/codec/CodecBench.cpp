// Decoding every status frame of nine boards is the codec's hot path. Limits: nine boards at 100
// status frames a second each (900 frames/s), and a whole settings image within 10 ms (100/s).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "codec/Decode.h"
#include "bench/BuiltInCodec.h"

namespace {

using bench::BuiltInCodec;

// Call this after the timing loop, when state.iterations() holds the final count. Both counters
// are divided by the measured time, so x_limit is the achieved rate over the required one: 1800
// decodes a second against a limit of 900 gives 2.0, and below 1.0 the limit is missed.
void Rate(benchmark::State& state, double limitPerSecond)
{
    state.counters["per_s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["x_limit"] = benchmark::Counter(static_cast<double>(state.iterations()) / limitPerSecond,
                                                   benchmark::Counter::kIsRate);
}

void DecodeMessage(benchmark::State& state, const char* name, double limit)
{
    Decode& codec = BuiltInCodec();
    _Message* msg = codec.create_msg_by_Name(name);
    // An undefined name ends the run before the loop and before Rate, so the benchmark reports an
    // error and no counters.
    if (!msg) {
        state.SkipWithError("message not defined");
        return;
    }
    // Filled with a fixed pattern, the same on every run: i * 31 is cut to a byte, so index 8
    // gives 248 and index 9 gives 279 - 256 = 23.
    std::vector<uint8_t> frame(kRawBufferSize);
    for (std::size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint8_t>(i * 31);
    for (auto _ : state) {
        codec.decode_msg(msg, frame.data(), frame.size());
        // Makes the compiler assume the memory written by the decode is read, so the repeated work
        // isn't optimized away.
        benchmark::ClobberMemory();
    }
    Rate(state, limit);
}

void EncodeMessage(benchmark::State& state, const char* name, double limit)
{
    Decode& codec = BuiltInCodec();
    _Message* msg = codec.create_msg_by_Name(name);
    if (!msg) {
        state.SkipWithError("message not defined");
        return;
    }
    for (auto _ : state) {
        // Works on the message as created, with no decode before it, and hands in its own rawbuf
        // on every iteration.
        codec.recode_msg(msg, msg->rawbuf);
        benchmark::ClobberMemory();
    }
    Rate(state, limit);
}

void BM_DecodeStatusFrame(benchmark::State& state) { DecodeMessage(state, "板卡状态", 900); }
void BM_DecodeSettingsImage(benchmark::State& state) { DecodeMessage(state, "EEPROM设置", 100); }
void BM_EncodeSettingsImage(benchmark::State& state) { EncodeMessage(state, "EEPROM设置", 100); }

void BM_ReadSettingByKey(benchmark::State& state)
{
    Decode& codec = BuiltInCodec();
    _Message* msg = codec.create_msg_by_Name("EEPROM设置");
    const std::string key = codec.get_markid(msg, codec.getParmCount(msg) - 1);   // the last key: longest search
    double sum = 0;
    // Adding each value to sum and passing that on keeps every lookup's result in use.
    for (auto _ : state)
        benchmark::DoNotOptimize(sum += codec.getParmentValue(msg, key));
    // 100000 lookups a second leaves 10 microseconds for each.
    Rate(state, 100000);
}

}  // namespace

BENCHMARK(BM_DecodeStatusFrame);
BENCHMARK(BM_DecodeSettingsImage);
BENCHMARK(BM_EncodeSettingsImage);
BENCHMARK(BM_ReadSettingByKey);
BENCHMARK_MAIN();
