#pragma once
// The settings file's record format: the profile block (count, profile records, current
// name) used by the settings file "Setting" (after the u32 version 76) and by the last section
// of "gamedata.bin".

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
// Reads a profile block. Complete: profiles and name replaced. Truncated: the whole records
// read are stored (the current name is kept when it names one of them, else the first kept
// profile becomes current). Damaged: nothing changed.
ProfileReadResult ReadProfileBlock(Core::CDataInputStream& in, Setting::ProfileMap& profiles,
                                   std::wstring& currentName);
