/*
 * Runs two screens: the book, where a campaign is picked, and the map, where one of its scenarios
 * is picked. A Book and a Map record hold their state between calls; the Prepare functions fill
 * them, the Event functions change them and the Draw functions read them. Layout text becomes a
 * list of slots that serves both hit testing and drawing, so what is shown and what can be clicked
 * agree. InitBook has to run before the book has slots, and PrepareMap before the map screen is
 * entered. A started scenario leaves as a Request, with g_origin recording the map it came from.
 */
#include "screens/Campaigns.h"

#include "core/Numbers.h"
#include "core/Profile.h"
#include "core/Strings.h"
#include "platform/Audio.h"
#include "platform/Drs.h"
#include "platform/GraphicCache.h"
#include "platform/Window.h"
#include "screens/Screens.h"
#include "screens/Slides.h"
#include "screens/kit/ScreenText.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

namespace Screens::Campaigns {

// Kept outside the Map record, which PrepareMap wipes: the drop-down is rebuilt from this value,
// so a choice made on one map is still selected on the next.
int32_t g_difficulty = 3;

namespace {

constexpr int32_t kClickSoundCampaigns = 50301;
constexpr uint32_t kBookLayout = 50344;
constexpr SDL_Rect kBackRect{292, 550, 195, 37};
constexpr SDL_Rect kDifficultyRectCampaigns{607, 444, 130, 24};
constexpr SDL_Rect kDescriptionOnPage{56, 354, 330, 186};
constexpr SDL_Color kLightInk{236, 222, 184, 255};
// Slot labels: a 16-point face, so that a campaign's title fits beside its picture on one page.
constexpr int32_t kLabelFont = 3;

Ink TextInk(const Theme& theme) { return Ink{2, theme.ink_text1, theme.ink_text2}; }

SDL_Rect LabelCampaigns(const LayoutEntry& e) { return SDL_Rect{e.label_x, e.label_y, e.label_w, e.label_h}; }
SDL_Rect HitRect(const LayoutEntry& e) { return SDL_Rect{e.x, e.y, e.w, e.h}; }

// The bounds are tested before the entry is read, so callers may pass any index. An entry that no
// layout line named still has its default x of -1 and counts as absent.
bool ShowsSlot(const std::vector<LayoutEntry>& layout, int32_t i) {
    return i >= 0 && size_t(i) < layout.size() && layout[size_t(i)].x >= 0;
}

// The error_code overload keeps a file system failure from throwing; a path that cannot be
// examined counts as missing.
bool IsFile(const std::string& path) {
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return std::clamp(v, lo, hi); }

} // namespace

// A line is a slot number counted from 1, then up to eight values: x, y, w, h and the same four
// for the label. "3 10 20" makes the list three long and sets entry 2 to {10, 20, 100, 100, 0, 0,
// 50, 50}; entries 0 and 1 stay hidden unless other lines name them. A repeated number replaces
// the earlier line's entry.
std::vector<LayoutEntry> ParseLayout(std::string_view text) {
    std::vector<LayoutEntry> layout;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a line feed runs to the end of the text; start then lands past the
        // end and stops the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        std::vector<std::string_view> tokens;
        // The casts matter because std::isspace is undefined for negative char values. A carriage
        // return counts as space, so it does not stick to the last token of a line.
        for (size_t i = 0; i < line.size();) {
            while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            const size_t from = i;
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
            if (i > from) tokens.push_back(line.substr(from, i - from));
        }
        int64_t idx = 0;
        if (tokens.empty() || !Core::LeadingInteger(tokens[0], idx) || idx <= 0 || idx > kMostSlots) continue;
        // Values missing from the line keep these defaults. x stays -1, so a line holding just a
        // slot number hides that slot.
        int32_t values[8] = {-1, -1, 100, 100, 0, 0, 50, 50};
        for (size_t t = 1; t < tokens.size() && t <= 8; ++t) {
            int64_t v = 0;
            if (!Core::LeadingInteger(tokens[t], v)) break;
            values[t - 1] = Core::ClampToInt32(v);
            // "7x" reads 7 and ends the line there.
            if (!std::isdigit(static_cast<unsigned char>(tokens[t].back()))) break;
        }
        // Grows the list but does not shrink it, so lines may come in any order: slot 5 followed
        // by slot 2 leaves five entries.
        if (layout.size() < size_t(idx)) layout.resize(size_t(idx));
        layout[size_t(idx - 1)] = LayoutEntry{values[0], values[1], values[2], values[3],
                                              values[4], values[5], values[6], values[7]};
    }
    return layout;
}

