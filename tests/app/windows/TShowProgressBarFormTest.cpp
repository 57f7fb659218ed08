/*
 * Checks that the progress window ignores updates while hidden, and that once shown its steps add
 * up, stop at the bar's maximum and start over on the next showing.
 */
#include <QLabel>
#include <QProgressBar>
#include <gtest/gtest.h>

#include "app/windows/TShowProgressBarForm.h"

TEST(TShowProgressBarForm, DoesNothingWhileHidden)
{
    TShowProgressBarForm form;
    form.SetProgress(1, 5, 10);
    form.StepProgress(2, 3);
    form.SetLineText(1, "Saving");
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    // Still the starting maximum: an accepted SetProgress(1, 5, 10) would have made it 10.
    EXPECT_EQ(form.ProgressBar1->maximum(), 100);
    EXPECT_EQ(form.ProgressBar2->value(), 0);
    EXPECT_EQ(form.GetLineText(1), "");
    EXPECT_EQ(form.StaticText1->text(), QStringLiteral("Текущая операция:"));
}

TEST(TShowProgressBarForm, ReportsWhileVisible)
{
    TShowProgressBarForm form;
    form.show();
    EXPECT_EQ(form.GetLineText(2), QStringLiteral("Всего:"));
    form.SetLineText(1, "EnergyWatchFrame - N:");
    EXPECT_EQ(form.GetLineText(1), "EnergyWatchFrame - N:");
    EXPECT_EQ(form.GetLineText(3), "");

    form.StepProgress(2, 3);
    form.StepProgress(2, 3);
    EXPECT_EQ(form.ProgressBar2->value(), 6);
    // Only bars 1 and 2 exist, so a step for number 3 must leave both values as they were.
    form.StepProgress(3, 1);
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_EQ(form.ProgressBar2->value(), 6);
    form.StepProgress(2, 1000);  // held at the maximum
    EXPECT_EQ(form.ProgressBar2->value(), 100);

    form.SetProgress(1, 5, 10);
    EXPECT_EQ(form.ProgressBar1->maximum(), 10);
    EXPECT_EQ(form.ProgressBar1->value(), 5);

    form.hide();
    form.show();  // showing starts both bars again
    // The bars stood at 5 and 100 before hiding, so these zeros can only come from a reset.
    EXPECT_EQ(form.ProgressBar1->value(), 0);
    EXPECT_EQ(form.ProgressBar2->value(), 0);
}
