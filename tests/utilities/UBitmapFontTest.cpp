#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/FileSizeLimit.h"
#include "tests/PipeRelease.h"
#include "utilities/UBitmap.h"
#include "utilities/UBitmapFont.h"
#include "utilities/UCodePage.h"
#include "utilities/UGraphics.h"

#if defined(__SANITIZE_ADDRESS__)
// No test of this suite needs more than a few megabytes at once: a reader that allocates what
// a hostile header asks for fails here.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=256"; }
#endif

namespace {

using namespace Utilities;
using Bytes = std::vector<std::uint8_t>;

std::uint32_t Get32(const std::string& s, std::size_t at)
{
    return std::uint32_t(std::uint8_t(s[at])) | std::uint32_t(std::uint8_t(s[at + 1])) << 8 |
           std::uint32_t(std::uint8_t(s[at + 2])) << 16 | std::uint32_t(std::uint8_t(s[at + 3])) << 24;
}

std::uint16_t Get16(const std::string& s, std::size_t at)
{
    return static_cast<std::uint16_t>(std::uint8_t(s[at]) | std::uint8_t(s[at + 1]) << 8);
}

void Put32(std::string& s, std::size_t at, std::uint32_t v)
{
    for (std::size_t i = 0; i < 4; ++i)
        s[at + i] = static_cast<char>(v >> (8 * i));
}

UBitmap Numbered(std::int32_t width, std::int32_t height, std::int32_t model)
{
    UBitmap image;
    image.SetSize(width, height, model);
    for (std::int32_t i = 0; i < image.GetByteLength(); ++i)
        image.GetData()[i] = static_cast<std::uint8_t>(i + 1);
    return image;
}

Bytes BytesOf(const UBitmap& image)
{
    return Bytes(image.GetData(), image.GetData() + image.GetByteLength());
}

std::string Written(const UBitmap& image)
{
    std::ostringstream out(std::ios::binary);
    EXPECT_TRUE(WriteBmp(out, image));
    return out.str();
}

// ReadBmp within the reader's own caps, for the tests of the format.
bool ReadWithin(std::istream& in, UBitmap& image)
{
    return ReadBmp(in, image, MaxBmpSide, std::int64_t{MaxBmpSide} * MaxBmpSide);
}

TEST(BmpFile, ThreeByTwoImageRoundTripsThroughA72ByteFile)
{
    const UBitmap image = Numbered(3, 2, 3);
    const std::string file = Written(image);
    ASSERT_EQ(file.size(), 72u);
    EXPECT_EQ(file.substr(0, 2), "BM");
    EXPECT_EQ(Get32(file, 2), 72u);
    EXPECT_EQ(Get32(file, 6), 0u);
    EXPECT_EQ(Get32(file, 10), 54u);
    EXPECT_EQ(Get32(file, 14), 40u);
    EXPECT_EQ(Get32(file, 18), 3u);
    EXPECT_EQ(Get32(file, 22), 2u);
    EXPECT_EQ(Get16(file, 26), 1u);
    EXPECT_EQ(Get16(file, 28), 24u);
    EXPECT_EQ(Get32(file, 30), 0u);
    EXPECT_EQ(Get32(file, 34), 0u);
    EXPECT_EQ(Get32(file, 38), 2835u);
    EXPECT_EQ(Get32(file, 42), 2835u);
    EXPECT_EQ(Get32(file, 46), 0u);
    EXPECT_EQ(Get32(file, 50), 0u);
    // The rows as held, top first and unpadded.
    EXPECT_EQ(Bytes(file.begin() + 54, file.end()), BytesOf(image));

    std::istringstream in(file, std::ios::binary);
    UBitmap back;
    ASSERT_TRUE(ReadWithin(in, back));
    EXPECT_EQ(back.GetWidth(), 3);
    EXPECT_EQ(back.GetHeight(), 2);
    EXPECT_EQ(back.GetColorModel(), 3);
    EXPECT_EQ(BytesOf(back), BytesOf(image));
}

TEST(BmpFile, ThirtyTwoBitsAndOtherModels)
{
    const UBitmap wide = Numbered(2, 2, 4);
    const std::string file = Written(wide);
    EXPECT_EQ(file.size(), 54u + 16u);
    EXPECT_EQ(Get16(file, 28), 32u);
    std::istringstream in(file, std::ios::binary);
    UBitmap back;
    ASSERT_TRUE(ReadWithin(in, back));
    EXPECT_EQ(back.GetColorModel(), 4);
    EXPECT_EQ(BytesOf(back), BytesOf(wide));

    // A grey image is written as 24 bits.
    UBitmap grey = Numbered(2, 1, 400);
    const std::string greyFile = Written(grey);
    EXPECT_EQ(Get16(greyFile, 28), 24u);
    EXPECT_EQ(Bytes(greyFile.begin() + 54, greyFile.end()), (Bytes{1, 1, 1, 2, 2, 2}));
    EXPECT_EQ(grey.GetColorModel(), 400);

    // Nothing is written of an empty image or of a model without a conversion to colour.
    std::ostringstream out;
    EXPECT_FALSE(WriteBmp(out, UBitmap{}));
    EXPECT_FALSE(WriteBmp(out, Numbered(2, 2, 444)));
    EXPECT_TRUE(out.str().empty());
}

TEST(BmpFile, ExtraBytesAfterThePixelsAreNotRead)
{
    std::string file = Written(Numbered(3, 2, 3));
    Put32(file, 2, 1000);
    file += "tail";
    std::istringstream in(file, std::ios::binary);
    UBitmap back;
    ASSERT_TRUE(ReadWithin(in, back));
    EXPECT_EQ(BytesOf(back), BytesOf(Numbered(3, 2, 3)));
    std::string rest;
    in >> rest;
    EXPECT_EQ(rest, "tail");
}

TEST(BmpFile, HostileHeadersAreRefusedAndLeaveTheImage)
{
    struct Field {
        std::size_t At;
        std::uint32_t Value;
        int Bytes = 4;
    };
    struct Case {
        const char* What;
        std::vector<Field> Fields;
        std::size_t CutTo = 0;
    };
    const Case cases[] = {
        {"signature", {{0, 0x4D43u, 2}}},
        {"info header of 12 bytes", {{14, 12}}},
        {"two planes", {{26, 2, 2}}},
        {"8 bits per pixel", {{28, 8, 2}}},
        {"16 bits per pixel", {{28, 16, 2}}},
        {"run-length compression", {{30, 1}}},
        {"width 0", {{18, 0}}},
        {"negative width", {{18, 0xFFFFFFFFu}}},
        {"negative height", {{22, 0xFFFFFFF0u}}},
        {"width of 2^31 - 1", {{18, 0x7FFFFFFFu}}},
        {"height over the cap", {{22, 1u << 20}}},
        {"30000 x 30000 x 32 bits: more bytes than 32 bits count", {{18, 30000}, {22, 30000}, {28, 32, 2}}},
        // Under the cap but 2 GB: refused before anything is allocated (AddressSanitizer's
        // allocation limit below turns such an allocation into a failure).
        {"a size the file does not hold", {{18, 32768}, {22, 16000}, {28, 32, 2}}},
        {"one row more than the file holds", {{22, 3}}},
        {"data offset beyond the file", {{10, 0xFFFFFF00u}}},
        {"data offset inside the header", {{10, 20}}},
        {"short pixel data", {}, 70},
        {"header cut short", {}, 30},
        {"one byte", {}, 1},
    };
    const std::string good = Written(Numbered(3, 2, 3));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        std::string file = good;
        if (c.CutTo)
            file.resize(c.CutTo);
        for (const Field& f : c.Fields)
            for (int i = 0; i < f.Bytes; ++i)
                file[f.At + static_cast<std::size_t>(i)] = static_cast<char>(f.Value >> (8 * i));
        UBitmap image = Numbered(2, 2, 400);
        std::istringstream in(file, std::ios::binary);
        EXPECT_FALSE(ReadWithin(in, image));
        EXPECT_EQ(image.GetWidth(), 2);
        EXPECT_EQ(image.GetColorModel(), 400);
        EXPECT_EQ(BytesOf(image), (Bytes{1, 2, 3, 4}));
    }
}

