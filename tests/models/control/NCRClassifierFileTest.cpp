#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <bit>
#include <limits>
#include <functional>
#include <future>
#include <span>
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
        with("a count of presentations below 0", block - 8, 0xFFFFFFFFu);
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
            with("a sample value that is not finite", block + 44, 0x7FC00000u);
            with("a count of presentations below 0 in the block", block + 8, 0x80000000u);
        } else if (kind.className == CRNames::DistanceClass) {
            with("input count", block + 4, 0xFFFFFFFFu);
            with("no input", block + 4, 0u);
            with("K", block + 16, 0xFFFFFFFFu);
            with("K of another class count", block + 16, 3u);
            with("S", block + 20, 0xFFFFFFFFu);
            with("E", block + 24, 0xFFFFFFFFu);
            with("E other than the input count", block + 24, 2u);
            with("one class", block, 1u);
            with("a sample value that is not finite", block + 28, 0x7F800000u);
            with("a count of presentations below 0 in the block", block + 8, 0xFFFFFFFFu);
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

    // A cut file applies nothing, and neither does one with a value its setter refuses.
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
    EXPECT_FALSE(c->LoadFromBytes(bytes));
    EXPECT_EQ(c->TrainEpsilon.Value(), 1.0f);
    EXPECT_EQ(c->TrainMaxStepsNum.Value(), 1u);
    s.Storage.ReleaseObject(c);

    TempFolder folder;
    ClassifierStorage s2;
    auto* d = s2.Make<NACRClassifier>(CRNames::FusionClass);
    EXPECT_FALSE(d->LoadFromFile(folder.File("missing.bin")));
    WriteBytes(folder.File("empty.bin"), {});
    EXPECT_FALSE(d->LoadFromFile(folder.File("empty.bin")));
    s2.Storage.ReleaseObject(d);
}

// Whatever a refused load met, the classifier keeps every parameter, what it learned and what
// a save would write: the file is read and checked whole before anything is taken.
TEST(ClassifierFile, ARefusedLoadChangesNothingWhereverTheFileIsCut)
{
    for (const Kind& kind : Kinds) {
        SCOPED_TRACE(kind.name);
        // The file differs from the classifier that loads it in every field it can.
        Trained source(kind);
        NACRClassifier& f = *source.C;
        f.TrainEpsilon = 0.5f;
        f.TrainMaxStepsNum = 4u;
        f.MinInputValue = -2.0f;
        f.MaxInputValue = 3.0f;
        f.TrainFileName = "file.txt";
        f.AutoQualityRate = !f.AutoQualityRate.Value();
        f.AutoAlignmentOutput = !f.AutoAlignmentOutput.Value();
        ASSERT_TRUE(f.Train(0));
        f.Activity = false;
        const std::vector<unsigned char> file = Saved(f);

        TempFolder folder;
        Trained t(kind);
        NACRClassifier& c = *t.C;
        ASSERT_TRUE(c.SaveToFile(folder.File("kept.bin")));
        const auto texts = ParameterTexts(c);
        const std::vector<unsigned char> bytes = Saved(c);
        ASSERT_NE(bytes, file);

        std::vector<std::size_t> changed;
        auto refusedLeavesAll = [&](std::span<const unsigned char> damaged, std::size_t what) {
            if (c.LoadFromBytes(damaged) || ParameterTexts(c) != texts || Saved(c) != bytes ||
                !c.IsReady())
                changed.push_back(what);
        };
        for (std::size_t cut = 0; cut < file.size(); ++cut)
            refusedLeavesAll(std::span(file.data(), cut), cut);
        // A byte past the block is no file of this class either.
        std::vector<unsigned char> longer = file;
        longer.push_back(0);
        refusedLeavesAll(longer, longer.size());
        EXPECT_EQ(changed, std::vector<std::size_t>{}) << "of " << file.size() << " bytes";

        ASSERT_TRUE(c.LoadFromBytes(file));
        EXPECT_EQ(Saved(c), file);
    }
}

