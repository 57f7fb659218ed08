#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>

#include <sys/stat.h>

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "tests/FileSizeLimit.h"
#include "tests/PipeRelease.h"
#include "tests/TempFolder.h"
#include "tools/GlyphFiles.h"
#include "utilities/UBitmap.h"
#include "utilities/UBitmapFont.h"

namespace {

// Counts the pixels of a glyph that the font would paint.
int Inked(const Utilities::UBitmap& glyph)
{
    int inked = 0;
    for (int i = 0; i < glyph.GetPixelCount(); ++i)
        if (glyph.GetData()[3 * i] != 255)
            ++inked;
    return inked;
}

// One application for the whole run: drawing glyphs needs one, and a second one after the
// first is gone is not what Qt expects.
void NeedApplication()
{
    static std::unique_ptr<QGuiApplication> application = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "tools_tests";
        static char* argv[] = {name, nullptr};
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
}

std::string Contents(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(GlyphFiles, AllCodesOfThePageLoadAsGlyphs)
{
    NeedApplication();

    std::string pattern = (std::filesystem::temp_directory_path() / "glyphs.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string folder = pattern + "/Font";
    ASSERT_EQ(Tools::WriteGlyphFiles(folder), 256);

    Utilities::UBitmapFont font;
    EXPECT_EQ(Utilities::LoadGlyphs(font, folder), 256);
    const Utilities::UBitmap* a = font.GetGlyph(u'A');
    const Utilities::UBitmap* be = font.GetGlyph(0xC1);  // Б
    const Utilities::UBitmap* space = font.GetGlyph(u' ');
    const Utilities::UBitmap* control = font.GetGlyph(1);
    ASSERT_TRUE(a && be && space && control);
    EXPECT_EQ(a->GetColorModel(), 3);
    EXPECT_EQ(a->GetHeight(), be->GetHeight());
    EXPECT_GT(Inked(*a), 10);
    EXPECT_GT(Inked(*be), 10);
    EXPECT_EQ(Inked(*space), 0);
    EXPECT_EQ(Inked(*control), 0);
    EXPECT_EQ(control->GetWidth(), space->GetWidth());
    // Б is not А: the Cyrillic codes are drawn from their own characters.
    const Utilities::UBitmap* cyrillicA = font.GetGlyph(0xC0);
    ASSERT_NE(cyrillicA, nullptr);
    EXPECT_NE(Inked(*cyrillicA), Inked(*be));

    std::error_code error;
    std::filesystem::remove_all(pattern, error);
}

// The files were written through truncating streams: a run on a full disk or under a size
// limit left fragments of the glyphs an earlier run had written, and a pipe in place of one
// held the run up for good, waiting for a reader.
TEST(GlyphFiles, AFailedRunLeavesTheEarlierFilesWholeAndAPipeIsRefused)
{
    NeedApplication();
    const GLIMO::test::TempFolder temp;
    const std::filesystem::path folder = temp.Path / "Font";
    ASSERT_EQ(Tools::WriteGlyphFiles(folder.string()), 256);
    std::map<std::string, std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        before[entry.path().filename().string()] = Contents(entry.path());
    ASSERT_EQ(before.size(), 256u);

    {
        // Every glyph file is longer: its header and at least one pixel.
        const FileSizeLimit limit(Utilities::BmpHeaderSize + 1);
        EXPECT_EQ(Tools::WriteGlyphFiles(folder.string()), 0);
    }
    std::map<std::string, std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        after[entry.path().filename().string()] = Contents(entry.path());
    EXPECT_TRUE(after == before) << "the earlier glyph files changed, or a temporary was left";

    const std::string pipe = Utilities::GlyphFileName('A', folder.string());
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::int32_t written = -1;
    EXPECT_TRUE(GLIMO::test::ReturnsWithoutWaiting(
        [&] { written = Tools::WriteGlyphFiles(folder.string()); }, pipe));
    EXPECT_EQ(written, 255);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
}

}  // namespace
