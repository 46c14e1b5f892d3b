/*
 * Drives the wizard page by page on a headless application, with fakes for the desktop, the system
 * and the shell, and checks pages, message boxes, files and pauses. A test builds an installer and
 * runs the form, which returns with the first page showing, and then clicks, presses keys and
 * fires the timer itself. Next only brings up the progress page; the install runs inside the
 * firing of the timer. An answer to a message box has to be prepared before the click that asks
 * for it. Tests with several cases use a new headless application for each, as finishing or
 * cancelling ends it.
 */
#include "core/ProjectUnit.h"
#include "installer/InstallerFormUnit.h"
#include "installer/WallpaperPage.h"
#include "ui/headless/Headless.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// Records the bar's position each time the form asks for it to be painted.
class TBarRecorder : public TPeer {
public:
    // Both are held by reference: the position is read from the live bar at the moment of
    // painting, and the results go straight into the test's own list.
    TBarRecorder(const TProgressBar& bar, std::vector<int>& painted) : FBar(bar), FPainted(painted) {}
    void Changed(TChange what) override {
        // Other changes are ignored, so a position that is set without a request to paint leaves
        // no entry.
        if (what == TChange::Repaint) {
            FPainted.push_back(FBar.Position());
        }
    }

private:
    const TProgressBar& FBar;
    std::vector<int>& FPainted;
};

class Wizard : public ::testing::Test {
protected:
    TempDir packages; // before the user's own temporary folder takes effect
    TScratchUser user;
    THeadless h;
    TFakePlatform platform;
    // Declared last and therefore destroyed first, while the application and the platform it was
    // made with still exist.
    std::unique_ptr<TInstallerForm> form;

    // Builds the installer, starts the wizard on it and returns with the first page showing. The
    // reference holds until the next Start or the end of the test, because the fixture owns the
    // form.
    TInstallerForm& Start(const TProject& project) {
        platform.Module = BuildInstaller(packages, packages / "setup.exe", project);
        form = std::make_unique<TInstallerForm>(h.Application, platform);
        h.Application.Run(*form);
        return *form;
    }
    TProject Licensed() {
        TProject p = SampleProject("Sea", "a.swf");
        // The licence page needs this flag as well as the text; text alone is not shown.
        p.ShowLicense = true;
        p.License.Add("Terms.");
        return p;
    }
    // Needs Start to have run, since form is null before that. Tests that make a form of their own
    // ask its PageControl directly.
    TTabSheet* Page() const { return form->PageControl.ActivePage(); }
};

} // namespace

