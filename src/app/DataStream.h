#pragma once
// Binary data streams: every binary file of the game (the game database "gamedata.bin" and
// the settings file "Setting") is a plain sequence of the items these streams read and write:
// u8, little-endian u16 and u32, variable-length unsigned integers, byte strings (varint byte
// length + bytes) and wide strings (varint unit count + 16-bit little-endian units, surrogate
// pairs above U+FFFF).
//
// End-of-file rule: a read past the end yields zeros (an item cut by the end keeps the bytes
// that were there with zeros above them); once the end has been met every later read yields
// 0 and every later string is empty. Nothing is thrown.
//
// Damaged files: the input stream knows how many bytes remain, so readers check every count
// and length against it (ReadCount) before they size a container, and a string whose stored
// length runs past the end is cut to the bytes that are there.
//
// Output is collected in memory and written with Os::WriteFileAtomic when the stream is closed
// (Close, or destruction), so an interrupted save never leaves a half-written file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Core {

class CInputStream {
public:
    virtual size_t Read(void* buffer, size_t n) = 0;

protected:
    ~CInputStream() = default;
};

class COutputStream {
public:
    virtual size_t Write(const void* buffer, size_t n) = 0;

protected:
    ~COutputStream() = default;
};

// The typed reads, built on Read alone.
class IDataInputStream {
public:
    virtual size_t Read(void* buffer, size_t n) = 0;

    uint8_t ReadUInt8();
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }
    // At most five bytes are read; a fifth byte contributes its low four bits.
    uint32_t ReadVarint();
    void ReadString(std::string& out);
    // Units are 16-bit; a surrogate pair becomes one code point.
    void ReadWString(std::wstring& out);
    // True once a string length or a count claimed more than the bytes that remained: the
    // data is damaged (a lying length), not merely read to its end.
    bool Overclaimed() const { return overclaimed_; }

protected:
    ~IDataInputStream() = default;
    void NoteOverclaim() { overclaimed_ = true; }
    void ClearOverclaim() { overclaimed_ = false; }
    void RestoreOverclaim(bool overclaimed) { overclaimed_ = overclaimed; }
    // How many bytes may still come (readers cap string lengths with it).
    virtual uint64_t RemainingBytes() const = 0;

private:
    bool overclaimed_ = false;
};

// The typed writes, built on Write alone.
class IDataOutputStream {
public:
    virtual size_t Write(const void* buffer, size_t n) = 0;

    void WriteUInt8(uint8_t v);
    void WriteUInt16(uint16_t v);
    void WriteUInt32(uint32_t v);
    void WriteInt32(int32_t v) { WriteUInt32(static_cast<uint32_t>(v)); }
    void WriteVarint(uint32_t v);
    void WriteString(const std::string& s);
    void WriteWString(const std::wstring& s);

protected:
    ~IDataOutputStream() = default;
};

class CDataInputStream final : public IDataInputStream, public CInputStream {
public:
    CDataInputStream() = default;
    CDataInputStream(const CDataInputStream&) = delete;
    CDataInputStream& operator=(const CDataInputStream&) = delete;

    // Reads up to n bytes (zero-filling nothing itself) and returns n, the number asked for.
    size_t Read(void* buffer, size_t n) override;
    // Opens a file for reading (through Os::ResolvePath). True when it could be read.
    bool Open(const std::wstring& path);
    bool Open(const std::string& path);
    // Reads from a block of bytes held in memory instead of a file.
    void OpenMemory(std::string bytes);
    // Reads and drops single bytes, at most n; stops once the end has been met. Returns the
    // number of reads made (a read that meets the end counts).
    size_t Skip(size_t n);

    bool IsOpen() const { return open_; }
    // True once a read has met the end of the data (or the open failed).
    bool Failed() const { return failed_; }
    uint64_t Remaining() const { return failed_ ? 0 : bytes_.size() - pos_; }
    // Reads a u32 count whose elements take at least minBytesEach bytes each in the data and
    // memoryEach bytes each in memory. False (count 0) when the count cannot fit in the bytes
    // that remain, or when its elements would take the memory budget past its end
    // (Overclaimed then holds), or when the data ended before the count. The budget, set when
    // the data is opened, is kMemoryPerByte times the data's size plus kMemorySlack, and every
    // count read draws on it, so what a reader builds stays in proportion to the data however
    // the counts lie (an empty string is one byte of data and a whole string object in memory).
    bool ReadCount(uint32_t& count, size_t minBytesEach, size_t memoryEach = 0);
    uint64_t MemoryBudgetLeft() const { return memoryBudget_; }
    // A place in the data and the reader's state there, for a reader that tries a reading
    // and takes it back (Rewind returns to it: position, end and overclaim flags, budget).
    struct Mark {
        size_t pos = 0;
        uint64_t memoryBudget = 0;
        bool failed = false;
        bool overclaimed = false;
    };
    Mark Tell() const { return Mark{pos_, memoryBudget_, failed_, Overclaimed()}; }
    void Rewind(const Mark& mark);

    static constexpr uint64_t kMemoryPerByte = 8;
    static constexpr uint64_t kMemorySlack = 1u << 20;

protected:
    uint64_t RemainingBytes() const override { return Remaining(); }

private:
    void ResetMemoryBudget() { memoryBudget_ = bytes_.size() * kMemoryPerByte + kMemorySlack; }

    std::string bytes_;
    size_t pos_ = 0;
    bool open_ = false;
    bool failed_ = false;
    uint64_t memoryBudget_ = kMemorySlack;
};

// What one element of a container costs in memory, for ReadCount's memoryEach: the value
// itself (ElementMemory, vectors), or the value with a node's links and its bucket
// (NodeMemory, hashed and ordered containers).
template <class Container>
constexpr size_t ElementMemory() {
    return sizeof(typename Container::value_type);
}
template <class Container>
constexpr size_t NodeMemory() {
    return sizeof(typename Container::value_type) + 3 * sizeof(void*);
}

class CDataOutputStream final : public IDataOutputStream, public COutputStream {
public:
    CDataOutputStream() = default;
    ~CDataOutputStream();
    CDataOutputStream(const CDataOutputStream&) = delete;
    CDataOutputStream& operator=(const CDataOutputStream&) = delete;

    size_t Write(const void* buffer, size_t n) override;
    // Writes the collected bytes to the file (temporary file + rename). On failure the fail
    // state is set and the old file stays as it was.
    void Close();
    // Starts a new file at the path (the folder must exist). True when it can be written.
    bool Open(const std::wstring& path);
    bool Open(const std::string& path);
    // Collects bytes in memory only (Close writes nothing).
    void OpenMemory();
    // Writes n zero bytes; returns n.
    size_t Pad(size_t n);

    bool IsOpen() const { return open_; }
    bool Failed() const { return failed_; }
    // Why the file could not be written (an errno value; 0 when that is not known).
    int Error() const { return error_; }
    const std::string& Bytes() const { return bytes_; }

private:
    std::string path_;
    int error_ = 0;
    std::string bytes_;
    bool open_ = false;
    bool toFile_ = false;
    bool failed_ = false;
};

std::shared_ptr<CDataInputStream> MakeDataInputStream();
std::shared_ptr<CDataOutputStream> MakeDataOutputStream();

}  // namespace Core