// A folder of its own per test for glyph files.
class UBitmapFontTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ubitmapfont.XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        Folder = pattern;
        Canvas.SetSize(40, 12, 3);
        std::memset(Canvas.GetData(), 255, static_cast<std::size_t>(Canvas.GetByteLength()));
        ASSERT_TRUE(Graphics.SetCanvas(&Canvas));
        Graphics.SetFont(&Font);
        Graphics.SetPenColor(UBitmapColor{0, 0, 255});
    }

    void TearDown() override
    {
        std::error_code error;
        std::filesystem::remove_all(Folder, error);
    }

    // A white glyph file with one black column at its left edge and the code's file name.
    std::string WriteGlyph(std::int32_t code, std::int32_t width, std::int32_t height,
                           std::int32_t model = 3)
    {
        UBitmap glyph;
        glyph.SetSize(width, height, model);
        std::memset(glyph.GetData(), 255, static_cast<std::size_t>(glyph.GetByteLength()));
        for (std::int32_t y = 0; y < height; ++y)
            std::memset(glyph.GetData() + y * glyph.GetLineByteLength(), 0,
                        static_cast<std::size_t>(glyph.GetPixelByteLength()));
        const std::string name = GlyphFileName(code, Folder.string());
        std::ofstream file(name, std::ios::binary);
        EXPECT_TRUE(WriteBmp(file, glyph));
        return name;
    }

    // Columns of row 0 painted in the pen colour.
    std::vector<int> PaintedColumns() const
    {
        std::vector<int> columns;
        for (int x = 0; x < Canvas.GetWidth(); ++x)
            if (Canvas.GetData()[x * 3 + 2] == 255 && Canvas.GetData()[x * 3] == 0)
                columns.push_back(x);
        return columns;
    }

    std::filesystem::path Folder;
    UBitmap Canvas;
    UGraphics Graphics;
    UBitmapFont Font;
};