std::vector<LayoutEntry> ReadLayout(uint32_t id) {
    HAL::GraphicCache& cache = HAL::GraphicCache::Get();
    std::string text;
    // With an empty list ShowsSlot refuses every index, so a screen lacking its resource still
    // opens, but without slots.
    if (!cache.interface_open || !HAL::DrsReadText(cache.interface_archive, id, text)) return {};
    return ParseLayout(text);
}

// Built on the first call and later assigned in place, so a reference to the record stays valid
// across a reset.
Book& TheBook() {
    static Book book;
    return book;
}

Map& TheMap() {
    static Map map;
    return map;
}

std::string CampaignPath(int32_t n) { return "../assets/original/Campaign/cam" + std::to_string(n) + ".cpn"; }

// Counts campaigns from 1 and gives 0 for none, while the layout counts from 0, hence k - 1. Where
// two slots overlap, the lower number wins.
int32_t BookSlotAt(const Book& book, int32_t x, int32_t y) {
    for (int32_t k = 1; k <= 8; ++k)
        if (book.present[k] && ShowsSlot(book.layout, k - 1) && Hit(HitRect(book.layout[size_t(k - 1)]), x, y)) return k;
    return 0;
}

// Counts from 0 and gives -1 for none, unlike BookSlotAt. Places past the unlocked count are not
// tried, so a locked scenario cannot be hit: with 3 unlocked and 7 layout entries, slots 0 to 2
// are tested.
int32_t MapSlotAt(const Map& map, int32_t x, int32_t y) {
    const int32_t slots = std::min(map.unlocked, int32_t(map.layout.size()));
    for (int32_t i = 0; i < slots; ++i)
        if (ShowsSlot(map.layout, i) && Hit(HitRect(map.layout[size_t(i)]), x, y)) return i;
    return -1;
}

int32_t UnlockedOf(int32_t number, int32_t count, const Scenario::Progress::Book& book, const std::string& player,
                   const std::string& campaign) {
    if (number == 8) return std::min(count, 7);
    return std::min(Scenario::Progress::Unlocked(book, player, campaign), count);
}

std::vector<bool> WonOf(int32_t count, const Scenario::Progress::Book& book, const std::string& player,
                        const std::string& campaign) {
    // A negative count is raised to 0 first, since the cast to size_t would turn it into an
    // enormous length.
    std::vector<bool> won(size_t(std::max(count, 0)), false);
    // Scenarios from index 32 on are not looked up and stay marked as not won.
    for (int32_t i = 0; i < count && i <= 31; ++i) won[size_t(i)] = Scenario::Progress::Won(book, player, campaign, i);
    return won;
}

// Rows run opposite to g_difficulty: value 3 selects row 1, the text 11219. MapEvent turns a row
// back with the same 4 - selected, so the two must change together.
DropDown DifficultyList(const SDL_Rect& rect) {
    DropDown drop;
    drop.rect = rect;
    drop.font = 20;  // the box's 24 pixels take a 12-point face
    for (const int32_t id : {11220, 11219, 11218, 11217, 11216}) drop.items.push_back(Core::Strings::Get(id));
    drop.selected = 4 - Clamp(g_difficulty, 0, 4);
    return drop;
}

// Draws at the frame's own size, not the slot's w and h, which serve hit testing. The hotspot is
// the point of the frame that lands on x, y: at x = 100 with hotspot_x = 12 the left edge falls on
// 88. A missing atlas or an unknown frame draws nothing.
void DrawFrame(SDL_Renderer* renderer, const Theme& theme, int32_t frame, int32_t x, int32_t y) {
    if (!renderer || theme.background <= 0 || frame < 0) return;
    const HAL::GraphicAtlas* atlas =
        HAL::GraphicCache::Get().GetInterfaceAtlas(uint32_t(theme.background), uint32_t(theme.palette_file));
    if (!atlas || !atlas->texture || size_t(frame) >= atlas->frames.size()) return;
    const HAL::GraphicFrame& f = atlas->frames[size_t(frame)];
    if (f.width <= 0 || f.height <= 0) return;
    const SDL_Rect src{f.x, f.y, f.width, f.height};
    const SDL_Rect dst{x - f.hotspot_x, y - f.hotspot_y, f.width, f.height};
    SDL_RenderCopy(renderer, atlas->texture, &src, &dst);
}

