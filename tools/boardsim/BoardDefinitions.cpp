/*
 * Builds the codec from two built-in text resources, a configuration and a sheet table.
 */
#include "tools/boardsim/BoardDefinitions.h"

#include "codec/Decode.h"
#include "platform/res/Resources.h"

std::unique_ptr<Decode> LoadBoardDefinitions()
{
    const auto config = platform::res::LoadResourceText("codec/servercfg.xml");
    const auto sheets = platform::res::LoadResourceText("codec/sheets.csv");
    if (!config || !sheets)
        return nullptr;
    std::unique_ptr<Decode> codec = Decode::FromText(*config, *sheets);
    // A codec that loads but defines no messages counts as a failure too.
    if (!codec || codec->get_Messagecount() == 0)
        return nullptr;
    return codec;
}
