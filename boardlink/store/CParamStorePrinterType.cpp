// The selected printer-type entry of "printerdef.txt", the tests on it and the channel names.
#include "boardlink/store/CParamStore.h"

#include "common/LeadingNumber.h"
#include "common/ScopedLock.h"
#include "common/Split.h"
#include "common/TextConvert.h"

namespace {

// Entries of the table's first line; a CR of a CR LF line end is not part of the last entry.
std::vector<std::string> SplitEntries(const std::string& table)
{
    std::string line = table.substr(0, table.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return SplitLine(line, ';');
}

std::string JoinFields(const std::vector<std::string>& fields, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count && i < fields.size(); ++i) {
        if (i > 0)
            out += '_';
        out += fields[i];
    }
    return out;
}

}  // namespace

std::string CParamStore::GetPrinterTypeString()
{
    ScopedLock guard(&lock_);
    if (!entryCache_.empty())
        return entryCache_;

    int t = ToInt(Setting("m_printer_type"));
    if (t == 255)
        t = 0;
    colorNames_.clear();
    modelHeadCount_ = 2;

    const std::vector<std::string> entries = SplitEntries(typeTable_);
    const std::vector<std::string> entriesAsRead = SplitEntries(typeTableAsRead_);
    if (entries.empty()) {
        entryFields_.clear();
        entryAsRead_.clear();
        return std::string();
    }
    if (t < 0 || static_cast<size_t>(t) >= entries.size())
        t = 0;

    std::string entry = entries[static_cast<size_t>(t)];
    entryFields_ = SplitLine(entry, '_');
    const std::vector<std::string>& f = entryFields_;
    if (f.size() >= 4)
        modelHeadCount_ = LeadingInt(f[2]);
    if (f.size() >= 7)
        for (size_t i = 4; i < f.size(); ++i)
            colorNames_.push_back(AnsiToWide(f[i]));

    // 8C4G machines list the first four and the last four channels. With four to seven names the
    // two runs overlap (four names appear twice); with fewer than four there are not four to take
    // and the entry stays as it is.
    if (f.size() >= 4 && f[3].find("8C4G") != std::string::npos && colorNames_.size() >= 4) {
        std::string rebuilt = JoinFields(f, 4);
        for (size_t i = 0; i < 4; ++i)
            rebuilt += "_" + WideToAnsi(colorNames_[i]);
        for (size_t i = colorNames_.size() - 4; i < colorNames_.size(); ++i)
            rebuilt += "_" + WideToAnsi(colorNames_[i]);
        entry = rebuilt;
    }

    entryCache_ = entry;
    if (colorNames_.empty())
        colorNames_ = {u"Y", u"M", u"C", u"K"};
    // SP names holding ';' can make the two tables differ in length.
    entryAsRead_ = static_cast<size_t>(t) < entriesAsRead.size() ? entriesAsRead[static_cast<size_t>(t)]
                                                                   : std::string();
    return entry;
}

void CParamStore::ResetPrinterTypeCache()
{
    ScopedLock guard(&lock_);
    entryCache_.clear();
}

std::string CParamStore::EntryAsRead()
{
    ScopedLock guard(&lock_);
    GetPrinterTypeString();
    return entryAsRead_;
}

namespace {
bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }
}  // namespace

bool CParamStore::IsPrinterType12C() { return Has(GetPrinterTypeString(), "12C"); }
bool CParamStore::IsPrinterType6C() { return Has(GetPrinterTypeString(), "6C"); }
bool CParamStore::IsPrinterType8C1G() { return Has(GetPrinterTypeString(), "8C1G"); }
bool CParamStore::IsPrinterType8C4G() { return Has(GetPrinterTypeString(), "8C4G"); }
bool CParamStore::IsPrinterType8C() { return Has(GetPrinterTypeString(), "8C"); }
bool CParamStore::IsPrinterTypeLMM() { return Has(GetPrinterTypeString(), "LMM"); }
bool CParamStore::IsPrinterTypeDai() { return Has(GetPrinterTypeString(), "DAI"); }
bool CParamStore::IsFactoryTest() { return Has(GetPrinterTypeString(), "FactoryTest"); }
bool CParamStore::IsPrinterType6H3GFan() { return Has(GetPrinterTypeString(), "6H_3GFAN"); }
bool CParamStore::IsPrinterType8H4GFan() { return Has(GetPrinterTypeString(), "8H_4GFAN"); }
bool CParamStore::IsPrinterTypeFluid() { return Has(GetPrinterTypeString(), "Fluid"); }

bool CParamStore::IsPrinterTypeI3200_4H4G8C()
{
    return Has(EntryAsRead(), "Epson_I3200_4H_4G8C_Y_M_C_K_Y_M_C_K_SP1_SP2_SP3_SP4_SP1_SP2_SP3_SP4");
}

bool CParamStore::IsPrinterTypeHd() { return Has(EntryAsRead(), "HD"); }

bool CParamStore::IsPrinterType3H3G6C()
{
    ScopedLock guard(&lock_);
    return Has(entryAsRead_, "3H_3G6C_Y_M_C_K_Y_M_C_K_SP11_SP21_SP12_SP22");
}

bool CParamStore::HasEightSpChannels()
{
    return Has(GetPrinterTypeString(), "SP11_SP12_SP21_SP22_SP31_SP32_SP41_SP42");
}

unsigned CParamStore::GetColorCount()
{
    if (IsPrinterType8C())
        return 8;
    if (IsPrinterType6C())
        return 6;
    if (IsPrinterType12C())
        return 12;
    return 4;
}

int CParamStore::GetModelHeadCount()
{
    ScopedLock guard(&lock_);
    GetPrinterTypeString();
    if (modelHeadCount_ < 0)
        modelHeadCount_ = 2;
    return modelHeadCount_;
}

// The copy that the drawing canvas and the pattern code take. Loading the channel colour table
// files (the rest of the machine table files) adds nothing to it.
std::vector<WString> CParamStore::GetColorNames()
{
    ScopedLock guard(&lock_);
    if (colorNames_.empty())
        colorNames_ = {u"Y", u"M", u"C", u"K"};
    return colorNames_;
}
