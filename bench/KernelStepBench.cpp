// What does the kernel itself add to one component step? A chain of data items, each adding
// one to what it reads from the item before it, stepped by their net; the result is the time
// per component step (counter "per_component").
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "kernel/NANet.h"

namespace {

using namespace GLIMO;

class ChainItem : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::ChainItem";
    using NADItem::NADItem;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<ChainItem>(name);
    }

protected:
    bool OnStep() override
    {
        float* out = POutputData[0]->GetFloats();
        out[0] = (InputCount > 0 && PInputData[0]) ? PInputData[0]->GetFloats()[0] + 1.0f : 1.0f;
        return true;
    }
};

class ChainNet : public NANet {
public:
    static constexpr std::string_view TypeName = "GLIMO::ChainNet";
    using NANet::NANet;
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<ChainNet>(name);
    }
};

std::unique_ptr<ChainNet> BuildChain(int count)
{
    auto net = std::make_unique<ChainNet>("Net");
    net->SetDefaults();
    for (int i = 0; i < count; ++i) {
        auto item = std::make_unique<ChainItem>("Item");
        item->SetDefaults();
        net->AddChild(std::move(item));
    }
    for (int i = 1; i < count; ++i) {
        NAContainer* from = net->ChildAt(i - 1);
        NAContainer* to = net->ChildAt(i);
        net->LinkByPath(from->GetName(), 0, to->GetName(), -1);
    }
    net->Activity = true;
    return net;
}

void BM_ChainStep(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto net = BuildChain(count);
    net->Step();
    for (auto _ : state)
        benchmark::DoNotOptimize(net->Step());
    const double components = static_cast<double>(count + 1);
    state.counters["components"] = components;
    // Printed in seconds with an SI prefix: "2.9n" is 2.9 ns per component step.
    state.counters["per_component"] = benchmark::Counter(
        components * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ChainStep)->Arg(10)->Arg(100)->Arg(1000);

}  // namespace
