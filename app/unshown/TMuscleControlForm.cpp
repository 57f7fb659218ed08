/*
 * Builds a panel of sliders, edits and check boxes that write straight into the components of a
 * muscle control network. Data runs one way: a slider puts its position as text into its edit, the
 * changed text fires the edit's handler, and that handler parses it and writes it to the model
 * object. Typing enters the same path halfway and leaves the slider where it was. The check boxes
 * link and unlink network paths, and the last edit sets one coefficient on synapses across the
 * net. The model pointers start null, and handlers test them before writing.
 */
#include "app/unshown/TMuscleControlForm.h"

#include <algorithm>
#include <sstream>
#include <string_view>
#include <typeinfo>
#include <vector>

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QVBoxLayout>

#include "app/platform/Application.h"
#include "app/platform/NumberConversion.h"
#include "kernel/NANet.h"
#include "kernel/NNeuron.h"
#include "models/pulse/muscles/NMuscle.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "models/pulse/parts/NPulseSynapse.h"

namespace {

constexpr int Columns = 3;

// Matches float exactly; a property that holds a double or an int does not count.
bool HoldsFloat(const Utilities::UIProperty& property)
{
    return property.GetValueType() == typeid(float);
}

float EditNumber(const QLineEdit* edit)
{
    // A bad text raises the conversion error the application shows.
    return static_cast<float>(Platform::StrToFloat(edit->text().toStdString()));
}

// The value goes in as text through LoadText, because the parameter is known here only by its name
// and not as a typed member. A null component, or one without a float parameter, gets nothing
// written.
void WriteFirstFloat(GLIMO::NAContainer* component, float value)
{
    if (component == nullptr)
        return;
    const std::string name = TMuscleControlForm::FirstFloatParameter(*component);
    if (name.empty())
        return;
    std::istringstream text(Platform::FloatToStr(value));
    component->FindParameter(name)->LoadText(text);
}

// A slider holds whole numbers only, so fractional ranges are counted in hundredths: position 37
// gives 0.37 with hundredths and 37 without.
QString PositionText(const QSlider* trackBar, bool hundredths)
{
    const int position = trackBar->value();
    return QString::fromStdString(hundredths ? Platform::FloatToStr(position * 0.01)
                                             : Platform::IntToStr(position));
}

}  // namespace

