#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "ProgramFixture.h"
#include "kernel/NModel.h"
#include "models/pulse/NLifeNames.h"
#include "models/pulse/NLifeNet.h"
#include "models/pulse/NPulseGenerator.h"
#include "models/pulse/NPulseNames.h"
#include "utilities/USerStorage.h"

namespace GLIMO::test {
namespace {

// The sanitizer build runs a network some ten times slower, so its network sweep is shorter.
constexpr int AloneSteps = 20000;
#if defined(__SANITIZE_ADDRESS__)
constexpr int NetworkSteps = 2000;
#else
constexpr int NetworkSteps = 20000;
#endif
int SweepSteps = AloneSteps;

constexpr float Max = std::numeric_limits<float>::max();
constexpr float Inf = std::numeric_limits<float>::infinity();
const float Probes[] = {0.0f, -1.0f, 1e-40f, -1e-40f, 1e30f, -1e30f, Max, -Max,
                        std::numeric_limits<float>::quiet_NaN(), Inf, -Inf};

std::string Text(float v)
{
    std::ostringstream os;
    os.imbue(std::locale::classic());
    os.precision(9);
    os << v;
    return os.str();
}

float Held(const Utilities::UIProperty& property)
{
    Utilities::ser::USerStorage out;
    property.SaveBinary(out);
    float v = 0.0f;
    out >> v;
    return v;
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The first float state below root that is not finite, as "path.name"; empty when none.
std::string FirstNonFiniteState(const NAContainer& root)
{
    std::vector<const NAContainer*> pending{&root};
    while (!pending.empty()) {
        const NAContainer* c = pending.back();
        pending.pop_back();
        for (const NVariable& v : c->GetStates()) {
            if (v.Property->GetValueType() == typeid(float) && !std::isfinite(Held(*v.Property)))
                return c->PathName(&root) + "." + std::string(v.Name);
        }
        for (std::uint32_t i = 0; i < c->ChildCount(); ++i)
            pending.push_back(c->ChildAt(i));
    }
    return {};
}

// The binary form loads through the same assignment as the C++ property.
enum class Path { Text, Binary };

// Writes value into the parameter one way; true when the parameter then holds it.
bool Write(NAContainer& object, const NVariable& variable, float value, Path path)
{
    Utilities::UIProperty& p = *variable.Property;
    switch (path) {
    case Path::Text: {
        std::istringstream is(Text(value));
        is.imbue(std::locale::classic());
        p.LoadWholeText(is);
        break;
    }
    case Path::Binary: {
        Utilities::ser::USerStorage in;
        in << value;
        object.LoadParameter(variable.Id, in);
        break;
    }
    }
    return SameBits(Held(p), value);
}

struct Finding {
    int Tried = 0;
    int Refused = 0;
    int Taken = 0;
    std::vector<std::string> Faults;
};

// One value into one parameter of the component at path below root, each way: a refusal keeps
// the old value and says why; a value taken (by text and binary alike) is then stepped, and
// every output and state must stay finite and every step go as it went before.
void Probe(NAContainer& root, NAContainer& target, const NVariable& variable, float value,
           bool stepsAlone, Finding& finding, const std::string& where)
{
    const float old = Held(*variable.Property);
    bool takenBy[2] = {false, false};
    for (Path path : {Path::Text, Path::Binary}) {
        ++finding.Tried;
        const bool taken = Write(target, variable, value, path);
        takenBy[path == Path::Text ? 0 : 1] = taken;
        if (taken && !SameBits(value, old)) {
            // Back to the old value for the next way in.
            Write(target, variable, old, Path::Binary);
        } else if (!taken) {
            if (!SameBits(Held(*variable.Property), old))
                finding.Faults.push_back(where + " = " + Text(value) + ": refused, old value lost");
            // A text that does not read (NaN, inf) never reached the setter.
            if (path == Path::Binary && target.RefusalReason(variable.Name).empty())
                finding.Faults.push_back(where + " = " + Text(value) + ": refused without a reason");
        }
    }
    if (std::isfinite(value) && takenBy[0] != takenBy[1])
        finding.Faults.push_back(where + " = " + Text(value) + ": text and binary disagree");
    if (!takenBy[1]) {
        ++finding.Refused;
        return;
    }
    ++finding.Taken;
    if (!std::isfinite(value)) {
        finding.Faults.push_back(where + " = " + Text(value) + ": not finite, taken");
        Write(target, variable, old, Path::Binary);
        return;
    }
    Write(target, variable, value, Path::Binary);
    if (!root.IsReady() && !root.Prepare()) {
        finding.Faults.push_back(where + " = " + Text(value) + ": prepare failed");
    } else {
        root.Restart();
        for (int i = 0; i < SweepSteps; ++i) {
            if (root.Step() != stepsAlone) {
                finding.Faults.push_back(where + " = " + Text(value) + ": step " +
                                         std::to_string(i) + " went otherwise");
                break;
            }
            // Checked now and then: a value poisons a run long before its end.
            if ((i & 1023) == 1023 || i == SweepSteps - 1) {
                const std::string bad = FirstNonFiniteOutput(root) + FirstNonFiniteState(root);
                if (!bad.empty()) {
                    finding.Faults.push_back(where + " = " + Text(value) + ": " + bad +
                                             " not finite by step " + std::to_string(i));
                    break;
                }
            }
        }
    }
    Write(target, variable, old, Path::Binary);
}

void Report(const char* what, const Finding& f)
{
    std::printf("%s: %d writes tried, %d values refused, %d taken and stepped %d steps, %zu faults\n",
                what, f.Tried, f.Refused, f.Taken, SweepSteps, f.Faults.size());
    for (const std::string& fault : f.Faults)
        std::printf("  %s\n", fault.c_str());
}

// The values users met, each of which poisoned a run or was taken though not finite: each is
// refused through the property, with why, and the old value kept. Bounds that a setter once held
// are said as the bound, not as a refusal without a reason.
TEST(ParameterSweep, TheValuesThatPoisonedRunsAreRefusedWithWhy)
{
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* Class;
        const char* Parameter;
        float Value;
        const char* Reason = nullptr;
    };
    const char* const positive = "должно быть конечным и больше 0";
    const char* const notNegative = "должно быть конечным и не меньше 0";
    const Case cases[] = {
        {"NPHebbSynapse", "PulseAmplitude", 0.0f}, {"NVesplin", "Ee0", -1.0f},
        {"NVesplin", "Ecr", 0.0f},                 {"NVesplin", "WearOutcr", 0.0f},
        {"NMuscle", "Threshold", -1e-40f},         {"NPGenerator", "Amplitude", 3e38f},
        {"NDCEngine", "OutMoment", Max},           {"NPLTZone", "TimeConstant", 1e-40f},
        {"NPSynapse", "Resistance", 1e-40f},       {"NVesplin", "Khp1", 1e30f},
        {"NVesplin", "Eh0", -1e30f},               {"NVesplin", "EyConst", -1e30f},
        {"NCRPerseptron", "TrainEpsilon", Inf},    {"NDirectCompare", "TrainEpsilon", Inf},
        {"NCRDistance", "TrainEpsilon", Inf},      {"NCRFusion", "TrainEpsilon", Inf},
        {"NCRPerseptron", "TrainingRate", Inf},    {"NCRPerseptron", "Moment", Inf},
        {"NFrequencyReceiver", "LeftRange", Inf},  {"NFrequencyReceiver", "RightRange", Inf},
        {"NFrequencyReceiver", "FrequencyStep", Inf}, {"NLifeNet", "CellDivisionEnergy", Inf},
        {"NPGenerator", "PulseLength", Inf},       {"NPLTZone", "TimeConstant", Inf},
        {"NPLTZone", "PulseAmplitude", Inf},       {"NReceptor", "Gain", Inf},
        {"NPMembrane", "FeedbackGain", NaN},
        {"NPGenerator", "PulseLength", 0.0f, positive},
        {"NPGenerator", "FrequencyDeviation", -1.0f, notNegative},
        {"NSinusGenerator", "Frequency", 0.0f, positive},
        {"NFrequencyReceiver", "LeftRange", -1.0f, notNegative},
        {"NReceptor", "Gain", -1e-40f, positive},
        {"NLifeNet", "CellDivisionEnergy", 0.0f, positive},
        {"NPChannel", "Resistance", 0.0f, positive},
        {"NPMembrane", "FeedbackGain", -1.0f, notNegative},
        {"NPLTZone", "AvgInterval", 0.0f, positive},
        {"NPSynapse", "SecretionTC", -1.0f, positive},
        {"NPHebbSynapse", "Min", -1.0f, notNegative},
        // Bounds that follow "TimeStep" are said by the setters.
        {"NPHebbSynapse", "Min", 20001.0f, "должно быть не больше двух «TimeStep»: 20000"},
        {"NPSynapse", "DissociationTC", 4.9e-5f,
         "должно быть не меньше половины шага: 5e-05 при «TimeStep» 10000"},
    };
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + "." + c.Parameter + " = " + Text(c.Value));
        NAContainer* object = program.Storage.ObtainObject(c.Class);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetDefaults());
        const NVariable* variable = nullptr;
        for (const NVariable& v : object->GetParameters())
            if (v.Name == c.Parameter)
                variable = &v;
        ASSERT_NE(variable, nullptr);
        const float old = Held(*variable->Property);
        EXPECT_FALSE(Write(*object, *variable, c.Value, Path::Binary));
        EXPECT_TRUE(SameBits(Held(*variable->Property), old));
        EXPECT_NE(object->RefusalReason(c.Parameter), "");
        if (c.Reason) {
            EXPECT_EQ(object->RefusalReason(c.Parameter), c.Reason);
        }
        program.Storage.ReleaseObject(object);
    }
}

