#pragma once
// The codec over the built-in board message definitions, loaded once for a benchmark program.
#include <cstddef>
#include <memory>
#include <string>

#include "codec/Decode.h"
#include "common/RawResource.h"

namespace bench {

inline std::string BuiltInText(int id)
{
    int length = 0;
    const auto data = LoadRawResource(id, length, true);
    return data ? std::string(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length)) : std::string();
}

inline Decode& BuiltInCodec()
{
    static const std::unique_ptr<Decode> codec =
        Decode::FromText(BuiltInText(Decode::kConfigResourceId), BuiltInText(Decode::kSheetsResourceId));
    return *codec;
}

}  // namespace bench
