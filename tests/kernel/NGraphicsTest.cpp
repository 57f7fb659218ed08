/*
 * Checks how NGraphics lays out the children of a net in a grid and what it paints, partly through
 * its description records and partly by reading single pixels back from a bitmap in memory. Tests
 * hand the canvas to the drawing before the net, so that the layout knows its size. Those that
 * read pixels of a net then take the canvas away and give it back, and examine the picture painted
 * on its return.
 */
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "KernelTestComponents.h"
#include "kernel/NGraphics.h"
#include "utilities/UBitmap.h"
#include "utilities/UGraphics.h"

namespace GLIMO::test {
namespace {

using Utilities::UBitmapColor;

// A 1024 x 768 canvas painted black, so that the drawing's white shows.
class NGraphicsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Canvas.SetSize(1024, 768, 3);
        ASSERT_TRUE(Graphics.SetCanvas(&Canvas));
    }

    UBitmapColor At(int x, int y) const
    {
        // Rows start GetLineByteLength() bytes apart, which need not be 3 * 1024, and a pixel
        // takes three bytes within its row. Callers keep x below 1024 and y below 768.
        const std::uint8_t* p = Canvas.GetData() + y * Canvas.GetLineByteLength() + x * 3;
        return {p[0], p[1], p[2]};
    }

    void AddItems(const std::vector<std::string>& names)
    {
        for (const auto& name : names) {
            TestItem* item = AddNew<TestItem>(Net, name);
            ASSERT_NE(item, nullptr);
            item->SetDefaults();
        }
    }

    // Members are destroyed in reverse order, so the drawing goes first, while the net, graphics
    // and bitmap it was given still exist.
    Utilities::UBitmap Canvas;
    Utilities::UGraphics Graphics;
    TestNet Net{"Net"};
    NGraphics Drawing;
};

TEST_F(NGraphicsTest, GridOfZeroOneThreeFourAndFiveChildren)
{
    struct Case {
        int Children, Columns, Rows;
    };
    // An empty net still has one cell. Five children no longer fit 2 x 2 and get 4 x 2, which
    // leaves three of the eight cells empty.
    const Case cases[] = {{0, 1, 1}, {1, 1, 1}, {3, 3, 1}, {4, 2, 2}, {5, 4, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Children);
        TestNet net("Net");
        for (int i = 0; i < c.Children; ++i) {
            std::string name = "C";
            name += std::to_string(i);
            ASSERT_NE(AddNew<TestItem>(net, name), nullptr);
        }
        NGraphics drawing;
        drawing.SetCanvas(&Graphics);
        ASSERT_TRUE(drawing.SetNet(&net));
        EXPECT_EQ(drawing.GetColumns(), c.Columns);
        EXPECT_EQ(drawing.GetRows(), c.Rows);
        EXPECT_EQ(drawing.GetDescriptions().size(), static_cast<std::size_t>(c.Children));
        drawing.SetNet(nullptr);
        EXPECT_TRUE(drawing.GetDescriptions().empty());
    }
}

TEST_F(NGraphicsTest, CentresOfATwoByTwoGridInNameOrder)
{
    // Added out of name order, so that a layout by order of addition would put D, not A, in the
    // first cell.
    AddItems({"D", "B", "A", "C"});
    Drawing.SetCanvas(&Graphics);
    Drawing.SetNet(&Net);
    struct Expected {
        const char* Name;
        int Index, Column, Row, X, Y;
    };
    // A cell is 1024 / 2 = 512 wide and 768 / 2 = 384 high, with its centre half a cell in. C has
    // index 2, so column 2 % 2 = 0 and row 2 / 2 = 1, which gives x = 256 and y = 384 + 192 = 576.
    const Expected expected[] = {{"A", 0, 0, 0, 256, 192},
                                 {"B", 1, 1, 0, 768, 192},
                                 {"C", 2, 0, 1, 256, 576},
                                 {"D", 3, 1, 1, 768, 576}};
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.Name);
        const NVDescription& record = Drawing.GetDescriptions().at(Net.ChildIdByName(e.Name));
        EXPECT_EQ(record.Header, e.Name);
        EXPECT_EQ(record.Index, e.Index);
        EXPECT_EQ(record.Column, e.Column);
        EXPECT_EQ(record.Row, e.Row);
        EXPECT_EQ(record.CenterX, e.X);
        EXPECT_EQ(record.CenterY, e.Y);
        EXPECT_EQ(record.Radius, 10);
        EXPECT_EQ(record.Kind, NVDescription::ItemKind);
        EXPECT_EQ(record.ComponentId, InvalidId);
    }
}

