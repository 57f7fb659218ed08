#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NAConnector.h"

namespace GLIMO {

// A connector that also has numbered outputs and knows, per output, the connectors reading it.
class NAItem : public NAConnector {
public:
    static constexpr std::string_view TypeName = "GLIMO::NAItem";

    bool IsOfKind(NKind kind) const override
    {
        return kind == NKind::Item || NAConnector::IsOfKind(kind);
    }
    // More outputs than this are refused.
    static constexpr std::uint32_t MaxOutputs = 1u << 16;

    explicit NAItem(const std::string& name);
    ~NAItem() override;

    virtual bool ConnectReader(NAConnector* connector, std::int32_t outIndex, std::int32_t inIndex);
    virtual void DisconnectReader(NAConnector* connector);
    virtual bool DisconnectReaderById(std::int32_t id);
    virtual void DisconnectReadersOutside(const NAContainer* container);
    void DisconnectAllReaders();
    virtual void RelinkReaders();
    virtual void NotifyReaders();

    // Entries of output index (a connector listed twice counts twice); 0 for a bad index.
    std::uint32_t ReaderCount(std::int32_t index) const
    {
        return (index >= 0 && static_cast<std::uint32_t>(index) < OutputCount)
                   ? static_cast<std::uint32_t>(Readers[static_cast<std::uint32_t>(index)].size())
                   : 0u;
    }
    NAConnector* ReaderAt(std::int32_t index, std::int32_t reader) const;
    std::uint32_t GetNumOutputs() const { return OutputCount; }
    // Refuses fewer outputs than the class writes (RequiredOutputCount); while the item takes
    // its defaults, no count below its last output that is read + 1.
    bool SetNumOutputs(std::uint32_t count);
    // The last output that a connector reads + 1; 0 when none is read.
    std::uint32_t ReadOutputCount() const;
    // How many outputs the class writes in its step; typed counts below it are refused.
    virtual std::uint32_t RequiredOutputCount() const { return 0; }

    void CollectOutputLinks(LinksListT& list, const NANet* net) const;
    void CollectLinksTo(LinksListT& list, const NAContainer* target, const NANet* net) const;

protected:
    void BeforeSetDefaults() override;
    void BeforePrepare() override;
    // The data item keeps one buffer per output, at every change.
    virtual void OnOutputCountChanged() {}
    // After any change of the lists of readers, for a class that keeps a count of them where
    // its step reads it rather than on the heap.
    virtual void OnReadersChanged() {}
    // Every connector listed for any output, once each, in order of first appearance.
    std::vector<NAConnector*> DistinctReaders() const;
    // Breaks every link from this item's outputs without calling anything on it: used while it
    // is destroyed.
    void TearDownReaders();

private:
    friend class NAConnector;
    std::uint32_t CountEntries(const NAConnector* connector, std::int32_t outIndex) const;
    void AddReader(NAConnector* connector, std::int32_t outIndex);
    void DropReader(const NAConnector* connector);
    // Links from this item's outputs to readers that are target or lie inside it (all readers
    // for a null target).
    void AddOutputLinks(LinksListT& list, const NAContainer* target, const NANet* net) const;

    std::vector<std::vector<NAConnector*>> Readers;

public:
    NVProperty<std::uint32_t, NAItem> NumOutputs{"NumOutputs", this, NDomain::Count(0, MaxOutputs),
                                                 &NAItem::SetNumOutputs, &NAItem::GetNumOutputs,
                                                 "number of outputs"};

private:
    std::uint32_t OutputCount = 0;
};

}  // namespace GLIMO
