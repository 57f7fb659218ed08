/*
 * Checks the tree of named nodes in UClassRegistry: how nodes are added, named, looked up by
 * dotted path, numbered, listed and deleted, and how settings are stored in them. The state behind
 * most of the checks is Current, the node last picked by Add, Find or ChildAt, because GetData on
 * a node reads and writes the data of its Current while GetOwnData stays with the node itself. A
 * check that picks a node therefore changes what later GetData calls reach, and the order of
 * statements within a test matters. Every test builds its own trees, so none depends on another.
 */
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "utilities/UClassRegistry.h"

using Utilities::GetFullName;
using Utilities::UClassRegData;
using Utilities::UClassRegistry;

namespace {

// Uses EXPECT_TRUE because the fatal ASSERT macros return without a value and so cannot stand in a
// function that returns one.
std::unique_ptr<UClassRegistry> MakeNode(const std::string& name)
{
    auto node = std::make_unique<UClassRegistry>();
    EXPECT_TRUE(node->SetName(name)) << name;
    return node;
}

std::vector<std::string> ChildNames(const UClassRegistry& node)
{
    // Starts empty because GetChildNames appends, so the result holds this node's children and
    // nothing else.
    std::vector<std::string> names;
    node.GetChildNames(names);
    return names;
}

// Full names of every node below top, depth first in sorted order. Moves Current of the nodes
// walked, so tests check Current before calling it.
void CollectPaths(UClassRegistry& top, UClassRegistry& node, std::vector<std::string>& paths)
{
    for (std::int32_t i = 0; i < node.ChildCount(); ++i) {
        UClassRegistry* child = node.ChildAt(i);
        // The path goes in before the descent, so a parent precedes its children: A, A.B, A.B.C,
        // A.B.D. The recursion suits small trees only; the deep-path test does not use this
        // helper.
        paths.push_back(GetFullName(child, &top));
        CollectPaths(top, *child, paths);
    }
}

std::vector<std::string> AllPaths(UClassRegistry& top)
{
    std::vector<std::string> paths;
    CollectPaths(top, top, paths);
    return paths;
}

}  // namespace

TEST(UTree, NewNodeIsAnEmptyRootThatIsItsOwnCurrent)
{
    UClassRegistry tree;
    EXPECT_EQ(tree.GetName(), "Root");
    EXPECT_EQ(tree.GetParent(), nullptr);
    EXPECT_EQ(tree.GetCurrent(), &tree);
    EXPECT_EQ(tree.ChildCount(), 0);
    EXPECT_TRUE(tree.GetOwnData().empty());
    // Compares addresses, not contents: two separate empty maps would be equal as well.
    EXPECT_EQ(&tree.GetData(), &tree.GetOwnData());
}

TEST(UTree, KeepsChildrenSortedAndNumbersThemInOrderOfInsertion)
{
    UClassRegistry tree;
    for (const char* name : {"b", "a", "c"}) {
        auto child = MakeNode(name);
        // Taken before AddChild, which empties the caller's pointer when it accepts the node.
        UClassRegistry* raw = child.get();
        ASSERT_TRUE(tree.AddChild(child));
        EXPECT_EQ(child, nullptr);
        EXPECT_EQ(raw->GetParent(), &tree);
    }
    EXPECT_EQ(ChildNames(tree), (std::vector<std::string>{"a", "b", "c"}));
    // Insertion order was b, a, c, giving b the number 1, a 2 and c 3; read in sorted order a, b,
    // c that is 2, 1, 3.
    const std::int32_t expectedIds[] = {2, 1, 3};
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(tree.ChildAt(i)->GetId(), expectedIds[i]);

    // AddChild is not a look-up.
    tree.ChildAt(0);
    auto d = MakeNode("d");
    ASSERT_TRUE(tree.AddChild(d));
    EXPECT_EQ(tree.GetCurrent(), tree.Find("a"));
}

