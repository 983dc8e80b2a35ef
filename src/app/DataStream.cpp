/*
 * Encodes and decodes typed items over a single virtual Read or Write, building integers with
 * shifts so the byte layout does not depend on the host. The input side holds its whole source in
 * bytes_ and walks it with pos_; callers may read on without checking and ask Failed or
 * Overclaimed afterwards. The output side appends to bytes_ until Close hands the block over.
 * Readers and writers form pairs, so a format change in one needs the same change in its partner.
 */
#include "app/DataStream.h"

#include <cerrno>
#include <cstring>

#include "core/WideString.h"
#include "platform/os/Path.h"

namespace Core {

// ---- typed reads ---------------------------------------------------------------------------

uint8_t IDataInputStream::ReadUInt8() {
    // This zero is the result when the read fails, because Read leaves alone the bytes it cannot
    // supply.
    uint8_t b = 0;
    Read(&b, 1);
    return b;
}

uint16_t IDataInputStream::ReadUInt16() {
    uint8_t b[2] = {0, 0};
    Read(b, 2);
    return static_cast<uint16_t>(b[0] | (b[1] << 8));
}

uint32_t IDataInputStream::ReadUInt32() {
    uint8_t b[4] = {0, 0, 0, 0};
    Read(b, 4);
    // Each byte is widened before its shift, since a plain byte promotes to signed int and could
    // overflow at 24. Bytes 78 56 34 12 (hex) give 0x12345678.
    return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) | (static_cast<uint32_t>(b[2]) << 16) |
           (static_cast<uint32_t>(b[3]) << 24);
}

uint32_t IDataInputStream::ReadVarint() {
    // Five bytes carry all 32 bits; a longer run is never written, so reading stops there and
    // a damaged file cannot keep the reader going.
    uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = 0;
        Read(&b, 1);
        // Groups of seven bits arrive lowest first: AC 02 (hex) gives 0x2C + (2 << 7) = 300.
        value |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) break;
    }
    return value;
}

void IDataInputStream::ReadString(std::string& out) {
    out.clear();
    uint64_t n = ReadVarint();
    if (n == 0) return;
    // A length beyond the end is cut to the bytes that are there; the read below then meets
    // the end, so the stream is failed exactly as with the full length.
    const uint64_t remaining = RemainingBytes();
    // With a stored length of 10 and 4 bytes left, have is 4, so the resize below is bounded by
    // the data and not by the stored length.
    const size_t have = static_cast<size_t>(n < remaining ? n : remaining);
    if (n > have) NoteOverclaim();
    out.resize(have);
    if (have) Read(out.data(), have);
    if (n > have) {
        uint8_t b;
        Read(&b, 1);
    }
}

void IDataInputStream::ReadWString(std::wstring& out) {
    out.clear();
    uint64_t n = ReadVarint();
    if (n == 0) return;
    // Counted in whole units of two bytes, so an odd last byte is left out here.
    const uint64_t remaining = RemainingBytes() / 2;
    const size_t have = static_cast<size_t>(n < remaining ? n : remaining);
    if (n > have) NoteOverclaim();
    std::u16string units;
    units.reserve(have);
    for (size_t i = 0; i < have; ++i) units.push_back(static_cast<char16_t>(ReadUInt16()));
    // A full unit is asked for because one odd byte may remain: with 3 units claimed and 5 bytes
    // left, two units are read and this call runs out on the fifth byte. A one-byte read would
    // succeed there and leave the stream unfailed.
    if (n > have) ReadUInt16();  // meets the end
    out = Utf16ToWide(units);
}

// ---- typed writes --------------------------------------------------------------------------

void IDataOutputStream::WriteUInt8(uint8_t v) { Write(&v, 1); }

void IDataOutputStream::WriteUInt16(uint16_t v) {
    WriteUInt8(static_cast<uint8_t>(v & 0xFF));
    WriteUInt8(static_cast<uint8_t>(v >> 8));
}

