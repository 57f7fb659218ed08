/*
 * Checks four classifiers (direct compare, distance, fusion, perceptron) and the library that
 * registers them: defaults, scoring rules, training, refused parameter values and failing steps.
 * Apart from the defaults test, which builds its objects directly, and the check of the bare
 * activation function, a test obtains a classifier from its own ClassifierStorage, sets
 * parameters, trains or presets it, steps it and reads output 0 and QualityRate. Direct compare
 * and the perceptron read a connected Signal, distance takes its values through SetInputVector,
 * and fusion reads the outputs of preset classifiers. Objects obtained from a storage are released
 * to it before it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ClassifierParts.h"
#include "models/control/NCRDirectCompare.h"
#include "models/control/NCRDistance.h"
#include "models/control/NCRFusion.h"
#include "models/control/NCRNames.h"
#include "models/control/NCRPerseptron.h"

namespace GLIMO::test {
namespace {

// Each kind's own parameters and the common ones it changes come back with SetDefaults, over
// whatever they held.
TEST(NCRClassifiers, EveryKindTakesItsDefaultsAgain)
{
    auto direct = std::make_unique<NCRDirectCompare>("Direct");
    auto distance = std::make_unique<NCRDistance>("Distance");
    auto fusion = std::make_unique<NCRFusion>("Fusion");
    auto perseptron = std::make_unique<NCRPerseptron>("Perseptron");
    // The base pointer reaches the parameters that the four kinds share, so one loop covers them.
    for (NACRClassifier* c : std::initializer_list<NACRClassifier*>{
             direct.get(), distance.get(), fusion.get(), perseptron.get()}) {
        // The second round is the real check: it starts from the 0.5 and 7 written at the end of
        // the first, so SetDefaults has to overwrite them and not merely fill in fresh objects.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(c->SetDefaults()) << c->Name.Value();
            EXPECT_EQ(c->TrainEpsilon.Value(), 0.01f);
            EXPECT_EQ(c->TrainMaxStepsNum.Value(), 1u);
            c->TrainEpsilon = 0.5f;
            c->TrainMaxStepsNum = 7u;
        }
    }
    // The values written here differ from the defaults expected below. A parameter set to its own
    // default would pass even if SetDefaults left it alone.
    direct->ReliabilityValue = 1.0f;
    direct->RecognitionType = NCRDirectCompare::Cascade;
    direct->MinInputValue = -3.0f;
    distance->MinElementsDistance = 2.0f;
    // One above NoRule serves only as a value that is not the default.
    distance->RecognitionType = NCRDistance::NoRule + 1;
    distance->MaxInputValue = 3.0f;
    fusion->NumAttempts = 3;
    fusion->AccumulateMode = NCRFusion::AccumulateMean;
    perseptron->TrainingRate = 0.7f;
    perseptron->Moment = 0.7f;
    perseptron->AutoSetLayerInputs = false;
    for (NACRClassifier* c : std::initializer_list<NACRClassifier*>{
             direct.get(), distance.get(), fusion.get(), perseptron.get()})
        ASSERT_TRUE(c->SetDefaults()) << c->Name.Value();

    EXPECT_EQ(direct->ReliabilityValue.Value(), 4.2f);
    EXPECT_EQ(direct->RecognitionType.Value(), NCRDirectCompare::FiveBest);
    EXPECT_EQ(direct->MinInputValue.Value(), 0.0f);
    // The same parameter has a default per kind: the input maximum is 1 here and 0.5 for the
    // distance classifier.
    EXPECT_EQ(direct->MaxInputValue.Value(), 1.0f);
    EXPECT_EQ(distance->MinElementsDistance.Value(), 1000.0f);
    EXPECT_EQ(distance->RecognitionType.Value(), NCRDistance::NoRule);
    EXPECT_EQ(distance->MaxInputValue.Value(), 0.5f);
    EXPECT_FALSE(distance->AutoAlignmentOutput.Value());
    EXPECT_EQ(fusion->NumAttempts.Value(), 10);
    EXPECT_EQ(fusion->AccumulateMode.Value(), NCRFusion::AccumulatePeakVotes);
    EXPECT_EQ(perseptron->TrainingRate.Value(), 0.1f);
    EXPECT_EQ(perseptron->Moment.Value(), 0.5f);
    EXPECT_TRUE(perseptron->AutoSetLayerInputs.Value());
    EXPECT_EQ(perseptron->MinOutputValue.Value(), -0.5f);
    EXPECT_EQ(perseptron->NumLayers.Value(), 2u);
}

std::int32_t Winner(const NACRClassifier& c)
{
    // QualityRate is a pair: the second part is the index of the winning class, the first the rate
    // it won with, which a test below expects above 0 for a recognised sample.
    return c.QualityRate.Value().second;
}

TEST(CRLibrary, RegistersTheFourClassifiers)
{
    ClassifierStorage s;
    EXPECT_EQ(s.Library.GetName(), u"CRLibrary");
    EXPECT_EQ(s.Library.GetVersion(), u"1.0");
    // The comparison fixes the order of the names as well as the set. The second name is spelled
    // unlike its C++ type NCRDirectCompare, so a lookup has to use the CRNames constant and not
    // the type's name.
    EXPECT_EQ(s.Library.GetLoadedClassNames(),
              (std::vector<std::string>{"NCRPerseptron", "NDirectCompare", "NCRDistance",
                                        "NCRFusion"}));
    EXPECT_TRUE(s.Library.GetFailedClassNames().empty());
    const struct {
        std::string_view className;
        const char* sampleName;
    } samples[] = {{CRNames::PerseptronClass, "Perseptron"},
                   {CRNames::DirectCompareClass, "DirectCompare"},
                   {CRNames::DistanceClass, "Distance"},
                   {CRNames::FusionClass, "Fusion"}};
    for (const auto& sample : samples) {
        // What comes back is a copy that carries the sample's name and its two classes, and it
        // starts out marked as modified.
        auto* c = s.Make<NACRClassifier>(sample.className);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->GetName(), sample.sampleName);
        EXPECT_EQ(c->GetNumClasses(), 2u);
        EXPECT_TRUE(c->ModifiedFlag.Value());
        s.Storage.ReleaseObject(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Direct compare

TEST(NCRDirectCompare, DefaultsAndTheClassMaximumRule)
{
    ClassifierStorage s;
    auto* c = s.Make<NCRDirectCompare>(CRNames::DirectCompareClass);
    ASSERT_NE(c, nullptr);
    // The minima of 10 do not fit under the common maxima of 0.45.
    EXPECT_EQ(c->MinQualityRate.Value(), std::vector<float>(2, -0.5f * 0.1f));
    EXPECT_EQ(c->MaxQualityRate.Value(), std::vector<float>(2, 90.0f));
    EXPECT_EQ(c->RecognitionType.Value(), 6);

    // Values belong to the classes in turn: positions 0 and 2 to class 0, positions 1 and 3 to
    // class 1.
    Signal input("In", 4);
    input.Set({0.1f, 0.9f, 0.3f, 0.2f});
    ASSERT_TRUE(input.ConnectReader(c, 0, 0));
    c->RecognitionType = 0;
    // Nothing is scored before class 0 was presented.
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores), (std::vector<float>{0.0f, 0.0f}));
    // With two classes the valid indices are 0 and 1, so 2 is refused.
    EXPECT_FALSE(c->Train(2));
    ASSERT_TRUE(c->Train(0));
    EXPECT_EQ(c->GetSamples()[0].size(), 1u);
    ASSERT_TRUE(c->Step());
    // Rule 0 takes the largest value of each class: max(0.1, 0.3) = 0.3 for class 0 and max(0.9,
    // 0.2) = 0.9 for class 1.
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores), (std::vector<float>{0.3f, 0.9f}));
    EXPECT_EQ(Winner(*c), 1);
    s.Storage.ReleaseObject(c);
}

TEST(NCRDirectCompare, EachRuleRecognisesTheStrongClass)
{
    // Class 1 (odd positions) carries values near the top of the input range.
    const std::vector<float> values{0.1f, 0.99f, 0.2f, 0.97f, 0.0f, 0.96f,
                                    0.1f, 0.98f, 0.3f, 0.95f, 0.2f, 0.99f};
    // Twelve values give each class six, enough for the rule that adds the five best. Class 1
    // reaches 0.99 + 0.99 + 0.98 + 0.97 + 0.96 = 4.89, above the default ReliabilityValue of 4.2,
    // while class 0 gets only 0.9.
    for (std::int32_t type : {0, 1, 2, 3, 4, 5, 6, 10}) {
        SCOPED_TRACE(type);
        // A new storage for each rule keeps the samples and outputs of one rule from reaching the
        // next.
        ClassifierStorage s;
        auto* c = s.Make<NCRDirectCompare>(CRNames::DirectCompareClass);
        Signal input("In", 12);
        input.Set(values);
        ASSERT_TRUE(input.ConnectReader(c, 0, 0));
        c->RecognitionType = type;
        c->MinQualityRate = std::vector<float>{0.01f, 0.01f};
        ASSERT_TRUE(c->Train(0));
        ASSERT_TRUE(c->Step());
        EXPECT_EQ(Winner(*c), 1);
        EXPECT_TRUE(c->IsSuccessed.Value());
        s.Storage.ReleaseObject(c);
    }
}

TEST(NCRDirectCompare, RulesOnWeakInputs)
{
    ClassifierStorage s;
    auto* c = s.Make<NCRDirectCompare>(CRNames::DirectCompareClass);
    Signal input("In", 4);
    // The largest value is 0.8, in class 1, which stays under the 0.9 threshold. With two values
    // per class the sum is at most 0.8 + 0.7 = 1.5, far from 4.2.
    input.Set({0.5f, 0.8f, 0.2f, 0.7f});
    ASSERT_TRUE(input.ConnectReader(c, 0, 0));
    ASSERT_TRUE(c->Train(0));
    // Below "MinRecThreshold" x R (0.9) the threshold rules give nothing.
    for (std::int32_t type : {1, 2, 3, 5}) {
        c->RecognitionType = type;
        ASSERT_TRUE(c->Step());
        EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores), (std::vector<float>{0.0f, 0.0f}))
            << type;
    }
    // Five best values summing below "ReliabilityValue" 4.2 give nothing either.
    c->RecognitionType = 6;
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores), (std::vector<float>{0.0f, 0.0f}));
    // Above 0.988 the cascade gives "MaxOutputValue" to the winner alone.
    input.Set({0.5f, 0.99f, 0.2f, 0.7f});
    c->RecognitionType = 4;
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores), (std::vector<float>{0.0f, 1.0f}));
    // Rules without a definition keep output 0.
    c->RecognitionType = 8;
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores), (std::vector<float>{0.0f, 1.0f}));
    s.Storage.ReleaseObject(c);
}

// Scoring and training read input 0: without it, or with fewer values than the rule takes,
// they fail instead of reading past the buffer.
// The failed step says why.
void ExpectStepFailsWith(NACRClassifier& c, const std::string& why)
{
    // The failure text is kept outside the classifier, so it is cleared first. Otherwise a message
    // left by an earlier step could satisfy the search.
    NAContainer::ClearStepFailure();
    EXPECT_FALSE(c.Step());
    // The expected text is searched for as a part of the message, so wording around it may change,
    // but the part quoted by a test may not.
    EXPECT_NE(NAContainer::LastStepFailure().find(why), std::string::npos)
        << NAContainer::LastStepFailure();
}

TEST(NCRDirectCompare, MissingOrShortInputFails)
{
    ClassifierStorage s;
    auto* c = s.Make<NCRDirectCompare>(CRNames::DirectCompareClass);
    // A refused training leaves no trace: the sample list of class 0 stays empty.
    EXPECT_FALSE(c->Train(0));
    EXPECT_TRUE(c->GetSamples()[0].empty());
    Signal input("In", 1);
    input.Set({0.5f});
    ASSERT_TRUE(input.ConnectReader(c, 0, 0));
    // Training takes an input of any length above 0 here, even one value for two classes. The
    // length is checked by the rule when it scores.
    ASSERT_TRUE(c->Train(0));
    c->RecognitionType = 0;
    // The message says that rule 0 reads one value per class and that input 0 holds 1 of 2.
    ExpectStepFailsWith(*c, "правило 0 читает по значению на класс, а значений на входе 0: 1 из 2");
    c->RecognitionType = 6;
    // The rule that sums the best values makes do with fewer, so the same short input steps.
    EXPECT_TRUE(c->Step());
    c->DetachAllInputs();
    // One presentation has been counted by now, so a missing input is an error. The message says
    // that input 0 has no values while NumTrainSamples is above 0.
    ExpectStepFailsWith(*c, "на входе 0 нет значений, а «NumTrainSamples» больше 0");
    s.Storage.ReleaseObject(c);
}

// A count of presentations is never below 0. One above 0 on a classifier that has nothing to
// compare (nothing stored, no input) fails the step, which says why.
TEST(Classifiers, NumTrainSamplesBelowZeroIsRefusedAndAboveZeroWithoutInputSaysWhy)
{
    ClassifierStorage s;
    auto* direct = s.Make<NCRDirectCompare>(CRNames::DirectCompareClass);
    auto* distance = s.Make<NCRDistance>(CRNames::DistanceClass);
    const struct {
        NACRClassifier* C;
        const char* Why;
    } cases[] = {
        {direct, "на входе 0 нет значений, а «NumTrainSamples» больше 0"},
        {distance, "значений во входном векторе: 0 из 100, а «NumTrainSamples» больше 0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.C->GetName());
        // The value next to the bound and the lowest one of the type are both refused. The count
        // stays 0 and the reason, that it must be finite and not below 0, can be read by parameter
        // name.
        for (std::int32_t count : {-1, std::numeric_limits<std::int32_t>::min()}) {
            k.C->NumTrainSamples = count;
            EXPECT_EQ(k.C->NumTrainSamples.Value(), 0);
            EXPECT_EQ(k.C->RefusalReason("NumTrainSamples"), "должно быть конечным и не меньше 0");
        }
        // At count 0 a step without any input succeeds, so the failure below comes from the count
        // of 1 alone.
        EXPECT_TRUE(k.C->Step());
        k.C->NumTrainSamples = 1;
        ASSERT_EQ(k.C->NumTrainSamples.Value(), 1);
        ExpectStepFailsWith(*k.C, k.Why);
    }
    s.Storage.ReleaseObject(direct);
    s.Storage.ReleaseObject(distance);
}

// ---------------------------------------------------------------------------------------------
// Distance

// Two classes of three elements: class 0 near (0.4, 0.1, 0.3), class 1 near (0.1, 0.4, 0.2).
NCRDistance* TrainedDistance(ClassifierStorage& s, std::int32_t type)
{
    auto* c = s.Make<NCRDistance>(CRNames::DistanceClass);
    // The input count has to be set before the vectors are, because SetInputVector sizes the
    // stored vector by it, and the default is 100.
    c->NumInputs = 3u;
    c->RecognitionType = type;
    c->MaxQualityRate = std::vector<float>{90.0f, 90.0f};
    // The maxima are raised first. A minimum that does not fit under its maximum is not taken, as
    // the direct compare defaults above show with 10 against 0.45.
    c->MinQualityRate = std::vector<float>{1.0f, 1.0f};
    const std::vector<std::vector<float>> zero{{0.41f, 0.1f, 0.3f}, {0.39f, 0.11f, 0.31f}};
    const std::vector<std::vector<float>> one{{0.1f, 0.4f, 0.2f}, {0.11f, 0.41f, 0.19f}};
    // Class 1 is trained last in each round because training the last class builds the statistics.
    // After the second round they cover all four samples: the means are (0.4, 0.105, 0.305) for
    // class 0 and (0.105, 0.405, 0.195) for class 1.
    for (std::size_t i = 0; i < zero.size(); ++i) {
        c->SetInputVector(zero[i]);
        c->Train(0);
        c->SetInputVector(one[i]);
        c->Train(1);
    }
    return c;
}

// A classifier from the storage has the sample's input count: copies carry it, although the
// parameter table holds the connector's count under that name.
TEST(NCRDistance, StorageCopiesCarryTheInputCount)
{
    ClassifierStorage s;
    auto* c = s.Make<NCRDistance>(CRNames::DistanceClass);
    EXPECT_EQ(c->NumInputs.Value(), 100u);
    c->NumInputs = 7u;
    // The copy is made from c and not from the library's sample, so it has to show 7 and not 100.
    auto* copy = s.Storage.ObtainAs<NCRDistance>(CRNames::DistanceClass, c);
    EXPECT_EQ(copy->NumInputs.Value(), 7u);
    // Ten values are cut to the input count of 7.
    c->SetInputVector(std::vector<float>(10, 1.0f));
    EXPECT_EQ(c->GetInputVector().size(), 7u);
    // A shorter vector leaves the tail.
    c->SetInputVector({2.0f});
    EXPECT_EQ(c->GetInputVector(), (std::vector<float>{2.0f, 1, 1, 1, 1, 1, 1}));
    s.Storage.ReleaseObject(copy);
    s.Storage.ReleaseObject(c);
}

TEST(NCRDistance, StatisticsAreBuiltWhenTheLastClassIsTrained)
{
    ClassifierStorage s;
    auto* c = s.Make<NCRDistance>(CRNames::DistanceClass);
    c->NumInputs = 2u;
    c->SetInputVector({1.0f, 0.5f});
    ASSERT_TRUE(c->Train(0));
    // Class 0 alone does not build the statistics; they stay empty until class 1, the last one, is
    // trained.
    EXPECT_TRUE(c->GetMeans().empty());
    c->SetInputVector({0.0f, 0.5f});
    ASSERT_TRUE(c->Train(1));
    ASSERT_EQ(c->GetMeans().size(), 2u);
    EXPECT_EQ(c->GetMeans()[0], (std::vector<float>{1.0f, 0.5f}));
    // The separation of an element is the distance between the class means: |1 - 0| = 1 for the
    // first and |0.5 - 0.5| = 0 for the second. With two classes it is the same seen from either
    // side, hence the equal rows below.
    EXPECT_EQ(c->GetSeparations()[0], (std::vector<float>{1.0f, 0.0f}));
    EXPECT_EQ(c->GetSeparations()[1], c->GetSeparations()[0]);
    EXPECT_EQ(c->GetRanking()[0], (std::vector<float>{0.0f, 1.0f}));
    EXPECT_EQ(c->GetWeights()[0], (std::vector<float>{1.0f, 0.0f}));
    // Class 1's first element has mean 0: dispersed.
    EXPECT_EQ(c->GetDispersed(), (std::vector<std::int32_t>{0}));
    EXPECT_EQ(c->NumMaxElements.Value().size(), 2u);
    s.Storage.ReleaseObject(c);
}

TEST(NCRDistance, EachRecognitionTypeRecognisesWhatItWasTrainedOn)
{
    // Neither vector equals a training sample, but each is near one class only. likeZero is off
    // the mean of class 0 by (0, 0.015, 0.015) and off that of class 1 by (0.295, 0.285, 0.095).
    const std::vector<float> likeZero{0.4f, 0.12f, 0.29f};
    const std::vector<float> likeOne{0.12f, 0.38f, 0.21f};
    for (std::int32_t type : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        ClassifierStorage s;
        NCRDistance* c = TrainedDistance(s, type);
        c->SetInputVector(likeZero);
        ASSERT_TRUE(c->Step());
        EXPECT_EQ(Winner(*c), 0);
        c->SetInputVector(likeOne);
        ASSERT_TRUE(c->Step());
        EXPECT_EQ(Winner(*c), 1);
        EXPECT_TRUE(c->IsSuccessed.Value());
        s.Storage.ReleaseObject(c);
    }
    // A sample equal to the input is at distance 0, the highest score.
    ClassifierStorage s;
    NCRDistance* c = TrainedDistance(s, 1);
    c->SetInputVector({0.1f, 0.4f, 0.2f});
    ASSERT_TRUE(c->Step());
    // Scores here are not positive: the nearer the sample, the closer to 0. An exact match
    // therefore gives the largest score there is and not an empty one.
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores)[1], 0.0f);
    // The default type has no rule: output 0 stays.
    c->RecognitionType = 5;
    c->SetInputVector(likeZero);
    ASSERT_TRUE(c->Step());
    EXPECT_EQ(Outputs(*c, ClassifierOutput::Scores)[1], 0.0f);
    s.Storage.ReleaseObject(c);
}

// More classes than elements: the separating rules take no more entries than a ranking has;
// a class without samples is left out of the statistics and scores below every other class.
TEST(NCRDistance, RankingsShorterThanTheClassCountAndClassesWithoutSamples)
{
    for (std::int32_t type : {1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        ClassifierStorage s;
        auto* c = s.Make<NCRDistance>(CRNames::DistanceClass);
        // The class count follows the size of output 0, so it is raised to 3 before training; with
        // two classes, class 2 would be refused.
        c->ResizeOutput(ClassifierOutput::Scores, 3);
        c->NumInputs = 2u;
        c->RecognitionType = type;
        c->SetInputVector({0.2f, 0.9f});
        ASSERT_TRUE(c->Train(0));
        c->SetInputVector({0.9f, 0.2f});
        // Class 2 is now the last one, so this call builds the statistics although class 1 was
        // skipped. Class 1 keeps its place in the means with an empty row, so indices still match
        // the classes.
        ASSERT_TRUE(c->Train(2));
        ASSERT_EQ(c->GetMeans().size(), 3u);
        EXPECT_TRUE(c->GetMeans()[1].empty());
        // The input is off the sample of class 2 by (0, 0.05) and off that of class 0 by (0.7,
        // 0.65), so class 2 has to win under each of these rules.
        c->SetInputVector({0.9f, 0.25f});
        ASSERT_TRUE(c->Step());
        EXPECT_EQ(Winner(*c), 2);
        const std::vector<float> scores = Outputs(*c, ClassifierOutput::Scores);
        EXPECT_LT(scores[1], std::min(scores[0], scores[2]));
        s.Storage.ReleaseObject(c);
    }
}

TEST(NCRDistance, ShortInputVectorFails)
{
    ClassifierStorage s;
    NCRDistance* c = TrainedDistance(s, 0);
    // A new input count leaves the old vector too short to read.
    c->NumInputs = 5u;
    ExpectStepFailsWith(*c, "значений во входном векторе: 3 из 5");
    EXPECT_FALSE(c->Train(0));
    // One value is enough to recover: the call brings the stored vector up to the input count,
    // after which the step has all 5 elements to read.
    c->SetInputVector({1.0f});
    EXPECT_TRUE(c->Step());
    s.Storage.ReleaseObject(c);
}

// ---------------------------------------------------------------------------------------------
// Fusion

struct FusionSetup {
    // Members are built in the order they are declared, so the storage has to stand before the
    // Fusion pointer it hands out. It is also destroyed last for the same reason.
    ClassifierStorage S;
    NCRFusion* Fusion = S.Make<NCRFusion>(CRNames::FusionClass);
    std::unique_ptr<PresetClassifier> A = Preset(2);
    std::unique_ptr<PresetClassifier> B = Preset(2);

    // A goes to position 0 and B to position 1 of the fusion's input 0, so one input gathers
    // several classifiers.
    FusionSetup(std::vector<float> a, std::vector<float> b)
    {
        A->Scores = std::move(a);
        B->Scores = std::move(b);
        A->ConnectReader(Fusion, 0, 0);
        B->ConnectReader(Fusion, 0, 1);
    }
    ~FusionSetup()
    {
        // The two sources go first, while the fusion they are connected to still exists. Only then
        // is the fusion returned to the storage.
        A.reset();
        B.reset();
        S.Storage.ReleaseObject(Fusion);
    }
    // The sources step first because fusion reads what they put on their outputs. A failure stops
    // the chain before the fusion step.
    bool Step() { return A->Step() && B->Step() && Fusion->Step(); }
};

TEST(NCRFusion, FusionModes)
{
    const struct {
        std::int32_t mode;
        std::vector<float> fused;
    } cases[] = {
        {0, {0.2f, 0.4f}}, {2, {0.3f, 0.4f}}, {3, {1.0f, 1.0f}},
        {4, {0.6f, 0.8f}}, {5, {1.0f, 1.0f}}, {6, {0.4f, 0.6f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        FusionSetup f({0.2f, 0.6f}, {0.4f, 0.2f});
        // A single attempt makes the output the fused result of this step, with no earlier result
        // mixed in by the accumulation.
        f.Fusion->NumAttempts = 1;
        f.Fusion->FusionMode = c.mode;
        ASSERT_TRUE(f.Step());
        EXPECT_TRUE(NearAbsolute(Outputs(*f.Fusion, ClassifierOutput::Scores), c.fused));
        // The default minimum rate of 0 never succeeds.
        EXPECT_FALSE(f.Fusion->IsSuccessed.Value());
    }
    // An inactive classifier is left out, also of the mean.
    FusionSetup f({0.2f, 0.6f}, {0.4f, 0.2f});
    f.Fusion->NumAttempts = 1;
    ASSERT_TRUE(f.Step());
    f.B->Activity = false;
    // Only the fusion steps again, so B's old scores still lie on its output. If they were
    // counted, the mean would be (0.3, 0.4) and not A's own (0.2, 0.6).
    ASSERT_TRUE(f.Fusion->Step());
    EXPECT_TRUE(NearAbsolute(Outputs(*f.Fusion, ClassifierOutput::Scores), {0.2f, 0.6f}));
}

// A mode outside the list could never step: it is refused with why, and the step runs on.
TEST(NCRFusion, AModeOutsideTheListIsRefused)
{
    FusionSetup f({0.2f, 0.6f}, {0.4f, 0.2f});
    f.Fusion->FusionMode = 4;
    for (std::int32_t mode : {-1, 7, 100, std::numeric_limits<std::int32_t>::max(),
                              std::numeric_limits<std::int32_t>::min()}) {
        SCOPED_TRACE(mode);
        f.Fusion->FusionMode = mode;
        // A refused write leaves the last accepted mode, 4, in place, which is why the step at the
        // end of the loop can still run.
        EXPECT_EQ(f.Fusion->FusionMode.Value(), 4);
        EXPECT_EQ(f.Fusion->RefusalReason("FusionMode"), "должно быть целым от 0 до 6");
        EXPECT_TRUE(f.Step());
    }
}

TEST(NCRFusion, AccumulatesRecentResults)
{
    FusionSetup f({0.0f, 0.0f}, {0.0f, 0.0f});
    // With B inactive, the scores of A are the fused result, so the accumulation can be followed
    // by hand.
    f.B->Activity = false;
    f.Fusion->AccumulateMode = 2;
    for (const std::vector<float>& result :
         {std::vector<float>{0.5f, 0.0f}, {0.0f, 0.0f}, {0.7f, 0.0f}, {0.0f, 0.4f}}) {
        f.A->Scores = result;
        ASSERT_TRUE(f.A->Step());
        ASSERT_TRUE(f.Fusion->Step());
    }
    // Zeros are not stored.
    EXPECT_EQ(f.Fusion->GetStoredResults().size(), 3u);
    // Mode 2 averages each class over the results that scored it: class 0 gets (0.5 + 0.7) / 2 =
    // 0.6, and class 1 gets 0.4 from its single result, not 0.4 divided by 3.
    EXPECT_TRUE(NearAbsolute(Outputs(*f.Fusion, ClassifierOutput::Scores), {0.6f, 0.4f}));

    f.Fusion->Restart();
    f.Fusion->NumAttempts = 3;
    f.Fusion->AccumulateMode = 3;
    for (const std::vector<float>& result :
         {std::vector<float>{1.0f, 0.0f}, {0.0f, 2.0f}, {3.0f, 0.0f}, {0.0f, 1.0f}}) {
        f.A->Scores = result;
        ASSERT_TRUE(f.A->Step());
        ASSERT_TRUE(f.Fusion->Step());
    }
    ASSERT_EQ(f.Fusion->GetStoredResults().size(), 3u);
    // With a limit of 3 the fourth result pushes out the oldest, (1, 0), and (0, 2) becomes the
    // front.
    EXPECT_EQ(f.Fusion->GetStoredResults().front(), (std::vector<float>{0.0f, 2.0f}));
    // Mode 3 counts wins and ignores their size: of the three results kept, class 0 leads one and
    // class 1 two, giving (1, 2) although the highest score, 3, belongs to class 0.
    EXPECT_TRUE(NearAbsolute(Outputs(*f.Fusion, ClassifierOutput::Scores), {1.0f, 2.0f}));
}

// Scores of another class count are not merged: the step fails and output 0 keeps its size,
// so that it never shrinks under output 1.
TEST(NCRFusion, ClassifiersOfAnotherClassCountFailTheStep)
{
    FusionSetup f({0.2f, 0.6f}, {0.4f, 0.2f});
    ASSERT_TRUE(f.Step());
    // The output and the preset scores change together, so B itself steps well with three classes
    // and the failure arises in the fusion.
    f.B->ResizeOutput(ClassifierOutput::Scores, 3);
    f.B->Scores = {0.1f, 0.2f, 0.3f};
    ASSERT_TRUE(f.B->Step());
    NAContainer::ClearStepFailure();
    EXPECT_FALSE(f.Fusion->Step());
    EXPECT_NE(NAContainer::LastStepFailure().find("классов 3, а у этого 2"),
              std::string::npos)
        << NAContainer::LastStepFailure();
    EXPECT_EQ(f.Fusion->GetNumClasses(), 2u);
    EXPECT_EQ(f.Fusion->OutputSizeAt(ClassifierOutput::Scaled), 2u);
}

// ---------------------------------------------------------------------------------------------
// Perceptron

TEST(NCRPerseptron, Activation)
{
    // The function is the logistic curve moved down by 0.5, so it is 0 at 0 and lies between -0.5
    // and 0.5. For 2000 the exponential leaves the range of float, and the result has to settle on
    // the bound itself and not become NaN.
    EXPECT_EQ(NCRPerseptron::Activation(0.0f), 0.0f);
    EXPECT_EQ(NCRPerseptron::Activation(2000.0f), 0.5f);
    EXPECT_EQ(NCRPerseptron::Activation(-2000.0f), -0.5f);
    EXPECT_NEAR(NCRPerseptron::Activation(1.0f), 1.0f / (1.0f + std::exp(-1.0f)) - 0.5f, 1e-7f);
}

TEST(NCRPerseptron, LayoutAndFreshWeights)
{
    ClassifierStorage s;
    auto* p = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    // The storage copy carries the layer inputs and lays itself out as the sample did.
    EXPECT_EQ(p->NumInputs.Value(), (std::vector<std::uint32_t>{200u, 101u}));
    ASSERT_EQ(p->GetWeights().size(), 2u);
    EXPECT_EQ(p->GetWeights()[0].size(), 101u);
    // Each neuron has one weight more than it has inputs; the last one belongs to the constant
    // bias input, hence 201 and 102.
    EXPECT_EQ(p->GetWeights()[0][0].size(), 201u);
    EXPECT_EQ(p->GetWeights()[1].size(), 2u);
    EXPECT_EQ(p->GetWeights()[1][0].size(), 102u);
    for (std::size_t l = 0; l < 2; ++l) {
        for (std::size_t j = 0; j < p->GetWeights()[l].size(); ++j) {
            for (std::size_t i = 0; i < p->GetWeights()[l][j].size(); ++i) {
                const float w = p->GetWeights()[l][j][i];
                // The slack of 1e-7 covers float rounding at both ends of the range.
                ASSERT_GE(w, -0.05f - 1e-7f);
                ASSERT_LE(w, 0.049f + 1e-7f);
                ASSERT_EQ(p->GetPreviousChanges()[l][j][i], 0.0f);
            }
        }
    }

    p->ResizeOutput(ClassifierOutput::Scores, 3);
    p->NumLayers = 3u;
    // Only the first count is given; Prepare replaces the zeros.
    p->NumInputs = std::vector<std::uint32_t>{10u, 0u, 0u};
    ASSERT_TRUE(p->Prepare());
    // Each layer takes half the sum of the layer before and the class count, rounded down: (10 +
    // 3) / 2 = 6, then (6 + 3) / 2 = 4.
    EXPECT_EQ(p->NumInputs.Value(), (std::vector<std::uint32_t>{10u, 6u, 4u}));

    // A layer count below 2 is refused, yet the next step prepares anew.
    p->NumLayers = 1u;
    EXPECT_EQ(p->NumLayers.Value(), 3u);
    EXPECT_FALSE(p->IsReady());

    // The training constants give their bound as the reason they refuse a value, and keep theirs.
    const struct {
        const char* parameter;
        // The parameters are separate members, so each row brings a pair of functions to write and
        // read its own. The lambdas capture nothing, which lets them convert to plain function
        // pointers.
        void (*write)(NCRPerseptron&, float);
        float (*read)(const NCRPerseptron&);
    } constants[] = {
        {"TrainingRate", [](NCRPerseptron& c, float v) { c.TrainingRate = v; },
         [](const NCRPerseptron& c) { return c.TrainingRate.Value(); }},
        {"Moment", [](NCRPerseptron& c, float v) { c.Moment = v; },
         [](const NCRPerseptron& c) { return c.Moment.Value(); }},
        {"TrainEpsilon", [](NCRPerseptron& c, float v) { c.TrainEpsilon = v; },
         [](const NCRPerseptron& c) { return c.TrainEpsilon.Value(); }},
    };
    for (const auto& constant : constants) {
        const float kept = constant.read(*p);
        // -1e-40 is below the smallest normal float, so it checks that a tiny negative value is
        // not taken for 0 or for a positive one. 0 itself is refused as well.
        for (float bad : {0.0f, -1.0f, -1e-40f}) {
            constant.write(*p, bad);
            EXPECT_EQ(constant.read(*p), kept) << constant.parameter << " " << bad;
            EXPECT_EQ(p->RefusalReason(constant.parameter), "должно быть конечным и больше 0")
                << constant.parameter << " " << bad;
        }
        constant.write(*p, 1e-30f);
        EXPECT_EQ(constant.read(*p), 1e-30f) << constant.parameter;
        // An accepted write also clears the reason left by the refused ones.
        EXPECT_EQ(p->RefusalReason(constant.parameter), "") << constant.parameter;
    }
    s.Storage.ReleaseObject(p);
}

TEST(NCRPerseptron, TrainingStepOfZeroOutputsAndTheHiddenLayerFactor)
{
    ClassifierStorage s;
    auto* p = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    p->ResizeOutput(ClassifierOutput::Scores, 3);
    // Without this the hidden layer would be sized as (1 + 3) / 2 = 2 neurons, and the net worked
    // out by hand has one.
    p->AutoSetLayerInputs = false;
    p->NumInputs = std::vector<std::uint32_t>{1u, 1u};
    Signal input("In", 1);
    input.Set({0.5f});
    ASSERT_TRUE(input.ConnectReader(p, 0, 0));
    ASSERT_TRUE(p->Prepare());
    // Zeroing has to follow Prepare, which lays out the weights.
    for (auto& layer : p->GetWeights())
        for (auto& neuron : layer)
            std::fill(neuron.begin(), neuron.end(), 0.0f);
    // Every output 0 is 0.5 away from its target.
    ASSERT_TRUE(p->Train(0));
    // With zero weights each output is 0 and each target is 0.5 or -0.5, so an output adds half
    // the squared error, 0.5 x 0.25 = 0.125.
    EXPECT_FLOAT_EQ(p->TrainingError.Value(), 0.125f * 3.0f);

    // One step on a net of one hidden neuron, by hand: the hidden error is the output errors
    // back through the old weights, times the activation's derivative at the neuron's output.
    const float hidden = NCRPerseptron::Activation(0.2f * 0.5f - 0.5f * 0.1f);
    float back = 0.0f;
    // One row per output neuron: the weight of the hidden neuron, then the bias weight.
    const float above[3][2] = {{0.3f, -0.1f}, {-0.4f, 0.2f}, {0.1f, 0.0f}};
    for (int k = 0; k < 3; ++k) {
        const float o = NCRPerseptron::Activation(above[k][0] * hidden - 0.5f * above[k][1]);
        // The target is 0.5 for the trained class 1 and -0.5 for the others. The output error is
        // the plain difference from it, with no derivative factor; the derivative enters only for
        // the hidden neuron below.
        back += above[k][0] * (o - (k == 1 ? 0.5f : -0.5f));
    }
    // The sum is about 0.4146 and the derivative about 0.2498, so the hidden error is about
    // 0.1036.
    back *= (0.5f + hidden) * (0.5f - hidden);
    s.Storage.ReleaseObject(p);
    ClassifierStorage s2;
    auto* q = s2.Make<NCRPerseptron>(CRNames::PerseptronClass);
    q->ResizeOutput(ClassifierOutput::Scores, 3);
    q->AutoSetLayerInputs = false;
    q->NumInputs = std::vector<std::uint32_t>{1u, 1u};
    ASSERT_TRUE(input.ConnectReader(q, 0, 0));
    ASSERT_TRUE(q->Prepare());
    auto& v = q->GetWeights();
    // The weights are written after Prepare for the same reason as above. The reference v lets the
    // result of training be read from the same place.
    v[0][0] = {0.2f, 0.1f};
    v[1][0] = {0.3f, -0.1f};
    v[1][1] = {-0.4f, 0.2f};
    v[1][2] = {0.1f, 0.0f};
    q->AutoQualityRate = false;
    ASSERT_TRUE(q->Train(1));
    // The first weight falls by the rate 0.1 x 0.1036 x the input 0.5, about 0.0052. The bias
    // weight rises by the same amount because its input is -0.5. The momentum adds nothing, since
    // the previous changes of a fresh net are 0.
    EXPECT_NEAR(v[0][0][0], 0.2f - 0.1f * back * 0.5f, 1e-7f);
    EXPECT_NEAR(v[0][0][1], 0.1f + 0.1f * back * 0.5f, 1e-7f);
    s2.Storage.ReleaseObject(q);
}

TEST(NCRPerseptron, LearnsTwoPatterns)
{
    ClassifierStorage s;
    auto* p = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    // The seed is set before Prepare draws the weights, so training starts from the same point in
    // each run.
    p->SetRandomSeed(7);
    p->NumInputs = std::vector<std::uint32_t>{4u, 0u};
    p->TrainingRate = 0.5f;
    p->TrainMaxStepsNum = 5u;
    Signal input("In", 4);
    ASSERT_TRUE(input.ConnectReader(p, 0, 0));
    ASSERT_TRUE(p->Prepare());
    // The hidden size follows the rule above: (4 + 2) / 2 = 3.
    EXPECT_EQ(p->NumInputs.Value(), (std::vector<std::uint32_t>{4u, 3u}));
    const std::vector<float> patterns[2] = {{0.5f, -0.5f, 0.5f, -0.5f},
                                            {-0.5f, 0.5f, -0.5f, 0.5f}};
    for (int epoch = 0; epoch < 100; ++epoch) {
        // The two patterns alternate, so neither class is learned at the cost of the other.
        for (std::uint32_t c = 0; c < 2; ++c) {
            input.Set(patterns[c]);
            ASSERT_TRUE(p->Train(c));
        }
    }
    EXPECT_LT(p->TrainingError.Value(), 0.05f);
    p->MinQualityRate = std::vector<float>{0.5f, 0.5f};
    for (std::uint32_t c = 0; c < 2; ++c) {
        input.Set(patterns[c]);
        ASSERT_TRUE(p->Step());
        EXPECT_EQ(Winner(*p), static_cast<std::int32_t>(c));
        EXPECT_TRUE(p->IsSuccessed.Value());
    }
    s.Storage.ReleaseObject(p);
}

TEST(NCRPerseptron, MissingOrShortInputFails)
{
    ClassifierStorage s;
    auto* p = s.Make<NCRPerseptron>(CRNames::PerseptronClass);
    p->NumInputs = std::vector<std::uint32_t>{4u, 0u};
    EXPECT_FALSE(p->Step());
    EXPECT_FALSE(p->Train(0));
    // Three values stand against the four inputs of the first layer, so a connected but short
    // signal is refused as well.
    Signal input("In", 3);
    ASSERT_TRUE(input.ConnectReader(p, 0, 0));
    EXPECT_FALSE(p->Step());
    EXPECT_FALSE(p->Train(0));
    input.Set({0.1f, 0.2f, 0.3f, 0.4f});
    // Nobody called Prepare here and both trainings failed: a step lays out the net itself and can
    // score with untrained weights.
    EXPECT_TRUE(p->Step());
    s.Storage.ReleaseObject(p);
}

// Train class 1, then class 0: the statistics are built when the last class is trained, before
// class 0 has a sample. Class 1's own sample is then recognised as class 1 by every rule that
// compares with samples, not lost in a tie with the class that has none.
TEST(NCRDistance, AClassWithoutSamplesNeverWinsOverOneThatHasThem)
{
    for (std::int32_t type : {1, 2, 3, 4}) {
        SCOPED_TRACE(type);
        ClassifierStorage s;
        auto* c = s.Make<NCRDistance>(CRNames::DistanceClass);
        c->NumInputs = 3u;
        c->RecognitionType = type;
        c->SetInputVector({0.1f, 0.2f, 0.3f});
        ASSERT_TRUE(c->Train(1));
        c->SetInputVector({0.9f, 0.9f, 0.9f});
        ASSERT_TRUE(c->Train(0));
        c->SetInputVector({0.1f, 0.2f, 0.3f});
        ASSERT_TRUE(c->Step());
        EXPECT_EQ(Winner(*c), 1);
        // A positive rate shows a real lead of class 1; the index alone could also come from a tie
        // settled by order.
        EXPECT_GT(c->QualityRate.Value().first, 0.0f);
        s.Storage.ReleaseObject(c);
    }
}

// ---------------------------------------------------------------------------------------------
// Input values that are not finite

// A value that is not finite compares false with every other, so a rule would let the first
// class win with the largest margin. No step scores such an input: it fails and leaves the last
// result. No training takes it: the classifier stays as it was.
TEST(Classifiers, InputValuesThatAreNotFiniteAreNeitherScoredNorTrained)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        std::string_view className;
        std::int32_t type;
        std::vector<float> bad;
    };
    // For direct compare the bad value stands once at a position of class 0 and once at one of
    // class 1. The type is not used for the perceptron, which has no rules to choose from.
    const Case cases[] = {
        {"direct compare, rule 0", CRNames::DirectCompareClass, 0, {nan, 0.9f, 0.3f, 0.2f}},
        {"direct compare, rule 5", CRNames::DirectCompareClass, 5, {nan, 0.9f, 0.3f, 0.2f}},
        {"direct compare, rule 5, inf", CRNames::DirectCompareClass, 5, {0.1f, inf, 0.3f, 0.2f}},
        {"distance, rule 1, inf", CRNames::DistanceClass, 1, {inf, 0.1f, 0.2f}},
        {"distance, rule 2, inf", CRNames::DistanceClass, 2, {0.4f, inf, 0.2f}},
        {"distance, rule 4, inf", CRNames::DistanceClass, 4, {0.4f, 0.1f, -inf}},
        {"distance, rule 1, NaN", CRNames::DistanceClass, 1, {nan, 0.1f, 0.2f}},
        {"distance, rule 2, NaN", CRNames::DistanceClass, 2, {0.4f, nan, 0.2f}},
        {"distance, rule 4, NaN", CRNames::DistanceClass, 4, {0.4f, 0.1f, nan}},
        {"perceptron", CRNames::PerseptronClass, 0, {nan, -0.5f, 0.5f, -0.5f}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ClassifierStorage s;
        Signal input("In", 4);
        NACRClassifier* c = nullptr;
        std::vector<float> good;
        if (k.className == CRNames::DistanceClass) {
            // The helper returns a trained classifier, and the Signal stays unconnected in this
            // case.
            c = TrainedDistance(s, k.type);
            good = {0.4f, 0.12f, 0.29f};
        } else if (k.className == CRNames::DirectCompareClass) {
            auto* d = s.Make<NCRDirectCompare>(k.className);
            ASSERT_TRUE(input.ConnectReader(d, 0, 0));
            d->RecognitionType = k.type;
            d->MinQualityRate = std::vector<float>{0.01f, 0.01f};
            input.Set({0.2f, 0.7f, 0.1f, 0.6f});
            ASSERT_TRUE(d->Train(0));
            c = d;
            // The 0.9 matters for rule 5, which gives nothing for a best value of 0.8.
            good = {0.1f, 0.9f, 0.3f, 0.2f};
        } else {
            auto* p = s.Make<NCRPerseptron>(k.className);
            p->SetRandomSeed(7);
            p->NumInputs = std::vector<std::uint32_t>{4u, 0u};
            p->TrainingRate = 0.5f;
            ASSERT_TRUE(input.ConnectReader(p, 0, 0));
            ASSERT_TRUE(p->Prepare());
            // The net is trained until the good input wins, because the checks need a successful
            // result that a failing step could spoil.
            for (int epoch = 0; epoch < 30; ++epoch) {
                input.Set({0.5f, -0.5f, 0.5f, -0.5f});
                ASSERT_TRUE(p->Train(0));
                input.Set({-0.5f, 0.5f, -0.5f, 0.5f});
                ASSERT_TRUE(p->Train(1));
            }
            p->MinQualityRate = std::vector<float>{0.01f, 0.01f};
            c = p;
            good = {-0.5f, 0.5f, -0.5f, 0.5f};
        }
        // Distance takes its vector directly; the other kinds read the connected signal.
        auto present = [&](const std::vector<float>& values) {
            if (auto* d = dynamic_cast<NCRDistance*>(c))
                d->SetInputVector(values);
            else
                input.Set(values);
        };
        // The saved bytes stand for the whole stored state, so a change by a refused training
        // shows up without naming the fields.
        auto saved = [&] {
            std::vector<unsigned char> bytes;
            EXPECT_TRUE(c->SaveToBytes(bytes));
            return bytes;
        };

        present(good);
        ASSERT_TRUE(c->Step());
        // Success has to be true beforehand. Otherwise the check after the failed step could not
        // tell a kept result from one that was reset.
        ASSERT_TRUE(c->IsSuccessed.Value());
        const auto rate = c->QualityRate.Value();
        const auto raw = Bits(Outputs(*c, ClassifierOutput::Scores));
        const auto scaled = Bits(Outputs(*c, ClassifierOutput::Scaled));

        present(k.bad);
        EXPECT_FALSE(c->Step());
        // The comparisons are exact and not within a tolerance: a failed step must not write even
        // a part of its result.
        EXPECT_EQ(c->QualityRate.Value(), rate);
        EXPECT_TRUE(c->IsSuccessed.Value());
        EXPECT_EQ(Bits(Outputs(*c, ClassifierOutput::Scores)), raw);
        EXPECT_EQ(Bits(Outputs(*c, ClassifierOutput::Scaled)), scaled);

        // A classifier starts out marked as modified, so the flag is cleared first; only then does
        // finding it false later show that the refused trainings did not set it.
        c->ModifiedFlag = false;
        const std::vector<unsigned char> before = saved();
        EXPECT_FALSE(c->Train(0));
        EXPECT_FALSE(c->Train(1));
        EXPECT_EQ(saved(), before);
        EXPECT_FALSE(c->ModifiedFlag.Value());

        // What the classifier learned is untouched: the good input scores as before.
        present(good);
        ASSERT_TRUE(c->Step());
        EXPECT_EQ(c->QualityRate.Value(), rate);
        EXPECT_EQ(Bits(Outputs(*c, ClassifierOutput::Scaled)), scaled);
        s.Storage.ReleaseObject(c);
    }
}

}  // namespace
}  // namespace GLIMO::test
