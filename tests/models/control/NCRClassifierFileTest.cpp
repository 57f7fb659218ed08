#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ClassifierParts.h"
#include "models/control/NCRDirectCompare.h"
#include "models/control/NCRDistance.h"
#include "models/control/NCRFusion.h"
#include "models/control/NCRNames.h"
#include "models/control/NCRPerseptron.h"

namespace GLIMO::test {
namespace {

std::uint32_t U32At(const std::vector<unsigned char>& bytes, std::size_t offset)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | bytes.at(offset + static_cast<std::size_t>(i));
    return v;
}

void PutU32(std::vector<unsigned char>& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(offset + static_cast<std::size_t>(i)) = static_cast<unsigned char>(value >> (8 * i));
}

// One classifier of each kind, small and trained, with an input it reads.
struct Kind {
    const char* name;
    std::string_view className;
    // Trains the classifier on the signal and leaves the signal at a value to classify.
    std::function<void(NACRClassifier&, Signal&)> train;
};

void TrainDirectCompare(NACRClassifier& c, Signal& input)
{
    auto& d = dynamic_cast<NCRDirectCompare&>(c);
    d.RecognitionType = 0;
    input.Set({0.2f, 0.7f, 0.1f});
    d.Train(0);
    input.Set({0.8f, 0.1f, 0.3f});
    d.Train(1);
    input.Set({0.3f, 0.6f, 0.2f});
}

void TrainDistance(NACRClassifier& c, Signal&)
{
    auto& d = dynamic_cast<NCRDistance&>(c);
    d.NumInputs = 3u;
    d.RecognitionType = 4;
    d.SetInputVector({0.4f, 0.1f, 0.3f});
    d.Train(0);
    d.SetInputVector({0.1f, 0.4f, 0.25f});
    d.Train(1);
    d.SetInputVector({0.38f, 0.12f, 0.3f});
    d.Train(0);
    d.SetInputVector({0.12f, 0.39f, 0.2f});
    d.Train(1);
    d.SetInputVector({0.3f, 0.2f, 0.28f});
}

void TrainFusion(NACRClassifier& c, Signal&)
{
    c.Train(0);
}

void TrainPerseptron(NACRClassifier& c, Signal& input)
{
    auto& p = dynamic_cast<NCRPerseptron&>(c);
    p.SetRandomSeed(11);
    p.NumInputs = std::vector<std::uint32_t>{3u, 0u};
    p.Prepare();
    for (int i = 0; i < 20; ++i) {
        input.Set({0.5f, -0.5f, 0.2f});
        p.Train(0);
        input.Set({-0.5f, 0.5f, -0.2f});
        p.Train(1);
    }
    input.Set({0.3f, -0.2f, 0.1f});
}

const Kind Kinds[] = {
    {"DirectCompare", CRNames::DirectCompareClass, TrainDirectCompare},
    {"Distance", CRNames::DistanceClass, TrainDistance},
    {"Fusion", CRNames::FusionClass, TrainFusion},
    {"Perseptron", CRNames::PerseptronClass, TrainPerseptron},
};

struct Trained {
    ClassifierStorage S;
    Signal Input{"In", 3};
    NACRClassifier* C = nullptr;

    explicit Trained(const Kind& kind)
    {
        C = S.Make<NACRClassifier>(kind.className);
        Input.ConnectReader(C, 0, 0);
        C->TrainFileName = "samples.txt";
        C->MaxQualityRate = std::vector<float>{80.0f, 85.0f};
        C->MinQualityRate = std::vector<float>{0.1f, 0.2f};
        kind.train(*C, Input);
    }
    ~Trained() { S.Storage.ReleaseObject(C); }
};

std::vector<unsigned char> Saved(const NACRClassifier& c)
{
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(c.SaveToBytes(bytes));
    return bytes;
}

// Save, then load into a fresh classifier of the kind: the file holds everything it stores,
// so saving again writes the same bytes, and the next step gives the same outputs bit for bit.
TEST(ClassifierFile, SaveThenLoadReproducesTheClassifier)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        TempFolder folder;
        const std::string file = folder.File("classifier.bin");
        Trained original(kind);
        ASSERT_TRUE(original.C->SaveToFile(file));
        EXPECT_FALSE(original.C->ModifiedFlag.Value());
        const std::vector<unsigned char> bytes = ReadBytes(file);
        EXPECT_EQ(bytes, Saved(*original.C));

