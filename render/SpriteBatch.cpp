/*
 * Gathers textured quads into SDL_RenderGeometry calls by two routes. Add and Copy grow one shared
 * run, sent when the texture or blend mode changes or on Flush. Between Begin and Draw, Queue and
 * QueueStep instead fill a list of groups, while a grid of cells remembers the newest group over
 * each spot, so that a quad joins an earlier group only where nothing newer lies. Both routes
 * build vertices in PutQuad and send them through Geometry. Two function statics hold the state
 * with bare texture pointers, so a texture must outlive the Flush or Draw that sends it.
 */
#include "render/SpriteBatch.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Rendering::SpriteBatch {

namespace {

struct Run {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    float width = 1, height = 1;
    std::vector<SDL_Vertex> vertices;
    int32_t runs = 0;
};

Run& Current() {
    static Run run;
    return run;
}


// Two triangles of src of a w x h texture over dst.
void PutQuad(std::vector<SDL_Vertex>& out, float w, float h, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored,
             SDL_Color colour) {
    // Texture coordinates are fractions of the whole texture: src.x 32 and src.w 32 in a 128 wide
    // texture give u from 0.25 to 0.5.
    float u0 = float(src.x) / w, u1 = float(src.x + src.w) / w;
    const float v0 = float(src.y) / h, v1 = float(src.y + src.h) / h;
    if (mirrored) std::swap(u0, u1);
    const float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    const SDL_Vertex a{{x0, y0}, colour, {u0, v0}}, b{{x1, y0}, colour, {u1, v0}};
    const SDL_Vertex c{{x1, y1}, colour, {u1, v1}}, d{{x0, y1}, colour, {u0, v1}};
    out.insert(out.end(), {a, b, c, a, c, d});
}

bool SizeOf(SDL_Texture* texture, float& w, float& h) {
    int iw = 0, ih = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &iw, &ih) != 0 || iw <= 0 || ih <= 0) return false;
    w = float(iw);
    h = float(ih);
    return true;
}

void Geometry(SDL_Renderer* sdl, SDL_Texture* texture, SDL_BlendMode mode, const std::vector<SDL_Vertex>& vertices) {
    // The geometry call takes the texture's blend mode when it is queued.
    SDL_BlendMode before = mode;
    SDL_GetTextureBlendMode(texture, &before);
    if (before != mode) SDL_SetTextureBlendMode(texture, mode);
    SDL_RenderGeometry(sdl, texture, vertices.data(), int(vertices.size()), nullptr, 0);
    if (before != mode) SDL_SetTextureBlendMode(texture, before);
    ++Current().runs;
}

// One run of the reordered pass: quads of one texture and blend mode, or one step.
struct Group {
    SDL_Texture* texture = nullptr;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    std::vector<SDL_Vertex> vertices;
    Step step = nullptr;
    const void* what = nullptr;
};

struct Pass {
    static constexpr float kCell = 32;
    static constexpr int32_t kMaxSide = 512;
    float left = 0, top = 0;
    float right = 0, bottom = 0;  // the area's far edges; a quad wholly past the area is dropped
    bool bounded = false;
    int32_t columns = 1, rows = 1;
    std::vector<int32_t> cells;  // 1 + the last group holding something over the cell; 0 none
    std::vector<Group> groups;   // kept with their buffers between passes
    size_t used = 0;
    struct Last {
        SDL_Texture* texture;
        SDL_BlendMode mode;
        size_t group;
        float w, h;
    };
    std::vector<Last> last;      // the last group of each texture and mode
    bool open = false;
};

Pass& ThePass() {
    static Pass pass;
    return pass;
}

int32_t Cell(float v, float origin, int32_t count) {
    // A point 70 past the origin falls in cell 2. Points off the grid go to the edge cells, and a
    // non-finite result to cell 0, since converting NaN to an integer is undefined.
    const float c = std::floor((v - origin) / Pass::kCell);
    return int32_t(std::clamp(std::isfinite(c) ? c : 0.0f, 0.0f, float(count - 1)));
}

