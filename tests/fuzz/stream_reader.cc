// Drives the data stream reader with arbitrary bytes: the first byte of each step picks the
// item to read, so every typed read meets damaged, cut and oversized data.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/DataStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Core::CDataInputStream in;
  in.OpenMemory(std::string(reinterpret_cast<const char*>(data), size));
  std::string s;
  std::wstring w;
  for (int step = 0; step < 4096 && !in.Failed(); ++step) {
    switch (in.ReadUInt8() % 8) {
      case 0: in.ReadUInt16(); break;
      case 1: in.ReadUInt32(); break;
      case 2: in.ReadVarint(); break;
      case 3: in.ReadString(s); break;
      case 4: in.ReadWString(w); break;
      case 5: in.Skip(in.ReadUInt8()); break;
      case 6: {
        uint32_t count;
        if (in.ReadCount(count, 1 + in.ReadUInt8() % 16) && count > in.Remaining()) __builtin_trap();
        break;
      }
      default: in.ReadInt32(); break;
    }
  }
  // Whatever was read, the encodings written back read the same.
  Core::CDataOutputStream out;
  out.OpenMemory();
  out.WriteString(s);
  out.WriteWString(w);
  Core::CDataInputStream back;
  back.OpenMemory(out.Bytes());
  std::string s2;
  std::wstring w2;
  back.ReadString(s2);
  back.ReadWString(w2);
  if (s2 != s || w2 != w) __builtin_trap();
  return 0;
}
