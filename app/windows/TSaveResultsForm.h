#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// Asks where the result pictures go: a parent folder, the name of the results folder inside
// it, and the picture type. Shown modally by the main window's "Сохранить".
class TSaveResultsForm : public QDialog {
    Q_OBJECT

public:
    explicit TSaveResultsForm(QWidget* parent = nullptr);
    ~TSaveResultsForm() override;

    // Picture types in the order of ImageTypeComboBox.
    enum ImageType : std::int32_t { BitmapImages = 0, MetafileImages = 1 };

    // The folder picker; a confirmed folder is remembered and written into DirEdit.
    void BrowseDirButtonClick();
    const QString& GetLastDir() const { return LastDir; }

    // The pictures' names without extension, which OK checks for in the folder.
    void SetPictureNames(std::vector<std::string> names) { PictureNames = std::move(names); }
    // The pictures of these names and the chosen type that the results folder holds already.
    QStringList ExistingPictures(const QString& folder) const;
    // The extension of the chosen type, ".bmp" or ".emf".
    QString Extension() const;

    // OK: a folder name that cannot be used is told and the dialog stays open with what was
    // typed; pictures that would be replaced are named and replaced only when the user agrees.
    void accept() override;

    // The results folder: a single folder name (not empty, no path separator, not "." or
    // ".."), or nothing with the reason in the message.
    static std::optional<QString> ResultsFolder(const QString& parent, const QString& name,
                                                QString& message);

    QGroupBox* DirGroupBox;
    QLineEdit* DirEdit;
    QPushButton* BrowseDirButton;
    QGroupBox* ResultsNameGroupBox;
    QComboBox* ResultsNameComboBox;
    QGroupBox* ImageTypeGroupBox;
    QComboBox* ImageTypeComboBox;
    QPushButton* OkButton;
    QPushButton* CancelButton;

    // The width that shows the whole caption in the title bar.
    int CaptionWidth() const;

private:
    QString LastDir;
    std::vector<std::string> PictureNames;
};
