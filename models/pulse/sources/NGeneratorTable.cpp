#include "models/pulse/sources/NGeneratorTable.h"

#include <cstring>
#include <locale>
#include <map>
#include <sstream>
#include <unordered_map>
#include <utility>

#include "utilities/UIniFile.h"
#include "utilities/URegularFile.h"
#include "utilities/UTextForms.h"

namespace GLIMO {

namespace {

// Stream extraction of a float from the start of the text; one stream serves a whole table.
std::optional<float> ReadTimeFrom(std::istringstream& stream, std::string_view text)
{
    stream.clear();
    stream.str(std::string(text));
    float time = 0.0f;
    stream >> time;
    if (stream.fail())
        return std::nullopt;
    return time;
}

// How a value text fills its buffer.
enum class ValueKind : std::uint8_t {
    Empty,   // no text: an empty buffer
    Repeat,  // not a list: the list read before it
    List     // a list: its numbers, which later values may repeat
};

struct KeyLineT {
    std::string_view Key;
    // The first key line of the same name in the section: the one whose value look-ups find.
    std::uint32_t Source = 0;
    ValueKind Kind = ValueKind::Empty;
    // The numbers of a list, in the shared number pool.
    std::uint32_t First = 0;
    std::uint32_t Count = 0;
};

// The first section of each name; later sections of the name only point at it.
struct SectionT {
    std::optional<float> Time;
    std::uint32_t FirstKey = 0;
    std::uint32_t KeyCount = 0;
};

using ProblemKindT = NGeneratorTable::ProblemKindT;

class TableReader {
public:
    explicit TableReader(NGeneratorTable::ProblemT& problem) : Problem(problem) {}
    bool Read(std::string_view text, std::vector<NGeneratorTable::RowT>& rows);

private:
    // Notes the line; only the first line at fault is kept whole.
    void Refuse(ProblemKindT kind, std::string_view line);

    bool AddLine(std::string_view line);
    void CloseSection();
    bool ParseValue(std::string_view text, KeyLineT& line);
    bool Play(std::map<float, std::vector<NIOBuffer>>& table);

