/*
 * Packs an installer into a file that takes its final place only on Commit. The package stream
 * writes into the replacing file, and its entry count serves as the cursor: each addition must
 * match the next index, since readers find entries by number alone. Live files come last, behind
 * their manifest.
 */
#include "core/Exceptions.h"
#include "core/InstallerPackage.h"

#include <stdexcept>

namespace tessary {

// The order of the members matters: the interrupt guard needs the file's temporary name, and the
// package stream writes into the file.
TInstallerWriter::TInstallerWriter(const std::string& outputFile, TCompressOptions options)
    : FFile(std::make_unique<TReplacingFile>(outputFile)), FOnInterrupt(FFile->TemporaryName()),
      FPackage(std::make_unique<TCompileStream>(*FFile, std::move(options))) {
    Check(FFile->Status());
}

TInstallerWriter::~TInstallerWriter() = default;

void TInstallerWriter::Add(TInstallerEntry entry, const std::string& path) {
    if (EntryIndex(entry) != FPackage->Count()) {
        throw std::logic_error("installer entries out of order");
    }
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    Check(file.Status());
    FPackage->AddStream(file, InstallerEntryEncoding(EntryIndex(entry)) != TEntryEncoding::Stored);
}

void TInstallerWriter::AddEmpty(TInstallerEntry entry) {
    // An empty entry moves the count on like a full one, so a movie without player files can still
    // reach index 5.
    if (EntryIndex(entry) != FPackage->Count()) {
        throw std::logic_error("installer entries out of order");
    }
    TMemoryStream empty;
    FPackage->AddStream(empty, InstallerEntryEncoding(EntryIndex(entry)) != TEntryEncoding::Stored);
}

void TInstallerWriter::AddLiveFiles(const std::vector<std::string>& paths, const std::string& folder) {
    const std::string text = LiveManifestText(paths);
    // What the installer would refuse is refused here, before it is packed.
    Check(ParseLiveManifest(text));
    // The count must be exactly 5 here, which also rules out a second call.
    if (FPackage->Count() != EntryIndex(TInstallerEntry::LiveManifest)) {
        throw std::logic_error("installer entries out of order");
    }
    TMemoryStream manifest;
    manifest.Write(text.data(), static_cast<std::int64_t>(text.size()));
    FPackage->AddStream(manifest, LayoutOf(TInstallerEntry::LiveManifest).Encoding != TEntryEncoding::Stored);
    // The order of paths sets the indexes: paths[0] becomes entry 6, paths[1] entry 7, as
    // LiveFileEntryIndex reckons.
    for (const auto& path : paths) {
        TFileStream file(LiveFilePath(folder, path), TFileStream::Mode::OpenReadShared);
        Check(file.Status());
        FPackage->AddStream(file, LiveFileEncoding != TEntryEncoding::Stored);
    }
}

void TInstallerWriter::Commit() {
    // The package has to be finished before the file is put in place.
    FPackage->Finish();
    Check(FFile->Commit());
}

} // namespace tessary