void DrawFocused(SDL_Renderer* renderer, const Theme& theme, const Button& button, const Pointer& pointer) {
    if (!button.visible) return;
    State state = StateOf(button, pointer.x, pointer.y, pointer.held);
    // Raises the resting state alone, so the button looks focused without the pointer on it while
    // its other states still show.
    if (state == kNormal) state = kHovered;
    DrawButton(renderer, theme, button, state);
}

// Theme and layout do not depend on which campaign files exist, so they are loaded here, apart
// from PrepareBook, which looks for the files again.
void InitBook() {
    Book& book = TheBook();
    book.theme = MakeTheme(50267, 800, 600, false);
    book.layout = ReadLayout(kBookLayout);
}

// Leaves theme and layout as they are. A campaign whose file is missing is neither drawn nor
// clickable, as both DrawBook and BookSlotAt consult present.
void PrepareBook() {
    Book& book = TheBook();
    for (int32_t k = 1; k <= 8; ++k) book.present[k] = IsFile(CampaignPath(k));
    book.pressed = 0;
    book.back = Button{kBackRect, Core::Strings::Get(11241), 0, true, true};
}

// Resource ids follow the number: campaign 3 takes theme 50253 and layout 50347. The screen opens
// even when the campaign file fails to load, but then without any scenario to start.
void PrepareMap(int32_t n, bool tutorial) {
    Slides::g_intro_armed = true;
    Map& map = TheMap();
    // Wipes the whole record first, so no open drop-down, press or won flag of the previous map
    // survives.
    map = Map{};
    map.number = n;
    map.tutorial = tutorial;
    map.theme = MakeTheme(uint32_t(50250 + n), 800, 600, false);
    map.layout = ReadLayout(kBookLayout + uint32_t(std::max(n, 0)));
    std::string reason;
    map.loaded = Scenario::LoadCampaign(CampaignPath(n), map.campaign, &reason);
    if (!map.loaded) {
        std::cerr << "[Screens] " << CampaignPath(n) << ": " << reason << "\n";
        // Whatever a failed load left in the campaign is dropped, so DrawMap finds no members;
        // just the path is put back.
        map.campaign = Scenario::Campaign{};
        map.campaign.path = CampaignPath(n);
    }
    const int32_t count = map.loaded ? int32_t(map.campaign.members.size()) : 0;
    const Scenario::Progress::Book progress = Scenario::Progress::Load(Scenario::Progress::DefaultPath());
    const std::string& player = Core::Profile::Current().name;
    // Depends on the campaign's name as read from its file, so it has to follow LoadCampaign.
    map.unlocked = map.loaded ? UnlockedOf(n, count, progress, player, map.campaign.name) : 0;
    map.won = WonOf(count, progress, player, map.campaign.name);
    map.pressed = -1;
    map.difficulty = DifficultyList(kDifficultyRectCampaigns);
    // The tutorial label needs both conditions: campaign 8 picked from the book is opened with
    // tutorial false and goes back to the book.
    map.back = Button{kBackRect, Core::Strings::Get(n == 8 && tutorial ? 11252 : 11251), 0, true, true};
}

// A campaign opens when press and release fall on the same slot. Sliding off a picture before
// letting go cancels the choice.
void BookEvent(const SDL_Event& event, Request& request) {
    Book& book = TheBook();
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        Open(kMainScreen);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        book.pressed = BookSlotAt(book, event.button.x, event.button.y);
        return;
    }
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT) return;
    const int32_t x = event.button.x, y = event.button.y;
    const int32_t k = BookSlotAt(book, x, y);
    const int32_t pressed = book.pressed;
    // Cleared before the release is judged, so one press cannot serve for two releases.
    book.pressed = 0;
    if (k > 0 && k == pressed) {
        HAL::Audio::Play(kClickSoundCampaigns);
        // The map record has to be filled before the switch, because DrawMap and MapEvent read it
        // as it stands.
        PrepareMap(k, false);
        Open(kMapScreen);
    } else if (Hit(book.back.rect, x, y)) {
        HAL::Audio::Play(kClickSoundCampaigns);
        Open(kMainScreen);
    } else if (Hit(kCloseBox, x, y)) {
        request.kind = Request::kQuit;
    }
}

