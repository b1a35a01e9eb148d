// Operations that only report definition facts.
#include <cstring>

#include "codec/Decode.h"
#include "codec/FieldCodec.h"

// Yields null for a null message, a missing definition or an index outside 0 to parmCount - 1.
// Only parmCount is tested before parms is indexed, so the two must stay in step.
const _ParameterDescriptor* Decode::parmAt(const _Message* msg, int index) const
{
    if (!msg || !msg->msgdef || index < 0 || index >= static_cast<int>(msg->msgdef->parmCount))
        return nullptr;
    return &msg->msgdef->parms[index];
}

// -1 separates "no definition" from a message that really has 0 parameters.
int Decode::getParmCount(const _Message* msg) const
{
    return msg && msg->msgdef ? static_cast<int>(msg->msgdef->parmCount) : -1;
}

int Decode::getParmentResultCnt(const _Message* msg) const
{
    return msg && msg->msgdef ? static_cast<int>(msg->msgdef->parmCount) : 0;
}

int Decode::getMsgRawLength(const _Message* msg) const
{
    return msg && msg->msgdef ? static_cast<int>(msg->msgdef->rawSize) : -1;
}

int Decode::getMessageSize(const _Message* msg) const
{
    return msg && msg->msgdef ? static_cast<int>(msg->msgdef->rawSize) : 0;
}

int Decode::getParmStartByte(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->startByte : -1;
}

// A 4-byte field gives 4, a 20-byte field gives 0 and a bad index gives -1.
int Decode::getParmByteCount(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? (d->byteCount <= 8 ? d->byteCount : 0) : -1;
}

int Decode::getparmBitCount(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->bitCount : -1;
}

int Decode::getparmDisplayType(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->displayType : -1;
}

// The descriptor itself uses -1 for "not assignable", so -1 alone does not show whether the index
// was valid.
int Decode::getparmIsAssign(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->assignable : -1;
}

// -1.0 can also be a genuine default, and the same holds for the two limit getters below; check
// the index against getParmCount when the difference matters.
double Decode::getparamDefaultVal(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->defaultValue : -1.0;
}

double Decode::getparamUpperLimit(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->upperLimit : -1.0;
}

double Decode::getparamLowerLimit(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->lowerLimit : -1.0;
}

// The index from getIndex needs no check here because parmAt rejects one that is out of range.
int Decode::getParmValueMax(_Message* msg, const std::string& key) const
{
    const auto* d = parmAt(msg, getIndex(msg, key));
    return d ? codec::TruncToInt32(d->upperLimit) : -1;
}

int Decode::getParmValueMin(_Message* msg, const std::string& key) const
{
    const auto* d = parmAt(msg, getIndex(msg, key));
    return d ? codec::TruncToInt32(d->lowerLimit) : -1;
}

std::string Decode::getparamName(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->showName : std::string();
}

std::string Decode::getParmentName(const _Message* msg, int index, int* length) const
{
    const auto* d = parmAt(msg, index);
    if (!d)
        return {};
    if (length)
        *length = static_cast<int>(d->showName.size());
    return d->showName;
}

std::string Decode::getparamID(const _Message* msg, int index, int*) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->key : std::string();
}

std::string Decode::get_markid(const _Message* msg, int index) const { return getparamID(msg, index); }

void Decode::get_markid(const _Message* msg, int index, std::string& out) const { out = getparamID(msg, index); }

std::string Decode::getparamUnit(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->unit : std::string();
}

// The results travel through the two pointers, either of which may be null. They are written only
// for a valid index, so preset them to notice a bad one. byteCount is the unfiltered length: 20
// stays 20.
int Decode::get_parmrawpos(const _Message* msg, int index, int* startByte, int* byteCount) const
{
    const auto* d = parmAt(msg, index);
    if (d && startByte)
        *startByte = d->startByte;
    if (d && byteCount)
        *byteCount = d->byteCount;
    return -1;
}

int Decode::getAnnotation_cnt(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->annotationCount : 0;
}

const char* Decode::getAnnotation(const _Message* msg, int index, int annotation, int* length) const
{
    const auto* d = parmAt(msg, index);
    if (!d || annotation < 0 || annotation >= d->annotationCount)
        return nullptr;
    if (length)
        *length = static_cast<int>(d->annotationTexts[annotation].size());
    return d->annotationTexts[annotation].c_str();
}

// Bad arguments fall back to counts: an invalid index returns the number of parameters, an invalid
// annotation the number of annotations. With 3 annotations, asking for number 3 returns 3, which
// looks like a value, so check against getAnnotation_cnt first.
int Decode::getAnnotationVal(const _Message* msg, int index, int annotation) const
{
    if (!msg || !msg->msgdef)
        return 0;
    const auto* d = parmAt(msg, index);
    if (!d)
        return static_cast<int>(msg->msgdef->parmCount);
    if (annotation < 0 || annotation >= d->annotationCount)
        return d->annotationCount;
    return d->annotationValues[annotation];
}

