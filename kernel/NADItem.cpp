/*
 * Keeps the output buffers of a data item, with flat tables of raw pointers and sizes over them
 * and over the buffers its inputs read. A change to an output runs one way: buffers are grown or
 * resized, the item's own pointer tables are renewed, then connected readers lower their copied
 * sizes and renew their float pointers. On the input side the tables are sized first and filled as
 * links are bound; RefreshInputTables and then UpdateInputSizeRange bring the derived values into
 * line. Small counts live in arrays inside the object and larger ones on the heap, so the
 * published pointers are retaken when a count changes.
 */
#include "kernel/NADItem.h"

#include <algorithm>
#include <string>
#include <cstddef>

namespace GLIMO {

NADItem::NADItem(const std::string& name) : NAItem(name)
{
    // The step fields as the plan walk fetches them: from the start of a cache line, within the
    // two lines it fetches, the input table's address and length within the reach it records.
    // The compilers give the offsets of this class, which has no virtual base.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
    constexpr std::size_t fields = offsetof(NADItem, InlineValues);
    static_assert(fields % 64 == 0);
    static_assert(offsetof(NADItem, StepTimeStep) == fields + 24);
    static_assert(offsetof(NADItem, InputTableCount) == fields + 28);
    static_assert(offsetof(NADItem, OutputTableCount) == fields + 32);
    static_assert(offsetof(NADItem, InputsSingle) == fields + 36);
    static_assert(offsetof(NADItem, InlineInputFloats) == fields + 40);
    static_assert(offsetof(NADItem, InlineOutputFloats) == fields + 64);
    static_assert(offsetof(NADItem, PInputFloats) == fields + 112);
    static_assert(offsetof(NADItem, PInputFloats) + sizeof(PInputFloats) - fields <=
                  StepFieldsBytes);
    static_assert(sizeof(NIOData) == 32 && offsetof(NADItem, InlineBufferBlock) % 32 == 0);
#pragma GCC diagnostic pop
    for (std::uint32_t i = 0; i < InlineBuffers; ++i)
        InlineBufferBlock[i].PlaceInline(reinterpret_cast<unsigned char*>(&InlineValues[i]));
    // The two null owners mark a block whose buffers and values are members of this object.
    // Entering it as the first block lets SetBufferCount walk inline and heap buffers alike.
    BufferBlocks.push_back({InlineBufferBlock, nullptr, nullptr, InlineBuffers});
    BufferCapacity = InlineBuffers;
}

// Rehomes the value of one of the buffers built into the object; an index past them is ignored.
// Both this item and its readers cache raw float addresses, so both must be renewed after the
// move. The size is passed on unchanged.
void NADItem::MoveOutputValue(std::uint32_t index, float* home)
{
    if (index >= InlineBuffers)
        return;
    NIOData& buffer = InlineBufferBlock[index];
    buffer.MoveInline(reinterpret_cast<unsigned char*>(home));
    RefreshOutputFloats();
    RefreshReaders(&buffer, buffer.GetSize());
}

NADItem::~NADItem()
{
    // Links go while the buffers they point at still exist.
    MarkDying();
    TearDownReaders();
    TearDownInputs();
}

// Only grows: a count at or below the present one succeeds and changes nothing, so a caller may
// pass just the index it needs plus one. The limit is checked before anything is allocated.
bool NADItem::GrowBuffers(std::size_t count)
{
    if (count > MaxOutputs)
        return false;
    if (OutputData.size() < count)
        SetBufferCount(count);
    return true;
}

// Sets the exact number of outputs, up or down, and then rebuilds the tables that point into
// OutputData.
void NADItem::SetBufferCount(std::size_t count)
{
    // Existing buffer objects never move: readers hold pointers to them.
    if (count > OutputData.size()) {
        // Capacity can exceed the count in use, because a shrink may leave spare buffers in a kept
        // block. Only the difference is allocated: with a capacity of 4, a count of 7 adds one
        // block of 3, and a later drop to 5 and rise to 7 adds none.
        if (count > BufferCapacity) {
            const std::size_t added = count - BufferCapacity;
            auto block = std::make_unique<NIOData[]>(added);
            std::unique_ptr<float[]> values;
            float* homes = OutputValueHomes(BufferCapacity, added);
            // Without homes supplied for the values, the block owns an array of its own; otherwise
            // its owner pointer stays null and the values belong elsewhere.
            if (!homes) {
                values = std::make_unique<float[]>(added);
                homes = values.get();
            }
            NIOData* const buffers = block.get();
            for (std::size_t i = 0; i < added; ++i) {
                homes[i] = 0.0f;
                buffers[i].PlaceInline(reinterpret_cast<unsigned char*>(&homes[i]));
            }
            // Moving the owners leaves the arrays where they are, so the raw pointers taken above
            // stay valid.
            BufferBlocks.push_back({buffers, std::move(values), std::move(block), added});
            BufferCapacity = count;
        }
        // The buffers in use are always the first slots of the blocks, in block order.
        // Reserved whole: growing by doubling would leave most of a second block unused.
        OutputData.clear();
        OutputData.reserve(count);
        for (const BufferBlockT& block : BufferBlocks) {
            for (std::size_t i = 0; i < block.Count && OutputData.size() < count; ++i)
                OutputData.push_back(&block.Buffers[i]);
        }
    } else if (count < OutputData.size()) {
        // The buffers that go are left as new, spare ones; whole blocks past the rest are freed.
        for (std::size_t i = count; i < OutputData.size(); ++i)
            *OutputData[i] = NIOData();
        OutputData.resize(count);
        // A last block goes only if the blocks before it can hold the whole count. With blocks of
        // 4, 3 and 5 and a count of 6, the 5 go (7 left is enough) and the 3 stay (4 would not
        // be). The first block is part of the object and is kept even for a count of 0.
        while (BufferBlocks.size() > 1 && BufferCapacity - BufferBlocks.back().Count >= count) {
            BufferCapacity -= BufferBlocks.back().Count;
            BufferBlocks.pop_back();
        }
    }
    RefreshOutputTable();
}

void NADItem::RefreshOutputTable()
{
    const std::size_t count = OutputData.size();
    if (count <= InlineOutputs)
        std::copy(OutputData.begin(), OutputData.end(), InlineOutputPointers);
    // Set before RefreshOutputFloats runs, which takes the number of outputs from here.
    OutputTableCount = static_cast<std::uint32_t>(count);
    POutputData = count == 0               ? nullptr
                  : count > InlineOutputs ? OutputData.data()
                                          : InlineOutputPointers;
    RefreshOutputFloats();
}

// Caches the float address of each output, or null where the buffer has fewer than the 4 bytes of
// one float. Inline slots past the last output are set to null too, so no address of a removed
// output remains.
void NADItem::RefreshOutputFloats()
{
    for (std::uint32_t i = 0; i < InlineBuffers; ++i) {
        NIOData* buffer = i < OutputTableCount ? OutputData[i] : nullptr;
        InlineOutputFloats[i] =
            buffer && buffer->GetByteSize() >= 4u ? buffer->GetFloats() : nullptr;
    }
    // Holds only the outputs that do not fit inline, so output i is at i - InlineBuffers. The
    // input side differs: its heap table starts at input 0.
    OutputFloatHeap.resize(OutputTableCount > InlineBuffers ? OutputTableCount - InlineBuffers
                                                            : 0u);
    for (std::uint32_t i = InlineBuffers; i < OutputTableCount; ++i) {
        NIOData* buffer = OutputData[i];
        OutputFloatHeap[i - InlineBuffers] =
            buffer->GetByteSize() >= 4u ? buffer->GetFloats() : nullptr;
    }
    OnStepFloatsChanged();
}

// Derives the float pointers from InputDataTable and InputSizeTable, so those must be current. An
// input with no readable float gets null. InputsSingle stays true when there are no inputs or when
// no input offers more than one float.
void NADItem::RefreshInputFloats()
{
    const std::uint32_t count = InputTableCount;
    const float** table = InlineInputFloats;
    if (count > InputSlots) {
        InputFloatHeap.resize(count);
        table = InputFloatHeap.data();
    } else {
        InputFloatHeap = {};
    }
    bool single = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const NIOData* buffer = InputDataTable[i];
        const std::uint32_t n = buffer ? buffer->ReadableFloats(InputSizeTable[i]) : 0u;
        table[i] = n ? buffer->GetFloats() : nullptr;
        single = single && n <= 1;
    }
    // The first InputSlots addresses are in the object even when the full table is on the heap;
    // that table is longer than InputSlots here, so the copy stays within it.
    if (table != InlineInputFloats)
        std::copy_n(table, InputSlots, InlineInputFloats);
    else
        std::fill(InlineInputFloats + count, InlineInputFloats + InputSlots, nullptr);
    PInputFloats = count ? table : nullptr;
    InputsSingle = single;
    OnStepFloatsChanged();
}

