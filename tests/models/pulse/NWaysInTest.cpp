/*
 * Feeds values that components must refuse through three entry points: text import, binary load
 * and arithmetic on a property. The tests share one pattern: build a fresh LoadedProgram, note the
 * current value, push the bad input, then compare the value and the reported reason. Text values
 * are compared as TextOf prints them and binary ones as the bytes Saved writes back, while IdOf
 * turns a name into the id that loading and saving need.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "ParameterEdits.h"
#include "ProgramFixture.h"
#include "kernel/NModel.h"
#include "models/pulse/life/NLifeNames.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/NPulseNames.h"
#include "models/pulse/parts/NVesplin.h"
#include "utilities/UClassRegistry.h"
#include "utilities/USerStorage.h"

namespace GLIMO::test {
namespace {

using Utilities::ser::USerStorage;

constexpr float Inf = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// Linear search by name; the first match wins. A missing name gives InvalidId, which the caller
// asserts against before it uses the id.
std::int32_t IdOf(const NVariableTable& table, std::string_view name)
{
    for (const NVariable& v : table)
        if (v.Name == name)
            return v.Id;
    return InvalidId;
}

// The queue's own operator writes the value, so composite types such as a vector or a float-int
// pair get their full encoding without their layout being spelled out here.
template <typename T>
std::vector<unsigned char> Encoded(const T& value)
{
    USerStorage q;
    q << value;
    std::vector<unsigned char> bytes;
    q.CopyTo(bytes);
    return bytes;
}

// Parameters and states are looked up in separate tables, so the id must come from the table that
// matches the state flag. Comparing bytes also avoids float comparison, where a NaN would differ
// even from itself.
std::vector<unsigned char> Saved(const NAContainer& c, std::int32_t id, bool state)
{
    USerStorage q;
    if (state)
        c.SaveState(id, q);
    else
        c.SaveParameter(id, q);
    std::vector<unsigned char> bytes;
    q.CopyTo(bytes);
    return bytes;
}

// Edits users made in the parameter tree, each refused with the reason of that refusal: an
// empty text once showed the reason of the refusal before it, a number beyond the float range
// was «не читается», and "Coord" became {0,0,0} from the refused text 0.
TEST(WaysIn, ARefusedTextKeepsTheValueAndSaysItsOwnReason)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    NLifeNet* net = CreateLifeNetwork(program.Environment, {});
    ASSERT_NE(net, nullptr);
    NAContainer* model = program.Environment.GetModel();
    NAContainer* neuron = net->ChildByName(std::string(LifeNames::NewNeuronName));
    ASSERT_NE(neuron, nullptr);
    NAContainer* zone = neuron->ChildByName(std::string(PulseNames::LTZoneName));
    ASSERT_NE(zone, nullptr);
    NAContainer* generator = nullptr;
    // Stops at the first child that is a pulse generator, because the loop condition fails once
    // the pointer is set.
    for (std::uint32_t i = 0; i < net->ChildCount() && !generator; ++i)
        if (dynamic_cast<NPulseGenerator*>(net->ChildAt(i)))
            generator = net->ChildAt(i);
    ASSERT_NE(generator, nullptr);

    struct Edit {
        NAContainer* Component;
        const char* Parameter;
        const char* Text;
        const char* ReasonStart;   // empty: taken
    };
    // Ends just before the description of the wanted value, since that part differs between
    // parameters; one prefix then serves integer and float rows alike.
    const char* const empty = "пустой текст не читается как значение; нужно ";
    // Rows run in order on the same components, and the order matters. An empty text follows a
    // different refusal, so a stale reason would show. "Coord" first takes {0,2,0}, so that a
    // refused text resetting it to zeros would be noticed. 2147483648 is one above the largest
    // 32-bit signed integer and fails as out of range, while 2147483647 still fits and is stopped
    // by the limit of 10000000.
    const Edit edits[] = {
        {model, "TimeStep", "abc", "текст «abc» не читается как значение; нужно целое"},
        {model, "TimeStep", "", empty},
        {model, "TimeStep", "-5", "должно быть конечным и не меньше 1"},
        {model, "TimeStep", "", empty},
        {model, "TimeStep", "1", "должно быть не меньше 10:"},
        {model, "TimeStep", "2147483648", "в тексте «2147483648» число вне пределов значения"},
        {net, "TimeStep", "2147483647", "должно быть не больше 10000000:"},
        {zone, "Threshold", "abc", "текст «abc» не читается как значение; нужно конечное"},
        {zone, "Threshold", "", empty},
        {generator, "Frequency", "abc", "текст «abc» не читается"},
        {generator, "Frequency", "", empty},
        {generator, "Frequency", "3.5e38", "в тексте «3.5e38» число вне пределов значения; нужно конечное "
                                           "число от -3.40282e+38 до 3.40282e+38"},
        {neuron, "Coord", "{0,2,0}", ""},
        {neuron, "Coord", "0", "текст «0» не читается как значение; нужно три числа в фигурных скобках"},
        {neuron, "Coord", "5", "текст «5» не читается как значение; нужно три числа в фигурных скобках"},
        {neuron, "Coord", "{nan,nan,nan}", "текст «{nan,nan,nan}» не читается"},
        {neuron, "Name", "", "имя не может быть пустым"},
        {neuron, "Name", "N2", "имя уже носит другая часть «LifeControl»"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.Parameter) + " = «" + e.Text + "»");
        const Utilities::UIProperty* property = e.Component->FindParameter(e.Parameter);
        ASSERT_NE(property, nullptr);
        // Read again for each row, because an accepted row changes what later rows must preserve.
        const std::string before = TextOf(*property);
        // The import reports nothing back, and it returns silently for an unknown name; the
        // assertion above rules that case out. The outcome is read from the refusal reason and the
        // text.
        ImportText(*e.Component, e.Parameter, e.Text);
        const std::string reason = e.Component->RefusalReason(e.Parameter);
        // An accepted edit must leave no reason behind. The remaining checks are skipped because
        // its value is meant to change.
        if (*e.ReasonStart == '\0') {
            EXPECT_EQ(reason, "");
            continue;
        }
        // Only the start is compared, as the rest may hold limits or type details. A reason
        // shorter than the prefix simply fails, since substr from 0 stops at the end of the text.
        EXPECT_EQ(reason.substr(0, std::string(e.ReasonStart).size()), e.ReasonStart) << reason;
        EXPECT_EQ(TextOf(*property), before);
    }
    // The accepted triple is still there after the three refused "Coord" texts that followed it.
    EXPECT_EQ(TextOf(*neuron->FindParameter("Coord")), "{0,2,0}");
}

// A binary value that the queue holds only in part, or one that is not finite, changes
// nothing. Short: 363 loads once took T{} from an empty queue, 126 a denormal from two bytes,
// 106 two elements of a list that claimed 2^32 − 1, and each reported success. Not finite: a
// controller's "Energy" NaN made the network's output 0 NaN by step 1023; "Coord" of the five
// life neurons took {nan,nan,nan} and {inf,0,0}, and the classifiers' "QualityRate" (nan, 1).
TEST(WaysIn, ABinaryValueReadInPartOrNotFiniteChangesNothing)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    struct Case {
        const char* Class;
        const char* Name;
        bool State;
        std::vector<unsigned char> Bytes;
        // Read whole (and refused) rather than read in part.
        bool ReadWhole;
    };
    // The rows marked false end before the value is complete, so the load must return false. The
    // others are complete encodings of a value that is not finite.
    std::vector<Case> cases{
        {"NMuscle", "MulCoeffs", false, {}, false},
        {"NMuscle", "Activity", false, {}, false},
        {"NMuscle", "NumInputs", false, {}, false},
        {"NPSynapse", "InhibitionCoeff", false, {0xAA, 0xBB}, false},
        {"NCRDistance", "MinQualityRate", false, {255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0, 0}, false},
        {"NVesplin", "Energy", true, Encoded(NaN), true},
    };
    for (const char* neuron : {"NPLifeNeuron", "NSPLifeNeuron", "NLPLifeNeuron", "NSPLifeHebbNeuron",
                               "NLPLifeHebbNeuron"}) {
        cases.push_back({neuron, "Coord", false, Encoded(Math::MVector{NaN, NaN, NaN}), true});
        // One infinite element is enough to refuse the whole vector, even though the other two are
        // valid.
        cases.push_back({neuron, "Coord", false, Encoded(Math::MVector{Inf, 0, 0}), true});
    }
    for (const char* classifier : {"NCRPerseptron", "NDirectCompare", "NCRDistance", "NCRFusion"})
        cases.push_back({classifier, "QualityRate", false, Encoded(Utilities::FloatIntPair{NaN, 1}), true});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Class) + "." + c.Name);
        NAContainer* object = program.Storage.ObtainObject(c.Class);
        ASSERT_NE(object, nullptr);
        ASSERT_TRUE(object->SetDefaults());
        // The name is resolved in the same table that the load and the save below use.
        const std::int32_t id = IdOf(c.State ? object->GetStates() : object->GetParameters(), c.Name);
        ASSERT_NE(id, InvalidId);
        const std::vector<unsigned char> before = Saved(*object, id, c.State);
        USerStorage q;
        for (unsigned char b : c.Bytes)
            q.Push(b);
        // The return value tells whether the bytes were read, not whether the value was taken: a
        // complete NaN gives true although the object keeps its old value.
        EXPECT_EQ(c.State ? object->LoadState(id, q) : object->LoadParameter(id, q), c.ReadWhole);
        EXPECT_EQ(Saved(*object, id, c.State), before);
        // The reason is checked just for parameters that were read whole; a partial read and a
        // state are judged by the return value and the unchanged bytes alone.
        if (c.ReadWhole && !c.State) {
            EXPECT_EQ(object->RefusalReason(c.Name), "должно быть конечным");
        }
        program.Storage.ReleaseObject(object);
    }
}

// "Frequency += inf" was taken; "Es *= 1e38" twice left inf in the property while the step
// kept the old value.
TEST(WaysIn, ChangesInPlaceAreCheckedAsAssignments)
{
    LoadedProgram program;
    ASSERT_TRUE(program.Loaded);
    auto* generator = program.Storage.ObtainAs<NPulseGenerator>("NPGenerator");
    ASSERT_NE(generator, nullptr);
    ASSERT_TRUE(generator->SetDefaults());
    const float frequency = generator->Frequency.Value();
    // Any finite frequency plus infinity is infinity, so the sum has to be refused as an assigned
    // infinity would be.
    generator->Frequency += Inf;
    EXPECT_EQ(generator->Frequency.Value(), frequency);
    EXPECT_NE(generator->RefusalReason("Frequency"), "");
    program.Storage.ReleaseObject(generator);

    auto* controller = program.Storage.ObtainAs<NVesplin>("NVesplin");
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(controller->SetDefaults());
    controller->Es *= 1e38f;
    // Noted after the first product, so the test does not depend on the default. A second factor
    // of 1e38 would take 1e38 to 1e76, far beyond the float limit of about 3.4e38.
    const float once = controller->Es.Value();
    controller->Es *= 1e38f;
    // Needed beside the equality below: had the first product already overflowed, infinity would
    // equal infinity and that check would pass.
    EXPECT_TRUE(std::isfinite(controller->Es.Value()));
    EXPECT_EQ(controller->Es.Value(), once);
    EXPECT_NE(controller->RefusalReason("Es"), "");
    program.Storage.ReleaseObject(controller);
}

}  // namespace
}  // namespace GLIMO::test
