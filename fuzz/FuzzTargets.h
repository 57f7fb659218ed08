#pragma once

#include <cstddef>
#include <cstdint>

// Every fuzz target is a plain function, so that the test suite can replay the corpus and
// the crash regressions through the same code without libFuzzer.
int FuzzTextForms(const std::uint8_t* data, std::size_t size);
int FuzzByteQueue(const std::uint8_t* data, std::size_t size);
int FuzzIniFile(const std::uint8_t* data, std::size_t size);
int FuzzGeneratorTable(const std::uint8_t* data, std::size_t size);
int FuzzRegistryImport(const std::uint8_t* data, std::size_t size);
int FuzzClassifierFile(const std::uint8_t* data, std::size_t size);
int FuzzReadBmp(const std::uint8_t* data, std::size_t size);
