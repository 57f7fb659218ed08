// Do chart settings files read in time linear in their length, whatever their shape?
// BM_ReadSettingsSections reads a file of n "[i]" section lines with one key each, as a chart
// with many series writes it or a damaged file holds it; BM_ReadSettingsKeys n keys in one
// section. Each reads the text into the in-memory ini file, then looks every section and key up
// once, as the chart's loading does. Counters: bytes of text per second; the fitted complexity.
// The sizes go up to the file's bound of MaxNames names (sections and keys together: a
// section here brings its key); a larger text is refused, which says
// nothing of the reading's pace, so the benchmark fails on a refusal.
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
        if (!ini.LoadFromText(text)) {
            state.SkipWithError("the text was refused");
            return;
        }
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
    ->Range(1024, Platform::MemIniFile::MaxNames / 2)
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
    ->Range(1024, Platform::MemIniFile::MaxNames - 1)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
