/*
 * Turns classifier files into typed values and back. On the reading side, the typed reads end in
 * Take, which copies bytes from memory or, through a refillable buffer, from an open descriptor,
 * and is what moves Position; sizes found in the data are compared with Remaining before storage
 * is made for them. On the writing side, values are appended to one byte vector in memory, and
 * IsSound tells whether its counts fitted. ReadClassifierFile lends a reader to a callback and
 * owns the descriptor throughout.
 */
#include "models/control/NCRFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "utilities/URegularFile.h"

namespace GLIMO {

// ---------------------------------------------------------------------------------------------
// Reading

bool NCRFileReader::Take(void* to, std::size_t count)
{
    // Checked before any copying, so a request larger than the rest fails with Position and the
    // caller's storage untouched.
    if (Remaining() < count)
        return false;
    // An empty list has no storage to copy to.
    if (count == 0)
        return true;
    auto* out = static_cast<unsigned char*>(to);
    if (File < 0) {
        std::memcpy(out, Bytes.data() + Position, count);
        Position += count;
        return true;
    }
    std::size_t done = 0;
    while (done < count) {
        // The descriptor runs ahead of Position + done by what is still unused in Buffer. For a
        // 70000-byte file the first refill asks for 65536 bytes; once those are used up, the next
        // asks for 70000 - 65536 = 4464.
        if (BufferPosition == Buffer.size()) {
            // Never past the size the file had when it was opened.
            const std::uint64_t unread = Size - Position - done;
            Buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(65536, unread)));
            BufferPosition = 0;
            ssize_t n = -1;
            do
                n = ::read(File, Buffer.data(), Buffer.size());
            while (n < 0 && errno == EINTR);
            if (n <= 0) {
                // Cut short or unreadable: nothing further can be read.
                Buffer.clear();
                // Remaining becomes 0, so later requests for a byte or more fail at once. Part of
                // the data may already be in the caller's storage, which is why callers fill
                // locals and hand them over only on success.
                Size = Position;
                return false;
            }
            // A read may return less than was asked; the buffer shrinks to what arrived and the
            // loop fetches the rest.
            Buffer.resize(static_cast<std::size_t>(n));
        }
        const std::size_t step = std::min(count - done, Buffer.size() - BufferPosition);
        std::memcpy(out + done, Buffer.data() + BufferPosition, step);
        BufferPosition += step;
        done += step;
    }
    Position += count;
    return true;
}

