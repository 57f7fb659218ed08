#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Utilities {

// Separates the node names of a tree path ("Model: NModel.LifeControl: NLifeNet").
inline constexpr char TreePathSeparator = '.';

// The part of the name rule that needs no siblings: not empty, not blanks only, no separator.
bool IsValidTreeNodeName(std::string_view name);

// Order of sibling names: byte by byte as unsigned values, a prefix before its extensions.
bool TreeNodeNameLess(std::string_view a, std::string_view b);

// A tree of named nodes, kept sorted by name and addressed by dotted paths. Node names and
// paths come from what users type, so nothing here trusts them: bad names are refused, bad
// paths miss, and deep trees are walked without recursion.
template <class T>
class UTree {
public:
    // Thrown and caught by value; the node is the one the failing call was made on.
    class Exception {
    public:
        explicit Exception(const UTree* node) : Node(node) {}
        const UTree* GetNode() const { return Node; }

    private:
        const UTree* Node;
    };

    class NoNodeException : public Exception {
    public:
        NoNodeException(const UTree* node, std::string path)
            : Exception(node), Path(std::move(path)) {}
        const std::string& GetPath() const { return Path; }

    private:
        std::string Path;
    };

    UTree() : Current(this) {}
    UTree(const UTree&) = delete;
    UTree& operator=(const UTree&) = delete;
    virtual ~UTree() { DestroyChildren(); }

    // Takes the node over only when it is accepted (child is then null); on refusal the
    // caller keeps it unchanged.
    bool AddChild(std::unique_ptr<UTree>& child);
    bool SetName(std::string_view name);
    const std::string& GetName() const { return Name; }
    std::int32_t GetId() const { return Id; }
    UTree* GetParent() { return Parent; }
    const UTree* GetParent() const { return Parent; }
    UTree* GetCurrent() { return Current; }
    const UTree* GetCurrent() const { return Current; }

    UTree* Find(std::string_view path);
    UTree* FindOrThrow(std::string_view path);
    UTree* Add(std::string_view path);
    UTree* ChildAt(std::int32_t index);
    std::int32_t ChildCount() const { return static_cast<std::int32_t>(Children.size()); }
    void GetChildNames(std::vector<std::string>& names) const;

    T& GetData() { return Current ? Current->Data : Data; }
    const T& GetData() const { return Current ? Current->Data : Data; }
    T& GetOwnData() { return Data; }
    const T& GetOwnData() const { return Data; }

    void DeleteChildren();

private:
    UTree* FindChild(std::string_view name);
    bool IsAncestorOrSelf(const UTree* node) const;
    bool InsertChild(std::unique_ptr<UTree>& child);
    void DestroyChildren();

    std::int32_t Id = 0;
    std::string Name = "Root";
    T Data{};
    UTree* Parent = nullptr;
    std::vector<std::unique_ptr<UTree>> Children;
    // Always this node, one of its descendants, or null (after a refused Add below it).
    UTree* Current;
    // Set only while DeleteChildren finds which pointers lead into the nodes it removes.
    bool Doomed = false;
};

template <class T>
bool UTree<T>::AddChild(std::unique_ptr<UTree>& child)
{
    // A node that already hangs somewhere, or one above this node, would make ownership cyclic.
    if (!child || child->Parent || IsAncestorOrSelf(child.get()))
        return false;
    return InsertChild(child);
}

template <class T>
bool UTree<T>::InsertChild(std::unique_ptr<UTree>& child)
{
    if (!IsValidTreeNodeName(child->Name) || FindChild(child->Name))
        return false;

    child->Id = ChildCount() + 1;
    child->Parent = this;
    auto position = Children.begin();
    while (position != Children.end() && !TreeNodeNameLess(child->Name, (*position)->Name))
        ++position;
    Children.insert(position, std::move(child));
    return true;
}

template <class T>
bool UTree<T>::SetName(std::string_view name)
{
    if (!IsValidTreeNodeName(name))
        return false;
    // The node stays where it is among its siblings.
    if (Parent && Parent->FindChild(name))
        return false;
    Name.assign(name);
    return true;
}

template <class T>
UTree<T>* UTree<T>::Find(std::string_view path)
{
    // The rest of a path is looked up on the child reached, so every node walked through
    // records the outcome in its Current, as the nodes of a recursive look-up would.
    UTree* node = this;
    UTree* found = nullptr;
    for (;;) {
        const std::size_t dot = path.find(TreePathSeparator);
        UTree* child = node->FindChild(path.substr(0, dot));
        if (!child)
            break;
        if (dot == std::string_view::npos) {
            found = child;
            break;
        }
        path.remove_prefix(dot + 1);
        node = child;
    }
    for (UTree* walked = node;; walked = walked->Parent) {
        walked->Current = found ? found : walked;
        if (walked == this)
            break;
    }
    return found;
}

