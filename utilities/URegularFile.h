#pragma once

#include <cstdint>
#include <span>
#include <string>

// Whole-file reads and writes for the files the libraries keep (ini text, glyphs, classifier
// files): a name is read only when it is a regular file, through one bounded read, and a file
// is replaced only once its successor is complete.
namespace Utilities {

// Why a file gave no text, for a caller that tells the user: Unreadable keeps errno.
struct UFileReadT {
    enum class FaultT : std::uint8_t { None, Unreadable, NotRegular, TooLarge };
    FaultT Fault = FaultT::None;
    int Error = 0;
    explicit operator bool() const { return Fault == FaultT::None; }
};

// Reads the whole of a regular file into text. False for any other (a pipe or a device, a
// folder, a missing or unreadable one) and for one of more than maxBytes, also when it grows
// past them while it is read.
UFileReadT ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, std::string& text);

// Writes the bytes to a new file in the same folder and renames it over fileName only when
// every byte is on disk, so that a failed save (a full disk, a size limit) leaves the old file
// whole and a new name no fragment. It replaces only what a write in place would: a file that
// could not be opened for writing, or that is no regular file (a pipe, a device, a folder), is
// refused without waiting; a symbolic link is written through to the file it names, and the
// old file keeps its mode.
bool WriteRegularFile(const std::string& fileName, std::span<const unsigned char> bytes);

}  // namespace Utilities
