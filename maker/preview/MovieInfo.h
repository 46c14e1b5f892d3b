// What a movie file's header tells: enough to describe the movie where no Flash control can play it.
#pragma once

#include "core/MovieKind.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tessary {

struct TMovieInfo {
    // Missing: the file cannot be read; NotAMovie: it is none of MovieKinds; Movie: Kind is its format.
    enum class TState { Missing, NotAMovie, Movie };
    TState State = TState::Missing;
    const TMovieKind* Kind = nullptr;
    std::string Error; // why a file is Missing or NotAMovie

    // TMovieHeaderForm::Swf
    int Version = 0;
    bool Compressed = false;
    std::string Compression;             // "", "zlib" or "LZMA"
    std::optional<double> Width, Height; // pixels
    std::optional<double> FrameRate;
    std::optional<int> FrameCount;

    // TMovieHeaderForm::Flv
    bool HasVideo = false;
    bool HasAudio = false;
    std::optional<double> Duration; // seconds, from the metadata
};

// Reads at most the first 64 KiB of the file; never throws.
TMovieInfo ReadMovieInfo(const std::string& path);
TMovieInfo ParseMovieHeader(const std::vector<std::uint8_t>& head);

// The lines the preview panel shows for a movie, for a person choosing a wallpaper: the file's name, its kind, size
// and running time; for no movie (an empty path), how to choose one.
std::vector<std::string> DescribeMovie(const std::string& path, const TMovieInfo& info);

} // namespace tessary