TMuscleControlForm::TMuscleControlForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("MuscleControlForm"));
    setWindowTitle(QStringLiteral("MuscleControlForm"));
    auto* grid = new QGridLayout(this);

    using F = TMuscleControlForm;
    // Each call fills the two control members it is given by reference. The order of the calls is
    // also the order on screen, as the grid is filled below in order of creation.
    AddTrackGroup(QStringLiteral(" Амплитуда афферетного входа 1"), 0, 100, Afferent1TrackBar,
                  AfferentEdit1, &F::Afferent1TrackBarChange, &F::AfferentEdit1Change);
    AddTrackGroup(QStringLiteral(" Амплитуда афферетного входа 2"), 0, 100, Afferent2TrackBar,
                  AfferentEdit2, &F::Afferent2TrackBarChange, &F::AfferentEdit2Change);
    AddTrackGroup(QStringLiteral(" Частота генератора, Гц "), 0, 300, Afferent3TrackBar,
                  AfferentEdit3, &F::Afferent3TrackBarChange, &F::AfferentEdit3Change);
    AddTrackGroup(QStringLiteral(" Масса нагрузки мышцы 1 "), 1, 100, MuscleMassTrackBar1,
                  MuscleMassEdit1, &F::MuscleMassTrackBar1Change, &F::MuscleMassEdit1Change);
    AddTrackGroup(QStringLiteral(" Масса нагрузки мышцы 2 "), 1, 100, MuscleMassTrackBar2,
                  MuscleMassEdit2, &F::MuscleMassTrackBar2Change, &F::MuscleMassEdit2Change);
    // The slider counts hundredths here, so 1 to 1000 means 0.01 to 10.
    AddTrackGroup(QStringLiteral(" Длина мышцы 1 "), 1, 1000, LengthTrackBar1, LengthEdit1,
                  &F::LengthTrackBar1Change, &F::LengthEdit1Change);
    AddTrackGroup(QStringLiteral(" Renshow1Activator, Гц "), 0, 300, Renshow1ActivatorTrackBar,
                  Renshow1ActivatorEdit, &F::Renshow1ActivatorTrackBarChange,
                  &F::Renshow1ActivatorEditChange);
    AddTrackGroup(QStringLiteral(" Renshow1Deactivator, Гц "), 0, 300,
                  Renshow1DeactivatorTrackBar, Renshow1DeactivatorEdit,
                  &F::Renshow1DeactivatorTrackBarChange, &F::Renshow1DeactivatorEditChange);
    AddTrackGroup(QStringLiteral(" Renshow2Activator, Гц "), 0, 300, Renshow2ActivatorTrackBar,
                  Renshow2ActivatorEdit, &F::Renshow2ActivatorTrackBarChange,
                  &F::Renshow2ActivatorEditChange);
    AddTrackGroup(QStringLiteral(" Renshow2Deactivator, Гц "), 0, 300,
                  Renshow2DeactivatorTrackBar, Renshow2DeactivatorEdit,
                  &F::Renshow2DeactivatorTrackBarChange, &F::Renshow2DeactivatorEditChange);

    RenshowGroupBox = new QGroupBox(QStringLiteral(" ОС клетки Решноу "), this);
    auto* renshowLayout = new QVBoxLayout(RenshowGroupBox);
    FBRenshowCheckBox1 = new QCheckBox(QStringLiteral(" ОС 1 Вкл"), RenshowGroupBox);
    FBRenshowCheckBox2 = new QCheckBox(QStringLiteral(" ОС 2 Вкл"), RenshowGroupBox);
    renshowLayout->addWidget(FBRenshowCheckBox1);
    renshowLayout->addWidget(FBRenshowCheckBox2);
    // setChecked() in code does not emit clicked, so it would change the box without touching the
    // links.
    connect(FBRenshowCheckBox1, &QCheckBox::clicked, this,
            Platform::Guarded([this](bool) { FBRenshowCheckBox1Click(); }));
    connect(FBRenshowCheckBox2, &QCheckBox::clicked, this,
            Platform::Guarded([this](bool) { FBRenshowCheckBox2Click(); }));

    auto* ksi = new QWidget(this);
    auto* ksiLayout = new QVBoxLayout(ksi);
    ksiLayout->setContentsMargins(0, 0, 0, 0);
    ksiLayout->addWidget(new QLabel(QStringLiteral("К-т пресинаптического торможения"), ksi));
    SynapseKsiLabeledEdit = new QLineEdit(ksi);
    ksiLayout->addWidget(SynapseKsiLabeledEdit);
    // textEdited, unlike the textChanged of the other edits, does not fire for text set by code.
    connect(SynapseKsiLabeledEdit, &QLineEdit::textEdited, this,
            Platform::Guarded([this](const QString&) { SynapseKsiLabeledEditChange(); }));

    // Direct children come back in the order they were created, so the ten track groups take
    // indices 0 to 9 and RenshowGroupBox takes 10. The ksi widget is no QGroupBox and is placed
    // after the loop.
    const QList<QGroupBox*> groups = findChildren<QGroupBox*>(Qt::FindDirectChildrenOnly);
    int index = 0;
    for (QGroupBox* group : groups) {
        // Rows fill from the left: index 10 lands in row 3, column 1, and ksi, at index 11, in row
        // 3, column 2.
        grid->addWidget(group, index / Columns, index % Columns);
        ++index;
    }
    grid->addWidget(ksi, index / Columns, index % Columns);
}

TMuscleControlForm::~TMuscleControlForm() = default;

