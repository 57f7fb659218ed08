#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <QGuiApplication>

#include <gtest/gtest.h>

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

TEST(GlyphFiles, AllCodesOfThePageLoadAsGlyphs)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "tools_tests";
    char* argv[] = {name, nullptr};
    QGuiApplication application(argc, argv);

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

}  // namespace
