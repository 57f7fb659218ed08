/*
 * Puts a tool bar above a chart frame in a window of its own. Two of the buttons pass straight on
 * to WatchFrame, which does the work of managing series and saving the picture. The third renames
 * the window through a dialog handed in from outside, and is the only one that depends on that
 * dialog.
 */
#include "app/unshown/TWatchWindowForm.h"

#include <string>
#include <vector>

#include <QAction>
#include <QDialog>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include "app/windows/TListInputForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/platform/Application.h"

namespace {

constexpr int ClientWidth = 640;
constexpr int ClientHeight = 420;

}  // namespace

TWatchWindowForm::TWatchWindowForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("WatchWindowForm"));
    setWindowTitle(QStringLiteral("Окно наблюдения"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    QStyle* look = style();
    ToolButton1 = ToolBar1->addAction(look->standardIcon(QStyle::SP_FileDialogDetailedView),
                                      QStringLiteral("Управление сериями данных"));
    ToolButton2 = ToolBar1->addAction(look->standardIcon(QStyle::SP_FileDialogContentsView),
                                      QStringLiteral("Изменить имя окна"));
    // The separator is kept in a member like the buttons but gets no tooltip and no handler.
    ToolButton3 = ToolBar1->addSeparator();
    ToolButton4 = ToolBar1->addAction(look->standardIcon(QStyle::SP_DialogSaveButton),
                                      QStringLiteral("Сохранить график в файл"));
    for (QAction* button : {ToolButton1, ToolButton2, ToolButton4})
        button->setToolTip(button->text());
    connect(ToolButton1, &QAction::triggered, this,
            Platform::Guarded([this](bool) { ToolButton1Click(); }));
    connect(ToolButton2, &QAction::triggered, this,
            Platform::Guarded([this](bool) { ToolButton2Click(); }));
    connect(ToolButton4, &QAction::triggered, this,
            Platform::Guarded([this](bool) { ToolButton4Click(); }));

    WatchFrame = new TWatchFrame(this);
    WatchFrame->setObjectName(QStringLiteral("WatchFrame"));
    layout->addWidget(ToolBar1);
    // The stretch factor of 1 gives the frame the height that the tool bar leaves over.
    layout->addWidget(WatchFrame, 1);
    resize(ClientWidth, ClientHeight);
}

TWatchWindowForm::~TWatchWindowForm() = default;

void TWatchWindowForm::ToolButton1Click()
{
    WatchFrame->ShowSeriesControl();
}

void TWatchWindowForm::ToolButton2Click()
{
    if (ListInput == nullptr)
        return;
    // The dialog is not this window's own, so its options are set again on each click, before Init
    // and exec.
    ListInput->Mode = TListInputForm::NewName;
    ListInput->MustBeNonEmpty = true;
    ListInput->Sort = false;
    std::vector<std::string> names;
    ListInput->Init(names, QStringLiteral("Список имен открытых окно наблюдения"), QString());
    // exec() blocks until the dialog closes; a result other than Accepted leaves the title as it
    // was.
    if (ListInput->exec() == QDialog::Accepted)
        setWindowTitle(QString::fromStdString(ListInput->Text()));
}

void TWatchWindowForm::ToolButton4Click()
{
    WatchFrame->SavePicture();
}
