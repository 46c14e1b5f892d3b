/*
 * Checks the maker's main window on the headless backend, from its designed state after the start
 * to its answers to typing, clicks, menu commands and shortcuts. The fixture gives each of its
 * tests a fresh window with the application already run on it, so no state passes from one test to
 * the next. A test queues the dialog answers it needs, acts through the headless object, and then
 * compares the window's controls and fields with what the headless side recorded: message boxes,
 * dialog requests and shell calls. Answers have to be queued before the click that opens the
 * dialog.
 */
#include "core/FileSystem.h"
#include "maker/Addresses.h"
#include "maker/MainFormUnit.h"
#include "ui/headless/Headless.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tessary;

namespace {

// A flag combined with an index, not an RGB value. Index 1 is the entry of SystemColors that the
// fixture fills, so this colour resolves to 0x00A0703A in these tests.
constexpr TColor DesktopBackground = clSystemColor | 1;
constexpr const char* RefusedMessage =
    "A file name cannot contain any of the following characters:\r\n \\ / : * ? \" < > |";

class MainFormTest : public ::testing::Test {
protected:
    // Both members are already built when this body runs, so the title and the colour are set
    // after the form's construction but before Run. Tests on message box captions and on the
    // colour dialog rely on these two values.
    MainFormTest() {
        h.Application.SetTitle("Quorvex Tessary");
        h.Windows.SystemColors[1] = 0x00A0703A; // this machine's desktop colour
        h.Application.Run(form);
    }
    // Declared before the form, which is built from h.Application. Members are destroyed in
    // reverse order, so the form goes while the application it refers to still exists.
    THeadless h;
    TMainForm form{h.Application};
};

TEST_F(MainFormTest, WindowOpensAsDesigned) {
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.Caption(), "Quorvex Tessary");
    EXPECT_EQ(form.Bounds(), (TRect{0, 0, 496, 453}));
    EXPECT_EQ(form.BorderStyle(), TBorderStyle::Single);
    EXPECT_EQ(form.Position(), TFormPosition::Designed);
    EXPECT_FALSE(form.Icon().empty());
    EXPECT_EQ(form.Font(), TFont());
    // Compared by address: the window has to use its own MainMenu member, not an equal copy.
    EXPECT_EQ(form.Menu(), &form.MainMenu);
    // The same rectangle as the window's, so the page control fills it completely.
    EXPECT_EQ(form.PageControl.Bounds(), (TRect{0, 0, 496, 453}));
    EXPECT_EQ(form.PageControl.Sheets(),
              (std::vector<TTabSheet*>{&form.InfoSheet, &form.FlashSheet, &form.OutputSheet}));
    EXPECT_EQ(form.PageControl.ActivePage(), &form.InfoSheet);
    EXPECT_TRUE(form.FOutputFile.empty());
    EXPECT_TRUE(form.FFlashFile.empty());
    // The interval is already set, yet the timer has to be off after a plain start.
    EXPECT_FALSE(form.AutoLoadTimer.Enabled());
    EXPECT_EQ(form.AutoLoadTimer.Interval(), 100);
}

struct TCaptionRow {
    const char* Name;
    // A plain function pointer, because the controls have different types and no single member
    // pointer type would fit them. The lambdas in the table capture nothing and therefore convert
    // to it.
    std::string (*Get)(const TMainForm&);
    const char* Caption;
};

// Uses one token both as the printed name and as the member to read, so the two cannot drift
// apart. CAPTION(TextLabel, "Text:") becomes the name "TextLabel", a lambda returning
// f.TextLabel.Caption(), and the text "Text:".
#define CAPTION(control, text)                                                                                         \
    {                                                                                                                  \
#control, [](const TMainForm& f) { return f.control.Caption(); }, text                                         \
    }

