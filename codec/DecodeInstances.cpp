// Message instances: creation, ownership and default values.
#include <cstring>
#include <new>

#include "codec/Decode.h"
#include "codec/FieldCodec.h"

// Creates, copies, resets and releases message instances. The create calls find a definition and
// pass it to newInstance, which registers the object through adopt and then fills in the defaults.
// adopt records this codec as owner and moves the object into m_instances under m_instancesLock,
// keyed by its own address. Callers therefore hold plain pointers that stay valid until
// ReleaseMessage or the end of the codec.
_Message* Decode::adopt(std::unique_ptr<_Message> msg)
{
    if (!msg)
        return nullptr;
    _Message* raw = msg.get();
    raw->owner = this;
    std::lock_guard<std::mutex> guard(m_instancesLock);
    m_instances.emplace(raw, std::move(msg));
    return raw;
}

_Message* Decode::newInstance(const MessageDescriptor* def)
{
    if (!def)
        return nullptr;
    std::unique_ptr<_Message> msg(new (std::nothrow) _Message(def));
    if (!msg)
        return nullptr;
    _Message* raw = adopt(std::move(msg));
    InitMessage(raw);
    return raw;
}

int Decode::ReleaseMessage(_Message* msg)
{
    // Declared outside the locked block so that the instance is destroyed after the lock is
    // released.
    std::unique_ptr<_Message> doomed;
    {
        std::lock_guard<std::mutex> guard(m_instancesLock);
        // The pointer is only compared, not followed, so null or an address that is not registered
        // ends in -1.
        const auto it = m_instances.find(msg);
        if (it == m_instances.end())
            return -1;
        doomed = std::move(it->second);
        m_instances.erase(it);
    }
    return 0;
}

_Message* Decode::create_msg_by_ID(int msgId)
{
    const _PluginMsgNode* node = get_PluginNode_by_ID(msgId);
    return node ? newInstance(node->def) : nullptr;
}

_Message* Decode::create_msg_by_Name(const std::string& name, double*)
{
    const _PluginMsgNode* node = get_PluginNode_by_Name(name);
    return node ? newInstance(node->def) : nullptr;
}

// The list is sorted by id, so among equal show names the lowest id wins.
_Message* Decode::create_msg_by_ShowName(const std::string& showName, double*)
{
    for (const _PluginMsgNode* n = m_head; n; n = n->next)
        if (n->def && n->def->showName == showName)
            return newInstance(n->def);
    return nullptr;
}

// Copies the current values instead of applying defaults, and registers the copy with the codec
// that owns the source. Each word is read atomically, but a writer running at the same time can
// leave the copy with a mix of old and new words.
_Message* Decode::CreateMessageByMessage(const _Message* msg)
{
    if (!msg || !msg->msgdef || !msg->owner)
        return nullptr;
    std::unique_ptr<_Message> copy(new (std::nothrow) _Message(msg->msgdef));
    if (!copy)
        return nullptr;
    for (int i = 0; i < msg->parmCount(); ++i) {
        copy->setNumber(i, msg->number(i));
        for (int w = 0; w < 3; ++w)
            copy->values[i].field[w].store(msg->values[i].field[w].load(std::memory_order_relaxed),
                                           std::memory_order_relaxed);
    }
    // The loader rounds each overflow area up to 8 bytes, so this division leaves no remainder.
    for (uint32_t w = 0; w < msg->msgdef->overflowSize / 8; ++w)
        copy->overflow[w].store(msg->overflow[w].load(std::memory_order_relaxed), std::memory_order_relaxed);
    return msg->owner->adopt(std::move(copy));
}

std::vector<uint8_t> Decode::getValueData(const _Message* msg) const
{
    std::vector<uint8_t> data;
    if (!msg || !msg->msgdef)
        return data;
    data.resize(msg->msgdef->valueAreaSize);
    for (int i = 0; i < msg->parmCount(); ++i) {
        // Each parameter takes 32 bytes, matching valueAreaSize: parameter 2 has its number at
        // bytes 64 to 71 and its field bytes from 72.
        uint8_t* slot = data.data() + 32 * i;
        const uint64_t number = msg->number(i);
        // Shifting writes the low byte first on any host, so 0x0102 starts with 02 01.
        for (int b = 0; b < 8; ++b)
            slot[b] = static_cast<uint8_t>(number >> (8 * b));
        msg->readField(i, slot + 8, kSlotFieldBytes);
    }
    return data;
}

// The always flag matters for byte arrays alone; numeric defaults are written either way.
void Decode::setDefault(_Message* msg, int index, bool always)
{
    const _ParameterDescriptor& d = msg->parm(index);
    switch (d.displayType) {
    case DT_DOUBLE:
        msg->setNumber(index, codec::DoubleBits(d.defaultValue));
        break;
    case DT_FLOAT:
        msg->setNumber(index, codec::FloatBits(static_cast<float>(d.defaultValue)));
        break;
    case DT_ARRAY:
        // Byte fields from position 240 on keep their bytes unless asked for explicitly.
        if (always || d.startByte + d.byteCount < 240 || d.radix == RADIX_TEXT)
            msg->writeField(index, d.defaultBytes.data(), std::min<std::size_t>(d.byteCount, d.defaultBytes.size()));
        break;
    case DT_FLOAT16:
        // Keeps the upper half of the float pattern: 1.0 is 0x3F800000 and is stored as 0x3F80.
        msg->setNumber(index, codec::FloatBits(static_cast<float>(d.defaultValue)) >> 16);
        break;
    default:
        msg->setNumber(index, static_cast<uint64_t>(codec::TruncToInt64(d.defaultValue)));
        break;
    }
}

void Decode::InitMessage(_Message* msg)
{
    if (!msg || !msg->msgdef)
        return;
    for (int i = 0; i < msg->parmCount(); ++i)
        setDefault(msg, i, false);
}

void Decode::InitMessage(_Message* msg, int index)
{
    if (parmAt(msg, index))
        setDefault(msg, index, false);
}

// The key goes through getIndex, so in the settings message it may resolve to the second set. A
// key that is not found gives -1, which parmAt has to reject.
void Decode::InitMessage(_Message* msg, const std::string& key)
{
    const int index = getIndex(msg, key);
    if (parmAt(msg, index))
        setDefault(msg, index, false);
}

void Decode::InitParm(_Message* msg, int index)
{
    if (parmAt(msg, index))
        setDefault(msg, index, true);
}
