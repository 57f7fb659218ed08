/*
 * Exercises UIniFile<char> by writing small files into a temporary folder, loading them and
 * comparing the section list, key list and values with what the text should give. Most checks are
 * tables of text and expected answers, so a new parsing rule usually needs just another row. The
 * remaining tests cover state that outlives one load: what a refused or repeated load leaves
 * behind, the size and line bounds, and whether copies depend on the object they came from.
 * Look-ups pass a recognisable default or a pre-filled list, so that "not found" can be told from
 * "found but empty".
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "utilities/UIniFile.h"

namespace {

using Utilities::UIniFile;
using Strings = std::vector<std::string>;

// The limit counts a line's characters without its LF or CR LF. The key and equals sign in "k="
// use two of them, so a value of MaxLine - 2 characters just fits and one of MaxLine - 1 makes the
// load fail.
constexpr std::size_t MaxLine = UIniFile<char>::MaxLineLength;

// A private folder per test, so that files of one test never meet another's.
class UIniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in place, so the string must be writable, and it
        // holds the real folder name only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "uinifile.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
    }

    void TearDown() override
    {
        // The overload taking an error code does not throw, so a folder that can't be removed
        // doesn't fail the test.
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }

    // Binary mode keeps CR, LF and NUL bytes exactly as the case spells them. Writing a name again
    // replaces the earlier file, and the stream is closed on return, before the caller loads the
    // path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string path = (Folder / name).string();
        std::ofstream file(path, std::ios::binary);
        file << text;
        return path;
    }

    std::filesystem::path Folder;
};

struct LineCase {
    const char* What;
    std::optional<std::string> Text;  // none: the file does not exist
    // Malformed lines are skipped and leave this true; in the table only an overlong line or a
    // missing file makes it false.
    bool Loads;
    // In file order, with repeated names kept: two [S] lines give {"S", "S"}.
    Strings Sections;
    std::optional<Strings> KeysOfS;  // none: GetKeyList("S") fails
    // "<default>" means the key was not found, while an empty string means it was found with
    // nothing after the equals sign.
    std::string ValueOfK;            // GetValue("S", "k", "<default>")
};

std::string Long(std::size_t n) { return std::string(n, 'x'); }

TEST_F(UIniFileTest, ReadsGoodAndMalformedLines)
{
    // Look-ups use the first section of a name and the first matching key in it, so a key found
    // only in a second [S] gives the default. A rejected section line opens no section: after "[S"
    // the line k=1 belongs to nothing. Only spaces count as blanks; they are dropped around keys
    // and before values but kept after values. The NUL rows pass explicit lengths (10 and 3)
    // because a string built from a plain literal would end at the NUL.
    const LineCase cases[] = {
        {"plain section and key", "[S]\nk=1\n", true, {"S"}, Strings{"k"}, "1"},
        {"blanks around the name", "  [   S  ]\nk=1\n", true, {"S"}, Strings{"k"}, "1"},
        {"text after the bracket", "[S] more ] text\nk=1\n", true, {"S"}, Strings{"k"}, "1"},
        {"longer name", "[Row 0.25]\n[S]\nk=1\n", true, {"Row 0.25", "S"}, Strings{"k"}, "1"},
        {"empty brackets", "[]\n[  ]\nk=1\n", true, {}, std::nullopt, "<default>"},
        {"equals in the name", "[S=1]\nk=1\n", true, {}, std::nullopt, "<default>"},
        {"no closing bracket", "[S\nk=1\n", true, {}, std::nullopt, "<default>"},
        {"bracket inside the name", "[[S]\n", true, {}, std::nullopt, "<default>"},
        {"tab is not a blank", "\t[S]\nk=1\n", true, {}, std::nullopt, "<default>"},
        {"blanks around key and value", "[S]\n   k   =   v  w  \n", true, {"S"}, Strings{"k"},
         "v  w  "},
        {"nothing after the equals", "[S]\nk=\n", true, {"S"}, Strings{"k"}, ""},
        {"blanks after the equals", "[S]\nk =    \n", true, {"S"}, Strings{"k"}, ""},
        {"value holds = and brackets", "[S]\nk = a=b [c]\n", true, {"S"}, Strings{"k"},
         "a=b [c]"},
        {"line starting with equals", "[S]\n = v\n=\n", true, {"S"}, Strings{}, "<default>"},
        {"line without equals", "[S]\njust text\nk=1\n", true, {"S"}, Strings{"k"}, "1"},
        {"bracket in the key", "[S]\nk]=1\n", true, {"S"}, Strings{}, "<default>"},
        {"tab before the key", "[S]\n\tk=1\n", true, {"S"}, Strings{"\tk"}, "<default>"},
        {"no comment syntax", "[S]\n; k = 1\n# k=2\n", true, {"S"}, Strings{"; k", "# k"},
         "<default>"},
        {"blank lines", "\n\n[S]\n\n     \nk=1\n\n\n", true, {"S"}, Strings{"k"}, "1"},
        {"keys before any section", "k=0\n[S]\nk=1\n", true, {"S"}, Strings{"k"}, "1"},
        {"first of two keys", "[S]\nk=1\nk=2\n", true, {"S"}, Strings{"k", "k"}, "1"},
        {"first of two sections", "[S]\nk=1\n[S]\nk=2\nm=3\n", true, {"S", "S"}, Strings{"k"},
         "1"},
        {"keys stop at the next section", "[S]\nm=1\n[T]\nk=2\n", true, {"S", "T"}, Strings{"m"},
         "<default>"},
        {"a key only in a later section of the name", "[S]\nm=1\n[S]\nk=2\n", true, {"S", "S"},
         Strings{"m"}, "<default>"},
        {"the key of another section first", "[T]\nk=0\n[S]\nk=1\n", true, {"T", "S"},
         Strings{"k"}, "1"},
        {"a section line with an equals after it", "[S]\nk=1\n[T]=2\nk=3\n", true, {"S", "T"},
         Strings{"k"}, "1"},
        {"a key named as the section", "[S]\nS=0\nk=1\n", true, {"S"}, Strings{"S", "k"}, "1"},
        {"names compare exactly", "[s]\nK=1\n[S]\nK=1\n", true, {"s", "S"}, Strings{"K"},
         "<default>"},
        {"missing section", "[T]\nk=1\n", true, {"T"}, std::nullopt, "<default>"},
        {"no line break at the end", "[S]\nk=1", true, {"S"}, Strings{"k"}, "1"},
        {"empty file", "", true, {}, std::nullopt, "<default>"},
        {"CR LF", "[ S ]\r\nk = v \r\nm=\r\n\r\n", true, {"S"}, Strings{"k", "m"}, "v "},
        {"CR LF without a last break", "[S]\r\nk=v\r", true, {"S"}, Strings{"k"}, "v"},
        {"only one CR is dropped", "[S]\r\nk=v\r\r\n", true, {"S"}, Strings{"k"}, "v\r"},
        {"lone CR inside a key", "[S]\nk\rx=1\n", true, {"S"}, Strings{}, "<default>"},
        {"NUL in a value", std::string("[S]\nk=a\0b\n", 10), true, {"S"}, Strings{"k"},
         std::string("a\0b", 3)},
        {"line of the longest length", "[S]\nk=" + Long(MaxLine - 2) + "\n", true, {"S"},
         Strings{"k"}, Long(MaxLine - 2)},
        {"longest line with CR LF", "[S]\r\nk=" + Long(MaxLine - 2) + "\r\n", true, {"S"},
         Strings{"k"}, Long(MaxLine - 2)},
        {"longest line at the end", "[S]\nk=" + Long(MaxLine - 2), true, {"S"}, Strings{"k"},
         Long(MaxLine - 2)},
        {"line one too long", "[S]\nk=" + Long(MaxLine - 1) + "\n", false, {}, std::nullopt,
         "<default>"},
        {"overlong line at the end", "[S]\nk=" + Long(MaxLine - 1), false, {}, std::nullopt,
         "<default>"},
        {"overlong line then more", "[S]\nk=" + Long(5000) + "\nm=1\n", false, {}, std::nullopt,
         "<default>"},
        {"overlong line ending in CR", "[S]\n" + Long(MaxLine + 1) + "\r\n", false, {},
         std::nullopt, "<default>"},
        {"missing file", std::nullopt, false, {}, std::nullopt, "<default>"},
    };

    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.What);
        const std::string path =
            c.Text ? Write("case.ini", *c.Text) : (Folder / "missing.ini").string();
        // A fresh object for each case, so no answer can come from the case before.
        UIniFile<char> ini;
        EXPECT_EQ(ini.LoadFromFile(path), c.Loads);

        // The old entry must disappear: the list is replaced, not appended to, and the call
        // returns true even after a failed load.
        Strings sections{"stale"};
        EXPECT_TRUE(ini.GetSectionList(sections));
        EXPECT_EQ(sections, c.Sections);

        // With no section S the call returns false and must leave the caller's list as it was; a
        // section without keys returns true and empties it.
        Strings keys{"untouched"};
        EXPECT_EQ(ini.GetKeyList("S", keys), c.KeysOfS.has_value());
        EXPECT_EQ(keys, c.KeysOfS.value_or(Strings{"untouched"}));

        EXPECT_EQ(ini.GetValue("S", "k", "<default>"), c.ValueOfK);
    }
}

// A failed load holds nothing, so no look-up answers from the file loaded before.
TEST_F(UIniFileTest, FailedLoadDropsWhatWasLoaded)
{
    const std::string good = Write("good.ini", "[S]\nk=1\n");
    const std::string overlong = Write("long.ini", "[T]\nk=" + Long(5000) + "\n");
    // Three ways to fail: a line that is too long, a path that doesn't exist and a folder. The
    // overlong file has a good [T] line first, which must not survive the failure either.
    const std::string failures[] = {overlong, (Folder / "missing.ini").string(), Folder.string()};

    UIniFile<char> ini;
    ASSERT_TRUE(ini.LoadFromFile(good));
    for (const std::string& path : failures) {
        SCOPED_TRACE(path);
        // Loaded again before every failure, so that there is something to drop each time.
        ASSERT_TRUE(ini.LoadFromFile(good));
        EXPECT_FALSE(ini.LoadFromFile(path));
        Strings sections{"x"};
        ini.GetSectionList(sections);
        EXPECT_TRUE(sections.empty());
        EXPECT_EQ(ini.GetValue("S", "k"), "");
    }
}

// A file's bytes and lines are bounded as its lines are: a file of line breaks alone takes
// a string per line, and one beyond the bounds is refused before its lines are kept.
TEST_F(UIniFileTest, FilesBeyondTheSizeOrLineBoundsAreRefused)
{
    constexpr std::size_t maxLines = UIniFile<char>::MaxLines;
    constexpr auto maxBytes = static_cast<std::size_t>(UIniFile<char>::MaxFileSize);
    // Exactly MaxLine characters plus the break. Text after the closing bracket is ignored, so
    // each such line is also a section, which lets the section count below show how many lines
    // were kept.
    const std::string line = "[S]" + Long(MaxLine - 3) + "\n";
    struct Case {
        const char* What;
        std::string Text;
        bool Loads;
    };
    // A final break does not begin another line: maxLines breaks are maxLines lines, and an "x"
    // after them is one more.
    const Case cases[] = {
        {"the most line breaks", std::string(maxLines, '\n'), true},
        {"one line break more", std::string(maxLines + 1, '\n'), false},
        {"the most lines, the last without a break", std::string(maxLines - 1, '\n') + "x", true},
        {"one line more, without a break", std::string(maxLines, '\n') + "x", false},
        // Lines of the longest length, as many as fill the bytes.
        {"the most bytes", [&] {
             std::string text;
             while (text.size() + line.size() <= maxBytes)
                 text += line;
             // The remainder is shorter than a full line with its break, so it holds at most
             // MaxLine characters and the file reaches the byte bound without an overlong line.
             return text + Long(maxBytes - text.size());
         }(),
         true},
    };
    UIniFile<char> ini;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Every text stays within the byte bound, so the refusals in this table come from the line
        // count.
        ASSERT_TRUE(c.Text.size() <= maxBytes);
        EXPECT_EQ(ini.LoadFromFile(Write("bound.ini", c.Text)), c.Loads);
    }
    // The object still holds the last case here, so its sections are the full lines; the remainder
    // of x characters adds none.
    Strings sections;
    ini.GetSectionList(sections);
    EXPECT_EQ(sections.size(), maxBytes / line.size());
    ASSERT_EQ(cases[4].Text.size(), maxBytes);
    // One byte above the bound, and the sections loaded before must be gone.
    EXPECT_FALSE(ini.LoadFromFile(Write("bound.ini", cases[4].Text + "\n")));
    ini.GetSectionList(sections);
    EXPECT_TRUE(sections.empty());
    // This device never runs out of bytes, so a load that read to the end before checking would
    // not return.
    EXPECT_FALSE(ini.LoadFromFile("/dev/zero"));
}

TEST_F(UIniFileTest, LoadReplacesAndClearDrops)
{
    UIniFile<char> ini;
    ASSERT_TRUE(ini.LoadFromFile(Write("a.ini", "[A]\nk=1\n")));
    ASSERT_TRUE(ini.LoadFromFile(Write("b.ini", "[B]\nk=2\n")));
    // Section A came from the first file and must not be left after the second load.
    EXPECT_EQ(ini.GetValue("A", "k", "none"), "none");
    EXPECT_EQ(ini.GetValue("B", "k"), "2");

    EXPECT_TRUE(ini.Clear());
    Strings sections{"stale"};
    ini.GetSectionList(sections);
    EXPECT_TRUE(sections.empty());
}

// The look-ups go through an index into the held lines: a copy answers from lines of its own,
// whatever becomes of the file it was copied from.
TEST_F(UIniFileTest, ACopyAnswersFromItsOwnLines)
{
    // Names longer than a string holds in place, and a second file of the same shape, whose
    // lines are likely to take the memory of the first one's.
    const std::string a = "[The first section]\nThe first key name=1\nThe other key name=2\n";
    // The same lengths as the first text with the names exchanged, so a copy still pointing into
    // the old lines would likely find the wrong text rather than fail visibly.
    const std::string b = "[The other section]\nThe other key name=3\nThe first key name=4\n";
    UIniFile<char> ini;
    ASSERT_TRUE(ini.LoadFromFile(Write("a.ini", a)));
    UIniFile<char> copy(ini);
    UIniFile<char> assigned;
    assigned = ini;
    // The source must change after both copies are made; otherwise a copy sharing its lines would
    // still answer correctly.
    ASSERT_TRUE(ini.LoadFromFile(Write("b.ini", b)));
    UIniFile<char> moved(std::move(ini));
    for (const UIniFile<char>* held : {&copy, &assigned}) {
        EXPECT_EQ(held->GetValue("The first section", "The other key name"), "2");
        EXPECT_EQ(held->GetValue("The other section", "The first key name", "none"), "none");
    }
    EXPECT_EQ(moved.GetValue("The other section", "The first key name"), "4");
}

TEST_F(UIniFileTest, MissingKeyWithoutDefaultGivesEmptyText)
{
    UIniFile<char> ini;
    ASSERT_TRUE(ini.LoadFromFile(Write("a.ini", "[S]\nk=1\n")));
    EXPECT_EQ(ini.GetValue("S", "m"), "");
    // A null default is allowed and gives empty text, here with the whole section missing.
    EXPECT_EQ(ini.GetValue("T", "k", nullptr), "");
}

// Opening a pipe for reading waits for a writer; the load must refuse it instead.
TEST_F(UIniFileTest, PipeIsRefusedWithoutWaiting)
{
    const std::string pipe = (Folder / "pipe.ini").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    UIniFile<char> ini;
    EXPECT_FALSE(ini.LoadFromFile(pipe));
}

// The layout the file generator reads: rows named by their time, keys giving the outputs.
TEST_F(UIniFileTest, ReadsAGeneratorTableWrittenOnWindows)
{
    const std::string text = "[0]\r\nOut0={1,2}\r\nOut1=\r\n[0.25]\r\nOut0={0}\r\n";
    UIniFile<char> ini;
    ASSERT_TRUE(ini.LoadFromFile(Write("table.ini", text)));

    Strings sections;
    ini.GetSectionList(sections);
    EXPECT_EQ(sections, (Strings{"0", "0.25"}));
    Strings keys;
    ASSERT_TRUE(ini.GetKeyList("0", keys));
    EXPECT_EQ(keys, (Strings{"Out0", "Out1"}));
    EXPECT_EQ(ini.GetValue("0", "Out0", ""), "{1,2}");
    // Out1 is present with an empty value, so the default "x" must not be used.
    EXPECT_EQ(ini.GetValue("0", "Out1", "x"), "");
    EXPECT_EQ(ini.GetValue("0.25", "Out0", ""), "{0}");
}

}  // namespace
