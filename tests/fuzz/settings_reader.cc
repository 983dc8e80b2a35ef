// Reads arbitrary bytes as a settings file (after the version number) into a profile map.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DataStream.h"
#include "app/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Core::CDataInputStream in;
  in.OpenMemory(std::string(reinterpret_cast<const char*>(data), size));
  if (in.ReadUInt32() != Setting::kFileVersion) return 0;
  Setting::ProfileMap profiles{{L"before", UserSetting{}}};
  std::wstring current = L"before";
  const ProfileReadResult r = ReadProfileBlock(in, profiles, current);
  if (r == ProfileReadResult::Damaged && (profiles.size() != 1 || current != L"before")) __builtin_trap();
  if (r == ProfileReadResult::Truncated && profiles.find(current) == profiles.end()) __builtin_trap();
  // What was read can be written again.
  Core::CDataOutputStream out;
  out.OpenMemory();
  WriteProfileBlock(out, profiles, current);
  return 0;
}
