// The installer's window: a four-page setup wizard (welcome, licence, progress, finish) over the package that the
// installer carries in its own file.
#pragma once

#include "core/Colors.h"
#include "core/DecompileUnit.h"
#include "core/ProjectUnit.h"
#include "core/SystemInfoUnit.h"
#include "installer/SetupBase.h"
#include "ui/Toolkit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tessary {

class IInstallServices;

// What the window needs of the machine beyond the toolkit; tests put recording stand-ins in.
class IInstallerPlatform {
public:
    virtual ~IInstallerPlatform() = default;
    // The full path of the running program, whose file carries the package.
    virtual std::string ModuleFileName() = 0;
    // Holds the thread; the install runs inside one timer tick and the pauses let the bar be watched.
    virtual void Pause(int milliseconds) = 0;
    virtual const TSetupMachine& Machine() = 0;
    // A clock in milliseconds, from any start: how long the check of the installer's file has taken.
    virtual std::uint32_t Milliseconds() = 0;
};

// The check of the installer's own file before the first page shows this window once it has taken this long.
inline constexpr std::uint32_t VerifyWindowDelay = 500;
std::string VerifyingCaption(int percent);

// The small window that tells of the check of the installer's own file, when it is long enough to be noticed.
class TVerifyWindow : public TForm {
public:
    TVerifyWindow(TApplication& application, IInstallerPlatform& platform);

    TLabel Label{*this};

    // The check's progress: the window appears once VerifyWindowDelay has passed, and follows the percentage.
    void Progress(std::int64_t done, std::int64_t total);

private:
    IInstallerPlatform& FPlatform;
    std::uint32_t FStart;
    int FShown = -1;
};

// Opens the Display settings on the finish page.
inline constexpr const char* DisplaySettingsCommand = "RunDLL32.exe Shell32.dll,Control_RunDLL desk.cpl,,0";
inline constexpr const char* ConfirmExitMessage =
    "Setup is not complete. If you exit now, the screensaver will not be installed.\r\n\r\n"
    "You may run Setup again at another time to complete the installation.\r\n\r\n"
    "Exit Setup?";
// The finish page's first sentence when the live wallpaper decides what it says next.
inline constexpr const char* FinishedInfo = "Setup has finished installing the wallpaper on your computer.";
// The finish page after an install that failed and was taken back.
inline constexpr const char* FailedCaption = "The wallpaper was not installed";
inline constexpr const char* FailedInfo = "Setup could not install the wallpaper and has removed the files it had "
                                          "written. You may run Setup again at another time.";

// Resource names of the program's icon and of the side picture of the welcome and finish pages.
inline constexpr const char* InstallerIconResource = "MAINICON";
inline constexpr const char* SidePictureResource = "SIDE";

class TInstallerForm : public TForm {
public:
    TInstallerForm(TApplication& application, IInstallerPlatform& platform);
    ~TInstallerForm() override;

    TPageControl PageControl{*this};

    TTabSheet InfoSheet{PageControl};
    TImage InfoImage{InfoSheet};
    TLabel TitleLabel{InfoSheet};
    TLabel InfoLabel{InfoSheet};
    TButton InfoNextBtn{InfoSheet};
    TButton InfoCancelBtn{InfoSheet};

    TTabSheet LicenseSheet{PageControl};
    TLabel LicenseLabel{LicenseSheet};
    TCheckBox LicenseCheckBox{LicenseSheet};
    TButton LicenseBackBtn{LicenseSheet};
    TButton LicenseNextBtn{LicenseSheet};
    TButton LicenseCancelBtn{LicenseSheet};
    TMemo LicenseMemo{LicenseSheet};

    TTabSheet InstallSheet{PageControl};
    TLabel InstallLabel{InstallSheet};
    TProgressBar ProgressBar{InstallSheet};

    TTabSheet FinishSheet{PageControl};
    TImage FinishImage{FinishSheet};
    TLabel CompleteLabel{FinishSheet};
    TLabel CompleteInfoLabel{FinishSheet};
    TCheckBox RunCheckBox{FinishSheet};
    TButton FinishBtn{FinishSheet};

    TTimer Timer{*this};

    void FormShow();
    void FormClose();
    void InfoNextBtnClick();
    void InfoCancelBtnClick();
    void LicenseCheckBoxClick();
    void LicenseBackBtnClick();
    void LicenseNextBtnClick();
    void LicenseCancelBtnClick();
    void InstallSheetShow();
    void TimerTimer();
    void FinishBtnClick();
    void ConfirmExit();
    // The install into the documents folder, with its failure if it has one.
    TStatus Install(IInstallServices& services);
    // The finish page saying that nothing was installed, with Finish as the way out.
    void ShowFailurePage();

    static std::string ColorToHtmlHex(TColor color);
    static std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replacement);

    // Present after the first show until the window closes.
    TDecompileStream* Package() const { return FPackage.get(); }
    TProject* Project() const { return FProject.get(); }

private:
    IInstallerPlatform& FPlatform;
    std::unique_ptr<TDecompileStream> FPackage;
    std::unique_ptr<TProject> FProject;
    std::unique_ptr<TSystemInfo> FSystemInfo;
};

} // namespace tessary
