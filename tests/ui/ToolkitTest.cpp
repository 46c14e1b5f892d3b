#include "ui/headless/Headless.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace tessary;

namespace {

// A small form with two pages, the second one holding a group, and a timer.
class TTestForm : public TForm {
public:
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
    ToolkitTest() {
        h.Application.SetTitle("Test Title");
        h.Application.Run(form);
    }
    THeadless h;
    TTestForm form{h.Application};
};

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
    EXPECT_TRUE(h.Click(form.OkBtn));
    EXPECT_EQ(form.OkClicks, 1);
}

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

    form.SecondOkBtn.SetEnabled(false);
    EXPECT_FALSE(h.PressEnter(form));
    EXPECT_EQ(form.SecondOkClicks, 1);
}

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

TEST_F(ToolkitTest, TabSequenceFollowsDeclarationThroughGroupsAndSkipsNonStops) {
    std::vector<TControl*> expected = {&form.PageControl, &form.Edit, &form.CheckBox,    &form.OkBtn,
                                       &form.CancelBtn,   &form.Memo, &form.SecondOkBtn, &form.SecondCheckBox};
    EXPECT_EQ(form.TabSequence(), expected);
    form.Memo.SetTabStop(false);
    expected.erase(expected.begin() + 5);
    EXPECT_EQ(form.TabSequence(), expected);
}

TEST_F(ToolkitTest, TimerFiresOnlyWhileEnabled) {
    EXPECT_FALSE(h.FireTimer(form.Timer));
    form.Timer.SetEnabled(true);
    EXPECT_TRUE(h.FireTimer(form.Timer));
    EXPECT_EQ(form.Ticks, 1);
}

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
    box.DefaultButton = 1;
    EXPECT_EQ(h.Application.ShowMessageBox(box), TModalResult::No);
    h.Dialogs.AnswerMessageBox(TModalResult::Yes);
    EXPECT_EQ(h.Application.ShowMessageBox(box), TModalResult::Yes);
    box.Caption.clear();
    h.Application.ShowMessageBox(box);
    EXPECT_EQ(h.Dialogs.MessageBoxes.at(1).Caption, "Confirm");
    EXPECT_EQ(h.Dialogs.MessageBoxes.at(2).Caption, "Test Title");
}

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

TEST_F(ToolkitTest, ClosingTheMainFormEndsTheProgram) {
    EXPECT_TRUE(h.CloseBox(form));
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(h.Application.Terminated());
    EXPECT_FALSE(h.Click(form.OkBtn));
}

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

} // namespace