    std::vector<SectionT> Sections;
    std::unordered_map<std::string_view, std::uint32_t> SectionByName;
    // Every section line in file order, as the index of the first section of its name.
    std::vector<std::uint32_t> Order;
    std::vector<KeyLineT> KeyLines;
    std::vector<float> Numbers;
    // The keys of the section being read, when it is the first of its name.
    std::unordered_map<std::string_view, std::uint32_t> KeysOfSection;
    bool Collecting = false;
    std::istringstream Stream;
    std::vector<float> List;
    bool ListWhole = true;
    NGeneratorTable::ProblemT& Problem;
    std::size_t LineNumber = 0;
};

void TableReader::Refuse(ProblemKindT kind, std::string_view line)
{
    ++Problem.SkippedLines;
    if (Problem.Kind != ProblemKindT::None)
        return;
    Problem.Kind = kind;
    Problem.Line = LineNumber;
    Problem.Text = std::string(line.substr(0, NGeneratorTable::MaxProblemText));
}

bool TableReader::Read(std::string_view text, std::vector<NGeneratorTable::RowT>& rows)
{
    Stream.imbue(std::locale::classic());
    while (!text.empty()) {
        const std::string_view line = Utilities::TakeLine(text);
        ++LineNumber;
        if (line.size() > NGeneratorTable::MaxLineLength) {
            Problem = {};
            Refuse(ProblemKindT::LineTooLong, line);
            return false;
        }
        if (!AddLine(line)) {
            Problem = {};
            Refuse(ProblemKindT::TooMuch, line);
            return false;
        }
    }
    CloseSection();

    std::map<float, std::vector<NIOBuffer>> table;
    if (!Play(table)) {
        Problem = {};
        Problem.Kind = ProblemKindT::TooMuch;
        return false;
    }
    if (table.empty() && Problem.Kind == ProblemKindT::None)
        Problem.Kind = ProblemKindT::NoRows;
    rows.clear();
    rows.reserve(table.size());
    for (auto& [time, buffers] : table)
        rows.push_back(NGeneratorTable::RowT{time, std::move(buffers)});
    return true;
}

bool TableReader::AddLine(std::string_view line)
{
    std::string_view name;
    if (Utilities::ParseIniSectionLine(line, name)) {
        CloseSection();
        if (Order.size() >= NGeneratorTable::MaxSections)
            return false;
        const auto [it, added] =
            SectionByName.emplace(name, static_cast<std::uint32_t>(Sections.size()));
        if (added) {
            SectionT section;
            section.Time = ReadTimeFrom(Stream, name);
            if (!section.Time)
                Refuse(ProblemKindT::NotATime, line);
            section.FirstKey = static_cast<std::uint32_t>(KeyLines.size());
            Sections.push_back(section);
        }
        Order.push_back(it->second);
        // Look-ups never reach the keys of a later section of the same name.
        Collecting = added;
        return true;
    }
    std::string_view key;
    std::string_view value;
    if (!Utilities::ParseIniKeyLine(line, key, value)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && line[first] != ';' && line[first] != '#')
            Refuse(ProblemKindT::UnknownLine, line);
        return true;
    }
    // Key lines before the first section, and those of a repeated section, are never found.
    if (!Collecting)
        return true;
    if (KeyLines.size() >= NGeneratorTable::MaxKeyLines)
        return false;
    KeyLineT keyLine;
    keyLine.Key = key;
    keyLine.Source = static_cast<std::uint32_t>(KeyLines.size());
    const auto [it, added] = KeysOfSection.emplace(key, keyLine.Source);
    if (added) {
        if (!ParseValue(value, keyLine))
            return false;
        if (keyLine.Kind == ValueKind::List && !ListWhole)
            Refuse(ProblemKindT::BadList, line);
    } else {
        keyLine.Source = it->second;
    }
    KeyLines.push_back(keyLine);
    ++Sections.back().KeyCount;
    return true;
}

void TableReader::CloseSection()
{
    // Clearing costs as much as the bucket array, which never shrinks: after a wide section a
    // fresh map keeps every later section as cheap as its own keys.
    if (KeysOfSection.size() > 32)
        decltype(KeysOfSection)().swap(KeysOfSection);
    else
        KeysOfSection.clear();
    Collecting = false;
}

bool TableReader::ParseValue(std::string_view text, KeyLineT& line)
{
    if (text.empty()) {
        line.Kind = ValueKind::Empty;
        return true;
    }
    // The list reader leaves its list untouched unless the text begins with a brace.
    if (text.front() != '{') {
        line.Kind = ValueKind::Repeat;
        return true;
    }
    Stream.clear();
    Stream.str(std::string(text));
    List.clear();
    Utilities::ReadText(Stream, List);
    // A list cut short (a file cut off) or with an item that is no number ends early.
    const std::size_t last = text.find_last_not_of(" \t\r");
    ListWhole = !Stream.fail() && last != std::string_view::npos && text[last] == '}';
    if (Numbers.size() + List.size() > NGeneratorTable::MaxFilledNumbers)
        return false;
    line.Kind = ValueKind::List;
    line.First = static_cast<std::uint32_t>(Numbers.size());
    line.Count = static_cast<std::uint32_t>(List.size());
    Numbers.insert(Numbers.end(), List.begin(), List.end());
    return true;
}

bool TableReader::Play(std::map<float, std::vector<NIOBuffer>>& table)
{
    // The list that a value which is not a list repeats: empty until the first list is read.
    std::uint32_t listFirst = 0;
    std::uint32_t listCount = 0;
    std::size_t filledBuffers = 0;
    std::size_t filledNumbers = 0;
    for (const std::uint32_t index : Order) {
        const SectionT& section = Sections[index];
        if (!section.Time)
            continue;
        auto row = table.find(*section.Time);
        if (row == table.end()) {
            if (table.size() >= NGeneratorTable::MaxRows)
                return false;
            row = table.emplace(*section.Time, std::vector<NIOBuffer>()).first;
        }
        filledBuffers += section.KeyCount;
        if (filledBuffers > NGeneratorTable::MaxFilledBuffers)
            return false;
        std::vector<NIOBuffer>& buffers = row->second;
        buffers.resize(section.KeyCount);
        for (std::uint32_t j = 0; j < section.KeyCount; ++j) {
            const KeyLineT& value = KeyLines[KeyLines[section.FirstKey + j].Source];
            std::uint32_t count = 0;
            if (value.Kind == ValueKind::List) {
                listFirst = value.First;
                listCount = value.Count;
            }
            if (value.Kind != ValueKind::Empty)
                count = listCount;
            filledNumbers += count;
            if (filledNumbers > NGeneratorTable::MaxFilledNumbers || !buffers[j].Resize(count))
                return false;
            if (count)
                std::memcpy(buffers[j].GetFloats(), Numbers.data() + listFirst,
                            count * sizeof(float));
        }
    }
    return true;
}

// The reason the file gave no text; None when it was read.
NGeneratorTable::ProblemT Problem(ProblemKindT kind, int error = 0)
{
    NGeneratorTable::ProblemT problem;
    problem.Kind = kind;
    problem.Error = error;
    return problem;
}

NGeneratorTable::ProblemT ReadProblem(const Utilities::UFileReadT& read)
{
    using FaultT = Utilities::UFileReadT::FaultT;
    switch (read.Fault) {
    case FaultT::None:
        return {};
    case FaultT::Unreadable:
        return Problem(ProblemKindT::Unreadable, read.Error);
    case FaultT::NotRegular:
        return Problem(ProblemKindT::NotRegular);
    case FaultT::TooLarge:
        break;
    }
    return Problem(ProblemKindT::TooLarge);
}

}  // namespace

bool NGeneratorTable::LoadFromFile(const std::string& fileName)
{
    std::string text;
    Problem = ReadProblem(Utilities::ReadRegularFile(fileName, MaxFileSize, text));
    if (Problem.Kind != ProblemKindT::None) {
        Rows.clear();
        return false;
    }
    return LoadFromText(text);
}

bool NGeneratorTable::LoadFromText(std::string_view text)
{
    Problem = {};
    if (text.size() > MaxFileSize) {
        Problem.Kind = ProblemKindT::TooLarge;
        Rows.clear();
        return false;
    }
    std::vector<RowT> rows;
    TableReader reader(Problem);
    if (!reader.Read(text, rows)) {
        Rows.clear();
        return false;
    }
    Rows = std::move(rows);
    return true;
}

std::optional<float> NGeneratorTable::ReadTime(std::string_view text)
{
    std::istringstream stream;
    stream.imbue(std::locale::classic());
    return ReadTimeFrom(stream, text);
}

}  // namespace GLIMO
