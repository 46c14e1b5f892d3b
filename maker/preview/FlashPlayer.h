// The movie preview of the maker's Flash page: the three operations the maker performs on a Flash player, the
// Shockwave Flash control where it is registered, and our own preview panel where it is not.
#pragma once

#include "core/Colors.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tessary {

class IFlashPlayer {
public:
    virtual ~IFlashPlayer() = default;
    // -1 keeps the movie's own background colour; 0 is black.
    virtual void SetBackgroundColor(std::int32_t color) = 0;
    virtual void SetMovie(const std::string& path) = 0;
    // A top-level variable of the loaded movie.
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
};

// Stands in for the control: keeps what it was told and describes the movie from its header.
class TBuiltInPreview : public IFlashPlayer {
public:
    struct TView {
        std::vector<std::string> Lines;
        TColor Background = clBlack;
        bool OwnBackground = true; // the movie's own colour applies (no fixed background)
    };

    // Starts with the view of no movie: how to choose one.
    TBuiltInPreview();
    void SetBackgroundColor(std::int32_t color) override;
    void SetMovie(const std::string& path) override;
    void SetVariable(const std::string& name, const std::string& value) override;

    const TView& View() const { return FView; }
    const std::string& Movie() const { return FMovie; }
    std::function<void(const TView&)> OnChange;

private:
    void Update();
    std::int32_t FBackground = -1;
    std::string FMovie;
    std::map<std::string, std::string> FVariables;
    TView FView;
};

// The Shockwave Flash ActiveX control in the given window (an HWND), or nullptr where it is not registered.
// Other failures throw with the system's message.
std::unique_ptr<IFlashPlayer> CreateShockwaveFlash(void* parentWindow, int width, int height);

} // namespace tessary
