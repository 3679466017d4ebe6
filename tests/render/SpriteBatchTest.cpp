/*
 * Checks that a sprite batch may reorder what it is given without changing the picture, and that
 * it leaves out what lies outside its area. In the queued mode Begin sets the area, QueueCopy and
 * QueueStep collect the work, and Draw sends it. In the direct mode Copy is followed by Flush.
 * TakeRuns hands out the number of runs counted so far and starts again, so it is called once
 * before each measured pass to drop older counts.
 */
#include "render/SpriteBatch.h"
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using fm_test::Picture;

// Owns the textures it makes: Solid records each one in made, and they live until the end of the
// test.
class SpriteBatchTest : public fm_test::SdlWindow {
protected:
    SDL_Texture* Solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        SDL_Texture* t = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 8, 8);
        EXPECT_NE(t, nullptr);
        // ABGR8888 names the channels from the highest byte down, so alpha goes to bits 24 to 31
        // and red to the lowest eight.
        const std::vector<uint32_t> pixels(64, uint32_t(a) << 24 | uint32_t(b) << 16 | uint32_t(g) << 8 | r);
        SDL_UpdateTexture(t, nullptr, pixels.data(), 8 * 4);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        made.push_back(t);
        return t;
    }
    void TearDown() override {
        // SDL frees a renderer's textures together with the renderer, so these go before the base
        // class takes the window down.
        for (SDL_Texture* t : made) SDL_DestroyTexture(t);
        fm_test::SdlWindow::TearDown();
    }
    std::vector<SDL_Texture*> made;
};

struct Quad {
    int texture;  // -1: the green box step
    SDL_FRect dst;
};

void GreenBox(SDL_Renderer* sdl, const void* what) {
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    // The box is translucent, so drawing it before or after an overlapping quad gives different
    // colours and a wrong order shows.
    SDL_SetRenderDrawColor(sdl, 0, 255, 0, 160);
    SDL_RenderFillRectF(sdl, static_cast<const SDL_FRect*>(what));
}

// Quads of two translucent textures, some far apart and some over one another, and a step between:
// the reordered pass draws the picture drawn in turn, in fewer runs.
TEST_F(SpriteBatchTest, ReorderedRunsDrawThePictureDrawnInTurn) {
    OpenFrame(320, 64);
    SDL_Texture* textures[2] = {Solid(255, 0, 0, 200), Solid(0, 0, 255, 200)};
    const SDL_Rect src{0, 0, 8, 8};
    const std::vector<Quad> quads = {{0, {0, 0, 8, 8}},   {1, {100, 0, 8, 8}}, {0, {200, 0, 8, 8}},
                                     {1, {2, 2, 8, 8}},   {0, {4, 4, 8, 8}},   {-1, {6, 6, 4, 4}},
                                     {0, {7, 7, 8, 8}},   {1, {104, 3, 8, 8}}, {0, {300, 40, 16, 16}},
                                     {1, {298, 38, 4, 30}}};
    const auto draw = [&](bool reordered) {
        SDL_SetRenderTarget(win.renderer, win.game_frame);
        SDL_SetRenderDrawColor(win.renderer, 30, 30, 30, 255);
        SDL_RenderClear(win.renderer);
        Rendering::SpriteBatch::TakeRuns();
        if (reordered) Rendering::SpriteBatch::Begin(SDL_FRect{0, 0, 320, 64});
        // The loop takes references on purpose: QueueStep receives the address of q.dst, which is
        // read again when Draw runs the step. The address has to point into the vector, as a loop
        // copy would be gone by then.
        for (const Quad& q : quads) {
            if (q.texture < 0) {
                if (reordered) Rendering::SpriteBatch::QueueStep(q.dst, &GreenBox, &q.dst);
                else Rendering::SpriteBatch::Flush(win.renderer), GreenBox(win.renderer, &q.dst);
            } else if (reordered) {
                Rendering::SpriteBatch::QueueCopy(textures[q.texture], src, q.dst, q.texture == 1);
            } else {
                Rendering::SpriteBatch::Copy(win.renderer, textures[q.texture], src, q.dst, q.texture == 1);
                Rendering::SpriteBatch::Flush(win.renderer);
            }
        }
        if (reordered) Rendering::SpriteBatch::Draw(win.renderer);
        const int32_t runs = Rendering::SpriteBatch::TakeRuns();
        return std::pair{GameFrame(), runs};
    };
    const auto [in_turn, one_each] = draw(false);
    const auto [reordered, runs] = draw(true);
    // Nine of the ten entries are textured and each is flushed alone; the box is drawn by a direct
    // call in this pass.
    EXPECT_EQ(one_each, 9);
    EXPECT_EQ(runs, 5);
    ASSERT_EQ(reordered.pixels.size(), in_turn.pixels.size());
    size_t differ = 0;
    for (size_t i = 0; i < in_turn.pixels.size(); ++i) differ += reordered.pixels[i] != in_turn.pixels[i];
    EXPECT_EQ(differ, 0u);
    // The later red quad lies over the blue one over the first red; the box over them, red over it.
    EXPECT_NE(in_turn.At(5, 5), in_turn.At(3, 3));
    // Pixel (3, 3) has the first red quad and the blue one, (5, 5) adds the red quad from (4, 4),
    // and (6, 6) adds the box. Three different colours show that the overlaps depend on order, so
    // the equality above is a real test.
    EXPECT_NE(in_turn.At(6, 6), in_turn.At(5, 5));
}

// Quads across each edge of the pass's area are drawn; those wholly past it are not sent at all.
TEST_F(SpriteBatchTest, QuadsWhollyOutsideTheAreaAreDroppedAndThoseAcrossItsEdgesKept) {
    OpenFrame(320, 64);
    SDL_Texture* red = Solid(255, 0, 0, 255);
    SDL_Texture* blue = Solid(0, 0, 255, 255);
    const SDL_Rect src{0, 0, 8, 8};
    // Each quad keeps a strip inside the area: the one from x = -6 covers columns 0 and 1, the one
    // from 316 columns 316 to 319.
    const SDL_FRect across[] = {{-6, 10, 8, 8}, {316, 20, 8, 8}, {40, -7, 8, 8}, {80, 60, 8, 8}};
    const SDL_FRect outside[] = {{-20, 10, 8, 8}, {330, 20, 8, 8}, {40, -30, 8, 8}, {80, 80, 8, 8}};
    SDL_SetRenderTarget(win.renderer, win.game_frame);
    SDL_SetRenderDrawColor(win.renderer, 30, 30, 30, 255);
    SDL_RenderClear(win.renderer);
    Rendering::SpriteBatch::TakeRuns();
    Rendering::SpriteBatch::Begin(SDL_FRect{0, 0, 320, 64});
    for (const SDL_FRect& d : across) Rendering::SpriteBatch::QueueCopy(red, src, d, false);
    // The outside quads use another texture, which could not share the red run. One kept by
    // mistake would raise the count to 2 even though it leaves no pixel in the frame.
    for (const SDL_FRect& d : outside) Rendering::SpriteBatch::QueueCopy(blue, src, d, false);
    Rendering::SpriteBatch::Draw(win.renderer);
    EXPECT_EQ(Rendering::SpriteBatch::TakeRuns(), 1);  // the red quads' run alone
    const Picture p = GameFrame();
    const uint32_t r = fm_test::Argb(255, 0, 0);
    EXPECT_EQ(p.At(0, 12), r);
    EXPECT_EQ(p.At(319, 22), r);
    EXPECT_EQ(p.At(42, 0), r);
    EXPECT_EQ(p.At(82, 63), r);
}

} // namespace
