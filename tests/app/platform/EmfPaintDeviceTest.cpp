/*
 * Tests a paint device that turns QPainter calls into an enhanced metafile, and a chart saved
 * through SaveToMetafile. ParseMetafile walks the bytes with Reader, record by record, tracks live
 * objects and the selected pen, and fills a Metafile with the lines, rectangles and texts it
 * meets. Both tests paint or save first, ask IsValidMetafile for a separate verdict, and then
 * compare the parsed drawing with the painted one. The parse must succeed before its results mean
 * anything, hence ASSERT_TRUE around it.
 */
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <QFile>
#include <QPainter>
#include <QPoint>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/platform/Chart.h"
#include "app/platform/ChartStyle.h"
#include "app/platform/EmfPaintDevice.h"
#include "tests/app/platform/MetafileCheck.h"

using namespace Platform;

namespace {

// What a reader of the metafile sees: its structure checked record by record, and the lines,
// rectangles and texts it draws with the pen in force at each.
struct DrawnLine {
    // Colours are kept as the file stores them, red in the lowest byte: QColor(255, 0, 0) reads as
    // 0x0000FF and QColor(0, 0, 255) as 0xFF0000. Both pen fields stay 0 when no created pen is
    // selected.
    std::uint32_t PenColor = 0;
    std::uint32_t PenWidth = 0;
    std::vector<QPoint> Points;
};

struct DrawnText {
    QString Text;
    QPoint Reference;
    std::uint32_t Color = 0;
};

struct Metafile {
    // Left, top, right and bottom, the last two inclusive: a device of 120 by 80 gives 0, 0, 119,
    // 79.
    std::int32_t Bounds[4] = {};
    std::uint32_t Records = 0;
    // Size of the object table with the reserved entry 0 included, so a valid handle is above 0
    // and below this.
    std::uint32_t Handles = 0;
    std::vector<std::uint32_t> Types;
    std::vector<DrawnLine> Lines;
    std::vector<QRect> Rectangles;
    std::vector<DrawnText> Texts;
    std::vector<std::int32_t> FontEscapements;  // tenths of a degree, anticlockwise
};

// Reads little-endian numbers at byte offsets. It keeps only a reference, so the array must
// outlive it. The number methods make no range check of their own; Has is there to be asked first.
class Reader {
public:
    explicit Reader(const QByteArray& data) : Data(data) {}
    bool Has(qsizetype offset, qsizetype size) const
    {
        return offset >= 0 && size >= 0 && offset + size <= Data.size();
    }
    std::uint32_t U32(qsizetype offset) const
    {
        std::uint32_t value = 0;
        // Goes from the highest byte down. The cast to uint8_t stops a byte of 0x80 or more from
        // being sign-extended over the others. The bytes 20 45 4D 46 give 0x464D4520.
        for (int k = 3; k >= 0; --k)
            value = (value << 8) | static_cast<std::uint8_t>(Data[offset + k]);
        return value;
    }
    std::uint32_t U16(qsizetype offset) const
    {
        return static_cast<std::uint8_t>(Data[offset]) |
               (static_cast<std::uint32_t>(static_cast<std::uint8_t>(Data[offset + 1])) << 8);
    }
    std::int32_t I32(qsizetype offset) const { return static_cast<std::int32_t>(U32(offset)); }
    // Going through int16_t restores the sign: 0xFFFF becomes -1, not 65535.
    std::int32_t I16(qsizetype offset) const { return static_cast<std::int16_t>(U16(offset)); }

private:
    const QByteArray& Data;
};

::testing::AssertionResult ParseMetafile(const QByteArray& data, Metafile& out)
{
    const Reader r(data);
    // 108 bytes is the header with both of its extensions, so the fixed header offsets read below
    // are in range.
    if (!r.Has(0, 108))
        return ::testing::AssertionFailure() << "shorter than a header: " << data.size();
    if (r.U32(0) != 1 || r.U32(40) != 0x464D4520 || r.U32(44) != 0x00010000)
        return ::testing::AssertionFailure() << "not an EMF header";
    if (r.U32(48) != static_cast<std::uint32_t>(data.size()))
        return ::testing::AssertionFailure() << "nBytes " << r.U32(48) << " vs " << data.size();
    for (int k = 0; k < 4; ++k)
        out.Bounds[k] = r.I32(8 + 4 * k);
    out.Records = r.U32(52);
    out.Handles = r.U16(56);
    const std::uint32_t descriptionChars = r.U32(60), descriptionOffset = r.U32(64);
    if (!r.Has(descriptionOffset, 2 * descriptionChars) ||
        descriptionOffset + 2 * descriptionChars > r.U32(4))
        return ::testing::AssertionFailure() << "description outside the header";

    // Handles created and not yet deleted. A pen also gets an entry in pens, which is how a
    // selected handle is told to be a pen and not a brush or a font.
    std::set<std::uint32_t> live;
    std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> pens;  // colour, width
    std::uint32_t pen = 0;
    std::uint32_t textColor = 0;
    qsizetype offset = 0;
    while (offset < data.size()) {
        if (!r.Has(offset, 8))
            return ::testing::AssertionFailure() << "cut record at " << offset;
        const std::uint32_t type = r.U32(offset), size = r.U32(offset + 4);
        // The minimum of 8 makes the loop advance on each pass, and Has keeps the whole record
        // inside the data.
        if (size < 8 || size % 4 != 0 || !r.Has(offset, size))
            return ::testing::AssertionFailure() << "bad size " << size << " of type " << type;
        out.Types.push_back(type);
        const qsizetype at = offset;
        const auto handle = [&] { return r.U32(at + 8); };
        switch (type) {
        case 95:   // EMR_EXTCREATEPEN
        case 39:   // EMR_CREATEBRUSHINDIRECT
        case 82: { // EMR_EXTCREATEFONTINDIRECTW
            if (handle() == 0 || handle() >= out.Handles || live.count(handle()))
                return ::testing::AssertionFailure() << "bad new handle " << handle();
            live.insert(handle());
            if (type == 82)
                out.FontEscapements.push_back(r.I32(at + 20));
            if (type == 95) {
                if (size < 52)
                    return ::testing::AssertionFailure() << "short pen";
                pens[handle()] = {r.U32(at + 40), r.U32(at + 32)};
            }
            break;
        }
        case 37:  // EMR_SELECTOBJECT
            // The top bit marks a stock object, which is never created and so is not looked up in
            // live.
            if ((handle() & 0x80000000u) == 0 && !live.count(handle()))
                return ::testing::AssertionFailure() << "selects dead handle " << handle();
            // Selecting a brush or a font leaves the pen in force. The two stock handles are the
            // black and the null pen, after which lines are recorded with colour and width 0.
            if (pens.count(handle()))
                pen = handle();
            else if (handle() == 0x80000007u || handle() == 0x80000008u)
                pen = 0;
            break;
        case 40:  // EMR_DELETEOBJECT
            if (!live.erase(handle()))
                return ::testing::AssertionFailure() << "deletes dead handle " << handle();
            // A pen has to be deselected before it is deleted, by selecting another created pen or
            // one of the two stock pens.
            if (handle() == pen)
                return ::testing::AssertionFailure() << "deletes the selected pen";
            // Without this, a brush or font that takes the freed number would pass for a pen when
            // selected.
            pens.erase(handle());
            break;
        case 4:     // EMR_POLYLINE
        case 87: {  // EMR_POLYLINE16
            const std::uint32_t count = r.U32(at + 24);
            const std::uint32_t pointSize = type == 4 ? 8 : 4;
            // 28 bytes come before the points: three 16-bit points need 28 + 3 * 4 = 40 bytes, two
            // 32-bit points 28 + 2 * 8 = 44.
            if (size != ((28 + count * pointSize + 3) & ~3u))
                return ::testing::AssertionFailure() << "polyline size " << size;
            DrawnLine line;
            if (pen != 0) {
                line.PenColor = pens[pen].first;
                line.PenWidth = pens[pen].second;
            }
            for (std::uint32_t k = 0; k < count; ++k) {
                const qsizetype p = at + 28 + k * pointSize;
                line.Points.emplace_back(type == 4 ? r.I32(p) : r.I16(p),
                                         type == 4 ? r.I32(p + 4) : r.I16(p + 2));
            }
            out.Lines.push_back(line);
            break;
        }
        case 43:  // EMR_RECTANGLE
            if (size != 24)
                return ::testing::AssertionFailure() << "rectangle size " << size;
            // The record's right and bottom lie one past the rectangle, while this QRect
            // constructor takes the last pixel inside: 26 and 17 become 25 and 16.
            out.Rectangles.emplace_back(QPoint(r.I32(at + 8), r.I32(at + 12)),
                                        QPoint(r.I32(at + 16) - 1, r.I32(at + 20) - 1));
            break;
        case 24:  // EMR_SETTEXTCOLOR
            // The colour is state set ahead of the text, so it is remembered here and copied into
            // each text that follows.
            textColor = r.U32(at + 8);
            break;
        case 84: {  // EMR_EXTTEXTOUTW
            if (size < 76)
                return ::testing::AssertionFailure() << "short text record";
            const std::uint32_t chars = r.U32(at + 44), stringOffset = r.U32(at + 48);
            const std::uint32_t dxOffset = r.U32(at + 72);
            // Both offsets count from the start of the record. A character takes two bytes, and
            // its entry in the spacing array four.
            if (stringOffset + 2 * chars > size || dxOffset + 4 * chars > size)
                return ::testing::AssertionFailure() << "text outside its record";
            DrawnText text;
            for (std::uint32_t k = 0; k < chars; ++k)
                text.Text.append(QChar(static_cast<char16_t>(r.U16(at + stringOffset + 2 * k))));
            text.Reference = QPoint(r.I32(at + 36), r.I32(at + 40));
            text.Color = textColor;
            out.Texts.push_back(text);
            break;
        }
        default:
            break;
        }
        offset += size;
    }
    if (out.Types.size() != out.Records)
        return ::testing::AssertionFailure() << "nRecords " << out.Records << " vs "
                                             << out.Types.size();
    // The last four bytes repeat the size of the end record, 20 when it carries no palette. Types
    // cannot be empty here, since at least 108 bytes were walked.
    if (out.Types.back() != 14 || r.U32(data.size() - 4) != 20)
        return ::testing::AssertionFailure() << "does not end in an EOF record";
    if (!live.empty())
        return ::testing::AssertionFailure() << live.size() << " objects never deleted";
    return ::testing::AssertionSuccess();
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

TEST(EmfPaintDevice, RecordsWhatIsPainted)
{
    EmfPaintDevice device(120, 80);
    EXPECT_TRUE(device.Data().isEmpty());
    {
        // The inner scope ends the painter, so painting is finished before Data is read below.
        QPainter painter(&device);
        painter.setPen(QPen(QColor(255, 0, 0), 3, Qt::DashLine));
        painter.drawLine(QPointF(10, 20), QPointF(110, 20));
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        const QPointF points[] = {{0, 0}, {50, 60}, {100, 10}};
        painter.drawPolyline(points, 3);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 128, 0));
        painter.drawRect(QRectF(5, 6, 20, 10));
        painter.setPen(QColor(10, 20, 30));
        painter.setFont(QFont("DejaVu Sans", 12));
        painter.setClipRect(QRect(0, 0, 60, 40));
        // The baseline at 70 lies below the clip's lower edge, 40, yet the text is expected in the
        // file: the clip is looked for as a record of its own.
        painter.drawText(QPointF(8, 70), QStringLiteral("Время t"));
        painter.save();
        painter.translate(20, 60);
        painter.rotate(-90);  // reads upwards
        painter.drawText(QPointF(0, 0), QStringLiteral("up"));
        painter.restore();
        painter.translate(1000000, 0);  // beyond 16-bit coordinates
        painter.setClipping(false);
        painter.drawLine(QPointF(0, 0), QPointF(5, 5));
    }
    EXPECT_TRUE(IsValidMetafile(device.Data()));
    EXPECT_FALSE(IsValidMetafile(device.Data().chopped(4)));  // the reader does check
    Metafile emf;
    ASSERT_TRUE(ParseMetafile(device.Data(), emf));
    EXPECT_EQ(std::vector<std::int32_t>(emf.Bounds, emf.Bounds + 4),
              (std::vector<std::int32_t>{0, 0, 119, 79}));

