#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "KernelTestComponents.h"

namespace GLIMO::test {
namespace {

using Utilities::LongIdT;

template <class T>
T* AddReady(NAContainer& owner, const std::string& name)
{
    T* component = AddNew<T>(owner, name);
    if (component)
        component->SetDefaults();
    return component;
}

// Net holds items P (two outputs) and Q, sub-net S holding items X and Y, and connector H
// holding a plain container; ids P 1, Q 2, S 3 (X 1, Y 2), H 4.
class NetFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        Net.SetDefaults();
        P = AddReady<TestItem>(Net, "P");
        Q = AddReady<TestItem>(Net, "Q");
        S = AddReady<TestNet>(Net, "S");
        X = AddReady<TestItem>(*S, "X");
        Y = AddReady<TestItem>(*S, "Y");
        H = AddReady<TestHolder>(Net, "H");
        ASSERT_TRUE(P && Q && S && X && Y && H);
        ASSERT_NE(AddNew<TestContainer>(*H, "Plain"), nullptr);
        P->NumOutputs = 2;
    }

    LinksListT Links() const
    {
        LinksListT list;
        Net.CollectAllLinks(list, &Net);
        return list;
    }

    // P.0 -> Q.0, P.1 -> S.X.0, S.X -> S.Y, S.Y -> P (next free), Q -> S (the sub-net's own
    // input), P.0 -> H.
    void LinkAll()
    {
        ASSERT_TRUE(Net.LinkByPath("P", 0, "Q", 0));
        ASSERT_TRUE(Net.Link({{1}, 1}, {{3, 1}, 0}));
        ASSERT_TRUE(Net.LinkByPath("S.X", 0, "S.Y", 0));
        ASSERT_TRUE(Net.LinkByPath("S.Y", 0, "P", -1));
        ASSERT_TRUE(Net.LinkByPath("Q", 0, "S", 0));
        ASSERT_TRUE(Net.LinkByPath("P", 0, "H", 0));
    }

    TestNet Net{"Net"};
    TestItem* P = nullptr;
    TestItem* Q = nullptr;
    TestNet* S = nullptr;
    TestItem* X = nullptr;
    TestItem* Y = nullptr;
    TestHolder* H = nullptr;
};

TEST_F(NetFixture, LinksByIdPathsAndDottedPaths)
{
    LinkAll();
    const LinksListT expected{
        {{{1}, 0}, {{2}, 0}},       {{{1}, 0}, {{4}, 0}},       {{{1}, 1}, {{3, 1}, 0}},
        {{{2}, 0}, {{3}, 0}},       {{{3, 1}, 0}, {{3, 2}, 0}}, {{{3, 2}, 0}, {{1}, 0}},
    };
    EXPECT_EQ(Links(), expected);
    EXPECT_EQ(S->InputAt(0).Item, Q);

    // Collecting again adds nothing.
    LinksListT list = Links();
    Net.CollectAllLinks(list, &Net);
    EXPECT_EQ(list, expected);

    // A nested connector whose inputs are all taken gets a new one.
    ASSERT_TRUE(Net.LinkByPath("Q", 0, "S.X", -1));
    EXPECT_EQ(X->GetNumInputs(), 2u);
    EXPECT_EQ(X->InputAt(1).Item, Q);
}

TEST_F(NetFixture, BadEndsChangeNothing)
{
    LinkAll();
    const LinksListT before = Links();
    const struct {
        const char* item;
        const char* connector;
    } byPath[] = {
        {"Nothing", "Q"}, {"P", "Nothing"}, {"H.Plain", "Q"}, {"P", "H.Plain"}, {"", "Q"},
        {"P", "S..X"},
    };
    for (const auto& c : byPath)
        EXPECT_FALSE(Net.LinkByPath(c.item, 0, c.connector, 0)) << c.item << " " << c.connector;
    EXPECT_FALSE(Net.Link({{9}, 0}, {{2}, 0}));
    EXPECT_FALSE(Net.Link({{1}, 0}, {{}, 0}));
    EXPECT_FALSE(Net.Link({{1}, 5}, {{2}, 1}));
    EXPECT_FALSE(Net.Unlink(LongIdT{4}, LongIdT{2}));
    EXPECT_FALSE(Net.UnlinkComponent(LongIdT{4, 1}));
    EXPECT_EQ(Links(), before);
}

