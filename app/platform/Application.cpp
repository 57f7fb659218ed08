/*
 * Brings errors and yes-or-no questions to the user. An exception caught in notify, or by a
 * caller's catch block, goes through ShowCurrentException and ShowError to ShowException, which
 * uses the installed display or else a message box. Without this application object, messages and
 * questions go to the Qt log instead.
 */
#include "app/platform/Application.h"

#include <exception>

#include <QCursor>
#include <QGuiApplication>
#include <QMessageBox>
#include <QtDebug>

namespace Platform {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    // Reached after an exception: the event is reported as not handled and the loop goes on.
    return false;
}

void Application::ShowException(const QString& message)
{
    if (Display) {
        Display(message);
        return;
    }
    // The message waits for the user, whatever command is busy meanwhile.
    int busy = 0;
    // Override cursors form a stack, so each one is popped and counted. With two nested BusyCursor
    // guards busy becomes 2, and two wait cursors are pushed back once the box closes, for the
    // guards' destructors to pop.
    for (; overrideCursor() != nullptr; ++busy)
        restoreOverrideCursor();
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
    for (; busy > 0; --busy)
        setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::BusyCursor()
{
    // Without a GUI application Shown stays false, so the destructor pops nothing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    Shown = true;
}

BusyCursor::~BusyCursor()
{
    if (Shown && QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}

bool Application::AskQuestion(const QString& question)
{
    if (Questions)
        return Questions(question);
    return QMessageBox::question(activeWindow(), applicationDisplayName(), question,
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

bool Ask(const QString& question)
{
    if (auto* application = qobject_cast<Application*>(QCoreApplication::instance()))
        return application->AskQuestion(question);
    qWarning().noquote() << question;
    return false;
}

void ShowCurrentException()
{
    QString message;
    try {
        // Rethrows the exception being handled to sort it by type; with none being handled this
        // would call std::terminate.
        throw;
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
    }
    if (qobject_cast<Application*>(QCoreApplication::instance()) == nullptr)
        message = QStringLiteral("Unhandled exception: ") + message;
    ShowError(message);
}

void ShowError(const QString& message)
{
    if (auto* application = qobject_cast<Application*>(QCoreApplication::instance()))
        application->ShowException(message);
    else
        qWarning().noquote() << message;
}

}  // namespace Platform
