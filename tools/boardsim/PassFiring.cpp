#include "PassFiring.h"

namespace {

double Field(const std::map<std::string, double>& fields, const char* key, double otherwise = 0)
{
    const auto it = fields.find(key);
    return it != fields.end() ? it->second : otherwise;
}

void Feed(PrintedMedia& media, const std::map<std::string, double>& fields)
{
    const double ystep = Field(fields, "ystep");
    media.mediaPulses += Field(fields, "ydirectiron", 1) == 0 ? -ystep : ystep;
}

}  // namespace

void FirePass(PrintedMedia& media, uint32_t bandIndex, const std::vector<std::vector<uint8_t>>& frames,
              const std::map<std::string, double>& fields)
{
    FiredPass pass;
    pass.bandIndex = bandIndex;
    pass.direction = static_cast<int>(Field(fields, "xdirection"));
    pass.startPosition = static_cast<int64_t>(Field(fields, "startpose"));
    pass.columns = static_cast<uint32_t>(Field(fields, "FireNO_1_pass"));
    pass.ystep = Field(fields, "ystep");
    pass.ydirection = static_cast<int>(Field(fields, "ydirectiron", 1));
    pass.mediaAt = media.mediaPulses;
    pass.frames = frames;
    media.fired.push_back(std::move(pass));
    Feed(media, fields);
}

void RepeatPass(PrintedMedia& media, const std::map<std::string, double>& fields)
{
    (void)fields;
    ++media.repeatedCommands;
}
