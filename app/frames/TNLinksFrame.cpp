/*
 * Edits the links of a net by taking the selected rows of three lists as arguments. Item paths and
 * input or output numbers are read back from the cells as text, so the column numbers used here
 * must match what the lists write. Creating a link first looks for another item already read by
 * the input, then asks the net, and explains a refusal to the user. After either button's call to
 * the net only the list of links is filled again. SetNet gives the frame and its lists the same
 * pointer.
 */
#include "app/frames/TNLinksFrame.h"

#include <cstdint>
#include <string>

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "app/frames/TNANetFrame.h"
#include "app/platform/Application.h"
#include "app/platform/NumberConversion.h"
#include "app/platform/StringGrid.h"
#include "kernel/NAConnector.h"
#include "kernel/NANet.h"

namespace {

// Only the size at the start, in pixels; a layout around the frame may change it.
constexpr int ClientWidth = 600;
constexpr int ClientHeight = 480;

// The group box owns the list and its layout stretches it to fill the box. The mode must be set
// before the first refresh, which chooses by it what to list.
TNANetFrame* MakeList(QGroupBox* group, const char* name, std::int32_t mode)
{
    auto* list = new TNANetFrame(group);
    list->setObjectName(QString::fromLatin1(name));
    list->Mode = mode;
    (new QVBoxLayout(group))->addWidget(list);
    return list;
}

// Takes the cell from the list's current row, so the result follows the user's selection.
std::string CellText(const TNANetFrame& list, int column)
{
    return list.StringGrid->Cell(column, list.StringGrid->Row()).toStdString();
}

// Why the input cannot take the link: it reads another output already (an input reads one
// output; the link there is broken first); "" when it is free or reads this item.
QString TakenInput(const GLIMO::NANet& net, const std::string& itemPath,
                   const std::string& connectorPath, std::int32_t input)
{
    // A path that leads nowhere, or to an item that is no connector, gives null here. The empty
    // answer then leaves the refusal to LinkByPath.
    const auto* connector = dynamic_cast<const GLIMO::NAConnector*>(net.ChildByPath(connectorPath));
    // The sign is tested before the cast, which would turn -1 into a huge unsigned number.
    if (connector == nullptr || input < 0 ||
        static_cast<std::uint32_t>(input) >= connector->GetNumInputs())
        return {};
    const GLIMO::CItemT read = connector->InputAt(input);
    if (read.Item == nullptr || read.Item == net.ChildByPath(itemPath))
        return {};
    return QStringLiteral("вход уже связан с выходом %1 компонента «%2», а вход читает один "
                          "выход; сначала разорвите эту связь.")
        .arg(read.Index)
        .arg(QString::fromStdString(read.Item->PathName(&net)));
}

}  // namespace

// Members are initialised in the order the header declares them, so each group box must stay
// declared before its list, and Panel1 before the buttons it is parent to. The group boxes start
// without a parent and get one when a layout or the splitter takes them in.
TNLinksFrame::TNLinksFrame(QWidget* parent)
    : QWidget(parent),
      GroupBox1(new QGroupBox(QStringLiteral(" Входы "))),
      NANetFrameInputs(MakeList(GroupBox1, "NANetFrameInputs", TNANetFrame::Inputs)),
      GroupBox2(new QGroupBox(QStringLiteral(" Выходы "))),
      NANetFrameOutputs(MakeList(GroupBox2, "NANetFrameOutputs", TNANetFrame::Outputs)),
      GroupBox3(new QGroupBox(QStringLiteral(" Связи "))),
      NANetFrameLinks(MakeList(GroupBox3, "NANetFrameLinks", TNANetFrame::Links)),
      Splitter1(new QSplitter(Qt::Vertical, this)),
      Panel1(new QWidget(this)),
      CreateLinkButton(new QPushButton(QStringLiteral("Связать"), Panel1)),
      BreakLinkButton(new QPushButton(QStringLiteral("Разорвать"), Panel1))
{
    setObjectName(QStringLiteral("NLinksFrame"));
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox2->setObjectName(QStringLiteral("GroupBox2"));
    GroupBox3->setObjectName(QStringLiteral("GroupBox3"));
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    CreateLinkButton->setObjectName(QStringLiteral("CreateLinkButton"));
    BreakLinkButton->setObjectName(QStringLiteral("BreakLinkButton"));

    // Outputs on the left, inputs on the right, each half of the width; the links below.
    auto* top = new QWidget(Splitter1);
    auto* lists = new QHBoxLayout(top);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->addWidget(GroupBox2, 1);
    lists->addWidget(GroupBox1, 1);
    Splitter1->addWidget(top);
    Splitter1->addWidget(GroupBox3);
    // Extra height is shared two to one: of 300 added pixels the upper lists get about 200 and the
    // links 100.
    Splitter1->setStretchFactor(0, 2);
    Splitter1->setStretchFactor(1, 1);
    auto* buttons = new QHBoxLayout(Panel1);
    // The empty stretch takes the spare width and pushes both buttons to the right.
    buttons->addStretch(1);
    buttons->addWidget(CreateLinkButton);
    buttons->addWidget(BreakLinkButton);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1, 1);
    layout->addWidget(Panel1);

    using Platform::Guarded;
    connect(CreateLinkButton, &QPushButton::clicked, this,
            Guarded([this] { CreateLinkButtonClick(); }));
    connect(BreakLinkButton, &QPushButton::clicked, this,
            Guarded([this] { BreakLinkButtonClick(); }));
    resize(ClientWidth, ClientHeight);
}

