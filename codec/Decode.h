/*
 * Declares one class that holds the message definitions and the live instances built on them.
 * Nodes form a linked list and point to descriptors; an instance points to its descriptor through
 * msgdef. Lookups by message id or name walk the list, while parameter queries start from an
 * instance and go through parmAt, which checks the index. Definitions therefore have to be loaded
 * before instances can be created or queried, and descriptors must stay in place as long as a node
 * or an instance refers to them.
 */
#pragma once
// The message codec: loads the board message definitions and creates, decodes, encodes, reads
// and changes message instances.
//
// Ownership: the codec owns every instance it creates (create_msg_by_*, CreateMessageByMessage,
// decode_msg_by_name*, recode_msg_by_name). Instances stay valid until ReleaseMessage or until
// the codec is destroyed. Texts are returned as owned std::string values.
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "codec/CodecTypes.h"
#include "codec/Message.h"

class SheetStore;
class TiXmlElement;

class Decode {
public:
    static constexpr int kConfigResourceId = 219;
    static constexpr int kSheetsResourceId = 220;
    // The largest size_t, so it cannot be mistaken for the length of a real frame.
    static constexpr std::size_t kWholeFrame = std::numeric_limits<std::size_t>::max();

    // Creates a codec loaded from the built-in resources (a new codec per call). Host and port are
    // accepted and not used.
    static std::unique_ptr<Decode> GetInstance(const std::string& configName, const std::string& folder,
                                               const std::string& host = "127.0.0.1", int port = 6379);
    // Creates a codec from the two definition texts (see codec/FORMAT.md).
    static std::unique_ptr<Decode> FromText(std::string_view configXml, std::string_view sheets);

    // Declared here and defined elsewhere because m_sheets owns a SheetStore, which is only
    // forward-declared in this header; destroying it needs the complete type.
    ~Decode();
    // Nodes and instances refer to descriptors by raw pointer, so a copied codec would need each
    // of those pointers redirected to its own descriptors.
    Decode(const Decode&) = delete;
    Decode& operator=(const Decode&) = delete;

    // ---- loading
    int msglib_config(const std::string& configName, const std::string& folder, const std::string& host,
                      int port);
    int cipher_config();
    int LoadDefinitions(std::string_view configXml, std::string_view sheets);
    int decode_parse_messages_config(TiXmlElement* element, const std::string& folder, int& counter);
    int decode_parse_message_config(TiXmlElement* element, const std::string& folder, int& counter);
    int msglib_register(int msgId, const std::string& showName, uint32_t rawSize);
    int parse_decodeXLS(MessageDescriptor* def, const std::string& folder);
    static uint32_t GetIntValueFromString(const std::string& text);
    void rawdecodelib_init();
    void reflash() {}

