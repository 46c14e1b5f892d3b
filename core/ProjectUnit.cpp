#include "core/ProjectUnit.h"

#include "core/DecompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/IniFile.h"

namespace tessary {

namespace {
TColor ReadColor(const TIniReader& ini, const char* key) {
    return StringToColor(ini.ReadString("Settings", key, std::string()));
}
} // namespace

TProject::TProject(std::string iniFileName) : IniFileName(std::move(iniFileName)) {}

void TProject::ReadSettings(const TIniReader& ini, std::size_t textSize) {
    // Field by field in key order: after a failure the fields read so far keep their new values.
    Version = ini.ReadInteger("MetaData", "Version", 0);
    GUID = ini.ReadString("MetaData", "GUID", "");
    FlashFiles.Clear();
    const std::int32_t count = ini.ReadInteger("FlashFiles", "Count", 0);
    // Paths that are not in the text read as empty, so a huge count would fill memory out of nothing. No text
    // holds more paths than it has bytes: a count beyond that is damage.
    if (count > 0 && static_cast<std::size_t>(count) > textSize) {
        throw EReadError();
    }
    for (std::int32_t n = 0; n < count; ++n) {
        FlashFiles.Add(ini.ReadString("FlashFiles", "Flash" + std::to_string(n), ""));
    }
    FileTitle = ini.ReadString("Settings", "FileTitle", "");
    BackgroundColor = ReadColor(ini, "BackgroundColor");
    TransparentBackground = ini.ReadBool("Settings", "TransparentBackground", false);
    ShowLicense = ini.ReadBool("Settings", "ShowLicense", false);
    ShowText = ini.ReadBool("Settings", "ShowText", false);
    URL = ini.ReadString("Settings", "URL", "");
    TextColor = ReadColor(ini, "TextColor");
    TextBGColor = ReadColor(ini, "TextBGColor");
    TextBGTransparent = ini.ReadBool("Settings", "TextBGTransparent", false);
    OutputFile = ini.ReadString("Settings", "OutputFile", "");
    Loop = ini.ReadBool("Settings", "Loop", false);
}

void TProject::LoadFromFile(const std::string& path) {
    TDecompileStream package;
    {
        TFileStream file(path, TFileStream::Mode::OpenReadShared);
        package.Decompile(file);
    }
    {
        TDeleteFileOnExit workFile(IniFileName);
        package.SaveEntryToFile(0, true, IniFileName);
        std::vector<std::uint8_t> text = ReadWholeFile(IniFileName);
        // The settings text is read up to a zero byte, like any text.
        ReadSettings(TIniReader(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())),
                     text.size());
    }
    License.LoadFromStream(*package.GetStream(1, true));
    Text.LoadFromStream(*package.GetStream(2, true));
}

} // namespace tessary
