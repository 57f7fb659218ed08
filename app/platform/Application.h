#pragma once

#include <functional>
#include <utility>

#include <QApplication>
#include <QString>

namespace Platform {

// The program's application object. Any exception that reaches the event loop from a handler
// is caught here and shown in a message box, and the program goes on with the next event.
//
// Qt's own frames are not built for exceptions passing through them (their clean-up is
// skipped), so handlers connected to Qt signals are best wrapped in Guarded, which shows the
// exception the same way before it reaches Qt; the catch-all is the last resort.
class Application : public QApplication {
    Q_OBJECT

public:
    using ExceptionDisplay = std::function<void(const QString& message)>;

    Application(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows the message through the display set below, or in a message box when none is set.
    void ShowException(const QString& message);

    // Replaces the message box, so that tests can read the message instead of a modal box.
    void SetExceptionDisplay(ExceptionDisplay display) { Display = std::move(display); }

    using QuestionDisplay = std::function<bool(const QString& question)>;
    // A yes-or-no question in a message box ("No" by default), or through the display below.
    bool AskQuestion(const QString& question);
    void SetQuestionDisplay(QuestionDisplay display) { Questions = std::move(display); }

private:
    ExceptionDisplay Display;
    QuestionDisplay Questions;
};

// The busy cursor over every window for the life of the guard: a command that may keep the
// program busy for longer than a moment says so. Guards nest; a message shown meanwhile comes
// with the ordinary cursor, as it waits for the user.
class BusyCursor {
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool Shown = false;
};

// Shows the message as an exception would be shown; without the program's application
// object (a tool, a test without one) it goes to the log.
void ShowError(const QString& message);

// Asks the user; whether the answer was yes. Without the program's application object the
// question goes to the log and the answer is no.
bool Ask(const QString& question);

// Inside a catch block: shows the exception being handled as the catch-all does (the message
// of a std::exception, "" for anything else).
void ShowCurrentException();

// A handler that runs the function and shows any exception it raises, for connecting to
// signals: connect(edit, &QLineEdit::returnPressed, Guarded([this] { ... })).
template <typename Function>
auto Guarded(Function function)
{
    return [function = std::move(function)](auto&&... args)
               -> decltype(function(std::forward<decltype(args)>(args)...), void()) {
        try {
            function(std::forward<decltype(args)>(args)...);
        } catch (...) {
            ShowCurrentException();
        }
    };
}

}  // namespace Platform
