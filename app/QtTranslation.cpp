/*
 * Tries Qt's own message catalogue for the requested locale, then for Russian, and installs the
 * first one that loads.
 */
#include "app/QtTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

QTranslator* InstallQtTranslation(QCoreApplication& application, const QLocale& locale)
{
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QLocale& wanted : {locale, QLocale(QLocale::Russian, QLocale::Russia)}) {
        // Qt speaks English itself: no Russian in its place.
        if (wanted.language() == QLocale::English)
            return nullptr;
        // The application is the parent, so an installed translator lives as long as it does; a
        // failed one is deleted at once.
        auto* translator = new QTranslator(&application);
        if (translator->load(wanted, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
            QCoreApplication::installTranslator(translator))
            return translator;
        delete translator;
    }
    return nullptr;
}
