#include "ui/Scaling.h"
#include "ui/headless/Headless.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace tessary;

namespace {

// A small form with two pages, the second one holding a group, and a timer.
class TTestForm : public TForm {
public:
    // Both pages have a default button, but only the first has a cancel button, so tests can tell
    // whether Enter and Esc look at the page that shows. The timer starts disabled, and a test
    // that wants ticks must enable it.
    explicit TTestForm(TApplication& app) : TForm(app) {
        SetClientSize(300, 200);
        PageControl.SetBounds(0, 0, 300, 200);
        OkBtn.SetDefault(true);
        CancelBtn.SetCancel(true);
        SecondOkBtn.SetDefault(true);
        OkBtn.OnClick = [this] { ++OkClicks; };
        CancelBtn.OnClick = [this] { ++CancelClicks; };
        SecondOkBtn.OnClick = [this] { ++SecondOkClicks; };
        Timer.SetEnabled(false);
        Timer.OnTimer = [this] { ++Ticks; };
    }

    // Each control takes its parent in its initializer, so a parent must be declared before its
    // children. The order also sets the expected tab sequence, so moving a member changes what
    // that test sees.
    TPageControl PageControl{*this};
    TTabSheet FirstSheet{PageControl};
    TLabel Label{FirstSheet};
    TEdit Edit{FirstSheet};
    TCheckBox CheckBox{FirstSheet};
    TButton OkBtn{FirstSheet};
    TButton CancelBtn{FirstSheet};
    TTabSheet SecondSheet{PageControl};
    TGroupBox Group{SecondSheet};
    TMemo Memo{Group};
    TButton SecondOkBtn{Group};
    TCheckBox SecondCheckBox{SecondSheet};
    TTimer Timer{*this};

