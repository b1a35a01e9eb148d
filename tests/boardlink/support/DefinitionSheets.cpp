#include "tests/boardlink/support/DefinitionSheets.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> Split(const std::string& line, char sep)
{
    std::vector<std::string> out;
    std::string cell;
    std::istringstream s(line);
    while (std::getline(s, cell, sep))
        out.push_back(cell);
    return out;
}

int RegisterBytes(int n)
{
    return n == 1 ? 1 : n == 2 ? 2 : n <= 4 ? 4 : 8;
}

} // namespace

const SheetField* SheetMessage::Find(const std::string& key) const
{
    for (const SheetField& f : fields)
        if (f.key == key)
            return &f;
    return nullptr;
}

const SheetMessage* DefinitionSet::Find(const std::string& name) const
{
    for (const SheetMessage& m : messages)
        if (m.name == name)
            return &m;
    return nullptr;
}

DefinitionSet LoadDefinitionFiles(const std::string& folder)
{
    DefinitionSet set;
    const std::string xml = ReadAll(folder + "/servercfg.xml");
    const std::string csv = ReadAll(folder + "/sheets.csv");
    if (xml.empty() || csv.empty()) {
        set.error = "definition files missing in " + folder;
        return set;
    }
    const std::regex element("<message name=\"([^\"]*)\" showname=\"([^\"]*)\" raw_size=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it) {
        SheetMessage m;
        m.name = (*it)[1];
        m.showName = (*it)[2];
        m.rawSize = std::stoi((*it)[3]);
        set.messages.push_back(m);
    }
    std::map<std::string, std::vector<SheetField>> sheets;
    std::string current;
    bool header = false;
    for (const std::string& line : Split(csv, '\n')) {
        if (line.empty())
            continue;
        const std::vector<std::string> cells = Split(line, ',');
        if (cells.size() == 1) {
            current = cells[0];
            sheets[current];
            header = true;
            continue;
        }
        if (header) {
            header = false;
            continue;
        }
        if (cells.size() < 20) {
            set.error = "short row in sheet " + current + ": " + line;
            return set;
        }
        SheetField f;
        f.key = cells[2];
        f.start = std::stoi(cells[4]);
        f.bytes = std::stoi(cells[5]);
        f.order = cells[6];
        f.startBit = std::stoi(cells[8]);
        f.bitCount = std::stoi(cells[9]);
        f.type = cells[13];
        if (cells[10] != "无")
            f.signByte = std::stoi(cells[10]);
        if (cells[11] != "无")
            f.signBit = std::stoi(cells[11]);
        sheets[current].push_back(f);
    }
    for (SheetMessage& m : set.messages)
        m.fields = sheets[m.name];
    return set;
}

std::vector<int> OccupiedBits(const SheetField& f)
{
    std::vector<int> bits;
    if (f.bytes < 1 || f.bytes > 8) {
        for (int b = 0; b < f.bytes * 8; ++b)
            bits.push_back(f.start * 8 + b);
        return bits;
    }
    const int reg = RegisterBytes(f.bytes);
    for (int b = f.startBit; b < f.startBit + f.bitCount; ++b) {
        const int regByte = b / 8; // counted from the least significant byte
        int frameByte;
        if (f.order == "低字节在前")
            frameByte = regByte - (reg - f.bytes);
        else
            frameByte = reg - 1 - regByte;
        // A bit outside the field's frame bytes is reported at byte -1 so the lint can flag it.
        if (frameByte < 0 || frameByte >= f.bytes)
            bits.push_back(-1);
        else
            bits.push_back((f.start + frameByte) * 8 + b % 8);
    }
    if (f.signByte > 0)
        bits.push_back((f.signByte - 1) * 8 + f.signBit);
    return bits;
}
