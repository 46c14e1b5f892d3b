/*
 * Runs the maker's main window, which edits a wallpaper project, previews its movie and generates
 * the installer. The controls hold most of the project and FGUID, FFlashFile and FOutputFile the
 * rest; LoadProject spreads a file over them, and CurrentProject gathers them again for saving and
 * generating. A generation runs on a worker thread owned by FGeneration and touches no control:
 * its log lines and progress wait there until GenerateTimer fetches them. FormShow has to run
 * before a movie is loaded, because it creates the FlashPlayer that LoadMovie uses without a test.
 */
#include "maker/MainFormUnit.h"

#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/Guid.h"
#include "core/MovieKind.h"
#include "core/ProjectUnit.h"
#include "core/SysUtils.h"
#include "core/SystemInfoUnit.h"
#include "core/WorkerThread.h"
#include "maker/AboutFormUnit.h"
#include "maker/Addresses.h"
#include "maker/preview/MovieInfo.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

namespace tessary {

namespace {

// The system colour of the desktop background, the text colour of a new project.
constexpr TColor DesktopBackgroundColor = clSystemColor | 1;

} // namespace

// One generation on a worker thread. The worker reaches nothing of the window: it packs the project value captured
// at the click, and what it reports waits here until the window's timer takes it.
class TMainForm::TGeneration : public IGenerateHost {
public:
    using TGenerate = std::function<void(const TGenerateFiles&, IGenerateHost&)>;

    // What has come in since the last look.
    struct TNews {
        // Lines pile up in the order they were logged, so a slow timer delays them but loses none.
        std::vector<std::string> Lines;
        // Done and total of the latest report. A newer report overwrites an older one, since the
        // bar needs just the newest; empty when none has come since the last Take.
        std::optional<std::pair<std::int64_t, std::int64_t>> Progress;
        // Set together with Error under one lock, after the generate function has returned. A Take
        // that sees it therefore also gets the last lines and the failure.
        bool Ended = false;
        std::exception_ptr Error; // the failure, when it ended in one
    };

    // The lambda keeps its own copy of generate, because the reference may be gone once the
    // constructor returns while the worker still runs.
    TGeneration(TProject project, TGenerateFiles files, const TGenerate& generate)
        : FProject(std::move(project)), FFiles(std::move(files)), FWorker([this, generate] { Run(generate); }) {}
    ~TGeneration() override {
        // The stop request comes before Join, which would otherwise wait for the whole generation.
        // The members may go only after Join, because Run uses them up to its last line.
        FStop = true;
        FWorker.Join();
    }

    // Sets the flag and returns without waiting; the generation learns of it the next time it
    // calls StopRequested.
    void RequestStop() { FStop = true; }
    TNews Take() {
        std::lock_guard<TMutex> lock(FMutex);
        TNews news = std::move(FNews);
        // A moved-from std::optional still counts as holding a value, so without a fresh TNews the
        // same progress would be reported again at the next Take.
        FNews = TNews();
        return news;
    }

    // IGenerateHost, on the worker thread.
    void Log(const std::string& line) override {
        std::lock_guard<TMutex> lock(FMutex);
        FNews.Lines.push_back(line);
    }
    // Needs no lock: after construction the window's thread calls Take and RequestStop, and
    // neither touches FProject.
    void SaveProject(const std::string& path) override { FProject.SaveToFile(path); }
    void Progress(std::int64_t done, std::int64_t total) override {
        std::lock_guard<TMutex> lock(FMutex);
        FNews.Progress = std::make_pair(done, total);
    }
    bool StopRequested() override { return FStop; }

private:
    void Run(const TGenerate& generate) {
        std::exception_ptr error;
        try {
            generate(FFiles, *this);
        } catch (...) {
            // The failure is kept as a value, so that it does not leave the thread's function;
            // GenerateTimerTimer throws it again on the window's thread.
            error = std::current_exception();
        }
        // Locked only now: holding the mutex while generate runs would make Take, and with it the
        // window, wait for the whole run.
        std::lock_guard<TMutex> lock(FMutex);
        FNews.Ended = true;
        FNews.Error = error;
    }