    int OkClicks = 0;
    int CancelClicks = 0;
    int SecondOkClicks = 0;
    int Ticks = 0;
};

class ToolkitTest : public ::testing::Test {
protected:
    // The members are complete when this body runs. The title set here is the one that later turns
    // up as the caption of message boxes, and Run makes the form the main one, whose closing ends
    // the program.
    ToolkitTest() {
        h.Application.SetTitle("Test Title");
        h.Application.Run(form);
    }
    // Must stay above the form, which is built with this object's application and has to be
    // destroyed before it.
    THeadless h;
    TTestForm form{h.Application};
};

// For "abxc" the handler gets a, b, x and c in turn. It turns a into A and sets x to 0, which
// drops it, so the edit holds "Abc" while the record, taken before the change, still reads "abxc".
TEST_F(ToolkitTest, KeyFilterSeesEachTypedCharacterAndCanDropIt) {
    std::string seen;
    form.Edit.OnKeyPress = [&](char& key) {
        seen += key;
        if (key == 'x') {
            key = 0;
        } else if (key == 'a') {
            key = 'A';
        }
    };
    EXPECT_TRUE(h.Type(form.Edit, "abxc"));
    EXPECT_EQ(seen, "abxc");
    EXPECT_EQ(form.Edit.Text(), "Abc");
}

// A backspace removes the last character and does nothing in an empty edit. Another control
// character, here code 1, must not end up in the text.
TEST_F(ToolkitTest, TypedControlCharactersActLikeAnEditControl) {
    form.Edit.SetText("abc");
    h.TypeChar(form.Edit, '\b');
    EXPECT_EQ(form.Edit.Text(), "ab");
    h.TypeChar(form.Edit, '\x01');
    EXPECT_EQ(form.Edit.Text(), "ab");
    form.Edit.SetText("");
    h.TypeChar(form.Edit, '\b');
    EXPECT_EQ(form.Edit.Text(), "");
}

// The handler would drop whatever it is given, so the pasted text can arrive only if the handler
// is not asked. The paste goes after the existing "a".
TEST_F(ToolkitTest, PastedTextDoesNotPassTheKeyFilter) {
    int calls = 0;
    form.Edit.OnKeyPress = [&](char& key) {
        ++calls;
        key = 0;
    };
    form.Edit.SetText("a");
    EXPECT_TRUE(h.Paste(form.Edit, "x:y"));
    EXPECT_EQ(form.Edit.Text(), "ax:y");
    EXPECT_EQ(calls, 0);
}

// The event follows the change of the tick, not the call: setting the value it already has counts
// 0, setting it from code makes 1, and the user's click, which clears it, makes 2.
TEST_F(ToolkitTest, CheckBoxFiresOnClickWhenTheTickChangesFromCodeOrUser) {
    int clicks = 0;
    form.CheckBox.OnClick = [&] { ++clicks; };
    form.CheckBox.SetChecked(false); // no change
    EXPECT_EQ(clicks, 0);
    form.CheckBox.SetChecked(true);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(h.Click(form.CheckBox));
    EXPECT_FALSE(form.CheckBox.Checked());
    EXPECT_EQ(clicks, 2);
}

TEST_F(ToolkitTest, UserCannotReachDisabledHiddenOrOffPageControls) {
    form.OkBtn.SetEnabled(false);
    EXPECT_FALSE(h.Click(form.OkBtn));
    form.OkBtn.SetEnabled(true);
    form.OkBtn.SetVisible(false);
    EXPECT_FALSE(h.Click(form.OkBtn));
    form.OkBtn.SetVisible(true);
    EXPECT_FALSE(h.Click(form.SecondOkBtn)); // second page not shown
    form.Edit.SetEnabled(false);
    EXPECT_FALSE(h.TypeChar(form.Edit, 'a'));
    EXPECT_EQ(form.Edit.Text(), "");
    EXPECT_EQ(form.OkClicks + form.SecondOkClicks, 0);
    // The button is now enabled, visible and on the page that shows, so this click works. It
    // proves that the refusals above came from the states that were set.
    EXPECT_TRUE(h.Click(form.OkBtn));
    EXPECT_EQ(form.OkClicks, 1);
}

// Enter goes to the default button and Esc to the cancel button of the active page. The return
// value tells whether a button took the key.
TEST_F(ToolkitTest, EnterAndEscPressTheButtonsOfThePageThatShows) {
    EXPECT_TRUE(h.PressEnter(form));
    EXPECT_TRUE(h.PressEscape(form));
    EXPECT_EQ(form.OkClicks, 1);
    EXPECT_EQ(form.CancelClicks, 1);

    EXPECT_TRUE(h.SelectTab(form.SecondSheet));
    EXPECT_TRUE(h.PressEnter(form));
    EXPECT_EQ(form.SecondOkClicks, 1);
    EXPECT_EQ(form.OkClicks, 1);
    EXPECT_FALSE(h.PressEscape(form)); // no cancel button on this page
    EXPECT_EQ(form.CancelClicks, 1);

    // With its default button disabled the page has nothing for Enter to press, and the key does
    // not fall back to the other page's button.
    form.SecondOkBtn.SetEnabled(false);
    EXPECT_FALSE(h.PressEnter(form));
    EXPECT_EQ(form.SecondOkClicks, 1);
}

// Letters match in either case, so 'a' ticks the box and 'A' clears it again. Both pages have a
// button with the key O, and the counters show which one was pressed.
TEST_F(ToolkitTest, AccessKeysClickTheButtonOrCheckBoxOfThePageThatShows) {
    form.Label.SetCaption("&Name");
    form.CheckBox.SetCaption("I &agree");
    form.OkBtn.SetCaption("&OK");
    form.CancelBtn.SetCaption("&Cancel");
    form.SecondOkBtn.SetCaption("&OK");
    form.SecondCheckBox.SetCaption("&Second");

    EXPECT_TRUE(h.PressAccessKey(form, 'a'));
    EXPECT_TRUE(form.CheckBox.Checked());
    EXPECT_TRUE(h.PressAccessKey(form, 'A'));
    EXPECT_FALSE(form.CheckBox.Checked());
    EXPECT_TRUE(h.PressAccessKey(form, 'o'));
    EXPECT_EQ(form.OkClicks, 1);
    EXPECT_FALSE(h.PressAccessKey(form, 'n')); // a label's ampersand is only shown
    EXPECT_FALSE(h.PressAccessKey(form, 's')); // on the page that does not show
    EXPECT_FALSE(form.SecondCheckBox.Checked());
    form.CancelBtn.SetEnabled(false);
    EXPECT_FALSE(h.PressAccessKey(form, 'c'));
    EXPECT_EQ(form.CancelClicks, 0);

    // Stops the test if the page did not change, since the checks below rely on the second page.
    ASSERT_TRUE(h.SelectTab(form.SecondSheet));
    EXPECT_TRUE(h.PressAccessKey(form, 'o'));
    EXPECT_EQ(form.SecondOkClicks, 1);
    EXPECT_EQ(form.OkClicks, 1);
    EXPECT_TRUE(h.PressAccessKey(form, 's'));
    EXPECT_TRUE(form.SecondCheckBox.Checked());
}

// The second call names the page that is already active and must stay silent. Showing takes the
// active page into account, so a control on the other page reports false although nobody hid it.
TEST_F(ToolkitTest, ActivePageChangeFiresTheSheetsOnShowOnce) {
    int shown = 0;
    form.SecondSheet.OnShow = [&] { ++shown; };
    EXPECT_EQ(form.PageControl.ActivePage(), &form.FirstSheet);
    form.PageControl.SetActivePage(form.SecondSheet);
    form.PageControl.SetActivePage(form.SecondSheet);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(form.SecondCheckBox.Showing());
    EXPECT_FALSE(form.CheckBox.Showing());
}

// With tabs the sheet area starts below them. Once both are hidden it covers all 300 by 200
// pixels, the user can no longer switch, and the active page stays as it was until code changes
// it.
TEST_F(ToolkitTest, HiddenTabsAreReachedOnlyFromCodeAndGiveTheSheetsTheWholeArea) {
    EXPECT_EQ(form.PageControl.SheetArea().Top > 0, true);
    form.FirstSheet.SetTabVisible(false);
    form.SecondSheet.SetTabVisible(false);
    EXPECT_FALSE(h.SelectTab(form.SecondSheet));
    EXPECT_EQ(form.PageControl.ActivePage(), &form.FirstSheet);
    EXPECT_EQ(form.PageControl.SheetArea(), (TRect{0, 0, 300, 200}));
    form.PageControl.SetActivePage(form.SecondSheet);
    EXPECT_EQ(form.PageControl.ActivePage(), &form.SecondSheet);
}

// The sequence covers both pages, whichever one shows. The page control is a stop itself, while
// the sheets, the label and the group box are not; the group's children are listed in its place.
TEST_F(ToolkitTest, TabSequenceFollowsDeclarationThroughGroupsAndSkipsNonStops) {
    std::vector<TControl*> expected = {&form.PageControl, &form.Edit, &form.CheckBox,    &form.OkBtn,
                                       &form.CancelBtn,   &form.Memo, &form.SecondOkBtn, &form.SecondCheckBox};
    EXPECT_EQ(form.TabSequence(), expected);
    form.Memo.SetTabStop(false);
    // Counting from 0, entry 5 is the memo, which has just stopped being a tab stop; the entries
    // after it move up.
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(form.TabSequence(), expected);
}

TEST_F(ToolkitTest, TimerFiresOnlyWhileEnabled) {
    EXPECT_FALSE(h.FireTimer(form.Timer));
    form.Timer.SetEnabled(true);
    EXPECT_TRUE(h.FireTimer(form.Timer));
    EXPECT_EQ(form.Ticks, 1);
}

// The click still counts as delivered although its handler throws. The exception must not reach
// the caller: its text goes into one message box under the application's title.
TEST_F(ToolkitTest, HandlerExceptionEndsInTheStandardErrorBox) {
    form.OkBtn.OnClick = [] { throw std::runtime_error("Stream read error"); };
    EXPECT_TRUE(h.Click(form.OkBtn));
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    const TMessageBox& box = h.Dialogs.MessageBoxes[0];
    EXPECT_EQ(box.Text, "Stream read error");
    EXPECT_EQ(box.Caption, "Test Title");
    EXPECT_EQ(box.Icon, TMsgIcon::Error);
    EXPECT_EQ(box.Buttons, TMsgButtons::OK);
}

TEST_F(ToolkitTest, MessageBoxesTakeScriptedAnswersOrTheirDefaultButton) {
    TMessageBox box;
    box.Text = "Exit?";
    box.Caption = ConfirmCaption;
    box.Buttons = TMsgButtons::YesNo;
    // Counts from 0, so 1 means the second button, No. That is the answer when none has been
    // scripted.
    box.DefaultButton = 1;
    EXPECT_EQ(h.Application.ShowMessageBox(box), TModalResult::No);
    h.Dialogs.AnswerMessageBox(TModalResult::Yes);
    EXPECT_EQ(h.Application.ShowMessageBox(box), TModalResult::Yes);
    // An empty caption is replaced by the application's title. The boxes are recorded in order, so
    // this third one is entry 2 and the scripted one before it is entry 1.
    box.Caption.clear();
    h.Application.ShowMessageBox(box);
    EXPECT_EQ(h.Dialogs.MessageBoxes.at(1).Caption, "Confirm");
    EXPECT_EQ(h.Dialogs.MessageBoxes.at(2).Caption, "Test Title");
}

// ShowModal comes back only after the form is closed, so the script that clicks the button is
// queued first. Inside it the form must be both visible and modal. Closing a form that is not the
// main one leaves the program running.
TEST_F(ToolkitTest, ModalFormRunsItsScriptAndIsClosedAfterwards) {
    TForm box(h.Application, &form);
    box.SetCaption("Box");
    TButton ok{box};
    ok.OnClick = [&] { box.Close(); };
    bool wasVisible = false;
    h.Windows.ModalScript.push_back([&](TForm& shown) {
        wasVisible = shown.Visible() && shown.Modal();
        EXPECT_TRUE(h.Click(ok));
    });
    box.ShowModal();
    EXPECT_TRUE(wasVisible);
    EXPECT_FALSE(box.Visible());
    EXPECT_FALSE(box.Modal());
    EXPECT_EQ(h.Windows.ModalCaptions, std::vector<std::string>{"Box"});
    EXPECT_FALSE(h.Application.Terminated());
}

// Besides ending the program, closing hides the form, so its controls can no longer be clicked.
TEST_F(ToolkitTest, ClosingTheMainFormEndsTheProgram) {
    EXPECT_TRUE(h.CloseBox(form));
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(h.Application.Terminated());
    EXPECT_FALSE(h.Click(form.OkBtn));
}

// The question is asked both for the user's close box and for Close called from code, hence 2
// after the refusals. CloseBox returns true even when refused: it reports that the request
// arrived, not that the form closed.
TEST_F(ToolkitTest, CloseQueryCanKeepTheFormOpen) {
    int asked = 0;
    bool allow = false;
    form.OnCloseQuery = [&] {
        ++asked;
        return allow;
    };
    EXPECT_TRUE(h.CloseBox(form));
    form.Close();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(h.Application.Terminated());
    allow = true;
    EXPECT_TRUE(h.CloseBox(form));
    EXPECT_EQ(asked, 3);
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(h.Application.Terminated());
}

// The dialog is handed the RGB value of the system colour, here table entry 15. A cancel leaves
// the property at clBtnFace, but accepting the same colour stores the RGB value, so the link to
// the system colour is lost.
TEST_F(ToolkitTest, ColorDialogOffersSystemColoursAsRgbAndKeepsCustomColours) {
    TColorDialog dialog(form);
    h.Windows.SystemColors[15] = 0x00C8D0D4;
    dialog.Color = clBtnFace;
    dialog.CustomColors[3] = 0x00010203;
    h.Dialogs.AnswerColorCancel();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color, clBtnFace);
    ASSERT_EQ(h.Dialogs.ColorRequests.size(), 1u);
    EXPECT_EQ(h.Dialogs.ColorRequests[0].Color, 0x00C8D0D4u);
    EXPECT_EQ(h.Dialogs.ColorRequests[0].CustomColors[3], 0x00010203u);
    EXPECT_EQ(h.Dialogs.ColorRequests[0].Owner, &form);