TEST_F(Wizard, LayoutOfEveryControl) {
    TInstallerForm& f = Start(SampleProject("Sea", "a.swf"));
    EXPECT_EQ(f.Bounds(), (TRect{0, 0, 498, 312}));
    EXPECT_EQ(f.BorderStyle(), TBorderStyle::Single);
    EXPECT_EQ(f.Position(), TFormPosition::ScreenCenter);
    EXPECT_EQ(f.Icon(), InstallerIconResource);
    EXPECT_EQ(f.Font(), TFont{});
    EXPECT_EQ(f.Color(), clBtnFace);
    EXPECT_EQ(f.PageControl.Bounds(), (TRect{0, 0, 498, 312}));
    EXPECT_EQ(f.PageControl.Sheets(),
              (std::vector<TTabSheet*>{&f.InfoSheet, &f.LicenseSheet, &f.InstallSheet, &f.FinishSheet}));
    // With the tabs hidden the user cannot jump between pages, so the licence cannot be skipped
    // that way.
    EXPECT_FALSE(f.PageControl.AnyTabVisible());

    // The captions as they show; buttons and check boxes also have access keys.
    struct Row {
        TControl* Control;
        TRect Bounds;
        // The text as the user sees it, after VisibleText has taken out the mark for the access
        // key.
        std::string Caption;
        // Rows without a key leave this at zero, and AccessKey has to return the same for them.
        char Key = '\0';
    };
    const TFont title{.Name = "Tahoma", .Height = 16, .Bold = true};
    // The captions already carry the title Sea, because the form has started and replaced those of
    // the design.
    for (const Row& r : std::vector<Row>{
             {&f.InfoImage, {0, 0, 160, 300}, ""},
             {&f.TitleLabel, {166, 3, 321, 38}, "Welcome to Sea Setup Wizard"},
             {&f.InfoLabel,
              {166, 72, 321, 33},
              "This will install the wallpaper on your computer. Click Next to continue, or Cancel to exit setup."},
             {&f.InfoNextBtn, {331, 274, 75, 25}, "Next >", 'N'},
             {&f.InfoCancelBtn, {412, 274, 75, 25}, "Cancel", 'C'},
             {&f.LicenseLabel,
              {3, 3, 484, 30},
              "Please read the license of this agreement. You must accept the terms of this agreement before "
              "continuing with the installation."},
             {&f.LicenseMemo, {3, 48, 484, 193}, ""},
             {&f.LicenseCheckBox, {3, 247, 484, 17}, "I agree with this agreement.", 'A'},
             {&f.LicenseBackBtn, {250, 274, 75, 25}, "< Back", 'B'},
             {&f.LicenseNextBtn, {331, 274, 75, 25}, "Next >", 'N'},
             {&f.LicenseCancelBtn, {412, 274, 75, 25}, "Cancel", 'C'},
             {&f.InstallLabel, {3, 3, 307, 13}, "Please wait while Setup installs the wallpaper on your computer."},
             {&f.ProgressBar, {3, 40, 484, 17}, ""},
             {&f.FinishImage, {0, 0, 160, 300}, ""},
             {&f.CompleteLabel, {166, 0, 321, 38}, "Completing the Sea Setup Wizard"},
             {&f.CompleteInfoLabel,
              {166, 64, 321, 41},
              "Setup has finished installing the wallpaper on your computer. You may choose it as your default "
              "wallpaper in Desktop Settings of your Windows system."},
             {&f.RunCheckBox, {166, 128, 321, 17}, "Open Desktop Settings dialog", 'O'},
             {&f.FinishBtn, {412, 274, 75, 25}, "Finish", 'F'},
         }) {
        EXPECT_EQ(r.Control->Bounds(), r.Bounds) << r.Caption;
        std::string caption;
        // The caption is read through the concrete type, so each kind that has one gets its own
        // cast. Images, the memo and the progress bar match none of them and leave the text as it
        // was made.
        if (auto* l = dynamic_cast<TLabel*>(r.Control)) {
            caption = l->Caption();
        } else if (auto* b = dynamic_cast<TButton*>(r.Control)) {
            caption = b->Caption();
        } else if (auto* c = dynamic_cast<TCheckBox*>(r.Control)) {
            caption = c->Caption();
        }
        EXPECT_EQ(VisibleText(caption), r.Caption);
        EXPECT_EQ(AccessKey(caption), r.Key) << r.Caption;
    }
    EXPECT_EQ(f.TitleLabel.Font(), title);
    EXPECT_EQ(f.CompleteLabel.Font(), title);
    EXPECT_EQ(f.InfoLabel.Font(), TFont{});
    for (TLabel* l : {&f.TitleLabel, &f.InfoLabel, &f.LicenseLabel, &f.CompleteLabel, &f.CompleteInfoLabel}) {
        EXPECT_TRUE(l->WordWrap()) << l->Caption();
    }
    // One line of text in a label 13 high, so there is no room for a second line and no need to
    // wrap.
    EXPECT_FALSE(f.InstallLabel.WordWrap());
    EXPECT_EQ(f.InfoImage.Picture(), SidePictureResource);
    EXPECT_EQ(f.FinishImage.Picture(), SidePictureResource);
    EXPECT_TRUE(f.LicenseMemo.ReadOnly());
    EXPECT_TRUE(f.LicenseMemo.WordWrap());
    // A licence longer than the box gets a scroll bar, so that all of it can be read before it is agreed to.
    EXPECT_EQ(f.LicenseMemo.ScrollBars(), TScrollStyle::AutoVertical);
    EXPECT_EQ(f.ProgressBar.Min(), 0);
    EXPECT_EQ(f.ProgressBar.Max(), 100);
    EXPECT_EQ(f.ProgressBar.Position(), 0);
    EXPECT_FALSE(f.LicenseCheckBox.Checked());
    // Follows from the unticked box above: Next on the licence page is enabled only while the box
    // is ticked.
    EXPECT_FALSE(f.LicenseNextBtn.Enabled());
    EXPECT_TRUE(f.RunCheckBox.Checked());
    // The interval is set from the beginning, but the timer has to stay off until the progress
    // page shows, or the install would begin unasked.
    EXPECT_FALSE(f.Timer.Enabled());
    EXPECT_EQ(f.Timer.Interval(), 100);

    // Default and cancel buttons, and the order of the Tab key on each page.
    for (TButton* b : {&f.InfoNextBtn, &f.LicenseNextBtn, &f.FinishBtn}) {
        // The default button is the one Enter presses and the cancel button the one Esc presses.
        // The tests below rely on this when they use keys instead of clicks.
        EXPECT_TRUE(b->Default() && !b->Cancel()) << b->Caption();
    }
    for (TButton* b : {&f.InfoCancelBtn, &f.LicenseCancelBtn}) {
        EXPECT_TRUE(b->Cancel() && !b->Default());
    }
    EXPECT_FALSE(f.LicenseBackBtn.Default() || f.LicenseBackBtn.Cancel());
    EXPECT_EQ(f.InfoSheet.TabSequence(), (std::vector<TControl*>{&f.InfoNextBtn, &f.InfoCancelBtn}));
    // The memo comes last although it stands above the check box, so Tab reaches the box and the
    // buttons first.
    EXPECT_EQ(f.LicenseSheet.TabSequence(),
              (std::vector<TControl*>{&f.LicenseCheckBox, &f.LicenseBackBtn, &f.LicenseNextBtn, &f.LicenseCancelBtn,
                                      &f.LicenseMemo}));
    // Nothing on the progress page takes the focus, which matches keys having no effect there.
    EXPECT_TRUE(f.InstallSheet.TabSequence().empty());
    EXPECT_EQ(f.FinishSheet.TabSequence(), (std::vector<TControl*>{&f.RunCheckBox, &f.FinishBtn}));
}

