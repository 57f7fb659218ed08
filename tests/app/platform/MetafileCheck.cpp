/*
 * Checks a metafile in two stages: first a walk over its records, then a comparison of the
 * header's totals with what the walk found. The size check comes first for each record, because it
 * bounds the record and supplies the size and type that the later steps use. Empty input skips the
 * loop and fails for want of an end record.
 */
#include "tests/app/platform/MetafileCheck.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include <uemf.h>
#include <uemf_endian.h>
#include <uemf_safe.h>

::testing::AssertionResult IsValidMetafile(const QByteArray& data)
{
    // The checks read whole records in place: an aligned copy keeps their fields aligned.
    std::vector<std::uint32_t> words((static_cast<std::size_t>(data.size()) + 3) / 4);
    std::memcpy(words.data(), data.constData(), static_cast<std::size_t>(data.size()));
    const char* const begin = reinterpret_cast<const char*>(words.data());
    // Taken from the byte count and not from the vector, whose size is rounded up to whole words,
    // so padding is not read as a record.
    const char* const limit = begin + data.size();

    const char* record = begin;
    std::uint32_t records = 0;
    std::uint32_t type = 0;
    while (record < limit) {
        std::uint32_t size = 0;
        // 1: the record is in this machine's byte order, as the little-endian files are here.
        if (U_emf_record_sizeok(record, limit, &size, &type, 1) == 0)
            return ::testing::AssertionFailure()
                   << "record " << records << " at byte " << (record - begin) << " overruns";
        if (records == 0 && type != U_EMR_HEADER)
            return ::testing::AssertionFailure() << "the first record is of type " << type;
        if (U_emf_record_safe(record) == 0)
            return ::testing::AssertionFailure()
                   << "record " << records << " of type " << type << " fails its check";
        record += size;
        ++records;
    }
    // After the loop, type still holds the type of the last record.
    if (records == 0 || type != U_EMR_EOF)
        return ::testing::AssertionFailure() << "no end record";
    U_EMRHEADER header;
    if (static_cast<std::size_t>(data.size()) < sizeof header)
        return ::testing::AssertionFailure() << "too short for a header";
    std::memcpy(&header, begin, sizeof header);
    if (header.dSignature != U_ENHMETA_SIGNATURE ||
        header.nBytes != static_cast<std::uint32_t>(data.size()) || header.nRecords != records)
        return ::testing::AssertionFailure()
               << "the header counts " << header.nBytes << " bytes and " << header.nRecords
               << " records, the file holds " << data.size() << " and " << records;
    return ::testing::AssertionSuccess() << records << " records";
}