TEST_F(NetFixture, UnlinkingBreaksEveryLinkBetweenTheEnds)
{
    LinkAll();
    ASSERT_TRUE(Net.LinkByPath("P", 1, "Q", 1));
    ASSERT_TRUE(Net.Unlink({1}, {2}));
    EXPECT_EQ(Q->InputAt(0).Item, nullptr);
    EXPECT_EQ(Q->InputAt(1).Item, nullptr);
    EXPECT_EQ(Links().count({{1}, 0}), 1u);

    ASSERT_TRUE(Net.UnlinkByPath("S.X", 0, "S.Y", 0));
    EXPECT_EQ(Y->InputAt(0).Item, nullptr);

    // An item's every link goes, both ways.
    ASSERT_TRUE(Net.UnlinkComponent({1}));
    EXPECT_EQ(P->ReaderCount(0) + P->ReaderCount(1), 0u);
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(P->GetNumInputs()); ++i)
        EXPECT_EQ(P->InputAt(i).Item, nullptr);
    EXPECT_EQ(Links(), (LinksListT{{{{2}, 0}, {{3}, 0}}}));

    LinkAll();
    const LinksListT all = Links();
    EXPECT_TRUE(Net.UnlinkAll(all));
    EXPECT_TRUE(Links().empty());
    EXPECT_FALSE(Net.UnlinkAll(LinksListT{{{{9}, 0}, {{2}, 0}}}));
}

TEST_F(NetFixture, UnlinkEverythingKeepsTheSubNetsOwnEnds)
{
    LinkAll();
    // Links across the boundary of a sub-net's own inputs stay with the sub-net, seen from
    // inside it; everything among the members goes.
    S->UnlinkEverything();
    EXPECT_EQ(Y->InputAt(0).Item, nullptr);
    EXPECT_EQ(S->InputAt(0).Item, Q);

    auto outside = std::make_unique<TestItem>("Outside");
    outside->SetDefaults();
    ASSERT_TRUE(Q->ConnectReader(outside.get(), 0, 0));
    Net.UnlinkOutside(&Net);
    EXPECT_EQ(outside->InputAt(0).Item, nullptr);
    EXPECT_EQ(S->InputAt(0).Item, Q);

    Net.UnlinkEverything();
    EXPECT_TRUE(Links().empty());
}

TEST_F(NetFixture, CopyingANetCopiesItsLinks)
{
    LinkAll();
    const LinksListT source = Links();

    std::unique_ptr<NAContainer> copy = Net.Clone("Copy", nullptr, false);
    auto* net = dynamic_cast<TestNet*>(copy.get());
    ASSERT_NE(net, nullptr);
    LinksListT copied;
    net->CollectAllLinks(copied, net);
    EXPECT_EQ(copied, source);
    EXPECT_NE(net->ChildByPath("S.X"), X);
    EXPECT_EQ(static_cast<NADItem*>(net->ChildByPath("S.Y"))->InputAt(0).Item,
              net->ChildByPath("S.X"));

    // Into a net that already has members: those the source lacks go, the others are replaced,
    // and the target's old links go with them.
    TestNet target("Target");
    target.SetDefaults();
    for (const char* name : {"Old", "Old2", "Old3", "Old4", "Old5"})
        AddReady<TestItem>(target, name);
    auto* first = static_cast<TestItem*>(target.ChildByName("Old"));
    auto outside = std::make_unique<TestItem>("Outside");
    outside->SetDefaults();
    ASSERT_TRUE(first->ConnectReader(outside.get(), 0, 0));
    Net.CopyInto(&target, nullptr, false);
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < target.ChildCount(); ++i)
        names.push_back(target.ChildAt(i)->GetName());
    EXPECT_EQ(names, (std::vector<std::string>{"P", "Q", "S", "H"}));
    EXPECT_EQ(outside->InputAt(0).Item, nullptr);
    EXPECT_FALSE(Net.CopyInto(P, nullptr, false));
}

