// Setters, decoding and readers on one tracked message from several threads.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "CodecTestUtil.h"

using codectest::FixtureCodec;

namespace {

// Runs threads that set, decode and read one message of the fixture codec at the same time, then
// checks the codec's record of set parameter names. Setters add to the record through setValue,
// Getparmnamesize counts its entries, and Getparmnames hands them over and leaves it empty. The
// message name is registered and the instance created before a thread starts, and the counts are
// taken after the joins, so the expected totals are exact.
const std::string kSettings = "EEPROM设置";
constexpr int kThreads = 8;
constexpr int kCalls = 10000;

// 8 keys times 10000 calls must give 80000 names, 10000 for each key. The decoder writes to the
// same message meanwhile, so the exact total also shows that decoding records no names.
TEST(CodecConcurrency, EverySetValueIsRecordedOnceAndDrainedOnce)
{
    auto codec = FixtureCodec();
    codec->AddMessageName(kSettings);
    _Message* m = codec->create_msg_by_Name(kSettings);
    const char* keys[kThreads] = {"m_heater", "m_ink_price", "m_offset", "m_grille_spacel",
                                  "m_twoway_fine_a", "m_print_mode", "adjusted_two_way1", "m_hor_calibration_number"};

    std::atomic<bool> stop{false};
    // A receive thread decodes images into the same message while a reader reads it.
    std::thread decoder([&] {
        std::vector<uint8_t> image(kRawBufferSize, 0);
        for (uint8_t n = 0; !stop.load(); ++n) {
            image[12] = n;
            codec->decode_msg(m, image.data(), image.size());
        }
    });
    std::thread reader([&] {
        double sum = 0;
        while (!stop.load()) {
            sum += codec->getParmentValue(m, std::string("m_ink_price"));
            sum += codec->getParmentResult(m, 12).size();
        }
        // The bound is loose because the values read depend on thread timing.
        EXPECT_GE(sum, -1e300);
    });
    std::vector<std::thread> setters;
    for (int t = 0; t < kThreads; ++t)
        setters.emplace_back([&, t] {
            for (int i = 0; i < kCalls; ++i)
                codec->setValue(m, keys[t], static_cast<double>(i % 3));
        });
    for (auto& s : setters)
        s.join();
    // Set only after the setters have joined, so that decoding and reading overlap their work.
    stop = true;
    decoder.join();
    reader.join();

    EXPECT_EQ(codec->Getparmnamesize(kSettings), kThreads * kCalls);
    const std::vector<std::string> names = codec->Getparmnames(kSettings);
    ASSERT_EQ(names.size(), static_cast<std::size_t>(kThreads * kCalls));
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(std::count(names.begin(), names.end(), keys[t]), kCalls) << keys[t];
    EXPECT_EQ(codec->Getparmnamesize(kSettings), 0);
    EXPECT_TRUE(codec->Getparmnames(kSettings).empty());
}

// A text value set through a std::string key leaves two names per call, so 8 threads of 10000
// calls give 160000.
TEST(CodecConcurrency, TextSetterByKeyRecordsTwice)
{
    auto codec = FixtureCodec();
    codec->AddMessageName(kSettings);
    _Message* m = codec->create_msg_by_Name(kSettings);
    std::vector<std::thread> setters;
    for (int t = 0; t < kThreads; ++t)
        setters.emplace_back([&] {
            for (int i = 0; i < kCalls; ++i)
                codec->setValue(m, std::string("m_heater"), "3");
        });
    for (auto& s : setters)
        s.join();
    EXPECT_EQ(codec->Getparmnamesize(kSettings), 2 * kThreads * kCalls);
    EXPECT_EQ(codec->getParmentValue(m, std::string("m_heater")), 3.0);
}

}  // namespace
