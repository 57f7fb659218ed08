#pragma once

#include <cstdint>
#include <string_view>

// Registered class names, library names and output numbers of the motion-control, physics and
// mathematics models: the keys by which the storage, the builders and the windows ask for them.
namespace GLIMO::ControlNames {

inline constexpr std::string_view DCEngineClass = "NDCEngine";
inline constexpr std::string_view PacClass = "NPac";
inline constexpr std::string_view ExtrapolatorClass = "NMExtrapolator";
inline constexpr std::string_view SumClass = "NSum";
inline constexpr std::string_view ManipulatorClass = "NManipulator";

// The ready-made networks of the motion-control library.
inline constexpr std::string_view MotionElementClass = "NMotionElement";
inline constexpr std::string_view SimpleMotionElementClass = "NSimpleMotionElement";
inline constexpr std::string_view EngineControlSignumClass = "NEngineControlSignumAfferent";
inline constexpr std::string_view EngineControlRangeClass = "NEngineControlRangeAfferent";
inline constexpr std::string_view SimpleEngineControlSignumClass =
    "NSimpleEngineControlSignumAfferent";
inline constexpr std::string_view SimpleEngineControlRangeClass =
    "NSimpleEngineControlRangeAfferent";

}  // namespace GLIMO::ControlNames

namespace GLIMO::LibraryNames {
inline constexpr std::u16string_view Act = u"ActLibrary";
inline constexpr std::u16string_view Math = u"MathLibrary";
inline constexpr std::u16string_view Phys = u"PhysLibrary";
inline constexpr std::u16string_view MotionControl = u"MotionControlLibrary";
}  // namespace GLIMO::LibraryNames

namespace GLIMO::DCEngineOutput {
// E / "EMFactor".
inline constexpr std::int32_t Speed = 0;
inline constexpr std::int32_t Angle = 1;
// Per second of model time.
inline constexpr std::int32_t AngleRate = 2;
inline constexpr std::int32_t Count = 3;
}  // namespace GLIMO::DCEngineOutput
