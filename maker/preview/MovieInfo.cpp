/*
 * Turns the first bytes of a movie file into a TMovieInfo, and that into text for a person.
 * ReadMovieInfo loads the start of the file for ParseMovieHeader, which tells the format from the
 * content and runs ParseSwf or ParseFlv. Both go through TReader, whose failed state sticks, so
 * several fields can be read before one Ok test. Fields that were not found stay empty, and
 * DescribeMovie leaves out the words that need them.
 */
#include "maker/preview/MovieInfo.h"

#include "core/Exceptions.h"
#include "core/Inflate.h"
#include "core/Streams.h"
#include "core/SysUtils.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

namespace tessary {

namespace {
constexpr std::size_t HeadBytes = 64 * 1024;

// Reads big-endian and bit fields from a byte range; every read past the end fails softly.
class TReader {
public:
    TReader(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) {}
    // FPos == FSize + 1 marks the failed state. Testing FPos <= FSize first keeps the subtraction
    // from wrapping and makes even Has(0) false after a failure.
    bool Has(std::size_t n) const { return FPos <= FSize && FSize - FPos >= n; }
    std::size_t Pos() const { return FPos; }
    void Skip(std::size_t n) { FPos = Has(n) ? FPos + n : FSize + 1; }
    bool Ok() const { return FPos <= FSize; }
    std::uint32_t U8() { return Has(1) ? FData[FPos++] : (FPos = FSize + 1, 0); }
    std::uint32_t Peek() const { return Has(1) ? FData[FPos] : 0; }
    std::uint32_t BE(int bytes) {
        std::uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            v = (v << 8) | U8();
        }
        return v;
    }
    double Double() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) {
            bits = (bits << 8) | U8();
        }
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // Takes the highest bit first. FByte and FBit keep the unused rest of a byte for the next
    // call, until AlignBits drops it: from 0x78, Bits(5) gives 15 and leaves three zero bits.
    std::uint32_t Bits(int n) {
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i) {
            if (FBit == 0) {
                FByte = U8();
                FBit = 8;
            }
            --FBit;
            v = (v << 1) | ((FByte >> FBit) & 1);
        }
        return v;
    }
    void AlignBits() { FBit = 0; }
    std::string Text(std::size_t n) {
        if (!Has(n)) {
            FPos = FSize + 1;
            return std::string();
        }
        std::string s(reinterpret_cast<const char*>(FData + FPos), n);
        FPos += n;
        return s;
    }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    std::size_t FPos = 0;
    std::uint32_t FByte = 0;
    int FBit = 0;
};

// Inflates as much of the stream as fits into limit bytes; a short or damaged stream gives what came out.
std::vector<std::uint8_t> InflatePrefix(const std::uint8_t* data, std::size_t size, std::size_t limit) {
    std::vector<std::uint8_t> out(limit);
    const auto inflater = std::make_unique<TInflater>();
    std::uint8_t* next = out.data();
    std::size_t room = limit;
    inflater->Inflate(data, size, next, room);
    out.resize(limit - room);
    return out;
}

TMovieInfo NotAMovie(const std::string& why) {
    TMovieInfo info;
    info.State = TMovieInfo::TState::NotAMovie;
    info.Error = why;
    return info;
}

// head must hold at least 8 bytes, as the body starts there. A first byte other than C or Z means
// the body is read as it stands.
TMovieInfo ParseSwf(const std::vector<std::uint8_t>& head) {
    TMovieInfo info;
    info.Version = head[3];
    std::vector<std::uint8_t> body(head.begin() + 8, head.end());
    if (head[0] == 'C') {
        info.Compressed = true;
        info.Compression = "zlib";
        // 32 bytes are enough: a 5-bit width and four values of at most 31 bits take 129 bits, so
        // 17 bytes, and the rate and frame count take 4 more.
        body = InflatePrefix(head.data() + 8, head.size() - 8, 32);
    } else if (head[0] == 'Z') {
        // LZMA bodies are left unread: the version is all we tell.
        info.Compressed = true;
        info.Compression = "LZMA";
        return info;
    }
    TReader r(body.data(), body.size());
    // These 5 bits give the width of each of the four values that follow. With 15 that makes 65
    // bits, so AlignBits drops the last 7 bits of the ninth byte.
    const int nbits = static_cast<int>(r.Bits(5));
    std::int32_t v[4];
    for (auto& x : v) {
        // For nbits 4, raw 1110 is 14; its top bit is set, so ones fill the bits above and x
        // becomes -2. Testing nbits > 0 first avoids a shift by -1.
        std::uint32_t raw = r.Bits(nbits);
        // Sign-extend an nbits-wide two's complement value.
        x = nbits > 0 && nbits < 32 && (raw >> (nbits - 1)) ? static_cast<std::int32_t>(raw | (~0u << nbits))
                                                            : static_cast<std::int32_t>(raw);
    }
    r.AlignBits();
    if (!r.Ok()) {
        return info;
    }
    // The values come as left, right, top, bottom in twentieths of a pixel: 0 and 11000 give a
    // width of 550.
    info.Width = (static_cast<double>(v[1]) - v[0]) / 20.0;
    info.Height = (static_cast<double>(v[3]) - v[2]) / 20.0;
    // The fraction byte comes before the whole one: 0x80 then 0x1D is 29 + 128 / 256, or 29.5
    // frames per second.
    const std::uint32_t rateFraction = r.U8(), rateWhole = r.U8();
    const std::uint32_t frames = r.U8() | (r.U8() << 8);
    if (r.Ok()) {
        info.FrameRate = rateWhole + rateFraction / 256.0;
        info.FrameCount = static_cast<int>(frames);
    }
    return info;
}

