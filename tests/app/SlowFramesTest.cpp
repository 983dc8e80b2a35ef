// The title's slow frames: the highest rate asked for in a frame holds for the frames after
// it and is forgotten then, and any input within a second keeps the display's rate; through
// the event pump, what counts as input.
#include <gtest/gtest.h>

#include <SDL.h>

#include "app/EventPump.h"
#include "app/SlowFrames.h"

namespace {

TEST(SlowFrames, TheAskHoldsForOneFrameAndOnlyWhileThePlayerIsIdle) {
    SlowFrames::Reset();
    EXPECT_EQ(SlowFrames::Take(), 0);
    SlowFrames::Ask(24);
    SlowFrames::Ask(30);
    SlowFrames::Ask(20);
    EXPECT_EQ(SlowFrames::Take(), 30);
    EXPECT_EQ(SlowFrames::Take(), 0) << "the ask outlived its frame";
    // No input yet: idle from the start.
    EXPECT_EQ(SlowFrames::RateFor(24, 500), 24);
    EXPECT_EQ(SlowFrames::RateFor(0, 500), 0);
    SlowFrames::NoteInput(10000);
    struct Case {
        std::uint32_t at;
        int rate;
    };
    for (const Case c : {Case{10000, 0}, Case{10999, 0}, Case{11000, 24}, Case{60000, 24}})
        EXPECT_EQ(SlowFrames::RateFor(24, c.at), c.rate) << c.at;
    // Across the tick counter's wrap.
    SlowFrames::NoteInput(0xFFFFFF00u);
    EXPECT_EQ(SlowFrames::RateFor(24, 100), 0);
    EXPECT_EQ(SlowFrames::RateFor(24, 800), 24);
    SlowFrames::Reset();
}

TEST(SlowFrames, ThePlayersEventsCountAsInputAndOthersDoNot) {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    for (const Uint32 type : {Uint32(SDL_MOUSEMOTION), Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_KEYDOWN),
                              Uint32(SDL_MOUSEWHEEL), Uint32(SDL_WINDOWEVENT), Uint32(SDL_USEREVENT + 1)}) {
        SlowFrames::Reset();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
        const std::uint32_t now = SDL_GetTicks();
        PollEvents();
        const bool input = type != SDL_WINDOWEVENT && type != SDL_USEREVENT + 1;
        EXPECT_EQ(SlowFrames::RateFor(24, now + 10), input ? 0 : 24) << type;
    }
    SlowFrames::Reset();
    SDL_Quit();
}

}  // namespace
