// The maker's window: three pages that hold the wallpaper project being edited, and the main menu.
#pragma once

#include "ui/Toolkit.h"

#include <string>

namespace tessary {

class TMainForm : public TForm {
public:
    explicit TMainForm(TApplication& application);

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
};

} // namespace tessary
