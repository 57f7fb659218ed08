#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kernel/NAContainer.h"
#include "kernel/NLinkTypes.h"

namespace GLIMO {

class NAItem;
class NANet;

// One input: the item read and its output number; (null, -1) when empty.
struct CItemT {
    NAItem* Item = nullptr;
    std::int32_t Index = -1;
};
using CItemListT = std::vector<CItemT>;

// A component with numbered inputs, each reading one output of an item. A link exists as an
// input here together with this connector's entry among the item's readers; both ends keep
// them in step, so neither ever points at a component that is gone.
class NAConnector : public NAContainer {
public:
    static constexpr std::string_view TypeName = "GLIMO::NAConnector";

    bool IsOfKind(NKind kind) const override { return kind == NKind::Connector; }
    // More inputs than this are refused: counts come from links and typed text.
    static constexpr std::uint32_t MaxInputs = 1u << 16;

    explicit NAConnector(const std::string& name);
    ~NAConnector() override;

    // Makes input inIndex read output outIndex of item; a negative inIndex takes the first free
    // input, and the input used is written back.
    virtual bool AttachInput(NAItem* item, std::int32_t outIndex, std::int32_t& inIndex);
    virtual void DetachInputsFrom(NAItem* item);
    virtual void DetachInput(std::int32_t index);
    virtual void DetachAllInputs();
    virtual void DetachInputsOutside(const NAContainer* container);
    // Moves the linked inputs down over the empty ones, keeping their order, and drops the empty
    // inputs; a class that keeps its state when linked keeps it here too.
    bool CloseInputGaps();

    CItemT InputAt(std::int32_t index) const;
    // (output number, input number) of the first input reading item; (-1, -1) when none.
    std::pair<std::int32_t, std::int32_t> FindInputOf(const NAItem* item) const;
    bool ReadsItem(const NAItem* item) const;
    std::uint32_t GetNumInputs() const { return InputCount; }
    // While the connector takes its defaults, no count below its last linked input + 1.
    bool SetNumInputs(std::uint32_t count);
    // The last linked input + 1; 0 when none is linked.
    std::uint32_t LinkedInputCount() const;

    void CollectInputLinks(LinksListT& list, const NANet* net) const;

protected:
    virtual bool OnInputAttached(NAItem* item);
    virtual void OnInputDetached(NAItem* item);
    virtual void OnInputNotify(NAItem* item);
    // The data item keeps its input tables as long as the inputs, at every change.
    virtual void OnInputCountChanged() {}
    // A class that derives nothing from its input count says so: a link that adds an input
    // then keeps it ready, so it goes on from its state rather than being prepared and
    // restarted.
    virtual bool KeepsStateWhenLinked() const { return false; }
    // Called on every attachment, new or renewed, before the hook: the data item points the
    // input at the buffer it reads.
    virtual void BindInput(std::int32_t index) { (void)index; }
    // Called before an input is emptied, before the hook.
    virtual void UnbindInput(std::int32_t index) { (void)index; }

    void BeforeSetDefaults() override;
    // Breaks this connector's inputs without calling anything on it: used while it is destroyed.
    void TearDownInputs();

    CItemListT Inputs;

public:
    NVProperty<std::uint32_t, NAConnector> NumInputs{
        "NumInputs", this, NDomain::Count(0, MaxInputs), &NAConnector::SetNumInputs,
        &NAConnector::GetNumInputs,
        "number of inputs; fewer disconnect the items the dropped inputs read"};
    // Declared here but filed under NAContainer, and free of setters.
    NProperty<bool, NAContainer> AutoNumInputs{
        "AutoNumInputs", this, NDomain::Any(), true,
        "whether attaching an input past the last one adds inputs; false until the defaults are "
        "set"};

protected:
    std::uint32_t InputCount = 0;

private:
    friend class NAItem;
    bool GrowInputs(std::uint32_t count);
    bool ResizeInputs(std::uint32_t count, bool keepReady);
};

}  // namespace GLIMO