    h.Dialogs.AnswerColorUnchanged();
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.Color, 0x00C8D0D4u);
}

// The three answers are used in the order they were queued. "wall" gets the default extension and
// becomes "wall.exe", the cancel keeps that name, and "wall.bin" stays as it is because it already
// has an extension. The second request shows that the dialog opens with the name chosen before.
TEST_F(ToolkitTest, FileDialogReturnsTheChoiceWithTheDefaultExtensionAndKeepsItOnCancel) {
    TSaveDialog dialog(form);
    dialog.DefaultExt = "exe";
    dialog.Filter = "Executable Files|*.exe";
    h.Dialogs.AnswerFile("C:\\out\\wall");
    h.Dialogs.AnswerFileCancel();
    h.Dialogs.AnswerFile("C:\\out\\wall.bin");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "C:\\out\\wall.exe");
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "C:\\out\\wall.exe");
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "C:\\out\\wall.bin");
    ASSERT_EQ(h.Dialogs.FileRequests.size(), 3u);
    EXPECT_TRUE(h.Dialogs.FileRequests[0].Save);
    EXPECT_EQ(h.Dialogs.FileRequests[1].FileName, "C:\\out\\wall.exe");
}

// A control without a font of its own uses the one of its parent, so the group's height of 16
// reaches the memo and the button but not the edit on the other page. An own font replaces the
// inherited one as a whole: the memo ends up equal to the bold font and does not keep the height
// of 16.
TEST_F(ToolkitTest, ControlsTakeTheirParentsFontUnlessTheyHaveTheirOwn) {
    EXPECT_EQ(form.Memo.Font(), TFont());
    TFont big;
    big.Height = 16;
    form.Group.SetFont(big);
    EXPECT_EQ(form.Memo.Font().Height, 16);
    EXPECT_EQ(form.Edit.Font().Height, 11);
    TFont bold;
    bold.Bold = true;
    form.Memo.SetFont(bold);
    EXPECT_EQ(form.Memo.Font(), bold);
    EXPECT_EQ(form.SecondOkBtn.Font().Height, 16);
}

