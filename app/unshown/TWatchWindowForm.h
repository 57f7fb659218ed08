#pragma once

#include <QWidget>

class QToolBar;
class QAction;
class TListInputForm;
class TWatchFrame;

// A free-standing chart window: the chart frame under a tool bar that opens the frame's series
// manager, renames the window and saves the chart as a picture.
class TWatchWindowForm : public QWidget {
    Q_OBJECT

public:
    explicit TWatchWindowForm(QWidget* parent = nullptr);
    ~TWatchWindowForm() override;

    // The dialog that asks for the new name, created after this window; not owned, it must
    // outlive the window. Without one renaming does nothing.
    void SetListInputForm(TListInputForm* listInput) { ListInput = listInput; }

    void ToolButton1Click();  // "Управление сериями данных"
    void ToolButton2Click();  // "Изменить имя окна"
    void ToolButton4Click();  // "Сохранить график в файл"

    TWatchFrame* WatchFrame;
    QToolBar* ToolBar1;
    QAction* ToolButton1;
    QAction* ToolButton2;
    QAction* ToolButton3;
    QAction* ToolButton4;

private:
    TListInputForm* ListInput = nullptr;
};