// One AMF0 value; numbers under the wanted names land in the info, everything else is skipped.
bool SkipOrReadAmf(TReader& r, const std::string& name, TMovieInfo& info, int depth);

// Reads pairs of name and value up to the marker 00 00 09. Data that ends before it gives false,
// but what is already stored in info stays.
bool ReadAmfProperties(TReader& r, TMovieInfo& info, int depth) {
    while (r.Has(3)) {
        const std::uint32_t length = r.BE(2);
        if (length == 0 && r.Peek() == 9) {
            r.Skip(1);
            return true; // object end marker
        }
        const std::string key = r.Text(length);
        if (!r.Ok() || !SkipOrReadAmf(r, key, info, depth + 1)) {
            return false;
        }
    }
    return false;
}

// Consumes one value with its type byte; true means the reader stands right behind it. A type not
// listed has no known length, so it gives false and ends the whole walk.
bool SkipOrReadAmf(TReader& r, const std::string& name, TMovieInfo& info, int depth) {
    if (depth > 16) {
        return false;
    }
    switch (r.U8()) {
    case 0: { // number
        const double d = r.Double();
        if (!r.Ok() || !std::isfinite(d)) {
            return r.Ok();
        }
        // ParseFlv passes the outer value at depth 0, so depth 1 is its own properties. A width
        // inside a nested object is at depth 2 or more and is ignored.
        if (depth == 1 && name == "width") {
            info.Width = d;
        } else if (depth == 1 && name == "height") {
            info.Height = d;
        } else if (depth == 1 && name == "duration") {
            info.Duration = d;
        } else if (depth == 1 && name == "framerate") {
            info.FrameRate = d;
        }
        return true;
    }
    case 1: // boolean
        r.Skip(1);
        return r.Ok();
    case 2: // string
        r.Skip(r.BE(2));
        return r.Ok();
    case 3: // object
        return ReadAmfProperties(r, info, depth);
    case 5: // null
    case 6: // undefined
        return true;
    case 8: // ECMA array: a count, then properties like an object
        // The count is not needed, because the end marker shows where the properties stop.
        r.Skip(4);
        return r.Ok() && ReadAmfProperties(r, info, depth);
    case 10: { // strict array
        const std::uint32_t count = r.BE(4);
        for (std::uint32_t i = 0; i < count && r.Ok(); ++i) {
            if (!SkipOrReadAmf(r, "", info, depth + 1)) {
                return false;
            }
        }
        return r.Ok();
    }
    case 11: // date
        r.Skip(10);
        return r.Ok();
    case 12: // long string
        r.Skip(r.BE(4));
        return r.Ok();
    default:
        return false;
    }
}

TMovieInfo ParseFlv(const std::vector<std::uint8_t>& head) {
    TMovieInfo info;
    TReader r(head.data(), head.size());
    r.Skip(4);
    const std::uint32_t flags = r.U8();
    info.HasAudio = (flags & 4) != 0;
    info.HasVideo = (flags & 1) != 0;
    const std::uint32_t headerSize = r.BE(4);
    // Nine bytes are read by now (4 + 1 + 4), so only a longer header has something left to skip.
    r.Skip(headerSize > 9 ? headerSize - 9 : 0);
    // The metadata is a script tag near the start; look at the first few tags only.
    for (int tag = 0; tag < 8 && r.Has(15); ++tag) {
        r.Skip(4); // previous tag size
        const std::uint32_t type = r.U8() & 0x1F;
        const std::uint32_t size = r.BE(3);
        r.Skip(7); // timestamp, its extension and the stream id
        if (!r.Ok()) {
            break;
        }
        if (type != 18) {
            r.Skip(size);
            continue;
        }
        // A reader of its own, cut to the tag and to what head holds, keeps damaged metadata from
        // running into the next tag. The Ok test above keeps the subtraction from wrapping.
        TReader script(head.data() + r.Pos(), std::min<std::size_t>(size, head.size() - r.Pos()));
        if (script.U8() == 2 && script.Text(script.BE(2)) == "onMetaData") {
            // The result can be ignored: fields stored before a failure are kept.
            SkipOrReadAmf(script, "", info, 0);
        }
        break;
    }
    return info;
}
} // namespace

