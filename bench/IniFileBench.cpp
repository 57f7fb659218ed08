// Does a generator table read in time linear in its length, up to the ini reader's bounds?
// BM_ReadIniKeys reads a file of one section with n - 1 keys, BM_ReadIniSections one of n / 2
// sections of one key each (n lines in both), from disk, then lists the sections, lists each
// one's keys and takes every key's value, as the file generator does at each restart. The
// largest size is the reader's bound of MaxLines lines, within its MaxFileSize bytes. Counters:
// lines per second; the fitted complexity.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "utilities/UIniFile.h"

namespace {

using Ini = Utilities::UIniFile<char>;

std::string KeysText(std::int64_t lines)
{
    std::string text = "[0]\n";
    for (std::int64_t i = 1; i < lines; ++i)
        text.append("K").append(std::to_string(i)).append("=1\n");
    return text;
}

std::string SectionsText(std::int64_t lines)
{
    std::string text;
    for (std::int64_t i = 0; i < lines / 2; ++i)
        text.append("[").append(std::to_string(i)).append("]\nK=1\n");
    return text;
}

// Writes the text into a file of its own for the run, loads it at every iteration and reads
// every value of it.
void ReadIni(benchmark::State& state, const std::string& text)
{
    if (text.size() > Ini::MaxFileSize) {
        state.SkipWithError("the text is larger than the reader takes");
        return;
    }
    const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                       ("lifenet-ini-bench-" + std::to_string(::getpid()));
    std::ofstream(file, std::ios::binary) << text;
    std::vector<std::string> sections;
    std::vector<std::string> keys;
    for (auto _ : state) {
        Ini ini;
        if (!ini.LoadFromFile(file.string())) {
            state.SkipWithError("the file was refused");
            break;
        }
        std::size_t found = 0;
        ini.GetSectionList(sections);
        for (const std::string& section : sections) {
            ini.GetKeyList(section, keys);
            for (const std::string& key : keys)
                found += ini.GetValue(section, key).size();
        }
        benchmark::DoNotOptimize(found);
    }
    std::filesystem::remove(file);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_ReadIniKeys(benchmark::State& state) { ReadIni(state, KeysText(state.range(0))); }
BENCHMARK(BM_ReadIniKeys)
    ->RangeMultiplier(8)
    ->Range(1024, Ini::MaxLines)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ReadIniSections(benchmark::State& state) { ReadIni(state, SectionsText(state.range(0))); }
BENCHMARK(BM_ReadIniSections)
    ->RangeMultiplier(8)
    ->Range(1024, Ini::MaxLines)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
