#pragma once
// Standard streams over a pipe descriptor they do not own.
#include <istream>
#include <ostream>
#include <streambuf>

namespace orp {
// Unbuffered: every character and sequence goes straight to the descriptor.
// A write to a pipe whose reader is gone fails the stream instead of
// raising SIGPIPE in the host.
class fdoutbuf : public std::streambuf {
public:
    explicit fdoutbuf(int fd) : mFd(fd) {}

protected:
    std::streamsize xsputn(char const* data, std::streamsize count) override;
    int_type overflow(int_type c) override;

private:
    int mFd;
};

// Reads in blocks of 1024 bytes and keeps up to 4 characters for put-back.
class fdinbuf : public std::streambuf {
public:
    explicit fdinbuf(int fd);

protected:
    int_type underflow() override;

private:
    static constexpr int put_back = 4;
    static constexpr int block = 1024;
    int mFd;
    char mBuffer[put_back + block] = {};
};

class fdostream : public std::ostream {
public:
    explicit fdostream(int fd) : std::ostream(nullptr), mBuf(fd) { rdbuf(&mBuf); }

private:
    fdoutbuf mBuf;
};

class fdistream : public std::istream {
public:
    explicit fdistream(int fd) : std::istream(nullptr), mBuf(fd) { rdbuf(&mBuf); }

private:
    fdinbuf mBuf;
};

// Writes every byte, retrying interrupted and short writes; the number
// written, less than `count` when the descriptor failed. A broken pipe
// gives EPIPE without a signal reaching the process.
long write_all(int fd, char const* data, long count);
}  // namespace orp
