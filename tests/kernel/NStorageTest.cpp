#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "kernel/NClassNames.h"
#include "kernel/NItem.h"
#include "kernel/NNet.h"
#include "kernel/NSource.h"
#include "kernel/NStorage.h"

namespace GLIMO::test {
namespace {

// Records its own destruction, so a test can tell that every object died exactly once.
template <class Base>
class Tracked : public Base {
public:
    static inline std::multiset<const void*> Destroyed;

    explicit Tracked(const std::string& name) : Base(name) {}
    ~Tracked() override { Destroyed.insert(this); }
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<Tracked>(name);
    }
};
using TrackedNet = Tracked<NNet>;
using TrackedItem = Tracked<NItem>;

template <class T>
std::unique_ptr<NAContainer> MakeSample(const std::string& name)
{
    auto sample = std::make_unique<T>(name);
    sample->SetDefaults();
    return sample;
}

class NStorageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearDeaths();
        ASSERT_TRUE(Storage.RegisterClass(ClassNames::Net, MakeSample<TrackedNet>("Net")));
        ASSERT_TRUE(Storage.RegisterClass(ClassNames::Item, MakeSample<TrackedItem>("Item")));
        ASSERT_TRUE(Storage.RegisterClass(ClassNames::Source, MakeSample<NSource>("Source")));
    }

    // Addresses come back once freed, so counts start afresh where a test reuses memory.
    static void ClearDeaths()
    {
        TrackedNet::Destroyed.clear();
        TrackedItem::Destroyed.clear();
    }

    static std::size_t Deaths(const void* object)
    {
        return TrackedNet::Destroyed.count(object) + TrackedItem::Destroyed.count(object);
    }

    NStorage Storage;
};

