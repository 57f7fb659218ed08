#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kernel/NIOData.h"

namespace GLIMO {

// The rows of a generator table: a text in the ini syntax whose sections are rows, named by
// their time in model seconds, and whose n-th key line gives output n as a braced list of
// numbers. Rows are kept in ascending time order; sections whose names read as the same time
// share one row.
//
// Look-ups follow the ini reader's rules: a section name used twice gives the keys of its first
// section, a key name used twice in a section the value of its first line. A value that is not a
// list repeats the list read before it in the file (nothing when none was). A section whose name
// does not begin with a number is skipped.
//
// The table is outside input. The text is read in one pass (never one look-up per key), and a
// table beyond any of the limits below, an unreadable file, or a file that is not a regular one
// does not load: the load returns false and leaves the table empty.
class NGeneratorTable {
public:
    static constexpr std::uint64_t MaxFileSize = 8u << 20;
    // Longest line, line break not counted (the ini reader's limit).
    static constexpr std::size_t MaxLineLength = 4095;
    static constexpr std::size_t MaxSections = 1u << 19;
    static constexpr std::size_t MaxKeyLines = 1u << 18;
    static constexpr std::size_t MaxRows = 1u << 18;
    // Buffers and numbers filled in one load, overwrites by later sections of a row included.
    static constexpr std::size_t MaxFilledBuffers = 1u << 20;
    static constexpr std::size_t MaxFilledNumbers = 1u << 22;

    // What the last load refused, for the user: the reason a load failed, or the first line a
    // load passed over (a load that skips lines still keeps the rows of the others).
    enum class ProblemKindT : std::uint8_t {
        None,
        // The file could not be opened or read (Error holds errno).
        Unreadable,
        // A pipe, device or folder in place of a file.
        NotRegular,
        TooLarge,
        LineTooLong,
        // Beyond a count limit above.
        TooMuch,
        // A line that is neither a section, a key line, blank nor a comment (";" or "#").
        UnknownLine,
        // A section whose name does not begin with a number: skipped.
        NotATime,
        // A list not closed by "}", or with an item that is no number: cut at that item.
        BadList,
        // Not one row: no section named by a time.
        NoRows
    };
    struct ProblemT {
        ProblemKindT Kind = ProblemKindT::None;
        int Error = 0;
        // From 1; 0 when no one line is at fault.
        std::size_t Line = 0;
        // The line, at most MaxProblemText bytes of it.
        std::string Text;
        // Lines passed over, the first one included.
        std::size_t SkippedLines = 0;
    };
    static constexpr std::size_t MaxProblemText = 80;

    struct RowT {
        float Time = 0.0f;
        // Buffer n holds the numbers for output n.
        std::vector<NIOBuffer> Buffers;
    };

    // Replaces the table by the one in the file; on failure the table is empty.
    bool LoadFromFile(const std::string& fileName);
    // The same from the file's text (lines end with LF or CR LF).
    bool LoadFromText(std::string_view text);
    void Clear() { Rows.clear(); }
    const ProblemT& GetProblem() const { return Problem; }

    bool IsEmpty() const { return Rows.empty(); }
    std::size_t RowCount() const { return Rows.size(); }
    const RowT& Row(std::size_t index) const { return Rows[index]; }

    // A section name read as a time: the longest leading part that the standard stream takes as
    // a float; nothing when it takes none (or the number is out of range).
    static std::optional<float> ReadTime(std::string_view text);

private:
    std::vector<RowT> Rows;
    ProblemT Problem;
};

}  // namespace GLIMO