// Moves the input tables between the object and the heap as the count crosses InlineInputs,
// keeping the entries of inputs that remain and giving new ones null and 0. The published pointers
// and totals are not touched, so callers follow it with RefreshInputTables and
// UpdateInputSizeRange.
void NADItem::SizeInputTables(std::uint32_t count)
{
    const bool inlineNow = InputDataTable == InlineInputData;
    if (count <= InlineInputs) {
        if (!inlineNow) {
            const std::uint32_t keep = std::min(count, InputTableCount);
            std::copy_n(InputDataHeap.begin(), keep, InlineInputData);
            std::copy_n(InputSizeHeap.begin(), keep, InlineInputSizes);
            InputDataHeap = {};
            InputSizeHeap = {};
            InputDataTable = InlineInputData;
            InputSizeTable = InlineInputSizes;
        }
        const std::uint32_t kept = std::min(count, InputTableCount);
        std::fill(InlineInputData + kept, InlineInputData + InlineInputs, nullptr);
        std::fill(InlineInputSizes + kept, InlineInputSizes + InlineInputs, 0u);
    } else {
        if (inlineNow) {
            const std::uint32_t keep = InputTableCount;
            InputDataHeap.assign(InlineInputData, InlineInputData + keep);
            InputSizeHeap.assign(InlineInputSizes, InlineInputSizes + keep);
        }
        // Growing may move the vectors' storage, so the table pointers are taken again afterwards
        // even if the tables were already on the heap.
        InputDataHeap.resize(count, nullptr);
        InputSizeHeap.resize(count, 0);
        InputDataTable = InputDataHeap.data();
        InputSizeTable = InputSizeHeap.data();
    }
    // Changed last, because the code above reads it as the old count to know how many entries to
    // keep.
    InputTableCount = count;
}