// A file is held to what each property takes typed in: a value outside that refuses the whole
// file, and the classifier keeps every parameter and what a save would write.
TEST(ClassifierFile, AValueItsPropertyRefusesRefusesTheWholeFile)
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::size_t offset;
        float value;
    };
    const Case cases[] = {
        {"TrainEpsilon 0", 0, 0.0f},
        {"TrainEpsilon +inf", 0, inf},
        {"TrainEpsilon NaN", 0, nan},
        {"MinOutputValue NaN", 8, nan},
        {"MinOutputValue +inf", 8, inf},
        {"MaxOutputValue NaN", 12, nan},
        {"MaxOutputValue -inf", 12, -inf},
        // Outside the limits' domain, and a pair too close to scale the scores by.
        {"MaxOutputValue 1e30", 12, 1e30f},
        {"MaxOutputValue equal to MinOutputValue", 12, -0.75f},
    };
    for (const Kind& kind : Kinds) {
        Trained source(kind);
        source.C->MinOutputValue = -0.75f;
        source.C->MaxOutputValue = 0.75f;
        const std::vector<unsigned char> file = Saved(*source.C);
        for (const Case& test : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + test.what);
            Trained t(kind);
            NACRClassifier& c = *t.C;
            const auto texts = ParameterTexts(c);
            const std::vector<unsigned char> before = Saved(c);
            std::vector<unsigned char> damaged = file;
            PutU32(damaged, test.offset, std::bit_cast<std::uint32_t>(test.value));
            EXPECT_FALSE(c.LoadFromBytes(damaged));
            EXPECT_EQ(ParameterTexts(c), texts);
            EXPECT_EQ(Saved(c), before);
            ASSERT_TRUE(c.LoadFromBytes(file));
            EXPECT_EQ(c.MinOutputValue.Value(), -0.75f);
        }
    }
}

// A file whose layer sizes are so large that their products and sums wrap around 64 bits, to
// what looks like a layout of one weight.
std::vector<unsigned char> WrappingPerceptronFile()
{
    NCRFileWriter w;
    for (float v : {0.01f})
        w.Write(v);
    w.Write(1u);
    for (float v : {-0.5f, 0.5f, -0.5f, 0.5f})
        w.Write(v);
    w.Write(0u), w.Write(0u), w.Write(0u);
    w.Write(true), w.Write(true), w.Write(std::int32_t{0}), w.Write(true);
    w.Write(4u), w.Write(2u);
    for (std::uint32_t inputs : {0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u})
        w.Write(inputs);
    std::vector<unsigned char> bytes = w.GetBytes();
    bytes.resize(96, 0);
    return bytes;
}

TEST(ClassifierFile, LayoutsWhoseSizesWrapAroundAreRefused)
{
    TempFolder folder;
    const std::string file = folder.File("wraps.bin");
    WriteBytes(file, WrappingPerceptronFile());
    ClassifierStorage s;
    auto* p = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    const auto texts = ParameterTexts(*p);
    EXPECT_FALSE(p->LoadFromBytes(WrappingPerceptronFile()));
    EXPECT_FALSE(p->LoadFromFile(file));
    EXPECT_EQ(ParameterTexts(*p), texts);
    // The same layout typed in is not built either.
    p->AutoSetLayerInputs = false;
    p->NumLayers = 4u;
    p->NumInputs = std::vector<std::uint32_t>{0u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0u};
    EXPECT_FALSE(p->Prepare());
    s.Storage.ReleaseObject(p);
}

// Only regular files are read, and no more of them than the classifier's layout holds: a pipe
// would block the load, a device never ends, and a huge file of zeros is no classifier file.
TEST(ClassifierFile, OnlyARegularFileOfTheLayoutIsRead)
{
    TempFolder folder;
    Trained t(Kinds[2]);
    const std::vector<unsigned char> fusion = Saved(*t.C);
    ClassifierStorage s;
    auto* c = s.Make<NACRClassifier>(CRNames::FusionClass);
    const auto texts = ParameterTexts(*c);

    const std::string pipe = folder.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    auto loading = std::async(std::launch::async, [&] { return c->LoadFromFile(pipe); });
    const bool finished = loading.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!finished) {
        // Let a load that waits for a writer go on: it gets a whole file.
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        EXPECT_EQ(::write(fd, fusion.data(), fusion.size()), static_cast<ssize_t>(fusion.size()));
        ::close(fd);
    }
    EXPECT_TRUE(finished);
    EXPECT_FALSE(loading.get());

    EXPECT_FALSE(c->LoadFromFile("/dev/zero"));
    EXPECT_FALSE(c->LoadFromFile(folder.Path.string()));
    // A gigabyte of zeros, sparse so that it takes no room.
    const std::string zeros = folder.File("zeros.bin");
    WriteBytes(zeros, {});
    std::filesystem::resize_file(zeros, std::uintmax_t{1} << 30);
    EXPECT_FALSE(c->LoadFromFile(zeros));
    EXPECT_EQ(ParameterTexts(*c), texts);

    const std::string good = folder.File("good.bin");
    WriteBytes(good, fusion);
    EXPECT_TRUE(c->LoadFromFile(good));
    s.Storage.ReleaseObject(c);
}