    TProject FProject;
    TGenerateFiles FFiles;
    std::atomic<bool> FStop{false};
    TMutex FMutex;
    TNews FNews;
    TWorkerThread FWorker; // last: it starts at construction and uses everything above
};

TMainForm::TMainForm(TApplication& application, TMakerSetup setup) : TForm(application), FSetup(std::move(setup)) {
    // The folder is joined to file names by plain concatenation, so it has to end in a separator:
    // "C:\T\" and "installer.dat" give "C:\T\installer.dat".
    if (FSetup.Folder.empty()) {
        FSetup.Folder = ProgramFolder();
    }
    SetCaption("Quorvex Tessary");
    SetBounds(0, 0, 496, 453);
    SetBorderStyle(TBorderStyle::Single);
    SetPosition(TFormPosition::Designed);
    SetIcon("MAINICON");

    // Access keys on every menu and item, "..." where a dialog opens, F1 for the help: what Windows users expect.
    MMFile.SetCaption("&File");
    MMNewProject.SetCaption("&New Project");
    N1.SetCaption("-");
    MMOpenProject.SetCaption("&Open Project...");
    MMSaveProject.SetCaption("&Save Project...");
    N2.SetCaption("-");
    MMExit.SetCaption("E&xit");
    MMOptions.SetCaption("&Options");
    MMWallpaperInfo.SetCaption("&Wallpaper Info");
    MMFlashMovie.SetCaption("&Flash Movie");
    MMOutput.SetCaption("&Output");
    MMHelp.SetCaption("&Help");
    MMTessaryHelp.SetCaption("&Tessary Help");
    MMTessaryHelp.SetShortCut({.Key = KeyF1});
    N3.SetCaption("-");
    MMHomepage.SetCaption("&Homepage");
    N4.SetCaption("-");
    MMAbout.SetCaption("&About...");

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
    // A scroll bar while the text is longer than the box: otherwise lines past the box are out of sight.
    LicenseMemo.SetScrollBars(TScrollStyle::AutoVertical);

    TextGroupBox.SetBounds(8, 250, 472, 168);
    TextGroupBox.SetCaption("Text and Website Link");
    TextLabel.SetBounds(10, 18, 100, 13);
    TextLabel.SetCaption("Text:");
    TextMemo.SetBounds(10, 34, 452, 62);
    TextMemo.SetWordWrap(true);
    TextMemo.SetScrollBars(TScrollStyle::AutoVertical);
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
    // Leaves 12 pixels on each side of the panel: 12 + 458 + 12 = 482 across and 12 + 338 + 12 =
    // 362 down.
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
    LogMemo.SetBounds(3, 54, 482, 297);
    LogMemo.SetReadOnly(true);
    LogMemo.SetScrollBars(TScrollStyle::Vertical);
    GenerateProgressBar.SetBounds(3, 357, 482, 16);
    // GenerateTimerTimer sets the position as a percentage, which this range has to match.
    GenerateProgressBar.SetRange(0, 100);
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
    OpenDialog.Filter = MovieOpenDialogFilter();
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
    // Both timers start switched off: FormShow starts this one when there are parameters, and
    // GenerateBtnClick starts GenerateTimer.
    AutoLoadTimer.SetEnabled(false);
    AutoLoadTimer.SetInterval(100);
    GenerateTimer.SetEnabled(false);
    GenerateTimer.SetInterval(50);

    // Handlers are connected after the initial values, so that nothing set above can run one on a
    // half-built window.
    OnShow = [this] { FormShow(); };
    OnCloseQuery = [this] { return FormCloseQuery(); };
    OnEndSession = [this] { FormEndSession(); };
    GenerateTimer.OnTimer = [this] { GenerateTimerTimer(); };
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

// Defined here, where TGeneration is a complete type, as deleting it through its smart pointer
// requires. A generation still running at this point is stopped and waited for.
TMainForm::~TMainForm() = default;

void TMainForm::FormShow() {
    // The player is made once and kept when the window is shown again; the project state below is
    // reset on each show.
    if (!FlashPlayer) {
        // A control that is registered but cannot start (its program gone, a broken install) is no control at all.
        if (FSetup.CreateFlashPlayer) {
            try {
                FlashPlayer = FSetup.CreateFlashPlayer(FlashPanel);
            } catch (...) {
                FlashPlayer.reset();
            }
        }
        if (!FlashPlayer) {
            auto preview = std::make_unique<TBuiltInPreview>();
            // The handler hears later changes only, so the view that exists already is shown by
            // hand. Moving the pointer afterwards leaves the preview object where it is.
            preview->OnChange = [this](const TBuiltInPreview::TView& view) { ShowPreview(view); };
            ShowPreview(preview->View());
            FlashPlayer = std::move(preview);
        }
    }
    // LoadMovie returns early for the path held here, so clearing it makes sure that the next
    // movie is really loaded, even one that was loaded before.
    FFlashFile.clear();
    FOutputFile.clear();
    if (FileExists(BlankProjectPath())) {
        LoadProject(BlankProjectPath());
    }
    // The parameter is not loaded here but by a timer tick, after this handler has returned.
    if (!FSetup.Params.empty()) {
        AutoLoadTimer.SetEnabled(true);
    }
}

void TMainForm::ShowPreview(const TBuiltInPreview::TView& view) {
    std::string text;
    for (const auto& line : view.Lines) {
        // The break goes between lines and not after the last: "A" and "B" give "A\r\nB".
        text += (text.empty() ? "" : "\r\n") + line;
    }
    // The movie's own background is unknown to us: a neutral dark grey stands for it.
    FlashPanel.SetColor(view.OwnBackground ? RGBColor(0x30, 0x30, 0x30) : view.Background);
    TFont font = PreviewLabel.Font();
    font.Color = clWhite;
    PreviewLabel.SetFont(font);
    // Read back from the panel, so the panel's colour has to be set first for the label to blend
    // in with it.
    PreviewLabel.SetColor(FlashPanel.Color());
    PreviewLabel.SetCaption(text);
    // With no text the label is hidden, which leaves the panel plain.
    PreviewLabel.SetVisible(!text.empty());
}

void TMainForm::LoadMovie(const std::string& path) {
    // The same path again changes nothing, so a movie that is playing is not restarted. The texts
    // are compared exactly: a path that differs in case counts as another movie.
    if (path == FFlashFile) {
        return;
    }
    // Such a kind is not opened directly: the player movie from the program's folder is loaded in
    // its place and told which file to play. The variable is meant for that movie, so it is set
    // after SetMovie.
    if (MovieKindOf(path).NeedsPlayerFiles) {
        FlashPlayer->SetBackgroundColor(0);
        FlashPlayer->SetMovie(FSetup.Folder + "nsFLVPlayer.dat");
        FlashPlayer->SetVariable("FLVPath", path);
        LoopCheckBox.SetChecked(false);
    } else {
        FlashPlayer->SetBackgroundColor(-1);
        FlashPlayer->SetMovie(path);
    }
    // Recorded after the player calls have returned. If one of them throws, the field and the
    // label still name the previous movie, and choosing the file again tries it again.
    FFlashFile = path;
    FlashFileLabel.SetCaption("Flash: " + FFlashFile);
}

void TMainForm::SetProjectCaption(const std::string& caption) {
    SetCaption(caption);
    Application().SetTitle(caption);
}

void TMainForm::ApplyEnablingRules() {
    // Called directly, so that the controls match the boxes after a load, and the two text colour
    // buttons follow the start and end of a generation.
    ShowLicenseCheckBoxClick();
    ShowTextCheckBoxClick();
    // While a generation runs, the commands that load, save or edit the project wait for it.
    const bool idle = !Generating();
    for (TMenuItem* item : {&MMNewProject, &MMOpenProject, &MMSaveProject}) {
        item->SetEnabled(idle);
    }
    // The text colour buttons are not in this list because they also depend on ShowTextCheckBox;
    // ShowTextCheckBoxClick sets them.
    for (TButton* button : {&BGColorBtn, &OpenBtn, &ChangeFileBtn, &GenerateBtn}) {
        button->SetEnabled(idle);
    }
}

void TMainForm::LoadProject(const std::string& path) {
    TProject project(NewTemporaryPath(TSystemInfo().GetTempDirectory()));
    Check(project.LoadFromFile(path));
    // Checked before anything is copied, so that a project the window cannot take leaves it as it was.
    if (project.FlashFiles.Empty()) {
        throw Exception("The project file \"" + path + "\" names no Flash movie.");
    }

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
        // A fresh GUID at each load, so that two projects started from the template do not share
        // one.
        project.GUID = NewGuidText();
        SetProjectCaption("Quorvex Tessary - Blank");
    }
    FGUID = project.GUID;
    GUIDLabel.SetCaption("GUID: " + FGUID);

    // The first movie is the one used; the test for an empty list above makes index 0 valid.
    LoadMovie(project.FlashFiles[0]);
    ApplyEnablingRules();
}

void TMainForm::SaveProject(const std::string& path) {
    CurrentProject().SaveToFile(path);
}

// The counterpart of LoadProject: a field that is added to one and not to the other is lost when a
// project is opened and saved again. It reads the controls, so it belongs on the window's thread.
TProject TMainForm::CurrentProject() const {
    TProject project(NewTemporaryPath(TSystemInfo().GetTempDirectory()));
    project.FlashFiles.Add(FFlashFile);
    project.GUID = FGUID;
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
    return project;
}

// The panel is the colour's only store: CurrentProject reads it from there. Cancelling the dialog
// leaves it as it was.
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
    // Switching the box off disables the memo but keeps its text, which CurrentProject still
    // takes.
    LicenseMemo.SetEnabled(ShowLicenseCheckBox.Checked());
}

