/*
 * Turns the problem a file generator's table recorded while loading into a Russian sentence for
 * the user. What words the problem, FileProblem adds the file and its folder, and the public
 * methods put the sensor names in front. An empty string means "no problem" all the way through,
 * so each step can stop on it. ReportAdded compares two such lists, taken before and after an
 * edit, and shows the lines that are new.
 */
#include "app/frames/TFileSensorReport.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <QDir>
#include <QFileInfo>

#include "app/platform/Application.h"
#include "models/pulse/sources/NFileGenerator.h"

namespace {

using GLIMO::NGeneratorTable;
using Kind = NGeneratorTable::ProblemKindT;

// The line as it stands, with bytes that are no printable ASCII shown as \xNN: a file of
// random bytes is shown readably, never as broken text.
QString LineText(const std::string& line)
{
    QString text;
    for (const char c : line) {
        // Where char is signed, a byte such as 0xE9 would be negative and not print as its two hex
        // digits; as unsigned it gives \xe9, and a tab gives \x09.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return QStringLiteral("«") + text + QStringLiteral("»");
}

QString ErrorText(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("файла нет");
    case EACCES:
    case EPERM:
        return QStringLiteral("нет прав на чтение");
    default:
        // strerror answers in the encoding of the C locale, hence the local 8-bit conversion.
        return QStringLiteral("ошибка чтения: ") + QString::fromLocal8Bit(std::strerror(error));
    }
}

QString What(const NGeneratorTable::ProblemT& problem)
{
    // The quoted text goes in with the last arg, so a "%1" inside the file's line is not taken for
    // a placeholder.
    const QString line = QStringLiteral("строка %1 %2").arg(problem.Line).arg(LineText(problem.Text));
    switch (problem.Kind) {
    case Kind::None:
        return {};
    case Kind::Unreadable:
        return ErrorText(problem.Error);
    case Kind::NotRegular:
        return QStringLiteral("это не обычный файл (канал, устройство или папка)");
    case Kind::TooLarge:
        // The shift by 20 divides by 1048576: a limit of 4194304 would be shown as 4.
        return QStringLiteral("файл больше %1 МБ").arg(NGeneratorTable::MaxFileSize >> 20);
    case Kind::LineTooLong:
        return QStringLiteral("строка %1 длиннее %2 знаков")
            .arg(problem.Line)
            .arg(NGeneratorTable::MaxLineLength);
    case Kind::TooMuch:
        return QStringLiteral("таблица больше допустимой (разделов, ключей или чисел)");
    case Kind::UnknownLine:
        return line + QStringLiteral(" не раздел [время] и не ключ=значение; пропущена");
    case Kind::NotATime:
        return line + QStringLiteral(": имя раздела не число (время); раздел пропущен");
    case Kind::BadList:
        return line + QStringLiteral(": список не закрыт «}» или не из чисел; взято прочитанное "
                                     "до ошибки");
    case Kind::NoRows:
        return QStringLiteral("нет ни одного раздела [время]; датчик выдаёт 0");
    }
    // Reached by a kind without a case above. Callers read the empty text as "no problem", so a
    // new kind needs its own case to be reported.
    return {};
}

// The generator's problem without its name: the file, its folder and what was refused.
QString FileProblem(const GLIMO::NFileGenerator& generator)
{
    const NGeneratorTable::ProblemT& problem = generator.GetTable().GetProblem();
    QString what = What(problem);
    if (what.isEmpty())
        return {};
    // A single skipped line gets no count; with three, the text ends in "(пропущено строк: 3)".
    if (problem.SkippedLines > 1)
        what += QStringLiteral(" (пропущено строк: %1)").arg(problem.SkippedLines);
    const QString name = QString::fromStdString(generator.FileName.Value());
    // A relative name is resolved against the current folder, while an absolute one keeps its own,
    // so the message names the folder really meant.
    const QFileInfo file(QDir::current(), name);
    // One arg call with three strings replaces them in a single pass; chained calls would also
    // replace a "%2" that is part of a file name.
    return QStringLiteral("файл «%1» в папке «%2»: %3")
        .arg(name, QDir::toNativeSeparators(file.absolutePath()), what);
}

}  // namespace

QString TFileSensorReport::Problem(const GLIMO::NAContainer& component)
{
    const auto* generator = dynamic_cast<const GLIMO::NFileGenerator*>(&component);
    const QString problem = generator != nullptr ? FileProblem(*generator) : QString();
    if (problem.isEmpty())
        return {};
    return QString::fromStdString(generator->GetName()) + QStringLiteral(": ") + problem;
}

QStringList TFileSensorReport::Problems(const GLIMO::NAContainer& owner)
{
    // Sensors that read one file share its line.
    QStringList problems;
    // Runs parallel to problems: names[i] holds the sensors that share problems[i].
    QStringList names;
    for (std::uint32_t i = 0; i < owner.ChildCount(); ++i) {
        const auto* generator = dynamic_cast<const GLIMO::NFileGenerator*>(owner.ChildAt(i));
        const QString problem = generator != nullptr ? FileProblem(*generator) : QString();
        if (problem.isEmpty())
            continue;
        const QString name = QString::fromStdString(generator->GetName());
        // The text does not contain the sensor's name yet, so two sensors with the same trouble in
        // the same file compare equal and end up as "A, B: ...".
        const qsizetype at = problems.indexOf(problem);
        if (at < 0) {
            problems << problem;
            names << name;
        } else {
            names[at] += QStringLiteral(", ") + name;
        }
    }
    // The names go in front only after the grouping, as prefixed lines would no longer match in
    // the search above.
    for (qsizetype i = 0; i < problems.size(); ++i)
        problems[i] = names[i] + QStringLiteral(": ") + problems[i];
    return problems;
}

void TFileSensorReport::ReportAdded(const QStringList& before, const QStringList& after)
{
    // Whole lines are compared, names included: when B joins A on a missing file, "A: ..." becomes
    // "A, B: ..." and is shown as new.
    QStringList added;
    for (const QString& problem : after)
        if (!before.contains(problem))
            added << problem;
    if (!added.isEmpty())
        Platform::ShowError(QStringLiteral("Таблица генератора не прочитана или прочитана не вся:\n") +
                            added.join(QLatin1Char('\n')));
}
