#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Read-only access to ini text: "[" section "]" lines and key "=" value lines, kept as the
// lines of the file and searched at every look-up (the files it serves are small tables).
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

// Why a file gave no text, for a caller that tells the user: Unreadable keeps errno.
struct UFileReadT {
    enum class FaultT : std::uint8_t { None, Unreadable, NotRegular, TooLarge };
    FaultT Fault = FaultT::None;
    int Error = 0;
    explicit operator bool() const { return Fault == FaultT::None; }
};

// Reads the whole of a regular file into text. False for any other (a pipe or a device, a
// folder, a missing or unreadable one) and for one of more than maxBytes, also when it grows
// past them while it is read.
UFileReadT ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, std::string& text);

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
    std::size_t FindSection(const StringT& section) const;
    std::size_t FindKey(std::size_t sectionLine, const StringT& key) const;

    std::vector<StringT> Lines;
};

extern template class UIniFile<char>;
extern template bool ParseIniSectionLine<char>(std::string_view, std::string_view&);
extern template bool ParseIniKeyLine<char>(std::string_view, std::string_view&, std::string_view&);

}  // namespace Utilities
