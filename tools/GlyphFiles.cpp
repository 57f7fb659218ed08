/*
 * Draws one picture for each code from 0 to 255 with Qt and saves it as a bitmap file.
 * WriteGlyphFiles maps a code to its character, paints that into a QImage, has ToGlyph turn the
 * image into a pure black and white UBitmap, and counts the files that were written. All glyphs
 * share one height, while the width follows the character.
 */
#include "tools/GlyphFiles.h"

#include <algorithm>

#include <QChar>
#include <QColor>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include "utilities/UBitmap.h"
#include "utilities/UBitmapFont.h"
#include "utilities/UCodePage.h"

namespace Tools {

namespace {

// Format characters such as the soft hyphen, code 0xAD of the page, count as unprintable and get a
// blank glyph.
bool IsPrintable(char16_t character)
{
    const QChar c(character);
    return character != 0 && c.isPrint() && c.category() != QChar::Other_Format;
}

// Black where the font drew, white elsewhere: the font paints every pixel that is not white.
Utilities::UBitmap ToGlyph(const QImage& image)
{
    Utilities::UBitmap glyph;
    glyph.SetSize(image.width(), image.height(), Utilities::ModelBGR);
    for (int y = 0; y < image.height(); ++y) {
        // Steps by the bitmap's own line length, which need not equal 3 * width.
        std::uint8_t* row = glyph.GetData() + y * glyph.GetLineByteLength();
        for (int x = 0; x < image.width(); ++x) {
            // Leaves two tones only: grey 127 becomes 0 and 128 becomes 255.
            const std::uint8_t value = qGray(image.pixel(x, y)) < 128 ? 0 : 255;
            row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = value;
        }
    }
    return glyph;
}

}  // namespace

std::int32_t WriteGlyphFiles(const std::string& folder)
{
    if (!QDir().mkpath(QString::fromStdString(folder)))
        return 0;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(GlyphPixelSize);
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics metrics(font);
    const int height = metrics.height();
    // At least 1, since a QImage of zero width is null and cannot be painted on.
    const int blankWidth = std::max(1, metrics.horizontalAdvance(QChar(u' ')));

    std::int32_t written = 0;
    // An int, because a std::uint8_t would wrap from 255 to 0 and never end the loop.
    for (int code = 0; code < 256; ++code) {
        const char16_t character = Utilities::Cp1251ToUnicode(static_cast<std::uint8_t>(code));
        const bool printable = IsPrintable(character) || character == u' ';
        const QString text = printable ? QString(QChar(character)) : QString();
        const int width = printable ? std::max(1, metrics.horizontalAdvance(text)) : blankWidth;
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (printable) {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing, false);
            painter.setFont(font);
            painter.setPen(Qt::black);
            // drawText takes the baseline, so the ascent puts the top of the line at row 0.
            painter.drawText(0, metrics.ascent(), text);
        }
        // A glyph that cannot be written leaves the file of an earlier run whole.
        if (Utilities::WriteBmpFile(Utilities::GlyphFileName(code, folder), ToGlyph(image)))
            ++written;
    }
    return written;
}

}  // namespace Tools
