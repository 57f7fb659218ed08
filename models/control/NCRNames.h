#pragma once

#include <cstdint>
#include <string_view>

// Registered class names of the classifiers and the name of their library.
namespace GLIMO::CRNames {
inline constexpr std::string_view PerseptronClass = "NCRPerseptron";
// The one classifier registered under a name other than its class's.
inline constexpr std::string_view DirectCompareClass = "NDirectCompare";
inline constexpr std::string_view DistanceClass = "NCRDistance";
inline constexpr std::string_view FusionClass = "NCRFusion";
}  // namespace GLIMO::CRNames

namespace GLIMO::LibraryNames {
inline constexpr std::u16string_view CR = u"CRLibrary";
}  // namespace GLIMO::LibraryNames

namespace GLIMO::ClassifierOutput {
// N raw class scores.
inline constexpr std::int32_t Scores = 0;
// The same N scores mapped into the desired range.
inline constexpr std::int32_t Scaled = 1;
inline constexpr std::int32_t Count = 2;
}  // namespace GLIMO::ClassifierOutput