// The first group a thing over box may join, and the cells it covers.
int32_t Barrier(const Pass& p, const SDL_FRect& box, int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) {
    x0 = Cell(box.x, p.left, p.columns), x1 = Cell(box.x + box.w, p.left, p.columns);
    y0 = Cell(box.y, p.top, p.rows), y1 = Cell(box.y + box.h, p.top, p.rows);
    // The result is one more than the index of the newest group over these cells: 0 means they are
    // empty, 3 that group 2 is there.
    int32_t barrier = 0;
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) barrier = std::max(barrier, p.cells[size_t(x) + size_t(y) * size_t(p.columns)]);
    return barrier;
}

void Mark(Pass& p, int32_t x0, int32_t y0, int32_t x1, int32_t y1, size_t group) {
    for (int32_t y = y0; y <= y1; ++y)
        for (int32_t x = x0; x <= x1; ++x) {
            int32_t& c = p.cells[size_t(x) + size_t(y) * size_t(p.columns)];
            c = std::max(c, int32_t(group) + 1);
        }
}

Group& NewGroup(Pass& p) {
    // Groups past used are left from earlier passes, and clear keeps their vertex capacity.
    // Growing the vector can move the groups, so a returned reference holds only until the next
    // call.
    if (p.used == p.groups.size()) p.groups.emplace_back();
    Group& g = p.groups[p.used++];
    g.texture = nullptr;
    g.vertices.clear();
    g.step = nullptr;
    g.what = nullptr;
    return g;
}

// The colour, alpha and blend mode a texture would be copied with.
void ModsOf(SDL_Texture* texture, SDL_Color& colour, SDL_BlendMode& mode) {
    SDL_GetTextureColorMod(texture, &colour.r, &colour.g, &colour.b);
    SDL_GetTextureAlphaMod(texture, &colour.a);
    SDL_GetTextureBlendMode(texture, &mode);
}

} // namespace

void Add(SDL_Renderer* sdl, SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored,
         SDL_Color colour, SDL_BlendMode mode) {
    if (!sdl || !texture || src.w <= 0 || src.h <= 0) return;
    Run& run = Current();
    if (texture != run.texture || mode != run.mode) {
        // The old quads must go out before width and height change. Flush also clears the texture,
        // so if SizeOf fails the next Add starts a new run.
        Flush(sdl);
        if (!SizeOf(texture, run.width, run.height)) return;
        run.texture = texture;
        run.mode = mode;
    }
    PutQuad(run.vertices, run.width, run.height, src, dst, mirrored, colour);
}

void Copy(SDL_Renderer* sdl, SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored) {
    if (!texture) return;
    SDL_Color colour{255, 255, 255, 255};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    // The modulation is read now and baked into the vertices, so the caller may change the
    // texture's colour straight afterwards without altering quads already queued.
    ModsOf(texture, colour, mode);
    Add(sdl, texture, src, dst, mirrored, colour, mode);
}

void Flush(SDL_Renderer* sdl) {
    Run& run = Current();
    if (run.vertices.empty() || !run.texture) {
        run.vertices.clear();
        return;
    }
    if (sdl) Geometry(sdl, run.texture, run.mode, run.vertices);
    run.vertices.clear();
    run.texture = nullptr;  // a texture made later at the same address is measured anew
}

int32_t TakeRuns() {
    Run& run = Current();
    const int32_t n = run.runs;
    run.runs = 0;
    return n;
}

void Begin(const SDL_FRect& area) {
    Pass& p = ThePass();
    p.used = 0;
    p.last.clear();
    p.open = true;
    const bool finite = std::isfinite(area.x) && std::isfinite(area.y) && std::isfinite(area.w) && std::isfinite(area.h);
    p.left = finite ? area.x : 0;
    p.top = finite ? area.y : 0;
    p.bounded = finite;
    p.right = finite ? area.x + area.w : 0;
    p.bottom = finite ? area.y + area.h : 0;
    // The extra cell gives the far edge a place of its own: an extent of 640 makes 21 columns, and
    // x = 640 lands in the last, cell 20. Past 512 cells, whatever remains shares the last one.
    const auto side = [](float extent) {
        return int32_t(std::clamp(std::ceil(extent / Pass::kCell) + 1, 1.0f, float(Pass::kMaxSide)));
    };
    // An area that is not finite gets a single cell, so everything counts as overlapping and a
    // quad can join only the newest group.
    p.columns = finite ? side(area.w) : 1;
    p.rows = finite ? side(area.h) : 1;
    p.cells.assign(size_t(p.columns) * size_t(p.rows), 0);
}

