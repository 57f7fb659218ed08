/*
 * Fills the kernel's own library with one sample per concrete class, each built directly and
 * registered under the name from ClassNames.
 */
#include "kernel/NBCLLibrary.h"

#include "kernel/NClassNames.h"
#include "kernel/NConnector.h"
#include "kernel/NItem.h"
#include "kernel/NModel.h"
#include "kernel/NNet.h"
#include "kernel/NNeuron.h"
#include "kernel/NReceiver.h"
#include "kernel/NSource.h"

namespace GLIMO {

NBCLLibrary::NBCLLibrary() : NLibrary(std::u16string(LibraryNames::BCL), u"1.0") {}

NBCLLibrary::~NBCLLibrary() = default;

// The storage parameter stays unnamed because none of these samples is assembled from objects that
// a storage supplies.
void NBCLLibrary::MakeSamples(NStorage&)
{
    MakeSample<NConnector>(ClassNames::Connector, "Input");
    MakeSample<NNet>(ClassNames::Net, "Net");
    MakeSample<NModel>(ClassNames::Model, "Model");
    MakeSample<NNeuron>(ClassNames::Neuron, "Neuron");
    MakeSample<NSource>(ClassNames::Source, "Source");
    MakeSample<NReceiver>(ClassNames::Receiver, "Receiver");
    MakeSample<NItem>(ClassNames::Item, "Item");
}

}  // namespace GLIMO
