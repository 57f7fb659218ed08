#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "models/control/NACRClassifier.h"

namespace GLIMO {

// A multilayer perceptron: fully connected layers with the activation 1 / (1 + e^-x) - 0.5,
// the last of one neuron per class, trained by back-propagation with momentum towards +0.5 for
// the presented class and -0.5 for the others. It reads the first "NumInputs"[0] values of
// input 0. Every prepare draws new weights.
class NCRPerseptron : public NACRClassifier {
public:
    static constexpr std::string_view TypeName = "GLIMO::NCRPerseptron";
    // More layers than this are refused: the count may come from typed text.
    static constexpr std::uint32_t MaxLayers = 1u << 16;

    explicit NCRPerseptron(const std::string& name);
    ~NCRPerseptron() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    // Copies carry this classifier's layer inputs, which the parameter table does not hold.
    bool CopyParametersInto(NAContainer* target) const override;

    // Copies into the input vector as many values as it holds; the next step reads input 0 again.
    bool SetInputVector(const std::vector<float>& values) override;

    // The weights are drawn from an engine seeded from the clock; a fixed seed repeats them.
    void SetRandomSeed(std::uint32_t seed) { Random.seed(seed); }

    static float Activation(float x);

    bool SetNumLayers(std::uint32_t value);
    bool SetNumInputs(const std::vector<std::uint32_t>& value);
    bool SetAutoSetLayerInputs(bool value);

    // Per layer, per neuron, the weights with the bias weight last.
    const std::vector<std::vector<std::vector<float>>>& GetWeights() const { return Weights; }
    std::vector<std::vector<std::vector<float>>>& GetWeights() { return Weights; }
    const std::vector<std::vector<std::vector<float>>>& GetPreviousChanges() const
    {
        return PreviousChanges;
    }
    const std::vector<std::vector<float>>& GetLayerOutputs() const { return LayerOutputs; }
    const std::vector<float>& GetInputVector() const { return InputVector; }

    // Its bounds stay in the setter, as even a refused count prepares the layers anew.
    NProperty<std::uint32_t, NCRPerseptron> NumLayers{
        "NumLayers", this, NDomain::Any(), 2u, &NCRPerseptron::SetNumLayers,
        "number of layers, at least 2; the layer inputs take as many entries"};
    // The inputs of each layer. The name is the connector's input count in the parameter
    // table, so this one stays out of it: the parameter tree does not show it.
    Utilities::UCProperty<std::vector<std::uint32_t>, NCRPerseptron> NumInputs{
        this, &NCRPerseptron::SetNumInputs};
    NProperty<float, NCRPerseptron> TrainingRate{"TrainingRate", this, NDomain::Positive(), 0.1f,
                                                 "learning rate of back-propagation"};
    NProperty<float, NCRPerseptron> Moment{
        "Moment", this, NDomain::Positive(), 0.5f,
        "momentum: share of a weight's last change added to its next"};
    NProperty<bool, NCRPerseptron> AutoSetLayerInputs{
        "AutoSetLayerInputs", this, NDomain::Any(), true, &NCRPerseptron::SetAutoSetLayerInputs,
        "whether the prepare derives the inputs of every layer after the first from the first's "
        "and the class count; switching it on prepares the layers anew"};

protected:
    bool OnClassifierDefaults() override;
    bool OnClassifierPrepare() override;
    bool OnClassify() override;
    std::function<void()> OnLoadData(NCRFileReader& reader) override;
    bool OnSaveData(NCRFileWriter& writer) const override;
    bool OnResetTraining() override;
    float OnTrainStep(std::uint32_t classIndex) override;
    bool CanTrain() const override;
    bool IsFileParameter(const Utilities::UIProperty& property) const override;

private:
    // Neurons of layer l: the inputs of the next layer, one per class in the last.
    std::uint64_t NeuronsOf(std::size_t layer) const;
    // Reads input 0 and runs every layer; false when not prepared or input 0 is too short.
    bool Forward();

    std::vector<std::vector<std::vector<float>>> Weights;
    std::vector<std::vector<std::vector<float>>> PreviousChanges;
    std::vector<std::vector<float>> LayerOutputs;
    std::vector<float> InputVector;
    std::mt19937 Random;
    // Set while a file's layout is applied, which the automatic layer inputs must not change.
    bool KeepLayout = false;
};

}  // namespace GLIMO