    ASSERT_EQ(emf.Lines.size(), 3u);
    EXPECT_EQ(emf.Lines[0].PenColor, 0x0000FFu);
    EXPECT_EQ(emf.Lines[0].PenWidth, 3u);
    EXPECT_EQ(emf.Lines[0].Points, (std::vector<QPoint>{{10, 20}, {110, 20}}));
    EXPECT_EQ(emf.Lines[1].PenColor, 0xFF0000u);
    EXPECT_EQ(emf.Lines[1].Points, (std::vector<QPoint>{{0, 0}, {50, 60}, {100, 10}}));
    EXPECT_EQ(emf.Lines[2].Points, (std::vector<QPoint>{{1000000, 0}, {1000005, 5}}));
    ASSERT_EQ(emf.Rectangles.size(), 1u);
    EXPECT_EQ(emf.Rectangles[0], QRect(5, 6, 21, 11));  // the painter covers the far edges
    // The painter hands over one text item per script, on one baseline.
    ASSERT_GE(emf.Texts.size(), 2u);
    // The rotated text was painted last, so it is taken off the end; what remains joins up to the
    // first string.
    const DrawnText up = emf.Texts.back();
    emf.Texts.pop_back();
    EXPECT_EQ(up.Text, "up");
    EXPECT_EQ(up.Reference, QPoint(20, 60));
    EXPECT_EQ(emf.FontEscapements.front(), 0);
    // 900 tenths are 90 degrees anticlockwise. QPainter counts positive angles clockwise, which is
    // why rotate(-90) gives a positive value here.
    EXPECT_EQ(emf.FontEscapements.back(), 900);
    QString text;
    for (const DrawnText& t : emf.Texts) {
        text += t.Text;
        EXPECT_EQ(t.Reference.y(), 70);
        // QColor(10, 20, 30) with red lowest: 30 is 1E, 20 is 14 and 10 is 0A.
        EXPECT_EQ(t.Color, 0x1E140Au);
    }
    EXPECT_EQ(text, QStringLiteral("Время t"));
    EXPECT_EQ(emf.Texts[0].Reference.x(), 8);
    EXPECT_NE(std::find(emf.Types.begin(), emf.Types.end(), 30u), emf.Types.end());  // clip
    EXPECT_NE(std::find(emf.Types.begin(), emf.Types.end(), 4u), emf.Types.end());  // 32-bit line
}

