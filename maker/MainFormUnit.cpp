#include "maker/MainFormUnit.h"

#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/Guid.h"
#include "core/ProjectUnit.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"
#include "maker/AboutFormUnit.h"
#include "maker/Addresses.h"
#include "maker/generation/InstallerBuilder.h"

namespace tessary {

namespace {

// The system colour of the desktop background, the text colour of a new project.
constexpr TColor DesktopBackgroundColor = clSystemColor | 1;

} // namespace

TMainForm::TMainForm(TApplication& application, TMakerSetup setup) : TForm(application), FSetup(std::move(setup)) {
    if (FSetup.Folder.empty())
        FSetup.Folder = ProgramFolder();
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
    PreviewLabel.SetBounds(12, 12, 458, 338);
    PreviewLabel.SetWordWrap(true);
    PreviewLabel.SetVisible(false);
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
    if (!FlashPlayer) {
        if (FSetup.CreateFlashPlayer)
            FlashPlayer = FSetup.CreateFlashPlayer(FlashPanel);
        if (!FlashPlayer) {
            auto preview = std::make_unique<TBuiltInPreview>();
            preview->OnChange = [this](const TBuiltInPreview::TView& view) { ShowPreview(view); };
            FlashPlayer = std::move(preview);
        }
    }
    FFlashFile.clear();
    FOutputFile.clear();
    if (FileExists(BlankProjectPath()))
        LoadProject(BlankProjectPath());
    if (!FSetup.Params.empty())
        AutoLoadTimer.SetEnabled(true);
}

void TMainForm::ShowPreview(const TBuiltInPreview::TView& view) {
    std::string text;
    for (const auto& line : view.Lines)
        text += (text.empty() ? "" : "\r\n") + line;
    // The movie's own background is unknown to us: a neutral dark grey stands for it.
    FlashPanel.SetColor(view.OwnBackground ? RGBColor(0x30, 0x30, 0x30) : view.Background);
    TFont font = PreviewLabel.Font();
    font.Color = clWhite;
    PreviewLabel.SetFont(font);
    PreviewLabel.SetColor(FlashPanel.Color());
    PreviewLabel.SetCaption(text);
    PreviewLabel.SetVisible(!text.empty());
}

void TMainForm::LoadMovie(const std::string& path) {
    if (path == FFlashFile)
        return;
    if (IsFlashVideo(path)) {
        FlashPlayer->SetBackgroundColor(0);
        FlashPlayer->SetMovie(FSetup.Folder + "nsFLVPlayer.dat");
        FlashPlayer->SetVariable("FLVPath", path);
        LoopCheckBox.SetChecked(false);
    } else {
        FlashPlayer->SetBackgroundColor(-1);
        FlashPlayer->SetMovie(path);
    }
    FFlashFile = path;
    FlashFileLabel.SetCaption("Flash: " + FFlashFile);
}

void TMainForm::SetProjectCaption(const std::string& caption) {
    SetCaption(caption);
    Application().SetTitle(caption);
}

void TMainForm::ApplyEnablingRules() {
    ShowLicenseCheckBoxClick();
    ShowTextCheckBoxClick();
}

void TMainForm::LoadProject(const std::string& path) {
    TSystemInfo systemInfo;
    TProject project(systemInfo.GetTempDirectory() + NewGuidText());
    project.LoadFromFile(path);

    TitleEdit.SetText(project.FileTitle);
    BGColorPanel.SetColor(project.BackgroundColor);
    BGTransparentCheckBox.SetChecked(project.TransparentBackground);
    ShowLicenseCheckBox.SetChecked(project.ShowLicense);
    ShowTextCheckBox.SetChecked(project.ShowText);
    LicenseMemo.SetLines(project.License);
    TextMemo.SetLines(project.Text);
    WebEdit.SetText(project.URL);
    TextColorPanel.SetColor(project.TextColor);
    TextBGColorPanel.SetColor(project.TextBGColor);
    TransparentCheckBox.SetChecked(project.TextBGTransparent);
    LoopCheckBox.SetChecked(project.Loop);
    FOutputFile = project.OutputFile;
    OutputFileLabel.SetCaption("Output File: " + FOutputFile);

    // Only the very path the maker forms for its template counts as the blank project: it gets a GUID of its own.
    if (path != BlankProjectPath()) {
        SetProjectCaption("Quorvex Tessary - " + ExtractFileName(path));
    } else {
        project.GUID = NewGuidText();
        SetProjectCaption("Quorvex Tessary - Blank");
    }
    GUIDLabel.SetCaption("GUID: " + project.GUID);

    if (project.FlashFiles.Empty())
        throw EListError(0);
    LoadMovie(project.FlashFiles[0]);
    ApplyEnablingRules();
}

void TMainForm::SaveProject(const std::string& path) {
    TSystemInfo systemInfo;
    TProject project(systemInfo.GetTempDirectory() + NewGuidText());
    project.FlashFiles.Add(FFlashFile);
    project.GUID = GUIDLabel.Caption().size() > 6 ? GUIDLabel.Caption().substr(6) : std::string();
    project.FileTitle = TitleEdit.Text();
    project.BackgroundColor = BGColorPanel.Color();
    project.TransparentBackground = BGTransparentCheckBox.Checked();
    project.ShowLicense = ShowLicenseCheckBox.Checked();
    project.ShowText = ShowTextCheckBox.Checked();
    project.License = LicenseMemo.Lines();
    project.Text = TextMemo.Lines();
    project.URL = WebEdit.Text();
    project.TextColor = TextColorPanel.Color();
    project.TextBGColor = TextBGColorPanel.Color();
    project.TextBGTransparent = TransparentCheckBox.Checked();
    project.OutputFile = FOutputFile;
    project.Loop = LoopCheckBox.Checked();
    project.SaveToFile(path);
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
    TMessageBox box;
    box.Text = "Do you really want to create a new project?";
    box.Caption = ConfirmCaption;
    box.Buttons = TMsgButtons::YesNo;
    box.Icon = TMsgIcon::Question;
    box.Owner = this;
    if (Application().ShowMessageBox(box) == TModalResult::Yes)
        LoadProject(BlankProjectPath());
}

void TMainForm::MMOpenProjectClick() {
    if (OpenProjectDialog.Execute())
        LoadProject(OpenProjectDialog.FileName);
}

void TMainForm::MMSaveProjectClick() {
    if (SaveProjectDialog.Execute()) {
        SaveProject(SaveProjectDialog.FileName);
        SetProjectCaption("Quorvex Tessary - " + ExtractFileName(SaveProjectDialog.FileName));
    }
}

void TMainForm::AutoLoadTimerTimer() {
    AutoLoadTimer.SetEnabled(false);
    if (FSetup.Params.empty())
        return;
    const std::string& param = FSetup.Params[0];
    const std::string ext = LowerCase(ExtractFileExt(param));
    if (ext == ".swf" || ext == ".flv") {
        PageControl.SetActivePage(FlashSheet);
        LoadMovie(param);
    }
    if (ext == ".qvtx")
        LoadProject(param);
}

void TMainForm::OpenBtnClick() {
    if (OpenDialog.Execute())
        LoadMovie(OpenDialog.FileName);
}

void TMainForm::GenerateBtnClick() {
    TGenerateFiles files;
    files.Stub = FSetup.Folder + "installer.dat";
    files.DataFolder = FSetup.Folder;
    files.FlashFile = FFlashFile;
    files.MovieFile = FFlashFile;
    files.OutputFile = FOutputFile;

    auto problem = CheckGenerateInputs(FOutputFile, FFlashFile, TitleEdit.Text());
    if (!problem)
        problem = CheckGenerateFiles(files);
    if (problem) {
        TTabSheet& page = problem->Page == TProjectPage::Output  ? OutputSheet
                          : problem->Page == TProjectPage::Flash ? FlashSheet
                                                                 : InfoSheet;
        PageControl.SetActivePage(page);
        TMessageBox box;
        box.Text = problem->Message;
        box.Icon = TMsgIcon::Information;
        box.Owner = this;
        Application().ShowMessageBox(box);
        return;
    }

    // The log shows each step as it is reached; the work itself runs on the window's thread, as the user expects.
    class THost : public IGenerateHost {
    public:
        explicit THost(TMainForm& form) : FForm(form) {}
        void Log(const std::string& line) override {
            FForm.LogMemo.AddLine(line);
            FForm.LogMemo.Repaint();
        }
        void SaveProject(const std::string& path) override { FForm.SaveProject(path); }

    private:
        TMainForm& FForm;
    } host(*this);

    GenerateBtn.SetEnabled(false);
    LogMemo.Clear();
    try {
        GenerateInstaller(files, host);
    } catch (...) {
        GenerateBtn.SetEnabled(true);
        throw;
    }
    GenerateBtn.SetEnabled(true);
    if (RunCheckBox.Checked())
        Application().Shell().Execute(this, "open", FOutputFile, "", "", ShowNormal);
}

void TMainForm::MMTessaryHelpClick() {
    Application().Shell().Execute(this, "", FSetup.Folder + "Tessary.chm", "", "", ShowNormal);
}

void TMainForm::MMHomepageClick() {
    Application().Shell().Execute(this, "open", HomePageAddress, "", "", ShowNormal);
}

void TMainForm::MMAboutClick() {
    TAboutForm about(*this);
    about.ShowModal();
}

} // namespace tessary