TEST_F(UBitmapFontTest, GlyphFilesAreNamedByFourDigitCodes)
{
    EXPECT_EQ(GlyphFileName(65), "Font/0065.bmp");
    EXPECT_EQ(GlyphFileName(7, "here"), "here/0007.bmp");
    WriteGlyph('A', 8, 4);
    WriteGlyph(0xC1, 6, 4);
    EXPECT_EQ(LoadGlyphs(Font, Folder.string()), 2);
    EXPECT_EQ(Font.GetGlyphCount(), 2u);
    EXPECT_EQ(Font.GetCharWidth('A'), 8);
    EXPECT_EQ(Font.GetCharWidth('B'), 0);
}

TEST_F(UBitmapFontTest, TextAdvancesBySpacingAndScale)
{
    Font.LoadSymbol('a', WriteGlyph('a', 8, 4));
    Font.SetSpacing(25.0f);
    Graphics.Text("aa", 1, 0);
    EXPECT_EQ(Graphics.GetPenX(), 21);
    EXPECT_EQ(Graphics.GetPenY(), 0);
    EXPECT_EQ(PaintedColumns(), (std::vector<int>{1, 11}));

    // A code without a glyph paints nothing and advances by 0.
    Graphics.Text("z", 5, 0);
    EXPECT_EQ(Graphics.GetPenX(), 5);

    // At scale 2 the glyph is drawn from one of twice its size.
    Font.SetSpacing(0.0f);
    Font.LoadSymbol('b', WriteGlyph('b', 6, 10));
    Font.SetScale(2.0f);
    const UBitmap* scaled = Font.GetScaledGlyph('b');
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->GetWidth(), 12);
    EXPECT_EQ(scaled->GetHeight(), 20);
    EXPECT_EQ(Font.GetCharWidth('b'), 12);
    Graphics.Text("b", 0, 0);
    EXPECT_EQ(Graphics.GetPenX(), 12);
    Font.SetScale(1.0f);
    EXPECT_EQ(Font.GetScaledGlyph('b'), nullptr);

    // Spacing that would take the pen past 32 bits, or NaN, keeps it where a float can say.
    Font.SetSpacing(std::numeric_limits<float>::quiet_NaN());
    Graphics.Text("a", 3, 0);
    EXPECT_EQ(Graphics.GetPenX(), 3);
}

