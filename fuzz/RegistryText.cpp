/*
 * Turns a tree of registry nodes into lines of text and back. Write walks the tree with its own
 * stack and escapes every field, so that no raw line break ends a line early. Read takes one line
 * at a time, undoes the escapes and carries the current node and section from line to line, so the
 * order of lines matters: a value goes to the last section opened.
 */
#include "fuzz/RegistryText.h"

#include <vector>

#include "utilities/UTextForms.h"

namespace FuzzRegistryText {

using Utilities::UClassRegistry;

namespace {

void AppendEscaped(std::string& out, std::string_view field, bool escapeEquals)
{
    for (const char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=':
            // Only a key needs this: Read splits a line at the first bare '=' and takes all that
            // follows as the value.
            out += escapeEquals ? "\\=" : "=";
            break;
        default: out += c; break;
        }
    }
}

// A key that starts like a comment, node or section line is escaped, so it reads back as a key.
bool StartsLikeAnotherLine(std::string_view key)
{
    return !key.empty() && (key.front() == '#' || key.front() == '[' || key.front() == '{');
}

constexpr int NoStop = -1;

// Decodes field up to its first bare stop character (or its end); returns where it stopped.
// Plain runs are found and copied whole: an input's text is mostly plain.
std::size_t Unescape(std::string_view field, std::string& out, int stop)
{
    out.clear();
    // Without a stop character the backslash fills both places, so nothing ends the field early.
    const char specials[2] = {'\\', stop == NoStop ? '\\' : static_cast<char>(stop)};
    std::size_t i = 0;
    while (i < field.size()) {
        const std::size_t special = field.find_first_of(std::string_view(specials, 2), i);
        if (special == std::string_view::npos) {
            out.append(field.substr(i));
            return field.size();
        }
        out.append(field.substr(i, special - i));
        // With '=' as the stop, "a\=b=1" gives "a=b" and returns 4, the index of the bare '='.
        if (field[special] != '\\')
            return special;
        if (special + 1 == field.size()) {
            out += '\\';
            return field.size();
        }
        const char next = field[special + 1];
        // Before any character but 'n' and 'r' the backslash just drops out, which brings back
        // "\\", "\=" and "\[" alike.
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
        i = special + 2;
    }
    return i;
}

}  // namespace

std::string Write(UClassRegistry& root)
{
    std::string out;
    std::vector<UClassRegistry*> pending;
    // Pushed last to first, because the stack gives back the latest push: siblings come out in the
    // tree's order.
    for (std::int32_t i = root.ChildCount() - 1; i >= 0; --i)
        pending.push_back(root.ChildAt(i));
    root.Find({});
    while (!pending.empty()) {
        UClassRegistry* node = pending.back();
        pending.pop_back();
        out += '[';
        AppendEscaped(out, Utilities::GetFullName<Utilities::UClassRegData>(node, &root), false);
        out += "]\n";
        for (const auto& [section, keys] : node->GetOwnData()) {
            out += '{';
            AppendEscaped(out, section, false);
            out += "}\n";
            for (const auto& [key, value] : keys) {
                // Unescaped, the key "[a" with the value "b]" would make the line "[a=b]" and read
                // back as a node.
                if (StartsLikeAnotherLine(key))
                    out += '\\';
                AppendEscaped(out, key, true);
                out += '=';
                AppendEscaped(out, value, false);
                out += '\n';
            }
        }
        for (std::int32_t i = node->ChildCount() - 1; i >= 0; --i)
            pending.push_back(node->ChildAt(i));
        node->Find({});
    }
    return out;
}

std::int32_t Read(std::string_view text, UClassRegistry& root)
{
    std::int32_t skipped = 0;
    UClassRegistry* node = nullptr;
    Utilities::URegData* section = nullptr;
    std::string field, value;
    while (!text.empty()) {
        const std::string_view line = Utilities::TakeLine(text);
        if (line.empty() || line.front() == '#')
            continue;

        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            Unescape(line.substr(1, line.size() - 2), field, NoStop);
            node = root.Add(field);
            // Values that come before this node's first section line must not land in a section of
            // the previous node.
            section = nullptr;
            // A refused path leaves root looking at nothing; the next look-up starts afresh.
            root.Find({});
            if (!node)
                ++skipped;
            continue;
        }
        if (line.size() >= 2 && line.front() == '{' && line.back() == '}') {
            Unescape(line.substr(1, line.size() - 2), field, NoStop);
            section = node ? &node->GetOwnData()[field] : nullptr;
            if (!section)
                ++skipped;
            continue;
        }
        const std::size_t equals = Unescape(line, field, '=');
        // Stopping at the line's end means that it has no bare '='; "=x" stops at 0 and sets an
        // empty key.
        if (equals == line.size() || !section) {
            ++skipped;
            continue;
        }
        Unescape(line.substr(equals + 1), value, NoStop);
        (*section)[field] = value;
    }
    return skipped;
}

}  // namespace FuzzRegistryText
