/*
 * Answers the fake window's queries from the tables a test has filled, with a fixed default for
 * missing entries, and switches the global language flag for a scope. The lookups use find, so a
 * query leaves the tables unchanged.
 */
#include "tests/operations/panel/PanelRig.h"

#include "common/LangText.h"

std::string FakePanelHost::Line(uint16_t address) const
{
    auto it = pending.find(address);
    return it == pending.end() ? std::string("<none>") : it->second;
}

size_t FakePanelHost::Count(const std::string& control, const std::string& type) const
{
    size_t n = 0;
    for (const auto& [c, t] : notified)
        n += c == control && t == type ? 1 : 0;
    return n;
}

size_t FakePanelHost::LogsWithCode(int code) const
{
    size_t n = 0;
    for (const auto& l : logs)
        n += l.first == code ? 1 : 0;
    return n;
}

std::string FakePanelHost::ControlText(const std::string& control)
{
    auto it = texts.find(control);
    return it == texts.end() ? std::string() : it->second;
}

uint8_t FakePanelHost::GetSensorState(int board, int sensor)
{
    auto it = sensors.find({board, sensor});
    if (it != sensors.end())
        return it->second;
    return sensor == 6 ? 1 : 0;  // the door closed
}

std::string FakePanelHost::GetCleanProcedureName(int procedure)
{
    return procedure >= 0 && procedure < int(procedureNames.size()) ? procedureNames[size_t(procedure)] : std::string();
}

EnglishMode::EnglishMode() : was(g_englishMode.load()) { g_englishMode = true; }
EnglishMode::~EnglishMode() { g_englishMode = was; }
