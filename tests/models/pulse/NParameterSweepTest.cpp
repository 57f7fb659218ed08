#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "ProgramFixture.h"
#include "kernel/NModel.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/NPulseNames.h"
#include "tests/TempFolder.h"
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
constexpr float Denorm = std::numeric_limits<float>::denorm_min();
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

// A pulse train of 1 ms at 40 Hz, as a file generator plays it.
constexpr const char* SensorTable = "[0]\nv={1}\n[0.001]\nv={0}\n[0.025]\nv={0}\n";

// Every source below root runs as it does in a network: a pulse generator at 40 Hz (seeded, so
// a run can be repeated), a file generator playing the table. A source left at its defaults
// (a silent pulse generator, a file generator without a table) would step none of the
// arithmetic its parameters feed.
void DriveSources(NAContainer& root, const std::string& table)
{
    std::uint32_t seed = 1;
    std::vector<NAContainer*> pending{&root};
    while (!pending.empty()) {
        NAContainer* c = pending.back();
        pending.pop_back();
        if (auto* g = dynamic_cast<NPulseGenerator*>(c)) {
            g->FixSeed(seed++);
            g->Frequency = 40.0f;
        } else if (auto* f = dynamic_cast<NFileGenerator*>(c)) {
            f->FileName = table;
            f->Activity = true;
        }
        for (std::uint32_t i = 0; i < c->ChildCount(); ++i)
            pending.push_back(c->ChildAt(i));
    }
}

