#pragma once

#include <optional>

#include <QLineEdit>
#include <QString>

// An edit that holds a number a model parameter takes at every change. Text that does not
// read as a 32-bit float is marked and changes nothing; the user is told once, when the
// editing ends (Enter, or leaving the edit), not at every keystroke of a number half typed.
class TFloatEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TFloatEdit(const QString& text, QWidget* parent = nullptr);
    ~TFloatEdit() override;

    // The text as a number, in the user's decimal separator or with '.'; none for text that
    // is no number or lies beyond the float range.
    std::optional<float> Value() const;
    static std::optional<float> ReadFloat(const QString& text);
    // The user's form of a number, fixed-point with the given precision and decimals.
    static QString FormatFixed(double value, int precision, int digits);

    // Shows the message on bad text, once for each text; false when the text is bad.
    bool ReportBadText();
    static QString BadTextMessage(const QString& text);
    // The owner tells the user of bad text itself, in its own message, when the editing ends.
    void LeaveReportsToOwner() { OwnerReports = true; }

private:
    void Mark();

    bool OwnerReports = false;

    // The bad text the user was last told about.
    std::optional<QString> Reported;
};
