// Buffered line input over a file descriptor with a timed wait.
#include "io/linereader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

const char* FindNewline(const char* from, int length) {
    return static_cast<const char*>(std::memchr(from, '\n', static_cast<size_t>(length)));
}

}  // namespace

// A line counts as ready once its newline is buffered, once it has reached maxLine characters, or
// at the end of input when an unterminated rest is left. While skipping, the buffered bytes still
// belong to a line already handed on.
bool LineReader::Ready() const {
    const int length = end - start;
    if (skipping) return false;
    return FindNewline(buffer + start, length) || length >= maxLine || (eof && length > 0);
}

void LineReader::DropSkippedPart() {
    if (!skipping) return;
    const char* nl = FindNewline(buffer + start, end - start);
    if (nl) {
        start = static_cast<int>(nl - buffer) + 1;
        skipping = false;
    } else {
        start = end;
    }
}

// Returns true when the state changed (bytes added or eof set), false when the wait ran out or a
// signal broke it off.
bool LineReader::Fill(int timeoutMs) {
    // Moving the unread bytes to the front makes room; base grows by the same amount, so base +
    // end stays put: 100 + 50 becomes 120 + 30 when start was 20.
    if (start > 0) {
        std::memmove(buffer, buffer + start, static_cast<size_t>(end - start));
        end -= start;
        base += start;
        start = 0;
    }
    pollfd p{fd, POLLIN, 0};
    const int ready = poll(&p, 1, timeoutMs);
    if (ready == 0) return false;
    if (ready < 0) return errno == EINTR ? false : (eof = true);
    const ssize_t n = read(fd, buffer + end, sizeof buffer - static_cast<size_t>(end));
    if (n > 0)
        end += static_cast<int>(n);
    else if (n == 0 || errno != EINTR)
        eof = true;
    return true;
}

int LineReader::Wait(int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        DropSkippedPart();
        if (Ready()) return 1;
        if (eof) return -1;
        int left = -1;
        if (timeoutMs >= 0) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (ms <= 0) {
                // Even with the time used up, input that has already arrived is taken, so Wait(0)
                // works as a plain check.
                if (!Fill(0)) return 0;
                continue;
            }
            left = static_cast<int>(ms);
        }
        Fill(left);
    }
}

long long LineReader::Mark() {
    // The room check matters: a read of zero bytes returns 0, which Fill would take for the end of
    // input.
    while (!eof && end - start < static_cast<int>(sizeof buffer) && Fill(0)) {
    }
    return base + end;
}

// line needs maxLine + 2 bytes, for the newline and the terminating zero.
bool LineReader::ReadLine(char* line) {
    if (Wait(-1) < 0) return false;
    const char* nl = FindNewline(buffer + start, end - start);
    int length = nl ? static_cast<int>(nl - (buffer + start)) : end - start;
    if (length >= maxLine) {
        // Hand on the first maxLine characters and drop the rest of the line.
        length = maxLine;
        // A newline right after maxLine characters is consumed here; otherwise DropSkippedPart
        // discards everything through the next one, even if that is still to arrive.
        skipping = !(nl && nl - (buffer + start) == maxLine);
        std::memcpy(line, buffer + start, static_cast<size_t>(length));
        start += length + (skipping ? 0 : 1);
    } else {
        std::memcpy(line, buffer + start, static_cast<size_t>(length));
        start += length + (nl ? 1 : 0);
    }
    if (length > 0 && line[length - 1] == '\r') --length;
    line[length] = '\n';
    line[length + 1] = 0;
    return true;
}
