// Laying out a catalogue row's text (40 characters with bold and colour tags, wrapped in its
// box) against HarfBuzz alone shaping the same 40 characters with the same font, measured in
// the same run: laid out again (the row drawn in another frame: goal at most 0.5x the shaping,
// with no allocation), and laid out for the first time (a new text each call: goal at most 4x).
#include <benchmark/benchmark.h>
#include <hb.h>

#include "bench/support/CountAllocations.h"
#include "bench/support/Goals.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/font/TextLayout.h"
#include "engine/resources/Resources.h"

namespace {

constexpr const char* kRow =
    "<b>Accademia Carrara</b> \xC2\xB7 <color=#8A8A8A>2.4 km</color> \xC2\xB7 Art gallery";
constexpr const char* kShown = "Accademia Carrara \xC2\xB7 2.4 km \xC2\xB7 Art gallery";

engine::TextRequest RowRequest(std::string_view text) {
    engine::TextRequest r;
    r.text = text;
    r.richText = true;
    r.fontSize = 28;
    r.boxSize = {420, 80};
    r.vertical = engine::VerticalAlign::Middle;
    return r;
}

void BM_HarfBuzzShape(benchmark::State& state) {
    const auto file = engine::Resources::Find("Fonts/DejaVuSans.ttf");
    if (!file) {
        state.SkipWithError(file.error().c_str());
        return;
    }
    std::ifstream in(*file, std::ios::binary);
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                     HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    hb_font_set_scale(font, 28 * 64, 28 * 64);
    hb_buffer_t* buffer = hb_buffer_create();
    const std::string text = kShown;
    for (auto _ : state) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                           static_cast<int>(text.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        benchmark::DoNotOptimize(hb_buffer_get_glyph_positions(buffer, nullptr));
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}
BENCHMARK(BM_HarfBuzzShape);

void BM_LayoutAgain(benchmark::State& state) {
    const engine::TextRequest r = RowRequest(kRow);
    engine::TextLayout layout;
    engine::LayoutText(r, layout);
    if (layout.glyphs.size() != 33) state.SkipWithError("the row did not lay out");
    const long before = vireo::bench::Allocations();
    for (auto _ : state) {
        engine::LayoutText(r, layout);
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
    state.counters["allocs_per_layout"] =
        static_cast<double>(vireo::bench::Allocations() - before) /
        static_cast<double>(state.iterations());
}
BENCHMARK(BM_LayoutAgain);

void BM_LayoutNewText(benchmark::State& state) {
    // The same row with another distance each call: shaped and broken into lines anew.
    std::string text = kRow;
    const std::size_t digit = text.find("2.4");
    engine::TextLayout layout;
    unsigned n = 0;
    for (auto _ : state) {
        ++n;
        text[digit] = static_cast<char>('0' + n % 10);
        text[digit + 2] = static_cast<char>('0' + n / 10 % 10);
        text[text.size() - 1] = static_cast<char>('a' + n / 100 % 26);
        text[text.size() - 2] = static_cast<char>('a' + n / 2600 % 26);
        engine::LayoutText(RowRequest(text), layout);
        benchmark::DoNotOptimize(layout.glyphs.data());
    }
}
BENCHMARK(BM_LayoutNewText);

}  // namespace

int main(int argc, char** argv) {
    vireo::bench::Results r = vireo::bench::RunAll(argc, argv);
    vireo::bench::Goals goals(&r);
    goals.RatioAtMost("a row's text laid out again / HarfBuzz shaping it", "BM_LayoutAgain",
                      "BM_HarfBuzzShape", 0.5);
    goals.CounterAtMost("allocations per repeated layout", "BM_LayoutAgain", "allocs_per_layout",
                        0);
    goals.RatioAtMost("a new row's text laid out / HarfBuzz shaping it", "BM_LayoutNewText",
                      "BM_HarfBuzzShape", 4.0);
    return goals.Finish();
}