// Every link inside a net with both ends as dotted name paths, so that nets whose members
// have other ids compare.
std::vector<std::string> NamedLinks(const NANet& net)
{
    LinksListT list;
    net.CollectAllLinks(list, &net);
    std::vector<std::string> named;
    for (const auto& [item, connector] : list) {
        const NAContainer* from = net.ChildByIdPath(item.Id);
        const NAContainer* to = net.ChildByIdPath(connector.Id);
        named.push_back((from ? from->PathName(&net) : "?") + "." + std::to_string(item.Index) +
                        " -> " + (to ? to->PathName(&net) : "?") + "." +
                        std::to_string(connector.Index));
    }
    std::sort(named.begin(), named.end());
    return named;
}

// A copy that cannot keep its original's id takes a new one, which a later original may
// have: that later copy then replaced the earlier one, and the links were replayed by ids.
TEST_F(NetFixture, CopyingIntoANetWithMembersKeepsEveryCopyAndLink)
{
    LinkAll();
    const std::vector<std::string> source = NamedLinks(Net);
    ASSERT_EQ(source.size(), 6u);
    for (const int members : {1, 2, 3, 6}) {
        SCOPED_TRACE(members);
        TestNet target("Target");
        target.SetDefaults();
        for (int i = 0; i < members; ++i)
            AddReady<TestItem>(target, "Old");
        ASSERT_TRUE(Net.CopyInto(&target, nullptr, false));
        std::vector<std::string> names;
        for (std::uint32_t i = 0; i < target.ChildCount(); ++i)
            names.push_back(target.ChildAt(i)->GetName());
        EXPECT_EQ(names, (std::vector<std::string>{"P", "Q", "S", "H"}));
        EXPECT_EQ(NamedLinks(target), source);
        EXPECT_NE(target.ChildByPath("S.X"), nullptr);
    }
}

// Restoring defaults reset every connector to one input and every item to one output, and
// so cut the links to the others.
TEST_F(NetFixture, DefaultsKeepEveryLinkAndTheInputsAndOutputsItUses)
{
    LinkAll();
    ASSERT_TRUE(Net.LinkByPath("Q", 0, "P", -1));
    H->NumInputs = 4;
    Q->NumOutputs = 3;
    const std::vector<std::string> before = NamedLinks(Net);
    ASSERT_EQ(P->FindInputOf(Q).second, 1);

    EXPECT_TRUE(Net.SetDefaults());
    EXPECT_EQ(NamedLinks(Net), before);
    EXPECT_EQ(P->GetNumInputs(), 2u);
    EXPECT_EQ(P->GetNumOutputs(), 2u);
    EXPECT_EQ(H->GetNumInputs(), 1u);
    EXPECT_EQ(Q->GetNumOutputs(), 1u);
    // Typed counts still cut what lies past them.
    P->NumInputs = 1;
    EXPECT_FALSE(P->ReadsItem(Q));
}

TEST_F(NetFixture, AChildLeavingTheNetKeepsOnlyItsLinksToSiblings)
{
    LinkAll();
    auto outside = std::make_unique<TestItem>("Outside");
    outside->SetDefaults();
    ASSERT_TRUE(X->ConnectReader(outside.get(), 0, 0));
    ASSERT_TRUE(X->ConnectReader(S, 0, -1));

    std::unique_ptr<NAContainer> leaving = S->ExtractChild(X);
    ASSERT_EQ(leaving.get(), X);
    EXPECT_EQ(outside->InputAt(0).Item, nullptr);
    EXPECT_FALSE(S->ReadsItem(X));
    EXPECT_EQ(Y->InputAt(0).Item, X);
    EXPECT_EQ(X->InputAt(0).Item, P);

    // Destroyed outside the net, it takes the remaining links with it.
    leaving.reset();
    EXPECT_EQ(Y->InputAt(0).Item, nullptr);
    EXPECT_EQ(P->ReaderCount(1), 0u);
}

}  // namespace
}  // namespace GLIMO::test
