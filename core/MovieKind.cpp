/*
 * Ties a movie to its row of MovieKinds in two independent ways, by the extension of its path and
 * by its first bytes. The lookups hand out pointers and references into that constant table, so
 * they stay valid and two kinds can be compared by address. MovieContentProblem relies on this
 * when it sets the two answers against each other.
 */
#include "core/MovieKind.h"

#include "core/ProjectUnit.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

#include <algorithm>

namespace tessary {

const TMovieKind* MovieKindNamed(std::string_view path) {
    const std::string extension = LowerCase(ExtractFileExt(path));
    for (const TMovieKind& kind : MovieKinds) {
        if (extension == kind.Extension) {
            return &kind;
        }
    }
    return nullptr;
}

const TMovieKind& MovieKindOf(std::string_view path) {
    const TMovieKind* kind = MovieKindNamed(path);
    return kind ? *kind : MovieKinds[0];
}

const TMovieKind& MovieKindOf(const TProject& project) {
    // Only the first path decides the kind; further entries in FlashFiles are not looked at.
    return MovieKindOf(project.FlashFiles.Empty() ? std::string_view() : std::string_view(project.FlashFiles[0]));
}

const TMovieKind* MovieKindOfContent(const std::uint8_t* head, std::size_t size) {
    const std::string_view start(reinterpret_cast<const char*>(head), std::min(size, SignatureBytes));
    for (const TMovieKind& kind : MovieKinds) {
        if (size < kind.HeaderBytes) {
            continue;
        }
        // Steps a whole signature at a time, at 0, 3 and 6 for "FWSCWSZWS"; a plain substring
        // search would also accept "SCW", which straddles two of them.
        for (std::size_t at = 0; at < kind.Signatures.size(); at += SignatureBytes) {
            if (kind.Signatures.substr(at, SignatureBytes) == start) {
                return &kind;
            }
        }
    }
    return nullptr;
}

std::string MovieOpenDialogFilter() {
    std::string all, each;
    for (const TMovieKind& kind : MovieKinds) {
        // The first extension gives "*.swf" and each later one is joined with a semicolon, as
        // ";*.flv".
        all += (all.empty() ? "*" : ";*") + std::string(kind.Extension);
        each += std::string("|") + kind.FilterName + "|*" + kind.Extension;
    }
    return "All Flash Files|" + all + each;
}

std::optional<std::string> MovieContentProblem(const std::string& path) {
    TFileStream file(path, TFileStream::Mode::OpenReadShared);
    if (!file.Status()) {
        return std::nullopt;
    }
    // Sixteen bytes cover the longest HeaderBytes in the table, 9; a format with a longer header
    // needs a larger buffer here.
    std::uint8_t head[16] = {};
    const std::int64_t got = file.Read(head, sizeof head);
    const TMovieKind* content = MovieKindOfContent(head, static_cast<std::size_t>(got < 0 ? 0 : got));
    if (!content) {
        return "\"" + path + "\" is neither a Flash movie nor a Flash video.";
    }
    const TMovieKind& named = MovieKindOf(path);
    if (content != &named) {
        return "\"" + path + "\" is a " + content->Name + ", but its name makes it a " + named.Name +
               "; name it with " + content->Extension + ".";
    }
    return std::nullopt;
}

} // namespace tessary
