/*
 * Builds the program's windows together through TProgramWindows and checks how they start and work
 * with one another. The main window prepares its font, canvas and net drawing when first shown,
 * and the drawing then follows whichever network is current. The watch window borrows the shared
 * list input dialog to rename itself and opens the series manager on its own frame. Tests that
 * show windows run in a folder of their own, several of them also requiring the fixture's Errors
 * list to stay empty. The muscle control form is tested alone, first without model objects and
 * then with a generator and a muscle.
 */
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "app/unshown/TGraphicsForm.h"
#include "app/windows/TListInputForm.h"
#include "app/windows/TMainForm.h"
#include "app/unshown/TMuscleControlForm.h"
#include "app/windows/TProgramWindows.h"
#include "app/windows/TSeriesControlForm.h"
#include "app/frames/TWatchFrame.h"
#include "app/unshown/TWatchWindowForm.h"
#include "kernel/NNeuron.h"
#include "models/pulse/life/NLifeNet.h"
#include "models/pulse/muscles/NMuscle.h"
#include "models/pulse/sources/NPulseGenerator.h"
#include "tests/app/OwnFolderTest.h"
#include "utilities/UBitmap.h"
#include "utilities/UBitmapFont.h"

namespace {

using Utilities::UBitmap;

TEST(ProgramWindowsTest, TheThirteenWindowsAreCreatedHiddenInTheirOrder)
{
    TProgramWindows windows;
    std::vector<std::string> classes;
    for (const QWidget* window : windows.CreationOrder()) {
        // The meta object is reached by a virtual call, so it names the window's real class
        // although the list holds plain QWidget pointers.
        classes.emplace_back(window->metaObject()->className());
        EXPECT_FALSE(window->isVisible()) << classes.back();
    }
    EXPECT_EQ(classes, (std::vector<std::string>{
                           "TMainForm", "TMuscleTestForm", "TMuscleControlForm", "TGraphicsForm",
                           "TWatchWindowForm", "TShowProgressBarForm", "TListInputForm",
                           "TSeriesControlForm", "TLinksForm", "TSourcesControlForm",
                           "TNEnsembleControlForm", "TNEnsembleActivityForm",
                           "TSaveResultsForm"}));
    EXPECT_EQ(windows.MuscleControlForm->windowTitle(), QStringLiteral("MuscleControlForm"));
    EXPECT_EQ(windows.GraphicsForm->windowTitle(), QStringLiteral("GraphicsForm"));
    // With scaled contents the label stretches its picture to its own size.
    EXPECT_TRUE(windows.GraphicsForm->Image->hasScaledContents());
    EXPECT_EQ(windows.WatchWindowForm->windowTitle(), QStringLiteral("Окно наблюдения"));
}

// The program's windows in a folder of their own.
class ProgramWindowsInFolderTest : public OwnFolderTest {
protected:
    // A glyph for the code: a block of its width, one pixel high.
    static void WriteGlyph(std::int32_t code, std::int32_t width)
    {
        // The path is relative, so the files land in the current folder. mkpath also succeeds when
        // the folder exists, so a test may write several glyphs. A failed ASSERT here leaves only
        // this helper, not the test that called it.
        ASSERT_TRUE(QDir().mkpath(QStringLiteral("Font")));
        UBitmap glyph;
        ASSERT_TRUE(glyph.SetSize(width, 1, Utilities::ModelBGR));
        // Binary mode keeps pixel bytes that look like line ends from being translated on Windows.
        std::ofstream file(Utilities::GlyphFileName(code, "Font"), std::ios::binary);
        ASSERT_TRUE(Utilities::WriteBmp(file, glyph));
    }
};

TEST_F(ProgramWindowsInFolderTest, TheFirstShowReadiesTheFontTheCanvasAndTheNetDrawing)
{
    // Written before the windows exist, so the file is there whenever the font is read. The width
    // 5 is the mark by which the loaded glyph is recognised below.
    WriteGlyph('N', 5);
    TProgramWindows windows;
    TMainForm& main = *windows.MainForm;
    // Construction alone leaves the graphics without a font and the canvas without a size; both
    // come with show().
    EXPECT_EQ(main.GetGraphics().GetFont(), nullptr);
    EXPECT_EQ(main.GetCanvas().GetWidth(), 0);

    main.show();
    EXPECT_EQ(main.GetGraphics().GetFont(), &main.GetFont());
    ASSERT_NE(main.GetFont().GetGlyph(u'N'), nullptr);
    EXPECT_EQ(main.GetFont().GetGlyph(u'N')->GetWidth(), 5);
    // No file was written for this letter, and its glyph is null rather than a blank, so code that
    // draws text must allow for that.
    EXPECT_EQ(main.GetFont().GetGlyph(u'M'), nullptr);

    const UBitmap& canvas = main.GetCanvas();
    EXPECT_EQ(canvas.GetWidth(), 1024);
    EXPECT_EQ(canvas.GetHeight(), 768);
    EXPECT_EQ(canvas.GetColorModel(), Utilities::ModelBGR);
    EXPECT_EQ(main.GetGraphics().GetCanvas(), &canvas);
    // The drawing paints on the graphics object, which in turn writes to the bitmap, so both links
    // must be in place before anything reaches the canvas.
    EXPECT_EQ(main.GetNetDrawing().GetCanvas(), &main.GetGraphics());
    EXPECT_EQ(main.GetNetDrawing().GetNet(), nullptr);
    // The empty net painted once: the white background.
    const std::uint8_t* data = canvas.GetData();
    // The first pixel's three bytes and the last byte of the buffer: 1024 * 768 * 3 = 2359296
    // bytes, so the last index is 2359295. Checking both ends shows the background covers more
    // than a corner.
    for (std::int32_t i : {0, 1, 2, 1024 * 768 * 3 - 1})
        EXPECT_EQ(data[i], 255) << i;
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QStringLiteral("\n")).toStdString();
    main.close();
}

