#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "runtime/value/Amf3.h"
#include "runtime/value/Value.h"

namespace rt {

// One file of the private folder opened for reading or writing, as the
// runtime's file stream: reads see the file as it was when opened; writes go
// out as they are made. The object is meant to be kept and reused (its buffers
// stay allocated), one file at a time.
class FileStream {
public:
    enum class Mode { Read, Write };
    enum class Status {
        Ok,
        NotFound,   // open for reading: no such file
        EndOfFile,  // the bytes ended inside a value
        Io,         // the system refused (or the name was refused)
        Decode,     // the bytes are not a value (any other decoding error)
    };

    FileStream() = default;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;
    ~FileStream();

    // Write mode creates the file or empties it (the folder is created too).
    Status open(std::string_view name, Mode mode);
    bool isOpen() const { return open_; }

    // Reading: one AMF 3 value, a 32-bit big-endian integer.
    Status readObject(Value& out, amf3::Limits limits = {});
    Status readInt(int32_t& out);
    size_t bytesAvailable() const { return readBuf_.size() - readPos_; }
    const amf3::Error& lastDecodeError() const { return decodeError_; }

    // Writing at the current position (0 after open).
    Status writeObject(const Value& v);
    Status writeInt(int32_t v);
    Status writeBytes(const uint8_t* data, size_t n);

    // Closes; false when the system reports an error on closing (the data may
    // not all have reached the file). Closing a closed stream answers true.
    bool close();

private:
    int fd_ = -1;
    Mode mode_ = Mode::Write;
    bool open_ = false;
    std::vector<uint8_t> readBuf_;
    size_t readPos_ = 0;
    std::vector<uint8_t> writeBuf_;
    amf3::Error decodeError_;
};

}  // namespace rt