// A change of any value the file holds is saved by the next save under the same name, after a
// save and after a load alike.
TEST(ClassifierFile, EveryChangeOfAFileValueIsSaved)
{
    struct Change {
        const char* what;
        const Kind* kind;
        std::function<void(NACRClassifier&)> apply;
    };
    const Kind& direct = Kinds[0];
    const Kind& distance = Kinds[1];
    const Kind& fusion = Kinds[2];
    const Kind& perseptron = Kinds[3];
    const Kind untrained{"Untrained distance", CRNames::DistanceClass,
                         [](NACRClassifier& c, Signal&) {
                             dynamic_cast<NCRDistance&>(c).NumInputs = 3u;
                             c.Prepare();
                         }};
    auto asDirect = [](NACRClassifier& c) -> NCRDirectCompare& {
        return dynamic_cast<NCRDirectCompare&>(c);
    };
    const Change changes[] = {
        {"TrainEpsilon", &fusion, [](NACRClassifier& c) { c.TrainEpsilon = 0.25f; }},
        {"AutoQualityRate", &fusion, [](NACRClassifier& c) { c.AutoQualityRate = false; }},
        {"AutoAlignmentOutput", &fusion, [](NACRClassifier& c) { c.AutoAlignmentOutput = true; }},
        {"Activity", &fusion, [](NACRClassifier& c) { c.Activity = false; }},
        {"NumTrainSamples", &fusion, [](NACRClassifier& c) { c.NumTrainSamples = 5; }},
        {"MaxInputValue", &perseptron, [](NACRClassifier& c) { c.MaxInputValue = 2.0f; }},
        {"RecognitionType", &direct, [=](NACRClassifier& c) { asDirect(c).RecognitionType = 3; }},
        {"MinRecThreshold", &direct, [=](NACRClassifier& c) { asDirect(c).MinRecThreshold = 0.5f; }},
        {"MiddleRecThreshold", &direct,
         [=](NACRClassifier& c) { asDirect(c).MiddleRecThreshold = 0.6f; }},
        {"AbsoluteRecThreshold", &direct,
         [=](NACRClassifier& c) { asDirect(c).AbsoluteRecThreshold = 0.7f; }},
        {"MaxRecThreshold", &direct, [=](NACRClassifier& c) { asDirect(c).MaxRecThreshold = 0.8f; }},
        {"NumTrainSamples of the block", &distance,
         [](NACRClassifier& c) { c.NumTrainSamples = 9; }},
        {"RecognitionType of the distance", &distance,
         [](NACRClassifier& c) { dynamic_cast<NCRDistance&>(c).RecognitionType = 2; }},
        {"class count", &direct,
         [](NACRClassifier& c) {
             c.ResizeOutput(ClassifierOutput::Scores, 3);
             c.Prepare();
         }},
        // Without samples, whose length would have to change with it.
        {"input count of the distance", &untrained,
         [](NACRClassifier& c) {
             dynamic_cast<NCRDistance&>(c).NumInputs = 5u;
             c.Prepare();
         }},
    };
    for (const Change& change : changes) {
        for (bool afterLoad : {false, true}) {
            SCOPED_TRACE(std::string(change.what) + (afterLoad ? " after a load" : " after a save"));
            TempFolder folder;
            const std::string file = folder.File("classifier.bin");
            Trained t(*change.kind);
            ASSERT_TRUE(t.C->SaveToFile(file));
            ClassifierStorage s;
            NACRClassifier* c = t.C;
            if (afterLoad) {
                c = s.Make<NACRClassifier>(change.kind->className);
                t.Input.ConnectReader(c, 0, 0);
                ASSERT_TRUE(c->LoadFromFile(file));
            }
            ASSERT_FALSE(c->ModifiedFlag.Value());
            change.apply(*c);
            EXPECT_TRUE(c->ModifiedFlag.Value());
            ASSERT_TRUE(c->SaveToFile(file));
            EXPECT_EQ(ReadBytes(file), Saved(*c));
            if (afterLoad)
                s.Storage.ReleaseObject(c);
        }
    }
}

