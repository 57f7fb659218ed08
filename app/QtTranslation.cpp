#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QString InstallQtTranslation(QCoreApplication& application, const QLocale& locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QLocale& wanted : {locale, QLocale(QLocale::Russian, QLocale::Russia)}) {
        // English is Qt's own language: nothing to load, and no Russian in its place.
        if (wanted.language() == QLocale::English)
            return QStringLiteral("en");
        auto* translator = new QTranslator(&application);
        if (translator->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return translator->language().section(QLatin1Char('_'), 0, 0);
        delete translator;
    }
    return QString();
}
