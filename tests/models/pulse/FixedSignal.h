#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "kernel/NANet.h"

namespace GLIMO::test {

// A data item whose output 0 holds whatever the test writes into it; it never steps.
class FixedSignal : public NADItem {
public:
    explicit FixedSignal(const std::string& name, std::uint32_t elements = 1) : NADItem(name)
    {
        SetDefaults();
        ResizeOutput(0, elements);
        Prepare();
    }

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<FixedSignal>(name);
    }

    void Set(std::initializer_list<float> values)
    {
        float* out = OutputAt(0)->GetFloats();
        for (float v : values)
            *out++ = v;
    }
    void Set(float value) { Set({value}); }
};

// A net that takes any connector and counts its own steps: the owner a part sits in.
class CountingNet : public NANet {
public:
    using NANet::NANet;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<CountingNet>(name);
    }

    int Steps = 0;

protected:
    bool OnStep() override
    {
        ++Steps;
        return true;
    }
};

// An item that counts its steps, to see whether the parts after another one ran.
class CountingItem : public NADItem {
public:
    using NADItem::NADItem;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<CountingItem>(name);
    }

    int Steps = 0;

protected:
    bool OnStep() override
    {
        ++Steps;
        return true;
    }
};

// Element i of output `output` of an item as a float.
inline float OutputValue(const NADItem& item, std::int32_t output, std::uint32_t element = 0)
{
    const NIOData* data = item.OutputAt(output);
    return data->GetFloats()[element];
}

// Links output `output` of the producer to input `input` of the reader.
inline bool Feed(NAItem& producer, NAConnector& reader, std::int32_t input,
                 std::int32_t output = 0)
{
    return producer.ConnectReader(&reader, output, input);
}

}  // namespace GLIMO::test