template <class T>
UTree<T>* UTree<T>::FindOrThrow(std::string_view path)
{
    UTree* found = Find(path);
    if (!found)
        throw NoNodeException(this, std::string(path));
    return found;
}

template <class T>
UTree<T>* UTree<T>::Add(std::string_view path)
{
    UTree* node = this;
    UTree* result = nullptr;
    bool refused = false;
    for (;;) {
        const std::size_t dot = path.find(TreePathSeparator);
        const std::string_view part = path.substr(0, dot);
        UTree* child = node->FindChild(part);
        if (!child) {
            auto created = std::make_unique<UTree>();
            created->Name.assign(part);
            child = created.get();
            // A node made here cannot be above this one, so the ancestor walk of AddChild,
            // which would make long paths quadratic, is skipped.
            if (!node->InsertChild(created)) {
                refused = true;
                break;
            }
        }
        if (dot == std::string_view::npos) {
            result = child;
            break;
        }
        path.remove_prefix(dot + 1);
        node = child;
    }

    // The node that refused keeps its Current; every node above it learns that the path failed.
    // Nodes created for earlier parts stay in the tree.
    if (refused) {
        for (UTree* walked = node; walked != this; walked = walked->Parent)
            walked->Parent->Current = nullptr;
        return nullptr;
    }
    for (UTree* walked = node;; walked = walked->Parent) {
        walked->Current = result;
        if (walked == this)
            break;
    }
    return result;
}

template <class T>
UTree<T>* UTree<T>::ChildAt(std::int32_t index)
{
    if (index < 0 || index >= ChildCount())
        return nullptr;
    Current = Children[static_cast<std::size_t>(index)].get();
    return Current;
}

template <class T>
void UTree<T>::GetChildNames(std::vector<std::string>& names) const
{
    names.reserve(names.size() + Children.size());
    for (const auto& child : Children)
        names.push_back(child->Name);
}

template <class T>
void UTree<T>::DeleteChildren()
{
    // An ancestor's Current may point deep into the nodes about to go (a Find or Add on the
    // ancestor went through this node); it falls back to the ancestor, as after a missed look-up.
    std::vector<UTree*> pending;
    for (const auto& child : Children)
        pending.push_back(child.get());
    while (!pending.empty()) {
        UTree* node = pending.back();
        pending.pop_back();
        node->Doomed = true;
        for (const auto& child : node->Children)
            pending.push_back(child.get());
    }
    for (UTree* ancestor = Parent; ancestor; ancestor = ancestor->Parent) {
        if (ancestor->Current && ancestor->Current->Doomed)
            ancestor->Current = ancestor;
    }

    DestroyChildren();
    Current = this;
}

template <class T>
UTree<T>* UTree<T>::FindChild(std::string_view name)
{
    for (const auto& child : Children) {
        if (child->Name == name)
            return child.get();
    }
    return nullptr;
}

template <class T>
bool UTree<T>::IsAncestorOrSelf(const UTree* node) const
{
    for (const UTree* walked = this; walked; walked = walked->Parent) {
        if (walked == node)
            return true;
    }
    return false;
}

template <class T>
void UTree<T>::DestroyChildren()
{
    // Destroys level by level so that a tree as deep as a long path does not exhaust the stack:
    // each node is emptied of its children before its own destructor runs.
    std::vector<std::unique_ptr<UTree>> pending = std::move(Children);
    Children.clear();
    while (!pending.empty()) {
        std::unique_ptr<UTree> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
}

// The dotted path of a node relative to root, starting just below root. With a null root the
// path starts with the top node's name; a node outside root's subtree (root itself included)
// gives "".
template <class T>
std::string GetFullName(const UTree<T>* node, std::type_identity_t<const UTree<T>*> root)
{
    if (!node)
        return {};
    std::vector<const std::string*> names;
    const UTree<T>* walked = node;
    for (; walked->GetParent() != nullptr; walked = walked->GetParent()) {
        names.push_back(&walked->GetName());
        if (walked->GetParent() == root)
            break;
    }
    if (walked->GetParent() == nullptr) {
        if (root)
            return {};
        names.push_back(&walked->GetName());
    }

    std::string path = *names.back();
    for (auto name = names.rbegin() + 1; name != names.rend(); ++name) {
        // A nameless node above breaks the path, as it cannot be looked up again.
        if (path.empty())
            return {};
        path += TreePathSeparator;
        path += **name;
    }
    return path;
}

}  // namespace Utilities
