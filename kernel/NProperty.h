#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "kernel/NDomain.h"
#include "utilities/UProperty.h"

namespace GLIMO {

class NAContainer;

// The two tables of a component: parameters (copied, exported) and state variables.
enum class NTableKind { Parameters, States };

// Enters a property in its owner's table; defined with NAContainer. The forms below call it
// from their constructors and ignore the id.
std::int32_t RegisterNamedProperty(NAContainer* owner, std::string_view name,
                                   Utilities::UIProperty* property, NTableKind table);
// Tells the owner that one of its parameters took a value; defined with NAContainer.
void NotifyParameterWritten(NAContainer* owner, const Utilities::UIProperty& property);
// Keeps, for the owner's RefusalReason, how a write to one of its parameters went: taken
// (changed or equal), left by its domain, or refused by the owner's setter. A structural
// parameter that changed un-readies its owner. Defined with NAContainer.
void NoteParameterWrite(NAContainer* owner, const Utilities::UIProperty& property,
                        const NDomain& domain, bool admitted, bool taken, bool changed);

namespace detail {
// Converted where the owner class is complete, so the forms can be members of NAContainer itself.
template <class OwnerT>
NAContainer* AsContainer(OwnerT* owner)
{
    return owner;
}
}  // namespace detail

// A stored parameter.
template <typename T, typename OwnerT>
class NProperty : public Utilities::UProperty<T, OwnerT> {
    using Base = Utilities::UProperty<T, OwnerT>;

public:
    NProperty(std::string_view name, OwnerT* owner, typename Base::SetterT setter)
        : Base(owner, setter)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::Parameters);
    }
    NProperty(std::string_view name, OwnerT* owner, typename Base::RefSetterT setter)
        : Base(owner, setter)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::Parameters);
    }
    NProperty(std::string_view name, OwnerT* owner, std::nullptr_t) : Base(owner, nullptr)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::Parameters);
    }
    // With a domain, checked before the setter runs: a value outside it is refused.
    template <typename SetterT>
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, SetterT setter)
        : NProperty(name, owner, setter)
    {
        Domain = domain;
    }
    // With a domain and the default that the owner's SetDefaults gives it before the class's
    // own OnSetDefaults runs (numbers only).
    template <typename SetterT>
        requires std::is_arithmetic_v<T>
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, T defaultValue,
              SetterT setter)
        : NProperty(name, owner, setter)
    {
        Domain = domain;
        Default = defaultValue;
        HasDefault = true;
    }
    bool TakeDefault() override
    {
        if constexpr (std::is_arithmetic_v<T>) {
            if (HasDefault)
                *this = Default;
        }
        return HasDefault;
    }
    using Base::operator=;
    NProperty& operator=(const NProperty& other) { return *this = other.Value(); }
    NProperty& operator=(const T& value)
    {
        const bool admitted = Domain.AdmitsValue(value);
        const bool changed = admitted && Base::Store(value);
        // Store keeps the old value unless it changed, so an equal value still compares equal.
        const bool taken = changed || (admitted && value == this->StoredValue);
        NoteParameterWrite(detail::AsContainer(this->Owner), *this, Domain, admitted, taken,
                           changed);
        if (changed)
            NotifyParameterWritten(detail::AsContainer(this->Owner), *this);
        return *this;
    }
    // The changes in place go through the same assignment, domain, setter and reason included.
    const T& operator+=(const T& v) { return Reassign(this->StoredValue + v); }
    const T& operator-=(const T& v) { return Reassign(this->StoredValue - v); }
    const T& operator*=(const T& v) { return Reassign(this->StoredValue * v); }
    const T& operator/=(const T& v) { return Reassign(this->StoredValue / v); }
    const T& operator++() { return Reassign(this->StoredValue + T(1)); }
    const T& operator--() { return Reassign(this->StoredValue - T(1)); }
    // Read only: a write goes through the assignment.
    const T& Value() const { return this->StoredValue; }
    // For the direct writes that a model makes by design (the builder places a neuron through
    // it): no domain, no setter, no reason, and the owner is not told.
    T& UncheckedValue() { return this->StoredValue; }

    const NDomain& GetDomain() const { return Domain; }
    // Whether an assignment would take the value, its domain included; nothing changes.
    bool Accepts(const T& value) const { return Domain.AdmitsValue(value) && Base::Accepts(value); }

protected:
    void Assign(const T& value) override { *this = value; }

