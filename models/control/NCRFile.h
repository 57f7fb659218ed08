#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// The byte forms of a classifier file: 4-byte little-endian fields, a text as its byte count and
// its bytes, a list as its element count and its elements. The file comes from outside, so a
// reader never trusts a count: whatever it would allocate must fit in the bytes left.
namespace GLIMO {

class NCRFileReader {
public:
    explicit NCRFileReader(std::span<const unsigned char> bytes)
        : Bytes(bytes), Size(bytes.size())
    {
    }
    // An open file of the given size, read as the fields are taken: a reader that stops early
    // never reads the rest.
    NCRFileReader(int file, std::uint64_t size) : File(file), Size(size) {}

    std::uint64_t Remaining() const { return Size - Position; }

    // Each read fails, taking nothing, when fewer than four bytes are left.
    bool Read(std::uint32_t& value);
    bool Read(std::int32_t& value);
    bool Read(float& value);
    // Any value other than 0 reads as true.
    bool Read(bool& value);
    // A count that at least count × minBytes further bytes must follow.
    bool ReadCount(std::uint32_t& count, std::uint32_t minBytes);
    // count floats, read only when the bytes left hold them all.
    bool ReadFloats(std::uint32_t count, std::vector<float>& values);
    // A list of floats: its count, then the values.
    bool ReadFloatList(std::vector<float>& values);
    bool ReadText(std::string& value);
    // Per class a list of samples, each a list of floats. Samples whose length is not
    // sampleLength are refused, unless sampleLength is 0, and so are values that are not finite:
    // training never stores one.
    bool ReadSampleLists(std::uint32_t classes, std::uint32_t sampleLength,
                         std::vector<std::vector<std::vector<float>>>& lists);
    // Whether the bytes left are exactly these.
    bool HoldsExactly(std::span<const unsigned char> bytes);

private:
    // Copies the next count bytes; false, with nothing taken, when they are not all there.
    bool Take(void* to, std::size_t count);

    std::span<const unsigned char> Bytes;
    int File = -1;
    std::vector<unsigned char> Buffer;
    std::size_t BufferPosition = 0;
    std::uint64_t Size = 0;
    std::uint64_t Position = 0;
};

class NCRFileWriter {
public:
    void Write(std::uint32_t value);
    void Write(std::int32_t value);
    void Write(float value);
    void Write(bool value);
    void WriteFloats(const std::vector<float>& values);
    void WriteFloatList(const std::vector<float>& values);
    void WriteText(const std::string& value);
    void WriteSampleLists(const std::vector<std::vector<std::vector<float>>>& lists);

    // False when a count does not fit its 32-bit field.
    bool IsSound() const { return Sound; }
    const std::vector<unsigned char>& GetBytes() const { return Bytes; }

private:
    void WriteCount(std::size_t count);

    std::vector<unsigned char> Bytes;
    bool Sound = true;
};

// Hands a reader of the file to parse and returns its result; false without calling it when
// the name is not that of a regular file (a pipe would block, a device never ends) or it
// cannot be opened.
bool ReadClassifierFile(const std::string& fileName,
                        const std::function<bool(NCRFileReader&)>& parse);
// Through Utilities::WriteRegularFile: a new file in the same folder, renamed over fileName
// only when every byte is on disk, so that a failed save leaves the old file whole; a target
// that is no regular file is refused.
bool WriteClassifierFile(const std::string& fileName, const std::vector<unsigned char>& bytes);

}  // namespace GLIMO
