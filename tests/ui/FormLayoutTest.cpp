// Every window of the maker and of the installer, with every page, laid out at 96, 144 and 192 dpi the way the
// window backend scales it: each control inside its parent's client area, and no two visible siblings overlapping.
#include "installer/InstallerFormUnit.h"
#include "maker/AboutFormUnit.h"
#include "maker/MainFormUnit.h"
#include "ui/Scaling.h"
#include "ui/headless/Headless.h"

#include "installer/InstallerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

using namespace tessary;

namespace {

std::string Describe(const TControl& control) {
    const TRect& b = control.Bounds();
    std::string text = typeid(control).name();
    text += " at " + std::to_string(b.Left) + "," + std::to_string(b.Top) + " size " + std::to_string(b.Width) + "x" +
            std::to_string(b.Height);
    if (auto* label = dynamic_cast<const TLabel*>(&control)) {
        text += " \"" + label->Caption() + "\"";
    }
    if (auto* check = dynamic_cast<const TCheckBox*>(&control)) {
        text += " \"" + check->Caption() + "\"";
    }
    if (auto* button = dynamic_cast<const TButton*>(&control)) {
        text += " \"" + button->Caption() + "\"";
    }
    return text;
}

bool Overlap(const TRect& a, const TRect& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

// Problems of the parent's children and of theirs, at the dpi.
void CollectProblems(const TControl& parent, int dpi, std::vector<std::string>& problems) {
    const TRect client = ScaledRect(parent, parent, dpi);
    const auto& children = parent.Controls();
    for (std::size_t i = 0; i < children.size(); ++i) {
        const TControl& child = *children[i];
        const TRect r = ScaledRect(child, parent, dpi);
        if (r.Width <= 0 || r.Height <= 0 || r.Left < 0 || r.Top < 0 || r.Left + r.Width > client.Width ||
            r.Top + r.Height > client.Height) {
            problems.push_back("outside its parent: " + Describe(child));
        }
        // A one-line label may take the room beside it for a caption that its box cannot hold.
        if (auto* label = dynamic_cast<const TLabel*>(&child); label && !label->WordWrap()) {
            TRect wide = r;
            wide.Width = LabelRoom(child, dpi);
            if (wide.Left + wide.Width > client.Width) {
                problems.push_back("room of a label outside its parent: " + Describe(child));
            }
            for (const TControl* other : children) {
                if (other != &child && other->Visible() && !dynamic_cast<const TTabSheet*>(other) &&
                    Overlap(wide, ScaledRect(*other, parent, dpi))) {
                    problems.push_back("room of a label overlapping: " + Describe(child) + " and " + Describe(*other));
                }
            }
        }
        for (std::size_t j = i + 1; j < children.size(); ++j) {
            const TControl& other = *children[j];
            // Sheets share their page control's area; only one shows at a time.
            if (dynamic_cast<const TTabSheet*>(&child) || !child.Visible() || !other.Visible()) {
                continue;
            }
            if (Overlap(r, ScaledRect(other, parent, dpi))) {
                problems.push_back("overlapping: " + Describe(child) + " and " + Describe(other));
            }
        }
        CollectProblems(child, dpi, problems);
    }
}

void ExpectLaidOut(const TForm& form, const std::vector<const TTabSheet*>& sheets) {
    // Every page is looked at, not only the one that shows.
    std::vector<const TTabSheet*> found;
    for (int dpi : {96, 144, 192}) {
        std::vector<std::string> problems;
        CollectProblems(form, dpi, problems);
        for (const auto& problem : problems) {
            ADD_FAILURE() << form.Caption() << " at " << dpi << " dpi: " << problem;
        }
    }
    for (const TTabSheet* sheet : sheets) {
        EXPECT_EQ(&sheet->Form(), &form);
        const TRect area = ScaledRect(*sheet, sheet->PageControl(), 192);
        EXPECT_GT(area.Width, 0);
        EXPECT_GT(area.Height, 0);
    }
}

class FormLayout : public ::testing::Test {
protected:
    THeadless h;
};

TEST_F(FormLayout, MakerWindowAndItsThreePages) {
    TMainForm form(h.Application);
    ExpectLaidOut(form, {&form.InfoSheet, &form.FlashSheet, &form.OutputSheet});
    // The preview text shows in the panel when a movie is loaded.
    form.PreviewLabel.SetVisible(true);
    ExpectLaidOut(form, {});
}

TEST_F(FormLayout, AboutBox) {
    TMainForm owner(h.Application);
    TAboutForm form(owner);
    ExpectLaidOut(form, {});
}

TEST_F(FormLayout, InstallerWizardAndItsFourPages) {
    test::TFakePlatform platform;
    TInstallerForm form(h.Application, platform);
    ExpectLaidOut(form, {&form.InfoSheet, &form.LicenseSheet, &form.InstallSheet, &form.FinishSheet});
}

// The scaled layout keeps the proportions of the 96-dpi one: a window twice as dense is twice as large.
TEST_F(FormLayout, WindowsGrowWithTheDpi) {
    TMainForm maker(h.Application);
    test::TFakePlatform platform;
    TInstallerForm installer(h.Application, platform);
    EXPECT_EQ(ScaledRect(maker, maker, 192), (TRect{0, 0, 992, 906}));
    EXPECT_EQ(ScaledRect(maker.GenerateBtn, maker.OutputSheet, 144), ScaleRect(maker.GenerateBtn.Bounds(), 144));
    EXPECT_EQ(ScaledRect(installer, installer, 144), (TRect{0, 0, 747, 468}));
    EXPECT_EQ(ScaledRect(installer.InfoImage, installer.InfoSheet, 192), (TRect{0, 0, 320, 600}));
}

} // namespace