const NVariable* FindVariable(const NAContainer& c, std::string_view name)
{
    for (const NVariable& v : c.GetParameters())
        if (v.Name == name)
            return &v;
    return nullptr;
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

// Prepares root and steps it from a restart: empty when every step went as stepsAlone says
// and every output and state stayed finite, else what went wrong.
std::string StepsFinitely(NAContainer& root, int steps, bool stepsAlone)
{
    if (!root.IsReady() && !root.Prepare())
        return "prepare failed";
    root.Restart();
    for (int i = 0; i < steps; ++i) {
        if (root.Step() != stepsAlone)
            return "step " + std::to_string(i) + " went otherwise";
        // Checked now and then: a value poisons a run long before its end.
        if ((i & 1023) == 1023 || i == steps - 1) {
            const std::string bad = FirstNonFiniteOutput(root) + FirstNonFiniteState(root);
            if (!bad.empty())
                return bad + " not finite by step " + std::to_string(i);
        }
    }
    return {};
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
    const std::string fault = StepsFinitely(root, SweepSteps, stepsAlone);
    if (!fault.empty())
        finding.Faults.push_back(where + " = " + Text(value) + ": " + fault);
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
    const char* const upToMillion = "должно быть конечным, от 0 до 1e+06";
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
        {"NPGenerator", "FrequencyDeviation", -1.0f, upToMillion},
        // With "Frequency" 40 the random frequency of 2 × 1e38 × a draw overflowed.
        {"NPGenerator", "FrequencyDeviation", 1e38f, upToMillion},
        {"NPMembrane", "FeedbackGain", Max, upToMillion},
        {"NPHebbSynapse", "Kin", -Max, "должно быть конечным, от -1e+06 до 1e+06"},
        {"NVesplin", "Kw", -1.0f, notNegative},
        // With "AvailableEnergy" 1e4 the energy climbed until the holding cost was 0 × inf.
        {"NVesplin", "Ee0", 0.0f},
        {"NVesplin", "Eh0", Denorm},
        {"NSinusGenerator", "Frequency", 0.0f, positive},
        {"NFrequencyReceiver", "LeftRange", -1.0f, notNegative},
        {"NReceptor", "Gain", -1e-40f, positive},
        {"NLifeNet", "CellDivisionEnergy", 0.0f, positive},
        {"NPChannel", "Resistance", 0.0f, positive},
        {"NPMembrane", "FeedbackGain", -1.0f, upToMillion},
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
        const NVariable* variable = FindVariable(*object, c.Parameter);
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

// Every float parameter of every registered class, alone, its sources running.
TEST(ParameterSweep, EveryFloatParameterOfEveryClassKeepsItsStepFinite)
{
    const std::set<std::string> failsAlone{"NPLifeNeuron", "NCRPerseptron"};
    SweepSteps = AloneSteps;
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    TempFolder folder;
    const std::string table = folder.Write("sensor.ini", SensorTable);
    Finding finding;
    for (const std::string& className : program.Environment.GetLoadedClassNames()) {
        NAContainer* object = program.Storage.ObtainObject(className);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetDefaults());
        DriveSources(*object, table);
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

// The default network with its sources running (pulse sensors at 40 Hz, or file sensors
// playing the table); null when it cannot be built.
NLifeNet* BuildRunningNetwork(LoadedProgram& program, SensorKind sensor, const std::string& table)
{
    LifeNetworkOptions options;
    options.Sensor = sensor;
    NLifeNet* net = CreateLifeNetwork(program.Environment, options);
    if (net)
        DriveSources(*net, table);
    return net;
}

// The path of the first sensor below the net.
std::string FirstSensorPath(const NLifeNet& net)
{
    for (std::uint32_t i = 0; i < net.ChildCount(); ++i) {
        const NAContainer* c = net.ChildAt(i);
        if (dynamic_cast<const NPulseGenerator*>(c) || dynamic_cast<const NFileGenerator*>(c))
            return c->PathName(&net);
    }
    return {};
}

// Every float parameter of the network, of one neuron's parts (one part of each class) and of
// a sensor, in the default network with its sensors at 40 Hz. Each value taken is stepped from
// a fresh network, so no value is judged on what an earlier one left.
TEST(ParameterSweep, EveryFloatParameterOfTheDefaultNetworkKeepsItsStepFinite)
{
    SweepSteps = NetworkSteps;
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    auto build = [&program]() { return BuildRunningNetwork(program, SensorKind::Pulse, {}); };
    NLifeNet* probe = build();
    ASSERT_NE(probe, nullptr);
    // Paths below the net, the net itself first, then a sensor and the first neuron's parts.
    std::vector<std::string> paths{"", FirstSensorPath(*probe)};
    ASSERT_NE(paths.back(), "");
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
                const NVariable* variable = FindVariable(*target, name);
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

// One value written into one parameter of a network, by the component's path below the net
// (empty for the net itself).
struct Assignment {
    std::string Path;
    std::string Name;
    float Value;
};

std::string Describe(const std::vector<Assignment>& set)
{
    std::string text;
    for (const Assignment& a : set) {
        text += text.empty() ? "" : ", ";
        text += (a.Path.empty() ? std::string("LifeControl") : a.Path) + "." + a.Name + " = " +
                Text(a.Value);
    }
    return text;
}

// Writes the set through the binary form into the network; gives the assignments taken.
std::vector<Assignment> WriteSet(NLifeNet& net, const std::vector<Assignment>& set)
{
    std::vector<Assignment> taken;
    for (const Assignment& a : set) {
        NAContainer* target = a.Path.empty() ? &net : net.ChildByPath(a.Path);
        const NVariable* variable = target ? FindVariable(*target, a.Name) : nullptr;
        if (variable && Write(*target, *variable, a.Value, Path::Binary))
            taken.push_back(a);
    }
    return taken;
}

// Sets of values that users met, each of which alone stepped finitely but together poisoned
// the default network: whatever of each set is taken steps finitely.
TEST(ParameterSweep, TheSetsThatPoisonedRunsStepFinitely)
{
    const std::vector<std::vector<Assignment>> sets{
        {{"N.PNeuronHebbMembrane", "FeedbackGain", Max},
         {"N.PNeuronHebbMembrane.NegHebbChannel", "Capacity", Denorm}},
    };
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    for (const auto& set : sets) {
        SCOPED_TRACE(Describe(set));
        NLifeNet* net = BuildRunningNetwork(program, SensorKind::Pulse, {});
        ASSERT_NE(net, nullptr);
        WriteSet(*net, set);
        EXPECT_EQ(StepsFinitely(*program.Environment.GetModel(), 2048, true), "");
    }
}

// The values at the edges of what a parameter takes alone, from a fresh network: the least,
// the greatest, and those nearest 0 on either side (a domain's tiny and huge values are what
// overflow a step beside another's).
std::vector<float> EdgesTaken(NLifeNet& net, const std::string& path, const std::string& name)
{
    NAContainer* target = path.empty() ? &net : net.ChildByPath(path);
    const NVariable* variable = target ? FindVariable(*target, name) : nullptr;
    if (!variable)
        return {};
    // Magnitudes a decade or two apart, and the floats just within the bounds of 1e-6 and 1e6
    // that domains hold (the float nearest 1e-6 lies below it).
    const float magnitudes[] = {Denorm, 1e-40f, 1e-6f, std::nextafter(1e-6f, 1.0f), 1e-4f, 1e-2f,
                                1.0f,   1e2f,   1e4f,  std::nextafter(1e6f, 0.0f),  1e6f,  1e30f,
                                Max};
    const float old = Held(*variable->Property);
    std::vector<float> taken;
    auto probe = [&](float v) {
        if (Write(*target, *variable, v, Path::Binary)) {
            taken.push_back(v);
            Write(*target, *variable, old, Path::Binary);
        }
    };
    probe(0.0f);
    for (float v : magnitudes) {
        probe(v);
        probe(-v);
    }
    if (taken.empty())
        return {};
    std::set<float> edges{*std::min_element(taken.begin(), taken.end()),
                          *std::max_element(taken.begin(), taken.end())};
    float below = 0.0f;
    float above = 0.0f;
    for (float v : taken) {
        if (v < 0.0f && (below == 0.0f || v > below))
            below = v;
        if (v > 0.0f && (above == 0.0f || v < above))
            above = v;
    }
    for (float v : {below, above})
        if (v != 0.0f)
            edges.insert(v);
    return {edges.begin(), edges.end()};
}

// A seeded walk over pairs, then sets, of the values at the edges of what each float parameter
// of the default network takes alone (the net's, a sensor's and those of every part of the
// first neuron): a value that the network survives alone may poison the run beside another. A
// set gives each parameter an edge with a chance of one in four, so that sets hold a few dozen.
// One set in four runs the network on file sensors playing the table. A run is poisoned
// within a few hundred steps, so each set steps a few thousand.
TEST(ParameterSweep, SeededSetsOfEdgeValuesKeepTheDefaultNetworkFinite)
{
#if defined(__SANITIZE_ADDRESS__)
    constexpr int Sets = 120;
    constexpr int Steps = 1024;
#else
    constexpr int Sets = 400;
    constexpr int Steps = 2048;
#endif
    constexpr int Pairs = Sets / 4;
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    TempFolder folder;
    const std::string table = folder.Write("sensor.ini", SensorTable);

    // The float parameters by path below the net, each with its edges.
    struct Edges {
        std::string Path;
        std::string Name;
        std::vector<float> Values;
    };
    std::vector<Edges> parameters;
    {
        NLifeNet* net = BuildRunningNetwork(program, SensorKind::Pulse, table);
        ASSERT_NE(net, nullptr);
        const NAContainer* neuron = net->ChildByName(std::string(LifeNames::NewNeuronName));
        ASSERT_NE(neuron, nullptr);
        std::vector<const NAContainer*> pending{net, net->ChildByPath(FirstSensorPath(*net)),
                                                neuron};
        ASSERT_NE(pending[1], nullptr);
        while (!pending.empty()) {
            const NAContainer* c = pending.back();
            pending.pop_back();
            const std::string path = c == net ? std::string() : c->PathName(net);
            for (const NVariable& v : c->GetParameters()) {
                if (v.Property->GetValueType() != typeid(float))
                    continue;
                std::vector<float> edges = EdgesTaken(*net, path, std::string(v.Name));
                if (!edges.empty())
                    parameters.push_back({path, std::string(v.Name), std::move(edges)});
            }
            for (std::uint32_t i = 0; c != net && i < c->ChildCount(); ++i)
                pending.push_back(c->ChildAt(i));
        }
    }
    ASSERT_GT(parameters.size(), 100u);

    std::mt19937 random(51);
    auto pick = [&random](std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random);
    };
    auto edge = [&](const Edges& p) -> Assignment {
        return {p.Path, p.Name, p.Values[pick(p.Values.size())]};
    };
    int valuesTaken = 0;
    std::vector<std::string> faults;
    for (int s = 0; s < Sets; ++s) {
        std::vector<Assignment> set;
        if (s < Pairs) {
            const std::size_t a = pick(parameters.size());
            std::size_t b = pick(parameters.size() - 1);
            b += b >= a ? 1 : 0;
            set = {edge(parameters[a]), edge(parameters[b])};
        } else {
            for (const Edges& p : parameters)
                if (pick(4) == 0)
                    set.push_back(edge(p));
        }
        const SensorKind sensor = s % 4 == 3 ? SensorKind::File : SensorKind::Pulse;
        NLifeNet* net = BuildRunningNetwork(program, sensor, table);
        ASSERT_NE(net, nullptr);
        const std::vector<Assignment> taken = WriteSet(*net, set);
        valuesTaken += static_cast<int>(taken.size());
        const std::string fault = StepsFinitely(*program.Environment.GetModel(), Steps, true);
        if (fault.empty())
            continue;
        // What of the set still poisons the run, one assignment left out at a time.
        std::vector<Assignment> least = taken;
        for (std::size_t i = 0; i < least.size();) {
            std::vector<Assignment> fewer = least;
            fewer.erase(fewer.begin() + static_cast<std::ptrdiff_t>(i));
            WriteSet(*BuildRunningNetwork(program, sensor, table), fewer);
            if (!StepsFinitely(*program.Environment.GetModel(), Steps, true).empty())
                least = std::move(fewer);
            else
                ++i;
        }
        faults.push_back(fault + ": " + Describe(least));
    }
    std::printf("%d pairs and %d sets of edges of %zu float parameters, %d values taken, "
                "stepped %d steps each, %zu faults\n",
                Pairs, Sets - Pairs, parameters.size(), valuesTaken, Steps, faults.size());
    for (const std::string& fault : faults)
        std::printf("  %s\n", fault.c_str());
    EXPECT_TRUE(faults.empty());
}

}  // namespace
}  // namespace GLIMO::test
