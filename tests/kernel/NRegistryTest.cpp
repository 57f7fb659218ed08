/*
 * Checks how a component tree is written to a tree of registry nodes and read back. A fixture
 * builds a small model from a storage, and the tests export it, edit the nodes or build nodes by
 * hand, and import them. Parameter values are compared as saved text, so a snapshot taken before
 * an import can be held against one taken after it. Import is exercised in two modes, chosen by
 * its last argument: true changes parameters of components that exist, false also makes and
 * removes children to match the nodes.
 */
#include <gtest/gtest.h>

#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/NBCLLibrary.h"
#include "kernel/NClassNames.h"
#include "kernel/NItem.h"
#include "kernel/NModel.h"
#include "kernel/NNet.h"
#include "kernel/NSource.h"
#include "kernel/NStorage.h"
#include "utilities/UClassRegistry.h"

namespace GLIMO::test {
namespace {

using Names = std::vector<std::string>;
using Utilities::UClassRegistry;

// A model class whose step writes three elements of output 0.
class Writer : public NADItem {
public:
    // The required size of three is what lets the import test expect refusals: an "OutputSize" of
    // {1} or no outputs at all would leave less than the step writes, while {5} is accepted.
    explicit Writer(const std::string& name) : NADItem(name) { RequireOutputs({3}); }
    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<Writer>(name);
    }

protected:
    bool OnSetDefaults() override
    {
        OutputSize = std::vector<std::uint32_t>{3};
        return true;
    }
    bool OnStep() override
    {
        float* out = POutputData[0]->GetFloats();
        // Writes 0, 1 and 2 with no look at the actual size, so it depends on output 0 never
        // shrinking below three elements.
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<float>(i);
        return true;
    }
};

Names ChildNames(const UClassRegistry& node)
{
    Names names;
    node.GetChildNames(names);
    return names;
}

// The key has to name an existing parameter, since the look-up result is used unchecked. The
// classic locale keeps digit grouping out of the text, so a time step of 10000 reads "10000"
// whatever the global locale is.
std::string Text(const NAContainer& component, std::string_view key)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    component.FindParameter(key)->SaveText(text);
    return text.str();
}

// Snapshot of every parameter as text, keyed by name; two snapshots are equal when no parameter
// was added, lost or changed.
std::map<std::string, std::string> Texts(const NAContainer& component)
{
    std::map<std::string, std::string> texts;
    for (const NVariable& variable : component.GetParameters())
        texts[std::string(variable.Name)] = Text(component, variable.Name);
    return texts;
}

// Model: NModel holding Net: NNet, which holds B and A (items), Source, Writer and Loose, an
// item made outside the storage.
class NRegistryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(Library.LoadInto(&Storage), 7);
        auto writer = std::make_unique<Writer>("Writer");
        writer->SetDefaults();
        // The name given here is the class part of the node name, "Writer: NWriter", and the name
        // by which the storage makes further copies.
        ASSERT_TRUE(Storage.RegisterClass("NWriter", writer));

        Model = Storage.ObtainAs<NModel>(ClassNames::Model);
        Net = Storage.ObtainObject(ClassNames::Net);
        ASSERT_NE(Model->AddChild(Net), InvalidId);
        // B goes in before A so that the order of addition differs from the sorted order the
        // export test expects.
        for (const char* name : {"B", "A"}) {
            NAContainer* item = Storage.ObtainObject(ClassNames::Item);
            item->Name = name;
            ASSERT_NE(Net->AddChild(item), InvalidId);
        }
        ASSERT_NE(Net->AddChild(Storage.ObtainObject(ClassNames::Source)), InvalidId);
        ASSERT_NE(Net->AddChild(Storage.ObtainObject("NWriter")), InvalidId);
        // Because it is not obtained from the storage, this item does not count in
        // Storage.ObjectCount(), which matters where a test compares counts after children are
        // removed.
        auto loose = std::make_unique<NItem>("Loose");
        loose->SetDefaults();
        ASSERT_NE(Net->AddChild(std::move(loose)), InvalidId);
    }

    // Runs even when an assertion in SetUp failed, so Model may still be null here. Releasing the
    // root is enough, as the children die with their owner.
    void TearDown() override { Storage.ReleaseObject(Model); }

    NAContainer* Child(std::string_view name) const { return Net->ChildByName(name); }

    NStorage Storage;
    NBCLLibrary Library;
    NModel* Model = nullptr;
    NAContainer* Net = nullptr;
};