        ClassifierStorage s;
        auto* loaded = s.Make<NACRClassifier>(kind.className);
        original.Input.ConnectReader(loaded, 0, 0);
        ASSERT_TRUE(loaded->LoadFromFile(file));
        EXPECT_FALSE(loaded->ModifiedFlag.Value());
        EXPECT_EQ(Saved(*loaded), bytes);
        EXPECT_EQ(loaded->TrainFileName.Value(), "samples.txt");
        EXPECT_EQ(loaded->MinQualityRate.Value(), original.C->MinQualityRate.Value());
        EXPECT_EQ(loaded->NumTrainSamples.Value(), original.C->NumTrainSamples.Value());

        if (auto* d = dynamic_cast<NCRDistance*>(loaded)) {
            const auto* o = dynamic_cast<NCRDistance*>(original.C);
            EXPECT_EQ(d->GetTrainingStore(), o->GetTrainingStore());
            EXPECT_EQ(d->GetMeans(), o->GetMeans());
            EXPECT_EQ(d->GetRanking(), o->GetRanking());
            d->SetInputVector(o->GetInputVector());
        }
        if (auto* p = dynamic_cast<NCRPerseptron*>(loaded)) {
            EXPECT_EQ(p->GetWeights(), dynamic_cast<NCRPerseptron*>(original.C)->GetWeights());
        }
        if (auto* d = dynamic_cast<NCRDirectCompare*>(loaded)) {
            EXPECT_EQ(d->GetSamples(), dynamic_cast<NCRDirectCompare*>(original.C)->GetSamples());
        }

        ASSERT_TRUE(original.C->Step());
        ASSERT_TRUE(loaded->Step());
        for (std::int32_t output : {0, 1}) {
            EXPECT_EQ(Bits(Outputs(*loaded, output)), Bits(Outputs(*original.C, output)));
        }
        EXPECT_EQ(loaded->QualityRate.Value(), original.C->QualityRate.Value());
        s.Storage.ReleaseObject(loaded);
    }
}

// The file does not hold "AutoSetLayerInputs": a perceptron that has it on takes the layer
// inputs of the file, not those it would work out itself, and its weights with them.
TEST(ClassifierFile, APerceptronTakesTheLayoutOfItsFile)
{
    ClassifierStorage s;
    Signal input("In", 4);
    auto* p = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    input.ConnectReader(p, 0, 0);
    p->AutoSetLayerInputs = false;
    p->NumLayers = 3u;
    p->ResizeOutput(ClassifierOutput::Scores, 3);
    p->NumInputs = std::vector<std::uint32_t>{4u, 2u, 3u};
    ASSERT_TRUE(p->Prepare());
    const std::vector<unsigned char> bytes = Saved(*p);

    auto* q = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    input.ConnectReader(q, 0, 0);
    ASSERT_TRUE(q->AutoSetLayerInputs.Value());
    ASSERT_TRUE(q->LoadFromBytes(bytes));
    EXPECT_EQ(q->NumInputs.Value(), (std::vector<std::uint32_t>{4u, 2u, 3u}));
    EXPECT_EQ(q->GetWeights(), p->GetWeights());
    EXPECT_EQ(Saved(*q), bytes);
    ASSERT_TRUE(p->Step());
    ASSERT_TRUE(q->Step());
    EXPECT_EQ(Bits(Outputs(*q, 0)), Bits(Outputs(*p, 0)));
    s.Storage.ReleaseObject(q);
    s.Storage.ReleaseObject(p);
}