TEST_F(NStorageTest, HandsOutActiveCopiesOfSamplesWithTheClassNameSet)
{
    const std::int32_t netId = Storage.ClassIdOf(ClassNames::Net);
    ASSERT_NE(netId, InvalidId);
    EXPECT_EQ(Storage.ClassNameOf(netId), ClassNames::Net);
    NAContainer* sample = Storage.SampleOf(netId);
    ASSERT_NE(sample, nullptr);
    EXPECT_FALSE(sample->Activity.Value());
    EXPECT_EQ(sample->GetStorage(), nullptr);
    EXPECT_EQ(Storage.ClassOfObject(sample), InvalidId);
    EXPECT_EQ(sample->Class.Value(), "NNet");

    NAContainer* a = Storage.ObtainObject(ClassNames::Net);
    NAContainer* b = Storage.ObtainObject(netId, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    for (NAContainer* object : {a, b}) {
        EXPECT_NE(dynamic_cast<TrackedNet*>(object), nullptr);
        EXPECT_EQ(object->GetName(), "Net");
        EXPECT_TRUE(object->Activity.Value());
        EXPECT_EQ(object->Class.Value(), "NNet");
        EXPECT_EQ(object->GetStorage(), &Storage);
        EXPECT_EQ(Storage.ClassOfObject(object), netId);
        EXPECT_TRUE(Storage.IsInUse(object));
    }
    EXPECT_EQ(Storage.ObjectCount(), 2u);
    // Defaults come from the sample and keep the class name.
    ASSERT_TRUE(a->SetDefaults());
    EXPECT_EQ(a->Class.Value(), "NNet");

    // Returned objects are deleted; the storage never hands the same object out again.
    Storage.ReleaseObject(a);
    EXPECT_EQ(Deaths(a), 1u);
    EXPECT_EQ(Storage.ObjectCount(), 1u);
    EXPECT_EQ(Storage.ClassOfObject(b), netId);

    EXPECT_EQ(Storage.ObtainObject("NNoSuchClass"), nullptr);
    EXPECT_EQ(Storage.ObtainObject(InvalidId, nullptr), nullptr);
    EXPECT_EQ(Storage.ClassIdOf("NNoSuchClass"), InvalidId);
    EXPECT_EQ(Storage.ClassNameOf(999), "");
    EXPECT_EQ(Storage.SampleOf(999), nullptr);
    EXPECT_EQ(Storage.ClassOfObject(nullptr), InvalidId);

    // A typed request gives back what is not of the type and leaves nothing behind.
    EXPECT_EQ(Storage.ObtainAs<NSource>(ClassNames::Net), nullptr);
    EXPECT_EQ(Storage.ObjectCount(), 1u);
    EXPECT_NE(Storage.ObtainAs<NSource>(ClassNames::Source), nullptr);
}

TEST_F(NStorageTest, RegistrationRefusesWhatItCannotTakeAndIdsNeverComeBack)
{
    NAContainer* first = Storage.SampleOf(Storage.ClassIdOf(ClassNames::Net));
    auto second = std::make_unique<NNet>("Other");
    EXPECT_FALSE(Storage.RegisterClass(ClassNames::Net, second));
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(Storage.RegisterClass("", second));
    ASSERT_NE(second, nullptr);
    std::unique_ptr<NAContainer> none;
    EXPECT_FALSE(Storage.RegisterClass("NNone", none));
    EXPECT_FALSE(Storage.RegisterClass("NNone", static_cast<NAContainer*>(nullptr)));
    // An ownerless object of no storage belongs to whoever holds it.
    EXPECT_FALSE(Storage.RegisterClass("NOther", static_cast<NAContainer*>(second.get())));
    EXPECT_EQ(Storage.SampleOf(Storage.ClassIdOf(ClassNames::Net)), first);
    EXPECT_EQ(Storage.ClassCount(), 3u);
    EXPECT_EQ(Storage.GetLastClassId(), 3);

    // No class goes while an object is out.
    NAContainer* object = Storage.ObtainObject(ClassNames::Item);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(Storage.DeleteAllClasses());
    EXPECT_EQ(Storage.ClassCount(), 3u);
    Storage.DeleteAllObjects();
    EXPECT_EQ(Deaths(object), 1u);
    ASSERT_TRUE(Storage.DeleteAllClasses());
    EXPECT_EQ(Storage.ClassCount(), 0u);
    EXPECT_EQ(Storage.ClassIdOf(ClassNames::Net), InvalidId);

    ASSERT_TRUE(Storage.RegisterClass(ClassNames::Net, MakeSample<NNet>("Net")));
    EXPECT_EQ(Storage.ClassIdOf(ClassNames::Net), 4);
}

TEST_F(NStorageTest, ReleaseAndForgetTouchOnlyObjectsOfThisStorage)
{
    NStorage other;
    ASSERT_TRUE(other.RegisterClass(ClassNames::Item, MakeSample<TrackedItem>("Item")));
    NAContainer* foreign = other.ObtainObject(ClassNames::Item);
    TrackedItem loose("Loose");

    Storage.ReleaseObject(foreign);
    Storage.ReleaseObject(&loose);
    Storage.ReleaseObject(nullptr);
    EXPECT_EQ(Deaths(foreign), 0u);
    EXPECT_EQ(other.ClassOfObject(foreign), other.ClassIdOf(ClassNames::Item));
    EXPECT_EQ(Storage.ForgetObject(foreign), InvalidId);
    EXPECT_EQ(foreign->GetStorage(), &other);

    // A forgotten child stays with its owner and dies with it, without calling the storage.
    NAContainer* net = Storage.ObtainObject(ClassNames::Net);
    NAContainer* child = Storage.ObtainObject(ClassNames::Item);
    ASSERT_NE(net->AddChild(child), InvalidId);
    EXPECT_EQ(Storage.ForgetObject(child), Storage.ClassIdOf(ClassNames::Item));
    EXPECT_EQ(child->GetStorage(), nullptr);
    EXPECT_EQ(Storage.ClassOfObject(child), InvalidId);
    EXPECT_EQ(Deaths(child), 0u);
    EXPECT_EQ(net->ChildAt(0), child);
    Storage.ReleaseObject(net);
    EXPECT_EQ(Deaths(net), 1u);
    EXPECT_EQ(Deaths(child), 1u);
    EXPECT_EQ(Storage.ObjectCount(), 0u);

    // An adopted object is taken from its owner before it goes; Release does the same.
    ClearDeaths();
    NAContainer* holder = Storage.ObtainObject(ClassNames::Net);
    NAContainer* a = Storage.ObtainObject(ClassNames::Item);
    NAContainer* b = Storage.ObtainObject(ClassNames::Item);
    ASSERT_NE(holder->AddChild(a), InvalidId);
    ASSERT_NE(holder->AddChild(b), InvalidId);
    Storage.ReleaseObject(a);
    b->Release();
    EXPECT_EQ(Deaths(a), 1u);
    EXPECT_EQ(Deaths(b), 1u);
    EXPECT_EQ(holder->ChildCount(), 0u);
    EXPECT_EQ(Storage.ObjectCount(), 1u);
}

// A net that refuses to let its children go while told to.
class RefusingNet : public TrackedNet {
public:
    using TrackedNet::TrackedNet;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<RefusingNet>(name);
    }
    bool Refuse = false;

protected:
    bool OnChildRemoving(NAContainer* child) override
    {
        return !Refuse && TrackedNet::OnChildRemoving(child);
    }
};

