/*
 * Installs a Qt translation for one locale after another and checks, by the translator's language
 * and a translated file dialog string, which language was chosen. The translator returned belongs
 * to the caller, so a round that gets one removes and deletes it.
 */
#include <QCoreApplication>
#include <QTranslator>
#include <gtest/gtest.h>

#include "app/QtTranslation.h"

// The user's language where Qt has it, Russian where it has none, nothing for English.
TEST(QtTranslation, TheUsersLanguageOrRussian)
{
    struct Case {
        QLocale Locale;
        const char* Language;  // null: none installed
    };
    const Case cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "de"},
        {QLocale(QLocale::Russian, QLocale::Russia), "ru"},
        {QLocale::c(), "ru"},
        {QLocale(QLocale::Zulu, QLocale::SouthAfrica), "ru"},
        {QLocale(QLocale::English, QLocale::UnitedStates), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Locale.name().toStdString());
        QTranslator* translator = InstallQtTranslation(*QCoreApplication::instance(), c.Locale);
        if (c.Language == nullptr) {
            EXPECT_EQ(translator, nullptr);
            continue;
        }
        ASSERT_NE(translator, nullptr) << "is qt6-translations-l10n installed?";
        // A prefix match, so a code with a territory such as "de_DE" passes for "de" too.
        EXPECT_TRUE(translator->language().startsWith(QString::fromLatin1(c.Language)))
            << translator->language().toStdString();
        EXPECT_NE(QCoreApplication::translate("QFileDialog", "Directory:"),
                  QStringLiteral("Directory:"));
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    // Without a translator the source text comes back unchanged, so this shows the loop left none
    // installed.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Directory:"), QStringLiteral("Directory:"));
}
