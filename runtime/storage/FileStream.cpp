#include "runtime/storage/FileStream.h"

#include <fcntl.h>
#include <cerrno>

#include "runtime/storage/FileIo.h"
#include "runtime/storage/PrivateFiles.h"

namespace rt {

FileStream::~FileStream() {
    close();
}

FileStream::Status FileStream::open(std::string_view name, Mode mode) {
    close();
    mode_ = mode;
    readBuf_.clear();
    readPos_ = 0;
    auto path = PrivateFiles::pathOf(name);
    if (!path) return Status::Io;
    FileIo& io = PrivateFiles::io();
    if (mode == Mode::Write) {
        PrivateFiles::ensureFolder();
        int fd = io.open(path->c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return Status::Io;
        fd_ = fd;
        open_ = true;
        return Status::Ok;
    }
    int fd = io.open(path->c_str(), O_RDONLY, 0);
    if (fd < 0) return fd == -ENOENT ? Status::NotFound : Status::Io;
    // The whole file is read at open, as the runtime's synchronous stream
    // does: afterwards bytesAvailable tells what is left.
    uint8_t chunk[16384];
    for (;;) {
        long n = io.read(fd, chunk, sizeof chunk);
        if (n < 0) {
            io.close(fd);
            readBuf_.clear();
            return Status::Io;
        }
        if (n == 0) break;
        readBuf_.insert(readBuf_.end(), chunk, chunk + n);
    }
    fd_ = fd;
    open_ = true;
    return Status::Ok;
}

FileStream::Status FileStream::readObject(Value& out, amf3::Limits limits) {
    if (!open_ || mode_ != Mode::Read) return Status::Io;
    auto r = amf3::decode(std::span(readBuf_.data() + readPos_, readBuf_.size() - readPos_), limits);
    decodeError_ = r.error;
    if (!r.ok()) {
        readPos_ = readBuf_.size();
        return r.error.kind == amf3::ErrorKind::EndOfInput ? Status::EndOfFile : Status::Decode;
    }
    readPos_ += r.consumed;
    out = std::move(r.value);
    return Status::Ok;
}

FileStream::Status FileStream::readInt(int32_t& out) {
    if (!open_ || mode_ != Mode::Read) return Status::Io;
    if (bytesAvailable() < 4) {
        readPos_ = readBuf_.size();
        return Status::EndOfFile;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | readBuf_[readPos_++];
    out = static_cast<int32_t>(v);
    return Status::Ok;
}

FileStream::Status FileStream::writeBytes(const uint8_t* data, size_t n) {
    if (!open_ || mode_ != Mode::Write) return Status::Io;
    FileIo& io = PrivateFiles::io();
    while (n > 0) {
        long w = io.write(fd_, data, n);
        if (w <= 0) return Status::Io;  // ENOSPC, EIO, or no progress
        data += w;
        n -= static_cast<size_t>(w);
    }
    return Status::Ok;
}

FileStream::Status FileStream::writeObject(const Value& v) {
    writeBuf_.clear();
    try {
        amf3::encodeTo(v, writeBuf_);
    } catch (const amf3::EncodeError&) {
        return Status::Io;
    }
    return writeBytes(writeBuf_.data(), writeBuf_.size());
}

FileStream::Status FileStream::writeInt(int32_t v) {
    uint32_t u = static_cast<uint32_t>(v);
    uint8_t b[4] = {static_cast<uint8_t>(u >> 24), static_cast<uint8_t>(u >> 16), static_cast<uint8_t>(u >> 8),
                    static_cast<uint8_t>(u)};
    return writeBytes(b, 4);
}

bool FileStream::close() {
    if (!open_) return true;
    open_ = false;
    readBuf_.clear();
    readPos_ = 0;
    if (fd_ < 0) return true;
    int fd = fd_;
    fd_ = -1;
    return PrivateFiles::io().close(fd) == 0;
}

}  // namespace rt
