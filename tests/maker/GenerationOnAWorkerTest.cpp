// The Generate button runs the work on a worker thread: the window stays usable, shows the work's lines and progress
// as they come, keeps the user from changing what is being packed, and asks before a close stops it.
#include "MakerFixture.h"

#include "core/Exceptions.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace tessary;
using namespace tessary::test;

namespace {

// Steps of a scripted generation: the worker waits at each step until the test lets it pass.
class TGate {
public:
    // On the worker: step n is reached; go on when the test has opened it.
    void Pass(int step) {
        std::unique_lock<std::mutex> lock(FMutex);
        FReached = step;
        FChanged.notify_all();
        FChanged.wait(lock, [&] { return FOpened >= step; });
    }
    void Open(int step) {
        std::lock_guard<std::mutex> lock(FMutex);
        FOpened = step;
        FChanged.notify_all();
    }
    // True when the worker reached the step within a generous time.
    bool Reached(int step) {
        std::unique_lock<std::mutex> lock(FMutex);
        return FChanged.wait_for(lock, std::chrono::seconds(30), [&] { return FReached >= step; });
    }

private:
    std::mutex FMutex;
    std::condition_variable FChanged;
    int FReached = 0;
    int FOpened = 0;
};

} // namespace

class Generating : public MakerFixture {
protected:
    TGate gate;

    TMainForm& Ready(std::function<void(const TGenerateFiles&, IGenerateHost&)> generate) {
        TMakerSetup setup;
        setup.Folder = folder.Path() + "/";
        setup.Generate = std::move(generate);
        h.Application.SetTitle("Quorvex Tessary");
        form = std::make_unique<TMainForm>(h.Application, std::move(setup));
        h.Application.Run(*form);
        TMainForm& f = *form;
        h.Type(f.TitleEdit, "Sea");
        h.Click(f.ShowTextCheckBox);
        h.SelectTab(f.FlashSheet);
        h.Dialogs.AnswerFile(folder / "sea.swf");
        h.Click(f.OpenBtn);
        h.SelectTab(f.OutputSheet);
        h.Dialogs.AnswerFile(folder / "Sea Setup.exe");
        h.Click(f.ChangeFileBtn);
        return f;
    }

    // What the user cannot reach while a generation runs.
    std::vector<std::pair<const char*, bool>> Reachable(TMainForm& f) {
        return {{"New Project", f.MMNewProject.Enabled()},
                {"Open Project", f.MMOpenProject.Enabled()},
                {"Save Project", f.MMSaveProject.Enabled()},
                {"Change Color", f.BGColorBtn.Enabled()},
                {"text colour", f.TextColorBtn.Enabled()},
                {"text background colour", f.TextBGColorBtn.Enabled()},
                {"Open...", f.OpenBtn.Enabled()},
                {"Change File Path", f.ChangeFileBtn.Enabled()},
                {"Generate", f.GenerateBtn.Enabled()}};
    }
    static std::vector<std::pair<const char*, bool>> All(bool enabled) {
        std::vector<std::pair<const char*, bool>> all;
        for (const char* name : {"New Project", "Open Project", "Save Project", "Change Color", "text colour",
                                 "text background colour", "Open...", "Change File Path", "Generate"}) {
            all.emplace_back(name, enabled);
        }
        return all;
    }
};