// These are the captions before anything is chosen. The labels for the Flash file and the output
// file later show a path after a space, so here they must end at the colon.
TEST_F(MainFormTest, ControlsCarryTheirCaptions) {
    const TCaptionRow rows[] = {
        CAPTION(InfoSheet, "Wallpaper Info"),
        CAPTION(FlashSheet, "Flash Movie"),
        CAPTION(OutputSheet, "Output"),
        CAPTION(TitleLabel, "Wallpaper Title:"),
        CAPTION(GUIDLabel, "GUID:"),
        CAPTION(BGColorLabel, "Background Color:"),
        CAPTION(BGColorBtn, "Change Color"),
        CAPTION(BGTransparentCheckBox, "Transparent Background"),
        CAPTION(ShowLicenseCheckBox, "Display license information before installation."),
        CAPTION(ShowTextCheckBox, "Show text and website link."),
        CAPTION(LicenseGroupBox, "License Information"),
        CAPTION(TextGroupBox, "Text and Website Link"),
        CAPTION(TextLabel, "Text:"),
        CAPTION(WebLabel, "Website Link:"),
        CAPTION(TextColorLabel, "Text Color:"),
        CAPTION(TextColorBtn, "Change"),
        CAPTION(TextBGColorLabel, "Text Background Color:"),
        CAPTION(TextBGColorBtn, "Change"),
        CAPTION(TransparentCheckBox, "Transparent"),
        CAPTION(FlashFileLabel, "Flash:"),
        CAPTION(OpenBtn, "Open..."),
        CAPTION(LoopCheckBox, "Loop Flash Movie"),
        CAPTION(OutputFileLabel, "Output File:"),
        CAPTION(ChangeFileBtn, "Change File Path"),
        CAPTION(LogLabel, "Log Message:"),
        CAPTION(RunCheckBox, "Run installer after it is generated."),
        CAPTION(GenerateBtn, "Generate Wallpaper Installer"),
    };
    for (const auto& row : rows) {
        // Two buttons share the caption "Change", so the control's name is printed to tell which
        // row failed.
        EXPECT_EQ(row.Get(form), row.Caption) << row.Name;
    }
}

TEST_F(MainFormTest, ControlsHaveTheirSizesAndKinds) {
    for (TPanel* swatch : {&form.BGColorPanel, &form.TextColorPanel, &form.TextBGColorPanel}) {
        EXPECT_EQ(swatch->Width(), 17);
        EXPECT_EQ(swatch->Height(), 17);
    }
    EXPECT_EQ(form.LicenseMemo.Width(), 452);
    EXPECT_EQ(form.LicenseMemo.Height(), 81);
    EXPECT_EQ(form.TextMemo.Width(), 452);
    EXPECT_EQ(form.TextMemo.Height(), 62);
    for (TMemo* memo : {&form.LicenseMemo, &form.TextMemo}) {
        EXPECT_TRUE(memo->WordWrap());
        // A scroll bar shows while the text is longer than the box, or the lines past it could not be seen.
        EXPECT_EQ(memo->ScrollBars(), TScrollStyle::AutoVertical);
        EXPECT_FALSE(memo->ReadOnly());
    }
    EXPECT_EQ(form.FlashPanel.Width(), 482);
    EXPECT_EQ(form.FlashPanel.Height(), 362);
    EXPECT_EQ(form.FlashPanel.Bevel(), TBevel::Lowered);
    // The log gives the progress bar under it room; together they fill the log's designed place.
    EXPECT_EQ(form.LogMemo.Bounds(), (TRect{3, 54, 482, 297}));
    // The log ends at 54 + 297 = 351 and the bar starts at 357, which leaves a gap of 6. The bar
    // ends at 357 + 16 = 373. Moving one of the two means adjusting the other.
    EXPECT_EQ(form.GenerateProgressBar.Bounds(), (TRect{3, 357, 482, 16}));
    EXPECT_EQ(form.GenerateProgressBar.Position(), 0);
    EXPECT_TRUE(form.LogMemo.ReadOnly());
    EXPECT_EQ(form.GenerateBtn.Width(), 197);
    EXPECT_EQ(form.GenerateBtn.Height(), 36);
    EXPECT_TRUE(form.GenerateBtn.Font().Bold);
    // Being the default button is what lets Enter press it; a later test depends on this.
    EXPECT_TRUE(form.GenerateBtn.Default());
    EXPECT_FALSE(form.OpenBtn.Font().Bold);
}

// Every control lies inside its parent's client area, and no two siblings overlap.
void ExpectTidy(const TControl& parent, int width, int height) {
    const auto& children = parent.Controls();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const TRect& r = children[i]->Bounds();
        EXPECT_TRUE(r.Left >= 0 && r.Top >= 0 && r.Left + r.Width <= width && r.Top + r.Height <= height)
            << "control " << i << " of a parent sticks out";
        // Starting at i + 1 compares each pair once and keeps a control from being compared with
        // itself.
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const TRect& s = children[j]->Bounds();
            // Two rectangles are apart when one ends before the other begins, in either direction.
            // Touching edges count as apart: a control at Left 0 with Width 17 and a neighbour at
            // Left 17 pass, since 17 <= 17, while a neighbour at Left 16 in the same row fails.
            bool apart = r.Left + r.Width <= s.Left || s.Left + s.Width <= r.Left || r.Top + r.Height <= s.Top ||
                         s.Top + s.Height <= r.Top;
            EXPECT_TRUE(apart) << "controls " << i << " and " << j << " overlap";
        }
        // The cast gives null for a control that is no container, which ends the recursion there.
        // A container's own width and height become the limits for its children.
        if (dynamic_cast<const TContainer*>(children[i])) {
            ExpectTidy(*children[i], r.Width, r.Height);
        }
    }
}

