/*
 * Runs the text reader and writer for one value type per input. The first byte picks the type and
 * the rest is the text, which is read, written out and read once more.
 */
#include <locale>
#include <sstream>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "utilities/UTextForms.h"

namespace {

// Reads the text as one value type, then writes what was read and reads that back.
template <typename T>
void ReadAndRewrite(const std::string& text)
{
    // Value-initialized, so writing it stays defined even when the read takes nothing from the
    // text.
    T value{};
    std::istringstream is(text);
    is.imbue(std::locale::classic());
    Utilities::ReadText(is, value);
    std::ostringstream os;
    os.imbue(std::locale::classic());
    Utilities::WriteText(os, value);
    T again{};
    std::istringstream back(os.str());
    back.imbue(std::locale::classic());
    Utilities::ReadText(back, again);
}

}  // namespace

int FuzzTextForms(const std::uint8_t* data, std::size_t size)
{
    // The type byte must exist; a single-byte input goes on with empty text.
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    // A first byte of 17 gives 17 % 12 = 5, the pair; remainder 11 falls to the default.
    switch (data[0] % 12) {
    case 0: ReadAndRewrite<bool>(text); break;
    case 1: ReadAndRewrite<std::int32_t>(text); break;
    case 2: ReadAndRewrite<std::uint32_t>(text); break;
    case 3: ReadAndRewrite<float>(text); break;
    case 4: ReadAndRewrite<std::string>(text); break;
    case 5: ReadAndRewrite<Utilities::FloatIntPair>(text); break;
    case 6: ReadAndRewrite<Math::MVector>(text); break;
    case 7: ReadAndRewrite<std::vector<float>>(text); break;
    case 8: ReadAndRewrite<std::vector<std::int32_t>>(text); break;
    case 9: ReadAndRewrite<std::vector<std::uint32_t>>(text); break;
    case 10: ReadAndRewrite<std::vector<Utilities::Real>>(text); break;
    default: ReadAndRewrite<Utilities::FloatList>(text); break;
    }
    return 0;
}
