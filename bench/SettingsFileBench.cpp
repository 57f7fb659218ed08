// Do chart settings files read in time linear in their length, whatever their shape?
// BM_ReadSettingsSections reads a file of n "[i]" section lines with one key each, as a chart
// with many series writes it or a damaged file holds it; BM_ReadSettingsKeys n keys in one
// section. Each reads the text into the in-memory ini file, then looks every section and key up
// once, as the chart's loading does. Counters: bytes of text per second; the fitted complexity.
// Result (shared 16-core machine): 160,000 sections (3.6 MB) in 0.39 s, 160,000 keys (2.4 MB)
// in 0.11 s, the growth past 10,000 that of the hash tables' cache misses;
// with a linear search per name, 160,000 "[n]" lines took 19 s and as many keys 25 s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/platform/MemIniFile.h"

namespace {

std::string SectionsText(std::int64_t n)
{
    std::string text;
    for (std::int64_t i = 0; i < n; ++i) {
        text.append("[").append(std::to_string(i)).append("]\nLegend=N");
        text.append(std::to_string(i)).append("\n");
    }
    return text;
}

std::string KeysText(std::int64_t n)
{
    std::string text = "[0]\n";
    for (std::int64_t i = 0; i < n; ++i) {
        text.append("Key").append(std::to_string(i)).append("=");
        text.append(std::to_string(i)).append("\n");
    }
    return text;
}

// Reads the text into an ini file, then makes the look-ups of lookUps in it.
template <typename LookUps>
void ReadSettings(benchmark::State& state, const std::string& text, LookUps lookUps)
{
    for (auto _ : state) {
        Platform::MemIniFile ini;
        ini.LoadFromText(text);
        benchmark::DoNotOptimize(lookUps(ini));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.SetComplexityN(state.range(0));
}

void BM_ReadSettingsSections(benchmark::State& state)
{
    ReadSettings(state, SectionsText(state.range(0)), [](const Platform::MemIniFile& ini) {
        std::size_t found = 0;
        for (const std::string& section : ini.ReadSections())
            found += ini.ReadString(section, "Legend", "").size();
        return found;
    });
}
BENCHMARK(BM_ReadSettingsSections)
    ->RangeMultiplier(4)
    ->Range(10000, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_ReadSettingsKeys(benchmark::State& state)
{
    ReadSettings(state, KeysText(state.range(0)), [](const Platform::MemIniFile& ini) {
        std::size_t found = 0;
        for (const std::string& key : ini.ReadSection("0"))
            found += ini.ReadString("0", key, "").size();
        return found;
    });
}
BENCHMARK(BM_ReadSettingsKeys)
    ->RangeMultiplier(4)
    ->Range(10000, 160000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
