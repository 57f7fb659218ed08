/*
 * Passes the name to NADItem; CreateSame makes a new item from the given name alone, copying
 * nothing from this one.
 */
#include "kernel/NItem.h"

namespace GLIMO {

NItem::NItem(const std::string& name) : NADItem(name) {}

NItem::~NItem() = default;

std::unique_ptr<NAContainer> NItem::CreateSame(const std::string& name) const
{
    return std::make_unique<NItem>(name);
}

}  // namespace GLIMO
