#pragma once
// The settings file's record format: the profile block (count, profile records, current
// name) used by the settings file "Setting" (after the u32 version 76) and by the last section
// of "gamedata.bin".

#include <cstddef>
#include <string>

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

// Reads a profile block. Complete: profiles and name replaced. Truncated: the data were cut
// or damaged after whole records (a count, a list or a string that claims more than the bytes
// hold); every whole record before the fault is stored (the current name is kept when it
// names one of them, else the first kept profile becomes current). Damaged (no whole record):
// nothing changed.
ProfileReadResult ReadProfileBlock(Core::CDataInputStream& in, Setting::ProfileMap& profiles,
                                   std::wstring& currentName);
