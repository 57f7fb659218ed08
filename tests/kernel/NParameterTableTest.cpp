#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "KernelTestComponents.h"

namespace GLIMO::test {
namespace {

// A model class with parameters of its own, one of them registered twice by mistake.
class ParamItem : public NADItem {
public:
    static constexpr std::string_view TypeName = "ParamItem";

    explicit ParamItem(const std::string& name) : NADItem(name) {}
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<ParamItem>(name);
    }

    bool SetGain(float value) { return value >= 0; }

    NProperty<float, ParamItem> Gain{"Gain", this, NDomain::Finite(), &ParamItem::SetGain, "gain"};
    NProperty<float, ParamItem> GainAgain{"Gain", this, NDomain::Finite(), "gain again"};
    NCProperty<Utilities::Real, ParamItem> Weights{"Weights", this, NDomain::Finite(), nullptr,
                                                   "weights"};
    NStateProperty<float, ParamItem> Level{"Level", this, nullptr, "level"};
    NCStateProperty<Utilities::Real, ParamItem> History{"History", this, NDomain::Any(), nullptr,
                                                        "history"};

    // The parameters whose writes the item heard of, in order.
    std::vector<const Utilities::UIProperty*> Written;

protected:
    void OnParameterWritten(const Utilities::UIProperty& property) override
    {
        Written.push_back(&property);
    }
};

TEST(NParameterTable, IdsFollowRegistrationBaseClassesFirst)
{
    ParamItem item("P");
    const struct {
        const char* name;
        std::int32_t id;
        const char* section;
    } expected[] = {
        {"TimeStep", 1, "NAContainer"},    {"Activity", 2, "NAContainer"},
        {"Name", 3, "NAContainer"},        {"Class", 4, "NAContainer"},
        {"Id", 5, "NAContainer"},          {"NumInputs", 6, "NAConnector"},
        {"AutoNumInputs", 7, "NAContainer"}, {"NumOutputs", 8, "NAItem"},
        {"OutputSize", 9, "NADItem"},      {"DataOutputSize", 10, "NADItem"},
        {"Gain", 11, "ParamItem"},         {"Weights", 12, "ParamItem"},
    };
    ASSERT_EQ(item.GetParameters().size(), std::size(expected));
    for (const auto& e : expected) {
        const Utilities::UIProperty* property = item.FindParameter(e.name);
        ASSERT_NE(property, nullptr) << e.name;
        EXPECT_EQ(item.ParameterById(e.id), property) << e.name;
        EXPECT_EQ(NAContainer::PropertySection(*property), e.section) << e.name;
    }
    // The first registration of a name wins; the later property is in no table.
    EXPECT_EQ(item.FindParameter("Gain"), &item.Gain);
    EXPECT_EQ(item.RegisterParameter("Gain", &item.GainAgain), InvalidId);

    // The table is kept in name order (byte order) and the state table numbers on its own.
    const NVariableTable& table = item.GetParameters();
    for (std::size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].Name, table[i].Name);
    EXPECT_EQ(item.StateById(1), item.FindState("Level"));
    EXPECT_EQ(item.StateById(2), item.FindState("History"));
    EXPECT_EQ(item.FindParameter("Level"), nullptr);
}

// Shares the base classes' names with ParamItem and then takes others, one of them equal to a
// name of ParamItem's but not the same literal.
class OtherParamItem : public NADItem {
public:
    static constexpr std::string_view TypeName = "OtherParamItem";

    explicit OtherParamItem(const std::string& name) : NADItem(name) {}
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<OtherParamItem>(name);
    }

    NProperty<float, OtherParamItem> Zeta{"Zeta", this, NDomain::Finite(), "zeta"};
    NProperty<float, OtherParamItem> Alpha{"Alpha", this, NDomain::Finite(), "alpha"};
    NProperty<float, OtherParamItem> Gain{std::string_view("GainX", 4), this, NDomain::Finite(),
                                          "gain"};
    NProperty<float, OtherParamItem> Moderate{"Moderate", this, NDomain::Finite(), "moderate"};
};

