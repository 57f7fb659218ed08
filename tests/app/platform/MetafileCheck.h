#pragma once

#include <QByteArray>
#include <gtest/gtest.h>

// Reads an enhanced metafile with libUEMF's record checks, a reader written apart from the
// project's own: every record must lie within the file and pass its check, the first must be
// the header and the last the end record, and the header must count the bytes and records.
::testing::AssertionResult IsValidMetafile(const QByteArray& data);
