#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

namespace GLIMO {

// A bound or a value as a refusal names it: six significant digits, as the stream writes.
std::string ReasonNumber(double v);

// The values a numeric parameter takes, from a small set of forms. Every form but Any refuses
// NaN and the infinities, so that no value the domain admits can poison a step. Containers of
// numbers are judged element by element.
class NDomain {
public:
    enum class NForm : std::uint8_t { Any, Finite, Range, Count, Structural };

    // Takes everything (non-numeric parameters, and numeric ones that the step only shows).
    static constexpr NDomain Any() { return NDomain(NForm::Any); }
    static constexpr NDomain Finite() { return NDomain(NForm::Finite); }
    // Finite and above 0.
    static constexpr NDomain Positive() { return Above(0.0); }
    static constexpr NDomain AtLeast(double low) { return Bounded(low, false, Unbounded, false); }
    static constexpr NDomain Above(double low) { return Bounded(low, true, Unbounded, false); }
    static constexpr NDomain AtMost(double high) { return Bounded(-Unbounded, false, high, false); }
    static constexpr NDomain Within(double low, double high)
    {
        return Bounded(low, false, high, false);
    }
    // Above low, at most high.
    static constexpr NDomain AboveUpTo(double low, double high)
    {
        return Bounded(low, true, high, false);
    }
    // A whole number from low to high.
    static constexpr NDomain Count(double low, double high)
    {
        NDomain d = Within(low, high);
        d.Form = NForm::Count;
        return d;
    }
    // Finite; a new value changes the component's shape, so the component has to be prepared
    // again before its next step.
    static constexpr NDomain Structural() { return NDomain(NForm::Structural); }

    NForm GetForm() const { return Form; }
    bool IsStructural() const { return Form == NForm::Structural; }
    // The bounds of a Range or Count, for the page that lists every parameter's values; a side
    // without a bound has none (Has* false) and its bound means nothing.
    bool HasLow() const { return Low > -Unbounded; }
    bool HasHigh() const { return High < Unbounded; }
    double GetLow() const { return Low; }
    double GetHigh() const { return High; }
    bool IsLowOpen() const { return LowOpen; }
    bool IsHighOpen() const { return HighOpen; }

    bool Admits(double v) const { return AdmitsAs(v); }
    // A float against the floats nearest its bounds, so that a bound typed as the message
    // writes it (5e-05, 1e-06, 1e+30) is taken though the float lies just outside the number.
    bool Admits(float v) const { return AdmitsAs(v); }

    // Every element of a container, nested ones included, and every component of a vector in
    // space or of a pair.
    template <typename T>
    bool AdmitsValue(const T& value) const
    {
        if constexpr (std::is_same_v<T, float>)
            return Admits(value);
        else if constexpr (std::is_floating_point_v<T>)
            return Admits(static_cast<double>(value));
        else if constexpr (requires { value.x; value.y; value.z; })
            return AdmitsValue(value.x) && AdmitsValue(value.y) && AdmitsValue(value.z);
        else if constexpr (requires { value.first; value.second; })
            return AdmitsValue(value.first) && AdmitsValue(value.second);
        else if constexpr (std::is_arithmetic_v<T>)
            return Form == NForm::Any || Admits(static_cast<double>(value));
        else if constexpr (requires { value.begin(); value.end(); })
        {
            if constexpr (!requires { typename T::value_type; } ||
                          std::is_same_v<T, std::string>)
                return true;
            else {
                for (const auto& element : value) {
                    if (!AdmitsValue(element))
                        return false;
                }
                return true;
            }
        } else
            return true;
    }

    // What a parameter of type T takes unless its declaration says otherwise: numbers, vectors
    // in space, pairs and containers of them only finite values, everything else anything.
    template <typename T>
    static constexpr NDomain DefaultFor()
    {
        if constexpr (std::is_floating_point_v<T>)
            return Finite();
        else if constexpr (requires(T v) { v.x; v.y; v.z; } ||
                           requires(T v) { v.first; v.second; })
            return Finite();
        else if constexpr (requires { typename T::value_type; } && !std::is_same_v<T, std::string>)
            return DefaultFor<typename T::value_type>();
        else
            return Any();
    }

    // What the domain asks, as the windows say it: «должно быть конечным и больше 0».
    std::string Describe() const;

    friend constexpr bool operator==(const NDomain&, const NDomain&) = default;

private:
    static constexpr double Unbounded = 1e308;

    // A bound beyond the floats is no bound for a float (and converting it would not be defined).
    template <typename V>
    static V BoundAs(double bound)
    {
        constexpr double most = std::numeric_limits<V>::max();
        if (bound > most)
            return std::numeric_limits<V>::infinity();
        if (bound < -most)
            return -std::numeric_limits<V>::infinity();
        return static_cast<V>(bound);
    }

    template <typename V>
    bool AdmitsAs(V v) const
    {
        if (Form == NForm::Any)
            return true;
        if (!std::isfinite(v))
            return false;
        if (Form == NForm::Finite || Form == NForm::Structural)
            return true;
        const V low = BoundAs<V>(Low);
        const V high = BoundAs<V>(High);
        if (LowOpen ? !(v > low) : !(v >= low))
            return false;
        if (HighOpen ? !(v < high) : !(v <= high))
            return false;
        return Form != NForm::Count || v == std::floor(v);
    }

    constexpr explicit NDomain(NForm form) : Form(form) {}
    static constexpr NDomain Bounded(double low, bool lowOpen, double high, bool highOpen)
    {
        NDomain d(NForm::Range);
        d.Low = low;
        d.High = high;
        d.LowOpen = lowOpen;
        d.HighOpen = highOpen;
        return d;
    }

    double Low = -Unbounded;
    double High = Unbounded;
    NForm Form = NForm::Any;
    bool LowOpen = false;
    bool HighOpen = false;
};

}  // namespace GLIMO
