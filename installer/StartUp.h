// The installer's start: its own file read as a package, the project taken out of entry 1.
#pragma once

#include <string>

namespace tessary {

class TDecompileStream;
class TProject;

// Reads the whole file at exePath into package and loads entry 1 into project through a file named by a fresh
// GUID in tempFolder (which ends with a delimiter). That file is gone afterwards on every path, failures included.
void LoadInstallerPackage(const std::string& exePath, const std::string& tempFolder, TDecompileStream& package,
                          TProject& project);

// The project's INI work path: tempFolder followed by a fresh GUID.
std::string NewTemporaryPath(const std::string& tempFolder);

// Window caption, application title and the two page titles for a wallpaper title.
std::string WizardCaption(const std::string& title);
std::string WelcomeCaption(const std::string& title);
std::string CompleteCaption(const std::string& title);

} // namespace tessary
