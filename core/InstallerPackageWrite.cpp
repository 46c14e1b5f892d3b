#include "core/Exceptions.h"
#include "core/InstallerPackage.h"

#include <stdexcept>

namespace tessary {

TInstallerWriter::TInstallerWriter(const std::string& outputFile, TCompressOptions options)
    : FFile(std::make_unique<TReplacingFile>(outputFile)),
      FPackage(std::make_unique<TCompileStream>(*FFile, std::move(options))) {}

TInstallerWriter::~TInstallerWriter() = default;

void TInstallerWriter::Add(TInstallerEntry entry, const std::string& path) {
    if (EntryIndex(entry) != FPackage->Count())
        throw std::logic_error("installer entries out of order");
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    FPackage->AddStream(file, IsCompressedEntry(entry));
}

void TInstallerWriter::Commit() {
    FPackage->Finish();
    FFile->Commit();
}

} // namespace tessary
