#include "maker/MainFormUnit.h"

#include "core/FileSystem.h"
#include "core/SysUtils.h"
#include "maker/AboutFormUnit.h"
#include "maker/Addresses.h"

namespace tessary {

namespace {

// The system colour of the desktop background, the text colour of a new project.
constexpr TColor DesktopBackgroundColor = clSystemColor | 1;

} // namespace

TMainForm::TMainForm(TApplication& application) : TForm(application) {
    SetCaption("Quorvex Tessary");
    SetBounds(0, 0, 496, 453);
    SetBorderStyle(TBorderStyle::Single);
    SetPosition(TFormPosition::Designed);
    SetIcon("MAINICON");

    MMFile.SetCaption("File");
    MMNewProject.SetCaption("New Project");
    N1.SetCaption("-");
    MMOpenProject.SetCaption("Open Project");
    MMSaveProject.SetCaption("Save Project");
    N2.SetCaption("-");
    MMExit.SetCaption("Exit");
    MMOptions.SetCaption("Options");
    MMWallpaperInfo.SetCaption("Wallpaper Info");
    MMFlashMovie.SetCaption("Flash Movie");
    MMOutput.SetCaption("Output");
    MMHelp.SetCaption("Help");
    MMTessaryHelp.SetCaption("Tessary Help");
    N3.SetCaption("-");
    MMHomepage.SetCaption("Homepage");
    N4.SetCaption("-");
    MMAbout.SetCaption("About");

    PageControl.SetBounds(0, 0, 496, 453);
    InfoSheet.SetCaption("Wallpaper Info");
    FlashSheet.SetCaption("Flash Movie");
    OutputSheet.SetCaption("Output");

    // Wallpaper Info: rows on an 8-pixel margin, the two groups below.
    TitleLabel.SetBounds(8, 11, 92, 13);
    TitleLabel.SetCaption("Wallpaper Title:");
    TitleEdit.SetBounds(104, 8, 376, 21);
    GUIDLabel.SetBounds(8, 37, 472, 13);
    GUIDLabel.SetCaption("GUID:");
    BGColorLabel.SetBounds(8, 64, 108, 13);
    BGColorLabel.SetCaption("Background Color:");
    BGColorPanel.SetBounds(118, 62, 17, 17);
    BGColorPanel.SetBevel(TBevel::Lowered);
    BGColorPanel.SetColor(clBlack);
    BGColorBtn.SetBounds(141, 58, 90, 25);
    BGColorBtn.SetCaption("Change Color");
    BGTransparentCheckBox.SetBounds(247, 62, 170, 17);
    BGTransparentCheckBox.SetCaption("Transparent Background");
    ShowLicenseCheckBox.SetBounds(8, 92, 472, 17);
    ShowLicenseCheckBox.SetCaption("Display license information before installation.");
    ShowTextCheckBox.SetBounds(8, 113, 472, 17);
    ShowTextCheckBox.SetCaption("Show text and website link.");

    LicenseGroupBox.SetBounds(8, 136, 472, 108);
    LicenseGroupBox.SetCaption("License Information");
    LicenseMemo.SetBounds(10, 18, 452, 81);
    LicenseMemo.SetWordWrap(true);
    LicenseMemo.SetScrollBars(TScrollStyle::None);

    TextGroupBox.SetBounds(8, 250, 472, 168);
    TextGroupBox.SetCaption("Text and Website Link");
    TextLabel.SetBounds(10, 18, 100, 13);
    TextLabel.SetCaption("Text:");
    TextMemo.SetBounds(10, 34, 452, 62);
    TextMemo.SetWordWrap(true);
    TextMemo.SetScrollBars(TScrollStyle::None);
    WebLabel.SetBounds(10, 107, 80, 13);
    WebLabel.SetCaption("Website Link:");
    WebEdit.SetBounds(94, 103, 368, 21);
    TextColorLabel.SetBounds(10, 138, 63, 13);
    TextColorLabel.SetCaption("Text Color:");
    TextColorPanel.SetBounds(75, 136, 17, 17);
    TextColorPanel.SetBevel(TBevel::Lowered);
    TextColorPanel.SetColor(DesktopBackgroundColor);
    TextColorBtn.SetBounds(96, 132, 52, 25);
    TextColorBtn.SetCaption("Change");
    TextBGColorLabel.SetBounds(158, 138, 135, 13);
    TextBGColorLabel.SetCaption("Text Background Color:");
    TextBGColorPanel.SetBounds(295, 136, 17, 17);
    TextBGColorPanel.SetBevel(TBevel::Lowered);
    TextBGColorPanel.SetColor(clWhite);
    TextBGColorBtn.SetBounds(316, 132, 52, 25);
    TextBGColorBtn.SetCaption("Change");
    TransparentCheckBox.SetBounds(376, 136, 86, 17);
    TransparentCheckBox.SetCaption("Transparent");

    // Flash Movie: the preview frame is as wide as the page allows, with equal margins.
    FlashFileLabel.SetBounds(3, 10, 400, 13);
    FlashFileLabel.SetCaption("Flash:");
    OpenBtn.SetBounds(410, 4, 75, 25);
    OpenBtn.SetCaption("Open...");
    FlashPanel.SetBounds(3, 35, 482, 362);
    FlashPanel.SetBevel(TBevel::Lowered);
    LoopCheckBox.SetBounds(3, 404, 220, 17);
    LoopCheckBox.SetCaption("Loop Flash Movie");

    // Output
    OutputFileLabel.SetBounds(3, 10, 366, 13);
    OutputFileLabel.SetCaption("Output File:");
    ChangeFileBtn.SetBounds(375, 4, 110, 25);
    ChangeFileBtn.SetCaption("Change File Path");
    LogLabel.SetBounds(3, 38, 100, 13);
    LogLabel.SetCaption("Log Message:");
    LogMemo.SetBounds(3, 54, 482, 319);
    LogMemo.SetReadOnly(true);
    LogMemo.SetScrollBars(TScrollStyle::Vertical);
    RunCheckBox.SetBounds(3, 391, 260, 17);
    RunCheckBox.SetCaption("Run installer after it is generated.");
    RunCheckBox.SetChecked(true);
    GenerateBtn.SetBounds(288, 381, 197, 36);
    GenerateBtn.SetCaption("Generate Wallpaper Installer");
    TFont bold = GenerateBtn.Font();
    bold.Bold = true;
    GenerateBtn.SetFont(bold);
    GenerateBtn.SetDefault(true);

    ColorDialog.FullOpen = true;
    ColorDialog.AnyColor = true;
    OpenDialog.Filter = "All Flash Files|*.swf;*.flv|Flash Movies|*.swf|Flash Videos|*.flv";
    OpenDialog.FilterIndex = 1;
    OpenDialog.Options = {.HideReadOnly = true, .EnableSizing = true};
    SaveDialog.Filter = "Executable Files|*.exe";
    SaveDialog.DefaultExt = "exe";
    SaveDialog.Options = {.OverwritePrompt = true, .HideReadOnly = true, .EnableSizing = true};
    SaveProjectDialog.Filter = "Quorvex Tessary Projects|*.qvtx";
    SaveProjectDialog.DefaultExt = "qvtx";
    SaveProjectDialog.Options = {.OverwritePrompt = true, .HideReadOnly = true, .EnableSizing = true};
    OpenProjectDialog.Filter = "Quorvex Tessary Projects|*.qvtx";
    OpenProjectDialog.DefaultExt = "qvtx";
    OpenProjectDialog.Options = {.HideReadOnly = true, .EnableSizing = true};
    AutoLoadTimer.SetEnabled(false);
    AutoLoadTimer.SetInterval(100);

    OnShow = [this] { FormShow(); };
    BGColorBtn.OnClick = [this] { BGColorBtnClick(); };
    TextColorBtn.OnClick = [this] { TextColorBtnClick(); };
    TextBGColorBtn.OnClick = [this] { TextBGColorBtnClick(); };
    ShowLicenseCheckBox.OnClick = [this] { ShowLicenseCheckBoxClick(); };
    ShowTextCheckBox.OnClick = [this] { ShowTextCheckBoxClick(); };
    TitleEdit.OnKeyPress = [this](char& key) { TitleEditKeyPress(key); };
    ChangeFileBtn.OnClick = [this] { ChangeFileBtnClick(); };
    OpenBtn.OnClick = [this] { OpenBtnClick(); };
    GenerateBtn.OnClick = [this] { GenerateBtnClick(); };
    AutoLoadTimer.OnTimer = [this] { AutoLoadTimerTimer(); };
    MMNewProject.OnClick = [this] { MMNewProjectClick(); };
    MMOpenProject.OnClick = [this] { MMOpenProjectClick(); };
    MMSaveProject.OnClick = [this] { MMSaveProjectClick(); };
    MMExit.OnClick = [this] { MMExitClick(); };
    MMWallpaperInfo.OnClick = [this] { MMWallpaperInfoClick(); };
    MMFlashMovie.OnClick = [this] { MMFlashMovieClick(); };
    MMOutput.OnClick = [this] { MMOutputClick(); };
    MMTessaryHelp.OnClick = [this] { MMTessaryHelpClick(); };
    MMHomepage.OnClick = [this] { MMHomepageClick(); };
    MMAbout.OnClick = [this] { MMAboutClick(); };
}

void TMainForm::FormShow() {
    // Not wired yet: emptying the two paths, loading blankProject and the command-line timer come with the project
    // commands.
}

void TMainForm::PickSwatchColor(TPanel& swatch) {
    ColorDialog.Color = swatch.Color();
    if (ColorDialog.Execute()) {
        swatch.SetColor(ColorDialog.Color);
    }
}

void TMainForm::BGColorBtnClick() {
    PickSwatchColor(BGColorPanel);
}

void TMainForm::TextColorBtnClick() {
    PickSwatchColor(TextColorPanel);
}

void TMainForm::TextBGColorBtnClick() {
    PickSwatchColor(TextBGColorPanel);
}

void TMainForm::ShowLicenseCheckBoxClick() {
    LicenseMemo.SetEnabled(ShowLicenseCheckBox.Checked());
}

void TMainForm::ShowTextCheckBoxClick() {
    bool enabled = ShowTextCheckBox.Checked();
    TextMemo.SetEnabled(enabled);
    WebEdit.SetEnabled(enabled);
    TextColorBtn.SetEnabled(enabled);
    TextBGColorBtn.SetEnabled(enabled);
    TransparentCheckBox.SetEnabled(enabled);
}

void TMainForm::TitleEditKeyPress(char& key) {
    // The title becomes a folder and a file name on the end user's machine.
    if (key != '\0' && InvalidFileNameChars.find(key) != std::string_view::npos) {
        TMessageBox box;
        box.Text = InvalidFileNameMessage;
        box.Owner = this;
        Application().ShowMessageBox(box);
        key = '\0';
    }
}

void TMainForm::ChangeFileBtnClick() {
    if (SaveDialog.Execute()) {
        FOutputFile = SaveDialog.FileName;
        OutputFileLabel.SetCaption("Output File: " + FOutputFile);
    }
}

void TMainForm::MMWallpaperInfoClick() {
    PageControl.SetActivePage(InfoSheet);
}

void TMainForm::MMFlashMovieClick() {
    PageControl.SetActivePage(FlashSheet);
}

void TMainForm::MMOutputClick() {
    PageControl.SetActivePage(OutputSheet);
}

void TMainForm::MMExitClick() {
    Close();
}

void TMainForm::MMNewProjectClick() {
    // Not wired yet: comes with the project commands.
}

void TMainForm::MMOpenProjectClick() {
    // Not wired yet: comes with the project commands.
}

void TMainForm::MMSaveProjectClick() {
    // Not wired yet: comes with the project commands.
}

void TMainForm::AutoLoadTimerTimer() {
    // Not wired yet: opening the file named on the command line comes with the project commands.
}

void TMainForm::OpenBtnClick() {
    // Not wired yet: choosing a movie comes with the movie preview.
}

void TMainForm::GenerateBtnClick() {
    // Not wired yet: comes with the installer builder.
}

void TMainForm::MMTessaryHelpClick() {
    Application().Shell().Execute(this, "", ProgramFolder() + "Tessary.chm", "", "", ShowNormal);
}

void TMainForm::MMHomepageClick() {
    Application().Shell().Execute(this, "open", HomePageAddress, "", "", ShowNormal);
}

void TMainForm::MMAboutClick() {
    TAboutForm about(*this);
    about.ShowModal();
}

} // namespace tessary