void TMainForm::ShowTextCheckBoxClick() {
    bool enabled = ShowTextCheckBox.Checked();
    TextMemo.SetEnabled(enabled);
    WebEdit.SetEnabled(enabled);
    // The colour buttons need both conditions, while the text fields stay usable during a
    // generation because the worker has its own copy of the project.
    TextColorBtn.SetEnabled(enabled && !Generating());
    TextBGColorBtn.SetEnabled(enabled && !Generating());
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
    if (Application().ShowMessageBox(ConfirmBox("Do you really want to create a new project?", this)) ==
        TModalResult::Yes) {
        LoadProject(BlankProjectPath());
    }
}

void TMainForm::MMOpenProjectClick() {
    if (OpenProjectDialog.Execute()) {
        LoadProject(OpenProjectDialog.FileName);
    }
}

void TMainForm::MMSaveProjectClick() {
    if (SaveProjectDialog.Execute()) {
        SaveProject(SaveProjectDialog.FileName);
        // The caption takes the new name after the save has returned, so a save that throws leaves
        // the old name in place.
        SetProjectCaption("Quorvex Tessary - " + ExtractFileName(SaveProjectDialog.FileName));
    }
}

void TMainForm::AutoLoadTimerTimer() {
    // Switched off before anything else, which makes the timer fire once; a load that throws would
    // otherwise be tried again every 100 milliseconds.
    AutoLoadTimer.SetEnabled(false);
    if (FSetup.Params.empty()) {
        return;
    }
    const std::string& param = FSetup.Params[0];
    // Lower case, so that "A.QVTX" is recognised as a project as well. Parameters after the first
    // are not looked at.
    const std::string ext = LowerCase(ExtractFileExt(param));
    if (MovieKindNamed(param)) {
        PageControl.SetActivePage(FlashSheet);
        LoadMovie(param);
    }
    if (ext == ".qvtx") {
        LoadProject(param);
    }
}

