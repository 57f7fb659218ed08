#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "utilities/UClassRegistry.h"

// A line form of the parameter tree, so that exported trees can be kept as seed files and fuzz
// inputs read as trees:
//   [Model: NModel.LifeControl: NLifeNet]   a node, by its dotted path below the top node
//   {NLifeNet}                              the section that the next values go into
//   CellDivisionFlag=1                      a parameter and its value text
// Blank lines and lines starting with '#' are skipped. Within a field, "\\", "\n", "\r" and
// "\=" stand for a backslash, a line feed, a carriage return and '=' (a key ends at the first
// bare '='; a key's leading '#', '[' or '{' takes a backslash too), so that any text survives.
// One trailing CR of a line is dropped.
namespace FuzzRegistryText {

// Every node below root, parents before children, siblings in the tree's order. Walking the
// tree moves its nodes' look-ups, which go back to the nodes themselves.
std::string Write(Utilities::UClassRegistry& root);

// Adds what the text holds below root. Lines that are none of the three forms, values before
// any section, and nodes that the tree refuses (with the values that follow them) are skipped;
// the result is the count of lines skipped so.
std::int32_t Read(std::string_view text, Utilities::UClassRegistry& root);

}  // namespace FuzzRegistryText