private:
    const T& Reassign(const T& value)
    {
        *this = value;
        return this->StoredValue;
    }

    struct NoDefault {};
    NDomain Domain = NDomain::DefaultFor<T>();
    [[no_unique_address]] std::conditional_t<std::is_arithmetic_v<T>, T, NoDefault> Default{};
    bool HasDefault = false;
};

// A live parameter: read through the owner's getter, written through its setter.
template <typename T, typename OwnerT>
class NVProperty : public Utilities::UVProperty<T, OwnerT> {
    using Base = Utilities::UVProperty<T, OwnerT>;

public:
    NVProperty(std::string_view name, OwnerT* owner, typename Base::SetterT setter,
               typename Base::GetterT getter)
        : Base(owner, setter, getter)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::Parameters);
    }
    NVProperty(std::string_view name, OwnerT* owner, typename Base::RefSetterT setter,
               typename Base::GetterT getter)
        : Base(owner, setter, getter)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::Parameters);
    }
    template <typename SetterT>
    NVProperty(std::string_view name, OwnerT* owner, NDomain domain, SetterT setter,
               typename Base::GetterT getter)
        : NVProperty(name, owner, setter, getter)
    {
        Domain = domain;
    }
    using Base::operator=;
    NVProperty& operator=(const T& value)
    {
        const bool admitted = Domain.AdmitsValue(value);
        const bool changed = admitted && Base::Store(value);
        NoteParameterWrite(detail::AsContainer(this->Owner), *this, Domain, admitted, changed,
                           changed);
        if (changed)
            NotifyParameterWritten(detail::AsContainer(this->Owner), *this);
        return *this;
    }
    const NDomain& GetDomain() const { return Domain; }

protected:
    void Assign(const T& value) override { *this = value; }

private:
    NDomain Domain = NDomain::DefaultFor<T>();
};

namespace detail {
template <typename T, typename OwnerT, NTableKind Table>
class NCPropertyOf : public Utilities::UCProperty<T, OwnerT> {
    using Base = Utilities::UCProperty<T, OwnerT>;

public:
    NCPropertyOf(std::string_view name, OwnerT* owner, typename Base::SetterT setter)
        : Base(owner, setter)
    {
        RegisterNamedProperty(AsContainer(owner), name, this, Table);
    }
    NCPropertyOf(std::string_view name, OwnerT* owner, typename Base::RefSetterT setter)
        : Base(owner, setter)
    {
        RegisterNamedProperty(AsContainer(owner), name, this, Table);
    }
    NCPropertyOf(std::string_view name, OwnerT* owner, typename Base::ElementCheckT check)
        : Base(owner, check)
    {
        RegisterNamedProperty(AsContainer(owner), name, this, Table);
    }
    NCPropertyOf(std::string_view name, OwnerT* owner, typename Base::RefElementCheckT check)
        : Base(owner, check)
    {
        RegisterNamedProperty(AsContainer(owner), name, this, Table);
    }
    // No check: every container is taken as it is.
    NCPropertyOf(std::string_view name, OwnerT* owner, std::nullptr_t)
        : Base(owner, static_cast<typename Base::SetterT>(nullptr))
    {
        RegisterNamedProperty(AsContainer(owner), name, this, Table);
    }
    // With a domain for every element, checked before the check or setter runs.
    template <typename SetterT>
    NCPropertyOf(std::string_view name, OwnerT* owner, NDomain domain, SetterT setter)
        : NCPropertyOf(name, owner, setter)
    {
        Domain = domain;
    }
    // With a domain and the default that the owner's SetDefaults gives it before the class's
    // own OnSetDefaults runs; made when taken, so that no copy of it lives in every owner.
    template <typename SetterT>
    NCPropertyOf(std::string_view name, OwnerT* owner, NDomain domain, T (*makeDefault)(),
                 SetterT setter)
        : NCPropertyOf(name, owner, domain, setter)
    {
        MakeDefault = makeDefault;
    }
    bool TakeDefault() override
    {
        if (!MakeDefault)
            return false;
        *this = MakeDefault();
        return true;
    }
    using Base::operator=;
    NCPropertyOf& operator=(const T& value)
    {
        const bool admitted = Domain.AdmitsValue(value);
        const bool changed = admitted && Base::Store(value);
        if constexpr (Table == NTableKind::Parameters) {
            // Store keeps the old value unless it changed, so an equal value still compares equal.
            const bool taken = changed || (admitted && value == this->StoredValue);
            NoteParameterWrite(AsContainer(this->Owner), *this, Domain, admitted, taken, changed);
            if (changed)
                NotifyParameterWritten(AsContainer(this->Owner), *this);
        }
        return *this;
    }
    const NDomain& GetDomain() const { return Domain; }
    bool Accepts(const T& value) const { return Domain.AdmitsValue(value) && Base::Accepts(value); }

protected:
    void Assign(const T& value) override
    {
        // A state takes whatever its step leaves, but from outside only finite numbers.
        if constexpr (Table == NTableKind::States) {
            if (!NDomain::DefaultFor<T>().AdmitsValue(value))
                return;
        }
        *this = value;
    }

private:
    // A state takes whatever its step leaves.
    NDomain Domain = Table == NTableKind::Parameters ? NDomain::DefaultFor<T>() : NDomain::Any();
    T (*MakeDefault)() = nullptr;
};
}  // namespace detail

