/*
 * Parses ini text into sections and entries, answers lookups by name and writes the text out
 * again. Loading runs from file to text to a separate object, whose contents replace the present
 * ones only once the whole text has been read. Beside each vector stands a map from folded name to
 * position, so code that adds or removes an element must update both. Lookups go through
 * FindSection and FindEntry, which add nothing; reading a text and writing a value go through
 * SectionNamed, which adds a missing section.
 */
#include "app/platform/MemIniFile.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <QFile>

#include "app/platform/AtomicFile.h"
#include "app/platform/NumberConversion.h"
#include "utilities/UIniFile.h"
#include "utilities/URegularFile.h"

namespace Platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Bytes of multi-byte UTF-8 characters lie outside A to Z and pass unchanged, so folding cannot
// damage a name.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Two names are the same when their folded forms are.
std::string Folded(std::string_view name)
{
    std::string folded(name);
    std::transform(folded.begin(), folded.end(), folded.begin(), LowerAscii);
    return folded;
}

std::string SingleLine(std::string_view text)
{
    std::string line(text);
    std::replace_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    return line;
}

}  // namespace

bool MemIniFile::ReadFile(const QString& fileName, std::string& text)
{
    // One open that neither blocks on a pipe nor reads past the bound, whatever the name
    // holds by the time it is opened.
    const Utilities::UFileReadT read =
        Utilities::ReadRegularFile(QFile::encodeName(fileName).toStdString(), MaxFileSize, text);
    if (read)
        return true;
    text.clear();
    return read.Fault == Utilities::UFileReadT::FaultT::Unreadable && read.Error == ENOENT;
}

bool MemIniFile::LoadFromFile(const QString& fileName)
{
    std::string text;
    return ReadFile(fileName, text) && LoadFromText(text);
}

bool MemIniFile::SaveToFile(const QString& fileName) const
{
    return WriteFileAtomically(fileName, QByteArray::fromStdString(ToText()));
}

bool MemIniFile::LoadFromText(std::string_view text)
{
    MemIniFile read;
    if (!read.ReadText(text))
        return false;
    // The two members move together because the index holds positions in the vector.
    Sections = std::move(read.Sections);
    SectionIndex = std::move(read.SectionIndex);
    return true;
}

bool MemIniFile::ReadText(std::string_view text)
{
    // A UTF-8 byte order mark would otherwise stand before the "[" of a first section line.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Points into Sections, which may reallocate when a section is added; it stays valid because
    // each call of SectionNamed below assigns it anew.
    Section* current = nullptr;
    std::size_t entries = 0;
    std::size_t names = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // The utilities' line rules, with what these files add: tabs count as blanks, a line
        // starting with ";" is a comment and a value loses its trailing blanks.
        line = Trim(line);
        if (line.empty() || line.front() == ';')
            continue;
        std::string_view name;
        std::string_view value;
        if (Utilities::ParseIniSectionLine(line, name)) {
            current = &SectionNamed(name);
            names = Sections.size() + entries;
        } else if (current != nullptr && Utilities::ParseIniKeyLine(line, name, value)) {
            name = Trim(name);
            // The size is the position the new entry is about to take. For a key already present
            // try_emplace changes nothing, so "A=1" followed by "a=2" leaves A at 1.
            const auto [entry, added] =
                current->EntryIndex.try_emplace(Folded(name), current->Entries.size());
            if (added) {
                current->Entries.push_back({std::string(name), std::string(Trim(value))});
                names = Sections.size() + ++entries;
            }
        }
        // Checked within the loop so that reading stops at the first name too many: with MaxNames
        // at 65536, one section and 65535 keys pass, and one key more fails.
        if (names > MaxNames)
            return false;
    }
    return true;
}

std::string MemIniFile::ToText() const
{
    std::string text;
    for (const Section& section : Sections) {
        text += "[" + section.Name + "]\n";
        for (const Entry& entry : section.Entries)
            text += entry.Key + "=" + entry.Value + "\n";
        text += "\n";
    }
    return text;
}

std::string MemIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultValue) const
{
    const Section* found = FindSection(section);
    const Entry* entry = found != nullptr ? FindEntry(*found, key) : nullptr;
    // A key present with an empty value gives that empty value, not the default.
    return std::string(entry != nullptr ? std::string_view(entry->Value) : defaultValue);
}