TEST(UTree, SortsNamesAsUnsignedBytesWithAPrefixFirst)
{
    UClassRegistry tree;
    for (const char* name : {"b", "ab", "Я", "a", "B", "z", "a b", "Z1"})
        ASSERT_NE(tree.Add(name), nullptr) << name;
    // The space (0x20) in "a b" sorts before the b (0x62) in "ab", and capitals come before small
    // letters. In UTF-8 the Cyrillic letter begins with 0xD0, which as a signed char would be
    // negative and come first instead of last.
    EXPECT_EQ(ChildNames(tree),
              (std::vector<std::string>{"B", "Z1", "a", "a b", "ab", "b", "z", "Я"}));
}

TEST(UTree, GetChildNamesAppendsToWhatTheVectorHolds)
{
    UClassRegistry tree;
    tree.Add("y");
    tree.Add("x");
    std::vector<std::string> names{"kept"};
    tree.GetChildNames(names);
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "x", "y"}));
}

TEST(UTree, AddChildRefusesASiblingsNameAndTheCallerKeepsTheNode)
{
    UClassRegistry tree;
    tree.Add("a");
    auto duplicate = MakeNode("a");
    // The child shows that a refused node comes back with its subtree intact.
    duplicate->Add("inner");
    UClassRegistry* raw = duplicate.get();

    EXPECT_FALSE(tree.AddChild(duplicate));
    ASSERT_EQ(duplicate.get(), raw);
    EXPECT_EQ(duplicate->GetParent(), nullptr);
    // Numbers given by a parent start at 1, so 0 means that the refused node never got one.
    EXPECT_EQ(duplicate->GetId(), 0);
    EXPECT_EQ(duplicate->GetName(), "a");
    EXPECT_EQ(ChildNames(*duplicate), std::vector<std::string>{"inner"});
    EXPECT_EQ(ChildNames(tree), std::vector<std::string>{"a"});
}

TEST(UTree, AddChildRefusesNodesThatWouldOwnThemselves)
{
    auto top = std::make_unique<UClassRegistry>();
    UClassRegistry* bottom = top->Add("A.B");
    ASSERT_NE(bottom, nullptr);

    std::unique_ptr<UClassRegistry> none;
    EXPECT_FALSE(top->AddChild(none));
    // Here the node is both the parent and the argument. Accepting it would move the only owning
    // pointer into the node itself, and nothing outside could free it.
    EXPECT_FALSE(top->AddChild(top));
    ASSERT_NE(top, nullptr);
    // bottom already lies below top, so accepting top here would close a ring of ownership through
    // A and B.
    EXPECT_FALSE(bottom->AddChild(top));
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->GetParent(), nullptr);
    EXPECT_EQ(ChildNames(*bottom), std::vector<std::string>{});
}

TEST(UTree, AcceptsAnyNameWithoutSeparatorThatIsNotBlank)
{
    // The tab is accepted, so blank means made of spaces only. Spaces at the ends are kept, not
    // trimmed, and the length 8 given for the name with the zero byte keeps the constructor from
    // stopping at that byte.
    const std::string names[] = {
        "N2: NSPLifeHebbNeuron", " lead", "tail ", "in ner", "\t", "Нейрон", ":",
        std::string("nul\0byte", 8), std::string(10000, 'x'),
    };
    // Two trees, because a name added to one by Add would be refused there by AddChild as a
    // duplicate.
    UClassRegistry byAdd;
    UClassRegistry byAddChild;
    for (const std::string& name : names) {
        UClassRegistry* added = byAdd.Add(name);
        ASSERT_NE(added, nullptr) << name;
        EXPECT_EQ(added->GetName(), name);
        EXPECT_EQ(byAdd.Find(name), added);

        auto node = MakeNode(name);
        EXPECT_TRUE(byAddChild.AddChild(node)) << name;
        EXPECT_NE(byAddChild.Find(name), nullptr) << name;
    }
    // An equal count proves that no two of the names were taken for the same child.
    EXPECT_EQ(byAdd.ChildCount(), static_cast<std::int32_t>(std::size(names)));
}

TEST(UTree, SetNameRefusesEmptyBlankAndDottedNames)
{
    const std::string bad[] = {"", " ", "   ", ".", "a.b", ".a", "a."};
    UClassRegistry top;
    UClassRegistry* child = top.Add("child");
    // Tries each name on a node without a parent and on one with a parent, as the sibling check
    // applies only to the latter.
    for (const std::string& name : bad) {
        EXPECT_FALSE(top.SetName(name)) << '"' << name << '"';
        EXPECT_FALSE(child->SetName(name)) << '"' << name << '"';
    }
    EXPECT_EQ(top.GetName(), "Root");
    EXPECT_EQ(child->GetName(), "child");
}

