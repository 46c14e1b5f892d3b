// Saving lives apart from loading so that the installer, which only loads, links no compressor.
#include "core/ProjectUnit.h"

#include "core/CompileUnit.h"
#include "core/Exceptions.h"
#include "core/FileSystem.h"
#include "core/IniFile.h"
#include "core/Interrupt.h"

namespace tessary {

// The section and key names are the ones ReadSettings looks up, so a name changed here must change
// there too, or the field reads back as its default.
std::string TProject::SettingsText() const {
    TIniWriter ini;
    ini.Section("MetaData");
    ini.WriteInteger("Version", Version);
    ini.Write("GUID", GUID);
    ini.Section("FlashFiles");
    ini.WriteInteger("Count", FlashFiles.Count());
    // Numbered from 0, to match the reader: a Count of 2 goes with Flash0 and Flash1.
    for (int n = 0; n < FlashFiles.Count(); ++n) {
        ini.Write("Flash" + std::to_string(n), FlashFiles[static_cast<std::size_t>(n)]);
    }
    ini.Section("Settings");
    ini.Write("FileTitle", FileTitle);
    ini.Write("BackgroundColor", ColorToString(BackgroundColor));
    ini.WriteBool("TransparentBackground", TransparentBackground);
    ini.WriteBool("ShowLicense", ShowLicense);
    ini.WriteBool("ShowText", ShowText);
    ini.Write("URL", URL);
    ini.Write("TextColor", ColorToString(TextColor));
    ini.Write("TextBGColor", ColorToString(TextBGColor));
    ini.WriteBool("TextBGTransparent", TextBGTransparent);
    ini.Write("OutputFile", OutputFile);
    ini.WriteBool("Loop", Loop);
    return ini.Text();
}

void TProject::SaveToFile(const std::string& path) {
    // Both guards stand before the first write, so that a work file left half written by a failure
    // or an interrupt is removed as well.
    TDeleteFileOnExit workFile(IniFileName);
    TRemoveOnInterrupt workFileOnInterrupt(IniFileName);

    Check(WriteWholeFile(IniFileName, SettingsText()));
    TMemoryStream license, text;
    Check(License.SaveToStream(license));
    Check(Text.SaveToStream(text));

    // The order of the entries is the file format: LoadFromFile fetches the settings as entry 0,
    // the licence as 1 and the overlay text as 2.
    TCompileStream package;
    {
        // The inner block closes this stream before the guard above deletes the file.
        TFileStream settings(IniFileName, TFileStream::Mode::OpenReadShared);
        Check(settings.Status());
        package.AddStream(settings, true);
    }
    package.AddStream(license, true);
    package.AddStream(text, true);
    TMemoryStream& bytes = package.Compile();
    // The target path is first touched here, once the whole package is ready in memory.
    Check(WriteWholeFile(path, bytes.Bytes().data(), bytes.Bytes().size()));
}

} // namespace tessary