// An adopted object whose owner would not give it up stayed in the storage's keeping after
// the storage was asked to release it. Now the owner keeps it as its own: the storage holds
// it no longer and never deletes it, and it dies with its owner, once.
TEST_F(NStorageTest, ReleasingAnObjectItsOwnerKeepsLeavesItToTheOwner)
{
    ASSERT_TRUE(Storage.RegisterClass("NRefusingNet", MakeSample<RefusingNet>("Holder")));
    auto* holder = dynamic_cast<RefusingNet*>(Storage.ObtainObject("NRefusingNet"));
    ASSERT_NE(holder, nullptr);
    NAContainer* kept = Storage.ObtainObject(ClassNames::Item);
    ASSERT_NE(holder->AddChild(kept), InvalidId);
    const std::size_t before = Storage.ObjectCount();
    holder->Refuse = true;
    Storage.ReleaseObject(kept);
    EXPECT_EQ(Deaths(kept), 0u);
    EXPECT_EQ(kept->GetOwner(), holder);
    EXPECT_EQ(kept->GetStorage(), nullptr);
    EXPECT_EQ(Storage.ClassOfObject(kept), InvalidId);
    EXPECT_EQ(Storage.ObjectCount(), before - 1);
    holder->Refuse = false;
    Storage.ReleaseObject(holder);
    EXPECT_EQ(Deaths(kept), 1u);
    EXPECT_EQ(Storage.ObjectCount(), before - 2);
}

TEST_F(NStorageTest, PrototypesAndAssembledSamplesAreCopiedWithTheirChildren)
{
    // An assembled sample is built from storage objects; the storage forgets the root only.
    NAContainer* assembly = Storage.ObtainObject(ClassNames::Net);
    NAContainer* part = Storage.ObtainObject(ClassNames::Source);
    static_cast<NSource*>(part)->ActionPeriod = 7;
    ASSERT_NE(assembly->AddChild(part), InvalidId);
    assembly->TimeStep = 2000;
    ASSERT_TRUE(Storage.RegisterClass("NAssembly", assembly));
    EXPECT_EQ(assembly->GetStorage(), nullptr);
    EXPECT_FALSE(assembly->Activity.Value());
    EXPECT_FALSE(part->Activity.Value());
    EXPECT_EQ(Storage.ObjectCount(), 1u);

    NAContainer* copy = Storage.ObtainObject("NAssembly");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<TrackedNet*>(copy), nullptr);
    EXPECT_EQ(copy->Class.Value(), "NAssembly");
    EXPECT_EQ(copy->TimeStep.Value(), 2000);
    ASSERT_EQ(copy->ChildCount(), 1u);
    auto* copiedPart = dynamic_cast<NSource*>(copy->ChildAt(0));
    ASSERT_NE(copiedPart, nullptr);
    EXPECT_NE(copiedPart, part);
    EXPECT_EQ(copiedPart->ActionPeriod.Value(), 7);
    EXPECT_EQ(copiedPart->GetStorage(), &Storage);
    EXPECT_TRUE(copiedPart->Activity.Value());

    // With a prototype, its values and a copy of its children.
    copy->TimeStep = 300;
    copiedPart->ActionPeriod = 9;
    NAContainer* twin = Storage.ObtainObject(Storage.ClassIdOf("NAssembly"), copy);
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->TimeStep.Value(), 300);
    ASSERT_EQ(twin->ChildCount(), 1u);
    EXPECT_EQ(static_cast<NSource*>(twin->ChildAt(0))->ActionPeriod.Value(), 9);
    EXPECT_EQ(Storage.ObjectCount(), 5u);

    // A sample with a child the storage does not know cannot be copied; nothing is left out.
    auto broken = MakeSample<NNet>("Broken");
    ASSERT_NE(broken->AddChild(std::make_unique<NItem>("Stranger")), InvalidId);
    ASSERT_TRUE(Storage.RegisterClass("NBroken", broken));
    EXPECT_EQ(Storage.ObtainObject("NBroken"), nullptr);
    EXPECT_EQ(Storage.ObjectCount(), 5u);
}

