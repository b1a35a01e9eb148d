// Codec object and the one-time loading of the message definitions.
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "codec/CellParse.h"
#include "codec/Decode.h"
#include "codec/SheetStore.h"
#include "common/FileIO.h"
#include "common/Folders.h"
#include "common/Paths.h"
#include "common/RawResource.h"

namespace {

// Builds the codec and turns the XML message list and the sheet text into message definitions.
// GetInstance goes through msglib_config, which writes the configuration resource to the temp
// folder, reads the requested file and calls LoadDefinitions; FromText calls that directly with
// text in memory. For each message element the loader takes the next id, links a node into the
// list at m_head and fills a descriptor from the sheet of the same name. Nodes and definitions are
// owned by m_nodes and m_defs, while the list and node->def are plain pointers.
constexpr const char* kConfigFileName = "1";
constexpr const char* kSecondFileName = "2";

std::string TempFolder() { return GetExeDir() + "temp/"; }

// Resource text in clear; empty when the resource is missing.
std::string LoadResourceText(int id)
{
    int length = 0;
    const std::unique_ptr<unsigned char[]> data = LoadRawResource(id, length, true);
    if (!data)
        return {};
    return std::string(reinterpret_cast<const char*>(data.get()), static_cast<std::size_t>(length));
}

// A missing attribute reads as 0 and a large one is clamped: 5000000000 becomes 2147483647.
int DecimalAttribute(const TiXmlElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    if (!text)
        return 0;
    const long long v = std::strtoll(text, nullptr, 10);
    return static_cast<int>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// A missing attribute comes back as a null pointer, from which a std::string must not be built.
std::string TextAttribute(const TiXmlElement* e, const char* name)
{
    const char* text = e->Attribute(name);
    return text ? std::string(text) : std::string();
}

}  // namespace

Decode::Decode() = default;

Decode::~Decode() = default;

std::unique_ptr<Decode> Decode::GetInstance(const std::string& configName, const std::string& folder,
                                            const std::string& host, int port)
{
    std::unique_ptr<Decode> codec(new (std::nothrow) Decode());
    if (!codec)
        return nullptr;
    codec->msglib_config(configName, folder, host, port);  // a failed load leaves no messages
    // The temp files are needed only while msglib_config reads them. The results are ignored, so a
    // file that was not written does no harm.
    std::remove((TempFolder() + kConfigFileName).c_str());
    std::remove((TempFolder() + kSecondFileName).c_str());
    return codec;
}

// The load result is dropped, so a non-null codec does not prove that the definitions were read.
std::unique_ptr<Decode> Decode::FromText(std::string_view configXml, std::string_view sheets)
{
    std::unique_ptr<Decode> codec(new (std::nothrow) Decode());
    if (codec)
        codec->LoadDefinitions(configXml, sheets);
    return codec;
}

int Decode::cipher_config()
{
    const std::string xml = LoadResourceText(kConfigResourceId);
    if (xml.empty())
        return -1;
    CreateFolder(TempFolder(), false);
    return WriteBinaryFile(TempFolder() + kConfigFileName, xml.data(), static_cast<int32_t>(xml.size())) ? 0 : -1;
}

// Host and port are ignored. The result of cipher_config is ignored too, because the fallback
// below can take the text straight from the resource.
int Decode::msglib_config(const std::string& configName, const std::string& folder, const std::string&, int)
{
    cipher_config();
    const std::string path = folder + configName;
    std::string xml = ReadTextFile(path);
    // A program folder that cannot be written must not leave the machine without messages.
    if (xml.empty() && path == TempFolder() + kConfigFileName)
        xml = LoadResourceText(kConfigResourceId);
    if (xml.empty())
        return -1;
    return LoadDefinitions(xml, LoadResourceText(kSheetsResourceId));
}

int Decode::LoadDefinitions(std::string_view configXml, std::string_view sheets)
{
    // parse_decodeXLS reads m_sheets, so the sheets must be loaded before the walk. Both exits
    // drop them again, after which parse_decodeXLS returns -1.
    m_sheets = std::make_unique<SheetStore>();
    m_sheets->Load(sheets);

    TiXmlDocument doc;
    // TinyXML reads a few bytes past a truncated UTF-8 sequence at the end: keep them in the buffer.
    std::string text(configXml);
    text.append(8, '\0');
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    TiXmlElement* root = doc.RootElement();
    if (doc.Error() || !root || std::strcmp(root->Value(), "servercfg") != 0) {
        m_sheets.reset();
        return -1;
    }
    // One counter runs through all groups: a group of three messages followed by one of two gets
    // ids 0 to 2 and 3 to 4.
    int counter = 0;
    for (TiXmlElement* e = root->FirstChildElement("messages"); e; e = e->NextSiblingElement("messages"))
        decode_parse_messages_config(e, {}, counter);
    m_messageCount = counter;
    m_sheets.reset();
    return 0;
}

int Decode::decode_parse_messages_config(TiXmlElement* element, const std::string& folder, int& counter)
{
    if (!element)
        return -1;
    for (TiXmlElement* e = element->FirstChildElement("message"); e; e = e->NextSiblingElement("message"))
        decode_parse_message_config(e, folder, counter);
    return 0;
}

int Decode::decode_parse_message_config(TiXmlElement* element, const std::string& folder, int& counter)
{
    if (!element)
        return -1;
    // The id is used up even if this element fails later. msgNumber is read after the increment,
    // so id 0 has msgNumber 1.
    const int id = counter++;
    const std::string name = TextAttribute(element, "name");
    const std::string showName = TextAttribute(element, "showname");
    // The raw size is bounded by the instance's raw buffer, where frames are built and decoded.
    const uint32_t rawSize =
        static_cast<uint32_t>(std::clamp<int>(DecimalAttribute(element, "raw_size"), 0, kRawBufferSize));
    // If the id already exists, as on a second load into the same codec, this changes nothing and
    // the existing node gets the new definition. The old one stays in m_defs, so instances made
    // from it keep a valid msgdef.
    msglib_register(id, showName, rawSize);
    _PluginMsgNode* node = get_PluginNode_by_ID(id);
    if (!node)
        return -1;
    auto def = std::make_unique<MessageDescriptor>();
    def->rawSize = rawSize;
    def->rt = DecimalAttribute(element, "rt");
    def->subrt = DecimalAttribute(element, "subrt");
    def->msgFormat = DecimalAttribute(element, "msg_format");
    def->showName = showName;
    def->name = name;
    def->msgNumber = counter;
    node->def = def.get();
    // The name must be set by now, since it selects the sheet. The result is ignored: a message
    // without rows stays registered with no parameters.
    parse_decodeXLS(def.get(), folder);
    m_defs.push_back(std::move(def));
    // Replaces the show name that msglib_register had put here.
    node->name = name;
    return 0;
}

int Decode::msglib_register(int msgId, const std::string& showName, uint32_t rawSize)
{
    // Walking the links instead of the nodes makes insertion the same at the head, in the middle
    // and at the end. To insert id 1 between 0 and 2, link stops at the next pointer of node 0.
    _PluginMsgNode** link = &m_head;
    while (*link && static_cast<int>((*link)->msgId) < msgId)
        link = &(*link)->next;
    if (*link && static_cast<int>((*link)->msgId) == msgId)
        return -1;
    auto node = std::make_unique<_PluginMsgNode>();
    node->msgId = static_cast<uint32_t>(msgId);
    node->rawSize = rawSize;
    node->name = showName;
    node->next = *link;
    *link = node.get();
    m_nodes.push_back(std::move(node));
    ++m_nodeCount;
    return 0;
}

// Empties the lookup list but leaves m_nodes, m_defs and the instances alone, so existing
// instances keep their definitions.
void Decode::rawdecodelib_init()
{
    m_head = nullptr;
    m_nodeCount = 0;
    m_messageCount = 0;
}

uint32_t Decode::GetIntValueFromString(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    const uint64_t v = codec::ParseDigits(text, i, codec::CellBase(text));
    // Values beyond 32 bits saturate, so 5000000000 gives 4294967295.
    return v > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(v);
}

int Decode::parse_decodeXLS(MessageDescriptor* def, const std::string&)
{
    if (!def || !m_sheets)
        return -1;
    m_sheets->SelectSheet(def->name);
    const int rows = m_sheets->GetRowCount();
    // Handled apart because rows - 1 would otherwise wrap to a huge unsigned count.
    if (rows == 0) {
        def->parmCount = 0;
        def->valueAreaSize = 0;
        return -1;
    }
    // Row 0 is not a parameter: 11 rows give parameters 0 to 9, filled from rows 1 to 10.
    def->parmCount = static_cast<uint32_t>(rows - 1);
    def->valueAreaSize = def->parmCount * 32;
    def->parms.assign(def->parmCount, _ParameterDescriptor{});
    def->overflowOffset.assign(def->parmCount, 0);
    for (int r = 1; r < rows; ++r)
        parseRow(def, r);
    uint32_t overflow = 0;
    for (uint32_t i = 0; i < def->parmCount; ++i) {
        // try_emplace keeps the first entry, so a duplicate key resolves to the lowest index.
        def->keyIndex.try_emplace(def->parms[i].key, static_cast<int>(i));
        const uint32_t count = def->parms[i].byteCount;
        if (count > kSlotFieldBytes) {
            def->overflowOffset[i] = overflow;
            // Offsets are in bytes and stay multiples of 8 for the word-wise overflow storage: 10
            // bytes beyond the slot reserve (10 + 7) / 8 * 8 = 16.
            overflow += (count - kSlotFieldBytes + 7) / 8 * 8;
        }
    }
    def->overflowSize = overflow;
    return 0;
}
