#pragma once

#include <QString>
#include <QStringList>

namespace GLIMO {
class NAContainer;
}

// What the user is told about file sensors: a file generator whose table did not load gives
// only zeros, and one that passed over lines plays less than its file holds, with no sign of
// either in the charts. Each line names the generator, the file with its folder, and what was
// refused in it.
class TFileSensorReport {
public:
    // "" for a component that is no file generator, or whose table loaded whole.
    static QString Problem(const GLIMO::NAContainer& component);
    // The problems of the owner's children, in their order.
    static QStringList Problems(const GLIMO::NAContainer& owner);
    // After an edit: tells the user of the problems in after that before does not hold (what
    // the edit brought), when there are any.
    static void ReportAdded(const QStringList& before, const QStringList& after);
};