// Tables of classes that part ways after their common base fill each in name order, however
// their objects are made one after another.
TEST(NParameterTable, TablesOfAlternatingClassesKeepNameOrder)
{
    std::vector<std::unique_ptr<NAContainer>> items;
    for (int i = 0; i < 3; ++i) {
        items.push_back(std::make_unique<ParamItem>("P"));
        items.push_back(std::make_unique<OtherParamItem>("O"));
        items.push_back(std::make_unique<OtherParamItem>("O"));
        items.push_back(std::make_unique<ParamItem>("P"));
    }
    for (const auto& item : items) {
        const NVariableTable& table = item->GetParameters();
        for (std::size_t i = 1; i < table.size(); ++i)
            EXPECT_LT(table[i - 1].Name, table[i].Name);
        for (const NVariable& v : table) {
            EXPECT_EQ(item->FindParameter(v.Name), v.Property) << v.Name;
            EXPECT_EQ(item->ParameterById(v.Id), v.Property) << v.Name;
        }
    }
    auto* other = static_cast<OtherParamItem*>(items[1].get());
    EXPECT_EQ(other->GetParameters().size(), items[0]->GetParameters().size() + 2);
    EXPECT_EQ(other->FindParameter("Gain"), &other->Gain);
    EXPECT_EQ(other->FindParameter("Zeta"), &other->Zeta);
    EXPECT_EQ(other->FindParameter("Alpha"), &other->Alpha);
    auto* param = static_cast<ParamItem*>(items[3].get());
    EXPECT_EQ(param->FindParameter("Gain"), &param->Gain);
    EXPECT_EQ(param->FindParameter("Weights"), &param->Weights);
}

TEST(NParameterTable, CopyPassesValuesThroughTheTargetsSetters)
{
    ParamItem sample("Sample");
    sample.TimeStep = 2500;
    sample.Gain = 0.75f;
    sample.GainAgain = 9.0f;
    sample.Weights = Utilities::Real{1.0f, 2.0f};
    sample.NumOutputs = 2;
    sample.OutputSize = std::vector<std::uint32_t>{3, 4};

    ParamItem fresh("Fresh");
    ASSERT_TRUE(sample.CopyParametersInto(&fresh));
    EXPECT_EQ(fresh.TimeStep.Value(), 2500);
    EXPECT_EQ(fresh.GetName(), "Sample");
    EXPECT_FLOAT_EQ(fresh.Gain.Value(), 0.75f);
    EXPECT_EQ(fresh.Weights.Value(), (Utilities::Real{1.0f, 2.0f}));
    EXPECT_EQ(fresh.OutputSize.Get(), (std::vector<std::uint32_t>{3, 4}));
    EXPECT_FLOAT_EQ(fresh.GainAgain.Value(), 0.0f);

    // A refused value leaves the target's own.
    fresh.Gain = 0.5f;
    ParamItem& refusing = sample;
    refusing.Gain.UncheckedValue() = -1.0f;
    ASSERT_TRUE(refusing.CopyParametersInto(&fresh));
    EXPECT_FLOAT_EQ(fresh.Gain.Value(), 0.5f);

    sample.Level = 4.0f;
    ASSERT_TRUE(sample.CopyStateInto(&fresh));
    EXPECT_FLOAT_EQ(fresh.Level.Value(), 4.0f);
}

// Every way a parameter takes a value tells its owner once; a refused or unchanged value, and
// a state variable, tell nothing.
TEST(NParameterTable, EveryAcceptedParameterWriteIsHeardOnce)
{
    ParamItem item("P");
    item.Written.clear();
    item.Gain = 0.5f;
    item.Gain = 0.5f;
    item.Gain = -1.0f;
    item.Weights = Utilities::Real{1.0f};
    item.Level = 3.0f;
    item.History = Utilities::Real{2.0f};
    std::istringstream text("0.25");
    item.FindParameter("Gain")->LoadText(text);
    item.OutputSize = std::vector<std::uint32_t>{2};
    const std::vector<const Utilities::UIProperty*> heard{&item.Gain, &item.Weights, &item.Gain,
                                                          &item.OutputSize};
    EXPECT_EQ(item.Written, heard);
    EXPECT_FLOAT_EQ(item.Gain.Value(), 0.25f);

    ParamItem copy("Copy");
    copy.Written.clear();
    ASSERT_TRUE(item.CopyParametersInto(&copy));
    EXPECT_NE(std::find(copy.Written.begin(), copy.Written.end(), &copy.Gain), copy.Written.end());
}

TEST(NParameterTable, CopyIntoAClassLackingAnIdReportsFalseAndGoesOn)
{
    ParamItem source("Source");
    source.Gain = 2.0f;
    source.TimeStep = 1234;
    TestItem target("Target");

    // "Gain" and "Weights" (ids 11, 12) have no place in the target; "TimeStep", which follows
    // them in name order, still arrives intact.
    EXPECT_FALSE(source.CopyParametersInto(&target));
    EXPECT_EQ(target.TimeStep.Value(), 1234);
    EXPECT_EQ(target.GetName(), "Source");
    EXPECT_FALSE(source.CopyParametersInto(nullptr));
}

}  // namespace
}  // namespace GLIMO::test
