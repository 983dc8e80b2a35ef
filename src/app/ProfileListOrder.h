#pragma once
// The player list's order number of a profile: its two spare words (SparePair) read as one
// unsigned 64-bit number, low word first, so the settings file keeps them as it always did.
// 0 for the unnamed profile and for profiles saved before numbers were given; Setting::AddUser
// gives a new player the highest number held plus 1, and the change-player screen lists the
// highest first.

#include <cstdint>

#include "app/UserSetting.h"

inline uint64_t ProfileListOrder(const UserSetting& user) {
    return static_cast<uint64_t>(static_cast<uint32_t>(user.SparePair[0])) |
           (static_cast<uint64_t>(static_cast<uint32_t>(user.SparePair[1])) << 32);
}

inline void SetProfileListOrder(UserSetting& user, uint64_t order) {
    user.SparePair[0] = static_cast<int32_t>(static_cast<uint32_t>(order & 0xFFFFFFFFu));
    user.SparePair[1] = static_cast<int32_t>(static_cast<uint32_t>(order >> 32));
}