TEST_F(Generating, LinesAndProgressComeInOrderWhileTheControlsRest) {
    TMainForm& f = Ready([&](const TGenerateFiles&, IGenerateHost& host) {
        host.Log("Preparing...");
        host.Progress(100, 400);
        gate.Pass(1);
        host.Log("Collecting project settings...");
        host.Log("loading and compressing movie...");
        host.Progress(300, 400);
        gate.Pass(2);
        host.Progress(400, 400);
        host.Log("Generating wallpaper installer...");
        host.Log("Mission Accomplished.");
    });
    EXPECT_EQ(Reachable(f), All(true));
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    EXPECT_TRUE(f.Generating());
    EXPECT_EQ(Reachable(f), All(false));
    EXPECT_FALSE(h.Click(f.GenerateBtn));
    EXPECT_FALSE(h.ChooseMenu(f.MMOpenProject));
    EXPECT_TRUE(h.ChooseMenu(f.MMFlashMovie)); // looking around stays possible
    EXPECT_TRUE(h.ChooseMenu(f.MMOutput));

    ASSERT_TRUE(gate.Reached(1));
    // The worker touches no control: its line waits for the window's timer.
    EXPECT_TRUE(f.LogMemo.Lines().Empty());
    EXPECT_EQ(f.GenerateProgressBar.Position(), 0);
    ASSERT_TRUE(h.FireTimer(f.GenerateTimer));
    EXPECT_EQ(f.LogMemo.Lines(), TStringList({"Preparing..."}));
    EXPECT_EQ(f.GenerateProgressBar.Position(), 25);

    gate.Open(1);
    ASSERT_TRUE(gate.Reached(2));
    ASSERT_TRUE(h.FireTimer(f.GenerateTimer));
    EXPECT_EQ(f.LogMemo.Lines(),
              TStringList({"Preparing...", "Collecting project settings...", "loading and compressing movie..."}));
    EXPECT_EQ(f.GenerateProgressBar.Position(), 75);
    EXPECT_TRUE(h.Shell.Executed.empty());
    EXPECT_EQ(Reachable(f), All(false));

    gate.Open(2);
    Finish(f);
    EXPECT_EQ(f.LogMemo.Lines(),
              TStringList({"Preparing...", "Collecting project settings...", "loading and compressing movie...",
                           "Generating wallpaper installer...", "Mission Accomplished."}));
    EXPECT_EQ(f.GenerateProgressBar.Position(), 100);
    EXPECT_EQ(Reachable(f), All(true));
    EXPECT_FALSE(f.GenerateTimer.Enabled());
    EXPECT_TRUE(ErrorBoxes().empty());
    ASSERT_EQ(h.Shell.Executed.size(), 1u);
    EXPECT_EQ(h.Shell.Executed[0].File, folder / "Sea Setup.exe");

    // The enabling rule of the text box holds again afterwards.
    h.SelectTab(f.InfoSheet);
    h.Click(f.ShowTextCheckBox);
    EXPECT_FALSE(f.TextColorBtn.Enabled());
}

TEST_F(Generating, TheProjectIsTakenAtTheClick) {
    TMainForm& f = Ready([&](const TGenerateFiles&, IGenerateHost& host) {
        gate.Pass(1);
        host.SaveProject(folder / "taken.qvtx");
    });
    const std::string guid = Guid();
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    ASSERT_TRUE(gate.Reached(1));
    // Edits after the click, while the worker has not written the project yet, do not go into it.
    h.SelectTab(f.InfoSheet);
    h.Paste(f.TitleEdit, " and Sky");
    h.SelectTab(f.FlashSheet);
    h.Click(f.LoopCheckBox);
    gate.Open(1);
    Finish(f);
    EXPECT_TRUE(ErrorBoxes().empty());
    TProject p(temp / "work");
    Check(p.LoadFromFile(folder / "taken.qvtx"));
    EXPECT_EQ(p.FileTitle, "Sea");
    EXPECT_FALSE(p.Loop);
    EXPECT_EQ(p.GUID, guid);
    EXPECT_EQ(p.FlashFiles, TStringList({folder / "sea.swf"}));
    EXPECT_EQ(p.OutputFile, folder / "Sea Setup.exe");
    EXPECT_TRUE(p.ShowText);
}