// The perceptron's layout is in its file: a new layer count or new layer inputs are something
// to save, and a save before the prepare that builds them refuses and leaves the old file.
TEST(ClassifierFile, APerceptronsNewLayoutIsSomethingToSave)
{
    struct Change {
        const char* what;
        std::function<void(NCRPerseptron&)> apply;
    };
    const Change changes[] = {
        {"NumLayers 2 to 3", [](NCRPerseptron& p) { p.NumLayers = 3u; }},
        {"NumInputs {3, 4} to {5, 4}",
         [](NCRPerseptron& p) { p.NumInputs = std::vector<std::uint32_t>{5u, 4u}; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        TempFolder folder;
        const std::string file = folder.File("perceptron.bin");
        Trained t(Kinds[3]);
        auto& p = dynamic_cast<NCRPerseptron&>(*t.C);
        p.AutoSetLayerInputs = false;
        p.NumInputs = std::vector<std::uint32_t>{3u, 4u};
        ASSERT_TRUE(p.Prepare());
        ASSERT_TRUE(p.SaveToFile(file));
        const std::vector<unsigned char> old = ReadBytes(file);
        ASSERT_FALSE(p.ModifiedFlag.Value());
        change.apply(p);
        EXPECT_TRUE(p.ModifiedFlag.Value());
        EXPECT_FALSE(p.SaveToFile(file));
        EXPECT_EQ(ReadBytes(file), old);
        ASSERT_TRUE(p.Prepare());
        ASSERT_TRUE(p.SaveToFile(file));
        EXPECT_EQ(ReadBytes(file), Saved(p));
        EXPECT_NE(ReadBytes(file), old);
    }
}

// A save refuses where a write in place would be refused, reaches the file that a link names,
// keeps the old file's mode, and takes any name a file may have.
TEST(ClassifierFile, ASaveReplacesOnlyWhatAWriteWould)
{
    namespace fs = std::filesystem;
    TempFolder folder;
    Trained t(Kinds[1]);
    auto* distance = dynamic_cast<NCRDistance*>(t.C);
    auto change = [&] {
        distance->SetInputVector({0.2f, 0.2f, 0.2f});
        ASSERT_TRUE(distance->Train(0));
    };
    auto entries = [&](const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };

    // Write-protected, in a folder anyone may write to.
    fs::permissions(folder.Path, fs::perms::all);
    const std::string locked = folder.File("locked.bin");
    WriteBytes(locked, {1, 2, 3});
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    {
        UnprivilegedFiles unprivileged;
        EXPECT_FALSE(t.C->SaveToFile(locked));
    }
    EXPECT_EQ(ReadBytes(locked), (std::vector<unsigned char>{1, 2, 3}));
    EXPECT_EQ(entries(folder.Path), std::vector<std::string>{"locked.bin"});
    EXPECT_TRUE(t.C->ModifiedFlag.Value());
    fs::remove(locked);

    // Through a link, to a file in another folder and to one that is not there yet.
    fs::create_directory(folder.Path / "data");
    const std::string real = (folder.Path / "data" / "real.bin").string();
    WriteBytes(real, {1, 2, 3});
    const std::string link = folder.File("link.bin");
    fs::create_symlink("data/real.bin", link);
    ASSERT_TRUE(t.C->SaveToFile(link));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), Saved(*t.C));
    EXPECT_EQ(entries(folder.Path / "data"), std::vector<std::string>{"real.bin"});
    const std::string dangling = folder.File("dangling.bin");
    fs::create_symlink("data/new.bin", dangling);
    change();
    ASSERT_TRUE(t.C->SaveToFile(dangling));
    EXPECT_TRUE(fs::is_symlink(dangling));
    EXPECT_EQ(ReadBytes((folder.Path / "data" / "new.bin").string()), Saved(*t.C));

    // The old mode stays.
    const std::string own = folder.File("own.bin");
    WriteBytes(own, {1});
    fs::permissions(own, fs::perms::owner_read | fs::perms::owner_write);
    change();
    ASSERT_TRUE(t.C->SaveToFile(own));
    EXPECT_EQ(fs::status(own).permissions() & fs::perms::mask,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(own), Saved(*t.C));

    // No regular file, even one that could be written to: left as it is.
    const std::string pipe = folder.File("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    change();
    EXPECT_FALSE(t.C->SaveToFile(pipe));
    ::close(reader);
    EXPECT_TRUE(fs::is_fifo(pipe));

    // Names as long as a name may be.
    for (std::size_t length : {230u, 255u}) {
        const std::string name = folder.File(std::string(length - 4, 'n') + ".bin");
        change();
        ASSERT_TRUE(t.C->SaveToFile(name));
        EXPECT_EQ(ReadBytes(name), Saved(*t.C));
    }
    EXPECT_EQ(entries(folder.Path).size(), 7u);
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

// An unmodified classifier leaves a file that holds what it would write as it is, and writes
// any other, also under the name it last loaded or saved.
TEST(ClassifierFile, AnUnmodifiedClassifierRewritesOnlyAFileOfOtherBytes)
{
    TempFolder folder;
    Trained t(Kinds[3]);
    const std::string first = folder.File("first.bin");
    ASSERT_TRUE(t.C->SaveToFile(first));
    const std::vector<unsigned char> bytes = ReadBytes(first);
    const auto inode = [](const std::string& name) {
        struct stat status {};
        EXPECT_EQ(::stat(name.c_str(), &status), 0);
        return status.st_ino;
    };
    const auto saved = inode(first);
    EXPECT_TRUE(t.C->SaveToFile(first));
    EXPECT_EQ(inode(first), saved);
    // Another file in its place, one as long and one of another length.
    std::vector<unsigned char> other = bytes;
    other.at(other.size() / 2) ^= 1u;
    for (const std::vector<unsigned char>& replaced : {other, std::vector<unsigned char>{1, 2, 3}}) {
        WriteBytes(first, replaced);
        EXPECT_TRUE(t.C->SaveToFile(first));
        EXPECT_EQ(ReadBytes(first), bytes);
    }
    // Another classifier saved under the name meanwhile.
    {
        Trained another(Kinds[3]);
        another.C->TrainMaxStepsNum = 5u;
        ASSERT_TRUE(another.C->SaveToFile(first));
        ASSERT_NE(ReadBytes(first), bytes);
    }
    EXPECT_FALSE(t.C->ModifiedFlag.Value());
    EXPECT_TRUE(t.C->SaveToFile(first));
    EXPECT_EQ(ReadBytes(first), bytes);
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

namespace GLIMO::test {
namespace {

// The limits of the scores refuse a value too close to the other one, but a file's pair is
// applied one by one and may pass the old pair on the way: what the file holds is loaded.
TEST(ClassifierFile, ScoreLimitsThatPassTheOldPairLoad)
{
    ClassifierStorage s;
    Signal input("In", 4);
    auto* p = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    input.ConnectReader(p, 0, 0);
    p->MaxOutputValue = 1.0f;
    p->MinOutputValue = 0.5f;
    ASSERT_EQ(p->MinOutputValue.Value(), 0.5f);
    ASSERT_TRUE(p->Prepare());
    const std::vector<unsigned char> bytes = Saved(*p);

    auto* q = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    input.ConnectReader(q, 0, 0);
    q->MinOutputValue = 0.0f;
    q->MaxOutputValue = 0.5f;
    ASSERT_EQ(q->MaxOutputValue.Value(), 0.5f);
    ASSERT_TRUE(q->LoadFromBytes(bytes));
    EXPECT_EQ(q->MinOutputValue.Value(), 0.5f);
    EXPECT_EQ(q->MaxOutputValue.Value(), 1.0f);
    s.Storage.ReleaseObject(q);
    s.Storage.ReleaseObject(p);
}

}  // namespace
}  // namespace GLIMO::test
