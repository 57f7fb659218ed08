/*
 * Keeps ini text as a list of lines and answers look-ups through an index over them. Loading
 * splits the text into a separate list and swaps it in only when every limit holds; Index then
 * walks the lines once with the two line parsers and notes where names first stand. A value
 * look-up gets a line number from the index and parses that line again to cut out the value. The
 * index holds views into Lines, so each change of Lines must be followed by Index before the next
 * look-up.
 */
#include "utilities/UIniFile.h"

#include <utility>

#include "utilities/URegularFile.h"

namespace Utilities {

namespace {

template <typename CharT>
constexpr CharT Blank = CharT(' ');

template <typename CharT>
bool IsNameAllowed(std::basic_string_view<CharT> name)
{
    // The array has no terminating zero, so its length of 5 is passed along with it below.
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
    // The search stops at the "]" at the latest, so first equals close for "[]" and "[  ]": a
    // section without a name is refused.
    if (first >= close)
        return false;
    // line[first] is not blank, so the search stops at first at the latest.
    const std::size_t last = line.find_last_not_of(Blank<CharT>, close - 1);
    // In "  [ ab ] x" open is 2, close 7, first 4 and last 5, which gives "ab". The name is
    // written before it is checked, so it means nothing when the result is false.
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
    // An empty key is refused here, which also keeps equals - 1 below from wrapping round when the
    // line starts with "=".
    if (equals == line.npos || equals == first)
        return false;
    // The first "=" splits the line: " a b = c=d" gives the key "a b" and the value "c=d". Blanks
    // inside the key and at the end of the value stay.
    const std::size_t last = line.find_last_not_of(Blank<CharT>, equals - 1);
    key = line.substr(first, last - first + 1);
    if (!IsNameAllowed(key))
        return false;
    const std::size_t valueFirst = line.find_first_not_of(Blank<CharT>, equals + 1);
    value = valueFirst == line.npos ? std::basic_string_view<CharT>() : line.substr(valueFirst);
    return true;
}

template <typename CharT>
UIniFile<CharT>::UIniFile(const UIniFile& other) : Lines(other.Lines)
{
    // Copied maps would still view the strings of other and dangle once it changes or goes.
    Index();
}

template <typename CharT>
UIniFile<CharT>& UIniFile<CharT>::operator=(const UIniFile& other)
{
    if (this != &other) {
        Lines = other.Lines;
        Index();
    }
    return *this;
}

template <typename CharT>
std::size_t UIniFile<CharT>::KeyHashT::operator()(const KeyT& key) const noexcept
{
    // The multiplication spreads the line number over the high bits too, so that one key name used
    // in many sections gets well separated hashes.
    return std::hash<ViewT>{}(key.Name) ^ (key.SectionLine * 0x9E3779B97F4A7C15u);
}

template <typename CharT>
void UIniFile<CharT>::Index()
{
    SectionLines.clear();
    FirstSections.clear();
    FirstKeys.clear();
    // The section whose keys are indexed: none before the first section line, and none in a
    // later section of a name already seen.
    std::size_t current = None;
    ViewT name, value;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        const ViewT line(Lines[i]);
        if (ParseIniSectionLine(line, name)) {
            SectionLines.push_back(i);
            current = FirstSections.try_emplace(name, i).second ? i : None;
        } else if (current != None && ParseIniKeyLine(line, name, value)) {
            FirstKeys.try_emplace(KeyT{current, name}, i);
        }
    }
}

template <typename CharT>
bool UIniFile<CharT>::LoadFromFile(const std::string& fileName)
{
    // Whatever was loaded before goes, also when this load fails: nothing of an older file
    // is mistaken for the one asked for.
    Clear();
    std::string text;
    if (!ReadRegularFile(fileName, MaxFileSize, text))
        return false;

    // Read into a separate list, so that a failed load holds no line of the file.
    std::vector<StringT> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        // Tested before a line is added, so a file of exactly MaxLines lines still loads.
        if (lines.size() == MaxLines)
            return false;
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        // A line feed at the very end starts no further line: "a\n" gives one line, "a\n\n" gives
        // two.
        rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > MaxLineLength)
            return false;
        lines.emplace_back(line.begin(), line.end());
    }
    Lines = std::move(lines);
    // Must come after the move, since the views have to point at the strings Lines now holds.
    Index();
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::Clear()
{
    Lines.clear();
    Index();
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::GetSectionList(std::vector<StringT>& sections) const
{
    sections.clear();
    sections.reserve(SectionLines.size());
    std::size_t first = 0;
    std::size_t last = 0;
    for (const std::size_t i : SectionLines) {
        // The result needs no check, as Index put only lines that parse into SectionLines.
        ParseSectionLine(Lines[i], first, last);
        sections.push_back(Lines[i].substr(first, last - first + 1));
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
    // Walks the lines instead of FirstKeys, which has no file order; a key that occurs twice is
    // therefore listed twice.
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
    // The default stands in only for a missing section or key; a key with nothing after its "="
    // gives an empty string.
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
    // last is inclusive, and a parsed name has at least one character, so this cannot wrap.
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
    // An empty value is a view without data, so its position must not be computed from the
    // pointers.
    valueFirst = value.empty() ? None : static_cast<std::size_t>(value.data() - view.data());
    return true;
}

template <typename CharT>
std::size_t UIniFile<CharT>::FindSection(const StringT& section) const
{
    const auto found = FirstSections.find(ViewT(section));
    return found == FirstSections.end() ? None : found->second;
}

template <typename CharT>
std::size_t UIniFile<CharT>::FindKey(std::size_t sectionLine, const StringT& key) const
{
    const auto found = FirstKeys.find(KeyT{sectionLine, ViewT(key)});
    return found == FirstKeys.end() ? None : found->second;
}

// The template bodies are visible only here, so another character type needs its own
// instantiations beside these.
template class UIniFile<char>;
template bool ParseIniSectionLine<char>(std::string_view, std::string_view&);
template bool ParseIniKeyLine<char>(std::string_view, std::string_view&, std::string_view&);

}  // namespace Utilities
