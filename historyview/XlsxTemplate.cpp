#include "historyview/XlsxTemplate.h"

#include <minizip/unzip.h>
#include <tinyxml.h>

#include <cctype>
#include <charconv>
#include <cstring>
#include <map>

namespace {

// A part of the package larger than this is not read (a damaged or hostile archive).
constexpr uint64_t kMaxPartBytes = 64ull << 20;

class ZipReader {
public:
    explicit ZipReader(const std::string& path) : zip_(unzOpen64(path.c_str())) {}
    ~ZipReader() {
        if (zip_ != nullptr) unzClose(zip_);
    }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    bool IsOpen() const { return zip_ != nullptr; }

    bool Read(const std::string& name, std::string& out) {
        out.clear();
        if (unzLocateFile(zip_, name.c_str(), 1) != UNZ_OK) return false;
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip_, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
        if (info.uncompressed_size > kMaxPartBytes || unzOpenCurrentFile(zip_) != UNZ_OK) return false;
        char buffer[16384];
        int n = 0;
        while ((n = unzReadCurrentFile(zip_, buffer, sizeof buffer)) > 0) {
            out.append(buffer, size_t(n));
            if (out.size() > kMaxPartBytes) break;
        }
        const bool ok = unzCloseCurrentFile(zip_) == UNZ_OK && n == 0;
        return ok && out.size() <= kMaxPartBytes;
    }

private:
    unzFile zip_;
};

// Element names without their namespace prefix.
bool Is(const TiXmlElement* e, const char* localName) {
    const char* name = e->Value();
    const char* colon = std::strrchr(name, ':');
    return std::strcmp(colon != nullptr ? colon + 1 : name, localName) == 0;
}

const TiXmlElement* Child(const TiXmlElement* parent, const char* localName) {
    for (const TiXmlElement* e = parent->FirstChildElement(); e != nullptr; e = e->NextSiblingElement())
        if (Is(e, localName)) return e;
    return nullptr;
}

// An attribute by its local name (r:id and id alike).
const char* Attribute(const TiXmlElement* e, const char* localName) {
    for (const TiXmlAttribute* a = e->FirstAttribute(); a != nullptr; a = a->Next()) {
        const char* colon = std::strrchr(a->Name(), ':');
        if (std::strcmp(colon != nullptr ? colon + 1 : a->Name(), localName) == 0) return a->Value();
    }
    return nullptr;
}

// Skips from `at` past the first `end`; false when the text ends first.
bool SkipPast(const std::string& text, size_t& at, const char* end) {
    const size_t found = text.find(end, at);
    if (found == std::string::npos) return false;
    at = found + std::strlen(end);
    return true;
}

} // namespace

namespace {

// Between the document's top-level nodes the parser skips white space and the UTF-8 byte order
// mark (and the two non-characters it treats as one); anything else ends its document there.
bool OnlySpaceBetween(const std::string& text, size_t from, size_t to) {
    size_t i = from;
    while (i < to) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0xEF && i + 2 < text.size()) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
            if ((b1 == 0xBB && b2 == 0xBF) || (b1 == 0xBF && (b2 == 0xBE || b2 == 0xBF))) {
                i += 3;
                continue;
            }
        }
        if (std::isspace(c) == 0) return false;
        ++i;
    }
    return true;
}

} // namespace