// The walk starts at each sheet and not at the page control, because the sheets take turns in the
// same area and would count as overlapping siblings. The limit is the sheet area, not the page
// control's full bounds.
TEST_F(MainFormTest, LayoutFitsEachPageWithoutOverlaps) {
    TRect area = form.PageControl.SheetArea();
    for (TTabSheet* sheet : form.PageControl.Sheets()) {
        ExpectTidy(*sheet, area.Width, area.Height);
    }
}

// The controls start enabled even where the tick box that governs them is clear, so the enabling
// rules take effect when a box changes and not at the start.
TEST_F(MainFormTest, AllControlsStartEnabledAndOnlyRunIsTicked) {
    std::vector<TCheckBox*> unticked = {&form.BGTransparentCheckBox, &form.ShowLicenseCheckBox, &form.ShowTextCheckBox,
                                        &form.TransparentCheckBox, &form.LoopCheckBox};
    for (TCheckBox* box : unticked) {
        EXPECT_FALSE(box->Checked()) << box->Caption();
    }
    EXPECT_TRUE(form.RunCheckBox.Checked());
    for (TTabSheet* sheet : form.PageControl.Sheets()) {
        for (TControl* control : sheet->TabSequence()) {
            EXPECT_TRUE(control->Enabled());
        }
    }
    EXPECT_EQ(form.BGColorPanel.Color(), clBlack);
    // The swatch must hold the system colour itself. Comparing with 0x00A0703A would miss a window
    // that resolves it too early.
    EXPECT_EQ(form.TextColorPanel.Color(), DesktopBackground);
    EXPECT_EQ(form.TextBGColorPanel.Color(), clWhite);
    EXPECT_EQ(form.TitleEdit.Text(), "");
    EXPECT_EQ(form.WebEdit.Text(), "");
}

// Comparing whole vectors checks order and completeness together: a control that is added, dropped
// or moved fails the test. The labels and colour swatches are not part of the sequence, and both
// tick boxes come before the memos they govern.
TEST_F(MainFormTest, KeyboardOrderOfTheWallpaperInfoPage) {
    std::vector<TControl*> expected = {&form.TitleEdit,
                                       &form.BGColorBtn,
                                       &form.BGTransparentCheckBox,
                                       &form.ShowLicenseCheckBox,
                                       &form.ShowTextCheckBox,
                                       &form.LicenseMemo,
                                       &form.TextMemo,
                                       &form.WebEdit,
                                       &form.TextColorBtn,
                                       &form.TextBGColorBtn,
                                       &form.TransparentCheckBox};
    EXPECT_EQ(form.InfoSheet.TabSequence(), expected);
}

