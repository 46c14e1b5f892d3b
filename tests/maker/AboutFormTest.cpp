/*
 * Tests the maker's About box by driving the main window through a headless application, with no
 * real screen, shell or user. The box is modal, so a test can't act on it after the menu command
 * returns: it hands ShowAbout a step, which is queued as a modal script and runs while the box
 * shows. The steps check layout, texts, link, keys and closing from inside. What outlives the box,
 * such as the captions of modal windows shown and the recorded shell calls, is kept in the shared
 * headless object.
 */
#include "maker/AboutFormUnit.h"
#include "maker/Addresses.h"
#include "maker/MainFormUnit.h"
#include "ui/headless/Headless.h"

#include <gtest/gtest.h>

using namespace tessary;

namespace {

class AboutFormTest : public ::testing::Test {
protected:
    AboutFormTest() { h.Application.Run(form); }
    // Runs the About command with a step that acts on the box while it shows.
    void ShowAbout(std::function<void(TAboutForm&)> step) {
        // The cast is to a reference, so a modal form of another type throws instead of passing a
        // wrong box to the step.
        h.Windows.ModalScript.push_back([step](TForm& box) { step(dynamic_cast<TAboutForm&>(box)); });
        EXPECT_TRUE(h.ChooseMenu(form.MMAbout));
        // A step left in the queue never ran, and none of its expectations would have been
        // checked.
        EXPECT_TRUE(h.Windows.ModalScript.empty());
    }
    // Declared before the form, which is built on its Application and must be destroyed first.
    THeadless h;
    TMainForm form{h.Application};
};

TEST_F(AboutFormTest, BoxShowsNameVersionLinkAndNotices) {
    ShowAbout([&](TAboutForm& box) {
        EXPECT_EQ(box.Caption(), "About");
        EXPECT_EQ(box.Owner(), &form);
        EXPECT_EQ(box.Width(), 354);
        EXPECT_EQ(box.Height(), 274);
        EXPECT_EQ(box.BorderStyle(), TBorderStyle::Dialog);
        EXPECT_EQ(box.Position(), TFormPosition::OwnerFormCenter);
        EXPECT_EQ(box.Font(), TFont());

        EXPECT_EQ(box.Image.Bounds(), (TRect{8, 8, 64, 64}));
        EXPECT_FALSE(box.Image.Picture().empty());
        EXPECT_NE(box.Image.TransparentColor(), clNone);

        EXPECT_EQ(box.NameLabel.Caption(), "Quorvex Tessary");
        EXPECT_EQ(box.NameLabel.Font().Name, "Tahoma");
        EXPECT_EQ(box.NameLabel.Font().Height, 16);
        EXPECT_TRUE(box.NameLabel.Font().Bold);
        EXPECT_GE(box.NameLabel.Left(), box.Image.Left() + box.Image.Width());
        EXPECT_EQ(box.VersionLabel.Caption(), "Version 3.0.0");
        EXPECT_GT(box.VersionLabel.Top(), box.NameLabel.Top());

        EXPECT_EQ(box.URLLabel.Caption(), MakerWebSiteAddress);
        EXPECT_EQ(box.URLLabel.Font().Color, RGBColor(0, 0, 255));
        EXPECT_TRUE(box.URLLabel.Font().Underline);
        EXPECT_EQ(box.URLLabel.Cursor(), TCursor::HandPoint);
        EXPECT_GT(box.URLLabel.Top(), box.VersionLabel.Top());

        EXPECT_FALSE(box.CopyrightLabel.Caption().empty());
        EXPECT_GE(box.CopyrightLabel.Top(), box.Image.Top() + box.Image.Height());
        EXPECT_EQ(box.WarningMemo.Width(), 338);
        EXPECT_EQ(box.WarningMemo.Height(), 73);
        EXPECT_GT(box.WarningMemo.Top(), box.CopyrightLabel.Top());
        EXPECT_TRUE(box.WarningMemo.ReadOnly());
        EXPECT_FALSE(box.WarningMemo.Border());
        EXPECT_EQ(box.WarningMemo.Color(), box.Color());
        EXPECT_EQ(box.WarningMemo.Lines().Count(), 4);
        // The read-only memo and the link stay out of the tab order.
        EXPECT_EQ(box.TabSequence(), std::vector<TControl*>{&box.OKBtn});

        // Ruffle's licences want the credit; it sits between the notice and the button.
        EXPECT_EQ(box.CreditLabel.Caption(), RuffleCredit);
        // The caption check only ties the label to the constant; these look at the constant's own
        // text.
        EXPECT_NE(std::string(RuffleCredit).find("MIT"), std::string::npos);
        EXPECT_NE(std::string(RuffleCredit).find("Apache"), std::string::npos);
        EXPECT_GE(box.CreditLabel.Top(), box.WarningMemo.Top() + box.WarningMemo.Height());
        EXPECT_LE(box.CreditLabel.Top() + box.CreditLabel.Height(), box.OKBtn.Top());

        EXPECT_EQ(box.OKBtn.Caption(), "OK");
        EXPECT_EQ(box.OKBtn.Width(), 75);
        EXPECT_EQ(box.OKBtn.Height(), 25);
        // Centred to within a pixel: 354 less 75 is odd, so a left edge of 139 gives -1 and 140
        // gives 1.
        EXPECT_LE(std::abs(2 * box.OKBtn.Left() + box.OKBtn.Width() - box.Width()), 1);
        EXPECT_GT(box.OKBtn.Top(), box.WarningMemo.Top() + box.WarningMemo.Height());
        EXPECT_TRUE(box.OKBtn.Default());
        EXPECT_FALSE(box.OKBtn.Cancel());
        EXPECT_TRUE(h.Click(box.OKBtn));
        EXPECT_FALSE(box.Visible());
    });
    EXPECT_EQ(h.Windows.ModalCaptions, std::vector<std::string>{"About"});
}

TEST_F(AboutFormTest, LinkOpensTheMakersSiteAndTheBoxStays) {
    ShowAbout([&](TAboutForm& box) {
        EXPECT_TRUE(h.Click(box.URLLabel));
        // Guards the index below; a failure here leaves only the lambda, not the whole test.
        ASSERT_EQ(h.Shell.Executed.size(), 1u);
        TRecordingShell::TExecuteCall expected{&box, "open", MakerWebSiteAddress, "", "", 1};
        EXPECT_EQ(h.Shell.Executed[0], expected);
        EXPECT_TRUE(box.Visible());
    });
}

TEST_F(AboutFormTest, EscapeDoesNotCloseTheBoxButEnterAndTheCloseBoxDo) {
    ShowAbout([&](TAboutForm& box) {
        // Matches the OK button being the default button but not the cancel button.
        EXPECT_FALSE(h.PressEscape(box));
        EXPECT_TRUE(box.Visible());
        EXPECT_TRUE(h.PressEnter(box));
        EXPECT_FALSE(box.Visible());
    });
    ShowAbout([&](TAboutForm& box) {
        EXPECT_TRUE(h.CloseBox(box));
        EXPECT_FALSE(box.Visible());
    });
    // Closing the box must end neither the main window nor the application.
    EXPECT_TRUE(form.Visible());
    EXPECT_FALSE(h.Application.Terminated());
}

TEST_F(AboutFormTest, EachAboutCommandShowsAFreshBox) {
    // Compared only with null, to show that the first step ran. A later box could get the same
    // address, so comparing addresses would prove nothing; the changed caption and the disabled
    // button tell a reused box from a fresh one.
    const TAboutForm* first = nullptr;
    ShowAbout([&](TAboutForm& box) {
        first = &box;
        box.NameLabel.SetCaption("changed");
        box.OKBtn.SetEnabled(false);
    });
    ShowAbout([&](TAboutForm& box) {
        EXPECT_EQ(box.NameLabel.Caption(), "Quorvex Tessary");
        EXPECT_TRUE(box.OKBtn.Enabled());
        EXPECT_TRUE(box.Visible());
    });
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(h.Windows.ModalCaptions.size(), 2u);
}

} // namespace
