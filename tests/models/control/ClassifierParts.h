#pragma once

#include <unistd.h>
#include <sys/fsuid.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <locale>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include <gtest/gtest.h>

#include "kernel/NADItem.h"
#include "kernel/NStorage.h"
#include "models/control/NACRClassifier.h"
#include "models/control/NCRLibrary.h"
#include "models/control/NCRNames.h"
#include "tests/FileSizeLimit.h"
#include "tests/ParameterTexts.h"
#include "tests/TempFolder.h"
#include "tests/Tolerance.h"

namespace GLIMO::test {

// A data item whose output 0 holds whatever the test writes into it; it never steps.
class Signal : public NADItem {
public:
    explicit Signal(const std::string& name, std::uint32_t elements = 1) : NADItem(name)
    {
        SetDefaults();
        ResizeOutput(0, elements);
        Prepare();
    }

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<Signal>(name);
    }

    void Set(const std::vector<float>& values)
    {
        // A prepare hands a new size to the readers.
        ResizeOutput(0, static_cast<std::uint32_t>(values.size()));
        Prepare();
        float* out = OutputAt(0)->GetFloats();
        for (float v : values)
            *out++ = v;
    }
};

// Writes preset raw scores; its training steps return preset errors. Its file block is the
// base's empty one.
class PresetClassifier : public NACRClassifier {
public:
    static constexpr std::string_view TypeName = "GLIMO::test::PresetClassifier";

    explicit PresetClassifier(const std::string& name) : NACRClassifier(name) {}

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override
    {
        return std::make_unique<PresetClassifier>(name);
    }

    std::vector<float> Scores;
    bool Classifies = true;
    std::vector<float> Errors;
    std::size_t TrainSteps = 0;

protected:
    bool OnClassifierDefaults() override { return true; }
    bool OnClassify() override
    {
        if (!Classifies)
            return false;
        float* out = ScoreValues();
        for (std::size_t k = 0; k < Scores.size() && k < GetNumClasses(); ++k)
            out[k] = Scores[k];
        return true;
    }
    float OnTrainStep(std::uint32_t) override
    {
        const float error = TrainSteps < Errors.size() ? Errors[TrainSteps] : 0.0f;
        ++TrainSteps;
        return error;
    }
};

// A prepared classifier of n classes with the common defaults.
inline std::unique_ptr<PresetClassifier> Preset(std::uint32_t n)
{
    auto c = std::make_unique<PresetClassifier>("C");
    c->SetDefaults();
    c->ResizeOutput(ClassifierOutput::Scores, n);
    c->Activity = true;
    c->Prepare();
    return c;
}

// A storage holding the classifier library, as the program's would.
struct ClassifierStorage {
    NStorage Storage;
    NCRLibrary Library;

    ClassifierStorage() { Library.LoadInto(&Storage); }

    template <class T>
    T* Make(std::string_view className)
    {
        return Storage.ObtainAs<T>(className);
    }
};

// Output element values of an item.
inline std::vector<float> Outputs(const NADItem& item, std::int32_t output)
{
    const NIOData* data = item.OutputAt(output);
    if (!data)
        return {};
    const float* v = data->GetFloats();
    return std::vector<float>(v, v + data->ReadableFloats(data->GetSize()));
}

// The bits of floats, so that equal means byte for byte.
inline std::vector<std::uint32_t> Bits(const std::vector<float>& values)
{
    std::vector<std::uint32_t> bits(values.size());
    std::memcpy(bits.data(), values.data(), values.size() * sizeof(float));
    return bits;
}

inline std::vector<unsigned char> ReadBytes(const std::string& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& file, const std::vector<unsigned char>& bytes)
{
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// While it lives, file access is checked as for an unprivileged user, so that a folder without
// write permission stops root too.
class UnprivilegedFiles {
public:
    UnprivilegedFiles()
        : Previous(static_cast<uid_t>(::setfsuid(::geteuid() == 0 ? 65534 : ::geteuid())))
    {
    }
    ~UnprivilegedFiles() { ::setfsuid(Previous); }
    UnprivilegedFiles(const UnprivilegedFiles&) = delete;
    UnprivilegedFiles& operator=(const UnprivilegedFiles&) = delete;

private:
    uid_t Previous;
};

}  // namespace GLIMO::test