TEST_F(Generating, ClosingAsksAndOnlyYesStopsTheWork) {
    bool sawStop = false;
    TMainForm& f = Ready([&](const TGenerateFiles&, IGenerateHost& host) {
        host.Log("Preparing...");
        gate.Pass(1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!host.StopRequested() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        sawStop = host.StopRequested();
        throw EAborted();
    });
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    gate.Open(1);

    // No: the work goes on and the window stays.
    h.Dialogs.AnswerMessageBox(TModalResult::No);
    ASSERT_TRUE(h.ChooseMenu(f.MMExit));
    ASSERT_EQ(h.Dialogs.MessageBoxes.size(), 1u);
    const TMessageBox& question = h.Dialogs.MessageBoxes[0];
    EXPECT_EQ(question.Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(question.Icon, TMsgIcon::Question);
    EXPECT_EQ(question.Owner, &f);
    EXPECT_NE(question.Text.find("stop"), std::string::npos);
    EXPECT_TRUE(f.Visible());
    EXPECT_TRUE(f.Generating());
    h.FireTimer(f.GenerateTimer);
    EXPECT_TRUE(f.Generating());

    // Yes: the work is told to stop, and the window closes once the worker has ended, without an error box.
    h.Dialogs.AnswerMessageBox(TModalResult::Yes);
    ASSERT_TRUE(h.CloseBox(f));
    EXPECT_EQ(h.Dialogs.MessageBoxes.size(), 2u);
    EXPECT_TRUE(f.Visible()); // not before the worker has ended
    Finish(f);
    EXPECT_TRUE(sawStop);
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(h.Application.Terminated());
    EXPECT_EQ(h.Dialogs.MessageBoxes.size(), 2u);
    EXPECT_TRUE(h.Shell.Executed.empty());
}

TEST_F(Generating, ClosingWhenIdleAsksNothing) {
    TMainForm& f = Ready([](const TGenerateFiles&, IGenerateHost&) {});
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    Finish(f);
    ASSERT_TRUE(h.CloseBox(f));
    EXPECT_FALSE(f.Visible());
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}

TEST_F(Generating, AFailureOnTheWorkerEndsInTheErrorBox) {
    TMainForm& f = Ready([&](const TGenerateFiles& files, IGenerateHost& host) {
        host.Log("Preparing...");
        host.Progress(10, 100);
        throw EFOpenError(files.Stub, "The system cannot find the file specified");
    });
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    Finish(f);
    EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Cannot open file \"" + folder / "installer.dat" +
                                                     "\". The system cannot find the file specified"});
    EXPECT_EQ(f.LogMemo.Lines(), TStringList({"Preparing..."}));
    EXPECT_EQ(f.GenerateProgressBar.Position(), 10); // where the work stopped
    EXPECT_EQ(Reachable(f), All(true));
    EXPECT_TRUE(h.Shell.Executed.empty());
    // The window goes on: a second generation runs.
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    Finish(f);
    EXPECT_EQ(ErrorBoxes().size(), 2u);
}

TEST_F(Generating, ClosingTheWindowObjectStopsAndWaitsForTheWorker) {
    std::atomic<bool> ended{false};
    TMainForm& f = Ready([&](const TGenerateFiles&, IGenerateHost& host) {
        gate.Pass(1);
        while (!host.StopRequested()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ended = true;
        throw EAborted();
    });
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    gate.Open(1);
    form.reset();
    EXPECT_TRUE(ended);
}

namespace {
// The real generation, held at its movie step (the partial installer and the temporary project made) until the
// window asks it to stop or a generous time has passed.
class THeldHost : public IGenerateHost {
public:
    THeldHost(IGenerateHost& host, TGate& gate) : FHost(host), FGate(gate) {}
    void Log(const std::string& line) override {
        FHost.Log(line);
        if (line.starts_with("loading and compressing")) {
            FGate.Pass(1);
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!FHost.StopRequested() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }
    void SaveProject(const std::string& path) override { FHost.SaveProject(path); }
    bool StopRequested() override { return FHost.StopRequested(); }

private:
    IGenerateHost& FHost;
    TGate& FGate;
};
} // namespace

TEST_F(Generating, TheSessionEndingStopsTheWorkAndLeavesNoTemporaryFile) {
    TMainForm& f = Ready([&](const TGenerateFiles& files, IGenerateHost& host) {
        THeldHost held(host, gate);
        GenerateInstaller(files, held);
    });
    const std::vector<std::string> before = folder.List();
    ASSERT_TRUE(h.Click(f.GenerateBtn));
    gate.Open(1);
    ASSERT_TRUE(gate.Reached(1));
    // The work is under way: its partial installer beside the output and its project in the temporary folder.
    EXPECT_EQ(folder.List().size(), before.size() + 1);
    EXPECT_EQ(temp.List().size(), 1u);

    ASSERT_TRUE(f.OnEndSession);
    f.OnEndSession();
    // Windows ends the process now: what the work made is gone already.
    EXPECT_FALSE(f.Generating());
    EXPECT_EQ(folder.List(), before);
    EXPECT_TRUE(temp.List().empty());
    EXPECT_TRUE(h.Dialogs.MessageBoxes.empty());
}
