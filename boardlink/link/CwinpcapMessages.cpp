// The board's live codec messages, one instance per message name, made on first use.
#include "boardlink/link/Cwinpcap.h"
#include "codec/Decode.h"

_Message* Cwinpcap::GetMessage(const std::string& name) {
    if (codec_ == nullptr) return nullptr;
    // The receive thread and the senders may ask for a new name at the same time.
    std::lock_guard<std::mutex> lock(messagesMutex_);
    auto it = messages_.find(name);
    if (it != messages_.end()) return it->second;
    _Message* msg = codec_->create_msg_by_Name(name, nullptr);
    if (msg != nullptr) codec_->InitMessage(msg);
    messages_[name] = msg;
    return msg;
}

double Cwinpcap::GetParamValue(const std::string& message, const std::string& parameter) {
    _Message* msg = GetMessage(message);
    if (msg == nullptr) return 0;
    return codec_->getParmentValue(msg, parameter);
}
