/*
 * Checks that the ring-buffer queue keeps its elements in order while it wraps, grows, shrinks and
 * empties. The tests push rising integers, so any lost, doubled or misplaced element shows up once
 * the queue is drained and compared. Counts are chosen around the first capacity of 1024, so that
 * contents end just before, at or past the end of the ring. Pushing a run at once is checked
 * against a second queue that gets the same elements one by one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "utilities/UQueue.h"

namespace {

using Utilities::UQueue;

// Takes the elements out oldest first and leaves the queue empty, so any check of the contents in
// place has to come before it.
std::vector<int> Drain(UQueue<int>& q)
{
    std::vector<int> out;
    while (!q.Empty()) {
        out.push_back(q.Front());
        q.Pop();
    }
    return out;
}

TEST(UQueue, FirstPushAllocatesAndFullQueueDoubles)
{
    UQueue<int> q;
    EXPECT_EQ(q.GetCapacity(), 0u);
    q.Push(0);
    EXPECT_EQ(q.GetCapacity(), 1024u);
    // The pushes up to 1023 fill all 1024 slots; the last one, 1024, finds the ring full and
    // doubles it.
    for (int i = 1; i < 1025; ++i)
        q.Push(i);
    EXPECT_EQ(q.GetCapacity(), 2048u);
    const auto out = Drain(q);
    ASSERT_EQ(out.size(), 1025u);
    for (int i = 0; i < 1025; ++i)
        ASSERT_EQ(out[i], i);
}

TEST(UQueue, WrappedContentsGrowInOrder)
{
    UQueue<int> q;
    int next = 0, expected = 0;
    for (; next < 1024; ++next)
        q.Push(next);
    for (int i = 0; i < 10; ++i, ++expected) {
        EXPECT_EQ(q.Front(), expected);
        q.Pop();
    }
    // The ten pops freed slots at the front of the ring and these ten pushes take them, so the
    // queue is full again without growing.
    for (int i = 0; i < 10; ++i)
        q.Push(next++);
    EXPECT_EQ(q.GetCapacity(), 1024u);
    // Indexing counts from the oldest element across the end of the ring.
    EXPECT_EQ(q[0], 10);
    EXPECT_EQ(q[q.GetSize() - 1], next - 1);
    // This push makes the ring grow while its contents are wrapped. The elements 10 to 1034 must
    // come out in order, 1025 in all.
    q.Push(next++);
    EXPECT_EQ(q.GetCapacity(), 2048u);
    const auto out = Drain(q);
    ASSERT_EQ(out.size(), 1025u);
    for (int v : out)
        ASSERT_EQ(v, expected++);
}

TEST(UQueue, EmptiedQueueReusesItsSlots)
{
    UQueue<int> q;
    for (int i = 0; i < 700; ++i)
        q.Push(i);
    Drain(q);
    // The 700 elements pushed and drained before take up no room any more: a full 1024 still fit
    // without growth.
    for (int i = 0; i < 1024; ++i)
        q.Push(i);
    EXPECT_EQ(q.GetCapacity(), 1024u);
    q.Clear();
    EXPECT_TRUE(q.Empty());
    q.Push(5);
    EXPECT_EQ(q[0], 5);
}

TEST(UQueue, SetCapacityOnEmptyQueue)
{
    UQueue<int> q;
    q.Push(1);
    q.Clear();
    // The capacity is taken as given, not rounded to a power of two; the push beyond it doubles it
    // to 100000.
    q.SetCapacity(50000);
    for (int i = 0; i < 50000; ++i)
        q.Push(i);
    EXPECT_EQ(q.GetCapacity(), 50000u);
    q.Push(50000);
    EXPECT_EQ(q.GetCapacity(), 100000u);
}

TEST(UQueue, SetCapacityKeepsWrappedContents)
{
    UQueue<int> q;
    for (int i = 0; i < 1024; ++i)
        q.Push(i);
    // Leaves 1000 to 1023, which are 24 elements; the ten pushed next make 34.
    for (int i = 0; i < 1000; ++i)
        q.Pop();
    for (int i = 1024; i < 1034; ++i)
        q.Push(i);   // wraps round the end of the ring
    q.SetCapacity(40);
    EXPECT_EQ(q.GetCapacity(), 40u);
    q.SetCapacity(10);   // fewer slots than elements: nothing changes
    EXPECT_EQ(q.GetCapacity(), 40u);
    const auto out = Drain(q);
    ASSERT_EQ(out.size(), 34u);
    for (int i = 0; i < 34; ++i)
        EXPECT_EQ(out[i], 1000 + i);
}

TEST(UQueue, EmptyQueueIsSafeToPopAndRead)
{
    UQueue<int> q;
    q.Pop();
    EXPECT_EQ(q.Front(), 0);
    EXPECT_TRUE(q.Empty());
    q.Push(3);
    q.Pop();
    // The queue is already empty here. The size must stay 0, since an unsigned count taken below
    // it would become huge, and the next push must land at the front.
    q.Pop();
    EXPECT_EQ(q.GetSize(), 0u);
    q.Push(4);
    EXPECT_EQ(q.Front(), 4);
    EXPECT_EQ(q.GetSize(), 1u);
}

// A run of elements pushed at once lands as the same pushes one by one would, wherever the ring
// stands: fresh, emptied, with room after the tail, up to its end, wrapped, or full.
TEST(UQueue, PushOfManyActsAsOnePushEach)
{
    struct Case {
        int Before;   // pushed one by one first
        int Popped;   // then taken out
        bool Cleared; // then emptied
        int Run;      // then pushed at once
    };
    // After 1000 pushes 24 slots are free, so runs of 23, 24 and 25 leave one slot, fill the ring
    // exactly and force growth. With 1000 pushed and 990 popped, a run of 30 puts 24 elements up
    // to the end of the ring and 6 at its start.
    const Case cases[] = {
        {0, 0, false, 5},    {10, 0, true, 100}, {10, 0, false, 50},  {1000, 0, false, 23},
        {1000, 0, false, 24}, {1000, 0, false, 25}, {1020, 0, false, 10}, {1024, 10, false, 5}, {1024, 0, false, 3},
        {1000, 990, false, 30}, {0, 0, false, 2000}, {5, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Before << " " << c.Popped << " " << c.Cleared << " "
                                        << c.Run);
        UQueue<int> many, one;
        for (UQueue<int>* q : {&many, &one}) {
            for (int i = 0; i < c.Before; ++i)
                q->Push(i);
            for (int i = 0; i < c.Popped; ++i)
                q->Pop();
            if (c.Cleared)
                q->Clear();
        }
        std::vector<int> run(static_cast<std::size_t>(c.Run));
        for (int i = 0; i < c.Run; ++i)
            run[static_cast<std::size_t>(i)] = 5000 + i;
        // For the run of 0 the vector is empty and its data() may be null, so the push must cope
        // with that.
        many.Push(run.data(), static_cast<std::uint32_t>(run.size()));
        for (int v : run)
            one.Push(v);

        EXPECT_EQ(many.GetCapacity(), one.GetCapacity());
        // The copy and the Holds check need the elements still in place, so they come before the
        // drain.
        std::vector<int> copied;
        many.CopyTo(copied);
        EXPECT_TRUE(many.Holds(copied.data(), copied.size()));
        const auto expected = Drain(one);
        EXPECT_EQ(copied, expected);
        EXPECT_EQ(Drain(many), expected);
    }
}

// Holds compares length and every element, across the end of the ring too.
TEST(UQueue, HoldsTellsExactContents)
{
    UQueue<int> q;
    for (int i = 0; i < 1024; ++i)
        q.Push(i);
    for (int i = 0; i < 1020; ++i)
        q.Pop();
    for (int i = 1024; i < 1030; ++i)
        q.Push(i);  // wraps round the end of the ring
    // The first four values lie before the end of the ring, the other six behind the wrap.
    std::vector<int> contents{1020, 1021, 1022, 1023, 1024, 1025, 1026, 1027, 1028, 1029};
    EXPECT_TRUE(q.Holds(contents.data(), contents.size()));
    EXPECT_FALSE(q.Holds(contents.data(), contents.size() - 1));
    // Index 6 lies behind the wrap and index 2 before it, so a difference in either part must be
    // noticed.
    contents[6] = 0;
    EXPECT_FALSE(q.Holds(contents.data(), contents.size()));
    contents[6] = 1026;
    contents[2] = 0;
    EXPECT_FALSE(q.Holds(contents.data(), contents.size()));
    UQueue<int> empty;
    EXPECT_TRUE(empty.Holds(nullptr, 0));
}

}  // namespace
