/*
 * Exercises a chart frame that watches floats and component outputs, from the folding of single
 * values up to saved settings and pictures. Most tests share a fixture whose frame reads its time
 * from a plain float: a test sets the time and the watched values by hand, calls FoldStep or
 * SampleAndDraw, then compares the points that reached the series of Chart1. Tests that need
 * several independent frames build local ones. Order matters throughout, because adding a watch
 * already takes a first value, so time and value have to be set before each call that reads them.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>
#include <qcustomplot.h>

#include "app/windows/TShowProgressBarForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Chart.h"
#include "app/platform/ChartStyle.h"
#include "kernel/NANet.h"
#include "kernel/NModelTime.h"
#include "tests/app/platform/MetafileCheck.h"

using Platform::ChartAxis;
using Platform::RgbColor;

namespace {

// One template gives items, nets and connectors their CreateSame, so the tests can create all
// three directly. The inherited constructors take the component's name.
template <class Base>
class Concrete : public Base {
public:
    using Base::Base;
    std::unique_ptr<GLIMO::NAContainer> CreateSame(const std::string& name) const override
    {
        // Inside the template, Concrete means Concrete<Base>, so a net yields a net and an item
        // yields an item. Only the name is passed on; outputs and children are not copied.
        return std::make_unique<Concrete>(name);
    }
};
using Item = Concrete<GLIMO::NADItem>;
using Net = Concrete<GLIMO::NANet>;
using Connector = Concrete<GLIMO::NAConnector>;  // a component without output buffers

// A data item with the given output sizes.
std::unique_ptr<Item> MakeItem(const std::string& name, std::vector<std::uint32_t> sizes)
{
    auto item = std::make_unique<Item>(name);
    item->SetDefaults();
    // The number of outputs is set before their sizes, since an output has to exist before it can
    // be resized. Sizes {3, 1} give output 0 three elements and output 1 one element.
    item->SetNumOutputs(static_cast<std::uint32_t>(sizes.size()));
    for (std::size_t i = 0; i < sizes.size(); ++i)
        item->ResizeOutput(static_cast<std::int32_t>(i), sizes[i]);
    return item;
}

// Returns a reference straight into the item's own buffer, so it must not be kept across a
// ResizeOutput or SetNumOutputs. Output and element have to exist: OutputAt gives null for a
// missing output, and nothing is checked here.
float& Value(Item& item, std::int32_t output, std::int32_t element)
{
    return item.OutputAt(output)->GetFloats()[element];
}

// The defaulted comparison is exact, without a tolerance. Expected values are therefore numbers
// that a float holds exactly, such as 0.25 or 2.5, and a point with a NaN equals nothing, not even
// itself.
struct Point {
    double X;
    double Y;
    bool operator==(const Point&) const = default;
};

// Copies the points of one series, so a test can go on sampling without changing what it has
// already read. A null series gives an empty vector instead of a crash.
std::vector<Point> Points(const TWatchFrame& frame, int series)
{
    std::vector<Point> points;
    const Platform::ChartSeries* s = frame.Chart1->Series(series);
    for (int k = 0; s != nullptr && k < s->Count(); ++k)
        points.push_back({s->XValue(k), s->YValue(k)});
    return points;
}

// Serves failure messages alone. std::to_string prints six decimals, so two points that differ by
// less can look alike here and still compare unequal.
std::string Text(const Point& p) { return std::to_string(p.X) + "," + std::to_string(p.Y); }

::testing::AssertionResult SamePoints(const std::vector<Point>& actual,
                                      const std::vector<Point>& expected)
{
    if (actual == expected)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "got";
    for (const Point& p : actual)
        failure << " (" << Text(p) << ")";
    failure << ", expected";
    for (const Point& p : expected)
        failure << " (" << Text(p) << ")";
    return failure;
}

// A file that cannot be opened and an empty file give the same empty result, so callers compare
// with content that is not empty.
QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces any earlier content. The file is opened without text translation, so "\r\n" in the data
// reaches the disk as written, and the destructor closes it before the caller reads it back.
bool WriteAll(const QString& fileName, const QByteArray& data)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Runs the Qt event loop until the condition holds and gives up after five seconds. The condition
// is tested first, so one that already holds returns true without any event being handled.
template <typename Condition>
bool ProcessEventsUntil(Condition condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 5000)
            return false;
        // This call returns at once when no event is waiting; the short sleep after it keeps the
        // loop from spinning at full load.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

std::string SeriesName(int i) { return std::string("S") + std::to_string(i); }

// A frame on a model time of its own, with floats to watch.
class WatchFrameTest : public ::testing::Test {
protected:
    // The frame takes the address of the fixture's time, not its value, so a later assignment to
    // time is what the next sample sees. A watch added without a time source is refused, so this
    // has to come first.
    void SetUp() override { frame.SetTimeSource(&time); }

    // Series i watches values[i], legend "S<i>".
    void AddSeries(int count, float xWindow = -1)
    {
        // The count may not exceed the 32 elements of values. A failed ASSERT leaves this helper
        // but not the calling test. The default window of -1 keeps every point and leaves the time
        // axis alone.
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(AddVariableWatch(&frame, SeriesName(i),
                                         &values[static_cast<std::size_t>(i)], xWindow, 0,
                                         Platform::PenSolid, 0));
    }

    // GetWatch gives null for an index out of range and the result is used unchecked, so the index
    // must exist.
    std::string Legend(int index) const { return frame.GetWatch(index)->Legend; }

    TWatchFrame frame;
    float time = 0;
    // Watches hold the addresses of these elements. A std::array keeps them in place for the life
    // of the fixture, which a growing vector would not.
    std::array<float, 32> values{};
};

}  // namespace

// Each case feeds one sampling interval and expects two points, the lowest and the highest value,
// each at its own time and in order of time. The values 2, 5, 3, 1.5 at times 1 to 4 give the
// maximum (2, 5) and then the minimum (4, 1.5). An envelope that began at zero would wrongly
// report a minimum of 0.
TEST_F(WatchFrameTest, EnvelopeDrawsTheExtremesAtTheirTimes)
{
    struct Case {
        const char* Name;
        std::vector<Point> Samples;  // (time, value)
        float YShift;
        std::vector<Point> Expected;
    };
    const Case cases[] = {
        {"all positive: maximum first, nothing at time 0",
         {{1, 2}, {2, 5}, {3, 3}, {4, 1.5}}, 0, {{2, 5}, {4, 1.5}}},
        {"rising: minimum first", {{1, 1}, {2, 2}, {3, 3}}, 0, {{1, 1}, {3, 3}}},
        {"ties go to the later sample", {{1, 2}, {2, 2}, {3, 2}}, 0, {{3, 2}, {3, 2}}},
        {"Y shift", {{1, -1}, {2, 1}}, 0.5f, {{1, -0.5}, {2, 1.5}}},
        {"one sample", {{7, 4}}, 0, {{7, 4}, {7, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWatchFrame f;
        f.SetTimeSource(&time);
        float value = 0;
        time = static_cast<float>(c.Samples[0].X);
        value = static_cast<float>(c.Samples[0].Y);
        // Adding a watch takes its first value into the envelope, and the model's steps the
        // others; the sample that closes the interval draws the extremes.
        ASSERT_TRUE(AddVariableWatch(&f, "v", &value, -1, c.YShift, Platform::PenSolid, 0));
        // Starting to fold must not drop the value taken when the watch was added: the rising case
        // still expects (1, 1) as its minimum, and that sample is not folded again below.
        f.StartStepFolding();
        for (std::size_t k = 1; k < c.Samples.size(); ++k) {
            time = static_cast<float>(c.Samples[k].X);
            value = static_cast<float>(c.Samples[k].Y);
            f.FoldStep();
        }
        // Folding alone adds no point to the series; the extremes wait until SampleAndDraw closes
        // the interval.
        EXPECT_EQ(f.Chart1->Series(0)->Count(), 0);
        f.SampleAndDraw(true);
        EXPECT_TRUE(SamePoints(Points(f, 0), c.Expected));
        EXPECT_TRUE(f.GetModified());
    }
}

// A pulse of one step every 20 steps, sampled every 5 steps, never at a pulse: every sampling
// interval keeps its highest value, so each pulse is drawn, at its own time.
TEST_F(WatchFrameTest, PulsesBetweenSamplesAreDrawnAtTheirRate)
{
    // One series sampled 40 times stays below the interval of 100, so no throttled drawing falls
    // due and the points counted below come from sampling alone.
    ASSERT_TRUE(frame.SetUpdateInterval(100));
    AddSeries(1, 1000);
    frame.ClearPoints();
    constexpr int Steps = 200;
    constexpr int StepsPerSample = 5;
    std::vector<double> pulses;
    for (int step = 1; step <= Steps; ++step) {
        // Folding starts anew on the first step of each interval: steps 1, 6, 11 and so on, with
        // the matching samples at steps 5, 10, 15.
        if (step % StepsPerSample == 1)
            frame.StartStepFolding();
        time = static_cast<float>(step);
        // Pulses fall on steps 3, 23, 43 and so on. None of these is a multiple of 5, so the value
        // is 0 at the moment of each sample and only the folding can have seen the pulse.
        values[0] = step % 20 == 3 ? 1.0f : 0.0f;
        frame.FoldStep();
        if (step % StepsPerSample == 0)
            frame.SampleAndDraw(true);
    }
    for (const Point& p : Points(frame, 0))
        if (p.Y == 1)
            pulses.push_back(p.X);
    // Steps 3 to 183 in strides of 20 make ten pulses. Comparing the whole list also catches a
    // pulse drawn twice or at the time of its sample instead of its own.
    std::vector<double> expected;
    for (int step = 3; step <= Steps; step += 20)
        expected.push_back(step);
    EXPECT_EQ(pulses, expected);
    // Two points per sample, though the chart was drawn only once its interval came.
    EXPECT_EQ(Points(frame, 0).size(), 2u * Steps / StepsPerSample);

    // A change of the series drops what the folding found: no stale pointer is read.
    frame.ClearWatches();
    // Folding is still running since step 196. The first call finds no series at all, the second a
    // series that was added after folding began; neither may touch what was remembered for the
    // removed one.
    frame.FoldStep();
    AddSeries(1, 1000);
    frame.FoldStep();
    EXPECT_EQ(frame.Chart1->Series(0)->Count(), 0);
}

// The step counter grows by one per series on each throttled call, and a drawing falls due once it
// reaches the interval. Points are added on each call whether or not the chart is drawn.
TEST_F(WatchFrameTest, ThrottledDrawingCountsOneSamplePerSeries)
{
    struct Case {
        std::int32_t Interval;
        int Series;
        int DrawEvery;  // throttled calls
    };
    // With interval 10, five series reach it on the second call and 18 series on the first. With
    // interval 7 and three series the counter runs 3, 6, 9 and draws on call 3, then starts from
    // zero: carrying the extra 2 over would make the next drawing come on call 5 instead of 6.
    // Interval 0 draws on each call.
    const Case cases[] = {{10, 5, 2}, {10, 1, 10}, {10, 18, 1}, {7, 3, 3}, {0, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.Interval << " / " << c.Series);
        TWatchFrame f;
        f.SetTimeSource(&time);
        ASSERT_TRUE(f.SetUpdateInterval(c.Interval));
        for (int i = 0; i < c.Series; ++i)
            ASSERT_TRUE(AddVariableWatch(&f, "S", &values[static_cast<std::size_t>(i)], 1000, 0,
                                         0, 0));
        f.ClearPoints();
        EXPECT_EQ(f.GetStepCounter(), 0);
        for (int call = 1; call <= 20; ++call) {
            time = static_cast<float>(call);
            const int before = f.Chart1->Series(0)->Count();
            // The right end of the time axis moves only when a drawing takes place, so its value
            // from before the call tells whether one did. This needs a window that is not
            // negative, since otherwise the axis would stay put anyway.
            const double shownUntil = f.Chart1->AxisMaximum(ChartAxis::Bottom);
            f.SampleAndDraw(true);
            // Every sample keeps its points; the drawing (the time axis, the render) waits.
            EXPECT_EQ(f.Chart1->Series(0)->Count(), before + 2) << call;
            EXPECT_EQ(f.Chart1->AxisMaximum(ChartAxis::Bottom),
                      call % c.DrawEvery == 0 ? call : shownUntil)
                << call;
            // Throttled drawings may merge points on one pixel.
            if (call > 1) {
                EXPECT_FALSE(f.Chart1->Series(0)->DrawAllPoints());
            }
        }
    }

    AddSeries(1);
    // A refused interval leaves the old one in force, here the 100 that a new frame starts with.
    // One throttled sample then leaves the counter at 1, and the unthrottled call draws at once
    // and sets it back to 0.
    EXPECT_FALSE(frame.SetUpdateInterval(-1));
    EXPECT_EQ(frame.GetUpdateInterval(), 100);
    frame.ClearPoints();
    frame.SampleAndDraw(true);
    EXPECT_EQ(frame.GetStepCounter(), 1);
    EXPECT_EQ(frame.Chart1->Series(0)->Count(), 2);
    frame.SampleAndDraw(false);  // draws at once
    EXPECT_EQ(frame.GetStepCounter(), 0);
    EXPECT_EQ(frame.Chart1->Series(0)->Count(), 4);
    EXPECT_TRUE(frame.Chart1->Series(0)->DrawAllPoints());
}

// A window of 100 at time 250 shows 150 to 250. Points older than the left edge are removed while
// a point exactly on the edge stays, so the samples at 150, 160 and so on to 250 remain: 11
// samples of two points each.
TEST_F(WatchFrameTest, TimeAxisScrollsAndDropsPointsOutsideTheWindow)
{
    ASSERT_TRUE(frame.SetUpdateInterval(1));
    AddSeries(1, 100);
    // The value taken at time 0 when the watch was added has long left the window by the end, so
    // it does not disturb the count of points.
    for (int t = 10; t <= 250; t += 10) {
        time = static_cast<float>(t);
        values[0] = static_cast<float>(t);
        frame.SampleAndDraw(true);
    }
    EXPECT_FALSE(frame.Chart1->AxisAutomaticMinimum(ChartAxis::Bottom));
    EXPECT_FALSE(frame.Chart1->AxisAutomaticMaximum(ChartAxis::Bottom));
    EXPECT_EQ(frame.Chart1->AxisMinimum(ChartAxis::Bottom), 150);
    EXPECT_EQ(frame.Chart1->AxisMaximum(ChartAxis::Bottom), 250);
    const std::vector<Point> points = Points(frame, 0);
    ASSERT_FALSE(points.empty());
    EXPECT_EQ(points.front().X, 150);  // exactly the window's width is kept
    EXPECT_EQ(points.back().X, 250);
    EXPECT_EQ(points.size(), 22u);  // 11 drawings of one sample each

    // A negative window keeps every point and leaves the axis alone.
    frame.ClearWatches();
    // The first half left the axis with fixed ends. Setting it back to automatic lets the last
    // check show that a negative window does not fix them again.
    frame.Chart1->SetAxisAutomatic(ChartAxis::Bottom, true);
    AddSeries(1, -1);
    for (int t = 260; t <= 500; t += 10) {
        time = static_cast<float>(t);
        frame.SampleAndDraw(true);
    }
    EXPECT_EQ(Points(frame, 0).size(), 50u);  // two for each of the 25 samples
    EXPECT_TRUE(frame.Chart1->AxisAutomaticMinimum(ChartAxis::Bottom));
}

// However long its window, a series holds a bounded number of points: past the bound it is
// thinned, keeping its whole span and its extremes.
TEST_F(WatchFrameTest, AHugeWindowHoldsABoundedNumberOfPoints)
{
    // An interval of 1 draws on each call, so 10,000 calls offer 20,000 points to a series that
    // may keep 4096 at most. The lower limit of 1024 checks that thinning does not throw away far
    // more than it has to.
    ASSERT_TRUE(frame.SetUpdateInterval(1));
    // A window far longer than the whole run and a negative one both drop nothing for its age, so
    // the bound has to hold without help from the window.
    for (const float window : {1e30f, -1.0f}) {
        SCOPED_TRACE(window);
        frame.ClearWatches();
        AddSeries(1, window);
        constexpr int Drawings = 10000;
        for (int t = 1; t <= Drawings; ++t) {
            time = static_cast<float>(t);
            // Two single spikes stand in a sawtooth of 0 to 6. Thinning that simply kept every
            // n-th point could lose them; the checks on the highest and the lowest value require
            // that they survive.
            values[0] = t == 3333 ? 1000.0f : t == 6666 ? -1000.0f : static_cast<float>(t % 7);
            frame.SampleAndDraw(true);
        }
        const std::vector<Point> points = Points(frame, 0);
        EXPECT_LE(points.size(), 4096u);
        EXPECT_GT(points.size(), 1024u);
        // The front, back and extreme points are read below, which is not allowed on an empty
        // vector, so the test has to stop here rather than go on.
        ASSERT_FALSE(points.empty());
        EXPECT_LE(points.front().X, 10);
        EXPECT_EQ(points.back().X, Drawings);
        const auto [low, high] = std::minmax_element(
            points.begin(), points.end(), [](const Point& a, const Point& b) { return a.Y < b.Y; });
        EXPECT_EQ(high->Y, 1000);
        EXPECT_EQ(low->Y, -1000);
        // Thinning may remove points but not reorder them. Equal times are accepted, because one
        // sample can give two points at the same time.
        EXPECT_TRUE(std::is_sorted(points.begin(), points.end(),
                                   [](const Point& a, const Point& b) { return a.X < b.X; }));
    }
}

// A hidden series gets no points, but its envelope goes on growing over all the samples it misses.
// The first sample after it is shown draws the extremes of that whole span: 9 at time 2 and -4 at
// time 3. The value 2 at time 5 lies between them and leaves no point.
TEST_F(WatchFrameTest, HiddenSeriesKeepsItsEnvelopeUntilShown)
{
    ASSERT_TRUE(frame.SetUpdateInterval(1));
    AddSeries(1);
    frame.SetWatchVisible(0, false);
    EXPECT_FALSE(frame.Chart1->Series(0)->IsVisible());
    // Forgets the value taken when the watch was added, so the envelope covers the four hidden
    // samples and the one after them.
    frame.ClearPoints();
    const Point hidden[] = {{1, 3}, {2, 9}, {3, -4}, {4, 1}};
    for (const Point& p : hidden) {
        time = static_cast<float>(p.X);
        values[0] = static_cast<float>(p.Y);
        frame.SampleAndDraw(true);
    }
    EXPECT_EQ(frame.Chart1->Series(0)->Count(), 0);
    EXPECT_EQ(frame.GetHiddenWatches().size(), 1u);
    frame.SetWatchVisible(0, true);
    time = 5;
    values[0] = 2;
    frame.SampleAndDraw(true);
    EXPECT_TRUE(SamePoints(Points(frame, 0), {{2, 9}, {3, -4}}));
    EXPECT_EQ(frame.GetVisibleWatches().size(), 1u);
}

TEST_F(WatchFrameTest, OutputWatchesAreKeyedByItemOutputAndElement)
{
    // Places items in three ways: in a net inside another net, in no net at all, and directly in
    // an outermost net. The legends checked below depend on this.
    auto model = std::make_unique<Net>("Model");
    auto net = std::make_unique<Net>("LifeControl");
    auto owned = MakeItem("N2", {1, 1, 1, 1});
    // Plain pointers are taken before AddChild receives the unique_ptr variables, since those can
    // no longer be relied on to hold the objects afterwards.
    Item* n2 = owned.get();
    Net* life = net.get();
    ASSERT_NE(life->AddChild(owned), GLIMO::InvalidId);
    ASSERT_NE(model->AddChild(net), GLIMO::InvalidId);
    auto loose = MakeItem("Loose", {2});
    auto top = std::make_unique<Net>("Top");
    auto child = MakeItem("Child", {1});
    Item* childItem = child.get();
    ASSERT_NE(top->AddChild(child), GLIMO::InvalidId);

    ASSERT_TRUE(AddOutputWatch(&frame, n2, 3, 0, 100, 0, Platform::PenSolid, 0));
    ASSERT_TRUE(AddOutputWatch(&frame, loose.get(), 0, 1, 100, 0, Platform::PenDot, 0));
    ASSERT_TRUE(AddOutputWatch(&frame, childItem, 0, 0, 100, 0, Platform::PenSolid, 255));
    // A legend is built from the item's direct owner, its name and [output:element]. The outer net
    // "Model" does not appear for N2, and an item without an owner shows its own name alone.
    EXPECT_EQ(Legend(0), "LifeControl.N2[3:0]");
    EXPECT_EQ(Legend(1), "Loose[0:1]");
    EXPECT_EQ(Legend(2), "Top.Child[0:0]");
    const OutGateWatchData& first = *frame.GetWatch(0);
    EXPECT_EQ(first.Item, n2);
    EXPECT_EQ(first.XData, &time);
    EXPECT_EQ(first.DataSize, 1);
    EXPECT_EQ(first.XWindow, 100);
    // A new watch starts with a line width of 3, and the chart's series has to show the same width
    // as the record.
    EXPECT_EQ(first.LineWidth, 3);
    EXPECT_EQ(frame.Chart1->Series(0)->Width(), 3);
    // Colour 0 takes the first free palette colour; others are kept.
    EXPECT_EQ(first.Color, Platform::DefaultSeriesColors()[0]);
    EXPECT_EQ(frame.GetWatch(1)->Color, Platform::DefaultSeriesColors()[1]);
    EXPECT_EQ(frame.GetWatch(1)->Style, Platform::PenDot);
    EXPECT_EQ(frame.GetWatch(2)->Color, 255);

    struct Refused {
        const char* Name;
        GLIMO::NAContainer* Component;
        std::int32_t Output;
        std::int32_t Element;
    };
    Connector connector("C");
    // N2 has outputs 0 to 3 with one element each, so output 4 and element 1 are the first values
    // past the end, and -1 is the first below the start.
    const Refused refused[] = {
        {"the same element again", n2, 3, 0},  {"no such output", n2, 4, 0},
        {"negative output", n2, -1, 0},        {"no such element", n2, 0, 1},
        {"negative element", n2, 0, -1},       {"not a data item", &connector, 0, 0},
        {"no component", nullptr, 0, 0},
    };
    for (const Refused& r : refused)
        EXPECT_FALSE(AddOutputWatch(&frame, r.Component, r.Output, r.Element, 100, 0, 0, 0))
            << r.Name;
    EXPECT_FALSE(AddOutputWatch(nullptr, n2, 0, 0, 100, 0, 0, 0));
    // A refused watch must leave neither a record nor a series behind, because both are addressed
    // by the same index.
    EXPECT_EQ(frame.GetWatchCount(), 3);
    EXPECT_EQ(frame.Chart1->SeriesCount(), 3);
    EXPECT_TRUE(AddOutputWatch(&frame, n2, 2, 0, 100, 0, 0, 0));  // another output is new

    // Variable watches: the same pointer is a duplicate; no time source, no series.
    EXPECT_TRUE(AddVariableWatch(&frame, "v", &values[0], 1, 0, 0, 0));
    // The address decides what counts as a duplicate: a different legend does not make the watch a
    // new one.
    EXPECT_FALSE(AddVariableWatch(&frame, "again", &values[0], 1, 0, 0, 0));
    EXPECT_FALSE(AddVariableWatch(&frame, "null", nullptr, 1, 0, 0, 0));
    TWatchFrame timeless;
    timeless.SetTimeSource(nullptr);
    EXPECT_FALSE(AddVariableWatch(&timeless, "v", &values[0], 1, 0, 0, 0));
    // Output 0 of N2 exists and is not watched by this frame, so the lack of a time source is the
    // one reason left to refuse it.
    EXPECT_FALSE(AddOutputWatch(&timeless, n2, 0, 0, 1, 0, 0, 0));
    // Three output watches, the later one on output 2 and one variable watch make five.
    EXPECT_EQ(frame.GetWatchCount(), 5);
}

// Runs without the fixture, whose SetUp would replace the time source that a new frame starts
// with.
TEST(WatchFrameTime, SeriesFollowTheModelTimeByDefault)
{
    TWatchFrame frame;
    auto item = MakeItem("I", {1});
    ASSERT_TRUE(GLIMO::SetModelTime(2.5f));
    // The value is set before the watch is added. Otherwise the 0 read at that moment would enter
    // the envelope and become its minimum.
    Value(*item, 0, 0) = 7;
    ASSERT_TRUE(AddOutputWatch(&frame, item.get(), 0, 0, -1, 0, 0, 0));
    EXPECT_EQ(frame.GetWatch(0)->XData, GLIMO::ModelTimeAddress());
    frame.SampleAndDraw(false);
    EXPECT_TRUE(SamePoints(Points(frame, 0), {{2.5, 7}, {2.5, 7}}));
    // The model time is shared by the whole process, so it is set back for the tests that follow.
    GLIMO::SetModelTime(0);
}

// Record i and chart series i must describe the same watch at all times. Deleting moves the later
// ones down in both lists, and an index out of range is ignored.
TEST_F(WatchFrameTest, DeleteAndClearKeepRecordsAndSeriesInStep)
{
    AddSeries(3);
    frame.DeleteWatch(3);
    frame.DeleteWatch(-1);
    EXPECT_EQ(frame.GetWatchCount(), 3);
    frame.DeleteWatch(0);
    ASSERT_EQ(frame.GetWatchCount(), 2);
    ASSERT_EQ(frame.Chart1->SeriesCount(), 2);
    // After S0 is deleted, S1 has index 0 and S2 index 1, in the records and in the chart alike.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Legend(i), SeriesName(i + 1));
        EXPECT_EQ(frame.Chart1->Series(i)->Title().toStdString(), Legend(i));
    }
    EXPECT_EQ(frame.GetWatch(2), nullptr);
    EXPECT_EQ(frame.GetWatch(-1), nullptr);
    EXPECT_EQ(frame.GetWatches().size(), 2u);

    // Setters act only on existing indexes.
    frame.SetWatchLegend(5, "x");
    frame.SetWatchColor(-1, 1);
    frame.SetWatchLegend(1, "renamed");
    frame.SetWatchColor(1, RgbColor(1, 2, 3));
    frame.SetWatchStyle(1, Platform::PenDashDot);
    frame.SetWatchLineWidth(1, 7);
    frame.SetWatchYShift(1, 2.5f);
    const OutGateWatchData& w = *frame.GetWatch(1);
    EXPECT_EQ(w.Legend, "renamed");
    EXPECT_EQ(w.Color, RgbColor(1, 2, 3));
    EXPECT_EQ(w.Style, Platform::PenDashDot);
    EXPECT_EQ(w.LineWidth, 7);
    EXPECT_EQ(w.YShift, 2.5);
    // Each setter has to reach the drawn series as well as the record; a change to the record
    // alone would be saved but not seen.
    const Platform::ChartSeries& series = *frame.Chart1->Series(1);
    EXPECT_EQ(series.Title(), "renamed");
    EXPECT_EQ(series.Color(), RgbColor(1, 2, 3));
    EXPECT_EQ(series.PenStyle(), Platform::PenDashDot);
    EXPECT_EQ(series.Width(), 7);

    // A deleted watch can be added again; clearing removes every series.
    EXPECT_TRUE(AddVariableWatch(&frame, "S0", &values[0], -1, 0, 0, 0));
    frame.ClearWatches();
    EXPECT_EQ(frame.GetWatchCount(), 0);
    EXPECT_EQ(frame.Chart1->SeriesCount(), 0);
}

// The platform must never read a buffer that its item resized or released.
TEST_F(WatchFrameTest, ResizedOrReleasedBufferIsNeverRead)
{
    auto item = MakeItem("I", {3, 1});
    Value(*item, 0, 2) = 4;
    Value(*item, 1, 0) = 6;
    // Watches the last element of output 0 and the whole of output 1, so that shrinking the one
    // and removing the other each hit a watched element.
    ASSERT_TRUE(AddOutputWatch(&frame, item.get(), 0, 2, -1, 0, 0, 0));
    ASSERT_TRUE(AddOutputWatch(&frame, item.get(), 1, 0, -1, 0, 0, 0));
    frame.SampleAndDraw(false);
    EXPECT_EQ(Points(frame, 0).size(), 2u);
    EXPECT_EQ(Points(frame, 0).back().Y, 4);

    ASSERT_TRUE(item->ResizeOutput(0, 1));  // element 2 is gone
    ASSERT_TRUE(item->SetNumOutputs(1));     // and output 1 with its buffer
    ASSERT_EQ(item->OutputAt(1), nullptr);
    time = 1;
    frame.SampleAndDraw(false);
    // Both watches stay in place but skip the sample at time 1, so each series still has its two
    // points from time 0.
    EXPECT_EQ(Points(frame, 0).size(), 2u);
    EXPECT_EQ(Points(frame, 1).size(), 2u);

    // Once element 2 exists again its watch resumes without being added anew, and draws the new
    // value 8. The gap at time 1 leaves no point, so the series holds two points at time 0 and two
    // at time 2.
    ASSERT_TRUE(item->ResizeOutput(0, 3));
    Value(*item, 0, 2) = 8;
    time = 2;
    frame.SampleAndDraw(false);
    EXPECT_TRUE(SamePoints(Points(frame, 0), {{0, 4}, {0, 4}, {2, 8}, {2, 8}}));
}

// Compares the text as a whole, which fixes the order of the keys, the blank line after each
// section and the form of the numbers. Pen styles are written as numbers, PenDash as 1 and
// PenDashDotDot as 4, and DefaultColor as 536870912. Changing any of this affects files that are
// already saved.
TEST_F(WatchFrameTest, SettingsTextOfThreeSeries)
{
    AddSeries(3);
    frame.SetWatchColor(0, 255);
    frame.SetWatchColor(1, 65280);
    frame.SetWatchColor(2, Platform::DefaultColor);
    frame.SetWatchStyle(1, Platform::PenDash);
    frame.SetWatchStyle(2, Platform::PenDashDotDot);
    frame.SetWatchYShift(1, 0.5f);
    frame.SetWatchYShift(2, -2.25f);
    frame.SetWatchVisible(2, false);
    frame.SetWatchLineWidth(0, 1);
    frame.SetWatchLegend(2, "LifeControl.N2[3:0]");
    EXPECT_EQ(frame.SettingsText(false),
              "[0]\nLegend=S0\nYShift=0\nColor=255\nStyle=0\nVisible=1\nLineWidth=1\n\n"
              "[1]\nLegend=S1\nYShift=0.5\nColor=65280\nStyle=1\nVisible=1\nLineWidth=3\n\n"
              "[2]\nLegend=LifeControl.N2[3:0]\nYShift=-2.25\nColor=536870912\nStyle=4\n"
              "Visible=0\nLineWidth=3\n\n");

    QTemporaryDir dir;
    const QString fileName = dir.filePath("EnergyWatchFrame");
    ASSERT_TRUE(frame.GetModified());
    ASSERT_TRUE(frame.SaveToIni(fileName, false));
    // A successful save clears the modified flag, and the file then holds exactly what
    // SettingsText returns.
    EXPECT_FALSE(frame.GetModified());
    EXPECT_EQ(ReadAll(fileName).toStdString(), frame.SettingsText(false));

    // With points, each value in "%f|" form.
    frame.ClearWatches();
    AddSeries(1);
    // Without this the value 0 taken at time 0 would still be in the envelope, and the series
    // would get the points (0, 0) and (1.5, -2) instead of the same point twice.
    frame.ClearPoints();
    time = 1.5f;
    values[0] = -2;
    frame.SampleAndDraw(false);
    EXPECT_EQ(frame.SettingsText(true),
              "[0]\nLegend=S0\nYShift=0\nColor=" +
                  std::to_string(Platform::DefaultSeriesColors()[0]) +
                  "\nStyle=0\nVisible=1\nLineWidth=3\n"
                  "XDATA=1.500000|1.500000|\nYDATA=-2.000000|-2.000000|\n\n");
}

// Saving a chart without series counts as success but leaves an existing file as it was, so an
// empty chart does not wipe stored settings.
TEST_F(WatchFrameTest, SavingReportsFailureAndKeepsFilesOfEmptyCharts)
{
    QTemporaryDir dir;
    const QString fileName = dir.filePath("Chart");
    ASSERT_TRUE(WriteAll(fileName, "kept"));
    EXPECT_TRUE(frame.SaveToIni(fileName, false));  // no series: nothing written
    EXPECT_EQ(ReadAll(fileName), "kept");

    AddSeries(1);
    EXPECT_FALSE(frame.SaveToIni(dir.filePath("missing/Chart"), false));
    // The message names the path that failed, and the modified flag stays set because the changes
    // are still unsaved.
    EXPECT_NE(frame.GetLastError().find("missing/Chart"), std::string::npos);
    EXPECT_TRUE(frame.GetModified());
}

// Section i belongs to the watch with index i. The two parts cover both mismatches: more series
// than sections, where the surplus series stay as they are, and more sections than series, where
// new series are appended.
TEST_F(WatchFrameTest, LoadingRestylesExistingSeriesAndAppendsTheRest)
{
    const std::string file =
        "[0]\nLegend=A\nYShift=1.5\nColor=255\nStyle=1\nVisible=0\nLineWidth=5\n\n"
        "[1]\nLegend=B\nYShift=0,5\nColor=65280\nStyle=2\nVisible=1\nLineWidth=2\n\n"
        "[2]\nLegend=C\n\n"
        "[-1]\nLegend=ignored\n\n"
        "[3]\nLegend=D\nYShift=-1\nColor=16711680\nStyle=3\nVisible=0\nLineWidth=4\n\n"
        "[4]\nLegend=E\n\n";

    // Five series: sections 0 and 1 only restyle.
    {
        TWatchFrame f;
        f.SetTimeSource(&time);
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(AddVariableWatch(&f, "S", &values[static_cast<std::size_t>(i)], 1000, 0,
                                         0, 0));
        ASSERT_TRUE(f.LoadSettingsText("[0]\nLegend=A\n\n[1]\nLegend=B\nVisible=0\n\n", false));
        EXPECT_EQ(f.GetWatchCount(), 5);
        EXPECT_EQ(f.GetWatch(0)->Legend, "A");
        EXPECT_EQ(f.GetWatch(1)->Legend, "B");
        EXPECT_EQ(f.GetWatch(2)->Legend, "S");
        EXPECT_FALSE(f.GetWatch(1)->Visible);
        EXPECT_FALSE(f.Chart1->Series(1)->IsVisible());
        // Loading marks the chart as unmodified, although the watches added before it had changed
        // it.
        EXPECT_FALSE(f.GetModified());
    }

    // Three series: 0 to 2 restyled, two new empty series without a source.
    AddSeries(3);
    ASSERT_TRUE(frame.LoadSettingsText(file, false)) << frame.GetLastError();
    ASSERT_EQ(frame.GetWatchCount(), 5);
    ASSERT_EQ(frame.Chart1->SeriesCount(), 5);
    const OutGateWatchData& a = *frame.GetWatch(0);
    EXPECT_EQ(a.Legend, "A");
    EXPECT_EQ(a.YShift, 1.5);
    EXPECT_EQ(a.Color, 255);
    EXPECT_EQ(a.Style, 1);
    EXPECT_FALSE(a.Visible);
    EXPECT_FALSE(frame.Chart1->Series(0)->IsVisible());
    EXPECT_EQ(a.LineWidth, 5);
    EXPECT_EQ(a.XData, &time);  // still watching what it watched
    EXPECT_EQ(frame.GetWatch(1)->YShift, 0.5);  // a decimal comma reads too
    // Missing keys take their defaults.
    const OutGateWatchData& c = *frame.GetWatch(2);
    EXPECT_EQ(c.Legend, "C");
    EXPECT_EQ(c.YShift, 0);
    EXPECT_EQ(c.Color, Platform::DefaultColor);
    EXPECT_EQ(c.Style, Platform::PenSolid);
    EXPECT_TRUE(c.Visible);
    // A missing width in a section loads as 1, not as the 3 that a newly added watch starts with.
    // Section 2 holds nothing but a legend, so all its other values come from these defaults.
    EXPECT_EQ(c.LineWidth, 1);

    const OutGateWatchData& d = *frame.GetWatch(3);
    EXPECT_EQ(d.Legend, "D");
    // An appended series has neither an item nor a variable behind it, since the file stores how a
    // series looks and not what it watches.
    EXPECT_FALSE(d.HasSource());
    EXPECT_EQ(d.Item, nullptr);
    EXPECT_EQ(d.YShift, -1);
    EXPECT_EQ(d.Color, 16711680);
    EXPECT_EQ(d.Style, 3);
    EXPECT_TRUE(d.Visible);  // not read for a new series
    EXPECT_EQ(d.LineWidth, 4);
    EXPECT_EQ(d.XWindow, -1);
    EXPECT_EQ(frame.Chart1->Series(3)->Title(), "D");
    EXPECT_EQ(frame.Chart1->Series(3)->Width(), 4);
    EXPECT_EQ(frame.GetWatch(4)->Legend, "E");
    EXPECT_EQ(frame.GetWatch(4)->Color, Platform::DefaultColor);

    frame.SampleAndDraw(false);  // the new series are never sampled
    EXPECT_EQ(frame.Chart1->Series(3)->Count(), 0);
    EXPECT_EQ(frame.Chart1->Series(4)->Count(), 0);
    // Two points show that loading restyled this watch without cutting it off from its variable.
    EXPECT_EQ(frame.Chart1->Series(2)->Count(), 2);  // the watch from before still draws

    // A missing file changes nothing.
    const std::string before = frame.SettingsText(false);
    QTemporaryDir dir;
    EXPECT_TRUE(frame.LoadFromIni(dir.filePath("none"), false));
    EXPECT_EQ(frame.SettingsText(false), before);
}

// Loading is all or nothing: a fault anywhere in the text leaves every watch as it was. Several
// cases put a valid section first, such as "[0]\nLegend=ok", which would change series 0 if
// sections were applied while being read.
TEST_F(WatchFrameTest, BadSettingsFilesChangeNothing)
{
    // Each of these sections is well formed by itself, so their great number is what has to make
    // the load fail.
    std::string manySections;
    for (int i = 0; i < 5000; ++i)
        manySections.append("[").append(std::to_string(i)).append("]\nLegend=x\n");
    struct Case {
        const char* Name;
        std::string Text;
    };
    // The string of random bytes is given its length of 9, because it contains a zero byte at
    // which a plain literal would end.
    const Case cases[] = {
        {"section name not a number", "[0]\nLegend=ok\n\n[first]\nLegend=x\n"},
        {"colour not a number", "[0]\nColor=red\n"},
        {"width of 10,000", "[0]\nLineWidth=10000\n"},
        {"negative width", "[1]\nLineWidth=-1\n"},
        {"pen style beyond 4", "[0]\nStyle=7\n"},
        {"visible not a number", "[0]\nVisible=yes\n"},
        {"shift not a number", "[1]\nYShift=half\n"},
        {"shift beyond a float", "[0]\nYShift=1E40\n"},
        {"thousands of sections", manySections},
        // Cut short in the middle of a line, and bytes that are no settings file.
        {"cut short", "[0]\nLegend=ok\nColor=255\n\n[1]\nLegend=b\nYSh"},
        {"cut in a section line", "[0]\nLegend=ok\n\n[1"},
        {"random bytes", std::string("\x9a\x01\xff=\x13\n\x00\x7f\xc3", 9)},
        {"text that is no ini", "hello\nworld\n"},
    };
    AddSeries(2);
    // Hides one series so that the state differs from the defaults. A failed load that fell back
    // to Visible=1 would then show up in the comparison.
    frame.SetWatchVisible(1, false);
    const std::string before = frame.SettingsText(false);
    for (const Case& c : cases) {
        EXPECT_FALSE(frame.LoadSettingsText(c.Text, false)) << c.Name;
        EXPECT_FALSE(frame.GetLastError().empty()) << c.Name;
        EXPECT_EQ(frame.GetWatchCount(), 2) << c.Name;
        EXPECT_EQ(frame.Chart1->SeriesCount(), 2) << c.Name;
        EXPECT_EQ(frame.SettingsText(false), before) << c.Name;
    }
    QTemporaryDir dir;
    const QString fileName = dir.filePath("Chart");
    ASSERT_TRUE(WriteAll(fileName, "[0]\nStyle=dotted\n"));
    EXPECT_FALSE(frame.LoadFromIni(fileName, false));
    // The message names the key that holds the bad value, so a user can find it in the file.
    EXPECT_NE(frame.GetLastError().find("Style"), std::string::npos);
    EXPECT_EQ(frame.SettingsText(false), before);
    // A file cut short is refused whole, its line named; comments and blank lines are no fault.
    ASSERT_TRUE(WriteAll(fileName, "; saved\r\n[0]\r\nLegend=new\r\n\r\n[1]\r\nLeg"));
    EXPECT_FALSE(frame.LoadFromIni(fileName, false));
    EXPECT_NE(frame.GetLastError().find("line 6 \"Leg\""), std::string::npos) << frame.GetLastError();
    EXPECT_NE(frame.GetLastError().find(fileName.toStdString()), std::string::npos);
    EXPECT_EQ(frame.SettingsText(false), before);

    // Negative sections are passed over, not refused.
    EXPECT_TRUE(frame.LoadSettingsText("[-3]\nLegend=x\nLineWidth=10000\n", false));
    EXPECT_EQ(frame.SettingsText(false), before);
}

// Saves points and loads them into a frame without series, which has to create both. The times are
// multiples of 0.25 and the values whole numbers, so the six decimals of the file hold them
// exactly and the points can be compared for equality.
TEST_F(WatchFrameTest, PointDataRoundTrips)
{
    ASSERT_TRUE(frame.SetUpdateInterval(1));
    AddSeries(2);
    for (int t = 1; t <= 3; ++t) {
        time = 0.25f * static_cast<float>(t);
        values[0] = static_cast<float>(t * t);
        values[1] = -static_cast<float>(t);
        frame.SampleAndDraw(true);
    }
    QTemporaryDir dir;
    const QString fileName = dir.filePath("Chart");
    ASSERT_TRUE(frame.SaveToIni(fileName, true));

    TWatchFrame loaded;
    ASSERT_TRUE(loaded.LoadFromIni(fileName, true)) << loaded.GetLastError();
    ASSERT_EQ(loaded.GetWatchCount(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(SamePoints(Points(loaded, i), Points(frame, i))) << i;

    // Without the flag the points are neither written nor read.
    TWatchFrame plain;
    ASSERT_TRUE(plain.LoadFromIni(fileName, false));
    // The series themselves are still created from their sections; only their points are left out.
    EXPECT_EQ(plain.Chart1->Series(0)->Count(), 0);

    // A Y list that ends first leaves the series empty; one that is longer is cut.
    TWatchFrame partial;
    // Section 0 has three X values but two Y values and gets no point at all. Section 1 has two X
    // and three Y values, so it gets (1, 4) and (2, 5) and the 6 is dropped.
    ASSERT_TRUE(partial.LoadSettingsText("[0]\nXDATA=1|2|3|\nYDATA=4|5|\n\n"
                                         "[1]\nXDATA=1|2|\nYDATA=4|5|6|\n",
                                         true));
    EXPECT_EQ(partial.Chart1->Series(0)->Count(), 0);
    EXPECT_TRUE(SamePoints(Points(partial, 1), {{1, 4}, {2, 5}}));
    EXPECT_FALSE(partial.LoadSettingsText("[2]\nXDATA=1|x|\nYDATA=1|2|\n", true));
    // The word "x" in the list refuses the whole text, so section 2 does not become a third
    // series.
    EXPECT_EQ(partial.GetWatchCount(), 2);
}

// C's "%f" writes a value that is not finite as "inf", "-inf" or "nan": a file the chart wrote
// reads back with those points.
TEST_F(WatchFrameTest, PointsThatAreNotFiniteRoundTrip)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    AddSeries(1);
    Platform::ChartSeries& series = *frame.Chart1->Series(0);
    // Adds the points to the series directly, past the sampling and its envelope, so that exactly
    // these four are saved. They keep the order in which they were added, even with an infinite X
    // before a finite one.
    series.AddPoint(0.5, inf);
    series.AddPoint(1.0, -inf);
    series.AddPoint(inf, 2.0);
    series.AddPoint(2.0, std::numeric_limits<double>::quiet_NaN());
    QTemporaryDir dir;
    const QString fileName = dir.filePath("Chart");
    ASSERT_TRUE(frame.SaveToIni(fileName, true));
    EXPECT_NE(ReadAll(fileName).toStdString().find("YDATA=inf|-inf|2.000000|"), std::string::npos);

    TWatchFrame loaded;
    ASSERT_TRUE(loaded.LoadFromIni(fileName, true)) << loaded.GetLastError();
    const std::vector<Point> points = Points(loaded, 0);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_TRUE(SamePoints({points.begin(), points.begin() + 3}, {{0.5, inf}, {1.0, -inf}, {inf, 2.0}}));
    // The last point is checked by itself because its NaN would make any comparison of whole
    // points fail.
    EXPECT_EQ(points[3].X, 2.0);
    EXPECT_TRUE(std::isnan(points[3].Y));
    // Other words are no numbers.
    EXPECT_FALSE(loaded.LoadSettingsText("[5]\nXDATA=1|infinity|\nYDATA=1|2|\n", true));
    // C's strtod reads "infinity" as a number and takes "nan" out of "nanx". Handing the words to
    // it without further checks would let both of these lists through.
    EXPECT_FALSE(loaded.LoadSettingsText("[5]\nXDATA=1|2|\nYDATA=1|nanx|\n", true));
}

TEST_F(WatchFrameTest, ProgressIsReportedToAVisibleDialog)
{
    TShowProgressBarForm progress;
    progress.show();
    progress.SetLineText(1, "Saving");
    frame.SetProgressForm(&progress);
    AddSeries(3);
    QTemporaryDir dir;
    ASSERT_TRUE(frame.SaveToIni(dir.filePath("Chart"), false));
    // The caption set beforehand is kept as a prefix, and the legend of the series being saved
    // replaces that of the one before. After three series it ends with S2 alone, and the bar
    // stands at 3 of 3.
    EXPECT_EQ(progress.GetLineText(1), "Saving - S2:");
    EXPECT_EQ(progress.ProgressBar1->maximum(), 3);
    EXPECT_EQ(progress.ProgressBar1->value(), 3);
}

TEST(WatchFramePictures, ExtensionIsAddedUnlessTheNameEndsInIt)
{
    struct Case {
        const char* Chosen;
        std::int32_t Type;
        const char* Expected;
    };
    // The check looks at the last letters of the name, not for a dot, so "graphbmp" is taken to
    // have its extension already. It respects case, so "graph.BMP" gets a second ending, and the
    // extension of the other picture type does not count either.
    const Case cases[] = {
        {"graph", TWatchFrame::BitmapPicture, "graph.bmp"},
        {"graph.bmp", TWatchFrame::BitmapPicture, "graph.bmp"},
        {"graph.BMP", TWatchFrame::BitmapPicture, "graph.BMP.bmp"},
        {"graphbmp", TWatchFrame::BitmapPicture, "graphbmp"},
        {"graph", TWatchFrame::MetafilePicture, "graph.emf"},
        {"graph.emf", TWatchFrame::MetafilePicture, "graph.emf"},
        {"graph.bmp", TWatchFrame::MetafilePicture, "graph.bmp.emf"},
        {"/tmp/Частоты нейронов", TWatchFrame::MetafilePicture, "/tmp/Частоты нейронов.emf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWatchFrame::PictureFileName(QString::fromUtf8(c.Chosen), c.Type),
                  QString::fromUtf8(c.Expected))
            << c.Chosen;
}

namespace {

// A pen colour and the points of every polyline of an enhanced metafile; false unless the
// whole file is a well-formed record sequence from header to end-of-file record.
struct MetafileLine {
    // Stored as in the metafile, with red in the lowest byte, so pure red reads as 0x0000FF.
    std::uint32_t PenColor = 0;
    std::uint32_t Points = 0;
};

::testing::AssertionResult ReadMetafile(const QByteArray& data, std::vector<MetafileLine>& lines)
{
    // Puts four bytes together with the lowest first, as the format stores them, whatever the byte
    // order or alignment of the machine. The bytes 20 45 4D 46 give 0x464D4520. It checks no
    // bounds, so the caller has to know that four bytes are there.
    const auto u32 = [&](qsizetype at) {
        std::uint32_t value = 0;
        for (int k = 3; k >= 0; --k)
            value = (value << 8) | static_cast<std::uint8_t>(data[at + k]);
        return value;
    };
    // The size is tested first, so the reads of the header fields up to offset 52 stay inside the
    // data.
    if (data.size() < 108 || u32(0) != 1 || u32(40) != 0x464D4520)
        return ::testing::AssertionFailure() << "no EMF header";
    if (u32(48) != static_cast<std::uint32_t>(data.size()))
        return ::testing::AssertionFailure() << "header size differs from the file's";
    // Maps the handle of each existing pen to its colour. Polylines do not carry a colour of their
    // own, so it has to be followed through creation, selection and deletion.
    std::map<std::uint32_t, std::uint32_t> penColors;
    std::uint32_t pen = 0;
    std::uint32_t records = 0;
    std::uint32_t last = 0;
    for (qsizetype at = 0; at < data.size();) {
        // Type and size take eight bytes, which must be present before either is read.
        if (at + 8 > data.size())
            return ::testing::AssertionFailure() << "cut record at " << at;
        const std::uint32_t type = u32(at), size = u32(at + 4);
        // The lower limit of 8 also guarantees that the loop moves forward: a size of 0 would
        // leave it at the same record for good.
        if (size < 8 || size % 4 != 0 || at + size > data.size())
            return ::testing::AssertionFailure() << "bad record size at " << at;
        // The pen description starts at offset 28 with style, width and brush style, four bytes
        // each, so its colour is at 28 + 12 = 40. The fixed part ends at 52, hence the size
        // required.
        if (type == 95 && size >= 52)  // EMR_EXTCREATEPEN
            penColors[u32(at + 8)] = u32(at + 40);
        if (type == 40)  // EMR_DELETEOBJECT: the handle may come back as another object
            penColors.erase(u32(at + 8));
        // Fonts and brushes are selected by the same record. A handle that is not a known pen
        // leaves the current pen unchanged.
        if (type == 37)  // EMR_SELECTOBJECT
            pen = penColors.count(u32(at + 8)) ? u32(at + 8) : pen;
        // Both kinds of polyline differ in the width of their coordinates but have the number of
        // points at offset 24, after the record head and the bounding rectangle. Without a known
        // pen the map supplies colour 0.
        if (type == 4 || type == 87)  // EMR_POLYLINE, EMR_POLYLINE16
            lines.push_back({penColors[pen], u32(at + 24)});
        ++records;
        last = type;
        at += size;
    }
    // The header states the number of records, itself included. Together with the closing record
    // of type 14 this shows that the file was written to its end.
    if (records != u32(52) || last != 14)
        return ::testing::AssertionFailure() << "record count or end-of-file record wrong";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(WatchFrameTest, PicturesHoldTheChart)
{
    // Larger than the least picture size in both directions, so the bitmap has to come out at
    // exactly the size of the window.
    frame.resize(1101, 450);
    ASSERT_TRUE(frame.SetUpdateInterval(1));
    AddSeries(1);
    // A strong red sets the series apart from the axes and the grid when its line is looked for in
    // the metafile.
    frame.SetWatchColor(0, RgbColor(255, 0, 0));
    for (int t = 1; t <= 6; ++t) {
        time = static_cast<float>(t);
        values[0] = static_cast<float>(t % 3);
        frame.SampleAndDraw(true);
    }
    QTemporaryDir dir;
    EXPECT_FALSE(frame.SaveToBitmap(""));
    EXPECT_FALSE(frame.SaveToMetafile(""));
    EXPECT_FALSE(frame.SaveToBitmap(dir.filePath("missing/graph.bmp").toStdString()));
    EXPECT_FALSE(frame.GetLastError().empty());

    ASSERT_TRUE(frame.SavePictureAs(dir.filePath("graph"), TWatchFrame::BitmapPicture));
    const QImage image(dir.filePath("graph.bmp"));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1101, 450));

    ASSERT_TRUE(frame.SavePictureAs(dir.filePath("graph"), TWatchFrame::MetafilePicture));
    std::vector<MetafileLine> lines;
    EXPECT_TRUE(IsValidMetafile(ReadAll(dir.filePath("graph.emf"))));
    ASSERT_TRUE(ReadMetafile(ReadAll(dir.filePath("graph.emf")), lines));
    // Two points or more make a visible line. The check asks for one such polyline in the colour
    // of the series, not for an exact number, as the drawing may be split into several.
    const bool seriesLine = std::any_of(lines.begin(), lines.end(), [](const MetafileLine& l) {
        return l.PenColor == 0x0000FFu && l.Points >= 2;
    });
    EXPECT_TRUE(seriesLine);
}

// A chart squeezed in its window (the sources chart of a small window) is saved at the size at
// which it and its legend read, and wide enough for its longest legend entry, whichever side
// the legend is on.
TEST_F(WatchFrameTest, PicturesAreNeverTooSmallToReadNorCutTheLegend)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("graph.bmp");
    // Builds "N+N2+N3" and so on up to N60, 229 characters, so that the legend entry and not the
    // window decides the width.
    std::string members = "N";
    for (int n = 2; n <= 60; ++n)
        members += "+N" + std::to_string(n);
    struct Case {
        const char* Name;
        QSize Window;
        std::string Legend;
        std::int32_t Position;
        QSize Least;  // at least; the legend may ask for more
    };
    const Case cases[] = {
        {"squeezed", {800, 95}, "LifeControl.PGenerator[0:0]", 5, {1001, 415}},
        {"large stays", {1300, 600}, "LifeControl.PGenerator[0:0]", 5, {1300, 600}},
        {"long entry below", {800, 470}, members, 5, {1001, 470}},
        {"long entry beside", {800, 470}, members, 2, {1001, 470}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TWatchFrame f;
        f.SetTimeSource(&time);
        f.resize(c.Window);
        ASSERT_TRUE(AddVariableWatch(&f, c.Legend, &values[0], 100, 0, 0, 0));
        f.SetLegendPosition(c.Position);
        f.SampleAndDraw(false);
        ASSERT_TRUE(f.SaveToBitmap(file.toStdString()));
        const QImage image(file);
        EXPECT_GE(image.width(), c.Least.width());
        EXPECT_GE(image.height(), c.Least.height());
        const int entry = f.Chart1->LegendEntryWidth();
        // With position 5 the legend lies below the plot and needs the width of its entry. With
        // position 2 it stands beside the plot, which must keep at least half the least picture
        // width for itself.
        EXPECT_GE(image.width(), c.Position == 5 ? entry : entry + Platform::Chart::MinPictureWidth / 2);
        // The short legend of 27 characters fits, so the width is known exactly; the long one may
        // widen the picture by an amount that depends on the font.
        if (c.Legend.size() < 40) {
            EXPECT_EQ(image.width(), c.Least.width());
        }
        // The legend can add width but no height: 95 is raised to the least height, while 470 and
        // 600 stay.
        EXPECT_EQ(image.height(), std::max(c.Window.height(), Platform::Chart::MinPictureHeight));
    }
}

// A drawing marks the chart for rendering instead of rendering it. The 500 calls on a frame that
// is not shown therefore cost no render, and showing it brings exactly one for all of them.
TEST_F(WatchFrameTest, DrawingOnlyQueuesARenderOfAVisibleChart)
{
    AddSeries(3);
    const int start = frame.Chart1->ReplotCount();
    for (int k = 0; k < 500; ++k) {
        time = static_cast<float>(k);
        frame.SampleAndDraw(false);
    }
    EXPECT_EQ(frame.Chart1->ReplotCount(), start);
    EXPECT_TRUE(frame.Chart1->IsReplotPending());
    frame.show();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.Chart1->IsReplotPending(); }));
    EXPECT_EQ(frame.Chart1->ReplotCount(), start + 1);

    // A drawing that changes no series queues nothing: hidden series, or nothing sampled.
    for (std::int32_t i = 0; i < frame.GetWatchCount(); ++i)
        frame.SetWatchVisible(i, false);
    // Hiding the series queues a render of its own. It has to be finished first, or the check
    // after the next drawing would see that one still pending.
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.Chart1->IsReplotPending(); }));
    frame.SampleAndDraw(false);
    EXPECT_FALSE(frame.Chart1->IsReplotPending());
    frame.SetWatchVisible(0, true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return !frame.Chart1->IsReplotPending(); }));
    frame.SampleAndDraw(false);  // the envelope of series 0 kept growing while it was hidden
    EXPECT_TRUE(frame.Chart1->IsReplotPending());
}

// Positions run from 0 to 5, and a new frame starts with 5. Values outside, here 6 and -1, are
// ignored and leave the last valid position 2 in place.
TEST_F(WatchFrameTest, LegendPositionsAndMenu)
{
    EXPECT_EQ(frame.GetLegendPosition(), 5);
    for (std::int32_t mode = 0; mode <= 5; ++mode) {
        frame.SetLegendPosition(mode);
        EXPECT_EQ(frame.GetLegendPosition(), mode);
    }
    frame.SetLegendPosition(2);
    frame.SetLegendPosition(6);
    frame.SetLegendPosition(-1);
    EXPECT_EQ(frame.GetLegendPosition(), 2);
    frame.SetLegendVisible(false);
    EXPECT_FALSE(frame.GetLegendVisible());
    frame.SetXAxisTitle("Время, с");
    EXPECT_EQ(frame.GetXAxisTitle(), "Время, с");
    frame.SetYAxisLabels(false);
    EXPECT_FALSE(frame.GetYAxisLabels());
    EXPECT_TRUE(frame.GetXAxisLabels());

    EXPECT_EQ(frame.N1->text(), QStringLiteral("Управление"));
    EXPECT_EQ(frame.bmp1->text(), QStringLiteral("Сохранить график"));
    frame.N1->trigger();  // no series manager yet: nothing happens
    TWatchFrame* shownFor = nullptr;
    // The handler belongs to the class and not to one frame, so it receives the frame whose menu
    // was used.
    TWatchFrame::SetSeriesControlHandler([&](TWatchFrame& f) { shownFor = &f; });
    frame.N1->trigger();
    EXPECT_EQ(shownFor, &frame);
    // The handler refers to a local variable of this test and would outlive it, so it is removed
    // before the test ends.
    TWatchFrame::SetSeriesControlHandler(nullptr);
}

// A legend two lines high at the chart's lower edge keeps its whole border, on screen and in
// pictures.
TEST(WatchFrameLegend, BorderStaysInsideTheChart)
{
    TWatchFrame frame;
    // At this width the nine entries do not fit on one line, and the small height brings the
    // legend close to the chart's lower edge.
    frame.resize(997, 323);
    float time = 0;
    float values[9] = {};
    frame.SetTimeSource(&time);
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(AddVariableWatch(&frame, std::string("N") + std::to_string(i) + ".Vesplin[1:0]", &values[i],
                                     100, 0, 0, 0));
    frame.show();
    const QImage picture = frame.Chart1->ToImage();
    const auto* plot = frame.Chart1->findChild<QCustomPlot*>();
    ASSERT_NE(plot, nullptr);
    const QRect legend = plot->legend->outerRect();
    // Makes sure that the legend really wrapped. With a single line the test would pass without
    // having checked the case it is meant for.
    ASSERT_GT(legend.height(), 30);  // two lines
    // The lowest dark line across the legend's middle is its border, inside the picture.
    int lowest = -1;
    // Looks at 40 pixels around the legend's middle in each row and keeps the last row that is
    // dark throughout. Text leaves gaps between its letters, so a full dark row is the border. If
    // there is none, lowest stays -1 and the check below fails.
    for (int y = legend.top(); y < picture.height(); ++y) {
        bool dark = true;
        for (int x = legend.center().x() - 20; x < legend.center().x() + 20; ++x)
            dark = dark && qGray(picture.pixel(x, y)) < 160;
        if (dark)
            lowest = y;
    }
    // The bottom of a QRect is its last row, so a border that was cut off would leave the lowest
    // dark row above it.
    EXPECT_GE(lowest, legend.bottom());
    EXPECT_LT(lowest, picture.height());
}