// Stores the new slider and edit through the references, so that the handlers, which read the
// members, find them. The handlers come as member pointers, which lets one method wire all the
// pairs.
void TMuscleControlForm::AddTrackGroup(const QString& caption, int minimum, int maximum,
                                       QSlider*& trackBar, QLineEdit*& edit,
                                       void (TMuscleControlForm::*trackChange)(),
                                       void (TMuscleControlForm::*editChange)())
{
    auto* group = new QGroupBox(caption, this);
    auto* layout = new QVBoxLayout(group);
    trackBar = new QSlider(Qt::Horizontal, group);
    // Set before the connection below: a minimum of 1 moves a new slider from 0 to 1, and the
    // handler would then reach for an edit that does not exist yet. The edit therefore starts
    // empty.
    trackBar->setRange(minimum, maximum);
    edit = new QLineEdit(group);
    layout->addWidget(trackBar);
    layout->addWidget(edit);
    connect(trackBar, &QSlider::valueChanged, this,
            Platform::Guarded([this, trackChange](int) { (this->*trackChange)(); }));
    // The edit writes whenever its text changes, by the user or by its track bar.
    connect(edit, &QLineEdit::textChanged, this,
            Platform::Guarded([this, editChange](const QString&) { (this->*editChange)(); }));
}

// Finds the float parameter with the lowest Id, whatever order GetParameters() yields. If Id 1 is
// an int and Ids 3 and 2 are floats, the name of Id 2 is returned.
std::string TMuscleControlForm::FirstFloatParameter(const GLIMO::NAContainer& component)
{
    std::vector<const GLIMO::NVariable*> table;
    for (const GLIMO::NVariable& variable : component.GetParameters())
        table.push_back(&variable);
    std::sort(table.begin(), table.end(),
              [](const GLIMO::NVariable* a, const GLIMO::NVariable* b) { return a->Id < b->Id; });
    // A variable without a Property is skipped before HoldsFloat would dereference it.
    for (const GLIMO::NVariable* variable : table)
        if (variable->Property != nullptr && HoldsFloat(*variable->Property))
            return std::string(variable->Name);
    return {};
}

// ---- Track bars

void TMuscleControlForm::Afferent1TrackBarChange()
{
    // setText emits textChanged only when the text differs, so a position that yields the text
    // already shown writes nothing to the model.
    AfferentEdit1->setText(PositionText(Afferent1TrackBar, true));
}

void TMuscleControlForm::Afferent2TrackBarChange()
{
    AfferentEdit2->setText(PositionText(Afferent2TrackBar, true));
}

void TMuscleControlForm::Afferent3TrackBarChange()
{
    // The position is taken over unscaled: 150 on the slider is a frequency of 150.
    AfferentEdit3->setText(PositionText(Afferent3TrackBar, false));
}

void TMuscleControlForm::MuscleMassTrackBar1Change()
{
    MuscleMassEdit1->setText(PositionText(MuscleMassTrackBar1, false));
}

void TMuscleControlForm::MuscleMassTrackBar2Change()
{
    MuscleMassEdit2->setText(PositionText(MuscleMassTrackBar2, false));
}

void TMuscleControlForm::LengthTrackBar1Change()
{
    // Position 250 puts 2.5 into the edit.
    LengthEdit1->setText(PositionText(LengthTrackBar1, true));
}

void TMuscleControlForm::Renshow1ActivatorTrackBarChange()
{
    Renshow1ActivatorEdit->setText(PositionText(Renshow1ActivatorTrackBar, false));
}

void TMuscleControlForm::Renshow1DeactivatorTrackBarChange()
{
    Renshow1DeactivatorEdit->setText(PositionText(Renshow1DeactivatorTrackBar, false));
}

void TMuscleControlForm::Renshow2ActivatorTrackBarChange()
{
    Renshow2ActivatorEdit->setText(PositionText(Renshow2ActivatorTrackBar, false));
}

void TMuscleControlForm::Renshow2DeactivatorTrackBarChange()
{
    Renshow2DeactivatorEdit->setText(PositionText(Renshow2DeactivatorTrackBar, false));
}

// ---- Edits

void TMuscleControlForm::AfferentEdit1Change()
{
    // The pointer is tested before the text is parsed, so without a model object even a bad text
    // raises no error. The other edit handlers keep this order.
    if (Afferent1)
        WriteFirstFloat(Afferent1, EditNumber(AfferentEdit1));
}

void TMuscleControlForm::AfferentEdit2Change()
{
    if (Afferent2)
        WriteFirstFloat(Afferent2, EditNumber(AfferentEdit2));
}

void TMuscleControlForm::AfferentEdit3Change()
{
    // Frequency is a typed member, so no search for a float parameter is needed.
    if (Generator)
        Generator->Frequency = EditNumber(AfferentEdit3);
}

