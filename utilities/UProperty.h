#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <typeinfo>

#include "utilities/USerStorage.h"
#include "utilities/UTextForms.h"

namespace Utilities {


// What the parameter and state tables hold: values saved, loaded and shown without their types.
class UIProperty {
public:
    virtual std::string GetOwnerTypeName() const = 0;
    // The type of the value, for callers that pick properties by it (compared, never named).
    virtual const std::type_info& GetValueType() const = 0;
    virtual bool SaveBinary(ser::USerStorage& storage) const = 0;
    virtual std::ostream& SaveText(std::ostream& os) const = 0;
    virtual bool LoadBinary(ser::USerStorage& storage) = 0;
    virtual std::istream& LoadText(std::istream& is) = 0;
    // As loading source's saved form, where source is of this property's own kind (a property
    // of the same class of owner); otherwise false, and nothing is done.
    virtual bool CopyValueFrom(const UIProperty& source) = 0;
    // Whether this property's saved form is source's, where source is of its own kind;
    // otherwise nothing.
    virtual std::optional<bool> HoldsValueOf(const UIProperty& source) const = 0;
    // As LoadText, where the whole stream reads as one value (spaces may follow it); otherwise
    // false, and no setter runs.
    virtual bool LoadWholeText(std::istream& is) = 0;
    // What a text of the value's type must be, for a refusal of one that does not read.
    virtual std::string_view TextForm() const = 0;
    // A property whose declaration gives a default takes it; false for one without.
    virtual bool TakeDefault() { return false; }

protected:
    UIProperty() = default;
    // A property lives inside its owner and is never deleted through this interface.
    ~UIProperty() = default;
};

// A value that lives in the owner: read through its getter, written through its setter.
// Owner classes declare their qualified name, e.g.
//   static constexpr std::string_view TypeName = "GLIMO::NAContainer";
// The parameter tree derives its section names from it, so it must not depend on the compiler.
template <typename T, typename OwnerT>
class UVProperty : public UIProperty {
public:
    using GetterT = T (OwnerT::*)() const;
    using SetterT = bool (OwnerT::*)(T);
    using RefSetterT = bool (OwnerT::*)(const T&);

    UVProperty(OwnerT* owner, SetterT setter, GetterT getter)
        : Owner(owner), Getter(getter), Setter(setter) {}
    UVProperty(OwnerT* owner, RefSetterT setter, GetterT getter)
        : Owner(owner), Getter(getter), RefSetter(setter) {}
    UVProperty(const UVProperty&) = delete;
    UVProperty& operator=(const UVProperty&) = delete;

    T Get() const { return (Owner && Getter) ? (Owner->*Getter)() : T(); }

    // No equality test: the owner's setter runs even for the value it already has.
    UVProperty& operator=(const T& value)
    {
        Store(value);
        return *this;
    }

    std::string GetOwnerTypeName() const override
    {
        return std::string(OwnerT::TypeName) + " *";
    }
    const std::type_info& GetValueType() const override { return typeid(T); }
    std::string_view TextForm() const override { return TextFormOf<T>(); }
    bool SaveBinary(ser::USerStorage& storage) const override
    {
        storage << Current();
        return true;
    }
    std::ostream& SaveText(std::ostream& os) const override { return WriteText(os, Current()); }
    // False, and nothing assigned, when the queue held only part of a value: bytes that did not
    // arrive would otherwise be made up (a denormal from two bytes of a float, T() from none).
    bool LoadBinary(ser::USerStorage& storage) override
    {
        T value{};
        storage.TakeShortRead();
        storage >> value;
        if (storage.TakeShortRead())
            return false;
        Assign(value);
        return true;
    }
    std::istream& LoadText(std::istream& is) override
    {
        T value{};
        ReadText(is, value);
        Assign(value);
        return is;
    }
    bool CopyValueFrom(const UIProperty& source) override
    {
        if (typeid(source) != typeid(*this))
            return false;
        // Saving and loading give back every value of the types saved exactly.
        Assign(static_cast<const UVProperty&>(source).Current());
        return true;
    }
    std::optional<bool> HoldsValueOf(const UIProperty& source) const override
    {
        if (typeid(source) != typeid(*this))
            return std::nullopt;
        return ser::SameForm(Current(), static_cast<const UVProperty&>(source).Current());
    }
    bool LoadWholeText(std::istream& is) override
    {
        T value{};
        ReadText(is, value);
        if (is.fail())
            return false;
        is >> std::ws;
        if (!is.eof())
            return false;
        Assign(value);
        return true;
    }

protected:
    UVProperty(OwnerT* owner, std::nullptr_t) : Owner(owner) {}

    // Runs the owner's setters; false when one refuses.
    bool Accept(const T& value) const
    {
        if (!Owner)
            return true;
        if (Setter && !(Owner->*Setter)(value))
            return false;
        if (RefSetter && !(Owner->*RefSetter)(value))
            return false;
        return true;
    }

    // Runs the owner's setter; true when it took the value. The kinds that tell their owner of
    // a write build their assignment on it.
    bool Store(const T& value)
    {
        if (!Owner)
            return false;
        return Setter ? (Owner->*Setter)(value) : RefSetter && (Owner->*RefSetter)(value);
    }

    // The value that saving writes: the getter's here, the stored one in the stored kinds.
    // Loading assigns through Assign, so a kind that has its own assignment overrides it too.
    virtual T Current() const { return Get(); }
    virtual void Assign(const T& value) { *this = value; }