// A form with a menu bar: File with two items and a separator, Help with a short cut.
class TMenuForm : public TForm {
public:
    explicit TMenuForm(TApplication& app) : TForm(app) {
        File.SetCaption("&File");
        Open.SetCaption("&Open...");
        Line.SetCaption("-");
        Exit.SetCaption("E&xit");
        Help.SetCaption("&Help");
        Contents.SetCaption("&Contents");
        Contents.SetShortCut({.Key = KeyF1});
        // Captures the item by value, since the loop variable is gone by the time a handler runs.
        // The separator and the two top menus get no handler.
        for (TMenuItem* item : {&Open, &Exit, &Contents}) {
            item->OnClick = [this, item] { Chosen.push_back(item); };
        }
    }
    TMainMenu Menu{*this};
    TMenuItem File{Menu};
    TMenuItem Open{File};
    TMenuItem Line{File};
    TMenuItem Exit{File};
    TMenuItem Help{Menu};
    TMenuItem Contents{Help};
    std::vector<TMenuItem*> Chosen;
};

// A doubled ampersand stands for one that shows and gives no key, so "Fish && &Chips" reads "Fish
// & Chips" with the key C. An ampersand at the very end has nothing to mark and stays visible.
// Keys come back in upper case, and a null character means there is none.
TEST(Menus, AccessKeyIsTheCharacterAfterASingleAmpersandWhichDoesNotShow) {
    const struct {
        const char* Caption;
        char Key;
        const char* Shown;
    } rows[] = {
        {"&File", 'F', "File"},
        {"E&xit", 'X', "Exit"},
        {"&open", 'O', "open"},
        {"No key", '\0', "No key"},
        {"A && B", '\0', "A & B"},
        {"Fish && &Chips", 'C', "Fish & Chips"},
        {"Ends &", '\0', "Ends &"},
        {"", '\0', ""},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(AccessKey(row.Caption), row.Key) << row.Caption;
        EXPECT_EQ(VisibleText(row.Caption), row.Shown) << row.Caption;
    }
}

