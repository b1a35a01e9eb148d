/*
 * Creates one instance of each message the codec defines and files it under its show name, where
 * later lookups find it. The codec owns the instances, so the pointers handed out are valid only
 * as long as the set lives. Without a codec the map starts empty and no new message can be made.
 */
#include "boardlink/store/MessageSet.h"

#include "codec/Decode.h"
#include "common/Paths.h"

namespace {
const char* const kSettingsMessage = "EEPROM设置";
}

MessageSet::MessageSet() : codec_(Decode::GetInstance("1", GetExeDir() + "temp/", "127.0.0.1", 6379))
{
    Build();
}

MessageSet::MessageSet(std::unique_ptr<Decode> codec) : codec_(std::move(codec)) { Build(); }

MessageSet::~MessageSet() = default;

void MessageSet::Build()
{
    if (!codec_)
        return;
    codec_->AddMessageName(kSettingsMessage);
    const int count = codec_->get_Messagecount();
    for (int id = 0; id < count; ++id) {
        // An id without an instance or a show name is skipped, so the map may hold fewer entries
        // than the count.
        _Message* msg = codec_->create_msg_by_ID(id);
        const char* showName = codec_->getMsgShowName(id);
        if (msg && showName)
            map_[showName] = msg;  // a later definition of the same show name wins
    }
}

_Message* MessageSet::GetMessage(const std::string& showName) const
{
    const auto it = map_.find(showName);
    return it == map_.end() ? nullptr : it->second;
}

_Message* MessageSet::NewMessage(const std::string& name)
{
    return codec_ ? codec_->create_msg_by_Name(name) : nullptr;
}

void MessageSet::Register(const std::string& showName, _Message* msg) { map_[showName] = msg; }
