#pragma once

#include <string_view>

// Registered class names and library names of the kernel: the keys by which the storage,
// the libraries above it and the windows ask for these classes.
namespace GLIMO::ClassNames {

inline constexpr std::string_view Connector = "NConnector";
inline constexpr std::string_view Net = "NNet";
inline constexpr std::string_view Model = "NModel";
inline constexpr std::string_view Neuron = "NNeuron";
inline constexpr std::string_view Source = "NSource";
inline constexpr std::string_view Receiver = "NReceiver";
inline constexpr std::string_view Item = "NItem";

}  // namespace GLIMO::ClassNames

namespace GLIMO::LibraryNames {

inline constexpr std::u16string_view BCL = u"BCLLibrary";

}  // namespace GLIMO::LibraryNames
