/*
 * Feeds stored fuzz inputs back through their targets as ordinary tests, then checks the text form
 * of registries in which exported networks are kept. Each replay test passes a directory name and
 * the matching target to one helper and requires at least one file to have run. The registry tests
 * write a tree, read it and write it again, so reader and writer are checked against each other.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/RegistryText.h"
#include "kernel/NEnvironment.h"
#include "kernel/NModel.h"
#include "kernel/NStorage.h"
#include "models/control/NProgramLibraries.h"
#include "models/pulse/life/NLifeNetworkBuilder.h"

namespace {

using Target = int (*)(const std::uint8_t*, std::size_t);

// Runs every seed and every input that once crashed a fuzz target through it again.
int Replay(const char* name, Target target)
{
    int replayed = 0;
    for (const char* set : {"corpus", "regressions"}) {
        const auto dir = std::filesystem::path(LIFENET_FUZZ_DIR) / set / name;
        // Either directory may be absent; if both are, the count stays 0 and the calling test
        // fails instead of passing without input.
        if (!std::filesystem::is_directory(dir))
            continue;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            // Binary mode keeps bytes such as CR LF intact. An empty file reaches the target with
            // size 0 and possibly a null pointer.
            const std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
            target(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    return replayed;
}

TEST(FuzzReplay, TextForms) { EXPECT_GT(Replay("FuzzTextForms", FuzzTextForms), 0); }
TEST(FuzzReplay, ByteQueue) { EXPECT_GT(Replay("FuzzByteQueue", FuzzByteQueue), 0); }
TEST(FuzzReplay, IniFile) { EXPECT_GT(Replay("FuzzIniFile", FuzzIniFile), 0); }
TEST(FuzzReplay, GeneratorTable) { EXPECT_GT(Replay("FuzzGeneratorTable", FuzzGeneratorTable), 0); }
TEST(FuzzReplay, RegistryImport) { EXPECT_GT(Replay("FuzzRegistryImport", FuzzRegistryImport), 0); }
TEST(FuzzReplay, ClassifierFile) { EXPECT_GT(Replay("FuzzClassifierFile", FuzzClassifierFile), 0); }
TEST(FuzzReplay, ReadBmp) { EXPECT_GT(Replay("FuzzReadBmp", FuzzReadBmp), 0); }

// The seeds are exported trees kept as text: the text must give back the tree it came from.
TEST(FuzzRegistryText, ExportedNetworkReadsBackAsTheSameText)
{
    using namespace GLIMO;
    NStorage storage;
    // Locals are destroyed in reverse order, so the environment goes before the libraries and the
    // storage attached to it.
    NProgramLibraries libraries;
    NEnvironment environment;
    environment.AttachStorage(&storage);
    ASSERT_TRUE(LoadProgramLibraries(environment, libraries));
    ASSERT_NE(CreateLifeNetwork(environment, LifeNetworkOptions{}), nullptr);
    Utilities::UClassRegistry exported;
    ASSERT_TRUE(environment.GetModel()->ExportToRegistry(&exported));
    const std::string text = FuzzRegistryText::Write(exported);

    Utilities::UClassRegistry read;
    EXPECT_EQ(FuzzRegistryText::Read(text, read), 0);
    EXPECT_EQ(FuzzRegistryText::Write(read), text);
}

TEST(FuzzRegistryText, EscapedFieldsAndBadLines)
{
    Utilities::UClassRegistry tree;
    // The six rejected lines are orphan (no component yet), lost (no section yet), the one without
    // an equals sign, the path with an empty part, and the section and key under that path, which
    // must not land in the previous component.
    const std::string text =
        "orphan=1\n"
        "[A: X]\n"
        "lost=1\n"
        "{S}\n"
        "k\\=ey=line\\none\\\\two=3\r\n"
        "no equals\n"
        "[A: X..B]\n"
        "{S}\n"
        "gone=1\n"
        "[A: X.C: Y]\n"
        "# comment\n"
        "{}\n"
        "=\n";
    EXPECT_EQ(FuzzRegistryText::Read(text, tree), 6);
    Utilities::UClassRegistry* a = tree.Find("A: X");
    ASSERT_NE(a, nullptr);
    // The first unescaped equals sign splits the line, so a later one belongs to the value; the CR
    // before the line end is dropped.
    EXPECT_EQ(a->GetOwnData().at("S").at("k=ey"), "line\none\\two=3");
    ASSERT_NE(tree.Find("A: X.C: Y"), nullptr);
    EXPECT_EQ(tree.Find("A: X.C: Y")->GetOwnData().at("").at(""), "");
    EXPECT_EQ(FuzzRegistryText::Write(tree),
              "[A: X]\n{S}\nk\\=ey=line\\none\\\\two=3\n[A: X.C: Y]\n{}\n=\n");

    // Keys that look like the other kinds of line come back as keys.
    Utilities::UClassRegistry odd;
    Utilities::URegData& keys = odd.Add("N")->GetOwnData()["S"];
    keys["#k"] = "1";
    keys["[k]"] = "2";
    keys["{k}"] = "3";
    const std::string text2 = FuzzRegistryText::Write(odd);
    Utilities::UClassRegistry back;
    EXPECT_EQ(FuzzRegistryText::Read(text2, back), 0);
    EXPECT_EQ(FuzzRegistryText::Write(back), text2);
    ASSERT_NE(back.Find("N"), nullptr);
    EXPECT_EQ(back.Find("N")->GetOwnData().at("S"), keys);
}

}  // namespace
