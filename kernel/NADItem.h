#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/NAItem.h"
#include "kernel/NIOData.h"

namespace GLIMO {

// An item whose outputs are data buffers that its readers read in place: an input points at
// the producer's buffer object, resolved when it is attached. The base of every model class.
//
// Model hooks read the cached tables (PInputData, PInputSizes, InputTableCount, the size range
// and POutputData), never the lists or the live parameters. A buffer object lives as long as its
// output, and a reader's recorded size never exceeds what the buffer holds: a shrinking buffer
// lowers it at once, a growing one is taken up at the next prepare.
class NADItem : public NAItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NADItem";

    explicit NADItem(const std::string& name);
    ~NADItem() override;

    // Resizes buffer i (the list grows to hold it); unless keepReady, readers take the new size
    // at the next prepare. False for a negative index or a size that cannot be held.
    virtual bool ResizeOutput(std::int32_t index, std::uint32_t size, bool keepReady = false);
    bool SetOutputElementSize(std::int32_t index, std::uint32_t bytes);
    void FillOutput(std::int32_t index, const void* value);
    void FillOutputs(const void* value);

    // Readers in other components' steps (the network's summaries) call it too: the first
    // outputs come from inside the object, not through the pointer table. A buffer changes
    // size or element size only through ResizeOutput and SetOutputElementSize, which renew
    // the float pointers that steps read it by.
    NIOData* OutputAt(std::int32_t index) const
    {
        if (index < 0 || static_cast<std::uint32_t>(index) >= OutputTableCount)
            return nullptr;
        return const_cast<NIOData*>(StepOutput(static_cast<std::uint32_t>(index)));
    }
    std::uint32_t OutputSizeAt(std::int32_t index) const;
    const NIOData* InputDataAt(std::int32_t index) const;
    std::uint32_t InputSizeAt(std::int32_t index) const;
    std::uint32_t GetOutputCount() const { return OutputTableCount; }

    // Only data items are read.
    bool AttachInput(NAItem* item, std::int32_t outIndex, std::int32_t& inIndex) override;

    void RefreshInputTables();
    void UpdateInputSizeRange();

    // Most bytes that typed sizes ("OutputSize", "DataOutputSize") give all buffers together,
    // and the smallest element they take: every reader reads 32-bit floats.
    static constexpr std::uint64_t MaxTypedOutputBytes = std::uint64_t{64} << 20;
    static constexpr std::uint32_t MinTypedElementSize = 4;

    // The outputs the class writes in its step and the elements it writes in each (as declared
    // with RequireOutputs); "NumOutputs" and "OutputSize" refuse anything smaller.
    std::uint32_t RequiredOutputCount() const override;
    virtual std::uint32_t RequiredOutputSize(std::uint32_t index) const;

    // Refuse sizes below what the class writes, past what can be held, or past
    // MaxTypedOutputBytes in all; nothing changes then.
    std::vector<std::uint32_t> GetOutputSize() const;
    bool SetOutputSize(const std::vector<std::uint32_t>& sizes);
    std::vector<std::uint32_t> GetDataOutputSize() const;
    bool SetDataOutputSize(const std::vector<std::uint32_t>& sizes);

    // The cached tables, for code outside the class.
    const NIOData* const* GetInputTable() const { return PInputData; }
    const std::uint32_t* GetInputSizeTable() const { return PInputSizes; }
    NIOData* const* GetOutputTable() const { return POutputData; }
    std::uint64_t GetTotalInputSize() const { return TotalInputSize; }
    std::uint32_t GetMinInputSize() const { return MinInputSize; }
    std::uint32_t GetMaxInputSize() const { return MaxInputSize; }

protected:
    // For the constructor of a class whose step writes fixed outputs: one entry per output, the
    // number of elements it writes there.
    void RequireOutputs(std::vector<std::uint32_t> sizes) { RequiredOutputs = std::move(sizes); }

    void BeforeSetDefaults() final;
    void BeforePrepare() final;
    void BeforeRestart() final;
    void OnInputCountChanged() final;
    void OnOutputCountChanged() final;
    void BindInput(std::int32_t index) final;
    void UnbindInput(std::int32_t index) final;
    void OnTimeStepSet(std::int32_t value) final { StepTimeStep = value; }
    const void* StepFieldsAddress() const final { return InlineValues; }
    // More inputs than the slots inside the object take: a zone summing its channels. Their
    // float pointers then lie on the heap, apart from everything else a step reads.
    bool FetchesStepInputs() const final { return InputTableCount > InputSlots; }
    NStepInputTable StepInputTable() const final { return {&PInputFloats, &InputTableCount}; }

