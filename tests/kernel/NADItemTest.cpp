#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "KernelTestComponents.h"

namespace GLIMO::test {
namespace {

// A data item with the kernel's defaults: one input (more on demand), one output of one float.
std::unique_ptr<TestItem> MakeItem(const std::string& name, HookLog* log = nullptr)
{
    auto item = std::make_unique<TestItem>(name, log);
    item->SetDefaults();
    return item;
}

// A reader whose input hook refuses every attachment.
class RefusingReader : public TestItem {
public:
    using TestItem::TestItem;

protected:
    bool OnInputAttached(NAItem*) override { return false; }
};

// Shows the buffers a step reaches without the pointer table.
class StepOutputs : public TestItem {
public:
    using TestItem::TestItem;
    const NIOData* At(std::uint32_t index) const { return StepOutput(index); }
};

// Components that log the hooks destruction could reach.
class DetachLogger : public TestItem {
public:
    using TestItem::TestItem;

protected:
    void OnInputDetached(NAItem*) override { Log->push_back(GetName() + ":Detached"); }
};

class RemovalLogger : public TestNet {
public:
    using TestNet::TestNet;

protected:
    bool OnChildRemoving(NAContainer* child) override
    {
        Log->push_back(GetName() + ":Removing " + child->GetName());
        return TestNet::OnChildRemoving(child);
    }
};

TEST(NADItem, InputsGrowOnDemandOnlyWhileAutoNumInputsIsOn)
{
    auto p = MakeItem("P");
    auto q = MakeItem("Q");
    auto reader = MakeItem("R");

    std::int32_t in = -1;
    ASSERT_TRUE(reader->AttachInput(p.get(), 0, in));
    EXPECT_EQ(in, 0);
    in = -1;
    ASSERT_TRUE(reader->AttachInput(q.get(), 0, in));
    EXPECT_EQ(in, 1);
    EXPECT_EQ(reader->GetNumInputs(), 2u);
    in = 5;
    ASSERT_TRUE(reader->AttachInput(q.get(), 0, in));
    EXPECT_EQ(reader->GetNumInputs(), 6u);

    reader->AutoNumInputs = false;
    auto extra = MakeItem("X");
    std::int32_t cases[] = {-1, 7};
    in = 2;
    ASSERT_TRUE(reader->AttachInput(extra.get(), 0, in));
    for (std::int32_t& c : cases) {
        in = c;
        EXPECT_FALSE(reader->AttachInput(extra.get(), 0, in)) << c;
    }
    // Three of the six are taken; the free ones still take an item.
    in = 3;
    EXPECT_TRUE(reader->AttachInput(extra.get(), 0, in));
    EXPECT_EQ(reader->GetNumInputs(), 6u);

    // Bad output numbers are refused.
    in = 4;
    EXPECT_FALSE(reader->AttachInput(p.get(), 1, in));
    EXPECT_FALSE(reader->AttachInput(p.get(), -1, in));
    EXPECT_FALSE(reader->AttachInput(nullptr, 0, in));
}

TEST(NADItem, TakenInputsAndRepeatedLinks)
{
    auto p = MakeItem("P");
    p->NumOutputs = 2;
    auto q = MakeItem("Q");
    auto reader = MakeItem("R");

    ASSERT_TRUE(p->ConnectReader(reader.get(), 0, 0));
    EXPECT_FALSE(q->ConnectReader(reader.get(), 0, 0));
    EXPECT_EQ(q->ReaderCount(0), 0u);

    // The same item again on the same input only changes the output number.
    ASSERT_TRUE(p->ConnectReader(reader.get(), 1, 0));
    EXPECT_EQ(reader->InputAt(0).Index, 1);
    EXPECT_EQ(reader->InputDataAt(0), p->OutputAt(1));

    ASSERT_TRUE(p->ConnectReader(reader.get(), 1, 0));
    EXPECT_EQ(p->ReaderCount(1), 2u);
    p->DisconnectReader(reader.get());
    EXPECT_EQ(p->ReaderCount(0), 0u);
    EXPECT_EQ(p->ReaderCount(1), 0u);
    EXPECT_EQ(reader->InputAt(0).Item, nullptr);
    EXPECT_EQ(reader->InputDataAt(0), nullptr);
}

TEST(NADItem, ClosingInputGapsMovesTheLinkedInputsDownInOrder)
{
    auto a = MakeItem("A");
    auto b = MakeItem("B");
    auto c = MakeItem("C");
    auto reader = MakeItem("R");
    ASSERT_TRUE(a->ConnectReader(reader.get(), 0, 0));
    ASSERT_TRUE(b->ConnectReader(reader.get(), 0, 1));
    ASSERT_TRUE(c->ConnectReader(reader.get(), 0, 2));
    reader->NumInputs = 4;
    b->DisconnectReader(reader.get());

    ASSERT_TRUE(reader->CloseInputGaps());
    EXPECT_EQ(reader->GetNumInputs(), 2u);
    EXPECT_EQ(reader->InputAt(0).Item, a.get());
    EXPECT_EQ(reader->InputAt(1).Item, c.get());
    EXPECT_EQ(reader->InputDataAt(1), c->OutputAt(0));
    EXPECT_EQ(c->ReaderCount(0), 1u);
    // Nothing left to close.
    ASSERT_TRUE(reader->CloseInputGaps());
    EXPECT_EQ(reader->GetNumInputs(), 2u);
}

TEST(NADItem, FewerInputsOrOutputsBreakTheLinksTheyHeld)
{
    auto p0 = MakeItem("P0");
    auto p1 = MakeItem("P1");
    auto reader = MakeItem("R");
    ASSERT_TRUE(p1->ConnectReader(reader.get(), 0, 0));
    ASSERT_TRUE(p1->ConnectReader(reader.get(), 0, 1));
    ASSERT_TRUE(p0->ConnectReader(reader.get(), 0, 2));

    // Input 1 goes, and with it every link to its item, input 0's included.
    reader->NumInputs = 1;
    EXPECT_EQ(reader->GetNumInputs(), 1u);
    EXPECT_EQ(reader->InputAt(0).Item, nullptr);
    EXPECT_EQ(p1->ReaderCount(0), 0u);
    EXPECT_EQ(p0->ReaderCount(0), 0u);

    auto producer = MakeItem("P");
    producer->NumOutputs = 2;
    ASSERT_TRUE(producer->Prepare());
    auto keeps = MakeItem("Keeps");
    auto loses = MakeItem("Loses");
    ASSERT_TRUE(producer->ConnectReader(keeps.get(), 0, 0));
    ASSERT_TRUE(producer->ConnectReader(loses.get(), 1, 0));
    const NIOData* first = producer->OutputAt(0);

    producer->NumOutputs = 2;
    EXPECT_TRUE(producer->IsReady());
    producer->NumOutputs = 1;
    EXPECT_FALSE(producer->IsReady());
    EXPECT_EQ(loses->InputDataAt(0), nullptr);
    EXPECT_EQ(keeps->InputDataAt(0), first);
    EXPECT_EQ(producer->OutputAt(0), first);
    EXPECT_EQ(producer->OutputAt(1), nullptr);
}

TEST(NADItem, ReadersNeverHoldAStaleLargerSizeOrAFreedBuffer)
{
    auto p = MakeItem("P");
    auto reader = MakeItem("R");
    ASSERT_TRUE(p->ConnectReader(reader.get(), 0, 0));
    NIOData* buffer = p->OutputAt(0);

    // Growth reaches the reader at the producer's next prepare.
    ASSERT_TRUE(p->ResizeOutput(0, 3));
    EXPECT_EQ(reader->InputSizeAt(0), 1u);
    ASSERT_TRUE(p->Prepare());
    EXPECT_EQ(reader->InputSizeAt(0), 3u);
    EXPECT_EQ(reader->GetTotalInputSize(), 3u);

    // Shrinking reaches it at once.
    ASSERT_TRUE(p->ResizeOutput(0, 2));
    EXPECT_EQ(reader->InputSizeAt(0), 2u);
    EXPECT_EQ(reader->GetMaxInputSize(), 2u);

    // New outputs and size changes never move an existing buffer.
    p->NumOutputs = 40;
    p->OutputSize = std::vector<std::uint32_t>(40, 5);
    ASSERT_TRUE(p->Prepare());
    EXPECT_EQ(p->OutputAt(0), buffer);
    EXPECT_EQ(reader->InputDataAt(0), buffer);
    EXPECT_EQ(reader->InputSizeAt(0), 5u);
    // Nor do fewer outputs and then more again.
    p->NumOutputs = 1;
    ASSERT_TRUE(p->Prepare());
    p->NumOutputs = 40;
    p->OutputSize = std::vector<std::uint32_t>(40, 5);
    ASSERT_TRUE(p->Prepare());
    EXPECT_EQ(p->OutputAt(0), buffer);
    EXPECT_EQ(reader->InputDataAt(0), buffer);

    // Sizes that cannot be held are refused whole; nothing changes.
    const struct {
        std::vector<std::uint32_t> sizes;
        bool elementSizes;
    } refused[] = {
        {{1, 0x20000000u}, false},
        {{0xFFFFFFFFu}, false},
        {{4, 0x80000000u}, true},
    };
    for (const auto& r : refused) {
        const std::vector<std::uint32_t> before =
            r.elementSizes ? p->DataOutputSize.Get() : p->OutputSize.Get();
        EXPECT_FALSE(r.elementSizes ? p->SetDataOutputSize(r.sizes) : p->SetOutputSize(r.sizes));
        EXPECT_EQ(r.elementSizes ? p->DataOutputSize.Get() : p->OutputSize.Get(), before);
    }
    EXPECT_FALSE(p->ResizeOutput(0, 0x40000000u));
    EXPECT_EQ(p->OutputSizeAt(0), 5u);
    EXPECT_FALSE(p->SetNumOutputs(NAItem::MaxOutputs + 1));
    EXPECT_EQ(p->GetNumOutputs(), 40u);
    EXPECT_FALSE(reader->SetNumInputs(NAConnector::MaxInputs + 1));
    EXPECT_EQ(reader->GetNumInputs(), 1u);
    EXPECT_FALSE(p->ResizeOutput(static_cast<std::int32_t>(NAItem::MaxOutputs), 1));
}

TEST(NADItem, BuffersFillZeroAndKeepTheirCounts)
{
    auto item = MakeItem("I");
    ASSERT_TRUE(item->ResizeOutput(0, 3));
    const float value = 2.5f;
    item->FillOutputs(&value);
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(item->OutputAt(0)->GetFloats()[i], 2.5f);
    ASSERT_TRUE(item->Restart());
    for (std::uint32_t i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(item->OutputAt(0)->GetFloats()[i], 0.0f);

    ASSERT_TRUE(item->SetOutputElementSize(0, 8));
    EXPECT_EQ(item->OutputSizeAt(0), 3u);
    EXPECT_EQ(item->OutputAt(0)->GetByteSize(), 24u);
    ASSERT_TRUE(item->ResizeOutput(0, 0));
    EXPECT_EQ(item->OutputAt(0)->GetByteSize(), 0u);
    EXPECT_EQ(item->OutputAt(0)->GetData(), nullptr);

    // A buffer past the end grows the list; the next prepare trims it back to "NumOutputs".
    ASSERT_TRUE(item->ResizeOutput(3, 2));
    EXPECT_EQ(item->OutputSize.Get(), (std::vector<std::uint32_t>{0, 0, 0, 2}));
    ASSERT_TRUE(item->Prepare());
    EXPECT_EQ(item->OutputSize.Get(), (std::vector<std::uint32_t>{0}));
    EXPECT_FALSE(item->ResizeOutput(-1, 2));

    NIOBuffer buffer;
    ASSERT_TRUE(buffer.Assign(2, &value));
    NIOBuffer copy(buffer);
    EXPECT_EQ(copy.GetSize(), 2u);
    EXPECT_FLOAT_EQ(copy.GetFloats()[1], 2.5f);
    EXPECT_FALSE(buffer.SetElementSize(0));
}

// Resizing an output through the buffer itself left its readers' cached floats pointing at
// freed bytes. Only the item's own operations, which renew the readers, change an output's
// size; a buffer of no output (NIOBuffer) is free to.
template <class Buffer>
concept ResizableFromOutside = requires(Buffer& buffer, const Buffer& other, float value) {
    buffer.Resize(2u);
    buffer.Assign(2u, &value);
    buffer.SetElementSize(8u);
    buffer = other;
};
static_assert(!ResizableFromOutside<NIOData>);
static_assert(ResizableFromOutside<NIOBuffer>);
static_assert(!std::is_convertible_v<NIOData*, NIOBuffer*>);

TEST(NADItem, AFreshItemIsPreparedAndRestartedBeforeItsFirstStep)
{
    HookLog log;
    auto item = MakeItem("I", &log);
    item->Activity = true;
    ASSERT_TRUE(item->ResizeOutput(0, 2));
    const float value = 1.0f;
    item->OutputAt(0)->Fill(&value);
    log.clear();

    ASSERT_TRUE(item->Step());
    EXPECT_EQ(log, (HookLog{"I:Prepare", "I:Restart", "I:Step"}));
    EXPECT_EQ(item->OutputSizeAt(0), 2u);
    EXPECT_FLOAT_EQ(item->OutputAt(0)->GetFloats()[1], 0.0f);
    EXPECT_EQ(item->GetInputTable()[0], nullptr);
}

TEST(NADItem, DestroyingEitherEndLeavesNoPointerToIt)
{
    auto p = MakeItem("P");
    auto reader = MakeItem("R");
    ASSERT_TRUE(p->ConnectReader(reader.get(), 0, 0));
    reader.reset();
    EXPECT_EQ(p->ReaderCount(0), 0u);

    reader = MakeItem("R");
    ASSERT_TRUE(p->ConnectReader(reader.get(), 0, 0));
    p.reset();
    EXPECT_EQ(reader->InputAt(0).Item, nullptr);
    EXPECT_EQ(reader->InputDataAt(0), nullptr);
    EXPECT_EQ(reader->GetInputTable()[0], nullptr);

    // A net whose members are linked to each other and to outside components.
    auto outsideReader = MakeItem("Out");
    auto outsideSource = MakeItem("In");
    {
        TestNet net("Net");
        net.SetDefaults();
        TestItem* a = AddNew<TestItem>(net, "A");
        TestItem* b = AddNew<TestItem>(net, "B");
        a->SetDefaults();
        b->SetDefaults();
        ASSERT_TRUE(a->ConnectReader(b, 0, 0));
        ASSERT_TRUE(b->ConnectReader(a, 0, 0));
        ASSERT_TRUE(b->ConnectReader(outsideReader.get(), 0, 0));
        ASSERT_TRUE(outsideSource->ConnectReader(a, 0, -1));
        ASSERT_TRUE(net.ConnectReader(outsideReader.get(), 0, -1));
    }
    EXPECT_EQ(outsideReader->InputAt(0).Item, nullptr);
    EXPECT_EQ(outsideReader->InputAt(1).Item, nullptr);
    EXPECT_EQ(outsideSource->ReaderCount(0), 0u);
}

TEST(NADItem, DestructionRunsNoHookOfTheDyingTree)
{
    HookLog log;
    auto outside = std::make_unique<DetachLogger>("Outside", &log);
    outside->SetDefaults();
    auto net = std::make_unique<RemovalLogger>("Net", &log);
    net->SetDefaults();
    DetachLogger* a = AddNew<DetachLogger>(*net, "A", &log);
    DetachLogger* b = AddNew<DetachLogger>(*net, "B", &log);
    a->SetDefaults();
    b->SetDefaults();
    ASSERT_TRUE(a->ConnectReader(b, 0, 0));
    ASSERT_TRUE(b->ConnectReader(a, 0, 0));
    ASSERT_TRUE(a->ConnectReader(outside.get(), 0, 0));
    log.clear();

    // Only the reader that lives on hears of it; the owner's removal hook, which could look at
    // a half-destroyed child, stays silent.
    net.reset();
    EXPECT_EQ(log, (HookLog{"Outside:Detached"}));

    // A live owner that lets all its children go hears of each one.
    RemovalLogger owner("Owner", &log);
    AddNew<TestItem>(owner, "X");
    AddNew<TestItem>(owner, "Y");
    log.clear();
    owner.RemoveAllChildren();
    EXPECT_EQ(log, (HookLog{"Owner:Removing X", "Owner:Removing Y"}));
}

TEST(NADItem, PreparingItemsLinkedInALoopEnds)
{
    // A zone feeds a membrane, the membrane a channel and the channel the zone, all unready.
    TestNet neuron("Neuron");
    neuron.SetDefaults();
    TestItem* zone = AddNew<TestItem>(neuron, "Zone");
    TestItem* membrane = AddNew<TestItem>(neuron, "Membrane");
    TestItem* channel = AddNew<TestItem>(neuron, "Channel");
    for (TestItem* part : {zone, membrane, channel})
        part->SetDefaults();
    ASSERT_TRUE(neuron.LinkByPath("Zone", 0, "Membrane", 0));
    ASSERT_TRUE(neuron.LinkByPath("Membrane", 0, "Channel", 0));
    ASSERT_TRUE(neuron.LinkByPath("Channel", 0, "Zone", 0));

    for (TestItem* part : {zone, membrane, channel}) {
        part->ClearReady();
        ASSERT_TRUE(part->ResizeOutput(0, 4));
    }
    neuron.Activity = true;
    ASSERT_TRUE(neuron.Step());
    for (TestItem* part : {zone, membrane, channel})
        EXPECT_TRUE(part->IsReady());
    EXPECT_EQ(membrane->InputSizeAt(0), 4u);
    EXPECT_EQ(channel->InputSizeAt(0), 4u);
    EXPECT_EQ(zone->InputSizeAt(0), 4u);
    EXPECT_EQ(zone->InputDataAt(0), channel->OutputAt(0));
}

TEST(NADItem, NoHalfLinkOutlivesARefusalOrADetachment)
{
    auto p = MakeItem("P");
    auto refusing = std::make_unique<RefusingReader>("R");
    refusing->SetDefaults();
    EXPECT_FALSE(p->ConnectReader(refusing.get(), 0, 0));
    EXPECT_EQ(p->ReaderCount(0), 0u);
    EXPECT_EQ(refusing->InputAt(0).Item, nullptr);
    EXPECT_EQ(refusing->InputDataAt(0), nullptr);

    // An input emptied on its own also leaves the item's list; attaching from the connector's
    // side enters it there.
    auto reader = MakeItem("R2");
    std::int32_t in = 0;
    ASSERT_TRUE(reader->AttachInput(p.get(), 0, in));
    EXPECT_EQ(p->ReaderCount(0), 1u);
    reader->DetachInput(0);
    EXPECT_EQ(p->ReaderCount(0), 0u);
    ASSERT_TRUE(reader->AttachInput(p.get(), 0, in));
    p.reset();
    EXPECT_EQ(reader->InputAt(0).Item, nullptr);
}

TEST(NADItem, DisconnectingByIdAndOutsideAContainer)
{
    TestNet net("Net");
    net.SetDefaults();
    TestItem* p = AddNew<TestItem>(net, "P");
    TestItem* inside = AddNew<TestItem>(net, "Inside");
    p->SetDefaults();
    inside->SetDefaults();
    auto outside = MakeItem("Outside");
    ASSERT_TRUE(p->ConnectReader(inside, 0, 0));
    ASSERT_TRUE(p->ConnectReader(outside.get(), 0, 0));

    p->DisconnectReadersOutside(&net);
    EXPECT_EQ(p->ReaderCount(0), 1u);
    EXPECT_EQ(p->ReaderAt(0, 0), inside);
    EXPECT_TRUE(p->DisconnectReaderById(inside->GetId()));
    EXPECT_EQ(p->ReaderCount(0), 0u);
    EXPECT_EQ(p->ReaderAt(0, 0), nullptr);
}

TEST(NADItem, StepOutputsAreTheOutputBuffersWhateverTheCount)
{
    StepOutputs item("S");
    item.SetDefaults();
    for (std::uint32_t count : {1u, 3u, 12u, 2u, 7u}) {
        item.NumOutputs = count;
        ASSERT_TRUE(item.Prepare());
        ASSERT_EQ(item.GetOutputCount(), count);
        for (std::uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(item.At(i), item.GetOutputTable()[i]) << count << " " << i;
            EXPECT_EQ(item.OutputAt(static_cast<std::int32_t>(i)), item.GetOutputTable()[i]);
        }
        EXPECT_EQ(item.OutputAt(static_cast<std::int32_t>(count)), nullptr);
        EXPECT_EQ(item.OutputAt(-1), nullptr);
    }
}

// The float pointers a step reads and writes follow every change of the buffers they point at:
// a stale one would read a freed block (caught under the sanitizer) or the wrong bytes.
TEST(NADItem, StepFloatsFollowTheBuffersTheyPointAt)
{
    auto p = MakeItem("P");
    auto reader = MakeItem("R");
    ASSERT_TRUE(p->ConnectReader(reader.get(), 0, 0));
    const struct {
        std::uint32_t size;
        std::uint32_t elementSize;
    } changes[] = {{1, 4}, {8, 4}, {1, 4}, {0, 4}, {1, 4}, {1, 8}, {3, 8}, {1, 2}, {1, 4}};
    float value = 1.0f;
    for (const auto& c : changes) {
        ASSERT_TRUE(p->SetOutputElementSize(0, c.elementSize));
        ASSERT_TRUE(p->ResizeOutput(0, c.size));
        const NIOData* buffer = p->OutputAt(0);
        const bool holdsFloat = buffer->GetByteSize() >= 4u;
        EXPECT_EQ(p->OutputFloat(0), holdsFloat ? buffer->GetFloats() : nullptr) << c.size;
        // The reader reads no further than it recorded: a size it took up to 0 stays until the
        // producer's next prepare.
        const bool readable = holdsFloat && reader->InputSizeAt(0) > 0;
        EXPECT_EQ(reader->InputFloat(0), readable ? buffer->GetFloats() : nullptr) << c.size;
        if (readable) {
            *p->OutputFloat(0) = value;
            EXPECT_EQ(*reader->InputFloat(0), value);
        }
        if (c.size == 0) {
            ASSERT_TRUE(p->ResizeOutput(0, 1));
            ASSERT_TRUE(p->Prepare());
            EXPECT_EQ(reader->InputFloat(0), p->OutputAt(0)->GetFloats());
        }
        value += 1.0f;
    }
    EXPECT_EQ(p->OutputFloat(1), nullptr);
    EXPECT_EQ(reader->InputFloat(1), nullptr);
}

TEST(NADItem, SumOfInputsPastTheSlotsAndOfLongerBuffers)
{
    auto reader = MakeItem("R");
    reader->NumInputs = 5;
    std::vector<std::unique_ptr<TestItem>> producers;
    for (std::int32_t i = 0; i < 5; ++i) {
        producers.push_back(MakeItem(std::string(1, static_cast<char>('A' + i))));
        ASSERT_TRUE(producers.back()->ConnectReader(reader.get(), 0, i));
        *producers.back()->OutputFloat(0) = 0.5f + static_cast<float>(i);
    }
    for (std::int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(reader->InputFloat(static_cast<std::uint32_t>(i)),
                  producers[static_cast<std::size_t>(i)]->OutputFloat(0));
    EXPECT_EQ(reader->InputFloat(5), nullptr);
    NInputSum sum = reader->SumInputs();
    EXPECT_EQ(sum.Count, 5u);
    EXPECT_EQ(sum.Sum, 0.5f + 1.5f + 2.5f + 3.5f + 4.5f);

    // A reader that takes up a longer buffer adds all of it; one unlinked input adds nothing.
    ASSERT_TRUE(producers[3]->ResizeOutput(0, 2));
    // Preparing restarts the producer, which zeroes its buffers.
    ASSERT_TRUE(producers[3]->Prepare());
    producers[3]->OutputAt(0)->GetFloats()[0] = 3.5f;
    producers[3]->OutputAt(0)->GetFloats()[1] = 10.0f;
    producers[1]->DisconnectReader(reader.get());
    sum = reader->SumInputs();
    EXPECT_EQ(sum.Count, 5u);
    EXPECT_EQ(sum.Sum, 0.5f + 2.5f + 3.5f + 10.0f + 4.5f);
}

}  // namespace
}  // namespace GLIMO::test