std::int32_t MemIniFile::ReadInteger(std::string_view section, std::string_view key,
                                     std::int32_t defaultValue) const
{
    // The whole value must parse: "12px" gives the default rather than 12, while "$FF" gives 255
    // and "0xFFFFFFFF" gives -1.
    return TryStrToInt(ReadString(section, key, "")).value_or(defaultValue);
}

bool MemIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void MemIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value)
{
    const std::string sectionName = SingleLine(Trim(section));
    const std::string keyName = SingleLine(Trim(key));
    Section& found = SectionNamed(sectionName);
    // Unlike in ReadText, where the first value stays, an existing key takes the new value; it
    // keeps its place and the spelling it was first given.
    const auto [entry, added] = found.EntryIndex.try_emplace(Folded(keyName), found.Entries.size());
    if (added)
        found.Entries.push_back({keyName, SingleLine(value)});
    else
        found.Entries[entry->second].Value = SingleLine(value);
}

void MemIniFile::WriteInteger(std::string_view section, std::string_view key, std::int32_t value)
{
    WriteString(section, key, IntToStr(value));
}

void MemIniFile::WriteBool(std::string_view section, std::string_view key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

bool MemIniFile::SectionExists(std::string_view section) const
{
    return FindSection(section) != nullptr;
}

bool MemIniFile::ValueExists(std::string_view section, std::string_view key) const
{
    const Section* found = FindSection(section);
    return found != nullptr && FindEntry(*found, key) != nullptr;
}

std::vector<std::string> MemIniFile::ReadSections() const
{
    std::vector<std::string> names;
    names.reserve(Sections.size());
    for (const Section& section : Sections)
        names.push_back(section.Name);
    return names;
}

std::vector<std::string> MemIniFile::ReadSection(std::string_view section) const
{
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section))
        for (const Entry& entry : found->Entries)
            keys.push_back(entry.Key);
    return keys;
}

void MemIniFile::Clear()
{
    Sections.clear();
    SectionIndex.clear();
}

void MemIniFile::EraseSection(std::string_view section)
{
    const auto found = SectionIndex.find(Folded(section));
    if (found == SectionIndex.end())
        return;
    // Every later section moves down one place, so the index is rebuilt: with A, B and C at 0, 1
    // and 2, erasing A leaves B at 0 and C at 1. The erase comes before the clear because found
    // points into the index.
    Sections.erase(Sections.begin() + static_cast<std::ptrdiff_t>(found->second));
    SectionIndex.clear();
    for (std::size_t i = 0; i < Sections.size(); ++i)
        SectionIndex.emplace(Folded(Sections[i].Name), i);
}

void MemIniFile::DeleteKey(std::string_view section, std::string_view key)
{
    Section* found = FindSection(section);
    const Entry* entry = found != nullptr ? FindEntry(*found, key) : nullptr;
    if (entry == nullptr)
        return;
    // The entry lies in the vector's own storage, so the pointer difference is its position. The
    // section stays, even when its last key goes.
    found->Entries.erase(found->Entries.begin() + (entry - found->Entries.data()));
    Reindex(*found);
}

void MemIniFile::Reindex(Section& section)
{
    section.EntryIndex.clear();
    for (std::size_t i = 0; i < section.Entries.size(); ++i)
        section.EntryIndex.emplace(Folded(section.Entries[i].Key), i);
}

// The name is folded but not trimmed, so outer blanks count in the comparison. The pointer holds
// only until a section is added or erased.
const MemIniFile::Section* MemIniFile::FindSection(std::string_view name) const
{
    const auto found = SectionIndex.find(Folded(name));
    return found != SectionIndex.end() ? &Sections[found->second] : nullptr;
}

MemIniFile::Section* MemIniFile::FindSection(std::string_view name)
{
    // as_const selects the const overload, without which this would call itself; the cast removes
    // only the const added here.
    return const_cast<Section*>(std::as_const(*this).FindSection(name));
}

MemIniFile::Section& MemIniFile::SectionNamed(std::string_view name)
{
    // The index gets the position that push_back fills next. A section found under another case
    // keeps its first spelling. Adding another section may reallocate the vector and so invalidate
    // the returned reference.
    const auto [index, added] = SectionIndex.try_emplace(Folded(name), Sections.size());
    if (added)
        Sections.push_back({std::string(name), {}, {}});
    return Sections[index->second];
}

const MemIniFile::Entry* MemIniFile::FindEntry(const Section& section, std::string_view key)
{
    const auto found = section.EntryIndex.find(Folded(key));
    return found != section.EntryIndex.end() ? &section.Entries[found->second] : nullptr;
}


}  // namespace Platform