    // ---- definition facts
    int getParmCount(const _Message* msg) const;
    // Same number as getParmCount, except that a message without a definition gives 0 instead of
    // -1, so a loop up to it simply does not run.
    int getParmentResultCnt(const _Message* msg) const;
    int getMsgRawLength(const _Message* msg) const;
    // Same number as getMsgRawLength, with 0 instead of -1 when there is no definition; suited to
    // sums and allocations where -1 would do harm.
    int getMessageSize(const _Message* msg) const;
    int getParmStartByte(const _Message* msg, int index) const;
    // Gives 0 for fields longer than 8 bytes; get_parmrawpos delivers their real length.
    int getParmByteCount(const _Message* msg, int index) const;
    int getparmBitCount(const _Message* msg, int index) const;
    int getparmDisplayType(const _Message* msg, int index) const;
    int getparmIsAssign(const _Message* msg, int index) const;
    double getparamDefaultVal(const _Message* msg, int index) const;
    double getparamUpperLimit(const _Message* msg, int index) const;
    double getparamLowerLimit(const _Message* msg, int index) const;
    // Resolves the key to an index first, then reduces the limit to an int, so a fraction in the
    // limit is lost. Use getparamUpperLimit for the exact value.
    int getParmValueMax(_Message* msg, const std::string& key) const;
    int getParmValueMin(_Message* msg, const std::string& key) const;
    std::string getparamName(const _Message* msg, int index) const;
    // `length` is written only when the index is valid; set it beforehand if it is read without
    // checking the result.
    std::string getParmentName(const _Message* msg, int index, int* length = nullptr) const;
    std::string getparamID(const _Message* msg, int index, int* unused = nullptr) const;
    std::string get_markid(const _Message* msg, int index) const;
    void get_markid(const _Message* msg, int index, std::string& out) const;
    std::string getparamUnit(const _Message* msg, int index) const;
    int get_parmrawpos(const _Message* msg, int index, int* startByte = nullptr, int* byteCount = nullptr) const;
    int getAnnotation_cnt(const _Message* msg, int index) const;
    // Returns a pointer into the descriptor's own text, so the caller must not free it or use it
    // after the codec is gone. Null means a bad index or annotation number, and `length` is then
    // untouched.
    const char* getAnnotation(const _Message* msg, int index, int annotation, int* length) const;
    int getAnnotationVal(const _Message* msg, int index, int annotation) const;
    // Several parameters can share one frame byte, hence a list; it is empty when none covers the
    // byte or the message has no definition.
    std::vector<int> GetParmIndex(const _Message* msg, int frameByte) const;
    std::string getType(const _Message* msg, int index) const;
    int getParmentResultInfo(const _Message* msg, int* rawSize, int* rt, int* subrt, int* msgFormat,
                             std::string* info1, std::string* info2) const;
    int getParmStartBit(const _Message* msg, int index) const;
    int getParmEndBit(const _Message* msg, int index) const;
    int get_Messagecount() const { return m_messageCount; }
    // The pointer belongs to the descriptor and lives no longer than it; null when the id is not
    // in the list or its node has no descriptor.
    const char* getMsgName(int msgId) const;
    const char* getMsgShowName(int msgId) const;
    const char* GetPacketNameByShowName(const std::string& showName) const;
    _PluginMsgNode* get_PluginNode_by_ID(int msgId) const;
    // Also null for a message that exists but has no parameters, unlike the lookup by id.
    _PluginMsgNode* get_PluginNode_by_Name(const std::string& name) const;
    // Names of messages 0, 1, 2, ... each followed by ','; returns their number.
    int getMessageNames(std::string& out) const;
    // Bounded form: writes at most size - 1 bytes and a terminator.
    int getMessageNames(char* buffer, std::size_t size) const;

    // ---- instances
    _Message* create_msg_by_ID(int msgId);
    _Message* create_msg_by_Name(const std::string& name, double* ignored = nullptr);
    _Message* create_msg_by_ShowName(const std::string& showName, double* ignored = nullptr);
    static _Message* CreateMessageByMessage(const _Message* msg);
    // Frees an instance this codec created; other pointers are left alone. Returns 0, or -1.
    int ReleaseMessage(_Message* msg);
    std::vector<uint8_t> getValueData(const _Message* msg) const;
    void InitMessage(_Message* msg);
    void InitMessage(_Message* msg, int index);
    void InitMessage(_Message* msg, const std::string& key);
    void InitParm(_Message* msg, int index);

    // ---- decoding; frameLength bounds every read (the frame holds raw size bytes otherwise)
    int decode_msgbylen(_Message* msg, const uint8_t* frame, int n, std::size_t frameLength = kWholeFrame);
    int decode_msg(_Message* msg, const uint8_t* frame, std::size_t frameLength = kWholeFrame);
    int msg_decode_handle(_Message* msg, const uint8_t* frame, std::size_t frameLength = kWholeFrame);
    _Message* decode_msg_by_name_private(const std::string& name, const uint8_t* frame,
                                         std::size_t frameLength = kWholeFrame);
    _Message* decode_msg_by_name(const std::string& name, const uint8_t* frame, double* values,
                                 std::size_t frameLength = kWholeFrame);
    static void reverse_BitOrder(BIT64_UNION* word, int lowBit, int highBit);
    static void Int64Chang(uint8_t* bytes8);
    int reverse_ele(const _Message* msg, uint8_t* frame, std::size_t frameLength = kWholeFrame);

    // ---- encoding; the frame holds at least raw size bytes, nothing is written beyond it
    int recode_msg(_Message* msg, uint8_t* frame);
    int recode_msg(_Message* msg, uint8_t* frame, int index);
    int msg_recode_handle(_Message* msg, uint8_t* frame);
    _Message* recode_msg_by_name(const std::string& name, uint8_t* frame, const double* values);
    static void BitReset(const _ParameterDescriptor& d, const _ParameterValue* slot, uint8_t* frame);