// The captions as specified, with an access key ("&") on every menu and item, and "..." on the items that open a
// dialog.
TEST_F(MainFormTest, MenuHoldsItsItemsInOrder) {
    struct TMenuRow {
        TMenuItem* Menu;
        const char* Caption;
        std::vector<std::string> Items;
    };
    const TMenuRow rows[] = {
        {&form.MMFile, "&File", {"&New Project", "-", "&Open Project...", "&Save Project...", "-", "E&xit"}},
        {&form.MMOptions, "&Options", {"&Wallpaper Info", "&Flash Movie", "&Output"}},
        {&form.MMHelp, "&Help", {"&Tessary Help", "-", "&Homepage", "-", "&About..."}},
    };
    ASSERT_EQ(form.MainMenu.Items(), (std::vector<TMenuItem*>{&form.MMFile, &form.MMOptions, &form.MMHelp}));
    std::string barKeys;
    for (const auto& row : rows) {
        EXPECT_EQ(row.Menu->Caption(), row.Caption);
        // Collects one key per menu, so the comparison with "FOH" below covers the order of the
        // menus and shows that no two of them share a key.
        barKeys += AccessKey(row.Menu->Caption());
        std::vector<std::string> captions;
        std::string keys;
        for (TMenuItem* item : row.Menu->Items()) {
            captions.push_back(item->Caption());
            // Separators have the caption "-" and no access key, so they take part in the caption
            // comparison but not in the key checks.
            if (!item->IsSeparator()) {
                EXPECT_NE(AccessKey(item->Caption()), '\0') << item->Caption();
                // Keys need to be unique within one menu. O serves both "&Open Project..." and
                // "&Output", which is fine because keys starts empty for each menu.
                EXPECT_EQ(keys.find(AccessKey(item->Caption())), std::string::npos)
                    << "key used twice in " << row.Caption;
                keys += AccessKey(item->Caption());
            }
        }
        EXPECT_EQ(captions, row.Items) << row.Caption;
    }
    EXPECT_EQ(barKeys, "FOH");
    EXPECT_EQ(form.MMTessaryHelp.ShortCut(), (TShortCut{.Key = KeyF1}));
    // Lists the commands other than the help item. A shortcut converts to false when none is set.
    for (TMenuItem* item :
         {&form.MMNewProject, &form.MMOpenProject, &form.MMSaveProject, &form.MMExit, &form.MMWallpaperInfo,
          &form.MMFlashMovie, &form.MMOutput, &form.MMHomepage, &form.MMAbout}) {
        EXPECT_FALSE(item->ShortCut()) << item->Caption();
    }
    // Separators count as items: in the File menu, New Project is 0, N1 is 1, Open and Save are 2
    // and 3, and N2 is 4.
    EXPECT_EQ(form.MMFile.Items()[1], &form.N1);
    EXPECT_EQ(form.MMFile.Items()[4], &form.N2);
    EXPECT_EQ(form.MMHelp.Items()[1], &form.N3);
    EXPECT_EQ(form.MMHelp.Items()[3], &form.N4);
}

TEST_F(MainFormTest, DialogsAreSetUpForTheirFiles) {
    EXPECT_TRUE(form.ColorDialog.FullOpen);
    EXPECT_TRUE(form.ColorDialog.AnyColor);
    // A filter is a row of description and pattern pairs, and FilterIndex counts those pairs from
    // 1, so 1 selects the first pair. The overwrite prompt belongs to the two dialogs that save.
    struct TDialogRow {
        const char* Name;
        TFileDialog* Dialog;
        const char* Filter;
        const char* DefaultExt;
        bool OverwritePrompt;
    };
    const TDialogRow rows[] = {
        {"OpenDialog", &form.OpenDialog, "All Flash Files|*.swf;*.flv|Flash Movies|*.swf|Flash Videos|*.flv", "",
         false},
        {"SaveDialog", &form.SaveDialog, "Executable Files|*.exe", "exe", true},
        {"SaveProjectDialog", &form.SaveProjectDialog, "Quorvex Tessary Projects|*.qvtx", "qvtx", true},
        {"OpenProjectDialog", &form.OpenProjectDialog, "Quorvex Tessary Projects|*.qvtx", "qvtx", false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.Dialog->Filter, row.Filter) << row.Name;
        EXPECT_EQ(row.Dialog->FilterIndex, 1) << row.Name;
        EXPECT_EQ(row.Dialog->DefaultExt, row.DefaultExt) << row.Name;
        EXPECT_EQ(row.Dialog->Options.OverwritePrompt, row.OverwritePrompt) << row.Name;
        EXPECT_TRUE(row.Dialog->Options.HideReadOnly) << row.Name;
        EXPECT_TRUE(row.Dialog->Options.EnableSizing) << row.Name;
    }
}

TEST_F(MainFormTest, TitleFilterRefusesTheNineFileNameCharacters) {
    // Guards the expected text itself against a typing slip: 59 characters up to the colon, 2 for
    // the line break, and 9 times a space and a character, which makes 79.
    ASSERT_EQ(std::string(RefusedMessage).size(), 79u);
    const std::string refused = "\\/:*?\"<>|";
    form.TitleEdit.SetText("Sea");
    for (char key : refused) {
        // Cleared for each key, so the count below shows one box per refused character and not a
        // running total.
        h.Dialogs.MessageBoxes.clear();
        // The result is true although the text stays the same: it does not tell whether the
        // character was accepted, so the text is compared separately.
        EXPECT_TRUE(h.TypeChar(form.TitleEdit, key));
        EXPECT_EQ(form.TitleEdit.Text(), "Sea") << key;
        ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u) << key;
        const TMessageBox& box = h.Dialogs.MessageBoxes[0];
        EXPECT_EQ(box.Text, RefusedMessage);
        EXPECT_EQ(box.Buttons, TMsgButtons::OK);
        EXPECT_EQ(box.Icon, TMsgIcon::None);
        EXPECT_EQ(box.Caption, "Quorvex Tessary");
        EXPECT_EQ(box.Owner, &form);
    }
}