TEST_F(Wizard, WithLicenceThroughEveryPage) {
    TInstallerForm& f = Start(Licensed());
    EXPECT_EQ(Page(), &f.InfoSheet);
    // Enter presses the default button of the page that shows, here Next.
    ASSERT_TRUE(h.PressEnter(f));
    EXPECT_EQ(Page(), &f.LicenseSheet);
    // Next waits for the agreement.
    EXPECT_FALSE(h.Click(f.LicenseNextBtn));
    // The button is disabled and Enter must not get round it; false means that nothing was
    // pressed.
    EXPECT_FALSE(h.PressEnter(f));
    // Three clicks in all: tick, untick and tick again. Next follows each of them, and the box
    // ends ticked for the steps below.
    ASSERT_TRUE(h.Click(f.LicenseCheckBox));
    EXPECT_TRUE(f.LicenseNextBtn.Enabled());
    ASSERT_TRUE(h.Click(f.LicenseCheckBox));
    EXPECT_FALSE(f.LicenseNextBtn.Enabled());
    ASSERT_TRUE(h.Click(f.LicenseCheckBox));

    // Back keeps the agreement.
    ASSERT_TRUE(h.Click(f.LicenseBackBtn));
    EXPECT_EQ(Page(), &f.InfoSheet);
    ASSERT_TRUE(h.Click(f.InfoNextBtn));
    EXPECT_EQ(Page(), &f.LicenseSheet);
    EXPECT_TRUE(f.LicenseCheckBox.Checked());
    EXPECT_TRUE(f.LicenseNextBtn.Enabled());

    ASSERT_TRUE(h.PressEnter(f));
    EXPECT_EQ(Page(), &f.InstallSheet);
    // The click moves the bar to 5 and starts the timer, and nothing more: the desktop has not
    // been called yet.
    EXPECT_EQ(f.ProgressBar.Position(), 5);
    EXPECT_TRUE(f.Timer.Enabled());
    EXPECT_TRUE(platform.Desktop.Calls.empty());
    // The progress page has no buttons: Enter and Esc do nothing.
    EXPECT_FALSE(h.PressEnter(f));
    EXPECT_FALSE(h.PressEscape(f));

    // The whole install runs inside this one call, so the next line already sees the finish page.
    ASSERT_TRUE(h.FireTimer(f.Timer));
    // The form turns the timer off itself; if it stayed on, the next tick would start a second
    // install.
    EXPECT_FALSE(f.Timer.Enabled());
    EXPECT_EQ(Page(), &f.FinishSheet);
    EXPECT_EQ(f.ProgressBar.Position(), 100);
    // The pauses are only recorded by the fake platform, so the test does not wait for them. A
    // video has one more of 1000, as the test without a licence shows.
    EXPECT_EQ(platform.Pauses, (std::vector<int>{300, 1000, 1000, 50}));
    EXPECT_EQ(ListFolder(user.Wallpaper("Sea")), WithUninstaller({"Sea.htm", "Wallpaper.swf"}));
    EXPECT_EQ(platform.Desktop.Calls.size(), 4u);
    EXPECT_EQ(platform.System.Registrations.count("Tessary-Sea"), 1u);
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
    // Once the finish page shows, the timer never starts again.
    EXPECT_FALSE(h.FireTimer(f.Timer));
}

