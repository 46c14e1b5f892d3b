// The maker's window: three pages that hold the wallpaper project being edited, and the main menu.
#pragma once

#include "core/ProjectUnit.h"
#include "maker/generation/InstallerBuilder.h"
#include "maker/preview/FlashPlayer.h"
#include "ui/Toolkit.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

// What the window takes from the program around it; tests give their own.
struct TMakerSetup {
    // The maker's folder, with its trailing delimiter: blankProject, installer.dat and the player files live there.
    std::string Folder;
    // The command-line parameters, the program's own path not counted.
    std::vector<std::string> Params;
    // Puts the Flash control into the panel; null where no control is registered (our preview panel serves then, as
    // it does when the control fails to start).
    std::function<std::unique_ptr<IFlashPlayer>(TPanel& panel)> CreateFlashPlayer;
    // Makes the installer; it runs on a worker thread. Empty: GenerateInstaller.
    std::function<void(const TGenerateFiles& files, IGenerateHost& host)> Generate;
};

class TMainForm : public TForm {
public:
    explicit TMainForm(TApplication& application, TMakerSetup setup = {});
    // Stops a generation still running and waits for it.
    ~TMainForm() override;

    TMainMenu MainMenu{*this};
    TMenuItem MMFile{MainMenu};
    TMenuItem MMNewProject{MMFile};
    TMenuItem N1{MMFile};
    TMenuItem MMOpenProject{MMFile};
    TMenuItem MMSaveProject{MMFile};
    TMenuItem N2{MMFile};
    TMenuItem MMExit{MMFile};
    TMenuItem MMOptions{MainMenu};
    TMenuItem MMWallpaperInfo{MMOptions};
    TMenuItem MMFlashMovie{MMOptions};
    TMenuItem MMOutput{MMOptions};
    TMenuItem MMHelp{MainMenu};
    TMenuItem MMTessaryHelp{MMHelp};
    TMenuItem N3{MMHelp};
    TMenuItem MMHomepage{MMHelp};
    TMenuItem N4{MMHelp};
    TMenuItem MMAbout{MMHelp};

    TPageControl PageControl{*this};

    // Declared in the order of the Tab key.
    TTabSheet InfoSheet{PageControl};
    TLabel TitleLabel{InfoSheet};
    TEdit TitleEdit{InfoSheet};
    TLabel GUIDLabel{InfoSheet};
    TLabel BGColorLabel{InfoSheet};
    TPanel BGColorPanel{InfoSheet};
    TButton BGColorBtn{InfoSheet};
    TCheckBox BGTransparentCheckBox{InfoSheet};
    TCheckBox ShowLicenseCheckBox{InfoSheet};
    TCheckBox ShowTextCheckBox{InfoSheet};
    TGroupBox LicenseGroupBox{InfoSheet};
    TMemo LicenseMemo{LicenseGroupBox};
    TGroupBox TextGroupBox{InfoSheet};
    TLabel TextLabel{TextGroupBox};
    TMemo TextMemo{TextGroupBox};
    TLabel WebLabel{TextGroupBox};
    TEdit WebEdit{TextGroupBox};
    TLabel TextColorLabel{TextGroupBox};
    TPanel TextColorPanel{TextGroupBox};
    TButton TextColorBtn{TextGroupBox};
    TLabel TextBGColorLabel{TextGroupBox};
    TPanel TextBGColorPanel{TextGroupBox};
    TButton TextBGColorBtn{TextGroupBox};
    TCheckBox TransparentCheckBox{TextGroupBox};

    TTabSheet FlashSheet{PageControl};
    TLabel FlashFileLabel{FlashSheet};
    TButton OpenBtn{FlashSheet};
    // The movie preview goes inside.
    TPanel FlashPanel{FlashSheet};
    // Our own preview, where no Flash control is registered.
    TLabel PreviewLabel{FlashPanel};
    TCheckBox LoopCheckBox{FlashSheet};

    TTabSheet OutputSheet{PageControl};
    TLabel OutputFileLabel{OutputSheet};
    TButton ChangeFileBtn{OutputSheet};
    TLabel LogLabel{OutputSheet};
    TMemo LogMemo{OutputSheet};
    // How far a generation is, in per cent of the input bytes read.
    TProgressBar GenerateProgressBar{OutputSheet};
    TCheckBox RunCheckBox{OutputSheet};
    TButton GenerateBtn{OutputSheet};

    TColorDialog ColorDialog{*this};
    TOpenDialog OpenDialog{*this};
    TSaveDialog SaveDialog{*this};
    TSaveDialog SaveProjectDialog{*this};
    TOpenDialog OpenProjectDialog{*this};
    TTimer AutoLoadTimer{*this};
    // Brings a generation's log lines and progress from its worker thread to the window while it runs.
    TTimer GenerateTimer{*this};

    // Full path of the installer to generate; empty while none is set.
    std::string FOutputFile;
    // Full path of the current movie; empty while none is set.
    std::string FFlashFile;
    // The project's GUID, which GUIDLabel shows; empty until a project is loaded.
    std::string FGUID;

    // The Flash control, or our preview panel in its place; made when the window is first shown.
    std::unique_ptr<IFlashPlayer> FlashPlayer;

    void LoadMovie(const std::string& path);
    void LoadProject(const std::string& path);
    void SaveProject(const std::string& path);
    // The project as the window holds it: what SaveProject writes and a generation packs.
    TProject CurrentProject() const;
    // True from the click on Generate until its worker has ended and the window has taken its results.
    bool Generating() const { return FGeneration != nullptr; }

    void FormShow();
    void BGColorBtnClick();
    void TextColorBtnClick();
    void TextBGColorBtnClick();
    void ShowLicenseCheckBoxClick();
    void ShowTextCheckBoxClick();
    void TitleEditKeyPress(char& key);
    void ChangeFileBtnClick();
    void MMWallpaperInfoClick();
    void MMFlashMovieClick();
    void MMOutputClick();
    void MMExitClick();
    void MMNewProjectClick();
    void MMOpenProjectClick();
    void MMSaveProjectClick();
    void AutoLoadTimerTimer();
    void OpenBtnClick();
    void GenerateBtnClick();
    void GenerateTimerTimer();
    bool FormCloseQuery();
    void FormEndSession();
    void MMTessaryHelpClick();
    void MMHomepageClick();
    void MMAboutClick();

private:
    void PickSwatchColor(TPanel& swatch);
    void ApplyEnablingRules();
    void SetProjectCaption(const std::string& caption);
    void ShowPreview(const TBuiltInPreview::TView& view);
    std::string BlankProjectPath() const { return FSetup.Folder + "blankProject"; }
    void ShowInformation(TTabSheet& page, const std::string& message);

    TMakerSetup FSetup;
    class TGeneration;
    std::unique_ptr<TGeneration> FGeneration;
    bool FCloseWhenGenerated = false; // the user chose to stop and close; the window closes when the worker ends
    bool FAskingToStop = false;       // the stop question shows: the log waits for the answer
};

} // namespace tessary