TEST(ClassifierFile, FieldOffsetsAndSizes)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        Trained t(kind);
        const std::vector<unsigned char> bytes = Saved(*t.C);
        NACRClassifier& c = *t.C;
        auto f32At = [&](std::size_t offset) {
            const std::uint32_t bits = U32At(bytes, offset);
            float v = 0.0f;
            std::memcpy(&v, &bits, 4);
            return v;
        };
        EXPECT_EQ(f32At(0), c.TrainEpsilon.Value());
        EXPECT_EQ(U32At(bytes, 4), c.TrainMaxStepsNum.Value());
        EXPECT_EQ(f32At(8), c.MinOutputValue.Value());
        EXPECT_EQ(f32At(12), c.MaxOutputValue.Value());
        EXPECT_EQ(f32At(16), c.MinInputValue.Value());
        EXPECT_EQ(f32At(20), c.MaxInputValue.Value());
        const std::size_t n = U32At(bytes, 24);
        ASSERT_EQ(n, 2u);
        EXPECT_EQ(f32At(28), 0.1f);
        EXPECT_EQ(f32At(32), 0.2f);
        const std::size_t m = U32At(bytes, 28 + 4 * n);
        ASSERT_EQ(m, 2u);
        const std::size_t l = U32At(bytes, 32 + 4 * n + 4 * m);
        ASSERT_EQ(l, 11u);
        EXPECT_EQ(std::string(bytes.begin() + 36 + 4 * n + 4 * m,
                              bytes.begin() + static_cast<std::ptrdiff_t>(36 + 4 * n + 4 * m + l)),
                  "samples.txt");
        const std::size_t after = 36 + 4 * n + 4 * m + l;
        EXPECT_EQ(U32At(bytes, after), c.AutoQualityRate.Value() ? 1u : 0u);
        EXPECT_EQ(U32At(bytes, after + 4), c.AutoAlignmentOutput.Value() ? 1u : 0u);
        EXPECT_EQ(U32At(bytes, after + 8), static_cast<std::uint32_t>(c.NumTrainSamples.Value()));
        EXPECT_EQ(U32At(bytes, after + 12), 1u);
        const std::size_t block = after + 16;
        ASSERT_EQ(block, 79u);

        std::size_t size = block;
        if (kind.className == CRNames::DirectCompareClass) {
            EXPECT_EQ(U32At(bytes, block), 2u);
            EXPECT_EQ(U32At(bytes, block + 4), 3u);
            EXPECT_EQ(U32At(bytes, block + 12), 0u);
            EXPECT_EQ(f32At(block + 16), 0.975f);
            EXPECT_EQ(f32At(block + 28), 0.988f);
            EXPECT_EQ(U32At(bytes, block + 32), 2u);
            // Two classes of one sample of three values each.
            size += 36 + 2 * (4 + 4 + 12);
        } else if (kind.className == CRNames::DistanceClass) {
            EXPECT_EQ(U32At(bytes, block), 2u);
            EXPECT_EQ(U32At(bytes, block + 4), 3u);
            EXPECT_EQ(U32At(bytes, block + 8), 2u);
            EXPECT_EQ(U32At(bytes, block + 12), 4u);
            EXPECT_EQ(U32At(bytes, block + 16), 2u);
            EXPECT_EQ(U32At(bytes, block + 20), 2u);
            EXPECT_EQ(U32At(bytes, block + 24), 3u);
            size += 20 + 2 * (4 + 2 * (4 + 12));
        } else if (kind.className == CRNames::PerseptronClass) {
            EXPECT_EQ(U32At(bytes, block), 2u);
            EXPECT_EQ(U32At(bytes, block + 4), 2u);
            EXPECT_EQ(U32At(bytes, block + 8), 3u);
            EXPECT_EQ(U32At(bytes, block + 12), 2u);
            const auto& w = dynamic_cast<NCRPerseptron&>(c).GetWeights();
            EXPECT_EQ(f32At(block + 16), w[0][0][0]);
            EXPECT_EQ(f32At(block + 16 + 4 * 4), w[0][1][0]);
            // Two neurons of four weights, then two of three.
            size += 16 + 4 * (2 * 4 + 2 * 3);
        }
        EXPECT_EQ(bytes.size(), size);
    }
}

