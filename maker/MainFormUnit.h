// The maker's window: three pages that hold the wallpaper project being edited, and the main menu.
#pragma once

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
    // Puts the Flash control into the panel; null where no control is registered (our preview panel serves then).
    std::function<std::unique_ptr<IFlashPlayer>(TPanel& panel)> CreateFlashPlayer;
};

class TMainForm : public TForm {
public:
    explicit TMainForm(TApplication& application, TMakerSetup setup = {});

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
    TCheckBox RunCheckBox{OutputSheet};
    TButton GenerateBtn{OutputSheet};

    TColorDialog ColorDialog{*this};
    TOpenDialog OpenDialog{*this};
    TSaveDialog SaveDialog{*this};
    TSaveDialog SaveProjectDialog{*this};
    TOpenDialog OpenProjectDialog{*this};
    TTimer AutoLoadTimer{*this};

    // Full path of the installer to generate; empty while none is set.
    std::string FOutputFile;
    // Full path of the current movie; empty while none is set.
    std::string FFlashFile;

    // The Flash control, or our preview panel in its place; made when the window is first shown.
    std::unique_ptr<IFlashPlayer> FlashPlayer;

    void LoadMovie(const std::string& path);
    void LoadProject(const std::string& path);
    void SaveProject(const std::string& path);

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
    void MMTessaryHelpClick();
    void MMHomepageClick();
    void MMAboutClick();

private:
    void PickSwatchColor(TPanel& swatch);
    void ApplyEnablingRules();
    void SetProjectCaption(const std::string& caption);
    void ShowPreview(const TBuiltInPreview::TView& view);
    std::string BlankProjectPath() const { return FSetup.Folder + "blankProject"; }

    TMakerSetup FSetup;
};

} // namespace tessary
