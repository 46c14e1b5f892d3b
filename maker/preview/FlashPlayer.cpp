#include "maker/preview/FlashPlayer.h"

#include "maker/preview/MovieInfo.h"

#include "core/SysUtils.h"

namespace tessary {

void TBuiltInPreview::SetBackgroundColor(std::int32_t color) {
    FBackground = color;
    Update();
}

void TBuiltInPreview::SetMovie(const std::string& path) {
    FMovie = path;
    FVariables.clear(); // a new movie starts without the old one's variables
    Update();
}

void TBuiltInPreview::SetVariable(const std::string& name, const std::string& value) {
    FVariables[name] = value;
    Update();
}

void TBuiltInPreview::Update() {
    FView = TView();
    FView.OwnBackground = FBackground == -1;
    FView.Background = FBackground == -1 ? clBlack : static_cast<TColor>(FBackground);
    // A player movie told which video to play shows that video.
    auto video = FVariables.find("FLVPath");
    if (video != FVariables.end()) {
        FView.Lines = DescribeMovie(video->second, ReadMovieInfo(video->second));
        FView.Lines.push_back("played by " + ExtractFileName(FMovie));
    } else if (!FMovie.empty()) {
        FView.Lines = DescribeMovie(FMovie, ReadMovieInfo(FMovie));
    }
    if (!FView.Lines.empty())
        FView.Lines.insert(FView.Lines.begin(), "No Flash player is installed: this is what the movie's header tells.");
    if (OnChange)
        OnChange(FView);
}

} // namespace tessary
