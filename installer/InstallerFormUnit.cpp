/*
 * Drives a setup wizard from start-up check to finish page. Showing the form loads the package and
 * project from the program's own file, with a small progress window if that takes long. Buttons
 * then move between pages, and showing the install page arms a timer whose tick runs the whole
 * install on the same thread. The install reports back through a services object, whose recorded
 * live outcome decides the wording of the finish page. The package, project and system info are
 * shared by these steps: they are created on show, and a failed load leaves the first two null.
 */
#include "installer/InstallerFormUnit.h"

#include "core/SysUtils.h"
#include "installer/InstallSequence.h"
#include "installer/StartUp.h"
#include "installer/WallpaperPage.h"

namespace tessary {

namespace {
void Place(TControl& control, int left, int top, int width, int height) {
    control.SetBounds(left, top, width, height);
}

// The install's view of the window: the bar, the pauses, the warning box.
class TWizardInstallServices : public IInstallServices {
public:
    TWizardInstallServices(TInstallerForm& form, IInstallerPlatform& platform) : FForm(form), FPlatform(platform) {}
    void SetProgress(int position) override {
        FForm.ProgressBar.SetPosition(position);
        // No messages are processed until the install ends, so the bar paints itself now.
        FForm.ProgressBar.Repaint();
    }
    void Pause(int milliseconds) override { FPlatform.Pause(milliseconds); }
    // The form is the box's owner, so the warning belongs to the wizard window and not to the
    // desktop.
    void Warning(const std::string& message) override {
        TMessageBox box;
        box.Text = message;
        box.Icon = TMsgIcon::Warning;
        box.Owner = &FForm;
        FForm.Application().ShowMessageBox(box);
    }
    const TSetupMachine& Machine() override { return FPlatform.Machine(); }
    // Only stores the outcome. TimerTimer reads it from Live after Install returns; if nothing is
    // reported, the default kind None leaves the finish text alone.
    void LiveResult(const TLiveOutcome& outcome) override { Live = outcome; }
    TLiveOutcome Live;

private:
    TInstallerForm& FForm;
    IInstallerPlatform& FPlatform;
};
} // namespace

std::string VerifyingCaption(int percent) {
    return "Verifying the installer... " + std::to_string(percent) + " %";
}

// The clock is read here, so the delay before the window appears counts from construction. Create
// the window right before the check it reports on.
TVerifyWindow::TVerifyWindow(TApplication& application, IInstallerPlatform& platform)
    : TForm(application), FPlatform(platform), FStart(platform.Milliseconds()) {
    SetCaption(application.Title());
    SetBorderStyle(TBorderStyle::Dialog);
    SetPosition(TFormPosition::ScreenCenter);
    SetClientSize(260, 56);
    Place(Label, 16, 20, 228, 16);
}

void TVerifyWindow::Progress(std::int64_t done, std::int64_t total) {
    // The cast drops the fraction: 199 of 200 gives 99.5 and shows 99, so 100 appears only when
    // done reaches total. A total of zero or less is replaced by 1 to avoid dividing by zero.
    const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total > 0 ? total : 1));
    // FShown starts at -1, so even 0 percent counts as new. The unsigned subtraction stays right
    // when the clock wraps: a start of 0xFFFFFF00 and a reading of 0x100 give 512 ms, past the 500
    // ms delay. Once the window is visible, only a changed percentage matters.
    if (percent == FShown || (!Visible() && FPlatform.Milliseconds() - FStart < VerifyWindowDelay)) {
        return;
    }
    FShown = percent;
    Label.SetCaption(VerifyingCaption(percent));
    Show();
    // The check runs on this thread: the window paints, and stays answering, as it goes.
    Application().ProcessMessages();
}

