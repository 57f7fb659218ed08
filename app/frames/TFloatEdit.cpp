/*
 * A line edit that reads its text as a float, colours its background while the text is no number,
 * and reports bad text when editing ends. Each change clears the memory of what was reported and
 * renews the mark.
 */
#include "app/frames/TFloatEdit.h"

#include <cmath>
#include <limits>
#include <string>

#include <QPalette>

#include "app/platform/Application.h"
#include "app/platform/NumberConversion.h"

namespace {

const QColor BadTextColor(0xFF, 0xD8, 0xD8);

}  // namespace

TFloatEdit::TFloatEdit(const QString& text, QWidget* parent) : QLineEdit(text, parent)
{
    // Connected first, so the mark is right before any other handler of the change runs.
    connect(this, &QLineEdit::textChanged, this, [this] {
        // Forgetting the reported text lets the same bad text be reported again after it was
        // changed and retyped.
        Reported.reset();
        Mark();
    });
    connect(this, &QLineEdit::editingFinished, this, [this] {
        if (!OwnerReports)
            ReportBadText();
    });
    Mark();
}

TFloatEdit::~TFloatEdit() = default;

std::optional<float> TFloatEdit::ReadFloat(const QString& text)
{
    const std::string bytes = text.toStdString();
    // The user's separator is tried first, then the point: where it is a comma, both "0,25" and
    // "0.25" give 0.25.
    std::optional<double> value = Platform::TryStrToFloat(bytes, Platform::UserDecimalSeparator());
    if (!value)
        value = Platform::TryStrToFloat(bytes, '.');
    // Checked while still a double, since converting a value beyond the float range, such as 1e39,
    // is undefined. Infinity and NaN are refused too.
    if (!value || !std::isfinite(*value) ||
        std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*value);
}

std::optional<float> TFloatEdit::Value() const
{
    return ReadFloat(text());
}

QString TFloatEdit::FormatFixed(double value, int precision, int digits)
{
    return QString::fromStdString(
        Platform::FloatToStrFixed(value, precision, digits, Platform::UserDecimalSeparator()));
}

QString TFloatEdit::BadTextMessage(const QString& text)
{
    return QStringLiteral("«%1» не является числом. Значение не изменено; введите число, "
                          "например %2.")
        .arg(text, FormatFixed(0.25, 2, 2));
}

bool TFloatEdit::ReportBadText()
{
    if (Value())
        return true;
    if (Reported == text())
        return false;
    // Stored before the message appears, so if showing it ends the editing once more, the second
    // call returns quietly.
    Reported = text();
    Platform::ShowError(BadTextMessage(text()));
    return false;
}

void TFloatEdit::Mark()
{
    QPalette colours = palette();
    // A default palette sets no colours of its own, so the edit goes back to the inherited ones.
    if (Value())
        colours = QPalette();
    else
        colours.setColor(QPalette::Base, BadTextColor);
    setPalette(colours);
}
