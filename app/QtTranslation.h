#pragma once

#include <QLocale>

class QCoreApplication;
class QTranslator;

// Qt's own texts (the standard dialogs' buttons and labels) in the user's language, or in
// Russian, the language of the windows' own captions, where Qt has no translation for it.
// English needs none. The installed translator, owned by the application; null when none
// was installed.
QTranslator* InstallQtTranslation(QCoreApplication& application,
                                  const QLocale& locale = QLocale::system());
