// Reads arbitrary bytes as "gamedata.bin".
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DataStream.h"
#include "app/GameDatabase.h"

// Loads the input into a fresh database and traps if a refused load leaves items, dialogs or a
// changed profile count; an accepted one goes on to lookups and a write to memory.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Core::CDataInputStream in;
  in.OpenMemory(std::string(reinterpret_cast<const char*>(data), size));
  GameDatabase db;
  Setting::ProfileMap profiles{{L"before", UserSetting{}}};
  std::wstring current = L"before";
  if (!db.Load(in, profiles, current)) {
    if (!db.Items.empty() || !db.Dialogs.empty() || profiles.size() != 1) __builtin_trap();
    return 0;
  }
  // The cast comes before the subtraction, so the ids run from -2 to 37 and include negative ones.
  for (size_t i = 0; i < 40; ++i) db.FindTribute(static_cast<int32_t>(i) - 2);
  Core::CDataOutputStream out;
  out.OpenMemory();
  db.Write(out, profiles, current);
  return 0;
}