// A text that is not a list leaves a list parameter as it was: the gain table of the pulse
// controller was emptied by "5" and "x", and "{nan}" made it {{},{}}.
TEST(ParameterSweep, ATextThatIsNotAListKeepsTheList)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NAContainer* pac = program.Storage.ObtainObject("NPac");
    ASSERT_NE(pac, nullptr);
    ASSERT_TRUE(pac->SetDefaults());
    Utilities::UIProperty* gain = pac->FindParameter("Gain");
    ASSERT_NE(gain, nullptr);
    std::ostringstream before;
    gain->SaveText(before);
    for (const std::string text : {"5", "x", "{nan}", "{{1,nan}}", "{{1},{inf}}"}) {
        std::istringstream is(text);
        is.imbue(std::locale::classic());
        EXPECT_FALSE(gain->LoadWholeText(is)) << text;
        std::ostringstream after;
        gain->SaveText(after);
        EXPECT_EQ(after.str(), before.str()) << text;
    }
    program.Storage.ReleaseObject(pac);
}

// Every float parameter of every registered class, alone.
TEST(ParameterSweep, EveryFloatParameterOfEveryClassKeepsItsStepFinite)
{
    const std::set<std::string> failsAlone{"NPLifeNeuron", "NCRPerseptron"};
    SweepSteps = AloneSteps;
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    Finding finding;
    for (const std::string& className : program.Environment.GetLoadedClassNames()) {
        NAContainer* object = program.Storage.ObtainObject(className);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetDefaults());
        const bool stepsAlone = !failsAlone.contains(className);
        // Its parts are classes of their own, swept alone too.
        const NVariableTable table = object->GetParameters();
        for (const NVariable& variable : table) {
            if (variable.Property->GetValueType() != typeid(float))
                continue;
            for (float value : Probes)
                Probe(*object, *object, variable, value, stepsAlone, finding,
                      className + "." + std::string(variable.Name));
        }
        program.Storage.ReleaseObject(object);
    }
    Report("every class alone", finding);
    EXPECT_TRUE(finding.Faults.empty());
}