// Function keys have consecutive codes, so F1 plus 11 is F12. Ctrl is named before Shift, and a
// short cut without a key tests as false.
TEST(Menus, ShortCutTextNamesTheModifiersAndTheKey) {
    EXPECT_EQ(ShortCutText({.Key = KeyF1}), "F1");
    EXPECT_EQ(ShortCutText({.Key = KeyF1 + 11, .Ctrl = true}), "Ctrl+F12");
    EXPECT_EQ(ShortCutText({.Key = 'S', .Ctrl = true, .Shift = true}), "Ctrl+Shift+S");
    EXPECT_FALSE(TShortCut{});
}

class MenuKeys : public ::testing::Test {
protected:
    // The form has to be run first, because a form that is not visible takes no menu keys.
    MenuKeys() { h.Application.Run(form); }
    THeadless h;
    TMenuForm form{h.Application};
};

// Opening looks at the top menus and choosing looks at the items of the menu given, so 'x' finds
// nothing at first but finds Exit inside File, and 'c', which belongs to Help, finds nothing
// there. Chosen keeps the order in which items were picked.
TEST_F(MenuKeys, AltAndTheAccessKeyOpenAMenuAndAKeyChoosesItsItem) {
    EXPECT_EQ(h.OpenMenu(form, 'f'), &form.File);
    EXPECT_EQ(h.OpenMenu(form, 'H'), &form.Help);
    EXPECT_EQ(h.OpenMenu(form, 'x'), nullptr); // Exit's key works inside File only
    EXPECT_TRUE(h.ChooseMenuKey(form.File, 'x'));
    EXPECT_TRUE(h.ChooseMenuKey(form.File, 'O'));
    EXPECT_FALSE(h.ChooseMenuKey(form.File, 'c'));
    EXPECT_EQ(form.Chosen, (std::vector<TMenuItem*>{&form.Exit, &form.Open}));
}

