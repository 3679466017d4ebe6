#include "ui/TextRecord.h"

#include "core/Strings.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>

namespace Rendering::TextRecord {

namespace {

struct Record {
    int8_t on = -1;  // -1 not yet asked of the environment
    std::vector<Drawn> frame;
    std::vector<SDL_Rect> art;
    std::vector<SDL_Rect> boxes;
    struct Mark {
        int8_t marked;
        uint32_t look;
    };
    std::vector<Mark> choices;
};

Record& R() {
    static Record record;
    return record;
}

const char* FileAsked() {
    const char* path = std::getenv("FM_TEXT_RECORD");
    return path && *path ? path : nullptr;
}

// True when text is word(s), a blank and a number ("Editor 10682").
bool WordAndNumber(std::string_view text, std::string_view word) {
    if (!text.starts_with(word) || text.size() <= word.size() + 1 || text[word.size()] != ' ') return false;
    const std::string_view digits = text.substr(word.size() + 1);
    return digits.size() <= 9 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool RecordInside(const SDL_Rect& inner, const SDL_Rect& outer, int32_t slack) {
    return inner.x >= outer.x - slack && inner.y >= outer.y - slack && inner.x + inner.w <= outer.x + outer.w + slack &&
           inner.y + inner.h <= outer.y + outer.h + slack;
}

std::string Where(const SDL_Rect& r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

std::string Quoted(std::string_view text) {
    std::string s(text.substr(0, 48));
    if (text.size() > 48) s += "...";
    return "\"" + s + "\"";
}

// Two entries a person cannot tell apart: one font, one sign of the widget's own and inks within a
// few steps of each other.
bool LookAlike(const Drawn& a, const Drawn& b) {
    const int32_t ink = std::abs(a.colour.r - b.colour.r) + std::abs(a.colour.g - b.colour.g) +
                        std::abs(a.colour.b - b.colour.b);
    return a.font == b.font && a.look == b.look && ink < 160;
}

} // namespace

void Start() { R().on = 1; }

void Stop() {
    R() = Record{};
    R().on = 0;
}

bool On() {
    Record& r = R();
    if (r.on < 0) r.on = FileAsked() ? 1 : 0;
    return r.on == 1;
}

void Add(const SDL_Rect& ink, int32_t font, std::string_view text, SDL_Color colour, const void* target,
         const SDL_Rect& clip) {
    if (!On()) return;
    Record& r = R();
    Drawn d;
    d.extent = ink;
    if (!r.boxes.empty()) d.box = r.boxes.back();
    d.font = font;
    d.colour = colour;
    if (!r.choices.empty()) d.marked = r.choices.back().marked, d.look = r.choices.back().look;
    d.target = target;
    d.clip = clip;
    d.text = std::string(text.substr(0, text.find('\n')));
    r.frame.push_back(std::move(d));
}

void Art(const SDL_Rect& rect) {
    if (On()) R().art.push_back(rect);
}

void Cover(const SDL_Rect& rect) {
    if (!On()) return;
    std::vector<Drawn>& frame = R().frame;
    std::erase_if(frame, [&](const Drawn& d) {
        SDL_Rect both{};
        return SDL_IntersectRect(&d.extent, &rect, &both) != SDL_FALSE;
    });
    std::erase_if(R().art, [&](const SDL_Rect& a) {
        SDL_Rect both{};
        return SDL_IntersectRect(&a, &rect, &both) && SDL_RectEquals(&both, &a);
    });
}

void NewFrame() {
    R().frame.clear();
    R().art.clear();
}

const std::vector<Drawn>& Frame() { return R().frame; }
const std::vector<SDL_Rect>& FrameArt() { return R().art; }

Box::Box(const SDL_Rect& rect) {
    if (On()) R().boxes.push_back(rect);
}
Box::~Box() {
    if (On() && !R().boxes.empty()) R().boxes.pop_back();
}

Choice::Choice(bool marked, uint32_t look) {
    if (On()) R().choices.push_back({int8_t(marked ? 1 : 0), look});
}
Choice::~Choice() {
    if (On() && !R().choices.empty()) R().choices.pop_back();
}

bool Placeholder(std::string_view text) {
    if (WordAndNumber(text, "Editor") || WordAndNumber(text, "Panel text") || WordAndNumber(text, "Message"))
        return true;
    // The sample tables' stand-in caption: a word, a blank and the entry's own id.
    const size_t blank = text.rfind(' ');
    if (blank == std::string_view::npos || blank + 1 >= text.size() || text.size() - blank > 10) return false;
    const std::string_view digits = text.substr(blank + 1);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
    return Core::Strings::Get(std::atoi(std::string(digits).c_str())) == text;
}

std::vector<std::string> Faults(const std::vector<Drawn>& texts, const std::vector<SDL_Rect>& art, int32_t width,
                                int32_t height) {
    std::vector<std::string> faults;
    // Frame texts share the target most texts were drawn on; texts drawn into a texture are left out.
    std::map<const void*, int32_t> targets;
    for (const Drawn& d : texts) ++targets[d.target];
    const void* frame = nullptr;
    int32_t most = -1;
    for (const auto& [target, n] : targets)
        if (n > most) frame = target, most = n;
    // A text a clip hides whole is not seen; one the clip cuts is a scrolled view's edge.
    std::vector<const Drawn*> shown;
    std::vector<Drawn> cut;
    cut.reserve(texts.size());
    for (const Drawn& d : texts) {
        if (d.target != frame || d.extent.w <= 0 || d.extent.h <= 0) continue;
        if (d.clip.w <= 0) {
            shown.push_back(&d);
            continue;
        }
        SDL_Rect seen{};
        if (!SDL_IntersectRect(&d.extent, &d.clip, &seen)) continue;
        cut.push_back(d);
        cut.back().extent = seen;
    }
    for (const Drawn& d : cut) shown.push_back(&d);

    // A text wholly off the frame (a scrolled view's far nodes) is not seen.
    const SDL_Rect screen{0, 0, width, height};
    std::erase_if(shown, [&](const Drawn* d) { return !SDL_HasIntersection(&d->extent, &screen); });
    for (const Drawn* d : shown) {
        if (Placeholder(d->text)) faults.push_back("placeholder: " + Quoted(d->text) + " at " + Where(d->extent));
        if (!RecordInside(d->extent, screen, 0))
            faults.push_back("past the frame: " + Quoted(d->text) + " at " + Where(d->extent));
        else if (d->box.w > 0 && !RecordInside(d->extent, d->box, 1))
            faults.push_back("past its box: " + Quoted(d->text) + " at " + Where(d->extent) + " in " + Where(d->box));
    }
    // Two texts over each other by more than a shadow's or an outline's pixel; a text drawn twice in one
    // place (its own shadow, a redraw) is one text.
    for (size_t i = 0; i < shown.size(); ++i)
        for (size_t j = i + 1; j < shown.size(); ++j) {
            const Drawn& a = *shown[i];
            const Drawn& b = *shown[j];
            SDL_Rect both{};
            if (!SDL_IntersectRect(&a.extent, &b.extent, &both) || both.w < 2) continue;
            if (a.text == b.text && std::abs(a.extent.x - b.extent.x) <= 2 && std::abs(a.extent.y - b.extent.y) <= 2)
                continue;
            faults.push_back("overlap: " + Quoted(a.text) + " at " + Where(a.extent) + " and " + Quoted(b.text) +
                             " at " + Where(b.extent));
        }
    // A text on a piece of art that is not its own.
    for (const Drawn* d : shown)
        for (const SDL_Rect& a : art) {
            SDL_Rect both{};
            if (SDL_RectEquals(&a, &d->box) || !SDL_IntersectRect(&a, &d->extent, &both) || both.w < 3 || both.h < 3)
                continue;
            faults.push_back("on another's art: " + Quoted(d->text) + " at " + Where(d->extent) + " over " + Where(a));
            break;
        }
    // A marked choice must not look like any unmarked one of the frame.
    for (const Drawn* m : shown) {
        if (m->marked != 1) continue;
        for (const Drawn* u : shown)
            if (u->marked == 0 && LookAlike(*u, *m)) {
                faults.push_back("marked like unmarked: " + Quoted(m->text) + " and " + Quoted(u->text));
                break;
            }
    }
    return faults;
}

int32_t Capture(std::string_view label, int32_t width, int32_t height) {
    if (!On()) return 0;
    const std::vector<std::string> faults = Faults(R().frame, R().art, width, height);
    for (const std::string& f : faults) std::cerr << "[Text] fault: " << f << "\n";
    if (const char* path = FileAsked()) {
        std::ofstream out(path, std::ios::app);
        out << "== " << label << " " << width << "x" << height << " texts " << R().frame.size() << " faults "
            << faults.size() << "\n";
        for (const Drawn& d : R().frame)
            out << "text " << Where(d.extent) << " box " << Where(d.box) << " font " << d.font << " ink " << int32_t(d.colour.r) << ","
                << int32_t(d.colour.g) << "," << int32_t(d.colour.b) << " marked "
                << int32_t(d.marked) << " " << Quoted(d.text) << "\n";
        for (const std::string& f : faults) out << "fault " << f << "\n";
    }
    return int32_t(faults.size());
}

} // namespace Rendering::TextRecord
