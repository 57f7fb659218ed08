/*
 * Tests an INI file held in memory: the layout it writes, lookups after edits, tolerance of
 * malformed text, the limit on names, and what a failed load or save leaves behind. ThreeSections
 * builds a small settings file through the write calls, and ThreeSectionsText holds the same
 * content as literal text. Comparing the two shows either that a save is exact to the byte or that
 * a refused load changed nothing.
 */
#include <sys/stat.h>

#include <string>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/platform/MemIniFile.h"
#include "tests/FileSizeLimit.h"

using namespace Platform;

namespace {

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Three series sections as the chart settings write them.
MemIniFile ThreeSections()
{
    MemIniFile ini;
    for (int i = 0; i < 3; ++i) {
        const std::string section = std::to_string(i);
        ini.WriteString(section, "Legend", "LifeControl.N" + std::to_string(i + 1) + "[4:0]");
        ini.WriteString(section, "YShift", i == 1 ? "0.5" : "0");
        // Moves the full byte up by one place for each section: 255, 65280, 16711680.
        ini.WriteInteger(section, "Color", 255 << (8 * i));
        ini.WriteInteger(section, "Style", i);
        ini.WriteBool(section, "Visible", i != 2);
        ini.WriteInteger(section, "LineWidth", 3);
    }
    return ini;
}

// Has to change together with ThreeSections. Keys stand in the order they were written, with no
// spaces around the equals sign, booleans are 1 or 0, and an empty line follows each section, the
// last one included.
const char* const ThreeSectionsText =
    "[0]\nLegend=LifeControl.N1[4:0]\nYShift=0\nColor=255\nStyle=0\nVisible=1\nLineWidth=3\n\n"
    "[1]\nLegend=LifeControl.N2[4:0]\nYShift=0.5\nColor=65280\nStyle=1\nVisible=1\nLineWidth=3\n\n"
    "[2]\nLegend=LifeControl.N3[4:0]\nYShift=0\nColor=16711680\nStyle=2\nVisible=0\nLineWidth=3\n\n";

}  // namespace

TEST(MemIniFile, WritesTheExactLayoutAndReadsItBack)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("EnergyWatchFrame");
    ASSERT_TRUE(ThreeSections().SaveToFile(fileName));
    EXPECT_EQ(ReadAll(fileName), QByteArray(ThreeSectionsText));

    MemIniFile read;
    ASSERT_TRUE(read.LoadFromFile(fileName));
    EXPECT_EQ(read.ReadSections(), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(read.ReadSection("1"), (std::vector<std::string>{"Legend", "YShift", "Color", "Style",
                                                               "Visible", "LineWidth"}));
    EXPECT_EQ(read.ReadString("1", "Legend", ""), "LifeControl.N2[4:0]");
    EXPECT_EQ(read.ReadInteger("2", "Color", 0), 16711680);
    // The default is the opposite of the stored value, so a lookup that missed the key would show.
    EXPECT_FALSE(read.ReadBool("2", "Visible", true));
    EXPECT_EQ(read.ToText(), ThreeSectionsText);
}

TEST(MemIniFile, EditsKeepOrder)
{
    MemIniFile ini = ThreeSections();
    ini.WriteString("1", "legend", "renamed");  // names ignore case; the first spelling stays
    ini.EraseSection("0");
    // The section does not exist yet; writing to it creates it after the others.
    ini.WriteInteger("new", "Key", -5);
    ini.DeleteKey("2", "Style");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"1", "2", "new"}));
    EXPECT_EQ(ini.ReadString("1", "Legend", ""), "renamed");
    // The write through "legend" replaced the value in place, so the key keeps its first position
    // as well as its spelling.
    EXPECT_EQ(ini.ReadSection("1").front(), "Legend");
    EXPECT_FALSE(ini.ValueExists("2", "Style"));
    EXPECT_TRUE(ini.SectionExists("NEW"));
    EXPECT_FALSE(ini.SectionExists("0"));
    EXPECT_EQ(ini.ReadInteger("new", "Key", 0), -5);
    // A line break inside a value would cut the entry in two when the text is read back. Each of
    // the two characters becomes a space, hence two spaces below.
    ini.WriteString("new", "Text", "two\r\nlines");
    EXPECT_EQ(ini.ReadString("new", "Text", ""), "two  lines");
}