    // "TimeStep" as its setter last accepted it, kept beside the float pointers so that a step
    // reads it on a line it reads anyway rather than from the property.
    std::int32_t TimeStepValue() const { return StepTimeStep; }

    // The value of output index (one of those whose small contents the object keeps) lives at
    // home from now on; every reader then reads it at its new place.
    void MoveOutputValue(std::uint32_t index, float* home);
    // Called whenever InputFloat or OutputFloat may give other pointers.
    virtual void OnStepFloatsChanged() {}
    // Where the one-float contents of the count outputs from first on live when a block of
    // buffers is added for them: floats inside the derived object, so that a step writing them
    // touches no heap line; null keeps them on the heap. Asked only past the first block.
    virtual float* OutputValueHomes(std::size_t first, std::size_t count)
    {
        (void)first;
        (void)count;
        return nullptr;
    }
    // How many outputs have their buffers inside the object.
    static constexpr std::uint32_t InlineOutputBuffers = 6;
    // Where the value of output index lives when it is a float inside this object.
    float* OwnOutputHome(std::uint32_t index)
    {
        return index < InlineBuffers ? &InlineValues[index] : nullptr;
    }
    // Whether SumInputs adds one float of each input.
    bool SumsSingleFloats() const { return InputsSingle; }
    // Every input's float pointer (null where it holds no float), InputCount of them.
    const float* const* InputFloats() const { return PInputFloats; }

private:
    bool GrowBuffers(std::size_t count);
    void SetBufferCount(std::size_t count);
    void RefreshOutputTable();
    // Sizes the input tables to count entries, keeping the first ones; new entries are empty.
    void SizeInputTables(std::uint32_t count);
    void ClampInputsReading(const NIOData* buffer, std::uint32_t size);

    // Whether buffers of these element counts and sizes stay within MaxTypedOutputBytes.
    bool FitsTypedLimit(const std::vector<std::uint32_t>& sizes,
                        const std::vector<std::uint32_t>& elementSizes) const;
    // The typed sizes' common path: take(k, size, count, elementSize) checks entry k and
    // writes it into the buffers' would-be counts or element sizes; when every entry is taken
    // and all fit the limit, the buffers grow and apply(k, size) sets each.
    template <typename Take, typename Apply>
    bool SetTypedSizes(const std::vector<std::uint32_t>& sizes, Take take, Apply apply);

    std::vector<std::uint32_t> RequiredOutputs;
    // The buffers in output order. They live in blocks added as the outputs grow, the first
    // inside the object, so that the buffers an item writes at every step lie side by side
    // and beside its step fields; the slots past the outputs in use are spare, empty buffers.
    struct BufferBlockT {
        NIOData* Buffers = nullptr;
        // The small contents of a block added later lie side by side here (or in the homes the
        // derived class gives), so that a step writing many one-float outputs touches one line
        // of values and no buffer object.
        std::unique_ptr<float[]> Values;
        std::unique_ptr<NIOData[]> Owned;
        std::size_t Count = 0;
    };
    std::vector<BufferBlockT> BufferBlocks;
    std::size_t BufferCapacity = 0;
    std::vector<NIOData*> OutputData;
    // The input tables of items with more inputs than fit inside the object.
    std::vector<const NIOData*> InputDataHeap;
    std::vector<std::uint32_t> InputSizeHeap;

public:
    NVProperty<std::vector<std::uint32_t>, NADItem> OutputSize{
        "OutputSize", this, NDomain::Any(), &NADItem::SetOutputSize, &NADItem::GetOutputSize,
        "element count of every output; a longer list adds outputs, a shorter one drops none"};
    NVProperty<std::vector<std::uint32_t>, NADItem> DataOutputSize{
        "DataOutputSize", this, NDomain::Any(), &NADItem::SetDataOutputSize,
        &NADItem::GetDataOutputSize,
        "element size of every output, in bytes; a longer list adds outputs, a shorter one drops "
        "none"};

private:
    const NIOData** InputDataTable = InlineInputData;
    std::uint32_t* InputSizeTable = InlineInputSizes;

protected:
    std::uint64_t TotalInputSize = 0;
    std::uint32_t MinInputSize = 0;
    std::uint32_t MaxInputSize = 0;

private:
    static constexpr std::uint32_t InlineInputs = 4;
    static constexpr std::uint32_t InlineOutputs = 8;
    // The pointer table of items with few outputs. A step reaches its first outputs through
    // the float pointers or StepOutput instead, so the table lies apart from what it reads.
    NIOData* InlineOutputPointers[InlineOutputs] = {};
    std::uint32_t InlineInputSizes[InlineInputs] = {};
    const NIOData* InlineInputData[InlineInputs] = {};
    // The input float table of items with more inputs than the slots inside the object take.
    std::vector<const float*> InputFloatHeap;
    // The float pointers of the outputs past the first buffer block.
    std::vector<float*> OutputFloatHeap;
    // The first buffer block, always the buffers of the first outputs: as many as the pulse
    // parts have at most. Their small contents live in InlineValues. Readers in other
    // components' steps read these objects: each lies on one cache line.
    static constexpr std::uint32_t InlineBuffers = InlineOutputBuffers;
    alignas(32) NIOData InlineBufferBlock[InlineBuffers];

protected:
    // Output index's buffer, for an index below the output count: the first outputs are the
    // buffers inside the object, reached without reading the pointer table.
    const NIOData* StepOutput(std::uint32_t index) const
    {
        return index < InlineBuffers ? &InlineBufferBlock[index] : POutputData[index];
    }
    NIOData* StepOutput(std::uint32_t index)
    {
        return const_cast<NIOData*>(std::as_const(*this).StepOutput(index));
    }

