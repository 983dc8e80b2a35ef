#include "app/UserSetting.h"

#include <algorithm>

int16_t UserSetting::ListEntry(int32_t key, int64_t index, int16_t fallback) const {
    auto it = Lists.find(key);
    if (it == Lists.end() || index < 0 || index >= static_cast<int64_t>(it->second.size())) return fallback;
    return it->second[static_cast<size_t>(index)];
}

bool UserSetting::SetListEntry(int32_t key, int64_t index, int16_t value) {
    auto it = Lists.find(key);
    if (it == Lists.end() || index < 0 || index >= static_cast<int64_t>(it->second.size())) return false;
    it->second[static_cast<size_t>(index)] = value;
    return true;
}

int32_t UserSetting::Resource(int32_t kind) const {
    if (kind < 0 || kind >= static_cast<int32_t>(Resources.size())) return 0;
    return Resources[static_cast<size_t>(kind)];
}

bool UserSetting::AddToResource(int32_t kind, int32_t amount) {
    if (kind < 0 || kind >= static_cast<int32_t>(Resources.size())) return false;
    // Summed wide and held at the ends of the counter's range: a gain never wraps a full
    // counter round to a debt, nor a payment a debt round to riches.
    const int64_t sum = int64_t{Resources[static_cast<size_t>(kind)]} + amount;
    Resources[static_cast<size_t>(kind)] = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
    return true;
}
