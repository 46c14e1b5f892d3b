// The About box: the program's name, version and the maker's web address.
#pragma once

#include "ui/Toolkit.h"

namespace tessary {

class TAboutForm : public TForm {
public:
    explicit TAboutForm(TForm& owner);

    TImage Image{*this};
    TLabel NameLabel{*this};
    TLabel VersionLabel{*this};
    TLabel URLLabel{*this};
    TLabel CopyrightLabel{*this};
    TMemo WarningMemo{*this};
    TButton OKBtn{*this};

    void URLLabelClick();
    void OKBtnClick();
};

} // namespace tessary