TEST(EmfPaintDevice, ChartMetafileHoldsItsLines)
{
    Chart chart;
    chart.resize(1100, 450);
    // The fixed range of 0 to 10 puts the points at 0, 5 and 10 at even distances, which a check
    // below relies on. On the left axis only the minimum is fixed.
    chart.SetAxisAutomatic(ChartAxis::Bottom, false);
    chart.SetAxisMinimum(ChartAxis::Bottom, 0);
    chart.SetAxisMaximum(ChartAxis::Bottom, 10);
    chart.SetAxisAutomaticMinimum(ChartAxis::Left, false);
    chart.SetAxisMinimum(ChartAxis::Left, 0);
    chart.SetAxisTitle(ChartAxis::Bottom, "Time");
    ChartSeries& series = chart.AddSeries();
    series.SetTitle("LifeControl.N2[3:0]");
    series.SetColor(RgbColor(255, 0, 0));
    series.SetPenStyle(PenSolid);
    series.SetWidth(2);
    series.AddPoint(0, 0);
    series.AddPoint(5, 8);
    series.AddPoint(10, 4);

    QTemporaryDir dir;
    const QString fileName = dir.filePath("graph.emf");
    ASSERT_TRUE(chart.SaveToMetafile(fileName));
    EXPECT_TRUE(IsValidMetafile(ReadAll(fileName)));
    Metafile emf;
    ASSERT_TRUE(ParseMetafile(ReadAll(fileName), emf));
    EXPECT_EQ(std::vector<std::int32_t>(emf.Bounds, emf.Bounds + 4),
              (std::vector<std::int32_t>{0, 0, 1099, 449}));

    // The series line is told from the others by its red pen together with its three points.
    const auto line = std::find_if(emf.Lines.begin(), emf.Lines.end(), [](const DrawnLine& l) {
        return l.PenColor == 0x0000FFu && l.Points.size() == 3;
    });
    ASSERT_NE(line, emf.Lines.end());
    EXPECT_EQ(line->PenWidth, 2u);
    const std::vector<QPoint>& p = line->Points;
    EXPECT_LT(p[0].x(), p[1].x());
    EXPECT_LT(p[1].x(), p[2].x());
    // Rounding to whole pixels may make the two halves differ by one.
    EXPECT_NEAR(p[1].x() - p[0].x(), p[2].x() - p[1].x(), 1);
    EXPECT_LT(p[1].y(), p[2].y());  // 8 is drawn above 4
    EXPECT_LT(p[2].y(), p[0].y());  // and 4 above 0
    for (const QPoint& point : p) {
        EXPECT_GE(point.x(), 0);
        EXPECT_LT(point.x(), 1100);
        EXPECT_GE(point.y(), 0);
        EXPECT_LT(point.y(), 450);
    }
    // Compares with the whole text of one record, so a label split over several records would not
    // be found.
    const auto hasText = [&](const QString& text) {
        return std::any_of(emf.Texts.begin(), emf.Texts.end(),
                           [&](const DrawnText& t) { return t.Text == text; });
    };
    EXPECT_TRUE(hasText("Time"));
    EXPECT_TRUE(hasText("LifeControl.N2[3:0]"));
    EXPECT_TRUE(hasText("10"));  // a tick label
}