// Names are found through an index of their folded forms: every edit keeps it in step with
// the order of sections and keys.
TEST(MemIniFile, LookUpsFollowEveryEdit)
{
    MemIniFile ini;
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text.append("[S").append(std::to_string(i)).append("]\n");
        for (int k = 0; k < 5; ++k) {
            text.append("K").append(std::to_string(k)).append("=");
            // The value names its own place, so a lookup that lands on the wrong entry shows: K3
            // of S12 holds 123.
            text.append(std::to_string(i * 10 + k)).append("\n");
        }
    }
    // A repeated section continues the first one; a repeated key keeps its first value.
    text += "[s7]\nK0=lost\nK9=79\n";
    ini.LoadFromText(text);
    ASSERT_EQ(ini.ReadSections().size(), 200u);
    EXPECT_EQ(ini.ReadString("S7", "k0", ""), "70");
    EXPECT_EQ(ini.ReadString("S7", "K9", ""), "79");

    // Erases S0, S3 and so on up to S198, 67 sections, by their lower-case names. Each removal
    // moves the later sections up, and lookups must still find them.
    for (int i = 0; i < 200; i += 3)
        ini.EraseSection(std::string("s").append(std::to_string(i)));
    ini.DeleteKey("S1", "K0");
    ini.DeleteKey("S1", "k2");
    ini.WriteString("S1", "K4", "changed");
    // K0 was deleted above, so this adds it at the end, while K4 was changed where it stood. The
    // order becomes K1, K3, K4, K0.
    ini.WriteString("S1", "K0", "again");
    // S0 was erased above, so it comes back as the last section. That is why the loop below starts
    // at 1.
    ini.WriteString("S0", "K0", "new");
    for (int i = 1; i < 200; ++i) {
        const std::string section = std::string("S").append(std::to_string(i));
        SCOPED_TRACE(section);
        // S1 has had keys deleted and rewritten, and gets its own checks after the loop.
        if (i == 1)
            continue;
        EXPECT_EQ(ini.SectionExists(section), i % 3 != 0);
        if (i % 3 != 0) {
            EXPECT_EQ(ini.ReadInteger(section, "K3", -1), i * 10 + 3);
        }
    }
    EXPECT_EQ(ini.ReadSection("S1"), (std::vector<std::string>{"K1", "K3", "K4", "K0"}));
    EXPECT_EQ(ini.ReadString("S1", "K4", ""), "changed");
    EXPECT_EQ(ini.ReadString("S1", "K0", ""), "again");
    EXPECT_EQ(ini.ReadString("S1", "K3", ""), "13");
    EXPECT_EQ(ini.ReadSections().front(), "S1");
    EXPECT_EQ(ini.ReadSections().back(), "S0");
    EXPECT_EQ(ini.ReadString("s0", "k0", ""), "new");
    ini.Clear();
    EXPECT_FALSE(ini.SectionExists("S1"));
}

TEST(MemIniFile, MalformedTextGivesDefaults)
{
    MemIniFile ini;
    // The orphan line comes before the first section and belongs to none. The final "[1]" has no
    // line end and still has to count as a section, an empty one.
    ini.LoadFromText(
        "\xEF\xBB\xBF" "orphan=1\r\n"
        "[0]\r\n"
        "  Legend = spaced out  \r\n"
        "Color=12abc\r\n"
        "Style=\r\n"
        "Visible=yes\r\n"
        "; comment=1\r\n"
        "NoEquals\r\n"
        "=nokey\r\n"
        "Color=7\r\n"
        "[unclosed\r\n"
        "[]\r\n"
        "[0]\r\n"
        "LineWidth=0x10\r\n"
        "[1]");
    EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"0", "1"}));  // "[]" names none
    EXPECT_EQ(ini.ReadString("0", "Legend", "d"), "spaced out");
    // 12abc is not a number, and the later Color=7 does not replace it, so the caller's default
    // comes back and neither 12 nor 7.
    EXPECT_EQ(ini.ReadInteger("0", "Color", 536870912), 536870912);  // first value, malformed
    EXPECT_EQ(ini.ReadInteger("0", "Style", 4), 4);
    EXPECT_TRUE(ini.ReadBool("0", "Visible", true));
    EXPECT_FALSE(ini.ValueExists("0", "NoEquals"));  // neither a key line nor a section
    EXPECT_FALSE(ini.ValueExists("0", "[unclosed"));
    EXPECT_FALSE(ini.ValueExists("0", "; comment"));
    // Values may be hexadecimal: 0x10 reads as 16.
    EXPECT_EQ(ini.ReadInteger("0", "LineWidth", 1), 16);  // the repeated section continues
    EXPECT_EQ(ini.ReadString("missing", "Legend", "def"), "def");
    EXPECT_TRUE(ini.ReadSection("1").empty());
}