// Every damaged file is refused without a crash or a large allocation (AddressSanitizer would
// report one), keeps what it read before the damage, and leaves one rate per class.
TEST(ClassifierFile, DamagedFilesAreRefused)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        Trained t(kind);
        const std::vector<unsigned char> good = Saved(*t.C);
        const std::size_t n = U32At(good, 24);
        const std::size_t textAt = 32 + 8 * n;
        const std::size_t block = textAt + 4 + U32At(good, textAt) + 16;

        std::vector<std::pair<std::string, std::vector<unsigned char>>> damaged;
        for (std::size_t cut = 0; cut < good.size(); ++cut)
            damaged.emplace_back("cut at " + std::to_string(cut),
                                 std::vector<unsigned char>(good.begin(), good.begin() +
                                                            static_cast<std::ptrdiff_t>(cut)));
        auto with = [&](const char* what, std::size_t offset, std::uint32_t value) {
            std::vector<unsigned char> bytes = good;
            PutU32(bytes, offset, value);
            damaged.emplace_back(what, bytes);
        };
        with("n", 24, 0xFFFFFFFFu);
        with("m", 28 + 4 * n, 0xFFFFFFFFu);
        with("L", textAt, 0xFFFFFFFFu);
        if (kind.className != CRNames::FusionClass)
            with("class count", block + (kind.className == CRNames::PerseptronClass ? 4 : 0),
                 0xFFFFFFFFu);
        if (kind.className == CRNames::DirectCompareClass) {
            with("K", block + 32, 0xFFFFFFFFu);
            with("K of another class count", block + 32, 3u);
            with("S", block + 36, 0xFFFFFFFFu);
            with("E", block + 40, 0xFFFFFFFFu);
            with("one class", block, 1u);
            with("no input", block + 4, 0u);
        } else if (kind.className == CRNames::DistanceClass) {
            with("input count", block + 4, 0xFFFFFFFFu);
            with("no input", block + 4, 0u);
            with("K", block + 16, 0xFFFFFFFFu);
            with("K of another class count", block + 16, 3u);
            with("S", block + 20, 0xFFFFFFFFu);
            with("E", block + 24, 0xFFFFFFFFu);
            with("E other than the input count", block + 24, 2u);
            with("one class", block, 1u);
        } else if (kind.className == CRNames::PerseptronClass) {
            with("layers", block, 0xFFFFFFFFu);
            with("one layer", block, 1u);
            with("no layer", block, 0u);
            with("layer inputs", block + 8, 0xFFFFFFFFu);
            with("hidden neurons", block + 12, 0xFFFFFFFFu);
            with("one class", block + 4, 1u);
        }

        for (const auto& [what, bytes] : damaged) {
            SCOPED_TRACE(what);
            ClassifierStorage s;
            auto* c = s.Make<NACRClassifier>(kind.className);
            t.Input.ConnectReader(c, 0, 0);
            c->ModifiedFlag = false;
            EXPECT_FALSE(c->LoadFromBytes(bytes));
            EXPECT_EQ(c->MinQualityRate.Value().size(), c->GetNumClasses());
            EXPECT_EQ(c->MaxQualityRate.Value().size(), c->GetNumClasses());
            c->Step();
            s.Storage.ReleaseObject(c);
        }
    }

    // A cut file applies nothing; a value its setter refuses keeps the old one.
    ClassifierStorage s;
    auto* c = s.Make<NACRClassifier>(CRNames::FusionClass);
    Trained t(Kinds[2]);
    std::vector<unsigned char> bytes = Saved(*t.C);
    bytes[0] = 0x00, bytes[1] = 0x00, bytes[2] = 0x80, bytes[3] = 0x3F;
    EXPECT_FALSE(c->LoadFromBytes(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4)));
    EXPECT_EQ(c->TrainEpsilon.Value(), 0.01f);
    EXPECT_TRUE(c->LoadFromBytes(bytes));
    EXPECT_EQ(c->TrainEpsilon.Value(), 1.0f);
    PutU32(bytes, 0, 0u);
    PutU32(bytes, 4, 7u);
    EXPECT_TRUE(c->LoadFromBytes(bytes));
    EXPECT_EQ(c->TrainEpsilon.Value(), 1.0f);
    EXPECT_EQ(c->TrainMaxStepsNum.Value(), 7u);
    s.Storage.ReleaseObject(c);

    TempFolder folder;
    ClassifierStorage s2;
    auto* d = s2.Make<NACRClassifier>(CRNames::FusionClass);
    EXPECT_FALSE(d->LoadFromFile(folder.File("missing.bin")));
    WriteBytes(folder.File("empty.bin"), {});
    EXPECT_FALSE(d->LoadFromFile(folder.File("empty.bin")));
    s2.Storage.ReleaseObject(d);
}

TEST(ClassifierFile, RatesOfAnotherLengthAreFittedAfterTheLoad)
{
    Trained t(Kinds[2]);
    std::vector<unsigned char> bytes = Saved(*t.C);
    // n = 1: the minima list loses its second value, which shifts the rest into place.
    PutU32(bytes, 24, 1u);
    bytes.erase(bytes.begin() + 32, bytes.begin() + 36);
    ClassifierStorage s;
    auto* c = s.Make<NACRClassifier>(CRNames::FusionClass);
    ASSERT_TRUE(c->LoadFromBytes(bytes));
    EXPECT_EQ(c->MinQualityRate.Value(), (std::vector<float>{0.1f, 0.1f}));
    s.Storage.ReleaseObject(c);
}

