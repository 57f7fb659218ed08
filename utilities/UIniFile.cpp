#include "utilities/UIniFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace Utilities {

namespace {

template <typename CharT>
constexpr CharT Blank = CharT(' ');

template <typename CharT>
bool IsNameAllowed(std::basic_string_view<CharT> name)
{
    constexpr CharT notAllowed[] = {CharT('['), CharT(']'), CharT('='), CharT(10), CharT(13)};
    return name.find_first_of(std::basic_string_view<CharT>(notAllowed, 5))
           == std::basic_string_view<CharT>::npos;
}

// Closes the descriptor however the read ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    int Get() const { return Fd; }

private:
    int Fd;
};

}  // namespace

UFileReadT ReadRegularFile(const std::string& fileName, std::uint64_t maxBytes, std::string& text)
{
    using FaultT = UFileReadT::FaultT;
    const auto fault = [](FaultT kind, int error = 0) {
        UFileReadT result;
        result.Fault = kind;
        result.Error = error;
        return result;
    };
    // A name with a zero byte in it would open a shorter name.
    if (fileName.empty() || fileName.find('\0') != std::string::npos)
        return fault(FaultT::Unreadable, ENOENT);
    // Without blocking, a named pipe cannot hold up the open; it is then refused as not regular.
    const FileDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        return fault(FaultT::Unreadable, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return fault(FaultT::Unreadable, errno);
    if (!S_ISREG(info.st_mode))
        return fault(FaultT::NotRegular);
    // The size is only a hint: the read itself stops past the limit.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        return fault(FaultT::TooLarge);
    text.clear();
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return fault(FaultT::Unreadable, errno);
        }
        if (got == 0)
            return {};
        if (text.size() + static_cast<std::size_t>(got) > maxBytes)
            return fault(FaultT::TooLarge);
        text.append(chunk, static_cast<std::size_t>(got));
    }
}

template <typename CharT>
bool ParseIniSectionLine(std::basic_string_view<CharT> line, std::basic_string_view<CharT>& name)
{
    const std::size_t open = line.find_first_not_of(Blank<CharT>);
    if (open == line.npos || line[open] != CharT('['))
        return false;
    const std::size_t close = line.find(CharT(']'), open + 1);
    if (close == line.npos)
        return false;
    const std::size_t first = line.find_first_not_of(Blank<CharT>, open + 1);
    if (first >= close)
        return false;
    // line[first] is not blank, so the search stops at first at the latest.
    const std::size_t last = line.find_last_not_of(Blank<CharT>, close - 1);
    name = line.substr(first, last - first + 1);
    return IsNameAllowed(name);
}