// The item is found without opening its menu. The modifiers must match exactly: Shift+F1 is not
// F1.
TEST_F(MenuKeys, ShortCutChoosesItsItemWhereverItIs) {
    EXPECT_TRUE(h.PressShortCut(form, {.Key = KeyF1}));
    EXPECT_FALSE(h.PressShortCut(form, {.Key = KeyF1, .Shift = true}));
    EXPECT_FALSE(h.PressShortCut(form, {.Key = KeyF1 + 1}));
    EXPECT_EQ(form.Chosen, std::vector<TMenuItem*>{&form.Contents});
}

TEST_F(MenuKeys, DisabledItemsAndMenusAndHiddenFormsTakeNoKeys) {
    form.Exit.SetEnabled(false);
    EXPECT_FALSE(h.ChooseMenuKey(form.File, 'x'));
    // Disabling the menu also turns off the short cut of the item inside it, although the item
    // itself stays enabled.
    form.Help.SetEnabled(false);
    EXPECT_EQ(h.OpenMenu(form, 'h'), nullptr);
    EXPECT_FALSE(h.PressShortCut(form, {.Key = KeyF1}));
    // Enabled again so that the refusals below can come only from the closed form.
    form.Help.SetEnabled(true);
    form.Close();
    EXPECT_EQ(h.OpenMenu(form, 'f'), nullptr);
    EXPECT_FALSE(h.PressShortCut(form, {.Key = KeyF1}));
    EXPECT_TRUE(form.Chosen.empty());
}

// Records what a control tells its peer.
class TChangeRecorder : public TPeer {
public:
    // Keeps a reference to the caller's list, which must therefore still exist whenever the
    // control reports a change.
    explicit TChangeRecorder(std::vector<TChange>& changes) : FChanges(changes) {}
    void Changed(TChange what) override { FChanges.push_back(what); }

private:
    std::vector<TChange>& FChanges;
};