TEST(ClassifierFile, SavingOnlyWhatItsReaderTakes)
{
    TempFolder folder;
    ClassifierStorage s;
    auto* direct = s.Make<NACRClassifier>(CRNames::DirectCompareClass);
    // Without an input the block would hold an input size of 0.
    EXPECT_FALSE(direct->SaveToFile(folder.File("direct.bin")));
    EXPECT_FALSE(std::filesystem::exists(folder.File("direct.bin")));
    EXPECT_TRUE(direct->ModifiedFlag.Value());

    auto* distance = s.Make<NCRDistance>(CRNames::DistanceClass);
    EXPECT_TRUE(distance->SaveToFile(folder.File("distance.bin")));
    distance->NumInputs = 0u;
    distance->Prepare();
    EXPECT_FALSE(distance->SaveToFile(folder.File("distance0.bin")));
    // Not prepared.
    distance->NumInputs = 4u;
    EXPECT_FALSE(distance->SaveToFile(folder.File("distance4.bin")));
    s.Storage.ReleaseObject(direct);
    s.Storage.ReleaseObject(distance);
}

// Under the name it last loaded or saved, an unmodified classifier writes only a file that is
// not there.
TEST(ClassifierFile, AnUnmodifiedClassifierWritesOnlyUnderANewName)
{
    TempFolder folder;
    Trained t(Kinds[3]);
    const std::string first = folder.File("first.bin");
    ASSERT_TRUE(t.C->SaveToFile(first));
    const std::vector<unsigned char> bytes = ReadBytes(first);
    // Another file in its place is left as it is.
    WriteBytes(first, {1, 2, 3});
    EXPECT_TRUE(t.C->SaveToFile(first));
    EXPECT_EQ(ReadBytes(first), (std::vector<unsigned char>{1, 2, 3}));
    std::filesystem::remove(first);
    EXPECT_TRUE(t.C->SaveToFile(first));
    EXPECT_EQ(ReadBytes(first), bytes);
    const std::string second = folder.File("second.bin");
    EXPECT_TRUE(t.C->SaveToFile(second));
    EXPECT_TRUE(std::filesystem::exists(second));

    ClassifierStorage s;
    auto* c = s.Make<NACRClassifier>(CRNames::PerseptronClass);
    t.Input.ConnectReader(c, 0, 0);
    ASSERT_TRUE(c->LoadFromFile(second));
    std::filesystem::remove(second);
    EXPECT_TRUE(c->SaveToFile(second));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_TRUE(c->SaveToFile(second));
    c->TrainMaxStepsNum = 9u;
    EXPECT_TRUE(c->SaveToFile(second));
    EXPECT_TRUE(std::filesystem::exists(second));
    s.Storage.ReleaseObject(c);
}

// A save that cannot complete returns false, leaves the old file as it was, no temporary file
// beside it, and the classifier still marked modified.
TEST(ClassifierFile, AFailedSaveLeavesTheOldFileWhole)
{
    TempFolder folder;
    Trained t(Kinds[1]);
    const std::string file = folder.File("classifier.bin");
    ASSERT_TRUE(t.C->SaveToFile(file));
    const std::vector<unsigned char> old = ReadBytes(file);
    auto* distance = dynamic_cast<NCRDistance*>(t.C);
    distance->SetInputVector({0.2f, 0.2f, 0.2f});
    ASSERT_TRUE(distance->Train(1));
    auto entries = [&] {
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder.Path))
            ++count;
        return count;
    };
    {
        FileSizeLimit limit(16);
        EXPECT_FALSE(t.C->SaveToFile(file));
    }
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(entries(), 1u);
    EXPECT_TRUE(t.C->ModifiedFlag.Value());

    std::filesystem::permissions(folder.Path, std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::owner_exec);
    {
        UnprivilegedFiles unprivileged;
        EXPECT_FALSE(t.C->SaveToFile(file));
    }
    std::filesystem::permissions(folder.Path, std::filesystem::perms::owner_all);
    EXPECT_EQ(ReadBytes(file), old);
    EXPECT_EQ(entries(), 1u);
    EXPECT_TRUE(t.C->ModifiedFlag.Value());
    EXPECT_FALSE(t.C->SaveToFile(folder.File("no/such/folder.bin")));

    ASSERT_TRUE(t.C->SaveToFile(file));
    EXPECT_NE(ReadBytes(file), old);
    EXPECT_FALSE(t.C->ModifiedFlag.Value());
}

}  // namespace
}  // namespace GLIMO::test
