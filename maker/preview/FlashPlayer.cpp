#include "maker/preview/FlashPlayer.h"

#include "maker/preview/MovieInfo.h"

#include "core/SysUtils.h"

namespace tessary {

TBuiltInPreview::TBuiltInPreview() {
    Update();
}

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
    // A player movie told which video to play shows that video; the player itself is our business, not the user's.
    auto video = FVariables.find("FLVPath");
    const std::string& movie = video != FVariables.end() ? video->second : FMovie;
    FView.Lines = DescribeMovie(movie, ReadMovieInfo(movie));
    if (!movie.empty()) {
        FView.Lines.push_back("");
        FView.Lines.push_back("No Flash player is installed here, so this page describes the movie instead of "
                              "playing it.");
    }
    if (OnChange) {
        OnChange(FView);
    }
}

} // namespace tessary
