// Whether the GL renderer of the headless fixture takes the custom blend modes the world passes compose
// (the fog layer, the stipple patterns, sprite silhouettes): each mode is set, drawn with and read back.
#include "tests/SdlWindow.h"

#include <gtest/gtest.h>

namespace {

using fm_test::Argb;

struct Mode {
    const char* name;
    SDL_BlendMode mode;
};

// Keeps the destination colour and sets its alpha to destination alpha * source alpha; the source
// colour has no effect.
SDL_BlendMode MultiplyAlpha() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDFACTOR_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}
// Keeps the destination colour and multiplies its alpha by (1 - source alpha), so an opaque source
// leaves nothing and a clear one changes nothing.
SDL_BlendMode Erase() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ZERO,
                                      SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
}
// Replaces the colour by source colour * destination alpha and leaves the destination alpha as it
// was, so empty parts of the layer turn black but stay transparent.
SDL_BlendMode Tint() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_DST_ALPHA, SDL_BLENDFACTOR_ZERO, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE, SDL_BLENDOPERATION_ADD);
}

// Holds a 4 x 4 layer to blend into and one source texture. A test calls Fill, which makes the
// layer the render target, then draws over the whole layer with the mode in question, then reads
// the layer back.
class BlendProbe : public fm_test::SdlWindow {
protected:
    void SetUp() override {
        // The base set-up has to come first, since Open and the texture below need the fixture's
        // window.
        fm_test::SdlWindow::SetUp();
        Open(16, 16);
        layer = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 4, 4);
        ASSERT_NE(layer, nullptr);
    }
    void TearDown() override {
        // The textures belong to the fixture's renderer, so they go before the base class takes
        // its window down.
        if (layer) SDL_DestroyTexture(layer);
        if (source) SDL_DestroyTexture(source);
        fm_test::SdlWindow::TearDown();
    }

    // The layer filled with one colour, unblended.
    void Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        // The layer stays the target after the call; the copies and fills that the tests make next
        // rely on that.
        SDL_SetRenderTarget(win.renderer, layer);
        SDL_SetRenderDrawBlendMode(win.renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(win.renderer, r, g, b, a);
        SDL_RenderClear(win.renderer);
    }

    // A 4 x 4 static texture of one colour.
    SDL_Texture* Source(uint32_t argb) {
        // One source is kept at a time: a pointer returned earlier is dead after the next call.
        if (source) SDL_DestroyTexture(source);
        source = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 4, 4);
        std::vector<uint32_t> px(16, argb);
        SDL_UpdateTexture(source, nullptr, px.data(), 16);
        return source;
    }

    // Compares the four channels one by one and allows a difference of 2 in each, because blending
    // in the renderer may round differently from the integer sums in the tests.
    static void ExpectNear(uint32_t got, uint32_t want) {
        for (int shift : {0, 8, 16, 24})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 2) << std::hex << got << " want " << want;
    }

    SDL_Texture* layer = nullptr;
    SDL_Texture* source = nullptr;
};

TEST_F(BlendProbe, TheOffscreenGlRendererTakesTheComposedModes) {
    for (const Mode m : {Mode{"multiply alpha", MultiplyAlpha()}, Mode{"erase", Erase()}, Mode{"tint", Tint()}}) {
        SCOPED_TRACE(m.name);
        EXPECT_EQ(SDL_SetTextureBlendMode(Source(Argb(1, 2, 3)), m.mode), 0) << SDL_GetError();
        EXPECT_EQ(SDL_SetRenderDrawBlendMode(win.renderer, m.mode), 0) << SDL_GetError();
    }
    // The loop leaves the tint mode set on the renderer, so ordinary blending is put back.
    SDL_SetRenderDrawBlendMode(win.renderer, SDL_BLENDMODE_BLEND);
}

TEST_F(BlendProbe, MultiplyAlphaKeepsTheLayerColourAndScalesItsAlpha) {
    Fill(10, 20, 30, 200);
    SDL_Texture* pattern = Source(Argb(250, 250, 250, 128));
    ASSERT_EQ(SDL_SetTextureBlendMode(pattern, MultiplyAlpha()), 0);
    SDL_RenderCopy(win.renderer, pattern, nullptr, nullptr);
    // The alpha wanted is 200 * 128 / 255 = 100, with the layer's own colour and no trace of the
    // pattern's 250.
    ExpectNear(Read(layer).At(1, 1), Argb(10, 20, 30, 200 * 128 / 255));
}

TEST_F(BlendProbe, EraseCutsTheShapeOutOfTheLayer) {
    // Alpha 255 must leave 0, and alpha 64 must leave 200 - 50 = 150.
    for (const auto& [alpha, left] : {std::pair{255, 0}, {64, 200 - 200 * 64 / 255}}) {
        SCOPED_TRACE(alpha);
        Fill(10, 20, 30, 200);
        SDL_Texture* shape = Source(Argb(0, 0, 0, uint8_t(alpha)));
        ASSERT_EQ(SDL_SetTextureBlendMode(shape, Erase()), 0);
        SDL_RenderCopy(win.renderer, shape, nullptr, nullptr);
        const uint32_t got = Read(layer).At(2, 2);
        EXPECT_NEAR(int(got >> 24), left, 2);
        // Where nothing is left only the alpha matters, so the colour is compared for the partial
        // cut alone.
        if (left) ExpectNear(got, Argb(10, 20, 30, uint8_t(left)));
    }
}

TEST_F(BlendProbe, TintPaintsTheDrawColourWhereTheLayerHasCoverage) {
    Fill(0, 0, 0, 200);
    // A filled rectangle uses the renderer's draw blend mode, not a texture's, so the mode is set
    // there. Red becomes 255 * 200 / 255 = 200 and green 100 * 200 / 255 = 78.
    ASSERT_EQ(SDL_SetRenderDrawBlendMode(win.renderer, Tint()), 0);
    SDL_SetRenderDrawColor(win.renderer, 255, 100, 0, 255);
    SDL_RenderFillRect(win.renderer, nullptr);
    SDL_SetRenderDrawBlendMode(win.renderer, SDL_BLENDMODE_BLEND);
    ExpectNear(Read(layer).At(0, 3), Argb(200, 100 * 200 / 255, 0, 200));
}

} // namespace
