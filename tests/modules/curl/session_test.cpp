// HTTP sessions against a local test server: sinks and sources that the
// transfer must respect, standard input left alone, time-outs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <sstream>
#include <streambuf>
#include <string>

#include <gtest/gtest.h>

#include "session.hpp"

namespace {
// The test server of this folder, started for one test; its standard input
// is its life line.
class test_server {
public:
    // Returns only after the server has printed its three port numbers, so url() is usable as soon
    // as the object exists.
    test_server() {
        int to_server[2], from_server[2];
        // Close-on-exec keeps the raw pipe ends out of the server; the dup2 copies below do not
        // inherit the flag. Otherwise the server would hold the write end of its own standard
        // input and never see it close.
        EXPECT_EQ(pipe2(to_server, O_CLOEXEC), 0);
        EXPECT_EQ(pipe2(from_server, O_CLOEXEC), 0);
        mPid = fork();
        if (mPid == 0) {
            dup2(to_server[0], 0);
            dup2(from_server[1], 1);
            execlp("python3", "python3", "http_test_server.py", static_cast<char*>(nullptr));
            // Reached only if the exec failed. _exit skips the exit handlers and stdio buffers
            // copied from the test; the parent then reads no ports and reports it.
            _exit(127);
        }
        // With its own copy of the write end still open, the parent would wait forever for ports
        // from a server that had died.
        close(to_server[0]);
        close(from_server[1]);
        mLifeLine = to_server[1];
        FILE* ports = fdopen(from_server[0], "r");
        int http = 0, https = 0, closed = 0;
        EXPECT_EQ(fscanf(ports, "%d %d %d", &http, &https, &closed), 3);
        fclose(ports);
        mUrl = "http://127.0.0.1:" + std::to_string(http);
    }
    ~test_server() {
        // Must come before waitpid: the server ends when its input closes, so the other order
        // would hang.
        close(mLifeLine);
        waitpid(mPid, nullptr, 0);
    }
    std::string url(std::string const& path) const { return mUrl + path; }

private:
    pid_t mPid = -1;
    int mLifeLine = -1;
    std::string mUrl;
};

// Takes `limit` bytes, then fails.
class failing_buf : public std::streambuf {
public:
    explicit failing_buf(std::streamsize limit) : mLeft(limit) {}

protected:
    std::streamsize xsputn(char const*, std::streamsize count) override {
        // Takes a block whole or not at all. With a limit of 100000 and blocks of 16384, six fit,
        // 1696 remain and the seventh returns 0, a short count that makes the stream go bad.
        if (count > mLeft) return 0;
        mLeft -= count;
        return count;
    }

private:
    std::streamsize mLeft;
};

// Hands out one character per underflow and never says more is ready.
class trickle_buf : public std::streambuf {
public:
    explicit trickle_buf(std::string text) : mText(std::move(text)) {}

protected:
    int_type underflow() override {
        if (mAt == mText.size()) return traits_type::eof();
        setg(&mText[mAt], &mText[mAt], &mText[mAt] + 1);
        ++mAt;
        return traits_type::to_int_type(*gptr());
    }

private:
    std::string mText;
    std::size_t mAt = 0;
};

TEST(SessionTest, FailingSinkFailsTheTransfer) {
    test_server server;
    failing_buf full(100000);
    auto sink = std::make_shared<std::ostream>(&full);
    curl::session s(nullptr, sink);
    s.set_url(server.url("/big"));
    EXPECT_FALSE(s.perform());

    // The same address with a working sink shows that the failure above came from the sink and not
    // from the server.
    auto whole = std::make_shared<std::ostringstream>();
    curl::session good(nullptr, whole);
    good.set_url(server.url("/big"));
    EXPECT_TRUE(good.perform());
    EXPECT_EQ(whole->str().size(), 5u * 1024 * 1024);
}

TEST(SessionTest, PostWithoutFieldsLeavesStandardInputAlone) {
    test_server server;
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    ASSERT_EQ(write(input[1], "secret", 6), 6);
    close(input[1]);
    int const saved = dup(0);
    dup2(input[0], 0);
    close(input[0]);

    auto body = std::make_shared<std::ostringstream>();
    curl::session s(nullptr, body);
    s.set_url(server.url("/echo"));
    s.set_http_post(true);
    bool const ok = s.perform();
    char left[16] = {};
    // Read while descriptor 0 is still the pipe. The checks wait until the real standard input is
    // back, so that a failure cannot leave it replaced for later tests.
    ssize_t const unread = read(0, left, sizeof left);
    dup2(saved, 0);
    close(saved);

    EXPECT_TRUE(ok);
    // The leading space keeps a count such as "10 bytes" from matching.
    EXPECT_NE(body->str().find(" 0 bytes"), std::string::npos) << body->str();
    EXPECT_EQ(std::string(left, unread > 0 ? unread : 0), "secret");
}

TEST(SessionTest, UploadWaitsForASlowSource) {
    test_server server;
    std::string const text(3000, 'u');
    trickle_buf trickle(text);
    auto source = std::make_shared<std::istream>(&trickle);
    auto body = std::make_shared<std::ostringstream>();
    curl::session s(source, body);
    s.set_url(server.url("/echo"));
    s.set_http_post(true);
    EXPECT_TRUE(s.perform());
    EXPECT_NE(body->str().find(" 3000 bytes"), std::string::npos) << body->str().substr(0, 80);
}

TEST(SessionTest, TimeOutEndsASlowTransfer) {
    test_server server;
    auto body = std::make_shared<std::ostringstream>();
    curl::session s(nullptr, body);
    s.set_url(server.url("/slow"));
    s.set_timeout_ms(300);
    auto const begin = std::chrono::steady_clock::now();
    EXPECT_FALSE(s.perform());
    // libcurl rounds its clock to milliseconds: allow it a little slack.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(250));
}
}  // namespace
