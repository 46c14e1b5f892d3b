// The maker's window on the headless backend, in a maker's folder of its own with a private temporary folder,
// and a recording stand-in for the Flash control.
#pragma once

#include "core/DecompileUnit.h"
#include "core/FileSystem.h"
#include "core/ProjectUnit.h"
#include "maker/MainFormUnit.h"
#include "ui/headless/Headless.h"

#include "support/Environment.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tessary::test {

// Records the three control operations; can be told to fail one of them.
class TRecordingFlashPlayer : public IFlashPlayer {
public:
    std::vector<std::string>& Calls;
    std::optional<std::string>& FailOn;
    TRecordingFlashPlayer(std::vector<std::string>& calls, std::optional<std::string>& failOn)
        : Calls(calls), FailOn(failOn) {}
    void SetBackgroundColor(std::int32_t color) override { Record("BackgroundColor=" + std::to_string(color)); }
    void SetMovie(const std::string& path) override { Record("Movie=" + path); }
    void SetVariable(const std::string& name, const std::string& value) override {
        Record("SetVariable(" + name + "," + value + ")");
    }

private:
    void Record(const std::string& call) {
        if (FailOn && call.rfind(*FailOn, 0) == 0) {
            throw std::runtime_error("The control refused " + call);
        }
        Calls.push_back(call);
    }
};

class MakerFixture : public ::testing::Test {
protected:
    TempDir folder; // the maker's folder
    TempDir temp;   // the user's temporary folder
    TEnvironment env;
    THeadless h;
    std::vector<std::string> flashCalls;
    std::optional<std::string> failOn;
    std::unique_ptr<TMainForm> form;
    std::string stub = "MZ stand-in installer program";

    void SetUp() override {
        env.Set("TMPDIR", temp.Path());
        WriteFileText(folder / "installer.dat", stub);
        WriteFileText(folder / "FLVPlayer.swf", "FWS player");
        WriteFileText(folder / "swfobject.js", "function SWFObject(){}");
        WriteFileText(folder / "nsFLVPlayer.dat", "FWS preview player");
        WriteFileText(folder / "sea.swf", "FWS sea movie");
        WriteFileText(folder / "clip.flv", "FLV clip");
        // The shipped template: one empty movie path and the window's design colours.
        TProject blank(temp / "work");
        blank.FlashFiles.Add("");
        blank.TextColor = clSystemColor | 1;
        blank.TextBGColor = clWhite;
        blank.SaveToFile(folder / "blankProject");
    }
    void TearDown() override { form.reset(); }

    TMainForm& Open(std::vector<std::string> params = {}) {
        TMakerSetup setup;
        setup.Folder = folder.Path() + "/";
        setup.Params = std::move(params);
        setup.CreateFlashPlayer = [this](TPanel&) {
            return std::make_unique<TRecordingFlashPlayer>(flashCalls, failOn);
        };
        h.Application.SetTitle("Quorvex Tessary");
        form = std::make_unique<TMainForm>(h.Application, std::move(setup));
        h.Application.Run(*form);
        return *form;
    }

    // Lets the window's timer take a generation's news until its worker has ended, as the message loop would.
    void Finish(TMainForm& f) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (f.Generating()) {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the generation does not end";
            h.FireTimer(f.GenerateTimer);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string Guid() const { return form->GUIDLabel.Caption().substr(6); }
    std::vector<std::string> ErrorBoxes() const { return h.Dialogs.ErrorTexts(); }
};

} // namespace tessary::test