// Three setters change something and give three entries. The repeated SetBorder must not add a
// fourth, because a backend may have to do real work for each notice.
TEST_F(ToolkitTest, MemoStyleChangesReachTheWindowBackend) {
    std::vector<TChange> changes;
    form.Memo.SetPeer(std::make_unique<TChangeRecorder>(changes));
    form.Memo.SetScrollBars(TScrollStyle::AutoVertical);
    form.Memo.SetWordWrap(false);
    form.Memo.SetBorder(false);
    form.Memo.SetBorder(false); // no change, nothing to tell
    EXPECT_EQ(changes, (std::vector<TChange>{TChange::Style, TChange::Style, TChange::Style}));
    EXPECT_EQ(form.Memo.ScrollBars(), TScrollStyle::AutoVertical);
    EXPECT_FALSE(form.Memo.WordWrap());
    EXPECT_FALSE(form.Memo.Border());
}

// Styles and the form's frame, place and icon change on a window that is already there: the backend must hear of
// each, once, and of nothing when the value stays.
TEST_F(ToolkitTest, WindowStyleSettersTellTheBackendOncePerChange) {
    // Each row pairs a setter with the one kind of change it should report. The new value must
    // differ from the present one, as with the OK button, which the form's constructor made the
    // default.
    const struct {
        const char* Name;
        TComponent& Target;
        std::function<void()> Set;
        TChange Told;
    } rows[] = {
        {"edit tab stop", form.Edit, [&] { form.Edit.SetTabStop(false); }, TChange::Style},
        {"check box tab stop", form.CheckBox, [&] { form.CheckBox.SetTabStop(false); }, TChange::Style},
        {"label word wrap", form.Label, [&] { form.Label.SetWordWrap(true); }, TChange::Style},
        {"default button", form.OkBtn, [&] { form.OkBtn.SetDefault(false); }, TChange::Style},
        {"border style", form, [&] { form.SetBorderStyle(TBorderStyle::Dialog); }, TChange::Style},
        {"position", form, [&] { form.SetPosition(TFormPosition::ScreenCenter); }, TChange::Placement},
        {"icon", form, [&] { form.SetIcon("MAINICON"); }, TChange::Picture},
    };
    for (const auto& row : rows) {
        std::vector<TChange> changes;
        row.Target.SetPeer(std::make_unique<TChangeRecorder>(changes));
        row.Set();
        // Sets the same value again. The list must still hold a single entry afterwards.
        row.Set();
        EXPECT_EQ(changes, std::vector<TChange>{row.Told}) << row.Name;
        // Takes the recorder away before the list it refers to goes out of scope at the end of the
        // round.
        row.Target.SetPeer(nullptr);
    }
    EXPECT_FALSE(form.Edit.TabStop());
    EXPECT_TRUE(form.Label.WordWrap());
    EXPECT_FALSE(form.OkBtn.Default());
    EXPECT_EQ(form.BorderStyle(), TBorderStyle::Dialog);
    EXPECT_EQ(form.Position(), TFormPosition::ScreenCenter);
    EXPECT_EQ(form.Icon(), "MAINICON");
}

// The scaled value is value * dpi / 96, with halves going away from zero: 3 at 144 is 4.5 and
// gives 5, -1 is -1.5 and gives -2, and 11 at 120 is 13.75 and gives 14. A dpi of 0 leaves the
// value as it is.
TEST(Scaling, ValuesRoundToTheNearestPixelAsMulDivDoes) {
    const struct {
        int Value, Dpi, Scaled;
    } rows[] = {
        {0, 144, 0},     {1, 144, 2},   {3, 144, 5},   {11, 144, 17}, {11, 192, 22},
        {11, 120, 14},   {16, 168, 28}, {-1, 144, -2}, {-3, 144, -5}, {496, 96, 496},
        {453, 192, 906}, {7, 0, 7},     {1, 72, 1},    {17, 125, 22}, {2000000, 192, 4000000},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ScaleValue(row.Value, row.Dpi), row.Scaled) << row.Value << " at " << row.Dpi;
    }
}