// The last three rows are the delicate ones. '\xE9' and '\xFF' are negative where char is signed,
// so a filter that compares or indexes with a plain char could go wrong on them. Backspace also
// arrives as a character and has to reach the edit, turning "Sea" into "Se".
TEST_F(MainFormTest, TitleFilterLetsEveryOtherCharacterThrough) {
    struct TKeyRow {
        char Key;
        const char* After; // text after typing the key into "Sea"
    };
    const TKeyRow rows[] = {
        {'a', "Seaa"}, {'Z', "SeaZ"}, {'7', "Sea7"},       {' ', "Sea "},       {'.', "Sea."},
        {'-', "Sea-"}, {'_', "Sea_"}, {'\xE9', "Sea\xE9"}, {'\xFF', "Sea\xFF"}, {'\b', "Se"},
    };
    for (const auto& row : rows) {
        form.TitleEdit.SetText("Sea");
        EXPECT_TRUE(h.TypeChar(form.TitleEdit, row.Key));
        // Converting through unsigned char prints 255 for '\xFF' instead of -1, and keeps control
        // characters out of the failure text.
        EXPECT_EQ(form.TitleEdit.Text(), row.After) << int(static_cast<unsigned char>(row.Key));
    }
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}

// The filter works on typed keys, so a pasted title can contain refused characters. Code that uses
// the title has to check it again, as the generation does when its button is pressed.
TEST_F(MainFormTest, PastedTitleIsNotFiltered) {
    form.TitleEdit.SetText("A");
    EXPECT_TRUE(h.Paste(form.TitleEdit, "b:c/d"));
    EXPECT_EQ(form.TitleEdit.Text(), "Ab:c/d");
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}

TEST_F(MainFormTest, LicenceTickEnablesTheLicenceMemoAndKeepsItsText) {
    form.LicenseMemo.SetLines(TStringList({"Terms", "More terms"}));
    EXPECT_TRUE(h.Click(form.ShowLicenseCheckBox));
    EXPECT_TRUE(form.LicenseMemo.Enabled());
    // The memo is enabled from the start, so it is this second click, which clears the box, that
    // shows the rule at work.
    EXPECT_TRUE(h.Click(form.ShowLicenseCheckBox));
    EXPECT_FALSE(form.LicenseMemo.Enabled());
    EXPECT_EQ(form.LicenseMemo.Lines(), TStringList({"Terms", "More terms"}));
    EXPECT_TRUE(form.LicenseGroupBox.Enabled());
    EXPECT_TRUE(form.TextMemo.Enabled());      // the other rule is untouched
    // Setting the box from code has to run the same rule as a click; otherwise a loaded project
    // would leave the memo in the wrong state.
    form.ShowLicenseCheckBox.SetChecked(true); // as loading a project does
    EXPECT_TRUE(form.LicenseMemo.Enabled());
}

TEST_F(MainFormTest, TextTickEnablesTheTextGroupAndKeepsItsValues) {
    form.TextMemo.SetLines(TStringList({"Hello"}));
    form.WebEdit.SetText("http://a.example/");
    form.TransparentCheckBox.SetChecked(true);
    // The rule switches these controls one by one. The group box, the labels and the swatches in
    // the second list keep their state, so disabling the whole group would fail the test.
    std::vector<TControl*> ruled = {&form.TextMemo, &form.WebEdit, &form.TextColorBtn, &form.TextBGColorBtn,
                                    &form.TransparentCheckBox};
    std::vector<TControl*> neverDisabled = {&form.TextGroupBox,    &form.TextLabel,      &form.WebLabel,
                                            &form.TextColorLabel,  &form.TextColorPanel, &form.TextBGColorLabel,
                                            &form.TextBGColorPanel};
    // Each value is the state expected after one click, beginning from a clear box. The row ends
    // with false so that the checks below see the values kept while the controls are disabled.
    for (bool ticked : {true, false, true, false}) {
        EXPECT_TRUE(h.Click(form.ShowTextCheckBox));
        EXPECT_EQ(form.ShowTextCheckBox.Checked(), ticked);
        for (TControl* control : ruled) {
            EXPECT_EQ(control->Enabled(), ticked);
        }
        for (TControl* control : neverDisabled) {
            EXPECT_TRUE(control->Enabled());
        }
    }
    EXPECT_EQ(form.TextMemo.Lines(), TStringList({"Hello"}));
    EXPECT_EQ(form.WebEdit.Text(), "http://a.example/");
    EXPECT_TRUE(form.TransparentCheckBox.Checked());
    EXPECT_TRUE(form.LicenseMemo.Enabled());
    EXPECT_FALSE(h.Click(form.TextColorBtn)); // a disabled button cannot be pressed
}

