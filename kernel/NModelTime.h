#pragma once

#include <cstdint>

// The one model time of the program, in model seconds. The environment advances it after every
// model step; models read it in their step hooks and charts keep a pointer to it.
namespace GLIMO {

namespace detail {
// Written only by the functions below.
extern float CurrentModelTime;
}  // namespace detail

// The time as the models and charts read it: the exact time rounded to a 32-bit float.
inline float ModelTime()
{
    return detail::CurrentModelTime;
}

// Where that value lives, for readers that keep a pointer (chart series); it never moves.
inline const float* ModelTimeAddress()
{
    return &detail::CurrentModelTime;
}

// The exact time: whole steps counted at each rate, so it does not drift over long runs.
double ExactModelTime();

// Stores a time that differs from the one held and counts steps from it; true.
bool SetModelTime(float time);

// One step of a model with timeStep steps per model second; a rate below 1 is no step.
void AdvanceModelTime(std::int32_t timeStep);

}  // namespace GLIMO