// A stored container parameter.
template <typename T, typename OwnerT>
class NCProperty : public detail::NCPropertyOf<T, OwnerT, NTableKind::Parameters> {
    using Base = detail::NCPropertyOf<T, OwnerT, NTableKind::Parameters>;

public:
    using Base::Base;
    using Base::operator=;

    // Read only, as in NProperty: a write goes through the assignment.
    const T& Value() const { return this->StoredValue; }
    const typename Base::ElementT& operator[](std::size_t i) const { return this->StoredValue[i]; }
    // For the direct writes that a model makes by design (a classifier sizes its rate lists to
    // its classes): no domain, no setter, no reason, and the owner is not told.
    T& UncheckedValue() { return this->StoredValue; }
};

// A stored state variable.
template <typename T, typename OwnerT>
class NStateProperty : public Utilities::UProperty<T, OwnerT> {
    using Base = Utilities::UProperty<T, OwnerT>;

public:
    NStateProperty(std::string_view name, OwnerT* owner, typename Base::SetterT setter)
        : Base(owner, setter)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::States);
    }
    NStateProperty(std::string_view name, OwnerT* owner, typename Base::RefSetterT setter)
        : Base(owner, setter)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::States);
    }
    NStateProperty(std::string_view name, OwnerT* owner, std::nullptr_t) : Base(owner, nullptr)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::States);
    }
    using Base::operator=;

protected:
    // Loaded, read or copied: a float that is not finite is refused, as a parameter's is. The
    // step's own writes go through Value() and the assignment, unchecked.
    void Assign(const T& value) override
    {
        if (NDomain::DefaultFor<T>().AdmitsValue(value))
            *this = value;
    }
};

// A state variable whose value lives in a field of its owner instead of inside the property, so
// that a class keeps what its step reads and writes side by side rather than one property object
// apart. It has no setter and otherwise behaves as an NStateProperty without one: the tables,
// copies and the parameter tree reach the field through it.
template <typename T, typename OwnerT>
class NStateField : public Utilities::UVProperty<T, OwnerT> {
    using Base = Utilities::UVProperty<T, OwnerT>;

public:
    NStateField(std::string_view name, OwnerT* owner, T& field) : Base(owner, nullptr), Field(&field)
    {
        RegisterNamedProperty(detail::AsContainer(owner), name, this, NTableKind::States);
    }

    NStateField& operator=(const T& value)
    {
        *Field = value;
        return *this;
    }

    T Get() const { return *Field; }
    T& Value() { return *Field; }
    const T& Value() const { return *Field; }

    T& operator+=(const T& v) { return *Field += v; }
    T& operator-=(const T& v) { return *Field -= v; }
    T& operator*=(const T& v) { return *Field *= v; }
    T& operator/=(const T& v) { return *Field /= v; }
    bool operator==(const T& v) const { return *Field == v; }
    bool operator!=(const T& v) const { return !(*Field == v); }
    bool operator<(const T& v) const { return *Field < v; }
    bool operator>(const T& v) const { return *Field > v; }
    bool operator<=(const T& v) const { return *Field <= v; }
    bool operator>=(const T& v) const { return *Field >= v; }
    bool operator!() const { return !*Field; }

    // The owner moved the variable: the field reads it at its new place.
    void Rebind(T& field) { Field = &field; }

protected:
    T Current() const override { return *Field; }
    // As in NStateProperty.
    void Assign(const T& value) override
    {
        if (NDomain::DefaultFor<T>().AdmitsValue(value))
            *Field = value;
    }

private:
    T* Field;
};

// A stored container state variable.
template <typename T, typename OwnerT>
class NCStateProperty : public detail::NCPropertyOf<T, OwnerT, NTableKind::States> {
public:
    using detail::NCPropertyOf<T, OwnerT, NTableKind::States>::NCPropertyOf;
    using detail::NCPropertyOf<T, OwnerT, NTableKind::States>::operator=;
};

}  // namespace GLIMO