void TMainForm::OpenBtnClick() {
    if (OpenDialog.Execute()) {
        LoadMovie(OpenDialog.FileName);
    }
}

void TMainForm::ShowInformation(TTabSheet& page, const std::string& message) {
    // The page is brought up before the box, so that the user sees the field the message is about.
    PageControl.SetActivePage(page);
    TMessageBox box;
    box.Text = message;
    box.Icon = TMsgIcon::Information;
    box.Owner = this;
    Application().ShowMessageBox(box);
}

void TMainForm::GenerateBtnClick() {
    // Replacing FGeneration during a run would destroy the old one, and the window would hang in
    // its destructor until that worker ended.
    if (Generating()) {
        return;
    }
    TGenerateFiles files;
    files.Stub = FSetup.Folder + "installer.dat";
    files.DataFolder = FSetup.Folder;
    files.LiveFolder = FindLiveFolder(FSetup.Folder);
    files.FlashFile = FFlashFile;
    files.MovieFile = FFlashFile;
    files.OutputFile = FOutputFile;

    // The first problem found is the one reported; the files are checked only when the inputs
    // themselves pass.
    auto problem = CheckGenerateInputs(FOutputFile, FFlashFile, TitleEdit.Text());
    // Files that are no regular files are refused before anything reads them: a pipe would block the header check.
    if (!problem) {
        problem = CheckGenerateFiles(files);
    }
    if (problem) {
        // A problem that belongs to neither the output nor the movie leads to the Wallpaper Info
        // page.
        ShowInformation(problem->Page == TProjectPage::Output  ? OutputSheet
                        : problem->Page == TProjectPage::Flash ? FlashSheet
                                                               : InfoSheet,
                        problem->Message);
        return;
    }

    // The project is taken now, on the window's thread; the worker writes that value, whatever the user does next.
    TProject project = CurrentProject();
    LogMemo.Clear();
    GenerateProgressBar.SetPosition(0);
    // Wrapped in the same function type as FSetup.Generate, which takes its place when set.
    static const TGeneration::TGenerate standard = GenerateInstaller;
    FGeneration = std::make_unique<TGeneration>(std::move(project), std::move(files),
                                                FSetup.Generate ? FSetup.Generate : standard);
    // Comes after FGeneration is set, so that the rules see a generation running and disable the
    // project commands.
    ApplyEnablingRules();
    // The worker may already be reporting by now. Nothing is missed, because its news collects
    // until the first tick.
    GenerateTimer.SetEnabled(true);
}