TEST_F(UBitmapFontTest, EightBitCodesAndUtf8ReachTheSameGlyph)
{
    Font.LoadSymbol(193, WriteGlyph(193, 5, 3));
    Graphics.MoveTo(2, 0);
    Font.DrawChar(static_cast<char>(0xC1), &Graphics);
    EXPECT_EQ(PaintedColumns(), (std::vector<int>{2}));
    // "Б" in UTF-8 is the page's code 0xC1.
    Graphics.Text("\xD0\x91", 10, 0);
    EXPECT_EQ(PaintedColumns(), (std::vector<int>{2, 10}));
    EXPECT_EQ(Graphics.GetPenX(), 15);
}

TEST_F(UBitmapFontTest, ThirtyTwoBitGlyphsAreKeptAsColourGlyphs)
{
    ASSERT_TRUE(Font.LoadSymbol('w', WriteGlyph('w', 4, 2, 4)));
    ASSERT_NE(Font.GetGlyph('w'), nullptr);
    EXPECT_EQ(Font.GetGlyph('w')->GetColorModel(), 3);
    Graphics.Text("w", 7, 0);
    EXPECT_EQ(PaintedColumns(), (std::vector<int>{7}));
}

TEST_F(UBitmapFontTest, FailedReadsAndWritesAreReported)
{
    EXPECT_FALSE(Font.LoadSymbol('x', (Folder / "none.bmp").string()));
    EXPECT_FALSE(Font.LoadSymbol('x', Folder.string()));
    EXPECT_FALSE(Font.LoadSymbol('x', "/dev/zero"));
    EXPECT_EQ(Font.GetGlyph('x'), nullptr);

    ASSERT_TRUE(Font.LoadSymbol('x', WriteGlyph('x', 3, 3)));
    const std::string bad = (Folder / "bad.bmp").string();
    std::ofstream(bad, std::ios::binary) << "BM not a bitmap";
    EXPECT_FALSE(Font.LoadSymbol('x', bad));
    EXPECT_EQ(Font.GetCharWidth('x'), 3);

    const std::string saved = (Folder / "saved.bmp").string();
    EXPECT_TRUE(Font.SaveSymbol('x', saved));
    EXPECT_EQ(std::filesystem::file_size(saved), 54u + 27u);
    EXPECT_FALSE(Font.SaveSymbol('x', (Folder / "no" / "such" / "folder.bmp").string()));
    EXPECT_FALSE(Font.SaveSymbol('q', (Folder / "empty.bmp").string()));
    EXPECT_FALSE(std::filesystem::exists(Folder / "empty.bmp"));
}

// A pipe in place of a glyph file blocked the program's start for good, waiting for a
// writer; it reads as a file that cannot be read, and so does a device.
TEST_F(UBitmapFontTest, OnlyRegularFilesAreReadAsGlyphs)
{
    const std::string pipe = GlyphFileName('e', Folder.string());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(Font.LoadSymbol('e', pipe));
    EXPECT_EQ(LoadGlyphs(Font, Folder.string()), 0);
    EXPECT_FALSE(Font.LoadSymbol('e', "/dev/null"));
    EXPECT_EQ(Font.GetGlyph('e'), nullptr);
}

