#pragma once

#include <cstdint>
#include <string>

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QSlider;

namespace GLIMO {
class NAContainer;
class NANet;
class NMuscle;
class NPulseGenerator;
}  // namespace GLIMO

// A control panel for a motion-control network of two muscles: track bars with edits that
// write parameters of the network's components, Renshaw feedback switches and the presynaptic
// inhibition of every synapse. Nothing gives it its model objects; every handler does nothing
// while the object it writes to is not set.
class TMuscleControlForm : public QWidget {
    Q_OBJECT

public:
    explicit TMuscleControlForm(QWidget* parent = nullptr);
    ~TMuscleControlForm() override;

    // ---- Model objects; not owned.
    // Each gets its first float parameter written.
    GLIMO::NAContainer* Afferent1 = nullptr;
    GLIMO::NAContainer* Afferent2 = nullptr;
    GLIMO::NAContainer* Length1 = nullptr;
    GLIMO::NPulseGenerator* Generator = nullptr;
    GLIMO::NMuscle* Muscle1 = nullptr;
    GLIMO::NMuscle* Muscle2 = nullptr;
    GLIMO::NPulseGenerator* Renshow1Activator = nullptr;
    GLIMO::NPulseGenerator* Renshow1Deactivator = nullptr;
    GLIMO::NPulseGenerator* Renshow2Activator = nullptr;
    GLIMO::NPulseGenerator* Renshow2Deactivator = nullptr;
    GLIMO::NANet* ControlNet = nullptr;

    // The name of the first parameter, in table order, that holds a float; "" without one.
    static std::string FirstFloatParameter(const GLIMO::NAContainer& component);

    // ---- Handlers. Track bars copy their position into their edit; edits write the number.
    void Afferent1TrackBarChange();
    void Afferent2TrackBarChange();
    void Afferent3TrackBarChange();
    void MuscleMassTrackBar1Change();
    void MuscleMassTrackBar2Change();
    void LengthTrackBar1Change();
    void Renshow1ActivatorTrackBarChange();
    void Renshow1DeactivatorTrackBarChange();
    void Renshow2ActivatorTrackBarChange();
    void Renshow2DeactivatorTrackBarChange();
    void AfferentEdit1Change();
    void AfferentEdit2Change();
    void AfferentEdit3Change();
    void MuscleMassEdit1Change();
    void MuscleMassEdit2Change();
    void LengthEdit1Change();
    void Renshow1ActivatorEditChange();
    void Renshow1DeactivatorEditChange();
    void Renshow2ActivatorEditChange();
    void Renshow2DeactivatorEditChange();
    void FBRenshowCheckBox1Click();
    void FBRenshowCheckBox2Click();
    void SynapseKsiLabeledEditChange();

    // ---- Controls.
    QSlider* Afferent1TrackBar;
    QLineEdit* AfferentEdit1;
    QSlider* Afferent2TrackBar;
    QLineEdit* AfferentEdit2;
    QSlider* Afferent3TrackBar;
    QLineEdit* AfferentEdit3;
    QSlider* MuscleMassTrackBar1;
    QLineEdit* MuscleMassEdit1;
    QSlider* MuscleMassTrackBar2;
    QLineEdit* MuscleMassEdit2;
    QSlider* LengthTrackBar1;
    QLineEdit* LengthEdit1;
    QSlider* Renshow1ActivatorTrackBar;
    QLineEdit* Renshow1ActivatorEdit;
    QSlider* Renshow1DeactivatorTrackBar;
    QLineEdit* Renshow1DeactivatorEdit;
    QSlider* Renshow2ActivatorTrackBar;
    QLineEdit* Renshow2ActivatorEdit;
    QSlider* Renshow2DeactivatorTrackBar;
    QLineEdit* Renshow2DeactivatorEdit;
    QGroupBox* RenshowGroupBox;
    QCheckBox* FBRenshowCheckBox1;
    QCheckBox* FBRenshowCheckBox2;
    QLineEdit* SynapseKsiLabeledEdit;

private:
    // A group with a track bar of the range over its edit.
    void AddTrackGroup(const QString& caption, int minimum, int maximum, QSlider*& trackBar,
                       QLineEdit*& edit, void (TMuscleControlForm::*trackChange)(),
                       void (TMuscleControlForm::*editChange)());
    void SwitchFeedback(bool on, const char* from, const char* motoneuron, const char* afferent);
};