// Creates missing outputs up to the index: index 2 on an item with two outputs makes a third.
// Unless keepReady is set, a real change also drops the ready state.
bool NADItem::ResizeOutput(std::int32_t index, std::uint32_t size, bool keepReady)
{
    if (index < 0)
        return false;
    const std::size_t needed = static_cast<std::size_t>(index) + 1;
    const bool grown = OutputData.size() < needed;
    if (!GrowBuffers(needed))
        return false;
    NIOData& buffer = *OutputData[static_cast<std::size_t>(index)];
    // A matching size ends the work only for an output that already existed; one just created
    // still goes through Resize and the refreshes.
    if (!grown && buffer.GetSize() == size)
        return true;
    if (!buffer.Resize(size))
        return false;
    RefreshOutputFloats();
    RefreshReaders(&buffer, size);
    if (!keepReady)
        SetReady(false);
    return true;
}

bool NADItem::SetOutputElementSize(std::int32_t index, std::uint32_t bytes)
{
    if (index < 0)
        return false;
    if (!GrowBuffers(static_cast<std::size_t>(index) + 1))
        return false;
    NIOData& buffer = *OutputData[static_cast<std::size_t>(index)];
    if (buffer.GetElementSize() == bytes)
        return true;
    // A size of 0 is ignored by the buffer.
    if (bytes != 0 && !buffer.SetElementSize(bytes))
        return false;
    // The element count is unchanged, but the float pointer may not be: one element taken from 4
    // bytes to 2 no longer holds a whole float, so its entry becomes null.
    RefreshOutputFloats();
    RefreshReaders(&buffer, buffer.GetSize());
    SetReady(false);
    return true;
}