// The header of a 32768 x 16383 image at 32 bits, in a file as long as its pixels that takes
// a few KB on disk.
void WriteSparseFile(const std::string& name)
{
    UBitmap small;
    small.SetSize(1, 1, ModelBGRX);
    std::string header = Written(small).substr(0, BmpHeaderSize);
    Put32(header, 18, 32768);
    Put32(header, 22, 16383);
    std::ofstream(name, std::ios::binary | std::ios::trunc) << header;
    std::filesystem::resize_file(name, BmpHeaderSize + std::uintmax_t{32768} * 16383 * 4);
}

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::string> Entries(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save through a truncating stream turned the old glyph file into a fragment when the disk
// was full or a size limit stopped it, left a partial file under a new name, and waited for
// ever for a reader when the name was a pipe.
TEST_F(UBitmapFontTest, AFailedSaveLeavesTheOldFileWholeAndAPipeIsRefused)
{
    ASSERT_TRUE(Font.LoadSymbol('x', WriteGlyph('x', 3, 3)));
    ASSERT_TRUE(Font.LoadSymbol('y', WriteGlyph('y', 10, 10)));
    const std::string old = (Folder / "old.bmp").string();
    ASSERT_TRUE(Font.SaveSymbol('x', old));
    const std::string before = Contents(old);
    ASSERT_EQ(before.size(), 54u + 27u);
    const std::string fresh = (Folder / "new.bmp").string();
    {
        const FileSizeLimit limit(100);
        EXPECT_FALSE(Font.SaveSymbol('y', old));
        EXPECT_FALSE(Font.SaveSymbol('y', fresh));
    }
    EXPECT_EQ(Contents(old), before);
    // Nothing is left behind, neither the new name nor a temporary file.
    EXPECT_EQ(Entries(Folder), (std::vector<std::string>{"0120.bmp", "0121.bmp", "old.bmp"}));
    EXPECT_TRUE(Font.SaveSymbol('y', old));
    EXPECT_EQ(std::filesystem::file_size(old), 54u + 300u);

    const std::string pipe = (Folder / "pipe.bmp").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    bool saved = true;
    EXPECT_TRUE(
        GLIMO::test::ReturnsWithoutWaiting([&] { saved = Font.SaveSymbol('x', pipe); }, pipe));
    EXPECT_FALSE(saved);
    EXPECT_TRUE(std::filesystem::is_fifo(pipe));
    EXPECT_FALSE(Font.SaveSymbol('x', Folder.string()));
    EXPECT_TRUE(std::filesystem::is_directory(Folder));
}

// The load checked that the name was a regular file and then opened the name: a pipe swapped in
// between blocked the open until a writer came (20 of 400 loads for more than 3 s). The name
// here is exchanged with a pipe as fast as the system allows while it is loaded; a load that is
// held up is let go after a second by a writer on the pipe.
TEST_F(UBitmapFontTest, ANameSwappedWithAPipeIsNeverWaitedFor)
{
    using Clock = std::chrono::steady_clock;
    const std::string name = WriteGlyph('s', 4, 4);
    const std::string other = (Folder / "other").string();
    const std::string pipe = (Folder / "pipe").string();
    ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
    // The pipe keeps this name wherever the exchanges take it.
    ASSERT_EQ(::link(other.c_str(), pipe.c_str()), 0);
    if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0)
        GTEST_SKIP() << "the file system cannot exchange names";

    std::atomic<bool> stop{false};
    std::atomic<Clock::rep> loading{0};  // when the load under way began; 0 between loads
    std::thread swapper([&] {
        while (!stop) {
            ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
            const Clock::rep began = loading;
            if (began != 0 && Clock::now().time_since_epoch().count() - began >
                                  Clock::duration(std::chrono::seconds(1)).count()) {
                const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            }
        }
    });
    int held = 0;
    int loaded = 0;
    // Until some load has met the file too: on a busy machine the swapper may not run at all
    // for the first few thousand loads, which then all meet the pipe.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
    for (int i = 0; (i < 2000 || loaded == 0) && held == 0 && Clock::now() < deadline; ++i) {
        const Clock::time_point began = Clock::now();
        loading = began.time_since_epoch().count();
        if (Font.LoadSymbol('s', name))
            ++loaded;
        loading = 0;
        if (Clock::now() - began > std::chrono::milliseconds(900))
            ++held;
    }
    stop = true;
    swapper.join();
    EXPECT_EQ(held, 0);
    EXPECT_GT(loaded, 0);
    ASSERT_NE(Font.GetGlyph('s'), nullptr);
    EXPECT_EQ(Font.GetGlyph('s')->GetWidth(), 4);
}

