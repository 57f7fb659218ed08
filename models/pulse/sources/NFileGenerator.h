#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kernel/NSource.h"
#include "models/pulse/sources/NGeneratorTable.h"

namespace GLIMO {

// Replays a generator table read from the file named by "FileName" (relative names from the
// current folder): at most one row per step, each once model time reaches its time, starting
// over from the first row after the last. Row buffer n goes to output n as far as both hold
// elements. Every restart reloads the file; a file that does not load leaves the table empty,
// and an empty table zeroes the outputs at every step.
class NFileGenerator : public NSource {
public:
    static constexpr std::string_view TypeName = "GLIMO::NFileGenerator";
    static constexpr std::string_view DefaultFileName = "FileGenerator.ini";

    explicit NFileGenerator(const std::string& name);
    ~NFileGenerator() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    // Keeps the new name in any case and restarts the generator, which reloads the table; the
    // result is the restart's.
    bool SetFileName(const std::string& value);

    // Whether the last restart loaded the file.
    bool IsTableLoaded() const { return TableLoaded; }
    const NGeneratorTable& GetTable() const { return Table; }
    // The next row to play; the row count when the table is empty.
    std::size_t GetCurrentRow() const { return CurrentRow; }
    // Model seconds since the table was started or last started over.
    double GetPlayTime() const;

    static std::optional<float> ReadTime(std::string_view text)
    {
        return NGeneratorTable::ReadTime(text);
    }

    NProperty<std::string, NFileGenerator> FileName{
        "FileName", this, NDomain::Any(), &NFileGenerator::SetFileName,
        "file of the generator table, a relative name from the current folder; a change "
        "reloads the table"};

protected:
    bool OnSetDefaults() override;
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;

private:
    void StartOver();

    NGeneratorTable Table;
    std::size_t CurrentRow = 0;
    // The play time as whole steps at the step rate they were taken at, plus the seconds
    // taken at earlier rates: a sum of 1 / "TimeStep" stops growing, in a float, long before
    // the last row of a long table.
    std::uint64_t PlaySteps = 0;
    std::int32_t PlayRate = 0;
    double PlayBefore = 0.0;
    bool TableLoaded = false;
};

}  // namespace GLIMO