TEST(MemIniFile, MissingFileReadsEmpty)
{
    QTemporaryDir dir;
    MemIniFile ini = ThreeSections();
    // A file that does not exist is a successful load of nothing: the call returns true and the
    // three sections held before are gone.
    EXPECT_TRUE(ini.LoadFromFile(dir.filePath("none")));
    EXPECT_TRUE(ini.ReadSections().empty());
}

TEST(MemIniFile, UnreadableFileFailsAndKeepsContents)
{
    QTemporaryDir dir;
    MemIniFile ini = ThreeSections();
    EXPECT_FALSE(ini.LoadFromFile(dir.path()));  // a folder cannot be read as a file
    EXPECT_EQ(ini.ToText(), ThreeSectionsText);
    // Nor can a pipe, whose open would wait for a writer for ever.
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(ini.LoadFromFile(pipe));
    EXPECT_EQ(ini.ToText(), ThreeSectionsText);
}

// A file of more sections and keys than any chart writes is refused, however short its lines:
// each name costs an entry and an index node, a hundred bytes and more.
TEST(MemIniFile, MoreNamesThanAChartWritesAreRefused)
{
    // Sections and keys share one count, so limit / 2 sections with one key each fill it exactly.
    // The refusals below need an even limit; an odd one would leave room for one more name.
    constexpr std::size_t limit = MemIniFile::MaxNames;
    std::string sections;
    for (std::size_t i = 0; i < limit / 2; ++i)
        sections.append("[").append(std::to_string(i)).append("]\nk=1\n");
    // Repeated names cost nothing.
    sections += "[0]\nk=2\n[1]\nK=3\n";
    MemIniFile ini = ThreeSections();
    ASSERT_TRUE(ini.LoadFromText(sections));
    EXPECT_EQ(ini.ReadSections().size(), limit / 2);
    EXPECT_EQ(ini.ReadString("1", "k", ""), "1");

    // Starts again from known contents, so that ToText can show that the refused loads leave them
    // alone.
    ini = ThreeSections();
    // One more section is too many, and so is one more key in an existing section, tried next.
    EXPECT_FALSE(ini.LoadFromText(sections + "[last]\n"));
    EXPECT_EQ(ini.ToText(), ThreeSectionsText);
    EXPECT_FALSE(ini.LoadFromText(sections + "[0]\nnew=1\n"));
    EXPECT_EQ(ini.ToText(), ThreeSectionsText);

    QTemporaryDir dir;
    const QString fileName = dir.filePath("many");
    QFile file(fileName);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(sections + "[last]\n"));
    file.close();
    EXPECT_FALSE(ini.LoadFromFile(fileName));
    EXPECT_EQ(ini.ToText(), ThreeSectionsText);
}

TEST(MemIniFile, FailedSaveLeavesTheEarlierFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(ThreeSections().SaveToFile(dir.filePath("no/such/folder/file")));
    EXPECT_FALSE(ThreeSections().SaveToFile(""));

    const QString fileName = dir.filePath("settings");
    MemIniFile small;
    small.WriteInteger("0", "Style", 1);
    ASSERT_TRUE(small.SaveToFile(fileName));
    const QByteArray before = ReadAll(fileName);
    {
        // The limit is the small file's own length, 13 bytes in the layout above. Three sections
        // need far more, so this save cannot be completed, and the earlier file must survive it.
        const FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        EXPECT_FALSE(ThreeSections().SaveToFile(fileName));
    }
    EXPECT_EQ(ReadAll(fileName), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"settings"});  // no temporaries

    // A pipe in the file's place is neither waited on nor replaced by a file.
    const QString pipe = dir.filePath("pipe");
    ASSERT_EQ(mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_FALSE(ThreeSections().SaveToFile(pipe));
    // Would be true if the save had put a regular file in place of the pipe.
    EXPECT_FALSE(QFileInfo(pipe).isFile());
}

TEST(MemIniFile, ReadsLinesOfAnyLength)
{
    // A series' point data is one line, far beyond what a table of short lines needs.
    std::string points;
    // Makes a value of 22890 characters. It ends in a bar, so the tab and space added after it
    // below must be trimmed without touching the value itself.
    for (int k = 0; k < 2000; ++k)
        points += std::to_string(k) + ".000000|";
    MemIniFile ini;
    ini.LoadFromText("[0]\nXDATA=" + points + "\t \nLegend=x\n");
    EXPECT_EQ(ini.ReadString("0", "XDATA", ""), points);
    EXPECT_EQ(ini.ReadString("0", "Legend", ""), "x");
}