TInstallerForm::TInstallerForm(TApplication& application, IInstallerPlatform& platform)
    : TForm(application), FPlatform(platform) {
    const TFont titleFont{.Name = "Tahoma", .Height = 16, .Bold = true};
    SetCaption("Installer");
    SetBorderStyle(TBorderStyle::Single);
    SetPosition(TFormPosition::ScreenCenter);
    SetBounds(0, 0, 498, 312);
    SetIcon(InstallerIconResource);
    OnShow = [this] { FormShow(); };

    Place(PageControl, 0, 0, 498, 312);
    // With the tabs hidden, the page changes only through SetActivePage, so the user cannot click
    // past the licence page.
    for (TTabSheet* sheet : {&InfoSheet, &LicenseSheet, &InstallSheet, &FinishSheet}) {
        sheet->SetTabVisible(false);
    }
    PageControl.SetActivePage(InfoSheet);

    Place(InfoImage, 0, 0, 160, 300);
    InfoImage.SetPicture(SidePictureResource);
    Place(TitleLabel, 166, 3, 321, 38);
    TitleLabel.SetWordWrap(true);
    TitleLabel.SetFont(titleFont);
    TitleLabel.SetCaption("Welcome to Zizid Averovozo Setup Wizard");
    Place(InfoLabel, 166, 72, 321, 33);
    InfoLabel.SetWordWrap(true);
    InfoLabel.SetCaption(
        "This will install the wallpaper on your computer. Click Next to continue, or Cancel to exit setup.");
    Place(InfoNextBtn, 331, 274, 75, 25);
    InfoNextBtn.SetCaption("&Next >");
    InfoNextBtn.SetDefault(true);
    InfoNextBtn.OnClick = [this] { InfoNextBtnClick(); };
    Place(InfoCancelBtn, 412, 274, 75, 25);
    InfoCancelBtn.SetCaption("&Cancel");
    InfoCancelBtn.SetCancel(true);
    InfoCancelBtn.OnClick = [this] { InfoCancelBtnClick(); };

    Place(LicenseLabel, 3, 3, 484, 30);
    LicenseLabel.SetWordWrap(true);
    LicenseLabel.SetCaption("Please read the license of this agreement. You must accept the terms of this agreement "
                            "before continuing with the installation.");
    Place(LicenseCheckBox, 3, 247, 484, 17);
    LicenseCheckBox.SetCaption("I &agree with this agreement.");
    LicenseCheckBox.SetTabStop(true);
    LicenseCheckBox.OnClick = [this] { LicenseCheckBoxClick(); };
    Place(LicenseBackBtn, 250, 274, 75, 25);
    LicenseBackBtn.SetCaption("< &Back");
    LicenseBackBtn.OnClick = [this] { LicenseBackBtnClick(); };
    Place(LicenseNextBtn, 331, 274, 75, 25);
    LicenseNextBtn.SetCaption("&Next >");
    LicenseNextBtn.SetDefault(true);
    // Matches the unticked check box; LicenseCheckBoxClick keeps the two in step from here on.
    LicenseNextBtn.SetEnabled(false);
    LicenseNextBtn.OnClick = [this] { LicenseNextBtnClick(); };
    Place(LicenseCancelBtn, 412, 274, 75, 25);
    LicenseCancelBtn.SetCaption("&Cancel");
    LicenseCancelBtn.SetCancel(true);
    LicenseCancelBtn.OnClick = [this] { LicenseCancelBtnClick(); };
    Place(LicenseMemo, 3, 48, 484, 193);
    LicenseMemo.SetReadOnly(true);
    LicenseMemo.SetWordWrap(true);
    // A licence the user cannot read to its end cannot be agreed to: a scroll bar while it is longer than the box.
    LicenseMemo.SetScrollBars(TScrollStyle::AutoVertical);
    LicenseMemo.SetTabStop(true);

    Place(InstallLabel, 3, 3, 307, 13);
    InstallLabel.SetCaption("Please wait while Setup installs the wallpaper on your computer.");
    Place(ProgressBar, 3, 40, 484, 17);
    ProgressBar.SetRange(0, 100);
    ProgressBar.SetPosition(0);
    // Both ways forward, from the welcome page and from the licence page, end in showing this
    // sheet, so the install is started here and not in the buttons.
    InstallSheet.OnShow = [this] { InstallSheetShow(); };

    Place(FinishImage, 0, 0, 160, 300);
    FinishImage.SetPicture(SidePictureResource);
    Place(CompleteLabel, 166, 0, 321, 38);
    CompleteLabel.SetWordWrap(true);
    CompleteLabel.SetFont(titleFont);
    CompleteLabel.SetCaption("Completing the Zizid Averovozo Setup Wizard");
    Place(CompleteInfoLabel, 166, 64, 321, 41);
    CompleteInfoLabel.SetWordWrap(true);
    CompleteInfoLabel.SetCaption("Setup has finished installing the wallpaper on your computer. You may choose it as "
                                 "your default wallpaper in Desktop Settings of your Windows system.");
    Place(RunCheckBox, 166, 128, 321, 17);
    RunCheckBox.SetCaption("&Open Desktop Settings dialog");
    RunCheckBox.SetChecked(true);
    RunCheckBox.SetTabStop(true);
    Place(FinishBtn, 412, 274, 75, 25);
    FinishBtn.SetCaption("&Finish");
    FinishBtn.SetDefault(true);
    FinishBtn.OnClick = [this] { FinishBtnClick(); };

    // Stays off until InstallSheetShow turns it on; otherwise the install could begin while the
    // user is still on the welcome page.
    Timer.SetEnabled(false);
    Timer.SetInterval(100);
    Timer.OnTimer = [this] { TimerTimer(); };
}

