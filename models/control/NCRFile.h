#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The byte forms of a classifier file: 4-byte little-endian fields, a text as its byte count and
// its bytes, a list as its element count and its elements. The file comes from outside, so a
// reader never trusts a count: whatever it would allocate must fit in the bytes left.
namespace GLIMO {

class NCRFileReader {
public:
    explicit NCRFileReader(std::span<const unsigned char> bytes) : Bytes(bytes) {}

    std::size_t Remaining() const { return Bytes.size() - Position; }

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
    // sampleLength are refused, unless sampleLength is 0.
    bool ReadSampleLists(std::uint32_t classes, std::uint32_t sampleLength,
                         std::vector<std::vector<std::vector<float>>>& lists);

private:
    std::span<const unsigned char> Bytes;
    std::size_t Position = 0;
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

// Reads a whole file; false when it cannot be opened or read.
bool ReadClassifierFile(const std::string& fileName, std::vector<unsigned char>& bytes);
// Writes the bytes to a new file in the same folder and renames it over fileName only when
// every byte is on disk, so that a failed save leaves the old file whole.
bool WriteClassifierFile(const std::string& fileName, const std::vector<unsigned char>& bytes);

}  // namespace GLIMO
