// Getters on eight threads while the settings change: no torn 8-byte values, no deadlock.
#include <atomic>
#include <thread>

#include "tests/boardlink/support/StoreTestSupport.h"

using namespace storetest;

namespace {

using ParamStoreConcurrency = StoreTest;

// Two values whose 8-byte patterns share no half, so a torn read is neither of them.
constexpr double kA = 1.0 / 3.0;
constexpr double kB = -123456789.987654321;

TEST_F(ParamStoreConcurrency, GettersWhileSetValueRuns)
{
    WriteExeFile("printerdef.txt", "A_B_4H_2G8C1G_Y_M_C_K;X_Y_8H_4G_Y_M_C_K");
    CParamStore& s = Make();
    Set("x_orgin", kA);
    Decode* codec = Messages().GetCodec();
    _Message* settings = SettingsMessage();

    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::atomic<long> reads{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        readers.emplace_back([&, t] {
            while (!stop.load()) {
                const double v = s.GetXOrigin();
                if (v != kA && v != kB)
                    ++torn;
                // A spread of getters, the printer-type entry and the head groups among them.
                const auto& all = AllGetters();
                all[static_cast<size_t>(t * 13 + reads.load()) % all.size()].read(s);
                s.GetColorCount();
                int8_t rows[8];
                s.GetInkSequenceInHeadOrder(rows, 2);
                if (t == 0) {
                    s.ResetPrinterTypeCache();
                    s.UpdateHeadGroups();
                }
                ++reads;
            }
        });
    }
    while (reads.load() < 8)
        std::this_thread::yield();
    for (int i = 0; i < 20000; ++i) {
        codec->setValue(settings, "x_orgin", i % 2 ? kB : kA);
        codec->setValue(settings, "m_printer_type", i % 2);
        codec->setValue(settings, "m_step_fine_turn00", i % 50);
    }
    stop = true;
    for (auto& r : readers)
        r.join();
    EXPECT_EQ(torn.load(), 0);
}

}  // namespace