TNLinksFrame::~TNLinksFrame() = default;

// Each list gets the pointer and is refreshed at once, so after null none of them still holds or
// shows the old net.
void TNLinksFrame::SetNet(GLIMO::NANet* net)
{
    Net = net;
    for (TNANetFrame* list : {NANetFrameInputs, NANetFrameOutputs, NANetFrameLinks}) {
        list->Net = net;
        list->UpdateView();
    }
}

void TNLinksFrame::CreateLinkButtonClick()
{
    if (Net == nullptr)
        return;
    // Both upper lists keep the number in column 1 and the path in column 2. All four values are
    // read before the net is touched, so a failed conversion leaves it unchanged.
    const std::string itemPath = CellText(*NANetFrameOutputs, 2);
    const std::int32_t output = Platform::StrToInt(CellText(*NANetFrameOutputs, 1));
    const std::string connectorPath = CellText(*NANetFrameInputs, 2);
    const std::int32_t input = Platform::StrToInt(CellText(*NANetFrameInputs, 1));
    // A link the net refuses is not there: the list shows the net's links, and the user
    // learns why.
    const QString taken = TakenInput(*Net, itemPath, connectorPath, input);
    // The net is asked only when the input is not taken, as the second operand is skipped
    // otherwise.
    const bool linked = taken.isEmpty() && Net->LinkByPath(itemPath, output, connectorPath, input);
    NANetFrameLinks->UpdateView();
    if (linked)
        return;
    QString message = QStringLiteral("Связь выхода %1 компонента «%2» со входом %3 компонента «%4» "
                                     "не создана: ")
                          .arg(output)
                          .arg(QString::fromStdString(itemPath))
                          .arg(input)
                          .arg(QString::fromStdString(connectorPath));
    // A taken input has its own exact reason. The net answers only yes or no, so its refusal lists
    // the possible causes.
    message += !taken.isEmpty()
                   ? taken
                   : QStringLiteral("сеть её не приняла (нет такого компонента, номер выхода "
                                    "или входа вне допустимых, или входов у компонента больше "
                                    "быть не может).");
    Platform::ShowError(message);
}

void TNLinksFrame::BreakLinkButtonClick()
{
    if (Net == nullptr)
        return;
    // The links list is laid out differently: output, input, item path, connector path in columns
    // 1 to 4. A row with 0, 1, "A" and "B" breaks the link from output 0 of A to input 1 of B.
    const std::int32_t output = Platform::StrToInt(CellText(*NANetFrameLinks, 1));
    const std::int32_t input = Platform::StrToInt(CellText(*NANetFrameLinks, 2));
    Net->UnlinkByPath(CellText(*NANetFrameLinks, 3), output, CellText(*NANetFrameLinks, 4), input);
    // Refilled after the cells have been read, since the refill replaces the row they came from.
    NANetFrameLinks->UpdateView();
}
