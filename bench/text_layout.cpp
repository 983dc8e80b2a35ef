// Laying out and drawing a 2,000-character boxed paragraph every frame. Each iteration
// sets one of two texts that differ in their last character (so the label wraps, shrinks
// and rebuilds its quads in full), then draws the frame on the OpenGL layer and waits for
// it. The font is the content font, DejaVu Sans, at 20 points through SDL_ttf; its glyphs
// are rendered before the loop, as in a running game. Run under Xvfb (or a display).

#include <benchmark/benchmark.h>

#include <SDL_ttf.h>

#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/Font.h"
#include "core/PartialRedraw.h"
#include "core/RenderDevice.h"
#include "ui/Text.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr size_t kCharacters = 2000;
const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

std::wstring Paragraph(wchar_t last) {
    static const wchar_t* words[] = {L"the",   L"quarry",  L"village", L"stones",      L"^^FFD700gold",
                                     L"row",   L"matches", L"three",   L"of",          L"a",
                                     L"kind,", L"builds",  L"walls",   L"^^FFFFFFand", L"bridges."};
    std::wstring text;
    for (size_t i = 0; text.size() < kCharacters - 1; ++i) {
        text += words[i % (sizeof words / sizeof *words)];
        text += L' ';
    }
    text.resize(kCharacters - 1);
    text.push_back(last);
    return text;
}

void BM_BoxedParagraphPerFrame(benchmark::State& state) {
    Core::RenderDeviceParams params;
    params.title = "text layout";
    params.width = kWidth;
    params.height = kHeight;
    params.vsync = false;
    if (!Core::InitRenderDevice(params) || TTF_Init() != 0) {
        state.SkipWithError("no render device or SDL_ttf");
        return;
    }
    Core::SetPartialRedraw(false);  // every frame drawn whole: the drawing is measured
    Core::SetProjectionTransform(glm::ortho(0.0f, float(kWidth), float(kHeight), 0.0f, -100.0f, 100.0f));
    {
        auto font = std::make_shared<Core::Font>("bench", kFontFile);
        if (!font->LoadTrueType(20, 2, 0, 0)) {
            state.SkipWithError("cannot open the DejaVu font");
        } else {
            const std::wstring texts[2] = {Paragraph(L'x'), Paragraph(L'y')};
            font->GetTextWidth(texts[0] + texts[1]);  // glyphs into the texture, pairs kerned

            auto label = std::make_shared<Core::CText>();
            label->SetFont(font);
            label->SetWidth(700);
            label->SetHeight(500);
            label->SetPosition({kWidth / 2.0f, kHeight / 2.0f});
            label->Update(0.0f);
            size_t frame = 0;
            std::vector<std::uint8_t> pixel;
            for (auto _ : state) {
                label->SetText(texts[frame++ & 1]);
                Core::BeginRender(nullptr);
                Core::ClearRender(0, 0, 0, 255);
                label->Render();
                Core::EndRender();
                Core::ReadRenderPixels(kWidth / 2, kHeight / 2, 1, 1, pixel);  // waits for the frame
                benchmark::DoNotOptimize(pixel.data());
            }
            state.SetItemsProcessed(state.iterations() * kCharacters);
            state.counters["glyphs"] = static_cast<double>(label->GetGlyphs().size());
            state.counters["scale"] = label->GetLayoutScale();
        }
    }
    TTF_Quit();
    Core::ShutdownRenderDevice();
}
BENCHMARK(BM_BoxedParagraphPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
