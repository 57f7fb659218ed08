/*
 * Checks that exceptions thrown in Qt event handlers and guarded slots end up in the application's
 * exception display while the program carries on. The fixture points that display at a string
 * list; the tests send or post events, or change a line edit, and compare the list with the
 * expected messages. The running QCoreApplication must be a Platform Application, because setup
 * casts the instance to it.
 */
#include <stdexcept>

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QObject>
#include <QStringList>
#include <gtest/gtest.h>

#include "app/platform/Application.h"
#include "app/platform/NumberConversion.h"

using namespace Platform;

namespace {

// An object whose handler fails the way window handlers do.
class Failing : public QObject {
public:
    int Handled = 0;
    bool event(QEvent* event) override
    {
        if (event->type() == QEvent::User)
            throw std::runtime_error("model refused");
        if (event->type() == QEvent::Type(QEvent::User + 1))
            throw 42;
        if (event->type() == QEvent::Type(QEvent::User + 2)) {
            ++Handled;
            return true;
        }
        return QObject::event(event);
    }
};

// Collects what the catch-all shows instead of opening a message box.
class ApplicationCatchAll : public ::testing::Test {
protected:
    void SetUp() override
    {
        App = qobject_cast<Application*>(QCoreApplication::instance());
        ASSERT_NE(App, nullptr);
        App->SetExceptionDisplay([this](const QString& message) { Shown.append(message); });
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion in SetUp, when the pointer may be null. The
        // display is dropped because its lambda holds this fixture, which is destroyed before the
        // application.
        if (App != nullptr)
            App->SetExceptionDisplay(nullptr);
    }
    Application* App = nullptr;
    QStringList Shown;
};

}  // namespace

TEST_F(ApplicationCatchAll, ShowsTheMessageAndGoesOn)
{
    Failing target;
    QEvent failing(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&target, &failing));
    QEvent unknown(QEvent::Type(QEvent::User + 1));
    QCoreApplication::sendEvent(&target, &unknown);
    // The thrown int is not a std::exception and carries no text, yet it still adds an entry.
    EXPECT_EQ(Shown, (QStringList{"model refused", ""}));

    // Posted events go through the same catch, and the loop keeps running after it.
    QCoreApplication::postEvent(&target, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&target, new QEvent(QEvent::Type(QEvent::User + 2)));
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown.size(), 3);
    EXPECT_EQ(target.Handled, 1);
}

TEST_F(ApplicationCatchAll, NumericEditShowsTheConversionError)
{
    QLineEdit edit;
    double value = 1.5;
    QObject::connect(&edit, &QLineEdit::returnPressed,
                     Guarded([&] { value = StrToFloat(edit.text().toStdString()); }));
    QString changed;
    QObject::connect(&edit, &QLineEdit::textChanged, Guarded([&](const QString& text) {
        // Stored before the conversion, so the copy is made even when StrToInt throws on "abc".
        changed = text;
        StrToInt(text.toStdString());
    }));
    edit.setText("abc");
    EXPECT_EQ(changed, "abc");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &enter);
    EXPECT_EQ(Shown, (QStringList{QStringLiteral("«abc» не является целым числом"),
                                  QStringLiteral("«abc» не является числом")}));
    EXPECT_EQ(value, 1.5);  // the target keeps its value

    edit.setText("2.5");
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&edit, &again);
    EXPECT_EQ(value, 2.5);
    // Two messages came from "abc"; setting "2.5" adds one from the StrToInt slot, while Return
    // converts it as a float without error.
    EXPECT_EQ(Shown.size(), 3);  // 2.5 is no integer
}
