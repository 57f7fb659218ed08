/*
 * Creates enough components to spill over one block of the pool, then checks that their places are
 * aligned, do not overlap and are reused once freed. Components of one size are compared by
 * address, while the usage counters are compared with a snapshot taken before each change. A
 * component above the pool's size limit must work too and leave the count of bytes in use alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "KernelTestComponents.h"
#include "kernel/NADItem.h"
#include "kernel/NComponentArena.h"

namespace GLIMO::test {
namespace {

using Item = Recording<NADItem>;

// A component too large for the arena's blocks.
class Huge : public Item {
public:
    using Item::Item;
    // The array alone takes up the whole pooled limit, so together with its base the object is
    // larger than the limit.
    std::array<unsigned char, ComponentArena::MaxPooledBytes> Payload{};
};

std::uintptr_t Address(const void* p) { return reinterpret_cast<std::uintptr_t>(p); }

TEST(ComponentArena, ComponentsAreAlignedApartAndTheirPlacesReused)
{
    std::vector<std::unique_ptr<NAContainer>> components;
    std::set<std::uintptr_t> places;
    // Enough to fill more than one block.
    const std::size_t count = 2 * (std::size_t{2} << 20) / sizeof(Item) + 10;
    for (std::size_t i = 0; i < count; ++i) {
        components.push_back(std::make_unique<Item>("C"));
        const std::uintptr_t at = Address(components.back().get());
        EXPECT_EQ(at % ComponentArena::PlaceAlignment, 0u);
        places.insert(at);
    }
    // No two overlap.
    std::uintptr_t last = 0;
    // A set runs through its addresses in ascending order, so comparing each start with the end of
    // the one before is enough to find an overlap.
    for (std::uintptr_t at : places) {
        EXPECT_GE(at, last);
        last = at + sizeof(Item);
    }
    // Equal addresses would merge in the set, so a smaller size means two live components shared a
    // place.
    ASSERT_EQ(places.size(), count);

    if (!ComponentArena::IsPooled())
        GTEST_SKIP() << "components come from the ordinary heap in this build";
    const ComponentArena::UsageT before = ComponentArena::GetUsage();
    const std::uintptr_t freed = Address(components[count / 2].get());
    components[count / 2].reset();
    EXPECT_LT(ComponentArena::GetUsage().BytesInUse, before.BytesInUse);
    components[count / 2] = std::make_unique<Item>("Again");
    EXPECT_EQ(Address(components[count / 2].get()), freed);
    EXPECT_EQ(ComponentArena::GetUsage().BytesInUse, before.BytesInUse);
    EXPECT_GE(before.BytesReserved, before.BytesInUse);
}

TEST(ComponentArena, ComponentsTooLargeForABlockStillWork)
{
    const ComponentArena::UsageT before = ComponentArena::GetUsage();
    auto huge = std::make_unique<Huge>("H");
    EXPECT_EQ(Address(huge.get()) % ComponentArena::PlaceAlignment, 0u);
    huge->Payload.back() = 1;
    ASSERT_TRUE(huge->Prepare());
    EXPECT_EQ(ComponentArena::GetUsage().BytesInUse, before.BytesInUse);
    huge.reset();
    EXPECT_EQ(ComponentArena::GetUsage().BytesInUse, before.BytesInUse);
}

}  // namespace
}  // namespace GLIMO::test
