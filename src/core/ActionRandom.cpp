#include "core/ActionRandom.h"

#include "core/Random.h"

float RandomFloat(float a, float b) {
    const float fraction = static_cast<float>(Core::Rand()) / static_cast<float>(Core::kRandMax);
    return fraction * (b - a) + a;
}

int RandomIndex(int n) {
    if (n < 0) return 0;  // rand() % 0 would divide by zero
    return Core::Rand() % (n + 1);
}

int RandomRange(int a, int b) {
    if (b < a) return a;  // an empty range would divide by zero or wrap
    const long long span = static_cast<long long>(b) - a + 1;
    return static_cast<int>(a + Core::Rand() % span);
}
