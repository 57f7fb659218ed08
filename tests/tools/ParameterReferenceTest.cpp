/*
 * Compares the parameter page kept in the source tree with the one generated from the
 * declarations, and checks the generator in parts. The page must match byte for byte and no
 * declaration may be left as a gap. The command-line program is run through the shell for its exit
 * status and the file it writes. Domain texts and one class section are checked on small samples,
 * where a declaration record has to be alive while the sample is built.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "kernel/NADItem.h"
#include "tests/TempFolder.h"
#include "tools/ParameterReference.h"
#include "utilities/URegularFile.h"

namespace {

using GLIMO::NDomain;

// Built from the source folder set at compile time, so the test finds the page from any working
// folder.
const std::string PagePath = std::string(LIFENET_SOURCE_DIR) + "/docs/parameters.md";

// The first line where two texts part, for a message that shows where the page fell behind.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::size_t line = 1;
    std::size_t start = 0;
    for (std::size_t i = 0; i < expected.size() && i < actual.size(); ++i) {
        if (expected[i] != actual[i])
            break;
        if (expected[i] == '\n') {
            ++line;
            start = i + 1;
        }
    }
    // If one text is the beginning of the other, the shorter may have nothing at this position and
    // is shown as ended. On a last line without a newline, find gives npos and substr takes all
    // that is left.
    auto lineAt = [start](const std::string& text) {
        return start >= text.size() ? std::string("(end of text)")
                                    : text.substr(start, text.find('\n', start) - start);
    };
    return "line " + std::to_string(line) + ":\n  on the page:    " + lineAt(actual) +
           "\n  from the code:  " + lineAt(expected);
}

TEST(ParameterReference, PageIsWhatTheDeclarationsGive)
{
    const std::string generated = Tools::MakeParameterReference().Page;
    std::string page;
    ASSERT_TRUE(Utilities::ReadRegularFile(PagePath, 16u << 20, page)) << PagePath;
    // Comparing inside EXPECT_TRUE keeps gtest from printing both pages in full; the message shows
    // just the first line that differs.
    EXPECT_TRUE(page == generated)
        << "docs/parameters.md is behind the declarations; write it anew with scripts/parameters "
           "(or: lifenet-parameter-reference docs/parameters.md). First difference at "
        << FirstDifference(generated, page);
    EXPECT_EQ(Tools::MakeParameterReference().Page, generated) << "a second run gave other bytes";
}

TEST(ParameterReference, EveryParameterAndStateHasALine)
{
    const std::vector<std::string> gaps = Tools::MakeParameterReference().Gaps;
    std::string listed;
    // Lists at most 40 gaps to keep the message readable; the total is printed with them.
    for (std::size_t i = 0; i < gaps.size() && i < 40; ++i)
        listed += "\n  " + gaps[i];
    EXPECT_TRUE(gaps.empty()) << gaps.size() << " gaps; give each declaration a line" << listed;
}

// A path as the shell takes it whole; built by appends, as g++ 12 at -O3 warns falsely of a
// literal plus a temporary.
std::string Quoted(const std::string& path)
{
    // Needs a path without a single quote, since the shell takes every other character between
    // such quotes as it stands.
    std::string quoted = "'";
    quoted += path;
    quoted += '\'';
    return quoted;
}

// The program's exit status for the arguments, its standard error dropped.
int RunGenerator(const std::string& arguments)
{
    // The arguments pass through the shell, so a case may hold a redirection of its own. What
    // system returns is a wait status, from which the exit code has to be taken; a program ended
    // by a signal gives -1, which no case expects.
    const int status =
        std::system(("\"" LIFENET_PARAMETER_REFERENCE "\" " + arguments + " 2>/dev/null").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ParameterReference, ProgramWritesThePageAndFailsItsCheckOnAGap)
{
    const Tools::ParameterReference reference = Tools::MakeParameterReference();
    const GLIMO::test::TempFolder folder;
    const std::string file = folder.File("parameters.md");
    // Status 0 is success, 1 a page that could not be written or a gap found under --check, and 2
    // arguments that are not accepted. With --check the page is written even when gaps make the
    // status 1.
    const struct {
        std::string Arguments;
        int Status;
        bool Writes;
    } cases[] = {
        {Quoted(file), 0, true},
        {"--check " + Quoted(file), reference.Gaps.empty() ? 0 : 1, true},
        {"--check --check " + Quoted(file), 2, false},
        {"--force " + Quoted(file), 2, false},
        {Quoted(file) + " " + Quoted(file), 2, false},
        {Quoted(folder.File("missing/parameters.md")), 1, false},
        {"--check > /dev/null", reference.Gaps.empty() ? 0 : 1, false},
    };
    for (const auto& c : cases) {
        // Removed before each run, so a page written by an earlier case cannot pass for the output
        // of this one.
        std::filesystem::remove(file);
        EXPECT_EQ(RunGenerator(c.Arguments), c.Status) << c.Arguments;
        std::string written;
        EXPECT_EQ(static_cast<bool>(Utilities::ReadRegularFile(file, 16u << 20, written)), c.Writes)
            << c.Arguments;
        if (c.Writes) {
            EXPECT_TRUE(written == reference.Page) << c.Arguments;
        }
    }
}

TEST(ParameterReference, DomainsReadInPlainTerms)
{
    // Bounds are printed in short form, so 1e6 reads 1e+06. A count whose upper bound is as large
    // as 1e308 is shown with its lower bound alone.
    const struct {
        NDomain Domain;
        const char* Text;
    } cases[] = {
        {NDomain::Any(), "any"},
        {NDomain::Finite(), "finite"},
        {NDomain::Structural(), "finite; changing it re-prepares the component"},
        {NDomain::Positive(), "x > 0"},
        {NDomain::AtLeast(1), "x >= 1"},
        {NDomain::AtMost(-2.5), "x <= -2.5"},
        {NDomain::Within(0, 1), "0 <= x <= 1"},
        {NDomain::AboveUpTo(0, 1e6), "0 < x <= 1e+06"},
        {NDomain::Within(1e-6, 0.25), "1e-06 <= x <= 0.25"},
        {NDomain::Count(0, 10), "whole number from 0 to 10"},
        {NDomain::Count(1, 1e308), "whole number >= 1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Tools::DomainText(c.Domain), c.Text);
}

// A sample with a parameter of each kind the page shows, one of them without a line.
class ReferenceItem : public GLIMO::NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::ReferenceItem";

    explicit ReferenceItem(const std::string& name) : NADItem(name) {}
    std::unique_ptr<GLIMO::NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<ReferenceItem>(name);
    }

    static std::vector<float> DefaultWeights() { return {0.5f, 2.0f}; }

    // Stands before Gain and Level because both are built with it, and members are initialised in
    // the order of their declaration.
    float StepGain = 0.0f;
    GLIMO::NProperty<float, ReferenceItem> Gain{"Gain", this, NDomain::Positive(), 2.5f,
                                                StepGain, "gain of the step, s"};
    // The empty line is deliberate: it has to appear as an empty cell in the table and as a gap.
    GLIMO::NProperty<std::int32_t, ReferenceItem> Count{"Count", this, NDomain::Count(0, 10), 3,
                                                        ""};
    // The bar would end a table cell, so the page has to escape it in the line as well as in the
    // value.
    GLIMO::NProperty<std::string, ReferenceItem> Label{"Label", this, NDomain::Any(),
                                                       "label | shown"};
    GLIMO::NCProperty<std::vector<float>, ReferenceItem> Weights{
        "Weights", this, NDomain::Finite(), &ReferenceItem::DefaultWeights, nullptr, "weights"};
    // Upper starts with a capital and Stop, below, ends in a full stop; each breaks one rule for
    // lines and must be named for it.
    GLIMO::NProperty<float, ReferenceItem> Upper{"Upper", this, NDomain::Finite(), 1.0f,
                                                 "Upper bound"};
    GLIMO::NProperty<float, ReferenceItem> Stop{"Stop", this, NDomain::Finite(), 1.0f,
                                                "stop at the end."};
    GLIMO::NStateField<float, ReferenceItem> Level{"Level", this, StepGain, "level"};
};

TEST(ParameterReference, SectionShowsEachParameterAndNamesItsGaps)
{
    // Declared outside the block so that the sample, the gaps and the section outlive the record.
    std::unique_ptr<ReferenceItem> sample;
    std::vector<std::string> gaps;
    std::string section;
    {
        // Must exist before the sample is made, because the properties are recorded while they are
        // constructed; the last part of the test shows what is lost otherwise.
        GLIMO::NDeclarationRecord record;
        sample = std::make_unique<ReferenceItem>("Sample");
        ASSERT_TRUE(sample->SetDefaults());
        // Set after the defaults, so the row shows that the page prints the value the sample
        // holds, with its bar escaped.
        sample->Label = std::string("a|b");
        section = Tools::ClassSection("NReference", "ReferenceItem", *sample, record, gaps);
    }
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the section begins with the heading.
    EXPECT_EQ(section.rfind("### NReference\n\nC++ type `ReferenceItem`, sample \"Sample\".\n", 0), 0u)
        << section;
    const struct {
        const char* Row;
    } rows[] = {
        {"| Gain | ReferenceItem | float | `2.5` | x > 0 | gain of the step, s |\n"},
        {"| Count | ReferenceItem | int32 | `3` | whole number from 0 to 10 |  |\n"},
        {"| Label | ReferenceItem | text | `a\\|b` | any | label \\| shown |\n"},
        {"| Weights | ReferenceItem | list of float | `{0.5,2}` | finite | weights |\n"},
        {"| Level | ReferenceItem | float | level |\n"},
    };
    for (const auto& r : rows)
        EXPECT_NE(section.find(r.Row), std::string::npos) << r.Row << "in\n" << section;
    EXPECT_LT(section.find("| TimeStep |"), section.find("| Gain |")) << "a base's parameters first";
    EXPECT_LT(section.find("| Gain |"), section.find("| Count |")) << "in the order of their ids";

    // Looks for each expected gap instead of comparing the whole list, which leaves room for gaps
    // from the base class.
    for (const char* gap : {"NReference.Count: no line",
                            "NReference.Upper: a line not in lower case",
                            "NReference.Stop: a line with a final full stop"})
        EXPECT_NE(std::find(gaps.begin(), gaps.end(), gap), gaps.end()) << gap;
    // Gain and Level have proper lines, so no gap may mention them.
    for (const std::string& gap : gaps)
        EXPECT_TRUE(gap.find("Gain") == std::string::npos && gap.find("Level") == std::string::npos)
            << gap;

    // Made with no record alive: nothing is known of its declarations.
    ReferenceItem unrecorded("Unrecorded");
    std::vector<std::string> unknown;
    // The record passed here is made after the item and knows none of its properties. Gain shows
    // 0, as SetDefaults was not called, its domain and line are empty, and it counts as two gaps.
    const std::string bare =
        Tools::ClassSection("NReference", "ReferenceItem", unrecorded, GLIMO::NDeclarationRecord(),
                            unknown);
    EXPECT_NE(bare.find("| Gain | ReferenceItem | float | `0` |  |  |\n"), std::string::npos)
        << bare;
    for (const char* gap : {"NReference.Gain: no line", "NReference.Gain: no declared values"})
        EXPECT_NE(std::find(unknown.begin(), unknown.end(), gap), unknown.end()) << gap;
}

}  // namespace
