#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kernel/NADItem.h"
#include "utilities/UTypes.h"

namespace GLIMO {

// Pulse-to-analogue converter: for every input i and element j a trace rises towards the
// normalised input while it is positive and falls back otherwise, each with its own time
// constant; element j of output 0 is the gain-weighted sum of the traces j over all inputs.
// Row i of each matrix belongs to input i. Output 0's size is set from outside.
class NPac : public NADItem {
public:
    static constexpr std::string_view TypeName = "GLIMO::NPac";
    using MatrixT = std::vector<Utilities::Real>;

    explicit NPac(const std::string& name);
    ~NPac() override;

    std::unique_ptr<NAContainer> CreateSame(const std::string& name) const override;
    bool AcceptsChild(const NAContainer* component) const override;

    NCProperty<MatrixT, NPac> PulseAmplitude{"PulseAmplitude", this, NDomain::Finite(),
                                             [] { return MatrixT(4, Utilities::Real{1.0f, 1.0f}); },
                                             nullptr,
                                             "per input and element, the pulse amplitude that "
                                             "normalises the input"};
    // Refuse a positive time constant shorter than a step (see TimeConstantsFit).
    bool SetTimeConstants(const MatrixT& value);
    NCProperty<MatrixT, NPac> SecretionTC{"SecretionTC", this, NDomain::Finite(),
                                          [] { return MatrixT(4, Utilities::Real{0.05f, 0.05f}); },
                                          &NPac::SetTimeConstants,
                                          "per input and element, the time constant of the rise "
                                          "while the input is positive, s"};
    NCProperty<MatrixT, NPac> DissociationTC{"DissociationTC", this, NDomain::Finite(),
                                             [] { return MatrixT(4, Utilities::Real{0.5f, 0.5f}); },
                                             &NPac::SetTimeConstants,
                                             "per input and element, the time constant of the "
                                             "fall while the input is not positive, s"};
    NCProperty<MatrixT, NPac> Gain{"Gain", this, NDomain::Finite(),
                                   [] {
                                       return MatrixT{{30.0f, 30.0f},
                                                      {30.0f, 30.0f},
                                                      {-30.0f, -30.0f},
                                                      {-30.0f, -30.0f}};
                                   },
                                   nullptr,
                                   "per input and element, the weight of its trace in the output"};
    // The traces: state, but a parameter, so that copies and the parameter tree carry it.
    NCProperty<MatrixT, NPac> PreOutput{"PreOutput", this, NDomain::Finite(), nullptr,
                                        "per input and element, the trace; emptied at restart"};

protected:
    bool OnPrepare() override;
    bool OnRestart() override;
    bool OnStep() override;
    std::string TimeStepConflict(std::int32_t value) const override;

private:
    static bool TimeConstantsFit(const MatrixT& taus, std::int32_t timeStep);
};

}  // namespace GLIMO