TEST_F(NRegistryTest, ExportGivesOneSortedNodePerComponentWithSectionsPerDeclaringClass)
{
    UClassRegistry tree;
    EXPECT_FALSE(Model->ExportToRegistry(nullptr));
    ASSERT_TRUE(Model->ExportToRegistry(&tree));

    EXPECT_EQ(ChildNames(tree), (Names{"Model: NModel"}));
    UClassRegistry* model = tree.Find("Model: NModel");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(ChildNames(*model), (Names{"Net: NNet"}));
    // A dot separates the steps of a path, and each step is a full node name with its class.
    UClassRegistry* net = tree.Find("Model: NModel.Net: NNet");
    ASSERT_NE(net, nullptr);
    // Sorted by name, not by order of addition; an object from no storage has its bare name.
    EXPECT_EQ(ChildNames(*net),
              (Names{"A: NItem", "B: NItem", "Loose", "Source: NSource", "Writer: NWriter"}));

    // Compared as a whole, so a parameter added to any of these classes, or a changed default, has
    // to be entered here too.
    const std::map<std::string, std::map<std::string, std::string>> netSections = {
        {"NAContainer",
         {{"Activity", "1"}, {"AutoNumInputs", "1"}, {"Class", "NNet"}, {"Id", "1"},
          {"Name", "Net"}, {"TimeStep", "10000"}}},
        {"NAConnector", {{"NumInputs", "1"}}},
        {"NAItem", {{"NumOutputs", "1"}}},
        {"NADItem", {{"DataOutputSize", "{4}"}, {"OutputSize", "{1}"}}},
    };
    std::map<std::string, std::map<std::string, std::string>> exported;
    for (const auto& [section, keys] : net->GetOwnData())
        exported[section] = {keys.begin(), keys.end()};
    EXPECT_EQ(exported, netSections);

    const Utilities::UClassRegData& source =
        tree.FindOrThrow("Model: NModel.Net: NNet.Source: NSource")->GetOwnData();
    ASSERT_TRUE(source.contains("NSource"));
    EXPECT_EQ(source.at("NSource").size(), 2u);
    EXPECT_EQ(source.at("NSource").at("ActionPeriod"), "0");
    // The four sections listed for the net, plus "NSource".
    EXPECT_EQ(source.size(), 5u);

    // The plain look-up misses quietly; the throwing one names the path it missed.
    EXPECT_EQ(tree.Find("Model: NModel.Net: NNet.Missing"), nullptr);
    // Caught by hand rather than with EXPECT_THROW, because the path and node carried by the
    // exception are checked as well.
    try {
        tree.FindOrThrow("Model: NModel.Missing");
        ADD_FAILURE() << "no exception";
    } catch (const UClassRegistry::NoNodeException& e) {
        EXPECT_EQ(e.GetPath(), "Model: NModel.Missing");
        EXPECT_EQ(e.GetNode(), &tree);
    }

    // A second node of the same name is refused and nothing of it stays.
    EXPECT_TRUE(Child("A")->ExportToRegistry(net));
    // The export above still returns true, so it is the count that shows no sixth node was added.
    EXPECT_EQ(net->ChildCount(), 5);
    // A name the tree cannot hold leaves the node its constructed name.
    Child("Loose")->Name = "Lo.ose";
    UClassRegistry other;
    ASSERT_TRUE(Child("Lo.ose")->ExportToRegistry(&other));
    EXPECT_EQ(ChildNames(other), (Names{"Root"}));
}