// Rectangles that touch at 96 dpi touch at any dpi: scaling each size on its own would make them overlap or part.
TEST(Scaling, RectanglesThatTouchKeepTouching) {
    for (int dpi : {96, 120, 144, 168, 192, 240, 288}) {
        for (int left = 0; left < 40; ++left) {
            for (int width = 1; width < 30; ++width) {
                const TRect a = ScaleRect({left, left, width, width}, dpi);
                const TRect b = ScaleRect({left + width, left + width, 5, 5}, dpi);
                ASSERT_EQ(a.Left + a.Width, b.Left) << left << "+" << width << " at " << dpi;
                ASSERT_EQ(a.Top + a.Height, b.Top) << left << "+" << width << " at " << dpi;
            }
        }
    }
}

// A child that fills its parent still fills it exactly at any dpi, however the parent's edges round; sheets take
// their page control's sheet area.
TEST_F(ToolkitTest, ScaledChildrenStayInsideTheirParents) {
    form.Group.SetBounds(1, 3, 5, 7);
    form.Memo.SetBounds(0, 0, 5, 7);
    for (int dpi : {96, 120, 144, 168, 192}) {
        // Asked relative to itself, a control gives its own client area, which starts at 0, 0
        // whatever its place on the form.
        const TRect group = ScaledRect(form.Group, form.Group, dpi);
        EXPECT_EQ(group.Left, 0);
        EXPECT_EQ(group.Top, 0);
        EXPECT_EQ(ScaledRect(form.Memo, form.Group, dpi), (TRect{0, 0, group.Width, group.Height})) << dpi;
    }
    // The group's edges on the form are 5 and 10 across, 27 and 34 down. At 144 dpi they become 8
    // and 15, 41 and 51, which leaves 7 by 10. Scaling 5 and 7 directly would give 8 by 11.
    EXPECT_EQ(ScaledRect(form.Memo, form.Group, 144), (TRect{0, 0, 7, 10}));
    EXPECT_EQ(FormRect(form.Memo), (TRect{1 + 4, 3 + 24, 5, 7}));
    // At 96 dpi the sheet area is 4, 24, 292, 172: the 300 by 200 page control less 4 pixels at
    // the left, right and bottom and 24 at the top. All four numbers double at 192.
    EXPECT_EQ(ScaledRect(form.SecondSheet, form.PageControl, 192), (TRect{8, 48, 584, 344}));
    EXPECT_EQ(ScaledRect(form, form, 144), (TRect{0, 0, 450, 300}));
}

// A one-line label may grow to the next control on its row, or to its parent's edge less its own left margin.
TEST_F(ToolkitTest, LabelRoomEndsAtTheNextControlOnItsRow) {
    form.Label.SetBounds(10, 10, 50, 13);
    form.Edit.SetBounds(100, 8, 100, 21);    // same row
    form.CheckBox.SetBounds(70, 40, 50, 17); // below: no limit
    form.OkBtn.SetBounds(0, 100, 75, 25);
    form.CancelBtn.SetBounds(80, 100, 75, 25);
    EXPECT_EQ(LabelRoom(form.Label, 96), 90);
    EXPECT_EQ(LabelRoom(form.Label, 192), 180);
    // A hidden control sets no limit, so the room now runs to the sheet's edge: 292 less the left
    // margin of 10 on both sides, which is 272.
    form.Edit.SetVisible(false);
    const int sheetWidth = form.PageControl.SheetArea().Width;
    EXPECT_EQ(LabelRoom(form.Label, 96), sheetWidth - 10 - 10);
    form.Edit.SetVisible(true);
    // The label ends at 60 and the edit now starts at 40. Measuring up to the edit would give 30,
    // less than the label's own 50.
    form.Edit.SetBounds(40, 8, 100, 21); // already overlapping: the label keeps its own width
    EXPECT_EQ(LabelRoom(form.Label, 96), 50);
}

} // namespace