template <typename CharT>
bool ParseIniKeyLine(std::basic_string_view<CharT> line, std::basic_string_view<CharT>& key,
                     std::basic_string_view<CharT>& value)
{
    const std::size_t first = line.find_first_not_of(Blank<CharT>);
    if (first == line.npos)
        return false;
    const std::size_t equals = line.find(CharT('='), first);
    if (equals == line.npos || equals == first)
        return false;
    const std::size_t last = line.find_last_not_of(Blank<CharT>, equals - 1);
    key = line.substr(first, last - first + 1);
    if (!IsNameAllowed(key))
        return false;
    const std::size_t valueFirst = line.find_first_not_of(Blank<CharT>, equals + 1);
    value = valueFirst == line.npos ? std::basic_string_view<CharT>() : line.substr(valueFirst);
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::LoadFromFile(const std::string& fileName)
{
    // Whatever was loaded before goes, also when this load fails: nothing of an older file
    // is mistaken for the one asked for.
    Lines.clear();
    std::string text;
    if (!ReadRegularFile(fileName, MaxFileSize, text))
        return false;

    // Read into a separate list, so that a failed load holds no line of the file.
    std::vector<StringT> lines;
    std::string_view rest(text);
    while (!rest.empty()) {
        if (lines.size() == MaxLines)
            return false;
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == rest.npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (line.size() > MaxLineLength)
            return false;
        lines.emplace_back(line.begin(), line.end());
    }
    Lines = std::move(lines);
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::Clear()
{
    Lines.clear();
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::GetSectionList(std::vector<StringT>& sections) const
{
    sections.clear();
    std::size_t first = 0;
    std::size_t last = 0;
    for (const StringT& line : Lines) {
        if (ParseSectionLine(line, first, last))
            sections.push_back(line.substr(first, last - first + 1));
    }
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::GetKeyList(const StringT& section, std::vector<StringT>& keys) const
{
    const std::size_t start = FindSection(section);
    if (start == None)
        return false;

    keys.clear();
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t valueFirst = 0;
    for (std::size_t i = start + 1; i < Lines.size(); ++i) {
        const StringT& line = Lines[i];
        if (ParseSectionLine(line, first, last))
            break;
        if (ParseKeyLine(line, first, last, valueFirst))
            keys.push_back(line.substr(first, last - first + 1));
    }
    return true;
}

template <typename CharT>
typename UIniFile<CharT>::StringT UIniFile<CharT>::GetValue(const StringT& section,
                                                            const StringT& key,
                                                            const CharT* defaultValue) const
{
    const std::size_t start = FindSection(section);
    const std::size_t hit = (start == None) ? None : FindKey(start, key);
    if (hit == None)
        return defaultValue ? StringT(defaultValue) : StringT();

    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t valueFirst = 0;
    ParseKeyLine(Lines[hit], first, last, valueFirst);
    return (valueFirst == None) ? StringT() : Lines[hit].substr(valueFirst);
}

template <typename CharT>
bool UIniFile<CharT>::ParseSectionLine(const StringT& line, std::size_t& first,
                                       std::size_t& last) const
{
    const std::basic_string_view<CharT> view(line);
    std::basic_string_view<CharT> name;
    if (!ParseIniSectionLine(view, name))
        return false;
    first = static_cast<std::size_t>(name.data() - view.data());
    last = first + name.size() - 1;
    return true;
}

template <typename CharT>
bool UIniFile<CharT>::ParseKeyLine(const StringT& line, std::size_t& first, std::size_t& last,
                                   std::size_t& valueFirst) const
{
    const std::basic_string_view<CharT> view(line);
    std::basic_string_view<CharT> key, value;
    if (!ParseIniKeyLine(view, key, value))
        return false;
    first = static_cast<std::size_t>(key.data() - view.data());
    last = first + key.size() - 1;
    valueFirst = value.empty() ? None : static_cast<std::size_t>(value.data() - view.data());
    return true;
}

template <typename CharT>
std::size_t UIniFile<CharT>::FindSection(const StringT& section) const
{
    std::size_t first = 0;
    std::size_t last = 0;
    for (std::size_t i = 0; i < Lines.size(); ++i) {
        if (ParseSectionLine(Lines[i], first, last)
            && Lines[i].compare(first, last - first + 1, section) == 0)
            return i;
    }
    return None;
}

template <typename CharT>
std::size_t UIniFile<CharT>::FindKey(std::size_t sectionLine, const StringT& key) const
{
    std::size_t first = 0;
    std::size_t last = 0;
    std::size_t valueFirst = 0;
    for (std::size_t i = sectionLine + 1; i < Lines.size(); ++i) {
        const StringT& line = Lines[i];
        if (ParseSectionLine(line, first, last))
            return None;
        if (ParseKeyLine(line, first, last, valueFirst)
            && line.compare(first, last - first + 1, key) == 0)
            return i;
    }
    return None;
}

template class UIniFile<char>;
template bool ParseIniSectionLine<char>(std::string_view, std::string_view&);
template bool ParseIniKeyLine<char>(std::string_view, std::string_view&, std::string_view&);

}  // namespace Utilities
