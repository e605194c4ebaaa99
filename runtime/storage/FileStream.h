#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/value/Amf3.h"
#include "runtime/value/Value.h"

namespace rt {

class PrivateFiles;

// One file of the private folder opened for reading or writing, as the
// runtime's file stream: reads see the file as it was when opened.
//
// Writes never touch the file in place: they go to a temporary file beside
// it, and commit() makes that durable and renames it over the file, so
// whoever opens the file later finds a whole earlier or a whole later copy,
// whatever happens to the process or the power in between. A write that is
// closed without commit() leaves the file as it was.
//
// Links are not followed: a name that is a symbolic link cannot be read,
// and a commit replaces the link, never what it points to. Only a regular
// file is read: a FIFO, a folder or a device at the name reads as Io.
//
// The object is meant to be kept and reused (its buffers stay allocated),
// one file at a time, in the private folder it was made for (which it
// does not outlive).
class FileStream {
public:
    enum class Mode { Read, Write };
    enum class Status {
        Ok,
        NotFound,   // open for reading: no such file
        EndOfFile,  // the bytes ended inside a value
        Io,         // the system refused (or the name was refused)
        Decode,     // the bytes are not a value (any other decoding error)
        TooLarge,   // open for reading: larger than any value the decoder accepts
        TooBig,     // writing: a value the decoder would refuse to read back
    };

    explicit FileStream(PrivateFiles& files) : files_(files) {}
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    // Reading refuses a file larger than maxBytes without reading it; the
    // default is the most that a value within the decoder's limits can take.
    // Writing starts an empty temporary file (the folder is created too).
    Status open(std::string_view name, Mode mode, uint64_t maxBytes = kMaxReadBytes);
    bool isOpen() const { return open_; }

    // Reading: one AMF 3 value, a 32-bit big-endian integer.
    Status readObject(Value& out, amf3::Limits limits = {});
    Status readInt(int32_t& out);
    // Everything from the position to the end, as bytes (text files).
    Status readBytes(std::string& out);
    size_t bytesAvailable() const { return readBuf_.size() - readPos_; }
    const amf3::Error& lastDecodeError() const { return decodeError_; }

    // Writing at the current position (0 after open). writeObject refuses
    // (TooBig) a tree that the decoder's default limits would not read back.
    Status writeObject(const Value& v);
    Status writeInt(int32_t v);
    Status writeBytes(const uint8_t* data, size_t n);

    // Writing: makes the written bytes durable and puts them in place of the
    // file (fsync, close, rename, fsync of the folder; the syncs only where
    // the folder asks for them: PrivateFiles::setSync). Io when any step
    // failed; the file then holds what it held before.
    Status commit();

    // Closes; a write that was not committed is thrown away. False when the
    // system reports an error on closing (the data may not all have reached
    // the file), also when that happened inside commit(). Closing a closed
    // stream answers true.
    bool close();

    static const uint64_t kMaxReadBytes;

private:
    PrivateFiles& files_;
    int fd_ = -1;
    Mode mode_ = Mode::Write;
    bool open_ = false;
    bool closeFailed_ = false;
    std::string path_, tempPath_;
    std::vector<uint8_t> readBuf_;
    size_t readPos_ = 0;
    std::vector<uint8_t> writeBuf_;
    amf3::Error decodeError_;
};

}  // namespace rt
