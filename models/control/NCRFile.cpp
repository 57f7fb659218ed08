#include "models/control/NCRFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

namespace GLIMO {

// ---------------------------------------------------------------------------------------------
// Reading

bool NCRFileReader::Read(std::uint32_t& value)
{
    if (Remaining() < 4)
        return false;
    const unsigned char* b = Bytes.data() + Position;
    value = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    Position += 4;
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
    if (std::uint64_t{read} * minBytes > Remaining())
        return false;
    count = read;
    return true;
}

bool NCRFileReader::ReadFloats(std::uint32_t count, std::vector<float>& values)
{
    if (std::uint64_t{count} * 4u > Remaining())
        return false;
    values.resize(count);
    for (float& v : values)
        Read(v);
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
    value.assign(reinterpret_cast<const char*>(Bytes.data() + Position), length);
    Position += length;
    return true;
}

bool NCRFileReader::ReadSampleLists(std::uint32_t classes, std::uint32_t sampleLength,
                                    std::vector<std::vector<std::vector<float>>>& lists)
{
    // Every class holds at least its sample count.
    if (std::uint64_t{classes} * 4u > Remaining())
        return false;
    lists.assign(classes, {});
    for (auto& samples : lists) {
        std::uint32_t count = 0;
        if (!ReadCount(count, 4))
            return false;
        samples.resize(count);
        for (auto& sample : samples) {
            std::uint32_t length = 0;
            if (!ReadCount(length, 4))
                return false;
            if (sampleLength != 0 && length != sampleLength)
                return false;
            ReadFloats(length, sample);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

void NCRFileWriter::Write(std::uint32_t value)
{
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
    WriteCount(lists.size());
    for (const auto& samples : lists) {
        WriteCount(samples.size());
        for (const auto& sample : samples)
            WriteFloatList(sample);
    }
}

// ---------------------------------------------------------------------------------------------
// Files

bool ReadClassifierFile(const std::string& fileName, std::vector<unsigned char>& bytes)
{
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    std::vector<unsigned char> read;
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        read.insert(read.end(), buffer, buffer + in.gcount());
    }
    if (in.bad())
        return false;
    bytes = std::move(read);
    return true;
}

namespace {

bool WriteAll(int fd, const std::vector<unsigned char>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool WriteClassifierFile(const std::string& fileName, const std::vector<unsigned char>& bytes)
{
    namespace fs = std::filesystem;
    if (fileName.empty())
        return false;
    const fs::path target(fileName);
    if (!target.has_filename())
        return false;
    // Beside the target, so that the rename stays within one file system; the name is made
    // unique by the process and the time, and O_EXCL never takes over a file that exists.
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    int fd = -1;
    fs::path temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = target;
        std::string name = ".";
        name += target.filename().string();
        name += ".tmp-";
        name += std::to_string(::getpid());
        name += '-';
        name += std::to_string(stamp);
        name += '-';
        name += std::to_string(attempt);
        temporary.replace_filename(name);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

}  // namespace GLIMO