TInstallerForm::~TInstallerForm() {
    FormClose();
}

// Fills the members the later pages depend on. The system info comes first because its temporary
// folder is needed for both the project's path and the package load. The captions set in the
// constructor stand until the project's title is known.
void TInstallerForm::FormShow() {
    FSystemInfo = std::make_unique<TSystemInfo>();
    const std::string tempFolder = FSystemInfo->GetTempDirectory();
    FProject = std::make_unique<TProject>(NewTemporaryPath(tempFolder));
    FPackage = std::make_unique<TDecompileStream>();
    TStatus loaded;
    {
        TVerifyWindow verify(Application(), FPlatform);
        // The callback refers to verify, so the window shares a block with the load; the block's
        // end destroys it before an error box can appear.
        loaded = LoadOwnPackage(FPlatform.ModuleFileName(), tempFolder, *FPackage, *FProject,
                                [&](std::int64_t done, std::int64_t total) { verify.Progress(done, total); });
        verify.Close();
    }
    if (!loaded) {
        // Nothing to install from: one box says why, and the program ends without showing the wizard.
        FPackage.reset();
        FProject.reset();
        Application().ShowError(loaded.Message());
        Close();
        return;
    }

    const std::string& title = FProject->FileTitle;
    TitleLabel.SetCaption(WelcomeCaption(title));
    CompleteLabel.SetCaption(CompleteCaption(title));
    SetCaption(WizardCaption(title));
    // Reads back the caption set just above, so the two calls must keep this order.
    Application().SetTitle(Caption());
    if (FProject->ShowLicense) {
        LicenseMemo.SetLines(FProject->License);
    }
}

// Resetting an empty pointer does nothing, so this also works after a failed load has already
// dropped the package and project.
void TInstallerForm::FormClose() {
    FPackage.reset();
    FSystemInfo.reset();
    FProject.reset();
}

void TInstallerForm::InfoNextBtnClick() {
    // Without a project, or with one that asks for no licence, the licence page is skipped.
    if (FProject && FProject->ShowLicense) {
        PageControl.SetActivePage(LicenseSheet);
    } else {
        PageControl.SetActivePage(InstallSheet);
    }
}

void TInstallerForm::InfoCancelBtnClick() {
    ConfirmExit();
}

void TInstallerForm::LicenseCheckBoxClick() {
    LicenseNextBtn.SetEnabled(LicenseCheckBox.Checked());
}

void TInstallerForm::LicenseBackBtnClick() {
    PageControl.SetActivePage(InfoSheet);
}