// The screenshots tool read its canvas back within the widest bounds, so that a sparse file of
// 32768 x 16383 at 32 bits in its place took 12 s and 2 GB: a file is read within the bounds its
// reader gives (there the canvas it wrote), and one longer than such an image is not read.
TEST_F(UBitmapFontTest, ABmpFileIsReadWithinTheBoundsOfItsReader)
{
    UBitmap canvas = Numbered(64, 48, ModelBGR);
    const std::string name = (Folder / "canvas.bmp").string();
    ASSERT_TRUE(WriteBmpFile(name, canvas));
    const std::int32_t side = 64;
    const std::int64_t pixels = canvas.GetPixelCount();
    UBitmap image;
    ASSERT_TRUE(ReadBmpFile(name, image, side, pixels));
    EXPECT_EQ(BytesOf(image), BytesOf(canvas));

    // The most that a file of such an image at 32 bits, its header and a tail may hold.
    const auto most = static_cast<std::uintmax_t>(BmpHeaderSize + pixels * 4 + MaxBmpExtraBytes);
    std::filesystem::resize_file(name, most);
    EXPECT_TRUE(ReadBmpFile(name, image, side, pixels));
    std::filesystem::resize_file(name, most + 1);
    EXPECT_FALSE(ReadBmpFile(name, image, side, pixels));

    WriteSparseFile(name);
    image = Numbered(2, 2, 400);
    EXPECT_FALSE(ReadBmpFile(name, image, side, pixels));
    EXPECT_EQ(BytesOf(image), (Bytes{1, 2, 3, 4}));

    const std::string pipe = (Folder / "pipe.bmp").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(ReadBmpFile(pipe, image, side, pixels));
    EXPECT_FALSE(ReadBmpFile(Folder.string(), image, side, pixels));
    EXPECT_EQ(image.GetColorModel(), 400);
}

// Four glyph files of a few KB on disk, sparse BMPs declaring 32768 x 16383 at 32 bits, took
// the start-up to 8.5 GB and half a minute: a glyph's side is bounded, and nothing is read or
// allocated for a file beyond it. The glyphs of all 256 codes together are bounded too.
TEST_F(UBitmapFontTest, GlyphFilesAreBoundedBeforeAnythingIsAllocated)
{
    const std::string sparse = GlyphFileName(0, Folder.string());
    WriteSparseFile(sparse);
    for (std::int32_t code = 1; code < 256; ++code)
        std::filesystem::create_hard_link(sparse, GlyphFileName(code, Folder.string()));
    EXPECT_EQ(LoadGlyphs(Font, Folder.string()), 0);
    EXPECT_EQ(Font.GetGlyphCount(), 0u);

    // A side one pixel over the bound.
    EXPECT_FALSE(Font.LoadSymbol('w', WriteGlyph('w', MaxGlyphSide + 1, 1)));
    EXPECT_FALSE(Font.LoadSymbol('h', WriteGlyph('h', 1, MaxGlyphSide + 1)));
    ASSERT_TRUE(Font.LoadSymbol('s', WriteGlyph('s', MaxGlyphSide, 1)));
    ASSERT_TRUE(Font.LoadSymbol('s', WriteGlyph('s', 1, MaxGlyphSide)));
    EXPECT_EQ(Font.GetGlyphCount(), 1u);

    // 256 files of the largest glyph: as many load as the font's pixels hold, and a file that
    // replaces a glyph counts without the glyph it replaces.
    std::filesystem::remove_all(Folder);
    std::filesystem::create_directory(Folder);
    const std::string largest = WriteGlyph(0, MaxGlyphSide, MaxGlyphSide);
    for (std::int32_t code = 1; code < 256; ++code)
        std::filesystem::create_hard_link(largest, GlyphFileName(code, Folder.string()));
    UBitmapFont font;
    constexpr std::int64_t glyphPixels = std::int64_t{MaxGlyphSide} * MaxGlyphSide;
    EXPECT_EQ(LoadGlyphs(font, Folder.string()), MaxFontPixels / glyphPixels);
    EXPECT_EQ(LoadGlyphs(font, Folder.string()), MaxFontPixels / glyphPixels);
    std::int64_t pixels = 0;
    for (std::int32_t code = 0; code < 256; ++code) {
        if (const UBitmap* glyph = font.GetGlyph(static_cast<char16_t>(code)))
            pixels += glyph->GetPixelCount();
    }
    EXPECT_EQ(pixels, MaxFontPixels);

    // Scaled glyphs have a bound of their own: at scale 8 only a quarter of these fit.
    ASSERT_TRUE(font.SetScale(8.0f));
    std::int64_t scaledPixels = 0;
    std::int32_t scaledGlyphs = 0;
    for (std::int32_t code = 0; code < 256; ++code) {
        const UBitmap* scaled = font.GetScaledGlyph(static_cast<char16_t>(code));
        if (scaled != nullptr && !scaled->IsEmpty()) {
            scaledPixels += scaled->GetPixelCount();
            ++scaledGlyphs;
        }
    }
    EXPECT_EQ(scaledGlyphs, MaxScaledFontPixels / (glyphPixels * 64));
    EXPECT_LE(scaledPixels, MaxScaledFontPixels);
}

