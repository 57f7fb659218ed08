/*
 * Builds the results window and the save dialog on their own, without a main window, and checks
 * the state they open in. The first test walks the static page table and the tab control with one
 * index, so captions, frames, object names and lookup by name must agree. The second runs pairs of
 * parent and name through the static folder rule, which gives either a path or a message.
 */
#include <string>

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>

#include "app/TMuscleTestForm.h"
#include "app/TSaveResultsForm.h"
#include "app/TWatchFrame.h"
#include "app/platform/Chart.h"

TEST(ResultsWindow, FifteenPagesInTabOrderOpeningOnTheFeeling)
{
    TMuscleTestForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Реакции нейронов"));
    // Fatal, because the loop below takes fifteen widgets and table entries by index.
    ASSERT_EQ(form.PageControl1->count(), 15);
    const char* captions[] = {"Запас энергии", "Износ", "Самочувствие", "Частоты нейронов",
                              "Входы (число)", "Выходы (число)", "Gd", "Gs", "G_sum",
                              "Gd (Сред)", "Gs (Сред)", "G_sum (Сред)", "Вся сеть",
                              "Вся сеть (средние)", "Вся сеть (частоты)"};
    for (int i = 0; i < 15; ++i) {
        const TMuscleTestForm::Page& page = TMuscleTestForm::Pages()[static_cast<std::size_t>(i)];
        EXPECT_EQ(form.PageControl1->tabText(i), QString::fromUtf8(captions[i]));
        // The table holds pointers to members, so one static table serves any form: the frame is
        // taken from this form.
        TWatchFrame* chart = form.*page.Frame;
        EXPECT_EQ(form.PageControl1->widget(i), chart);
        EXPECT_EQ(chart->objectName(), QString::fromLatin1(page.Name));
        EXPECT_EQ(form.ChartByName(page.Name), chart);
        // The lower end of the left axis is fixed, the upper one is automatic.
        EXPECT_FALSE(chart->Chart1->AxisAutomaticMinimum(Platform::ChartAxis::Left)) << page.Name;
        EXPECT_TRUE(chart->Chart1->AxisAutomaticMaximum(Platform::ChartAxis::Left)) << page.Name;
    }
    EXPECT_EQ(form.PageControl1->currentIndex(), 2);
    // A name outside the page table gives null, not some default page.
    EXPECT_EQ(form.ChartByName("SourcesWatchFrame"), nullptr);
    EXPECT_STREQ(TMuscleTestForm::Pages()[4].Picture, "Число входов");
    EXPECT_STREQ(TMuscleTestForm::Pages()[14].Picture, "Вся сеть частоты");
}

TEST(SaveResultsDialog, DefaultsAndTheResultsFolderRule)
{
    TSaveResultsForm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Сохранить результаты..."));
    EXPECT_TRUE(dialog.DirEdit->text().isEmpty());
    EXPECT_TRUE(dialog.ResultsNameComboBox->isEditable());
    EXPECT_EQ(dialog.ResultsNameComboBox->count(), 0);
    ASSERT_EQ(dialog.ImageTypeComboBox->count(), 2);
    EXPECT_EQ(dialog.ImageTypeComboBox->itemText(0), QStringLiteral("Точечный рисунок (BMP)"));
    EXPECT_EQ(dialog.ImageTypeComboBox->currentIndex(), TSaveResultsForm::MetafileImages);
    EXPECT_TRUE(dialog.GetLastDir().isEmpty());

    struct Case {
        const char* Parent;
        const char* Name;
        const char* Folder;  // null: refused
    };
    const Case cases[] = {
        {"/data/results", "run1", "/data/results/run1"},
        {"/data/results/", "запуск 2", "/data/results/запуск 2"},
        {"", "run1", nullptr},  // the current folder, checked below
        {"/data", "", nullptr},
        {"/data", "   ", nullptr},
        {"/data", ".", nullptr},
        {"/data", "..", nullptr},
        {"/data", "a/b", nullptr},
        {"/data", "a\\b", nullptr},
        {"/data", "/etc", nullptr},
    };
    for (const Case& c : cases) {
        QString message;
        const auto folder = TSaveResultsForm::ResultsFolder(QString::fromUtf8(c.Parent),
                                                            QString::fromUtf8(c.Name), message);
        // The path expected here depends on the folder the test runs in, so it cannot stand in the
        // table; null in this row does not mean refused.
        if (std::string(c.Parent).empty() && std::string(c.Name) == "run1") {
            ASSERT_TRUE(folder.has_value());
            EXPECT_EQ(*folder, QDir::current().filePath(QStringLiteral("run1")));
            continue;
        }
        EXPECT_EQ(folder.has_value(), c.Folder != nullptr) << c.Name;
        // Text and folder exclude each other: for "a/b" there is no folder and the message is
        // filled, for "run1" the reverse.
        EXPECT_EQ(message.isEmpty(), c.Folder != nullptr) << c.Name;
        if (folder && c.Folder) {
            EXPECT_EQ(*folder, QString::fromUtf8(c.Folder));
        }
    }
}