// Everything out dies exactly once: nested objects, objects adopted by components made
// directly, and the parts of assembled samples.
TEST_F(NStorageTest, DeleteAllObjectsDeletesEachObjectExactlyOnce)
{
    std::set<const NAContainer*> handedOut;
    auto obtain = [&](std::string_view className) {
        NAContainer* object = Storage.ObtainObject(className);
        handedOut.insert(object);
        return object;
    };
    NAContainer* outer = obtain(ClassNames::Net);
    NAContainer* inner = obtain(ClassNames::Net);
    ASSERT_NE(inner->AddChild(obtain(ClassNames::Item)), InvalidId);
    ASSERT_NE(inner->AddChild(obtain(ClassNames::Item)), InvalidId);
    ASSERT_NE(outer->AddChild(inner), InvalidId);
    ASSERT_NE(outer->AddChild(obtain(ClassNames::Item)), InvalidId);
    obtain(ClassNames::Item);

    NNet direct("Direct");
    NAContainer* adopted = obtain(ClassNames::Item);
    ASSERT_NE(direct.AddChild(adopted), InvalidId);

    NAContainer* assembly = obtain(ClassNames::Net);
    ASSERT_NE(assembly->AddChild(obtain(ClassNames::Item)), InvalidId);
    handedOut.erase(assembly);
    ASSERT_TRUE(Storage.RegisterClass("NAssembly", assembly));

    ASSERT_EQ(Storage.ObjectCount(), handedOut.size());
    Storage.DeleteAllObjects();
    EXPECT_EQ(Storage.ObjectCount(), 0u);
    for (const NAContainer* object : handedOut)
        EXPECT_EQ(Deaths(object), 1u);
    EXPECT_EQ(direct.ChildCount(), 0u);
    EXPECT_EQ(assembly->ChildCount(), 0u);
    EXPECT_EQ(Deaths(assembly), 0u);
    EXPECT_TRUE(Storage.DeleteAllClasses());
    EXPECT_EQ(Deaths(assembly), 1u);
}

TEST(NStorage, DestructorDeletesEverythingItStillHolds)
{
    TrackedItem::Destroyed.clear();
    const NAContainer* object = nullptr;
    const NAContainer* sample = nullptr;
    {
        NStorage storage;
        ASSERT_TRUE(storage.RegisterClass(ClassNames::Item, MakeSample<TrackedItem>("Item")));
        sample = storage.SampleOf(storage.ClassIdOf(ClassNames::Item));
        object = storage.ObtainObject(ClassNames::Item);
    }
    EXPECT_EQ(TrackedItem::Destroyed.count(object), 1u);
    EXPECT_EQ(TrackedItem::Destroyed.count(sample), 1u);
}

}  // namespace
}  // namespace GLIMO::test