void NADItem::FillOutput(std::int32_t index, const void* value)
{
    // The index is checked after preparing, since BeforePrepare can change the number of buffers.
    // If preparing fails, nothing is written.
    if (!IsReady() && !Prepare())
        return;
    if (index >= 0 && static_cast<std::size_t>(index) < OutputData.size())
        OutputData[static_cast<std::size_t>(index)]->Fill(value);
}

void NADItem::FillOutputs(const void* value)
{
    if (!IsReady() && !Prepare())
        return;
    for (auto& buffer : OutputData)
        buffer->Fill(value);
}

std::uint32_t NADItem::OutputSizeAt(std::int32_t index) const
{
    const NIOData* buffer = OutputAt(index);
    return buffer ? buffer->GetSize() : 0;
}

const NIOData* NADItem::InputDataAt(std::int32_t index) const
{
    return (index >= 0 && static_cast<std::uint32_t>(index) < InputTableCount)
               ? InputDataTable[index]
               : nullptr;
}

// A result of 0 is also what an unlinked input or an empty source buffer gives, so it does not
// tell a bad index apart.
std::uint32_t NADItem::InputSizeAt(std::int32_t index) const
{
    return (index >= 0 && static_cast<std::uint32_t>(index) < InputTableCount)
               ? InputSizeTable[index]
               : 0;
}

// Only another NADItem is accepted as a source, since the input tables need one of its buffers. On
// this refusal inIndex is left untouched.
bool NADItem::AttachInput(NAItem* item, std::int32_t outIndex, std::int32_t& inIndex)
{
    auto* data = dynamic_cast<NADItem*>(item);
    if (!data)
        return false;
    return NAConnector::AttachInput(item, outIndex, inIndex);
}

// Stores the source's buffer address and a copy of its current size. The index must already lie
// within the sized tables, as it is not checked here.
void NADItem::BindInput(std::int32_t index)
{
    const CItemT& input = Inputs[static_cast<std::size_t>(index)];
    const auto* data = dynamic_cast<const NADItem*>(input.Item);
    const NIOData* buffer = data ? data->OutputAt(input.Index) : nullptr;
    InputDataTable[index] = buffer;
    InputSizeTable[index] = buffer ? buffer->GetSize() : 0;
    RefreshInputTables();
    UpdateInputSizeRange();
}

void NADItem::UnbindInput(std::int32_t index)
{
    InputDataTable[index] = nullptr;
    InputSizeTable[index] = 0;
    RefreshInputTables();
    UpdateInputSizeRange();
}

void NADItem::RefreshInputTables()
{
    // Chosen by the same rule as in RefreshOutputTable.
    POutputData = OutputTableCount == 0             ? nullptr
                  : OutputTableCount > InlineOutputs ? OutputData.data()
                                                     : InlineOutputPointers;
    PInputData = InputTableCount ? InputDataTable : nullptr;
    PInputSizes = InputTableCount ? InputSizeTable : nullptr;
    TotalInputSize = 0;
    for (std::uint32_t i = 0; i < InputTableCount; ++i)
        TotalInputSize += InputSizeTable[i];
    // Comes after the table updates because the readable floats of an input are limited by its
    // entry in InputSizeTable.
    RefreshInputFloats();
}

