#include "installer/SetupBase.h"

#include "core/StringList.h"
#include "core/Streams.h"

namespace tessary {

int FinishSilentLog(TStringList& log, const std::string& logFile, int exitCode) {
    log.Add("Exit code: " + std::to_string(exitCode));
    if (!logFile.empty()) {
        // A log that cannot be written has nowhere left to tell it; the exit code still does.
        static_cast<void>(WriteWholeFile(logFile, log.Text()));
    }
    return exitCode;
}

} // namespace tessary
