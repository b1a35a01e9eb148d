#pragma once
// The main window's message set: the one codec of the process and one instance of every message it
// defines, found by show name ("EEPROM设置", "板卡状态", ...). Every dialog, the parameter store and
// the board links work on these same instances.
//
// It lives here, below the main window, because the parameter store reads it.
//
// The map is filled during construction (Register included) and only read afterwards, so lookups
// from any thread take no lock. A lookup of an unknown name therefore leaves the map unchanged.
#include <map>
#include <memory>
#include <string>

class Decode;
struct _Message;

using MessageMap = std::map<std::string, _Message*>;

class MessageSet {
public:
    // The codec from the built-in definitions, its work folder "temp/" beside the program.
    MessageSet();
    // The set over a codec that is already loaded (tests, tools).
    explicit MessageSet(std::unique_ptr<Decode> codec);
    // Frees the codec and with it every instance it created.
    ~MessageSet();
    MessageSet(const MessageSet&) = delete;
    MessageSet& operator=(const MessageSet&) = delete;

    // The instance kept under the show name; null for a name the set does not hold.
    _Message* GetMessage(const std::string& showName) const;
    // A fresh instance by message name; the set does not keep it.
    _Message* NewMessage(const std::string& name);
    // Puts the message under the show name, replacing what was there. Construction time only.
    void Register(const std::string& showName, _Message* msg);

    Decode* GetCodec() const { return codec_.get(); }
    const ::MessageMap* GetMap() const { return &map_; }

private:
    void Build();

    std::unique_ptr<Decode> codec_;
    ::MessageMap map_;
};