void DrawBook(SDL_Renderer* renderer, const Pointer& pointer) {
    const Book& book = TheBook();
    const Theme& theme = book.theme;
    DrawBackground(renderer, theme);
    const Ink ink = TextInk(theme);
    // The title lies on the leather above the pages: light ink on its dark shadow.
    DrawPanelText(renderer, 1, {25, 12, 750, 37}, Core::Strings::Get(11242), 1, 0, false, Ink{2, kLightInk, theme.ink_text1}, 0, 0);
    const int32_t hovered = BookSlotAt(book, pointer.x, pointer.y);
    for (int32_t m = 0; m < 8 && size_t(m) < book.layout.size(); ++m) {
        const LayoutEntry& e = book.layout[size_t(m)];
        if (!book.present[m + 1] || e.x < 0) continue;
        // Slots lie four frames apart, the plain picture at 4m + 1 and the lit one at 4m + 2: slot
        // 2 uses frames 9 and 10.
        DrawFrame(renderer, theme, hovered == m + 1 ? 4 * m + 2 : 4 * m + 1, e.x, e.y);
        // Text ids are spaced 30 per campaign: campaign 1 has its title at 34928 and its
        // description at 35928.
        DrawPanelText(renderer, kLabelFont, LabelCampaigns(e), Core::Strings::Get(34898 + 30 * (m + 1)), 0, 0, false, ink, 0, 0);
    }
    // The description is set straight on the lower left page, in the page's dark ink: no box of its
    // own, and clear of the spine.
    if (hovered > 0)
        DrawPanelText(renderer, 6, kDescriptionOnPage, Core::Strings::Get(35898 + 30 * hovered), 0, 0, true, ink, 0, 2);
    DrawFocused(renderer, theme, book.back, pointer);
    DrawCloseBox(renderer, theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
}

void MapEvent(const SDL_Event& event, Request& request) {
    Map& map = TheMap();
    // A map opened as the tutorial was not reached through the book, so Escape and the back button
    // lead to the main screen.
    const int32_t leave = map.tutorial ? kMainScreen : kBookScreen;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) {
        Open(leave);
        return;
    }
    if (event.type == SDL_MOUSEBUTTONDOWN && event.button.button == SDL_BUTTON_LEFT) {
        const int32_t x = event.button.x, y = event.button.y;
        // An open drop-down takes the click wherever it falls, since its list may lie over the
        // places on the map. Campaign 8 offers no difficulty, so there the box is neither drawn
        // nor clickable.
        if (map.number != 8 && (map.difficulty.open || Hit(map.difficulty.rect, x, y))) {
            ClickDropDown(map.difficulty, x, y, 600);
            // Keeps the release that follows from starting a scenario underneath the list.
            map.pressed = -1;
            g_difficulty = 4 - map.difficulty.selected;
            return;
        }
        map.pressed = MapSlotAt(map, x, y);
        return;
    }
    if (event.type != SDL_MOUSEBUTTONUP || event.button.button != SDL_BUTTON_LEFT) return;
    const int32_t x = event.button.x, y = event.button.y;
    const int32_t i = MapSlotAt(map, x, y);
    const int32_t pressed = map.pressed;
    map.pressed = -1;
    if (i >= 0 && i == pressed) {
        HAL::Audio::Play(kClickSoundCampaigns);
        // Recorded along with the request, so that the map to come back to is known once the
        // mission is over.
        g_origin = Origin{kMapScreen, map.number, map.tutorial};
        request.kind = Request::kMission;
        request.path = map.campaign.path;
        request.index = i;
        request.setup.difficulty = g_difficulty;
    } else if (Hit(map.back.rect, x, y)) {
        HAL::Audio::Play(kClickSoundCampaigns);
        Open(leave);
    } else if (Hit(kCloseBox, x, y)) {
        request.kind = Request::kQuit;
    }
}