// A missing font is no error: the canvas still gets its size and nothing is reported.
TEST_F(ProgramWindowsInFolderTest, WithoutGlyphFilesStartUpCompletes)
{
    TProgramWindows windows;
    TMainForm& main = *windows.MainForm;
    main.show();
    EXPECT_EQ(main.GetFont().GetGlyphCount(), 0u);
    EXPECT_EQ(main.GetCanvas().GetWidth(), 1024);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QStringLiteral("\n")).toStdString();
    main.close();
}

TEST_F(ProgramWindowsInFolderTest, TheNetDrawingHoldsOnlyTheCurrentNetwork)
{
    TProgramWindows windows;
    TMainForm& main = *windows.MainForm;
    main.show();
    main.Button1->click();
    GLIMO::NLifeNet* first = main.LifeNet();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(main.GetNetDrawing().GetNet(), first);
    // The drawing keeps one description for each child of the network.
    EXPECT_EQ(main.GetNetDrawing().GetDescriptions().size(), first->ChildCount());

    // "Reset" builds anew: the drawing lets go of the old network before it is released.
    main.Button6->click();
    // Comparing this pointer with the first would prove nothing, since the new network may be
    // allocated at the address the old one had.
    GLIMO::NLifeNet* second = main.LifeNet();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(main.GetNetDrawing().GetNet(), second);
    // Records are keyed by child id, so each id must be found in the new network and carry that
    // child's name as its header.
    for (const auto& [id, record] : main.GetNetDrawing().GetDescriptions())
        EXPECT_EQ(second->ChildById(id)->GetName(), record.Header);
    // A repaint walks the network's links: under AddressSanitizer, any part of the released
    // network it reached would be reported.
    main.GetNetDrawing().SetCanvas(nullptr);
    // Taking the canvas away and giving it back is how the test brings about a repaint.
    main.GetNetDrawing().SetCanvas(&main.GetGraphics());

    // Replacing the network by a direct call, without the buttons, must move the drawing along as
    // well.
    main.CreateNetwork(4, 0);
    EXPECT_EQ(main.GetNetDrawing().GetNet(), main.LifeNet());
    main.close();
    EXPECT_EQ(main.GetNetDrawing().GetNet(), nullptr);
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join(QStringLiteral("\n")).toStdString();
}