    // The cached tables of the buffers themselves; renewed when links or sizes change, null
    // when there is nothing to point at.
    const NIOData* const* PInputData = nullptr;
    const std::uint32_t* PInputSizes = nullptr;
    NIOData* const* POutputData = nullptr;

public:
    // What a step reads and writes of most items is element 0 of its inputs and outputs, so
    // those are kept as plain float pointers: null where the input is missing or its buffer
    // holds no float, or where the output holds no float. They are renewed whenever a link, a
    // recorded size or a buffer (the item's own or one it reads) changes.
    const float* InputFloat(std::uint32_t index) const
    {
        if (index < InputSlots)
            return InlineInputFloats[index];
        return index < InputTableCount ? PInputFloats[index] : nullptr;
    }
    float* OutputFloat(std::uint32_t index) const
    {
        if (index < InlineBuffers)
            return InlineOutputFloats[index];
        return index < OutputTableCount ? OutputFloatHeap[index - InlineBuffers] : nullptr;
    }
    // Every element of every input, added in input order, and how many there were.
    NInputSum SumInputs() const
    {
        if (!InputsSingle)
            return SumInputBuffers(PInputData, PInputSizes, InputTableCount);
        NInputSum total;
        for (std::uint32_t i = 0; i < InputTableCount; ++i) {
            if (const float* value = PInputFloats[i]) {
                total.Sum += *value;
                total.Count += 1;
            }
        }
        return total;
    }

private:
    void RefreshOutputFloats();
    void RefreshInputFloats();
    // A buffer of this item changed its bytes: every reader lowers its recorded size of it to
    // at most size and renews its input floats.
    void RefreshReaders(const NIOData* buffer, std::uint32_t size);

    static constexpr std::uint32_t InputSlots = 3;

    // What a step reads, as the last fields of this class, on two cache lines of their own:
    // the contents of the first outputs, the counts, "TimeStep" as its setter last accepted
    // it, and the float pointers. A derived class's own step fields follow on their own line.
    // The order was tuned; the constructor pins it.
    alignas(64) float InlineValues[InlineBuffers] = {};
    std::int32_t StepTimeStep = DefaultTimeStep;

protected:
    // InputCount as the tables hold it, kept here so that a step reads it beside them.
    std::uint32_t InputTableCount = 0;

private:
    std::uint32_t OutputTableCount = 0;
    // No input has more than one float to read: SumInputs adds the float pointers.
    bool InputsSingle = true;
    const float* InlineInputFloats[InputSlots] = {};
    float* InlineOutputFloats[InlineBuffers] = {};
    // Every input's float pointer: InlineInputFloats, or InputFloatHeap past InputSlots inputs.
    const float* const* PInputFloats = nullptr;
};

}  // namespace GLIMO
