#include <cstdint>
#include <locale>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "kernel/NStorage.h"
#include "models/control/NACRClassifier.h"
#include "models/control/NCRDistance.h"
#include "models/control/NCRLibrary.h"
#include "models/control/NCRNames.h"
#include "models/control/NCRPerseptron.h"

namespace {

using namespace GLIMO;

// A data item whose output 0 the target fills; the classifiers that read input 0 read it.
class FuzzSignal : public NADItem {
public:
    explicit FuzzSignal(const std::string& name) : NADItem(name)
    {
        SetDefaults();
        ResizeOutput(0, 8);
        Prepare();
    }
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<FuzzSignal>(name);
    }
    void Fill(std::uint32_t size)
    {
        // A prepare hands the new size to the readers.
        ResizeOutput(0, size);
        Prepare();
        float* v = OutputAt(0)->GetFloats();
        for (std::uint32_t i = 0; i < size; ++i)
            v[i] = static_cast<float>(i % 7) * 0.1f;
    }
};

// Larger inputs than this are not fed: the step would only take longer.
constexpr std::uint32_t MaxFed = 4096;

struct Classifiers {
    NStorage Storage;
    NCRLibrary Library;
    Classifiers()
    {
        Library.LoadInto(&Storage);
        // The sample's layout of some twenty thousand weights would be drawn for every copy,
        // before the file replaces it: a small one leaves the time to the reader.
        auto* sample = dynamic_cast<NCRPerseptron*>(
            Storage.SampleOf(Storage.ClassIdOf(CRNames::PerseptronClass)));
        sample->NumInputs = std::vector<std::uint32_t>{3u, 0u};
        sample->Prepare();
    }
};

// What a refused load must leave as it was: every parameter's text and what a save writes.
std::vector<std::string> Snapshot(const NACRClassifier& c)
{
    std::vector<std::string> texts;
    for (const NVariable& variable : c.GetParameters()) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        variable.Property->SaveText(text);
        texts.push_back(text.str());
    }
    std::vector<unsigned char> saved;
    if (c.SaveToBytes(saved))
        texts.emplace_back(saved.begin(), saved.end());
    return texts;
}

// The bytes as a file of the given kind: a file that is refused changes nothing, a file that
// loads must save, and what it saves must load again and save the same bytes.
void LoadAs(Classifiers& all, std::string_view className, std::span<const unsigned char> bytes)
{
    FuzzSignal signal("In");
    auto* c = all.Storage.ObtainAs<NACRClassifier>(className);
    signal.ConnectReader(c, 0, 0);
    c->Prepare();
    const std::vector<std::string> before = Snapshot(*c);
    const bool loaded = c->LoadFromBytes(bytes);
    if (!loaded && Snapshot(*c) != before)
        __builtin_trap();
    if (c->MinQualityRate.Value().size() != c->GetNumClasses() ||
        c->MaxQualityRate.Value().size() != c->GetNumClasses())
        __builtin_trap();
    if (auto* p = dynamic_cast<NCRPerseptron*>(c)) {
        if (!p->NumInputs.Value().empty() && p->NumInputs.Value()[0] <= MaxFed)
            signal.Fill(p->NumInputs.Value()[0]);
    }
    if (auto* d = dynamic_cast<NCRDistance*>(c)) {
        if (d->NumInputs.Value() <= MaxFed)
            d->SetInputVector(std::vector<float>(d->NumInputs.Value(), 0.25f));
    }
    c->Step();
    c->Step();
    if (loaded) {
        std::vector<unsigned char> saved;
        if (!c->SaveToBytes(saved))
            __builtin_trap();
        auto* again = all.Storage.ObtainAs<NACRClassifier>(className);
        signal.ConnectReader(again, 0, 0);
        std::vector<unsigned char> resaved;
        if (!again->LoadFromBytes(saved) || !again->SaveToBytes(resaved) || resaved != saved)
            __builtin_trap();
        all.Storage.ReleaseObject(again);
    }
    all.Storage.ReleaseObject(c);
}

// The bytes as the derived block behind a sound common part: the counts and layer sizes of the
// blocks are then the input's first fields, which a mutation reaches at once.
std::vector<unsigned char> BehindCommonPart(std::span<const unsigned char> block)
{
    NCRFileWriter writer;
    writer.Write(0.01f);
    writer.Write(1u);
    for (float limit : {0.0f, 1.0f, 0.0f, 1.0f})
        writer.Write(limit);
    writer.WriteFloatList({10.0f, 10.0f});
    writer.WriteFloatList({90.0f, 90.0f});
    writer.WriteText("samples.txt");
    writer.Write(true);
    writer.Write(false);
    writer.Write(std::int32_t{1});
    writer.Write(true);
    std::vector<unsigned char> bytes = writer.GetBytes();
    bytes.insert(bytes.end(), block.begin(), block.end());
    return bytes;
}

}  // namespace

int FuzzClassifierFile(const std::uint8_t* data, std::size_t size)
{
    static Classifiers all;
    const std::span<const unsigned char> bytes(data, size);
    for (std::string_view className : {CRNames::DirectCompareClass, CRNames::DistanceClass,
                                       CRNames::FusionClass, CRNames::PerseptronClass})
        LoadAs(all, className, bytes);
    const std::vector<unsigned char> file = BehindCommonPart(bytes);
    for (std::string_view className :
         {CRNames::DirectCompareClass, CRNames::DistanceClass, CRNames::PerseptronClass})
        LoadAs(all, className, file);
    return 0;
}
