#include "kernel/NModelTime.h"

namespace GLIMO {

namespace detail {
float CurrentModelTime = 0.0f;
}  // namespace detail

namespace {

// A float sum of 1 / "TimeStep" drifts and stops growing after 2048 s, so the time is the start
// of the current rate plus the steps taken at it, and only the result is rounded to a float.
struct ModelClock {
    double Base = 0.0;
    std::int64_t Steps = 0;
    std::int32_t Rate = 0;
};

ModelClock Clock;

}  // namespace

double ExactModelTime()
{
    return Clock.Rate > 0 ? Clock.Base + static_cast<double>(Clock.Steps) / Clock.Rate
                          : Clock.Base;
}

bool SetModelTime(float time)
{
    // The same value keeps the exact count behind it.
    if (time == detail::CurrentModelTime)
        return true;
    Clock = ModelClock{static_cast<double>(time), 0, 0};
    detail::CurrentModelTime = time;
    return true;
}

void AdvanceModelTime(std::int32_t timeStep)
{
    if (timeStep < 1)
        return;
    if (timeStep != Clock.Rate) {
        Clock.Base = ExactModelTime();
        Clock.Steps = 0;
        Clock.Rate = timeStep;
    }
    ++Clock.Steps;
    detail::CurrentModelTime = static_cast<float>(ExactModelTime());
}

}  // namespace GLIMO
