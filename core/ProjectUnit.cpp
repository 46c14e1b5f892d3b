#include "core/ProjectUnit.h"

#include "core/DecompileUnit.h"
#include "core/FileSystem.h"
#include "core/IniFile.h"

namespace tessary {

namespace {
TStatus ReadColor(const TIniReader& ini, const char* key, TColor& color) {
    const TResult<TColor> read = StringToColor(ini.ReadString("Settings", key, std::string()));
    TESSARY_TRY(read);
    color = read.Value();
    return {};
}
} // namespace

TProject::TProject(std::string iniFileName) : IniFileName(std::move(iniFileName)) {}

TStatus TProject::ReadSettings(const TIniReader& ini, std::size_t textSize) {
    // Field by field in key order: after a failure the fields read so far keep their new values.
    Version = ini.ReadInteger("MetaData", "Version", 0);
    GUID = ini.ReadString("MetaData", "GUID", "");
    FlashFiles.Clear();
    const std::int32_t count = ini.ReadInteger("FlashFiles", "Count", 0);
    // Paths that are not in the text read as empty, so a huge count would fill memory out of nothing. No text
    // holds more paths than it has bytes: a count beyond that is damage.
    if (count > 0 && static_cast<std::size_t>(count) > textSize) {
        return ReadFailure();
    }
    for (std::int32_t n = 0; n < count; ++n) {
        FlashFiles.Add(ini.ReadString("FlashFiles", "Flash" + std::to_string(n), ""));
    }
    FileTitle = ini.ReadString("Settings", "FileTitle", "");
    TESSARY_TRY(ReadColor(ini, "BackgroundColor", BackgroundColor));
    TransparentBackground = ini.ReadBool("Settings", "TransparentBackground", false);
    ShowLicense = ini.ReadBool("Settings", "ShowLicense", false);
    ShowText = ini.ReadBool("Settings", "ShowText", false);
    URL = ini.ReadString("Settings", "URL", "");
    TESSARY_TRY(ReadColor(ini, "TextColor", TextColor));
    TESSARY_TRY(ReadColor(ini, "TextBGColor", TextBGColor));
    TextBGTransparent = ini.ReadBool("Settings", "TextBGTransparent", false);
    OutputFile = ini.ReadString("Settings", "OutputFile", "");
    Loop = ini.ReadBool("Settings", "Loop", false);
    return {};
}

TStatus TProject::LoadFromFile(const std::string& path) {
    TDecompileStream package;
    {
        TFileStream file(path, TFileStream::Mode::OpenReadShared);
        TESSARY_TRY(file.Status());
        TESSARY_TRY(package.Decompile(file));
    }
    {
        TDeleteFileOnExit workFile(IniFileName);
        TESSARY_TRY(package.SaveEntryToFile(0, true, IniFileName));
        const TResult<std::vector<std::uint8_t>> read = ReadWholeFile(IniFileName);
        TESSARY_TRY(read);
        const std::vector<std::uint8_t>& text = read.Value();
        // The settings text is read up to a zero byte, like any text.
        TESSARY_TRY(ReadSettings(TIniReader(std::string_view(reinterpret_cast<const char*>(text.data()), text.size())),
                                 text.size()));
    }
    const TResult<std::unique_ptr<TMemoryStream>> license = package.GetStream(1, true);
    TESSARY_TRY(license);
    TESSARY_TRY(License.LoadFromStream(*license.Value()));
    const TResult<std::unique_ptr<TMemoryStream>> text = package.GetStream(2, true);
    TESSARY_TRY(text);
    return Text.LoadFromStream(*text.Value());
}

} // namespace tessary
