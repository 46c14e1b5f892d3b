/*
 * Lays out a small fixed-size dialog at fixed pixel positions and connects its two clicks: the web
 * address goes to the shell to be opened, and OK closes the form. The constructor does all the
 * set-up, so the form is ready to show once it exists. Its owner supplies the application object
 * and the window to centre on.
 */
#include "maker/AboutFormUnit.h"

#include "maker/Addresses.h"

namespace tessary {

TAboutForm::TAboutForm(TForm& owner) : TForm(owner.Application(), &owner) {
    SetCaption("About");
    SetClientSize(354, 274);
    SetBorderStyle(TBorderStyle::Dialog);
    SetPosition(TFormPosition::OwnerFormCenter);

    Image.SetBounds(8, 8, 64, 64);
    Image.SetPicture("ABOUT");
    // Pixels of pure magenta in the picture are left out, so the form's background shows there.
    Image.SetTransparentColor(RGBColor(255, 0, 255));

    NameLabel.SetBounds(84, 12, 262, 19);
    NameLabel.SetCaption("Quorvex Tessary");
    // The font is changed in a copy and set back, so what is not changed here, such as the
    // typeface, stays as the label had it.
    TFont nameFont = NameLabel.Font();
    nameFont.Height = 16;
    nameFont.Bold = true;
    NameLabel.SetFont(nameFont);
    VersionLabel.SetBounds(84, 38, 262, 13);
    VersionLabel.SetCaption("Version 3.0.0");
    URLLabel.SetBounds(84, 56, 180, 13);
    URLLabel.SetCaption(MakerWebSiteAddress);
    TFont linkFont = URLLabel.Font();
    linkFont.Color = RGBColor(0, 0, 255);
    linkFont.Underline = true;
    URLLabel.SetFont(linkFont);
    URLLabel.SetCursor(TCursor::HandPoint);

    CopyrightLabel.SetBounds(8, 100, 338, 13);
    CopyrightLabel.SetCaption("Copyright (C) Quorvex. All rights reserved.");
    // The memo draws its text a few pixels in; it starts that much further left to line up with the notice.
    WarningMemo.SetBounds(5, 124, 338, 73);
    WarningMemo.SetReadOnly(true);
    // Without a border or a tab stop, and in the dialog's own colour, the memo reads like a label.
    WarningMemo.SetBorder(false);
    WarningMemo.SetColor(clBtnFace);
    WarningMemo.SetTabStop(false);
    WarningMemo.SetLines(TStringList({
        "This program is protected by copyright law. You may use",
        "it under the terms of its licence. Copying the program or",
        "passing it on, whole or in part, without the permission of",
        "its maker is not allowed and may be prosecuted.",
    }));

    // The live wallpaper installs Ruffle's files; its licences ask for this credit.
    CreditLabel.SetBounds(8, 202, 338, 26);
    CreditLabel.SetWordWrap(true);
    CreditLabel.SetCaption(RuffleCredit);

    // Centred in the client width: (354 - 75) / 2 gives 139.
    OKBtn.SetBounds(139, 237, 75, 25);
    OKBtn.SetCaption("OK");
    OKBtn.SetDefault(true);

    URLLabel.OnClick = [this] { URLLabelClick(); };
    OKBtn.OnClick = [this] { OKBtnClick(); };
}

void TAboutForm::URLLabelClick() {
    Application().Shell().Execute(this, "open", MakerWebSiteAddress, "", "", ShowNormal);
}

void TAboutForm::OKBtnClick() {
    Close();
}

} // namespace tessary