    OwnerT* Owner = nullptr;
    GetterT Getter = nullptr;
    SetterT Setter = nullptr;
    RefSetterT RefSetter = nullptr;
};

// A value stored in the property; the owner's setters may refuse a new one.
template <typename T, typename OwnerT>
class UProperty : public UVProperty<T, OwnerT> {
    using Base = UVProperty<T, OwnerT>;

public:
    UProperty(OwnerT* owner, typename Base::SetterT setter) : Base(owner, setter, nullptr) {}
    UProperty(OwnerT* owner, typename Base::RefSetterT setter) : Base(owner, setter, nullptr) {}
    // No setter: every value is taken as it is.
    UProperty(OwnerT* owner, std::nullptr_t) : Base(owner, nullptr) {}

    // An equal value calls no setter; a refused one leaves the old value.
    UProperty& operator=(const T& value)
    {
        Store(value);
        return *this;
    }
    UProperty& operator=(const UProperty& other) { return *this = other.StoredValue; }

    T Get() const { return StoredValue; }
    T& Value() { return StoredValue; }
    const T& Value() const { return StoredValue; }

    // Whether an assignment of the value would leave the property holding it, for readers that
    // check a whole file before they take any of it. It runs the owner's setters, so it serves
    // only properties whose setters do nothing but check.
    bool Accepts(const T& value) const { return value == StoredValue || Base::Accept(value); }

    // In-place changes that bypass the owner's setters, for model code in its step hooks.
    T& operator+=(const T& v) { return StoredValue += v; }
    T& operator-=(const T& v) { return StoredValue -= v; }
    T& operator*=(const T& v) { return StoredValue *= v; }
    T& operator/=(const T& v) { return StoredValue /= v; }
    T& operator++() { return ++StoredValue; }
    T& operator--() { return --StoredValue; }

    bool operator==(const T& v) const { return StoredValue == v; }
    bool operator!=(const T& v) const { return !(StoredValue == v); }
    bool operator<(const T& v) const { return StoredValue < v; }
    bool operator>(const T& v) const { return StoredValue > v; }
    bool operator<=(const T& v) const { return StoredValue <= v; }
    bool operator>=(const T& v) const { return StoredValue >= v; }
    bool operator!() const { return !StoredValue; }
    T operator-() const { return -StoredValue; }
    bool operator&&(bool v) const { return StoredValue && v; }
    T operator/(const T& v) const { return StoredValue / v; }
    T operator+(const T& v) const { return StoredValue + v; }
    T operator*(const T& v) const { return StoredValue * v; }
    template <typename O2>
    T operator*(const UProperty<T, O2>& other) const { return StoredValue * other.Value(); }

protected:
    // True when the value changed: an equal one calls no setter, a refused one keeps the old.
    bool Store(const T& value)
    {
        if (value == StoredValue || !Base::Accept(value))
            return false;
        StoredValue = value;
        return true;
    }

    T Current() const override { return StoredValue; }
    void Assign(const T& value) override { *this = value; }

    T StoredValue{};
};

// A stored container; the owner checks an assigned container element by element or whole.
template <typename T, typename OwnerT>
class UCProperty : public UVProperty<T, OwnerT> {
    using Base = UVProperty<T, OwnerT>;

public:
    using ElementT = typename T::value_type;
    using ElementCheckT = bool (OwnerT::*)(ElementT);
    using RefElementCheckT = bool (OwnerT::*)(const ElementT&);

    UCProperty(OwnerT* owner, typename Base::SetterT setter) : Base(owner, setter, nullptr) {}
    UCProperty(OwnerT* owner, typename Base::RefSetterT setter) : Base(owner, setter, nullptr) {}
    UCProperty(OwnerT* owner, ElementCheckT check) : Base(owner, nullptr), ElementCheck(check) {}
    UCProperty(OwnerT* owner, RefElementCheckT check) : Base(owner, nullptr), RefElementCheck(check) {}

    UCProperty& operator=(const T& value)
    {
        Store(value);
        return *this;
    }

    T Get() const { return StoredValue; }
    T& Value() { return StoredValue; }
    const T& Value() const { return StoredValue; }
    ElementT& operator[](std::size_t i) { return StoredValue[i]; }
    const ElementT& operator[](std::size_t i) const { return StoredValue[i]; }

    // As in UProperty.
    bool Accepts(const T& value) const { return value == StoredValue || Accept(value); }

protected:
    bool Accept(const T& value) const
    {
        if (!Base::Owner)
            return true;
        // With an element check the whole-container setters are not consulted.
        if (ElementCheck || RefElementCheck) {
            for (const auto& element : value) {
                if (ElementCheck ? !(Base::Owner->*ElementCheck)(element)
                                 : !(Base::Owner->*RefElementCheck)(element))
                    return false;
            }
            return true;
        }
        return Base::Accept(value);
    }

    // As in UProperty.
    bool Store(const T& value)
    {
        if (value == StoredValue || !Accept(value))
            return false;
        StoredValue = value;
        return true;
    }

    T Current() const override { return StoredValue; }
    void Assign(const T& value) override { *this = value; }

    ElementCheckT ElementCheck = nullptr;
    RefElementCheckT RefElementCheck = nullptr;
    T StoredValue{};
};

}  // namespace Utilities