void TInstallerForm::LicenseNextBtnClick() {
    PageControl.SetActivePage(InstallSheet);
}

void TInstallerForm::LicenseCancelBtnClick() {
    ConfirmExit();
}

// Arms the timer instead of installing directly, so this handler returns and the page has 100 ms
// to appear before the install blocks the thread.
void TInstallerForm::InstallSheetShow() {
    ProgressBar.SetPosition(5);
    Timer.SetEnabled(true);
}

void TInstallerForm::TimerTimer() {
    // Turned off first so that one showing of the page gives one install; left on, later ticks
    // would start it again.
    Timer.SetEnabled(false);
    // A start-up that failed early leaves nothing to install from; the error box has said why.
    if (!FProject || !FPackage || !FSystemInfo) {
        return;
    }
    TWizardInstallServices services(*this, FPlatform);
    const TStatus installed = Install(services);
    // Tested before the general failure because it is a failure too, yet it must go on to the
    // finish page and not to the failure page.
    if (installed.Kind() == TFailureKind::WallpaperNotApplied) {
        // The files are in place: the finish page tells the user to choose the wallpaper by hand.
        Application().ShowError(installed.Message());
    } else if (!installed) {
        Application().ShowError(installed.Message());
        ShowFailurePage();
        return;
    }
    // Where Active Desktop showed the page the finish page stays as it was; otherwise it says what the desktop shows.
    if (services.Live.Plays() || services.Live.DesktopColourSet) {
        // Up to five lines, still above the check box.
        Place(CompleteInfoLabel, 166, 64, 321, 60);
        // The label was made taller for this text: from top 64 with height 60 it ends at 124, just
        // above the check box at 128.
        CompleteInfoLabel.SetCaption(std::string(FinishedInfo) + " " + LiveOutcomeText(services.Live));
        if (services.Live.Plays()) {
            // Hiding is not enough: FinishBtnClick looks only at Checked, so a hidden but ticked
            // box would still open the settings. When only the desktop colour was set, the box
            // stays available.
            RunCheckBox.SetChecked(false);
            RunCheckBox.SetVisible(false);
        }
    }
    PageControl.SetActivePage(FinishSheet);
}

// Needs the project, package and system info to be non-null, which TimerTimer checks beforehand.
// If the documents folder cannot be found, that failure is returned before the sequence starts.
TStatus TInstallerForm::Install(IInstallServices& services) {
    const TResult<std::string> documents = FSystemInfo->GetSystemPath(TSystemFolder::Documents);
    TESSARY_TRY(documents);
    return RunInstallSequence(*FProject, *FPackage, documents.Value(), services).Status();
}

// Reuses the finish sheet with other texts. The box is unticked as well as hidden, so Finish then
// only closes the wizard.
void TInstallerForm::ShowFailurePage() {
    CompleteLabel.SetCaption(FailedCaption);
    CompleteInfoLabel.SetCaption(FailedInfo);
    RunCheckBox.SetChecked(false);
    RunCheckBox.SetVisible(false);
    PageControl.SetActivePage(FinishSheet);
}

void TInstallerForm::FinishBtnClick() {
    if (RunCheckBox.Checked()) {
        Application().Shell().RunCommand(DisplaySettingsCommand, ShowNormal);
    }
    Close();
}

// Shared by both Cancel buttons. Any answer but Yes leaves the wizard on its current page.
void TInstallerForm::ConfirmExit() {
    if (Application().ShowMessageBox(ConfirmBox(ConfirmExitMessage, this)) == TModalResult::Yes) {
        Close();
    }
}

std::string TInstallerForm::ColorToHtmlHex(TColor color) {
    // The namespace must be spelled out: an unqualified call would find this member first and
    // recurse without end. ReplaceAll below needs it for the same reason.
    return tessary::ColorToHtmlHex(color);
}

std::string TInstallerForm::ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement) {
    return tessary::ReplaceAll(text, search, replacement);
}

} // namespace tessary
