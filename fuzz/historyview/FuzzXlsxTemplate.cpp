// Template workbooks: input starting with "PK" is the whole workbook file; any other input is the
// first sheet's XML (and its shared strings) inside an otherwise sound workbook.
#include <minizip/zip.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "historyview/XlsxTemplate.h"
#include "platform/os/Files.h"

namespace {

const std::string& BookPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-xlsx-XXXXXX";
        if (::mkdtemp(name) == nullptr) __builtin_trap();
        return std::string(name) + "/T";
    }();
    return path;
}

void AddPart(zipFile zip, const char* name, const std::string& text)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK) return;
    zipWriteInFileInZip(zip, text.data(), unsigned(text.size()));
    zipCloseFileInZip(zip);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::string& path = BookPath();
    if (input.rfind("PK", 0) == 0) {
        if (!platform::WriteFile(path, data, size)) return 0;
    } else {
        zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
        if (zip == nullptr) return 0;
        AddPart(zip, "xl/workbook.xml",
                "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" r:id=\"rId1\"/></sheets></workbook>");
        AddPart(zip, "xl/_rels/workbook.xml.rels",
                "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
        AddPart(zip, "xl/worksheets/sheet1.xml", input);
        AddPart(zip, "xl/sharedStrings.xml", input);
        zipClose(zip, nullptr);
    }
    XlsxSheetContent sheet;
    ReadXlsxFirstSheet(path, sheet);
    return 0;
}
