#pragma once
// Random helpers over the game's 15-bit generator (Core::Rand, 0..32767). The percent
// chance (RandomChance) lives with the settings (app/Setting.h).

// rand() / 32767 x (b - a) + a in single precision; both ends can be returned.
float RandomFloat(float a, float b);

// rand() % (n + 1): 0..n for n >= 0. n below 0 gives 0 (and draws nothing).
int RandomIndex(int n);

// a + rand() % (b - a + 1): a..b, both ends included. b below a gives a (and draws nothing).
int RandomRange(int a, int b);