struct TSwatchRow {
    const char* Name;
    // Pointers to members, because the rows are built when the tests are registered and no form
    // exists yet. The test applies them to its own form.
    TButton TMainForm::*Button;
    TPanel TMainForm::*Swatch;
    TColor Initial;
    TColor InitialRGB; // as the dialog shows it on this machine
};

class ColorButtonTest : public MainFormTest, public ::testing::WithParamInterface<TSwatchRow> {};

// Runs four dialogs in a row on one button. Each round starts from the swatch the round before
// left behind, and the requests pile up, so request 2 belongs to the third click and request 3 to
// the fourth.
TEST_P(ColorButtonTest, ConfirmCancelAndUnchangedConfirm) {
    const TSwatchRow& row = GetParam();
    TButton& button = form.*row.Button;
    TPanel& swatch = form.*row.Swatch;
    ASSERT_EQ(swatch.Color(), row.Initial);

    h.Dialogs.AnswerColorCancel();
    ASSERT_TRUE(h.Click(button));
    EXPECT_EQ(swatch.Color(), row.Initial); // a system colour stays a system colour
    ASSERT_EQ(h.Dialogs.ColorRequests.size(), 1u);
    // The dialog is opened with the resolved RGB value, while the swatch keeps the system colour
    // as long as nothing is confirmed.
    EXPECT_EQ(h.Dialogs.ColorRequests[0].Color, row.InitialRGB);
    EXPECT_TRUE(h.Dialogs.ColorRequests[0].FullOpen);
    EXPECT_TRUE(h.Dialogs.ColorRequests[0].AnyColor);
    EXPECT_EQ(h.Dialogs.ColorRequests[0].Owner, &form);

    // Confirming without a change still writes what the dialog showed. For the text colour this
    // replaces the system colour with 0x00A0703A, so from then on it is a fixed colour.
    h.Dialogs.AnswerColorUnchanged();
    h.Click(button);
    EXPECT_EQ(swatch.Color(), row.InitialRGB);

    h.Dialogs.AnswerColor(0x00336699);
    h.Click(button);
    EXPECT_EQ(swatch.Color(), 0x00336699u);
    EXPECT_EQ(h.Dialogs.ColorRequests.at(2).Color, row.InitialRGB);

    h.Dialogs.AnswerColorCancel();
    h.Click(button);
    EXPECT_EQ(h.Dialogs.ColorRequests.at(3).Color, 0x00336699u);
    EXPECT_EQ(swatch.Color(), 0x00336699u);
}

// The RGB given for TextColor has to match SystemColors[1] in the fixture. Black and white are
// plain colours, so both of their columns are equal. The last argument turns the row's name into
// part of the test's name, so names have to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Swatches, ColorButtonTest,
                         ::testing::Values(TSwatchRow{"BGColor", &TMainForm::BGColorBtn, &TMainForm::BGColorPanel,
                                                      clBlack, clBlack},
                                           TSwatchRow{"TextColor", &TMainForm::TextColorBtn, &TMainForm::TextColorPanel,
                                                      DesktopBackground, 0x00A0703A},
                                           TSwatchRow{"TextBGColor", &TMainForm::TextBGColorBtn,
                                                      &TMainForm::TextBGColorPanel, clWhite, clWhite}),
                         [](const auto& info) { return std::string(info.param.Name); });

// No answers are queued, because the test looks at what each dialog was opened with and not at its
// result.
TEST_F(MainFormTest, ColourButtonsShareOneDialogAndItsCustomColours) {
    form.ColorDialog.CustomColors[0] = 0x00112233;
    h.Click(form.BGColorBtn);
    h.Click(form.TextBGColorBtn);
    ASSERT_EQ(h.Dialogs.ColorRequests.size(), 2u);
    EXPECT_EQ(h.Dialogs.ColorRequests[1].CustomColors[0], 0x00112233u);
    // Each button presets the dialog with its own swatch.
    EXPECT_EQ(h.Dialogs.ColorRequests[0].Color, clBlack);
    EXPECT_EQ(h.Dialogs.ColorRequests[1].Color, clWhite);
}

