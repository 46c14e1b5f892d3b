// The installer and TessaryLive.exe against each other: each switch the installer sends is read by the host's own
// command-line parser, and the host's own answers to --check decide the installer's outcome.
#include "installer/InstallSequence.h"
#include "installer/LiveWallpaper.h"
#include "live/LiveHost.h"

#include "InstallerTestSupport.h"

#include <gtest/gtest.h>

using namespace tessary;
using namespace tessary::test;

namespace {

// The machine's side recorded, with the host's answers given by the host's own code.
class THostAnswers : public TRecordingLiveSystem {
public:
    bool Runtime = true, Desktop = true;
    std::vector<live::TLiveCommand> Commands;
    int RunAndWait(const std::string& program, const std::string& argument) override {
        TRecordingLiveSystem::RunAndWait(program, argument);
        const live::TLiveCommand command = live::ParseLiveCommand({std::wstring(argument.begin(), argument.end())});
        Commands.push_back(command);
        switch (command) {
        case live::TLiveCommand::Check:
            return live::CheckAnswer(Runtime, Desktop);
        case live::TLiveCommand::Quit:
            return LiveExitOk;
        default:
            return LiveExitUsage;
        }
    }
};

class LiveProtocol : public TInstallFixture {
protected:
    THostAnswers host;
    void SetUp() override { system.LiveSystem = &host; }
    TInstallResult Install(const TLiveFileBytes& files = SampleLiveFiles) {
        const TProject project = SampleProject("Sea", "a.swf");
        return Check(RunInstallSequence(project, Package(project, files), documents.Path() + "/", services));
    }
};

} // namespace

TEST_F(LiveProtocol, TheHostsCheckAnswersDecideTheInstallersOutcome) {
    using K = TLiveOutcome::TKind;
    const struct {
        bool Runtime, Desktop;
        K Kind;
    } cases[] = {
        {true, true, K::Playing},
        {false, true, K::NoWebView2},
        {false, false, K::NoWebView2}, // without the runtime nothing plays, whatever the desktop
        {true, false, K::NoDesktop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "runtime " << c.Runtime << ", desktop " << c.Desktop);
        host = THostAnswers();
        host.Runtime = c.Runtime;
        host.Desktop = c.Desktop;
        EXPECT_EQ(Install().Live.Kind, c.Kind);
        EXPECT_EQ(host.Commands, std::vector<live::TLiveCommand>{live::TLiveCommand::Check});
        EXPECT_EQ(host.RunValue.has_value(), c.Kind == K::Playing);
    }
}

TEST_F(LiveProtocol, ARunningHostThatIsReplacedIsAskedToQuitInWordsItKnows) {
    Install();
    TLiveFileBytes newer = SampleLiveFiles;
    newer[0].second = "MZ newer live host";
    host.Commands.clear();
    Install(newer);
    EXPECT_EQ(host.Commands, (std::vector<live::TLiveCommand>{live::TLiveCommand::Quit, live::TLiveCommand::Check}));
}