std::vector<int> Decode::GetParmIndex(const _Message* msg, int frameByte) const
{
    std::vector<int> list;
    if (!msg || !msg->msgdef)
        return list;
    const auto first = m_firstByte.find(msg->msgdef->name);
    const auto last = m_lastByte.find(msg->msgdef->name);
    // Both maps need an entry for the message name; otherwise no byte range is known and the list
    // stays empty.
    if (first == m_firstByte.end() || last == m_lastByte.end())
        return list;
    for (const auto& d : msg->msgdef->parms) {
        const auto f = first->second.find(d.key);
        const auto l = last->second.find(d.key);
        // Both ends count: a key covering bytes 3 to 4 matches 3 and 4 but not 5. Ranges are
        // stored per key, so parameters that share a key are listed together. The stored d.index
        // is reported, not the loop position.
        if (f != first->second.end() && l != last->second.end() && f->second <= frameByte && frameByte <= l->second)
            list.push_back(d.index);
    }
    return list;
}

std::string Decode::getType(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    if (!d)
        return {};
    // Comes first, so a field of at most 7 bits, or any radix 2 field, is "B" whatever its scale
    // or display type.
    if (d->bitCount <= 7 || d->radix == 2)
        return "B";
    // Exact comparison: only a scale holding the very double of the literal matches. A scale of
    // 0.1600001 falls through to the display type.
    if (d->scale == 0.16)
        return "RT";
    if (d->scale == 0.1)
        return "RX";
    switch (d->displayType) {
    case DT_DOUBLE: return "R8";
    case DT_FLOAT: return "R4";
    case DT_INT64: case DT_INT32: case DT_INT16: case DT_INT8: return "I";
    case DT_FLOAT16: return "R2";
    // Reached by the unsigned types as well as ARRAY, TIME, DATE and NONE.
    default: return "Z";
    }
}

int Decode::getParmentResultInfo(const _Message* msg, int* rawSize, int* rt, int* subrt, int* msgFormat,
                                 std::string* info1, std::string* info2) const
{
    const bool ok = msg && msg->msgdef;
    const MessageDescriptor* def = ok ? msg->msgdef : nullptr;
    // On failure the numeric outputs are set to 0, so they are defined even if the caller ignores
    // the return value.
    if (rawSize)
        *rawSize = ok ? static_cast<int>(def->rawSize) : 0;
    if (rt)
        *rt = ok ? def->rt : 0;
    if (subrt)
        *subrt = ok ? def->subrt : 0;
    if (msgFormat)
        *msgFormat = ok ? def->msgFormat : 0;
    // The texts are not cleared on failure, unlike the numbers; a reused string keeps its old
    // content.
    if (ok && info1)
        *info1 = def->info1;
    if (ok && info2)
        *info2 = def->info2;
    return ok ? 1 : 0;
}

int Decode::getParmStartBit(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    if (!d)
        return -1;
    // The high bit matters only for widths that are not whole bytes: 12 bits report highBit, 16
    // bits report 0.
    return d->bitCount % 8 != 0 ? d->highBit : 0;
}

int Decode::getParmEndBit(const _Message* msg, int index) const
{
    const auto* d = parmAt(msg, index);
    return d ? d->lowBit : -1;
}

// Walks the list from the head, so the cost grows with the number of messages and the first node
// with the id wins.
_PluginMsgNode* Decode::get_PluginNode_by_ID(int msgId) const
{
    for (_PluginMsgNode* n = m_head; n; n = n->next)
        if (static_cast<int>(n->msgId) == msgId)
            return n;
    return nullptr;
}

_PluginMsgNode* Decode::get_PluginNode_by_Name(const std::string& name) const
{
    for (_PluginMsgNode* n = m_head; n; n = n->next)
        if (n->name == name)
            return n->def && n->def->parmCount > 0 ? n : nullptr;
    return nullptr;
}

const char* Decode::getMsgName(int msgId) const
{
    const _PluginMsgNode* n = get_PluginNode_by_ID(msgId);
    return n && n->def ? n->def->name.c_str() : nullptr;
}

const char* Decode::getMsgShowName(int msgId) const
{
    const _PluginMsgNode* n = get_PluginNode_by_ID(msgId);
    return n && n->def ? n->def->showName.c_str() : nullptr;
}

// Compares the descriptor's show name, skips nodes without a descriptor and returns the internal
// name of the first match. The pointer is borrowed from that descriptor.
const char* Decode::GetPacketNameByShowName(const std::string& showName) const
{
    for (const _PluginMsgNode* n = m_head; n; n = n->next)
        if (n->def && n->def->showName == showName)
            return n->def->name.c_str();
    return nullptr;
}

int Decode::getMessageNames(std::string& out) const
{
    int count = 0;
    // Ids are tried upward from 0 until one has no name, so a gap ends the list: ids 0, 1 and 3
    // yield two names. Names are appended, so text already in `out` stays in front.
    for (const char* name; (name = getMsgName(count)) != nullptr; ++count) {
        out += name;
        out += ',';
    }
    return count;
}

int Decode::getMessageNames(char* buffer, std::size_t size) const
{
    std::string names;
    const int count = getMessageNames(names);
    if (buffer && size > 0) {
        // One byte is kept for the terminator: with size 8, "alpha,beta," is cut to "alpha,b". The
        // returned count still covers all the names collected, so it does not reveal the cut.
        const std::size_t n = std::min(names.size(), size - 1);
        std::memcpy(buffer, names.data(), n);
        buffer[n] = '\0';
    }
    return count;
}