// Every float parameter of the network and of one neuron's parts (one part of each class),
// in the default network with its sensors at 40 Hz. Each value taken is stepped from a fresh
// network, so no value is judged on what an earlier one left.
TEST(ParameterSweep, EveryFloatParameterOfTheDefaultNetworkKeepsItsStepFinite)
{
    SweepSteps = NetworkSteps;
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    auto build = [&program]() {
        NLifeNet* net = CreateLifeNetwork(program.Environment, {});
        if (!net)
            return net;
        std::uint32_t seed = 1;
        for (std::uint32_t i = 0; i < net->ChildCount(); ++i) {
            if (auto* g = dynamic_cast<NPulseGenerator*>(net->ChildAt(i))) {
                g->FixSeed(seed++);
                g->Frequency = 40.0f;
            }
        }
        return net;
    };
    NLifeNet* probe = build();
    ASSERT_NE(probe, nullptr);
    // Paths below the net, the net itself first, then the first neuron's parts.
    std::vector<std::string> paths{""};
    std::set<std::string> classesSeen;
    const NAContainer* neuron = probe->ChildByName(std::string(LifeNames::NewNeuronName));
    ASSERT_NE(neuron, nullptr);
    std::vector<const NAContainer*> pending{neuron};
    while (!pending.empty()) {
        const NAContainer* c = pending.back();
        pending.pop_back();
        if (classesSeen.insert(std::string(typeid(*c).name())).second)
            paths.push_back(c->PathName(probe));
        for (std::uint32_t i = 0; i < c->ChildCount(); ++i)
            pending.push_back(c->ChildAt(i));
    }

    Finding finding;
    for (const std::string& path : paths) {
        NLifeNet* names = build();
        ASSERT_NE(names, nullptr);
        NAContainer* part = path.empty() ? names : names->ChildByPath(path);
        ASSERT_NE(part, nullptr) << path;
        std::vector<std::string> floats;
        for (const NVariable& v : part->GetParameters()) {
            if (v.Property->GetValueType() == typeid(float))
                floats.emplace_back(v.Name);
        }
        for (const std::string& name : floats) {
            for (float value : Probes) {
                NLifeNet* net = build();
                ASSERT_NE(net, nullptr);
                NAContainer* target = path.empty() ? net : net->ChildByPath(path);
                ASSERT_NE(target, nullptr);
                const NVariable* variable = nullptr;
                for (const NVariable& v : target->GetParameters())
                    if (v.Name == name)
                        variable = &v;
                ASSERT_NE(variable, nullptr);
                NAContainer& root = *program.Environment.GetModel();
                ASSERT_TRUE(root.Prepare());
                Probe(root, *target, *variable, value, true, finding,
                      (path.empty() ? std::string("LifeControl") : path) + "." + name);
            }
        }
    }
    Report("the default network", finding);
    EXPECT_TRUE(finding.Faults.empty());
}

}  // namespace
}  // namespace GLIMO::test
