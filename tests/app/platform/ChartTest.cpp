/*
 * Exercises the chart widget from series data to pixels: point storage, axis ranges, colours,
 * coalesced rendering, legend paging and saved pictures. Many drawing tests compare whole images
 * or count red pixels, which works because the fixed chart draws one red line on white. Grabbing
 * the screen needs the chart shown first, since a hidden chart refuses to render, while ToImage
 * works without showing it. Changes reach the plot at a render, so tests that look at drawn state
 * render, make a picture or run the event loop before they read it.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <qcustomplot.h>
#include <gtest/gtest.h>

#include "app/platform/Chart.h"
#include "app/platform/ChartStyle.h"
#include "tests/FileSizeLimit.h"

using namespace Platform;

namespace {

// Runs the event loop until the condition holds or a generous time has passed.
template <typename Condition>
bool ProcessEventsUntil(Condition condition, int timeoutMs = 5000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the clock, so one that already holds succeeds without running
    // any events. The short sleep keeps the wait from spinning while timers run down.
    while (!condition()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the loop for the whole time whatever happens, which lets a test show that a render did not
// come.
void ProcessEventsFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A file that cannot be opened gives an empty array, so a caller that indexes into the result must
// check its size first.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads four bytes with the lowest first: the loop starts at the last byte and shifts it upwards.
// Bytes 4D 04 00 00 give 0x44D, which is 1101. The cast to an unsigned byte keeps a char of 0x80
// or more from spreading its sign over the higher bits. The data must reach at least to offset +
// 3.
std::uint32_t U32At(const QByteArray& data, int offset)
{
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = (value << 8) | static_cast<std::uint8_t>(data[offset + k]);
    return value;
}

// Pixels of an image in a colour.
int CountColor(const QImage& image, QColor color)
{
    // The colour's value carries full alpha, as do the pixels of an image without an alpha
    // channel, so a plain comparison of the two works.
    const QRgb rgb = color.rgb();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == rgb;
    return count;
}

// Pixels that blend red into white, as antialiasing draws the edges of a red line.
int CountBlendedRed(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Red over white keeps red at 255 and lowers green and blue together: half coverage
            // gives about (255, 128, 128). Pure red has green 0 and white has green 255, so both
            // fall outside the range, and grey fails on its red part.
            count += c.red() == 255 && c.green() == c.blue() && c.green() > 0 && c.green() < 255;
        }
    return count;
}

// The first row that holds a pixel of the colour, -1 when none does.
int TopRowOf(const QImage& image, QColor color)
{
    // Rows count from the top of the image, so a smaller result means a higher peak.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == color.rgb())
                return y;
    return -1;
}

// Columns that hold a pixel of pure red.
int RedColumns(const QImage& image)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        bool red = false;
        // The scan of a column stops at its first red pixel, so a tall spike adds one for its
        // column and not one for each row.
        for (int y = 0; y < image.height() && !red; ++y)
            red = image.pixel(x, y) == QColor(Qt::red).rgb();
        count += red;
    }
    return count;
}

// What the chart shows on screen after a render.
QImage Screen(Chart& chart)
{
    // Rendering here draws queued changes at once instead of waiting for the timer. The conversion
    // gives every grab the same format, so two grabs can be compared directly.
    chart.Render();
    return chart.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// A chart on fixed axes 0 to 10 with one red series, no legend.
class FixedChart : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(320, 200);
        chart.SetLegendVisible(false);
        for (const ChartAxis axis : {ChartAxis::Bottom, ChartAxis::Left}) {
            // Fixed ends keep the scale the same whatever points are added, so two images of this
            // chart differ by the line and not by the axes.
            chart.SetAxisAutomatic(axis, false);
            chart.SetAxisMinimum(axis, 0);
            chart.SetAxisMaximum(axis, 10);
        }
        series = &chart.AddSeries();
        series->SetColor(Red);
        series->SetWidth(3);
    }
    static constexpr std::int32_t Red = RgbColor(255, 0, 0);
    Chart chart;
    // Set from the reference that AddSeries returns; the tests clear this series but do not delete
    // it from the chart.
    ChartSeries* series = nullptr;
};

// A three-series chart.
class ChartFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        chart.resize(320, 200);
        for (int i = 0; i < 3; ++i) {
            ChartSeries& series = chart.AddSeries();
            series.SetTitle(QString("S%1").arg(i));
            // Series i is the line y = (i + 1) * x for x from 0 to 3, so the three reach 3, 6 and
            // 9. The tests below count on these values.
            for (int k = 0; k < 4; ++k)
                series.AddPoint(k, k * (i + 1));
        }
    }
    Chart chart;
};

}  // namespace

TEST_F(ChartFixture, SeriesKeepTheirPointsInOrder)
{
    ChartSeries& series = *chart.Series(1);
    EXPECT_EQ(series.Count(), 4);
    series.DeleteFirst();
    ASSERT_EQ(series.Count(), 3);
    // The points were (0, 0), (1, 2), (2, 4) and (3, 6). With the first gone, index 0 has x = 1
    // and index 2 has y = 6.
    EXPECT_EQ(series.XValue(0), 1.0);
    EXPECT_EQ(series.YValue(2), 6.0);
    EXPECT_EQ(series.XValue(3), 0.0);  // out of range
    EXPECT_EQ(series.XValue(-1), 0.0);
    series.AddPoint(0.5, 9);  // out of X order is kept as added
    EXPECT_EQ(series.XValue(3), 0.5);
    series.Clear();
    EXPECT_EQ(series.Count(), 0);
    // Deleting from an empty series must do nothing rather than take the count below zero.
    series.DeleteFirst();
    EXPECT_EQ(series.Count(), 0);
    EXPECT_EQ(chart.Series(0)->Count(), 4);  // the others are untouched
}

TEST_F(ChartFixture, DeleteSeriesMovesLaterSeriesDown)
{
    // With three series the valid indices are 0 to 2, so both of these calls are ignored.
    chart.DeleteSeries(3);
    chart.DeleteSeries(-1);
    ASSERT_EQ(chart.SeriesCount(), 3);
    chart.DeleteSeries(0);
    ASSERT_EQ(chart.SeriesCount(), 2);
    EXPECT_EQ(chart.Series(0)->Title(), "S1");
    EXPECT_EQ(chart.Series(1)->Title(), "S2");
    EXPECT_EQ(chart.Series(2), nullptr);
    chart.ClearSeries();
    EXPECT_EQ(chart.SeriesCount(), 0);
    EXPECT_FALSE(chart.ToImage().isNull());  // an empty chart still renders
}

TEST_F(ChartFixture, DefaultColourIsTheFirstFreePaletteColour)
{
    const auto palette = DefaultSeriesColors();
    for (int i = 0; i < 3; ++i) {
        // Color returns the setting, which stays DefaultColor, while DrawColor returns the palette
        // colour it resolved to.
        EXPECT_EQ(chart.Series(i)->Color(), DefaultColor);
        EXPECT_EQ(FromQColor(chart.Series(i)->DrawColor()), palette[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(chart.FreeSeriesColor(), palette[3]);

    // Series 0 moves to the fourth colour and so gives back the first, which becomes the first
    // free one again.
    chart.Series(0)->SetColor(palette[3]);
    EXPECT_EQ(chart.FreeSeriesColor(), palette[0]);
    // Series 1 was drawn in palette[1]. Asking for the default again searches afresh and lands on
    // palette[0], the colour series 0 has just left.
    chart.Series(1)->SetColor(DefaultColor);  // its own colour counts as free for itself
    EXPECT_EQ(chart.Series(1)->Color(), DefaultColor);
    EXPECT_EQ(FromQColor(chart.Series(1)->DrawColor()), palette[0]);

    chart.Series(2)->SetColor(RgbColor(1, 2, 3));
    EXPECT_EQ(chart.Series(2)->DrawColor(), QColor(1, 2, 3));
    // Red sits in the lowest byte and blue in the third: 0x00FF8000 splits into red 0x00, green
    // 0x80 and blue 0xFF. The next line goes the other way, where red 0x12 ends up last in
    // 0x00563412.
    EXPECT_EQ(ToQColor(0x00FF8000), QColor(0, 0x80, 0xFF));
    EXPECT_EQ(FromQColor(QColor(0x12, 0x34, 0x56)), 0x00563412);

    for (const std::int32_t color : palette)
        EXPECT_NE(color, BackgroundColor);
    while (chart.SeriesCount() < static_cast<int>(palette.size()) + 2)
        chart.AddSeries();  // once the palette is used up it is reused, never the background
    EXPECT_NE(chart.FreeSeriesColor(), BackgroundColor);
}

TEST(ChartStyle, PenStyles)
{
    struct Case {
        std::int32_t Style;
        Qt::PenStyle Expected;
    };
    // Numbers 0 to 4 each have a style of their own; the neighbours on either side, -1 and 5, fall
    // back to a solid line.
    const Case cases[] = {
        {0, Qt::SolidLine},    {1, Qt::DashLine},       {2, Qt::DotLine}, {3, Qt::DashDotLine},
        {4, Qt::DashDotDotLine}, {5, Qt::SolidLine}, {-1, Qt::SolidLine},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToQtPenStyle(c.Style), c.Expected) << c.Style;
}

TEST_F(ChartFixture, RendersAreCoalescedAndWaitForVisibility)
{
    chart.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !chart.IsReplotPending(); }));
    // Showing the chart may cause renders of its own, so the count is taken once nothing is
    // pending and later checks are relative to it.
    const int start = chart.ReplotCount();

    for (int k = 0; k < 1000; ++k) {
        chart.Series(0)->AddPoint(10 + k, k);
        chart.Invalidate();
    }
    EXPECT_EQ(chart.ReplotCount(), start);  // nothing renders inside the caller's loop
    EXPECT_TRUE(chart.IsReplotPending());
    ASSERT_TRUE(ProcessEventsUntil([&] { return !chart.IsReplotPending(); }));
    EXPECT_EQ(chart.ReplotCount(), start + 1);
    // Waits several base intervals, so a stray render would have had time to turn up and raise the
    // count.
    ProcessEventsFor(3 * Chart::ReplotIntervalMs);
    EXPECT_EQ(chart.ReplotCount(), start + 1);  // no render without a change

    chart.hide();
    for (int k = 0; k < 100; ++k) {
        chart.Series(1)->AddPoint(10 + k, k);
        chart.Invalidate();
    }
    // Changes made while hidden stay pending however long the loop runs. Showing the chart then
    // pays them off with one render for all 100.
    ProcessEventsFor(3 * Chart::ReplotIntervalMs);
    EXPECT_EQ(chart.ReplotCount(), start + 1);
    EXPECT_TRUE(chart.IsReplotPending());

    chart.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !chart.IsReplotPending(); }));
    EXPECT_EQ(chart.ReplotCount(), start + 2);
}

TEST_F(ChartFixture, AxesFollowAutomaticEndsOnly)
{
    chart.SetAxisAutomatic(ChartAxis::Bottom, false);
    chart.SetAxisMaximum(ChartAxis::Bottom, 250);
    chart.SetAxisMinimum(ChartAxis::Bottom, 150);
    // Fixes the lower end alone; the upper end of the same axis keeps following the data.
    chart.SetAxisAutomaticMinimum(ChartAxis::Left, false);
    chart.SetAxisMinimum(ChartAxis::Left, -1);
    // Series 2 reaches 9, so if it still counted, the left maximum below would be 9 and not 6.
    chart.Series(2)->SetVisible(false);  // hidden series do not count
    chart.ToImage();
    EXPECT_EQ(chart.AxisMinimum(ChartAxis::Bottom), 150);
    EXPECT_EQ(chart.AxisMaximum(ChartAxis::Bottom), 250);
    EXPECT_EQ(chart.AxisMinimum(ChartAxis::Left), -1);
    EXPECT_EQ(chart.AxisMaximum(ChartAxis::Left), 6);  // series 1 reaches 3 * 2

    // Going back to automatic drops the 150 to 250 set above, and the next picture takes the ends
    // from the data, 0 to 3.
    chart.SetAxisAutomatic(ChartAxis::Bottom, true);
    chart.ToImage();
    EXPECT_EQ(chart.AxisMinimum(ChartAxis::Bottom), 0);
    EXPECT_EQ(chart.AxisMaximum(ChartAxis::Bottom), 3);
}

TEST_F(ChartFixture, EveryLegendPlacementRenders)
{
    chart.SetAxisTitle(ChartAxis::Left, "Energy");
    chart.SetAxisTitle(ChartAxis::Bottom, "t, s");
    for (const LegendAlignment alignment : {LegendAlignment::Left, LegendAlignment::Right,
                                            LegendAlignment::Top, LegendAlignment::Bottom}) {
        for (const bool resize : {true, false}) {
            chart.SetLegendPlacement(alignment, resize);
            EXPECT_EQ(chart.LegendPlacement(), alignment);
            EXPECT_EQ(chart.LegendResizesChart(), resize);
            // The picture's size must not depend on where the legend stands or on whether it takes
            // room from the plot.
            EXPECT_EQ(chart.ToImage().size(), chart.PictureSize());
        }
    }
    chart.SetLegendVisible(false);
    chart.SetAxisTitle(ChartAxis::Left, "");
    chart.SetAxisLabels(ChartAxis::Left, false);
    EXPECT_FALSE(chart.AxisLabels(ChartAxis::Left));
    // A chart smaller than a picture reads at is saved at the least size that does.
    EXPECT_EQ(chart.ToImage().size(), QSize(Chart::MinPictureWidth, Chart::MinPictureHeight));
}

TEST_F(ChartFixture, BitmapIsAStandard24BitFileOfTheChartSize)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("graph.bmp");
    chart.resize(1101, 450);
    ASSERT_TRUE(chart.SaveToBitmap(fileName));
    const QByteArray data = ReadAll(fileName);
    ASSERT_GE(data.size(), 54);
    EXPECT_EQ(data.left(2), QByteArray("BM"));
    // Rows are padded to a multiple of four bytes: 1101 * 3 = 3303 becomes 3304. A width divisible
    // by four would need no padding and could not show that it was missing.
    const std::uint32_t rowSize = (1101 * 3 + 3) / 4 * 4;
    EXPECT_EQ(U32At(data, 2), static_cast<std::uint32_t>(data.size()));
    // Headers of 14 and 40 bytes put the pixels at offset 54, so the whole file is 54 + 3304 * 450
    // = 1486854 bytes.
    EXPECT_EQ(data.size(), static_cast<qsizetype>(54 + rowSize * 450));
    EXPECT_EQ(U32At(data, 10), 54u);
    EXPECT_EQ(U32At(data, 14), 40u);
    EXPECT_EQ(U32At(data, 18), 1101u);
    EXPECT_EQ(U32At(data, 22), 450u);  // positive height: bottom row first
    // Bits per pixel is a 16-bit field, and the mask removes the two bytes of the next field that
    // were read along with it.
    EXPECT_EQ(U32At(data, 28) & 0xFFFF, 24u);

    const QImage image(fileName);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1101, 450));
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::white));
    // QImage treats images of different formats as unequal, so the fresh picture is first brought
    // to the format the file was loaded in.
    EXPECT_EQ(image, chart.ToImage().convertToFormat(image.format()));
}

TEST_F(ChartFixture, FailedPictureSaveKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    EXPECT_FALSE(chart.SaveToBitmap(""));
    EXPECT_FALSE(chart.SaveToMetafile(""));
    // The directory "missing" is not created, so the target cannot be opened and the save has to
    // report failure.
    EXPECT_FALSE(chart.SaveToBitmap(dir.filePath("missing/graph.bmp")));
    EXPECT_FALSE(chart.SaveToMetafile(dir.filePath("missing/graph.emf")));

    const QString fileName = dir.filePath("graph.bmp");
    {
        // The block destroys the QFile, which flushes and closes it before the contents are read
        // back.
        QFile earlier(fileName);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    const QByteArray before = ReadAll(fileName);
    {
        // With file size held to the 7 bytes already there, neither save can write its picture in
        // full. Both must report that and leave the old contents in place.
        const FileSizeLimit limit(static_cast<rlim_t>(before.size()));
        EXPECT_FALSE(chart.SaveToBitmap(fileName));
        EXPECT_FALSE(chart.SaveToMetafile(fileName));
    }
    EXPECT_EQ(ReadAll(fileName), before);
}

TEST(ChartReplotInterval, SlowRendersSpaceTheFramesOutWithinLimits)
{
    struct Case {
        double RenderMs;
        int Interval;
    };
    // The interval is eight times the render time, rounded up and held between the two limits. 5
    // gives 40 and 10.01 gives 80.08, so 81, while 1.5 would give 12 and stays at the lower limit.
    // Negative times and NaN also take the lower limit, and infinity takes the upper one.
    const Case cases[] = {
        {0, Chart::ReplotIntervalMs},
        {1.5, Chart::ReplotIntervalMs},
        {5, 40},
        {10.01, 81},
        {25, Chart::MaxReplotIntervalMs},
        {1000, Chart::MaxReplotIntervalMs},
        {-1, Chart::ReplotIntervalMs},
        {std::numeric_limits<double>::quiet_NaN(), Chart::ReplotIntervalMs},
        {std::numeric_limits<double>::infinity(), Chart::MaxReplotIntervalMs},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Chart::ReplotIntervalFor(c.RenderMs), c.Interval) << c.RenderMs;

    Chart chart;
    chart.show();
    EXPECT_TRUE(chart.Render());
    // Render measures its own time, so the interval now in force must be the one that follows from
    // that measurement.
    EXPECT_EQ(chart.CurrentReplotIntervalMs(), Chart::ReplotIntervalFor(chart.LastRenderMs()));
    chart.hide();
    EXPECT_FALSE(chart.Render());  // a hidden chart does not render
}

TEST_F(FixedChart, ThePlotShowsThePointsInXOrder)
{
    struct Point {
        double X;
        double Y;
    };
    // Each change, then the points the plot must show, in X order.
    struct Case {
        const char* Name;
        void (*Change)(ChartSeries&);
        std::vector<Point> Shown;
    };
    const Case cases[] = {
        {"points dropped at the front",
         [](ChartSeries& s) {
             // Eleven points zigzag between 2 and 8; dropping five leaves x = 5 to 10, starting on
             // an odd x and so at 8.
             for (int k = 0; k <= 10; ++k)
                 s.AddPoint(k, k % 2 == 0 ? 2 : 8);
             for (int k = 0; k < 5; ++k)
                 s.DeleteFirst();
         },
         {{5, 8}, {6, 2}, {7, 8}, {8, 2}, {9, 8}, {10, 2}}},
        {"a point out of order, then the first as added dropped",
         [](ChartSeries& s) {
             s.AddPoint(4, 8);
             s.AddPoint(6, 8);
             s.AddPoint(2, 2);
             // The first point is the oldest one added, here (4, 8), and not the leftmost on the
             // plot, which is (2, 2).
             s.DeleteFirst();
             s.AddPoint(9, 5);
         },
         {{2, 2}, {6, 8}, {9, 5}}},
        {"equal times keep their order",
         [](ChartSeries& s) {
             s.AddPoint(1, 1);
             s.AddPoint(3, 9);
             s.AddPoint(3, 1);
             s.AddPoint(5, 9);
             // Removes (1, 1), so the line now starts with the two points at x = 3. Swapping them
             // would draw (3, 1) first and give a different path.
             s.DeleteFirst();
         },
         {{3, 9}, {3, 1}, {5, 9}}},
        {"a time that is no number has no place",
         [](ChartSeries& s) {
             s.AddPoint(1, 1);
             // NaN cannot be ordered among the times, so the plot must run straight from (1, 1) to
             // (8, 9) without it.
             s.AddPoint(std::numeric_limits<double>::quiet_NaN(), 5);
             s.AddPoint(8, 9);
         },
         {{1, 1}, {8, 9}}},
        {"cleared and filled again",
         [](ChartSeries& s) {
             s.AddPoint(9, 1);
             s.AddPoint(1, 9);
             s.Clear();
             s.AddPoint(2, 2);
             s.AddPoint(7, 7);
         },
         {{2, 2}, {7, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        series->Clear();
        c.Change(*series);
        const QImage changed = chart.ToImage();
        // The same series is refilled with the expected points, already in X order, so equal
        // images mean that the changes led to the same line.
        series->Clear();
        for (const Point& p : c.Shown)
            series->AddPoint(p.X, p.Y);
        EXPECT_EQ(changed, chart.ToImage());
        EXPECT_GT(CountBlendedRed(changed), 0);  // something was drawn
    }
}

TEST_F(FixedChart, RendersBetweenTheChangesShowTheSameLine)
{
    // Batches of changes with a render after each: the plot learns of each batch at its
    // render, and must show what a series that took all the batches at once shows.
    void (*const batches[])(ChartSeries&) = {
        [](ChartSeries& s) {
            for (int k = 0; k <= 6; ++k)
                s.AddPoint(k, k % 2 == 0 ? 2 : 8);
            s.AddPoint(6, 5);  // equal times
        },
        [](ChartSeries& s) {
            s.DeleteFirst();
            s.DeleteFirst();
            s.AddPoint(7, 1);
            s.AddPoint(std::numeric_limits<double>::quiet_NaN(), 3);
        },
        [](ChartSeries& s) {
            // The series holds x = 2 to 5, then (6, 2), (6, 5), (7, 1) and the point without a
            // time. Five deletions end with (6, 2), so (6, 5) must still be drawn.
            for (int k = 0; k < 5; ++k)
                s.DeleteFirst();  // the first of the equal times goes first
            s.AddPoint(9, 9);
        },
        [](ChartSeries& s) {
            // Added last but drawn between 7 and 9. The deletion then removes (6, 5), and the line
            // shown is (7, 1), (8, 0), (9, 9).
            s.AddPoint(8, 0);  // out of order
            s.DeleteFirst();
        },
    };
    // Set up exactly like the fixture's chart; a difference in size, axes, colour or width would
    // make the images differ whatever the points.
    Chart fresh;
    fresh.resize(chart.size());
    fresh.SetLegendVisible(false);
    for (const ChartAxis axis : {ChartAxis::Bottom, ChartAxis::Left}) {
        fresh.SetAxisAutomatic(axis, false);
        fresh.SetAxisMinimum(axis, 0);
        fresh.SetAxisMaximum(axis, 10);
    }
    ChartSeries& reference = fresh.AddSeries();
    reference.SetColor(Red);
    reference.SetWidth(3);
    for (std::size_t upTo = 0; upTo < std::size(batches); ++upTo) {
        SCOPED_TRACE(upTo);
        batches[upTo](*series);
        const QImage shown = chart.ToImage();
        // The reference starts empty and replays batches 0 to upTo with no render in between,
        // while the series under test was rendered after each one.
        reference.Clear();
        for (std::size_t k = 0; k <= upTo; ++k)
            batches[k](reference);
        EXPECT_EQ(shown, fresh.ToImage());
        EXPECT_GT(CountBlendedRed(shown), 0);
    }
}

TEST_F(FixedChart, ScreenDrawsWithoutAntialiasingPicturesWithIt)
{
    // The segments slope, because a level line can lie on whole pixels and show no blended edge
    // even with antialiasing.
    series->AddPoint(1, 1);
    series->AddPoint(9, 7);
    series->AddPoint(9.5, 5);
    chart.show();
    const QImage screen = Screen(chart);
    EXPECT_GT(CountColor(screen, Qt::red), 100);
    EXPECT_EQ(CountBlendedRed(screen), 0);
    const QImage picture = chart.ToImage();
    EXPECT_GT(CountBlendedRed(picture), 100);
    EXPECT_EQ(Screen(chart), screen);  // a picture leaves the screen as it was
}

TEST_F(FixedChart, PensKeepTheirWidthOnScreen)
{
    for (const std::int32_t width : {1, 3, 5}) {
        series->SetWidth(width);
        series->Clear();
        for (int k = 0; k <= 100; ++k)
            series->AddPoint(k * 0.1, 5);
        chart.show();
        const QImage screen = Screen(chart);
        // Away from the ends, every column of the line is the pen's width thick.
        for (const int x : {120, 160, 200}) {
            // The line is level and is the one red thing on the chart, so the red pixels in a
            // column give its thickness.
            int thickness = 0;
            for (int y = 0; y < screen.height(); ++y)
                thickness += screen.pixel(x, y) == QColor(Qt::red).rgb();
            EXPECT_EQ(thickness, width) << "column " << x;
        }
    }
}

TEST_F(FixedChart, ThrottledSeriesShowTheSameLineOnScreen)
{
    // A flat, jittery line with one spike: what sampling must not lose.
    std::mt19937 random(3);
    // The generator has a fixed seed, so each run draws the same points. A jitter of 0.005 on an
    // axis of 10 is at most a tenth of a pixel in a chart 200 pixels high.
    std::uniform_real_distribution<double> jitter(-0.005, 0.005);
    // Puts 2000 points on at most 320 columns, more than six to a column, so there is plenty to
    // merge. The spike at k = 1000 stands at x = 5 as a single point, which careless sampling
    // would skip.
    for (int k = 0; k < 2000; ++k)
        series->AddPoint(k * 0.005, (k == 1000 ? 9 : 2) + jitter(random));
    chart.show();
    series->SetDrawAllPoints(false);
    const QImage merged = Screen(chart);
    series->SetDrawAllPoints(true);
    EXPECT_TRUE(chart.IsReplotPending());  // the switch alone queues a render
    const QImage all = Screen(chart);
    // The spike keeps its height and the line its length.
    EXPECT_EQ(TopRowOf(merged, Qt::red), TopRowOf(all, Qt::red));
    // The ends of the line may round to a neighbouring column once points are merged, hence the
    // tolerance of 2.
    EXPECT_NEAR(RedColumns(merged), RedColumns(all), 2);
    EXPECT_GT(RedColumns(all), 200);
}

TEST_F(FixedChart, DashesShowOnScreenHoweverDenseThePoints)
{
    // Counts the columns the line touches; a gap between dashes leaves its columns without red.
    const auto coverage = [&](std::int32_t style, bool drawAll) {
        series->SetPenStyle(style);
        series->SetDrawAllPoints(drawAll);
        series->Clear();
        // Neighbouring points lie well under a pixel apart. A dash pattern that began anew at each
        // point would not get as far as its first gap, and the line would look solid.
        for (int k = 0; k <= 2000; ++k)
            series->AddPoint(k * 0.005, 5 + (k % 2) * 0.002);
        chart.show();
        return RedColumns(Screen(chart));
    };
    for (const bool drawAll : {false, true}) {
        SCOPED_TRACE(drawAll ? "every point" : "throttled");
        // The solid line is the measure for the others, so the ratios do not depend on how wide
        // the plot is. A double keeps the divisions below from truncating.
        const double solid = coverage(PenSolid, drawAll);
        ASSERT_GT(solid, 200);
        // Dash 4, space 2: two thirds of the line; dot 1, space 2: one third. A dash that
        // starts between pixels covers one column more.
        EXPECT_NEAR(coverage(PenDash, drawAll) / solid, 4.0 / 6, 0.06);
        EXPECT_NEAR(coverage(PenDot, drawAll) / solid, 1.0 / 3, 0.06);
    }
}

// However many series, a legend above or below keeps to half of the chart and pages the rest;
// every series is on exactly one page.
TEST(ChartLegend, ManySeriesPageWithinHalfTheChart)
{
    struct Case {
        int Series;
        int Height;
        Platform::LegendAlignment Align;
        int Paged;  // 1 paged, 0 one page, -1 as the font decides
    };
    const Case cases[] = {
        {100, 320, Platform::LegendAlignment::Bottom, 1},
        {25, 320, Platform::LegendAlignment::Bottom, -1},
        {100, 600, Platform::LegendAlignment::Top, 1},
        {100, 320, Platform::LegendAlignment::Right, 1},
        {3, 320, Platform::LegendAlignment::Bottom, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Series) + " series, height " + std::to_string(c.Height));
        Chart chart;
        chart.resize(1001, c.Height);
        chart.SetLegendPlacement(c.Align, true);
        for (int i = 0; i < c.Series; ++i) {
            ChartSeries& series = chart.AddSeries();
            // Four series share each number after N, so every title is different: i = 5 reads N3
            // with [1:0].
            series.SetTitle(QString("LifeControl.N%1[%2:0]").arg(i / 4 + 2).arg(i % 4));
            series.AddPoint(0, i);
            series.AddPoint(1, i);
        }
        chart.show();
        ASSERT_TRUE(chart.Render());
        if (c.Paged >= 0) {
            EXPECT_EQ(chart.LegendPageCount() > 1, c.Paged == 1) << chart.LegendPageCount();
        }
        // A legend at the side takes width, so the plot keeps its height but for 10 pixels. One
        // above or below may take up to half: at height 320 the plot keeps at least 160.
        if (c.Align == Platform::LegendAlignment::Right)
            EXPECT_GE(chart.PlotRect().height(), c.Height - 10);
        else
            EXPECT_GE(chart.PlotRect().height(), c.Height / 2);
        std::vector<int> seen;
        for (int page = 0; page < chart.LegendPageCount(); ++page) {
            chart.SetLegendPage(page);
            ASSERT_TRUE(chart.Render());
            EXPECT_EQ(chart.LegendPage(), page);
            const std::vector<int> entries = chart.LegendEntries();
            EXPECT_FALSE(entries.empty());
            seen.insert(seen.end(), entries.begin(), entries.end());
        }
        // Entries run from the last series down to 0, continuing from page to page. Comparing the
        // whole list catches a series that is skipped, shown twice or out of place.
        std::vector<int> all;
        for (int i = c.Series - 1; i >= 0; --i)
            all.push_back(i);
        EXPECT_EQ(seen, all);
        // Past the last page the legend stays on the last.
        chart.SetLegendPage(chart.LegendPageCount() + 3);
        chart.Render();
        EXPECT_EQ(chart.LegendPage(), chart.LegendPageCount() - 1);
    }
}

TEST(ChartLegend, ThePagerAndTheWheelTurnThePages)
{
    Chart chart;
    chart.resize(600, 240);
    for (int i = 0; i < 60; ++i)
        chart.AddSeries().SetTitle(QString("Series %1").arg(i));
    chart.show();
    ASSERT_TRUE(chart.Render());
    ASSERT_GT(chart.LegendPageCount(), 2);
    // Clicks and wheel turns go to the inner plot widget, because that is where the legend is
    // drawn and hit.
    QCustomPlot* plot = chart.findChild<QCustomPlot*>();
    ASSERT_NE(plot, nullptr);
    // When the legend has several pages, its last item is the pager and not a series.
    QCPAbstractLegendItem* pager = plot->legend->item(plot->legend->itemCount() - 1);
    ASSERT_NE(pager, nullptr);
    // Taken on the first page and used for both clicks, so the pager has to stay in place when the
    // page turns.
    const QRect rect = pager->rect();
    // The right end of the pager goes forward and the left end goes back; the 2 pixels keep each
    // click inside the item.
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(rect.right() - 2, rect.center().y()));
    chart.Render();
    EXPECT_EQ(chart.LegendPage(), 1);
    QTest::mouseClick(plot, Qt::LeftButton, {}, QPoint(rect.left() + 2, rect.center().y()));
    chart.Render();
    EXPECT_EQ(chart.LegendPage(), 0);

    const QPointF inside = plot->legend->outerRect().center();
    // An angle of -120 is one wheel notch towards the user and must turn one page forward. The
    // pixel delta is left empty, so the angle is what carries the movement.
    QWheelEvent down(inside, plot->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(plot, &down);
    chart.Render();
    EXPECT_EQ(chart.LegendPage(), 1);
}

// A line at the data's maximum stands below the top of the plot; a fixed end stays as set.
TEST(ChartAxis, AnAutomaticValueEndLeavesRoomAboveTheData)
{
    Chart chart;
    chart.resize(320, 200);
    chart.SetAxisAutomaticMinimum(ChartAxis::Left, false);
    chart.SetAxisMinimum(ChartAxis::Left, 0);
    ChartSeries& series = chart.AddSeries();
    series.AddPoint(0, 1);
    series.AddPoint(5, 1);
    chart.show();
    ASSERT_TRUE(chart.Render());
    // AxisMaximum gives the end of the data itself, while DrawnMaximum includes the room above it,
    // here between 2 and 20 percent. The lower end was set by hand and gets no room.
    EXPECT_EQ(chart.AxisMaximum(ChartAxis::Left), 1);
    EXPECT_GT(chart.DrawnMaximum(ChartAxis::Left), 1.02);
    EXPECT_LT(chart.DrawnMaximum(ChartAxis::Left), 1.2);
    EXPECT_EQ(chart.DrawnMinimum(ChartAxis::Left), 0);
    // The time axis ends at its data.
    EXPECT_EQ(chart.DrawnMaximum(ChartAxis::Bottom), 5);
}