TEST_F(NGraphicsTest, ShapesByKindOfChild)
{
    ASSERT_NE(AddNew<TestNet>(Net, "Sub"), nullptr);
    ASSERT_NE(AddNew<TestConnector>(Net, "Plain"), nullptr);
    ASSERT_NE(AddNew<TestItem>(Net, "Item"), nullptr);
    // The layout takes the canvas's size, so the canvas comes first and again after the net.
    Drawing.SetCanvas(&Graphics);
    Drawing.SetNet(&Net);
    const auto& records = Drawing.GetDescriptions();
    EXPECT_EQ(records.at(Net.ChildIdByName("Sub")).Radius, 15);
    EXPECT_EQ(records.at(Net.ChildIdByName("Sub")).Kind, NVDescription::NetKind);
    EXPECT_EQ(records.at(Net.ChildIdByName("Plain")).Radius, 30);
    EXPECT_EQ(records.at(Net.ChildIdByName("Plain")).Kind, NVDescription::OtherKind);
    EXPECT_EQ(records.at(Net.ChildIdByName("Item")).Radius, 10);

    // Painted when the canvas comes after the net: the sub-net's centre in its own colour,
    // inside a ring of the second colour.
    Drawing.SetCanvas(nullptr);
    Drawing.SetCanvas(&Graphics);
    const NVDescription& sub = records.at(Net.ChildIdByName("Sub"));
    EXPECT_EQ(At(sub.CenterX, sub.CenterY), sub.Color);
    EXPECT_EQ(At(sub.CenterX + sub.Radius, sub.CenterY), sub.RingColor);
    const NVDescription& item = records.at(Net.ChildIdByName("Item"));
    // An item has the two colours the other way round from a net: the ring colour in the middle,
    // its own colour on the rim.
    EXPECT_EQ(At(item.CenterX, item.CenterY), item.RingColor);
    EXPECT_EQ(At(item.CenterX + item.Radius, item.CenterY), item.Color);
}

TEST_F(NGraphicsTest, WithoutANetOnlyTheBackgroundIsPainted)
{
    Drawing.SetCanvas(&Graphics);
    // Steps of 7 and 5 sample 110 rows of 205 pixels. ASSERT ends the test at the first wrong one,
    // which avoids thousands of messages.
    for (int y = 0; y < 768; y += 7)
        for (int x = 0; x < 1024; x += 5)
            ASSERT_EQ(At(x, y), (UBitmapColor{255, 255, 255})) << x << ", " << y;
}

TEST_F(NGraphicsTest, ABarOfTenPercentFillsATenthOfItsWidth)
{
    AddItems({"A"});
    Drawing.SetCanvas(&Graphics);
    Drawing.SetNet(&Net);
    Drawing.SetCanvas(nullptr);
    Drawing.SetCanvas(&Graphics);
    const NVDescription& a = Drawing.GetDescriptions().begin()->second;
    // Bar 1 lies below the circle: 2r = 20 pixels wide, r / 2 = 5 high, value 10.
    const int left = a.CenterX - a.Radius, top = a.CenterY + a.Radius + a.LineWidth;
    const UBitmapColor blue{255, 0, 0}, white{255, 255, 255};
    // Row 2 of rows 0 to 4, clear of the bar's top and bottom outline. Ten percent of 20 pixels is
    // 2, so left and left + 1 are blue; white follows up to left + 18, left + 19 is the right
    // outline, and left + 20 lies outside the bar.
    const int row = top + 2;
    EXPECT_EQ(At(left, row), blue);
    EXPECT_EQ(At(left + 1, row), blue);
    for (int x = left + 2; x < left + 19; ++x)
        EXPECT_EQ(At(x, row), white) << x;
    EXPECT_EQ(At(left + 19, row), blue);
    EXPECT_EQ(At(left + 20, row), white);
}

TEST_F(NGraphicsTest, LinksToAChildWithoutARecordAreSkipped)
{
    AddItems({"A", "B"});
    Drawing.SetCanvas(&Graphics);
    Drawing.SetNet(&Net);
    // C joins after the layout, as the main window adds its neurons, and A feeds it.
    auto* c = AddNew<TestItem>(Net, "C");
    ASSERT_NE(c, nullptr);
    c->SetDefaults();
    auto* a = static_cast<TestItem*>(Net.ChildByName("A"));
    a->NumOutputs = 1;
    ASSERT_TRUE(Net.LinkByPath("A", 0, "C", 0));
    ASSERT_TRUE(Net.LinkByPath("A", 0, "B", 0));
    // The call succeeds but makes no record for C, as the size of 2 below shows, so the painter
    // meets a link whose far end has no position.
    EXPECT_TRUE(Drawing.OnComponentAdded(c->GetId(), 1, 0));

    Drawing.SetCanvas(nullptr);
    Drawing.SetCanvas(&Graphics);
    EXPECT_EQ(Drawing.GetDescriptions().size(), 2u);
    // The link to B is drawn: a line from A's right edge to B's left edge, red.
    const NVDescription& ra = Drawing.GetDescriptions().at(a->GetId());
    const NVDescription& rb = Drawing.GetDescriptions().at(Net.ChildIdByName("B"));
    const int middle = (ra.CenterX + ra.Radius + rb.CenterX - rb.Radius) / 2;
    EXPECT_EQ(At(middle, ra.CenterY), ra.LinkColor);
}

}  // namespace
}  // namespace GLIMO::test