TEST_F(MainFormTest, OutputPathIsChosenAndACancelKeepsIt) {
    // The button is on the Output page, so that page is brought to the front before the click.
    h.SelectTab(form.OutputSheet);
    // The answer has no extension on purpose: the dialog's DefaultExt turns "C:\Out\Sea" into
    // "C:\Out\Sea.exe".
    h.Dialogs.AnswerFile("C:\\Out\\Sea");
    EXPECT_TRUE(h.Click(form.ChangeFileBtn));
    EXPECT_EQ(form.FOutputFile, "C:\\Out\\Sea.exe");
    EXPECT_EQ(form.OutputFileLabel.Caption(), "Output File: C:\\Out\\Sea.exe");

    h.Dialogs.AnswerFileCancel();
    EXPECT_TRUE(h.Click(form.ChangeFileBtn));
    EXPECT_EQ(form.FOutputFile, "C:\\Out\\Sea.exe");
    EXPECT_EQ(form.OutputFileLabel.Caption(), "Output File: C:\\Out\\Sea.exe");

    ASSERT_EQ(h.Dialogs.FileRequests.size(), 2u);
    const TFileRequest& first = h.Dialogs.FileRequests[0];
    EXPECT_TRUE(first.Save);
    EXPECT_EQ(first.Owner, &form);
    EXPECT_EQ(first.Filter, "Executable Files|*.exe");
    EXPECT_EQ(first.DefaultExt, "exe");
    EXPECT_TRUE(first.Options.OverwritePrompt);
    EXPECT_EQ(first.FileName, "");
    EXPECT_EQ(h.Dialogs.FileRequests[1].FileName, "C:\\Out\\Sea.exe");
}

TEST_F(MainFormTest, OutputDialogStartsWithItsOwnLastChoiceNotTheProjectsPath) {
    h.SelectTab(form.OutputSheet);
    h.Dialogs.AnswerFile("C:\\A.exe");
    h.Click(form.ChangeFileBtn);
    form.FOutputFile = "D:\\Loaded.exe"; // as a loaded project sets it
    // With no answer queued this click acts as a cancel, so the loaded path stays. The dialog
    // proposes its own last choice, which shows that it does not read FOutputFile.
    h.Click(form.ChangeFileBtn);
    ASSERT_EQ(h.Dialogs.FileRequests.size(), 2u);
    EXPECT_EQ(h.Dialogs.FileRequests[1].FileName, "C:\\A.exe");
    EXPECT_EQ(form.FOutputFile, "D:\\Loaded.exe");
}

TEST_F(MainFormTest, OptionsItemsSwitchPages) {
    struct TPageRow {
        TMenuItem* Item;
        TTabSheet* Sheet;
    };
    // The window starts on the info page, so the table begins elsewhere and no row repeats the
    // page before it. That way each row needs a real switch to pass.
    const TPageRow rows[] = {{&form.MMOutput, &form.OutputSheet},
                             {&form.MMFlashMovie, &form.FlashSheet},
                             {&form.MMWallpaperInfo, &form.InfoSheet},
                             {&form.MMFlashMovie, &form.FlashSheet},
                             {&form.MMOutput, &form.OutputSheet}};
    form.TitleEdit.SetText("Sea");
    for (const auto& row : rows) {
        EXPECT_TRUE(h.ChooseMenu(*row.Item));
        EXPECT_EQ(form.PageControl.ActivePage(), row.Sheet) << row.Item->Caption();
    }
    EXPECT_EQ(form.TitleEdit.Text(), "Sea");
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}

TEST_F(MainFormTest, EnterPressesGenerateOnlyOnTheOutputPage) {
    int generated = 0;
    // Replaces the real handler with a counter, so that Enter can be tested without starting a
    // generation.
    form.GenerateBtn.OnClick = [&] { ++generated; };
    EXPECT_FALSE(h.PressEnter(form));
    h.ChooseMenu(form.MMOutput);
    EXPECT_TRUE(h.PressEnter(form));
    EXPECT_EQ(generated, 1);
}

