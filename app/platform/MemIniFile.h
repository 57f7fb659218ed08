#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QString>

namespace Platform {

// An ini file held in memory: sections and keys keep the order in which they were first read
// or written, and names compare without regard to ASCII case. Texts are UTF-8.
//
// Layout read and written: a line "[Section]", its "Key=Value" lines, and an empty line after
// each section. Lines read by the utilities' ini line rules (Utilities::ParseIniSectionLine,
// ParseIniKeyLine); besides, a trailing CR, blanks and tabs around names and values, lines
// starting with ";" and lines before the first section are dropped, a repeated section
// continues the first one and a repeated key keeps its first value. Lines of any length are
// read: a series' point data is one line.
class MemIniFile {
public:
    MemIniFile() = default;

    // A missing file reads as empty and succeeds; a file that exists but cannot be read, or is
    // implausibly large, gives false and leaves the contents as they were.
    bool LoadFromFile(const QString& fileName);
    // The bytes LoadFromFile reads, for a caller that looks at the text itself: empty for a
    // missing file; false for one that cannot be read or is implausibly large.
    static bool ReadFile(const QString& fileName, std::string& text);
    // Replaces the file only once the new one is complete; false when it cannot be written.
    bool SaveToFile(const QString& fileName) const;

    // False, with the contents as they were, for a text of more than MaxNames sections and
    // keys.
    bool LoadFromText(std::string_view text);
    std::string ToText() const;

    void Clear();

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultValue) const;
    // Text that is not an integer (decimal, or hexadecimal after "$" or "0x") gives the default.
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    // Non-zero integer means true.
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Line breaks in names and values would break the layout, so they are written as blanks.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);
    void WriteInteger(std::string_view section, std::string_view key, std::int32_t value);
    void WriteBool(std::string_view section, std::string_view key, bool value);

    bool SectionExists(std::string_view section) const;
    bool ValueExists(std::string_view section, std::string_view key) const;
    std::vector<std::string> ReadSections() const;
    std::vector<std::string> ReadSection(std::string_view section) const;
    void EraseSection(std::string_view section);
    void DeleteKey(std::string_view section, std::string_view key);

    // Files above this size are refused rather than read into memory.
    static constexpr std::uint64_t MaxFileSize = 64 * 1024 * 1024;
    // Sections and keys of one file together: each costs a hundred bytes and more, and a chart
    // writes eight keys for each of its at most a thousand series.
    static constexpr std::size_t MaxNames = std::size_t{1} << 16;

private:
    struct Entry {
        std::string Key;
        std::string Value;
    };
    // Names are looked up by their ASCII-lowered form, so that a file of many sections or keys
    // reads in time linear in its length; the vectors keep the order.
    using NameIndex = std::unordered_map<std::string, std::size_t>;
    struct Section {
        std::string Name;
        std::vector<Entry> Entries;
        NameIndex EntryIndex;
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);
    // The section of that name, added at the end when there is none.
    Section& SectionNamed(std::string_view name);
    static const Entry* FindEntry(const Section& section, std::string_view key);
    static void Reindex(Section& section);
    // Reads the text into this empty file; false once it holds more than MaxNames names.
    bool ReadText(std::string_view text);

    std::vector<Section> Sections;
    NameIndex SectionIndex;
};

}  // namespace Platform
