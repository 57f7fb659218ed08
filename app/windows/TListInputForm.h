#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QDialog>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace Platform {
class StringGrid;
}

// The modal name dialog: a list of existing names above an edit line. By Mode it accepts a
// new name (0), one of the listed names (1) or any text (any other value). Refused input
// replaces the dialog's contents by a message panel until its "ОК" is pressed; the dialog
// closes only with an accepted name (Accepted) or on cancel (Rejected).
//
// Use: set Mode, MustBeNonEmpty and Sort, call Init, then exec(); on Accepted, Text() is the
// name. One dialog serves every caller; the switches keep what the last caller set.
class TListInputForm : public QDialog {
    Q_OBJECT

public:
    explicit TListInputForm(QWidget* parent = nullptr);
    ~TListInputForm() override;

    enum InputMode : std::int32_t { NewName = 0, ListedName = 1 };

    std::int32_t Mode = NewName;
    bool MustBeNonEmpty = true;
    bool Sort = true;

    // With Sort set, the caller's list itself is sorted (ascending byte order) first.
    void Init(std::vector<std::string>& names, const QString& caption, const QString& text);
    // The edit line as 8-bit (UTF-8) text.
    std::string Text() const;
    // The listed names in grid order, and the selected one ("" without a selection).
    std::vector<std::string> Names() const;
    std::string SelectedName() const;
    bool IsMessageShown() const;
    QString MessageText() const;

    // Replaces the input view by the message until Button1Click.
    void ShowMessagePanel(const QString& caption, const QString& message);

    // Handlers.
    void FormResize();
    void EditChange();
    // Insert, Up and Down; whether the key was taken.
    bool EditKeyDown(int key);
    void ListDblClick();
    void BitBtn1Click();
    void Button1Click();

    Platform::StringGrid* List;
    QWidget* Panel1;
    QLineEdit* Edit;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QWidget* Panel2;
    QLabel* MessageLabel;
    QPushButton* Button1;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The row's name; "" outside the list.
    std::string NameAt(int row) const;

    // The window while the message panel is shown.
    QRect SavedGeometry;
    QString SavedCaption;
    bool MessageShown = false;
};
