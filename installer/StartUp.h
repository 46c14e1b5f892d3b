// The installer's start: its own file read as a package, the project taken out of entry 1.
#pragma once

#include "core/DecompileUnit.h"
#include "core/Failure.h"

#include <string>

namespace tessary {

class TProject;

// Reads the trailer of the package at exePath (in front of the certificate table of a signed installer) into package,
// which keeps the file open to read entries later, loads the project entry into project through a file named by a
// fresh GUID in tempFolder (which ends with a delimiter) and then checks every entry (VerifyInstaller), so that a
// damaged installer is refused before its first page. That file is gone afterwards on every path, failures included.
// progress follows the check.
TStatus LoadInstallerPackage(const std::string& exePath, const std::string& tempFolder, TDecompileStream& package,
                             TProject& project, const TEntryProgress& progress = {});

// LoadInstallerPackage for the installer itself: a package or project that cannot be read means the installer
// file is damaged, and the error says so (with the reader's own message in it). A temporary file that cannot be
// written is no damage and keeps its own message.
TStatus LoadOwnPackage(const std::string& exePath, const std::string& tempFolder, TDecompileStream& package,
                       TProject& project, const TEntryProgress& progress = {});
std::string DamagedInstallerMessage(const std::string& reason);

// Window caption, application title and the two page titles for a wallpaper title.
std::string WizardCaption(const std::string& title);
std::string WelcomeCaption(const std::string& title);
std::string CompleteCaption(const std::string& title);

} // namespace tessary
