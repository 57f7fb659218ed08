/*
 * Asks for a parent path, a folder name and a picture type, and closes with acceptance only when
 * the name is usable and the user agrees to replace pictures already there. The OK button leads to
 * accept, which has ResultsFolder build the path, then has ExistingPictures look in it for files
 * with the chosen extension. A refusal at either step leaves the dialog open with its fields as
 * they were. No folder is created and no picture is written here.
 */
#include "app/windows/TSaveResultsForm.h"

#include <algorithm>

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/platform/Application.h"

namespace {

constexpr int ClientWidth = 347;
constexpr int ClientHeight = 217;
// The window's icon and buttons in its title bar.
constexpr int TitleBarRoom = 120;

}  // namespace

// Members are initialised in the order the class declares them, not in the order of this list, so
// each group box must be declared before the widgets that take it as parent.
TSaveResultsForm::TSaveResultsForm(QWidget* parent)
    : QDialog(parent, Qt::Tool),
      DirGroupBox(new QGroupBox(QStringLiteral(" Путь до папки сохранения данных "), this)),
      DirEdit(new QLineEdit(DirGroupBox)),
      BrowseDirButton(new QPushButton(QStringLiteral("Обзор"), DirGroupBox)),
      ResultsNameGroupBox(new QGroupBox(QStringLiteral(" Имя папки с результатами "), this)),
      ResultsNameComboBox(new QComboBox(ResultsNameGroupBox)),
      ImageTypeGroupBox(new QGroupBox(QStringLiteral(" Тип изображений "), this)),
      ImageTypeComboBox(new QComboBox(ImageTypeGroupBox)),
      OkButton(new QPushButton(QStringLiteral("ОК"), this)),
      CancelButton(new QPushButton(QStringLiteral("Отмена"), this))
{
    setObjectName(QStringLiteral("SaveResultsForm"));
    setWindowTitle(QStringLiteral("Сохранить результаты..."));
    setModal(true);
    DirEdit->setObjectName(QStringLiteral("DirEdit"));
    BrowseDirButton->setObjectName(QStringLiteral("BrowseDirButton"));
    ResultsNameComboBox->setObjectName(QStringLiteral("ResultsNameComboBox"));
    ResultsNameComboBox->setEditable(true);
    ImageTypeComboBox->setObjectName(QStringLiteral("ImageTypeComboBox"));
    // Extension compares the selected index with BitmapImages, so the order of these items must
    // agree with the index constants.
    ImageTypeComboBox->addItem(QStringLiteral("Точечный рисунок (BMP)"));
    ImageTypeComboBox->addItem(QStringLiteral("Windows метафайл (EMF)"));
    ImageTypeComboBox->setCurrentIndex(MetafileImages);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    OkButton->setDefault(true);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));

    auto* dirLayout = new QHBoxLayout(DirGroupBox);
    dirLayout->addWidget(DirEdit, 1);
    dirLayout->addWidget(BrowseDirButton);
    (new QVBoxLayout(ResultsNameGroupBox))->addWidget(ResultsNameComboBox);
    (new QVBoxLayout(ImageTypeGroupBox))->addWidget(ImageTypeComboBox);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DirGroupBox);
    layout->addWidget(ResultsNameGroupBox);
    layout->addWidget(ImageTypeGroupBox);
    layout->addStretch(1);
    layout->addLayout(buttons);
    resize(ClientWidth, ClientHeight);
    // Needs the title set above, as CaptionWidth measures it. A minimum above the width just given
    // to resize widens the dialog.
    setMinimumWidth(CaptionWidth());

    connect(BrowseDirButton, &QPushButton::clicked, this,
            Platform::Guarded([this] { BrowseDirButtonClick(); }));
    // accept is virtual, so the click reaches this class's override and its checks, not the base
    // version directly.
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TSaveResultsForm::~TSaveResultsForm() = default;

