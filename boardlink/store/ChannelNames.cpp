/*
 * Fills numbered placeholders in a table text with channel names, making one pass per name over
 * the result of the pass before. The form that takes a text only splits it at '$' and hands the
 * names on.
 */
#include "boardlink/store/ChannelNames.h"

#include "common/Split.h"

std::string PutInChannelNames(const std::string& table, const std::vector<std::string>& names)
{
    if (names.size() < 4)
        return table;
    std::string text = table;
    for (size_t n = 1; n <= names.size(); ++n) {
        const std::string placeholder = "SP" + std::to_string(n);
        const std::string& name = names[n - 1];
        // The result grows in a second string, so positions found in text stay valid during the
        // pass.
        std::string out;
        size_t from = 0;
        for (size_t at = text.find(placeholder); at != std::string::npos; at = text.find(placeholder, from)) {
            out.append(text, from, at - from);
            out += name;
            from = at + placeholder.size();
        }
        out.append(text, from, std::string::npos);
        text.swap(out);
    }
    return text;
}

std::string PutInChannelNameText(const std::string& table, const std::string& spText)
{
    return PutInChannelNames(table, SplitLine(spText, '$'));
}