TMovieInfo ParseMovieHeader(const std::vector<std::uint8_t>& head) {
    const TMovieKind* kind = MovieKindOfContent(head.data(), head.size());
    if (!kind) {
        return NotAMovie("The file is neither a Flash movie nor a Flash video.");
    }
    // A recognised file counts as a Movie even if no size or rate was found. Kind has to be set
    // together with State, because DescribeMovie follows the pointer for that state.
    TMovieInfo info = kind->Header == TMovieHeaderForm::Flv ? ParseFlv(head) : ParseSwf(head);
    info.State = TMovieInfo::TState::Movie;
    info.Kind = kind;
    return info;
}

TMovieInfo ReadMovieInfo(const std::string& path) {
    std::vector<std::uint8_t> head;
    try {
        TFileStream file(path, TFileStream::Mode::OpenReadShared);
        // A failed open becomes an exception here, and the handler below keeps its text; State
        // stays at its default, Missing.
        Check(file.Status());
        head.resize(HeadBytes);
        head.resize(static_cast<std::size_t>(file.Read(head.data(), static_cast<std::int64_t>(head.size()))));
    } catch (const Exception& e) {
        TMovieInfo info;
        info.Error = e.what();
        return info;
    }
    return ParseMovieHeader(head);
}

namespace {
std::string Number(double v) {
    char b[32];
    std::snprintf(b, sizeof b, v == std::floor(v) && std::fabs(v) < 1e9 ? "%.0f" : "%.1f", v);
    return std::string(b);
}

std::string Plural(long long n, const char* unit) {
    return std::to_string(n) + " " + unit + (n == 1 ? "" : "s");
}

// "4.5 seconds", "2 minutes 5 seconds", "1 hour 3 minutes": as a person reads a running time.
std::string RunningTime(double seconds) {
    // Written as a negation so that NaN, which fails every comparison, also gives "unknown".
    if (!(seconds >= 0) || seconds >= 1e9) {
        return "unknown";
    }
    if (seconds < 60) {
        return Number(std::round(seconds * 10) / 10) + (seconds == 1 ? " second" : " seconds");
    }
    // Rounding comes before the split, so 119.7 becomes 120 and reads "2 minutes", not 1 minute 60
    // seconds. From an hour on the seconds are dropped: 3785 gives "1 hour 3 minutes".
    const long long whole = std::llround(seconds);
    const long long hours = whole / 3600, minutes = whole / 60 % 60, rest = whole % 60;
    if (hours > 0) {
        return Plural(hours, "hour") + " " + Plural(minutes, "minute");
    }
    std::string text = Plural(minutes, "minute");
    if (rest > 0) {
        text += ' ';
        text += Plural(rest, "second");
    }
    return text;
}

std::string Size(const TMovieInfo& info) {
    return info.Width && info.Height ? Number(*info.Width) + " x " + Number(*info.Height) + " pixels" : "";
}
} // namespace

std::vector<std::string> DescribeMovie(const std::string& path, const TMovieInfo& info) {
    if (path.empty()) {
        return {"No movie chosen yet.",
                "Press Open... to choose the Flash movie (.swf) or Flash video (.flv) that the wallpaper will play."};
    }
    std::vector<std::string> lines{ExtractFileName(path)};
    auto join = [](std::string head, const std::string& more) { return more.empty() ? head : head + ", " + more; };
    if (info.State == TMovieInfo::TState::Missing) {
        lines.push_back("The file cannot be read: " + info.Error);
        return lines;
    }
    if (info.State == TMovieInfo::TState::NotAMovie) {
        lines.push_back(info.Error + " The wallpaper could not play it.");
        return lines;
    }
    switch (info.Kind->Header) {
    case TMovieHeaderForm::Swf:
        lines.push_back(join(info.Kind->Name, Size(info)));
        if (info.FrameRate && info.FrameCount) {
            std::string frames =
                Plural(*info.FrameCount, "frame") + " at " + Number(*info.FrameRate) + " frames per second";
            // Avoids dividing by a zero rate; 300 frames at 24 give "12.5 seconds".
            if (*info.FrameRate > 0) {
                frames += " (" + RunningTime(*info.FrameCount / *info.FrameRate) + ")";
            }
            lines.push_back(frames);
        }
        lines.push_back("It will play as the desktop wallpaper.");
        break;
    case TMovieHeaderForm::Flv:
        lines.push_back(join(info.Kind->Name, Size(info)) + (info.HasAudio ? ", with sound" : ", without sound"));
        if (info.Duration) {
            lines.push_back("Running time: " + RunningTime(*info.Duration));
        }
        lines.push_back("It will play as the desktop wallpaper.");
        break;
    }
    return lines;
}

} // namespace tessary