// The result never falls below ClientWidth. A caption of 400 pixels gives 400 + 120 = 520, while
// one of 200 gives 320 and the result is 347.
int TSaveResultsForm::CaptionWidth() const
{
    // The title bar shows the program's name after the caption, in a bold font, beside the
    // window's buttons: the dialog is at least that wide, so that the caption shows whole.
    QString caption = windowTitle();
    if (!QGuiApplication::applicationDisplayName().isEmpty())
        caption += QStringLiteral(" — ") + QGuiApplication::applicationDisplayName();
    QFont bold = font();
    bold.setBold(true);
    return std::max(ClientWidth, QFontMetrics(bold).horizontalAdvance(caption) + TitleBarRoom);
}

void TSaveResultsForm::BrowseDirButtonClick()
{
    const QString chosen = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Выберите путь для сохранения"), LastDir, QFileDialog::ShowDirsOnly);
    // An empty string means the user cancelled: the path field and the remembered starting folder
    // both stay as they are.
    if (chosen.isEmpty())
        return;
    LastDir = chosen;
    DirEdit->setText(chosen);
}

// Any selection other than the bitmap item gives .emf, including no selection at all.
QString TSaveResultsForm::Extension() const
{
    return ImageTypeComboBox->currentIndex() == BitmapImages ? QStringLiteral(".bmp")
                                                              : QStringLiteral(".emf");
}

// Only the extension now selected is looked for, so .bmp files in the folder do not count while
// metafiles are chosen. A folder that does not exist yet gives an empty list, and accept then asks
// nothing.
QStringList TSaveResultsForm::ExistingPictures(const QString& folder) const
{
    QStringList existing;
    const QDir dir(folder);
    for (const std::string& name : PictureNames) {
        const QString picture = QString::fromStdString(name) + Extension();
        if (QFileInfo::exists(dir.filePath(picture)))
            existing << picture;
    }
    return existing;
}

void TSaveResultsForm::accept()
{
    QString message;
    const std::optional<QString> folder =
        ResultsFolder(DirEdit->text(), ResultsNameComboBox->currentText(), message);
    if (!folder) {
        Platform::ShowError(message);
        // Both failures of ResultsFolder concern the name, so the focus goes to the name field and
        // the dialog stays open.
        ResultsNameComboBox->setFocus();
        return;
    }
    const QStringList existing = ExistingPictures(*folder);
    if (!existing.isEmpty()) {
        // At most five names are spelled out, to keep the question short. With 7 existing
        // pictures, five are listed and the suffix counts the other 2; with exactly 5 there is no
        // suffix.
        constexpr qsizetype Named = 5;
        QString names = existing.mid(0, Named).join(QStringLiteral(", "));
        if (existing.size() > Named)
            names += QStringLiteral(" и ещё %1").arg(existing.size() - Named);
        const QString question =
            QStringLiteral("В папке «%1» уже есть рисунки, которые будут заменены (%2 из %3): "
                           "%4.\nЗаменить их?")
                .arg(QDir::toNativeSeparators(*folder))
                .arg(existing.size())
                .arg(PictureNames.size())
                .arg(names);
        // Declining returns to the open dialog, where another folder or picture type can be
        // chosen.
        if (!Platform::Ask(question))
            return;
    }
    QDialog::accept();
}

// Fills message only when it returns no value. On success the name is joined to the path exactly
// as typed: "D:/data" and "run1" give "D:/data/run1".
std::optional<QString> TSaveResultsForm::ResultsFolder(const QString& parent, const QString& name,
                                                       QString& message)
{
    // The name is one folder inside the chosen path: separators or "." and ".." would put
    // the pictures somewhere the user did not pick.
    if (name.trimmed().isEmpty()) {
        message = QStringLiteral("Не задано имя папки с результатами.");
        return std::nullopt;
    }
    // Both slashes are refused on every platform. The dot names are compared as whole strings, so
    // "run.1" passes.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)) || name == QLatin1String(".") || name == QLatin1String("..")) {
        message = QStringLiteral("Имя папки с результатами «%1» должно быть именем одной папки, "
                                 "без разделителей пути, не «.» и не «..».")
                      .arg(name);
        return std::nullopt;
    }
    // An empty path means the current folder.
    const QDir base(parent.isEmpty() ? QDir::currentPath() : parent);
    // filePath only joins the strings and does not check that the folder exists.
    return base.filePath(name);
}
