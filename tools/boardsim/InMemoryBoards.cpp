/*
 * Builds each board from a codec, a port on the shared in-memory network and a simulator made on
 * both, kept at the same index in three lists. Start appends to the lists, Stop empties them, and
 * ApplyTo points the links at the same network so that they reach these boards.
 */
#include "tools/boardsim/InMemoryBoards.h"

#include <utility>

#include "boardlink/link/BoardLinkSet.h"
#include "tools/boardsim/BoardDefinitions.h"

InMemoryBoards::~InMemoryBoards() { Stop(); }

bool InMemoryBoards::Start(int n, const std::vector<EepromSetting>& settings, const Configure& configure,
                           const Prepare& prepare, std::string* error)
{
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<Decode> codec = LoadBoardDefinitions();
        if (codec == nullptr) {
            if (error != nullptr) *error = "the board definitions do not load";
            return false;
        }
        std::vector<uint8_t> image;
        std::string failed;
        // Checked before anything is stored, so a setting that fails leaves no codec without its
        // port and simulator.
        if (!ApplyEepromSettings(*codec, settings, image, failed)) {
            if (error != nullptr) *error = failed;
            return false;
        }
        codecs_.push_back(std::move(codec));
        ports_.push_back(net_.Attach("mem0"));
        BoardSimConfig config;
        config.boardByte = uint8_t(i);
        config.statusInterval = 0.01;
        if (configure) configure(i, config);
        sims_.push_back(std::make_unique<BoardSim>(*ports_.back(), *codecs_.back(), config));
        if (!image.empty()) sims_.back()->SeedEeprom(image);
        if (prepare) prepare(i, *sims_.back());
        sims_.back()->Start();
    }
    return true;
}

void InMemoryBoards::Stop()
{
    for (auto& sim : sims_) sim->Stop();
    // The simulators go before the ports and codecs they were made on.
    sims_.clear();
    ports_.clear();
    codecs_.clear();
}

void InMemoryBoards::ApplyTo(BoardLinkSet& links)
{
    links.SetPortFactory(net_.Factory());
    links.SetAdapterSource([] { return std::vector<std::string>{"mem0"}; });
    links.SetLinkSpeedSource([](const std::string&) { return 10e9; });
}
