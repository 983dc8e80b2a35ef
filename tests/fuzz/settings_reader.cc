// Reads arbitrary bytes as a settings file (after the version number) into a profile map.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/DataStream.h"
#include "app/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Core::CDataInputStream in;
  in.OpenMemory(std::string(reinterpret_cast<const char*>(data), size));
  if (in.ReadUInt32() != Setting::kFileVersion) return 0;
  Setting::ProfileMap profiles{{L"before", UserSetting{}}};
  std::wstring current = L"before";
  const ProfileLimits limits{8};
  const ProfileReadResult r = ReadProfileBlock(in, profiles, current, limits);
  if (r == ProfileReadResult::Damaged && (profiles.size() != 1 || current != L"before")) __builtin_trap();
  // A block read whole ends where the data ends: a count read wrong must not leave the
  // records after it unread (profiles that vanish) or take the current name from them.
  if (r == ProfileReadResult::Complete && (in.Remaining() != 0 || in.Failed())) __builtin_trap();
  if (r != ProfileReadResult::Damaged) {
    // Whatever was kept names its current player and holds only values a profile can hold.
    if (r != ProfileReadResult::Complete && profiles.find(current) == profiles.end()) __builtin_trap();
    std::vector<std::string> lines;
    for (const auto& [name, user] : profiles) {
      UserSetting copy = user;
      if (BoundProfileValues(copy, limits, lines) != 0) __builtin_trap();
    }
  }
  // What was read can be written again.
  Core::CDataOutputStream out;
  out.OpenMemory();
  WriteProfileBlock(out, profiles, current);
  return 0;
}