void NADItem::UpdateInputSizeRange()
{
    // With no inputs, minmax_element would return the end of the table, which must not be
    // dereferenced. Unlinked inputs count as 0: sizes 3, 0 and 5 give a minimum of 0 and a maximum
    // of 5.
    if (InputTableCount == 0) {
        MinInputSize = 0;
        MaxInputSize = 0;
        return;
    }
    const auto range = std::minmax_element(InputSizeTable, InputSizeTable + InputTableCount);
    MinInputSize = *range.first;
    MaxInputSize = *range.second;
}

void NADItem::RefreshReaders(const NIOData* buffer, std::uint32_t size)
{
    // A shrinking buffer lowers its readers' sizes at once; the bytes may have moved in any
    // case, so every reader renews its float pointers.
    for (NAConnector* reader : DistinctReaders()) {
        if (auto* data = dynamic_cast<NADItem*>(reader))
            data->ClampInputsReading(buffer, size);
    }
}

// Lowers copied sizes and does not raise them. If a buffer shrinks to 5, an input recorded at 8
// becomes 5 and one at 3 stays; if it grows to 12, both stay.
void NADItem::ClampInputsReading(const NIOData* buffer, std::uint32_t size)
{
    bool changed = false;
    for (std::uint32_t i = 0; i < InputTableCount; ++i) {
        if (InputDataTable[i] == buffer && InputSizeTable[i] > size) {
            InputSizeTable[i] = size;
            changed = true;
        }
    }
    // RefreshInputTables ends in RefreshInputFloats, so either branch renews the float pointers
    // once.
    if (changed) {
        RefreshInputTables();
        UpdateInputSizeRange();
    } else {
        RefreshInputFloats();
    }
}

// The tables must have their new length before the totals and the range are computed over them.
void NADItem::OnInputCountChanged()
{
    SizeInputTables(InputCount);
    RefreshInputTables();
    UpdateInputSizeRange();
}

void NADItem::OnOutputCountChanged()
{
    // The readers of outputs that went have been disconnected, so their buffers can go now;
    // new outputs get their buffers at once, so that nothing can attach to a missing one.
    SetBufferCount(GetNumOutputs());
}

std::vector<std::uint32_t> NADItem::GetOutputSize() const
{
    std::vector<std::uint32_t> sizes;
    sizes.reserve(OutputData.size());
    for (const auto& buffer : OutputData)
        sizes.push_back(buffer->GetSize());
    return sizes;
}

std::uint32_t NADItem::RequiredOutputCount() const
{
    return static_cast<std::uint32_t>(RequiredOutputs.size());
}

// An output without a stated requirement has a minimum of 0, so SetOutputSize sets no lower bound
// for it.
std::uint32_t NADItem::RequiredOutputSize(std::uint32_t index) const
{
    return index < RequiredOutputs.size() ? RequiredOutputs[index] : 0u;
}

// Multiplies in 64 bits, as a 32-bit product could wrap and pass: 70000 elements of 70000 bytes
// are 4900000000, above the 32-bit range. elementSizes must be at least as long as sizes.
bool NADItem::FitsTypedLimit(const std::vector<std::uint32_t>& sizes,
                             const std::vector<std::uint32_t>& elementSizes) const
{
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < sizes.size(); ++k)
        total += static_cast<std::uint64_t>(sizes[k]) * elementSizes[k];
    return total <= MaxTypedOutputBytes;
}