TEST_F(NRegistryTest, ExportThenImportWithoutEditsChangesNothing)
{
    std::map<const NAContainer*, std::map<std::string, std::string>> before;
    for (std::uint32_t i = 0; i < Net->ChildCount(); ++i)
        before[Net->ChildAt(i)] = Texts(*Net->ChildAt(i));
    before[Net] = Texts(*Net);
    before[Model] = Texts(*Model);
    const std::size_t objects = Storage.ObjectCount();

    // Both modes must leave an unedited tree alone. ChildAt(0) is passed because the registry root
    // is just a holder above the model's node.
    for (bool paramsOnly : {true, false}) {
        UClassRegistry tree;
        ASSERT_TRUE(Model->ExportToRegistry(&tree));
        ASSERT_TRUE(Model->ImportFromRegistry(tree.ChildAt(0), nullptr, paramsOnly));
        EXPECT_EQ(Net->ChildCount(), 5u);
        EXPECT_EQ(Storage.ObjectCount(), objects);
        for (const auto& [component, texts] : before)
            EXPECT_EQ(Texts(*component), texts) << component->GetName();
    }
}

// Values typed into the tree go through the setters: a refused one, or a text that does not
// read as a value, leaves the old value, and nothing crashes or takes a huge block.
TEST_F(NRegistryTest, ImportedValuesReachComponentsThroughTheirSetters)
{
    // A null expectation: the old value stays.
    const struct {
        const char* node;  // below the net's node; empty for the net itself
        const char* section;
        const char* key;
        const char* text;
        const char* expected;
        // Whether the import returns true. It tells unreadable text from a refused value: "abc"
        // for "TimeStep" gives false, "0" reads as a number and gives true, yet both leave the old
        // value.
        bool parses;
    } cases[] = {
        {"", "NAContainer", "TimeStep", "0", nullptr, true},
        {"", "NAContainer", "TimeStep", "abc", nullptr, false},
        {"", "NAContainer", "TimeStep", "2,5", nullptr, false},
        {"", "NAContainer", "TimeStep", "500", "500", true},
        {"A: NItem", "NAContainer", "Name", "B", nullptr, true},
        {"A: NItem", "NAContainer", "Name", "", nullptr, false},
        {"A: NItem", "NAContainer", "Name", "A.B", nullptr, false},
        {"A: NItem", "NAContainer", "Class", "", "", true},
        {"Source: NSource", "NSource", "ActionPeriod", "-1", nullptr, true},
        {"Source: NSource", "NSource", "ActionPeriod", "3", "3", true},
        {"A: NItem", "NAConnector", "NumInputs", "4000000000", nullptr, true},
        {"A: NItem", "NAConnector", "NumInputs", "many", nullptr, false},
        {"A: NItem", "NAItem", "NumOutputs", "3000000000", nullptr, true},
        {"A: NItem", "NADItem", "OutputSize", "{500000000}", nullptr, true},
        {"A: NItem", "NADItem", "OutputSize", "{2,x}", nullptr, false},
        {"A: NItem", "NADItem", "OutputSize", "{2}", "{2}", true},
        {"A: NItem", "NADItem", "DataOutputSize", "{1}", nullptr, true},
        {"A: NItem", "NADItem", "DataOutputSize", "{8}", "{8}", true},
        {"Writer: NWriter", "NADItem", "OutputSize", "{1}", nullptr, true},
        {"Writer: NWriter", "NAItem", "NumOutputs", "0", nullptr, true},
        {"Writer: NWriter", "NADItem", "OutputSize", "{5}", "{5}", true},
    };
    // The rows share one fixture, so accepted values stay for later rows. The refused names matter
    // for this too: A must keep its name to be found again.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.node) + " " + c.key + " = " + c.text);
        const std::string node = c.node;
        // The child's name is the part before the colon: "A: NItem" gives "A". An empty node means
        // the net.
        NAContainer* component = node.empty() ? Net : Child(node.substr(0, node.find(':')));
        ASSERT_NE(component, nullptr);
        const std::map<std::string, std::string> before = Texts(*component);

        // The edit as the parameter frame records it: only the edited key, at the node's path.
        UClassRegistry changes;
        ASSERT_NE(changes.Add("Model: NModel.Net: NNet" + (node.empty() ? "" : "." + node)),
                  nullptr);
        // The value must end up on the node just added, not on the root, since the import starts
        // from ChildAt(0).
        changes.GetData()[c.section][c.key] = c.text;
        EXPECT_EQ(Model->ImportFromRegistry(changes.ChildAt(0), nullptr, true), c.parses);

        EXPECT_EQ(Text(*component, c.key), c.expected ? c.expected : before.at(c.key));
        std::map<std::string, std::string> after = Texts(*component);
        // Puts the old text back for the edited key, so the comparison shows whether any other
        // parameter changed along with it.
        after[c.key] = before.at(c.key);
        EXPECT_EQ(after, before);
        // Stepping after each row makes the components work with the sizes it left, including the
        // Writer's unchecked writes.
        ASSERT_TRUE(Model->Step());
    }
    EXPECT_EQ(dynamic_cast<NADItem*>(Child("Writer"))->OutputSizeAt(0), 5u);
}

