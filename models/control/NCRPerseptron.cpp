#include "models/control/NCRPerseptron.h"

#include <algorithm>
#include <string>
#include <chrono>
#include <cmath>

#include "models/control/NCRNames.h"

namespace GLIMO {

namespace {
// The activation's slope, fixed for the class.
constexpr float Slope = 1.0f;
}  // namespace

NCRPerseptron::NCRPerseptron(const std::string& name)
    : NACRClassifier(name),
      Random(static_cast<std::uint32_t>(
          std::chrono::high_resolution_clock::now().time_since_epoch().count()))
{
}

NCRPerseptron::~NCRPerseptron() = default;

std::unique_ptr<NAContainer> NCRPerseptron::CreateSame(const std::string& name) const
{
    return std::make_unique<NCRPerseptron>(name);
}

bool NCRPerseptron::CopyParametersInto(NAContainer* target) const
{
    if (!NACRClassifier::CopyParametersInto(target))
        return false;
    if (auto* perseptron = dynamic_cast<NCRPerseptron*>(target))
        perseptron->NumInputs = NumInputs.Value();
    return true;
}

float NCRPerseptron::Activation(float x)
{
    const float ax = Slope * x;
    if (ax > 1000.0f)
        return 0.5f;
    if (ax < -1000.0f)
        return -0.5f;
    return 1.0f / (1.0f + std::exp(-ax)) - 0.5f;
}

// ---------------------------------------------------------------------------------------------
// Setters

bool NCRPerseptron::SetNumLayers(std::uint32_t value)
{
    SetReady(false);
    if (value < 2 || value > MaxLayers) {
        ExplainRefusal("должно быть целым от 2 до " + std::to_string(MaxLayers));
        return false;
    }
    NumInputs.Value().resize(value, 0u);
    return true;
}

bool NCRPerseptron::SetNumInputs(const std::vector<std::uint32_t>&)
{
    // Called only for a vector that differs from the current one. The file holds it, but the
    // parameter table does not: nothing else learns of the change.
    SetReady(false);
    ModifiedFlag = true;
    return true;
}

bool NCRPerseptron::IsFileParameter(const Utilities::UIProperty& property) const
{
    return &property == &NumLayers || NACRClassifier::IsFileParameter(property);
}

bool NCRPerseptron::SetAutoSetLayerInputs(bool value)
{
    if (value)
        SetReady(false);
    return true;
}

bool NCRPerseptron::SetInputVector(const std::vector<float>& values)
{
    const std::size_t n = std::min(InputVector.size(), values.size());
    std::copy_n(values.begin(), n, InputVector.begin());
    return true;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool NCRPerseptron::OnClassifierDefaults()
{
    // Its own parameters take their declared defaults ("NumLayers" sized the input list); these
    // change the common ones and the list the parameter table does not hold.
    ResizeOutput(ClassifierOutput::Scores, 2);
    NumInputs = std::vector<std::uint32_t>{200u, 900u};
    SetRateDefaults(10.0f, 90.0f);
    AutoQualityRate = true;
    AutoAlignmentOutput = true;
    return true;
}

namespace {
// The weights of a layout of the given layer inputs and classes, bias weights included. False
// when they, with the input vector, would be more than limit floats; checked at every step, so
// that no product or sum of the counts wraps around.
bool LayoutWeights(const std::vector<std::uint32_t>& inputs, std::uint32_t classes,
                   std::uint64_t limit, std::uint64_t& weights)
{
    std::uint64_t total = inputs.empty() ? 0u : inputs[0];
    if (total > limit)
        return false;
    weights = 0;
    for (std::size_t l = 0; l < inputs.size(); ++l) {
        const std::uint64_t neurons = l + 1 < inputs.size() ? inputs[l + 1] : classes;
        const std::uint64_t each = std::uint64_t{inputs[l]} + 1u;
        if (neurons != 0 && each > (limit - total) / neurons)
            return false;
        total += neurons * each;
        weights += neurons * each;
    }
    return true;
}
}  // namespace

std::uint64_t NCRPerseptron::NeuronsOf(std::size_t layer) const
{
    const std::vector<std::uint32_t>& inputs = NumInputs.Value();
    return layer + 1 >= inputs.size() ? GetNumClasses() : inputs[layer + 1];
}

bool NCRPerseptron::OnClassifierPrepare()
{
    const std::uint32_t layers = NumLayers.Value();
    const std::uint32_t n = GetNumClasses();
    std::vector<std::uint32_t> inputs = NumInputs.Value();
    inputs.resize(layers, 0u);
    NumInputs.Value() = inputs;
    if (AutoSetLayerInputs.Value() && !KeepLayout) {
        for (std::uint32_t i = 1; i < layers; ++i)
            inputs[i] = (inputs[0] + n) / (i + 1);
        NumInputs = inputs;
    }
    // A layout larger than a list may hold comes from a mistyped value: it is not built.
    std::uint64_t weights = 0;
    if (!LayoutWeights(inputs, n, MaxListFloats, weights))
        return false;

    Weights.resize(layers);
    PreviousChanges.resize(layers);
    LayerOutputs.resize(layers);
    InputVector.resize(layers ? inputs[0] : 0u, 0.0f);
    for (std::uint32_t l = 0; l < layers; ++l) {
        const auto neurons = static_cast<std::size_t>(NeuronsOf(l));
        LayerOutputs[l].assign(neurons, 0.0f);
        Weights[l].resize(neurons);
        PreviousChanges[l].resize(neurons);
        for (std::size_t j = 0; j < neurons; ++j) {
            Weights[l][j].resize(std::size_t{inputs[l]} + 1u);
            PreviousChanges[l][j].resize(std::size_t{inputs[l]} + 1u);
        }
    }
    SetReady(true);
    ResetTraining();
    return true;
}

bool NCRPerseptron::OnResetTraining()
{
    if (!IsReady())
        return true;
    for (auto& layer : Weights) {
        for (auto& neuron : layer) {
            for (float& w : neuron)
                w = (static_cast<float>(Random() % 100u) * 0.01f - 0.5f) * 0.1f;
        }
    }
    for (auto& layer : PreviousChanges) {
        for (auto& neuron : layer)
            std::fill(neuron.begin(), neuron.end(), 0.0f);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Scoring and training

bool NCRPerseptron::CanTrain() const
{
    const NIOData* input = InputDataAt(0);
    if (!IsReady() || !input || input->ReadableFloats(InputSizeAt(0)) < InputVector.size())
        return false;
    // A value that is not finite would turn every weight it reaches into one.
    const float* x = input->GetFloats();
    return std::all_of(x, x + InputVector.size(), [](float v) { return std::isfinite(v); });
}

bool NCRPerseptron::Forward()
{
    if (!CanTrain())
        return false;
    const float* x = InputDataAt(0)->GetFloats();
    std::copy_n(x, InputVector.size(), InputVector.begin());
    const std::vector<std::uint32_t>& inputs = NumInputs.Value();
    for (std::size_t l = 0; l < Weights.size(); ++l) {
        const std::vector<float>& in = l == 0 ? InputVector : LayerOutputs[l - 1];
        const std::uint32_t n = inputs[l];
        for (std::size_t j = 0; j < Weights[l].size(); ++j) {
            const std::vector<float>& w = Weights[l][j];
            float net = 0.0f;
            for (std::uint32_t i = 0; i < n; ++i)
                net += w[i] * in[i];
            net -= 0.5f * w[n];
            LayerOutputs[l][j] = Activation(net);
        }
    }
    return true;
}

bool NCRPerseptron::OnClassify()
{
    if (!Forward())
        return false;
    const std::uint32_t n = GetNumClasses();
    if (n == 0 || LayerOutputs.empty())
        return true;
    const std::vector<float>& last = LayerOutputs.back();
    float* out = ScoreValues();
    if (out && last.size() >= n)
        std::copy_n(last.begin(), n, out);
    return true;
}

float NCRPerseptron::OnTrainStep(std::uint32_t classIndex)
{
    if (!IsReady() || !Forward() || Weights.empty())
        return 0.0f;
    const std::size_t layers = Weights.size();
    const std::vector<std::uint32_t>& inputs = NumInputs.Value();
    const float rate = TrainingRate.Value();
    const float moment = Moment.Value();

    const std::vector<float>& outputs = LayerOutputs.back();
    std::vector<float> err(outputs.size());
    float error = 0.0f;
    for (std::size_t j = 0; j < outputs.size(); ++j) {
        const float target = j == classIndex ? 0.5f : -0.5f;
        err[j] = outputs[j] - target;
        error += err[j] * err[j];
    }
    std::vector<float> above;
    std::vector<std::vector<float>> weightsAbove;
    for (std::size_t l = layers; l-- > 0;) {
        std::vector<std::vector<float>>& w = Weights[l];
        if (l + 1 < layers) {
            // Back-propagated through the weights above as they were before this step, times
            // the activation's derivative at the neuron's output.
            err.assign(w.size(), 0.0f);
            for (std::size_t d = 0; d < w.size(); ++d) {
                for (std::size_t k = 0; k < weightsAbove.size(); ++k)
                    err[d] += weightsAbove[k][d] * above[k];
                const float o = LayerOutputs[l][d];
                err[d] *= (0.5f + o) * (0.5f - o);
            }
        }
        if (l > 0)
            weightsAbove = w;
        const std::vector<float>& in = l == 0 ? InputVector : LayerOutputs[l - 1];
        const std::uint32_t n = inputs[l];
        for (std::size_t d = 0; d < w.size(); ++d) {
            const float e = err[d] * Slope;
            std::vector<float>& prev = PreviousChanges[l][d];
            for (std::uint32_t i = 0; i < n; ++i) {
                const float change = -rate * e * in[i] + moment * prev[i];
                w[d][i] += change;
                prev[i] = change;
            }
            const float change = rate * e * 0.5f + moment * prev[n];
            w[d][n] += change;
            prev[n] = change;
        }
        above = err;
    }
    return 0.5f * error;
}

// ---------------------------------------------------------------------------------------------
// The classifier file

bool NCRPerseptron::OnSaveData(NCRFileWriter& writer) const
{
    const std::uint32_t layers = NumLayers.Value();
    const std::uint32_t n = GetNumClasses();
    if (layers < 2 || n < 2 || NumInputs.Value().size() != layers || Weights.size() != layers)
        return false;
    writer.Write(layers);
    writer.Write(n);
    for (std::uint32_t inputs : NumInputs.Value())
        writer.Write(inputs);
    for (const auto& layer : Weights) {
        for (const auto& neuron : layer)
            writer.WriteFloats(neuron);
    }
    return true;
}

std::function<void()> NCRPerseptron::OnLoadData(NCRFileReader& reader)
{
    std::uint32_t layers = 0;
    std::uint32_t n = 0;
    // A layout the layer count's setter refuses cannot be applied.
    if (!reader.Read(layers) || !reader.Read(n) || layers < 2 || layers > MaxLayers || n < 2 ||
        n > MaxClasses)
        return {};
    if (std::uint64_t{layers} * 4u > reader.Remaining())
        return {};
    std::vector<std::uint32_t> inputs(layers);
    for (std::uint32_t& count : inputs) {
        if (!reader.Read(count))
            return {};
    }
    // The layout is one the prepare builds, and all its weights are in the file.
    std::uint64_t count = 0;
    if (!LayoutWeights(inputs, n, MaxListFloats, count) || count * 4u > reader.Remaining())
        return {};
    std::vector<std::vector<std::vector<float>>> weights(layers);
    for (std::uint32_t l = 0; l < layers; ++l) {
        const std::uint32_t neurons = l + 1 < layers ? inputs[l + 1] : n;
        weights[l].resize(neurons);
        for (std::vector<float>& neuron : weights[l]) {
            if (!reader.ReadFloats(inputs[l] + 1u, neuron))
                return {};
        }
    }
    return [this, layers, n, inputs, weights = std::move(weights)]() mutable {
        NumLayers = layers;
        ResizeOutput(ClassifierOutput::Scores, n);
        NumInputs = inputs;
        // The file does not hold "AutoSetLayerInputs": its layout is applied as it stands. A
        // prepare resets the training, which would lose what the common part just read.
        const std::int32_t presentations = NumTrainSamples.Value();
        const std::vector<float> maxRates = MaxQualityRate.Value();
        KeepLayout = true;
        Prepare();
        KeepLayout = false;
        NumTrainSamples.UncheckedValue() = presentations;
        MaxQualityRate.UncheckedValue() = maxRates;
        Weights = std::move(weights);
    };
}

}  // namespace GLIMO