// Alt and the underlined letter, as the dialog manager takes them: only the controls of the page that shows.
TEST_F(Wizard, AccessKeysWorkThePagesAsTheButtonsDo) {
    TInstallerForm& f = Start(Licensed());
    // Back and the check box exist on the licence page only, so their letters do nothing on the
    // first page.
    EXPECT_FALSE(h.PressAccessKey(f, 'b'));
    EXPECT_FALSE(h.PressAccessKey(f, 'a'));
    ASSERT_TRUE(h.PressAccessKey(f, 'n'));
    EXPECT_EQ(Page(), &f.LicenseSheet);
    EXPECT_FALSE(h.PressAccessKey(f, 'n')); // Next waits for the agreement
    ASSERT_TRUE(h.PressAccessKey(f, 'a'));
    EXPECT_TRUE(f.LicenseCheckBox.Checked());
    ASSERT_TRUE(h.PressAccessKey(f, 'b'));
    EXPECT_EQ(Page(), &f.InfoSheet);
    ASSERT_TRUE(h.PressAccessKey(f, 'n'));
    // Prepared before the key is pressed, because the box is answered during the press. An
    // unprepared box would answer Yes and end the program.
    h.Dialogs.AnswerMessageBox(TModalResult::No);
    ASSERT_TRUE(h.PressAccessKey(f, 'c'));
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    EXPECT_EQ(h.Dialogs.MessageBoxes[0].Text, ConfirmExitMessage);
    EXPECT_EQ(Page(), &f.LicenseSheet);
    // Works without ticking again, since neither Back nor the refused Cancel has changed the
    // agreement.
    ASSERT_TRUE(h.PressAccessKey(f, 'n'));
    EXPECT_EQ(Page(), &f.InstallSheet);
    // The progress page has no buttons.
    EXPECT_FALSE(h.PressAccessKey(f, 'c'));
}