TEST_F(ProgramWindowsInFolderTest, TheWatchWindowRenamesItselfThroughTheListInputDialog)
{
    TProgramWindows windows;
    TWatchWindowForm& watch = *windows.WatchWindowForm;
    TListInputForm& input = *windows.ListInputForm;
    // All three settings start opposite to what renaming needs, so the check inside the timer
    // shows that the watch window sets them itself and does not rely on the last user of the
    // shared dialog.
    input.Mode = TListInputForm::ListedName;
    input.Sort = true;
    input.MustBeNonEmpty = false;

    QString caption;
    bool accepted = false;
    // ToolButton2Click returns only once the dialog is closed, so the user's part is queued
    // beforehand and runs in the dialog's own event loop. The lambda must end by closing the
    // dialog. What it sees is stored and checked after the call.
    QTimer::singleShot(0, [&] {
        caption = input.windowTitle();
        accepted = input.Mode == TListInputForm::NewName && input.MustBeNonEmpty && !input.Sort &&
                   input.Names().empty() && input.Edit->text().isEmpty();
        input.BitBtn1Click();  // refused: the name must not be empty
        input.Button1Click();
        input.Edit->setText(QStringLiteral("Мембрана"));
        input.BitBtn1Click();
    });
    watch.ToolButton2Click();
    EXPECT_EQ(caption, QStringLiteral("Список имен открытых окно наблюдения"));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(watch.windowTitle(), QStringLiteral("Мембрана"));

    // Cancel keeps the caption.
    QTimer::singleShot(0, [&] {
        // Another name is entered first, so an unchanged caption shows that cancelling discards
        // the text, not that there was none.
        input.Edit->setText(QStringLiteral("Другое"));
        input.reject();
    });
    watch.ToolButton2Click();
    EXPECT_EQ(watch.windowTitle(), QStringLiteral("Мембрана"));
}

TEST_F(ProgramWindowsInFolderTest, TheWatchWindowOpensItsSeriesManager)
{
    TProgramWindows windows;
    // Triggering the action, instead of calling a handler, also covers its signal connection.
    windows.WatchWindowForm->ToolButton1->trigger();
    // The manager is handed the watch window's own frame, so it works on the series shown there.
    EXPECT_EQ(windows.SeriesControlForm->GetFrame(), windows.WatchWindowForm->WatchFrame);
    EXPECT_TRUE(windows.SeriesControlForm->isVisible());
    windows.SeriesControlForm->close();
}

TEST(MuscleControlFormTest, WithoutModelObjectsTheControlsChangeNothing)
{
    TMuscleControlForm form;
    // The bars differ in scale: this one shows hundredths, 37 as 0.37, as does the length bar,
    // 1000 as 10, while the third afferent bar shows its position unchanged, 120 as 120.
    form.Afferent1TrackBar->setValue(37);
    EXPECT_EQ(form.AfferentEdit1->text(), QStringLiteral("0.37"));
    form.Afferent3TrackBar->setValue(120);
    EXPECT_EQ(form.AfferentEdit3->text(), QStringLiteral("120"));
    form.LengthTrackBar1->setValue(1000);
    EXPECT_EQ(form.LengthEdit1->text(), QStringLiteral("10"));
    // No net: neither the switches nor a text that is no number do anything.
    form.FBRenshowCheckBox1->click();
    form.SynapseKsiLabeledEdit->setText(QStringLiteral("x"));
    form.SynapseKsiLabeledEditChange();
}

TEST(MuscleControlFormTest, TheEditsWriteTheirTargets)
{
    TMuscleControlForm form;
    GLIMO::NPulseGenerator generator("Generator");
    GLIMO::NMuscle muscle("Muscle");
    form.Generator = &generator;
    form.Muscle2 = &muscle;
    // Generator and Afferent1 point to the same object, so the two afferent bars used below both
    // end in one Frequency.
    form.Afferent1 = &generator;
    form.Afferent3TrackBar->setValue(250);
    EXPECT_FLOAT_EQ(generator.Frequency.Value(), 250.0f);
    form.MuscleMassTrackBar2->setValue(42);
    EXPECT_FLOAT_EQ(muscle.Mass.Value(), 42.0f);

    // The generator's first float parameter is its "Frequency".
    EXPECT_EQ(TMuscleControlForm::FirstFloatParameter(generator), "Frequency");
    // Written in hundredths, so 50 becomes 0.5. It replaces the 250 set earlier, so a leftover
    // value cannot satisfy the check.
    form.Afferent1TrackBar->setValue(50);
    EXPECT_FLOAT_EQ(generator.Frequency.Value(), 0.5f);
}

}  // namespace