TEST(UTree, SetNameRefusesEveryNameTheParentsChildrenBear)
{
    UClassRegistry top;
    UClassRegistry* a = top.Add("a");
    top.Add("m");
    // The node's own present name counts as taken too, so renaming a node to what it is already
    // called returns false.
    EXPECT_FALSE(a->SetName("a"));
    EXPECT_FALSE(a->SetName("m"));

    // A rename does not move the node among its siblings.
    EXPECT_TRUE(a->SetName("z"));
    // The children now read z, m, so after a rename the list is no longer sorted by name, and Find
    // must still reach z.
    EXPECT_EQ(top.ChildAt(0), a);
    EXPECT_EQ(top.Find("z"), a);

    // Without a parent there is no sibling to clash with.
    EXPECT_TRUE(top.SetName("Root"));
}

TEST(UTree, AddCreatesWhatIsMissingOnceAndReachesItsData)
{
    UClassRegistry tree;
    UClassRegistry* c = tree.Add("A.B.C");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetName(), "C");
    EXPECT_EQ(GetFullName(c, &tree), "A.B.C");
    EXPECT_EQ(&tree.GetData(), &c->GetOwnData());
    // Written through the top node, but stored in C, which Add left as the top's Current.
    tree.GetData()["Section"]["Key"] = "1";
    EXPECT_EQ(c->GetOwnData().at("Section").at("Key"), "1");

    EXPECT_EQ(tree.Add("A.B.C"), c);
    // D is the second child of B and gets 2; had the repeated Add of A.B.C made another node, D
    // would get 3.
    EXPECT_EQ(tree.Add("A.B.D")->GetId(), 2);
    EXPECT_EQ(AllPaths(tree), (std::vector<std::string>{"A", "A.B", "A.B.C", "A.B.D"}));
}

