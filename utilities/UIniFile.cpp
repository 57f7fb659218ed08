#include "utilities/UIniFile.h"

#include <filesystem>
#include <fstream>
#include <locale>
#include <system_error>
#include <utility>

namespace Utilities {

namespace {

template <typename CharT>
constexpr CharT Blank = CharT(' ');

template <typename CharT>
bool IsNameAllowed(std::basic_string_view<CharT> name)
{
    constexpr CharT notAllowed[] = {CharT('['), CharT(']'), CharT('='), CharT(10), CharT(13)};
    return name.find_first_of(std::basic_string_view<CharT>(notAllowed, 5))
           == std::basic_string_view<CharT>::npos;
}

}  // namespace

template <typename CharT>
bool ParseIniSectionLine(std::basic_string_view<CharT> line, std::basic_string_view<CharT>& name)
{
    const std::size_t open = line.find_first_not_of(Blank<CharT>);
    if (open == line.npos || line[open] != CharT('['))
        return false;
    const std::size_t close = line.find(CharT(']'), open + 1);
    if (close == line.npos)
        return false;
    const std::size_t first = line.find_first_not_of(Blank<CharT>, open + 1);
    if (first >= close)
        return false;
    // line[first] is not blank, so the search stops at first at the latest.
    const std::size_t last = line.find_last_not_of(Blank<CharT>, close - 1);
    name = line.substr(first, last - first + 1);
    return IsNameAllowed(name);
}

template <typename CharT>
bool ParseIniKeyLine(std::basic_string_view<CharT> line, std::basic_string_view<CharT>& key,
                     std::basic_string_view<CharT>& value)
{
    const std::size_t first = line.find_first_not_of(Blank<CharT>);
    if (first == line.npos)
        return false;
    const std::size_t equals = line.find(CharT('='), first);
    if (equals == line.npos || equals == first)
        return false;
    const std::size_t last = line.find_last_not_of(Blank<CharT>, equals - 1);
    key = line.substr(first, last - first + 1);
    if (!IsNameAllowed(key))
        return false;
    const std::size_t valueFirst = line.find_first_not_of(Blank<CharT>, equals + 1);
    value = valueFirst == line.npos ? std::basic_string_view<CharT>() : line.substr(valueFirst);
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::LoadFromFile(const std::string& fileName)
{
    // Whatever was loaded before goes, also when this load fails: nothing of an older file
    // is mistaken for the one asked for.
    Lines.clear();
    // A folder or a pipe would read as an empty file, or block the open until a writer comes.
    std::error_code error;
    if (!std::filesystem::is_regular_file(fileName, error))
        return false;

    std::basic_ifstream<CharT> file;
    file.imbue(std::locale::classic());
    file.open(fileName, std::ios::in);
    if (!file.is_open())
        return false;

    // Read into a separate list, so that a failed load holds no line of the file.
    std::vector<StringT> lines;
    StringT line;
    const auto endLine = [&lines, &line]() {
        if (!line.empty() && line.back() == CharT('\r'))
            line.pop_back();
        if (line.size() > MaxLineLength)
            return false;
        lines.push_back(std::move(line));
        line.clear();
        return true;
    };
    CharT c;
    while (file.get(c)) {
        if (c == CharT('\n')) {
            if (!endLine())
                return false;
            continue;
        }
        // One character past the limit may still be the carriage return of a CR LF.
        if (line.size() > MaxLineLength)
            return false;
        line.push_back(c);
    }
    if (file.bad())
        return false;
    // A file that ends with a line break has nothing left over here.
    if (!line.empty() && !endLine())
        return false;

    Lines = std::move(lines);
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::Clear()
{
    Lines.clear();
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::GetSectionList(std::vector<StringT>& sections) const
{
    sections.clear();
    std::size_t first = 0;
    std::size_t last = 0;
    for (const StringT& line : Lines) {
        if (ParseSectionLine(line, first, last))
            sections.push_back(line.substr(first, last - first + 1));
    }
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::GetKeyList(const StringT& section, std::vector<StringT>& keys) const
{
    const std::size_t start = FindSection(section);
    if (start == None)
        return false;

    keys.clear();
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t valueFirst = 0;
    for (std::size_t i = start + 1; i < Lines.size(); ++i) {
        const StringT& line = Lines[i];
        if (ParseSectionLine(line, first, last))
            break;
        if (ParseKeyLine(line, first, last, valueFirst))
            keys.push_back(line.substr(first, last - first + 1));
    }
    return true;
}

template <typename CharT>
typename UIniFile<CharT>::StringT UIniFile<CharT>::GetValue(const StringT& section,
                                                            const StringT& key,
                                                            const CharT* defaultValue) const
{
    const std::size_t start = FindSection(section);
    const std::size_t hit = (start == None) ? None : FindKey(start, key);
    if (hit == None)
        return defaultValue ? StringT(defaultValue) : StringT();

    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t valueFirst = 0;
    ParseKeyLine(Lines[hit], first, last, valueFirst);
    return (valueFirst == None) ? StringT() : Lines[hit].substr(valueFirst);
}

template <typename CharT>
bool UIniFile<CharT>::ParseSectionLine(const StringT& line, std::size_t& first,
                                       std::size_t& last) const
{
    const std::basic_string_view<CharT> view(line);
    std::basic_string_view<CharT> name;
    if (!ParseIniSectionLine(view, name))
        return false;
    first = static_cast<std::size_t>(name.data() - view.data());
    last = first + name.size() - 1;
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::ParseKeyLine(const StringT& line, std::size_t& first, std::size_t& last,
                                   std::size_t& valueFirst) const
{
    const std::basic_string_view<CharT> view(line);
    std::basic_string_view<CharT> key, value;
    if (!ParseIniKeyLine(view, key, value))
        return false;
    first = static_cast<std::size_t>(key.data() - view.data());
    last = first + key.size() - 1;
    valueFirst = value.empty() ? None : static_cast<std::size_t>(value.data() - view.data());
    return true;
}

template <typename CharT>
std::size_t UIniFile<CharT>::FindSection(const StringT& section) const
{
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (ParseSectionLine(Lines[i], first, last)
            && Lines[i].compare(first, last - first + 1, section) == 0)
            return i;
    }
    return None;
}

template <typename CharT>
std::size_t UIniFile<CharT>::FindKey(std::size_t sectionLine, const StringT& key) const
{
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t valueFirst = 0;
    for (std::size_t i = sectionLine + 1; i < Lines.size(); ++i) {
        const StringT& line = Lines[i];
        if (ParseSectionLine(line, first, last))
            return None;
        if (ParseKeyLine(line, first, last, valueFirst)
            && line.compare(first, last - first + 1, key) == 0)
            return i;
    }
    return None;
}

template class UIniFile<char>;
template bool ParseIniSectionLine<char>(std::string_view, std::string_view&);
template bool ParseIniKeyLine<char>(std::string_view, std::string_view&, std::string_view&);

}  // namespace Utilities
