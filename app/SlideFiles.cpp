/*
 * Loads what a slide show needs from its files into a Slides::State. Prepare goes through them in
 * a fixed order: the description names the background and palette, then come the blend tables, the
 * pictures and the script. The small parsers above it take text or bytes and know nothing of the
 * state, apart from the fade and text colour handed to ReadScript. As soon as a needed file is
 * missing or unusable, Skip resets the state and marks the show finished, so the state is made
 * active only after every step has succeeded.
 */
#include "app/SlideFiles.h"

#include "core/Files.h"
#include "platform/GraphicCache.h"
#include "platform/Palette.h"
#include "scenario/file/Encoding.h"

#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>

namespace App::SlideFiles {

namespace Sl = Screens::Slides;

const SlideClock kSteadySlideClock{&std::chrono::steady_clock::now, &Sl::Advance};
// Starts as a copy of the steady clock above and can be replaced; the constant remains to restore
// it from.
SlideClock g_slide_clock = kSteadySlideClock;

namespace {

// Lines of text at line feeds.
template <typename F>
void EachLine(std::string_view text, F&& f) {
    // "a\n\nb" gives "a", "" and "b": empty lines are passed on, a last line needs no line feed,
    // and a closing line feed adds no extra line.
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        f(text.substr(at, stop - at));
        at = stop + 1;
    }
}

// The words are views into the line, so they are valid only as long as the text behind it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t at = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (at < line.size()) {
        while (at < line.size() && blank(line[at])) ++at;
        const size_t start = at;
        while (at < line.size() && !blank(line[at])) ++at;
        // Blanks at the end of the line leave at equal to start, and no empty word is added.
        if (at > start) words.push_back(line.substr(start, at - start));
    }
    return words;
}

// The leading decimal integer as atoi reads it (blanks, a sign, digits; 0 without digits), saturated to
// the int32 range.
int32_t Number(std::string_view text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\v' ||
                                text[at] == '\f' || text[at] == '\r'))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    // Capped at 2147483648 after each digit, so the next multiplication cannot overflow 64 bits.
    // With a minus sign that value is exactly INT32_MIN; without one the final clamp makes it
    // 2147483647. Reading stops at the first other character, so "-12px" gives -12.
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), int64_t(INT32_MAX) + 1);
    if (negative) value = -value;
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Out-of-range numbers go to the nearest end: "300" gives 255 and "-5" gives 0. Text without
// digits gives 0.
uint8_t Byte(std::string_view text) { return uint8_t(std::clamp(Number(text), 0, 255)); }