TEST_F(Wizard, WithoutLicenceStraightToTheProgressPage) {
    // A video, which takes one step more than a movie. The licence page is off, so Next goes
    // straight on to the install.
    TInstallerForm& f = Start(SampleProject("Sea", "a.flv"));
    std::vector<int> painted;
    // The bar takes over the recorder, which is put in place before the click so that no paint is
    // missed.
    f.ProgressBar.SetPeer(std::make_unique<TBarRecorder>(f.ProgressBar, painted));
    ASSERT_TRUE(h.Click(f.InfoNextBtn));
    EXPECT_EQ(Page(), &f.InstallSheet);
    ASSERT_TRUE(h.FireTimer(f.Timer));
    EXPECT_EQ(Page(), &f.FinishSheet);
    // Each position is painted before the pause that follows it, as no messages flow meanwhile.
    EXPECT_EQ(painted, (std::vector<int>{10, 20, 50, 80, 100}));
    // One pause for each painted position: 300 after 10, 1000 after 20, 50 and 80, and 50 after
    // 100. The 5 that the click sets is not among the paints, as it is set without asking for one.
    EXPECT_EQ(platform.Pauses, (std::vector<int>{300, 1000, 1000, 1000, 50}));
}

TEST_F(Wizard, CancelAsksAndNoLeavesThePageAsItWas) {
    TInstallerForm& f = Start(Licensed());
    // The answer has to be waiting before the click, which does not return until the box is
    // answered.
    h.Dialogs.AnswerMessageBox(TModalResult::No);
    ASSERT_TRUE(h.Click(f.InfoCancelBtn));
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    // Points into the list of recorded boxes, so it is good only until the next box is added,
    // which may move the elements. The checks on it are therefore done before the second Cancel.
    const TMessageBox& box = h.Dialogs.MessageBoxes[0];
    EXPECT_EQ(box.Text, "Setup is not complete. If you exit now, the screensaver will not be installed.\r\n\r\n"
                        "You may run Setup again at another time to complete the installation.\r\n\r\n"
                        "Exit Setup?");
    EXPECT_EQ(box.Caption, ConfirmCaption);
    EXPECT_EQ(box.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(box.Icon, TMsgIcon::Question);
    // Buttons are counted from 0, so the default is Yes, the first of the two.
    EXPECT_EQ(box.DefaultButton, 0);
    EXPECT_TRUE(f.Visible());
    EXPECT_EQ(Page(), &f.InfoSheet);

    ASSERT_TRUE(h.Click(f.InfoNextBtn));
    ASSERT_TRUE(h.Click(f.LicenseCheckBox));
    h.Dialogs.AnswerMessageBox(TModalResult::No);
    // Esc presses the Cancel button of the licence page and so asks the same question as a click.
    ASSERT_TRUE(h.PressEscape(f));
    EXPECT_EQ(h.Dialogs.MessageBoxes.size(), 2u);
    EXPECT_EQ(Page(), &f.LicenseSheet);
    // A refused Cancel must not undo the agreement or disable Next.
    EXPECT_TRUE(f.LicenseCheckBox.Checked());
    EXPECT_TRUE(f.LicenseNextBtn.Enabled());
    EXPECT_FALSE(h.Application.Terminated());
}

TEST_F(Wizard, CancelAnsweredYesEndsTheProgram) {
    // Once from the first page and once from the licence page, as each has a Cancel button of its
    // own.
    for (bool onLicence : {false, true}) {
        // A new application for each pass, because the answer Yes ends the one it was given to.
        THeadless run;
        platform.Module = BuildInstaller(packages, packages / "setup.exe", Licensed());
        TInstallerForm f(run.Application, platform);
        run.Application.Run(f);
        if (onLicence) {
            ASSERT_TRUE(run.Click(f.InfoNextBtn));
        }
        run.Dialogs.AnswerMessageBox(TModalResult::Yes);
        ASSERT_TRUE(run.PressEscape(f));
        EXPECT_FALSE(f.Visible());
        EXPECT_TRUE(run.Application.Terminated());
        // Default button is Yes: an unscripted box answers with it.
    }
    THeadless run;
    // No installer is built for this run: platform.Module still names the one from the last pass,
    // which is still in packages.
    TInstallerForm f(run.Application, platform);
    run.Application.Run(f);
    ASSERT_TRUE(run.Click(f.InfoCancelBtn));
    EXPECT_TRUE(run.Application.Terminated());
    // Cancelling comes before any install, so none of the three runs may have written to the
    // documents folder.
    EXPECT_TRUE(ListFolder(user.Documents.Path()).empty());
}

TEST_F(Wizard, CloseBoxEndsAtOnceWithoutAsking) {
    TInstallerForm& f = Start(SampleProject("Sea", "a.swf"));
    // The close box of the window goes a different way from the Cancel button: the program ends
    // without the question.
    ASSERT_TRUE(h.CloseBox(f));
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
    EXPECT_TRUE(h.Application.Terminated());
}

TEST_F(Wizard, FinishOpensTheDisplaySettingsWhenTicked) {
    for (bool ticked : {true, false}) {
        THeadless run;
        platform.Module = BuildInstaller(packages, packages / "setup.exe", SampleProject("Sea", "a.swf"));
        TInstallerForm f(run.Application, platform);
        run.Application.Run(f);
        ASSERT_TRUE(run.Click(f.InfoNextBtn));
        // Runs the install to its end, as the check box and Finish are on the last page.
        ASSERT_TRUE(run.FireTimer(f.Timer));
        ASSERT_EQ(f.PageControl.ActivePage(), &f.FinishSheet);
        // The box is ticked from the start, so only the second pass has to click it.
        if (!ticked) {
            ASSERT_TRUE(run.Click(f.RunCheckBox));
        }
        // The finish page has no cancel button, so Esc finds nothing to press and the form stays
        // open.
        EXPECT_FALSE(run.PressEscape(f));
        ASSERT_TRUE(run.PressEnter(f)); // Enter presses Finish
        EXPECT_FALSE(f.Visible());
        EXPECT_TRUE(run.Application.Terminated());
        const std::vector<TRecordingShell::TCommandCall> expected{
            {"RunDLL32.exe Shell32.dll,Control_RunDLL desk.cpl,,0", 1}};
        // Unticked, no command at all may have been run; ticked, exactly this one.
        EXPECT_EQ(run.Shell.Commands, ticked ? expected : std::vector<TRecordingShell::TCommandCall>{});
        EXPECT_TRUE(run.Shell.Executed.empty());
    }
}

// Every way the install can fail: one error box, then a finish page with Finish enabled as the way out. Where the
// failure came before the files were complete, nothing is left and the page says so; where only the Active Desktop
// object was missing, the files stay and the ordinary finish page follows.
TEST_F(Wizard, FailedInstallEndsOnAFinishPageWithAWayOut) {
    struct Case {
        const char* Name;
        std::string Title;
        // Puts a plain file where the base folder belongs, so the folder cannot be made.
        bool BaseFolderBlocked;
        // What creating the Active Desktop object returns; 0 means success.
        THResult Create;
        // False lets the object be created but without the interface the install asks it for.
        bool Offers;
        const char* ErrorStart;
        // Whether the failure came late enough for the installed files to stay. Most checks at the
        // end of the loop turn on this.
        bool FilesKept;
        // Where the bar has to stop: 5 when the title is refused before any work, 10 when no file
        // can be created and 80 when the desktop step fails.
        int Bar;
    };
    // Kept in a variable because the table holds only a pointer to its characters, which has to
    // stay valid for the whole loop.
    const std::string classId = "Class not registered, ClassID: {75048700-EF1F-11D0-9888-006097DEACF9}";
    for (const Case& c : std::vector<Case>{
             // A damaged entry no longer gets this far: the start-up refuses the installer (StartUpTest).
             {"file cannot be created", "Sea", true, 0, true, "Cannot create file", false, 10},
             {"title refused", "..", false, 0, true, "The wallpaper title \"..\"", false, 5},
             {"no Active Desktop object", "Sea", false, THResult(0x80040154), true, classId.c_str(), true, 80},
             {"object without the interface", "Sea", false, 0, false, "Interface not supported", true, 80},
         }) {
        // New folders, application and platform for each case, so files kept by one case cannot be
        // taken for leftovers of the next.
        TScratchUser scratch;
        THeadless run;
        TFakePlatform fake;
        fake.Desktop.CreateResult = c.Create;
        fake.Desktop.OffersInterface = c.Offers;
        if (c.BaseFolderBlocked) {
            WriteFileText(scratch.Documents / WallpaperBaseFolder, "in the way");
        }
        fake.Module = BuildInstaller(packages, packages / "setup.exe", SampleProject(c.Title, "a.swf"));
        TInstallerForm f(run.Application, fake);
        run.Application.Run(f);
        ASSERT_TRUE(run.Click(f.InfoNextBtn)) << c.Name;
        ASSERT_TRUE(run.FireTimer(f.Timer)) << c.Name;

        ASSERT_EQ(run.Dialogs.MessageBoxes.size(), 1u) << c.Name;
        const TMessageBox& box = run.Dialogs.MessageBoxes[0];
        // Compares the start only, as the rest of the text may name a path that changes from run
        // to run.
        EXPECT_EQ(box.Text.rfind(c.ErrorStart, 0), 0u) << c.Name << ": " << box.Text;
        EXPECT_EQ(box.Icon, TMsgIcon::Error) << c.Name;
        // The caption is made from the project's title even where the install refuses that title.
        EXPECT_EQ(box.Caption, c.Title + " Setup Wizard") << c.Name;
        EXPECT_EQ(f.ProgressBar.Position(), c.Bar) << c.Name;

        EXPECT_EQ(f.PageControl.ActivePage(), &f.FinishSheet) << c.Name;
        EXPECT_TRUE(f.FinishBtn.Showing() && f.FinishBtn.Enabled()) << c.Name;
        // The offer to open the settings makes sense only for a wallpaper that is there, so the
        // box is hidden otherwise.
        EXPECT_EQ(f.RunCheckBox.Showing(), c.FilesKept) << c.Name;
        if (c.FilesKept) {
            EXPECT_EQ(f.CompleteLabel.Caption(), "Completing the Sea Setup Wizard") << c.Name;
            EXPECT_EQ(ListFolder(scratch.Wallpaper("Sea")), WithUninstaller({"Sea.htm", "Wallpaper.swf"})) << c.Name;
        } else {
            EXPECT_EQ(f.CompleteLabel.Caption(), "The wallpaper was not installed") << c.Name;
            EXPECT_EQ(f.CompleteInfoLabel.Caption(), FailedInfo) << c.Name;
            // In the blocked case the file that was in the way is still there and is the only
            // thing found. The other failed case must leave the folder empty, without even the
            // base folder.
            EXPECT_EQ(ListFolder(scratch.Documents.Path()),
                      c.BaseFolderBlocked ? std::vector<std::string>{WallpaperBaseFolder} : std::vector<std::string>{})
                << c.Name;
            EXPECT_TRUE(fake.System.Registrations.empty()) << c.Name;
        }
        // A failed install must not be started again by a late tick.
        EXPECT_FALSE(run.FireTimer(f.Timer)) << c.Name;
        // Enter presses Finish, which only closes: no Display settings for a wallpaper that is not there.
        ASSERT_TRUE(run.PressEnter(f)) << c.Name;
        EXPECT_TRUE(run.Application.Terminated()) << c.Name;
        // The box was never unticked, so where the files stayed Finish opens the settings once.
        // Where they did not, the hidden box must not count although it is still ticked.
        EXPECT_EQ(run.Shell.Commands.size(), c.FilesKept ? 1u : 0u) << c.Name;
    }
}

TEST_F(Wizard, WallpaperNotSetWarnsThenFinishes) {
    // Both results are set before the form starts. The object itself can still be created, so the
    // install gets past the point where a missing object would stop it.
    platform.Desktop.SetWallpaperResult = THResult(0x80004001);
    platform.Desktop.ApplyChangesResult = THResult(0x80004001);
    TInstallerForm& f = Start(SampleProject("Sea", "a.swf"));
    ASSERT_TRUE(h.Click(f.InfoNextBtn));
    ASSERT_TRUE(h.FireTimer(f.Timer));
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    const TMessageBox& box = h.Dialogs.MessageBoxes[0];
    // A warning and not an error: the files are in place and only the desktop refused them. The
    // bar therefore goes on to 100, while a missing object leaves it at 80.
    EXPECT_EQ(box.Icon, TMsgIcon::Warning);
    EXPECT_EQ(box.Buttons, TMsgButtons::OK);
    EXPECT_EQ(box.Caption, "Sea Setup Wizard");
    // Looks for the system's text anywhere in the message, so the wording around it is free to
    // change.
    EXPECT_NE(box.Text.find("Not implemented"), std::string::npos);
    EXPECT_EQ(Page(), &f.FinishSheet);
    EXPECT_EQ(f.ProgressBar.Position(), 100);
}

TEST_F(Wizard, TheFinishPageSaysWhetherTheLiveWallpaperPlays) {
    struct Case {
        const char* Name;
        THResult Create;
        // The exit code that the fake live system gives when the install asks whether the live
        // wallpaper can run.
        int Check;
        std::size_t Boxes; // Active Desktop's error box
        std::string Info;  // empty: the finish page as without the live wallpaper
        // Whether the box that opens the settings shows on the finish page.
        bool SettingsOffered;
    };
    const std::string finished = "Setup has finished installing the wallpaper on your computer. ";
    // A live wallpaper that plays makes up for a missing Active Desktop: no error box and no offer
    // of the settings. If it cannot play either, the box comes and the page gives the reason. With
    // Active Desktop present and no desktop tree, the finish page is the ordinary one.
    const Case cases[] = {
        {"no Active Desktop, plays", THResult(0x80040154), LiveExitOk, 0, finished + LivePlayingMessage, false},
        {"Active Desktop, plays", 0, LiveExitOk, 0, finished + LivePlayingMessage, false},
        {"no Active Desktop, no runtime", THResult(0x80040154), LiveExitNoRuntime, 1,
         finished + "The moving wallpaper cannot be shown, because the Microsoft Edge WebView2 Runtime is not "
                    "installed. Your desktop shows the wallpaper's background colour instead.",
         true},
        {"Active Desktop, no desktop tree", 0, LiveExitNoDesktop, 0, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TScratchUser scratch;
        THeadless run;
        TFakePlatform fake;
        // The platform gets only a pointer to this object. It is declared before the form, so it
        // is destroyed after it and the pointer holds for as long as the form may use it.
        TRecordingLiveSystem live;
        live.Check = c.Check;
        fake.System.LiveSystem = &live;
        fake.Desktop.CreateResult = c.Create;
        // SampleLiveFiles adds the live wallpaper's files to the package; the installers in the
        // tests above are built without them.
        fake.Module = BuildInstaller(packages, packages / "live-setup.exe", SampleProject("Sea", "a.swf"), std::nullopt,
                                     false, SampleLiveFiles);
        TInstallerForm f(run.Application, fake);
        run.Application.Run(f);
        ASSERT_TRUE(run.Click(f.InfoNextBtn));
        ASSERT_TRUE(run.FireTimer(f.Timer));
        // The box counted here is the one for the missing Active Desktop object, and it is
        // expected only when the live wallpaper does not play either.
        EXPECT_EQ(run.Dialogs.MessageBoxes.size(), c.Boxes);
        EXPECT_EQ(f.PageControl.ActivePage(), &f.FinishSheet);
        EXPECT_EQ(f.CompleteInfoLabel.Caption(),
                  c.Info.empty() ? "Setup has finished installing the wallpaper on your computer. You may choose it "
                                   "as your default wallpaper in Desktop Settings of your Windows system."
                                 : c.Info);
        EXPECT_EQ(f.RunCheckBox.Showing(), c.SettingsOffered);
    }
}