int XmlNestingDepth(const std::string& text, int cap) {
    // The parser reads the text up to its first NUL.
    if (const size_t nul = text.find('\0'); nul != std::string::npos) return XmlNestingDepth(text.substr(0, nul), cap);
    int depth = 0, deepest = 0;
    // The element that a tag opens counts where it stands, an empty one ("<a/>") too: the parser
    // recurses into each.
    auto reach = [&](int d) {
        if (d > deepest) deepest = d;
        return deepest <= cap;
    };
    size_t at = 0;
    for (;;) {
        const size_t tag = text.find('<', at);
        // Outside every element the parser reads nothing past a character that starts no node.
        if (depth == 0 && !OnlySpaceBetween(text, at, tag == std::string::npos ? text.size() : tag)) return deepest;
        if (tag == std::string::npos) break;
        at = tag;
        if (text.compare(at, 4, "<!--") == 0) {
            if (!SkipPast(text, at, "-->")) return deepest;  // the parser refuses the open comment
            continue;
        }
        if (text.compare(at, 9, "<![CDATA[") == 0) {
            if (!SkipPast(text, at, "]]>")) return deepest;
            continue;
        }
        const auto next = static_cast<unsigned char>(at + 1 < text.size() ? text[at + 1] : '\0');
        if (next == '/' && depth > 0) {
            // The open element's end tag: a name and '>' (the parser stops at anything else).
            if (!SkipPast(text, at, ">")) return deepest;
            --depth;
            continue;
        }
        // The parser takes a tag for an element only by its first letter; anything else (a
        // declaration, "<!...", an end tag outside every element, "<1") it skips to the first '>',
        // quotes or not: quotes must not hide from this scan the elements that follow that '>'.
        // The parser takes every byte from 127 on for a letter.
        const bool element = next >= 127 || std::isalpha(next) != 0 || next == '_';
        if (!element) {
            if (!SkipPast(text, at, ">")) return deepest;
            continue;
        }
        if (!reach(depth + 1)) return deepest;
        // The tag runs to the first '>' outside a quoted value.
        size_t i = at + 1;
        char quote = 0;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (quote != 0) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            }
        }
        if (i >= text.size()) return deepest;  // a cut tag: the parser refuses it
        if (text[i - 1] != '/') ++depth;
        at = i + 1;
    }
    return deepest;
}

