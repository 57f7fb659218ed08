#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// Read-only access to ini text: "[" section "]" lines and key "=" value lines, kept as the
// lines of the file with an index of their names, so that a look-up takes the same time in a
// file of any length.
namespace Utilities {

// The line rules of ini text, for readers that walk a file once as well as for UIniFile.
// A section line: "[" name "]" with the blanks inside the brackets dropped, anything after
// "]" ignored. A key line: key "=" value, the key without its blanks, the value from its first
// non-blank to the end (empty when only blanks follow). Names may not hold "[", "]", "=",
// LF or CR.
template <typename CharT>
bool ParseIniSectionLine(std::basic_string_view<CharT> line, std::basic_string_view<CharT>& name);
template <typename CharT>
bool ParseIniKeyLine(std::basic_string_view<CharT> line, std::basic_string_view<CharT>& key,
                     std::basic_string_view<CharT>& value);

template <typename CharT>
class UIniFile {
public:
    using StringT = std::basic_string<CharT>;

    // Longest line a file may hold, line break not counted; a longer one fails the load.
    static constexpr std::size_t MaxLineLength = 4095;
    // The most bytes and lines a file may hold: a file beyond either fails the load.
    static constexpr std::uint64_t MaxFileSize = 8u << 20;
    static constexpr std::size_t MaxLines = 1u << 19;

    UIniFile() = default;
    // The index refers into the lines, so a copy builds its own.
    UIniFile(const UIniFile& other);
    UIniFile& operator=(const UIniFile& other);
    UIniFile(UIniFile&&) noexcept = default;
    UIniFile& operator=(UIniFile&&) noexcept = default;

    // Loads the whole file or nothing: a file that cannot be opened or read, that is not a
    // regular file, or that holds more than the limits above gives false and leaves no line
    // held, not even those of an earlier load. One carriage return before each line feed is dropped,
    // so files written on Windows read as their line-feed twins.
    bool LoadFromFile(const std::string& fileName);

    bool Clear();

    bool GetSectionList(std::vector<StringT>& sections) const;

    // False, with keys untouched, when no section bears the name.
    bool GetKeyList(const StringT& section, std::vector<StringT>& keys) const;

    // The first section and the first key of that name win; a missing one gives the default,
    // or "" when it is null.
    StringT GetValue(const StringT& section, const StringT& key,
                     const CharT* defaultValue = nullptr) const;

private:
    static constexpr std::size_t None = static_cast<std::size_t>(-1);

    bool ParseSectionLine(const StringT& line, std::size_t& first, std::size_t& last) const;
    // valueFirst is None when nothing but blanks follows the "=".
    bool ParseKeyLine(const StringT& line, std::size_t& first, std::size_t& last,
                      std::size_t& valueFirst) const;
    // The first section line of the name; None when there is none.
    std::size_t FindSection(const StringT& section) const;
    // The first key line of the key in the section that starts at sectionLine; None when the
    // section holds none.
    std::size_t FindKey(std::size_t sectionLine, const StringT& key) const;
    // Builds the index of the held lines.
    void Index();

    using ViewT = std::basic_string_view<CharT>;
    // A key name within the section line it belongs to.
    struct KeyT {
        std::size_t SectionLine;
        ViewT Name;
        bool operator==(const KeyT&) const = default;
    };
    struct KeyHashT {
        std::size_t operator()(const KeyT& key) const noexcept;
    };

    std::vector<StringT> Lines;
    // Every section line in file order; the first section line of each name; the first key line
    // of each key within such a section (a later section of the same name is never looked in).
    // The names are views into Lines.
    std::vector<std::size_t> SectionLines;
    std::unordered_map<ViewT, std::size_t> FirstSections;
    std::unordered_map<KeyT, std::size_t, KeyHashT> FirstKeys;
};

extern template class UIniFile<char>;
extern template bool ParseIniSectionLine<char>(std::string_view, std::string_view&);
extern template bool ParseIniKeyLine<char>(std::string_view, std::string_view&, std::string_view&);

}  // namespace Utilities
