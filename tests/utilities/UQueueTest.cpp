#include <gtest/gtest.h>

#include <vector>

#include "utilities/UQueue.h"

namespace {

using Utilities::UQueue;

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
    for (int i = 0; i < 10; ++i)
        q.Push(next++);
    EXPECT_EQ(q.GetCapacity(), 1024u);
    // Indexing counts from the oldest element across the end of the ring.
    EXPECT_EQ(q[0], 10);
    EXPECT_EQ(q[q.GetSize() - 1], next - 1);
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
    q.Pop();
    EXPECT_EQ(q.GetSize(), 0u);
    q.Push(4);
    EXPECT_EQ(q.Front(), 4);
    EXPECT_EQ(q.GetSize(), 1u);
}

}  // namespace