int32_t Saturate(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool ReadText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    // On failure text keeps what it held, and the size limit is handed to the reader along with
    // the path.
    if (path.empty() || !Save::ReadBytes(path, bytes, Sl::kMostFileBytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The match is exact, including case; -1 makes ReadScript drop the line.
int32_t KindOf(std::string_view word) {
    if (word == "TEXT") return Sl::kText;
    if (word == "PICT") return Sl::kPicture;
    if (word == "SND") return Sl::kNarration;
    if (word == "WND") return Sl::kWindow;
    if (word == "MULT") return Sl::kMulti;
    return -1;
}

// The palette file, as the palette reader would say it: its one line for a file that cannot be read or
// holds no colours; a short palette is fine here, it is padded.
bool ReadPalette(const std::string& name, HAL::Palette& palette) {
    const std::string path = Sl::Media(name);
    std::string text;
    if (!ReadText(path, text)) {
        std::fprintf(stderr, "[HAL] Cannot open palette: %s\n", path.empty() ? name.c_str() : path.c_str());
        return false;
    }
    const std::string reason = HAL::ParseJascPalette(text, palette);
    // The palette decides, not the reason: a reason given along with some colours does not reject
    // the file.
    if (palette.empty()) {
        std::fprintf(stderr, "[HAL] Palette %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

// The last path component, the extension appended unless it is there already (in any case).
std::string FileOf(std::string_view word, const char* extension) {
    std::string name = Sl::BaseName(std::string(word));
    const std::string_view ext(extension);
    // The length is tested first, because stepping back from the end of a shorter name would leave
    // the string.
    const bool has = name.size() >= ext.size() &&
                     std::equal(ext.begin(), ext.end(), name.end() - ptrdiff_t(ext.size()), [](char a, char b) {
                         // tolower is undefined for negative values other than EOF, which a plain
                         // char above 127 can be, hence the casts.
                         return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                     });
    return has ? name : name + std::string(ext);
}

// A missing description is a show not shipped and passes silently; a file that is there but unusable, or
// one the description names that is missing, is a fault someone has to find, so it is named with the reason.
bool Skip(Sl::State& state, const Sl::Show& show = {}, const std::string& path = {}, const char* why = nullptr) {
    // Prints only when given both a path and a reason; Skip(state) alone is the silent form for a
    // missing file.
    if (!path.empty() && why)
        std::fprintf(stderr, "[App] Slides %s skipped: %s %s\n", show.name.c_str(), path.c_str(), why);
    Sl::Reset(state);
    state.active = false;
    state.finished = true;
    state.dirty = true;
    // Always false, so Prepare can return the call directly.
    return false;
}

} // namespace

// Unknown keywords and lines with too few words are passed over. When a keyword is repeated, its
// last usable line wins.
Description ReadDescription(std::string_view text) {
    Description d;
    EachLine(text, [&](std::string_view line) {
        const std::vector<std::string_view> w = Words(line);
        if (w.empty()) return;
        if (w[0] == "background1_files" && w.size() >= 3) {
            d.background = FileOf(w[1], ".slp");
        } else if (w[0] == "palette_file" && w.size() >= 2) {
            const int32_t number = w.size() >= 3 ? Number(w[2]) : 0;
            // A number of 1 or more takes the place of the file name: "palette_file show 7" gives
            // number 7 and no name, while "palette_file show" gives number 0 and "show.pal".
            d.palette_number = number >= 1 ? number : 0;
            d.palette = number >= 1 ? std::string() : FileOf(w[1], ".pal");
        } else if (w[0] == "text_color1" && w.size() >= 4) {
            d.text = SDL_Color{Byte(w[1]), Byte(w[2]), Byte(w[3]), 255};
        }
    });
    return d;
}

// Pads a short palette with black and cuts a long one, so that it holds exactly kPaletteColours
// entries.
void FitPalette(HAL::Palette& palette) { palette.resize(HAL::kPaletteColours, HAL::PaletteColor{0, 0, 0}); }

bool InflateBlend(const std::vector<uint8_t>& stream, std::vector<uint8_t>& tables) {
    tables.clear();
    // The spare byte lets a stream of exactly kBlendStream bytes run on to its end marker; without
    // it the output would already be full there, and an end could not be told from a stream that
    // goes on.
    std::vector<uint8_t> out(kBlendStream + 1);
    z_stream z{};
    // Negative window bits select raw deflate data, without a zlib header or checksum.
    if (inflateInit2(&z, -15) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(stream.data());
    z.avail_in = uInt(std::min<size_t>(stream.size(), UINT_MAX));
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    int rc = Z_OK;
    while (rc == Z_OK && z.avail_out > 0) rc = inflate(&z, Z_NO_FLUSH);
    // Read before inflateEnd, which comes ahead of the failure return so that zlib's memory is
    // freed on both paths.
    const size_t got = out.size() - z.avail_out;
    inflateEnd(&z);
    // A stream still going at the bound is long enough: what follows the tables is not wanted.
    const bool whole = rc == Z_STREAM_END || (rc == Z_OK && z.avail_out == 0);
    // Input that breaks off early makes inflate report an error, so it fails the first test; a
    // stream that ends properly but too soon fails the second.
    if (!whole || got < kBlendStream) return false;
    // The first four bytes of the stream are left out, so tables holds kBlendStream - 4 bytes.
    tables.assign(out.begin() + 4, out.begin() + ptrdiff_t(kBlendStream));
    return true;
}

std::string Utf8From1252(std::string_view text) { return Scenario::Encoding::Utf8(text); }

std::vector<std::string> Tokens(std::string_view line) {
    std::vector<std::string> tokens;
    size_t at = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (at < line.size()) {
        while (at < line.size() && blank(line[at])) ++at;
        // Needed after trailing blanks, when at stands at the end and there is no character left
        // to look at.
        if (at >= line.size()) break;
        // A quote counts only at the start of a token: "a b" in quotes is one token and an empty
        // pair gives an empty one, while ab"c d" splits at the blank. An unclosed quote takes the
        // rest of the line.
        if (line[at] == '"') {
            const size_t close = line.find('"', at + 1);
            const size_t stop = close == std::string_view::npos ? line.size() : close;
            tokens.emplace_back(line.substr(at + 1, stop - at - 1));
            at = close == std::string_view::npos ? line.size() : close + 1;
        } else {
            const size_t start = at;
            while (at < line.size() && !blank(line[at])) ++at;
            tokens.emplace_back(line.substr(start, at - start));
        }
    }
    return tokens;
}

std::vector<Sl::Item> ReadScript(std::string_view text, int32_t fade, SDL_Color colour) {
    std::vector<Sl::Item> items;
    EachLine(text, [&](std::string_view line) {
        // A line ended by CR LF: the CR separates, so an open quote does not take it in.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::vector<std::string> t = Tokens(line);
        // Nine tokens are the least: a first one starting with a digit, the kind, four numbers for
        // the box, the start, the duration and the index. Text or name and the colour may follow;
        // other lines are ignored.
        if (t.size() < 9 || t[0].empty() || t[0][0] < '0' || t[0][0] > '9') return;
        const int32_t kind = KindOf(t[1]);
        if (kind < 0) return;
        Sl::Item it;
        it.kind = kind;
        it.x = Number(t[2]);
        it.y = Number(t[3]);
        it.w = Number(t[4]);
        it.h = Number(t[5]);
        it.start = Number(t[6]);
        it.duration = Number(t[7]);
        it.index = Number(t[8]);
        if (kind == Sl::kText || kind == Sl::kPicture) {
            // A text box is cut to the canvas; a picture keeps its point (its hotspot goes there) and
            // is cut where it is drawn.
            if (kind == Sl::kText) {
                // The box is replaced by its clipped part, and a text lying wholly outside the
                // canvas is dropped.
                const SDL_Rect r = Sl::Clip(SDL_Rect{it.x, it.y, it.w, it.h});
                if (r.w <= 0 || r.h <= 0) return;
                it.x = r.x, it.y = r.y, it.w = r.w, it.h = r.h;
            } else {
                // Added in 64 bits, since a position and size near the int32 limits would
                // overflow. Only the size changes, and it can become zero or negative for a
                // picture starting at or beyond the edge.
                if (int64_t(it.x) + it.w > Sl::kWidth) it.w = Saturate(int64_t(Sl::kWidth) - it.x);
                if (int64_t(it.y) + it.h > Sl::kHeight) it.h = Saturate(int64_t(Sl::kHeight) - it.y);
            }
            // With a fade of 400, a duration of 3000 becomes 2500, and one of 300 becomes -200.
            // Narration and window lines keep the duration they were written with.
            it.duration = Saturate(int64_t(it.duration) - fade - 100);
        }
        // Missing colour values count as 0, and 0 0 0 selects the description's text colour, so a
        // line cannot ask for black this way.
        const uint8_t r = t.size() > 10 ? Byte(t[10]) : 0, g = t.size() > 11 ? Byte(t[11]) : 0,
                      b = t.size() > 12 ? Byte(t[12]) : 0;
        it.colour = (r | g | b) ? SDL_Color{r, g, b, 255} : SDL_Color{colour.r, colour.g, colour.b, 255};
        if (t.size() > 9) {
            if (kind == Sl::kText) it.text = Utf8From1252(t[9]);
            else if (kind == Sl::kNarration) it.name = t[9];
        }
        items.push_back(std::move(it));
    });
    return items;
}

bool Prepare(const Sl::Show& show, Sl::State& state) {
    // Saved across Reset, because this setting belongs to the caller and not to the show being
    // loaded.
    const bool narration = state.narration;
    Sl::Reset(state);
    state.narration = narration;
    // Only a show with number 0 uses its own name for description and blend file. Number 7 reads
    // "backgrd7.sin" and "cam7.bln", which shows of the same number share; pictures and script go
    // by the show's name in both cases.
    const std::string own = show.number != 0 ? "" : show.name;
    const std::string number = std::to_string(show.number);

    constexpr const char* kUnreadable = "cannot be read";
    std::string text;
    const std::string sin = Sl::Media(own.empty() ? "backgrd" + number + ".sin" : own + ".sin");
    if (sin.empty()) return Skip(state);
    if (!ReadText(sin, text)) return Skip(state, show, sin, kUnreadable);
    const Description d = ReadDescription(text);
    if (d.background.empty()) return Skip(state, show, sin, "names no background");

    if (d.palette_number >= 1) state.palette = HAL::GraphicCache::Get().InterfacePalette(uint32_t(d.palette_number));
    else if (!ReadPalette(d.palette, state.palette)) return Skip(state, show, sin, "names a palette that cannot be used");
    if (state.palette.empty()) return Skip(state, show, sin, "names a palette that is missing");
    // Must follow the test for an empty palette: padding would turn an empty one into a full black
    // one and hide the fault.
    FitPalette(state.palette);

    HAL::DrsArchive background;
    state.background.assign(Sl::kPlane, 0);
    const std::string back = Sl::Media(d.background);
    if (back.empty()) return Skip(state, show, sin, ("names the background " + d.background + ", which is missing").c_str());
    if (!Sl::LoadSlp(back, background)) return Skip(state, show, back, kUnreadable);
    if (!Sl::Stamp(background, 0, 0, 0, state.background)) return Skip(state, show, back, "holds no picture");

    std::vector<uint8_t> stream;
    const std::string blend = Sl::Media(own.empty() ? "cam" + number + ".bln" : own + ".bln");
    if (blend.empty()) return Skip(state);
    if (!Save::ReadBytes(blend, stream, Sl::kMostFileBytes)) return Skip(state, show, blend, kUnreadable);
    if (!InflateBlend(stream, state.blend)) return Skip(state, show, blend, "holds no whole blend tables");

    const std::string pictures = Sl::Media(show.name + ".slp");
    if (pictures.empty()) return Skip(state);
    if (!Sl::LoadSlp(pictures, state.pictures)) return Skip(state, show, pictures, kUnreadable);

    // Set before the script is read, because ReadScript shortens durations by the fade.
    state.fade = show.number != 0 ? 400 : 500;
    state.mode = show.number != 0 ? 1 : 2;

    const std::string script = Sl::Media(show.name + ".mm");
    if (script.empty()) return Skip(state);
    text.clear();
    if (!ReadText(script, text)) return Skip(state, show, script, kUnreadable);
    state.items = ReadScript(text, state.fade, d.text);
    if (state.items.empty()) return Skip(state, show, script, "holds no line to play");
    // Remains -1 when the script has no window line; of several, the last one decides.
    state.end = -1;
    for (const Sl::Item& it : state.items)
        if (it.kind == Sl::kWindow) state.end = it.duration;

    // Both start as full copies of the background, so nothing from an earlier show is left in
    // them.
    state.layer = state.background;
    state.canvas = state.background;
    state.active = true;
    state.finished = false;
    state.dirty = true;
    return true;
}

} // namespace App::SlideFiles
