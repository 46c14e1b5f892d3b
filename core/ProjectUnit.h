// The wallpaper project as data, and its file: a package of the settings text, the licence and the overlay text.
#pragma once

#include "core/Colors.h"
#include "core/StringList.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace tessary {

class TIniReader;

class TProject {
public:
    // iniFileName: the work path where the settings text lives for the time of a load or save; it names no
    // existing file.
    explicit TProject(std::string iniFileName);

    // The version this program writes.
    static constexpr std::int32_t CurrentVersion = 3;

    std::string IniFileName;
    std::int32_t Version = CurrentVersion;
    std::string GUID;
    TStringList FlashFiles;
    std::string FileTitle;
    TColor BackgroundColor = clBlack;
    bool TransparentBackground = false;
    bool ShowLicense = false;
    bool ShowText = false;
    TStringList License;
    TStringList Text;
    std::string URL;
    TColor TextColor = clBlack;
    TColor TextBGColor = clBlack;
    bool TextBGTransparent = false;
    std::string OutputFile;
    bool Loop = false;

    // Replaces every field with the project read from path. The work file is gone afterwards, failures included.
    TStatus LoadFromFile(const std::string& path);
    // Writes the project to path, creating or replacing it whole.
    void SaveToFile(const std::string& path);

    // The settings text exactly as SaveToFile stores it.
    std::string SettingsText() const;

private:
    TStatus ReadSettings(const TIniReader& ini, std::size_t textSize);
};

} // namespace tessary