void IDataOutputStream::WriteUInt32(uint32_t v) {
    for (int i = 0; i < 4; ++i) WriteUInt8(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}

void IDataOutputStream::WriteVarint(uint32_t v) {
    // The high bit marks that more bytes follow. Zero skips the loop and still writes one byte,
    // and a full 32-bit value takes five.
    while (v >> 7) {
        WriteUInt8(static_cast<uint8_t>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    WriteUInt8(static_cast<uint8_t>(v));
}

void IDataOutputStream::WriteString(const std::string& s) {
    WriteVarint(static_cast<uint32_t>(s.size()));
    Write(s.data(), s.size());
}

void IDataOutputStream::WriteWString(const std::wstring& s) {
    // Converted before the length is written, because the count is in 16-bit units and can exceed
    // s.size() where wchar_t is wider.
    const std::u16string units = WideToUtf16(s);
    WriteVarint(static_cast<uint32_t>(units.size()));
    for (char16_t u : units) WriteUInt16(static_cast<uint16_t>(u));
}

// ---- input stream --------------------------------------------------------------------------

size_t CDataInputStream::Read(void* buffer, size_t n) {
    if (n == 0) return 0;
    // The result is n here too, so callers cannot detect the end from the return value; only the
    // failed flag tells.
    if (failed_ || !open_) {
        failed_ = true;
        return n;
    }
    // pos_ never passes the size (Rewind clamps it), so this subtraction cannot wrap.
    const size_t left = bytes_.size() - pos_;
    const size_t take = n < left ? n : left;
    std::memcpy(buffer, bytes_.data() + pos_, take);
    pos_ += take;
    if (take < n) failed_ = true;  // met the end: every later read yields nothing
    return n;
}

bool CDataInputStream::Open(const std::string& path) {
    bytes_.clear();
    pos_ = 0;
    ClearOverclaim();
    open_ = Os::ReadWholeFile(path, bytes_);
    failed_ = !open_;
    // Must follow the load, as the budget is computed from the size of bytes_.
    ResetMemoryBudget();
    return open_;
}

bool CDataInputStream::Open(const std::wstring& path) {
    std::string narrow;
    try {
        narrow = WideToUtf8(path);
    } catch (const std::exception&) {
        open_ = false;
        failed_ = true;
        return false;
    }
    return Open(narrow);
}

void CDataInputStream::OpenMemory(std::string bytes) {
    bytes_ = std::move(bytes);
    pos_ = 0;
    ClearOverclaim();
    open_ = true;
    failed_ = false;
    ResetMemoryBudget();
}

size_t CDataInputStream::Skip(size_t n) {
    size_t reads = 0;
    for (size_t i = 0; i < n; ++i) {
        // Tested before each read, so Skip(5) with 3 bytes left returns 4: three good reads and
        // the one that meets the end.
        if (failed_) break;
        uint8_t b;
        Read(&b, 1);
        ++reads;
    }
    return reads;
}

void CDataInputStream::Rewind(const Mark& mark) {
    // Clamped in case the mark was taken on longer data than is open now.
    pos_ = mark.pos < bytes_.size() ? mark.pos : bytes_.size();
    memoryBudget_ = mark.memoryBudget;
    failed_ = mark.failed || !open_;
    RestoreOverclaim(mark.overclaimed);
}

bool CDataInputStream::ReadCount(uint32_t& count, size_t minBytesEach, size_t memoryEach) {
    count = ReadUInt32();
    if (failed_) {
        count = 0;
        return false;
    }
    // Keeps the division below from dividing by zero.
    if (minBytesEach == 0) minBytesEach = 1;
    // Dividing avoids the overflow a product could have: with 100 bytes left and 8 per element, 12
    // passes and 13 is refused. A refusal does not set failed_, and the count's four bytes stay
    // consumed, so the caller must test the result.
    const bool fitsData = count <= Remaining() / minBytesEach;
    const bool fitsMemory = memoryEach == 0 || count <= memoryBudget_ / memoryEach;
    if (!fitsData || !fitsMemory) {
        NoteOverclaim();
        count = 0;
        return false;
    }
    memoryBudget_ -= uint64_t(count) * memoryEach;
    return true;
}

// ---- output stream -------------------------------------------------------------------------

CDataOutputStream::~CDataOutputStream() {
    if (open_) Close();
}

size_t CDataOutputStream::Write(const void* buffer, size_t n) {
    if (n) bytes_.append(static_cast<const char*>(buffer), n);
    return n;
}

void CDataOutputStream::Close() {
    if (!open_) return;
    // Cleared before the write, so a second Close or the destructor does not write again, even
    // after a failure.
    open_ = false;
    if (toFile_ && !Os::WriteFileAtomic(path_, bytes_.data(), bytes_.size())) {
        failed_ = true;
        error_ = errno;
    }
}

bool CDataOutputStream::Open(const std::string& path) {
    // Pending bytes go out under the old path before path_ and bytes_ are replaced.
    if (open_) Close();
    bytes_.clear();
    path_ = path;
    // The file is written on Close; here only its folder must exist.
    const size_t slash = path.find_last_of("/\\");
    // The slash is kept so that "/a.bin" checks "/" and not an empty name; a bare "a.bin" checks
    // the current folder.
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    open_ = !path.empty() && Os::PathExists(folder);
    toFile_ = open_;
    failed_ = !open_;
    error_ = open_ ? 0 : ENOENT;
    return open_;
}

bool CDataOutputStream::Open(const std::wstring& path) {
    try {
        return Open(WideToUtf8(path));
    } catch (const std::exception&) {
        open_ = false;
        failed_ = true;
        return false;
    }
}

void CDataOutputStream::OpenMemory() {
    if (open_) Close();
    bytes_.clear();
    path_.clear();
    open_ = true;
    toFile_ = false;
    failed_ = false;
}

size_t CDataOutputStream::Pad(size_t n) {
    for (size_t i = 0; i < n; ++i) WriteUInt8(0);
    return n;
}

std::shared_ptr<CDataInputStream> MakeDataInputStream() { return std::make_shared<CDataInputStream>(); }
std::shared_ptr<CDataOutputStream> MakeDataOutputStream() { return std::make_shared<CDataOutputStream>(); }

}  // namespace Core