// Shared course of both typed setters: take checks one entry and writes it into the planned counts
// or element sizes, and apply carries it out once the whole plan has passed. Outputs beyond the
// given list keep their sizes but still count towards the common limit.
template <typename Take, typename Apply>
bool NADItem::SetTypedSizes(const std::vector<std::uint32_t>& sizes, Take take, Apply apply)
{
    // Checked whole first, so that a size that cannot be held leaves every buffer as it was.
    if (sizes.size() > MaxOutputs) {
        ExplainRefusal("не больше " + std::to_string(MaxOutputs) + " выходов");
        return false;
    }
    std::vector<std::uint32_t> counts = GetOutputSize();
    std::vector<std::uint32_t> elements = GetDataOutputSize();
    // Outputs yet to be created are planned as 0 elements of 4 bytes, so take and the limit check
    // have a value for each.
    if (counts.size() < sizes.size()) {
        counts.resize(sizes.size(), 0);
        elements.resize(sizes.size(), 4);
    }
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (!take(k, sizes[k], counts[k], elements[k]))
            return false;
    }
    if (!FitsTypedLimit(counts, elements)) {
        ExplainRefusal("все выходы вместе не больше " + std::to_string(MaxTypedOutputBytes >> 20) + " МиБ");
        return false;
    }
    if (!GrowBuffers(sizes.size())) {
        ExplainRefusal("выходы не помещаются в памяти");
        return false;
    }
    for (std::size_t k = 0; k < sizes.size(); ++k) {
        if (!apply(static_cast<std::int32_t>(k), sizes[k]))
            return false;
    }
    return true;
}

bool NADItem::SetOutputSize(const std::vector<std::uint32_t>& sizes)
{
    // The sizes come from typed text: a size the step would write past, or one that would take
    // a huge block, is refused.
    return SetTypedSizes(
        sizes,
        [this](std::size_t k, std::uint32_t size, std::uint32_t& count, std::uint32_t element) {
            const std::uint32_t least = RequiredOutputSize(static_cast<std::uint32_t>(k));
            if (!NIOData::CanHold(size, element) || size < least) {
                // The upper bound shown depends on the output's present element size: the more
                // bytes an element takes, the fewer elements fit.
                ExplainRefusal("выход " + std::to_string(k) + ": должно быть не меньше " +
                               std::to_string(least) + " (сколько пишет шаг) и не больше " +
                               std::to_string(NIOData::MaxByteSize / element));
                return false;
            }
            count = size;
            return true;
        },
        [this](std::int32_t k, std::uint32_t size) { return ResizeOutput(k, size, false); });
}

std::vector<std::uint32_t> NADItem::GetDataOutputSize() const
{
    std::vector<std::uint32_t> sizes;
    sizes.reserve(OutputData.size());
    for (const auto& buffer : OutputData)
        sizes.push_back(buffer->GetElementSize());
    return sizes;
}

bool NADItem::SetDataOutputSize(const std::vector<std::uint32_t>& sizes)
{
    return SetTypedSizes(
        sizes,
        [this](std::size_t k, std::uint32_t size, std::uint32_t count, std::uint32_t& element) {
            // 0 leaves the element size as it is.
            if (size == 0)
                return true;
            if (size < MinTypedElementSize || !NIOData::CanHold(count, size)) {
                // The largest element size is the byte limit divided by the element count; an
                // output with no elements is treated as having one, which avoids a division by
                // zero.
                ExplainRefusal("выход " + std::to_string(k) + ": 0 (оставить как есть) или от " +
                               std::to_string(MinTypedElementSize) + " до " +
                               std::to_string(NIOData::MaxByteSize / std::max(count, 1u)) + " байт");
                return false;
            }
            element = size;
            return true;
        },
        [this](std::int32_t k, std::uint32_t size) { return SetOutputElementSize(k, size); });
}

void NADItem::BeforeSetDefaults()
{
    // Leaves the first output as one element of 4 bytes, room for a single float, before the base
    // class does its part.
    SetOutputElementSize(0, 4);
    ResizeOutput(0, 1, false);
    NAItem::BeforeSetDefaults();
}

// Rebuilds buffers and tables from the current counts. Entries of inputs already bound survive,
// because SizeInputTables clears only those past the kept count.
void NADItem::BeforePrepare()
{
    SetBufferCount(GetNumOutputs());
    SizeInputTables(InputCount);
    RefreshInputTables();
    UpdateInputSizeRange();
    NAItem::BeforePrepare();
}

void NADItem::BeforeRestart()
{
    // Goes through FillOutputs, so an item that is not ready is prepared first, and its outputs
    // stay as they are if that fails.
    FillOutputs(nullptr);
}

}  // namespace GLIMO