void TMainForm::GenerateTimerTimer() {
    // While the user is asked whether to stop, the log waits, so that the answer meets the state it was asked about.
    if (!FGeneration || FAskingToStop) {
        return;
    }
    TGeneration::TNews news = FGeneration->Take();
    for (const auto& line : news.Lines) {
        LogMemo.AddLine(line);
    }
    // A total of 0 is skipped, as it would divide by zero. For 3 of 8 the bar shows 300 / 8 = 37;
    // the clamp keeps a count beyond the total at 100 before the value is narrowed to int.
    if (news.Progress && news.Progress->second > 0) {
        GenerateProgressBar.SetPosition(
            static_cast<int>(std::clamp<std::int64_t>(news.Progress->first * 100 / news.Progress->second, 0, 100)));
    }
    if (!news.Ended) {
        return;
    }

    // The window is brought back to its idle state before anything below can throw or close it. If
    // the error were thrown first, the timer would keep running and the commands would stay
    // disabled.
    GenerateTimer.SetEnabled(false);
    FGeneration.reset();
    ApplyEnablingRules();
    // This Close asks FormCloseQuery again, which now finds no generation and agrees. A failure of
    // the stopped run is not reported.
    if (FCloseWhenGenerated) {
        Close();
        return;
    }
    if (news.Error) {
        // Thrown on the window's thread; it also skips the full bar and the start of the
        // installer, which are for a success.
        std::rethrow_exception(news.Error);
    }
    // The last report may have stopped short of the total, so a finished run fills the bar here.
    GenerateProgressBar.SetPosition(100);
    if (RunCheckBox.Checked()) {
        Application().Shell().Execute(this, "open", FOutputFile, "", "", ShowNormal);
    }
}

bool TMainForm::FormCloseQuery() {
    if (!FGeneration) {
        return true;
    }
    if (FCloseWhenGenerated) {
        return false; // already stopping; the window closes when the worker has ended
    }
    TMessageBox box = ConfirmBox(
        "The wallpaper installer is being generated. Do you want to stop it and close Quorvex Tessary?", this);
    box.DefaultButton = 1; // No: an Enter pressed too quickly keeps the work
    // Timer ticks can arrive while the box is open. With this flag set, GenerateTimerTimer does
    // not take the news or reset FGeneration, so the pointer is still there for RequestStop below.
    FAskingToStop = true;
    TModalResult answer;
    try {
        answer = Application().ShowMessageBox(box);
    } catch (...) {
        // Cleared on this way out too, or the timer would ignore the generation from then on.
        FAskingToStop = false;
        throw;
    }
    FAskingToStop = false;
    if (answer != TModalResult::Yes) {
        return false;
    }
    // Even after a Yes the answer is false: the window stays until the timer sees the run ended
    // and calls Close. That also covers a run that finished while the question was open, because
    // its news is still waiting.
    FCloseWhenGenerated = true;
    FGeneration->RequestStop();
    return false;
}

void TMainForm::FormEndSession() {
    // Nothing runs after this: a generation is stopped and waited for here, so that its partial installer and its
    // temporary project go with it.
    GenerateTimer.SetEnabled(false);
    FGeneration.reset();
}

void TMainForm::MMTessaryHelpClick() {
    Application().Shell().Execute(this, "", FSetup.Folder + "Tessary.chm", "", "", ShowNormal);
}

void TMainForm::MMHomepageClick() {
    Application().Shell().Execute(this, "open", HomePageAddress, "", "", ShowNormal);
}

void TMainForm::MMAboutClick() {
    // A local object is enough, because ShowModal returns after the box has been closed.
    TAboutForm about(*this);
    about.ShowModal();
}

} // namespace tessary