// Scaled glyphs too large for an image (an 8 x 12 glyph at scale 1e9) are not made: the
// 64-bit size check overflowed and the resampling then wrote past a small buffer.
TEST_F(UBitmapFontTest, ScaleBeyondWhatAnImageHoldsDrawsNothing)
{
    ASSERT_TRUE(Font.LoadSymbol('a', WriteGlyph('a', 8, 12)));
    for (const float scale : {1e9f, 1e6f, std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(scale);
        EXPECT_TRUE(Font.SetScale(scale));
        const UBitmap* scaled = Font.GetScaledGlyph('a');
        EXPECT_TRUE(scaled == nullptr || scaled->IsEmpty());
        Graphics.Text("a", 0, 0);
        EXPECT_EQ(PaintedColumns(), std::vector<int>{});
    }
    EXPECT_TRUE(Font.SetScale(2.0f));
    ASSERT_NE(Font.GetScaledGlyph('a'), nullptr);
    EXPECT_EQ(Font.GetScaledGlyph('a')->GetWidth(), 16);
}

TEST(UCodePage, Utf8TextInWindowsCyrillicCodes)
{
    struct Case {
        const char* What;
        std::string Utf8, Codes;
    };
    const Case cases[] = {
        {"ASCII", "Net N2", "Net N2"},
        {"Cyrillic", "Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"Ё and ё", "Ёё", "\xA8\xB8"},
        {"signs", "№€", "\xB9\x88"},
        {"no such code", "中", "?"},
        {"a four-byte character", "\xF0\x9F\x98\x80", "?"},
        {"a byte of the page itself", "\xC1", "\xC1"},
        {"a cut sequence", "\xD0", "\xD0"},
        {"an overlong form", "\xC0\x80", std::string("\xC0\x80", 2)},
        {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(Utf8ToCp1251(c.Utf8), c.Codes);
    }
    for (int code = 0; code < 256; ++code) {
        if (code == 0x98) {
            EXPECT_EQ(Cp1251ToUnicode(0x98), 0);
            continue;
        }
        EXPECT_EQ(UnicodeToCp1251(Cp1251ToUnicode(static_cast<std::uint8_t>(code))), code);
    }
    EXPECT_EQ(Cp1251ToUnicode(0xC0), u'А');
    EXPECT_EQ(Cp1251ToUnicode(0xFF), u'я');
}

}  // namespace
