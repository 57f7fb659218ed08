#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace GLIMO {

class NVesplin;

// The energy controllers of a life network stepped together, ahead of their turn. A
// controller's step is one dependent chain of divisions and exponentials; the chains of many,
// written over arrays, overlap where one after another they cannot. The network steps its
// controllers' next step here at the end of its own step, from their state and inputs as they
// stand then; when a controller's turn comes, it takes that result if everything its step
// reads is still the same bit for bit (its inputs, the state its step reads, its parameters and
// "TimeStep"), and steps on its own otherwise (a spike that began or ended in between, an edit,
// a restart). Its step is a function of exactly these, so the numbers are those of its own
// step, and its turn stays where the order of the walk puts it.
//
// Only controllers of exactly the class NVesplin take part: a derived class may step otherwise.
class NVesplinBatch {
public:
    NVesplinBatch();
    ~NVesplinBatch();
    NVesplinBatch(const NVesplinBatch&) = delete;
    NVesplinBatch& operator=(const NVesplinBatch&) = delete;

    // Steps ahead every controller of the list that can step (active, its three inputs there);
    // controllerOf gives the controller of an entry. A controller joins the batch here and
    // leaves it when it is no longer in the list, when Release is called or when it is
    // destroyed.
    template <class ListT, class ControllerOfT>
    void StepAhead(const ListT& list, ControllerOfT controllerOf)
    {
        bool same = list.size() == Members.size();
        for (std::size_t i = 0; same && i < Members.size(); ++i)
            same = controllerOf(list[i]) == Members[i];
        if (!same) {
            std::vector<NVesplin*> controllers;
            controllers.reserve(list.size());
            for (const auto& entry : list)
                controllers.push_back(controllerOf(entry));
            Join(controllers);
        }
        Step();
    }
    // Every member leaves; nothing is stepped ahead until the next StepAhead.
    void Release();

    // Steps taken from the batch since it was made, for the benchmark to see that it takes
    // them.
    std::uint64_t Taken() const { return TakenCount; }

private:
    friend class NVesplin;

    // Blocks of a fixed width, so that the compiler sees the arrays apart and gives the loops
    // without calls lanes of four.
    static constexpr int Width = 32;
    struct Block;

    // For the controller's step: whether the batch holds a step ahead of it from what it reads
    // now, and if so that step's state in its own. The step ahead is used once.
    bool Take(NVesplin& controller, float spikes, float income, float feeling);
    // A controller that is being destroyed.
    void Forget(const NVesplin& controller);

    void Join(const std::vector<NVesplin*>& controllers);
    void Step();
    // Lane i of the batch.
    Block& BlockOf(std::size_t lane) { return *Blocks[lane / Width]; }

    std::vector<NVesplin*> Members;
    std::vector<std::unique_ptr<Block>> Blocks;
    std::uint64_t TakenCount = 0;
};

}  // namespace GLIMO