TEST(UTree, AddWithARefusedPartKeepsEarlierNodesAndForgetsTheLookUp)
{
    // One refused path, the full names left in the tree afterwards, and whether the very first
    // part was the one refused, which decides what becomes of Current.
    struct Case {
        std::string path;
        std::vector<std::string> pathsAfter;
        bool refusedAtTop;
    };
    // Parts are created from left to right until one is refused, with no rollback. "X.Y." makes X
    // and X.Y and then fails on the empty part after the last dot; "Pre..x" fails right after an
    // existing node and so adds nothing.
    const Case cases[] = {
        {"", {"Pre"}, true},
        {"   ", {"Pre"}, true},
        {".A", {"Pre"}, true},
        {"A..B", {"A", "Pre"}, false},
        {"A.   .B", {"A", "Pre"}, false},
        {"A.", {"A", "Pre"}, false},
        {"X.Y.", {"Pre", "X", "X.Y"}, false},
        {"Pre..x", {"Pre"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE('"' + c.path + '"');
        UClassRegistry tree;
        UClassRegistry* pre = tree.Add("Pre");

        EXPECT_EQ(tree.Add(c.path), nullptr);
        if (c.refusedAtTop) {
            EXPECT_EQ(tree.GetCurrent(), pre);
        } else {
            // Null here differs from a missed Find, which sets Current back to the node itself.
            // GetData still has to work and falls back to the node's own data.
            EXPECT_EQ(tree.GetCurrent(), nullptr);
            EXPECT_EQ(&tree.GetData(), &tree.GetOwnData());
        }
        EXPECT_EQ(AllPaths(tree), c.pathsAfter);
    }
}

TEST(UTree, FindLooksUpDottedPathsAndNeverThrows)
{
    UClassRegistry tree;
    UClassRegistry* b = tree.Add("A.B");
    tree.Add("A.C");
    tree.Add("D");

    EXPECT_EQ(tree.Find("A.B"), b);
    EXPECT_EQ(tree.GetCurrent(), b);
    EXPECT_EQ(&tree.GetData(), &b->GetOwnData());

    // Starts as a non-null node so that the null check below can pass only if Find really returned
    // null.
    UClassRegistry* missing = b;
    EXPECT_NO_THROW(missing = tree.Find("A.X"));
    EXPECT_EQ(missing, nullptr);
    // A matched and only X was missing, yet Current does not stop at A: a miss puts it back on the
    // node that was asked.
    EXPECT_EQ(tree.GetCurrent(), &tree);
    EXPECT_EQ(&tree.GetData(), &tree.GetOwnData());

    UClassRegistry leaf;
    EXPECT_EQ(leaf.Find(""), nullptr);
    // A node's own name is no part of the paths below it; the search begins with its children.
    EXPECT_EQ(leaf.Find("Root"), nullptr);
}

TEST(UTree, FindOrThrowThrowsNoNodeExceptionHoldingNodeAndPath)
{
    UClassRegistry tree;
    UClassRegistry* b = tree.Add("A.B");
    EXPECT_EQ(tree.FindOrThrow("A.B"), b);

    // Caught by hand because the exception's contents are checked, which EXPECT_THROW alone does
    // not do.
    try {
        tree.FindOrThrow("A.X");
        ADD_FAILURE() << "no exception";
    } catch (UClassRegistry::NoNodeException e) {
        // The exception holds the node that was asked and the whole path, not A, where the walk
        // got stuck.
        EXPECT_EQ(e.GetNode(), &tree);
        EXPECT_EQ(e.GetPath(), "A.X");
    }
    EXPECT_EQ(tree.GetCurrent(), &tree);
    // B exists only below A, and a look-up does not search deeper levels by itself. Expecting the
    // base class also shows that one handler for Exception catches this case.
    EXPECT_THROW(tree.FindOrThrow("B"), UClassRegistry::Exception);
}

TEST(UTree, OddPathsMissWithoutChangingTheTree)
{
    // The string of length 4 has the first part "A" plus a zero byte; code that cut it at the zero
    // would wrongly find A.B. The two long strings try many empty parts and one huge name.
    const std::string paths[] = {
        "", ".", "..", "A.", ".A", "A..B", "A.B.", "A.B.C", " A", "A ", "a.b",
        std::string("A\0.B", 4), std::string(100000, '.'), "A." + std::string(100000, 'x'),
    };
    UClassRegistry tree;
    tree.Add("A.B");
    tree.Add("C");
    const std::vector<std::string> before = AllPaths(tree);
    for (const std::string& path : paths) {
        // Failure messages show only the first 20 characters, since some paths are 100000 long.
        EXPECT_EQ(tree.Find(path), nullptr) << path.substr(0, 20);
        try {
            tree.FindOrThrow(path);
            ADD_FAILURE() << path.substr(0, 20);
        } catch (UClassRegistry::NoNodeException e) {
            EXPECT_EQ(e.GetPath(), path);
        }
    }
    EXPECT_EQ(AllPaths(tree), before);
}

TEST(UTree, DeepPathsAreWalkedAndDestroyedWithoutRecursion)
{
    // Deep enough that a recursive walk or destructor would overflow the stack.
    constexpr int depth = 200000;
    // The finished path has 200000 parts and 399999 characters, each part being the only child of
    // the one before.
    std::string path = "n";
    for (int i = 1; i < depth; ++i)
        path += ".n";

    auto tree = std::make_unique<UClassRegistry>();
    UClassRegistry* bottom = tree->Add(path);
    ASSERT_NE(bottom, nullptr);
    EXPECT_EQ(tree->Find(path), bottom);
    EXPECT_EQ(GetFullName(bottom, tree.get()), path);
    // The whole path matches before the empty part is refused, so the failure happens at the very
    // bottom.
    EXPECT_EQ(tree->Add(path + ".."), nullptr);

    UClassRegistry* first = tree->Find("n");
    // Finding "n" moved Current to the first node. This puts it back on the bottom one, so the
    // deletion below removes the node that Current points to.
    tree->Add(path);
    first->DeleteChildren();
    EXPECT_EQ(tree->GetCurrent(), tree.get());
    // Builds the chain again so that the destructor, and not only DeleteChildren, has to take down
    // the full depth.
    tree->Add(path);
    tree.reset();
}

TEST(UTree, ChildAtSelectsInSortedOrderAndIgnoresBadIndices)
{
    UClassRegistry tree;
    EXPECT_EQ(tree.ChildAt(0), nullptr);
    UClassRegistry* b = tree.Add("b");
    UClassRegistry* a = tree.Add("a");
    EXPECT_EQ(tree.ChildAt(1), b);
    EXPECT_EQ(tree.GetCurrent(), b);
    // 2 is one past the last index. Unlike a missed Find, a bad index leaves Current where it was.
    for (std::int32_t index : {-1, 2, INT32_MIN, INT32_MAX}) {
        EXPECT_EQ(tree.ChildAt(index), nullptr) << index;
        EXPECT_EQ(tree.GetCurrent(), b);
    }
    EXPECT_EQ(tree.ChildAt(0), a);
}

TEST(UTree, DeleteChildrenLeavesNoPointerIntoTheDeletedNodes)
{
    enum class LookUp { Find, Add };
    struct Case {
        LookUp lookUp;
        std::string lookedUp;   // looked up on the top node before the deletion
        std::string deleting;   // the node whose children are deleted
        std::string topCurrent; // Current of the top node afterwards; "" is the top itself
        std::string aCurrent;   // Current of A afterwards (A had picked its first child)
    };
    // In the first three rows the top's Current lies among the deleted nodes and returns to the
    // top. In the fourth it is the node whose children go, which survives and stays selected; in
    // the fifth it is in another branch. The second row expects A back at itself although B
    // survives, so the look-up through A must have moved A's own Current below B.
    const Case cases[] = {
        {LookUp::Find, "A.B.C", "A", "", "A"},
        {LookUp::Find, "A.B.C", "A.B", "", "A"},
        {LookUp::Add, "A.B.C.New", "A", "", "A"},
        {LookUp::Find, "A.B", "A.B", "A.B", "A.B"},
        {LookUp::Find, "D.E", "A", "D.E", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lookedUp + " / " + c.deleting);
        UClassRegistry tree;
        tree.Add("A.B.C");
        tree.Add("D.E");
        // All these pointers are fetched before the look-up under test, because each Find moves
        // the top's Current. The expected nodes must be ones that outlive the deletion.
        UClassRegistry* deleting = tree.Find(c.deleting);
        UClassRegistry* a = tree.Find("A");
        UClassRegistry* topExpected = c.topCurrent.empty() ? &tree : tree.Find(c.topCurrent);
        UClassRegistry* aExpected = tree.Find(c.aCurrent);
        ASSERT_TRUE(deleting && a && topExpected && aExpected);
        // Gives A a Current below itself even in the last row, where the look-up does not pass
        // through A.
        a->ChildAt(0);
        if (c.lookUp == LookUp::Find)
            ASSERT_NE(tree.Find(c.lookedUp), nullptr);
        else
            ASSERT_NE(tree.Add(c.lookedUp), nullptr);

        deleting->DeleteChildren();

        EXPECT_EQ(deleting->ChildCount(), 0);
        EXPECT_EQ(deleting->GetCurrent(), deleting);
        EXPECT_EQ(&deleting->GetData(), &deleting->GetOwnData());
        EXPECT_EQ(tree.GetCurrent(), topExpected);
        EXPECT_EQ(a->GetCurrent(), aExpected);
        // Writing through the ancestors' Current must land in live nodes.
        tree.GetData()["S"]["K"] = "top";
        a->GetData()["S"]["K"] = "a";
        // When both Currents are the same node, as with A.B in the fourth row, the second write
        // replaces the first, so "a" is expected there.
        EXPECT_EQ(topExpected->GetOwnData().at("S").at("K"), topExpected == aExpected ? "a" : "top");
        EXPECT_EQ(aExpected->GetOwnData().at("S").at("K"), "a");
    }
}

TEST(UTree, DeleteChildrenStartsTheNumberingAgain)
{
    UClassRegistry tree;
    tree.Add("A.B");
    tree.Add("C");
    // Selects a node that is about to be deleted, so that the GetData check below covers the
    // fall-back to the tree.
    tree.Find("A.B");
    tree.DeleteChildren();
    EXPECT_EQ(tree.ChildCount(), 0);
    EXPECT_EQ(&tree.GetData(), &tree.GetOwnData());
    EXPECT_EQ(tree.Find("A.B"), nullptr);
    // A and C had the numbers 1 and 2, so without a restart the new C would get 3.
    EXPECT_EQ(tree.Add("C")->GetId(), 1);
}

TEST(UTree, GetFullNameIsThePathBelowTheRoot)
{
    UClassRegistry top;
    UClassRegistry* g = top.Add("C.G");
    UClassRegistry* c = top.Find("C");
    UClassRegistry* other = top.Add("O.P");
    UClassRegistry detached;

    struct Case {
        const UClassRegistry* node;
        const UClassRegistry* root;
        std::string expected;
    };
    // A null root means the path includes the topmost name; otherwise the root's own name is left
    // out. The result is empty when the node is null, is the root itself, or does not lie below
    // the given root, as with c under g.
    const Case cases[] = {
        {g, &top, "C.G"},
        {g, nullptr, "Root.C.G"},
        {g, c, "G"},
        {c, &top, "C"},
        {&top, &top, ""},
        {&top, nullptr, "Root"},
        {c, g, ""},
        {g, other, ""},
        {g, &detached, ""},
        {nullptr, &top, ""},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetFullName(k.node, k.root), k.expected) << k.expected;

    // Renamed after its descendants were made, which shows that full names are put together from
    // the present names.
    ASSERT_TRUE(top.SetName("Model: NModel"));
    EXPECT_EQ(GetFullName(g, nullptr), "Model: NModel.C.G");
}

TEST(UClassRegistry, SectionsAndKeysAreKeptInNameOrder)
{
    UClassRegistry tree;
    ASSERT_NE(tree.Add("Net: NNet"), nullptr);
    UClassRegData& data = tree.GetData();
    data["NAContainer"]["TimeStep"] = "10000";
    data["NAContainer"]["Activity"] = "1";
    data["NADItem"]["OutputSize"] = "{4}";
    data["NAConnector"]["NumInputs"] = "0";
    // Writes the same key again: the value is replaced, so the section ends with two keys and not
    // three.
    data["NAContainer"]["TimeStep"] = "500";

    const UClassRegData& own = tree.Find("Net: NNet")->GetOwnData();
    std::vector<std::string> sections;
    for (const auto& [section, keys] : own)
        sections.push_back(section);
    // Filled in the order NAContainer, NADItem, NAConnector; by name NAConnector leads, as n
    // precedes t in the sixth letter.
    EXPECT_EQ(sections, (std::vector<std::string>{"NAConnector", "NAContainer", "NADItem"}));
    const auto& container = own.at("NAContainer");
    ASSERT_EQ(container.size(), 2u);
    EXPECT_EQ(container.begin()->first, "Activity");
    EXPECT_EQ(container.at("TimeStep"), "500");
    EXPECT_TRUE(tree.GetOwnData().empty());
}

TEST(UClassRegistry, EditsRecordedByPathSitBelowTheFirstChild)
{
    // The windows record an edit by adding the edited node's path to a change tree and writing
    // through GetData; the owner then imports child 0.
    UClassRegistry changes;
    const std::string path = "Model: NModel.LifeControl: NLifeNet.N2: NSPLifeHebbNeuron";
    // The second round finds the existing nodes and overwrites the value, leaving one key with the
    // later text.
    for (const char* text : {"0.5", "0.7"}) {
        ASSERT_NE(changes.Add(path), nullptr);
        changes.GetData()["NPulseNeuron"]["Threshold"] = text;
    }
    // ChildAt moves Current away from the edited node, so from here on changes.GetData no longer
    // reaches the edit.
    UClassRegistry* first = changes.ChildAt(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetName(), "Model: NModel");
    // The path starts below first, so it leaves out the "Model: NModel" part.
    const UClassRegistry* edited = first->Find("LifeControl: NLifeNet.N2: NSPLifeHebbNeuron");
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->GetOwnData().at("NPulseNeuron").size(), 1u);
    EXPECT_EQ(edited->GetOwnData().at("NPulseNeuron").at("Threshold"), "0.7");
    EXPECT_TRUE(first->GetOwnData().empty());
}
