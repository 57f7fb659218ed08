#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// What a parameter's declaration says of it beyond its value: a line of what it is (with its
// unit where it has one) and the values it takes.
struct NDeclaration {
    std::string_view Line;
    const NDomain* Domain = nullptr;
};

// While one lives on a thread, the declarations of the properties made there meanwhile are kept
// in it, for the tool that writes the parameter reference; otherwise no component carries them.
class NDeclarationRecord {
public:
    NDeclarationRecord();
    ~NDeclarationRecord();
    NDeclarationRecord(const NDeclarationRecord&) = delete;
    NDeclarationRecord& operator=(const NDeclarationRecord&) = delete;

    // Of a property made while this record lived; an empty line and no domain otherwise.
    NDeclaration Of(const Utilities::UIProperty& property) const;

private:
    friend void NoteDeclaration(const Utilities::UIProperty* property, std::string_view line,
                                const NDomain* domain);
    struct NEntries;
    std::unique_ptr<NEntries> Entries;
    NDeclarationRecord* Outer;
};
// Tells the record that lives on this thread, if any, of a declaration; defined with NAContainer.
void NoteDeclaration(const Utilities::UIProperty* property, std::string_view line,
                     const NDomain* domain);

// What a parameter's declaration may hand a value to: an owner's setter that has work to do.
template <typename SetterT>
concept NSetterForm = std::is_member_function_pointer_v<SetterT> || std::is_null_pointer_v<SetterT>;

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

    // The registration that every declaration below begins with.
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

public:
    // The declaration of a parameter: its name, the values it takes (checked before anything
    // else sees a value), its default (numbers; the owner's SetDefaults gives it before the
    // class's own OnSetDefaults runs), where an accepted value goes, and a line of what it is.
    // An accepted value stays in the property, or is kept in the owner's field as well (the
    // field that the step reads), or goes to the owner's setter, for a setter with work to do
    // (a derived value, a bound on other parameters, a restart); the setter may refuse it.
    // (By reference, so that a field, an lvalue, picks the form without a default below.)
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, const T& defaultValue,
              std::string_view line)
        requires std::is_arithmetic_v<T>
        : NProperty(name, owner, nullptr)
    {
        Declare(domain, defaultValue, line);
    }
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, T defaultValue, T& field,
              std::string_view line)
        requires std::is_arithmetic_v<T>
        : NProperty(name, owner, nullptr)
    {
        Field = &field;
        Declare(domain, defaultValue, line);
    }
    template <NSetterForm SetterT>
        requires std::is_arithmetic_v<T>
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, T defaultValue,
              SetterT setter, std::string_view line)
        : NProperty(name, owner, setter)
    {
        Declare(domain, defaultValue, line);
    }
    // Without a default: a value that is not a number, or one the class's OnSetDefaults
    // derives.
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, std::string_view line)
        : NProperty(name, owner, nullptr)
    {
        Declare(domain, line);
    }
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, T& field,
              std::string_view line)
        : NProperty(name, owner, nullptr)
    {
        Field = &field;
        Declare(domain, line);
    }
    template <NSetterForm SetterT>
    NProperty(std::string_view name, OwnerT* owner, NDomain domain, SetterT setter,
              std::string_view line)
        : NProperty(name, owner, setter)
    {
        Declare(domain, line);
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
        if (changed && Field)
            *Field = this->StoredValue;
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

    void Declare(NDomain domain, std::string_view line)
    {
        Domain = domain;
        NoteDeclaration(this, line, &Domain);
    }
    void Declare(NDomain domain, T defaultValue, std::string_view line)
        requires std::is_arithmetic_v<T>
    {
        Default = defaultValue;
        HasDefault = true;
        Declare(domain, line);
    }

    struct NoDefault {};
    NDomain Domain = NDomain::DefaultFor<T>();
    [[no_unique_address]] std::conditional_t<std::is_arithmetic_v<T>, T, NoDefault> Default{};
    bool HasDefault = false;
    // The owner's field that keeps a copy of every accepted value, if the declaration named one.
    T* Field = nullptr;
};

// A live parameter: read through the owner's getter, written through its setter.
template <typename T, typename OwnerT>
class NVProperty : public Utilities::UVProperty<T, OwnerT> {
    using Base = Utilities::UVProperty<T, OwnerT>;

    // The registration that the declaration below begins with.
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

public:
    // The declaration of a live parameter: as NProperty's, with the getter it is read through.
    template <NSetterForm SetterT>
    NVProperty(std::string_view name, OwnerT* owner, NDomain domain, SetterT setter,
               typename Base::GetterT getter, std::string_view line)
        : NVProperty(name, owner, setter, getter)
    {
        Domain = domain;
        NoteDeclaration(this, line, &Domain);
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

protected:
    // The registration that every declaration below begins with.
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
    template <NSetterForm SetterT>
    NCPropertyOf(std::string_view name, OwnerT* owner, NDomain domain, SetterT setter)
        : NCPropertyOf(name, owner, setter)
    {
        Domain = domain;
    }
    // With a domain and the default that the owner's SetDefaults gives it before the class's
    // own OnSetDefaults runs; made when taken, so that no copy of it lives in every owner.
    template <NSetterForm SetterT>
    NCPropertyOf(std::string_view name, OwnerT* owner, NDomain domain, T (*makeDefault)(),
                 SetterT setter)
        : NCPropertyOf(name, owner, domain, setter)
    {
        MakeDefault = makeDefault;
    }

public:
    // The declaration of a container parameter, as NProperty's: its name, the domain of every
    // element, its default if it has one (made when taken), the owner's setter or element check
    // if it has work to do (nullptr: none), and a line of what it is.
    template <NSetterForm SetterT>
    NCPropertyOf(std::string_view name, OwnerT* owner, NDomain domain, SetterT setter,
                 std::string_view line)
        : NCPropertyOf(name, owner, domain, setter)
    {
        NoteDeclaration(this, line, &Domain);
    }
    template <NSetterForm SetterT>
    NCPropertyOf(std::string_view name, OwnerT* owner, NDomain domain, T (*makeDefault)(),
                 SetterT setter, std::string_view line)
        : NCPropertyOf(name, owner, domain, makeDefault, setter)
    {
        NoteDeclaration(this, line, &Domain);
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
    // With a line of what it is, for the parameter reference.
    NStateProperty(std::string_view name, OwnerT* owner, std::nullptr_t, std::string_view line)
        : NStateProperty(name, owner, nullptr)
    {
        NoteDeclaration(this, line, nullptr);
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
    // With a line of what it is, for the parameter reference.
    NStateField(std::string_view name, OwnerT* owner, T& field, std::string_view line)
        : NStateField(name, owner, field)
    {
        NoteDeclaration(this, line, nullptr);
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
