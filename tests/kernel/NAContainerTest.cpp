/*
 * Exercises the component tree: naming and numbering of children, lookup, paths, listings, root
 * owners, copying, and the handover of objects between an owner and a storage. Recording
 * components stand in for the abstract kernel classes, and their flags make an owner refuse a
 * child or its removal. Containers own their children, so the raw pointers held by the tests stay
 * usable only while some owner or storage keeps the object. The storage tests use a small fake
 * that tracks separately which objects it has handed out and which it currently owns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "KernelTestComponents.h"
#include "kernel/NAStorage.h"

namespace GLIMO::test {
namespace {

using Utilities::LongIdT;

// Reads by index, so a comparison with the result checks the order and the number of children as
// well as their names.
std::vector<std::string> ChildNames(const NAContainer& owner)
{
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < owner.ChildCount(); ++i)
        names.push_back(owner.ChildAt(i)->GetName());
    return names;
}

TEST(NAContainer, FreeNameRuleAndIdsThatAreNeverGivenTwice)
{
    // The first child keeps the bare name and later ones get a number starting at 2, while ids
    // start at 1.
    TestNet net("Net");
    for (int i = 0; i < 3; ++i)
        ASSERT_NE(AddNew<TestItem>(net, "Synapse"), nullptr);
    EXPECT_EQ(ChildNames(net), (std::vector<std::string>{"Synapse", "Synapse2", "Synapse3"}));
    EXPECT_EQ(net.ChildIdByName("Synapse"), 1);
    EXPECT_EQ(net.ChildIdByName("Synapse2"), 2);
    EXPECT_EQ(net.ChildIdByName("Synapse3"), 3);

    // The freed name Synapse2 is given out again but id 2 is not: the last id was 3, so the new
    // child gets 4. An old id therefore cannot come to mean another component.
    ASSERT_TRUE(net.RemoveChild(net.ChildByName("Synapse2"), true));
    TestItem* again = AddNew<TestItem>(net, "Synapse");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetName(), "Synapse2");
    EXPECT_EQ(again->GetId(), 4);

    // Emptying the net frees the names but does not restart the ids, so the next child gets 5.
    net.RemoveAllChildren();
    EXPECT_EQ(net.ChildCount(), 0u);
    EXPECT_EQ(net.ChildByName("Synapse"), nullptr);
    TestItem* after = AddNew<TestItem>(net, "Synapse");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetName(), "Synapse");
    EXPECT_EQ(after->GetId(), 5);

    // An empty base still yields a name that is not empty.
    EXPECT_EQ(net.MakeFreeName(""), "n2");
}

TEST(NAContainer, AddChildRefusesWhatCannotBelongHere)
{
    TestNet net("Net");
    TestNet other("Other");
    TestItem* child = AddNew<TestItem>(net, "A");
    ASSERT_NE(child, nullptr);

    // Already a child: its id, nothing changes. Another owner's child: refused.
    EXPECT_EQ(net.AddChild(static_cast<NAContainer*>(child)), child->GetId());
    EXPECT_EQ(net.ChildCount(), 1u);
    EXPECT_EQ(other.AddChild(static_cast<NAContainer*>(child)), InvalidId);
    EXPECT_EQ(child->GetOwner(), &net);

    // A plain container takes no children; nobody takes one of its own ancestors.
    TestContainer plain("Plain");
    EXPECT_EQ(plain.AddChild(std::make_unique<TestItem>("X")), InvalidId);
    // If the inner net could take the outer one, the two would own each other and nothing outside
    // would hold them.
    auto outer = std::make_unique<TestNet>("Outer");
    TestNet* inner = AddNew<TestNet>(*outer, "Inner");
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(inner->AddChild(outer), InvalidId);
    // The pointer is passed as an lvalue, and a refusal must leave it filled so that the caller
    // still owns the component.
    EXPECT_NE(outer, nullptr);

    // A refusing hook leaves the container as it was and the component with its caller.
    net.AcceptAdded = false;
    auto refused = std::make_unique<TestItem>("A");
    EXPECT_EQ(net.AddChild(refused), InvalidId);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->GetOwner(), nullptr);
    // The name is settled before the hook runs: A was taken, so the item became A2 and keeps that
    // name, although the net no longer finds it.
    EXPECT_EQ(refused->GetName(), "A2");
    EXPECT_EQ(net.ChildCount(), 1u);
    EXPECT_EQ(net.ChildIdByName("A2"), InvalidId);
    EXPECT_EQ(net.ChildIdByName("A"), 1);
    net.AcceptAdded = true;
    // The refused attempt used up id 2, so the second try gets 3.
    EXPECT_EQ(net.AddChild(refused), 3);
}

TEST(NAContainer, NameAndIdSettersKeepSiblingsApart)
{
    TestNet net("Net");
    TestItem* a = AddNew<TestItem>(net, "A");
    TestItem* b = AddNew<TestItem>(net, "B");
    ASSERT_TRUE(a && b);

    // A refused assignment reports nothing; the old value simply stays. Here A belongs to a
    // sibling, and below an empty name is refused as well.
    b->Name = "A";
    EXPECT_EQ(b->GetName(), "B");
    b->Name = "";
    EXPECT_EQ(b->GetName(), "B");
    b->Name = "C";
    EXPECT_EQ(b->GetName(), "C");
    EXPECT_EQ(net.ChildByName("C"), b);
    EXPECT_EQ(net.ChildByName("B"), nullptr);

    // With no owner there are no siblings to clash with, but an empty name is still refused.
    net.Name = "Anything at all";
    EXPECT_EQ(net.GetName(), "Anything at all");
    net.Name = "";
    EXPECT_EQ(net.GetName(), "Anything at all");

    // Id 2 belongs to b, so a keeps 1. Id 7 is free and also raises the last id, which is why D
    // gets 8 and not 3.
    a->Id = 2;
    EXPECT_EQ(a->GetId(), 1);
    a->Id = 7;
    EXPECT_EQ(a->GetId(), 7);
    EXPECT_EQ(net.GetLastChildId(), 7);
    EXPECT_EQ(net.ChildById(7), a);
    EXPECT_EQ(net.ChildIdByName("A"), 7);
    EXPECT_EQ(AddNew<TestItem>(net, "D")->GetId(), 8);

    // After the last id the net could take no child ever again.
    a->Id = std::numeric_limits<std::int32_t>::max();
    EXPECT_EQ(a->GetId(), 7);
    // One below the maximum is accepted, because it leaves one more id, which E then takes.
    a->Id = std::numeric_limits<std::int32_t>::max() - 1;
    EXPECT_EQ(a->GetId(), std::numeric_limits<std::int32_t>::max() - 1);
    TestItem* e = AddNew<TestItem>(net, "E");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetId(), std::numeric_limits<std::int32_t>::max());
}

// Root > A > B > C, and Root > D.
class TreeFixture : public ::testing::Test {
protected:
    // Ids count separately under each owner: A is 1 and D is 2 in Root, B is 1 in A, and C is 1 in
    // B. The id paths expected by the tests below rest on this order of addition.
    void SetUp() override
    {
        A = AddNew<TestHolder>(Root, "A");
        B = AddNew<TestHolder>(*A, "B");
        C = AddNew<TestItem>(*B, "C");
        D = AddNew<TestItem>(Root, "D");
        ASSERT_TRUE(A && B && C && D);
    }

    // Owns the whole tree; the pointers below only refer into it.
    TestNet Root{"Root"};
    TestHolder* A = nullptr;
    TestHolder* B = nullptr;
    TestItem* C = nullptr;
    TestItem* D = nullptr;
};

TEST_F(TreeFixture, LooksUpByIdNameDottedPathAndIdPath)
{
    // An empty part at the start, middle or end makes the whole path fail, and so does a name
    // missing at its level, as in D.C.
    const struct {
        const char* path;
        const NAContainer* expected;
    } byPath[] = {
        {"A", A},          {"A.B", B},     {"A.B.C", C}, {"D", D},       {"A..B", nullptr},
        {"A.B.", nullptr}, {".A", nullptr}, {"", nullptr}, {"X", nullptr}, {"D.C", nullptr},
    };
    for (const auto& c : byPath)
        EXPECT_EQ(Root.ChildByPath(c.path), c.expected) << c.path;

    // Each id is looked up in the component found by the one before: {1, 1, 1} leads through A and
    // B to C, while {1, 2} fails because A has no child 2.
    const struct {
        LongIdT path;
        const NAContainer* expected;
    } byIds[] = {
        {{1}, A}, {{1, 1}, B}, {{1, 1, 1}, C}, {{2}, D}, {{}, nullptr}, {{3}, nullptr},
        {{1, 2}, nullptr}, {{0}, nullptr},
    };
    for (const auto& c : byIds)
        EXPECT_EQ(Root.ChildByIdPath(c.path), c.expected) << c.path.size();

    EXPECT_EQ(Root.ChildById(2), D);
    EXPECT_EQ(Root.ChildById(InvalidId), nullptr);
    EXPECT_EQ(Root.ChildByName("D"), D);
    EXPECT_EQ(Root.ChildAt(1), D);
    EXPECT_EQ(Root.ChildAt(2), nullptr);
}

TEST_F(TreeFixture, PathsRunFromBelowTheAncestor)
{
    // The named ancestor is left out of the path, and null means the path starts with the topmost
    // component. An empty result stands both for the component itself and for one that is not
    // above it.
    EXPECT_EQ(C->PathName(&Root), "A.B.C");
    EXPECT_EQ(C->PathName(B), "C");
    EXPECT_EQ(C->PathName(C), "");
    EXPECT_EQ(C->PathName(D), "");
    EXPECT_EQ(C->PathName(nullptr), "Root.A.B.C");

    // The full id path includes the topmost component's own id; 42 sets it apart from the ones
    // below.
    Root.Id = 42;
    EXPECT_EQ(C->PathIds(), (LongIdT{42, 1, 1, 1}));
    EXPECT_EQ(C->PathIdsFrom(A), (LongIdT{1, 1}));
    EXPECT_EQ(C->PathIdsFrom(C), LongIdT{});
    EXPECT_EQ(C->PathIdsFrom(D), LongIdT{});
    EXPECT_TRUE(C->IsInside(A));
    // Null counts as being above everything, whereas a component is not inside itself.
    EXPECT_TRUE(C->IsInside(nullptr));
    EXPECT_FALSE(C->IsInside(C));
    EXPECT_FALSE(C->IsInside(D));
}

TEST_F(TreeFixture, ListsVisitChildrenInNameOrderEachBeforeItsDescendants)
{
    // Root holds A (connector, holding B (connector, holding item C)) and D (item).
    std::vector<LongIdT> connectors;
    // Depth -1 sets no limit. Items are listed as connectors too, which is why C and D appear, and
    // the paths are relative to the last argument.
    Root.ListConnectors(connectors, -1, &Root);
    EXPECT_EQ(connectors, (std::vector<LongIdT>{{1}, {1, 1}, {1, 1, 1}, {2}}));

    std::vector<LongIdT> items;
    Root.ListItems(items, -1, &Root);
    EXPECT_EQ(items, (std::vector<LongIdT>{{1, 1, 1}, {2}}));

    std::vector<LongIdT> shallow;
    // Depth 0 stops at the direct children, so B and C are left out.
    Root.ListConnectors(shallow, 0, &Root);
    EXPECT_EQ(shallow, (std::vector<LongIdT>{{1}, {2}}));

    // Name order, not order of addition.
    D->Name = "0D";
    std::vector<LongIdT> renamed;
    Root.ListItems(renamed, -1, &Root);
    EXPECT_EQ(renamed, (std::vector<LongIdT>{{2}, {1, 1, 1}}));

    std::vector<LongIdT> nets;
    // C already has id 1 in B, so Sub becomes 2 and its path {1, 1, 2}. Root is a net as well, but
    // the listing covers only what lies below it.
    AddNew<TestNet>(*B, "Sub");
    Root.ListNets(nets, -1, &Root);
    EXPECT_EQ(nets, (std::vector<LongIdT>{{1, 1, 2}}));
}

TEST_F(TreeFixture, RootOwnerPassesDownAndLeavesWithTheSubtree)
{
    // The call reaches the whole subtree at once; a component added later takes the value over
    // when it joins.
    ASSERT_TRUE(A->SetRootOwner(A, -1));
    EXPECT_EQ(B->GetRootOwner(), A);
    EXPECT_EQ(C->GetRootOwner(), A);
    TestItem* late = AddNew<TestItem>(*B, "Late");
    EXPECT_EQ(late->GetRootOwner(), A);

    // A unit nested below keeps naming itself.
    auto unit = std::make_unique<TestHolder>("Unit");
    TestHolder* unitRaw = unit.get();
    // Set before Part is added, so Part inherits it. Joining B, whose root owner is A, must not
    // overwrite it.
    unit->SetRootOwner(unitRaw, -1);
    TestItem* part = AddNew<TestItem>(*unit, "Part");
    ASSERT_NE(B->AddChild(unit), InvalidId);
    EXPECT_EQ(part->GetRootOwner(), unitRaw);

    // Only this component or one above it can be named.
    EXPECT_FALSE(C->SetRootOwner(D, -1));
    EXPECT_EQ(C->GetRootOwner(), A);

    // Leaving the unit, the whole subtree forgets it.
    std::unique_ptr<NAContainer> leaving = A->ExtractChild(B);
    ASSERT_EQ(leaving.get(), B);
    EXPECT_EQ(B->GetRootOwner(), nullptr);
    EXPECT_EQ(C->GetRootOwner(), nullptr);
    EXPECT_EQ(late->GetRootOwner(), nullptr);
    EXPECT_EQ(part->GetRootOwner(), unitRaw);
}

TEST(NAContainer, CloneWithoutStorageCopiesParametersAndChildren)
{
    TestHolder source("Source");
    source.TimeStep = 20000;
    AddNew<TestItem>(source, "First");
    // The child's step differs from its owner's, so a copy that took the owner's value would show.
    AddNew<TestItem>(source, "Second")->TimeStep = 500;

    std::unique_ptr<NAContainer> copy = source.Clone("Copy", nullptr, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetName(), "Copy");
    EXPECT_EQ(copy->GetOwner(), nullptr);
    EXPECT_EQ(copy->TimeStep.Value(), 20000);
    EXPECT_EQ(ChildNames(*copy), (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(copy->ChildByName("Second")->GetId(), 2);
    EXPECT_EQ(copy->ChildByName("Second")->TimeStep.Value(), 500);
    // The children must be new objects, since two owners cannot hold the same one.
    EXPECT_NE(copy->ChildByName("First"), source.ChildByName("First"));
}

TEST(NAContainer, CopyChildrenIntoRemovesEveryTargetChildTheSourceLacks)
{
    TestHolder source("Source");
    AddNew<TestItem>(source, "S1");
    AddNew<TestItem>(source, "S2");

    TestHolder target("Target");
    // The target has more children than the source, so replacing them one for one would leave T3
    // and T4 behind.
    for (const char* name : {"T1", "T2", "T3", "T4"})
        AddNew<TestItem>(target, name);
    ASSERT_TRUE(source.CopyChildrenInto(&target, nullptr));
    EXPECT_EQ(ChildNames(target), (std::vector<std::string>{"S1", "S2"}));
    // The replaced ids 1 and 2 lie below the target's highest id, so the copies keep new ones.
    EXPECT_EQ(target.ChildByName("S1")->GetId(), 5);
    EXPECT_EQ(target.ChildByName("S2")->GetId(), 6);

    // With no earlier children in the way, the copies keep the source ids 1 and 2.
    TestHolder fresh("Fresh");
    ASSERT_TRUE(source.CopyChildrenInto(&fresh, nullptr));
    EXPECT_EQ(fresh.ChildByName("S1")->GetId(), 1);
    EXPECT_EQ(fresh.ChildByName("S2")->GetId(), 2);

    // Copying into itself or into what holds it would destroy the source on the way.
    EXPECT_FALSE(source.CopyChildrenInto(&source, nullptr));
    EXPECT_FALSE(source.ChildAt(0)->CopyChildrenInto(&source, nullptr));
    EXPECT_EQ(ChildNames(source), (std::vector<std::string>{"S1", "S2"}));
}

// A storage reduced to what components ask of it.
class FakeStorage : public NAStorage {
public:
    // Each object leaves the list before it is destroyed, because a dying object calls back into
    // its storage, which must then find its containers in a consistent state.
    ~FakeStorage() override
    {
        while (!Kept.empty()) {
            std::unique_ptr<NAContainer> last = std::move(Kept.back());
            Kept.pop_back();
        }
    }

    void Register(std::int32_t id, const std::string& name, std::unique_ptr<NAContainer> sample)
    {
        Names[id] = name;
        Samples[id] = std::move(sample);
    }

    // Samples are not entered in Handed, so a sample yields InvalidId here and is told apart from
    // the objects made after it.
    std::int32_t ClassOfObject(const NAContainer* object) const override
    {
        auto it = Handed.find(object);
        return it == Handed.end() ? InvalidId : it->second;
    }
    // The map is ordered by id, so if two classes share a name, the lower id wins.
    std::int32_t ClassIdOf(std::string_view name) const override
    {
        for (const auto& [id, n] : Names) {
            if (n == name)
                return id;
        }
        return InvalidId;
    }
    std::string ClassNameOf(std::int32_t id) const override
    {
        auto it = Names.find(id);
        return it == Names.end() ? std::string() : it->second;
    }
    NAContainer* SampleOf(std::int32_t id) const override
    {
        auto it = Samples.find(id);
        return it == Samples.end() ? nullptr : it->second.get();
    }
    NAContainer* ObtainObject(std::int32_t id, const NAContainer* prototype) override
    {
        NAContainer* sample = SampleOf(id);
        if (!sample)
            return nullptr;
        // CreateSame passes on only the name and the log, so values such as the time step must
        // come from the copy. A prototype replaces the sample as the source of values, but the
        // type still comes from the sample.
        std::unique_ptr<NAContainer> object = sample->CreateSame(sample->GetName());
        (prototype ? prototype : sample)->CopyInto(object.get(), this, false);
        object->SetStorage(this);
        Handed[object.get()] = id;
        NAContainer* raw = object.get();
        Kept.push_back(std::move(object));
        // Set after the copy, so the values of the sample or prototype cannot override them.
        raw->Activity = true;
        raw->Class = ClassNameOf(id);
        return raw;
    }
    // Gives null for an object the storage does not own at the moment, for example one that sits
    // in a container.
    std::unique_ptr<NAContainer> TakeObject(NAContainer* object) override
    {
        auto it = FindKept(object);
        if (it == Kept.end())
            return nullptr;
        std::unique_ptr<NAContainer> held = std::move(*it);
        Kept.erase(it);
        return held;
    }
    void KeepObject(std::unique_ptr<NAContainer> object) override
    {
        Kept.push_back(std::move(object));
    }
    // The object dies with the local pointer at the end of the scope; if a container owns it,
    // nothing happens.
    void ReleaseObject(NAContainer* object) override
    {
        std::unique_ptr<NAContainer> held = TakeObject(object);
    }
    // The class has to be read before the entry is erased, or the result would be InvalidId for
    // known objects too.
    std::int32_t ForgetObject(NAContainer* object) override
    {
        const std::int32_t id = ClassOfObject(object);
        Handed.erase(object);
        return id;
    }

    bool Keeps(const NAContainer* object) const
    {
        return std::any_of(Kept.begin(), Kept.end(), [object](auto& k) { return k.get() == object; });
    }
    std::size_t HandedCount() const { return Handed.size(); }

private:
    // Compares addresses only. The iterator holds until Kept changes, so use it at once.
    std::vector<std::unique_ptr<NAContainer>>::iterator FindKept(const NAContainer* object)
    {
        return std::find_if(Kept.begin(), Kept.end(), [object](auto& k) { return k.get() == object; });
    }

    std::map<std::int32_t, std::string> Names;
    std::map<std::int32_t, std::unique_ptr<NAContainer>> Samples;
    // Class id by address, whoever owns the object now; the keys are not owned and must be removed
    // before their objects are gone.
    std::map<const NAContainer*, std::int32_t> Handed;
    std::vector<std::unique_ptr<NAContainer>> Kept;
};

class StorageFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto sample = std::make_unique<TestItem>("Sample", &Log);
        // Stays valid after the move below, since only the ownership passes to the storage.
        Sample = sample.get();
        Sample->TimeStep = 5000;
        Storage.Register(1, "TItem", std::move(sample));
    }

    // Declared before the storage and so destroyed after it: the sample and the objects made from
    // it hold a pointer to this log.
    HookLog Log;
    FakeStorage Storage;
    TestItem* Sample = nullptr;
};

TEST_F(StorageFixture, SetDefaultsOfAStorageObjectTakesTheSampleValues)
{
    NAContainer* object = Storage.ObtainObject(1, nullptr);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetName(), "Sample");
    object->Name = "Mine";
    object->TimeStep = 7;
    // Changed after the object was made from 5000, so a result of 3000 shows that the sample is
    // read at the time of the call.
    Sample->TimeStep = 3000;

    Log.clear();
    ASSERT_TRUE(object->SetDefaults());
    EXPECT_EQ(object->TimeStep.Value(), 3000);
    EXPECT_EQ(object->GetName(), "Mine");
    EXPECT_TRUE(object->Activity.Value());
    // The values came from the sample, so the object's own hook must not have run.
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "Mine:SetDefaults"), 0);

    // The sample has no class entry in the storage, so it cannot copy from itself and falls back
    // on its own hook and the kernel default.
    ASSERT_TRUE(Sample->SetDefaults());
    EXPECT_EQ(Sample->TimeStep.Value(), DefaultTimeStep);
    EXPECT_EQ(std::count(Log.begin(), Log.end(), "Sample:SetDefaults"), 1);
}

TEST_F(StorageFixture, OwnershipMovesBetweenTheStorageAndTheOwner)
{
    TestNet net("Net");
    NAContainer* object = Storage.ObtainObject(1, nullptr);

    // A refused add must return the object to the storage, or nobody would own it.
    net.AcceptAdded = false;
    EXPECT_EQ(net.AddChild(object), InvalidId);
    EXPECT_TRUE(Storage.Keeps(object));

    net.AcceptAdded = true;
    ASSERT_NE(net.AddChild(object), InvalidId);
    EXPECT_FALSE(Storage.Keeps(object));
    // With false the object is not destroyed but goes back to the storage, ready to be added
    // again.
    ASSERT_TRUE(net.RemoveChild(object, false));
    EXPECT_TRUE(Storage.Keeps(object));
    ASSERT_NE(net.AddChild(object), InvalidId);

    // Release: refused by the owner, the object stays where it was.
    net.AcceptRemoving = false;
    EXPECT_THROW(object->Release(), NReleaseRefused);
    EXPECT_EQ(object->GetOwner(), &net);
    EXPECT_EQ(Storage.HandedCount(), 1u);
    net.AcceptRemoving = true;
    // This time the object is destroyed and its class entry erased, so the pointer must not be
    // used from here on.
    object->Release();
    EXPECT_EQ(net.ChildCount(), 0u);
    EXPECT_EQ(Storage.HandedCount(), 0u);

    // An object destroyed with its owner leaves the storage as it goes.
    {
        // The inner scope destroys the owner while the storage still lives, and the count shows
        // that the child reported its end.
        TestNet holder("Holder");
        ASSERT_NE(holder.AddChild(Storage.ObtainObject(1, nullptr)), InvalidId);
        EXPECT_EQ(Storage.HandedCount(), 1u);
    }
    EXPECT_EQ(Storage.HandedCount(), 0u);

    // A child that no storage holds cannot be let go without an owner for it.
    TestItem* plain = AddNew<TestItem>(net, "Plain");
    EXPECT_FALSE(net.RemoveChild(plain, false));
    EXPECT_EQ(plain->GetOwner(), &net);
    // Release needs no storage: it removes the child that the call with false had to refuse.
    plain->Release();
    EXPECT_EQ(net.ChildCount(), 0u);
}

}  // namespace
}  // namespace GLIMO::test