TEST_F(MainFormTest, ExitClosesWithoutAsking) {
    form.TitleEdit.SetText("Unsaved");
    EXPECT_TRUE(h.ChooseMenu(form.MMExit));
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(h.Application.Terminated());
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
    EXPECT_TRUE(h.Dialogs.FileRequests.empty());
}

TEST_F(MainFormTest, HelpAsksTheShellForTheHelpFileEachTime) {
    EXPECT_TRUE(h.ChooseMenu(form.MMTessaryHelp));
    EXPECT_TRUE(h.ChooseMenu(form.MMTessaryHelp));
    // The verb is empty here, unlike the home page call, which passes "open". Two equal entries
    // are expected because a second request must not be swallowed.
    TRecordingShell::TExecuteCall expected{&form, "", ProgramFolder() + "Tessary.chm", "", "", 1};
    EXPECT_EQ(h.Shell.Executed, (std::vector<TRecordingShell::TExecuteCall>{expected, expected}));
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}

// Mixes capital and small letters, since access keys ignore case. A key belongs to the menu that
// is open: F opens the File menu on the bar but chooses Flash Movie inside Options.
TEST_F(MainFormTest, AltAndAccessKeysReachTheMenuCommands) {
    TMenuItem* file = h.OpenMenu(form, 'F');
    ASSERT_EQ(file, &form.MMFile);
    EXPECT_TRUE(h.ChooseMenuKey(*file, 'O'));
    ASSERT_EQ(h.Dialogs.FileRequests.size(), 1u);
    EXPECT_EQ(h.Dialogs.FileRequests[0].Filter, "Quorvex Tessary Projects|*.qvtx");
    EXPECT_FALSE(h.Dialogs.FileRequests[0].Save);

    TMenuItem* options = h.OpenMenu(form, 'o');
    ASSERT_EQ(options, &form.MMOptions);
    EXPECT_TRUE(h.ChooseMenuKey(*options, 'f'));
    EXPECT_EQ(form.PageControl.ActivePage(), &form.FlashSheet);

    ASSERT_EQ(h.OpenMenu(form, 'h'), &form.MMHelp);
    EXPECT_TRUE(h.ChooseMenuKey(form.MMHelp, 'H'));
    ASSERT_EQ(h.Shell.Executed.size(), 1u);
    EXPECT_EQ(h.Shell.Executed[0].File, HomePageAddress);

    EXPECT_TRUE(h.ChooseMenuKey(*h.OpenMenu(form, 'f'), 'x'));
    EXPECT_TRUE(h.Application.Terminated());
}

TEST_F(MainFormTest, F1OpensTheHelp) {
    EXPECT_TRUE(h.PressShortCut(form, {.Key = KeyF1}));
    TRecordingShell::TExecuteCall expected{&form, "", ProgramFolder() + "Tessary.chm", "", "", 1};
    EXPECT_EQ(h.Shell.Executed, std::vector<TRecordingShell::TExecuteCall>{expected});
    // Modifiers have to match as well, so Ctrl+F1 is no shortcut of this window and adds no shell
    // call.
    EXPECT_FALSE(h.PressShortCut(form, {.Key = KeyF1, .Ctrl = true}));
    EXPECT_EQ(h.Shell.Executed.size(), 1u);
}

TEST_F(MainFormTest, HomepageOpensOurAddress) {
    EXPECT_TRUE(h.ChooseMenu(form.MMHomepage));
    TRecordingShell::TExecuteCall expected{&form, "open", HomePageAddress, "", "", 1};
    EXPECT_EQ(h.Shell.Executed, std::vector<TRecordingShell::TExecuteCall>{expected});
}

TEST(MakerAddressesTest, AreWebAddressesUnderTheReservedExampleDomain) {
    for (std::string address : {HomePageAddress, MakerWebSiteAddress}) {
        ASSERT_EQ(address.rfind("http://", 0), 0u) << address;
        // Seven is the length of the prefix. With a host of nine characters followed by a slash,
        // find gives 16 and 16 - 7 = 9 characters are taken. Without a slash the count is huge and
        // substr stops at the end of the text.
        std::string host = address.substr(7, address.find('/', 7) - 7);
        // The ending has 8 characters. Asking for more than 8 demands a name in front of it, and
        // being tested first it keeps size() - 8 from wrapping around on a short host.
        EXPECT_TRUE(host.size() > 8 && host.substr(host.size() - 8) == ".example") << address;
    }
    EXPECT_EQ(std::string(HomePageAddress).rfind(MakerWebSiteAddress, 0), 0u) << "a page on the maker's site";
}

} // namespace
