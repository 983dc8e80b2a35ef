#pragma once
// The settings file's record format: the profile block (count, profile records, current
// name) used by the settings file "Setting" (after the u32 version 76) and by the last section
// of "gamedata.bin".

#include <cstddef>
#include <string>
#include <vector>

#include "app/Setting.h"

namespace Core {
class CDataInputStream;
class IDataOutputStream;
}  // namespace Core

void WriteUserSetting(Core::IDataOutputStream& out, const UserSetting& user);
// Reads one record. False when the data ended inside it or a count is impossible for the
// bytes that remain (the record is then incomplete and must be discarded).
bool ReadUserSetting(Core::CDataInputStream& in, UserSetting& user);

void WriteProfileBlock(Core::IDataOutputStream& out, const Setting::ProfileMap& profiles,
                       const std::wstring& currentName);
// Bytes of the smallest possible record (every count 0, every string empty).
size_t MinimumUserSettingBytes();

// What a profile's values must lie within, from the game's own tables.
struct ProfileLimits {
    size_t tributes = 0;  // the game's tributes (0: unknown, any count from 0 up is held)
};

// Bounds the values no profile can hold (volumes outside 0..100, negative resource counts, a
// current tribute outside the tributes) to the new player's or the nearest held value, and
// appends one line for each to `lines`. Returns the number bounded.
size_t BoundProfileValues(UserSetting& user, const ProfileLimits& limits, std::vector<std::string>& lines);

// Reads a profile block, which must end where the data ends.
// Complete: every record and the current name read whole, nothing after them; profiles and
// name replaced.
// Bounded: as Complete, but values no profile can hold were bounded (BoundProfileValues,
// each logged).
// Truncated: the block was damaged (cut, a count, list or string that claims more than the
// bytes hold, a count that is wrong, bytes after the block): every record that reads whole
// from the first on is stored, whatever the count says, up to the first that does not; the
// current name is the one stored there when it names a recovered profile (else the one that
// a cut name begins, else the player listed first).
// Damaged (no whole record): nothing changed.
ProfileReadResult ReadProfileBlock(Core::CDataInputStream& in, Setting::ProfileMap& profiles, std::wstring& currentName,
                                   const ProfileLimits& limits = {});