    // ---- value access
    int getIndex(_Message* msg, const std::string& key) const;
    double getParmentValue(_Message* msg, int index) const;
    double getParmentValue(_Message* msg, const std::string& key) const;
    double getParmentResult(_Message* msg, const std::string& key) const;
    uint64_t getParmentResult64(_Message* msg, const std::string& key) const;
    std::string getParmentResult(_Message* msg, int index, int* length = nullptr) const;
    std::string getParmentResultDataString(_Message* msg, int index, int* length = nullptr) const;
    std::string getParmentNumberString(_Message* msg, int index, int* length = nullptr) const;
    std::string get_result_string(_Message* msg) const;
    int getAnnotation_index(_Message* msg, int index) const;
    int isDefault(_Message* msg) const;
    int isDefault(_Message* msg, int index) const;
    int isDefault(_Message* msg, const std::string& key) const;
    static std::string GetFloatString(double value, int* length = nullptr, int flag = 0);

    // ---- changes and change tracking
    template <typename T>
        requires std::is_arithmetic_v<T>
    void setValue(_Message* msg, const std::string& key, T value)
    {
        // Every arithmetic type passes through double, which holds integers exactly only up to
        // 2^53: 9007199254740993 arrives as 9007199254740992. Use setValueUint64 for wider
        // unsigned values.
        setValueNumber(msg, key, static_cast<double>(value));
    }
    int setValue(_Message* msg, int index, const char* text);
    int setValue(_Message* msg, const std::string& key, const char* text);
    void setValueUint64(_Message* msg, const std::string& key, uint64_t value);
    int setValueByNumberString(_Message* msg, int index, const char* text);
    int IsInLimit(_Message* msg, int index) const;
    void AddMessageName(const std::string& showName);
    std::vector<std::string> Getparmnames(const std::string& showName);
    int Getparmnamesize(const std::string& showName);
    int SaveBin(const _Message* msg, const std::string& path) const;

private:
    Decode();

    void setValueNumber(_Message* msg, const std::string& key, double value);
    void record(const _Message* msg, const std::string& key);
    // Takes the unique_ptr by value, so ownership moves in and the caller is left with a borrowed
    // raw pointer.
    _Message* adopt(std::unique_ptr<_Message> msg);
    _Message* newInstance(const MessageDescriptor* def);
    // The range check behind the parameter getters; they turn its null into their own failure
    // value.
    const _ParameterDescriptor* parmAt(const _Message* msg, int index) const;
    void setDefault(_Message* msg, int index, bool always);
    void decodeParm(_Message* msg, int index, const uint8_t* frame, std::size_t limit);
    void encodeParm(const _Message* msg, int index, uint8_t* frame);
    double numberAsDouble(_Message* msg, int index, bool byKey) const;
    void storeNumber(_Message* msg, int index, double value);
    int setFromText(_Message* msg, int index, const char* text);
    std::string displayText(_Message* msg, int index) const;
    void parseRow(MessageDescriptor* def, int row);

    // Holds nodes through unique_ptr so that their addresses survive growth of the vector; m_head
    // and the `next` links point straight at them.
    std::vector<std::unique_ptr<_PluginMsgNode>> m_nodes;
    // Descriptors need stable addresses for the same reason: node `def` and instance `msgdef` are
    // raw pointers to them.
    std::vector<std::unique_ptr<MessageDescriptor>> m_defs;
    // Start of the chain that lookups follow through `next`; null means that no message can be
    // found.
    _PluginMsgNode* m_head = nullptr;
    int m_nodeCount = 0;
    int m_messageCount = 0;
    // Message name, then parameter key, to the first frame byte the key covers. Together with
    // m_lastByte it forms the inclusive range GetParmIndex tests, so a key has to be present in
    // both maps to be found.
    std::map<std::string, std::map<std::string, int>> m_firstByte;
    std::map<std::string, std::map<std::string, int>> m_lastByte;
    std::unique_ptr<SheetStore> m_sheets;

    // Recursive, so a thread that already holds it can enter another locking method without
    // blocking itself.
    std::recursive_mutex m_lock;   // setters and change lists
    std::map<std::string, std::vector<std::string>> m_changes;

    std::mutex m_instancesLock;
    // The key is the address of the instance that the value owns. A lookup compares addresses
    // without reading through the pointer, so a message from elsewhere can be recognised as
    // foreign. Erasing an entry destroys its instance.
    std::unordered_map<const _Message*, std::unique_ptr<_Message>> m_instances;
};