bool NCRFileReader::Read(std::uint32_t& value)
{
    unsigned char b[4];
    if (!Take(b, 4))
        return false;
    // Assembled by shifts, so the host's byte order does not matter: 01 02 00 00 gives 1 + 2 * 256
    // = 513.
    value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

bool NCRFileReader::Read(std::int32_t& value)
{
    std::uint32_t raw = 0;
    if (!Read(raw))
        return false;
    value = std::bit_cast<std::int32_t>(raw);
    return true;
}

bool NCRFileReader::Read(float& value)
{
    std::uint32_t raw = 0;
    if (!Read(raw))
        return false;
    value = std::bit_cast<float>(raw);
    return true;
}

bool NCRFileReader::Read(bool& value)
{
    std::uint32_t raw = 0;
    if (!Read(raw))
        return false;
    value = raw != 0;
    return true;
}

bool NCRFileReader::ReadCount(std::uint32_t& count, std::uint32_t minBytes)
{
    std::uint32_t read = 0;
    if (!Read(read))
        return false;
    // The product is taken in 64 bits: a count of 0x40000000 with minBytes 4 would wrap to 0 in 32
    // bits and pass. On refusal the count's own four bytes stay consumed, and count is not set.
    if (std::uint64_t{read} * minBytes > Remaining())
        return false;
    count = read;
    return true;
}

bool NCRFileReader::ReadFloats(std::uint32_t count, std::vector<float>& values)
{
    if (std::uint64_t{count} * 4u > Remaining())
        return false;
    std::vector<float> read(count);
    if (!Take(read.data(), read.size() * 4u))
        return false;
    // The bytes were copied raw, so a big-endian host must reverse each value: 00 00 80 3F is
    // loaded as 0x0000803F and becomes 0x3F800000, which is 1.0.
    if constexpr (std::endian::native != std::endian::little) {
        for (float& v : read) {
            std::uint32_t bits = std::bit_cast<std::uint32_t>(v);
            bits = (bits >> 24) | ((bits >> 8) & 0xFF00u) | ((bits << 8) & 0xFF0000u) | (bits << 24);
            v = std::bit_cast<float>(bits);
        }
    }
    values = std::move(read);
    return true;
}

bool NCRFileReader::ReadFloatList(std::vector<float>& values)
{
    std::uint32_t count = 0;
    return ReadCount(count, 4) && ReadFloats(count, values);
}

bool NCRFileReader::ReadText(std::string& value)
{
    std::uint32_t length = 0;
    if (!ReadCount(length, 1))
        return false;
    std::string read(length, '\0');
    if (!Take(read.data(), length))
        return false;
    value = std::move(read);
    return true;
}

bool NCRFileReader::ReadSampleLists(std::uint32_t classes, std::uint32_t sampleLength,
                                    std::vector<std::vector<std::vector<float>>>& lists)
{
    // Every class holds at least its sample count.
    if (std::uint64_t{classes} * 4u > Remaining())
        return false;
    // Filled in place, unlike the other reads: after a failure lists holds whatever was read so
    // far and must be discarded.
    lists.assign(classes, {});
    for (auto& samples : lists) {
        std::uint32_t count = 0;
        // Each sample takes at least its own 4-byte length, which bounds the resize below by the
        // bytes left.
        if (!ReadCount(count, 4))
            return false;
        samples.resize(count);
        for (auto& sample : samples) {
            std::uint32_t length = 0;
            if (!ReadCount(length, 4))
                return false;
            if (sampleLength != 0 && length != sampleLength)
                return false;
            if (!ReadFloats(length, sample))
                return false;
            for (float v : sample) {
                if (!std::isfinite(v))
                    return false;
            }
        }
    }
    return true;
}

bool NCRFileReader::HoldsExactly(std::span<const unsigned char> bytes)
{
    // A different size is settled without consuming anything. Otherwise 10000 bytes are compared
    // as 4096, 4096 and 1808, and a mismatch leaves the reader after the chunk that differed.
    if (Remaining() != bytes.size())
        return false;
    unsigned char chunk[4096];
    for (std::size_t done = 0; done < bytes.size();) {
        const std::size_t n = std::min(sizeof chunk, bytes.size() - done);
        if (!Take(chunk, n) || std::memcmp(chunk, bytes.data() + done, n) != 0)
            return false;
        done += n;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

void NCRFileWriter::Write(std::uint32_t value)
{
    // Lowest byte first on any host, the inverse of the reader's shifts: 513 is stored as 01 02 00
    // 00.
    for (int shift = 0; shift < 32; shift += 8)
        Bytes.push_back(static_cast<unsigned char>(value >> shift));
}

void NCRFileWriter::Write(std::int32_t value)
{
    Write(std::bit_cast<std::uint32_t>(value));
}

void NCRFileWriter::Write(float value)
{
    Write(std::bit_cast<std::uint32_t>(value));
}

void NCRFileWriter::Write(bool value)
{
    Write(value ? 1u : 0u);
}

void NCRFileWriter::WriteCount(std::size_t count)
{
    // Writing goes on with a truncated count and Sound is never set back to true, so one check of
    // IsSound after the last write covers them all.
    if (count > std::numeric_limits<std::uint32_t>::max())
        Sound = false;
    Write(static_cast<std::uint32_t>(count));
}

void NCRFileWriter::WriteFloats(const std::vector<float>& values)
{
    for (float v : values)
        Write(v);
}

void NCRFileWriter::WriteFloatList(const std::vector<float>& values)
{
    WriteCount(values.size());
    WriteFloats(values);
}

void NCRFileWriter::WriteText(const std::string& value)
{
    WriteCount(value.size());
    Bytes.insert(Bytes.end(), value.begin(), value.end());
}

void NCRFileWriter::WriteSampleLists(const std::vector<std::vector<std::vector<float>>>& lists)
{
    // ReadSampleLists does not read this leading count: it takes the number of classes as an
    // argument, so a caller must read the count first.
    WriteCount(lists.size());
    for (const auto& samples : lists) {
        WriteCount(samples.size());
        for (const auto& sample : samples)
            WriteFloatList(sample);
    }
}

// ---------------------------------------------------------------------------------------------
// Files

bool ReadClassifierFile(const std::string& fileName,
                        const std::function<bool(NCRFileReader&)>& parse)
{
    // Without O_NONBLOCK the open itself would wait for a pipe's writer.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // Asked of the open descriptor, not the name, so the file examined is the one that gets read.
    // The size must not be negative, because it is cast to unsigned below.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= 0;
    if (ok) {
        // The reader only borrows the descriptor, which is closed after parse returns; parse must
        // not keep the reader for later use.
        NCRFileReader reader(fd, static_cast<std::uint64_t>(status.st_size));
        ok = parse(reader);
    }
    ::close(fd);
    return ok;
}

bool WriteClassifierFile(const std::string& fileName, const std::vector<unsigned char>& bytes)
{
    return Utilities::WriteRegularFile(fileName, bytes);
}

}  // namespace GLIMO
