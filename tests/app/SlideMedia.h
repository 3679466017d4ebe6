// A campaign media folder of the test's own, made with the samples' writers: the test runs in
// <test folder>/game/run, where the slide player looks for ../assets/original/Campaign/media/.
#pragma once

#include "../TempFolder.h"
#include "tools/samples/PaletteWriter.h"
#include "tools/samples/SlpWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace slide_test {

namespace fs = std::filesystem;

inline Samples::Bytes RawDeflate(const Samples::Bytes& in) {
    z_stream z{};
    Samples::Bytes out;
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return out;
    out.resize(deflateBound(&z, uLong(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// Blend tables whose every entry is 100 + its level, after a header word, n bytes in all.
inline Samples::Bytes BlendStream(size_t n) {
    Samples::Bytes b(n, 0);
    for (size_t i = 4; i < n; ++i) b[i] = uint8_t(100 + ((i - 4) / 65536) % 20);
    return RawDeflate(b);
}

inline Samples::SlpPicture Solid(int32_t w, int32_t h, uint8_t colour) {
    Samples::SlpPicture p = Samples::BlankPicture(w, h, 0, 0);
    for (size_t i = 0; i < p.kind.size(); ++i) p.kind[i] = Samples::Pixel::Colour, p.value[i] = colour;
    return p;
}

template <class Base>
class MediaOn : public Base {
protected:
    fs::path before;
    fs::path media;

    void SetUp() override {
        Base::SetUp();
        before = fs::current_path();
        const fs::path game = fm_test::TestFolder() / "game";
        fs::create_directories(game / "run");
        media = game / "assets" / "original" / "Campaign" / "media";
        fs::create_directories(media);
        fs::current_path(game / "run");
    }
    void TearDown() override {
        fs::current_path(before);
        Base::TearDown();
    }

    void Put(const std::string& name, const Samples::Bytes& bytes) {
        std::ofstream(media / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    void Put(const std::string& name, const std::string& text) { Put(name, Samples::Bytes(text.begin(), text.end())); }

    // A show of its own background (N = 0) named `name`, or campaign N's: a palette of `colours` greys,
    // a background of index 3, the show's sheet of a 40 x 30 frame of index 7, and the script.
    void Show(const std::string& name, int32_t campaign, const std::string& script, int32_t colours = 256) {
        const std::string own = campaign ? "backgrd" + std::to_string(campaign) : name;
        Put(own + ".sin", "background1_files media\\back none\npalette_file art/grey\ntext_color1 9 8 7\n");
        std::vector<Samples::Rgb> grey;
        for (int32_t i = 0; i < colours; ++i) grey.push_back({uint8_t(i), uint8_t(i), uint8_t(i)});
        Put("grey.pal", Samples::JascPaletteText(grey));
        std::string reason;
        Put("back.slp", Samples::SlpBytes({Solid(800, 600, 3)}, reason));
        Put(campaign ? "cam" + std::to_string(campaign) + ".bln" : name + ".bln", BlendStream(4 + 1310720));
        Put(name + ".slp", Samples::SlpBytes({Solid(40, 30, 7)}, reason));
        Put(name + ".mm", script);
    }
};
using Media = MediaOn<::testing::Test>;

} // namespace slide_test