void TMuscleControlForm::MuscleMassEdit1Change()
{
    if (Muscle1)
        Muscle1->Mass = EditNumber(MuscleMassEdit1);
}

void TMuscleControlForm::MuscleMassEdit2Change()
{
    if (Muscle2)
        Muscle2->Mass = EditNumber(MuscleMassEdit2);
}

void TMuscleControlForm::LengthEdit1Change()
{
    // Length1 is held as a general NAContainer, so the value goes to its first float parameter, as
    // with the afferents.
    if (Length1)
        WriteFirstFloat(Length1, EditNumber(LengthEdit1));
}

void TMuscleControlForm::Renshow1ActivatorEditChange()
{
    // The conversion runs before the assignment, so a text that raises an error leaves the old
    // frequency in place.
    if (Renshow1Activator)
        Renshow1Activator->Frequency = EditNumber(Renshow1ActivatorEdit);
}

void TMuscleControlForm::Renshow1DeactivatorEditChange()
{
    if (Renshow1Deactivator)
        Renshow1Deactivator->Frequency = EditNumber(Renshow1DeactivatorEdit);
}

void TMuscleControlForm::Renshow2ActivatorEditChange()
{
    if (Renshow2Activator)
        Renshow2Activator->Frequency = EditNumber(Renshow2ActivatorEdit);
}

void TMuscleControlForm::Renshow2DeactivatorEditChange()
{
    if (Renshow2Deactivator)
        Renshow2Deactivator->Frequency = EditNumber(Renshow2DeactivatorEdit);
}

// ---- Renshaw feedback and inhibition

void TMuscleControlForm::SwitchFeedback(bool on, const char* from, const char* motoneuron,
                                        const char* afferent)
{
    if (!ControlNet)
        return;
    // One source is linked to, or cut from, both targets, so the two links follow a single check
    // box.
    for (const char* to : {motoneuron, afferent}) {
        if (on)
            ControlNet->LinkByPath(from, 0, to, 0);
        else
            ControlNet->UnlinkByPath(from, 0, to, 0);
    }
}

void TMuscleControlForm::FBRenshowCheckBox1Click()
{
    // The box has already changed state when clicked arrives, so isChecked() gives the new
    // setting.
    SwitchFeedback(FBRenshowCheckBox1->isChecked(), "Renshow1.LTZone",
                   "Motoneuron1.PNeuronMembrane.NegChannel.Synapse2",
                   "PostAfferent11.PNeuronMembrane.NegChannel.Synapse");
}

void TMuscleControlForm::FBRenshowCheckBox2Click()
{
    // The same pair of links for the second side, from Renshow2 to Motoneuron2 and PostAfferent21.
    SwitchFeedback(FBRenshowCheckBox2->isChecked(), "Renshow2.LTZone",
                   "Motoneuron2.PNeuronMembrane.NegChannel.Synapse2",
                   "PostAfferent21.PNeuronMembrane.NegChannel.Synapse");
}

void TMuscleControlForm::SynapseKsiLabeledEditChange()
{
    if (!ControlNet)
        return;
    // Parsed once, before the loops, so a bad text stops here with no synapse changed.
    const float value = EditNumber(SynapseKsiLabeledEdit);
    for (std::uint32_t i = 0; i < ControlNet->ChildCount(); ++i) {
        auto* neuron = dynamic_cast<GLIMO::NNeuron*>(ControlNet->ChildAt(i));
        // Children of the net that are not neurons are passed over.
        if (neuron == nullptr)
            continue;
        for (const char* path : {"PNeuronMembrane.NegChannel", "PNeuronMembrane.PosChannel"}) {
            const GLIMO::NAContainer* channel = neuron->ChildByPath(path);
            // A neuron may lack either channel; the one it has is still handled.
            if (channel == nullptr)
                continue;
            // Only synapses directly inside the channel are set; its other children fail the cast
            // and stay as they are.
            for (std::uint32_t j = 0; j < channel->ChildCount(); ++j)
                if (auto* synapse = dynamic_cast<GLIMO::NPulseSynapse*>(channel->ChildAt(j)))
                    synapse->InhibitionCoeff = value;
        }
    }
}
