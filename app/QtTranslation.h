#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Qt's own texts (the standard dialogs' buttons and labels) in the user's language, or in
// Russian, the language of the windows' own captions, where Qt has no translation for it. The
// language whose translation was installed ("ru", "de", ...); empty when none could be read.
QString InstallQtTranslation(QCoreApplication& application,
                             const QLocale& locale = QLocale::system());