bool IsWholeUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        size_t more = 0;
        if (c < 0x80) more = 0;
        else if ((c & 0xE0) == 0xC0 && c >= 0xC2) more = 1;
        else if ((c & 0xF0) == 0xE0) more = 2;
        else if ((c & 0xF8) == 0xF0 && c <= 0xF4) more = 3;
        else return false;
        if (i + more >= text.size()) return false;
        for (size_t k = 1; k <= more; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

namespace {

bool Parse(const std::string& text, TiXmlDocument& doc) {
    // The parser recurses once per level: a part nested far deeper than a workbook ever is would
    // exhaust the stack, so it is refused before it is parsed.
    if (XmlNestingDepth(text, kXlsxMaxElementDepth) > kXlsxMaxElementDepth || !IsWholeUtf8(text)) return false;
    doc.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !doc.Error() && doc.RootElement() != nullptr;
}

std::string ElementText(const TiXmlElement* e) {
    const char* text = e != nullptr ? e->GetText() : nullptr;
    return text != nullptr ? text : "";
}

// The text of a shared or inline string: its <t>, or the <t> of every run.
std::string StringItemText(const TiXmlElement* item) {
    std::string text;
    for (const TiXmlElement* e = item->FirstChildElement(); e != nullptr; e = e->NextSiblingElement()) {
        if (Is(e, "t")) text += ElementText(e);
        else if (Is(e, "r")) text += ElementText(Child(e, "t"));
    }
    return text;
}

bool ParseNumber(const std::string& text, double& value) {
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// "B12" -> row 11, column 1.
bool ParseReference(const char* ref, int& row, int& column) {
    if (ref == nullptr) return false;
    int col = 0, r = 0, letters = 0, digits = 0;
    for (; *ref >= 'A' && *ref <= 'Z' && letters < 3; ++ref, ++letters) col = col * 26 + (*ref - 'A' + 1);
    for (; *ref >= '0' && *ref <= '9' && digits < 7; ++ref, ++digits) r = r * 10 + (*ref - '0');
    if (*ref != '\0' || letters == 0 || digits == 0 || r == 0) return false;
    row = r - 1;
    column = col - 1;
    return true;
}

std::string FirstSheetPart(ZipReader& zip, std::string& name) {
    std::string text;
    TiXmlDocument workbook, rels;
    if (!zip.Read("xl/workbook.xml", text) || !Parse(text, workbook)) return "";
    const TiXmlElement* sheets = Child(workbook.RootElement(), "sheets");
    const TiXmlElement* sheet = sheets != nullptr ? Child(sheets, "sheet") : nullptr;
    if (sheet == nullptr || Attribute(sheet, "name") == nullptr || Attribute(sheet, "id") == nullptr) return "";
    name = Attribute(sheet, "name");
    const std::string id = Attribute(sheet, "id");
    if (!zip.Read("xl/_rels/workbook.xml.rels", text) || !Parse(text, rels)) return "";
    for (const TiXmlElement* r = rels.RootElement()->FirstChildElement(); r != nullptr; r = r->NextSiblingElement()) {
        const char* rid = Attribute(r, "Id");
        const char* target = Attribute(r, "Target");
        if (rid == nullptr || target == nullptr || id != rid) continue;
        if (target[0] == '/') return target + 1;
        return std::string("xl/") + target;
    }
    return "";
}

std::vector<std::string> SharedStrings(ZipReader& zip) {
    std::vector<std::string> strings;
    std::string text;
    TiXmlDocument doc;
    if (!zip.Read("xl/sharedStrings.xml", text) || !Parse(text, doc)) return strings;
    for (const TiXmlElement* si = doc.RootElement()->FirstChildElement(); si != nullptr; si = si->NextSiblingElement())
        if (Is(si, "si")) strings.push_back(StringItemText(si));
    return strings;
}

// One <c> element into a cell; false for an empty or unreadable one.
bool ReadCell(const TiXmlElement* c, const std::vector<std::string>& shared, XlsxCell& cell) {
    const char* typeAttr = Attribute(c, "t");
    const std::string type = typeAttr != nullptr ? typeAttr : "n";
    if (type == "inlineStr") {
        const TiXmlElement* is = Child(c, "is");
        if (is == nullptr) return false;
        cell.text = StringItemText(is);
        return true;
    }
    const TiXmlElement* v = Child(c, "v");
    if (v == nullptr) return false;
    const std::string value = ElementText(v);
    if (type == "s") {
        size_t index = 0;
        const auto result = std::from_chars(value.data(), value.data() + value.size(), index);
        if (result.ec != std::errc() || index >= shared.size()) return false;
        cell.text = shared[index];
        return true;
    }
    if (type == "str" || type == "e") {
        cell.text = value;
        return true;
    }
    cell.number = ParseNumber(value, cell.value);
    if (!cell.number) cell.text = value;
    return true;
}

}  // namespace

bool ReadXlsxFirstSheet(const std::string& path, XlsxSheetContent& sheet) {
    sheet = XlsxSheetContent{};
    ZipReader zip(path);
    if (!zip.IsOpen()) return false;
    std::string name;
    const std::string part = FirstSheetPart(zip, name);
    std::string text;
    TiXmlDocument doc;
    if (part.empty() || !zip.Read(part, text) || !Parse(text, doc)) return false;
    const std::vector<std::string> shared = SharedStrings(zip);
    sheet.name = name;
    const TiXmlElement* data = Child(doc.RootElement(), "sheetData");
    if (data == nullptr) return true;
    int rowIndex = -1;
    for (const TiXmlElement* row = data->FirstChildElement(); row != nullptr; row = row->NextSiblingElement()) {
        if (!Is(row, "row")) continue;
        int r = 0;
        const char* rowRef = Attribute(row, "r");
        rowIndex = rowRef != nullptr && std::from_chars(rowRef, rowRef + std::strlen(rowRef), r).ec == std::errc() && r > 0
                       ? r - 1
                       : rowIndex + 1;
        int columnIndex = -1;
        for (const TiXmlElement* c = row->FirstChildElement(); c != nullptr; c = c->NextSiblingElement()) {
            if (!Is(c, "c")) continue;
            XlsxCell cell;
            if (!ParseReference(Attribute(c, "r"), cell.row, cell.column)) {
                cell.row = rowIndex;
                cell.column = columnIndex + 1;
            }
            columnIndex = cell.column;
            if (ReadCell(c, shared, cell)) sheet.cells.push_back(std::move(cell));
        }
    }
    return true;
}