void DrawMap(SDL_Renderer* renderer, const Pointer& pointer) {
    const Map& map = TheMap();
    const Theme& theme = map.theme;
    DrawBackground(renderer, theme);
    const int32_t count = int32_t(map.campaign.members.size());
    const int32_t standard = map.loaded ? Scenario::CampaignNumber(map.campaign) : 0;
    // The title's id follows those of the scenarios: standard campaign 2 with 7 members has its
    // labels at 34959 to 34965 and its title at 34966. Other campaigns show the names from their
    // own file.
    const std::string title =
        standard > 0 ? Core::Strings::Get(34899 + 30 * standard + count) : ShownName(map.campaign.name);
    if (map.number == 8) {
        DrawPanelText(renderer, 1, {25, 4, 750, 200}, title, 1, 0, false, kBlackInk, 0, 0);
        DrawPanelText(renderer, 6, {245, 33, 300, 200}, Core::Strings::Get(35147), 1, 0, false, kBlackInk, 0, 0);
        DrawPanelText(renderer, 6, {4, 515, 283, 80}, Core::Strings::Get(36167), 0, 0, true, kBlackInk, 0, 0);
    } else {
        DrawPanelText(renderer, 1, {25, 12, 750, 37}, title, 1, 0, false, TextInk(theme), 0, 0);
    }
    const int32_t hovered = MapSlotAt(map, pointer.x, pointer.y);
    const int32_t slots = std::min(map.unlocked, int32_t(map.layout.size()));
    const Ink label_ink = map.number == 1 || map.number == 3
                              ? Ink{1, {0, 0, 0, 255}, {227, 212, 182, 255}}
                              : Ink{0, {0, 0, 0, 255}, {0, 0, 0, 255}};
    for (int32_t m = 0; m < slots; ++m) {
        const LayoutEntry& e = map.layout[size_t(m)];
        if (e.x < 0) continue;
        const bool won = size_t(m) < map.won.size() && map.won[size_t(m)];
        // On the tutorial map the lit picture marks a scenario already won; on the others it
        // follows the pointer.
        const bool lit = map.number == 8 ? won : m == hovered;
        DrawFrame(renderer, theme, lit ? 4 * m + 2 : 4 * m + 1, e.x, e.y);
        const std::string label = standard > 0 && m < count ? Core::Strings::Get(34899 + 30 * standard + m)
                                  : m < count                ? ShownName(map.campaign.members[size_t(m)].name)
                                                             : std::string();
        DrawPanelText(renderer, kLabelFont, LabelCampaigns(e), label, 1, 0, true, label_ink, 0, 0);
    }
    DrawFocused(renderer, theme, map.back, pointer);
    DrawCloseBox(renderer, theme, pointer.held && Hit(kCloseBox, pointer.x, pointer.y));
    // Drawn last so that the opened list covers the places, labels and buttons beneath it.
    if (map.number != 8) {
        DrawPanelText(renderer, 0, {602, 420, 190, 20}, Core::Strings::Get(11215), 0, 0, false, TextInk(theme), 0, 0);
        DrawDropDown(renderer, theme, map.difficulty, pointer.x, pointer.y, pointer.held, 600);
    }
}

// Drops the book's theme and layout too, so InitBook must run again before the book shows its
// slots.
void ResetCampaigns() {
    TheBook() = Book{};
    TheMap() = Map{};
    g_difficulty = 3;
    g_origin = Origin{};
}

} // namespace Screens::Campaigns

namespace Screens {

namespace Campaigns {
// Filled by MapEvent when a scenario is started and emptied by ResetCampaigns.
Origin g_origin;
} // namespace Campaigns

void OpenCampaignMap(int32_t campaign, bool tutorial) {
    // Comes before the screen number changes, so the map is not shown with an earlier campaign's
    // data.
    Campaigns::PrepareMap(campaign, tutorial);
    S().screen = kMapScreen;
    HAL::TextInput::Want(HAL::TextInput::Kind::None);
}

} // namespace Screens
