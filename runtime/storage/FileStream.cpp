#include "runtime/storage/FileStream.h"

#include <cerrno>

#include "runtime/storage/FileIo.h"
#include "runtime/storage/PrivateFiles.h"

namespace rt {

const uint64_t FileStream::kMaxReadBytes = amf3::maxEncodedBytes(amf3::Limits{});

FileStream::~FileStream() {
    close();
}

FileStream::Status FileStream::open(std::string_view name, Mode mode, uint64_t maxBytes) {
    close();
    mode_ = mode;
    closeFailed_ = false;
    readBuf_.clear();
    readPos_ = 0;
    auto path = files_.pathOf(name);
    if (!path) return Status::Io;
    path_ = path->string();
    FileIo& io = files_.io();
    if (mode == Mode::Write) {
        files_.ensureFolder();
        // A temporary file left by a crash is stale: start it afresh, and
        // create it exclusively so that nothing else (a link) stands there.
        tempPath_ = path_ + ".tmp";
        io.unlink(tempPath_.c_str());
        int fd = io.open(tempPath_.c_str(), FileIo::Open::CreateNew);
        if (fd < 0) return Status::Io;
        fd_ = fd;
        open_ = true;
        return Status::Ok;
    }
    // A FIFO standing at the name cannot hold the start up waiting for a
    // writer; only a regular file is a copy.
    int fd = io.open(path_.c_str(), FileIo::Open::Read);
    if (fd < 0) return fd == -ENOENT ? Status::NotFound : Status::Io;
    if (!io.regular(fd)) {
        io.close(fd);
        return Status::Io;
    }
    // A copy larger than any value the decoder accepts is refused before a
    // byte of it is read, so a huge file cannot take the memory.
    int64_t size = io.size(fd);
    if (size < 0 || static_cast<uint64_t>(size) > maxBytes) {
        io.close(fd);
        return size < 0 ? Status::Io : Status::TooLarge;
    }
    // The whole file is read at open, as the runtime's synchronous stream
    // does: afterwards bytesAvailable tells what is left.
    readBuf_.reserve(static_cast<size_t>(size));
    uint8_t chunk[16384];
    for (;;) {
        long n = io.read(fd, chunk, sizeof chunk);
        if (n < 0 || readBuf_.size() + static_cast<size_t>(n) > maxBytes) {
            io.close(fd);
            readBuf_.clear();
            return n < 0 ? Status::Io : Status::TooLarge;  // a file that grows while read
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
        // After a failed decode the start of the next value is unknown, so the rest is given up:
        // bytesAvailable() becomes 0 and a following readInt() answers EndOfFile.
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
    // The first byte ends up highest: 00 00 01 02 takes v through 0, 0, 1 and 258.
    for (int i = 0; i < 4; ++i) v = (v << 8) | readBuf_[readPos_++];
    out = static_cast<int32_t>(v);
    return Status::Ok;
}

FileStream::Status FileStream::readBytes(std::string& out) {
    if (!open_ || mode_ != Mode::Read) return Status::Io;
    out.assign(readBuf_.begin() + static_cast<std::ptrdiff_t>(readPos_), readBuf_.end());
    readPos_ = readBuf_.size();
    return Status::Ok;
}

FileStream::Status FileStream::writeBytes(const uint8_t* data, size_t n) {
    if (!open_ || mode_ != Mode::Write || fd_ < 0) return Status::Io;
    FileIo& io = files_.io();
    while (n > 0) {
        long w = io.write(fd_, data, n);
        if (w <= 0) return Status::Io;  // ENOSPC, EIO, or no progress
        data += w;
        n -= static_cast<size_t>(w);
    }
    return Status::Ok;
}

// The value is encoded completely in writeBuf_ before anything is written, so a refused value adds
// no bytes to the file.
FileStream::Status FileStream::writeObject(const Value& v) {
    writeBuf_.clear();
    try {
        amf3::encodeWithinLimits(v, writeBuf_, amf3::Limits{});
    } catch (const amf3::LimitError&) {
        return Status::TooBig;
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

FileStream::Status FileStream::commit() {
    if (!open_ || mode_ != Mode::Write || fd_ < 0) return Status::Io;
    FileIo& io = files_.io();
    int fd = fd_;
    fd_ = -1;
    const bool sync = files_.sync();
    bool synced = !sync || io.fsync(fd) == 0;
    if (io.close(fd) != 0) closeFailed_ = true;
    if (!synced || closeFailed_) {
        io.unlink(tempPath_.c_str());
        return Status::Io;
    }
    if (io.rename(tempPath_.c_str(), path_.c_str()) != 0) {
        io.unlink(tempPath_.c_str());
        return Status::Io;
    }
    // The rename is durable only once the folder is.
    if (sync && io.fsyncDir(files_.folder().c_str()) != 0) return Status::Io;
    return Status::Ok;
}

bool FileStream::close() {
    if (!open_) return true;
    open_ = false;
    readBuf_.clear();
    readPos_ = 0;
    FileIo& io = files_.io();
    if (fd_ >= 0) {
        int fd = fd_;
        fd_ = -1;
        if (io.close(fd) != 0) closeFailed_ = true;
        if (mode_ == Mode::Write) io.unlink(tempPath_.c_str());  // never committed
    }
    return !closeFailed_;
}

}  // namespace rt
