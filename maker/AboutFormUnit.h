// The About box: the program's name, version and the maker's web address, and the credit for the Flash player the
// live wallpaper carries.
#pragma once

#include "ui/Toolkit.h"

namespace tessary {

inline constexpr const char* RuffleCredit = "Movies play on Windows 10 and 11 with Ruffle (https://ruffle.rs/), used "
                                            "under the MIT licence or the Apache License 2.0.";

class TAboutForm : public TForm {
public:
    explicit TAboutForm(TForm& owner);

    TImage Image{*this};
    TLabel NameLabel{*this};
    TLabel VersionLabel{*this};
    TLabel URLLabel{*this};
    TLabel CopyrightLabel{*this};
    TMemo WarningMemo{*this};
    TLabel CreditLabel{*this};
    TButton OKBtn{*this};

    void URLLabelClick();
    void OKBtnClick();
};

} // namespace tessary
