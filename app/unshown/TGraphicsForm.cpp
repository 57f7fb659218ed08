/*
 * Builds a top-level window whose layout, without margins, gives one label the whole client area.
 */
#include "app/unshown/TGraphicsForm.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int ClientWidth = 400;
constexpr int ClientHeight = 300;

}  // namespace

TGraphicsForm::TGraphicsForm(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("GraphicsForm"));
    setWindowTitle(QStringLiteral("GraphicsForm"));
    // Qt's widgets paint double-buffered already.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image = new QLabel(this);
    Image->setObjectName(QStringLiteral("Image"));
    // A pixmap is stretched to the label in both directions, without keeping its proportions.
    Image->setScaledContents(true);
    layout->addWidget(Image);
    resize(ClientWidth, ClientHeight);
}

TGraphicsForm::~TGraphicsForm() = default;