void Queue(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored, SDL_Color colour,
           SDL_BlendMode mode) {
    Pass& p = ThePass();
    if (!p.open || !texture || src.w <= 0 || src.h <= 0) return;
    // Wholly outside the area, with a pixel to spare: the driver would only clip it away.
    if (p.bounded && (dst.x + dst.w < p.left - 1 || dst.y + dst.h < p.top - 1 || dst.x > p.right + 1 || dst.y > p.bottom + 1))
        return;
    int32_t x0, y0, x1, y1;
    const int32_t barrier = Barrier(p, dst, x0, y0, x1, y1);
    auto same = std::find_if(p.last.begin(), p.last.end(),
                             [&](const Pass::Last& l) { return l.texture == texture && l.mode == mode; });
    size_t at = 0;
    // The group must be at least as new as whatever covers these cells. Say A made group 0 and B
    // group 1: over B's cells the barrier is 2 and A's 0 + 1 falls short, so another A quad opens
    // group 2. Over cells holding only A's first quad the barrier is 1, and it joins group 0.
    if (same != p.last.end() && int32_t(same->group) + 1 >= barrier) {
        at = same->group;
    } else {
        float w = 1, h = 1;
        if (same != p.last.end()) w = same->w, h = same->h;
        else if (!SizeOf(texture, w, h)) return;
        Group& g = NewGroup(p);
        g.texture = texture;
        g.mode = mode;
        at = p.used - 1;
        if (same != p.last.end()) same->group = at;
        else p.last.push_back(Pass::Last{texture, mode, at, w, h});
        // push_back may have moved the entries, so the iterator is looked up again before its size
        // is used.
        same = std::find_if(p.last.begin(), p.last.end(),
                            [&](const Pass::Last& l) { return l.texture == texture && l.mode == mode; });
    }
    PutQuad(p.groups[at].vertices, same->w, same->h, src, dst, mirrored, colour);
    Mark(p, x0, y0, x1, y1, at);
}

void QueueCopy(SDL_Texture* texture, const SDL_Rect& src, const SDL_FRect& dst, bool mirrored) {
    if (!texture) return;
    SDL_Color colour{255, 255, 255, 255};
    SDL_BlendMode mode = SDL_BLENDMODE_BLEND;
    ModsOf(texture, colour, mode);
    Queue(texture, src, dst, mirrored, colour, mode);
}

// A step gets a group of its own and is not entered in last, so no quad can join it. Barrier is
// called only for the cell range, as a new group already follows everything queued. what must stay
// valid until Draw.
void QueueStep(const SDL_FRect& box, Step step, const void* what) {
    Pass& p = ThePass();
    if (!p.open || !step) return;
    int32_t x0, y0, x1, y1;
    Barrier(p, box, x0, y0, x1, y1);
    Group& g = NewGroup(p);
    g.step = step;
    g.what = what;
    Mark(p, x0, y0, x1, y1, p.used - 1);
}

void Draw(SDL_Renderer* sdl) {
    Pass& p = ThePass();
    // Closing the pass first means that Queue and QueueStep calls made from inside a step are
    // ignored.
    p.open = false;
    Flush(sdl);
    for (size_t i = 0; i < p.used; ++i) {
        const Group& g = p.groups[i];
        if (!sdl) continue;
        if (g.step) g.step(sdl, g.what);
        else if (g.texture && !g.vertices.empty()) Geometry(sdl, g.texture, g.mode, g.vertices);
    }
    // A step may have left quads in the shared run; they are sent here, after the groups.
    Flush(sdl);
    p.used = 0;
    p.last.clear();
}

} // namespace Rendering::SpriteBatch
