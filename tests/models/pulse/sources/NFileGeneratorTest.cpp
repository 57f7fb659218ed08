#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/models/pulse/FixedSignal.h"
#include "tests/TempFolder.h"
#include "kernel/NNet.h"
#include "kernel/NStorage.h"
#include "models/pulse/sources/NFileGenerator.h"
#include "models/pulse/NPulseNames.h"

namespace GLIMO::test {
namespace {

// The three-row example: 1 at the start, 0 from a quarter second, starting over every half.
constexpr const char* HalfSecondTable = "[0]\nv={1}\n[0.25]\nv={0}\n[0.5]\nv={0}\n";

std::unique_ptr<NFileGenerator> MakeGenerator(const std::string& file)
{
    auto generator = std::make_unique<NFileGenerator>("FileGenerator");
    generator->SetDefaults();
    generator->FileName = file;
    generator->Activity = true;
    return generator;
}

// The step (counted from 1 after a restart) whose model time first reaches time.
int StepReaching(float time, std::int32_t timeStep = DefaultTimeStep)
{
    int step = 1;
    while (static_cast<double>(step) / timeStep < static_cast<double>(time))
        ++step;
    return step;
}

TEST(NFileGenerator, RowsOfALongTablePlayOnTheStepOfTheirTime)
{
    // A play time summed in float steps of 1/10000 s stops short of 2,500 s and drifts by
    // tens of seconds before it.
    TempFolder folder;
    auto generator = MakeGenerator(folder.Write(
        "long.ini", "[0]\nv={0}\n[100]\nv={1}\n[1000]\nv={2}\n[2500]\nv={3}\n"
                    "[10000]\nv={4}\n"));
    ASSERT_EQ(generator->GetTable().RowCount(), 5u);
    std::int64_t at = 0;
    auto stepTo = [&](std::int64_t step) {
        for (; at < step; ++at)
            ASSERT_TRUE(generator->Step());
    };
    const int times[] = {100, 1000, 2500, 10000};
    for (int row = 0; row < 4; ++row) {
        const std::int64_t due = std::int64_t{times[row]} * DefaultTimeStep;
        stepTo(due - 1);
        EXPECT_EQ(OutputValue(*generator, 0), static_cast<float>(row)) << times[row] << " s";
        stepTo(due);
        EXPECT_EQ(OutputValue(*generator, 0), static_cast<float>(row + 1)) << times[row] << " s";
    }
    // The last row was played, so the table starts over.
    EXPECT_EQ(generator->GetCurrentRow(), 0u);
    EXPECT_EQ(generator->GetPlayTime(), 0.0);
}

TEST(NFileGenerator, PlayTimeKeepsTheSecondsTakenAtAnEarlierRate)
{
    TempFolder folder;
    auto generator = MakeGenerator(folder.Write("table.ini", "[0]\nv={1}\n[2]\nv={2}\n"));
    generator->TimeStep = 10;
    for (int step = 0; step < 11; ++step)
        ASSERT_TRUE(generator->Step());
    EXPECT_DOUBLE_EQ(generator->GetPlayTime(), 1.1);
    generator->TimeStep = 100;
    for (int step = 0; step < 89; ++step)
        ASSERT_TRUE(generator->Step());
    EXPECT_DOUBLE_EQ(generator->GetPlayTime(), 1.99);
    EXPECT_EQ(OutputValue(*generator, 0), 1.0f);
    ASSERT_TRUE(generator->Step());
    EXPECT_EQ(OutputValue(*generator, 0), 2.0f);
}

TEST(NFileGenerator, PlaysTheTableInTimeOrderAndStartsOver)
{
    TempFolder folder;
    auto generator = MakeGenerator(folder.Write("table.ini", HalfSecondTable));
    ASSERT_TRUE(generator->IsTableLoaded());
    const int quarter = StepReaching(0.25f);
    const int half = StepReaching(0.5f);
    // Output 0 over two rounds: 1 from the first step, 0 from the quarter-second row, and 1
    // again in the step after the half-second row.
    for (int round = 0; round < 2; ++round) {
        for (int step = 1; step <= half; ++step) {
            ASSERT_TRUE(generator->Step());
            const float expected = step < quarter ? 1.0f : 0.0f;
            ASSERT_FLOAT_EQ(OutputValue(*generator, 0), expected)
                << "round " << round << ", step " << step;
        }
        EXPECT_EQ(generator->GetCurrentRow(), 0u);
        EXPECT_EQ(generator->GetPlayTime(), 0.0);
    }

    // Without the last row the 0 lasts one step: the table starts over once it is played.
    generator->FileName = folder.Write("two.ini", "[0]\nv={1}\n[0.25]\nv={0}\n");
    for (int step = 1; step < quarter; ++step)
        ASSERT_TRUE(generator->Step());
    ASSERT_TRUE(generator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 0.0f);
    ASSERT_TRUE(generator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 1.0f);
}

TEST(NFileGenerator, RowAtTimeZeroAloneIsWrittenAtEveryStep)
{
    TempFolder folder;
    auto generator = MakeGenerator(folder.Write("table.ini", "[0]\nv={3}\n"));
    for (int step = 0; step < 5; ++step) {
        generator->OutputAt(0)->GetFloats()[0] = 9.0f;
        ASSERT_TRUE(generator->Step());
        EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 3.0f);
    }
}

TEST(NFileGenerator, RowsFillOutputsOnlyAsFarAsBothReach)
{
    TempFolder folder;
    auto generator = MakeGenerator(
        folder.Write("table.ini", "[0]\na={1,2,3}\nb={4}\nc={5,6}\n[1]\na={}\n"));
    // One element of output 0: only element 0 is written.
    ASSERT_TRUE(generator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 1.0f);

    // Two outputs of five and one elements: the row's third buffer has no output, and
    // elements past a buffer keep their values.
    generator->NumOutputs = 2u;
    generator->OutputSize = std::vector<std::uint32_t>{5, 1};
    ASSERT_TRUE(generator->Restart());
    for (std::uint32_t j = 0; j < 5; ++j)
        generator->OutputAt(0)->GetFloats()[j] = 9.0f;
    ASSERT_TRUE(generator->Step());
    const std::vector<float> first(generator->OutputAt(0)->GetFloats(),
                                   generator->OutputAt(0)->GetFloats() + 5);
    EXPECT_EQ(first, (std::vector<float>{1, 2, 3, 9, 9}));
    EXPECT_FLOAT_EQ(OutputValue(*generator, 1), 4.0f);

    // An empty buffer writes nothing.
    for (int step = 1; step < StepReaching(1.0f); ++step)
        ASSERT_TRUE(generator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 1.0f);
    EXPECT_FLOAT_EQ(OutputValue(*generator, 1), 4.0f);
}

TEST(NFileGenerator, TablesThatDoNotLoadZeroTheOutputs)
{
    TempFolder folder;
    const std::string fifo = (folder.Path / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string names[] = {
        (folder.Path / "missing.ini").string(),
        folder.Path.string(),
        fifo,
        folder.Write("long.ini", "[0]\nv={" + std::string(5000, '1') + "}\n"),
        "/dev/zero",
    };
    for (const std::string& name : names) {
        auto generator = MakeGenerator(name);
        EXPECT_FALSE(generator->IsTableLoaded()) << name;
        EXPECT_EQ(generator->FileName.Value(), name);
        for (int step = 0; step < 3; ++step) {
            generator->OutputAt(0)->GetFloats()[0] = 9.0f;
            ASSERT_TRUE(generator->Step()) << name;
            EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 0.0f) << name;
        }
    }
}

TEST(NFileGenerator, FileNameReloadsOnlyWhenItChanges)
{
    TempFolder folder;
    const std::string file = folder.Write("table.ini", "[0]\nv={1}\n");
    auto generator = MakeGenerator(file);
    folder.Write("table.ini", "[0]\nv={2}\n");
    generator->FileName = file;
    ASSERT_TRUE(generator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 1.0f);
    // Every restart reads the file again.
    ASSERT_TRUE(generator->Restart());
    ASSERT_TRUE(generator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 2.0f);
    // A new name loads its table at once.
    generator->FileName = folder.Write("other.ini", "[0]\nv={5}\n");
    ASSERT_TRUE(generator->Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 5.0f);
}

TEST(NFileGenerator, SwitchedOffGeneratorKeepsItsOutputsUntilSwitchedOn)
{
    // As a network with file sensors is built: the sample's name plus ".ini", read from the
    // current folder, the generator switched off inside a running net.
    TempFolder folder;
    folder.Write("FileGenerator.ini", "[0]\nv={1}\n[0.0002]\nv={2}\n");
    const CurrentFolder current(folder.Path);

    NStorage storage;
    auto sample = std::make_unique<NFileGenerator>("FileGenerator");
    sample->SetDefaults();
    ASSERT_TRUE(storage.RegisterClass(PulseNames::FileGeneratorClass, sample));
    auto* generator = storage.ObtainAs<NFileGenerator>(PulseNames::FileGeneratorClass);
    ASSERT_NE(generator, nullptr);
    EXPECT_EQ(generator->FileName.Value(), "FileGenerator.ini");
    generator->FileName = generator->GetName() + ".ini";
    generator->Activity = false;

    CountingNet net("Net");
    net.Activity = true;
    ASSERT_NE(net.AddChild(generator), InvalidId);
    for (int step = 0; step < 3; ++step)
        ASSERT_TRUE(net.Step());
    EXPECT_FLOAT_EQ(OutputValue(*generator, 0), 0.0f);
    EXPECT_EQ(net.Steps, 3);

    generator->Activity = true;
    const float expected[] = {1.0f, 2.0f, 1.0f, 2.0f};
    for (const float value : expected) {
        ASSERT_TRUE(net.Step());
        EXPECT_FLOAT_EQ(OutputValue(*generator, 0), value);
    }
}

}  // namespace
}  // namespace GLIMO::test