TEST_F(NRegistryTest, ParameterImportMatchesChildrenByNameAndCreatesNothing)
{
    UClassRegistry changes;
    changes.Add("Model: NModel.Net: NNet.Ghost: NSource")->GetData()["NSource"]["ActionPeriod"] = "4";
    // The node name has no class part, and the child is still matched by its name.
    changes.Add("Model: NModel.Net: NNet.Source")->GetData()["NSource"]["ActionPeriod"] = "6";
    ASSERT_TRUE(Model->ImportFromRegistry(changes.ChildAt(0), nullptr, true));
    EXPECT_EQ(Net->ChildCount(), 5u);
    EXPECT_EQ(Net->ChildByName("Ghost"), nullptr);
    EXPECT_EQ(static_cast<NSource*>(Child("Source"))->ActionPeriod.Value(), 6);
    // Children without a node are left as they are.
    EXPECT_NE(Child("A"), nullptr);
    EXPECT_EQ(Text(*Child("A"), "NumInputs"), "1");
    EXPECT_FALSE(Model->ImportFromRegistry(nullptr, nullptr, true));
}

TEST_F(NRegistryTest, StructuralImportRemovesAndCreatesChildrenByClassName)
{
    // Addresses are kept to prove later that matching children stay the same objects instead of
    // being made anew.
    NAContainer* a = Child("A");
    NAContainer* source = Child("Source");
    const std::size_t objects = Storage.ObjectCount();

    UClassRegistry tree;
    UClassRegistry* net = tree.Add("Model: NModel.Net: NNet");
    ASSERT_NE(net, nullptr);
    net->Add("A: NItem");
    net->Add("Source: NSource");
    net->Add("G: NSource")->GetOwnData()["NSource"]["ActionPeriod"] = "4";
    // H names no class and X an unknown one. Neither yields a child, and the import still
    // succeeds.
    net->Add("H");
    net->Add("X: NNoSuchClass");
    ASSERT_TRUE(Model->ImportFromRegistry(tree.ChildAt(0), nullptr, false));

    // B, Writer and Loose had no node: gone. G was made from the storage and named by its node.
    EXPECT_EQ(Net->ChildCount(), 3u);
    EXPECT_EQ(Child("A"), a);
    EXPECT_EQ(Child("Source"), source);
    EXPECT_EQ(Child("B"), nullptr);
    EXPECT_EQ(Child("Loose"), nullptr);
    EXPECT_EQ(Child("H"), nullptr);
    auto* g = dynamic_cast<NSource*>(Child("G"));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->Class.Value(), "NSource");
    EXPECT_EQ(g->ActionPeriod.Value(), 4);
    EXPECT_TRUE(g->Activity.Value());
    // SetUp obtained six objects: the model, the net, B, A, Source and Writer. B and Writer go and
    // G comes, which leaves five; Loose was never counted.
    EXPECT_EQ(Storage.ObjectCount(), objects - 2 + 1);

    // Without a storage there is nothing to make children from.
    NNet loose("Loose");
    EXPECT_FALSE(loose.ImportFromRegistry(tree.ChildAt(0), nullptr, false));
    EXPECT_EQ(loose.ChildCount(), 0u);
    EXPECT_TRUE(loose.ImportFromRegistry(tree.ChildAt(0), nullptr, true));
    // The component an import starts at is not matched by name: it takes the name of the node it
    // is given, here "Model" from "Model: NModel".
    EXPECT_EQ(loose.GetName(), "Model");
}

}  // namespace
}  // namespace GLIMO::test
