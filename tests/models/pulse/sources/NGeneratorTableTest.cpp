#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/TempFolder.h"
#include "models/pulse/sources/NGeneratorTable.h"
#include "utilities/UIniFile.h"
#include "utilities/UTextForms.h"

namespace GLIMO::test {
namespace {

namespace fs = std::filesystem;

using RowsT = std::map<float, std::vector<std::vector<float>>>;

RowsT RowsOf(const NGeneratorTable& table)
{
    RowsT rows;
    for (std::size_t i = 0; i < table.RowCount(); ++i) {
        auto& buffers = rows[table.Row(i).Time];
        for (const NIOData& buffer : table.Row(i).Buffers) {
            const float* data = buffer.GetFloats();
            buffers.emplace_back(data, data + buffer.GetSize());
        }
    }
    return rows;
}

// The table as the ini reader's look-ups give it, one look-up per key: what the one-pass reader
// must agree with.
RowsT ReferenceRows(const std::string& file)
{
    Utilities::UIniFile<char> ini;
    ini.Clear();
    ini.LoadFromFile(file);
    RowsT rows;
    std::vector<float> list;
    std::vector<std::string> sections;
    ini.GetSectionList(sections);
    for (const std::string& section : sections) {
        const std::optional<float> time = NGeneratorTable::ReadTime(section);
        if (!time)
            continue;
        auto& buffers = rows[*time];
        std::vector<std::string> keys;
        ini.GetKeyList(section, keys);
        buffers.resize(keys.size());
        for (std::size_t j = 0; j < keys.size(); ++j) {
            const std::string value = ini.GetValue(section, keys[j], "");
            if (value.empty()) {
                buffers[j].clear();
                continue;
            }
            std::istringstream stream(value);
            stream.imbue(std::locale::classic());
            Utilities::ReadText(stream, list);
            buffers[j] = list;
        }
    }
    return rows;
}

TEST(NGeneratorTable, AgreesWithTheIniReadersLookUps)
{
    const char* const tables[] = {
        // Rows out of order, the example of three rows.
        "[0.5]\nv={0}\n[0]\nv={1}\n[0.25]\nv={0}\n",
        // Two names of one time; two identical names (the second finds the first's keys).
        "[1]\na={1,2}\nb={3}\n[1.0]\nc={9}\n[2]\na={5}\n[2]\na={6}\nb={7}\n",
        // A value that is not a list repeats the one before it, across sections too; an empty
        // value gives an empty buffer and leaves the repeated list alone.
        "[0]\na=5\nb={4,5,6}\nc=x\n[1]\nd=\ne=7\nf={}\ng=8\n",
        // Duplicate keys take the first line's value; keys before any section are never found.
        "k={42}\n[0]\nx={1}\ny={2}\nx={3}\n",
        // Blanks around names and values, bracket junk, lines that are no key, CR LF endings.
        ("  [ 3 ]  trailing\r\n  key   =   {1, 2}  \r\n=5\r\nno equals\r\n[bad=name]\r\n"
         "[]\r\n[  ]\r\n; c = {8}\r\n[4]\r\nv={1;2|3}\r\nw={1 ,2}\r\nz={1,2\r\n"),
        // Names that do not read as a number are skipped; leading numbers are taken.
        "[abc]\nv={1}\n[0.25abc]\nv={2}\n[-1]\nv={3}\n[1e39]\nv={4}\n[7]\n",
        // Failed numbers stop a list.
        "[0]\na={1,abc}\nb={nan}\nc={\nd=5\n",
        // A file without a final line break.
        "[0]\nv={1}\n[1]\nv={2}",
    };
    TempFolder folder;
    int index = 0;
    for (const char* text : tables) {
        const std::string file = folder.Write("table" + std::to_string(index++) + ".ini", text);
        NGeneratorTable table;
        ASSERT_TRUE(table.LoadFromFile(file)) << text;
        EXPECT_EQ(RowsOf(table), ReferenceRows(file)) << text;
    }
}

TEST(NGeneratorTable, RowsCarryTheirListsInTimeOrder)
{
    NGeneratorTable table;
    ASSERT_TRUE(table.LoadFromText("[0.5]\nv={0}\n[0]\nv={1}\nw={2,3}\n[0.25]\n[1]\nv=5\n"));
    const RowsT expected = {
        {0.0f, {{1.0f}, {2.0f, 3.0f}}},
        {0.25f, {}},
        {0.5f, {{0.0f}}},
        // Repeats follow the file's order, not the rows'.
        {1.0f, {{2.0f, 3.0f}}},
    };
    EXPECT_EQ(RowsOf(table), expected);

    // A value without braces and no list before it gives an empty buffer.
    ASSERT_TRUE(table.LoadFromText("[0]\nv=5\nw={}\n"));
    EXPECT_EQ(RowsOf(table), (RowsT{{0.0f, {{}, {}}}}));
}

TEST(NGeneratorTable, ReadsSectionNamesAsTimes)
{
    struct Case {
        const char* Text;
        std::optional<float> Time;
    };
    const Case cases[] = {
        {"0", 0.0f},        {"0.25", 0.25f},  {"1.0", 1.0f},     {"0.25abc", 0.25f},
        {"-1", -1.0f},      {"1e-3", 0.001f}, {"abc", std::nullopt}, {"1e39", std::nullopt},
        {".", std::nullopt}, {"nan", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NGeneratorTable::ReadTime(c.Text), c.Time) << c.Text;
}

TEST(NGeneratorTable, BadFilesDoNotLoadAndLeaveTheTableEmpty)
{
    TempFolder folder;
    const std::string good = folder.Write("good.ini", "[0]\nv={1}\n");
    const std::string longLine =
        folder.Write("long.ini", "[0]\nv={" + std::string(5000, '1') + "}\n");
    const std::string fifo = (folder.Path / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Larger than the limit by its size alone: nothing of it is read.
    const std::string huge = (folder.Path / "huge.ini").string();
    {
        std::ofstream(huge, std::ios::binary) << "[0]\nv={1}\n";
        fs::resize_file(huge, NGeneratorTable::MaxFileSize + 1);
    }
    const std::string names[] = {
        (folder.Path / "missing.ini").string(), folder.Path.string(), fifo, longLine, huge, "",
        good + std::string(1, '\0') + "x",
    };
    for (const std::string& name : names) {
        NGeneratorTable table;
        ASSERT_TRUE(table.LoadFromFile(good));
        EXPECT_FALSE(table.LoadFromFile(name)) << name;
        EXPECT_TRUE(table.IsEmpty()) << name;
    }
}

TEST(NGeneratorTable, SaysWhyAFileGaveNothingAndWhichLineItPassedOver)
{
    using Kind = NGeneratorTable::ProblemKindT;
    TempFolder folder;
    const std::string fifo = (folder.Path / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string longLine =
        folder.Write("long.ini", "[0]\nv={1}\n" + std::string(5000, 'x') + "\n");
    struct FileCase {
        std::string Name;
        Kind Problem;
        int Error;
        std::size_t Line;
    };
    const FileCase files[] = {
        {(folder.Path / "missing.ini").string(), Kind::Unreadable, ENOENT, 0},
        {folder.Path.string(), Kind::NotRegular, 0, 0},
        {fifo, Kind::NotRegular, 0, 0},
        {longLine, Kind::LineTooLong, 0, 3},
        {folder.Write("good.ini", "[0]\nv={1}\n"), Kind::None, 0, 0},
    };
    for (const FileCase& c : files) {
        NGeneratorTable table;
        table.LoadFromFile(c.Name);
        EXPECT_EQ(table.GetProblem().Kind, c.Problem) << c.Name;
        EXPECT_EQ(table.GetProblem().Error, c.Error) << c.Name;
        EXPECT_EQ(table.GetProblem().Line, c.Line) << c.Name;
    }

    struct TextCase {
        const char* Text;
        bool Loads;
        std::size_t Rows;
        Kind Problem;
        std::size_t Line;
        const char* LineText;
        std::size_t Skipped;
    };
    const TextCase texts[] = {
        {"[0]\nv={1,2}\n; note\n\n[1]\nv={3}\n", true, 2, Kind::None, 0, "", 0},
        {"", true, 0, Kind::NoRows, 0, "", 0},
        {"v={1}\nw=2\n", true, 0, Kind::NoRows, 0, "", 0},
        // Cut short: the last list is not closed.
        {"[0]\nv={1,2}\n[0.5]\nv={3,4", true, 2, Kind::BadList, 4, "v={3,4", 1},
        {"[0]\nv={1,x}\n", true, 1, Kind::BadList, 2, "v={1,x}", 1},
        {"[0]\nv={1}\n[abc]\nv={2}\n[def]\n", true, 1, Kind::NotATime, 3, "[abc]", 2},
        {"\x01\xfe\x93junk\n[0]\nv={1}\n\x7f\n", true, 1, Kind::UnknownLine, 1,
         "\x01\xfe\x93junk", 2},
    };
    for (const TextCase& c : texts) {
        NGeneratorTable table;
        EXPECT_EQ(table.LoadFromText(c.Text), c.Loads) << c.Text;
        EXPECT_EQ(table.RowCount(), c.Rows) << c.Text;
        const NGeneratorTable::ProblemT& problem = table.GetProblem();
        EXPECT_EQ(problem.Kind, c.Problem) << c.Text;
        EXPECT_EQ(problem.Line, c.Line) << c.Text;
        EXPECT_EQ(problem.Text, c.LineText) << c.Text;
        EXPECT_EQ(problem.SkippedLines, c.Skipped) << c.Text;
    }
    // A later load forgets the earlier one's problem.
    NGeneratorTable table;
    table.LoadFromText("[x]\n");
    ASSERT_EQ(table.GetProblem().Kind, Kind::NotATime);
    EXPECT_TRUE(table.LoadFromText("[0]\nv={1}\n"));
    EXPECT_EQ(table.GetProblem().Kind, Kind::None);
    // The line is cut to a readable length.
    table.LoadFromText(std::string("[").append(200, 'q').append("]\n"));
    EXPECT_EQ(table.GetProblem().Text.size(), NGeneratorTable::MaxProblemText);
}

// count lines of the form head + number + tail, numbered from 0.
std::string NumberedLines(const char* head, std::size_t count, const char* tail)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text.append(head).append(std::to_string(i)).append(tail);
    return text;
}

TEST(NGeneratorTable, TablesPastTheLimitsDoNotLoad)
{
    const std::string tooManyRows = NumberedLines("[", NGeneratorTable::MaxRows + 1, "]\n");

    // Short values that repeat a long list would fill far more numbers than the file holds.
    std::string repeats = "[0]\nv={";
    for (int i = 0; i < 2000; ++i)
        repeats += "1,";
    repeats += "1}\n";
    repeats += NumberedLines("k", NGeneratorTable::MaxFilledNumbers / 2000 + 1, "=5\n");

    // A repeated section name fills its first section's keys again every time.
    std::string reused = "[0]\n" + NumberedLines("k", 64, "={1}\n");
    for (std::size_t i = 0; i < NGeneratorTable::MaxFilledBuffers / 64 + 1; ++i)
        reused += "[0]\n";

    const std::string* texts[] = {&tooManyRows, &repeats, &reused};
    for (const std::string* text : texts) {
        ASSERT_LE(text->size(), NGeneratorTable::MaxFileSize);
        NGeneratorTable table;
        ASSERT_TRUE(table.LoadFromText("[0]\nv={1}\n"));
        EXPECT_FALSE(table.LoadFromText(*text));
        EXPECT_TRUE(table.IsEmpty());
    }

    // Just within the row limit still loads.
    NGeneratorTable table;
    EXPECT_TRUE(table.LoadFromText(NumberedLines("[", NGeneratorTable::MaxRows, "]\n")));
    EXPECT_EQ(table.RowCount(), NGeneratorTable::MaxRows);
}

}  // namespace
}  // namespace GLIMO::test
